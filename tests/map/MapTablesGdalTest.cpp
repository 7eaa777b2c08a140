// Tables written by GDAL itself: coordinate systems, styles, text objects, multi-part
// geometries, the table-file family, the projection catalogue and the auto-load list.
#include "common/CodePage.h"
#include "common/GlobalVar.h"
#include "common/Ini.h"
#include "common/Messages.h"
#include "common/ProgramFiles.h"
#include "common/RecordingSink.h"
#include "map/CoordTransform.h"
#include "map/MapTables.h"
#include "map/ProjectionCatalogue.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <gtest/gtest.h>

namespace {

// One feature per WKT (with an optional style string) in a new table of the driver.
bool WriteTable(const QString& path, const char* driver, const char* srsInput,
                const std::vector<std::pair<QString, QString>>& wktAndStyle, const QString& name = QString(),
                char** layerOptions = nullptr) {
    GDALAllRegister();
    GDALDriverH drv = GDALGetDriverByName(driver);
    GDALDatasetH ds = GDALCreate(drv, path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds) return false;
    OGRSpatialReferenceH srs = nullptr;
    if (srsInput) {
        srs = OSRNewSpatialReference(nullptr);
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
        if (QByteArray(srsInput).startsWith("Earth") || QByteArray(srsInput).startsWith("NonEarth"))
            OSRImportFromMICoordSys(srs, srsInput);
        else
            OSRSetFromUserInput(srs, srsInput);
    }
    // Shape files default to Latin-1 attributes.
    const char* utf8[] = {"ENCODING=UTF-8", nullptr};
    if (!layerOptions && QByteArray(driver) == "ESRI Shapefile") layerOptions = const_cast<char**>(utf8);
    OGRLayerH l = GDALDatasetCreateLayer(ds, "t", srs, wkbUnknown, layerOptions);
    if (srs) OSRDestroySpatialReference(srs);
    if (!l) return false;
    OGRFieldDefnH fd = OGR_Fld_Create("NAZVA", OFTString);
    OGR_Fld_SetWidth(fd, 40);
    OGR_L_CreateField(l, fd, TRUE);
    OGR_Fld_Destroy(fd);
    bool ok = true;
    for (const auto& [wkt, style] : wktAndStyle) {
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(l));
        OGR_F_SetFieldString(f, 0, (name.isEmpty() ? QStringLiteral("Ділянка") : name).toUtf8().constData());
        QByteArray w = wkt.toUtf8();
        char* p = w.data();
        OGRGeometryH g = nullptr;
        OGR_G_CreateFromWkt(&p, nullptr, &g);
        OGR_F_SetGeometryDirectly(f, g);
        if (!style.isEmpty()) OGR_F_SetStyleString(f, style.toUtf8().constData());
        ok = OGR_L_CreateFeature(l, f) == OGRERR_NONE && ok;
        OGR_F_Destroy(f);
    }
    GDALClose(ds);
    return ok;
}

const TSk63Params kPlane = [] {
    TSk63Params p;
    p.Zone = 4;
    return p;
}();

} // namespace

