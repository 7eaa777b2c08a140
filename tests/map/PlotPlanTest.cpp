// The plot plan: its coordinate catalogue against the generators' manifests, the scale chosen for the sheet,
// every ring on the drawing, and refusals that leave no file.
#include "mapexchange/PlotPlan.h"
#include "exchange/ExchangeDocument.h"
#include "map/MapControl.h"
#include "mapexchange/PlanPng.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

QJsonObject FirstParcel(const QString& manifest) {
    return QJsonDocument::fromJson(ReadBytes(TestDataPath("exchange/" + manifest)))
        .object()["parcels"]
        .toArray()[0]
        .toObject();
}

// The rings of a manifest parcel: the outer one, then the holes; vertices [X northing, Y easting].
std::vector<std::vector<std::pair<double, double>>> ManifestRings(const QJsonObject& parcel) {
    auto ring = [](const QJsonArray& vertices) {
        std::vector<std::pair<double, double>> r;
        for (const QJsonValue& v : vertices)
            r.emplace_back(v.toArray()[0].toDouble(), v.toArray()[1].toDouble());
        return r;
    };
    std::vector<std::vector<std::pair<double, double>>> rings{ring(parcel["vertices"].toArray())};
    for (const QJsonValue& h : parcel["holes"].toArray())
        rings.push_back(ring(h.toObject()["vertices"].toArray()));
    return rings;
}

const char* const kFixtures[] = {"parcel-6-vertices", "parcel-with-hole-cp1251", "three-neighbours"};

} // namespace

TEST(PlotPlan, CatalogueAgreesWithTheManifestToTheCentimetre) {
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        ExchangeDocument doc;
        ASSERT_TRUE(doc.LoadFromFile(TestDataPath(QStringLiteral("exchange/%1.xml").arg(name))));
        TMap map;
        TPlotPlanData data;
        QString why;
        ASSERT_TRUE(BuildPlanMap(map, doc.DocumentElement(), 0, &data, &why)) << why.toStdString();
        const QJsonObject parcel = FirstParcel(QStringLiteral("%1.json").arg(name));
        const auto rings = ManifestRings(parcel);
        const std::vector<TCatalogueRow> rows = CoordinateCatalogue(data);

        ASSERT_EQ(data.Rings.size(), rings.size());
        size_t k = 0;
        double outerPerimeter = 0;
        int expectedNode = 1;
        for (size_t r = 0; r < rings.size(); ++r) {
            const auto& ring = rings[r];
            for (size_t i = 0; i < ring.size(); ++i, ++k) {
                ASSERT_LT(k, rows.size());
                const TCatalogueRow& row = rows[k];
                EXPECT_EQ(row.Ring, static_cast<int>(r));
                EXPECT_EQ(row.Inner, r > 0);
                EXPECT_EQ(row.Node, expectedNode++);
                EXPECT_NEAR(row.X, ring[i].first, 0.005);
                EXPECT_NEAR(row.Y, ring[i].second, 0.005);
                const auto& next = ring[(i + 1) % ring.size()];
                const double side = std::hypot(next.first - ring[i].first, next.second - ring[i].second);
                EXPECT_NEAR(row.Side, side, 0.005) << "node " << row.Node;
                if (r == 0) outerPerimeter += row.Side;
            }
        }
        EXPECT_EQ(k, rows.size());
        EXPECT_NEAR(outerPerimeter, parcel["perimeter_m"].toDouble(), 0.01);
        EXPECT_EQ(data.CadastralNumber, parcel["cadastral_number"].toString());
        EXPECT_TRUE(data.AreaText.startsWith(parcel["area_ha"].toString())) << data.AreaText.toStdString();
    }
}

