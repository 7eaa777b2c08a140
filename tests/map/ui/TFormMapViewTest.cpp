/*
 * Drives the map-file view with synthetic Qt input and checks what it shows, selects, edits and
 * reports. The fixture loads a three-district exchange file in a fixed order (prepare the map,
 * build objects from the parsed XML, then show the view at 1100x750), and every test starts from
 * that state. The mouse and key helpers deliver events with QApplication::sendEvent, so the
 * handlers have already run when a helper returns; only deferred work needs processEvents or a
 * short event loop. The tests read the view's messages back from the fixture's TRecordingSink and
 * its navigator calls from a string list.
 */
#include "map/ui/TFormMapView.h"
#include "common/GlobalVar.h"
#include "common/NumberFormat.h"
#include "common/ProgramFiles.h"
#include "common/RecordingSink.h"
#include "map/Imagery.h"
#include "map/MapTables.h"
#include "map/ViewTransform.h"
#include "map/ui/MapLayerDialogs.h"
#include "map/ui/MapStyleEditors.h"
#include "map/ui/MapTableCommands.h"
#include "map/ui/TFormDlgEditFile.h"
#include "map/ui/TMapCanvas.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <pugixml.hpp>

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Formats a rectangle as "x,y wxh" for failure output only; for example, a rect at (0,0) of 420 by
// 320 gives "0,0 420x320".
std::string RectText(const QRectF& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Sends one mouse event straight to w. button is the button that changed and buttons is the state
// after the event, so a press passes LeftButton twice, a release passes LeftButton with NoButton,
// and a move passes NoButton with whatever is still held. The global position is derived from pos,
// so handlers that read either position agree.
void Mouse(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButton button,
           Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// A press and a release at one point with no move between them, so tools see a click and never the
// start of a drag.
void Click(QWidget* w, const QPointF& pos) {
    Mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// Sends only the key press, with no release event.
void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Counts exact matches of p over every part. A closed ring whose first node is repeated at its end
// counts that node twice, and a point that differs only in decimals beyond the stored ones counts
// zero.
int CountAt(const TMapFeature& f, const TMapPoint& p) {
    int n = 0;
    for (const auto& part : f.Parts)
        for (const auto& q : part)
            n += q == p;
    return n;
}

class MapViewTest : public ::testing::Test {
protected:
    // The hooks are set before any file work, so every later call already finds them. An ASSERT
    // failure here ends the test before its body runs. The tests index District(0..2), which is
    // why exactly three districts are required.
    void SetUp() override {
        view = std::make_unique<TFormMapFileView>();
        view->PrecisionClass = [] { return 4; };
        // Records each navigator call as "layer|n|parent"; selecting the second district gives the
        // district layer's name followed by |2|1.
        view->NavigatorLink = [this](const QString& layer, int n, int parent) {
            navigator << QStringLiteral("%1|%2|%3").arg(layer).arg(n).arg(parent);
        };
        file = TestDataPath(QStringLiteral("map/canvas/three-neighbours-ngo.xml"));
        ASSERT_TRUE(view->PrepareMapForFile(file));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.toUtf8().constData()));
        // Objects are built from the parsed XML after PrepareMapForFile. Lines the builder logs go
        // to log, which the first test searches for failure text.
        BuildMapObjectsFromExchangeFile(view->Map(), doc, [this](const QString& line) { log << line; });
        view->resize(1100, 750);
        view->ShowMap();
        // Lets the pending show and resize events run, so the canvas has its final size before the
        // tests convert between screen and map.
        QApplication::processEvents();
        districts = view->FindLayer(kLayerOcRaion);
        ASSERT_NE(districts, nullptr);
        ASSERT_EQ(districts->FeatureCount(), 3);
        canvas = view->Canvas();
    }

    // Picks a district by its position in the layer through KeyAt, not by its key, and returns a
    // reference into the layer.
    const TMapFeature& District(int i) const { return districts->Feature(districts->KeyAt(i)); }
    // A node the first two districts share.
    TMapPoint SharedNode() const {
        // Walks the first ring of district 0 and returns the first node that district 1 also
        // holds, by exact comparison. When none is found, the failure is recorded and a default
        // point is returned, so the test goes on with a point no district has.
        for (const TMapPoint& p : District(0).Parts[0])
            if (CountAt(District(1), p) > 0) return p;
        ADD_FAILURE() << "no shared node";
        return {};
    }
    // Depends on the current view: after any zoom or pan, the same map point gives a different
    // pixel.
    QPointF Px(const TMapPoint& p) const { return canvas->MapToScreen(p); }
    // Searches the coordinate grid for the row whose columns 2 and 3 show x and y in the "0.####"
    // pattern, and returns -1 when no row matches. Because it compares text rather than numbers, a
    // node with a hidden fifth decimal is still found by what the grid shows.
    int RowOf(const TMapPoint& p) const {
        for (int r = 0; r < view->GridCords->rowCount(); ++r)
            if (view->GridCords->item(r, 2)->text() == FormatFloatPattern(QStringLiteral("0.####"), p.x) &&
                view->GridCords->item(r, 3)->text() == FormatFloatPattern(QStringLiteral("0.####"), p.y))
                return r;
        return -1;
    }
    // Clicks at the district's centroid. The ASSERT first checks that the centroid falls inside
    // the district, since for a concave shape it may not; on failure it returns from this helper
    // only, without clicking.
    void SelectDistrict(int i) {
        TMapPoint inside;
        ASSERT_TRUE(GeometryCentroidOf(District(i), &inside));
        Click(canvas, Px(inside));
    }
    // Writes the centroid to *p and reports whether the feature contains it.
    static bool GeometryCentroidOf(const TMapFeature& f, TMapPoint* p) {
        *p = f.Centroid();
        return f.ContainsPoint(*p);
    }

    // The tests use it for scratch files through File and for copying program files in through
    // CopyFromProgram.
    TTestProgramDir dir;
    // Collects the messages the view reports; the tests read them through messages, Texts and
    // LastText, and empty it with Clear.
    TRecordingSink sink;
    // Held as the base view type, although a TFormMapFileView is created.
    std::unique_ptr<TFormMapView> view;
    TMapCanvas* canvas = nullptr;
    TMapLayer* districts = nullptr;
    QString file;
    // log receives lines from the object builder, and navigator receives the formatted navigator
    // calls.
    QStringList log, navigator;
};

} // namespace