// A table in longitude/latitude lands on the plane point it was made from, whatever
// GDAL format carries it; without a known plane it is refused, not drawn far away.
TEST(MapTablesGdal, EarthTablesAreReprojectedOntoThePlane) {
    TTestProgramDir dir;
    const double e = 4366654.74, n = 5495935.35; // a plane point of zone 4
    const TGeoPoint g = Sk63ToWgs84(e, n, kPlane);
    const QString wkt =
        QStringLiteral("POINT (%1 %2)").arg(g.Longitude, 0, 'f', 10).arg(g.Latitude, 0, 'f', 10);
    struct Case {
        const char* file;
        const char* driver;
    } cases[] = {{"wgs.tab", "MapInfo File"},
                 {"wgs.mif", "MapInfo File"},
                 {"wgs.shp", "ESRI Shapefile"},
                 {"wgs.geojson", "GeoJSON"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.File(QString::fromLatin1(c.file));
        ASSERT_TRUE(WriteTable(path, c.driver, "EPSG:4326", {{wkt, {}}}));
        TMap map;
        QString layerError;
        TMapLayer* layer = OpenMapTable(map, path, true, Sk63PlaneProj(kPlane), &layerError);
        ASSERT_NE(layer, nullptr) << layerError.toStdString();
        ASSERT_EQ(layer->FeatureCount(), 1);
        const TMapPoint p = layer->Feature(layer->KeyAt(0)).Parts[0][0];
        EXPECT_NEAR(p.x, e, 1.0);
        EXPECT_NEAR(p.y, n, 1.0);
        EXPECT_EQ(layer->Dataset().Text(layer->KeyAt(0), QStringLiteral("NAZVA")), QStringLiteral("Ділянка"));

        TMap noPlane;
        QString openError;
        EXPECT_EQ(OpenMapTable(noPlane, path, true, QString(), &openError), nullptr);
        EXPECT_TRUE(openError.contains(QStringLiteral("невідома"))) << openError.toStdString();
        EXPECT_EQ(noPlane.LayerCount(), 0);
    }
    // A projected table (UCS-2000 zone 4 plane metres) without a plane is taken as it is.
    const QString ucs = dir.File(QStringLiteral("ucs.tab"));
    ASSERT_TRUE(
        WriteTable(ucs, "MapInfo File", "EPSG:5562", {{QStringLiteral("POINT (4366654 5495935)"), {}}}));
    TMap map;
    QString layerError;
    TMapLayer* layer = OpenMapTable(map, ucs, true, QString(), &layerError);
    ASSERT_NE(layer, nullptr) << layerError.toStdString();
    // (MapInfo keeps coordinates on a grid of its bounds: centimetres here)
    EXPECT_NEAR(layer->Feature(layer->KeyAt(0)).Parts[0][0].x, 4366654, 0.05);
}

// Cyrillic attribute values of tables in windows-1251 made by ogr2ogr come back as text.
TEST(MapTablesGdal, Windows1251TablesKeepCyrillicValues) {
    const QString ogr2ogr = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    ASSERT_FALSE(ogr2ogr.isEmpty()) << "gdal-bin is not installed";
    TTestProgramDir dir;
    const QString src = dir.File(QStringLiteral("src.geojson"));
    ASSERT_TRUE(WriteTable(
        src, "GeoJSON", nullptr,
        {{QStringLiteral("POLYGON ((4366600 5495900,4366700 5495900,4366700 5496000,4366600 5495900))"), {}}},
        QStringLiteral("Сад «Вишня»")));
    struct Case {
        const char* out;
        QStringList args;
    } cases[] = {{"c.tab", {"-f", "MapInfo File", "-lco", "ENCODING=CP1251"}},
                 {"c.shp", {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP1251"}},
                 {"u.shp", {"-f", "ESRI Shapefile", "-lco", "ENCODING=UTF-8"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const QString out = dir.File(QString::fromLatin1(c.out));
        ASSERT_EQ(QProcess::execute(ogr2ogr, c.args + QStringList{"-a_srs", "EPSG:5562", out, src}), 0);
        TMap map;
        QString layerError;
        TMapLayer* layer = OpenMapTable(map, out, true, QString(), &layerError);
        ASSERT_NE(layer, nullptr) << layerError.toStdString();
        EXPECT_EQ(layer->Dataset().Text(layer->KeyAt(0), QStringLiteral("NAZVA")),
                  QStringLiteral("Сад «Вишня»"));
    }
}

// Styles, text objects and multi-part geometries of a MapInfo table.
TEST(MapTablesGdal, StylesTextsAndEveryPart) {
    TTestProgramDir dir;
    const QString path = dir.File(QStringLiteral("styled.tab"));
    ASSERT_TRUE(WriteTable(path, "MapInfo File", nullptr,
                           {{QStringLiteral("POLYGON ((0 0,100 0,100 100,0 0))"),
                             QStringLiteral("PEN(w:2px,c:#ff0000,id:\"mapinfo-pen-2,ogr-pen-0\");BRUSH(fc:#"
                                            "00ff00,id:\"mapinfo-brush-2,ogr-brush-0\")")},
                            {QStringLiteral("POINT (50 50)"),
                             QStringLiteral("LABEL(t:\"Хутір\",a:30,s:12pt,c:#0000ff,f:\"Arial\")")}}));
    TMap map;
    QString layerError;
    TMapLayer* layer = OpenMapTable(map, path, true, QString(), &layerError);
    ASSERT_NE(layer, nullptr) << layerError.toStdString();
    ASSERT_EQ(layer->FeatureCount(), 2);
    const TMapFeature& region = layer->Feature(layer->KeyAt(0));
    EXPECT_EQ(region.Type, TFeatureType::Region);
    EXPECT_EQ(region.Style.RegionBorderColor, MapRgb(255, 0, 0));
    EXPECT_EQ(region.Style.RegionColor, MapRgb(0, 255, 0));
    EXPECT_EQ(region.Style.RegionPattern, FillSolid);
    EXPECT_GT(region.Style.RegionBorderWidth, 1); // MapInfo keeps the width in its own units
    const TMapFeature& text = layer->Feature(layer->KeyAt(1));
    EXPECT_EQ(text.Type, TFeatureType::Text);
    EXPECT_EQ(text.Caption, QStringLiteral("Хутір"));
    EXPECT_NEAR(text.TextAngle, 30, 1e-6);
    EXPECT_EQ(text.Style.TextFontColor, MapRgb(0, 0, 255));

    // Multi-part geometries keep every part; a collection of kinds becomes one feature
    // per kind, each with the row.
    const QString multi = dir.File(QStringLiteral("multi.geojson"));
    ASSERT_TRUE(WriteTable(
        multi, "GeoJSON", nullptr,
        {{QStringLiteral("MULTIPOINT ((4000001 5000001),(4000002 5000002),(4000003 5000003))"), {}},
         {QStringLiteral("MULTILINESTRING ((4000000 5000000,4000001 5000001),"
                         "(4000005 5000005,4000006 5000006,4000007 5000007))"),
          {}},
         {QStringLiteral("GEOMETRYCOLLECTION (POINT (4000001 5000001),"
                         "LINESTRING (4000000 5000000,4000005 5000005),"
                         "POLYGON ((4000000 5000000,4000009 5000000,4000009 5000009,4000000 5000000)))"),
          {}}}));
    QString mError;
    TMapLayer* m = OpenMapTable(map, multi, true, QString(), &mError);
    ASSERT_NE(m, nullptr) << mError.toStdString();
    ASSERT_EQ(m->FeatureCount(), 5);
    const std::pair<TFeatureType, int> expected[] = {{TFeatureType::Multipoint, 3},
                                                     {TFeatureType::Line, 2},
                                                     {TFeatureType::Region, 1},
                                                     {TFeatureType::Line, 1},
                                                     {TFeatureType::Point, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m->Feature(m->KeyAt(i)).Type, expected[i].first) << i;
        EXPECT_EQ(m->Feature(m->KeyAt(i)).PartCount(), expected[i].second) << i;
        EXPECT_EQ(m->Dataset().Text(m->KeyAt(i), QStringLiteral("NAZVA")), QStringLiteral("Ділянка"));
    }
}

TEST(MapTablesGdal, DeleteTableFilesTouchesOnlyTheFamily) {
    TTestProgramDir dir;
    for (const char* name :
         {"NGO.tab", "NGO.DAT", "NGO.map", "NGO.id", "NGO.txt", "NGO.tab.bak", "NGOX.dat"}) {
        QFile f(dir.File(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(DeleteTableFiles(dir.File(QStringLiteral("NGO.tab")), true));
    QStringList left = QDir(dir.Path()).entryList({QStringLiteral("NGO*")}, QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"NGO.tab.bak", "NGO.txt", "NGOX.dat"}));
}

// A file of the table that cannot be deleted: asked to stop there, the deletion says so and
// fails; otherwise it goes on and leaves that file.
TEST(MapTablesGdal, DeleteTableFilesStopsAtAFileThatStays) {
    TTestProgramDir dir;
    for (const char* name : {"NGO.dat", "NGO.tab"}) {
        QFile f(dir.File(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString locked = dir.File(QStringLiteral("NGO.dat"));
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}) != 0)
        GTEST_SKIP() << "the file cannot be made undeletable here (chattr +i)";
    struct Unlock {
        QString path;
        ~Unlock() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path}); }
    } unlock{locked};
    const QString tab = dir.File(QStringLiteral("NGO.tab"));
    const QString reason = QStringLiteral("Помилка видалення файлу: \"") +
                           QFileInfo(locked).absoluteFilePath() + QStringLiteral("\"");
    TRecordingSink sink;
    EXPECT_EQ(DeleteTableFiles(tab, true).Error(), reason);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Помилка"));
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Операція: Видалення таблиці\rПомилка: ") + reason);
    EXPECT_TRUE(QFileInfo::exists(tab)) << "the deletion stopped at the first failure";

    sink.Clear();
    EXPECT_TRUE(DeleteTableFiles(tab, false));
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tab));
    EXPECT_TRUE(QFileInfo::exists(locked));
}

// Saving a raster table beside itself under another name keeps the image; the same
// file is refused; a MapInfo table without a .tab of its own gets the header; a shape file is
// written as a table.
TEST(MapTablesGdal, CopyLayerTable) {
    TTestProgramDir dir;
    const QString tab = dir.File(QStringLiteral("google.tab"));
    const QByteArray image("BM-image-bytes");
    {
        QFile f(tab);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("!table\r\n!version 300\r\nDefinition Table\r\n  File \"google.bmp\"\r\n   FILE "
                "\"google.bmp\"  \r\n");
        QFile img(dir.File(QStringLiteral("google.bmp")));
        ASSERT_TRUE(img.open(QIODevice::WriteOnly));
        img.write(image);
    }
    EXPECT_EQ(RasterTableImageName(tab), QStringLiteral("google.bmp"));
    // Tables are written in windows-1251: a Cyrillic image name is read as it is, whatever the locale.
    WriteBytes(dir.File(QStringLiteral("знімок.tab")),
               ToCp1251(QStringLiteral("Definition Table\r\n  File \"знімок.bmp\"\r\n")));
    EXPECT_EQ(RasterTableImageName(dir.File(QStringLiteral("знімок.tab"))), QStringLiteral("знімок.bmp"));
    TMap map;
    TMapLayerInfo li;
    li.Name = QStringLiteral("google");
    li.Kind = TLayerKind::Raster;
    li.FileName = tab;
    TMapLayer* raster = map.AddLayer(li, 1);
    QString error;
    ASSERT_TRUE(CopyLayerTable(*raster, dir.File(QStringLiteral("copy.tab")), &error)) << error.toStdString();
    QFile img(dir.File(QStringLiteral("google.bmp")));
    ASSERT_TRUE(img.open(QIODevice::ReadOnly));
    EXPECT_EQ(img.readAll(), image);
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("copy.tab"))));
    EXPECT_FALSE(CopyLayerTable(*raster, dir.File(QStringLiteral("./google.tab")), &error));
    EXPECT_EQ(error, QStringLiteral("Ви зберігаєте у той самий файл."));
    // Into another folder the image goes along.
    QDir(dir.Path()).mkdir(QStringLiteral("out"));
    ASSERT_TRUE(CopyLayerTable(*raster, dir.File(QStringLiteral("out/g2.tab")), &error))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("out/google.bmp"))));

    TMapLayerInfo vi;
    vi.Name = QStringLiteral("v");
    vi.FileName = dir.File(QStringLiteral("v.tab"));
    vi.Fields = {{QStringLiteral("NAME"), TFieldType::String, 20},
                 {QStringLiteral("S"), TFieldType::Numeric, 12, 2},
                 {QStringLiteral("K"), TFieldType::Integer}};
    TMapLayer* vector = map.AddLayer(vi, 2);
    ASSERT_TRUE(CopyLayerTable(*vector, dir.File(QStringLiteral("out/v.tab")), &error))
        << error.toStdString();
    QFile header(dir.File(QStringLiteral("out/v.tab")));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    EXPECT_EQ(header.readAll(),
              QByteArray("!table\r\n!version 300\r\n!charset Neutral\r\n\r\nDefinition Table\r\n"
                         "  Type NATIVE Charset \"Neutral\"\r\n  Fields 3\r\n"
                         "    NAME Char (20) ;\r\n    S Decimal (12,2) ;\r\n    K Integer ;\r\n"));

    // A shape file becomes a MapInfo table with its objects and rows, not a header alone.
    const QString shp = dir.File(QStringLiteral("ділянки.shp"));
    ASSERT_TRUE(WriteTable(
        shp, "ESRI Shapefile", "EPSG:28404",
        {{QStringLiteral("POLYGON ((4366000 5495000,4366100 5495000,4366100 5495100,4366000 5495000))"), {}},
         {QStringLiteral("POLYGON ((4366200 5495000,4366300 5495000,4366300 5495100,4366200 5495000))"),
          {}}}));
    TMap shapes;
    QString shapeError;
    TMapLayer* shape = OpenMapTable(shapes, shp, true, QString(), &shapeError);
    ASSERT_NE(shape, nullptr) << shapeError.toStdString();
    ASSERT_TRUE(CopyLayerTable(*shape, dir.File(QStringLiteral("out/ділянки.tab")), &error))
        << error.toStdString();
    TMap again;
    QString writtenError;
    TMapLayer* written =
        OpenMapTable(again, dir.File(QStringLiteral("out/ділянки.tab")), true, QString(), &writtenError);
    ASSERT_NE(written, nullptr) << writtenError.toStdString();
    ASSERT_EQ(written->FeatureCount(), 2);
    EXPECT_EQ(written->Dataset().Text(written->KeyAt(0), QStringLiteral("NAZVA")), QStringLiteral("Ділянка"));
    EXPECT_EQ(written->Feature(written->KeyAt(0)).Bounds(), shape->Feature(shape->KeyAt(0)).Bounds());
    // A source that is gone leaves no table behind.
    vi.Name = QStringLiteral("gone");
    vi.TableStorageType = QStringLiteral("shp");
    vi.FileName = dir.File(QStringLiteral("gone.shp"));
    TMapLayer* gone = map.AddLayer(vi, 3);
    EXPECT_FALSE(CopyLayerTable(*gone, dir.File(QStringLiteral("out/gone.tab")), &error));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("out/gone.tab"))));
}

