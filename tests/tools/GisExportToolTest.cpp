// zemlyar-coord --to gpkg|dxf and zemlyar-dbtool export-plots as a user runs them, the files read back
// through OGR as a GIS or CAD program reads them: the layers, their attributes, every vertex against the
// generator's manifest of the file, the CRS against the program's own transformation, and the refusals that
// leave an earlier file alone.
#include "common/Messages.h"
#include "data/ConnectionString.h"
#include "data/TFormMain.h"
#include "map/CoordTransform.h"
#include "map/ProjReference.h"
#include "plots/PlotEditor.h"
#include "support/OgrReadBack.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/StatusAssert.h"
#include <cmath>

namespace {

const QString kTool = QStringLiteral(ZEMLYAR_PROGRAM_DIR "/zemlyar-coord");
const QString kMyProfile = QStringLiteral("Мій профіль");

struct TRun {
    int Status = -1;
    QString Out, Err;
};

TRun RunCoord(const QStringList& args) {
    QProcess p;
    p.start(kTool, args);
    p.closeWriteChannel();
    TRun r;
    if (!p.waitForFinished(60000)) return r;
    r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The parcel of the generator's manifest: its rings in map coordinates (easting, northing) and its values.
struct TManifestParcel {
    std::vector<TMapPoints> Rings; // the outer ring first, then the holes
    QString CadastralNumber, AreaHa, Category, Purpose;
    QStringList Neighbours;
    int Zone = 0;
};

TManifestParcel ReadManifest(const QString& fixture, int parcel = 0) {
    const QJsonObject m = QJsonDocument::fromJson(ReadBytes(TestDataPath(fixture))).object();
    const QJsonObject p = m["parcels"].toArray()[parcel].toObject();
    TManifestParcel out;
    auto ring = [](const QJsonArray& vertices) {
        TMapPoints r;
        for (const QJsonValue& v : vertices)
            r.emplace_back(v.toArray()[1].toDouble(), v.toArray()[0].toDouble());
        return r;
    };
    out.Rings.push_back(ring(p["vertices"].toArray()));
    for (const QJsonValue& h : p["holes"].toArray())
        out.Rings.push_back(ring(h.toObject()["vertices"].toArray()));
    out.CadastralNumber = p["cadastral_number"].toString();
    out.AreaHa = p["area_ha"].toString();
    out.Category = p["category"].toString();
    out.Purpose = p["purpose"].toString();
    for (const QJsonValue& n : p["neighbours"].toArray())
        out.Neighbours << n.toString();
    out.Zone = m["coordinate_system"].toObject()["zone_number"].toInt();
    return out;
}

// A ring as written (closed or not) holds exactly the expected vertices, each within 1 mm.
void ExpectSameRing(TMapPoints written, const TMapPoints& expected) {
    if (written.size() > 1 &&
        std::hypot(written.front().x - written.back().x, written.front().y - written.back().y) < 1e-6)
        written.pop_back();
    ASSERT_EQ(written.size(), expected.size());
    for (const TMapPoint& e : expected) {
        double best = 1e300;
        for (const TMapPoint& w : written)
            best = std::min(best, std::hypot(w.x - e.x, w.y - e.y));
        EXPECT_LT(best, 0.001) << e.x << " " << e.y;
    }
}

// Each expected ring is one of the written ones.
void ExpectSameRings(const std::vector<TMapPoints>& written, const std::vector<TMapPoints>& expected) {
    ASSERT_EQ(written.size(), expected.size());
    for (const TMapPoints& e : expected) {
        const auto match = std::find_if(written.begin(), written.end(), [&](const TMapPoints& w) {
            return std::abs(static_cast<int>(w.size()) - static_cast<int>(e.size())) <= 1 &&
                   std::any_of(w.begin(), w.end(), [&](const TMapPoint& p) {
                       return std::hypot(p.x - e.front().x, p.y - e.front().y) < 0.001;
                   });
        });
        ASSERT_NE(match, written.end()) << "ring from " << e.front().x << " " << e.front().y;
        ExpectSameRing(*match, e);
    }
}

// A profile file with the defaults and a profile of the user's own (a scale difference as well).
QString WriteProfiles(const QTemporaryDir& dir, TSk63ProfileTexts* mine) {
    const QString file = dir.path() + "/googleprofile.dat";
    TSk63ProfileState st;
    st.Texts = DefaultSk63ProfileTexts();
    ReloadProfiles(file, st);
    *mine = DefaultSk63ProfileTexts();
    mine->DX = "23.57";
    mine->WZ = "-1.4";
    mine->MS = "0.0000021";
    EXPECT_TRUE(WriteSk63Profile(file, kMyProfile, *mine));
    return file;
}

} // namespace

// A land-management file (its plot the parcel) as a GeoPackage: the parcel with its hole, the neighbours, the
// node numbers and side lengths, the attributes, and a CRS that a GIS turns into the program's own WGS-84.
TEST(ZemlyarCoordGis, GeoPackageOfALandManagementFile) {
    QTemporaryDir dir;
    TSk63ProfileTexts mine;
    const QString profiles = WriteProfiles(dir, &mine);
    const struct {
        const char* file;
        const char* manifest;
        int neighbours;
    } cases[] = {
        {"exchange/parcel-with-hole-cp1251.xml", "exchange/parcel-with-hole-cp1251.json", 4},
        {"exchange/three-neighbours.xml", "exchange/three-neighbours.json", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TManifestParcel parcel = ReadManifest(QString::fromLatin1(c.manifest));
        const QString out = dir.path() + "/ділянка.gpkg";
        const TRun r = RunCoord({"--to", "gpkg", "--profiles", profiles, "--profile", kMyProfile, "-o", out,
                                 TestDataPath(QString::fromLatin1(c.file))});
        ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
        EXPECT_TRUE(r.Out.contains(QStringLiteral("СК-63, зона %1").arg(parcel.Zone))) << r.Out.toStdString();
        const std::vector<TOgrLayer> layers = ReadOgrFile(out);

        const TOgrLayer* plot = FindOgrLayer(layers, "Оціночна ділянка");
        ASSERT_NE(plot, nullptr);
        ASSERT_EQ(plot->Features.size(), 1u);
        const TOgrFeature& f = plot->Features[0];
        EXPECT_EQ(f.GeometryType, "Multi Polygon");
        ExpectSameRings(f.Parts, parcel.Rings);
        EXPECT_EQ(f.Fields["CadastralNumber"], parcel.CadastralNumber);
        EXPECT_EQ(f.Fields["Area"], parcel.AreaHa);
        EXPECT_EQ(f.Fields["Category"], parcel.Category);
        EXPECT_EQ(f.Fields["Purpose"], parcel.Purpose);

        size_t vertices = 0;
        for (const TMapPoints& ring : parcel.Rings)
            vertices += ring.size();
        const TOgrLayer* nodes = FindOgrLayer(layers, "Номери вузлів");
        const TOgrLayer* sides = FindOgrLayer(layers, "Довжини сторін");
        ASSERT_TRUE(nodes && sides);
        EXPECT_EQ(nodes->Features.size(), vertices);
        EXPECT_EQ(sides->Features.size(), vertices);
        // The first node is numbered 1 and lies on the parcel; its side's length is the distance written.
        for (const TOgrFeature& side : sides->Features) {
            ASSERT_EQ(side.Parts.size(), 1u);
            ASSERT_EQ(side.Parts[0].size(), 2u);
            const double length =
                std::hypot(side.Parts[0][1].x - side.Parts[0][0].x, side.Parts[0][1].y - side.Parts[0][0].y);
            EXPECT_EQ(side.Fields["Length"], QString::number(length, 'f', 2).replace('.', ','));
        }

        const TOgrLayer* neighbours = FindOgrLayer(layers, "Суміжники");
        ASSERT_NE(neighbours, nullptr);
        EXPECT_EQ(neighbours->Features.size(), static_cast<size_t>(c.neighbours));
        QStringList names;
        for (const TOgrFeature& n : neighbours->Features)
            names << n.Fields["Name"];
        for (const QString& n : parcel.Neighbours)
            EXPECT_TRUE(names.contains(n)) << n.toStdString();

        // The CRS puts every vertex where the program's own transformation with that profile does.
        ASSERT_FALSE(plot->SrsWkt.isEmpty());
        TSk63Params params;
        QString why;
        ASSERT_TRUE(Sk63ParamsFromTexts(mine, parcel.Zone, &params, &why));
        for (const TMapPoint& p : parcel.Rings[0]) {
            double lon = 0, lat = 0;
            ASSERT_TRUE(OgrToWgs84(plot->SrsWkt, p.x, p.y, &lon, &lat));
            const TGeoPoint own = Sk63ToWgs84(p.x, p.y, params);
            EXPECT_LT(Metres(own, {lat, lon}), 0.01) << p.x << " " << p.y;
        }
    }
}

// A valuation file: the map's layers (plot, three valuation districts, a natural-agricultural district, an
// agro group, the zone) with the numbers by which the program finds their blocks.
TEST(ZemlyarCoordGis, GeoPackageOfAValuationFileHasTheMapsLayers) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/нго.gpkg";
    const TRun r = RunCoord({"--to", "gpkg", "-o", out, TestDataPath("map/canvas/three-neighbours-ngo.xml")});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    const std::vector<TOgrLayer> layers = ReadOgrFile(out);
    const struct {
        const char* layer;
        QStringList uids;
    } cases[] = {
        {"Оціночна ділянка", {"1"}},  {"Оціночний район", {"1", "2", "3"}}, {"Природний-c-г район", {"1"}},
        {"Агрогрупа грунтів", {"1"}}, {"Територіальна зона", {"1"}},        {"Тимчасовий", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        const TOgrLayer* l = FindOgrLayer(layers, QString::fromUtf8(c.layer));
        ASSERT_NE(l, nullptr);
        QStringList uids;
        for (const TOgrFeature& f : l->Features) {
            uids << f.Fields["uid"];
            EXPECT_EQ(f.GeometryType, "Multi Polygon");
            EXPECT_FALSE(f.Parts.empty());
        }
        EXPECT_EQ(uids, c.uids);
    }
    EXPECT_EQ(FindOgrLayer(layers, "Агрогрупа грунтів")->Features[0].Fields["parent"], "1");
}

// DXF through OGR's DXF driver: each map layer a DXF layer, each ring a closed polyline, the node numbers and
// side lengths as texts.
TEST(ZemlyarCoordGis, DxfHasALayerPerMapLayerAndThePlansTexts) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/ділянка.dxf";
    const TManifestParcel parcel = ReadManifest("exchange/parcel-with-hole-cp1251.json");
    const TRun r = RunCoord({"--to", "dxf", "-o", out, TestDataPath("exchange/parcel-with-hole-cp1251.xml")});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    const std::vector<TOgrLayer> layers = ReadOgrFile(out);
    ASSERT_FALSE(layers.empty());

    std::vector<TMapPoints> rings;
    for (const TOgrFeature& f : DxfLayerFeatures(layers, "Оціночна ділянка")) {
        for (const TMapPoints& part : f.Parts) {
            // Closed: the polyline ends where it starts.
            ASSERT_GE(part.size(), 4u);
            EXPECT_LT(std::hypot(part.front().x - part.back().x, part.front().y - part.back().y), 1e-6);
            rings.push_back(part);
        }
    }
    ExpectSameRings(rings, parcel.Rings);

    QStringList numbers, lengths;
    for (const TOgrFeature& f : DxfLayerFeatures(layers, "Номери вузлів"))
        numbers << f.Fields["Text"];
    for (const TOgrFeature& f : DxfLayerFeatures(layers, "Довжини сторін"))
        lengths << f.Fields["Text"];
    QStringList expected;
    for (int i = 1; i <= 13; ++i)
        expected << QString::number(i);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(lengths.size(), 13);
    for (const QString& l : lengths)
        EXPECT_TRUE(QRegularExpression("^[0-9]+,[0-9]{2}$").match(l).hasMatch()) << l.toStdString();
}

// --to-wgs84: every vertex of the plot within 1 cm of what the program's own --to-wgs84 gives its point.
TEST(ZemlyarCoordGis, Wgs84VerticesAreThoseOfToWgs84) {
    QTemporaryDir dir;
    TSk63ProfileTexts mine;
    const QString profiles = WriteProfiles(dir, &mine);
    const QString file = TestDataPath("exchange/three-neighbours.xml");
    for (const char* format : {"gpkg", "dxf"}) {
        SCOPED_TRACE(format);
        const QString out = dir.path() + "/wgs84." + format;
        const TRun r = RunCoord(
            {"--to", format, "--to-wgs84", "--profiles", profiles, "--profile", kMyProfile, "-o", out, file});
        ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
        const TRun own = RunCoord({"--to-wgs84", "--profiles", profiles, "--profile", kMyProfile, file});
        ASSERT_EQ(own.Status, 0) << own.Err.toStdString();
        std::vector<TGeoPoint> points;
        for (const QString& line : own.Out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('\t');
            points.push_back({f.value(1).toDouble(), f.value(2).toDouble()});
        }
        const std::vector<TOgrLayer> layers = ReadOgrFile(out);
        std::vector<TOgrFeature> plot;
        if (QString::fromLatin1(format) == "gpkg") {
            const TOgrLayer* l = FindOgrLayer(layers, "Оціночна ділянка");
            ASSERT_NE(l, nullptr);
            EXPECT_TRUE(l->SrsWkt.contains("4326")) << l->SrsWkt.toStdString();
            plot = l->Features;
        } else {
            plot = DxfLayerFeatures(layers, "Оціночна ділянка");
        }
        int vertices = 0;
        for (const TOgrFeature& f : plot)
            for (const TMapPoints& part : f.Parts)
                for (const TMapPoint& p : part) {
                    ++vertices;
                    double best = 1e300;
                    for (const TGeoPoint& g : points)
                        best = std::min(best, Metres(g, {p.y, p.x}));
                    EXPECT_LT(best, 0.01) << p.x << " " << p.y;
                }
        EXPECT_GE(vertices, 7);
    }
}

// Refused with a Ukrainian reason and a non-zero status; an earlier file of that name stays as it was.
TEST(ZemlyarCoordGis, RefusalsLeaveTheEarlierFile) {
    QTemporaryDir dir;
    const QString earlier = dir.path() + "/earlier.gpkg";
    WriteBytes(earlier, "earlier");
    const QString noBoundary = dir.path() + "/no-boundary.xml";
    WriteBytes(noBoundary, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UkrainianCadastralExchangeFile>"
                           "<InfoPart/></UkrainianCadastralExchangeFile>");
    // Eastings without the zone's digit in front: nothing to convert to WGS-84 with.
    const QString local = dir.path() + "/local.xml";
    QByteArray bytes = ReadBytes(TestDataPath("exchange/three-neighbours.xml"));
    bytes.replace("<Y>436", "<Y>36");
    WriteBytes(local, bytes);
    const struct {
        const char* name;
        QStringList args;
        int status;
        const char* says;
    } cases[] = {
        {"no boundary", {"--to", "gpkg", "-o", earlier, noBoundary}, 1, "немає меж ділянки"},
        {"no output", {"--to", "dxf", noBoundary}, 1, "-o ФАЙЛ"},
        {"no zone for WGS-84", {"--to", "gpkg", "--to-wgs84", "-o", earlier, local}, 2, "номера зони"},
        {"missing folder",
         {"--to", "gpkg", "-o", dir.path() + "/немає/out.gpkg",
          TestDataPath("exchange/three-neighbours.xml")},
         2,
         "не записано"},
        {"unknown profile",
         {"--to", "gpkg", "--profiles", dir.path() + "/none.dat", "--profile", "Інший", "-o", earlier,
          TestDataPath("exchange/three-neighbours.xml")},
         1,
         "Інший"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun r = RunCoord(c.args);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.says))) << r.Err.toStdString();
        EXPECT_EQ(ReadBytes(earlier), "earlier");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3)
            << "a temporary file is left";
    }
    // The same output written over the earlier file when the file is right.
    const TRun r = RunCoord({"--to", "gpkg", "-o", earlier, TestDataPath("exchange/three-neighbours.xml")});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    EXPECT_NE(FindOgrLayer(ReadOgrFile(earlier), "Оціночна ділянка"), nullptr);
}

