/*
 * Checks the feature statistics helpers: the travel direction of a feature's first part, the node
 * rows and text lines for regions and lines, the warning for types without a dialog, and polyline
 * smoothing. Local helpers build square rings, reversed rings and a concave ring, then wrap them
 * into region features. Each test compares the results with literal expected values.
 */
#include "map/FeatureStats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The ring runs counter-clockwise with y up and repeats its first node to close. For example,
// Square(0, 0, 10) visits (0,0), (10,0), (10,10), (0,10) and (0,0).
TMapPoints Square(double x, double y, double size) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

// The ring is taken by value, so the caller's ring is left as it was. Reversing the node order
// turns a counter-clockwise ring clockwise.
TMapPoints Reversed(TMapPoints p) {
    std::reverse(p.begin(), p.end());
    return p;
}

// A counter-clockwise 10 x 10 square whose top side is an arc of seven nodes bending
// deep into the square: most of its corners turn the "wrong" way.
TMapPoints SquareWithInwardArc(double x, double y) {
    TMapPoints p{{x, y}, {x + 10, y}, {x + 10, y + 10}};
    for (int i = 1; i <= 7; ++i) {
        // The angles run from pi/8 to 7pi/8, so x falls from right to left. The sine dips the arc
        // below the top side; at i = 4 it reaches y + 2.
        const double a = M_PI * i / 8.0; // from the right corner to the left one
        p.push_back({x + 5 + 5 * std::cos(a), y + 10 - 8 * std::sin(a)});
    }
    p.push_back({x, y + 10});
    p.push_back({x, y});
    return p;
}

// The first ring becomes the region and each later ring is added as a further part. parts must not
// be empty, because front() is read first.
TMapFeature Region(const std::vector<TMapPoints>& parts) {
    TMapFeature f = TMapFeature::MakeRegion(parts.front(), DefaultMapStyle());
    for (size_t i = 1; i < parts.size(); ++i)
        f.AddPart(parts[i]);
    return f;
}

} // namespace

TEST(FeatureStats, DirectionOfTravelOfTheFirstPart) {
    const double X = 3300000.0, Y = 5500000.0;
    struct Case {
        const char* name;
        TMapFeature feature;
        TTravelDirection expected;
    } cases[] = {
        {"ccw square", Region({Square(X, Y, 10)}), TTravelDirection::CounterClockwise},
        {"cw square", Region({Reversed(Square(X, Y, 10))}), TTravelDirection::Clockwise},
        {"ccw square, extra node mid-side",
         Region({{{X, Y}, {X + 5, Y}, {X + 10, Y}, {X + 10, Y + 10}, {X, Y + 10}, {X, Y}}}),
         TTravelDirection::CounterClockwise},
        {"ccw square without the closing repeat",
         Region({{{X, Y}, {X + 10, Y}, {X + 10, Y + 10}, {X, Y + 10}}}), TTravelDirection::CounterClockwise},
        {"repeated nodes after rounding",
         Region({{{X, Y}, {X + 10, Y}, {X + 10.00001, Y}, {X + 10, Y + 10}, {X, Y + 10}, {X, Y}}}),
         TTravelDirection::CounterClockwise},
        {"ccw square with an inward arc on top", Region({SquareWithInwardArc(X, Y)}),
         TTravelDirection::CounterClockwise},
        {"the same arc square clockwise", Region({Reversed(SquareWithInwardArc(X, Y))}),
         TTravelDirection::Clockwise},
        {"first part decides, second reversed", Region({Square(X, Y, 10), Reversed(Square(X + 20, Y, 5))}),
         TTravelDirection::CounterClockwise},
        {"cw outer ring with a ccw hole", Region({Reversed(Square(X, Y, 10)), Square(X + 2, Y + 2, 2)}),
         TTravelDirection::Clockwise},
        {"ccw open line", TMapFeature::MakeLine({{X, Y}, {X + 10, Y}, {X + 10, Y + 10}}, DefaultMapStyle()),
         TTravelDirection::CounterClockwise},
        {"two nodes", TMapFeature::MakeLine({{X, Y}, {X + 10, Y}}, DefaultMapStyle()),
         TTravelDirection::Unknown},
        {"collinear nodes: zero area",
         TMapFeature::MakeLine({{X, Y}, {X + 5, Y}, {X + 10, Y}}, DefaultMapStyle()),
         TTravelDirection::Unknown},
        {"three nodes, two equal after rounding",
         TMapFeature::MakeLine({{X, Y}, {X + 5, Y + 5}, {X + 5.00004, Y + 5}}, DefaultMapStyle()),
         TTravelDirection::Unknown},
        {"point", TMapFeature::MakePoint({X, Y}, DefaultMapStyle()), TTravelDirection::Unknown},
    };
    // Each failure prints its case name, so one failing case does not hide which of the fourteen
    // broke.
    for (const Case& c : cases)
        EXPECT_EQ(TravelDirection(c.feature), c.expected) << c.name;
}

