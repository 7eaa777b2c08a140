// The map view's block commands driven as an engineer would: a district added from a drawn polygon clipped
// to the plot, an agro group added and another deleted through the object tree, a district's boundary
// replaced by a drawn one; then "Зберегти як" and the written file read back. Tab over overlapping objects.
#include "shell/MapBlockCommands.h"
#include "batch/BatchValuation.h"
#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "data/TFormMain.h"
#include "exchange/ExchangePaths.h"
#include "exchange/StructureTester.h"
#include "map/MapGeometry.h"
#include "map/MapLayer.h"
#include "map/ui/TFormMapView.h"
#include "map/ui/TMapCanvas.h"
#include "mapexchange/BlockCommands.h"
#include "mapexchange/BlockUndo.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/GeometryFromMap.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/ValuationFileWriter.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "mapexchange/ui/TFormSelectLayer.h"
#include "mapexchange/ui/TFormSelectObj.h"
#include "shell/MapSaveCommands.h"
#include "shell/TFormXMLMain.h"
#include "support/FakeEditorPort.h"
#include "support/TestSupport.h"
#include "valuation/ui/TFormAddObj.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QUndoStack>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

const QString kBlock = QStringLiteral("InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\");

// The objects of the thematic layers in layer order (the order numbers them) with their values and nodes.
QStringList ThematicObjects(TFormMapView& view) {
    return MapLayersState(view.Map(), ThematicLayerNames());
}

QStringList NavigatorCaptions(const TFormXMLMain& main) {
    QStringList out;
    for (const TNavigatorLine& line : main.NavigatorLines())
        out << line.Caption;
    return out;
}

class MapBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.CopyFromProgram(QStringLiteral("IN4XMLSchema.xsd")));
        main.File.WorkingCopy = dir.File(QStringLiteral("work.xml"));
        // Three districts and an agro group with their numbers, areas and coefficients, as a valuation file
        // has them: the structure tester finds nothing in it.
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("map/canvas/three-neighbours-valuation.xml")),
                                main.File.WorkingCopy));
        QFile::setPermissions(main.File.WorkingCopy, QFile::ReadOwner | QFile::WriteOwner);
        const TTesterResult before = ValidateStructure(main.File.WorkingCopy, dir.File("IN4XMLSchema.xsd"));
        ASSERT_TRUE(before.Lines.isEmpty()) << before.Lines.join("\n").toStdString();
        main.File.SaveAsFile = dir.File(QStringLiteral("saved нго.xml"));
        main.File.CoordinatesLoaded = true;
        main.SetMapViewPort(&view);
        view.PrecisionClass = [] { return 4; };
        ASSERT_TRUE(view.PrepareMapForFile(main.File.WorkingCopy));
        ExchangeDocument doc;
        ASSERT_TRUE(doc.LoadFromFile(main.File.WorkingCopy));
        ASSERT_TRUE(view.BuildMapObjects(doc));
        RegisterSaveCommands(main, view);
        RegisterBlockCommands(main, view);
        view.resize(1000, 700);
        view.ShowMap();
        QApplication::processEvents();
    }
    void TearDown() override { BlockDialogRunners() = {}; }

    int Count(const QString& parent, const QString& name, const QString& file = {}) {
        ExchangeDocument doc;
        EXPECT_TRUE(doc.LoadFromFile(file.isEmpty() ? main.File.WorkingCopy : file));
        return CountChildrenNamed(FindNodeAtPath(doc.DocumentElement(), {}, SplitPath(parent)), name);
    }
    QString Text(const QString& path, const QString& file = {}) {
        ExchangeDocument doc;
        EXPECT_TRUE(doc.LoadFromFile(file.isEmpty() ? main.File.WorkingCopy : file));
        const pugi::xml_node n = FindNodeAtPath(doc.DocumentElement(), {}, SplitPath(path));
        return n ? ElementText(n) : QStringLiteral("<none>");
    }
    // A polygon drawn on the temporary layer, selected.
    TMapFeatureRef DrawAndSelect(const TMapPoints& ring) {
        TMapLayer* temp = view.FindLayer(kLayerTemporary);
        const TFeatureKey k = temp->AddFeature(TMapFeature::MakeRegion(ring, DefaultMapStyle()));
        view.Map().ClearSelection();
        temp->SelectionReplace({k});
        QApplication::processEvents();
        return {temp, k};
    }
    TMapPoints PlotHalfOutside() {
        const TMapFeature& plot =
            view.FindLayer(kLayerOcDilanka)->Feature(view.FindLayer(kLayerOcDilanka)->KeyAt(0));
        double minX = 1e12, minY = 1e12, maxX = -1e12, maxY = -1e12;
        for (const TMapPoint& p : plot.Parts[0]) {
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
        const double midX = (minX + maxX) / 2, h = maxY - minY;
        return {
            {midX, minY - h}, {maxX + h, minY - h}, {maxX + h, maxY + h}, {midX, maxY + h}, {midX, minY - h}};
    }

    TTestProgramDir dir;
    TRecordingSink sink;
    TFormMapFileView view;
    TFormXMLMain main;
};

} // namespace

