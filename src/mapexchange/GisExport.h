#pragma once
// The map of an exchange file written for a desktop GIS (GeoPackage) or a CAD program (DXF) through OGR.
// Coordinates keep the map's order: x the easting, y the northing. The layer CRS is the file's SK-63 zone as
// the program's own transformation defines it (its googleprofile.dat profile), or WGS-84 (EPSG:4326) with
// every vertex converted by that transformation.
#include "map/CoordTransform.h"
#include "map/MapTypes.h"

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <vector>

class TMap;

enum class TGisFormat { GeoPackage, Dxf };
// "gpkg" or "dxf" (any case); false for another name.
bool GisFormatFromName(const QString& name, TGisFormat* format);
// The format by the file's extension (.gpkg, .dxf); false for another one.
bool GisFormatFor(const QString& path, TGisFormat* format);

enum class TGisKind { Region, Line, Point, Any };

struct TGisFeature {
    TFeatureType Type = TFeatureType::Region;
    std::vector<TMapPoints> Parts; // map coordinates; regions: rings (holes by the even-odd rule)
    QStringList Values;            // one per field of the layer
    QString Label;                 // DXF: the text written at the first node (empty: none)
    double LabelAngle = 0;         // degrees, counter-clockwise
};

struct TGisLayer {
    QString Name;
    TGisKind Kind = TGisKind::Region;
    QStringList Fields;
    std::vector<TGisFeature> Features;
};

// The layers of the map view of an exchange file: the plot, the neighbours' common boundaries, the valuation
// districts, the natural-agricultural districts, the agro groups, the territorial zone and "Тимчасовий" as
// the map holds them, with the attributes of their blocks in the document, and the plot's node numbers and
// side lengths as the plan writes them.
std::vector<TGisLayer> GisLayersOfMap(const TMap& map, const pugi::xml_node& root);
// The same without a display: the map built from the document as the map view builds it (for a
// land-management file without a valuation block, the plot is its parcel as on the plan). False with the
// reason when the file has no plot boundary.
bool GisLayersOfFile(const pugi::xml_node& root, std::vector<TGisLayer>* layers, QString* error);

struct TGisCrs {
    bool Wgs84 = false;        // convert every vertex to WGS-84 degrees (x longitude, y latitude)
    TSk63ProfileTexts Profile; // the transformation parameters (a profile of googleprofile.dat)
    int Zone = 0;              // 1-7; 0: the first digit of the eastings
};

// The SK-63 zone of the layers' coordinates (the first digit of the first easting), 0 when they have none.
int GisZoneOf(const std::vector<TGisLayer>& layers);

// Writes the layers (a GeoPackage: one table per layer; a DXF: one DXF layer per layer, regions as closed
// polylines, labels as texts) through a temporary file renamed over `path` at the end. False with the
// Ukrainian reason, leaving an earlier file of that name as it was.
bool WriteGisFile(const QString& path, TGisFormat format, const std::vector<TGisLayer>& layers,
                  const TGisCrs& crs, QString* error);

// The number of features written of a layer list (for the messages).
int GisFeatureCount(const std::vector<TGisLayer>& layers);
