/*
 * Tests how a map is laid out for an exchange file, along with the helpers around that.
 * PrepareMapForFile drops the map's layers and creates the ten standard memory layers, with their
 * fields, roles, styles and coordinate bounds. It takes the bounds from ExtentForFile, which reads
 * the coordinates from XML, IN4, GeoJSON, CSV or TXT text and picks a cell class no finer than the
 * one requested that still holds them. Further tests cover the comma-separated style text and
 * reading it from the settings file, building features from drawing clicks, closing rings,
 * rounding, measuring in plane units and the drawing tool numbers.
 */
#include "common/GlobalVar.h"
#include "common/Ini.h"
#include "common/Settings.h"
#include "mapexchange/ExchangeLayers.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Writes the bytes under name inside dir and returns the full path. The file lasts only as long as
// dir, because QTemporaryDir removes its directory when it is destroyed.
QString WriteTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.path() + "/" + name;
    WriteBytes(path, content);
    return path;
}

TEST(StandardLayers, PrepareMapForFileCreatesTheTenLayers) {
    QTemporaryDir dir;
    // In these files X holds the northing and Y the easting. 5 500 000 and 3 324 900 fall in the
    // class-4 cell 3 250 000–3 350 000 east by 5 450 000–5 550 000 north, which is fileBounds
    // below.
    const QString file = WriteTemp(dir, "a.xml", "<X>5500000.00</X>\n<Y>3324900.00</Y>\n<Polyline>\n");
    TMap map;
    // A layer made beforehand must not survive, because PrepareMapForFile starts the layer list
    // afresh.
    map.AddLayer([] {
        TMapLayerInfo old;
        old.Name = "old";
        return old;
    }());
    // The last argument is the requested class. Class 4 gives a 100 km cell centred on a multiple
    // of 100 km.
    ASSERT_TRUE(PrepareMapForFile(map, file, 4));
    ASSERT_EQ(map.LayerCount(), 10);
    EXPECT_EQ(map.FindLayer("old"), nullptr);
    // From top to bottom: the reverse of the order of creation.
    const QStringList topDown = {"Косметичний шар",   "Тимчасовий",          "Iнфо: Вузли",
                                 "Iнфо: Нумерація",   "Iнфо: Відстані",      "Оціночна ділянка",
                                 "Оціночний район",   "Природний-c-г район", "Агрогрупа грунтів",
                                 "Територіальна зона"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(map.LayerAt(i)->Name, topDown[i]) << i;
    EXPECT_EQ(kLayerSelhRaion.mid(10, 1), QString(QChar(0x63))) << "Latin c";
    for (const QString& n : {kLayerInfoDistances, kLayerInfoNumbering, kLayerInfoNodes})
        EXPECT_EQ(n.at(0), QChar(0x49)) << "Latin I";

    const TMapRect fileBounds(3250000, 5450000, 3350000, 5550000);
    for (int i = 0; i < 10; ++i) {
        const TMapLayer* l = map.LayerAt(i);
        SCOPED_TRACE(l->Name.toStdString());
        // Every standard layer is a memory table whose dataset carries the layer's name. Only the
        // distances layer starts hidden, and only the distances and numbering layers start
        // editable.
        EXPECT_TRUE(l->IsMemoryTable());
        EXPECT_EQ(l->Dataset().Name(), l->Name);
        EXPECT_EQ(l->Visible, l->Name != kLayerInfoDistances);
        EXPECT_EQ(l->Editable, l->Name == kLayerInfoDistances || l->Name == kLayerInfoNumbering);
        const auto& fields = l->Dataset().Fields();
        // The temporary layer gets PARAM1 to PARAM12, and the last of these is 250 wide. The
        // cosmetic layer gets uid alone. Each of the other eight layers gets uid plus a string
        // field named parent, 32 wide.
        if (l->Name == kLayerTemporary) {
            ASSERT_EQ(fields.size(), 12u);
            EXPECT_EQ(fields[0].Name, "PARAM1");
            EXPECT_EQ(fields[11].Name, "PARAM12");
            EXPECT_EQ(fields[11].Width, 250);
        } else if (l->Name == kLayerCosmetic) {
            ASSERT_EQ(fields.size(), 1u);
            EXPECT_EQ(fields[0].Name, "uid");
        } else {
            ASSERT_EQ(fields.size(), 2u);
            EXPECT_EQ(fields[0].Name, "uid");
            EXPECT_EQ(fields[1].Name, "parent");
            EXPECT_EQ(fields[1].Width, 32);
            EXPECT_EQ(fields[1].Type, TFieldType::String);
        }
        for (const auto& f : fields)
            EXPECT_FALSE(f.Indexed);
        // The cosmetic layer keeps the class-2 square of ±10 000 000 whatever the file holds.
        // Every other layer takes the file's cell.
        EXPECT_EQ(l->CoordSys.Bounds, l->Name == kLayerCosmetic
                                          ? TMapRect(-10000000, -10000000, 10000000, 10000000)
                                          : fileBounds);
    }
    // The numeric and display systems of the map take the same file cell, so both agree with the
    // layers.
    EXPECT_EQ(map.NumericCoordSys.Bounds, fileBounds);
    EXPECT_EQ(map.DisplayCoordSys, map.NumericCoordSys);
    EXPECT_TRUE(map.AutoRedraw);
    // The map knows what its layers are for.
    EXPECT_EQ(map.Roles.Plot, kLayerOcDilanka);
    EXPECT_EQ(map.Roles.Linked, ThematicLayerNames());
    EXPECT_EQ(map.Roles.Temporary, kLayerTemporary);
    EXPECT_EQ(map.NodeStyle, DefaultXmlStyles().StyleNode);
    EXPECT_EQ(map.FindLayer(kLayerOcDilanka)->Style.RegionBorderColor, MapRgb(255, 0, 0));
    // Eight of the ten layer names can be cleared, and the nodes layer comes last in that list.
    EXPECT_EQ(ClearableLayerNames().size(), 8);
    EXPECT_EQ(ClearableLayerNames().last(), kLayerInfoNodes);

    // Requesting class 2 widens the bounds to the whole ±10 000 000 square, although the file fits
    // a class-4 cell. The request therefore caps how fine the class can be.
    ASSERT_TRUE(PrepareMapForFile(map, file, 2));
    EXPECT_EQ(map.NumericCoordSys.Bounds, TMapRect(-10000000, -10000000, 10000000, 10000000));

    // The precision option of the settings: "4" when absent.
    TTestProgramDir program;
    const QString& ini = GlobalVar().Settings.IniFile;
    // ReadCoordPrecision returns text, which is converted with toInt. The value is read again on
    // each call, so the "2" written next takes effect at the following PrepareMapForFile.
    ASSERT_TRUE(PrepareMapForFile(map, file, ReadCoordPrecision(ini).toInt()));
    EXPECT_EQ(map.NumericCoordSys.Bounds, fileBounds);
    WriteCoordPrecision(ini, "2");
    ASSERT_TRUE(PrepareMapForFile(map, file, ReadCoordPrecision(ini).toInt()));
    EXPECT_EQ(map.NumericCoordSys.Bounds, TMapRect(-10000000, -10000000, 10000000, 10000000));
}

// Class 4 is a 100 km cell centred on a multiple of 100 km. Class 3 is a 500 km cell starting at a
// multiple of 500 km. Class 2 is the square ±10 000 000. A coarser class is taken when the
// coordinates do not fit. Example: span.xml runs east from 3 300 000 to 3 420 000, which is 120 km
// and too wide for class 4. Its centre, 3 360 000 / 5 405 000, lies in the class-3 cell 3 000
// 000–3 500 000 by 5 000 000–5 500 000.
TEST(ExtentForFile, FormatsClassesAndBounds) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        const char* name;
        QByteArray content;
        int requested;
        TMapRect expected;
    } cases[] = {
        {"no readable coordinate: extent -20 000 000, class 4 around 0",
         "none.xml",
         "<a/>\n<X>abc</X>\n",
         4,
         {-50000, -50000, 50000, 50000}},
        {"centre easting 3 324 900 with class 4",
         "c.xml",
         "  <Point>\n    <X>5500000.5</X>\n    <Y>3324900.00</Y>\n  </Point>\n<Polyline>\n<X>1</X>\n",
         4,
         {3250000, 5450000, 3350000, 5550000}},
        {"120 km span with class 4 requested gives class 3",
         "span.xml",
         "<Y>3300000</Y>\n<X>5400000</X>\n<Y>3420000</Y>\n<X>5410000</X>\n",
         4,
         {3000000, 5000000, 3500000, 5500000}},
        {"class 3 requested lowers class 4",
         "c3.xml",
         "<Y>3324900</Y>\n<X>5500000</X>\n",
         3,
         {3000000, 5500000, 3500000, 6000000}},
        {"class 2 requested",
         "c2.xml",
         "<Y>3324900</Y>\n<X>5500000</X>\n",
         2,
         {-10000000, -10000000, 10000000, 10000000}},
        {"extent of 1 000 km gives class 2",
         "wide.csv",
         "1,2000000,5000000\n2,3000000,5000000\n",
         4,
         {-10000000, -10000000, 10000000, 10000000}},
        {"in4",
         "a.IN4",
         "N=1,X=5500000.1,Y=3324900.2,H=0\nX=1,Y=2\n  n=2,x=5500010,y=3324910\n",
         4,
         {3250000, 5450000, 3350000, 5550000}},
        {"geojson",
         "a.geojson",
         "{\"coordinates\": [[ [3324900.5, 5500000.5],\n [3324950, 5500010] ]]}",
         4,
         {3250000, 5450000, 3350000, 5550000}},
        {"csv with a bad line",
         "a.csv",
         "1,3324900,5500000\nx,y,z\n",
         4,
         {3250000, 5450000, 3350000, 5550000}},
        {"txt: tabs, runs of blanks, decimal commas; second field northing",
         "a.txt",
         "1\t5500000,5   3324900,25\n",
         4,
         {3250000, 5450000, 3350000, 5550000}},
        // A plot whose centre lies just below a cell edge sticks out of the class-4 cell:
        // the coarser class keeps its nodes inside.
        {"plot across a class-4 cell edge",
         "edge.csv",
         "1,3349990,5500000\n2,3350008,5500010\n",
         4,
         {3000000, 5500000, 3500000, 6000000}},
        {"plot across a class-3 cell edge",
         "edge3.csv",
         "1,3399000,5600000\n2,3599000,5610000\n",
         4,
         {-10000000, -10000000, 10000000, 10000000}},
    };
    // CSV takes the second field as easting and the third as northing, and skips a line that does
    // not parse. TXT takes the second field as northing. GeoJSON pairs put easting first. In
    // a.IN4, the line X=1,Y=2 would widen the extent past class 4 if it counted, so the expected
    // cell shows that it does not.
    for (const Case& c : cases) {
        const QString path = WriteTemp(dir, c.name, c.content);
        // edge.csv has its centre at 3 349 999, inside the class-4 cell ending at 3 350 000, but
        // its node 3 350 008 is outside that cell, so class 3 is chosen. edge3.csv spans 200 km,
        // and its node 3 599 000 falls outside the class-3 cell 3 000 000–3 500 000, so class 2 is
        // chosen.
        EXPECT_EQ(ExtentForFile(path, c.requested), c.expected) << c.what;
    }
    EXPECT_EQ(ExtentForFile(dir.path() + "/missing.xml", 4),
              TMapRect(-10000000, -10000000, 10000000, 10000000))
        << "a file that cannot be read gives class 2";
}

