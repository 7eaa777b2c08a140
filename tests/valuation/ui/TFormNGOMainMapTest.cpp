// The wizard's page "Карта": the imported plot, reference tables written by GDAL added from the layer
// list's toolbar, the auto-load list, the view commands and the grids of the selected object.
#include "valuation/ui/TFormNGOMain.h"

#include "common/CodePage.h"
#include "common/GlobalVar.h"
#include "common/Ini.h"
#include "common/RecordingSink.h"
#include "common/Settings.h"
#include "map/MapTables.h"
#include "map/ViewTransform.h"
#include "map/ui/MapTableCommands.h"
#include "map/ui/MapViewFixture.h"
#include "map/ui/TFormMapView.h"
#include "map/ui/TMapCanvas.h"
#include "map/ui/TMapLayerList.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

void Settle(int ms = 50) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QStringList ListEntries(const TMapLayerList* list, QList<bool>* checked = nullptr) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        names << list->item(i)->text();
        if (checked) *checked << (list->item(i)->checkState() == Qt::Checked);
    }
    return names;
}

class NgoWizardMap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.CopyFromProgram("NGO.dat"));
        WriteBytes(dir_.File("POPUL.dat"),
                   ToCp1251(QStringLiteral("Борівська сільська рада\t2140\tс. Борова\r\n")));
        tab_ = dir_.File("сусіди.tab");
        ASSERT_TRUE(WriteNeighboursTable(tab_)) << "ogr2ogr (gdal-bin) is needed";
        SetMapTableOpenDialog([this](QWidget*, const QString& folder, const QString&) {
            dialogFolders_ << folder;
            return chosen_;
        });
    }
    void TearDown() override { SetMapTableOpenDialog({}); }
    // A wizard with the generated parcel imported and applied, on the page "Карта".
    std::unique_ptr<TFormNGOMain> OpenWizard() {
        auto w = std::make_unique<TFormNGOMain>();
        w->InitializeWizard();
        EXPECT_TRUE(
            w->ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")))
            << sink_.LastText().toStdString();
        EXPECT_TRUE(w->ApplyGeneralData()) << sink_.LastText().toStdString();
        w->resize(1000, 700);
        w->show();
        w->ShowPage(TNgoPage::Map);
        Settle();
        return w;
    }

    TTestProgramDir dir_;
    TRecordingSink sink_;
    QString tab_;
    QStringList chosen_, dialogFolders_;
};

} // namespace

