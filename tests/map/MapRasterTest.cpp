// Raster tables: the image placed by its control points, drawn, saved with its image, and the
// tables that cannot be placed refused with the reason.
#include "map/MapRaster.h"
#include "common/Messages.h"
#include "map/CoordTransform.h"
#include "map/MapRenderer.h"
#include "map/MapTables.h"
#include "map/MapView.h"
#include "map/ViewTransform.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A 40 x 20 image, red on the left half and blue on the right.
void WriteImage(const QString& path) {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(220, 0, 0));
    QPainter p(&img);
    p.fillRect(20, 0, 20, 20, QColor(0, 0, 220));
    p.end();
    ASSERT_TRUE(img.save(path));
}

// The lines of a raster table as the imagery writes them; points are (map x, map y, pixel x, pixel y).
QByteArray RasterTab(const QString& fileLine, const std::vector<std::array<double, 4>>& points,
                     const QString& coordSys = QStringLiteral("CoordSys NonEarth Units \"m\"")) {
    QStringList lines{"!table",           "!version 300", "!charset WindowsCyrillic", "",
                      "Definition Table", fileLine,       "  Type \"RASTER\""};
    const char* labels = "ABCDEFGH";
    for (size_t i = 0; i < points.size(); ++i)
        lines << QStringLiteral("  (%1,%2) (%3,%4) Label \"%5\"%6")
                     .arg(points[i][0], 0, 'f', 10)
                     .arg(points[i][1], 0, 'f', 10)
                     .arg(points[i][2])
                     .arg(points[i][3])
                     .arg(QLatin1Char(labels[i]))
                     .arg(i + 1 < points.size() ? QStringLiteral(",") : QString());
    lines << "  " + coordSys << "  Units \"m\"";
    return lines.join("\r\n").toUtf8() + "\r\n";
}

const std::vector<std::array<double, 4>> kCorners = {
    {1000, 2000, 0, 0}, {1040, 2000, 40, 0}, {1000, 1980, 0, 20}, {1040, 1980, 40, 20}};

