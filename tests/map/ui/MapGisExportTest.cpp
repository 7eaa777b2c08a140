// "Експорт у GeoPackage…" and "Експорт у DXF…" of the map view of an exchange file: what the map shows, an
// object drawn on "Тимчасовий" included, read back through OGR; and the refusals.
#include "common/Messages.h"
#include "common/RecordingSink.h"
#include "exchange/ExchangeDocument.h"
#include "map/MapControl.h"
#include "map/MapFeature.h"
#include "map/MapLayer.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/ui/MapGisExportCommands.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "support/OgrReadBack.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test builds one fixture, which holds the temporary output directory, the recorded messages
// and the log lines for that test.
struct TExportFixture {
    TTestProgramDir program;
    TRecordingSink sink;
    QTemporaryDir dir;
    ExchangeDocument doc;
    TFormMapFileView view;
    // Null until the constructor finds the view's TMapGisExportCommands child. If the view has
    // none, the constructor returns early and each test's ASSERT_NE stops there.
    TMapGisExportCommands* commands = nullptr;
    QString path;
    // Starts as false, meaning a non-WGS-84 answer. The cancel loop sets it to std::nullopt to
    // model cancelling the second question.
    std::optional<bool> wgs84 = false;
    QStringList log;

    TExportFixture() {
        commands = view.findChild<TMapGisExportCommands*>();
        if (!commands) return;
        // These lambdas capture this and read path and wgs84 at call time. Each trigger or Export
        // call therefore sees whatever the test assigned last.
        commands->AskFile = [this](TGisFormat) { return path; };
        commands->AskWgs84 = [this] { return wgs84; };
        view.LogLine = [this](const QString& line) { log << line; };
    }
};

} // namespace

