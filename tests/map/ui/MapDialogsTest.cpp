/*
 * Drives the map's modal dialogs from code and checks what they write back to layers, datasets and
 * rendered images. The dialogs covered are object, layer, label, expression builder, symbol
 * picker, style editors and the text viewer. TDialogScript installs a runner through
 * SetMapDialogRunner, so each dialog a command opens goes to a lambda keyed by its object name.
 * That lambda fills fields, presses the save button through Save and returns the dialog's result,
 * and the test then inspects the map. MapObjectDialogs works on a full file view whose first
 * district is selected, while MapLayerDialogs builds a small two-square layer and a view of its
 * own. TRecordingSink collects the balloons, messages and questions so warnings can be asserted.
 */
#include "common/GlobalVar.h"
#include "common/NumberFormat.h"
#include "common/RecordingSink.h"
#include "map/FeatureStats.h"
#include "map/Imagery.h"
#include "map/MapRenderer.h"
#include "map/MapTools.h"
#include "map/MapView.h"
#include "map/ViewTransform.h"
#include "map/ui/MapLayerDialogs.h"
#include "map/ui/MapObjectCommands.h"
#include "map/ui/MapStyleEditors.h"
#include "map/ui/MapViewFixture.h"
#include "map/ui/TFormDlgEditFile.h"
#include "map/ui/TFormMapFeature.h"
#include "map/ui/TFormMapView.h"
#include "map/ui/TFormSymbolPick.h"
#include "map/ui/TMapCanvas.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <pugixml.hpp>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs a local event loop until the single-shot timer quits it, so shown widgets get time to paint
// before they are grabbed; only the screenshot test uses it.
void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Drives the map's modal dialogs without an event loop: each dialog shown goes to the step
// registered for its object name, which returns the dialog's result.
class TDialogScript {
public:
    using TStep = std::function<int(QDialog&)>;
    // The runner lambda captures this, so the script must outlive every dialog shown while it is
    // installed. Each dialog's name is appended to seen before the lookup, so tests can check
    // which dialogs opened and in what order, including unexpected ones. An unregistered name
    // records a non-fatal failure and answers Rejected, letting the command unwind as if
    // cancelled.
    TDialogScript() {
        SetMapDialogRunner([this](QDialog& d) {
            seen << d.objectName();
            auto it = steps.find(d.objectName());
            if (it == steps.end()) {
                ADD_FAILURE() << "no step for " << d.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            return it->second(d);
        });
    }
    // Passing an empty function on destruction stops later dialogs from reaching this object's
    // steps after it is gone.
    ~TDialogScript() { SetMapDialogRunner({}); }
    // Registering a name that already has a step replaces it; the label test relies on this to
    // script a second round of the same dialogs.
    void On(const QString& name, TStep step) { steps[name] = std::move(step); }
    std::map<QString, TStep> steps;
    QStringList seen;
};

// Presses "Зберегти" of a dialog and gives back whether it closed with OK.
int Save(QDialog& d) {
    // Clicking BSave runs the dialog's own save handler, which accepts only when its checks pass,
    // so the returned result is Rejected after a refused save. A dialog without a BSave child is
    // not clicked and just reports its current result.
    if (auto* b = d.findChild<QPushButton*>(QStringLiteral("BSave"))) b->click();
    return d.result();
}

// Returns a closed ring of five points with the first repeated last; for example, Square(60, 0,
// 40) gives (60,0), (100,0), (100,40), (60,40), (60,0).
TMapPoints Square(double x, double y, double size) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

// The 400x300 image matches the screen size MapLayerDialogs gives its view, so the whole view is
// drawn; images from successive calls are compared to detect drawing changes.
QImage Render(const TMap& map, const TMapView& view) {
    QImage image(400, 300, QImage::Format_ARGB32);
    QPainter p(&image);
    TMapRenderer::Render(p, map, view);
    return image;
}

// Fixture with a full map file view that has object commands registered and the first feature of
// the district layer selected, which gives the selection-based commands a target.
class MapObjectDialogs : public ::testing::Test {
protected:
    // ASSERT_NO_FATAL_FAILURE stops SetUp when the loader fails fatally. processEvents lets the
    // shown window lay out before layers are queried, and selecting the first district makes
    // cmdObjGeo open that feature.
    void SetUp() override {
        view = std::make_unique<TFormMapFileView>();
        ASSERT_NO_FATAL_FAILURE(LoadThreeNeighbours(*view));
        RegisterObjectCommands(*view);
        view->resize(1000, 700);
        view->ShowMap();
        QApplication::processEvents();
        districts = view->FindLayer(kLayerOcRaion);
        ASSERT_NE(districts, nullptr);
        ASSERT_GE(districts->FeatureCount(), 1);
        key = districts->KeyAt(0);
        districts->SelectionReplace({key});
    }
    // Resetting here destroys the window before the fixture's members; sink is declared last and
    // would otherwise be destroyed first, while the view still exists.
    void TearDown() override { view.reset(); }

