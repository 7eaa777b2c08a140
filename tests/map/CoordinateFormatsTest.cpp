/*
 * Tests the coordinate text formats end to end. This covers normalising a line, detecting its
 * layout from the first line, splitting pairs into rings at the -99999 separator, and reading
 * text, GeoJSON and IN4 files with their size and object limits and their exact messages. Export
 * is checked both as clipboard text in several layouts and as GeoJSON, and the GeoJSON is read
 * back to show it survives the round trip. The last test adds imported objects to a map layer:
 * values go into fields, everything is bounds-checked, and one refused object takes back the ones
 * added before it.
 */
#include "map/CoordinateFormats.h"
#include "map/CoordinateImport.h"
#include "mapexchange/ExchangeLayers.h"

#include "common/CodePage.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The coordinates carry more than four decimals, so the round trip below shows that the export
// rounds them to four.
const std::vector<TMapPoints> kTwoRings = {
    {{3300000.12345, 5500000.5}, {3300010, 5500000.5}, {3300010, 5500010.25}, {3300000.12345, 5500000.5}},
    {{3300002, 5500002}, {3300004, 5500002}, {3300003, 5500004}, {3300002, 5500002}}};

// Each line is parsed under a given layout. A decimal comma is allowed when blanks separate the
// fields, and a semicolon works as a comma. Overflow, NaN, inf and over-long numbers are refused.
// Columns after the pair, such as a height or a code, are ignored.
TEST(CoordinateTextLine, LayoutsNormalisationAndRefusedNumbers) {
    const struct {
        const char* line;
        int layout;
        bool ok;
        double x, y;
        const char* name;
    } cases[] = {
        {"1000,5 2000,5", CoordLayoutXSpaceY, true, 1000.5, 2000.5, ""},
        {"  1000.25,2000.75 ", CoordLayoutXY, true, 1000.25, 2000.75, ""},
        {"1000.00;2000.00", CoordLayoutXY, true, 1000, 2000, ""},
        {"1000.00; 2000.00", CoordLayoutXY, true, 1000, 2000, ""},
        {"P1,  3300000.1,5500000.2", CoordLayoutNameXY, true, 3300000.1, 5500000.2, "P1"},
        {"7\t3300000,5\t5500000,25", CoordLayoutNameXSpaceY, true, 3300000.5, 5500000.25, "7"},
        {"-12.5 7", CoordLayoutXSpaceY, true, -12.5, 7, ""},
        // Four blanks become two in the single pass: an empty field, not a coordinate.
        {"1000    2000", CoordLayoutXSpaceY, false, 0, 0, ""},
        {"3300001,5500001", CoordLayoutNameXSpaceY, false, 0, 0, ""},
        {"1e400,5", CoordLayoutXY, false, 0, 0, ""},
        {"NaN,5", CoordLayoutXY, false, 0, 0, ""},
        {"inf,5", CoordLayoutXY, false, 0, 0, ""},
        {"123456789012345678901234567890,5", CoordLayoutXY, false, 0, 0, ""},
        {"5,0.123456789012345678901234567890", CoordLayoutXY, false, 0, 0, ""},
        // Survey files: a height or a point code after the pair is ignored, too few fields fail.
        {"1000,2000,3000", CoordLayoutXY, true, 1000, 2000, ""},
        {"1 1374700.00 5433300.00 210.5", CoordLayoutNameXSpaceY, true, 1374700, 5433300, "1"},
        {"1374700,5 5433300 210.5 K7", CoordLayoutXSpaceY, true, 1374700.5, 5433300, ""},
        {"P1,3300000.1,5500000.2,210.5,межа", CoordLayoutNameXY, true, 3300000.1, 5500000.2, "P1"},
        {"P1 3300000.1", CoordLayoutNameXSpaceY, false, 0, 0, ""},
        {"P1,3300000.1", CoordLayoutNameXY, false, 0, 0, ""},
        {"1000,", CoordLayoutXY, false, 0, 0, ""},
        {"x,y", CoordLayoutXY, false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        TCoordTextPair pair;
        QString error;
        const bool ok = CoordinateTextLine(QString::fromUtf8(c.line), c.layout, &pair, &error);
        ASSERT_EQ(ok, c.ok) << c.line << " " << error.toStdString();
        // A refused line must always carry a reason.
        if (!ok) {
            EXPECT_FALSE(error.isEmpty()) << c.line;
            continue;
        }
        EXPECT_EQ(pair.Point, TMapPoint(c.x, c.y)) << c.line;
        EXPECT_EQ(pair.Name, QString::fromUtf8(c.name)) << c.line;
    }
    // One pass turns each pair of blanks into one, so four blanks become two. Tabs become blanks,
    // the ends are trimmed, and "; " becomes ",".
    EXPECT_EQ(NormaliseCoordinateLine("a    b"), "a  b");
    EXPECT_EQ(NormaliseCoordinateLine("\ta\t\tb ; c"), "a b ,c");
}

TEST(CoordinateTextLine, DetectionOnTheFirstLineOnly) {
    const struct {
        const char* line;
        int layout;
    } cases[] = {{"1 3300000.12 5500000.34", CoordLayoutNameXSpaceY},
                 {"3300000.12 5500000.34", CoordLayoutXSpaceY},
                 {"3300000.12,5500000.34", CoordLayoutXY},
                 {"1,3300000.12,5500000.34", CoordLayoutNameXY},
                 {"1000.00;2000.00", CoordLayoutXY},
                 {"3300000.12", 0}};
    // Four fields separated by blanks, as in "name x y", are detected as name x y. A line with a
    // single number gives layout 0, meaning not detected.
    for (const auto& c : cases)
        EXPECT_EQ(DetectCoordinateLayout(NormaliseCoordinateLine(QString::fromUtf8(c.line))), c.layout)
            << c.line;

    // Layout 4 from the first line; a later "x,y" line is split at blanks and fails.
    std::vector<TCoordTextPair> pairs;
    QString error;
    int used = 0;
    EXPECT_FALSE(ReadCoordinateLines({"", "1 3300000.12 5500000.34", "3300001,5500001"}, CoordLayoutAuto,
                                     TCoordTextSource::File, &pairs, &error, &used));
    EXPECT_TRUE(error.startsWith("Операція: Створення нового об'єкту\rПомилка: Рядок 3: "))
        << error.toStdString();
    EXPECT_TRUE(pairs.empty());
    // A blank line between pairs is skipped, and used reports the layout that was detected.
    ASSERT_TRUE(ReadCoordinateLines({"1 3300000.12 5500000.34", "", "2 3300001 5500001"}, CoordLayoutAuto,
                                    TCoordTextSource::File, &pairs, &error, &used));
    EXPECT_EQ(used, CoordLayoutNameXSpaceY);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].Point, TMapPoint(3300001, 5500001));

    // A height column: the first line is «name x y z», read as layout 4; a later line without the pair
    // fails and is named.
    ASSERT_TRUE(ReadCoordinateLines({"1 1374700.00 5433300.00 210.5", "2 1374710.00 5433300.00 211"},
                                    CoordLayoutAuto, TCoordTextSource::File, &pairs, &error, &used))
        << error.toStdString();
    EXPECT_EQ(used, CoordLayoutNameXSpaceY);
    EXPECT_EQ(pairs[1].Point, TMapPoint(1374710, 5433300));
    // Once "name x y" has been detected from the first line, a later line with only a name and one
    // number fails, and its number is reported.
    EXPECT_FALSE(ReadCoordinateLines({"1 1374700.00 5433300.00 210.5", "2 1374710.00"}, CoordLayoutAuto,
                                     TCoordTextSource::File, &pairs, &error));
    EXPECT_TRUE(error.startsWith("Операція: Створення нового об'єкту\rПомилка: Рядок 2: "))
        << error.toStdString();

    // An undetectable first line gives a different message for a file than for the clipboard.
    EXPECT_FALSE(ReadCoordinateLines({"abc"}, CoordLayoutAuto, TCoordTextSource::File, &pairs, &error));
    EXPECT_EQ(error, "Неможливо визначити формат файлу. Оберіть тип зі списку.");
    EXPECT_FALSE(ReadCoordinateLines({"abc"}, CoordLayoutAuto, TCoordTextSource::Clipboard, &pairs, &error));
    EXPECT_EQ(error, "Неможливо визначити формат буферу. Приклад: 1000.00,1000.00");
}

