/*
 * Builds, once and on first use, the static table of the plot window's rows from the plot field
 * list. Each group heading is inserted just before the row of the field it names, and three fields
 * get hints. The lookups scan that table in order and return the first match. Rows bound to a
 * field take their caption and kind from the field's spec; heading rows use their own Heading and
 * the Header kind.
 */
#include "plots/ui/PlotWindowRows.h"

namespace {

// The group headings of the window, each before the row of its first field.
struct THeading {
    QString Name;
    QString Caption;
    // Before is the field whose row the heading precedes; a heading naming no field in the list is
    // never inserted.
    TPlotMember Before;
};

// The hints of the rows that have one.
struct THint {
    // Field is the field whose row gets this hint.
    TPlotMember Field;
    QString Hint;
};

} // namespace

const QList<TPlotWindowRow>& PlotWindowRows() {
    // The lambda runs only on the first call; every later call returns the same list, so pointers
    // and references into it stay valid for the whole run.
    static const QList<TPlotWindowRow> rows = [] {
        const QList<THeading> headings = {
            {QStringLiteral("NxItemID"), QStringLiteral("Характеристика ділянки:"), &TPlotRecord::Cadnum},
            {QStringLiteral("NxItemAddr"), QStringLiteral("Адреса ділянки:"), &TPlotRecord::Region},
            {QStringLiteral("NxItemOcinka"), QStringLiteral("Оцінка:"), &TPlotRecord::Centre},
            {QStringLiteral("NxItemZamovn"), QStringLiteral("Замовник:"), &TPlotRecord::CustomerKind},
            {QStringLiteral("NxItemOrgan"), QStringLiteral("Організація-виконавець:"),
             &TPlotRecord::Organisation},
            {QStringLiteral("NxItemTehdoc"), QStringLiteral("Техдокументація:"), &TPlotRecord::DocCity},
            {QStringLiteral("NxItemXML"), QStringLiteral("XML:"), &TPlotRecord::File},
        };
        const QList<THint> hints = {
            {&TPlotRecord::Title, QStringLiteral("Приклад: Заправка, промисл., комун, оренда, без орендаря")},
            {&TPlotRecord::Cadnum, QStringLiteral("Формат: 0000000000:00:000:0000")},
            {&TPlotRecord::Area, QStringLiteral("Приклад: 0.25")},
        };
        QList<TPlotWindowRow> r;
        for (const TPlotField& f : PlotFieldList()) {
            // A heading row has no field and no hint, which is what PlotWindowRowKind and
            // PlotWindowRowCaption use to tell it apart.
            for (const THeading& h : headings)
                if (h.Before == f.Member) r.append({h.Name, h.Caption, nullptr, {}});
            QString hint;
            for (const THint& h : hints)
                if (h.Field == f.Member) hint = h.Hint;
            // The row is named by the field's key: the name earlier versions gave it.
            r.append({f.Key, {}, f.Member, hint});
        }
        return r;
    }();
    return rows;
}

const TPlotWindowRow& PlotWindowRowOf(TPlotMember field) {
    for (const TPlotWindowRow& r : PlotWindowRows())
        if (r.Field == field) return r;
    // In builds where the assertion is inactive, a field without a row gets a shared empty row
    // whose Field is null and whose name is empty.
    Q_ASSERT_X(false, "PlotWindowRowOf", "a field of the plot record without a row of the window");
    static const TPlotWindowRow none{};
    return none;
}

const TPlotWindowRow* PlotWindowRowNamed(const QString& name) {
    // Heading rows are searched too, so a heading name such as "NxItemID" also finds its row.
    for (const TPlotWindowRow& r : PlotWindowRows())
        if (r.Name == name) return &r;
    return nullptr;
}

TPlotRowKind PlotWindowRowKind(const TPlotWindowRow& row) {
    // A row with a null field, or one whose field has no spec, is treated as a heading.
    const TPlotFieldSpec* field = row.Field ? PlotFieldSpec(row.Field) : nullptr;
    return field ? field->Kind : TPlotRowKind::Header;
}

QString PlotWindowRowCaption(const TPlotWindowRow& row) {
    const TPlotFieldSpec* field = row.Field ? PlotFieldSpec(row.Field) : nullptr;
    return field ? field->Caption : row.Heading;
}