TEST_F(NgoWizardMap, ATableLandsOnThePlotAndTheAutoLoadListComesBack) {
    auto w = OpenWizard();
    ASSERT_TRUE(w->PageShown(TNgoPage::Map));
    const QString plotName = TMapPage::kPlotLayer;
    EXPECT_EQ(ListEntries(w->Pages().Map->ListMapLayers), QStringList{plotName});
    TMapLayer* plot = w->MapNgo.FindLayer(plotName);
    ASSERT_NE(plot, nullptr);
    // The plot fills the view.
    EXPECT_TRUE(
        TViewTransform::FromView(w->Pages().Map->FMap->View()).VisibleRect().Contains(plot->Bounds()));
    EXPECT_TRUE(w->Pages().Map->Action("CmdSelect")->isChecked());

    // "Додати файл TAB": the table in WGS-84 lands beside the plot, with its styles and Cyrillic values.
    chosen_ = {tab_};
    w->Pages().Map->Action("cmdMapAddTab")->trigger();
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    QList<bool> checked;
    EXPECT_EQ(ListEntries(w->Pages().Map->ListMapLayers, &checked), (QStringList{plotName, "сусіди"}));
    EXPECT_EQ(checked, (QList<bool>{true, true}));
    EXPECT_EQ(ReadDialogFolder(kDialogTagWizardMapTables), QFileInfo(tab_).absolutePath());
    TMapLayer* table = w->MapNgo.FindLayer("сусіди");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->FeatureCount(), 4);
    EXPECT_TRUE(table->Bounds().Intersects(plot->Bounds().Inflated(50))) << table->Bounds().x1;
    const TFeatureKey first = table->KeyAt(0);
    EXPECT_EQ(table->Dataset().Text(first, "name"), "Сусідня ділянка 1");
    EXPECT_EQ(table->Feature(first).Style.RegionColor, MapRgb(0xC8, 0xE6, 0xA0));
    // The east neighbour touches the plot's east side within a few metres.
    EXPECT_LT(std::abs(table->Feature(first).Bounds().x1 - plot->Bounds().x2), 15.0);

    // A table of a name the map has adds no second layer; the first failure is shown and stops.
    QDir(dir_.Path()).mkdir("інша");
    ASSERT_TRUE(WriteNeighboursTable(dir_.File("інша/сусіди.tab")));
    ASSERT_TRUE(WriteNeighboursTable(dir_.File("ще.tab")));
    EXPECT_EQ(w->Pages().Map->AddMapTables({dir_.File("інша/сусіди.tab")}), 1);
    EXPECT_EQ(w->MapNgo.LayerCount(), 2);
    EXPECT_EQ(w->Pages().Map->AddMapTables({dir_.File("немає.tab"), dir_.File("ще.tab")}), 0);
    EXPECT_TRUE(sink_.LastText().startsWith("Відкривання карти \"немає.tab\"\rПомилка: "))
        << sink_.LastText().toStdString();
    EXPECT_EQ(w->MapNgo.LayerCount(), 2);

    // The list is saved from 1, where loading starts, and a new wizard opens the table hidden.
    sink_.Clear();
    w->Pages().Map->Action("cmdMapSaveAutoLoad")->trigger();
    EXPECT_TRUE(sink_.messages.isEmpty());
    const QString ini = GlobalVar().Settings.IniFile;
    EXPECT_EQ(IniReadString(ini, IniKeys::kMapNgoAutoFiles, "File1", {}), tab_);
    EXPECT_EQ(IniReadString(ini, IniKeys::kMapNgoAutoFiles, "File0", {}), QString());
    auto again = OpenWizard();
    checked.clear();
    EXPECT_EQ(ListEntries(again->Pages().Map->ListMapLayers, &checked), (QStringList{plotName, "сусіди"}));
    EXPECT_EQ(checked, (QList<bool>{true, false}));
    ASSERT_NE(again->MapNgo.FindLayer("сусіди"), nullptr);
    EXPECT_FALSE(again->MapNgo.FindLayer("сусіди")->Visible);
    EXPECT_TRUE(again->MapNgo.FindLayer("сусіди")->Bounds().Intersects(plot->Bounds().Inflated(50)));

    // The plot layer stays; the table goes; with only the plot nothing is saved.
    ASSERT_TRUE(w->Pages().Map->ListMapLayers->SelectLayer(plotName));
    w->Pages().Map->Action("cmdMapDelLayer")->trigger();
    EXPECT_EQ(sink_.LastText(), "Не можливо видалити робочий шар.");
    ASSERT_TRUE(w->Pages().Map->ListMapLayers->SelectLayer("сусіди"));
    w->Pages().Map->Action("cmdMapDelLayer")->trigger();
    EXPECT_EQ(ListEntries(w->Pages().Map->ListMapLayers), QStringList{plotName});
    sink_.Clear();
    EXPECT_FALSE(w->Pages().Map->SaveMapAutoLoadList());
    EXPECT_EQ(sink_.Texts(), QStringList{"Відсутні файли для збереження."});
    EXPECT_TRUE(ReadAutoLoadFiles(ini, IniKeys::kMapNgoAutoFiles).isEmpty());
}

// Auto-load reads from "File1" up to the first missing key; a file that is gone is passed over quietly.
TEST_F(NgoWizardMap, AutoLoadSkipsFilesThatAreGoneAndStopsAtAMissingKey) {
    ASSERT_TRUE(WriteNeighboursTable(dir_.File("ще.tab")));
    const QString ini = GlobalVar().Settings.IniFile;
    IniWriteString(ini, IniKeys::kMapNgoAutoFiles, "File1", dir_.File("немає.tab"));
    IniWriteString(ini, IniKeys::kMapNgoAutoFiles, "File2", tab_);
    IniWriteString(ini, IniKeys::kMapNgoAutoFiles, "File4", dir_.File("ще.tab"));
    auto w = OpenWizard();
    QList<bool> checked;
    EXPECT_EQ(ListEntries(w->Pages().Map->ListMapLayers, &checked),
              (QStringList{TMapPage::kPlotLayer, "сусіди"}));
    EXPECT_EQ(checked, (QList<bool>{true, false}));
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
}