// The table a layer is saved over is named by the file system's own rules: a link to the layer's folder
// leads to the layer's own table, which is refused and left whole; a name in other letters is another
// table. The copy replaces the target only when it is whole.
TEST(MapTablesGdal, SaveAsTableNeverLosesTheSourceOrTheOldTarget) {
    TTestProgramDir dir;
    QDir root(dir.Path());
    ASSERT_TRUE(root.mkpath("maps") && root.mkpath("out"));
    ASSERT_TRUE(QFile::link(dir.File("maps"), dir.File("link")));
    const QList<QPair<QString, QByteArray>> family = {{"Plot_SK63.tab", "!table\r\n!version 300\r\n"},
                                                      {"Plot_SK63.dat", "rows"},
                                                      {"Plot_SK63.map", "objects"},
                                                      {"Plot_SK63.id", "ids"}};
    auto writeFamily = [&dir](const QString& folder, const QList<QPair<QString, QByteArray>>& files) {
        for (const auto& [name, bytes] : files)
            WriteBytes(dir.File(folder + "/" + name), bytes);
    };
    auto bytesOf = [&dir](const QString& folder) {
        QMap<QString, QByteArray> all;
        for (const QString& name :
             QDir(dir.File(folder)).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot))
            all[name] = ReadBytes(dir.File(folder + "/" + name));
        return all;
    };
    writeFamily("maps", family);
    const QMap<QString, QByteArray> source = bytesOf("maps");
    TMap map;
    TMapLayerInfo li;
    li.Name = QStringLiteral("Plot_SK63");
    li.FileName = dir.File("maps/Plot_SK63.tab");
    li.TableStorageType = QStringLiteral("tab");
    li.Fields = {{QStringLiteral("NAME"), TFieldType::String, 20}};
    TMapLayer* layer = map.AddLayer(li, 1);
    TMapLayerInfo ri;
    ri.Name = QStringLiteral("google");
    ri.Kind = TLayerKind::Raster;
    ri.FileName = dir.File("maps/google.tab");
    WriteBytes(ri.FileName, "Definition Table\r\n  File \"google.bmp\"\r\n");
    WriteBytes(dir.File("maps/google.bmp"), "BM-image");
    TMapLayer* raster = map.AddLayer(ri, 2);
    const QMap<QString, QByteArray> withRaster = bytesOf("maps");

    // The same file under other names: through the link, through "..", a link to the .tab itself.
    ASSERT_TRUE(QFile::link(dir.File("maps/Plot_SK63.tab"), dir.File("out/alias.tab")));
    for (const QString& same :
         {dir.File("link/Plot_SK63.tab"), dir.File("out/../maps/Plot_SK63.tab"), dir.File("out/alias.tab")}) {
        SCOPED_TRACE(same.toStdString());
        QString error;
        EXPECT_TRUE(IsSameTableFile(layer->FileName, same));
        EXPECT_FALSE(CopyLayerTable(*layer, same, &error));
        EXPECT_EQ(error, QStringLiteral("Ви зберігаєте у той самий файл."));
        EXPECT_EQ(bytesOf("maps"), withRaster);
    }
    QString error;
    EXPECT_FALSE(CopyLayerTable(*raster, dir.File("link/google.tab"), &error));
    EXPECT_EQ(error, QStringLiteral("Ви зберігаєте у той самий файл."));
    EXPECT_EQ(bytesOf("maps"), withRaster);
    QFile::remove(dir.File("out/alias.tab"));

    // Other letters are another table on this file system: written beside the source, which stays.
    EXPECT_FALSE(IsSameTableFile(layer->FileName, dir.File("link/plot_sk63.tab")));
    ASSERT_TRUE(CopyLayerTable(*layer, dir.File("link/plot_sk63.tab"), &error)) << error.toStdString();
    QMap<QString, QByteArray> expected = withRaster;
    for (const auto& [name, bytes] : family)
        expected[QString(name).replace("Plot_SK63", "plot_sk63")] = bytes;
    EXPECT_EQ(bytesOf("maps"), expected);
    // Deleting the lower-case table leaves the other one.
    EXPECT_TRUE(DeleteTableFiles(dir.File("maps/plot_sk63.tab"), true));
    EXPECT_EQ(bytesOf("maps"), withRaster);

    // An old table of the target's name is replaced as a whole: its files the copy has none of go too.
    writeFamily("out",
                {{"t.tab", "old header"}, {"t.dat", "old rows"}, {"t.ind", "old index"}, {"t.txt", "notes"}});
    ASSERT_TRUE(CopyLayerTable(*layer, dir.File("out/t.tab"), &error)) << error.toStdString();
    EXPECT_EQ(bytesOf("out"), (QMap<QString, QByteArray>{{"t.tab", family[0].second},
                                                         {"t.dat", family[1].second},
                                                         {"t.map", family[2].second},
                                                         {"t.id", family[3].second},
                                                         {"t.txt", "notes"}}));
    // A copy that fails half-way (a source file that cannot be read) leaves the old target as it was and
    // nothing of its own.
    writeFamily("out", {{"u.tab", "old header"}, {"u.dat", "old rows"}});
    const QMap<QString, QByteArray> before = bytesOf("out");
    QFile::remove(dir.File("maps/Plot_SK63.map"));
    ASSERT_TRUE(root.mkpath("maps/Plot_SK63.map"));
    EXPECT_FALSE(CopyLayerTable(*layer, dir.File("out/u.tab"), &error));
    EXPECT_TRUE(error.contains("Plot_SK63.map")) << error.toStdString();
    EXPECT_EQ(bytesOf("out"), before);
    EXPECT_EQ(ReadBytes(dir.File("maps/Plot_SK63.tab")), family[0].second);
}

