// Undo and redo in the map view: each kind of edit undone and redone gives back exactly the objects there
// were, and the entries name the edit; a map built again from the file forgets what was kept.
#include "MapViewFixture.h"

#include "common/RecordingSink.h"
#include "map/MapEditing.h"
#include "map/ui/MapObjectCommands.h"
#include "map/ui/MapStyleEditors.h"
#include "map/ui/TFormMapFeature.h"
#include "map/ui/TMapCanvas.h"
#include "map/ui/TMapLayerList.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/ui/TFormMapFileView.h"

#include <QAction>
#include <QListWidget>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest/QTest>

#include <functional>

namespace {

// Sends one mouse event to the widget. A drag is a press, then moves that report Qt::LeftButton as
// held, then a release with no button held.
void Mouse(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButton button,
           Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Every object of the layers the user edits, as text, sorted: the map whatever the keys and the order.
QStringList MapState(TFormMapView& view) {
    // Builds one line per object and sorts the lines, so two states compare equal even when an
    // undo brings objects back under other keys or in another order. For a line such as a point
    // (1.5, 2) the text gets "1.5000,2.0000 ;" after the layer name and the type number. The row's
    // values follow it.
    QStringList out;
    for (const QString& name : {kLayerOcDilanka, kLayerOcRaion, kLayerAgroGroup, kLayerTemporary}) {
        const TMapLayer* l = view.FindLayer(name);
        // A layer that is not there adds nothing. The temporary layer may be absent before
        // anything is drawn on it.
        if (!l) continue;
        for (int i = 0; i < l->FeatureCount(); ++i) {
            QString text = name + "|" + QString::number(int(l->FeatureAt(i).Type)) + "|";
            for (const TMapPoints& part : l->FeatureAt(i).Parts) {
                for (const TMapPoint& p : part)
                    text += QString::number(p.x, 'f', 4) + "," + QString::number(p.y, 'f', 4) + " ";
                text += ";";
            }
            for (const QVariant& v : l->Dataset().Row(l->KeyAt(i)))
                text += "|" + v.toString();
            out << text;
        }
    }
    out.sort();
    return out;
}

// The node the first two districts share.
TMapPoint SharedNode(TFormMapView& view) {
    // Only the first ring of each of the first two districts is searched, with exact point
    // equality, and the first match is returned. If there is none, the failure does not stop the
    // test and a default point comes back.
    TMapLayer* districts = view.FindLayer(kLayerOcRaion);
    for (const TMapPoint& p : districts->Feature(districts->KeyAt(0)).Parts[0])
        for (const TMapPoint& q : districts->Feature(districts->KeyAt(1)).Parts[0])
            if (p == q) return p;
    ADD_FAILURE() << "no shared node";
    return {};
}

} // namespace

TEST(MapViewUndo, EveryEditIsUndoneAndRedone) {
    TRecordingSink sink;
    TFormMapFileView view;
    ASSERT_NO_FATAL_FAILURE(LoadThreeNeighbours(view));
    view.resize(1000, 700);
    view.ShowMap();
    QApplication::processEvents();
    view.ZoomToLayer(kLayerOcRaion);
    QApplication::processEvents();
    QUndoStack* stack = view.UndoStack();
    QAction* undo = view.Action(QStringLiteral("cmdUndo"));
    QAction* redo = view.Action(QStringLiteral("cmdRedo"));
    ASSERT_TRUE(stack && undo && redo);
    EXPECT_FALSE(undo->isEnabled());
    TMapCanvas* canvas = view.Canvas();
    const QString temporary = QStringLiteral("\"") + kLayerTemporary + QStringLiteral("\"");

    // what labels the trace, edit performs one user action, and entry is the text that the undo
    // and redo actions should append to their verbs.
    struct TCase {
        const char* what;
        std::function<void()> edit;
        QString entry;
    };
    const std::vector<TCase> cases = {
        {"a shared node dragged",
         [&] {
             view.SetNodeEditing(true);
             const QPointF from = canvas->MapToScreen(SharedNode(view)), to = from + QPointF(15, 10);
             Mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
             Mouse(canvas, QEvent::MouseMove, from + QPointF(5, 5), Qt::NoButton, Qt::LeftButton);
             Mouse(canvas, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
             Mouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
             view.SetNodeEditing(false);
         },
         QStringLiteral("переміщення вузла")},
        {"a temporary object drawn",
         [&] {
             view.SetTool(ToolDrawPolyline);
             for (const QPointF& at : {QPointF(100, 100), QPointF(300, 120), QPointF(320, 300)})
                 ClickAt(canvas, at);
             // Return ends the polyline after its three clicks.
             QTest::keyClick(canvas, Qt::Key_Return);
             view.SetTool(ToolSelect);
         },
         QStringLiteral("створення об'єкта на шарі ") + temporary},
        {"a shared node deleted",
         [&] {
             view.SetNodeEditing(true);
             const auto hit =
                 FindNodeNear(view.Map(), SharedNode(view), 0.001, true, view.Map().Roles.NodesNotPicked());
             // An ASSERT inside the lambda returns only from the lambda. The loop's ASSERT_NE on
             // the states then stops the test.
             ASSERT_TRUE(hit);
             view.Canvas()->Tools().SetSelectedNode(hit);
             // The sink is emptied here, so the check below sees only what the deletion reported.
             sink.Clear();
             view.DeleteSelectedNode();
             EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join("|").toStdString();
             view.SetNodeEditing(false);
         },
         QStringLiteral("видалення вузла")},
        {"a node typed in the node list",
         [&] {
             TMapLayer* plot = view.FindLayer(kLayerOcDilanka);
             view.Map().ClearSelection();
             plot->SelectionReplace({plot->KeyAt(0)});
             QApplication::processEvents();
             ASSERT_GT(view.GridCords->rowCount(), 1);
             const double x = plot->FeatureAt(0).Parts[0][1].x;
             // The second node's x plus 0.75 goes into row 1, column 2 of the grid, with four
             // decimals. Editing the cell is the action that must land on the stack.
             view.GridCords->item(1, 2)->setText(QString::number(x + 0.75, 'f', 4));
         },
         QStringLiteral("переміщення вузла")},
        {"an object's geometry changed in its dialog",
         [&] {
             TMapLayer* districts = view.FindLayer(kLayerOcRaion);
             districts->Editable = true;
             // Runs in place of the modal dialog. It moves the second node of the first ring by
             // 2.5 and accepts. The runner is cleared afterwards so that later dialogs do not
             // reuse it.
             SetMapDialogRunner([](QDialog& d) {
                 auto* dialog = dynamic_cast<TFormMapFeatureBase*>(&d);
                 EXPECT_TRUE(dialog);
                 if (!dialog) return int(QDialog::Rejected);
                 TMapPoints& ring = dialog->Feature.Parts[0];
                 ring[1].x += 2.5;
                 return int(QDialog::Accepted);
             });
             EXPECT_TRUE(ShowFeatureDialog(&view, view.Map(), {districts, districts->KeyAt(1)}, &view));
             SetMapDialogRunner({});
         },
         QStringLiteral("зміну геометрії об'єкта")},
        {"the temporary layer cleared",
         [&] {
             const QList<QListWidgetItem*> items =
                 view.ListMapLayers->findItems(kLayerTemporary, Qt::MatchExactly);
             ASSERT_EQ(items.size(), 1);
             view.ListMapLayers->setCurrentItem(items[0]);
             view.Action(QStringLiteral("cmdLayerClear"))->trigger();
         },
         QStringLiteral("очищення шару ") + temporary},
    };
    // states[0] is the loaded map, and states[i] is the map after cases[i-1]. The backward and
    // forward walks below rely on that offset.
    std::vector<QStringList> states{MapState(view)};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = MapState(view);
        const int count = stack->count();
        c.edit();
        const QStringList after = MapState(view);
        // Every case must change the map, push exactly one entry, name it in both actions, and
        // come back exactly after an undo and then a redo. The next case starts from the redone
        // state.
        ASSERT_NE(after, before);
        EXPECT_EQ(stack->count(), count + 1);
        EXPECT_EQ(undo->text(), QStringLiteral("Скасувати ") + c.entry);
        undo->trigger();
        EXPECT_EQ(MapState(view), before);
        EXPECT_EQ(redo->text(), QStringLiteral("Повторити ") + c.entry);
        redo->trigger();
        EXPECT_EQ(MapState(view), after);
        states.push_back(after);
    }
    // All the way back (the cleared objects come back before the edits below them are undone) and forward.
    for (size_t i = states.size() - 1; i > 0; --i) {
        stack->undo();
        EXPECT_EQ(MapState(view), states[i - 1]) << cases[i - 1].what;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        stack->redo();
        EXPECT_EQ(MapState(view), states[i]) << cases[i - 1].what;
    }
    // Ctrl+Z on the map.
    view.activateWindow();
    canvas->setFocus();
    QApplication::processEvents();
    // Ctrl+Z undoes only the last entry, the clear, which gives the state before it. Ctrl+Shift+Z
    // then redoes it.
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MapState(view), states[states.size() - 2]);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(MapState(view), states.back());

    // The objects built again from the file: nothing is left to undo.
    ASSERT_NO_FATAL_FAILURE(LoadThreeNeighbours(view));
    EXPECT_EQ(stack->count(), 0);
    EXPECT_FALSE(undo->isEnabled());
}