TEST_F(MapBlocks, AddDeleteReplaceThenSaveAs) {
    const int districtsBefore = view.FindLayer(kLayerOcRaion)->FeatureCount();
    ASSERT_EQ(districtsBefore, 3);

    // A valuation district from a drawn polygon, the part inside the plot.
    const TMapFeatureRef drawn = DrawAndSelect(PlotHalfOutside());
    BlockDialogRunners().AddObj = [](TFormAddObj& d) {
        d.CheckSection(0);
        d.ERaNumber->setText("4");
        d.ERaKm4->setText("1,1");
        d.ERaKlk->setText("0.9");
        d.SetSource(TBlockGeometrySource::SelectedInPlot);
        return d.Choose();
    };
    view.Action("cmdObjNew")->trigger();
    ASSERT_EQ(sink.LastText(), "Завершено додавання блоку.") << sink.Texts().join("|").toStdString();
    ASSERT_EQ(view.FindLayer(kLayerOcRaion)->FeatureCount(), 4);
    EXPECT_EQ(Count(kBlock + "ValuationDistricts", "ValuationDistrict"), 4);
    EXPECT_EQ(Text(kBlock + "ValuationDistricts\\ValuationDistrict#4\\Km4"), "1.1");
    const QString addedArea = Text(kBlock + "ValuationDistricts\\ValuationDistrict#4\\DistrictArea\\Size");
    const double plotArea = FeatureArea(
        view.Map(), view.FindLayer(kLayerOcDilanka)->Feature(view.FindLayer(kLayerOcDilanka)->KeyAt(0)));
    // Hectares, as every Size of the file: the part inside the plot is smaller than the plot.
    EXPECT_GT(addedArea.toDouble(), 0);
    EXPECT_LT(addedArea.toDouble(), AreaHectaresText(plotArea).toDouble());
    EXPECT_EQ(addedArea.indexOf('.'), addedArea.size() - 5) << addedArea.toStdString();

    // A second agro group in natural district 1 (from the plot), so that one may be deleted.
    BlockDialogRunners().AddObj = [](TFormAddObj& d) {
        d.CheckSection(1);
        d.CBAgroDistrict->setCurrentText("1");
        d.CBAgroCode->setCurrentIndex(d.CBAgroCode->findText("65.1", Qt::MatchStartsWith));
        d.SetSource(TBlockGeometrySource::Plot);
        return d.Choose();
    };
    view.Action("cmdObjNew")->trigger();
    ASSERT_EQ(sink.LastText(), "Завершено додавання блоку.");
    const QString groups = kBlock + "NaturalAgriculturalsDistrict\\AgroGroups";
    ASSERT_EQ(Count(groups, "AgroGroup"), 2);
    EXPECT_EQ(Text(groups + "\\AgroGroup#2\\CodeAgroGroup"), "65.1");
    ASSERT_EQ(view.FindLayer(kLayerAgroGroup)->FeatureCount(), 2);

    // Delete the first agro group through the tree.
    BlockDialogRunners().SelectObj = [](TFormSelectObj& tree) {
        EXPECT_EQ(tree.Mode(), "del");
        // The top row is the mode's caption alone.
        EXPECT_EQ(tree.Inspector()->topLevelItem(0)->text(0), "Видалити об'єкт");
        for (int i = 0; i < tree.Rows().size(); ++i)
            if (tree.Rows()[i].Caption == " - Агрогрупа #1" && tree.Rows()[i].District == 1)
                tree.SetRowChecked(i, true);
        return tree.Choose();
    };
    view.Action("cmdObjDel")->trigger();
    ASSERT_EQ(sink.LastText(), "Завершено видалення блоку.") << sink.Texts().join("|").toStdString();
    EXPECT_EQ(Count(groups, "AgroGroup"), 1);
    EXPECT_EQ(Text(groups + "\\AgroGroup\\CodeAgroGroup"), "65.1");
    EXPECT_EQ(view.FindLayer(kLayerAgroGroup)->FeatureCount(), 1);
    // The district added before survived the save and the re-reading.
    EXPECT_EQ(view.FindLayer(kLayerOcRaion)->FeatureCount(), 4);

    // Replace district 2's boundary by a drawn polygon.
    const TMapFeatureRef drawn2 = DrawAndSelect(PlotHalfOutside());
    BlockDialogRunners().SelectObj = [](TFormSelectObj& tree) {
        EXPECT_EQ(tree.Mode(), "copy");
        EXPECT_EQ(tree.Inspector()->topLevelItem(0)->text(0), "Скопійювати об'єкт у");
        for (int i = 0; i < tree.Rows().size(); ++i)
            if (tree.Rows()[i].Caption == "Оц.район #2") tree.SetRowChecked(i, true);
        return tree.Choose();
    };
    view.Action("cmdObjCopyTo")->trigger();
    ASSERT_EQ(sink.LastText(), "Завершено копіювання об'єкту.") << sink.Texts().join("|").toStdString();
    TMapLayer* districts = view.FindLayer(kLayerOcRaion);
    EXPECT_EQ(districts->Feature(districts->KeyAt(1)).Parts, drawn2.Feature()->Parts);
    const double drawnArea = FeatureArea(view.Map(), *drawn2.Feature());
    EXPECT_EQ(Text(kBlock + "ValuationDistricts\\ValuationDistrict#2\\DistrictArea\\Size"),
              AreaHectaresText(drawnArea));
    Q_UNUSED(drawn);

    // "Зберегти як": the written file holds the blocks with their areas and contours.
    const TSaveResult saved = SaveValuationFileAs(main.File, GeometryFromMap(view.Map()), {}, {});
    ASSERT_TRUE(saved.Written) << saved.Error.toStdString();
    const QString out = main.File.SaveAsFile;
    EXPECT_EQ(Count(kBlock + "ValuationDistricts", "ValuationDistrict", out), 4);
    EXPECT_EQ(Text(kBlock + "ValuationDistricts\\ValuationDistrict#4\\DistrictArea\\Size", out), addedArea);
    EXPECT_EQ(Count(groups, "AgroGroup", out), 1);
    TMap reread;
    ASSERT_TRUE(PrepareMapForFile(reread, out, 4));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(out.toUtf8().constData()));
    BuildMapObjectsFromExchangeFile(reread, doc, [](const QString&) {});
    ASSERT_EQ(reread.FindLayer(kLayerOcRaion)->FeatureCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(
            FeatureArea(reread,
                        reread.FindLayer(kLayerOcRaion)->Feature(reread.FindLayer(kLayerOcRaion)->KeyAt(i))),
            FeatureArea(view.Map(), districts->Feature(districts->KeyAt(i))), 0.01)
            << i;
    EXPECT_EQ(reread.FindLayer(kLayerAgroGroup)->FeatureCount(), 1);

    // The structure tester passes the written file with no finding.
    const TTesterResult tested = ValidateStructure(out, dir.File("IN4XMLSchema.xsd"));
    ASSERT_NE(tested.Status, TesterNotChecked) << tested.Lines.join("\n").toStdString();
    EXPECT_TRUE(tested.Lines.isEmpty()) << tested.Lines.join("\n").toStdString();
}

