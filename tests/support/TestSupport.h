#pragma once
// Shared test helpers.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TMap;

QString TestDataPath(const QString& relative); // ZEMLYAR_TEST_DATA + "/" + relative
// The features of the layers in layer order (the order is what numbers the objects), one line each with its
// values and nodes; a missing layer adds nothing.
QStringList MapLayersState(const TMap& map, const QStringList& layers);
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
// Runs GDAL's ogr2ogr (gdal-bin) with the arguments; true when it wrote the output.
bool RunOgr2Ogr(const QStringList& arguments);
// The MapInfo table (or interchange file, by the extension) of styled neighbours written by ogr2ogr from a
// GeoJSON fixture in WGS-84 (by default those of the generated parcel; map/tables/three-neighbours-
// surroundings-wgs84.geojson lies around map/canvas/three-neighbours-ngo.xml).
bool WriteNeighboursTable(
    const QString& path, const QString& fixture = QStringLiteral("map/tables/plot-neighbours-wgs84.geojson"));

// A fresh program folder in a temporary directory: GlobalVar() points into it for the lifetime of the object
// (ProgramDir, TempDir, IniFile "zemlyar.ini", ...), and is restored afterwards.
class TTestProgramDir {
public:
    TTestProgramDir();
    ~TTestProgramDir();
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.path() + '/' + name; }
    // Copies a file of the built program folder (ZEMLYAR_PROGRAM_DIR) into this one.
    bool CopyFromProgram(const QString& name) const;

private:
    QTemporaryDir dir_;
    struct Saved;
    std::unique_ptr<Saved> saved_;
};
