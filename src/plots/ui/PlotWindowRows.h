#pragma once
// The rows of the plot window's property list ("Дані ділянки та дії"): a row for each field of the plot, in
// the order of the list of fields (data/PlotRecord.h) and named by the field's key, with the group headings
// between them. The window builds its list from this table and moves values between its rows and the record
// by it; the core knows only the record (plots/PlotFields).
#include "data/PlotRecord.h"
#include "plots/PlotFields.h"

#include <QList>
#include <QString>

struct TPlotWindowRow {
    QString Name;      // the row's object name
    QString Heading;   // the caption of a group heading (a bound row shows its field's caption)
    TPlotMember Field; // nullptr for a group heading
    QString Hint;
};

// Every row in display order.
const QList<TPlotWindowRow>& PlotWindowRows();
// The row bound to the field; a field without a row is a programming error (asserted, and the table's test
// checks every field).
const TPlotWindowRow& PlotWindowRowOf(TPlotMember field);
// The row of that name, or null.
const TPlotWindowRow* PlotWindowRowNamed(const QString& name);
// The row's caption: the heading, or its field's caption.
QString PlotWindowRowCaption(const TPlotWindowRow& row);
// The row's kind: Header for a group heading, else its field's.
TPlotRowKind PlotWindowRowKind(const TPlotWindowRow& row);