// Exchange files keep a whole point on one line; their coordinates must still count,
// or the map's bounds would lie around 0 and every node outside them.
TEST(ExtentForFile, PointsWrittenOnOneLineCount) {
    TFileExtent e = ReadFileExtent(TestDataPath("map/parcel-6-vertices.xml"));
    ASSERT_TRUE(e.HasCoordinates());
    EXPECT_EQ(e.minEasting, 2392984.60);
    EXPECT_EQ(e.maxEasting, 2393039.99);
    EXPECT_EQ(e.minNorthing, 5508161.30);
    EXPECT_EQ(e.maxNorthing, 5508232.17);
    TMapRect r;
    // ExtentClass returns the class it settled on and writes that class's cell into r. Class 4
    // holds because the plot, about 55 by 71 metres, fits inside its 100 km cell.
    EXPECT_EQ(ExtentClass(e, 4, &r), 4);
    EXPECT_TRUE(r.Contains(TMapRect(e.minEasting, e.minNorthing, e.maxEasting, e.maxNorthing)));
}

TEST(ExtentForFile, XmlTagsAreFoundInAnyCaseUpToThePolylines) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/odd.xml";
    // Lower-case tags and padded values (also by the Latin-1 no-break space) count; a closing tag of the
    // other letter, an unclosed tag and words that are no numbers do not; the line of <Polyline> counts up to
    // it.
    WriteBytes(file, "<a>\n <x> 5508100.5 </X><y>2392900</Y> <X>9<Y>\n"
                     "\t<Y>\xa0 2393100.25\xa0</Y><X>abc</X><Y>2393000</X>\r\n"
                     "<X>5508300</X><PolyLine><X>1</X>\n<Y>7</Y>\n");
    const TFileExtent e = ReadFileExtent(file);
    // The minimum easting, 2 392 900, comes from the lower-case y tag. The maximum, 2 393 100.25,
    // comes from the value padded with no-break spaces. Neither <Y>2393000</X> nor <Y>7</Y> after
    // <PolyLine> moves these values.
    EXPECT_EQ(e.minEasting, 2392900.0);
    EXPECT_EQ(e.maxEasting, 2393100.25);
    // The minimum northing is the lower-case x tag with blanks around its value, and the maximum
    // is the tag just before <PolyLine>. <X>9 has no closing tag and <X>1</X> follows <PolyLine>,
    // so neither lowers the minimum.
    EXPECT_EQ(e.minNorthing, 5508100.5);
    EXPECT_EQ(e.maxNorthing, 5508300.0);
}

