#pragma once
// The plot as the documents read it: the stored row of the plot table turned into the plot window's rows
// (row name -> text), and the executor lines the window offers for the engineer.
#include "data/PlotRows.h"
#include "plots/Recalculation.h"

class TDataQuery;

// Row name and column, for every row of the plot window that is bound to a column.
const QList<QPair<QString, QString>>& PlotRowBindings();
// The rows of a stored plot from the fields of its row (columns without a row are left out).
TPlotRows PlotRowsFromFields(const TFieldValues& fields);
// The rows of the plot with that id; false with the reason in LastErrorText.
bool ReadPlotRows(TDataQuery& query, qint64 id, TPlotRows* rows);
// The executor line of every organisation of the reference database: surname, name, patronymic,
// "/ сертифікат №", number, " від ", date and "р.". Empty when the table cannot be read.
QStringList ExecutorLines(TDataQuery& refQuery);