// A pair with x = -99999 separates rings, and pairs with x = 0 are dropped. A single ring is
// closed by repeating its first point (3 points become 4). Two or more rings are left as given. A
// ring shorter than three points refuses everything, while input made only of dropped pairs
// succeeds with no rings.
TEST(CoordinateRings, SeparatorsSkippedPairsAndClosing) {
    const struct {
        const char* name;
        std::vector<TMapPoint> pairs;
        bool ok;
        std::vector<size_t> sizes;
    } cases[] = {
        {"lone ring closed", {{1, 1}, {2, 1}, {2, 2}}, true, {4}},
        {"already closed", {{1, 1}, {2, 1}, {2, 2}, {1, 1}}, true, {4}},
        {"x = 0 skipped", {{1, 1}, {0, 5}, {2, 1}, {2, 2}}, true, {4}},
        {"two rings, not closed",
         {{1, 1}, {9, 1}, {9, 9}, {-99999, 0}, {3, 3}, {4, 3}, {4, 4}},
         true,
         {3, 3}},
        {"separators at both ends", {{-99999, 0}, {1, 1}, {2, 1}, {2, 2}, {-99999, 0}}, true, {4}},
        {"nothing but skipped pairs", {{0, 1}, {0, 2}}, true, {}},
        {"two nodes", {{1, 1}, {2, 2}}, false, {}},
        {"a short second ring", {{1, 1}, {9, 1}, {9, 9}, {-99999, 0}, {3, 3}}, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<TMapPoints> rings;
        QString error;
        ASSERT_EQ(BuildRingsFromPairs(c.pairs, &rings, &error), c.ok) << c.name;
        std::vector<size_t> sizes;
        for (const auto& r : rings)
            sizes.push_back(r.size());
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
}

// Each test writes its files into its own temporary directory, and Write returns the full path.
class CoordinateFiles : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.path() + '/' + name;
        WriteBytes(path, bytes);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(CoordinateFiles, TextImport) {
    std::vector<TImportedObject> objects;
    QString error;
    // "-99999,0" in the middle makes two rings.
    const QString twoRings = Write("rings.txt", "3300000,5500000\r\n3300100,5500000\r\n3300100,5500100\r\n"
                                                "-99999,0\r\n3300020,5500020\r\n3300040,5500020\r\n"
                                                "3300030,5500040\r\n");
    // The three-point rings are enough for one region with two parts; the second part starts after
    // the separator.
    ASSERT_TRUE(ReadTextCoordinateFile(twoRings, CoordLayoutAuto, &objects, &error)) << error.toStdString();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].Type, TFeatureType::Region);
    ASSERT_EQ(objects[0].Parts.size(), 2u);
    EXPECT_EQ(objects[0].Parts[1].front(), TMapPoint(3300020, 5500020));

    // Names in windows-1251.
    const QString named = Write("named.txt", ToCp1251("Пункт1,3300000,5500000\nПункт2,3300100,5500000\n"
                                                      "Пункт3,3300100,5500100\n"));
    ASSERT_TRUE(ReadTextCoordinateFile(named, CoordLayoutAuto, &objects, &error)) << error.toStdString();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].Parts[0].size(), 4u) << "a lone ring is closed";
    EXPECT_EQ(objects[0].NodeNames, (QStringList{"Пункт1", "Пункт2", "Пункт3"}));

    // A broken fifth line builds nothing and is named.
    const QString broken = Write("broken.txt", "1,1\n2,1\n2,2\n1,2\n1,x\n3,3\n");
    EXPECT_FALSE(ReadTextCoordinateFile(broken, CoordLayoutAuto, &objects, &error));
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(error, "Операція: Створення нового об'єкту\rПомилка: Рядок 5: \"x\" не є числом");

    EXPECT_FALSE(ReadTextCoordinateFile(dir_.path() + "/missing.txt", CoordLayoutAuto, &objects, &error));
    EXPECT_EQ(error, "Помилка відкриття файлу \"" + dir_.path() + "/missing.txt\".");

    // A file of blank lines is not an error; it simply yields no objects.
    ASSERT_TRUE(ReadTextCoordinateFile(Write("empty.txt", "\r\n\r\n"), CoordLayoutAuto, &objects, &error));
    EXPECT_TRUE(objects.empty());
}

