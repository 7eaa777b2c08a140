#pragma once
// Raster tables: a MapInfo table of the raster kind names an image file beside it and ties
// image pixels to map points with control points:
//   Definition Table
//     File "google.bmp"
//     Type "RASTER"
//     (x,y) (px,py) Label "A",
//     ...
//     CoordSys NonEarth Units "m"
// The image is placed on the map by the affine transformation that best fits the points.
#include "map/MapLayer.h"

#include <QTransform>

#include <optional>

struct TRasterTable {
    QString ImageFile; // as the table names it (relative to the table's folder unless absolute)
    std::vector<TRasterControlPoint> ControlPoints;
    QString CoordSysClause; // the text after "CoordSys" ("" without one)
};

// The header text of a table: UTF-8 when it is valid UTF-8, otherwise windows-1251 (what tables are written
// in here). Empty, with the reason in *error, when the file cannot be opened.
QString RasterTableText(const QString& tabPath, QString* error);
// The table declares itself a raster one (a line Type "RASTER", letter case aside).
bool IsRasterTable(const QString& tabPath);
// Reads a raster table; nullopt with the reason in *error when it is none or is broken
// (no image line, fewer than three control points, a point that is no pair of numbers).
std::optional<TRasterTable> ReadRasterTable(const QString& tabPath, QString* error);
// The affine transformation from image pixels to map points that fits the control points
// (least squares; exact for three). nullopt when the points lie on one line.
std::optional<QTransform> RasterPixelToMap(const std::vector<TRasterControlPoint>& points);
// The map rectangle the layer's image covers; empty for a layer without an image.
TMapRect RasterExtent(const TMapLayer& layer);
