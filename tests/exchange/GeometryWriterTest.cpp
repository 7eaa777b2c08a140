/*
 * Tests TGeometryWriter, which turns contour layers into exchange-file geometry, along with its
 * free helpers. AddLayerPoints numbers each distinct vertex once as a Point under PointInfo, and
 * AddLayerLines adds one PL under Polyline for each distinct side in each direction. WriteContour
 * writes one object's Boundary and Internals elements, which refer to those lines by ULID. Points
 * and lines are shared by every layer given to one writer, and the tests add all layers' points,
 * then their lines, then write contours.
 */
#include "mapexchange/GeometryWriter.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A closed square ring (last vertex repeats the first, as map regions keep them), counter-clockwise.
TMapPoints Square(double x, double y, double size) {
    // Square(0, 0, 10) gives (0,0), (10,0), (10,10), (0,10), (0,0).
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

// Reverses the walking direction; most holes in these tests are built this way.
TMapPoints Reversed(TMapPoints ring) {
    std::reverse(ring.begin(), ring.end());
    return ring;
}

TContourObject Object(std::vector<TMapPoints> parts, const QString& parent = QString()) {
    return TContourObject{parent, std::move(parts)};
}

struct TFixture {
    pugi::xml_document doc;
    pugi::xml_node pointInfo, polyline, externals;
    TFixture() {
        pugi::xml_node root = doc.append_child("Root");
        pointInfo = root.append_child("PointInfo");
        polyline = root.append_child("Polyline");
        externals = root.append_child("Externals");
    }
};

QString Text(pugi::xml_node node) {
    return QString::fromUtf8(node.text().get());
}

// Raw format adds no indentation or newlines, so expected strings compare exactly.
QString Xml(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// "start>end" of every PL, by its points' X/Y texts.
QStringList LineEnds(const TGeometryWriter& writer) {
    // Each entry holds a line's start and end point numbers, such as 2>3 for point 2 to point 3,
    // in the order the writer added the lines.
    QStringList ends;
    for (const TNamedPline& line : writer.Lines())
        ends << line.StartUIDP + QLatin1Char('>') + line.EndUIDP;
    return ends;
}

TEST(GeometryWriter, CoordinateTextsAreCutRoundedAndFourDecimal) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {5432101.123487, "5432101.1235"},  // cut to 5432101.12348, then rounded
        {5432101.1234499, "5432101.1234"}, // cut to 5432101.12344
        {2392995.38, "2392995.3800"},
        {0.0, "0.0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoordinateText(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(GeometryWriter, SegmentLengthNeedsNumbersAndDistinctEnds) {
    // The texts are parsed and the distance printed with two decimals, so (0,0) to (3,4) gives
    // 5.00. Equal ends or a non-number give a bare 0.
    EXPECT_EQ(SegmentLengthText("0.0000", "0.0000", "3.0000", "4.0000"), "5.00");
    EXPECT_EQ(SegmentLengthText("1.0000", "1.0000", "1.0000", "1.0000"), "0");
    EXPECT_EQ(SegmentLengthText("1.0000", "x", "2.0000", "2.0000"), "0");
    EXPECT_EQ(SegmentLengthText("0", "0", "0.005", "0"), "0.01") << "half away from zero";
}

TEST(GeometryWriter, PointsAreNumberedOnceAcrossLayersWithFileAxes) {
    TFixture f;
    TGeometryWriter writer(f.pointInfo, f.polyline, {});
    writer.AddLayerPoints({Object({Square(100, 200, 10)})});
    writer.AddLayerPoints({Object({Square(100, 200, 10)}), Object({Square(110, 200, 10)})});
    // The square beside the first shares two corners, so the second layer adds only two points,
    // and closing vertices are not counted again.
    ASSERT_EQ(writer.Points().size(), 6u) << "the second layer repeats four points and adds two";
    pugi::xml_node first = f.pointInfo.first_child();
    // Point 1 has UIDP and PN 1, a Survey method, X = 200 from map y and Y = 100 from map x.
    EXPECT_EQ(Xml(first),
              "<Point><UIDP>1</UIDP><PN>1</PN><DeterminationMethod><Survey/></DeterminationMethod>"
              "<X>200.0000</X><Y>100.0000</Y></Point>")
        << "X is the northing (map y), Y the easting (map x)";
    EXPECT_EQ(Text(f.pointInfo.last_child().child("UIDP")), "6");
}

TEST(GeometryWriter, MxMyOptionAddsAccuracies) {
    TFixture f;
    // The second option flag adds MX and MY, both 0.05, after X and Y; the first flag controls FP
    // and TP.
    TGeometryWriter writer(f.pointInfo, f.polyline, {false, true});
    writer.AddLayerPoints({Object({Square(0, 0, 1)})});
    pugi::xml_node p = f.pointInfo.first_child();
    EXPECT_EQ(Text(p.child("MX")), "0.05");
    EXPECT_EQ(Text(p.child("MY")), "0.05");
    EXPECT_STREQ(p.last_child().name(), "MY");
}

TEST(GeometryWriter, ClosedRingGivesOneLinePerSideAndNoZeroLengthLine) {
    TFixture f;
    TGeometryWriter writer(f.pointInfo, f.polyline, {});
    TMapPoints ring = Square(0, 0, 10);
    ring.insert(ring.begin() + 2, ring[1]); // a repeated vertex
    const TContourLayer layer{Object({ring})};
    writer.AddLayerPoints(layer);
    writer.AddLayerLines(layer);
    // The repeated (10,0) makes a zero-length side that gets no line, and the closing (0,0) is
    // point 1 again, so the last line is 4>1.
    EXPECT_EQ(LineEnds(writer), (QStringList{"1>2", "2>3", "3>4", "4>1"}));
    for (pugi::xml_node pl : f.polyline.children("PL"))
        EXPECT_EQ(Text(pl.child("Length")), "10.00");
    // A PL holds its ULID, its two point numbers and the length text.
    EXPECT_EQ(Xml(f.polyline.first_child()), "<PL><ULID>1</ULID><Points><P>1</P><P>2</P></Points>"
                                             "<Length>10.00</Length></PL>");
}

TEST(GeometryWriter, SharedBordersAndSharedContours) {
    // Two neighbours share the side x = 10: the left square walks it upwards, the right one downwards.
    TFixture f;
    TGeometryWriter writer(f.pointInfo, f.polyline, {});
    const TContourLayer plot{Object({Square(0, 0, 10)})};
    const TContourLayer districts{Object({Square(0, 0, 10)}), Object({Square(10, 0, 10)})};
    for (const TContourLayer* l : {&plot, &districts})
        writer.AddLayerPoints(*l);
    for (const TContourLayer* l : {&plot, &districts})
        writer.AddLayerLines(*l);
    // The right square's corners (10,0) and (10,10) are already points 2 and 3.
    EXPECT_EQ(writer.Points().size(), 6u);
    // Plot and first district: the same four lines; the right district adds four more, one of them the
    // shared side in the opposite direction.
    EXPECT_EQ(LineEnds(writer), (QStringList{"1>2", "2>3", "3>4", "4>1", "2>5", "5>6", "6>3", "3>2"}));

    pugi::xml_node plotExternals = f.externals;
    // Object 1 of both layers is the same ring walked the same way, so it refers to the same lines
    // and writes identical XML.
    ASSERT_EQ(writer.WriteContour(plotExternals, plot, 1), TContourResult::Written);
    pugi::xml_document other;
    pugi::xml_node districtExternals = other.append_child("Externals");
    ASSERT_EQ(writer.WriteContour(districtExternals, districts, 1), TContourResult::Written);
    EXPECT_EQ(Xml(plotExternals), Xml(districtExternals)) << "same contour, same direction: same PL elements";
}

TEST(GeometryWriter, ContourOuterPartsThenInternals) {
    // Part 1 with a hole (walked clockwise), then a second, separate outer part.
    TFixture f;
    TGeometryWriter writer(f.pointInfo, f.polyline, {});
    const TContourLayer layer{Object({Square(0, 0, 100), Reversed(Square(40, 40, 10)), Square(200, 0, 50)})};
    writer.AddLayerPoints(layer);
    writer.AddLayerLines(layer);
    ASSERT_EQ(writer.WriteContour(f.externals, layer, 1), TContourResult::Written);
    QStringList children;
    for (pugi::xml_node c : f.externals.children())
        children << QString::fromUtf8(c.name());
    // Outer rings come first as Boundary elements in their order, and then one Internals holds the
    // hole.
    EXPECT_EQ(children, (QStringList{"Boundary", "Boundary", "Internals"}));
    pugi::xml_node holes = f.externals.child("Internals");
    EXPECT_EQ(std::distance(holes.children("Boundary").begin(), holes.children("Boundary").end()), 1);
    pugi::xml_node second = f.externals.first_child().next_sibling();
    // Line numbers follow ring order, holes included: the outer square takes 1 to 4 and the hole 5
    // to 8, so the separate part starts at 9.
    EXPECT_EQ(Text(second.child("Lines").first_child().child("ULID")), "9") << "the separate part's lines";
    for (pugi::xml_node b : f.externals.children("Boundary"))
        EXPECT_EQ(Text(b.child("Closed")), "true");
    EXPECT_STREQ(f.externals.first_child().first_child().name(), "Lines");
}

TEST(GeometryWriter, HoleOfALaterOuterPartStaysAHole) {
    TFixture f;
    TGeometryWriter writer(f.pointInfo, f.polyline, {});
    // The clockwise ring lies inside the second outer ring, not the first, and must still be
    // written as a hole.
    const TContourLayer layer{Object({Square(0, 0, 10), Square(200, 0, 50), Reversed(Square(210, 10, 5))})};
    writer.AddLayerPoints(layer);
    writer.AddLayerLines(layer);
    ASSERT_EQ(writer.WriteContour(f.externals, layer, 1), TContourResult::Written);
    EXPECT_TRUE(f.externals.child("Internals").child("Boundary"));
}

TEST(GeometryWriter, EachObjectsRingsAreJudgedOnTheirOwn) {
    // Objects (also of other layers) repeating one outer ring with different later rings: a ring inside
    // it is a hole, one outside a further outer part, whatever was judged for another object before.
    const TMapPoints outer = Square(0, 0, 100);
    const TContourLayer layer{
        Object({outer, Reversed(Square(40, 40, 10))}), Object({outer, Square(300, 0, 10)}),
        Object({outer, Reversed(Square(40, 40, 10))}), Object({outer, Square(20, 20, 10)})};
    TFixture f;
    TGeometryWriter writer(f.pointInfo, f.polyline, {});
    writer.AddLayerPoints(layer);
    writer.AddLayerLines(layer);
    // Object 4's extra ring is counter-clockwise yet lies inside the outer one, so it is a hole.
    // Object 2's lies outside and becomes a second Boundary, so in these cases containment rather
    // than direction decides.
    const bool hole[] = {true, false, true, true};
    pugi::xml_node root = f.doc.document_element();
    for (int k = 1; k <= 4; ++k) {
        pugi::xml_node externals = root.append_child("Externals");
        ASSERT_EQ(writer.WriteContour(externals, layer, k), TContourResult::Written);
        EXPECT_EQ(bool(externals.child("Internals")), hole[k - 1]) << "object " << k;
        EXPECT_EQ(std::distance(externals.children("Boundary").begin(), externals.children("Boundary").end()),
                  hole[k - 1] ? 1 : 2)
            << "object " << k;
    }
}

TEST(GeometryWriter, FpTpFollowTheOption) {
    for (const bool fptp : {false, true}) {
        TFixture f;
        TGeometryWriter writer(f.pointInfo, f.polyline, {fptp, false});
        const TContourLayer layer{Object({Square(0, 0, 10)})};
        writer.AddLayerPoints(layer);
        writer.AddLayerLines(layer);
        writer.WriteContour(f.externals, layer, 1);
        pugi::xml_node line = f.externals.child("Boundary").child("Lines").first_child();
        EXPECT_EQ(Xml(line),
                  fptp ? "<Line><ULID>1</ULID><FP>1</FP><TP>2</TP></Line>" : "<Line><ULID>1</ULID></Line>");
    }
}

TEST(GeometryWriter, ObjectsByParentAndMissingObjects) {
    // Agro group 2 of district 3 is the second object whose parent is "3".
    const TContourLayer agro{Object({Square(0, 0, 1)}, "3"), Object({Square(5, 0, 1)}, "1"),
                             Object({Square(10, 0, 1)}, "3"), Object({}, "3")};
    // Among objects with parent "3", the second is agro[2]. With an empty parent all objects
    // count, so the second is agro[1]. There is no fourth object with parent "3".
    EXPECT_EQ(FindContourObject(agro, 2, "3"), &agro[2]);
    EXPECT_EQ(FindContourObject(agro, 2, QString()), &agro[1]);
    EXPECT_EQ(FindContourObject(agro, 4, "3"), nullptr);

    TFixture f;
    TGeometryWriter writer(f.pointInfo, f.polyline, {});
    writer.AddLayerPoints(agro);
    writer.AddLayerLines(agro);
    // The third object with parent "3" has no rings and gives Empty, the fourth gives NoObject,
    // and neither adds an element.
    EXPECT_EQ(writer.WriteContour(f.externals, agro, 3, "3"), TContourResult::Empty) << "a placeholder";
    EXPECT_EQ(writer.WriteContour(f.externals, agro, 4, "3"), TContourResult::NoObject);
    EXPECT_FALSE(f.externals.first_child()) << "nothing written for either";
    EXPECT_EQ(writer.WriteContour(f.externals, agro, 2, "3"), TContourResult::Written);
    EXPECT_EQ(Text(f.externals.child("Boundary").child("Lines").first_child().child("ULID")), "9");
}

} // namespace