    std::unique_ptr<TFormMapView> view;
    // Non-owning pointer into the view's map; it stays valid only while view lives.
    TMapLayer* districts = nullptr;
    TFeatureKey key = kNoFeature;
    TRecordingSink sink;
};

// Opening with F7 and saving an edited node must move exactly that node on the map and refresh the
// view's own coordinate grid.
TEST_F(MapObjectDialogs, F7OnAPlotShowsItsNodesAndAreaAndMovesANodeOnTheMap) {
    QAction* geo = view->Action(QStringLiteral("cmdObjGeo"));
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ(geo->shortcut(), QKeySequence(Qt::Key_F7));
    view->SetNodeEditing(true);
    ASSERT_TRUE(districts->Editable);
    const TMapFeature before = districts->Feature(key);
    // ring refers into the copy before, so it still holds the original coordinates after the
    // dialog edits the layer.
    const TMapPoints& ring = before.Parts[0];
    const int nodes = before.NodeCount();
    // The exact comparison after saving needs a value that survives being written as grid text and
    // read back. Rounding to four decimals supplies that, with node 2 shifted by +1.5 in x and
    // -2.25 in y.
    const TMapPoint moved(RoundTo4(ring[1].x + 1.5), RoundTo4(ring[1].y - 2.25));

    TDialogScript script;
    script.On("TFormMapFeatureRegion", [&](QDialog& d) {
        auto& f = static_cast<TFormMapFeatureRegion&>(d);
        EXPECT_EQ(f.windowTitle(), "Об`єкт - Багатокутник");
        EXPECT_EQ(f.LabelLayerName->text(), "Таблиця: " + kLayerOcRaion);
        EXPECT_EQ(f.ListXY->rowCount(), nodes);
        // Row 1 is the second node. With several parts its label carries the part number ("1-2");
        // with one part it is just "2".
        EXPECT_EQ(f.ListXY->item(1, 0)->text(), before.PartCount() > 1 ? "1-2" : "2");
        EXPECT_EQ(f.ListXY->item(1, 1)->text(), NodeCoordinateText(ring[1].x));
        EXPECT_EQ(f.ListXY->item(1, 2)->text(), NodeCoordinateText(ring[1].y));
        EXPECT_TRUE(f.MemoStat->toPlainText().contains("Площа: " + FormatGeneral(before.Area()) + " (кв.м.)"))
            << f.MemoStat->toPlainText().toStdString();
        EXPECT_TRUE(f.BSave->isVisibleTo(&f));
        // Columns 1 and 2 of ListXY hold x and y. Only those two cells change before saving, so no
        // other node should move.
        f.ListXY->item(1, 1)->setText(NodeCoordinateText(moved.x));
        f.ListXY->item(1, 2)->setText(NodeCoordinateText(moved.y));
        return Save(f);
    });
    geo->trigger();
    // Exactly one dialog must have opened, and it must be the region dialog.
    ASSERT_EQ(script.seen, QStringList{"TFormMapFeatureRegion"});
    const TMapFeature& after = districts->Feature(key);
    ASSERT_EQ(after.NodeCount(), nodes);
    EXPECT_EQ(after.Parts[0][1], moved);
    EXPECT_EQ(after.Parts[0][0], ring[0]) << "the other nodes stay";
    // The view's node list follows.
    QApplication::processEvents();
    // The view's grid keeps x and y in columns 2 and 3, one column further right than the dialog's
    // ListXY.
    ASSERT_GE(view->GridCords->rowCount(), 2);
    bool ok = false;
    EXPECT_NEAR(ParseNumber(view->GridCords->item(1, 2)->text(), &ok), moved.x, 1e-4);
    EXPECT_NEAR(ParseNumber(view->GridCords->item(1, 3)->text(), &ok), moved.y, 1e-4);
}

// Writing "12,5" into a coordinate cell is not accepted as a number. Saving is refused with a
// warning balloon, focus moves to the offending cell (2, 2), and the layer keeps its parts.
TEST_F(MapObjectDialogs, ANodeThatIsNoNumberKeepsTheDialogOpenAndTheMapUnchanged) {
    view->SetNodeEditing(true);
    const TMapFeature before = districts->Feature(key);
    TDialogScript script;
    script.On("TFormMapFeatureRegion", [&](QDialog& d) {
        auto& f = static_cast<TFormMapFeatureRegion&>(d);
        f.ListXY->item(2, 2)->setText("12,5");
        const int result = Save(f);
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(sink.balloons, QStringList{"Попередження|Значення має бути числом."});
        // The warning kind recorded by the sink is checked alongside the text.
        EXPECT_EQ(sink.lastBalloonKind, 2);
        EXPECT_EQ(f.ListXY->currentRow(), 2);
        EXPECT_EQ(f.ListXY->currentColumn(), 2);
        return result;
    });
    view->Action(QStringLiteral("cmdObjGeo"))->trigger();
    EXPECT_EQ(districts->Feature(key).Parts, before.Parts);
}

// Turning node editing off makes the layer read-only. The dialog then hides Save, names Cancel
// "Закрити", blocks cell editing and the style button, and even a changed cell plus the bsave
// action leave the feature untouched.
TEST_F(MapObjectDialogs, OnALayerThatCannotBeEditedTheDialogOnlyCloses) {
    view->SetNodeEditing(false);
    ASSERT_FALSE(districts->Editable);
    const TMapFeature before = districts->Feature(key);
    TDialogScript script;
    script.On("TFormMapFeatureRegion", [&](QDialog& d) {
        auto& f = static_cast<TFormMapFeatureRegion&>(d);
        EXPECT_TRUE(f.ReadOnly());
        EXPECT_FALSE(f.BSave->isVisibleTo(&f));
        EXPECT_EQ(f.BCancel->text(), "Закрити");
        EXPECT_EQ(f.ListXY->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(f.BStyle->isEnabled());
        f.ListXY->item(1, 1)->setText("1");
        // Triggering the action directly checks that the keyboard route is blocked too, not only
        // the hidden button.
        f.bsave->trigger(); // Ctrl+S does nothing either
        EXPECT_EQ(f.result(), QDialog::Rejected);
        f.BCancel->click();
        return f.result();
    });
    view->Action(QStringLiteral("cmdObjGeo"))->trigger();
    EXPECT_EQ(districts->Feature(key).Parts, before.Parts);
    EXPECT_EQ(districts->Feature(key).Style, before.Style);
}

// With no selection on any layer, the command opens no dialog and shows no message.
TEST_F(MapObjectDialogs, NothingSelectedOpensNothing) {
    for (int i = 0; i < view->Map().LayerCount(); ++i)
        view->Map().LayerAt(i)->SelectionClear();
    TDialogScript script;
    view->Action(QStringLiteral("cmdObjGeo"))->trigger();
    EXPECT_TRUE(script.seen.isEmpty());
    EXPECT_TRUE(sink.messages.isEmpty());
}

// The layer settings follow the current item of ListMapLayers, not the selected feature. The
// statistics text starts with name, table type and projection lines and ends with the file line,
// and the checked node box is written to ShowNodes on save.
TEST_F(MapObjectDialogs, LayerSettingsOpenForTheLayerChosenInTheList) {
    auto items = view->ListMapLayers->findItems(kLayerOcRaion, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    view->ListMapLayers->setCurrentItem(items[0]);
    TDialogScript script;
    script.On("TFormLayerProperty", [&](QDialog& d) {
        auto& f = static_cast<TFormLayerProperty&>(d);
        EXPECT_EQ(f.windowTitle(), "Параметри шару");
        const QString info = f.MemoStat->toPlainText();
        EXPECT_TRUE(info.startsWith("Ім'я: " + kLayerOcRaion + "\nТип таблиці: Звичайна\nПроекція: "))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QString("Кіл-ть об'єктів: %1").arg(districts->FeatureCount())));
        EXPECT_TRUE(info.endsWith("Файл: (ТИМЧАСОВИЙ)"));
        f.CheckShowNodes->setChecked(true);
        return Save(f);
    });
    view->Action(QStringLiteral("cmdLayerInfo"))->trigger();
    EXPECT_EQ(script.seen, QStringList{"TFormLayerProperty"});
    EXPECT_TRUE(districts->ShowNodes);
}

// A MapInfo table in a non-earth system: the layer settings name the table's own bounds, which the table's
// ".map" header holds, not the catalogue's defaults.
TEST(MapTableProjection, ANonEarthTableShowsItsOwnBounds) {
    // The projection catalogue is copied into a scratch program folder, and the four table files
    // are copied there under the name план so the view can open them as one table.
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram(QStringLiteral("MAPINFOW.PRJ")));
    for (const char* ext : {"tab", "map", "dat", "id"})
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("map/tables/nonearth-bounds.") + ext),
                                dir.File(QStringLiteral("план.") + ext)));
    TRecordingSink sink;
    auto view = std::make_unique<TFormMapFileView>();
    ASSERT_NO_FATAL_FAILURE(LoadThreeNeighbours(*view));
    RegisterObjectCommands(*view);
    view->resize(1000, 700);
    view->ShowMap();
    // OpenTableFiles returns how many tables it opened; on failure the sink's last text is printed
    // to explain why.
    ASSERT_EQ(view->OpenTableFiles({dir.File(QStringLiteral("план.tab"))}), 1)
        << sink.LastText().toStdString();
    auto items = view->ListMapLayers->findItems(QStringLiteral("план"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    view->ListMapLayers->setCurrentItem(items[0]);
    TDialogScript script;
    QString projection;
    // The step only records the projection line and then rejects, so the layer is not changed by
    // the check.
    script.On("TFormLayerProperty", [&](QDialog& d) {
        for (const QString& line : static_cast<TFormLayerProperty&>(d).MemoStat->toPlainText().split('\n'))
            if (line.startsWith(QStringLiteral("Проекція: "))) projection = line;
        return int(QDialog::Rejected);
    });
    view->Action(QStringLiteral("cmdLayerInfo"))->trigger();
    EXPECT_EQ(script.seen, QStringList{"TFormLayerProperty"});
    EXPECT_EQ(projection, QStringLiteral("Проекція: Неземна (метри) (-5000,-6000;45000,34000)"));
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.LastText().toStdString();
}

// A small map of its own for the label and style dialogs.
class MapLayerDialogs : public ::testing::Test {
protected:
    // Builds a layer "Ділянки" with a 20-wide text field name and a float field n. It adds two
    // unfilled 40-unit squares at x 0 and x 60, holding ("Перша", 0) and ("Друга", 2). The n = 0
    // on the first object is what the division-by-zero test depends on. The view is 400x300 and
    // zoomed to a rectangle around both squares.
    void SetUp() override {
        TMapLayerInfo info;
        info.Name = "Ділянки";
        TMapField name;
        name.Name = "name";
        name.Width = 20;
        TMapField n;
        n.Name = "n";
        n.Type = TFieldType::Float;
        info.Fields = {name, n};
        layer = map.AddLayer(info);
        layer->Editable = true;
        TMapStyle s = DefaultMapStyle();
        s.RegionPattern = FillNone;
        layer->AddFeature(TMapFeature::MakeRegion(Square(0, 0, 40), s), {QString("Перша"), 0.0});
        layer->AddFeature(TMapFeature::MakeRegion(Square(60, 0, 40), s), {QString("Друга"), 2.0});
        view.SetScreenSize(400, 300);
        ZoomToRect(view, TMapRect(-10, -40, 110, 80));
    }
    TMap map;
    TMapView view;
    TMapLayer* layer = nullptr;
    TRecordingSink sink;
};

// The label dialog opens from inside the layer-settings step, so its step runs while the outer
// step is still on the stack. Accepting it must switch auto-labelling on in the outer dialog.
TEST_F(MapLayerDialogs, LabelSettingsOfALayerChangeTheLabelsDrawn) {
    const QImage without = Render(map, view);
    TDialogScript script;
    script.On("TFormLayerProperty", [&](QDialog& d) {
        auto& f = static_cast<TFormLayerProperty&>(d);
        EXPECT_FALSE(f.CheckAutoLabel->isChecked());
        f.BLabelSettings->click();
        EXPECT_TRUE(f.CheckAutoLabel->isChecked()) << "accepted label settings switch labelling on";
        return Save(f);
    });
    script.On("TFormLabelProperty", [&](QDialog& d) {
        auto& f = static_cast<TFormLabelProperty&>(d);
        EXPECT_EQ(f.windowTitle(), "Налаштування підписів");
        // Index 0 of ComboField is the "[нет]" entry, and the first real field is proposed as
        // current.
        EXPECT_EQ(f.ComboField->itemText(0), "[нет]");
        EXPECT_EQ(f.ComboField->currentText(), "name") << "the first field is proposed";
        f.CheckVisible->setChecked(true);
        // A maximum of 0 and an offset of 51 are each refused with their own balloon. The dialog
        // stays open, so the same step corrects the value and saves again.
        f.EditMax->setText("0");
        EXPECT_EQ(Save(f), QDialog::Rejected);
        EXPECT_EQ(sink.balloons.last(), "Попередження|Значення не може бути меншим або рівним 0.");
        f.EditMax->setText("1");
        f.EditOffset->setText("51");
        EXPECT_EQ(Save(f), QDialog::Rejected);
        EXPECT_EQ(sink.balloons.last(), "Попередження|Значення не може перевищувати 50.");
        f.EditOffset->setText("3");
        return Save(f);
    });
    // ShowLayerSettings reports acceptance; the outer step returned the result of a successful
    // save.
    ASSERT_TRUE(ShowLayerSettings(nullptr, map, *layer));
    EXPECT_TRUE(layer->Labels.Visible);
    EXPECT_EQ(layer->Labels.DataField, "name");
    EXPECT_EQ(layer->Labels.LabelMax, 1);
    EXPECT_EQ(layer->Labels.Offset, 3);
    const QImage one = Render(map, view);
    EXPECT_NE(one, without) << "a label is drawn";

    // Two labels instead of one.
    script.On("TFormLayerProperty", [&](QDialog& d) {
        static_cast<TFormLayerProperty&>(d).BLabelSettings->click();
        return Save(d);
    });
    script.On("TFormLabelProperty", [&](QDialog& d) {
        static_cast<TFormLabelProperty&>(d).EditMax->setText("2");
        return Save(d);
    });
    ASSERT_TRUE(ShowLayerSettings(nullptr, map, *layer));
    EXPECT_EQ(layer->Labels.LabelMax, 2);
    EXPECT_NE(Render(map, view), one);
}

// Setting n = 4 on the first object makes 100 / n defined everywhere. Each InsertEntry expands a
// list entry into template text: "НОВАЯ_СТРОКА" becomes Chr$(13), and the Perimeter entry becomes
// Perimeter(obj, "m").
TEST_F(MapLayerDialogs, TheBuilderInsertsEntriesIntoAnExpressionTheMapTakes) {
    layer->Dataset().SetValue(layer->KeyAt(0), "n", 4.0); // 100 / n has a value on every object
    TLabelProperties labels = layer->Labels;
    // The dialog edits a copy of the layer's label properties and gets the dataset so the builder
    // can offer fields and evaluate expressions.
    TFormLabelProperty dialog(labels, &layer->Dataset());
    TDialogScript script;
    script.On("TFormQueryBuild", [&](QDialog& d) {
        auto& q = static_cast<TFormQueryBuild&>(d);
        EXPECT_EQ(q.windowTitle(), "Запрос");
        EXPECT_EQ(q.ComboFunctions->itemText(0), "Функції");
        EXPECT_EQ(q.ComboColumns->itemText(q.ComboColumns->count() - 1), "obj");
        EXPECT_EQ(q.EditExpression->toPlainText(), "name") << "the editor starts with the current field";
        q.EditExpression->moveCursor(QTextCursor::End);
        auto type = [&q](const QString& t) { q.EditExpression->insertPlainText(t); };
        auto right = [&q] { q.EditExpression->moveCursor(QTextCursor::Right); };
        type("+");
        q.InsertEntry("НОВАЯ_СТРОКА");
        type("+Str$(100/");
        q.InsertEntry("n");
        type(")+");
        q.InsertEntry("Perimeter(объект, ед.изм.) - периметр");
        type("+");
        // The Mid$ entry inserts "Mid$(,,)" with the caret after "(", three characters before the
        // end. Typing "xyz" and then moving right past each comma before typing " 2" and " 1"
        // fills the arguments.
        q.InsertEntry("Mid$(строка, начало, кол-во) - подстрока");
        EXPECT_EQ(q.EditExpression->textCursor().position(), q.EditExpression->toPlainText().size() - 3)
            << "the caret stands after \"(\"";
        type("\"xyz\"");
        right();
        type(" 2");
        right();
        type(" 1");
        EXPECT_EQ(q.EditExpression->toPlainText(),
                  "name+Chr$(13)+Str$(100/n)+Perimeter(obj, \"m\")+Mid$(\"xyz\", 2, 1)");
        q.BOk->click();
        return q.result();
    });
    // Index 1 is the field name, so the builder opens with "name" as its starting text.
    dialog.ComboField->setCurrentIndex(1);
    dialog.BBuild->click();
    const QString expected = "name+Chr$(13)+Str$(100/n)+Perimeter(obj, \"m\")+Mid$(\"xyz\", 2, 1)";
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.LastText().toStdString();
    EXPECT_EQ(dialog.ComboField->currentText(), expected);
    // For the second object, "Друга" is followed by "\r", then Str$(100/2) = "50", the perimeter
    // of a 40-unit square, 160, and Mid$("xyz", 2, 1) = "y".
    EXPECT_EQ(layer->Dataset().Text(layer->KeyAt(1), expected), "Друга\r50160y");
}

// The builder must check a built expression against every object before adding it. A failure is
// reported and nothing is added; a success becomes a new combo entry selected as the label field.
TEST_F(MapLayerDialogs, ABuiltExpressionIsAddedSelectedAndOneWithoutAValueIsRefusedNeverDrawnEmpty) {
    TLabelProperties labels = layer->Labels;
    TFormLabelProperty dialog(labels, &layer->Dataset());
    TDialogScript script;
    const QString expression = "name + Chr$(13) + Str$(100 / n) + \" \" + Perimeter(obj, \"m\")";
    script.On("TFormQueryBuild", [&](QDialog& d) {
        auto& q = static_cast<TFormQueryBuild&>(d);
        q.EditExpression->setPlainText(expression);
        q.BOk->click();
        return q.result();
    });
    // n = 0 on the first object: the expression has no value there, and the builder says so.
    dialog.BBuild->click();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.last().caption, "Помилка MapX");
    EXPECT_TRUE(sink.LastText().startsWith(
        "Операція: Додавання складного поля.\rПомилка: об'єкт 1 шару \"Ділянки\": "))
        << sink.LastText().toStdString();
    EXPECT_TRUE(sink.LastText().contains("Ділення на нуль")) << sink.LastText().toStdString();
    EXPECT_LT(layer->Dataset().FieldIndex(expression), 0) << "no field was added";
    EXPECT_EQ(dialog.ComboField->findText(expression), -1);

    sink.Clear();
    // With n = 4, the same build passes. The object texts are "Перша\r25 160" (100 / 4 = 25, a
    // space, perimeter 160) and "Друга\r50 160".
    layer->Dataset().SetValue(layer->KeyAt(0), "n", 4.0);
    dialog.BBuild->click();
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.LastText().toStdString();
    EXPECT_EQ(dialog.ComboField->currentText(), expression);
    ASSERT_EQ(Save(dialog), QDialog::Accepted);
    EXPECT_EQ(labels.DataField, expression);
    // The dialog wrote into the local copy labels, so it is copied back to the layer by hand
    // before drawing.
    layer->Labels = labels;
    layer->Labels.Visible = true;
    EXPECT_EQ(layer->Dataset().Text(layer->KeyAt(1), expression), "Друга\r50 160");
    EXPECT_EQ(layer->Dataset().Text(layer->KeyAt(0), expression), "Перша\r25 160");

    // A value that changes afterwards: no label for that object, the drawing says why, no crash.
    layer->Dataset().SetValue(layer->KeyAt(0), "n", 0.0);
    EXPECT_THROW(layer->Dataset().Value(layer->KeyAt(0), expression), TMapError);
    QImage image(400, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    QString failure;
    TRenderOptions options;
    options.LabelFailure = &failure;
    TMapRenderer::Render(painter, map, view, options);
    EXPECT_TRUE(failure.contains("Ділення на нуль")) << failure.toStdString();
    EXPECT_EQ(TMapRenderer::PlaceLabels(*layer, TViewTransform::FromView(view), {}).size(), 1u);

    // The map refuses what is not in the language: the error box of the builder.
    script.On("TFormQueryBuild", [&](QDialog& d) {
        auto& q = static_cast<TFormQueryBuild&>(d);
        q.EditExpression->setPlainText("name +");
        q.BOk->click();
        EXPECT_EQ(q.result(), QDialog::Rejected) << "the builder stays open";
        return q.result();
    });
    dialog.BBuild->click();
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().caption, "Помилка MapX");
    EXPECT_TRUE(sink.LastText().startsWith("Операція: Додавання складного поля.\rПомилка: "));

    // Without a dataset the builder is not offered.
    TFormLabelProperty bare(labels, nullptr);
    bare.BBuild->click();
    EXPECT_EQ(sink.balloons.last(), "Попередження|Складання виразів недоступне.");
}