TEST(MapTablesGdal, ProjectionCatalogueParsing) {
    const QByteArray text = QStringLiteral("\"Before\", 0, 7\r\n"
                                           "\"--- Плоскі ---\"\r\n"
                                           "\"Неземна\", 0, 7\r\n"
                                           "\"Зі межами\", 2000, 7, 0, 0, 500, 500\r\n"
                                           "\"Зсув\", 8, 999, 3, 1, 2, 3, 7, 21, 0, 1, 4500000, 0\r\n"
                                           "\"Зламаний\", 8, x\r\n")
                                .toLocal8Bit();
    const TProjectionCatalogue cat = ParseProjectionCatalogue(
        QStringEncoder("windows-1251")(QString::fromUtf8(text)), TPlaneBounds{-5, -5, 5, 5});
    ASSERT_EQ(cat.Categories.size(), 1u);
    EXPECT_EQ(cat.Categories[0].Name, QStringLiteral("Плоскі"));
    ASSERT_EQ(cat.Categories[0].Entries.size(), 4u);
    const auto& plane = cat.Categories[0].Entries[0].Params;
    EXPECT_EQ(plane.Bounds, TMapRect(-5, -5, 5, 5));
    const auto& shift = cat.Categories[0].Entries[2].Params;
    EXPECT_EQ(shift.Datum, 999);
    EXPECT_EQ(shift.DatumParams, (std::vector<double>{3, 1, 2, 3}));
    EXPECT_EQ(shift.Params, (std::vector<double>{21, 0, 1, 4500000, 0}));
    EXPECT_EQ(DescribeCoordSys(cat, QStringLiteral("2000,7,-5,-5,5,5")),
              QStringLiteral("Неземна (-5,-5;5,5)"));
    EXPECT_EQ(DescribeCoordSys(cat, QStringLiteral("8,999,3,1,2,3,7,21,0,1,4500000,0")),
              QStringLiteral("Зсув"));
    EXPECT_EQ(DescribeCoordSys(cat, QStringLiteral("8,999,3,1,2,3,7,21,0,1,4500001,0")),
              QStringLiteral("Невідома проекція"));
    // An entry that cannot be compared is named when the search meets it, and passed over.
    QString failure;
    EXPECT_EQ(DescribeCoordSys(cat, QStringLiteral("8,999,3,1,2,3,7,21,0,1,4500000,0"), &failure),
              QStringLiteral("Зсув"));
    EXPECT_TRUE(failure.isEmpty()) << "the broken entry lies after the match";
    EXPECT_EQ(DescribeCoordSys(cat, QStringLiteral("8,999,3,1,2,3,7,21,0,1,4500001,0"), &failure),
              QStringLiteral("Невідома проекція"));
    EXPECT_EQ(failure,
              QStringLiteral("Помилка пошуку проекції таблиці в MAPINFOW.PRJ:\r\rназва: Зламаний\r"
                             "параметри: 8,x\rпомилка: параметри не відповідають формату файлу проекцій"));
}