// Each block command undone through the menu: the working copy byte for byte, the objects in their order
// (which numbers them as the file's blocks) and the navigator as before it; redone: as after it. An edit of
// the map made before them stays on the stack and comes back last.
TEST_F(MapBlocks, EveryBlockCommandIsUndoneInTheFileAndOnTheMap) {
    QAction* undo = view.Action("cmdUndo");
    QAction* redo = view.Action("cmdRedo");
    {
        ExchangeDocument doc;
        ASSERT_TRUE(doc.LoadFromFile(main.File.WorkingCopy));
        main.RebuildNavigator(doc);
    }
    const TMapFeatureRef drawn = DrawAndSelect(PlotHalfOutside());
    TMapLayer* temp = view.FindLayer(kLayerTemporary);
    const TMapFeature drawnBefore = *drawn.Feature();
    view.RecordMapEdit(QStringLiteral("переміщення вузла"), {kLayerTemporary}, [&] {
        TMapFeature moved = *drawn.Feature();
        moved.Parts[0][1].x += 1;
        temp->UpdateFeature(drawn.Key, moved);
    });
    ASSERT_EQ(view.UndoStack()->count(), 1);

    auto checkRow = [](const QString& caption) {
        return [caption](TFormSelectObj& tree) {
            for (int i = 0; i < tree.Rows().size(); ++i)
                if (tree.Rows()[i].Caption == caption) tree.SetRowChecked(i, true);
            return tree.Choose();
        };
    };
    struct TCase {
        const char* what;
        std::function<void()> prepare;
        const char* action;
        QString entry, done;
    };
    const std::vector<TCase> cases = {
        {"a valuation district added from the part of a drawn polygon inside the plot",
         [&] {
             DrawAndSelect(PlotHalfOutside());
             BlockDialogRunners().AddObj = [](TFormAddObj& d) {
                 d.CheckSection(0);
                 d.ERaNumber->setText("4");
                 d.ERaKlk->setText("0.9");
                 d.SetSource(TBlockGeometrySource::SelectedInPlot);
                 return d.Choose();
             };
         },
         "cmdObjNew", "додавання блоку", "Завершено додавання блоку."},
        {"an agro group added from the plot",
         [&] {
             BlockDialogRunners().AddObj = [](TFormAddObj& d) {
                 d.CheckSection(1);
                 d.CBAgroDistrict->setCurrentText("1");
                 d.CBAgroCode->setCurrentIndex(d.CBAgroCode->findText("65.1", Qt::MatchStartsWith));
                 d.SetSource(TBlockGeometrySource::Plot);
                 return d.Choose();
             };
         },
         "cmdObjNew", "додавання блоку", "Завершено додавання блоку."},
        // The first district: every later one moves up a number, in the file and on the map.
        {"the first valuation district deleted",
         [&] { BlockDialogRunners().SelectObj = checkRow("Оц.район #1"); }, "cmdObjDel", "видалення блоку",
         "Завершено видалення блоку."},
        {"a district's boundary replaced by a drawn polygon",
         [&] {
             DrawAndSelect(PlotHalfOutside());
             BlockDialogRunners().SelectObj = checkRow("Оц.район #2");
         },
         "cmdObjCopyTo", "копіювання об'єкту", "Завершено копіювання об'єкту."},
    };
    struct TState {
        QByteArray file;
        QStringList objects, navigator;
    };
    auto state = [&] {
        return TState{ReadBytes(main.File.WorkingCopy), ThematicObjects(view), NavigatorCaptions(main)};
    };
    auto expectState = [](const TState& now, const TState& wanted) {
        EXPECT_EQ(now.file, wanted.file);
        EXPECT_EQ(now.objects, wanted.objects);
        EXPECT_EQ(now.navigator, wanted.navigator);
    };
    std::vector<TState> states{state()};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TState before = state();
        c.prepare();
        view.Action(c.action)->trigger();
        ASSERT_EQ(sink.LastText(), c.done) << sink.Texts().join("|").toStdString();
        const TState after = state();
        ASSERT_NE(after.file, before.file);
        ASSERT_NE(after.objects, before.objects);
        EXPECT_EQ(undo->text(), QStringLiteral("Скасувати ") + c.entry);
        undo->trigger();
        expectState(state(), before);
        EXPECT_EQ(redo->text(), QStringLiteral("Повторити ") + c.entry);
        redo->trigger();
        expectState(state(), after);
        states.push_back(after);
    }
    EXPECT_EQ(view.UndoStack()->count(), int(cases.size()) + 1);
    // All the way back, the node moved before them too, and forward again.
    for (size_t i = states.size() - 1; i > 0; --i) {
        undo->trigger();
        SCOPED_TRACE(cases[i - 1].what);
        expectState(state(), states[i - 1]);
    }
    undo->trigger();
    EXPECT_EQ(temp->Feature(view.KeyAliases()->Resolve(kLayerTemporary, drawn.Key)).Parts, drawnBefore.Parts);
    EXPECT_FALSE(undo->isEnabled());
    redo->trigger();
    for (size_t i = 1; i < states.size(); ++i) {
        redo->trigger();
        SCOPED_TRACE(cases[i - 1].what);
        expectState(state(), states[i]);
    }
    // The file as it stands after the redone commands is one the tester passes.
    const TTesterResult tested = ValidateStructure(main.File.WorkingCopy, dir.File("IN4XMLSchema.xsd"));
    EXPECT_TRUE(tested.Lines.isEmpty()) << tested.Lines.join("\n").toStdString();
}