TEST_F(MapViewTest, ShowsTheFileWithItsLabelsAndLayerList) {
    // Any log line containing the builder's failure word means an object could not be built; the
    // whole log is printed on failure.
    EXPECT_TRUE(log.filter(QStringLiteral("Неможливо")).isEmpty()) << log.join('\n').toStdString();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Перегляд меж"));
    EXPECT_EQ(view->ListMapLayers->count(), view->Map().LayerCount());
    // The plot fills the view; its seven nodes are numbered, the closing node gets a blank.
    const TMapLayer* numbers = view->FindLayer(kLayerInfoNumbering);
    QStringList texts;
    for (TFeatureKey k : numbers->FeatureKeys())
        texts << numbers->Feature(k).Caption;
    EXPECT_EQ(texts, (QStringList{"1", "2", "3", "4", "5", "6", "7", ""}));
    EXPECT_EQ(view->FindLayer(kLayerInfoNodes)->FeatureCount(), 7);
    // Distances are hidden at first; ticking the layer builds them.
    TMapLayer* distances = view->FindLayer(kLayerInfoDistances);
    EXPECT_EQ(distances->FeatureCount(), 0);
    const auto items = view->ListMapLayers->findItems(kLayerInfoDistances, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    // Ticking the box acts at once: visibility is set and the seven distance labels exist when
    // setCheckState returns, with no event processing.
    items[0]->setCheckState(Qt::Checked);
    EXPECT_TRUE(distances->Visible);
    EXPECT_EQ(distances->FeatureCount(), 7);
}

// Every command carries its text as caption and hint; the toolbar buttons keep their short
// captions whichever tool is pressed, and show the full text as their hint.
TEST_F(MapViewTest, CommandTextsAndToolbar) {
    // Each name must resolve through Action exactly as written, capitals included. The second
    // string is expected as both the action's text and its tooltip.
    const std::pair<const char*, const char*> commands[] = {
        {"CmdSelect", "Визначити об`єкт"},
        {"CmdRecenter", "Пересування"},
        {"CmdZoomin", "Збільшити масштаб"},
        {"cmdZoomout", "Зменьшити масштаб"},
        {"cmdZoomMenu", "Стандартний масштаб"},
        {"cmdRuler", "Лінійка"},
        {"cmdRebuild", "Поновити надписи згідно масштабу"},
        {"cmdOpenMenu", "Відкрити додаткову карту"},
        {"cmdOpenTab", "Відкрити додаткову карту"},
        {"cmdGoogleOpen", "Відкрити карту Google (в межах вікна)"},
        {"cmdEditNodes", "Режим редагування вузлів"},
        {"cmdAddNode", "Режим додавання вузлів (для кожного об`єкту окремо)"},
        {"cmdDelNode", "Видалити вузол (по всіх хто має таку координату)"},
        {"cmdObjNew", "Додати блок в XML (та на карту)"},
        {"cmdObjDel", "Видалити блок з об'єктом в XML та на карті"},
        {"cmdObjCopyTo", "Копіювати виділений об'єкт у інший (замінити виділеним)"},
        {"cmdGetCoord", "Побудувати межу ( як тимчасовий об'єкт)"},
        {"cmdBuildPoint", "Намалювати точку (F3 - прив'язка до вузла)"},
        {"cmdBuildLine", "Намалювати лінію (F3 - прив'язка до вузла, Enter - завершення)"},
        {"cmdBuildRegion", "Намалювати багатокутник (F3 - прив'язка до вузла, Enter - завершення)"},
        {"cmdObjGeo", "Геометрія об`єкту"},
        {"cmdLayerFull", "Показати шар повністю"},
        {"cmdLayerOnly", "Показати саме цей шар"},
        {"cmdLayerNodes", "Показати/Приховати вузли об`єктів"},
        {"cmdLayerClose", "Видалити шар"},
        {"cmdLayerClear", "Очистити шар"},
        {"cmdLayerInfo", "Налаштування шару"},
        {"POPUP_ZOOMTO_500", "1:500"},
        {"POPUP_ZOOMTO_1000", "1:1000"},
        {"POPUP_ZOOMTO_2000", "1:2000"},
        {"POPUP_ZOOMTO_5000", "1:5000"},
        {"POPUP_ZOOMTO_10000", "1:10000"},
    };
    // Lists "objectName=text" for every toolbar button that has a default action, sorted so the
    // comparison does not depend on child order; buttons without an action are left out.
    auto buttonTexts = [this] {
        QStringList texts;
        for (QToolButton* b : view->ToolBarCMD->findChildren<QToolButton*>())
            if (b->defaultAction()) texts << b->defaultAction()->objectName() + QLatin1Char('=') + b->text();
        texts.sort();
        return texts;
    };
    // Captured before any tool is pressed, as the reference the tool loop compares with.
    const QStringList shown = buttonTexts();
    for (auto [name, text] : commands) {
        QAction* a = view->Action(QString::fromUtf8(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), QString::fromUtf8(text)) << name;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(text)) << name;
        // widgetForAction gives no button for an action that is not on the toolbar, so only
        // toolbar commands are checked for a tooltip and a non-empty caption.
        if (auto* b = qobject_cast<QToolButton*>(view->ToolBarCMD->widgetForAction(a))) {
            EXPECT_EQ(b->toolTip(), QString::fromUtf8(text)) << name;
            EXPECT_FALSE(b->text().isEmpty()) << name;
        }
    }
    QStringList labels;
    for (QLabel* l : view->ToolBarCMD->findChildren<QLabel*>())
        labels << l->text();
    // The labels are expected in the order findChildren returns them.
    EXPECT_EQ(labels, (QStringList{"  Вузли: ", "  Блок: ", "  Межа: "}));
    // Pressing tools of different kinds in turn must leave every button's caption as it was.
    for (const char* tool : {"cmdRuler", "cmdBuildLine", "CmdZoomin", "CmdSelect"}) {
        view->Action(QString::fromUtf8(tool))->trigger();
        EXPECT_EQ(buttonTexts(), shown) << tool;
    }
    // The tools show their pictures, not abbreviations, with their whole captions as hints: the toolbar of
    // twenty commands has no room for the captions themselves.
    for (const char* tool : {"CmdSelect", "CmdRecenter", "CmdZoomin", "cmdZoomout", "cmdZoomMenu"}) {
        auto* b = qobject_cast<QToolButton*>(view->ToolBarCMD->widgetForAction(view->Action(tool)));
        ASSERT_NE(b, nullptr) << tool;
        EXPECT_FALSE(b->icon().isNull()) << tool;
        // The icon-only style hides the caption, so the tooltip is the only place the text
        // appears.
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << tool;
        EXPECT_EQ(b->toolTip(), view->Action(tool)->text()) << tool;
    }
}