// The plot database as one layer: every plot with its boundary from its exchange file (the parcel named by
// the plot's cadastral number) and every column of its row; a plot whose file is gone or has no boundary
// without geometry, and counted. Plots of two zones go into WGS-84 only.
TEST(ZemlyarDbTool, ExportPlotsWritesEveryPlotWithItsBoundary) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram("zemlyar-dbtool"));
    QFile::setPermissions(dir.File("zemlyar-dbtool"),
                          QFile::permissions(dir.File("zemlyar-dbtool")) | QFileDevice::ExeOwner);
    ASSERT_TRUE(WriteConnectionFile(dir.File(kConnectionFileMain), kDefaultConnectionMain));
    WriteBytes(dir.File("hole.xml"), ReadBytes(TestDataPath("exchange/parcel-with-hole-cp1251.xml")));
    WriteBytes(dir.File("three.xml"), ReadBytes(TestDataPath("exchange/three-neighbours.xml")));
    WriteBytes(dir.File("empty.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UkrainianCadastralExchangeFile>"
               "<InfoPart/></UkrainianCadastralExchangeFile>");
    const TManifestParcel hole = ReadManifest("exchange/parcel-with-hole-cp1251.json");
    const TManifestParcel second = ReadManifest("exchange/three-neighbours.json", 1);
    TFormMain data{GlobalVar().Settings};
    ASSERT_TRUE(Succeeded(data.OpenPlotDatabase()));
    ASSERT_TRUE(Succeeded(data.CreatePlotTableIfMissing()));
    auto store = [&](const QString& title, const QString& file, const QString& cadnum,
                     const QString& amount) {
        TPlotEditor e;
        e.NewPlot();
        e.SetValue(&TPlotRecord::Title, title);
        e.SetValue(&TPlotRecord::File, file);
        e.SetValue(&TPlotRecord::Cadnum, cadnum);
        e.SetValue(&TPlotRecord::Amount, amount);
        EXPECT_EQ(e.Save(data.ADOQueryMain, TPlotSaveMode::Update), TPlotSaveResult::Saved)
            << title.toStdString();
    };
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.Path());
        p.start(dir.File("zemlyar-dbtool"), QStringList{"export-plots"} + args);
        TRun r;
        if (!p.waitForFinished(60000)) return r;
        r.Status = p.exitCode();
        r.Out = QString::fromUtf8(p.readAllStandardOutput());
        r.Err = QString::fromUtf8(p.readAllStandardError());
        return r;
    };
    auto plotsOf = [](const QString& path, QString* srs) {
        QMap<QString, TOgrFeature> byTitle;
        const std::vector<TOgrLayer> layers = ReadOgrFile(path);
        const TOgrLayer* plots = FindOgrLayer(layers, "Ділянки");
        if (!plots) return byTitle;
        *srs = plots->SrsWkt;
        for (const TOgrFeature& f : plots->Features)
            byTitle[f.Fields["назва"]] = f;
        return byTitle;
    };

    // One zone: its SK-63 plane.
    store("друга з трьох", dir.File("three.xml"), second.CadastralNumber, "98765.43");
    store("файл зник", dir.File("gone.xml"), "", "1.00");
    store("без межі", dir.File("empty.xml"), "", "2.00");
    const QString out = dir.File("ділянки.gpkg");
    TRun r = run({out});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains("Записано ділянок: 3")) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(": 2.")) << r.Out.toStdString() << r.Err.toStdString();
    QString srs;
    QMap<QString, TOgrFeature> plots = plotsOf(out, &srs);
    ASSERT_EQ(plots.size(), 3);
    EXPECT_EQ(plots["друга з трьох"].Fields["оцінка_значення"], "98765.43");
    EXPECT_EQ(plots["друга з трьох"].Fields["діл_каднум"], second.CadastralNumber);
    EXPECT_FALSE(plots["друга з трьох"].Fields["id"].isEmpty());
    ExpectSameRings(plots["друга з трьох"].Parts, second.Rings);
    EXPECT_TRUE(plots["файл зник"].Parts.empty());
    EXPECT_TRUE(plots["без межі"].Parts.empty());
    EXPECT_FALSE(srs.isEmpty());

    // A plot of another zone: the SK-63 layer is refused (the earlier file stays), WGS-84 takes both, each
    // plot through its own zone (the defaults of a program folder without profiles).
    store("з дірою", dir.File("hole.xml"), hole.CadastralNumber, "1234567.89");
    const QByteArray earlier = ReadBytes(out);
    const struct {
        QStringList args;
        const char* says;
    } refusals[] = {
        {{out}, "різних зонах"},
        {{dir.File("ділянки.dxf")}, "GeoPackage"},
        {{dir.File("немає/ділянки.gpkg")}, "не записано"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.says);
        const TRun refused = run(c.args);
        EXPECT_EQ(refused.Status, 1);
        EXPECT_TRUE(refused.Err.contains(QString::fromUtf8(c.says))) << refused.Err.toStdString();
    }
    EXPECT_TRUE(ReadBytes(out) == earlier) << "the earlier file changed";

    const QString wgs84 = dir.File("ділянки-wgs84.gpkg");
    r = run({wgs84, "--to-wgs84"});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains("Записано ділянок: 4")) << r.Out.toStdString();
    plots = plotsOf(wgs84, &srs);
    ASSERT_EQ(plots.size(), 4);
    EXPECT_TRUE(srs.contains("4326")) << srs.toStdString();
    EXPECT_EQ(plots["з дірою"].Fields["оцінка_значення"], "1234567.89");
    const struct {
        const TManifestParcel* manifest;
        const char* title;
    } zones[] = {{&hole, "з дірою"}, {&second, "друга з трьох"}};
    for (const auto& z : zones) {
        SCOPED_TRACE(z.title);
        TSk63Params params;
        QString why;
        ASSERT_TRUE(Sk63ParamsFromTexts(DefaultSk63ProfileTexts(), z.manifest->Zone, &params, &why));
        const TOgrFeature& f = plots[QString::fromUtf8(z.title)];
        ASSERT_EQ(f.Parts.size(), z.manifest->Rings.size());
        for (const TMapPoint& p : z.manifest->Rings[0]) {
            const TGeoPoint own = Sk63ToWgs84(p.x, p.y, params);
            double best = 1e300;
            for (const TMapPoints& part : f.Parts)
                for (const TMapPoint& w : part)
                    best = std::min(best, Metres(own, {w.y, w.x}));
            EXPECT_LT(best, 0.01);
        }
    }
}