// The file is never rewritten under the block editor: the undo waits, the history stays. A file someone else
// wrote since the command is never overwritten: the undo is refused, the map stays as it is, and the history
// that no longer fits the file is forgotten, from the menu and from the stack alike.
TEST_F(MapBlocks, UndoIsRefusedWhileTheEditorShowsTheFileOrWhenTheFileChanged) {
    QAction* undo = view.Action("cmdUndo");
    QUndoStack* stack = view.UndoStack();
    BlockDialogRunners().AddObj = [](TFormAddObj& d) {
        d.CheckSection(0);
        d.ERaKlk->setText("1");
        d.SetSource(TBlockGeometrySource::Plot);
        return d.Choose();
    };
    const QByteArray original = ReadBytes(main.File.WorkingCopy);
    view.Action("cmdObjNew")->trigger();
    ASSERT_EQ(sink.LastText(), "Завершено додавання блоку.");
    const QByteArray added = ReadBytes(main.File.WorkingCopy);
    const QStringList objects = ThematicObjects(view);

    TFakeEditor editor;
    editor.visible = true;
    main.SetEditorPort(&editor);
    undo->trigger();
    EXPECT_EQ(sink.LastText(), "Треба закрити вікно редактора XML.");
    EXPECT_EQ(ReadBytes(main.File.WorkingCopy), added);
    EXPECT_EQ(ThematicObjects(view), objects);
    EXPECT_EQ(stack->index(), 1);
    editor.visible = false;
    undo->trigger();
    EXPECT_EQ(ReadBytes(main.File.WorkingCopy), original);
    view.Action("cmdRedo")->trigger();
    ASSERT_EQ(ReadBytes(main.File.WorkingCopy), added);
    main.SetEditorPort(nullptr);

    const QByteArray other = QByteArray(added).replace("<Km4>", "<Km4> ");
    ASSERT_NE(other, added);
    WriteBytes(main.File.WorkingCopy, other);
    undo->trigger();
    EXPECT_EQ(sink.LastText(), kBlockUndoFileChanged);
    EXPECT_EQ(ReadBytes(main.File.WorkingCopy), other);
    EXPECT_EQ(ThematicObjects(view), objects);
    EXPECT_EQ(stack->count(), 0);
    EXPECT_FALSE(undo->isEnabled());

    // Undone through the stack itself: the same refusal, the stack emptied once the call is done.
    view.Action("cmdObjNew")->trigger();
    ASSERT_EQ(sink.LastText(), "Завершено додавання блоку.");
    ASSERT_EQ(stack->count(), 1);
    const QStringList twice = ThematicObjects(view);
    WriteBytes(main.File.WorkingCopy, other);
    sink.Clear();
    stack->undo();
    QApplication::processEvents();
    EXPECT_EQ(sink.LastText(), kBlockUndoFileChanged);
    EXPECT_EQ(ReadBytes(main.File.WorkingCopy), other);
    EXPECT_EQ(ThematicObjects(view), twice);
    EXPECT_EQ(stack->count(), 0);
}

