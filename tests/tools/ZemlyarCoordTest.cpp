// zemlyar-coord, the program beside the main one, run as a user runs it.
#include "common/CodePage.h"
#include "map/CoordTransform.h"
#include "map/CoordinateFormats.h"
#include "map/ProjReference.h"
#include "mapexchange/ExchangeLayers.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace {

// The path is fixed at build time by ZEMLYAR_PROGRAM_DIR, so every test runs the built program
// itself.
const QString kTool = QStringLiteral(ZEMLYAR_PROGRAM_DIR "/zemlyar-coord");

// Status stays -1 when the program did not finish in time or did not exit normally. Out stays raw
// bytes so that CRLF line ends and exact output can be compared.
struct TRun {
    int Status = -1;
    QByteArray Out;
    QString Err;
};

TRun RunTool(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(kTool, args);
    if (!input.isEmpty()) p.write(input);
    // The write channel is always closed, even with no input, so a run that reads "-" sees end of
    // input instead of waiting for more.
    p.closeWriteChannel();
    TRun r;
    if (!p.waitForFinished(60000)) return r;
    r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = p.readAllStandardOutput();
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Converts 28 named points (four in each of zones 1 to 7) through the tool twice, first without
// --profile and then with a saved profile of the user's own. Each result is compared with
// ProjReference under the same parameters.
TEST(ZemlyarCoord, ToWgs84AgreesWithProjInEveryZone) {
    QTemporaryDir dir;
    const QString profiles = dir.path() + "/googleprofile.dat";
    TSk63ProfileState st;
    st.Texts = DefaultSk63ProfileTexts();
    // Writes the default profile texts to a fresh file before the user's profile is added to it,
    // so both runs read one profiles file.
    ReloadProfiles(profiles, st);
    // A profile of the user's own with a scale difference as well.
    TSk63ProfileTexts mine = DefaultSk63ProfileTexts();
    // These two values must equal those set in the second entry of runs below, or the tool and the
    // reference would convert with different parameters.
    mine.DX = "23.57";
    mine.MS = "0.0000021";
    ASSERT_TRUE(WriteSk63Profile(profiles, "Мій профіль", mine));

    const struct {
        double dy, northing;
    } offsets[] = {{0, 5500000}, {100000.25, 5300000.5}, {-150000, 5000000}, {200000, 5800000}};
    QByteArray text;
    // Indexed by zone number 1 to 7; slot 0 stays empty.
    std::vector<TGeoPoint> plane[8];
    int n = 0;
    for (int zone = 1; zone <= 7; ++zone)
        for (const auto& o : offsets) {
            // The zone number becomes the millions digit of the easting: zone * 1000000 + 300000 +
            // dy, so zone 7 with dy -150000 gives 7150000.
            const double easting = zone * 1000000.0 + 300000.0 + o.dy;
            // Points are stored northing first, in the order ProjReference is given them below.
            plane[zone].push_back({o.northing, easting});
            // name, Y (easting with the zone), X (northing), as the text import reads them
            text += QStringLiteral("т%1 %2 %3\r\n")
                        .arg(++n)
                        .arg(easting, 0, 'f', 2)
                        .arg(o.northing, 0, 'f', 2)
                        .toUtf8();
        }
    const QString input = dir.path() + "/points.txt";
    // The input file is written in CP1251, while the output is read back as UTF-8 below. So the
    // Cyrillic names test both the decoding of the input and the encoding of the output.
    WriteBytes(input, ToCp1251(QString::fromUtf8(text)));

    const struct {
        const char* profile;
        TSk63Params params;
    } runs[] = {{"", TSk63Params{}}, {"Мій профіль", [] {
                                          TSk63Params p;
                                          p.DX = 23.57;
                                          p.MS = 0.0000021;
                                          return p;
                                      }()}};
    for (const auto& run : runs) {
        QStringList args{"--to-wgs84", "--profiles", profiles, input};
        // The empty name adds no --profile option, so that run is compared with
        // default-constructed params.
        if (*run.profile) args << "--profile" << QString::fromUtf8(run.profile);
        const TRun r = RunTool(args);
        ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
        const QStringList lines = QString::fromUtf8(r.Out).split('\n', Qt::SkipEmptyParts);
        // 7 zones × 4 offsets = 28 output lines, one for each input point, in input order.
        ASSERT_EQ(lines.size(), 28);
        int line = 0;
        for (int zone = 1; zone <= 7; ++zone) {
            TSk63Params p = run.params;
            // The reference gets the zone explicitly, since the plane points alone carry it only
            // in the easting's prefix.
            p.Zone = zone;
            std::vector<TGeoPoint> ref;
            QString error;
            ASSERT_TRUE(ProjReference(plane[zone], p, &ref, &error)) << error.toStdString();
            for (size_t i = 0; i < ref.size(); ++i, ++line) {
                const QStringList f = lines[line].split('\t');
                ASSERT_EQ(f.size(), 3) << lines[line].toStdString();
                // The running line index ties each output line to its input name т1 to т28. Any
                // reordering or dropped point fails here.
                EXPECT_EQ(f[0], QString("т%1").arg(line + 1));
                // Only the latitude's decimal count is checked: exactly nine digits after the
                // point.
                EXPECT_EQ(f[1].section('.', 1).size(), 9) << "nine decimals";
                const TGeoPoint ours{f[1].toDouble(), f[2].toDouble()};
                // The tool and the reference must agree to within 0.01 as measured by Metres, in
                // every zone and for both profiles.
                EXPECT_LT(Metres(ours, ref[i]), 0.01)
                    << run.profile << " zone " << zone << " " << lines[line].toStdString();
            }
        }
    }

    // --zone overrides the prefix; standard input as "-"; the saved profile in force.
    const TRun z = RunTool({"--to-wgs84", "--zone", "5", "--profiles", profiles, "-"}, "5300000,5500000\n");
    ASSERT_EQ(z.Status, 0) << z.Err.toStdString();
    // The expected line comes from the library's own conversion with default params. With no name
    // in the input there are only two tab-separated fields.
    const TGeoPoint g = Sk63ToWgs84(5300000, 5500000, TSk63Params{});
    EXPECT_EQ(z.Out,
              QStringLiteral("%1\t%2\n").arg(g.Latitude, 0, 'f', 9).arg(g.Longitude, 0, 'f', 9).toUtf8());
}

TEST(ZemlyarCoord, FormatsAndFailures) {
    QTemporaryDir dir;
    const QString text = dir.path() + "/a.txt";
    // The "-99999,0" line splits the text into two parts of three points each. They come back as
    // one object with two parts.
    WriteBytes(text, "3300000,5500000\n3300010,5500000\n3300010,5500010\n-99999,0\n3300002,5500002\n"
                     "3300004,5500002\n3300003,5500004\n");
    const QString json = dir.path() + "/a.json";
    TRun r = RunTool({"--to", "json", "-o", json, text});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    std::vector<TImportedObject> objects;
    QString error;
    ASSERT_TRUE(ReadGeoJsonFile(json, &objects, &error)) << error.toStdString();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].Parts.size(), 2u);
    r = RunTool({"--to", "parts", json});
    ASSERT_EQ(r.Status, 0);
    // In "parts" output each part is numbered from 1, the parts are separated by "nextpart", and
    // lines end in CRLF. No closing point is added.
    EXPECT_EQ(r.Out, "1,3300000,5500000\r\n2,3300010,5500000\r\n3,3300010,5500010\r\nnextpart\r\n"
                     "1,3300002,5500002\r\n2,3300004,5500002\r\n3,3300003,5500004\r\n");

    // IN4 plot to "№,X,Y"; exchange-file points to WGS-84 with their names.
    const QString in4 = dir.path() + "/a.in4";
    // The IN4 nodes give X as 5500000 and Y as 5300000. The expected output below puts the IN4 Y
    // value first and then X.
    WriteBytes(in4, "BL,DS=\"1\"\nSR,SC=\"0010001\"\nN=1,X=5500000,Y=5300000\nN=2,X=5500010,Y=5300000\n"
                    "N=3,X=5500010,Y=5300010\n");
    r = RunTool({"--to", "nxy", in4});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    // A fourth point equal to the first closes the three-node ring.
    EXPECT_EQ(r.Out, "1,5300000,5500000\r\n2,5300000,5500010\r\n3,5300010,5500010\r\n4,5300000,5500000\r\n");
    const QString xml = dir.path() + "/a.xml";
    WriteBytes(xml, "<UkrainianCadastralExchangeFile><InfoPart><MetricInfo><PointInfo>"
                    "<Point><UIDP>17</UIDP><PN>1</PN><X>5500000.00</X><Y>5300000.00</Y></Point>"
                    "</PointInfo></MetricInfo></InfoPart></UkrainianCadastralExchangeFile>");
    // The profiles file named here does not exist, yet the run succeeds; the final check confirms
    // it is never created.
    r = RunTool({"--to-wgs84", "--profiles", dir.path() + "/none.dat", xml});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    // The point's UIDP 17 becomes the name column, followed by the latitude.
    EXPECT_TRUE(r.Out.startsWith("17\t49.")) << r.Out.toStdString();

    // A pipe nobody writes to, which an open would wait on for ever.
    const QString pipe = dir.path() + "/pipe.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A shared tail of the device and pipe messages, starting with the closing quote and newline
    // that follow the path.
    const QString notAFile = "\".\nЦе не файл, а пристрій або канал: координати читаються з файлу.";
    const struct {
        QStringList args;
        QByteArray input;
        int status;
        QString err;
    } failures[] = {
        {{"-"}, "1,1\n2,2\n1e400,3\n", 1, "Операція: Створення нового об'єкту\nПомилка: Рядок 3:"},
        {{"-"}, "abc\n", 1, "Неможливо визначити формат файлу. Оберіть тип зі списку."},
        {{"--to-wgs84", "-"}, "300000,5500000\n", 1, "Координата Y 300000 не має номера зони"},
        {{"--to-wgs84", "--profiles", text, "--profile", "Немає", "-"},
         "5300000,5500000\n",
         1,
         "Профіль \"Немає\""},
        {{dir.path() + "/missing.txt"}, {}, 2, "Помилка відкриття файлу \""},
        {{dir.path() + "/missing.in4"}, {}, 2, "Помилка доступу до файлу: \""},
        {{"-o", dir.path() + "/no/dir/out.txt", text}, {}, 2, "Помилка доступу до файлу: \""},
        {{"--zone", "9", text}, {}, 2, "Номер зони"},
        // A device or a pipe is no file of coordinates: refused at once, never read without end.
        {{"/dev/zero"}, {}, 2, "Помилка відкриття файлу \"/dev/zero" + notAFile},
        {{"--from", "json", "/dev/zero"}, {}, 2, "Помилка відкриття файлу \"/dev/zero" + notAFile},
        {{"--from", "in4", pipe}, {}, 2, "Помилка відкриття файлу \"" + pipe + notAFile},
        {{"--from", "xml", pipe}, {}, 2, "Помилка відкриття файлу \"" + pipe + notAFile},
    };
    // Content faults end with 1: an overflowing number (1e400) on row 3, an unknown format, a Y of
    // 300000 with no zone digit, or a profile absent from the file given as --profiles. Files that
    // cannot be opened or written, and --zone 9, end with 2.
    for (const auto& f : failures) {
        const TRun fr = RunTool(f.args, f.input);
        EXPECT_EQ(fr.Status, f.status) << f.args.join(' ').toStdString() << " " << fr.Err.toStdString();
        // Only the start of each message is fixed, so details such as the row's text or the path
        // may follow.
        EXPECT_TRUE(fr.Err.startsWith(f.err)) << fr.Err.toStdString();
        // Every failure leaves standard output empty, so no partial result is ever printed.
        EXPECT_TRUE(fr.Out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/none.dat")) << "the tool only reads the profiles";
}

TEST(ZemlyarCoord, SurveyFilesSkippedNodesAndNamesWithControlCharacters) {
    QTemporaryDir dir;
    // Writes the bytes under the given name in the temporary folder and returns the full path, so
    // a case can be declared inline.
    auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.path() + '/' + name;
        WriteBytes(path, bytes);
        return path;
    };
    // A height column is ignored.
    TRun r = RunTool({"--to", "xy", "-"}, "1 1374700.00 5433300.00 210.5\n2 1374710.00 5433300.00 211\n"
                                          "3 1374710.00 5433310.00 212\n");
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    // Only the first two numbers of each survey row are used, printed as "X; Y" without decimals
    // when whole. The first point is repeated to close the ring.
    EXPECT_EQ(r.Out, "1374700; 5433300\r\n1374710; 5433300\r\n1374710; 5433310\r\n1374700; 5433300\r\n");

    // What a reader skipped is said on the standard error stream; the rest is written.
    const struct {
        // Used only to label failures of each case.
        const char* title;
        QString input;
        const char* out;
        const char* err;
    } notes[] = {
        {"IN4 node without a readable X",
         file("a.in4", "SR,SC=\"0010001\"\nN=1,X=5500000,Y=5300000\nN=2,X=55OOO10,Y=5300000\n"
                       "N=3,X=5500010,Y=5300010\nN=4,X=5500000,Y=5300010\n"),
         "5300000; 5500000\r\n5300010; 5500010\r\n5300010; 5500000\r\n5300000; 5500000\r\n",
         "Пропущено вузлів, координати яких не прочитано: 1 (рядки 3).\n"},
        {"a point in a polygon file", file("b.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{},"geometry":{"type":"MultiPolygon","coordinates":[[[[1,1],[2,1],[2,2],[1,1]]]]}},
{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[5,5]}}]})"),
         "1; 1\r\n2; 1\r\n2; 2\r\n1; 1\r\n", "Пропущено об'єктів, що не є полігонами: 1 (Point: 1).\n"},
    };
    // Each case must still succeed with status 0, writing what was read.
    for (const auto& n : notes) {
        r = RunTool({"--to", "xy", n.input});
        EXPECT_EQ(r.Status, 0) << n.title << " " << r.Err.toStdString();
        EXPECT_EQ(r.Out, QByteArray(n.out)) << n.title;
        // The error stream must hold exactly the one note and nothing more.
        EXPECT_EQ(r.Err, QString::fromUtf8(n.err)) << n.title;
    }

    // Control characters of names come out escaped: the GeoJSON written is valid JSON and keeps them.
    QString name;
    // Collects all 31 characters from 1 to 0x1F, then a quote, a backslash, a slash and plain
    // text.
    for (char16_t c = 1; c < 0x20; ++c)
        name += QChar(c);
    name += QStringLiteral("\"\\/кінець");
    // The quote is backslash-escaped for the IN4 field, and LF and CR are dropped because they
    // would split the line. The second SR block gives a second feature.
    QString in4 =
        QStringLiteral("SR,SC=\"0010001\",NM=\"%1\"\nN=1,X=5500000,Y=5300000\nN=2,X=5500010,Y=5300000\n"
                       "N=3,X=5500010,Y=5300010\nSR,SC=\"0010002\",NM=\"b\"\nN=1,X=5500000,Y=5300000\n")
            .arg(QString(name).replace("\"", "\\\"").remove('\n').remove('\r'));
    r = RunTool({"--to", "json", file("c.in4", in4.toUtf8())});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    // JSON allows no raw control character inside a string (Qt's reader would let them pass).
    EXPECT_TRUE(std::none_of(r.Out.begin(), r.Out.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20;
    })) << r.Out.toStdString();
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(r.Out, &parse);
    ASSERT_EQ(parse.error, QJsonParseError::NoError)
        << parse.errorString().toStdString() << " " << r.Out.toStdString();
    const QJsonArray features = doc.object().value("features").toArray();
    ASSERT_EQ(features.size(), 2);
    // The 29 control characters left after removing LF and CR, plus the quote, backslash and
    // slash, must survive escaping unchanged in PARAM3.
    EXPECT_EQ(features[0].toObject().value("properties").toObject().value("PARAM3").toString(),
              QString(name).remove('\n').remove('\r'));
}

} // namespace