TEST_F(NgoWizardMap, ViewCommandsStatusAndTheSelectedObject) {
    auto w = OpenWizard();
    TMapLayer* plot = w->MapNgo.FindLayer(TMapPage::kPlotLayer);

    // A click on the plot: the status label says the geodetic X (northing) first; the grids list the
    // six corners and the plot's field.
    const TMapPoint inside = plot->Feature(plot->KeyAt(0)).Centroid();
    ClickAt(w->Pages().Map->FMap, w->Pages().Map->FMap->MapToScreen(inside));
    const QString status = w->Pages().Map->LabelMapStatus->text();
    EXPECT_TRUE(status.startsWith(" Координата  Х: 55081")) << status.toStdString();
    EXPECT_TRUE(status.contains("  Y: 23930")) << status.toStdString();
    EXPECT_EQ(w->Pages().Map->LabelMapStatus->text().section("  Y: ", 1).size(),
              QStringLiteral("2393012.3456").size());
    ASSERT_EQ(w->Pages().Map->GridCords->rowCount(), 6);
    EXPECT_EQ(w->Pages().Map->GridCords->item(0, 0)->text(), "1");
    EXPECT_EQ(w->Pages().Map->GridCords->item(5, 0)->text(), "6");
    EXPECT_EQ(w->Pages().Map->GridCords->item(0, 1)->text(), TMapPage::kPlotLayer);
    ASSERT_EQ(w->Pages().Map->GridFields->rowCount(), 1);
    EXPECT_EQ(w->Pages().Map->GridFields->item(0, 1)->text(), "uid");
    // A click beside every object empties them.
    ClickAt(w->Pages().Map->FMap, QPointF(3, 3));
    EXPECT_EQ(w->Pages().Map->GridCords->rowCount(), 0);

    ASSERT_EQ(w->Pages().Map->AddMapTables({tab_}), 1);
    TMapLayer* table = w->MapNgo.FindLayer("сусіди");

    // Standard scale: the visible width is the factor times the screen width in centimetres.
    w->Pages().Map->Action("POPUP_ZOOMTO_500")->trigger();
    EXPECT_NEAR(w->Pages().Map->FMap->View().Zoom(), 5 * w->Pages().Map->FMap->ScreenWidthCm(), 1e-9);
    w->Pages().Map->Action("CmdRecenter")->trigger();
    EXPECT_EQ(w->Pages().Map->FMap->Tools().CurrentId(), ToolPan);
    EXPECT_FALSE(w->Pages().Map->Action("CmdSelect")->isChecked());

    // The pop-up menu on the chosen entry.
    ASSERT_TRUE(w->Pages().Map->ListMapLayers->SelectLayer("сусіди"));
    w->Pages().Map->Action("cmdLayerFull")->trigger();
    EXPECT_TRUE(
        TViewTransform::FromView(w->Pages().Map->FMap->View()).VisibleRect().Contains(table->Bounds()));
    w->Pages().Map->Action("cmdLayerOnly")->trigger();
    QList<bool> checked;
    ListEntries(w->Pages().Map->ListMapLayers, &checked);
    EXPECT_EQ(checked, (QList<bool>{false, true}));
    EXPECT_FALSE(plot->Visible);
    w->Pages().Map->Action("cmdLayerNodes")->trigger();
    EXPECT_TRUE(table->ShowNodes);
    // The check box sets the visibility.
    w->Pages().Map->ListMapLayers->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(plot->Visible);
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
}