TEST_F(MapBlocks, RefusalsChangeNothing) {
    const QByteArray before = ReadBytes(main.File.WorkingCopy);
    // Nothing selected: the copy has no source; the add from the selection has none either.
    view.Map().ClearSelection();
    QApplication::processEvents();
    view.Action("cmdObjCopyTo")->trigger();
    EXPECT_EQ(sink.LastText(), "Відсутні підходящі виділені об'єкти.");
    BlockDialogRunners().AddObj = [](TFormAddObj& d) {
        d.CheckSection(0);
        d.ERaKlk->setText("1");
        d.SetSource(TBlockGeometrySource::Selected);
        return d.Choose();
    };
    view.Action("cmdObjNew")->trigger();
    EXPECT_EQ(sink.LastText(), "Відсутній виділений об'єкт.");
    // The tree refuses deleting every district.
    BlockDialogRunners().SelectObj = [this](TFormSelectObj& tree) {
        for (int i = 0; i < tree.Rows().size(); ++i)
            tree.SetRowChecked(i, tree.Rows()[i].Layer == kLayerOcRaion);
        EXPECT_FALSE(tree.Choose());
        EXPECT_TRUE(sink.LastText().startsWith("Оціночні райони:\r"));
        return false;
    };
    view.Action("cmdObjDel")->trigger();
    EXPECT_EQ(ReadBytes(main.File.WorkingCopy), before);
    EXPECT_EQ(view.FindLayer(kLayerOcRaion)->FeatureCount(), 3);

    // While the block editor shows the file, no command of the map rewrites it under the editor.
    TFakeEditor editor;
    editor.visible = true;
    main.SetEditorPort(&editor);
    int dialogs = 0;
    BlockDialogRunners().AddObj = [&dialogs](TFormAddObj&) { return ++dialogs, false; };
    BlockDialogRunners().SelectObj = [&dialogs](TFormSelectObj&) { return ++dialogs, false; };
    DrawAndSelect(PlotHalfOutside());
    for (const char* command : {"cmdObjNew", "cmdObjDel", "cmdObjCopyTo"}) {
        sink.Clear();
        view.Action(command)->trigger();
        EXPECT_EQ(sink.LastText(), "Треба закрити вікно редактора XML.") << command;
    }
    main.SetEditorPort(nullptr);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(ReadBytes(main.File.WorkingCopy), before);
}

