#pragma once

#include "map/MapCoordSys.h"

#include <QString>

#include <optional>
#include <vector>

// The projection catalogue "MAPINFOW.PRJ": named coordinate systems in categories, each
// written as a parameter text of the published projection-file format:
//   type, datum [, datum parameters], units, projection parameters [, affine] [, bounds]
// where type + 1000 announces affine parameters, + 2000 bounds, + 3000 both; datum 999
// is followed by the ellipsoid and three shifts, 9999 by the ellipsoid, three shifts,
// three rotations, the scale and the prime meridian. A non-earth system (type 0) has
// only the units (and bounds); longitude/latitude (type 1) has no units.

struct TProjectionParams {
    int Type = 0; // without the 1000/2000 offsets
    int Datum = 0;
    std::vector<double> DatumParams;
    int Units = 7;
    std::vector<double> Params;
    bool HasAffine = false;
    int AffineUnits = 7;
    std::vector<double> Affine; // A..F
    bool HasBounds = false;
    TMapRect Bounds;
    bool IsNonEarth() const { return Type == 0; }
};

struct TProjectionEntry {
    QString Name;
    QString ParamText; // without blanks
    TProjectionParams Params;
};

struct TProjectionCategory {
    QString Name;
    std::vector<TProjectionEntry> Entries;
};

struct TProjectionCatalogue {
    std::vector<TProjectionCategory> Categories;
};

// Default bounds of non-earth entries that state none (-1e7..1e7 unless "проекция.ini"
// says otherwise).
struct TPlaneBounds {
    long long MinX = -10000000, MinY = -10000000, MaxX = 10000000, MaxY = 10000000;
};
// The four whole numbers of the first lines of "проекция.ini" in programDir; a line that
// is no whole number keeps its default.
TPlaneBounds ReadPlaneBounds(const QString& programDir);

// Parses a parameter text (blanks allowed); nullopt when it does not follow the format.
std::optional<TProjectionParams> ParseProjectionParams(const QString& text,
                                                       const TPlaneBounds& defaults = {});
// Reads the catalogue text (windows-1251). Lines before the first "---" category are
// skipped; a line that does not parse stays in the list without parameters.
TProjectionCatalogue ParseProjectionCatalogue(const QByteArray& text, const TPlaneBounds& defaults = {});
// Reads "MAPINFOW.PRJ" from programDir; nullopt (with *error) when it is missing.
std::optional<TProjectionCatalogue> LoadProjectionCatalogue(const QString& programDir, QString* error);

// The parameter text of a MapInfo CoordSys clause as GDAL writes it
// ('Earth Projection 8, 1001, "m", 21, 0, 1, 4500000, 0' or 'NonEarth Units "m" Bounds (..) (..)').
QString ParamTextFromCoordSysClause(const QString& clause);

// The parameter text of a map coordinate system: a non-earth plane with its units and bounds,
// longitude/latitude and the transverse Mercator family with their datum; "" for systems
// this text cannot state.
QString ParamTextFromCoordSys(const TMapCoordSys& coordSys);

// The name of the first catalogue entry equal to the system, for a non-earth system
// followed by " (minx,miny;maxx,maxy)"; "Невідома проекція" without a match. An entry met
// before the match whose parameters are not in the format cannot be compared: it is passed
// over and *failure (when given and still empty) gets the message naming it.
QString DescribeCoordSys(const TProjectionCatalogue& catalogue, const QString& paramText,
                         QString* failure = nullptr);
