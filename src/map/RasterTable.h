#pragma once

#include "map/MapLayer.h"

#include <QString>
#include <QStringList>
#include <QTransform>

#include <vector>

class TMap;

// MapInfo raster tables: a .tab that names an image (its "FILE" line) and ties pixels of the
// image to map points by control points ("(x,y) (px,py) Label ..."). The image is drawn under
// the map through the affine mapping the control points define.

struct TRasterTable {
    QString ImageFile; // as the table names it, relative to the table's folder
    std::vector<TRasterControlPoint> ControlPoints;
};

// True when the .tab describes a raster ("Type "RASTER"", letter case aside).
bool IsRasterTable(const QString& tabPath);
// Reads the image name and the control points. False with the reason in *error when the
// file cannot be read, names no image or has fewer than three control points.
bool ReadRasterTable(const QString& tabPath, TRasterTable* table, QString* error);
// The lines of a raster table for an image of width x height pixels whose corners (0,0),
// (W,0), (0,H), (W,H) lie on the four map points (labels A, B, C, D), in a plane system in
// metres.
QStringList RasterTableLines(const QString& imageFile, int width, int height, const TMapPoint corners[4]);
// Writes those lines (windows-1251, CRLF) through a temporary file.
bool WriteRasterTable(const QString& tabPath, const QString& imageFile, int width, int height,
                      const TMapPoint corners[4], QString* error);
// The same table with every control point moved by (dx, dy) map units.
bool ShiftRasterTable(const QString& tabPath, double dx, double dy, QString* error);

// The affine mapping of image pixels onto the map that fits the control points best (least
// squares); false when they are fewer than three or lie on one line.
bool RasterPixelToMap(const std::vector<TRasterControlPoint>& points, QTransform* transform);

// The map rectangle a raster layer's image covers (empty without an image or a placement).
TMapRect RasterLayerBounds(const TMapLayer& layer);

// Opens a raster table as a raster layer at the bottom of the map, named after the file;
// null with the reason in LastErrorText when the table or its image cannot be read.
TMapLayer* OpenRasterTable(TMap& map, const QString& tabPath, bool visible);