// Gives each field it names a value, mostly distinct numbers and true flags. A field that
// StyleToText or StyleFromText drops or swaps then shows up in the round trip.
TMapStyle OddStyle() {
    TMapStyle s;
    s.SymbolType = SymbolFont;
    s.SymbolCharacter = 65;
    s.SymbolFontName = "DejaVu Sans";
    s.SymbolFontSize = 14;
    s.SymbolFontColor = MapRgb(1, 2, 3);
    s.SymbolFontRotation = 45;
    s.SymbolFontHalo = true;
    s.SymbolFontOpaque = true;
    s.SymbolFontBackColor = 7;
    s.SymbolFontBold = true;
    s.SymbolFontItalic = true;
    s.SymbolFontShadow = true;
    s.SymbolBitmapName = "pin.bmp";
    s.SymbolBitmapSize = 24;
    s.SymbolBitmapColor = 9;
    s.SymbolBitmapTransparent = true;
    s.SymbolBitmapOverrideColor = true;
    s.SymbolVectorSize = 8;
    s.SymbolVectorColor = 10;
    s.LineStyle = LineDash;
    s.LineColor = 11;
    s.LineWidth = 3;
    s.LineWidthUnit = 1;
    s.RegionPattern = FillCross;
    s.RegionColor = 12;
    s.RegionBackColor = 13;
    s.RegionTransparent = false;
    s.RegionBorderStyle = LineDot;
    s.RegionBorderColor = 14;
    s.RegionBorderWidth = 2;
    s.RegionBorderWidthUnit = 1;
    s.TextFontName = "Times New Roman";
    s.TextFontSize = 12;
    s.TextFontColor = 15;
    s.TextFontHalo = true;
    s.TextFontOpaque = true;
    s.TextFontBackColor = 16;
    s.TextFontBold = true;
    s.TextFontItalic = true;
    s.TextFontUnderline = true;
    s.TextFontAllCaps = true;
    s.TextFontShadow = true;
    s.TextFontDblSpace = true;
    return s;
}

