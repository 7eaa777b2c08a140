/*
 * Checks that OpenMapTable loads GeoJSON and shape files into a TMap as new layers with their
 * fields and geometry. It also checks that the same path opened again returns the existing layer,
 * and that an unaccepted, missing or broken file returns null with a reason and leaves the layer
 * list as it was. TRecentMaps is checked for reading numbered File keys until the first gap,
 * ignoring case on Add, and surviving a Save and Load round trip.
 */
#include "CanvasFixtures.h"

#include "common/Messages.h"
#include "map/MapTables.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gdal.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

TEST(MapTables, GeoJsonOpensAsALayerWithItsFields) {
    TMap map;
    // The memory layer already sits at index 0, so the opened file landing at index 1 shows that
    // new layers go below existing ones.
    AddMemLayer(map, kLayerOcDilanka);
    const QString path = TestDataPath(QStringLiteral("map/canvas/buildings.geojson"));
    QString layerError;
    TMapLayer* layer = OpenMapTable(map, path, true, QString(), &layerError);
    ASSERT_NE(layer, nullptr) << layerError.toStdString();
    EXPECT_EQ(layer->Name, QStringLiteral("buildings"));
    EXPECT_EQ(layer->FileName, path);
    EXPECT_EQ(map.LayerIndex(layer), 1); // at the bottom
    ASSERT_EQ(layer->FeatureCount(), 5);
    EXPECT_EQ(layer->Dataset().FieldIndex(QStringLiteral("name")), 0);
    EXPECT_EQ(layer->Dataset().Text(layer->KeyAt(0), QStringLiteral("name")), QStringLiteral("Будинок 1"));
    EXPECT_EQ(layer->Feature(layer->KeyAt(0)).Type, TFeatureType::Region);
    EXPECT_EQ(layer->Feature(layer->KeyAt(3)).Type, TFeatureType::Line);
    EXPECT_EQ(layer->Feature(layer->KeyAt(4)).Type, TFeatureType::Point);
    // First axis easting (map x), second northing (map y), exactly as written.
    const TMapPoint first = layer->Feature(layer->KeyAt(0)).Parts[0][0];
    EXPECT_DOUBLE_EQ(first.x, 4366654.74);
    EXPECT_DOUBLE_EQ(first.y, 5495935.35);
    // The same file again gives the same layer.
    EXPECT_EQ(OpenMapTable(map, path, true), layer);
    EXPECT_EQ(map.LayerCount(), 2);
}

TEST(MapTables, ShapeFileAndFailures) {
    TTestProgramDir dir;
    // A shape file written through OGR with one polygon.
    const QString shp = dir.File(QStringLiteral("Межі.shp"));
    {
        // Drivers must be registered before GDALGetDriverByName can find the shapefile driver.
        GDALAllRegister();
        GDALDriverH drv = GDALGetDriverByName("ESRI Shapefile");
        GDALDatasetH ds = GDALCreate(drv, shp.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(ds, nullptr);
        OGRLayerH l = GDALDatasetCreateLayer(ds, "m", nullptr, wkbPolygon, nullptr);
        OGRFieldDefnH fd = OGR_Fld_Create("KOD", OFTInteger);
        EXPECT_EQ(OGR_L_CreateField(l, fd, TRUE), OGRERR_NONE);
        OGR_Fld_Destroy(fd);
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(l));
        OGR_F_SetFieldInteger(f, 0, 17);
        OGRGeometryH g = nullptr;
        char wkt[] = "POLYGON ((4366600 5495900,4366700 5495900,4366700 5496000,4366600 5495900))";
        char* p = wkt;
        // OGR_G_CreateFromWkt advances the pointer it is given, so it gets a copy pointing into a
        // writable buffer.
        OGR_G_CreateFromWkt(&p, nullptr, &g);
        // The feature takes ownership of g here, which is why g is never destroyed separately.
        OGR_F_SetGeometryDirectly(f, g);
        EXPECT_EQ(OGR_L_CreateFeature(l, f), OGRERR_NONE);
        OGR_F_Destroy(f);
        // Closing the dataset writes the files to disk before OpenMapTable reads them.
        GDALClose(ds);
    }
    TMap map;
    QString layerError;
    // With false as the third argument, the layer comes back hidden, as the Visible check below
    // shows.
    TMapLayer* layer = OpenMapTable(map, shp, false, QString(), &layerError);
    ASSERT_NE(layer, nullptr) << layerError.toStdString();
    EXPECT_EQ(layer->Name, QStringLiteral("Межі"));
    EXPECT_FALSE(layer->Visible);
    ASSERT_EQ(layer->FeatureCount(), 1);
    // The integer field 17 reads back through the dataset as the text "17".
    EXPECT_EQ(layer->Dataset().Text(layer->KeyAt(0), QStringLiteral("KOD")), QStringLiteral("17"));

    // Another extension, a missing file and a broken file give no layer and a reason.
    const QString broken = dir.File(QStringLiteral("broken.geojson"));
    WriteBytes(broken, "{ \"type\": \"FeatureCollection\", \"features\": [ {");
    for (const QString& path :
         {dir.File(QStringLiteral("a.dxf")), dir.File(QStringLiteral("none.tab")), broken}) {
        const int before = map.LayerCount();
        QString openError;
        EXPECT_EQ(OpenMapTable(map, path, true, QString(), &openError), nullptr) << path.toStdString();
        EXPECT_FALSE(openError.isEmpty()) << path.toStdString();
        // A failed open must not leave a partial layer behind.
        EXPECT_EQ(map.LayerCount(), before);
    }
}

TEST(MapTables, RecentMapsStopAtTheFirstGapAndIgnoreCase) {
    TTestProgramDir dir;
    const QString ini = dir.File(QStringLiteral("zemlyar.ini"));
    // File2 is absent, so File3 is never read even though it exists.
    WriteBytes(ini, "[RecentFiles]\r\nFile0=C:\\a.tab\r\nFile1=C:\\b.tab\r\nFile3=C:\\d.tab\r\n");
    TRecentMaps recent;
    recent.Load(ini);
    EXPECT_EQ(recent.Paths(), (QStringList{"C:\\a.tab", "C:\\b.tab"}));
    // This differs from the loaded a.tab only in case, so nothing is added or moved; e.shp is then
    // appended. Trace: [a, b], then [a, b, e], then Remove(0) gives [b, e], and that is what
    // reloads.
    recent.Add(QStringLiteral("c:\\A.TAB"));
    recent.Add(QStringLiteral("C:\\e.shp"));
    recent.Remove(0);
    recent.Save(ini);
    TRecentMaps again;
    again.Load(ini);
    EXPECT_EQ(again.Paths(), (QStringList{"C:\\b.tab", "C:\\e.shp"}));
}