TEST(MapGisExport, WritesWhatTheMapShowsWithTheDrawnObjects) {
    TExportFixture f;
    ASSERT_NE(f.commands, nullptr);
    QAction* gpkg = f.view.findChild<QAction*>("cmdExportGpkg");
    QAction* dxf = f.view.findChild<QAction*>("cmdExportDxf");
    ASSERT_TRUE(gpkg && dxf);
    EXPECT_EQ(gpkg->text(), "Експорт у GeoPackage…");
    EXPECT_EQ(dxf->text(), "Експорт у DXF…");

    // Nothing on the map yet: said, nothing written.
    f.path = f.dir.path() + "/early.gpkg";
    // Triggered before any document is loaded or any map is prepared. The expected message and the
    // missing file show that the command refuses an empty map.
    gpkg->trigger();
    EXPECT_FALSE(QFile::exists(f.path));
    EXPECT_TRUE(f.sink.LastText().contains("Немає відкритого файлу")) << f.sink.LastText().toStdString();

    const QString file = TestDataPath("map/canvas/three-neighbours-ngo.xml");
    ASSERT_TRUE(f.doc.LoadFromFile(file));
    f.view.PrecisionClass = [] { return 4; };
    ASSERT_TRUE(f.view.PrepareMapForFile(file));
    // BuildMapObjects runs after PrepareMapForFile, in the same order as the second test, so the
    // layers hold the loaded document's objects.
    f.view.BuildMapObjects(f.doc);
    // An object the user drew, with a value of its own.
    TMapLayer* temporary = f.view.Map().FindLayer(kLayerTemporary);
    ASSERT_NE(temporary, nullptr);
    const TMapFeature& plot = f.view.Map().FindLayer(kLayerOcDilanka)->FeatureAt(0);
    const TMapPoint c = plot.Centre();
    const TFeatureKey key = temporary->AddFeature(TMapFeature::MakeRegion(
        {{c.x, c.y}, {c.x + 5, c.y}, {c.x + 5, c.y + 5}, {c.x, c.y + 5}, {c.x, c.y}}, temporary->Style));
    temporary->Dataset().SetValue(key, "PARAM1", "сарай");

    f.path = f.dir.path() + "/карта.gpkg";
    gpkg->trigger();
    ASSERT_TRUE(QFile::exists(f.path)) << f.sink.LastText().toStdString();
    const std::vector<TOgrLayer> layers = ReadOgrFile(f.path);
    // Seven layers with the object count expected for each, where "Тимчасовий" holds only the
    // square drawn above.
    const struct {
        const char* layer;
        size_t count;
    } counts[] = {{"Оціночна ділянка", 1},  {"Оціночний район", 3},    {"Природний-c-г район", 1},
                  {"Агрогрупа грунтів", 1}, {"Територіальна зона", 1}, {"Тимчасовий", 1},
                  {"Суміжники", 3}};
    for (const auto& want : counts) {
        SCOPED_TRACE(want.layer);
        const TOgrLayer* l = FindOgrLayer(layers, QString::fromUtf8(want.layer));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Features.size(), want.count);
    }
    // The dereference is not checked because the loop above already asserted that every listed
    // layer exists.
    const TOgrFeature& drawn = FindOgrLayer(layers, kLayerTemporary)->Features[0];
    EXPECT_EQ(drawn.Fields["PARAM1"], "сарай");
    ASSERT_EQ(drawn.Parts.size(), 1u);
    EXPECT_NEAR(drawn.Parts[0][0].x, c.x, 0.001);
    EXPECT_NEAR(drawn.Parts[0][0].y, c.y, 0.001);
    // The plot as the map holds it, vertex for vertex.
    const TOgrFeature& written = FindOgrLayer(layers, kLayerOcDilanka)->Features[0];
    // Part and vertex counts must match the map's feature first. Only then are the vertices of the
    // first part compared one by one within 0.001.
    ASSERT_EQ(written.Parts.size(), plot.Parts.size());
    ASSERT_EQ(written.Parts[0].size(), plot.Parts[0].size());
    for (size_t i = 0; i < plot.Parts[0].size(); ++i) {
        EXPECT_NEAR(written.Parts[0][i].x, plot.Parts[0][i].x, 0.001);
        EXPECT_NEAR(written.Parts[0][i].y, plot.Parts[0][i].y, 0.001);
    }
    // LogLine collects the view's log, and the last line must name the file just written.
    ASSERT_FALSE(f.log.isEmpty());
    EXPECT_TRUE(f.log.last().contains("карта.gpkg")) << f.log.last().toStdString();

    // The DXF of the same map in WGS-84: the drawn object on its layer, in degrees.
    f.path = f.dir.path() + "/карта.dxf";
    f.wgs84 = true;
    dxf->trigger();
    const std::vector<TOgrFeature> drawnDxf = DxfLayerFeatures(ReadOgrFile(f.path), kLayerTemporary);
    ASSERT_EQ(drawnDxf.size(), 1u);
    // Wide tolerances of 30±5 and 50±2. They only show that the coordinates were written in
    // degrees instead of the map's own coordinates.
    EXPECT_NEAR(drawnDxf[0].Parts[0][0].x, 30, 5); // longitude in Kyiv's region
    EXPECT_NEAR(drawnDxf[0].Parts[0][0].y, 50, 2); // latitude

    // Cancelled at either question: nothing written, nothing said.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        // The sink is cleared on each step, so messages from the earlier exports cannot satisfy
        // the isEmpty check.
        f.sink.Clear();
        // Step 0 cancels the file question with an empty path but gives a valid WGS-84 answer.
        // Step 1 gives a real path and then cancels the WGS-84 question.
        f.path = step == 0 ? QString() : f.dir.path() + "/cancelled.gpkg";
        f.wgs84 = step == 0 ? std::optional<bool>(false) : std::nullopt;
        EXPECT_FALSE(f.commands->Export(TGisFormat::GeoPackage));
        EXPECT_TRUE(f.sink.messages.isEmpty());
        EXPECT_FALSE(QFile::exists(f.dir.path() + "/cancelled.gpkg"));
    }
}

// A file that cannot be written is refused with the reason.
TEST(MapGisExport, ARefusedWriteSaysWhy) {
    TExportFixture f;
    ASSERT_NE(f.commands, nullptr);
    const QString file = TestDataPath("map/canvas/three-neighbours-ngo.xml");
    ASSERT_TRUE(f.doc.LoadFromFile(file));
    f.view.PrecisionClass = [] { return 4; };
    ASSERT_TRUE(f.view.PrepareMapForFile(file));
    f.view.BuildMapObjects(f.doc);
    // The subdirectory "немає" is never created, so writing into it fails and Export must return
    // false with a reason.
    f.path = f.dir.path() + "/немає/карта.dxf";
    EXPECT_FALSE(f.commands->Export(TGisFormat::Dxf));
    EXPECT_TRUE(f.sink.LastText().contains("Експорт не виконано")) << f.sink.LastText().toStdString();
    EXPECT_TRUE(f.sink.LastText().contains("не записано")) << f.sink.LastText().toStdString();
}