// The page's toolbars show whole captions (over two lines) with the map view's pictures, every button
// inside its toolbar at the wizard's first size.
TEST_F(NgoWizardMap, ToolbarsShowTheirCaptionsWithPictures) {
    auto w = OpenWizard();
    w->resize(970, 660);
    Settle();
    const struct {
        const char* toolbar;
        const char* action;
        const char* caption;
    } buttons[] = {
        {"ToolBarMap", "CmdSelect", "Визначити\nоб`єкт"},
        {"ToolBarMap", "CmdRecenter", "Пересування"},
        {"ToolBarMap", "CmdZoomin", "Збільшити\nмасштаб"},
        {"ToolBarMap", "cmdZoomout", "Зменьшити\nмасштаб"},
        {"ToolBarMap", "cmdZoomMenu", "Стандартний\nмасштаб"},
        {"ToolBarMapLayers", "cmdMapAddTab", "Додати\nфайл TAB"},
        {"ToolBarMapLayers", "cmdMapDelLayer", "Видалити\nзі списку"},
        {"ToolBarMapLayers", "cmdMapSaveAutoLoad", "Зберегти для\nавтозавантаження"},
    };
    TFormMapFileView view; // its tools look the same
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.action);
        auto* bar = w->findChild<QToolBar*>(b.toolbar);
        ASSERT_NE(bar, nullptr);
        QAction* a = w->Pages().Map->Action(b.action);
        ASSERT_NE(a, nullptr);
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->toolTip(), a->text());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << bar->width();
        if (QAction* same = view.Action(b.action)) {
            EXPECT_EQ(same->iconText(), a->iconText());
            EXPECT_EQ(same->icon().pixmap(24).toImage(), a->icon().pixmap(24).toImage());
        }
    }
}

// Pictures for docs/screenshots, under a real display:
//   QT_QPA_PLATFORM=xcb ZEMLYAR_SCREENSHOT_DIR=docs/screenshots xvfb-run -a -s "-screen 0 1600x1000x24"
//     build/tests/zemlyar_ui_tests --gtest_filter='NgoWizardMap.Screenshots'
TEST_F(NgoWizardMap, Screenshots) {
    const QString out = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    if (out.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "ZEMLYAR_SCREENSHOT_DIR not set";
    QDir().mkpath(out);
    auto w = OpenWizard();
    ASSERT_EQ(w->Pages().Map->AddMapTables({tab_}), 1);
    TMapLayer* table = w->MapNgo.FindLayer("сусіди");
    table->Labels.Visible = true;
    table->Labels.DataField = "name";
    table->Labels.Style.TextFontSize = 8;
    Settle(300);
    w->Pages().Map->Action("cmdLayerFull")->trigger();
    ASSERT_TRUE(w->Pages().Map->ListMapLayers->SelectLayer("сусіди"));
    w->Pages().Map->Action("cmdLayerFull")->trigger();
    TMapLayer* plot = w->MapNgo.FindLayer(TMapPage::kPlotLayer);
    ClickAt(w->Pages().Map->FMap,
            w->Pages().Map->FMap->MapToScreen(plot->Feature(plot->KeyAt(0)).Centroid()));
    Settle(200);
    EXPECT_TRUE(w->grab().save(out + "/wizard-map.png"));

    // The map view with a table of the same kind under its plots.
    TFormMapFileView view;
    view.PrecisionClass = [] { return 4; };
    const QString file = TestDataPath("map/canvas/three-neighbours-ngo.xml");
    ASSERT_TRUE(view.PrepareMapForFile(file));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.toUtf8().constData()));
    BuildMapObjectsFromExchangeFile(view.Map(), doc, [](const QString&) {});
    view.resize(1200, 760);
    view.ShowMap();
    Settle(300);
    const QString around = dir_.File("довкола.tab");
    ASSERT_TRUE(WriteNeighboursTable(around, "map/tables/three-neighbours-surroundings-wgs84.geojson"));
    EXPECT_EQ(view.OpenTableFiles({around}), 1);
    TMapLayer* under = view.FindLayer("довкола");
    ASSERT_NE(under, nullptr);
    under->Labels = table->Labels;
    view.ListMapLayers->SelectLayer("довкола");
    view.Action("cmdLayerFull")->trigger();
    // A district picked on the map shows its nodes beside it.
    TMapLayer* districts = view.FindLayer(kLayerOcRaion);
    ASSERT_NE(districts, nullptr);
    const TMapFeature& district = districts->Feature(districts->KeyAt(1));
    ClickAt(view.Canvas(), view.Canvas()->MapToScreen(district.Centroid()));
    view.RefreshMap();
    Settle(300);
    EXPECT_TRUE(view.grab().save(out + "/map-view-mapinfo-table.png"));
}