TEST_F(CoordinateFiles, GeoJsonImport) {
    std::vector<TImportedObject> objects;
    QString error;
    // "Polygon" only: every pair becomes a point.
    ASSERT_TRUE(
        ReadGeoJsonText(R"({"type":"Polygon","coordinates":[[[1,2],[3,4],[5,6],[1,2]]]})", &objects, &error))
        << error.toStdString();
    // A bare "Polygon" is not taken as a ring: each of its four pairs, including the closing
    // repeat, becomes a point.
    ASSERT_EQ(objects.size(), 4u);
    for (const TImportedObject& o : objects)
        EXPECT_EQ(o.Type, TFeatureType::Point);
    EXPECT_EQ(objects[2].Parts[0][0], TMapPoint(5, 6));

    // Features (properties written before the geometry, as common writers do): one region
    // per feature, its polygons' rings as parts, the property values in file order. Point and
    // line features of a polygon file are skipped and named.
    const QString collection = QStringLiteral(R"({"type":"FeatureCollection","features":[
 {"type":"Feature","properties":{"name":"Ділянка \"А\"","area":12.5,"note":null,"tags":[1,2]},
  "geometry":{"type":"MultiPolygon","coordinates":[[[[0,0],[10,0],[10,10],[0,0]]],[[[20,20],[30,20],[30,30],[20,20]]]]}},
 {"type":"Feature","geometry":{"type":"MultiPolygon","coordinates":[[[[-5.5,1e2],[5,100],[5,110],[-5.5,100]]]]},
  "properties":{"id":"2"}},
 {"type":"Feature","properties":{"id":"3"},"geometry":{"type":"Point","coordinates":[1,1]}},
 {"type":"Feature","properties":{"id":"4"},"geometry":{"type":"LineString","coordinates":[[1,1],[2,2]]}},
 {"type":"Feature","properties":{"id":"5"},"geometry":{"type":"Point","coordinates":[3,3]}}]})");
    QString note;
    // Read from a copy that is gone afterwards: what was read does not depend on the text.
    ASSERT_TRUE(ReadGeoJsonText(QString(collection.constData(), collection.size()), &objects, &error, &note))
        << error.toStdString();
    // Features that are not polygons are counted by type in the note. The embedded quotes of the
    // name are removed, null gives an empty value, and an array is kept as "[1,2]".
    EXPECT_EQ(note, "Пропущено об'єктів, що не є полігонами: 3 (Point: 2, LineString: 1).");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].Type, TFeatureType::Region);
    EXPECT_EQ(objects[0].Parts.size(), 2u);
    EXPECT_EQ(objects[0].Values, (QStringList{"Ділянка А", "12.5", "", "[1,2]"}));
    EXPECT_EQ(objects[1].Parts[0][0], TMapPoint(-5.5, 100));
    EXPECT_EQ(objects[1].Values, QStringList{"2"});

    // Without a "MultiPolygon" the points and lines of features are points, nothing skipped.
    ASSERT_TRUE(ReadGeoJsonText(R"({"type":"FeatureCollection","features":[
 {"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[1,1]}},
 {"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[2,2],[3,3]]}}]})",
                                &objects, &error, &note));
    // Without any MultiPolygon, one Point and two LineString nodes make three points, and the note
    // stays empty.
    EXPECT_EQ(objects.size(), 3u);
    EXPECT_TRUE(note.isEmpty());

    // What the export writes comes back as the same rings, without field values.
    ASSERT_TRUE(ReadGeoJsonText(QString::fromUtf8(CoordinatesGeoJson(kTwoRings)), &objects, &error, &note));
    EXPECT_TRUE(note.isEmpty());
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(objects[0].Parts.size(), 2u);
    for (size_t r = 0; r < 2; ++r)
        for (size_t n = 0; n < kTwoRings[r].size(); ++n)
            EXPECT_EQ(objects[0].Parts[r][n],
                      TMapPoint(RoundTo4(kTwoRings[r][n].x), RoundTo4(kTwoRings[r][n].y)));
    EXPECT_TRUE(objects[0].Values.isEmpty());

    // A file beyond the size the reader takes is refused before it is read (a sparse file here).
    const QString huge = Write("huge.geojson", "{}");
    // The file is only resized to one byte over the limit, so the refusal must come from the size
    // check and not from reading the file.
    ASSERT_TRUE(QFile::resize(huge, kGeoJsonMaxBytes + 1));
    EXPECT_FALSE(ReadGeoJsonFile(huge, &objects, &error));
    EXPECT_EQ(error, "Помилка відкриття файлу \"" + huge + "\".\rФайл GeoJSON завеликий: найбільше 64 МБ.");
    // A text coordinate file has the same bound.
    const QString hugeText = Write("huge.txt", "1,2\n");
    ASSERT_TRUE(QFile::resize(hugeText, kGeoJsonMaxBytes + 1));
    EXPECT_FALSE(ReadTextCoordinateFile(hugeText, CoordLayoutAuto, &objects, &error));
    EXPECT_EQ(error,
              "Помилка відкриття файлу \"" + hugeText + "\".\rФайл координат завеликий: найбільше 64 МБ.");
    // More objects than the bound: refused, whatever their kind.
    for (const char* head :
         {"{\"type\":\"MultiPoint\",\"coordinates\":[", "{\"type\":\"MultiPolygon\",\"features\":["}) {
        const bool polygons = QByteArray(head).contains("MultiPolygon");
        const QByteArray one = polygons ? "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Polygon\","
                                          "\"coordinates\":[[[0,0],[1,0],[1,1]]]}}"
                                        : "[1,2]";
        QByteArray many = head;
        // The loop runs from 0 to kGeoJsonMaxObjects inclusive, giving one object more than the
        // limit, for both points and polygon features.
        for (int i = 0; i <= kGeoJsonMaxObjects; ++i)
            many += (i ? "," : "") + one;
        many += "]}";
        EXPECT_FALSE(ReadGeoJsonFile(Write("many.geojson", many), &objects, &error)) << head;
        EXPECT_EQ(error, QString("У файлі GeoJSON понад %1 об'єктів.").arg(kGeoJsonMaxObjects));
        EXPECT_TRUE(objects.empty());
    }

    // Members in any order: the feature's type after its geometry and properties, a second "coordinates"
    // or "properties" ignored, an array holding an object is no ring.
    ASSERT_TRUE(ReadGeoJsonText(R"({"features":[{"geometry":{"coordinates":[[[0,0],[2,0],[2,2]]],
 "type":"MultiPolygon","coordinates":[[[9,9],[9,9],[9,9]]]},"properties":{"a":{"b":[1,"c"]},"d":true},
 "properties":{"e":1},"type":"Feature"},
 {"type":"Polygon","coordinates":[[[0,0],{"x":1},[2,2]],[[5,5],[6,5],[6,6]]]}]})",
                                &objects, &error, &note))
        << error.toStdString();
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_EQ(objects[0].Parts.size(), 1u);
    EXPECT_EQ(objects[0].Parts[0][1], TMapPoint(2, 0));
    EXPECT_EQ(objects[0].Values, (QStringList{"{b:[1,c]}", "true"}));
    ASSERT_EQ(objects[1].Parts.size(), 1u);
    EXPECT_EQ(objects[1].Parts[0][0], TMapPoint(5, 5));

    // Refusals: nothing is built and the line is named.
    const struct {
        const char* text;
        const char* start;
    } bad[] = {
        {"{\"type\":\"MultiPolygon\",\n\"coordinates\":[[[[1e400,0],[1,0],[1,1],[1e400,0]]]]}",
         "Операція: Створення нового об'єкту\rПомилка: Рядок 2: \"1e400\""},
        {"{\"type\":\"MultiPoint\",\"coordinates\":[[1,2],\n[123456789012345678901234567890,3]]}",
         "Операція: Створення нового об'єкту\rПомилка: Рядок 2:"},
        {"{\"type\":\"MultiPolygon\",\"coordinates\":[[[[NaN,0],[1,0],[1,1]]]]}",
         "Помилка відкриття файлу \"\".\rРядок 1:"},
        {"{\"type\":\"MultiPolygon\",\n\"coordinates\":[[[[0,0],[1,0],[1,1],[0,0]]]]",
         "Помилка відкриття файлу \"\".\rРядок 2:"},
        {"{\"type\":\"MultiPolygon\",\"coordinates\":[[[[0,0],[1,0],[0,0]]],\n[[[5,5],[6,5]]]]}",
         "Операція: Створення нового об'єкту\rПомилка: Рядок 2: контур"},
    };
    // Lines are counted by newlines in the text. Malformed JSON, such as NaN or a missing closing
    // brace, gives the opening-error form with an empty file name, and a ring that is too short is
    // reported as a contour error.
    for (const auto& b : bad) {
        EXPECT_FALSE(ReadGeoJsonText(QString::fromUtf8(b.text), &objects, &error)) << b.text;
        EXPECT_TRUE(objects.empty());
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(b.start))) << error.toStdString();
    }
}