// District(1) is the second feature, so the view reports ordinal 2, and the navigator hears one
// call naming the layer, that ordinal and parent 1.
TEST_F(MapViewTest, ClickSelectsAParcelAndTellsTheNavigator) {
    SelectDistrict(1);
    EXPECT_EQ(view->SelectedLayerName(), kLayerOcRaion);
    EXPECT_EQ(view->SelectedOrdinal(), 2);
    EXPECT_EQ(navigator, QStringList{QStringLiteral("Оціночний район|2|1")});
    // Five nodes, the closing copy not listed; the attributes of the object.
    EXPECT_EQ(view->GridCords->rowCount(), 5);
    EXPECT_EQ(view->GridCords->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(view->GridCords->item(0, 1)->text(), kLayerOcRaion);
    EXPECT_EQ(view->GridFields->rowCount(), 2);
    EXPECT_EQ(view->GridFields->item(0, 1)->text(), QStringLiteral("uid"));
    EXPECT_EQ(view->GridFields->item(0, 2)->text(), QStringLiteral("2"));

    // The main window's choice selects without telling it back.
    navigator.clear();
    // A selection that comes from the main window through SelectMapObject must not call
    // NavigatorLink, so the navigator list stays empty.
    view->SelectMapObject(kLayerOcRaion, 3, 1);
    EXPECT_EQ(view->SelectedOrdinal(), 3);
    EXPECT_TRUE(navigator.isEmpty());

    // Two objects at once: empty grids, the main window is not moved.
    TMapLayer* plot = view->FindLayer(kLayerOcDilanka);
    // Adding a plot feature while a district is selected leaves two objects selected, which
    // empties the coordinate grid and gives ordinal -1.
    plot->SelectionAdd(plot->KeyAt(0));
    EXPECT_EQ(view->GridCords->rowCount(), 0);
    EXPECT_EQ(view->SelectedOrdinal(), -1);
    EXPECT_TRUE(navigator.isEmpty());
}

// A click writes the point into the status bar as geodesy names it: X the northing, Y the easting.
TEST_F(MapViewTest, TheStatusBarNamesTheNorthingXAndTheEastingY) {
    const TMapPoint p = SharedNode();
    // Rounded to whole pixels and converted back, so the expected text is built from the very map
    // point the click lands on, not from the node itself.
    const QPointF at(std::round(Px(p).x()), std::round(Px(p).y()));
    const TMapPoint under = canvas->ScreenToMap(at);
    Click(canvas, at);
    // The X label carries the map y and the Y label carries the map x, each rounded to four
    // decimals.
    EXPECT_EQ(view->StatusBar1->currentMessage(),
              QStringLiteral(" Координата  Х (північ): ") + FormatDecimals(RoundTo4(under.y), 4) +
                  QStringLiteral("  Y (схід): ") + FormatDecimals(RoundTo4(under.x), 4));
    // The plot is far from the diagonal: the two numbers cannot be taken for each other.
    ASSERT_GT(std::abs(under.x - under.y), 1.0);
}

// Editing a coordinate moves the node in every object that has it, also when the node holds
// more decimals than the grid shows.
TEST_F(MapViewTest, CoordinateEditMovesTheSharedNodeEverywhere) {
    // Runs twice. The first pass uses the node as stored; the second moves it by 0.00003 in x and
    // -0.00003 in y, so it holds a fifth decimal the grid hides. For example, x = 5000.1234
    // becomes 5000.12343 and is still shown as 5000.1234.
    for (double hidden : {0.0, 0.00003}) {
        TMapPoint shared = SharedNode();
        if (hidden != 0) {
            const TMapPoint precise(shared.x + hidden, shared.y - hidden);
            // The move goes through every thematic layer, so both districts hold the precise point
            // before the grid is used.
            ASSERT_TRUE(MoveSharedNode(view->Map(), ThematicLayerNames(), shared, precise).Ok);
            shared = precise;
        }
        const int inSecond = CountAt(District(1), shared); // twice when it is the ring's first node
        SelectDistrict(1);
        const int row = RowOf(shared);
        ASSERT_GE(row, 0) << hidden;
        // The edited y is the shown value plus 1.5, so 4000.1234 becomes 4001.6234. x keeps its
        // shown, rounded value, which is why the moved point uses RoundTo4(shared.x).
        const double newY = RoundTo4(shared.y) + 1.5;
        // Setting the cell text is enough to apply the edit: the checks below run before any event
        // processing.
        view->GridCords->item(row, 3)->setText(FormatDecimals(newY, 4));
        const TMapPoint moved(RoundTo4(shared.x), newY);
        EXPECT_EQ(CountAt(District(0), moved), 1) << hidden;
        EXPECT_EQ(CountAt(District(1), moved), inSecond) << hidden;
        EXPECT_EQ(CountAt(District(0), shared), 0) << hidden;
        // No message may be reported, including in the pass where the node's stored coordinates
        // differ from the text in the grid.
        EXPECT_TRUE(sink.messages.isEmpty()) << sink.LastText().toStdString();
        // The grid shows the node where it is now.
        QApplication::processEvents();
        EXPECT_GE(RowOf(moved), 0) << hidden;
    }
}

// Text that is no number moves nothing, and the grid shows the node as it is again.
TEST_F(MapViewTest, CoordinateEditWithTextThatIsNoNumber) {
    const TMapPoint shared = SharedNode();
    SelectDistrict(1);
    const int row = RowOf(shared);
    ASSERT_GE(row, 0);
    const TMapFeature before = District(1);
    // All three texts go into the x column. The cell is read only after processEvents, so a
    // restore done later in the event loop is also seen.
    for (const char* typed : {"abc", "", "12,5,3"}) {
        view->GridCords->item(row, 2)->setText(QString::fromUtf8(typed));
        QApplication::processEvents();
        // Compares all parts of district 1 with the copy taken before the first edit.
        EXPECT_EQ(District(1).Parts, before.Parts) << typed;
        EXPECT_EQ(view->GridCords->item(row, 2)->text(),
                  FormatFloatPattern(QStringLiteral("0.####"), shared.x))
            << typed;
    }
}

TEST_F(MapViewTest, NodeEditingDragsAndDeletesASharedNode) {
    const TMapPoint shared = SharedNode();
    const int inSecond = CountAt(District(1), shared);
    // Every edit tells the main window that the file has changes to save.
    int edits = 0;
    // Counts each GeometryEdited call; the count is checked after a drag, a deletion and a refused
    // deletion.
    view->GeometryEdited = [&edits] { ++edits; };
    // The command toggles: this first trigger turns node editing on and makes the districts
    // editable, and the trigger at the end turns it off.
    view->Action(QStringLiteral("cmdEditNodes"))->trigger();
    ASSERT_TRUE(view->NodeEditing());
    EXPECT_TRUE(districts->Editable);
    const QPointF from = Px(shared), to = from + QPointF(12, -9);
    // Press, two moves and a release with the left button held. The drag passes an intermediate
    // point before ending 12 px right of and 9 px above the node.
    Mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseMove, from + QPointF(6, -4), Qt::NoButton, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const TMapPoint target = canvas->ScreenToMap(to);
    // The dropped node is stored rounded to four decimals, so the expected point is the rounded
    // map position under the release pixel.
    const TMapPoint moved(RoundTo4(target.x), RoundTo4(target.y));
    EXPECT_EQ(CountAt(District(0), moved), 1);
    EXPECT_EQ(CountAt(District(1), moved), inSecond);
    EXPECT_EQ(CountAt(District(0), shared), 0);

    // The dragged node stays picked: deleting it removes it from both parcels.
    const size_t before0 = District(0).Parts[0].size(), before1 = District(1).Parts[0].size();
    // Each ring loses one entry. The node was picked by the drag, so no click is needed first.
    view->Action(QStringLiteral("cmdDelNode"))->trigger();
    EXPECT_EQ(District(0).Parts[0].size(), before0 - 1);
    EXPECT_EQ(District(1).Parts[0].size(), before1 - 1);
    EXPECT_EQ(CountAt(District(1), moved), 0);
    // Triggered again while no object holds the picked coordinates: the deletion is refused with a
    // message and is not counted as an edit.
    view->Action(QStringLiteral("cmdDelNode"))->trigger();
    EXPECT_EQ(sink.LastText(), QStringLiteral("Програма не визначила виділений вузол. Повторіть ще раз."));
    EXPECT_EQ(edits, 2); // the drag and the deletion; the refused deletion changed nothing

    // Turning the mode off makes the districts read-only again, while the numbering layer stays
    // editable.
    view->Action(QStringLiteral("cmdEditNodes"))->trigger();
    EXPECT_FALSE(view->NodeEditing());
    EXPECT_FALSE(districts->Editable);
    EXPECT_TRUE(view->FindLayer(kLayerInfoNumbering)->Editable);
}

// A node of a temporary object is deleted from that object; a node no object has any longer
// is reported, not passed over.
TEST_F(MapViewTest, DeletesANodeOfATemporaryObject) {
    const TMapRect all = districts->Bounds();
    // Sets a view three district widths across, centred one district width east of the districts'
    // eastern edge, before drawing at fixed pixels.
    canvas->View().ZoomTo(all.Width() * 3, all.x2 + all.Width(), all.Centre().y);
    view->Action(QStringLiteral("cmdBuildRegion"))->trigger();
    const QPointF corners[] = {{700, 300}, {800, 300}, {800, 400}, {700, 400}};
    for (const QPointF& p : corners)
        Click(canvas, p);
    // Four clicks and Enter close the region; the stored ring repeats its first point, hence five
    // entries.
    Key(canvas, Qt::Key_Return);
    TMapLayer* temp = view->FindLayer(kLayerTemporary);
    ASSERT_EQ(temp->FeatureCount(), 1);
    const TMapFeature region = temp->Feature(temp->KeyAt(0));
    ASSERT_EQ(region.Parts[0].size(), 5u);
    // A snapshot of all three district rings, compared afterwards to show that the deletion
    // touched only the temporary object.
    const std::vector<TMapPoints> thematicBefore{District(0).Parts[0], District(1).Parts[0],
                                                 District(2).Parts[0]};

    // The selection tool is set before node editing, so the following click picks a node rather
    // than drawing.
    view->SetTool(ToolSelect);
    view->Action(QStringLiteral("cmdEditNodes"))->trigger();
    // Picks the third ring entry, a corner that is neither the first entry nor the repeated last
    // one.
    const TMapPoint node = region.Parts[0][2];
    Click(canvas, Px(node));
    ASSERT_TRUE(canvas->Tools().SelectedNode().has_value());
    view->Action(QStringLiteral("cmdDelNode"))->trigger();
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.LastText().toStdString();
    const TMapFeature& after = temp->Feature(temp->KeyAt(0));
    ASSERT_EQ(after.Parts[0].size(), 4u);
    EXPECT_EQ(CountAt(after, node), 0);
    EXPECT_EQ(after.Parts[0].front(), after.Parts[0].back());
    EXPECT_EQ((std::vector<TMapPoints>{District(0).Parts[0], District(1).Parts[0], District(2).Parts[0]}),
              thematicBefore);

    // A pick whose coordinates no object holds any longer.
    Click(canvas, Px(after.Parts[0][1]));
    ASSERT_TRUE(canvas->Tools().SelectedNode().has_value());
    // Shifts the picked point 1000 map units east and writes it back, so the pick refers to
    // coordinates no object holds.
    TNodeHit stale = *canvas->Tools().SelectedNode();
    stale.Point = TMapPoint(stale.Point.x + 1000, stale.Point.y);
    canvas->Tools().SetSelectedNode(stale);
    view->Action(QStringLiteral("cmdDelNode"))->trigger();
    EXPECT_EQ(sink.LastText(), QStringLiteral("Програма не визначила виділений вузол. Повторіть ще раз."));
}

// A new file replaces the layers node editing was switched on for: the mode ends with them.
TEST_F(MapViewTest, PreparingTheMapForAFileEndsNodeEditing) {
    view->Action(QStringLiteral("cmdEditNodes"))->trigger();
    Click(canvas, Px(SharedNode()));
    ASSERT_TRUE(canvas->Tools().SelectedNode().has_value());
    // A node was picked first, so this shows that PrepareMapForFile clears the pick as well as the
    // mode and the checked state of the command.
    ASSERT_TRUE(view->PrepareMapForFile(file));
    EXPECT_FALSE(view->NodeEditing());
    EXPECT_FALSE(view->Action(QStringLiteral("cmdEditNodes"))->isChecked());
    EXPECT_FALSE(canvas->Tools().SelectedNode().has_value());
    EXPECT_EQ(canvas->Tools().EditMode(), EditModeObjects);
}

// A label layer that fails to build names what was being done: ticking it in the layer list,
// or the set-up of the map.
TEST_F(MapViewTest, LabelLayerFailuresNameTheirOccasion) {
    // Each case gives a name for failure output and the prefix its message must start with, before
    // the common "Операція: " part.
    struct Case {
        const char* name;
        std::function<void()> act;
        QString prefix;
    } cases[] = {
        {"ticking the distances",
         [this] {
             view->ListMapLayers->findItems(kLayerInfoDistances, Qt::MatchExactly)[0]->setCheckState(
                 Qt::Checked);
         },
         QStringLiteral("Відображення шару: ")},
        {"rebuilding for the scale", [this] { view->Action(QStringLiteral("cmdRebuild"))->trigger(); },
         QStringLiteral("Налагоджування вигляду мапи: ")},
    };
    // An infinite offset factor makes the label build fail. The factor is saved and restored
    // around each act, so only the act itself meets the infinite value and the next case starts
    // from the normal setting.
    const double factor = view->Map().Labels.OffsetFactor;
    for (const Case& c : cases) {
        sink.messages.clear();
        view->Map().Labels.OffsetFactor = std::numeric_limits<double>::infinity();
        c.act();
        view->Map().Labels.OffsetFactor = factor;
        ASSERT_FALSE(sink.messages.isEmpty()) << c.name;
        EXPECT_TRUE(sink.LastText().startsWith(c.prefix + QStringLiteral("Операція: ")))
            << c.name << ": " << sink.LastText().toStdString();
    }
}

// A first plot object that is no region cannot carry the label layers: said as the plot's step.
TEST_F(MapViewTest, APlotThatIsNoRegionIsSaidWhenTheLabelsAreBuilt) {
    TMapLayer* plot = view->FindLayer(kLayerOcDilanka);
    ASSERT_NE(plot, nullptr);
    // Replaces the first plot feature with a two-point line in the default style.
    plot->UpdateFeature(plot->KeyAt(0), TMapFeature::MakeLine({{0, 0}, {10, 10}}, DefaultMapStyle()));
    sink.Clear();
    view->Action(QStringLiteral("cmdRebuild"))->trigger();
    ASSERT_EQ(sink.messages.size(), 1);
    // A carriage return separates the step from the error inside the one message, and the
    // numbering layer stays empty afterwards.
    EXPECT_EQ(sink.LastText(),
              QStringLiteral("Налагоджування вигляду мапи: Операція: Створення ділянки\rПомилка: "
                             "перший об'єкт шару \"") +
                  kLayerOcDilanka + QStringLiteral("\" не є полігоном"));
    EXPECT_EQ(view->FindLayer(kLayerInfoNumbering)->FeatureCount(), 0);
}

// "Показати саме цей шар" and the boxes of the list leave the grids to the visible layers.
TEST_F(MapViewTest, TheGridsFollowTheLayersShown) {
    // Starts with district 2 selected and one navigator call. The steps run in order, each from
    // the state the previous one left.
    SelectDistrict(1);
    ASSERT_EQ(view->GridCords->rowCount(), 5);
    ASSERT_EQ(navigator.size(), 1);
    struct Step {
        const char* name;
        std::function<void()> act;
        int rows;
    } steps[] = {
        {"only the plot",
         [this] {
             ASSERT_TRUE(view->ListMapLayers->SelectLayer(kLayerOcDilanka));
             view->Action(QStringLiteral("cmdLayerOnly"))->trigger();
         },
         0},
        {"only the districts",
         [this] {
             ASSERT_TRUE(view->ListMapLayers->SelectLayer(kLayerOcRaion));
             view->Action(QStringLiteral("cmdLayerOnly"))->trigger();
         },
         5},
        {"the districts' box cleared",
         [this] {
             view->ListMapLayers->findItems(kLayerOcRaion, Qt::MatchExactly)[0]->setCheckState(Qt::Unchecked);
         },
         0},
        {"and ticked again",
         [this] {
             view->ListMapLayers->findItems(kLayerOcRaion, Qt::MatchExactly)[0]->setCheckState(Qt::Checked);
         },
         5},
    };
    // Five coordinate rows and two attribute rows appear whenever the districts are visible, and
    // none otherwise. The ordinal comes back as 2 when the layer is ticked again, so hiding the
    // layer does not drop the selection itself.
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(view->GridCords->rowCount(), step.rows) << step.name;
        EXPECT_EQ(view->GridFields->rowCount(), step.rows ? 2 : 0) << step.name;
        EXPECT_EQ(view->SelectedOrdinal(), step.rows ? 2 : -1) << step.name;
    }
    // The plot stays hidden: showing only the districts hid it, and no step shows it again.
    EXPECT_FALSE(view->FindLayer(kLayerOcDilanka)->Visible);
    EXPECT_EQ(navigator.size(), 1) << "showing layers does not move the main window";
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.LastText().toStdString();
}

