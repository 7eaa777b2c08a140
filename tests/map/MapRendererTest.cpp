#include "CanvasFixtures.h"

#include "map/MapRenderer.h"
#include "map/MapTables.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

QImage Render(const TMap& map, const TMapView& view, double dpr = 1.0, const TRenderOptions& o = {}) {
    QImage image(QSize(view.ScreenWidth(), view.ScreenHeight()) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    TMapRenderer::Render(p, map, view, o);
    return image;
}

bool Reddish(QRgb c) {
    return qRed(c) > 150 && qRed(c) - qGreen(c) > 60 && qRed(c) - qBlue(c) > 60;
}
bool Bluish(QRgb c) {
    return qBlue(c) > 150 && qBlue(c) - qRed(c) > 60;
}
bool White(QRgb c) {
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}

// Any pixel of the kind within a few pixels of the point.
template <typename Pred> bool Near(const QImage& img, QPointF at, Pred pred, int r = 2) {
    const double dpr = img.devicePixelRatio();
    for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy) {
            const int x = static_cast<int>(at.x() * dpr) + dx, y = static_cast<int>(at.y() * dpr) + dy;
            if (img.rect().contains(x, y) && pred(img.pixel(x, y))) return true;
        }
    return false;
}

} // namespace

TEST(MapRenderer, DrawsBordersInLayerOrderAndLeavesInteriorsEmpty) {
    TTwoSquares m;
    const QImage img = Render(m.map, m.view);
    const TViewTransform v = TViewTransform::FromView(m.view);
    // The plot's red border lies over the blue district border on the left square.
    EXPECT_TRUE(Near(img, v.ToScreen(kX0 + 50, kY0), Reddish));
    EXPECT_FALSE(Near(img, v.ToScreen(kX0 + 50, kY0), Bluish, 0));
    EXPECT_TRUE(Near(img, v.ToScreen(kX0 + 150, kY0), Bluish));
    EXPECT_TRUE(White(img.pixel(v.ToScreen(kX0 + 150, kY0 + 50).toPoint())));

    // A solid fill, a hidden layer and a layer outside its zoom range.
    TMapStyle filled = Outline(MapRgb(0, 0, 255));
    filled.RegionPattern = FillSolid;
    filled.RegionColor = MapRgb(0, 200, 0);
    TMapFeature f = m.districts->Feature(m.right);
    f.Style = filled;
    m.districts->UpdateFeature(m.right, f);
    QImage withFill = Render(m.map, m.view);
    const QRgb inside = withFill.pixel(v.ToScreen(kX0 + 150, kY0 + 50).toPoint());
    EXPECT_GT(qGreen(inside), 150);
    EXPECT_LT(qRed(inside), 80);
    m.districts->ZoomLayer = true;
    m.districts->ZoomMin = 1000;
    m.districts->ZoomMax = 5000;
    EXPECT_TRUE(White(Render(m.map, m.view).pixel(v.ToScreen(kX0 + 150, kY0 + 50).toPoint())));
    m.districts->ZoomLayer = false;
    m.districts->Visible = false;
    EXPECT_TRUE(White(Render(m.map, m.view).pixel(v.ToScreen(kX0 + 150, kY0 + 50).toPoint())));
}

// The same geometry drawn at small and at plane coordinates of millions of metres, in a
// view 20 cm wide (a millimetre is a pixel), gives the same picture.
TEST(MapRenderer, LargeCoordinatesDrawLikeSmallOnes) {
    auto build = [](TMap& map, TMapView& view, double x0, double y0) {
        TMapLayer* l = AddMemLayer(map, QStringLiteral("L"));
        TMapPoints ring{{x0 + 0.013, y0 + 0.021},
                        {x0 + 0.171, y0 + 0.004},
                        {x0 + 0.12, y0 + 0.15},
                        {x0 + 0.013, y0 + 0.021}};
        l->AddFeature(TMapFeature::MakeRegion(ring, Outline(MapRgb(255, 0, 0))));
        view.SetScreenSize(200, 200);
        view.ZoomTo(0.2, x0 + 0.1, y0 + 0.1);
    };
    TMap small, large;
    TMapView smallView, largeView;
    build(small, smallView, 0, 0);
    build(large, largeView, 4366679.0, 5495953.0);
    const QImage a = Render(small, smallView), b = Render(large, largeView);
    int differ = 0, drawn = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            drawn += !White(pa);
            // A sub-pixel step of the rasteriser shades an edge pixel a little differently; a lost
            // millimetre would move whole edges.
            differ += std::abs(qRed(pa) - qRed(pb)) > 24 || std::abs(qGreen(pa) - qGreen(pb)) > 24;
        }
    EXPECT_GT(drawn, 100);
    EXPECT_EQ(differ, 0);
}