TEST(StyleText, RoundTripDefaultsAndFailures) {
    const TMapStyle odd = OddStyle();
    const QString text = StyleToText(odd);
    // The text holds 44 values and ends with an empty one, hence 43 commas. They come in order:
    // symbol font, bitmap and vector fields, then line, region and border, then the text font. The
    // fifth value, 197121, is MapRgb(1, 2, 3) = 1 + 2·256 + 3·65536. LineDash is written as 2 and
    // FillCross as 6.
    EXPECT_EQ(text.count(','), 43);
    EXPECT_TRUE(text.endsWith(','));
    EXPECT_TRUE(
        text.startsWith("0,65,DejaVu Sans,14,197121,45,1,1,7,1,1,1,pin.bmp,24,9,1,1,8,10,2,11,3,1,6,"));
    EXPECT_TRUE(text.endsWith("Times New Roman,12,15,1,1,16,1,1,1,1,1,1,"));
    auto back = StyleFromText(text, DefaultMapStyle());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, odd) << "fonts included";

    // "-" and an empty text are not errors. They give back the style passed as the fallback, or
    // DefaultMapStyle when none is passed.
    EXPECT_EQ(StyleFromText("-", odd), odd);
    EXPECT_EQ(StyleFromText("", odd), odd);
    EXPECT_EQ(StyleFromText("-"), DefaultMapStyle());

    // A line style or fill pattern that does not convert keeps its default.
    QStringList v = text.split(',');
    // Index 19 is the line style and index 23 the fill pattern, in the order above. When they
    // cannot be read they take the default, while the rest of the text, such as line colour 11, is
    // still read.
    v[19] = "x"; // line style
    v[23] = "";  // fill pattern
    auto lenient = StyleFromText(v.join(','), DefaultMapStyle());
    ASSERT_TRUE(lenient.has_value());
    EXPECT_EQ(lenient->LineStyle, DefaultMapStyle().LineStyle);
    EXPECT_EQ(lenient->RegionPattern, DefaultMapStyle().RegionPattern);
    EXPECT_EQ(lenient->LineColor, 11);

    QString error;
    QStringList bad = text.split(',');
    // Index 4 is the symbol font colour. A colour that is not a number fails the whole text, and
    // the error message names the bad value.
    bad[4] = "red";
    EXPECT_FALSE(StyleFromText(bad.join(','), DefaultMapStyle(), &error).has_value());
    EXPECT_TRUE(error.contains("red"));
    // A text with fewer values than a full style holds is refused rather than padded.
    EXPECT_FALSE(StyleFromText("2,34,Arial,", DefaultMapStyle(), &error).has_value()) << "too few values";
}