// Minimising the map takes the program's main window along; restoring brings both back.
TEST_F(MapViewTest, MinimisingTheMapMinimisesTheProgram) {
    // A separate main window is shown first. The view's minimise must carry it along, and
    // showNormal must restore both.
    QMainWindow main;
    main.show();
    view->show();
    view->showMinimized();
    EXPECT_TRUE(main.isMinimized());
    view->showNormal();
    EXPECT_FALSE(view->isMinimized());
    EXPECT_FALSE(main.isMinimized());
}

TEST_F(MapViewTest, SnapPutsTheNodeIntoTheDrawingAndReportsMisses) {
    const TMapPoint shared = SharedNode();
    view->Action(QStringLiteral("cmdBuildLine"))->trigger();
    // The mouse a few pixels off the node: well inside three screen millimetres.
    Mouse(canvas, QEvent::MouseMove, Px(shared) + QPointF(4, 3), Qt::NoButton, Qt::NoButton);
    // SnapToNode uses the last mouse position, 5 pixels off the node (4 across, 3 down), and adds
    // the exact stored node, not the cursor's map point, as the first drawing point.
    view->SnapToNode();
    ASSERT_EQ(view->DrawingPoints().size(), 1u);
    EXPECT_EQ(view->DrawingPoints()[0], shared);
    EXPECT_EQ(view->FindLayer(kLayerCosmetic)->FeatureCount(), 1); // the start marker, the circle is gone

    // A second point by a click, then Enter: the line lands on the temporary layer.
    Click(canvas, Px(shared) + QPointF(80, 40));
    // Enter ends the line with two points and removes the start marker from the cosmetic layer.
    Key(canvas, Qt::Key_Return);
    TMapLayer* temp = view->FindLayer(kLayerTemporary);
    ASSERT_EQ(temp->FeatureCount(), 1);
    const TMapFeature& line = temp->Feature(temp->KeyAt(0));
    EXPECT_EQ(line.Type, TFeatureType::Line);
    EXPECT_EQ(line.Parts[0].front(), shared);
    EXPECT_EQ(view->FindLayer(kLayerCosmetic)->FeatureCount(), 0);

    // Far from everything, and near a side but no node.
    const TMapRect all = districts->Bounds();
    Mouse(canvas, QEvent::MouseMove, Px({all.x2 + 300, all.y2 + 300}), Qt::NoButton, Qt::NoButton);
    view->SetTool(ToolSelect);
    // In a view 3000 units across, the point 1000 east of the districts' eastern edge has no
    // object near it, which gives the object-not-found message.
    canvas->View().ZoomTo(3000, all.Centre().x, all.Centre().y);
    Mouse(canvas, QEvent::MouseMove, Px({all.x2 + 1000, all.y1}), Qt::NoButton, Qt::NoButton);
    view->SnapToNode();
    EXPECT_EQ(sink.LastText(), QStringLiteral("Об'єкт для прив'язки не знайдений."));
    // In a view 100 units across, the midpoint of the first edge of district 2 lies on its
    // boundary. The object is near but no node is, which gives the second message.
    canvas->View().ZoomTo(100, all.Centre().x, all.Centre().y);
    const TMapPoints& ring = District(1).Parts[0];
    const TMapPoint mid((ring[0].x + ring[1].x) / 2, (ring[0].y + ring[1].y) / 2);
    Mouse(canvas, QEvent::MouseMove, Px(mid), Qt::NoButton, Qt::NoButton);
    view->SnapToNode();
    EXPECT_EQ(sink.LastText(), QStringLiteral("Вузол для прив'язки не знайдений."));
}