// The file's only natural-agricultural district stays: "Зберегти як" needs one. The tree shows why its row
// cannot be checked, and when the map holds another district than the file (one drawn on the layer), the
// command refuses with that reason and the block stays in the file.
TEST_F(MapBlocks, TheLastNaturalDistrictStaysAndTheUserIsToldWhy) {
    const QString natural = kBlock.chopped(1);
    ASSERT_EQ(Count(natural, "NaturalAgriculturalsDistrict"), 1);
    const QString reason =
        "Природно-сільськогосподарський район у файлі один, а файл без нього не можна зберегти (\"Зберегти "
        "як\" вимагає хоча б один): його не видалено. Щоб змінити його межу, виділіть інший об'єкт і "
        "скопіюйте його в цей (\"Копіювати виділений об'єкт у інший (замінити виділеним)\").";
    auto rowOf = [](const TFormSelectObj& tree, const QString& caption) {
        for (int i = 0; i < tree.Rows().size(); ++i)
            if (tree.Rows()[i].Caption == caption) return i;
        return -1;
    };
    auto itemOf = [](const TFormSelectObj& tree, const QString& caption) -> QTreeWidgetItem* {
        const QList<QTreeWidgetItem*> found =
            tree.Inspector()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    };
    int shown = 0;
    BlockDialogRunners().SelectObj = [&](TFormSelectObj& tree) {
        ++shown;
        QTreeWidgetItem* item = itemOf(tree, "Псг.район #1");
        EXPECT_NE(item, nullptr);
        if (!item) return false;
        EXPECT_TRUE(item->isDisabled());
        EXPECT_EQ(item->toolTip(0), reason);
        // The only agro group of the district says why too.
        QTreeWidgetItem* agro = itemOf(tree, " - Агрогрупа #1");
        EXPECT_TRUE(agro && agro->isDisabled() && agro->toolTip(0).startsWith("Агрогрупа в цьому"));
        return false;
    };
    view.Action("cmdObjDel")->trigger();
    EXPECT_EQ(shown, 1);

    // A second district on the map only: the file's district 1 is still its last one.
    TMapLayer* districts = view.FindLayer(kLayerSelhRaion);
    districts->AddFeature(TMapFeature::MakeRegion(PlotHalfOutside(), DefaultMapStyle()));
    QApplication::processEvents();
    BlockDialogRunners().SelectObj = [&](TFormSelectObj& tree) {
        const int row = rowOf(tree, "Псг.район #1");
        EXPECT_GE(row, 0);
        EXPECT_TRUE(tree.Rows().value(row).Enabled);
        tree.SetRowChecked(row, true);
        return tree.Choose();
    };
    sink.Clear();
    view.Action("cmdObjDel")->trigger();
    EXPECT_EQ(sink.Texts(), QStringList{"Псг.район #1\r" + reason});
    EXPECT_EQ(Count(natural, "NaturalAgriculturalsDistrict"), 1);
    EXPECT_EQ(Text(kBlock + "NaturalAgriculturalsDistrict\\AgroGroups\\AgroGroup\\CodeAgroGroup").isEmpty(),
              false);
    EXPECT_EQ(districts->FeatureCount(), 2);
}