TEST(XmlStyles, BuiltInStylesAndTheSettingsSection) {
    const TXmlStyles d = DefaultXmlStyles();
    struct Case {
        const TMapStyle* style;
        int color;
    } outlines[] = {{&d.StyleOcTerr, MapRgb(0, 0, 0)},
                    {&d.StyleOcDilanka, MapRgb(255, 0, 0)},
                    {&d.StyleOcRaion, MapRgb(0, 0, 255)},
                    {&d.StyleOcSelhRaion, MapRgb(0, 153, 153)},
                    {&d.StyleOcAgroGroup, MapRgb(54, 166, 42)}};
    // Each of the five outline styles has pattern 0 and border style 1, and they differ in colour.
    for (const Case& c : outlines) {
        EXPECT_EQ(c.style->RegionPattern, 0);
        EXPECT_EQ(c.style->RegionBorderStyle, 1);
        EXPECT_EQ(c.style->RegionBorderColor, c.color);
    }
    EXPECT_EQ(d.StyleOcTerr.RegionBorderWidth, 1);
    EXPECT_EQ(d.StyleNode.SymbolType, SymbolVector);
    EXPECT_EQ(d.StyleNode.SymbolCharacter, 34);
    EXPECT_EQ(d.StyleNode.SymbolVectorSize, 4);
    EXPECT_EQ(d.StyleNode.SymbolVectorColor, MapRgb(255, 0, 0));
    EXPECT_EQ(d.StylePlaceholder.SymbolCharacter, 1);

    TTestProgramDir dir;
    TMapStyle raion = d.StyleOcRaion;
    raion.RegionBorderColor = MapRgb(1, 2, 3);
    // Styles are stored in the XML_STYLE section of zemlyar.ini, one style text per key named
    // after the style.
    IniWriteString(dir.File("zemlyar.ini"), "XML_STYLE", "StyleOcRaion", StyleToText(raion));
    IniWriteString(dir.File("zemlyar.ini"), "XML_STYLE", "StyleNode", "broken,");
    // ReadXmlStyles starts from the built-in styles and replaces only those whose key holds a
    // readable style text.
    const TXmlStyles read = ReadXmlStyles(dir.File("zemlyar.ini"));
    EXPECT_EQ(read.StyleOcRaion, raion);
    EXPECT_EQ(read.StyleNode, d.StyleNode) << "an unreadable value keeps the built-in style";
    EXPECT_EQ(read.StyleOcDilanka, d.StyleOcDilanka) << "a missing key keeps the built-in style";

    // The map laid out in the styles read: the layers and the node marks take them.
    TMap map;
    TMapStyle node = d.StyleNode;
    node.SymbolVectorColor = MapRgb(4, 5, 6);
    TXmlStyles styles = read;
    styles.StyleNode = node;
    // Called with an empty file name and class 2. Each layer takes its style from the set passed
    // in, and the node marks take that set's StyleNode.
    ASSERT_TRUE(PrepareMapForFile(map, QString(), 2, nullptr, styles));
    EXPECT_EQ(map.FindLayer(kLayerOcRaion)->Style, raion);
    EXPECT_EQ(map.NodeStyle, node);
}

