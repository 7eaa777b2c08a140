/*
 * Filters the rows of a coefficient table for a view while the table keeps them all. Apply,
 * Release and HideAll all go through Set, which refilters only when the filter text or the hide
 * flag actually changes. filterAcceptsRow checks the hide flag before the text.
 */
#include "valuation/CoefficientFilter.h"

#include "valuation/CoefficientRules.h"

TCoefficientFilter::TCoefficientFilter(TCoefficientTable* table, QObject* parent)
    : QSortFilterProxyModel(parent), table_(table) {
    setSourceModel(table);
}

bool TCoefficientFilter::Apply(const QString& text) {
    const QString needle = NormaliseFilterText(text);
    if (FilterColumn(*table_) < 0 || needle.size() < 3) return false;
    Set(needle, false);
    return true;
}

void TCoefficientFilter::Release() {
    Set(QString(), false);
}

void TCoefficientFilter::HideAll() {
    Set(QString(), true);
}

void TCoefficientFilter::Set(const QString& needle, bool hideAll) {
    if (needle == needle_ && hideAll == hideAll_) return;
    needle_ = needle;
    hideAll_ = hideAll;
    invalidateFilter();
}

bool TCoefficientFilter::IsRowShown(int tableRow) const {
    return mapFromSource(table_->index(tableRow, 0)).isValid();
}

bool TCoefficientFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (hideAll_) return false;
    if (needle_.isEmpty()) return true;
    // The cell is lower-cased before the substring test, so the filter text must already be
    // lower-case to match.
    return table_->Cell(sourceRow, FilterColumn(*table_)).toLower().contains(needle_);
}