TEST(FeatureStats, RegionOfTwoPartsListsPartNumberedNodesAndItsStatistics) {
    // The second square starts at x + 20.123467. That gives an area of 100 + 25 = 125, a perimeter
    // of 40 + 20 = 60, and 5 + 5 = 10 nodes. The maximum x is 3300025.123467 and the centre x is
    // 3300012.5617335, both printed to four decimals.
    const TMapFeature f = Region({Square(3300000.0, 5500000.0, 10), Square(3300020.123467, 5500000.0, 5)});
    const std::vector<TNodeRow> rows = FeatureNodeRows(f);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].Label, "1-1");
    EXPECT_EQ(rows[4].Label, "1-5");
    EXPECT_EQ(rows[5].Label, "2-1");
    // Text output keeps at most four decimals: 3300020.123467 becomes 3300020.1235, and a whole
    // value is printed without a fraction.
    EXPECT_EQ(NodeCoordinateText(rows[5].X), "3300020.1235");
    EXPECT_EQ(NodeCoordinateText(rows[0].Y), "5500000");

    const QStringList lines = FeatureStatLines(f);
    const QStringList expected{
        "Межі об'єкту:",
        "  Мінімум:  3300000, 5500000 (м)",
        "  Максимум: 3300025.1235, 5500010 (м)",
        "Центр: 3300012.5617, 5500005 (м)",
        "Площа: 125 (кв.м.)",
        "Периметр: 60 (м)",
        "Кількість вузлів: 10",
        "Кількість полігонів: 2",
        "Напрямок обходу: Проти годинникової",
    };
    EXPECT_EQ(lines, expected);
}

TEST(FeatureStats, LineHasLengthAsPerimeterAndPlainNodeNumbers) {
    // The segment lengths are 5 and 6, so the perimeter is 11. The cross product of (3,4) and
    // (0,6) is 18, which is positive, so the line turns left.
    const TMapFeature f = TMapFeature::MakeLine({{0, 0}, {3, 4}, {3, 10}}, DefaultMapStyle());
    const std::vector<TNodeRow> rows = FeatureNodeRows(f);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].Label, "3");
    const QStringList lines = FeatureStatLines(f);
    // A line gives eight statistic lines, one fewer than the nine for the two-part region.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[4], "Периметр: 11 (м)");
    EXPECT_EQ(lines[7], "Напрямок обходу: Проти годинникової") << "turns left: counter-clockwise";
}

TEST(FeatureStats, TypesWithoutADialogHaveTheirWarning) {
    EXPECT_EQ(UnsupportedFeatureTypeText(TFeatureType::Mixed),
              "Тип об`екту: Змішаний. Інформація не підтримується.");
    EXPECT_EQ(UnsupportedFeatureTypeText(TFeatureType::Collection),
              "Тип об`екту: Колекція. Інформація не підтримується.");
    EXPECT_EQ(UnsupportedFeatureTypeText(TFeatureType::None),
              "Тип об`екту: [null]. Інформація не підтримується.");
    // An empty string for Text means that type gets no warning.
    EXPECT_TRUE(UnsupportedFeatureTypeText(TFeatureType::Text).isEmpty());
}

TEST(FeatureStats, SmoothingPassesThroughEveryNode) {
    const TMapPoints ring = Square(0, 0, 10);
    // With 8 points per side, the 4 sides give 32 points plus the closing one, and input node i
    // lands at index i * 8.
    const TMapPoints smooth = SmoothPolyline(ring, true, 8);
    EXPECT_EQ(smooth.size(), 4u * 8 + 1);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(smooth[i * 8], ring[i]);
    EXPECT_EQ(smooth.back(), ring.front());
    const TMapPoints line{{0, 0}, {5, 5}, {10, 0}};
    // With 4 points per segment, the middle node of the open line lands at index 4.
    const TMapPoints open = SmoothPolyline(line, false, 4);
    EXPECT_EQ(open.front(), line.front());
    EXPECT_EQ(open.back(), line.back());
    EXPECT_EQ(open[4], line[1]);
    // This call uses the default point count.
    EXPECT_EQ(SmoothPolyline({{0, 0}, {1, 1}}, false).size(), 2u) << "two nodes stay a straight line";
}