TEST(BuildFeatureFromPoints, PointsPolylinesAndRegions) {
    const TMapStyle style = OddStyle();
    TMapPoints pts = {{1, 2}, {3, 4}};
    // A point is built from the first click, and the second click is ignored.
    auto point = BuildFeatureFromPoints(ToolDrawPoint, pts, style);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->Type, TFeatureType::Point);
    EXPECT_EQ(point->Position(), TMapPoint(1, 2));
    EXPECT_EQ(point->Style, style);

    // A region drawn with two clicks: the first point is repeated, the ring is closed.
    TMapPoints two = {{0, 0}, {10, 0}};
    auto triangle = BuildFeatureFromPoints(ToolDrawRegion, two, style);
    ASSERT_TRUE(triangle);
    EXPECT_EQ(triangle->Type, TFeatureType::Region);
    EXPECT_EQ(triangle->Parts[0], (TMapPoints{{0, 0}, {10, 0}, {0, 0}}));

    TMapPoints square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}};
    // The last two clicks are equal, so the repeat is dropped and the ring is then closed with its
    // first node. The caller's list, taken by reference, ends up equal to the ring.
    auto region = BuildFeatureFromPoints(ToolDrawRegion, square, style);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->Parts[0], (TMapPoints{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(square, region->Parts[0]) << "the list itself changes";

    TMapPoints line = {{0, 0}, {5, 5}, {5, 5}};
    auto polyline = BuildFeatureFromPoints(ToolDrawPolyline, line, style);
    ASSERT_TRUE(polyline);
    EXPECT_EQ(polyline->Type, TFeatureType::Line);
    EXPECT_EQ(polyline->Parts[0], (TMapPoints{{0, 0}, {5, 5}})) << "the repeated last click is dropped";

    TMapPoints none;
    EXPECT_FALSE(BuildFeatureFromPoints(ToolDrawPoint, none, style));
    TMapPoints one = {{1, 1}, {1, 1}};
    // Two equal clicks leave one node once the repeat is dropped, which is too few for a line.
    // Tool 52 builds nothing, even from three distinct points.
    EXPECT_FALSE(BuildFeatureFromPoints(ToolDrawPolyline, one, style));
    TMapPoints other = {{1, 1}, {2, 2}, {3, 1}};
    EXPECT_FALSE(BuildFeatureFromPoints(52, other, style));
}

TEST(CloseRing, ComparesAfterRoundingToFourDecimals) {
    struct Case {
        TMapPoints in;
        size_t size;
    } cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}}, 4},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 4},
        {{{3300000.12341, 5500000.5}, {1, 0}, {3300000.12344, 5500000.5}}, 3}, // equal in four decimals
        {{{3300000.1234, 5500000.5}, {1, 0}, {3300000.1235, 5500000.5}}, 4},
        {{{0, 0}, {1, 0}}, 2}, // fewer than three points
    };
    // CloseRing appends the first point unless the last already equals it once both are rounded to
    // four decimals. Rings of fewer than three points are left alone. Example: 3 300 000.12341 and
    // .12344 both round to .1234, so that ring counts as closed and keeps 3 points. .1234 and
    // .1235 differ, so that ring gets a fourth point.
    for (auto& c : cases) {
        CloseRing(c.in);
        EXPECT_EQ(c.in.size(), c.size);
        if (c.size == 4 && c.in.size() == 4) {
            EXPECT_EQ(c.in.back(), c.in.front());
        }
    }
}

