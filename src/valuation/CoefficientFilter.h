#pragma once
// The rows of a coefficient table a page shows: all of them, those whose filtered column holds the filter
// text ("Фільтр"), or none (a coefficient that does not apply, until "Показати всі значення"). A view
// shows the table through it; the table itself keeps every row.
#include "valuation/CoefficientTable.h"

#include <QSortFilterProxyModel>
#include <QString>

class TCoefficientFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TCoefficientFilter(TCoefficientTable* table, QObject* parent = nullptr);

    TCoefficientTable* Table() const { return table_; }
    // Pressed: with 3 or more characters (lower-cased, trimmed, ` and ' read as ’) only the rows whose
    // filtered column contains the text are shown and true is returned; a shorter text, or a table
    // without a filtered column, changes nothing and gives false.
    bool Apply(const QString& text);
    // Released (and "Показати всі значення"): every row again.
    void Release();
    // Not applicable: no row.
    void HideAll();
    bool IsRowShown(int tableRow) const;
    int ShownRowCount() const { return rowCount(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void Set(const QString& needle, bool hideAll);

    TCoefficientTable* table_;
    QString needle_;
    bool hideAll_ = false;
};