TEST(MapRenderer, SelectionSymbolsTextsAndHighDpi) {
    TTwoSquares m;
    TMapLayer* points = AddMemLayer(m.map, QStringLiteral("P"));
    TMapStyle sym = DefaultMapStyle();
    sym.SymbolType = SymbolVector;
    sym.SymbolCharacter = 32; // filled square
    sym.SymbolVectorSize = 12;
    sym.SymbolVectorColor = MapRgb(255, 0, 0);
    points->AddFeature(TMapFeature::MakePoint({kX0 + 150, kY0 + 70}, sym));
    TMapStyle text = DefaultMapStyle();
    text.TextFontSize = 14;
    text.TextFontColor = MapRgb(0, 0, 255);
    points->AddFeature(TMapFeature::MakeText({kX0 + 150, kY0 + 30}, QStringLiteral("Ділянка"), text));
    m.districts->SelectionReplace({m.right});

    for (double dpr : {1.0, 2.0}) {
        const QImage img = Render(m.map, m.view, dpr);
        EXPECT_EQ(img.width(), static_cast<int>(400 * dpr));
        const TViewTransform v = TViewTransform::FromView(m.view);
        EXPECT_TRUE(Reddish(img.pixel((v.ToScreen(kX0 + 150, kY0 + 70) * dpr).toPoint()))) << dpr;
        EXPECT_TRUE(Near(img, v.ToScreen(kX0 + 150, kY0 + 30), Bluish, 6)) << dpr;
        // The selected square is tinted with the selection colour.
        const QRgb tint = img.pixel((v.ToScreen(kX0 + 180, kY0 + 50) * dpr).toPoint());
        EXPECT_FALSE(White(tint)) << dpr;
        EXPECT_GT(qBlue(tint), qRed(tint)) << dpr;
    }
    TRenderOptions noSel;
    noSel.DrawSelection = false;
    const TViewTransform v = TViewTransform::FromView(m.view);
    EXPECT_TRUE(White(Render(m.map, m.view, 1.0, noSel).pixel(v.ToScreen(kX0 + 180, kY0 + 50).toPoint())));
}

TEST(MapRenderer, AutomaticLabelsDoNotOverlap) {
    TMap map;
    TMapView view;
    TMapLayer* l = AddMemLayer(map, QStringLiteral("L"));
    // Two regions whose centres are close on screen: only one label fits.
    l->AddFeature(TMapFeature::MakeRegion(Square(kX0, kY0, 10), Outline(0)),
                  {QStringLiteral("Перша"), QString()});
    l->AddFeature(TMapFeature::MakeRegion(Square(kX0 + 3, kY0, 10), Outline(0)),
                  {QStringLiteral("Друга"), QString()});
    view.SetScreenSize(300, 200);
    view.ZoomTo(150, kX0 + 6, kY0 + 5);
    l->Labels.Visible = true;
    l->Labels.DataField = QStringLiteral("uid");
    l->Labels.Style.TextFontColor = MapRgb(0, 0, 255);
    auto bluePixels = [&] {
        const QImage img = Render(map, view);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += Bluish(img.pixel(x, y));
        return n;
    };
    const int one = bluePixels();
    EXPECT_GT(one, 0);
    l->Labels.Overlap = true;
    EXPECT_GT(bluePixels(), one);
}