// A label dragged with the selection tool keeps its place on the map (zooming included) until
// BClearCustomLabels of the layer settings puts it back; a click on it still selects.
TEST_F(MapLayerDialogs, ALabelMovedByHandStaysUntilTheLayerSettingsClearIt) {
    // placed recomputes label placement from the current view each time it is called, so it
    // reflects zoom and manual positions.
    layer->Labels.Visible = true;
    layer->Labels.DataField = "name";
    TMapToolController tools(map, view);
    auto placed = [this] { return TMapRenderer::PlaceLabels(*layer, TViewTransform::FromView(view), {}); };
    const std::vector<TPlacedLabel> before = placed();
    ASSERT_EQ(before.size(), 2u);
    const TPlacedLabel first = before[0];
    EXPECT_FALSE(first.ByHand);
    const QImage automatic = Render(map, view);

    // Press and release at the same point count as a click: the feature under the label is
    // selected, and no label position is stored.
    tools.MousePress(first.Centre, Qt::LeftButton, Qt::NoModifier);
    tools.MouseRelease(first.Centre, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(layer->IsSelected(first.Key)) << "a click on a label selects the object under it";
    EXPECT_FALSE(layer->HasLabelPositions());

    // The drag ends 30 px right and 45 px down of the label centre. During the move the overlay
    // shows the label box shifted by the pointer offset and no rubber-band selection box.
    const QPointF to = first.Centre + QPointF(30, 45);
    tools.MousePress(first.Centre, Qt::LeftButton, Qt::NoModifier);
    tools.MouseMove(first.Centre + QPointF(10, 10), Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(tools.Overlay().LabelBox.has_value());
    EXPECT_EQ(tools.Overlay().LabelBox->center(), first.Box.center() + QPointF(10, 10));
    EXPECT_FALSE(tools.Overlay().Box.has_value()) << "no selection box while a label moves";
    tools.MouseMove(to, Qt::LeftButton, Qt::NoModifier);
    tools.MouseRelease(to, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(tools.Overlay().LabelBox.has_value());
    EXPECT_EQ(layer->Selection(), std::vector<TFeatureKey>{first.Key})
        << "moving a label selects nothing else";
    ASSERT_NE(layer->LabelPosition(first.Key), nullptr);
    std::vector<TPlacedLabel> after = placed();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[0].ByHand);
    EXPECT_NEAR(after[0].Centre.x(), to.x(), 1e-6);
    EXPECT_NEAR(after[0].Centre.y(), to.y(), 1e-6);
    EXPECT_EQ(after[1].Centre, before[1].Centre) << "the other label stays";
    EXPECT_NE(Render(map, view), automatic);

    // The place is on the map: another zoom draws the label at the same map point.
    const TMapPoint kept = *layer->LabelPosition(first.Key);
    view.SetZoom(view.Zoom() * 2);
    after = placed();
    const QPointF expected = TViewTransform::FromView(view).ToScreen(kept);
    EXPECT_NEAR(after[0].Centre.x(), expected.x(), 1e-6);
    EXPECT_NEAR(after[0].Centre.y(), expected.y(), 1e-6);
    layer->Labels.Visible = false;
    EXPECT_TRUE(placed().empty()) << "it hides with the layer's labels";
    layer->Labels.Visible = true;
    // Restores the original zoom so the later comparison with first.Centre is made in the same
    // view.
    ZoomToRect(view, TMapRect(-10, -40, 110, 80));

    {
        TFormLayerProperty d(map, *layer);
        ASSERT_TRUE(d.BClearCustomLabels->isVisibleTo(&d));
        EXPECT_TRUE(d.BClearCustomLabels->isEnabled());
        EXPECT_EQ(d.BClearCustomLabels->toolTip(), "Скасувати індивідуальне налаштування підписів");
        // sink.answers queues the reply to the confirmation question. Cancel keeps the manual
        // positions, and Ok clears them.
        sink.answers = {TMsgButton::Cancel};
        d.BClearCustomLabels->click();
        EXPECT_EQ(sink.questions,
                  QStringList{"Скасувати індивідуальне налаштування підписів на цьому шарі?"});
        EXPECT_TRUE(layer->HasLabelPositions()) << "cancelled";
        sink.answers = {TMsgButton::Ok};
        d.BClearCustomLabels->click();
        EXPECT_FALSE(layer->HasLabelPositions());
        // Unchecking visibility in the dialog disables the clear button straight away.
        d.CheckVisible->setChecked(false);
        EXPECT_FALSE(d.BClearCustomLabels->isEnabled()) << "only for a visible layer";
    }
    after = placed();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_FALSE(after[0].ByHand);
    EXPECT_EQ(after[0].Centre, first.Centre) << "back in its automatic place";

    // A deleted object takes its place along.
    layer->SetLabelPosition(first.Key, kept);
    layer->DeleteFeature(first.Key);
    EXPECT_FALSE(layer->HasLabelPositions());
}

// Covers the cross-field rules of layer settings: zoom bounds, visibility versus editability,
// selectability, and which controls raster, marks and field-less layers expose.
TEST_F(MapLayerDialogs, LayerSettingsRulesOfSpecialLayersAndTheZoomRange) {
    {
        TFormLayerProperty d(map, *layer);
        d.CheckVisible->setChecked(false);
        EXPECT_FALSE(d.CheckEditable->isEnabled());
        EXPECT_FALSE(d.BLabelSettings->isEnabled());
        d.CheckZoom->setChecked(true);
        // A negative minimum zoom is refused. An empty minimum is accepted and written back as "0"
        // beside the maximum of 500.
        d.EditZoomMin->setText("-1");
        EXPECT_FALSE(d.SaveCommand());
        EXPECT_EQ(sink.balloons.last(), "Попередження|Значення не може бути меншим за 0.");
        d.EditZoomMin->setText("");
        d.EditZoomMax->setText("500");
        ASSERT_TRUE(d.SaveCommand());
        EXPECT_FALSE(layer->Visible);
        // Saving an invisible layer also clears Editable.
        EXPECT_FALSE(layer->Editable) << "an invisible layer cannot be edited";
        EXPECT_TRUE(layer->ZoomLayer);
        EXPECT_EQ(layer->ZoomMax, 500);
        EXPECT_EQ(d.EditZoomMin->text(), "0");
    }
    {
        layer->Visible = true;
        layer->SelectionReplace({layer->KeyAt(0)});
        TFormLayerProperty d(map, *layer);
        // A non-selectable layer loses its selection. Checking Editable forces Selectable back on
        // even when its box is unchecked.
        d.CheckEditable->setChecked(false);
        d.CheckSelectable->setChecked(false);
        ASSERT_TRUE(d.SaveCommand());
        EXPECT_EQ(layer->SelectionCount(), 0) << "a layer that is not selectable loses its selection";
        TFormLayerProperty e(map, *layer);
        e.CheckEditable->setChecked(true);
        e.CheckSelectable->setChecked(false);
        ASSERT_TRUE(e.SaveCommand());
        EXPECT_TRUE(layer->Selectable) << "an editable layer is selectable";
    }
    {
        // A raster layer hides the edit, select and label controls, disables style override and
        // node display, and omits the object count from the statistics.
        TMapLayerInfo raster;
        raster.Name = "Знімок";
        raster.Kind = TLayerKind::Raster;
        raster.Fields = {};
        TMapLayer* r = map.AddLayer(raster);
        TFormLayerProperty d(map, *r);
        EXPECT_FALSE(d.CheckEditable->isVisibleTo(&d));
        EXPECT_FALSE(d.CheckSelectable->isVisibleTo(&d));
        EXPECT_FALSE(d.CheckAutoLabel->isVisibleTo(&d));
        EXPECT_FALSE(d.CheckOverrideStyle->isEnabled());
        EXPECT_FALSE(d.CheckShowNodes->isEnabled());
        EXPECT_TRUE(d.MemoStat->toPlainText().contains("Тип таблиці: Растр"));
        EXPECT_FALSE(d.MemoStat->toPlainText().contains("Кіл-ть об'єктів"));
    }
    {
        // The marks layer, known by its role on a map laid out for an exchange file.
        map.Roles = ExchangeLayerRoles();
        TMapLayerInfo cosmetic;
        cosmetic.Name = kLayerCosmetic;
        TMapLayer* c = map.AddLayer(cosmetic);
        TFormLayerProperty d(map, *c);
        EXPECT_FALSE(d.CheckVisible->isEnabled());
        EXPECT_FALSE(d.CheckAutoLabel->isVisibleTo(&d));
        EXPECT_FALSE(d.CheckZoom->isEnabled());
        EXPECT_TRUE(d.EditZoomMin->text().isEmpty());
    }
    {
        TMapLayerInfo bare;
        bare.Name = "Без полів";
        TMapLayer* b = map.AddLayer(bare);
        TFormLayerProperty d(map, *b);
        EXPECT_FALSE(d.CheckAutoLabel->isVisibleTo(&d)) << "no datasets: no labelling";
    }
}

// A four-node line is first smoothed through its object dialog and must then draw differently. The
// layer's uniform style then takes precedence over the objects' own style.
TEST_F(MapLayerDialogs, UniformStyleAndSmoothingAreDrawn) {
    TMapLayerInfo info;
    info.Name = "Лінії";
    TMapLayer* lines = map.AddLayer(info);
    lines->Editable = true;
    TMapStyle s = DefaultMapStyle();
    s.LineWidth = 3;
    const TFeatureKey k = lines->AddFeature(TMapFeature::MakeLine({{0, 0}, {30, 60}, {60, 0}, {90, 30}}, s));
    const QImage straight = Render(map, view);
    TDialogScript script;
    script.On("TFormMapFeaturePLine", [&](QDialog& d) {
        auto& f = static_cast<TFormMapFeaturePLine&>(d);
        EXPECT_EQ(f.windowTitle(), "Об`єкт - Лінія");
        EXPECT_FALSE(f.CheckSmooth->isChecked());
        // Row 3 is the fourth and last node, labelled "4" because the line has one part.
        EXPECT_EQ(f.ListXY->item(3, 0)->text(), "4");
        EXPECT_TRUE(f.MemoStat->toPlainText().contains("Напрямок обходу: За годинниковою"));
        f.CheckSmooth->setChecked(true);
        return Save(f);
    });
    ASSERT_TRUE(ShowFeatureDialog(nullptr, map, {lines, k}));
    EXPECT_TRUE(lines->Feature(k).Smooth);
    const QImage smooth = Render(map, view);
    EXPECT_NE(smooth, straight) << "the smoothed line is drawn as a curve";

    // The layer's uniform style replaces the objects' own.
    TDialogScript styles;
    styles.On("TFormLayerProperty", [&](QDialog& d) {
        auto& f = static_cast<TFormLayerProperty&>(d);
        // BStyleLine is only enabled while the uniform style box is checked.
        EXPECT_FALSE(f.BStyleLine->isEnabled());
        f.CheckOverrideStyle->setChecked(true);
        EXPECT_TRUE(f.BStyleLine->isEnabled());
        f.BStyleLine->click();
        return Save(f);
    });
    styles.On("TFormLineStyle", [&](QDialog& d) {
        auto& f = static_cast<TFormLineStyle&>(d);
        f.ComboLineStyle->setCurrentIndex(LineDash);
        f.SpinWidth->setValue(5);
        return Save(f);
    });
    ASSERT_TRUE(ShowLayerSettings(nullptr, map, *lines));
    EXPECT_TRUE(lines->OverrideStyle);
    EXPECT_EQ(lines->Style.LineStyle, LineDash);
    EXPECT_EQ(lines->Style.LineWidth, 5);
    EXPECT_NE(Render(map, view), smooth);
}

// The point and text dialogs must validate and store their values. The symbol picker opens from
// inside the point dialog's step.
TEST_F(MapLayerDialogs, PointAndTextDialogsWriteTheirValues) {
    TMapLayerInfo info;
    info.Name = "Точки";
    TMapLayer* points = map.AddLayer(info);
    points->Editable = true;
    const TFeatureKey p = points->AddFeature(TMapFeature::MakePoint({10.12346, 20}, DefaultMapStyle()));
    const TFeatureKey t =
        points->AddFeature(TMapFeature::MakeText({5, 5}, "Рядок 1\nРядок 2", DefaultMapStyle(), 15));
    TDialogScript script;
    script.On("TFormMapFeatureSymbol", [&](QDialog& d) {
        auto& f = static_cast<TFormMapFeatureSymbol&>(d);
        EXPECT_EQ(f.windowTitle(), "Об`єкт - Точка");
        // The stored x of 10.12346 is shown with four decimals as "10.1235". An empty x is refused
        // with the number warning before the valid 11.5 is saved.
        EXPECT_EQ(f.EditX->text(), "10.1235");
        f.EditX->setText("");
        EXPECT_EQ(Save(f), QDialog::Rejected);
        EXPECT_EQ(sink.balloons.last(), "Попередження|Значення має бути числом.");
        f.EditX->setText("11.5");
        f.BStyle->click();
        return Save(f);
    });
    script.On("TFormSymbolPick", [&](QDialog& d) {
        auto& s = static_cast<TFormSymbolPick&>(d);
        s.ComboSymbolType->setCurrentIndex(SymbolVector);
        s.ComboSize->setCurrentText("18");
        // Grid cells hold codes 32 + row × 16 + column, so cell (0, 1) is code 33.
        s.GridChars->setCurrentCell(0, 1); // code 33
        return Save(s);
    });
    ASSERT_TRUE(ShowFeatureDialog(nullptr, map, {points, p}));
    EXPECT_EQ(points->Feature(p).Position(), TMapPoint(11.5, 20));
    EXPECT_EQ(points->Feature(p).Style.SymbolVectorSize, 18);
    EXPECT_EQ(points->Feature(p).Style.SymbolCharacter, 33);

    script.On("TFormMapFeatureText", [&](QDialog& d) {
        auto& f = static_cast<TFormMapFeatureText&>(d);
        EXPECT_EQ(f.windowTitle(), "Об`єкт - Текст");
        EXPECT_EQ(f.MemoText->toPlainText(), "Рядок 1\nРядок 2");
        EXPECT_EQ(f.SpinRotation->value(), 15);
        // Mixed "\r\n" and a trailing "\n" are stored as "Перший\nдругий". Pressing Return in the
        // rotation box saves the dialog without the Save button.
        f.MemoText->setPlainText("Перший\r\nдругий\n");
        f.SpinRotation->setValue(90);
        // Enter in the rotation saves.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(f.SpinRotation, &enter);
        return f.result();
    });
    ASSERT_TRUE(ShowFeatureDialog(nullptr, map, {points, t}));
    EXPECT_EQ(points->Feature(t).Caption, "Перший\nдругий");
    EXPECT_EQ(points->Feature(t).TextAngle, 90);
}

// Codes 32 to 255 make 224 cells, which at 16 a row gives 14 rows, and the last cell (13, 15)
// holds 255. The starting character 65 sits at 65 - 32 = 33, which is row 2, column 1.
TEST(SymbolPick, GridSizesArrowsAndChecks) {
    TRecordingSink sink;
    TMapStyle style = DefaultMapStyle();
    style.SymbolType = SymbolFont;
    style.SymbolCharacter = 65;
    TFormSymbolPick d(style);
    EXPECT_EQ(d.windowTitle(), "Символ");
    QStringList sizes;
    for (int i = 0; i < d.ComboSize->count(); ++i)
        sizes << d.ComboSize->itemText(i);
    EXPECT_EQ(sizes.join(' '), "6 7 8 9 10 11 12 13 14 16 18 24 36 48 72 100 120");
    EXPECT_EQ(d.GridChars->rowCount(), 14) << "codes 32 to 255, 16 a row";
    EXPECT_EQ(d.GridChars->item(13, 15)->data(Qt::UserRole).toInt(), 255);
    EXPECT_EQ(d.GridChars->currentRow(), 2);
    EXPECT_EQ(d.GridChars->currentColumn(), 1);
    // Left at the start of a row: the end of the previous row; right at the end: the next row.
    d.GridChars->setCurrentCell(3, 0);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(d.GridChars, &left);
    EXPECT_EQ(d.GridChars->currentRow(), 2);
    EXPECT_EQ(d.GridChars->currentColumn(), 15);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(d.GridChars, &right);
    EXPECT_EQ(d.GridChars->currentRow(), 3);
    EXPECT_EQ(d.GridChars->currentColumn(), 0);
    d.GridChars->setCurrentCell(13, 15);
    QApplication::sendEvent(d.GridChars, &right);
    EXPECT_EQ(d.GridChars->currentRow(), 0) << "after the last row, the first";
    EXPECT_EQ(d.Style.SymbolCharacter, 32);

    ASSERT_GT(d.ComboFont->count(), 0);
    d.ComboFont->setCurrentIndex(0);
    // A non-numeric size and an empty font choice are each refused with an error balloon, and the
    // result stays Rejected.
    d.ComboSize->setCurrentText("1x");
    d.SaveCommand();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(sink.balloons.last(), "Ошибка|Значение должно быть числом.");
    d.ComboSize->setCurrentText("24");
    d.ComboFont->setCurrentIndex(-1);
    d.SaveCommand();
    EXPECT_EQ(sink.balloons.last(), "Ошибка|Не введено значение.");
    EXPECT_EQ(d.result(), QDialog::Rejected);

    // Vector symbols end at the last vector shape; the font controls are off.
    d.ComboSymbolType->setCurrentIndex(SymbolVector);
    // In vector mode the grid ends at kLastVectorSymbol, using the same 16-per-row layout counted
    // from 32. Only the size stays enabled, and the size of 24 set earlier is saved as
    // SymbolVectorSize.
    EXPECT_EQ(d.GridChars->rowCount(), (TFormSymbolPick::kLastVectorSymbol - 32) / 16 + 1);
    EXPECT_FALSE(d.ComboFont->isEnabled());
    EXPECT_FALSE(d.CheckBold->isEnabled());
    EXPECT_TRUE(d.ComboSize->isEnabled());
    d.SaveCommand();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Style.SymbolType, SymbolVector);
    EXPECT_EQ(d.Style.SymbolVectorSize, 24);
}

TEST(MapCustomColours, KeptInTheProgramFolder) {
    QTemporaryDir dir;
    const QString saved = GlobalVar().Settings.ProgramDir;
    GlobalVar().Settings.ProgramDir = dir.path();
    QColorDialog::setCustomColor(0, QColor(10, 20, 30));
    QColorDialog::setCustomColor(1, QColor(200, 100, 50));
    SaveMapCustomColours();
    EXPECT_TRUE(QFile::exists(dir.filePath("usercolors.dat")));
    QColorDialog::setCustomColor(0, Qt::white);
    QColorDialog::setCustomColor(1, Qt::white);
    LoadMapCustomColours();
    EXPECT_EQ(QColorDialog::customColor(0), QColor(10, 20, 30));
    EXPECT_EQ(QColorDialog::customColor(1), QColor(200, 100, 50));
    GlobalVar().Settings.ProgramDir = saved;
}

// SetText turns both "\r" and "\r\n" into "\n", and the third argument makes the viewer read-only
// with Save hidden. The setup hook receives the printer, whose document name is the window title.
// Returning true prints, here into a PDF file; returning false cancels, and PrintCommand then
// reports false.
TEST(TextViewer, ShowsLinesAndPrintsToPdf) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    TFormDlgEditFile d;
    d.SetText("Інформація про модуль", "Перший рядок\rДругий рядок\r\nТретій", true);
    EXPECT_EQ(d.windowTitle(), "Інформація про модуль");
    EXPECT_EQ(d.Text(), "Перший рядок\nДругий рядок\nТретій");
    EXPECT_TRUE(d.Memo->isReadOnly());
    EXPECT_FALSE(d.BSave->isVisibleTo(&d));
    EXPECT_EQ(d.Memo->font().family(), "Courier New");
    EXPECT_EQ(d.Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QString title;
    TFormDlgEditFile::SetPrinterSetup([&](QWidget*, QPrinter& printer) {
        title = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    EXPECT_TRUE(d.PrintCommand());
    EXPECT_EQ(title, "Інформація про модуль");
    const QByteArray bytes = ReadBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF")) << "a PDF was printed";
    TFormDlgEditFile::SetPrinterSetup([](QWidget*, QPrinter&) { return false; });
    EXPECT_FALSE(d.PrintCommand()) << "cancelled";
    // Clearing the hook stops it from affecting later tests. The following SetText with the fourth
    // argument set switches the memo to Arial 8.
    TFormDlgEditFile::SetPrinterSetup({});
    d.SetText("x", "y", false, true);
    EXPECT_EQ(d.Memo->font().family(), "Arial");
    EXPECT_EQ(d.Memo->font().pointSize(), 8);
}

// Pictures of the dialogs:
//   QT_QPA_PLATFORM=xcb ZEMLYAR_SCREENSHOT_DIR=docs/screenshots xvfb-run -a
//     build/tests/zemlyar_ui_tests --gtest_filter='MapLayerDialogs.Screenshots'
TEST_F(MapLayerDialogs, Screenshots) {
    // Skipped unless the environment variable names an output folder; mkpath creates that folder
    // if needed.
    const QString out = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "ZEMLYAR_SCREENSHOT_DIR not set";
    QDir().mkpath(out);
    // Shows the dialog, waits 250 ms so it is painted, saves its grab under name and hides it
    // again.
    auto shoot = [&](QDialog& d, const QString& name) {
        d.show();
        Wait(250);
        EXPECT_TRUE(d.grab().save(out + "/" + name));
        d.hide();
    };
    // The region gets a second part, so the grab shows the part-numbered node labels.
    TMapFeature region = TMapFeature::MakeRegion(Square(4366639.64, 5495963.75, 50), DefaultMapStyle());
    region.Style.RegionPattern = FillForwardDiagonal;
    region.Style.RegionColor = MapRgb(0, 128, 0);
    region.AddPart(Square(4366700, 5495963.75, 20));
    {
        TFormMapFeatureRegion d;
        d.Fill(region, "Оціночний район");
        d.SetReadOnly(false);
        shoot(d, "object-region.png");
    }
    {
        TFormMapFeaturePLine d;
        TMapFeature line = TMapFeature::MakeLine(
            {{4366639.64, 5495963.75}, {4366660, 5496000}, {4366700.5, 5495990}}, DefaultMapStyle());
        line.Smooth = true;
        d.Fill(line, "Тимчасовий");
        d.SetReadOnly(true);
        shoot(d, "object-line-readonly.png");
    }
    {
        TFormMapFeatureSymbol d;
        d.Fill(TMapFeature::MakePoint({4366639.64, 5495963.75}, DefaultMapStyle()), "Тимчасовий");
        shoot(d, "object-point.png");
    }
    {
        TFormMapFeatureText d;
        d.Fill(TMapFeature::MakeText({4366639.64, 5495963.75}, "Ділянка №1\nплоща 0.25 га", DefaultMapStyle(),
                                     30),
               "Тимчасовий");
        shoot(d, "object-text.png");
    }
    {
        TMapStyle s = DefaultMapStyle();
        s.SymbolType = SymbolFont;
        s.SymbolFontName = "DejaVu Sans";
        s.SymbolCharacter = 65;
        s.SymbolFontSize = 24;
        s.SymbolFontColor = MapRgb(200, 0, 0);
        TFormSymbolPick d(s);
        shoot(d, "symbol-pick.png");
    }
    {
        TFormLineStyle l(DefaultMapStyle());
        shoot(l, "style-line.png");
        TMapStyle s = DefaultMapStyle();
        s.RegionPattern = FillCross;
        s.RegionColor = MapRgb(0, 0, 160);
        TFormRegionStyle r(s);
        shoot(r, "style-region.png");
        TFormTextStyle t(DefaultMapStyle());
        shoot(t, "style-text.png");
    }
    {
        TFormLayerProperty d(map, *layer);
        d.CheckOverrideStyle->setChecked(true);
        shoot(d, "layer-settings.png");
        TFormLabelProperty l(d.Labels, &layer->Dataset());
        shoot(l, "label-settings.png");
        TFormQueryBuild q(layer->Dataset(),
                          "name + Chr$(13) + Area(obj, \"hectare\") + Chr$(13) + Str$(obj WITHIN Selection)");
        shoot(q, "query-build.png");
        // The lists of operators and functions, open.
        q.show();
        // An open combo list is its own top-level window, so q.grab() alone misses it. The popup
        // origin is mapped into dialog coordinates and united with the dialog rectangle. Both
        // grabs are then drawn shifted by -all.topLeft(), which keeps a popup that sits left of or
        // above the dialog inside the picture. For example, a 500x400 dialog and a 200x150 popup
        // at (-20, 300) give a 520x450 picture, with the dialog at (20, 0) and the popup at (0,
        // 300).
        for (auto [combo, name] : {std::pair{q.ComboOperators, "query-build-operators.png"},
                                   std::pair{q.ComboFunctions, "query-build-functions.png"}}) {
            combo->showPopup();
            combo->view()->scrollToBottom(); // the last entries are the new ones
            Wait(250);
            QWidget* popup = combo->view()->window();
            const QPoint at = q.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
            const QRect all = QRect(QPoint(0, 0), q.size()).united(QRect(at, popup->size()));
            QPixmap picture(all.size());
            picture.fill(Qt::white);
            QPainter painter(&picture);
            painter.drawPixmap(-all.topLeft(), q.grab());
            painter.drawPixmap(at - all.topLeft(), popup->grab());
            painter.end();
            EXPECT_TRUE(picture.save(out + "/" + name));
            combo->hidePopup();
        }
        q.hide();
    }
    {
        // The clear button of moved labels, enabled on a visible layer.
        layer->Labels.Visible = true;
        layer->Labels.DataField = "name";
        layer->SetLabelPosition(layer->KeyAt(0), {20, 60});
        TFormLayerProperty d(map, *layer);
        shoot(d, "layer-settings-labels.png");
    }
    {
        TFormDlgEditFile d;
        // The viewer is enlarged so the longer module text fits in the grab.
        d.SetText("Інформація про модуль", ImageryModuleInfoText("/opt/zemlyar/zemlyar.ini"), true);
        d.resize(820, 560);
        shoot(d, "imagery-module-help.png");
    }
    {
        TFormDlgEditFile d;
        d.SetText(
            "Інформація про модуль",
            "Рядок перший\rРядок другий — довший, щоб показати перенесення слів у вікні перегляду тексту.",
            true);
        shoot(d, "text-viewer.png");
    }
}

} // namespace
