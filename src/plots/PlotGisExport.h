#pragma once
// The plot database as a GIS layer: every listed plot of dilanky one feature of a GeoPackage, its boundary
// read from its exchange file and every column of its row as an attribute.
#include "mapexchange/GisExport.h"

#include <QString>

class TDataQuery;

struct TPlotGisResult {
    int Plots = 0;           // features written
    int WithoutBoundary = 0; // of them without geometry: the file is gone or has no boundary of the plot
};

// The layer name of the plots.
extern const QString kPlotGisLayer; // "Ділянки"

// Reads the plots through the query and writes them (WriteGisFile). False with the Ukrainian reason, leaving
// an earlier file as it was, when the table cannot be read or the file cannot be written.
bool WritePlotDatabaseGis(TDataQuery& query, const QString& path, TGisFormat format, const TGisCrs& crs,
                          TPlotGisResult* result, QString* error);

// "Записано ділянок: N." with the count of those without a boundary.
QString PlotGisResultText(const QString& path, const TPlotGisResult& result);