TEST_F(CoordinateFiles, In4Import) {
    // BL holds the block's header values and SR starts a plot with its nodes. The NB section is
    // skipped, and so is CL with the nodes after it, while the second SR is read again.
    const QByteArray in4 = ToCp1251(QStringLiteral(
        "# the plot of a block\r\n"
        "BL,DS=\"1234567890\",SD=\"01\",BC=\"001\"\r\n"
        "SR,SC=\"0120034\",AD=\"м. Київ, вул. Хрещатик, 1\",NM=\"Ділянка \\\"Північна\\\"\",AS=\"0.5\","
        "TD=\"a,b,c\"\r\n"
        "N=\"1\",NP=1,X=5500000.10,Y=3300000.20\r\n"
        "N=\"2\",NP=2,X=5500000.10,Y=3300100.20\r\n"
        "N=\"3\",NP=3,X=5500100.10,Y=3300100.20\r\n"
        "NB,NM=\"Сусід\"\r\n"
        "N=\"9\",X=1,Y=2\r\n"
        "CL,SC=\"0120035\"\r\n"
        "SR,SC=\"0120036\"\r\n"
        "N=\"1\",X=5500000,Y=3300000\r\n"));
    std::vector<TImportedObject> objects;
    QString error, caption;
    ASSERT_TRUE(ReadIn4Text(FromCp1251(in4), &objects, &error, &caption)) << error.toStdString();
    ASSERT_EQ(objects.size(), 2u) << "neighbour and parcel sections are not imported";
    const TImportedObject& plot = objects[0];
    auto value = [](const TImportedObject& o, const QString& field) {
        for (const auto& v : o.NamedValues)
            if (v.first == field) return v.second;
        return QStringLiteral("<none>");
    };
    // PARAM1 joins DS, SD and SC: "1234567890" + "01" + "0120034". Escaped quotes in NM are
    // unescaped.
    EXPECT_EQ(value(plot, "PARAM1"), "1234567890010120034");
    EXPECT_EQ(value(plot, "PARAM2"), "м. Київ, вул. Хрещатик, 1");
    EXPECT_EQ(value(plot, "PARAM3"), "Ділянка \"Північна\"");
    EXPECT_EQ(value(plot, "PARAM4"), "0.5");
    EXPECT_EQ(value(plot, "TD"), "c");
    ASSERT_EQ(plot.Parts.size(), 1u);
    // X is the northing: the node is the map point (Y, X); the ring is closed.
    EXPECT_EQ(
        plot.Parts[0],
        (TMapPoints{
            {3300000.2, 5500000.1}, {3300100.2, 5500000.1}, {3300100.2, 5500100.1}, {3300000.2, 5500000.1}}));
    // One node: a region of three identical points.
    EXPECT_EQ(objects[1].Parts[0].size(), 3u);
    // A plot with a single node still becomes a region of three identical points.
    EXPECT_EQ(objects[1].Parts[0][2], TMapPoint(3300000, 5500000));

    // A node whose X or Y does not convert is skipped and counted; the rest of the plot stays.
    const struct {
        const char* text;
        size_t nodes; // of the ring built, closed
        const char* note;
    } skipped[] = {
        {"SR,SC=\"1\"\nN=1,X=1,Y=2\nN=2,X=1,Y=3\nN=3,X=2,Y=3\nN=4,X=abc,Y=3\n", 4,
         "Пропущено вузлів, координати яких не прочитано: 1 (рядки 5)."},
        {"SR,SC=\"1\"\nN=1,X=1e400,Y=2\nN=2,Y=2\nN=3,X=1,Y=2\nN=4,X=2,Y=2\nN=5,X=2,Y=3\n", 4,
         "Пропущено вузлів, координати яких не прочитано: 2 (рядки 2, 3)."},
        {"SR,SC=\"1\"\nN=1,X=1,Y=2\nN=2,X=2,Y=2\nN=3,X=2,Y=3\n", 4, ""},
    };
    for (const auto& c : skipped) {
        // The note is overwritten even when nothing was skipped, so a stale text becomes empty.
        QString note = "stale";
        ASSERT_TRUE(ReadIn4Text(QString::fromUtf8(c.text), &objects, &error, &caption, &note)) << c.text;
        ASSERT_EQ(objects.size(), 1u) << c.text;
        EXPECT_EQ(objects[0].Parts[0].size(), c.nodes) << c.text;
        EXPECT_EQ(note, QString::fromUtf8(c.note));
    }
    // A plot whose every node is unreadable builds nothing and says so.
    QString note;
    // When every node is unreadable the read still succeeds, but it builds nothing and the note
    // explains why.
    ASSERT_TRUE(ReadIn4Text("SR,SC=\"1\"\nN=1,X=abc,Y=2\n", &objects, &error, &caption, &note));
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(note, "Пропущено вузлів, координати яких не прочитано: 1 (рядки 2).");

    EXPECT_FALSE(ReadIn4Text("SR,SC=\"1\",AD=\"unclosed\nN=1,X=1,Y=2\n", &objects, &error, &caption));
    EXPECT_TRUE(objects.empty());
    EXPECT_TRUE(error.startsWith("Операция: Построение объекта.\rРядок 1: значення \"AD\""))
        << error.toStdString();
    EXPECT_EQ(caption, "Ошибка");
    EXPECT_FALSE(ReadIn4File(dir_.path() + "/none.in4", &objects, &error, &caption));
    EXPECT_EQ(error, "Помилка доступу до файлу: \"" + dir_.path() + "/none.in4\"");
}