// Every system of the shipped catalogue is named for a table GDAL wrote in it.
TEST(MapTablesGdal, ShippedCatalogueNamesTablesWrittenByGdal) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram(QStringLiteral("MAPINFOW.PRJ")));
    QString error;
    const auto cat = LoadProjectionCatalogue(dir.Path(), &error);
    ASSERT_TRUE(cat) << error.toStdString();
    int n = 0;
    for (const auto& category : cat->Categories)
        for (const auto& e : category.Entries) {
            SCOPED_TRACE(e.Name.toStdString());
            const TProjectionParams& p = e.Params;
            ASSERT_GE(p.Type, 0);
            QStringList clause;
            QString point = QStringLiteral("POINT (4366654 5495935)");
            if (p.IsNonEarth()) {
                clause << QStringLiteral(
                    "NonEarth Units \"m\" Bounds (-10000000, -10000000) (10000000, 10000000)");
            } else {
                clause << QStringLiteral("Earth Projection %1").arg(p.Type) << QString::number(p.Datum);
                for (double v : p.DatumParams)
                    clause << QString::number(v, 'g', 17);
                if (p.Type != 1) clause << QStringLiteral("\"m\"");
                for (double v : p.Params)
                    clause << QString::number(v, 'g', 17);
                if (p.Type == 1) point = QStringLiteral("POINT (30 50)");
            }
            const QString path = dir.File(QStringLiteral("e%1.tab").arg(n++));
            ASSERT_TRUE(WriteTable(path, "MapInfo File",
                                   clause.join(QStringLiteral(", ")).toUtf8().constData(), {{point, {}}}));
            TMap map;
            QString layerError;
            TMapLayer* layer = OpenMapTable(map, path, true, Sk63PlaneProj(kPlane), &layerError);
            ASSERT_NE(layer, nullptr) << layerError.toStdString();
            // GDAL writes a non-earth table with bounds of its own (the clause's do not pass through its
            // spatial reference), and the name carries the bounds the table holds.
            const QString expected =
                p.IsNonEarth() ? e.Name + QStringLiteral(" (-30000000,-15000000;30000000,15000000)") : e.Name;
            EXPECT_EQ(DescribeCoordSys(*cat, layer->TableCoordSys), expected)
                << layer->TableCoordSys.toStdString();
        }
    EXPECT_GT(n, 20);
}

