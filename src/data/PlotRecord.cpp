/*
 * Implements the plot record and its field table. The typed accessors parse the stored text on
 * demand through three local helpers, and return empty when the text is not a number or date.
 * PlotFieldList expands ZEMLYAR_PLOT_FIELDS once into a static list. FindPlotField and
 * PlotColumnOf search that list linearly by member pointer.
 */
#include "data/PlotRecord.h"

#include "common/Dates.h"
#include "common/NumberFormat.h"
#include "common/TextHelpers.h"

#include <limits>

namespace {

std::optional<double> DecimalOf(const QString& text) {
    QString s = text.trimmed();
    // Either decimal mark is taken: "12,5" becomes "12.5" before ParseNumber sees it.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = ParseNumber(s, &ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<qint64> WholeOf(const QString& text) {
    const QString s = text.trimmed();
    // Text that IsIntegerText rejects never reaches toLongLong.
    if (!IsIntegerText(s)) return std::nullopt;
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    // toLongLong fails on a value beyond qint64, so an overlong number of digits yields empty
    // rather than a wrapped value.
    if (!ok) return std::nullopt;
    return v;
}

QDate DateOf(const QString& text) {
    const QString s = text.trimmed();
    QDate date;
    // A '-' at index 4 of ten characters marks the stored form "2021-03-05". If that fails to
    // parse, the result is invalid, and the dotted form is not tried.
    if (s.size() == 10 && s.at(4) == QLatin1Char('-')) {
        if (!IsoTextToDate(s, &date)) return {};
        return date;
    }
    // A '.' at index 2 marks the typed form "05.03.2021", which is converted by UaDateToIso and
    // then parsed like a stored date. Any other length or shape gives an invalid date.
    if (s.size() == 10 && s.at(2) == QLatin1Char('.') && IsoTextToDate(UaDateToIso(s), &date)) return date;
    return {};
}

} // namespace

TPlotRecord::TPlotRecord(std::initializer_list<std::pair<TPlotMember, QString>> values) {
    for (const auto& [member, value] : values)
        this->*member = value;
}

std::optional<double> TPlotRecord::AreaHa() const {
    return DecimalOf(Area);
}

std::optional<int> TPlotRecord::ValuationYearNumber() const {
    const std::optional<qint64> year = WholeOf(ValuationYear);
    // The year is parsed as qint64 and refused, not truncated, when it falls outside int.
    if (!year || *year < std::numeric_limits<int>::min() || *year > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*year);
}

QDate TPlotRecord::ValuationDay() const {
    return DateOf(ValuationDate);
}

QDate TPlotRecord::ContractDay() const {
    return DateOf(ContractDate);
}

std::optional<qint64> TPlotRecord::PopulationCount() const {
    return WholeOf(Population);
}

std::optional<double> TPlotRecord::AmountUah() const {
    return DecimalOf(Amount);
}

const QList<TPlotField>& PlotFieldList() {
    // A size of 0 makes the column a Memo and any positive size a Text column: Title (0) is a
    // memo, Cadnum (50) is text. The list is built once, on first call.
    static const QList<TPlotField> fields = {
#define ZEMLYAR_PLOT_FIELD(member, place, column, size, key, row, remembered, caption)                       \
    {&TPlotRecord::member,                                                                                   \
     place,                                                                                                  \
     QStringLiteral(column),                                                                                 \
     (size) > 0 ? TFieldKind::Text : TFieldKind::Memo,                                                       \
     size,                                                                                                   \
     QStringLiteral(key),                                                                                    \
     TPlotRowKind::row,                                                                                      \
     remembered,                                                                                             \
     QStringLiteral(caption)},
        ZEMLYAR_PLOT_FIELDS(ZEMLYAR_PLOT_FIELD)
#undef ZEMLYAR_PLOT_FIELD
    };
    return fields;
}

const TPlotField* FindPlotField(TPlotMember member) {
    // A linear search over every field, so its cost grows with the field count on each call.
    for (const TPlotField& f : PlotFieldList())
        if (f.Member == member) return &f;
    return nullptr;
}

QString PlotColumnOf(TPlotMember member) {
    const TPlotField* f = FindPlotField(member);
    return f ? f->Column : QString();
}