TEST(CoordinateExport, EveryLayoutOfATwoPartObject) {
    // The two parts are not closed rings, and 10.12346 shows the rounding to 10.1235.
    const std::vector<TMapPoints> parts = {{{10.12346, 20}, {11, 21.5}}, {{30, 40}, {31, 41}}};
    const struct {
        TCoordExport layout;
        const char* text;
    } cases[] = {
        {TCoordExport::XSemicolonY, "10.1235; 20\r\n11; 21.5\r\n30; 40\r\n31; 41"},
        {TCoordExport::NumberXY, "1,10.1235,20\r\n2,11,21.5\r\n3,30,40\r\n4,31,41"},
        {TCoordExport::YSemicolonX, "20; 10.1235\r\n21.5; 11\r\n40; 30\r\n41; 31"},
        {TCoordExport::ZNumberYX, "z1 20 10.1235 0\r\nz2 21.5 11 0\r\nz3 40 30 0\r\nz4 41 31 0"},
        {TCoordExport::PartsNumberXY, "1,10.1235,20\r\n2,11,21.5\r\nnextpart\r\n1,30,40\r\n2,31,41"},
    };
    // Lines are joined with CRLF and there is no newline at the end. ZNumberYX swaps the
    // coordinates and appends 0. PartsNumberXY restarts the numbering in each part and puts
    // "nextpart" between parts.
    for (const auto& c : cases)
        EXPECT_EQ(CoordinatesClipboardText(parts, c.layout), QString::fromUtf8(c.text))
            << static_cast<int>(c.layout);
    // The GeoJSON writes the parts as given, without closing them, and tags the coordinate system
    // in its properties.
    EXPECT_EQ(CoordinatesGeoJson(parts),
              QByteArray(
                  "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[10.1235,20],[11,21.5]],[[30,40],[31,41]]]],"
                  "\"properties\":{\"coordSys\":\"SC63\"}}"));

    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(WriteCoordinatesGeoJson(dir.path() + "/a.json", parts, &error));
    EXPECT_EQ(ReadBytes(dir.path() + "/a.json"), CoordinatesGeoJson(parts));
    // A directory that does not exist fails with the file-access message.
    EXPECT_FALSE(WriteCoordinatesGeoJson(dir.path() + "/no/such/a.json", parts, &error));
    EXPECT_EQ(error, "Помилка доступу до файлу: \"" + dir.path() + "/no/such/a.json\"");
}

