// The imagery menu of the map view against a tile service on the loopback address: loading an
// image under the plot, shifting it by two clicks, saving it elsewhere, and the hybrid kind
// without a service of its own.
#include "common/GlobalVar.h"
#include "common/Ini.h"
#include "common/NumberFormat.h"
#include "common/ProgramFiles.h"
#include "common/RecordingSink.h"
#include "map/CoordTransform.h"
#include "map/Imagery.h"
#include "map/MapRaster.h"
#include "map/TileServer.h"
#include "map/ui/MapImageryCommands.h"
#include "map/ui/MapStyleEditors.h"
#include "map/ui/MapTableCommands.h"
#include "map/ui/MapViewFixture.h"
#include "map/ui/TFormDlgEditFile.h"
#include "map/ui/TFormImagerySettings.h"
#include "map/ui/TFormMapView.h"
#include "map/ui/TMapCanvas.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

class MapImageryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The plot lies in zone 4.
        TSk63ProfileTexts texts = DefaultSk63ProfileTexts();
        texts.Interface_Zona = QStringLiteral("4") + kZoneSuffix;
        ASSERT_TRUE(WriteSk63Profile(ProgramFile(QStringLiteral("googleprofile.dat")), kProfileSaved, texts));
        params.Zone = 4;

        view = std::make_unique<TFormMapFileView>();
        ASSERT_NO_FATAL_FAILURE(LoadThreeNeighbours(*view));
        view->resize(1100, 750);
        view->ShowMap();
        QApplication::processEvents();
        imagery = view->Imagery();
        ASSERT_NE(imagery, nullptr);
    }

    // Tiles over the plot's surroundings, and the service named in the settings.
    void StartService(const TTileServer::TPaint& paint, bool named = true) {
        const TMapRect area = view->FindLayer(kLayerOcRaion)->Bounds().Inflated(400);
        server = std::make_unique<TTileServer>();
        server->MakeTiles(MercatorOfExtent(area, params), paint, 15, 18);
        ASSERT_TRUE(server->Start());
        if (!named) return;
        const QString ini = GlobalVar().Settings.IniFile;
        IniWriteString(ini, kImagerySection, QStringLiteral("Url"), server->Url());
        IniWriteString(ini, kImagerySection, QStringLiteral("MaxZoom"), QStringLiteral("18"));
    }

    QAction* MenuAction(const QString& text) const {
        for (QAction* a : view->Action(QStringLiteral("cmdGoogleOpen"))->menu()->actions())
            if (a->text() == text) return a;
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }

    TTestProgramDir dir;
    TRecordingSink sink;
    TSk63Params params;
    std::unique_ptr<TFormMapView> view;
    TMapImageryCommands* imagery = nullptr;
    std::unique_ptr<TTileServer> server;
};

} // namespace