// A boundary copied onto an object the file has no block for (a fourth district drawn on the layer only):
// the file takes no area, the map keeps the old boundary and the message names the object.
TEST_F(MapBlocks, AnAreaTheFileDoesNotTakeNamesTheObject) {
    TMapLayer* districts = view.FindLayer(kLayerOcRaion);
    ASSERT_EQ(districts->FeatureCount(), 3);
    const TFeatureKey extra =
        districts->AddFeature(TMapFeature::MakeRegion(PlotHalfOutside(), DefaultMapStyle()));
    const TMapFeature before = districts->Feature(extra);
    const QByteArray file = ReadBytes(main.File.WorkingCopy);
    DrawAndSelect(PlotHalfOutside());
    BlockDialogRunners().SelectObj = [](TFormSelectObj& tree) {
        for (int i = 0; i < tree.Rows().size(); ++i)
            if (tree.Rows()[i].Caption == "Оц.район #4") tree.SetRowChecked(i, true);
        return tree.Choose();
    };
    sink.Clear();
    view.Action("cmdObjCopyTo")->trigger();
    EXPECT_EQ(sink.Texts(), QStringList{"Не оновилась площа для об'єкта Оц.район #4"});
    EXPECT_EQ(districts->Feature(extra).Parts, before.Parts);
    EXPECT_EQ(ReadBytes(main.File.WorkingCopy), file);
}

TEST_F(MapBlocks, TabChoosesAmongOverlappingObjects) {
    // The point inside the first district lies inside the plot and the district too.
    TMapLayer* districts = view.FindLayer(kLayerOcRaion);
    TMapPoint inside;
    ASSERT_TRUE(GeometryCentroid(districts->Feature(districts->KeyAt(0)), &inside));
    const QPointF at = view.Canvas()->MapToScreen(inside);
    QMouseEvent move(QEvent::MouseMove, at, view.Canvas()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.Canvas(), &move);
    ASSERT_NEAR(view.LastMousePoint().x, inside.x, 1);
    QStringList listed;
    BlockDialogRunners().SelectLayer = [&listed](TFormSelectLayer& chooser) {
        EXPECT_EQ(chooser.windowTitle(), "Вибір шару");
        for (int i = 0; i < chooser.List()->count(); ++i)
            listed << chooser.List()->item(i)->text();
        const int row = static_cast<int>(listed.indexOf(kLayerOcRaion));
        chooser.HoverRow(0);
        chooser.ClickRow(row);
        return chooser.result() == QDialog::Accepted;
    };
    view.Action("POPUP_SELECTDRILL")->trigger();
    EXPECT_TRUE(listed.contains(kLayerOcRaion));
    EXPECT_TRUE(listed.contains(kLayerOcDilanka));
    QApplication::processEvents();
    EXPECT_EQ(view.SelectedLayerName(), kLayerOcRaion);
    EXPECT_EQ(view.SelectedOrdinal(), 1);
}

