#pragma once
// The plot as the documents read it: the stored row of the plot table turned into the plot record, and the
// executor lines the window offers for the engineer.
#include "data/PlotRecord.h"
#include "data/PlotRows.h"

class TDataQuery;

// The record of a stored plot from the fields of its row, as stored (columns of no field are left out).
TPlotRecord PlotRecordFromFields(const TFieldValues& fields);
// The record of the plot with that id.
TStatus ReadPlotRecord(TDataQuery& query, qint64 id, TPlotRecord* plot);
// The executor line of every organisation of the reference database: surname, name, patronymic,
// "/ сертифікат №", number, " від ", date and "р.". Empty when the table cannot be read.
QStringList ExecutorLines(TDataQuery& refQuery);