TEST_F(MapImageryTest, LoadShiftAndSaveTheImage) {
    StartService(TTileServer::Fields);
    TMap& map = view->Map();
    const double zoom = view->View().Zoom(), cx = view->View().CenterX(), cy = view->View().CenterY();
    MenuAction(QStringLiteral("на 1:1000"))->trigger();
    EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join('|').toStdString();
    EXPECT_GT(server->TileRequests(), 0);
    // The view stays where it was.
    EXPECT_EQ(view->View().Zoom(), zoom);
    EXPECT_EQ(view->View().CenterX(), cx);
    EXPECT_EQ(view->View().CenterY(), cy);

    TMapLayer* google = imagery->ImageLayer();
    ASSERT_NE(google, nullptr);
    EXPECT_EQ(google->Name, QStringLiteral("google"));
    EXPECT_EQ(map.LayerIndex(google), map.LayerCount() - 1) << "under every other layer";
    EXPECT_FALSE(view->ListMapLayers->findItems(QStringLiteral("google"), Qt::MatchExactly).isEmpty());
    const QString cache = GlobalVar().Settings.CacheDir;
    EXPECT_EQ(QFileInfo(google->FileName).absoluteFilePath(),
              QFileInfo(cache + QStringLiteral("/google.tab")).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(cache + QStringLiteral("/google.bmp")));
    // The image covers the window's area at 1:1000 around its centre.
    const double width = view->Canvas()->ScreenWidthCm() * 10;
    const auto& cp = google->RasterControlPoints;
    ASSERT_EQ(cp.size(), 4u);
    EXPECT_LE(cp[0].Map.x, cx - width / 2 + 1);
    EXPECT_GE(cp[3].Map.x, cx + width / 2 - 1);
    EXPECT_LT(cp[3].Map.x - cp[0].Map.x, width * 1.2);

    // "Показати шар повністю" shows the whole image.
    view->ZoomToLayer(QStringLiteral("google"));
    const TMapRect shown = view->View().Bounds();
    for (const TRasterControlPoint& p : cp)
        EXPECT_TRUE(shown.Contains(p.Map)) << p.Map.x << " " << p.Map.y;
    EXPECT_LT(shown.Width(), (cp[3].Map.x - cp[0].Map.x) * 1.5);
    view->View().ZoomTo(zoom, cx, cy);

    // A second load replaces the image layer.
    MenuAction(QStringLiteral("на 1:2000"))->trigger();
    int images = 0;
    for (int i = 0; i < map.LayerCount(); ++i)
        images += map.LayerAt(i)->Kind == TLayerKind::Raster;
    EXPECT_EQ(images, 1);
    google = imagery->ImageLayer();
    ASSERT_NE(google, nullptr);
    EXPECT_GT(google->RasterControlPoints[3].Map.x - google->RasterControlPoints[0].Map.x, width * 1.9);

    // "Змістити знімок": two clicks give the vector; the layer and its table move by it.
    const TMapPoint before = google->RasterControlPoints[0].Map;
    sink.Clear();
    MenuAction(QStringLiteral("Змістити знімок"))->trigger();
    TMapCanvas* canvas = view->Canvas();
    const QPointF from(300, 200), to(340, 180);
    const TMapPoint a = canvas->View().ScreenToMap(from), b = canvas->View().ScreenToMap(to);
    ClickAt(canvas, from);
    EXPECT_TRUE(sink.Texts().isEmpty());
    ClickAt(canvas, to);
    const double dx = b.x - a.x, dy = b.y - a.y;
    ASSERT_EQ(sink.Texts().size(), 1);
    EXPECT_EQ(sink.Texts()[0], QStringLiteral("Зміщено на:\r  по горизонталі на ") +
                                   FormatFloatPattern(QStringLiteral("0.##"), dx) +
                                   QStringLiteral("\r  по вертикалі на ") +
                                   FormatFloatPattern(QStringLiteral("0.##"), dy));
    EXPECT_GT(dx, 0);
    EXPECT_NEAR(google->RasterControlPoints[0].Map.x, before.x + dx, 1e-6);
    EXPECT_NEAR(google->RasterControlPoints[0].Map.y, before.y + dy, 1e-6);
    const auto table = ReadRasterTable(google->FileName, nullptr);
    ASSERT_TRUE(table);
    EXPECT_NEAR(table->ControlPoints[0].Map.x, before.x + dx, 1e-6);
    EXPECT_EQ(view->Canvas()->Tools().CurrentId(), ToolSelect) << "the shift is done after two clicks";

    // "Зберегти як": the table and its image in another folder; the layer's own file is refused.
    sink.Clear();
    QString proposed;
    const QString target = dir.File(QStringLiteral("saved/знімок.tab"));
    QDir().mkpath(dir.File(QStringLiteral("saved")));
    SetMapTableSaveDialog([&](QWidget*, const QString&, const QString& name) {
        proposed = name;
        return target;
    });
    MenuAction(QStringLiteral("Зберегти як"))->trigger();
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Завершено збереження файлу.")});
    EXPECT_EQ(proposed, QStringLiteral("google.tab"));
    EXPECT_EQ(ReadBytes(target), ReadBytes(google->FileName));
    EXPECT_EQ(ReadBytes(dir.File(QStringLiteral("saved/google.bmp"))),
              ReadBytes(cache + QStringLiteral("/google.bmp")));
    TMap other;
    QString reopenedError;
    TMapLayer* reopened = OpenMapTable(other, target, true, QString(), &reopenedError);
    ASSERT_NE(reopened, nullptr) << reopenedError.toStdString();
    EXPECT_EQ(reopened->RasterControlPoints[0].Map, table->ControlPoints[0].Map);

    sink.Clear();
    // The layer's own file under another spelling of its path.
    SetMapTableSaveDialog([&](QWidget*, const QString&, const QString&) {
        const QFileInfo own(google->FileName);
        return own.absolutePath() + QStringLiteral("/../") + own.dir().dirName() + QLatin1Char('/') +
               own.fileName();
    });
    MenuAction(QStringLiteral("Зберегти як"))->trigger();
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Ви зберігаєте у той самий файл.")});
    SetMapTableSaveDialog({});
}