// --plan draws without a display: each format is written; a broken file, a wrong format or a scale too small
// for the sheet is refused with a non-zero status and leaves no file.
TEST(ZemlyarCoord, PlanWritesEachFormatOrRefusesWithoutAFile) {
    QTemporaryDir dir;
    const QString hole = TestDataPath("exchange/parcel-with-hole-cp1251.xml");
    const struct {
        const char* ext;
        QByteArray head;
    } formats[] = {{"svg", "<?xml"}, {"pdf", "%PDF-"}, {"png", "\x89PNG"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.ext);
        const QString out = dir.path() + "/plan." + f.ext;
        // The output format is chosen from the extension of --out and is checked by the bytes the
        // written file begins with.
        const TRun r = RunTool({"--plan", hole, "--out", out});
        EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
        EXPECT_TRUE(ReadBytes(out).startsWith(f.head));
        // Without --scale the tool reports a scale of 1:5000 on standard output.
        EXPECT_TRUE(QString::fromUtf8(r.Out).contains("1:5000")) << r.Out.toStdString();
    }
    const TRun scaled = RunTool({"--plan", hole, "--out", dir.path() + "/scaled.svg", "--scale", "10000"});
    EXPECT_EQ(scaled.Status, 0) << scaled.Err.toStdString();
    // A given scale is drawn into the plan itself, found in the SVG text.
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(dir.path() + "/scaled.svg")).contains("1:10000"));

    const QString broken = dir.path() + "/broken.xml";
    QByteArray text = ReadBytes(TestDataPath("exchange/parcel-6-vertices.xml"));
    // Keeping only the first half of a valid exchange file makes the XML end mid-document.
    WriteBytes(broken, text.left(text.size() / 2));
    const struct {
        const char* why;
        QStringList args;
    } refusals[] = {
        {"broken file", {"--plan", broken, "--out", dir.path() + "/r1.png"}},
        {"missing file", {"--plan", dir.path() + "/none.xml", "--out", dir.path() + "/r2.svg"}},
        {"unknown format", {"--plan", hole, "--out", dir.path() + "/r3.bmp"}},
        {"scale too small", {"--plan", hole, "--out", dir.path() + "/r4.pdf", "--scale", "500"}},
        {"scale not a number", {"--plan", hole, "--out", dir.path() + "/r5.pdf", "--scale", "abc"}},
        {"no output", {"--plan", hole}},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.why);
        const TRun r = RunTool(c.args);
        // Every refusal needs a non-zero status and some text on the error stream.
        EXPECT_NE(r.Status, 0);
        EXPECT_FALSE(r.Err.trimmed().isEmpty());
        // No output file may be left, neither the requested r* file nor a hidden .plan-* file,
        // whatever the reason for the refusal.
        EXPECT_EQ(QDir(dir.path()).entryList({"r*"}, QDir::Files | QDir::Hidden).size(), 0);
        EXPECT_EQ(QDir(dir.path()).entryList({".plan-*"}, QDir::Files | QDir::Hidden).size(), 0);
    }
}