// A valuation file as the program writes it: the plot's Size is its contour's area in hectares. Copying
// the plot's own boundary (the first district has it) onto the plot keeps that Size, and the amount the
// file is valued at stays what it was.
TEST(MapBlocksGenerated, CopyOfThePlotsOwnBoundaryKeepsTheAmount) {
    TTestProgramDir dir;
    for (const char* name : {"IN4XMLSchema.xml", "IN4XMLSchema.xsd", "NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
        ASSERT_TRUE(dir.CopyFromProgram(QString::fromLatin1(name))) << name;
    QDir().mkpath(dir.File("out"));
    // The category and purpose of the land-management file, which a valuation file does not carry.
    auto value = [&dir](const QString& file) {
        TNgoCommandLine options;
        EXPECT_EQ(ParseNgoCommandLine({"--population", "2400", "--zone-id", "123456", "--category", "200",
                                       "--purpose", "02.01", "--agro-group", "53", "--out-dir",
                                       dir.File("out"), "x.xml"},
                                      &options),
                  "");
        TBatchValuation batch(options, DataModule(), GlobalVar().Settings);
        return batch.ValueFile(file);
    };
    const TPlotOutcome generated = value(TestDataPath(QStringLiteral("exchange/parcel-6-vertices.xml")));
    ASSERT_EQ(generated.Status, NgoValued) << generated.Error.toStdString();

    TRecordingSink sink;
    TFormMapFileView view;
    TFormXMLMain main;
    main.File.WorkingCopy = dir.File(QStringLiteral("work.xml"));
    ASSERT_TRUE(QFile::copy(generated.Written, main.File.WorkingCopy));
    QFile::setPermissions(main.File.WorkingCopy, QFile::ReadOwner | QFile::WriteOwner);
    main.File.CoordinatesLoaded = true;
    main.SetMapViewPort(&view);
    view.PrecisionClass = [] { return 4; };
    ASSERT_TRUE(view.PrepareMapForFile(main.File.WorkingCopy));
    ExchangeDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(main.File.WorkingCopy));
    ASSERT_TRUE(view.BuildMapObjects(doc));
    RegisterBlockCommands(main, view);
    const QString size = kBlock + "AreaTerritory\\Size";
    auto text = [&main](const QString& path) {
        ExchangeDocument d;
        EXPECT_TRUE(d.LoadFromFile(main.File.WorkingCopy));
        const pugi::xml_node n = FindNodeAtPath(d.DocumentElement(), {}, SplitPath(path));
        return n ? ElementText(n) : QStringLiteral("<none>");
    };
    const QString before = text(size);
    TMapLayer* plot = view.FindLayer(kLayerOcDilanka);
    ASSERT_EQ(before, AreaHectaresText(FeatureArea(view.Map(), plot->Feature(plot->KeyAt(0)))));

    TMapLayer* districts = view.FindLayer(kLayerOcRaion);
    view.Map().ClearSelection();
    districts->SelectionReplace({districts->KeyAt(0)});
    QApplication::processEvents();
    BlockDialogRunners().SelectObj = [](TFormSelectObj& tree) {
        for (int i = 0; i < tree.Rows().size(); ++i)
            if (tree.Rows()[i].Caption == "Ділянка #1") tree.SetRowChecked(i, true);
        return tree.Choose();
    };
    view.Action("cmdObjCopyTo")->trigger();
    BlockDialogRunners() = {};
    ASSERT_EQ(sink.LastText(), "Завершено копіювання об'єкту.") << sink.Texts().join("|").toStdString();
    EXPECT_EQ(text(size), before);

    const TPlotOutcome again = value(main.File.WorkingCopy);
    ASSERT_EQ(again.Status, NgoValued) << again.Error.toStdString();
    EXPECT_EQ(again.AmountText, generated.AmountText);
}

// Pictures of the three dialogs for the documentation:
//     ZEMLYAR_SCREENSHOT_DIR=docs/screenshots QT_QPA_PLATFORM=offscreen
//     build/tests/zemlyar_ui_tests --gtest_filter='MapBlocks.Screenshots'
TEST_F(MapBlocks, Screenshots) {
    const QString out = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "ZEMLYAR_SCREENSHOT_DIR not set";
    QDir().mkpath(out);
    TFormAddObj add;
    add.Prepare({"1"}, true);
    add.CheckSection(0);
    add.show();
    QApplication::processEvents();
    EXPECT_TRUE(add.grab().save(out + "/map-add-block.png"));
    TFormSelectObj tree(view.Map(), "del");
    tree.show();
    QApplication::processEvents();
    EXPECT_TRUE(tree.grab().save(out + "/map-object-tree-delete.png"));
    TMapLayer* districts = view.FindLayer(kLayerOcRaion);
    TMapPoint inside;
    ASSERT_TRUE(GeometryCentroid(districts->Feature(districts->KeyAt(0)), &inside));
    TFormSelectLayer chooser(view.Map(), ObjectsAtPoint(view.Map(), inside));
    chooser.show();
    chooser.HoverRow(1);
    QApplication::processEvents();
    EXPECT_TRUE(chooser.grab().save(out + "/map-choose-layer.png"));
}