TEST(PlotPlan, ChoosesTheLargestRoundScaleThatFits) {
    const struct {
        double width, height;
        int scale;
    } cases[] = {
        {10, 10, 500},    {50, 50, 500},     {50.01, 10, 1000},    {10, 50.01, 1000},
        {100, 100, 1000}, {100.5, 20, 2000}, {200, 200, 2000},     {450, 120, 5000},
        {999, 10, 10000}, {1001, 10, 20000}, {99000, 10, 1000000}, {100001, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(ChoosePlanScale(c.width, c.height, QSizeF(100, 100)), c.scale);
    }
}

TEST(PlotPlan, AGivenScaleTooSmallForTheSheetIsRefused) {
    TPlotPlanData data;
    data.Rings = {{{0, 0}, {400, 0}, {400, 100}, {0, 100}}}; // 400 m wide
    data.RingInner = {false};
    TPlanSheet sheet;
    QString why;
    ASSERT_TRUE(LayOutPlan(data, 0, &sheet, &why));
    EXPECT_EQ(sheet.Scale, 5000); // 400 m is 80 mm at 1:5000, 200 mm at 1:2000
    EXPECT_TRUE(LayOutPlan(data, 2500, &sheet, &why));
    EXPECT_EQ(sheet.Scale, 2500);
    EXPECT_FALSE(LayOutPlan(data, 2000, &sheet, &why));
    EXPECT_TRUE(why.contains("1:2000") && why.contains("1:5000")) << why.toStdString();
}

// The 300 dpi picture of a sheet with two boxed holes is the one the plan gave before its PNG was written in
// one pass (tests/data/map/plan-two-close-holes.png), pixel for pixel, with the same resolution.
TEST(PlotPlan, ThePngIsThePictureDrawnBefore) {
    QTemporaryDir dir;
    const QString out = dir.filePath("plan.png");
    QString why;
    ASSERT_TRUE(WritePlotPlan(TestDataPath("exchange/plan-two-close-holes.xml"), out, 0, &why))
        << why.toStdString();
    const QImage now = QImage(out).convertToFormat(QImage::Format_RGB32);
    const QImage before =
        QImage(TestDataPath("map/plan-two-close-holes.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(now.isNull());
    ASSERT_EQ(now.size(), before.size());
    EXPECT_EQ(now.dotsPerMeterX(), before.dotsPerMeterX());
    EXPECT_EQ(now.dotsPerMeterY(), before.dotsPerMeterY());
    int differ = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            differ += now.pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// The plan's PNG writer against Qt's reader: every pixel back as it was, whatever the rows hold (runs of one
// byte around the longest repeat, noise that needs every literal, rows repeating the one above).
TEST(PlanPng, ReadsBackPixelForPixel) {
    std::mt19937 random(5);
    auto image = [](int w, int h, const std::function<QRgb(int, int)>& pixel) {
        QImage out(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.setPixel(x, y, pixel(x, y));
        return out;
    };
    const struct {
        const char* name;
        QImage picture;
    } cases[] = {
        {"one pixel", image(1, 1, [](int, int) { return qRgb(200, 0, 7); })},
        {"white", image(640, 40, [](int, int) { return qRgb(255, 255, 255); })},
        {"noise", image(300, 50, [&](int, int) { return QRgb(random()) | 0xff000000u; })},
        {"runs across the longest repeat", image(1100, 6,
                                                 [](int x, int y) {
                                                     const int edge[] = {84, 85, 86, 87, 172, 173};
                                                     return x < edge[y] ? qRgb(255, 255, 255)
                                                                        : qRgb(x % 3 ? 0 : 255, 9, 9);
                                                 })},
        {"rows repeating", image(97, 60,
                                 [](int x, int y) {
                                     return y % 7 < 4 ? qRgb(255, 255, 255) : qRgb(x % 2 ? 250 : 10, y, 128);
                                 })},
        {"another format", image(33, 17, [](int x, int y) { return qRgb(x * 7, y * 15, 99); })
                               .convertToFormat(QImage::Format_RGB888)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture = c.picture;
        picture.setDotsPerMeterX(11811);
        picture.setDotsPerMeterY(3937);
        const QByteArray png = EncodePlanPng(picture);
        QImage back;
        ASSERT_TRUE(back.loadFromData(png, "PNG"));
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(back.dotsPerMeterX(), 11811);
        EXPECT_EQ(back.dotsPerMeterY(), 3937);
    }
    EXPECT_TRUE(EncodePlanPng(QImage()).isEmpty());
}

// The PNG at 300 dpi has the boundary colour along every side of every ring, the hole's included.
TEST(PlotPlan, EveryRingIsDrawnOnThePng) {
    QTemporaryDir dir;
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const QString out = dir.path() + QStringLiteral("/%1.png").arg(name);
        TPlanSheet sheet;
        TPlotPlanData data;
        QString why;
        ASSERT_TRUE(WritePlotPlan(TestDataPath(QStringLiteral("exchange/%1.xml").arg(name)), out, 0, &why,
                                  &sheet, &data))
            << why.toStdString();
        QImage image(out);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(2480, 3508)); // A4 at 300 dpi
        EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, kPlanPngDpi, 0.5);
        auto red = [&](QPointF mm) {
            const QPoint at = (mm * kPlanPngDpi / 25.4).toPoint();
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const QColor c = image.pixelColor(at + QPoint(dx, dy));
                    if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
                }
            return false;
        };
        // On the plan, and a small ring once more in its box.
        auto sidesDrawn = [&](size_t r, const std::function<QPointF(const TMapPoint&)>& page) {
            const TMapPoints& ring = data.Rings[r];
            for (size_t i = 0; i < ring.size(); ++i) {
                const TMapPoint& a = ring[i];
                const TMapPoint& b = ring[(i + 1) % ring.size()];
                // Along the side (a label may cover a piece of it).
                bool drawn = false;
                for (double t : {0.25, 0.5, 0.75})
                    drawn = drawn || red(page(a) * (1 - t) + page(b) * t);
                EXPECT_TRUE(drawn) << "ring " << r << " side " << i;
            }
        };
        for (size_t r = 0; r < data.Rings.size(); ++r)
            sidesDrawn(r, [&](const TMapPoint& p) { return sheet.ToPageMm(p); });
        for (const TPlanInset& inset : sheet.Insets)
            sidesDrawn(inset.Ring, [&](const TMapPoint& p) { return sheet.ToPageMm(inset, p); });
        // Inside the hole, away from its sides, nothing of the boundary.
        if (data.Rings.size() > 1) {
            const TMapPoints& hole = data.Rings[1];
            QPointF centre;
            for (const TMapPoint& p : hole)
                centre += sheet.ToPageMm(p);
            centre /= static_cast<double>(hole.size());
            const QColor c = image.pixelColor((centre * kPlanPngDpi / 25.4).toPoint());
            EXPECT_FALSE(c.red() > 200 && c.green() < 80 && c.blue() < 80);
        }
    }
}

// A ring too small on paper for its numbers and lengths (a hole of 15 m at 1:5000, a shed-sized plot at
// 1:500) is drawn again at a finer round scale in a box of the frame's corner, clear of the plot, the room of
// its labels and the north arrow; a plot whose rings all have room gets no box.
TEST(PlotPlan, ASmallRingGetsABoxOfItsOwn) {
    const QSizeF docPage(180, 250); // a drawing on a document's page: a smaller frame
    const struct {
        const char* name;
        TMapPoints outer; // instead of a fixture
        QSizeF page;
        int insets;
        size_t ring;
        int maxScale;
        const char* inside; // a neighbour within the ring, named in the box instead of on the plan
    } cases[] = {
        {"parcel-with-hole-cp1251", {}, {}, 1, 1, 2500, "енергопостачання"},
        {"parcel-with-hole-cp1251", {}, docPage, 1, 1, 2500, "енергопостачання"},
        {"parcel-6-vertices", {}, {}, 0, 0, 0, nullptr},
        {"three-neighbours", {}, docPage, 0, 0, 0, nullptr},
        {"shed", {{0, 0}, {5, 0}, {5, 4}, {0, 4}}, {}, 1, 0, 250, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.page.width());
        TPlanSheet sheet = c.page.isEmpty() ? TPlanSheet() : PlanSheetForPage(c.page);
        TPlotPlanData data;
        QString why;
        if (c.outer.empty()) {
            ExchangeDocument doc;
            ASSERT_TRUE(doc.LoadFromFile(TestDataPath(QStringLiteral("exchange/%1.xml").arg(c.name))));
            TPlanImages images;
            ASSERT_TRUE(DrawPlotPlanImages(doc.DocumentElement(), 0, sheet, 0, &images, &why))
                << why.toStdString();
            sheet = images.Sheet;
            data = images.Data;
        } else {
            data.Rings = {c.outer};
            data.RingInner = {false};
            ASSERT_TRUE(LayOutPlan(data, 0, &sheet, &why)) << why.toStdString();
        }
        ASSERT_EQ(sheet.Insets.size(), size_t(c.insets));
        for (const TPlanInset& inset : sheet.Insets) {
            EXPECT_EQ(inset.Ring, c.ring);
            EXPECT_EQ(inset.Mark, QStringLiteral("А"));
            if (c.inside) {
                ASSERT_EQ(inset.Neighbours.size(), size_t(1));
                EXPECT_TRUE(data.Neighbours[inset.Neighbours[0]].Name.contains(QString::fromUtf8(c.inside)));
            } else {
                EXPECT_TRUE(inset.Neighbours.empty());
            }
            EXPECT_LE(inset.Scale, c.maxScale);
            EXPECT_LE(inset.Scale * 2, sheet.Scale);
            const QRectF frame(QPointF(0, 0), sheet.FrameMm.size());
            EXPECT_TRUE(frame.contains(inset.BoxMm));
            // Clear of the plot and the room of its labels.
            TMapRect b(1e300, 1e300, -1e300, -1e300);
            for (const TMapPoints& ring : data.Rings)
                for (const TMapPoint& p : ring)
                    b = TMapRect(std::min(b.x1, p.x), std::min(b.y1, p.y), std::max(b.x2, p.x),
                                 std::max(b.y2, p.y));
            const QRectF plot =
                QRectF(sheet.View.ToScreen(b.x1, b.y2), sheet.View.ToScreen(b.x2, b.y1))
                    .normalized()
                    .adjusted(-sheet.LabelRoomMm, -sheet.LabelRoomMm, sheet.LabelRoomMm, sheet.LabelRoomMm);
            EXPECT_FALSE(plot.intersects(inset.BoxMm));
            // The ring inside the box's drawing, with room for its texts.
            const QRectF drawing = inset.BoxMm.adjusted(4, inset.CaptionMm + 4, -4, -4);
            for (const TMapPoint& p : data.Rings[inset.Ring])
                EXPECT_TRUE(drawing.contains(inset.View.ToScreen(p) + inset.BoxMm.topLeft() +
                                             QPointF(0, inset.CaptionMm)));
        }
    }
}

// Two holes a few metres apart, each in its own box: their circles overlap on the plan, so each mark must
// stand beside its own circle, apart from the other mark and clear of both circles.
TEST(PlotPlan, EachBoxedRingIsMarkedBesideItsOwnCircle) {
    QTemporaryDir dir;
    for (const char* name : {"parcel-with-hole-cp1251", "plan-two-close-holes"}) {
        SCOPED_TRACE(name);
        TPlanSheet sheet;
        TPlotPlanData data;
        QString why;
        ASSERT_TRUE(WritePlotPlan(TestDataPath(QStringLiteral("exchange/%1.xml").arg(name)),
                                  dir.path() + "/plan.png", 0, &why, &sheet, &data))
            << why.toStdString();
        ASSERT_FALSE(sheet.Insets.empty());
        struct TCircle {
            QPointF Centre;
            double Radius;
        };
        std::vector<TCircle> circles;
        std::vector<QRectF> marks;
        for (const TPlanInset& inset : sheet.Insets) {
            ASSERT_TRUE(inset.MarkAt.has_value());
            TMapRect b(1e300, 1e300, -1e300, -1e300);
            for (const TMapPoint& p : data.Rings[inset.Ring])
                b = TMapRect(std::min(b.x1, p.x), std::min(b.y1, p.y), std::max(b.x2, p.x),
                             std::max(b.y2, p.y));
            circles.push_back({sheet.ToPageMm(TMapPoint((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2)),
                               std::hypot(b.x2 - b.x1, b.y2 - b.y1) / 2 * 1000.0 / sheet.Scale});
            const QPointF at = sheet.ToPageMm(*inset.MarkAt);
            marks.push_back(QRectF(at - QPointF(1.5, 2), QSizeF(3, 4))); // a capital letter at 9 pt
        }
        for (size_t i = 0; i < marks.size(); ++i) {
            for (size_t j = 0; j < marks.size(); ++j)
                if (i != j) {
                    EXPECT_FALSE(marks[i].intersects(marks[j])) << i << " and " << j;
                }
            for (const TCircle& c : circles) {
                const QPointF nearest(std::clamp(c.Centre.x(), marks[i].left(), marks[i].right()),
                                      std::clamp(c.Centre.y(), marks[i].top(), marks[i].bottom()));
                EXPECT_GT(QLineF(nearest, c.Centre).length(), c.Radius) << "mark " << i << " on a ring";
            }
            // Nearer its own circle than any other.
            const QPointF centre = marks[i].center();
            for (size_t j = 0; j < circles.size(); ++j) {
                if (j == i) continue;
                EXPECT_LT(QLineF(centre, circles[i].Centre).length() - circles[i].Radius,
                          QLineF(centre, circles[j].Centre).length() - circles[j].Radius);
            }
        }
    }
}

TEST(PlotPlan, WritesEachFormat) {
    QTemporaryDir dir;
    const struct {
        const char* ext;
        QByteArray head;
    } cases[] = {{"svg", "<?xml"}, {"pdf", "%PDF-"}, {"png", "\x89PNG"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString out = dir.path() + "/plan." + c.ext;
        QString why;
        ASSERT_TRUE(WritePlotPlan(TestDataPath("exchange/parcel-with-hole-cp1251.xml"), out, 0, &why))
            << why.toStdString();
        const QByteArray bytes = ReadBytes(out);
        EXPECT_TRUE(bytes.startsWith(c.head));
        if (QByteArray(c.ext) == "svg") {
            const QString svg = QString::fromUtf8(bytes);
            EXPECT_TRUE(svg.contains("4624280900:01:020:0017"));
            EXPECT_TRUE(svg.contains(QStringLiteral("1:5000")));
            EXPECT_TRUE(svg.contains(QStringLiteral("СК-63, зона")));
            // The hole's box is added in a clip path: well-formed, and no longer declared SVG Tiny, which
            // has no clip paths.
            EXPECT_TRUE(svg.contains(QStringLiteral("<clipPath")));
            EXPECT_FALSE(svg.contains(QStringLiteral("baseProfile=\"tiny\"")));
            QXmlStreamReader xml(bytes);
            while (!xml.atEnd())
                xml.readNext();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "no temporary file left";
        QFile::remove(out);
    }
}

TEST(PlotPlan, RefusesAndLeavesTheEarlierFile) {
    QTemporaryDir dir;
    const QByteArray good = ReadBytes(TestDataPath("exchange/parcel-6-vertices.xml"));
    QByteArray noLine = good;
    noLine.replace("<PL><ULID>1</ULID>",
                   "<PL><ULID>77</ULID>"); // the plot names a line the metric block lacks
    const struct {
        const char* why;
        QByteArray file;
        const char* out;
        int scale;
    } cases[] = {
        {"not XML", "<UkrainianCadastralExchangeFile><InfoPart>", "plan.svg", 0},
        {"missing line", noLine, "plan.png", 0},
        {"another root", "<?xml version=\"1.0\"?><Other/>", "plan.pdf", 0},
        {"unknown format", good, "plan.jpg", 0},
        {"scale too small", good, "plan.svg", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString in = dir.path() + "/in.xml", out = dir.path() + "/" + c.out;
        WriteBytes(in, c.file);
        WriteBytes(out, "earlier");
        QString why;
        EXPECT_FALSE(WritePlotPlan(in, out, c.scale, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(ReadBytes(out), QByteArray("earlier"));
        EXPECT_TRUE(QDir(dir.path()).entryList({".plan-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}