QImage Render(const TMap& map, const TMapView& view) {
    QImage image(view.ScreenWidth(), view.ScreenHeight(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    TMapRenderer::Render(p, map, view);
    return image;
}

} // namespace

TEST(MapRaster, ARasterTableOpensDrawsAndIsSavedWithItsImage) {
    TTestProgramDir dir;
    WriteImage(dir.File("знімок.png"));
    const QString tab = dir.File("знімок.tab");
    // MapInfo writes the keyword "File"; the imagery writes "FILE".
    WriteBytes(tab, RasterTab("  File \"знімок.png\"", kCorners));
    EXPECT_TRUE(IsRasterTable(tab));
    TMap map;
    TMapView view;
    view.SetScreenSize(200, 100);
    QString layerError;
    // An empty projection string asks for no recalculation; this table is NonEarth in metres, so
    // it opens without one.
    TMapLayer* layer = OpenMapTable(map, tab, true, QString(), &layerError);
    ASSERT_NE(layer, nullptr) << layerError.toStdString();
    EXPECT_EQ(layer->Kind, TLayerKind::Raster);
    EXPECT_EQ(layer->Name, "знімок");
    EXPECT_EQ(RasterExtent(*layer), TMapRect(1000, 1980, 1040, 2000));
    // Opening the same table again returns the layer already in the map and adds none, as the
    // count of one shows.
    EXPECT_EQ(OpenMapTable(map, tab, true), layer);
    EXPECT_EQ(map.LayerCount(), 1);

    // The view is fitted to the raster's extent, so the sample points below fall on screen.
    ZoomToLayer(view, *layer);
    const QImage img = Render(map, view);
    const TViewTransform v = TViewTransform::FromView(view);
    auto at = [&](double x, double y) { return img.pixel(v.ToScreen(x, y).toPoint()); };
    // Pixel x equals map x minus 1000 here, so 1005 falls in the red columns 0 to 19 and 1035 in
    // the blue columns 20 to 39; 995 lies left of the image, where the background stays white.
    EXPECT_GT(qRed(at(1005, 1990)), 150);
    EXPECT_LT(qBlue(at(1005, 1990)), 80);
    EXPECT_GT(qBlue(at(1035, 1990)), 150);
    EXPECT_LT(qRed(at(1035, 1990)), 80);
    EXPECT_EQ(at(995, 1990), qRgb(255, 255, 255));
    // Only visibility changes between the two renders, so the white pixel shows that a hidden
    // layer is skipped when drawing.
    layer->Visible = false;
    EXPECT_EQ(Render(map, view).pixel(v.ToScreen(1005, 1990).toPoint()), qRgb(255, 255, 255));

    // Saved elsewhere, the copy has its image beside it and opens the same.
    QDir(dir.Path()).mkdir("out");
    QString error;
    // The copy gets a new table name, but its image keeps the name it had, placed beside the copy,
    // as the next check shows.
    ASSERT_TRUE(CopyLayerTable(*layer, dir.File("out/копія.tab"), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.File("out/знімок.png")));
    TMap other;
    QString copyError;
    TMapLayer* copy = OpenMapTable(other, dir.File("out/копія.tab"), true, QString(), &copyError);
    ASSERT_NE(copy, nullptr) << copyError.toStdString();
    // The copy opens in a map of its own, so the equal extent comes from its written control
    // points and not from the first layer.
    EXPECT_EQ(RasterExtent(*copy), RasterExtent(*layer));
}

// Control points that turn and scale the image are fitted exactly; four points of the same
// transformation agree with it.
TEST(MapRaster, ControlPointsOfATurnedImage) {
    // place turns pixel axes by angle, flips y because rows run downward, scales by 0.25 and
    // shifts to plane coordinates of millions of metres.
    const double angle = 0.5, scale = 0.25, ox = 4366000, oy = 5495000;
    auto place = [&](double px, double py) {
        return TMapPoint(ox + scale * (std::cos(angle) * px + std::sin(angle) * py),
                         oy + scale * (std::sin(angle) * px - std::cos(angle) * py));
    };
    std::vector<TRasterControlPoint> points;
    for (QPointF px : {QPointF(0, 0), QPointF(800, 0), QPointF(0, 600), QPointF(800, 600)})
        points.push_back({place(px.x(), px.y()), px});
    // Three points fix an affine placement exactly; a fourth from the same placement must not
    // disturb it. Pixel (123, 456) is not a control point, so the check covers points between
    // them.
    for (size_t n : {3u, 4u}) {
        SCOPED_TRACE(n);
        const auto t = RasterPixelToMap({points.begin(), points.begin() + static_cast<long>(n)});
        ASSERT_TRUE(t);
        const QPointF m = t->map(QPointF(123, 456));
        EXPECT_NEAR(m.x(), place(123, 456).x, 1e-6);
        EXPECT_NEAR(m.y(), place(123, 456).y, 1e-6);
    }
    // Three points on one line place nothing.
    EXPECT_FALSE(RasterPixelToMap({{TMapPoint(0, 0), QPointF(0, 0)},
                                   {TMapPoint(1, 1), QPointF(1, 1)},
                                   {TMapPoint(2, 2), QPointF(2, 2)}}));
}

// A raster table in longitude/latitude lands on the plane of the map.
TEST(MapRaster, AnEarthRasterIsTurnedOntoThePlane) {
    TTestProgramDir dir;
    WriteImage(dir.File("g.png"));
    TSk63Params plane;
    plane.Zone = 4;
    // e and n are plane metres; the image's 40 by 20 pixels cover 40 by 20 m from there.
    const double e = 4366654.74, n = 5495935.35;
    std::vector<std::array<double, 4>> points;
    for (auto [dx, dy, px, py] :
         {std::array<double, 4>{0, 20, 0, 0}, {40, 20, 40, 0}, {0, 0, 0, 20}, {40, 0, 40, 20}}) {
        // Each corner goes from the plane to longitude and latitude, so the table holds earth
        // coordinates that must be brought back.
        const TGeoPoint g = Sk63ToWgs84(e + dx, n + dy, plane);
        points.push_back({g.Longitude, g.Latitude, px, py});
    }
    const QString tab = dir.File("g.tab");
    WriteBytes(tab, RasterTab("FILE \"g.png\"", points, "CoordSys Earth Projection 1, 104"));
    TMap map;
    QString layerError;
    // Given the plane's projection, the extent comes back to the plane corners within a metre
    // after the round trip.
    TMapLayer* layer = OpenMapTable(map, tab, true, Sk63PlaneProj(plane), &layerError);
    ASSERT_NE(layer, nullptr) << layerError.toStdString();
    const TMapRect extent = RasterExtent(*layer);
    EXPECT_NEAR(extent.x1, e, 1.0);
    EXPECT_NEAR(extent.y1, n, 1.0);
    EXPECT_NEAR(extent.x2, e + 40, 1.0);
    EXPECT_NEAR(extent.y2, n + 20, 1.0);
    // Without a plane it is refused, not drawn somewhere far away.
    TMap bare;
    QString openError;
    EXPECT_EQ(OpenMapTable(bare, tab, true, QString(), &openError), nullptr);
    EXPECT_TRUE(openError.contains("перерахунок неможливий")) << openError.toStdString();
}

TEST(MapRaster, RasterTablesThatCannotBePlacedAreRefused) {
    TTestProgramDir dir;
    WriteImage(dir.File("g.png"));
    // bad.png holds text, so the file exists but cannot be read as an image.
    WriteBytes(dir.File("bad.png"), "not an image");
    struct Case {
        const char* name;
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"noimage", RasterTab("", kCorners), "не називає файл зображення"},
        {"twopoints", RasterTab("File \"g.png\"", {kCorners[0], kCorners[1]}), "замало точок прив'язки"},
        {"oneline", RasterTab("File \"g.png\"", {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}}),
         "замало точок прив'язки"},
        {"missing", RasterTab("File \"немає.png\"", kCorners), "Відсутній файл растру"},
        {"notimage", RasterTab("File \"bad.png\"", kCorners), "Неможливо прочитати растр"},
        {"badpoint", RasterTab("File \"g.png\"", kCorners).replace("(1000.0000000000,2000", "(1e999,2000"),
         "Невірна точка прив'язки"},
    };
    // Each case writes its own table and opens it into a fresh map, so one refusal cannot leave a
    // layer behind for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tab = dir.File(QString::fromLatin1(c.name) + ".tab");
        WriteBytes(tab, c.text);
        TMap map;
        QString openError;
        EXPECT_EQ(OpenMapTable(map, tab, true, QString(), &openError), nullptr);
        EXPECT_TRUE(openError.contains(QString::fromUtf8(c.reason))) << openError.toStdString();
        // A refused table must add no layer at all, not just return null.
        EXPECT_EQ(map.LayerCount(), 0);
    }
}