// Tab on the map asks for the choice among the objects under the cursor a moment later.
TEST_F(MapViewTest, TabOnTheMapAsksForTheObjectChoice) {
    int asked = 0;
    // Replaces the command's handler with a counter, so the test sees when the command runs.
    view->SetCommandHandler(QStringLiteral("POPUP_SELECTDRILL"), [&asked] { ++asked; });
    Key(canvas, Qt::Key_Tab);
    // Not counted right after the key, because the command is deferred. The 250 ms event loop
    // below gives it time to run.
    EXPECT_EQ(asked, 0);
    QEventLoop wait;
    QTimer::singleShot(250, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_EQ(asked, 1);
    view->Action(QStringLiteral("POPUP_SELECTDRILL"))->trigger();
    EXPECT_EQ(asked, 2);
    // The map menu's entry says what it does, with its key beside it.
    EXPECT_EQ(view->Action(QStringLiteral("POPUP_SELECTDRILL"))->text(),
              QStringLiteral("Вибрати з об'єктів під курсором\tTab"));
}

TEST_F(MapViewTest, ALabelExpressionThatFailsWhileDrawingIsShownOnceAndTheMapStaysUsable) {
    // A label of the districts divides by zero: drawing fails inside the paint event.
    districts->Dataset().AddComputedField(QStringLiteral("broken"),
                                          QStringLiteral("1 / (Area(obj, \"sq m\") - Area(obj, \"sq m\"))"));
    // Turns labels on with the computed field whose area minus itself is zero, so every label
    // evaluation divides by zero while the districts are drawn.
    districts->Labels.Visible = true;
    districts->Labels.DataField = QStringLiteral("broken");
    sink.Clear();
    // Three rounds of refresh and repaint. The failure must be reported once in total, not once
    // per paint, and must not escape the paint as an exception.
    for (int i = 0; i < 3; ++i) {
        canvas->Refresh();
        EXPECT_NO_THROW(canvas->repaint());
        QApplication::processEvents();
    }
    ASSERT_EQ(sink.Texts().size(), 1) << sink.Texts().join('|').toStdString();
    EXPECT_TRUE(sink.Texts()[0].contains(QStringLiteral("Ділення на нуль"))) << sink.Texts()[0].toStdString();
    // Once the label is mended, the map draws again and the view still answers.
    districts->Labels.Visible = false;
    canvas->Refresh();
    EXPECT_NO_THROW(canvas->repaint());
    QApplication::processEvents();
    EXPECT_EQ(sink.Texts().size(), 1);
    // Rendering off screen at factor 1.0 must also work after the failed paints.
    EXPECT_NO_THROW(canvas->RenderToImage(1.0));
}

// Each tool of the toolbar, taken by its button, gets the canvas's own mouse events: a click or a drag does
// that tool's work on the view or the selection, and the canvas shows the tool's cursor.
TEST_F(MapViewTest, ToolbarToolsWorkThroughTheCanvasMouse) {
    // The view's map, whose selection is cleared before each case.
    TMap& map = canvas->Map();
    struct Case {
        const char* action;
        bool drag; // a drag from (300, 300) to (420, 380), else a click at (300, 300)
        Qt::CursorShape cursor;
        std::function<void(double zoom, double cx, double cy, const TMapRect& box)> check;
    };
    // Screen points of the gestures: the drag covers 120 px to the right and 80 px down.
    const QPointF from(300, 300), to(420, 380);
    const Case cases[] = {
        {"CmdZoomin", false, Qt::CrossCursor,
         [&](double zoom, double, double, const TMapRect&) {
             // A click of the zoom-in tool halves the view's zoom value and zoom-out doubles it;
             // for example, 800 becomes 400 or 1600.
             EXPECT_DOUBLE_EQ(view->View().Zoom(), zoom / 2);
         }},
        {"cmdZoomout", false, Qt::CrossCursor,
         [&](double zoom, double, double, const TMapRect&) {
             EXPECT_DOUBLE_EQ(view->View().Zoom(), zoom * 2);
         }},
        {"CmdZoomin", true, Qt::CrossCursor,
         [&](double zoom, double, double, const TMapRect& box) {
             // A dragged box is fitted into the view, so the zoom falls below half and the centre
             // moves to the middle of the box.
             EXPECT_LT(view->View().Zoom(), zoom / 2) << "the box is fitted into the view";
             EXPECT_NEAR(view->View().CenterX(), (box.x1 + box.x2) / 2, 1e-6);
             EXPECT_NEAR(view->View().CenterY(), (box.y1 + box.y2) / 2, 1e-6);
         }},
        {"CmdRecenter", true, Qt::OpenHandCursor,
         [&](double zoom, double cx, double cy, const TMapRect&) {
             EXPECT_DOUBLE_EQ(view->View().Zoom(), zoom);
             // Dragging the view right and down moves its centre left and up in map units, since
             // screen y grows downward and map y upward. At 2 map units per pixel, the centre
             // moves 240 west and 160 north.
             const double perPixel = TViewTransform::FromView(view->View()).PixelsToMap(1);
             EXPECT_NEAR(view->View().CenterX(), cx - 120 * perPixel, 1e-6);
             EXPECT_NEAR(view->View().CenterY(), cy + 80 * perPixel, 1e-6);
         }},
        {"CmdSelect", true, Qt::ArrowCursor,
         [&](double zoom, double, double, const TMapRect& box) {
             EXPECT_DOUBLE_EQ(view->View().Zoom(), zoom);
             // A drag box selects without zooming: a district is selected exactly when its
             // centroid lies in the box.
             for (int i = 0; i < districts->FeatureCount(); ++i)
                 EXPECT_EQ(districts->IsSelected(districts->KeyAt(i)), box.Contains(District(i).Centroid()))
                     << "district " << i;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Each case starts from the plot zoomed to fit and an empty selection, and reads zoom,
        // centre and box before the gesture.
        view->ZoomToLayer(kLayerOcDilanka);
        map.ClearSelection();
        view->Action(QString::fromLatin1(c.action))->trigger();
        const double zoom = view->View().Zoom(), cx = view->View().CenterX(), cy = view->View().CenterY();
        // The box's low corner takes x from the drag's start and y from its end, because the start
        // pixel is above and left of the end pixel and screen y runs opposite to map y.
        const TMapRect box(canvas->ScreenToMap(from).x, canvas->ScreenToMap(to).y, canvas->ScreenToMap(to).x,
                           canvas->ScreenToMap(from).y);
        Mouse(canvas, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        // The cursor is read after a plain move, before the press.
        EXPECT_EQ(canvas->cursor().shape(), c.cursor);
        Mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        if (c.drag) {
            Mouse(canvas, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
            Mouse(canvas, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            Mouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        } else {
            Mouse(canvas, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
        }
        c.check(zoom, cx, cy, box);
    }
    // Node editing stands in for the selection tool: a drag of a shared node moves it in both districts.
    view->ZoomToLayer(kLayerOcDilanka);
    view->Action(QStringLiteral("CmdSelect"))->trigger();
    // Node editing is switched on directly while the selection tool is active, and hovering a node
    // then shows the pointing-hand cursor.
    view->SetNodeEditing(true);
    const TMapPoint node = SharedNode();
    const QPointF at = Px(node);
    Mouse(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(canvas->cursor().shape(), Qt::PointingHandCursor);
    Mouse(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseMove, at + QPointF(10, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseMove, at + QPointF(20, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseButtonRelease, at + QPointF(20, 0), Qt::LeftButton, Qt::NoButton);
    // After a 20 px drag east, the old position is gone from both districts, so the shared node
    // moved in each.
    EXPECT_EQ(CountAt(District(0), node), 0);
    EXPECT_EQ(CountAt(District(1), node), 0);
    view->SetNodeEditing(false);
}

TEST_F(MapViewTest, RulerMeasuresTheClickedPoints) {
    view->Action(QStringLiteral("cmdRuler"))->trigger();
    const QPointF a(200, 300), b(500, 300), c(500, 100);
    for (const QPointF& p : {a, b, c})
        Click(canvas, p);
    const TMapPoint pa = canvas->ScreenToMap(a), pb = canvas->ScreenToMap(b), pc = canvas->ScreenToMap(c);
    // The ruler adds the two legs between the clicks, 300 px across and then 200 px up on screen,
    // each in map units. At 2 map units per pixel, that is 600 + 400 = 1000.
    const double d = std::hypot(pb.x - pa.x, pb.y - pa.y) + std::hypot(pc.x - pb.x, pc.y - pb.y);
    EXPECT_NEAR(view->RulerDistance(), d, 1e-6);
    // The status label shows the sum with two decimals and the metre unit.
    EXPECT_EQ(view->LabelMapStatus->text(),
              QStringLiteral("Відстань: ") + FormatDecimals(d, 2) + QStringLiteral(" м"));
}

TEST_F(MapViewTest, DrawingARegionAndClickingOutsideTheBounds) {
    view->Action(QStringLiteral("cmdBuildRegion"))->trigger();
    // Three clicks and Enter give a closed triangle of four ring entries. Its first entry is the
    // map point under (300, 300), rounded to four decimals.
    for (const QPointF& p : {QPointF(300, 300), QPointF(400, 300), QPointF(350, 200)})
        Click(canvas, p);
    Key(canvas, Qt::Key_Return);
    TMapLayer* temp = view->FindLayer(kLayerTemporary);
    ASSERT_EQ(temp->FeatureCount(), 1);
    const TMapFeature& region = temp->Feature(temp->KeyAt(0));
    EXPECT_EQ(region.Type, TFeatureType::Region);
    ASSERT_EQ(region.Parts[0].size(), 4u);
    const TMapPoint first = canvas->ScreenToMap(QPointF(300, 300));
    EXPECT_EQ(region.Parts[0][0], TMapPoint(RoundTo4(first.x), RoundTo4(first.y)));

    // 400 km across: the view's edge lies outside the 50 km window of the finest precision.
    canvas->View().ZoomTo(400000, canvas->View().CenterX(), canvas->View().CenterY());
    EXPECT_TRUE(view->ErrorPanel->isHidden());
    // With the fixture's precision class, the point at (5, 5) is rejected: the panel opens with
    // the range message and no drawing point is kept.
    Click(canvas, QPointF(5, 5));
    EXPECT_FALSE(view->ErrorPanel->isHidden());
    EXPECT_EQ(view->ErrorPanelMsg->text(),
              QStringLiteral("Координата не вписується в діапазон допустимих координат вказаної точності."));
    EXPECT_TRUE(view->DrawingPoints().empty());
    // The panel's close button hides it again.
    view->BErrorPanelClose->click();
    EXPECT_TRUE(view->ErrorPanel->isHidden());
}

TEST_F(MapViewTest, OpensAGeoJsonTableAndRemembersIt) {
    const QString table = TestDataPath(QStringLiteral("map/canvas/buildings.geojson"));
    // Returns the number of tables opened. The path goes to the recent list and is written to the
    // settings file, as a fresh TRecentMaps loaded from that file shows.
    EXPECT_EQ(view->OpenTableFiles({table}), 1);
    EXPECT_EQ(view->ListMapLayers->findItems(QStringLiteral("buildings"), Qt::MatchExactly).size(), 1);
    EXPECT_EQ(view->RecentMaps().Paths(), QStringList{table});
    TRecentMaps saved;
    saved.Load(GlobalVar().Settings.IniFile);
    EXPECT_EQ(saved.Paths(), QStringList{table});

    // A working layer cannot be removed; the table can.
    view->ListMapLayers->setCurrentItem(view->ListMapLayers->findItems(kLayerOcRaion, Qt::MatchExactly)[0]);
    // The district layer is a working layer, so closing is refused, and clearing is refused too
    // because only the temporary layer may be cleared.
    view->Action(QStringLiteral("cmdLayerClose"))->trigger();
    EXPECT_EQ(sink.LastText(), QStringLiteral("Не можливо видалити робочий шар."));
    view->Action(QStringLiteral("cmdLayerClear"))->trigger();
    EXPECT_EQ(sink.LastText(), QStringLiteral("Очистити можно тільки тимчасовий шар."));
    view->ListMapLayers->setCurrentItem(
        view->ListMapLayers->findItems(QStringLiteral("buildings"), Qt::MatchExactly)[0]);
    view->Action(QStringLiteral("cmdLayerClose"))->trigger();
    EXPECT_EQ(view->FindLayer(QStringLiteral("buildings")), nullptr);

    // A file that cannot be read.
    EXPECT_EQ(view->OpenTableFiles({dir.File(QStringLiteral("немає.tab"))}), 0);
    EXPECT_TRUE(sink.LastText().startsWith(QStringLiteral("Відкривання карти \"немає.tab\"\rПомилка: ")));
}

// While the map shows the whole plot, a new size of the window (maximising it) fits the plot into the new
// size; once the user zoomed, a resize keeps the user's view.
TEST_F(MapViewTest, AResizeFitsTheWholePlotAgain) {
    const TMapLayer* plot = view->FindLayer(kLayerOcDilanka);
    ASSERT_NE(plot, nullptr);
    ASSERT_GT(plot->FeatureCount(), 0);
    // Collects the screen bounds of the plot's nodes from tiny rectangles, because QRectF::united
    // ignores null rectangles and a point-sized rectangle would be null.
    auto plotOnScreen = [&] {
        QRectF r;
        for (TFeatureKey k : plot->FeatureKeys())
            for (const auto& part : plot->Feature(k).Parts)
                for (const TMapPoint& p : part)
                    r = r.isNull() ? QRectF(Px(p), QSizeF(0.01, 0.01))
                                   : r.united(QRectF(Px(p), QSizeF(0.01, 0.01)));
        return r;
    };
    view->resize(420, 320);
    QApplication::processEvents();
    const QRectF small = plotOnScreen();
    EXPECT_TRUE(QRectF(canvas->rect()).contains(small)) << RectText(small) << " " << RectText(canvas->rect());
    // Both sizes must keep the whole plot inside the canvas. The larger window must also show it
    // at least 1.3 times larger in width plus height, so the plot was refitted, not just left in
    // place.
    view->resize(780, 580);
    QApplication::processEvents();
    const QRectF large = plotOnScreen();
    EXPECT_TRUE(QRectF(canvas->rect()).contains(large)) << RectText(large) << " " << RectText(canvas->rect());
    EXPECT_GT(large.width() + large.height(), 1.3 * (small.width() + small.height()));

    // A wheel step of 120 counts as a user zoom; after it, a resize must leave the zoom value
    // exactly as it was.
    QWheelEvent wheel(QPointF(100, 100), canvas->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    const double zoom = canvas->View().Zoom();
    view->resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(canvas->View().Zoom(), zoom);
}

TEST_F(MapViewTest, StandardScaleAndWheel) {
    view->Action(QStringLiteral("POPUP_ZOOMTO_500"))->trigger();
    // The 1:500 command sets the zoom to 5 times the screen width in centimetres, since 1 cm on
    // screen shows 500 cm, that is 5 m. A canvas 30 cm wide therefore spans 150.
    EXPECT_NEAR(canvas->View().Zoom(), 5 * canvas->ScreenWidthCm(), 1e-9);
    const double zoom = canvas->View().Zoom();
    QWheelEvent wheel(QPointF(100, 100), canvas->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A forward wheel step at (100, 100) zooms in, making the zoom value smaller.
    QApplication::sendEvent(canvas, &wheel);
    EXPECT_LT(canvas->View().Zoom(), zoom);
}

// Pictures for the documentation, under a real display:
//   QT_QPA_PLATFORM=xcb ZEMLYAR_SCREENSHOT_DIR=docs/screenshots xvfb-run -a
//     build/tests/zemlyar_ui_tests --gtest_filter='MapViewTest.Screenshots'
TEST_F(MapViewTest, Screenshots) {
    const QString out = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    // Skipped unless the environment gives the output folder.
    if (out.isEmpty()) GTEST_SKIP() << "ZEMLYAR_SCREENSHOT_DIR not set";
    QDir().mkpath(out);
    // Let the window system settle the layout before the view is fitted.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    // The first picture has distances on, the districts fitted, labels rebuilt and district 2
    // selected. The second has a GeoJSON table labelled by name in 8-point text, with distances
    // off and no selection.
    view->ListMapLayers->findItems(kLayerInfoDistances, Qt::MatchExactly)[0]->setCheckState(Qt::Checked);
    view->ZoomToLayer(kLayerOcRaion);
    view->BuildLabelLayers(true);
    SelectDistrict(1);
    QApplication::processEvents();
    EXPECT_TRUE(view->grab().save(out + QStringLiteral("/map-view-three-parcels.png")));
    EXPECT_EQ(view->OpenTableFiles({TestDataPath(QStringLiteral("map/canvas/buildings.geojson"))}), 1);
    TMapLayer* buildings = view->FindLayer(QStringLiteral("buildings"));
    buildings->Labels.Visible = true;
    buildings->Labels.DataField = QStringLiteral("name");
    buildings->Labels.Style.TextFontSize = 8;
    view->ListMapLayers->findItems(kLayerInfoDistances, Qt::MatchExactly)[0]->setCheckState(Qt::Unchecked);
    view->RefreshMap();
    canvas->Map().ClearSelection();
    QApplication::processEvents();
    EXPECT_TRUE(view->grab().save(out + QStringLiteral("/map-view-geojson-table.png")));
}

// Until an imagery source is set up, every command of the imagery menu says in Ukrainian what it
// cannot do: the loads how to set up a source (no Windows library is named), the image commands
// that there is no image yet.
TEST_F(MapViewTest, ImageryMenuSaysImageryIsNotConfigured) {
    QAction* google = view->Action(QStringLiteral("cmdGoogleOpen"));
    ASSERT_NE(google, nullptr);
    ASSERT_NE(google->menu(), nullptr);
    const QString ini = GlobalVar().Settings.IniFile;
    // The text expected for loads without a source, built from the same settings file the view
    // uses.
    const QString notConfigured = ImageryNotConfiguredText(ini, false);
    QList<QAction*> commands;
    // Keeps only the commands: separators, checkable entries, the WGS84 parameters entry and the
    // source set-up entry are left out, which leaves nine.
    for (QAction* a : google->menu()->actions())
        if (!a->isSeparator() && !a->isCheckable() && a->text() != QStringLiteral("Параметри СК-WGS84") &&
            a->objectName() != QStringLiteral("cmdImagerySource"))
            commands << a;
    EXPECT_EQ(commands.size(), 9);
    // The module's help opens in the text viewer, not in a message box.
    QStringList viewers;
    // Every dialog the view runs is handed to this runner instead of being shown. It records the
    // title and text of a text viewer and answers Rejected, so no dialog waits for input.
    SetMapDialogRunner([&](QDialog& d) {
        auto* viewer = qobject_cast<TFormDlgEditFile*>(&d);
        EXPECT_NE(viewer, nullptr) << d.objectName().toStdString();
        if (viewer) viewers << viewer->windowTitle() + QStringLiteral("|") + viewer->Text();
        return int(QDialog::Rejected);
    });
    for (QAction* a : commands) {
        sink.Clear();
        a->trigger();
        // The module information entry reports nothing to the sink; its text goes to the viewer.
        if (a->text() == QStringLiteral("Інформація про модуль")) {
            EXPECT_TRUE(sink.Texts().isEmpty()) << sink.LastText().toStdString();
            continue;
        }
        // Scale entries, whose text starts with "на 1:", say how to set up a source; the other
        // commands say the imagery layer is not loaded.
        const QString expected = a->text().startsWith(QStringLiteral("на 1:"))
                                     ? notConfigured
                                     : QStringLiteral("Шар карти Google не завантажений.");
        EXPECT_EQ(sink.Texts(), QStringList{expected}) << a->text().toStdString();
    }
    // Reset with an empty function once the menu has been walked.
    SetMapDialogRunner({});
    ASSERT_EQ(viewers.size(), 1);
    // The help names its five known problems.
    for (const char* problem :
         {"\n1. Ділянки зміщені", "\n2. Зміщення на краях знімка", "200 px", "\n3. Знімок не відображається",
          "\n4. Помилки завантаження", "брандмауер", "\n5. Помилки відкриття знімка"})
        EXPECT_TRUE(viewers[0].contains(QString::fromUtf8(problem))) << problem;
    // The viewer shows the module text with carriage returns turned into line feeds, which the
    // numbered-problem checks above rely on.
    EXPECT_EQ(viewers[0],
              QStringLiteral("Інформація про модуль|") + ImageryModuleInfoText(ini).replace('\r', '\n'));
    // The not-configured text names no library file.
    EXPECT_FALSE(notConfigured.contains(QStringLiteral("dcef3")));
    EXPECT_FALSE(notConfigured.contains(QStringLiteral(".dll")));
}

// Tables written by ogr2ogr open from the dialog's formats; a table layer is saved under another
// name, a working layer and the layer's own file are refused; the layer settings name the systems
// from the catalogue beside the program.
TEST_F(MapViewTest, TablesAreSavedUnderAnotherNameAndTheirSystemsNamed) {
    const QString tab = dir.File(QStringLiteral("сусіди.tab"));
    // Both tables are written with ogr2ogr; the assertion message names the package that supplies
    // it.
    ASSERT_TRUE(WriteNeighboursTable(tab)) << "ogr2ogr (gdal-bin) is needed";
    ASSERT_TRUE(WriteNeighboursTable(dir.File(QStringLiteral("обмін.mif"))));
    EXPECT_TRUE(MapTableOpenFilter().contains(QStringLiteral("*.mif")));
    EXPECT_TRUE(MapTableOpenFilter().startsWith(QStringLiteral("Mapinfo table (*.tab)")));
    // A .tab and a .mif open in one call, and each layer is named after its file name without the
    // extension.
    EXPECT_EQ(view->OpenTableFiles({tab, dir.File(QStringLiteral("обмін.mif"))}), 2);
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.LastText().toStdString();
    TMapLayer* table = view->FindLayer(QStringLiteral("сусіди"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(view->FindLayer(QStringLiteral("обмін"))->FeatureCount(), 4);

    QStringList proposed;
    QString target = dir.File(QStringLiteral("копія.tab"));
    // Stands in for the save dialog: it records the proposed file name and returns target, which
    // the test changes between saves.
    SetMapTableSaveDialog([&](QWidget*, const QString&, const QString& name) {
        proposed << name;
        return target;
    });
    view->ListMapLayers->SelectLayer(kLayerOcRaion);
    // The working layer is refused before any dialog, so nothing is proposed.
    view->Action(QStringLiteral("cmdLayerSave"))->trigger();
    EXPECT_EQ(sink.LastText(),
              QStringLiteral("Шар \"") + kLayerOcRaion + QStringLiteral("\" не можна зберегти"));
    EXPECT_TRUE(proposed.isEmpty());
    sink.Clear();
    view->ListMapLayers->SelectLayer(QStringLiteral("сусіди"));
    view->Action(QStringLiteral("cmdLayerSave"))->trigger();
    EXPECT_EQ(proposed, QStringList{QStringLiteral("сусіди.tab")});
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Завершено збереження файлу.")});
    TMap copy;
    QString copiedError;
    // Reopens the copy into a separate map, with the projection built from the program's profile
    // file and the zone of the view's map; it must hold the same four features.
    TMapLayer* copied = OpenMapTable(
        copy, target, true,
        CurrentSk63PlaneProj(ProgramFile(GlobalVar().Settings, QStringLiteral("googleprofile.dat")),
                             Sk63ZoneOfMap(view->Map())),
        &copiedError);
    ASSERT_NE(copied, nullptr) << copiedError.toStdString();
    EXPECT_EQ(copied->FeatureCount(), 4);
    // The layer's own table under another spelling of its path is refused and left whole.
    const QByteArray own = ReadBytes(tab);
    // The check goes by the file, not by the path text: a "./" spelling still reaches the layer's
    // own table.
    target = dir.File(QStringLiteral("./сусіди.tab"));
    sink.Clear();
    view->Action(QStringLiteral("cmdLayerSave"))->trigger();
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Ви зберігаєте у той самий файл.")});
    EXPECT_EQ(ReadBytes(tab), own);
    SetMapTableSaveDialog({});

    // Without the catalogue the names are unknown, said once; with it they are named.
    sink.Clear();
    // Asked twice without the catalogue, the answer is the same both times, but the missing file
    // is reported only once.
    EXPECT_EQ(DescribeLayerCoordSys(*table), QStringLiteral("Невідома проекція"));
    EXPECT_EQ(DescribeLayerCoordSys(*table), QStringLiteral("Невідома проекція"));
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Файл MAPINFOW.PRJ не знайдено.")});
    ASSERT_TRUE(dir.CopyFromProgram(QStringLiteral("MAPINFOW.PRJ")));
    TFormMapFileView named;
    // Once the catalogue is copied beside the program, the table's system is named with WGS 84,
    // and the districts' description ends with a closing parenthesis instead of the unknown text.
    EXPECT_TRUE(DescribeLayerCoordSys(*table).contains(QStringLiteral("WGS 84")))
        << DescribeLayerCoordSys(*table).toStdString();
    EXPECT_TRUE(DescribeLayerCoordSys(*districts).endsWith(QStringLiteral(")")))
        << DescribeLayerCoordSys(*districts).toStdString();
    EXPECT_NE(DescribeLayerCoordSys(*districts), QStringLiteral("Невідома проекція"));
}