// Crowded texts: the label of a higher layer wins, the one under it is left out.
TEST(MapRenderer, TextsOfLowerLayersGiveWayToHigherOnes) {
    TMap map;
    TMapView view;
    TMapLayer* low = AddMemLayer(map, QStringLiteral("low"));
    TMapLayer* high = AddMemLayer(map, QStringLiteral("high")); // on top
    TMapStyle red = DefaultMapStyle(), blue = DefaultMapStyle();
    red.TextFontColor = MapRgb(255, 0, 0);
    red.TextFontSize = 12;
    blue.TextFontColor = MapRgb(0, 0, 255);
    blue.TextFontSize = 12;
    low->AddFeature(TMapFeature::MakeText({kX0 + 1, kY0}, QStringLiteral("12.34"), red));
    high->AddFeature(TMapFeature::MakeText({kX0, kY0}, QStringLiteral("7"), blue));
    low->AddFeature(TMapFeature::MakeText({kX0 + 60, kY0}, QStringLiteral("56.78"), red)); // far away: stays
    view.SetScreenSize(200, 100);
    view.ZoomTo(200, kX0 + 30, kY0);
    auto count = [&](bool avoid, auto pred, double x0, double x1) {
        TRenderOptions o;
        o.AvoidTextOverlap = avoid;
        const QImage img = Render(map, view, 1.0, o);
        const TViewTransform v = TViewTransform::FromView(view);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = static_cast<int>(v.ToScreen(x0, kY0).x());
                 x < static_cast<int>(v.ToScreen(x1, kY0).x()); ++x)
                n += pred(img.pixel(x, y));
        return n;
    };
    EXPECT_GT(count(false, Reddish, kX0 - 20, kX0 + 20), 0);
    EXPECT_EQ(count(true, Reddish, kX0 - 20, kX0 + 20), 0);
    EXPECT_GT(count(true, Bluish, kX0 - 20, kX0 + 20), 0);
    EXPECT_GT(count(true, Reddish, kX0 + 40, kX0 + 80), 0);
}

