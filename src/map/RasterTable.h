#pragma once
// Writing raster tables: the .tab of a fetched image (its four corners as control points) and moving a
// table's control points. Reading, placing and drawing raster tables is in map/MapRaster.h.
#include "map/MapTypes.h"

#include <QString>
#include <QStringList>

// The lines of a raster table for an image of width x height pixels whose corners (0,0),
// (W,0), (0,H), (W,H) lie on the four map points (labels A, B, C, D), in a plane system in
// metres.
QStringList RasterTableLines(const QString& imageFile, int width, int height, const TMapPoint corners[4]);
// Writes those lines (windows-1251, CRLF) through a temporary file.
bool WriteRasterTable(const QString& tabPath, const QString& imageFile, int width, int height,
                      const TMapPoint corners[4], QString* error);
// The same table with every control point moved by (dx, dy) map units.
bool ShiftRasterTable(const QString& tabPath, double dx, double dy, QString* error);
