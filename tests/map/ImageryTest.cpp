// Background imagery: the reverse conversion, raster tables (lines, reading, shifting, drawing)
// and fetching from a tile service on the loopback address.
#include "map/Imagery.h"
#include "common/GlobalVar.h"
#include "map/MapControl.h"
#include "map/MapRaster.h"
#include "map/MapRenderer.h"
#include "map/MapTables.h"
#include "map/MapView.h"
#include "map/RasterTable.h"
#include "map/TileServer.h"
#include "support/TestSupport.h"

#include "common/Ini.h"
#include "common/Messages.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <limits>
#include <memory>

#include "support/StatusAssert.h"
#include <gtest/gtest.h>

namespace {

TSk63Params Zone(int zone) {
    TSk63Params p;
    p.Zone = zone;
    return p;
}

} // namespace

// The zone of the imagery comes from the easting's millions, as in map tables; the map's own
// objects and then the parameters answer only for coordinates without a zone.
TEST(Imagery, ZoneFromTheEastingPrefix) {
    struct Case {
        double easting;
        int mapZone, profileZone, expected;
    } cases[] = {
        {1315000.5, 4, 5, 1}, // the window's centre names zone 1, whatever else says
        {4366639.64, -1, 5, 4},  {7500000, -1, 5, 7},
        {8500000, 4, 5, 4},  // no zone 8: the map's objects
        {315000, -1, 5, 5},  // a plain local easting: the parameters
        {1000000, -1, 3, 3}, // exactly the million holds no point of the zone
        {-4366639.64, -1, 2, 2}, {std::numeric_limits<double>::quiet_NaN(), -1, 5, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageryZone(c.easting, c.mapZone, c.profileZone), c.expected) << c.easting;
    EXPECT_EQ(ImageryZoneNote(4, 4), QString());
    EXPECT_EQ(ImageryZoneNote(1, 5),
              QStringLiteral("Знімок завантажено для 1-ї зони СК-63, яку називає перша цифра "
                             "координати Y карти;\rу «Параметри СК-WGS84» вказано 5-у зону."));
}

// The reverse conversion undoes Sk63ToWgs84 in every zone, near and far from the central meridian.
TEST(Imagery, Wgs84ToSk63UndoesTheForwardConversion) {
    struct Case {
        int zone;
        double easting, northing;
    };
    const Case cases[] = {{4, 4366639.64, 5495963.75}, {5, 5300057.0, 5000000.0}, {1, 1180000.0, 5400000.0},
                          {7, 7450000.0, 5250000.0},   {3, 3200000.0, 5700000.0}, {6, 6000000.0, 4950000.0}};
    for (const Case& c : cases) {
        TSk63Params p = Zone(c.zone);
        p.DX = 25; // a shift of its own, not the default one
        p.WZ = 0.5;
        const TGeoPoint g = Sk63ToWgs84(c.easting, c.northing, p);
        const TSk63PlanePoint back = Wgs84ToSk63(g, p);
        EXPECT_NEAR(back.Easting, c.easting, 1e-3) << c.zone;
        EXPECT_NEAR(back.Northing, c.northing, 1e-3) << c.zone;
    }
}

TEST(Imagery, WebMercatorRoundTrip) {
    const TGeoPoint g{49.5, 32.25};
    const TMapPoint m = WebMercatorOf(g);
    // PROJ's EPSG:3857 of the point.
    EXPECT_NEAR(m.x, 3590053.578, 0.001);
    EXPECT_NEAR(m.y, 6360130.741, 0.001);
    const TGeoPoint back = GeoOfWebMercator(m);
    EXPECT_NEAR(back.Latitude, g.Latitude, 1e-10);
    EXPECT_NEAR(back.Longitude, g.Longitude, 1e-10);
}

TEST(Imagery, RasterTableLines) {
    const TMapPoint corners[4] = {
        {4366600.5, 5496100.25}, {4367000, 5496100.25}, {4366600.5, 5495800}, {4367000, 5495800}};
    EXPECT_EQ(
        RasterTableLines(QStringLiteral("google.bmp"), 800, 600, corners),
        (QStringList{
            "!table", "!version 300", "!charset WindowsCyrillic", "Definition Table", "FILE \"google.bmp\"",
            "Type \"RASTER\"", "  (4366600.5,5496100.25) (0,0) Label \"A\",",
            "  (4367000,5496100.25) (800,0) Label \"B\",", "  (4366600.5,5495800) (0,600) Label \"C\",",
            "  (4367000,5495800) (800,600) Label \"D\"", "CoordSys NonEarth Units \"m\"", "Units \"m\""}));
}

// A written table reads back; a shift moves the map points only; a table without an image line
// or with two control points is refused with a reason.
TEST(Imagery, RasterTableReadWriteShift) {
    TTestProgramDir dir;
    const QString tab = dir.File(QStringLiteral("google.tab"));
    const TMapPoint corners[4] = {{100, 300}, {500, 300}, {100, 0}, {500, 0}};
    QString error;
    ASSERT_TRUE(WriteRasterTable(tab, QStringLiteral("google.bmp"), 400, 300, corners, &error));
    EXPECT_TRUE(ReadBytes(tab).contains("Type \"RASTER\"\r\n"));
    EXPECT_TRUE(IsRasterTable(tab));
    EXPECT_EQ(RasterTableImageName(tab), QStringLiteral("google.bmp"));
    auto t = ReadRasterTable(tab, &error);
    ASSERT_TRUE(t) << error.toStdString();
    ASSERT_EQ(t->ControlPoints.size(), 4u);
    EXPECT_EQ(t->ControlPoints[3].Map, TMapPoint(500, 0));
    EXPECT_EQ(t->ControlPoints[3].Pixel, QPointF(400, 300));
    const auto toMap = RasterPixelToMap(t->ControlPoints);
    ASSERT_TRUE(toMap);
    EXPECT_EQ(toMap->map(QPointF(200, 150)), QPointF(300, 150));

    ASSERT_TRUE(ShiftRasterTable(tab, 2.5, -1, &error)) << error.toStdString();
    t = ReadRasterTable(tab, &error);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ControlPoints[0].Map, TMapPoint(102.5, 299));
    EXPECT_EQ(t->ControlPoints[0].Pixel, QPointF(0, 0));
    EXPECT_EQ(t->ControlPoints[3].Map, TMapPoint(502.5, -1));
    EXPECT_TRUE(ReadBytes(tab).contains("  (102.5,299) (0,0) Label \"A\",\r\n"));

    WriteBytes(dir.File(QStringLiteral("noimage.tab")),
               "!table\r\nType \"RASTER\"\r\n  (0,0) (0,0) Label \"A\"\r\n");
    EXPECT_FALSE(ReadRasterTable(dir.File(QStringLiteral("noimage.tab")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("не називає файл"))) << error.toStdString();
    WriteBytes(
        dir.File(QStringLiteral("two.tab")),
        "FILE \"a.bmp\"\r\nType \"RASTER\"\r\n  (0,0) (0,0) Label \"A\",\r\n  (1,0) (1,0) Label \"B\"\r\n");
    EXPECT_FALSE(ReadRasterTable(dir.File(QStringLiteral("two.tab")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("замало точок"))) << error.toStdString();
    TMap map;
    QString openError;
    EXPECT_EQ(OpenMapTable(map, dir.File(QStringLiteral("two.tab")), true, QString(), &openError), nullptr);
    EXPECT_EQ(openError, error);
}

// A raster table opens as a raster layer at the bottom, and its image is drawn where its control
// points say, under the vector layers.
TEST(Imagery, RasterLayerOpensAndDrawsInPlace) {
    TTestProgramDir dir;
    QImage img(4, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255)); // the east half blue
    ASSERT_TRUE(img.save(dir.File(QStringLiteral("pic.bmp")), "BMP"));
    const TMapPoint corners[4] = {{1000, 600}, {1400, 600}, {1000, 400}, {1400, 400}};
    QString error;
    ASSERT_TRUE(WriteRasterTable(dir.File(QStringLiteral("pic.tab")), QStringLiteral("pic.bmp"), 4, 2,
                                 corners, &error));

    TMap map;
    TMapView view;
    view.SetScreenSize(200, 100);
    TMapLayerInfo li;
    li.Name = QStringLiteral("vector");
    map.AddLayer(li, 1);
    QString rasterError;
    TMapLayer* raster = OpenMapTable(map, dir.File(QStringLiteral("pic.tab")), true, QString(), &rasterError);
    ASSERT_NE(raster, nullptr) << rasterError.toStdString();
    EXPECT_EQ(raster->Kind, TLayerKind::Raster);
    EXPECT_EQ(raster->Name, QStringLiteral("pic"));
    EXPECT_EQ(map.LayerIndex(raster), 1) << "added at the bottom";
    EXPECT_EQ(OpenMapTable(map, dir.File(QStringLiteral("pic.tab")), true), raster);

    // The view shows 1000..1400 x 400..600: 2 map units per pixel.
    view.ZoomTo(400, 1200, 500);
    QImage out(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    TRenderOptions o;
    o.Antialiasing = false;
    TMapRenderer::Render(p, map, view, o);
    p.end();
    EXPECT_EQ(QColor(out.pixel(50, 50)), QColor(Qt::red));
    EXPECT_EQ(QColor(out.pixel(150, 50)), QColor(Qt::blue));
    // Shifted by 200 map units east, the red half covers the right side of the view.
    for (TRasterControlPoint& cp : raster->RasterControlPoints)
        cp.Map.x += 200;
    out.fill(Qt::white);
    QPainter p2(&out);
    TMapRenderer::Render(p2, map, view, o);
    p2.end();
    EXPECT_EQ(QColor(out.pixel(50, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(out.pixel(150, 50)), QColor(Qt::red));
}

// The image of a plane extent, fetched from XYZ tiles on the loopback address: its mark lands
// where the reverse conversion puts it, within the image's pixel size, and the table beside it
// names the image and its four corners. A service that does not answer leaves earlier files.
TEST(Imagery, FetchFromLocalTiles) {
    TTestProgramDir dir;
    const TSk63Params params = Zone(4);
    const TMapRect extent(4366500, 5495800, 4366900, 5496100); // 400 x 300 m
    const TMapPoint centre = extent.Centre();
    const TMapPoint mark = WebMercatorOf(Sk63ToWgs84(centre.x, centre.y, params));
    auto server = std::make_unique<TTileServer>();
    server->MakeTiles(MercatorOfExtent(extent, params), TTileServer::Quadrants(mark), 14, 18);
    ASSERT_TRUE(server->Start());

    TImagerySource source;
    source.Url = server->Url();
    source.MaxZoom = 18;
    TImageryRequest request;
    request.Extent = extent;
    request.Width = 400;
    request.Height = 300;
    request.Params = params;
    const QString cache = dir.File(QStringLiteral("cache"));
    TImageryResult r;
    QString error;
    ASSERT_TRUE(FetchImagery(source.DatasetName(false), request, cache, &r, &error)) << error.toStdString();
    EXPECT_GT(server->TileRequests(), 0);
    EXPECT_EQ(r.ImageFile, cache + QStringLiteral("/google.bmp"));
    EXPECT_EQ(r.TableFile, cache + QStringLiteral("/google.tab"));
    QImage image(r.ImageFile);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), r.Width);
    EXPECT_EQ(image.height(), r.Height);
    // About the map's pixel size: the extent's 400 x 300 pixels, turned a little into mercator.
    EXPECT_NEAR(r.Width, 400, 40);
    EXPECT_NEAR(r.Height, 300, 40);

    const auto read = ReadRasterTable(r.TableFile, &error);
    ASSERT_TRUE(read) << error.toStdString();
    const TRasterTable& table = *read;
    EXPECT_EQ(table.ImageFile, QStringLiteral("google.bmp"));
    ASSERT_EQ(table.ControlPoints.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(table.ControlPoints[static_cast<size_t>(i)].Map.x, r.Corners[i].x, 1e-6);
        EXPECT_NEAR(table.ControlPoints[static_cast<size_t>(i)].Map.y, r.Corners[i].y, 1e-6);
    }
    // The image covers the extent.
    EXPECT_LE(r.Corners[0].x, extent.x1 + 1);
    EXPECT_GE(r.Corners[0].y, extent.y2 - 1);
    EXPECT_GE(r.Corners[3].x, extent.x2 - 1);
    EXPECT_LE(r.Corners[3].y, extent.y1 + 1);

    // Where the quadrant colours meet is the mark: the extent's centre on the map.
    int column = -1, row = -1;
    const int midRow = image.height() / 2, midColumn = image.width() / 2;
    for (int x = 1; x < image.width() && column < 0; ++x)
        if (QColor(image.pixel(x - 1, midRow)).red() > 128 && QColor(image.pixel(x, midRow)).red() <= 128)
            column = x;
    for (int y = 1; y < image.height() && row < 0; ++y)
        if (QColor(image.pixel(midColumn, y - 1)).green() > 128 &&
            QColor(image.pixel(midColumn, y)).green() <= 128)
            row = y;
    ASSERT_GT(column, 0);
    ASSERT_GT(row, 0);
    const auto toMap = RasterPixelToMap(table.ControlPoints);
    ASSERT_TRUE(toMap);
    const QPointF at = toMap->map(QPointF(column, row));
    const double pixel = extent.Width() / 400;
    EXPECT_NEAR(at.x(), centre.x, 3 * pixel);
    EXPECT_NEAR(at.y(), centre.y, 3 * pixel);

    // The same service through a GDAL description file named by Source.
    WriteBytes(dir.File(QStringLiteral("tiles.xml")), XyzTileDescription(server->Url(), 18).toUtf8());
    TImagerySource described;
    described.Source = dir.File(QStringLiteral("tiles.xml"));
    TImageryResult viaFile;
    ASSERT_TRUE(FetchImagery(described.DatasetName(false), request, dir.File(QStringLiteral("cache2")),
                             &viaFile, &error))
        << error.toStdString();
    EXPECT_EQ(viaFile.Width, r.Width);
    EXPECT_EQ(ReadBytes(viaFile.TableFile), ReadBytes(r.TableFile));

    // A service that does not answer: the reason, and the earlier files stay.
    const QByteArray before = ReadBytes(r.TableFile);
    const int port = server->Port();
    server.reset();
    source.Url = QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port);
    EXPECT_FALSE(FetchImagery(source.DatasetName(false), request, cache, &r, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Знімок не завантажено"))) << error.toStdString();
    EXPECT_EQ(ReadBytes(cache + QStringLiteral("/google.tab")), before);
}

// The settings: nothing by default; Url, HybridUrl, Source and MaxZoom read from [IMAGERY]; a
// relative Source is found in the program folder; the tile description escapes the address.
TEST(Imagery, SourceFromSettings) {
    TTestProgramDir dir;
    const QString ini = dir.File(QStringLiteral("zemlyar.ini"));
    TImagerySource s = ReadImagerySource(ini);
    EXPECT_TRUE(s.DatasetName(false).isEmpty());
    EXPECT_TRUE(s.DatasetName(true).isEmpty());
    const QString text = ImageryNotConfiguredText(ini, false);
    EXPECT_TRUE(text.contains(QStringLiteral("[IMAGERY]")));
    EXPECT_TRUE(text.contains(QStringLiteral("Url=")));
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(ini)));

    IniWriteString(ini, kImagerySection, QStringLiteral("Url"),
                   QStringLiteral("http://h/t?x={x}&y={y}&z={z}"));
    IniWriteString(ini, kImagerySection, QStringLiteral("MaxZoom"), QStringLiteral("17"));
    s = ReadImagerySource(ini);
    EXPECT_EQ(s.MaxZoom, 17);
    const QString xml = s.DatasetName(false);
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<ServerUrl>http://h/t?x=${x}&amp;y=${y}&amp;z=${z}</ServerUrl>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<TileLevel>17</TileLevel>")));
    EXPECT_TRUE(s.DatasetName(true).isEmpty()) << "no hybrid service";

    WriteBytes(dir.File(QStringLiteral("wms.xml")), "<GDAL_WMS/>");
    IniWriteString(ini, kImagerySection, QStringLiteral("Source"), QStringLiteral("wms.xml"));
    s = ReadImagerySource(ini);
    EXPECT_EQ(QFileInfo(s.DatasetName(false, &GlobalVar().Settings)).canonicalFilePath(),
              QFileInfo(dir.File(QStringLiteral("wms.xml"))).canonicalFilePath());
}

// What the source dialog refuses, and the zone each rule gives (the plot's easting names zone 4, the
// parameters zone 5); writing keeps a hand-written Source= and reads back as written.
TEST(Imagery, SourceRulesAndZoneRules) {
    auto withUrls = [](const QString& url, const QString& hybrid = QString()) {
        TImagerySource s;
        s.Url = url;
        s.HybridUrl = hybrid;
        return s;
    };
    const struct {
        TImagerySource source;
        const char* fault;
    } cases[] = {
        {withUrls("https://t/{z}/{x}/{y}.png"), ""},
        {withUrls("http://t/?x=${x}&y=${y}&z=${z}", "http://t/h/{z}/{x}/{y}"), ""},
        {withUrls(""), ""},
        {withUrls("t/{z}/{x}/{y}.png"),
         "Адреса тайлів «Супутник» має починатися з http://, https:// або file://."},
        {withUrls("https://t/{z}/{x}.png"), "В адресі тайлів «Супутник» немає {y}: потрібні {z}, {x} і {y}."},
        {withUrls("https://t/{z}/{x}/{y}", "https://h/{x}/{y}"),
         "В адресі тайлів «Гібрид» немає {z}: потрібні {z}, {x} і {y}."},
        {withUrls("", "https://h/{z}/{x}/{y}"),
         "Вкажіть адресу тайлів «Супутник»: «Гібрид» без неї не завантажується."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImagerySourceFault(c.source), QString::fromUtf8(c.fault)) << c.source.Url.toStdString();
    TImagerySource zone = withUrls("https://t/{z}/{x}/{y}");
    zone.ZoneRule = QStringLiteral("8");
    EXPECT_FALSE(ImagerySourceFault(zone).isEmpty());

    const double easting = 4312345;
    EXPECT_EQ(ImageryZoneByRule(kImageryZoneAuto, easting, -1, 5), 4);
    EXPECT_EQ(ImageryZoneByRule(kImageryZoneProfile, easting, -1, 5), 5);
    EXPECT_EQ(ImageryZoneByRule(QStringLiteral("6"), easting, -1, 5), 6);
    EXPECT_EQ(ImageryZoneNote(6, 5, QStringLiteral("6")),
              QStringLiteral("Знімок завантажено для 6-ї зони СК-63, вибраної в «Джерело знімків…»;\r"
                             "у «Параметри СК-WGS84» вказано 5-у зону."));

    TTestProgramDir dir;
    const QString ini = dir.File(QStringLiteral("zemlyar.ini"));
    IniWriteString(ini, kImagerySection, QStringLiteral("Source"), QStringLiteral("wms.xml"));
    TImagerySource s = withUrls("https://t/{z}/{x}/{y}", "https://h/{z}/{x}/{y}");
    s.Name = QStringLiteral("Знімки області");
    s.MaxZoom = 17;
    s.ZoneRule = kImageryZoneProfile;
    ASSERT_TRUE(Succeeded(WriteImagerySource(ini, s)));
    const TImagerySource back = ReadImagerySource(ini);
    EXPECT_EQ(back.Name, s.Name);
    EXPECT_EQ(back.Url, s.Url);
    EXPECT_EQ(back.HybridUrl, s.HybridUrl);
    EXPECT_EQ(back.MaxZoom, 17);
    EXPECT_EQ(back.ZoneRule, kImageryZoneProfile);
    EXPECT_EQ(back.Source, QStringLiteral("wms.xml"));
    // A refused source leaves the file as it was.
    const QByteArray before = ReadBytes(ini);
    EXPECT_FALSE(WriteImagerySource(ini, withUrls("https://t/{x}/{y}")));
    EXPECT_EQ(ReadBytes(ini), before);
}