// Layers named as always drawn keep every text, even one on another of theirs, and the texts of every other
// layer, higher ones too, give way to them; without that a lower text gives way to a higher one.
TEST(MapRenderer, TextsOfLayersAlwaysDrawnStayAndTheOthersGiveWay) {
    TMap map;
    TMapView view;
    TMapLayer* low = AddMemLayer(map, QStringLiteral("low"));
    TMapLayer* high = AddMemLayer(map, QStringLiteral("high")); // on top
    TMapStyle style = DefaultMapStyle();
    style.TextFontSize = 12;
    const TFeatureKey lowA =
        low->AddFeature(TMapFeature::MakeText({kX0, kY0}, QStringLiteral("12.34"), style));
    const TFeatureKey lowB =
        low->AddFeature(TMapFeature::MakeText({kX0 + 1, kY0}, QStringLiteral("56.78"), style));
    const TFeatureKey highA = high->AddFeature(TMapFeature::MakeText({kX0, kY0}, QStringLiteral("7"), style));
    high->AddFeature(TMapFeature::MakeText({kX0 + 60, kY0}, QStringLiteral("8"), style)); // clear of all
    view.SetScreenSize(200, 100);
    view.ZoomTo(200, kX0 + 30, kY0);
    const struct {
        const char* name;
        std::vector<const TMapLayer*> always;
        std::vector<TFeatureKey> lowSkipped, highSkipped;
    } cases[] = {
        {"the map's rule", {}, {lowA, lowB}, {}},
        {"the low layer always drawn", {low}, {}, {highA}},
        {"both always drawn", {low, high}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRenderOptions o;
        o.TextsAlwaysDrawn = c.always;
        const TMapRenderer::TSkippedTexts skipped =
            TMapRenderer::PlaceTexts(map, TViewTransform::FromView(view), o);
        ASSERT_EQ(skipped.size(), static_cast<size_t>(map.LayerCount()));
        for (int li = 0; li < map.LayerCount(); ++li) {
            std::vector<TFeatureKey> want = map.LayerAt(li) == low ? c.lowSkipped : c.highSkipped;
            std::sort(want.begin(), want.end());
            EXPECT_EQ(skipped[static_cast<size_t>(li)], want) << map.LayerAt(li)->Name.toStdString();
        }
    }
}

// Regions of a close view, with and without fills and patterns, a thick border, a ring of many nodes and
// one a few pixels across, are drawn pixel for pixel as the painter draws each polygon on its own: ways
// of drawing a whole table faster at full extent must leave a close view as it is.
TEST(MapRenderer, RegionsOfACloseViewAreDrawnAsPolygonsOneByOne) {
    TMap map;
    TMapView view;
    TMapLayer* l = AddMemLayer(map, QStringLiteral("L"));
    TMapStyle solid = Outline(MapRgb(200, 0, 0));
    solid.RegionPattern = FillSolid;
    solid.RegionColor = MapRgb(0, 180, 0);
    TMapStyle hatched = Outline(MapRgb(0, 0, 200));
    hatched.RegionPattern = FillForwardDiagonal;
    hatched.RegionColor = MapRgb(90, 90, 0);
    hatched.RegionBackColor = MapRgb(240, 240, 120);
    hatched.RegionTransparent = false;
    TMapStyle thick = Outline(MapRgb(0, 0, 0));
    thick.RegionBorderWidth = 3;
    TMapPoints round;
    for (int k = 0; k <= 40; ++k) {
        const double a = 2 * M_PI * (k % 40) / 40;
        round.push_back({kX0 + 60 + 25.3 * std::cos(a), kY0 + 140 + 25.3 * std::sin(a)});
    }
    const std::vector<std::pair<TMapPoints, TMapStyle>> regions{
        {Square(kX0 + 10.3, kY0 + 10.7, 40), solid},
        {Square(kX0 + 40.6, kY0 + 30.2, 55.5), hatched},
        {{{kX0 + 120, kY0 + 20}, {kX0 + 180, kY0 + 35}, {kX0 + 140, kY0 + 90}, {kX0 + 120, kY0 + 20}}, thick},
        {round, Outline(MapRgb(120, 0, 120))},
        {Square(kX0 + 150.5, kY0 + 150.5, 6), solid}, // a few pixels across, still at a close zoom
    };
    for (const auto& [ring, style] : regions)
        l->AddFeature(TMapFeature::MakeRegion(ring, style));
    view.SetScreenSize(220, 220);
    view.ZoomTo(220, kX0 + 100, kY0 + 100); // a pixel is a metre
    const QImage drawn = Render(map, view);

    const TViewTransform v = TViewTransform::FromView(view);
    QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&expected);
    p.fillRect(expected.rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& [ring, s] : regions) {
        QPolygonF poly;
        for (const TMapPoint& pt : ring)
            poly << v.ToScreen(pt);
        if (s.RegionPattern == FillForwardDiagonal) {
            p.setPen(Qt::NoPen);
            p.setBrush(MapColorToQColor(s.RegionBackColor));
            p.drawPolygon(poly);
        }
        p.setPen(TMapRenderer::LinePen(s.RegionBorderStyle, s.RegionBorderColor, s.RegionBorderWidth,
                                       s.RegionBorderWidthUnit, 96));
        p.setBrush(s.RegionPattern == FillNone ? QBrush()
                   : s.RegionPattern == FillSolid
                       ? QBrush(MapColorToQColor(s.RegionColor))
                       : QBrush(MapColorToQColor(s.RegionColor), Qt::FDiagPattern));
        p.drawPolygon(poly);
    }
    p.end();
    int differ = 0, painted = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            differ += drawn.pixel(x, y) != expected.pixel(x, y);
            painted += !White(drawn.pixel(x, y));
        }
    EXPECT_GT(painted, 5000);
    EXPECT_EQ(differ, 0);
}