// The bounds of a non-earth MapInfo table come from its ".map" header; a header that is cut short, of
// another kind or with a scale of zero gives none (the table then keeps the catalogue's default).
TEST(MapTablesGdal, NonEarthBoundsFromTheMapHeader) {
    TTestProgramDir dir;
    const QByteArray good = ReadBytes(TestDataPath("map/tables/nonearth-bounds.map"));
    ASSERT_GE(good.size(), 0x200);
    auto patched = [&good](int at, QByteArray bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const struct {
        const char* what;
        QByteArray map; // empty: no ".map" at all
        std::optional<TMapRect> bounds;
    } cases[] = {
        {"the table as written", good, TMapRect(-5000, -6000, 45000, 34000)},
        {"no .map", {}, std::nullopt},
        {"cut short", good.left(0x180), std::nullopt},
        {"another magic number", patched(0x100, QByteArray(4, '\0')), std::nullopt},
        {"an earth system", patched(0x16d, QByteArray(1, '\x01')), std::nullopt},
        {"scale zero", patched(0x170, QByteArray(8, '\0')), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString tab = dir.File("t.tab");
        QFile::remove(dir.File("t.MAP"));
        WriteBytes(tab, ReadBytes(TestDataPath("map/tables/nonearth-bounds.tab")));
        if (!c.map.isEmpty()) WriteBytes(dir.File("t.MAP"), c.map);
        const std::optional<TMapRect> bounds = ReadNonEarthTableBounds(tab);
        ASSERT_EQ(bounds.has_value(), c.bounds.has_value());
        if (bounds) {
            EXPECT_DOUBLE_EQ(bounds->x1, c.bounds->x1);
            EXPECT_DOUBLE_EQ(bounds->y1, c.bounds->y1);
            EXPECT_DOUBLE_EQ(bounds->x2, c.bounds->x2);
            EXPECT_DOUBLE_EQ(bounds->y2, c.bounds->y2);
        }
    }
}

TEST(MapTablesGdal, AutoLoadListIsNumberedFromOne) {
    TTestProgramDir dir;
    const QString ini = dir.File(QStringLiteral("z.ini"));
    const QString section = QStringLiteral("MapNgoAutoFiles");
    for (int i = 1; i <= 20; ++i)
        if (i != 5)
            IniWriteString(ini, section, QStringLiteral("File%1").arg(i), QStringLiteral("f%1.tab").arg(i));
    EXPECT_EQ(ReadAutoLoadFiles(ini, section), (QStringList{"f1.tab", "f2.tab", "f3.tab", "f4.tab"}));
    // What is saved is what is read back, whatever position the plot layer took.
    EXPECT_TRUE(SaveAutoLoadFiles(ini, section, {QStringLiteral("a.tab"), QStringLiteral("b.tab")}));
    EXPECT_EQ(ReadAutoLoadFiles(ini, section), (QStringList{"a.tab", "b.tab"}));
    EXPECT_FALSE(SaveAutoLoadFiles(ini, section, {}));
    EXPECT_TRUE(ReadAutoLoadFiles(ini, section).isEmpty());
}

// The map's own layers are named from the catalogue too: a plane with its bounds, longitude and
// latitude by its datum number.
TEST(MapTablesGdal, MapSystemsAreNamedFromTheShippedCatalogue) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram(QStringLiteral("MAPINFOW.PRJ")));
    QString error;
    const auto cat = LoadProjectionCatalogue(dir.Path(), &error);
    ASSERT_TRUE(cat) << error.toStdString();
    const TMapCoordSys plane = TMapCoordSys::NonEarth(TMapRect(-20, -30, 5000000, 6000000));
    EXPECT_EQ(ParamTextFromCoordSys(plane), QStringLiteral("2000,7,-20,-30,5000000,6000000"));
    const QString name = DescribeCoordSys(*cat, ParamTextFromCoordSys(plane));
    EXPECT_TRUE(name.endsWith(QStringLiteral(" (-20,-30;5000000,6000000)"))) << name.toStdString();
    EXPECT_NE(name, QStringLiteral("Невідома проекція"));
    TMapCoordSys wgs = TMapCoordSys::Earth(1, TMapDatum{}, TMapUnit::Metre);
    wgs.DatumNumber = 104;
    wgs.HasBounds = false;
    EXPECT_EQ(ParamTextFromCoordSys(wgs), QStringLiteral("1,104"));
    EXPECT_TRUE(DescribeCoordSys(*cat, ParamTextFromCoordSys(wgs)).contains(QStringLiteral("WGS 84")));
}