TEST(Rounding, RoundTo4AndRoundCoordinate) {
    struct Case {
        double in, out;
    } cases[] = {
        {0.12355, 0.1236},
        {0.12345, 0.1234},
        {-0.12355, -0.1236},
        {5432101.123487, 5432101.1235},
        {5432101.1234499, 5432101.1234},
        {1.00005, 1.0},
        {2.99995, 3.0},
        {0.0, 0.0},
        {5500000.12, 5500000.12},
        {0.000049, 0.0},
        {12345678901.12345, 12345678901.1234},
        {0.00015, 0.0002}, // the fifth decimal is a half: to even
        {0.00025, 0.0002},
        {123456789012345678.0, 123456789012346000.0}, // 15 significant digits
        {1.7976931348623157e308, std::numeric_limits<double>::infinity()},
    };
    // Every half here lands on an even fourth decimal: 0.12345 becomes 0.1234, 0.12355 becomes
    // 0.1236 and 1.00005 becomes 1.0. At most 15 significant digits are kept. 12 345 678 901 has
    // eleven whole digits, so four decimals already make 15.
    for (const Case& c : cases)
        EXPECT_EQ(RoundTo4(c.in), c.out) << c.in;

    TCoordRounding rounding;
    rounding.PointCoordRoundToUse = false;
    rounding.PointCoordRoundTo = 2;
    // The second argument is the number of decimals. -1 takes it from PointCoordRoundTo, but only
    // while PointCoordRoundToUse is on. -2 leaves the value as it is.
    EXPECT_EQ(RoundCoordinate(1.23456, -2), 1.23456);
    EXPECT_EQ(RoundCoordinate(1.23456, -1, rounding), 1.23456) << "setting off";
    rounding.PointCoordRoundToUse = true;
    EXPECT_EQ(RoundCoordinate(1.23456, -1, rounding), 1.23);
    EXPECT_EQ(RoundCoordinate(1.235, 2), 1.24) << "half away from zero on the decimal value";
    EXPECT_EQ(RoundCoordinate(2.5, 0), 2.0) << "whole numbers: halves to even";
    EXPECT_EQ(RoundCoordinate(3.5, 0), 4.0);
}

TEST(Measurements, DistanceAreaAndUnitsRestored) {
    TMap map;
    map.MapUnit = TMapUnit::Kilometre;
    map.AreaUnit = TAreaUnit::Hectare;
    // MapDistance and FeatureArea answer in plane units, 5 for a 3–4 offset and 100 for a 10 × 10
    // square, although the map is set to kilometres and hectares. They leave those unit settings
    // as they were.
    EXPECT_DOUBLE_EQ(MapDistance(map, 3300000, 5500000, 3300003, 5500004), 5.0);
    EXPECT_EQ(map.MapUnit, TMapUnit::Kilometre);
    const TMapFeature square =
        TMapFeature::MakeRegion({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, DefaultMapStyle());
    EXPECT_DOUBLE_EQ(FeatureArea(map, square), 100.0);
    EXPECT_EQ(map.AreaUnit, TAreaUnit::Hectare);
    EXPECT_EQ(FeatureArea(map, TMapFeature::MakeRegion({{0, 0}, {10, 0}, {0, 10}}, DefaultMapStyle())), 0.0)
        << "first ring of fewer than four points";
    // A line has no area, even when its last node meets its first.
    EXPECT_EQ(FeatureArea(map, TMapFeature::MakeLine({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, DefaultMapStyle())),
              0.0);
}

TEST(DrawingTools, NumbersAndFeatureList) {
    for (int t : {5, 7, 13, 29, 40, 47, 49, 53})
        EXPECT_TRUE(IsDrawingTool(t)) << t;
    for (int t : {3, 4, 30, 39, 48, 54, 1000})
        EXPECT_FALSE(IsDrawingTool(t)) << t;

    TMap map;
    TMapLayerInfo info;
    info.Name = "L";
    TMapLayer* l = map.AddLayer(info);
    const TFeatureKey a = l->AddFeature(TMapFeature::MakePoint({0, 0}, DefaultMapStyle()));
    const TFeatureKey b = l->AddFeature(TMapFeature::MakePoint({1, 0}, DefaultMapStyle()));
    TMapXFeaturesList list;
    // The list keeps duplicates, so b alone and then a, b gives three items with a in the middle.
    // Text returns a writable reference that stays empty until it is set.
    list.Add({l, b});
    list.AddAll({{l, a}, {l, b}});
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1).Key, a);
    EXPECT_EQ(list.Text(2), "");
    list.Text(2) = "x";
    EXPECT_EQ(list.Texts(), (QStringList{"", "", "x"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