// A table at full extent: rings two pixels across each leave their mark, and an object that follows them in
// the layer (a filled square) or in a higher layer (a point) still covers the rings drawn before it.
TEST(MapRenderer, TinyRingsAtFullExtentKeepTheirOrder) {
    TMap map;
    TMapView view;
    TMapLayer* rings = AddMemLayer(map, QStringLiteral("Rings"), 1);
    const TMapStyle brown = Outline(MapRgb(120, 80, 0));
    auto ring = [](double cx, double cy) {
        TMapPoints r;
        for (int k = 0; k <= 8; ++k)
            r.push_back({cx + std::cos(2 * M_PI * (k % 8) / 8), cy + std::sin(2 * M_PI * (k % 8) / 8)});
        return r;
    };
    std::vector<TMapPoint> centres;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            centres.push_back({kX0 + 10.5 + 8 * i, kY0 + 10.5 + 8 * j});
            rings->AddFeature(TMapFeature::MakeRegion(ring(centres.back().x, centres.back().y), brown));
        }
    TMapStyle green = Outline(MapRgb(0, 160, 0));
    green.RegionPattern = FillSolid;
    green.RegionColor = MapRgb(0, 160, 0);
    rings->AddFeature(TMapFeature::MakeRegion( // the five left columns
        {{kX0, kY0}, {kX0 + 46, kY0}, {kX0 + 46, kY0 + 100}, {kX0, kY0 + 100}, {kX0, kY0}}, green));
    TMapLayer* points = AddMemLayer(map, QStringLiteral("Points"), 1); // above the rings
    TMapStyle dot = DefaultMapStyle();
    dot.SymbolType = SymbolVector;
    dot.SymbolCharacter = 32; // a filled square
    dot.SymbolVectorColor = MapRgb(0, 0, 255);
    dot.SymbolVectorSize = 12;
    const TMapPoint over = centres[99]; // the upper right ring
    points->AddFeature(TMapFeature::MakePoint(over, dot));
    view.SetScreenSize(100, 100);
    view.ZoomTo(100, kX0 + 50, kY0 + 50); // a pixel is a metre: the rings are 2 pixels across
    ASSERT_EQ(map.LayerAt(1), rings);
    const QImage img = Render(map, view);
    const TViewTransform v = TViewTransform::FromView(view);
    auto brownish = [](QRgb c) { return qRed(c) - qBlue(c) > 30 && qRed(c) < 235; };
    auto greenish = [](QRgb c) { return qGreen(c) > 120 && qRed(c) < 40 && qBlue(c) < 40; };
    for (size_t i = 0; i < centres.size(); ++i) {
        const QPointF at = v.ToScreen(centres[i]);
        SCOPED_TRACE(QStringLiteral("ring %1 at %2,%3").arg(i).arg(at.x()).arg(at.y()).toStdString());
        if (centres[i].x < kX0 + 46) {
            EXPECT_FALSE(Near(img, at, brownish, 2));
            EXPECT_TRUE(greenish(img.pixel(at.toPoint())));
        } else if (i != 99) {
            EXPECT_TRUE(Near(img, at, brownish, 1));
        }
    }
    EXPECT_TRUE(Bluish(img.pixel(v.ToScreen(over).toPoint())));
    EXPECT_FALSE(Near(img, v.ToScreen(over), brownish, 1));
}

namespace {

// A table of parcels as the map tables give them: 40 x 40 cells of 40 m, each a ring of 6 to 10 jittered
// nodes about 34 m across, in the tables' brown outline without fill.
void AddParcelTable(TMap& map) {
    TMapLayer* table = AddMemLayer(map, QStringLiteral("Parcels"));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-1.5, 1.5);
    std::uniform_int_distribution<int> sides(6, 10);
    for (int i = 0; i < 1600; ++i) {
        const double cx = kX0 + (i % 40) * 40.0 + 20, cy = kY0 + (i / 40) * 40.0 + 20;
        const int n = sides(rng);
        TMapPoints ring;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n, r = 17 + jitter(rng);
            ring.push_back({cx + r * std::cos(a) + jitter(rng) / 2, cy + r * std::sin(a) + jitter(rng) / 2});
        }
        ring.push_back(ring.front());
        table->AddFeature(TMapFeature::MakeRegion(ring, MapTableStyle()));
    }
}

// The same table drawn the plain way: every ring one by one with the painter, in layer order.
QImage RenderPolygonByPolygon(const TMap& map, const TMapView& view, QImage::Format format, double dpr,
                              QPointF shift) {
    QImage image(QSize(view.ScreenWidth(), view.ScreenHeight()) * dpr, format);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    p.translate(shift);
    p.fillRect(QRectF(0, 0, view.ScreenWidth(), view.ScreenHeight()), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    const TViewTransform v = TViewTransform::FromView(view);
    const TMapLayer& layer = *map.LayerAt(0);
    for (int i = 0; i < layer.FeatureCount(); ++i) {
        const TMapFeature& f = layer.FeatureAt(i);
        const TMapStyle& s = f.Style;
        QPolygonF poly;
        for (const TMapPoint& pt : f.Parts[0]) {
            const QPointF q = v.ToScreen(pt);
            if (poly.size() > 0 && &pt != &f.Parts[0].back() && std::abs(q.x() - poly.back().x()) < 0.33 &&
                std::abs(q.y() - poly.back().y()) < 0.33)
                continue; // as the renderer drops what cannot be seen
            poly << q;
        }
        p.setPen(TMapRenderer::LinePen(s.RegionBorderStyle, s.RegionBorderColor, s.RegionBorderWidth,
                                       s.RegionBorderWidthUnit, 96));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(poly);
    }
    return image;
}

struct TPictureDifference {
    int Pixels = 0;      // that differ at all
    int LargestStep = 0; // the largest difference of one channel (0-255)
    int Painted = 0;     // pixels of the plain picture that are not white
};

TPictureDifference Compare(const QImage& a, const QImage& b) {
    TPictureDifference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d.Painted += p != qRgb(255, 255, 255);
            if (p == q) continue;
            ++d.Pixels;
            for (const int step : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))})
                d.LargestStep = std::max(d.LargestStep, step);
        }
    return d;
}

} // namespace