// "Гібрид" without a hybrid service says how to set one up and loads nothing; a service that does
// not answer is reported with the operation's context.
TEST_F(MapImageryTest, HybridWithoutServiceAndServiceDown) {
    const QString ini = GlobalVar().Settings.IniFile;
    IniWriteString(ini, kImagerySection, QStringLiteral("Url"),
                   QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
    MenuAction(QStringLiteral("Гібрид"))->trigger();
    EXPECT_TRUE(imagery->Hybrid());
    MenuAction(QStringLiteral("на 1:500"))->trigger();
    EXPECT_EQ(sink.Texts(), QStringList{ImageryNotConfiguredText(ini, true)});
    EXPECT_EQ(imagery->ImageLayer(), nullptr);

    sink.Clear();
    MenuAction(QStringLiteral("Супутник"))->trigger();
    EXPECT_FALSE(imagery->Hybrid());
    MenuAction(QStringLiteral("на 1:500"))->trigger();
    ASSERT_EQ(sink.Texts().size(), 1);
    EXPECT_TRUE(sink.Texts()[0].startsWith(QStringLiteral("Операція: Робота з MapX+Google\rПомилка: ")))
        << sink.Texts()[0].toStdString();
    EXPECT_EQ(imagery->ImageLayer(), nullptr);
}

// The plot lies in zone 4 while the parameters name zone 5: the image is taken for zone 4 (over
// the plot, not beside it) and the user is told which zone was used.
TEST_F(MapImageryTest, TheZoneComesFromTheCoordinates) {
    TSk63ProfileTexts texts = DefaultSk63ProfileTexts();
    texts.Interface_Zona = QStringLiteral("5") + kZoneSuffix;
    ASSERT_TRUE(WriteSk63Profile(ProgramFile(QStringLiteral("googleprofile.dat")), kProfileSaved, texts));
    StartService(TTileServer::Fields);
    const double cx = view->View().CenterX(), cy = view->View().CenterY();
    MenuAction(QStringLiteral("на 1:1000"))->trigger();
    EXPECT_EQ(sink.Texts(), QStringList{ImageryZoneNote(4, 5)});
    EXPECT_EQ(sink.messages.value(0).kind, TMsgKind::Info);
    TMapLayer* google = imagery->ImageLayer();
    ASSERT_NE(google, nullptr);
    const auto& cp = google->RasterControlPoints;
    ASSERT_EQ(cp.size(), 4u);
    // The image's corners lie around the window's centre.
    EXPECT_LT(cp[0].Map.x, cx);
    EXPECT_GT(cp[3].Map.x, cx);
    EXPECT_GT(cp[0].Map.y, cy);
    EXPECT_LT(cp[3].Map.y, cy);
    EXPECT_LT(cp[3].Map.x - cp[0].Map.x, view->Canvas()->ScreenWidthCm() * 10 * 1.2);
}

// The service is set up in "Джерело знімків…" instead of by hand: an address without {y} is refused and the
// dialog stays; the saved one loads the image from the service, converted in the zone the dialog names;
// the module's help names the source; the settings file keeps its other lines.
TEST_F(MapImageryTest, TheSourceIsSetInItsDialog) {
    TSk63ProfileTexts texts = DefaultSk63ProfileTexts();
    texts.Interface_Zona = QStringLiteral("5") + kZoneSuffix;
    ASSERT_TRUE(WriteSk63Profile(ProgramFile(QStringLiteral("googleprofile.dat")), kProfileSaved, texts));
    StartService(TTileServer::Fields, false);
    const QString ini = GlobalVar().Settings.IniFile;
    ASSERT_TRUE(
        IniWriteString(ini, QStringLiteral("INTERFACE"), QStringLiteral("Other"), QStringLiteral("1")));
    QAction* command = MenuAction(QStringLiteral("Джерело знімків…"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->objectName(), QStringLiteral("cmdImagerySource"));

    QStringList warnings;
    SetMapDialogRunner([&](QDialog& d) {
        auto* f = qobject_cast<TFormImagerySettings*>(&d);
        EXPECT_NE(f, nullptr) << d.objectName().toStdString();
        if (!f) return int(QDialog::Rejected);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Джерело знімків"));
        EXPECT_TRUE(f->EUrl->text().isEmpty());
        f->EName->setText(QStringLiteral("Тестові тайли"));
        f->EUrl->setText(server->Url().replace(QStringLiteral("{y}"), QStringLiteral("{row}")));
        f->BSave->click();
        EXPECT_NE(f->result(), int(QDialog::Accepted));
        warnings = sink.Texts();
        f->EUrl->setText(server->Url());
        f->EMaxZoom->setValue(18);
        f->CBZoneRule->setCurrentIndex(f->CBZoneRule->findData(QStringLiteral("4")));
        EXPECT_EQ(f->CBZoneRule->currentText(), QStringLiteral("завжди зона 4"));
        f->BSave->click();
        return f->result();
    });
    command->trigger();
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("В адресі тайлів «Супутник» немає {y}: потрібні {z}, {x} і {y}.")});
    const TImagerySource saved = ReadImagerySource(ini);
    EXPECT_EQ(saved.Name, QStringLiteral("Тестові тайли"));
    EXPECT_EQ(saved.Url, server->Url());
    EXPECT_EQ(saved.MaxZoom, 18);
    EXPECT_EQ(saved.ZoneRule, QStringLiteral("4"));
    EXPECT_EQ(IniReadString(ini, QStringLiteral("INTERFACE"), QStringLiteral("Other"), QString()), "1");

    // The image comes from the service in zone 4, not the parameters' zone 5, and the user is told.
    sink.Clear();
    const double cx = view->View().CenterX();
    MenuAction(QStringLiteral("на 1:1000"))->trigger();
    EXPECT_EQ(sink.Texts(), QStringList{ImageryZoneNote(4, 5, QStringLiteral("4"))});
    EXPECT_GT(server->TileRequests(), 0);
    TMapLayer* google = imagery->ImageLayer();
    ASSERT_NE(google, nullptr);
    EXPECT_LT(google->RasterControlPoints[0].Map.x, cx);
    EXPECT_GT(google->RasterControlPoints[3].Map.x, cx);

    // Opened again, the dialog shows what was saved; cancelled, it changes nothing.
    const QByteArray before = ReadBytes(ini);
    SetMapDialogRunner([&](QDialog& d) {
        auto* f = qobject_cast<TFormImagerySettings*>(&d);
        if (!f) return int(QDialog::Rejected);
        EXPECT_EQ(f->EName->text(), QStringLiteral("Тестові тайли"));
        EXPECT_EQ(f->EUrl->text(), server->Url());
        EXPECT_EQ(f->EMaxZoom->value(), 18);
        EXPECT_EQ(f->CBZoneRule->currentData().toString(), QStringLiteral("4"));
        f->EUrl->clear();
        return int(QDialog::Rejected);
    });
    command->trigger();
    EXPECT_EQ(ReadBytes(ini), before);
    SetMapDialogRunner({});
    EXPECT_TRUE(ImageryModuleInfoText(ini).contains(QStringLiteral("Джерело знімків: Тестові тайли (") +
                                                    server->Url()))
        << ImageryModuleInfoText(ini).toStdString();
}

// How to run it:
//   QT_QPA_PLATFORM=xcb ZEMLYAR_SCREENSHOT_DIR=docs/screenshots xvfb-run -a
//     build/tests/zemlyar_ui_tests --gtest_filter='MapImageryTest.Screenshots'
TEST_F(MapImageryTest, Screenshots) {
    const QString out = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "ZEMLYAR_SCREENSHOT_DIR not set";
    StartService(TTileServer::Fields);
    view->ZoomToLayer(kLayerOcRaion);
    MenuAction(QStringLiteral("на 1:2000"))->trigger();
    ASSERT_NE(imagery->ImageLayer(), nullptr) << sink.Texts().join('|').toStdString();
    view->BuildLabelLayers(true);
    view->RefreshMap();
    QApplication::processEvents();
    EXPECT_TRUE(view->grab().save(out + QStringLiteral("/map-view-imagery.png")));
}
