#pragma once
#include "common/Result.h"
#include "map/CoordTransform.h"
#include "map/MapControl.h"

#include <QStringList>

#include <optional>

// Map tables on disk opened as layers: MapInfo tables (.tab) and interchange files (.mif),
// shape files (.shp) and GeoJSON (.geojson, .json), read through GDAL/OGR into a layer of
// their own with the table's fields. The first axis is the easting (map x), the second
// the northing (map y).
//
// planeProj names the plane of the open file (a PROJ or WKT definition, see
// Sk63PlaneProj). A table in an earth system other than that plane is reprojected onto
// it; without a plane, a projected table is taken as it is and a longitude/latitude one
// is refused with the reason. A table without a system is taken as plane metres.
// Feature styles (pen, brush, symbol, label) are kept per feature; a point whose label
// carries a text becomes a text feature; multi-part geometries keep every part, and a
// mixed collection becomes one feature per kind with the same row.

// The layer of an opened table: an existing layer with that file, or a new one added at
// the bottom of the map (named after the file without folder and extension). Null when
// the file cannot be read; the reason is then in *error.
TMapLayer* OpenMapTable(TMap& map, const QString& path, bool visible, const QString& planeProj = QString(),
                        QString* error = nullptr);
// The style of the features of an opened table.
TMapStyle MapTableStyle();
// The plane bounds of a native MapInfo table in a non-earth system, from the header of its ".map" file
// (the integer coordinate space of the file mapped onto the plane): GDAL does not pass them on. nullopt
// when the table has no readable ".map" beside it or the header is not one of a non-earth table.
std::optional<TMapRect> ReadNonEarthTableBounds(const QString& tabPath);
// The plane of SK-63 coordinates of a zone as PROJ defines it, with the datum shift of
// the parameters.
QString Sk63PlaneProj(const TSk63Params& params);

// The plane of the open file as the SK-63 profile in force (the saved profile of profileFile, the
// program's "googleprofile.dat", else the defaults) defines it; tables in an earth system are reprojected
// onto it. A zone from 1 to 7 replaces the profile's own (the file's coordinates name their zone).
QString CurrentSk63PlaneProj(const QString& profileFile, int zone = -1);
// The SK-63 zone of the plane coordinates the map's own layers (those without a file) hold:
// the millions of the eastings at their centre, 1 to 7; -1 when they hold no such coordinates.
int Sk63ZoneOfMap(const TMap& map);

// A feature's OGR style string read onto a base style; a label's text is returned apart.
struct TMapTableStyle {
    TMapStyle Style;
    bool HasText = false;
    QString Text;
    double Angle = 0;
};
TMapTableStyle MapTableStyleFromOgr(const QString& styleString, const TMapStyle& base);

// Deletes the files of the table family (.tab .dat .map .id .ind .geo .aaa .lockvelta
// .lockdoren, letter case aside) that share the table's folder and name (that name exactly);
// other files of that name stay. With stopAtFirstFailure the deletion stops at the first failure, the error
// box "Операція: Видалення таблиці" says why and the failure is returned; otherwise failures are passed over.
TStatus DeleteTableFiles(const QString& tabPath, bool stopAtFirstFailure);
// The path a table path stands for on disk: an existing file through every link, else the canonical
// folder and the name. Letter case counts, as on the file system.
QString ResolvedTablePath(const QString& path);
// Whether two table paths name the same file (through links and "..", letter case counting).
bool IsSameTableFile(const QString& a, const QString& b);
// The image file named by the first "FILE" line of a raster table, the keyword in any letter
// case ("" without one).
QString RasterTableImageName(const QString& tabPath);
// Copies the layer's table to target (a .tab path). A raster layer copies its image
// beside the target and then the .tab; a MapInfo table copies its table files (and gets a
// .tab header from the fields when it has none); a shape, interchange or GeoJSON file is
// written as a MapInfo table by GDAL. The copy is made under a temporary folder beside the
// target and replaces the target's table files only when it is whole; the layer's own file
// (through a link too) is refused. False with the reason in *error, the target unchanged.
bool CopyLayerTable(const TMapLayer& layer, const QString& target, QString* error);

// Recently opened maps, kept in the ini file, section "RecentFiles", keys "File0", "File1"...
class TRecentMaps {
public:
    // Keys File0 to File25, up to the first empty value.
    void Load(const QString& iniFile);
    // Appends the path unless it is there already (letter case aside).
    void Add(const QString& path);
    void Remove(int index);
    void Save(const QString& iniFile) const;
    const QStringList& Paths() const { return paths_; }

private:
    QStringList paths_;
};

// The wizard map's auto-load list: keys "File1", "File2"... up to "File100", stopping at
// the first missing key.
QStringList ReadAutoLoadFiles(const QString& iniFile, const QString& section);
// Rewrites the section with the files numbered from 1; false when there is none.
bool SaveAutoLoadFiles(const QString& iniFile, const QString& section, const QStringList& files);