TEST(CoordinateImport, FieldsBoundsAndAllOrNothing) {
    TMap map;
    ASSERT_TRUE(PrepareMapForFile(map, QString(), 4));
    TMapLayer* temp = map.FindLayer(kLayerTemporary);
    ASSERT_NE(temp, nullptr);
    const TMapPoint centre = map.NumericCoordSys.Bounds.Normalised().Centre();
    const TMapPoints ring = {centre, {centre.x + 10, centre.y}, {centre.x + 10, centre.y + 10}, centre};

    TImportedObject a;
    a.Parts = {ring};
    // Plain values fill PARAM1, PARAM2 and so on in order. The 300-character value is cut to the
    // field width of 250. Named values go to fields of that name, and "DS", which is not a field,
    // is dropped.
    a.Values = {"one", "two", QString(300, 'x')};
    a.NamedValues = {{"PARAM5", "five"}, {"DS", "not a field"}};
    TImportedObject many = a;
    many.Values.clear();
    for (int i = 0; i < 13; ++i)
        many.Values << QString::number(i + 1);
    std::vector<TFeatureKey> added;
    QString error;
    // All added features end up selected, in the order they were added.
    ASSERT_TRUE(AddImportedObjects(map, *temp, {a, many}, DefaultMapStyle(), true, &added, &error))
        << error.toStdString();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(temp->Selection(), added);
    const TMapDataset& data = temp->Dataset();
    EXPECT_EQ(data.Text(added[0], "PARAM1"), "one");
    EXPECT_EQ(data.Text(added[0], "PARAM3").size(), 250) << "cut to the field width";
    EXPECT_EQ(data.Text(added[0], "PARAM5"), "five");
    // With 13 values, more than there are fields, only the first value is stored.
    EXPECT_EQ(data.Text(added[1], "PARAM1"), "1") << "more values than fields: only the first";
    EXPECT_EQ(data.Text(added[1], "PARAM2"), "");

    // A survey file of unnamed «x y z» lines is detected as «name x y» and would give (y, z): the
    // first pair falls outside the bounds of a map around the plot, and nothing is added. The same
    // file with point names is read as it is meant.
    TMap plotMap;
    ASSERT_TRUE(PrepareMapForFile(plotMap, QString(), 4));
    plotMap.NumericCoordSys =
        TMapCoordSys::NonEarth(TMapRect(3250000, 5450000, 3350000, 5550000), TMapUnit::Metre);
    TMapLayer* plotTemp = plotMap.FindLayer(kLayerTemporary);
    ASSERT_NE(plotTemp, nullptr);
    QTemporaryDir dir;
    const struct {
        const char* text;
        bool added;
    } survey[] = {
        {"3300000.00 5500000.00 210.5\n3300050.00 5500000.00 211.0\n3300050.00 5500050.00 212.5\n", false},
        {"1 3300000.00 5500000.00 210.5\n2 3300050.00 5500000.00 211.0\n3 3300050.00 5500050.00 212.5\n",
         true},
    };
    for (const auto& c : survey) {
        const QString path = dir.path() + "/survey.txt";
        WriteBytes(path, c.text);
        std::vector<TImportedObject> objects;
        ASSERT_TRUE(ReadTextCoordinateFile(path, CoordLayoutAuto, &objects, &error)) << error.toStdString();
        EXPECT_EQ(AddImportedObjects(plotMap, *plotTemp, objects, DefaultMapStyle(), true, &added, &error),
                  c.added)
            << c.text;
        if (!c.added) {
            EXPECT_EQ(error, kCoordMsgOutOfBounds);
        }
        if (c.added) {
            EXPECT_EQ(plotTemp->Feature(added[0]).Parts[0][1], TMapPoint(3300050, 5500000));
        }
    }
    // Only the object from the named file was added to this layer.
    EXPECT_EQ(plotTemp->FeatureCount(), 1);

    // The first point outside the bounds refuses everything.
    TImportedObject outside;
    // Any point outside the bounds refuses the whole call with the out-of-bounds message.
    outside.Parts = {{{-1e9, 0}, {0, 1}, {1, 1}}};
    EXPECT_FALSE(AddImportedObjects(map, *temp, {outside}, DefaultMapStyle(), true, &added, &error));
    EXPECT_EQ(error, kCoordMsgOutOfBounds);
    // A refused object takes the ones before it back.
    TImportedObject broken;
    // A ring of two identical points cannot be added. The object a added before it is taken back,
    // so the layer keeps its earlier two features.
    broken.Parts = {{centre, centre}};
    EXPECT_FALSE(AddImportedObjects(map, *temp, {a, broken}, DefaultMapStyle(), false, &added, &error));
    EXPECT_TRUE(error.startsWith("Операція: Створення нового об'єкту\rПомилка: ")) << error.toStdString();
    EXPECT_EQ(temp->FeatureCount(), 2);
}

} // namespace