// A table of 1,600 parcels drawn by the renderer and drawn ring by ring with the painter. At a close zoom,
// on a picture scaled for high resolution and on a 24-bit one the two are the same pixel for pixel. At full
// extent, where every parcel is a ring two or three pixels across, the renderer puts their few pixels into a
// 32-bit picture itself, and the two may differ only where it cannot be seen: at most one pixel in a
// thousand, by at most 2 of 255 in a channel, rings cut by the picture's edges included.
TEST(MapRenderer, ATableAtFullExtentLooksAsDrawnRingByRing) {
    struct TCase {
        const char* Name;
        double Zoom;           // visible width in metres
        double ShiftX, ShiftY; // of the view's centre from the table's, in metres
        QImage::Format Format;
        double Dpr;
        bool Exact;         // else within the tolerance above
        int Painted;        // at least so many pixels not white
        QPointF Shift = {}; // of the painter, in pixels
    };
    // The table is 1,600 m across; the pictures 400 x 300 pixels.
    const TCase cases[] = {
        {"close zoom", 200, 0, 0, QImage::Format_ARGB32_Premultiplied, 1, true, 5000},
        {"close zoom, off the table's centre", 120, 300, 100, QImage::Format_ARGB32_Premultiplied, 1, true,
         3000},
        {"full extent", 4400, 0, 0, QImage::Format_ARGB32_Premultiplied, 1, false, 15000},
        {"full extent, 32-bit without alpha", 4400, 0, 0, QImage::Format_RGB32, 1, false, 15000},
        {"full extent, the table over the left and bottom edges", 4400, 2200, -1650,
         QImage::Format_ARGB32_Premultiplied, 1, false, 4000},
        {"full extent, the table over the right and top edges", 4400, -2200, 1650,
         QImage::Format_ARGB32_Premultiplied, 1, false, 4000},
        {"full extent, the painter moved by a part of a pixel", 4400, 0, 0,
         QImage::Format_ARGB32_Premultiplied, 1, false, 15000, QPointF(7.3, -3.6)},
        {"full extent, high resolution", 4400, 0, 0, QImage::Format_ARGB32_Premultiplied, 2, true, 60000},
        {"full extent, another format", 4400, 0, 0, QImage::Format_RGB888, 1, true, 15000},
        {"the whole table 16 pixels across", 40000, 0, 0, QImage::Format_ARGB32_Premultiplied, 1, false, 200},
        // Rings under a third of a pixel keep one node and leave no mark, as with the painter.
        {"the whole table 3 pixels across", 200000, 0, 0, QImage::Format_ARGB32_Premultiplied, 1, true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMap map;
        TMapView view;
        AddParcelTable(map);
        view.SetScreenSize(400, 300);
        view.ZoomTo(c.Zoom, kX0 + 800 + c.ShiftX, kY0 + 800 + c.ShiftY);
        QImage drawn(QSize(400, 300) * c.Dpr, c.Format);
        drawn.setDevicePixelRatio(c.Dpr);
        {
            drawn.fill(Qt::white);
            QPainter p(&drawn);
            p.translate(c.Shift); // as when a picture is drawn into a part of another
            TMapRenderer::Render(p, map, view);
        }
        const QImage plain = RenderPolygonByPolygon(map, view, c.Format, c.Dpr, c.Shift);
        const TPictureDifference d = Compare(plain, drawn);
        EXPECT_GE(d.Painted, c.Painted);
        EXPECT_LE(d.Pixels, c.Exact ? 0 : drawn.width() * drawn.height() / 1000);
        EXPECT_LE(d.LargestStep, c.Exact ? 0 : 2);
    }
}