// Tables in longitude and latitude are turned onto the zone the map's own objects lie in, not
// the zone of the profile.
TEST(MapTablesGdal, TheZoneOfTheMapsOwnObjects) {
    TMap map;
    EXPECT_EQ(Sk63ZoneOfMap(map), -1);
    TMapLayerInfo li;
    li.Name = QStringLiteral("plot");
    TMapLayer* plot = map.AddLayer(li);
    EXPECT_EQ(Sk63ZoneOfMap(map), -1);
    plot->AddFeature(TMapFeature::MakePoint(TMapPoint(2393010, 5508200), DefaultMapStyle()));
    EXPECT_EQ(Sk63ZoneOfMap(map), 2);
    TSk63Params zone2;
    zone2.Zone = 2;
    const TGeoPoint g = Sk63ToWgs84(2393010, 5508200, zone2);
    EXPECT_TRUE(
        CurrentSk63PlaneProj(ProgramFile(GlobalVar().Settings, QStringLiteral("googleprofile.dat")), 2)
            .contains(QStringLiteral("+lon_0=26.5")));
    EXPECT_TRUE(
        CurrentSk63PlaneProj(ProgramFile(GlobalVar().Settings, QStringLiteral("googleprofile.dat")), 2)
            .contains(QStringLiteral("+x_0=2300057")));
    TTestProgramDir dir;
    const QString path = dir.File(QStringLiteral("wgs.geojson"));
    ASSERT_TRUE(WriteTable(
        path, "GeoJSON", "EPSG:4326",
        {{QStringLiteral("POINT (%1 %2)").arg(g.Longitude, 0, 'f', 10).arg(g.Latitude, 0, 'f', 10), {}}}));
    QString layerError;
    TMapLayer* layer = OpenMapTable(
        map, path, true,
        CurrentSk63PlaneProj(ProgramFile(GlobalVar().Settings, QStringLiteral("googleprofile.dat")),
                             Sk63ZoneOfMap(map)),
        &layerError);
    ASSERT_NE(layer, nullptr) << layerError.toStdString();
    const TMapPoint p = layer->Feature(layer->KeyAt(0)).Parts[0][0];
    EXPECT_NEAR(p.x, 2393010, 1.0);
    EXPECT_NEAR(p.y, 5508200, 1.0);
    // A table does not count: it is turned onto the map, not the other way round.
    plot->DeleteAllFeatures();
    EXPECT_EQ(Sk63ZoneOfMap(map), -1);
}
