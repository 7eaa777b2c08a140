#pragma once

#include "common/Result.h"
#include "map/CoordTransform.h"
#include "map/MapTypes.h"

#include <QString>

struct TSettings;

// Background imagery: a georeferenced image of a map extent fetched from a tile service through
// GDAL's tiled-web-map drivers, saved as "google.bmp" with the raster table "google.tab" beside
// it, so that it opens as the layer "google" under the map.
//
// The service is named in the settings file, section "IMAGERY":
//   Url=       an XYZ tile address with {z}, {x}, {y} (or ${z}, ${x}, ${y}): web-mercator tiles of
//              256 pixels, row 0 at the top ("Супутник")
//   HybridUrl= the same for "Гібрид" (optional)
//   Source=    instead of Url: any raster source GDAL opens, e.g. a WMS, TMS or WMTS service
//              description file (.xml) or "WMS:http://..."; relative paths from the program folder
//   MaxZoom=   the finest tile level of Url and HybridUrl (default 19)
//   Name=      what the engineer calls the service (the module's help names it)
//   Zone=      the SK-63 zone the window's coordinates are converted in: "auto" (default: the zone the
//              easting names), "profile" (the zone of "Параметри СК-WGS84") or a zone 1 to 7
// None is configured by default; "Джерело знімків…" of the imagery menu writes the section.

// The zone rules of Zone=.
inline const QString kImageryZoneAuto = QStringLiteral("auto");
inline const QString kImageryZoneProfile = QStringLiteral("profile");

struct TImagerySource {
    QString Name;
    QString Url;
    QString HybridUrl;
    QString Source;
    int MaxZoom = 19;
    QString ZoneRule = kImageryZoneAuto; // "auto", "profile" or "1" ... "7"
    // The GDAL dataset name for the chosen kind; empty when that kind has no service. A relative Source is a
    // file of the program folder of `folders` when it is there.
    QString DatasetName(bool hybrid, const TSettings* folders = nullptr) const;
};

inline const QString kImagerySection = QStringLiteral("IMAGERY");

TImagerySource ReadImagerySource(const QString& iniFile);
// Why the source cannot be used as typed: an address without {z}, {x} and {y}, not of http, https or
// file, a tile level outside 0 to 23, an unknown zone rule; "" when it can (an empty Url is allowed: no
// service).
QString ImagerySourceFault(const TImagerySource& source);
// Writes Name, Url, HybridUrl, MaxZoom and Zone in one save of the settings file (the other keys of the
// section, Source among them, stay).
TStatus WriteImagerySource(const QString& iniFile, const TImagerySource& source);
// What the imagery menu says while the chosen kind has no service: how to set one up.
QString ImageryNotConfiguredText(const QString& iniFile, bool hybrid);
// The module's help text ("Інформація про модуль").
QString ImageryModuleInfoText(const QString& iniFile);

// The SK-63 zone the imagery converts with: the zone the easting of the window's centre names
// by its millions (1 to 7, as map tables and the coordinate tool take it); else the zone of
// the map's own objects (mapZone, -1 when unknown); else the zone of the parameters.
int ImageryZone(double centreEasting, int mapZone, int profileZone);
// The zone by the source's rule: "auto" as ImageryZone, "profile" the parameters' zone, else the zone named.
int ImageryZoneByRule(const QString& rule, double centreEasting, int mapZone, int profileZone);
// What the imagery says when it converted in another zone than the parameters' ("" when the
// zones are the same).
QString ImageryZoneNote(int usedZone, int profileZone, const QString& rule = kImageryZoneAuto);

// The GDAL WMS description of XYZ web-mercator tiles at the address (placeholders {z}, {x},
// {y} or ${z}, ${x}, ${y}); missing tiles (HTTP 204, 404) come out blank.
QString XyzTileDescription(const QString& url, int maxZoom);

// Spherical web mercator (EPSG:3857) of WGS-84 degrees, and back.
TMapPoint WebMercatorOf(const TGeoPoint& wgs84);
TGeoPoint GeoOfWebMercator(const TMapPoint& mercator);

struct TImageryRequest {
    TMapRect Extent;           // the map rectangle (SK-63 plane, metres) to cover
    int Width = 0, Height = 0; // its size in screen pixels
    TSk63Params Params;        // the conversion in force
    bool Hybrid = false;
};

struct TImageryResult {
    QString ImageFile; // "google.bmp" in the folder
    QString TableFile; // "google.tab" beside it
    int Width = 0, Height = 0;
    TMapPoint Corners[4]; // map points of the image corners (0,0), (W,0), (0,H), (W,H)
};

// Fetches the image covering the extent and writes "google.bmp" and "google.tab" into the
// folder (each through a temporary file, so a failure leaves earlier ones as they were). The
// extent's corners go to WGS-84 by Sk63ToWgs84, the image is read in web mercator at about the
// map's pixel size, and its corners come back by Wgs84ToSk63. False with the reason in *error.
bool FetchImagery(const QString& datasetName, const TImageryRequest& request, const QString& folder,
                  TImageryResult* result, QString* error);
