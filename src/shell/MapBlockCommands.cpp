#include "shell/MapBlockCommands.h"

#include "common/Files.h"
#include "common/Messages.h"
#include "common/ui/ShellPorts.h"
#include "map/MapLayer.h"
#include "map/ViewTransform.h"
#include "map/ui/TFormMapView.h"
#include "map/ui/TMapCanvas.h"
#include "mapexchange/BlockCommands.h"
#include "mapexchange/BlockUndo.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/ObjectBlocks.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "mapexchange/ui/TFormSelectLayer.h"
#include "mapexchange/ui/TFormSelectObj.h"
#include "shell/TFormFileEdit.h"
#include "shell/TFormXMLMain.h"
#include "valuation/ui/TFormAddObj.h"
#include "valuation/ui/TFormSelectCoefKlk.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

#include <algorithm>

namespace {

bool EditorOpen(TFormXMLMain& main) {
    if (main.EditorPort() && main.EditorPort()->IsEditorVisible()) {
        ShowWarning(QStringLiteral("Треба закрити вікно редактора XML."));
        return true;
    }
    return false;
}

// The layers a block command changes: the thematic objects (a deletion builds them all again from the file).
const QStringList& BlockCommandLayers() {
    return ThematicLayerNames();
}

// Puts the working copy back as the recorder found it, when a later step of the command fails.
void RestoreWorkingCopy(TFormXMLMain& main, const TBlockEditRecorder& recorder) {
    if (!recorder.IsValid()) return;
    WriteFileAtomic(main.File.WorkingCopy, recorder.FileBefore());
    ExchangeDocument doc;
    if (doc.LoadFromFile(main.File.WorkingCopy)) main.RebuildNavigator(doc);
}

// Reloads the read-only views of the file that show the working copy.
void ReloadFileViews(const QString& path) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<TFormFileEdit*>(w); viewer && viewer->FilePath() == path)
            viewer->LoadFile(path);
}

TBlockEditHooks BlockEditHooks(TFormXMLMain& main) {
    TBlockEditHooks hooks;
    // The block editor may hold edits of the file it shows: it is never rewritten under it.
    hooks.Blocked = [&main] {
        return main.EditorPort() && main.EditorPort()->IsEditorVisible()
                   ? QStringLiteral("Треба закрити вікно редактора XML.")
                   : QString();
    };
    hooks.FileRestored = [&main] {
        main.File.Document().Clear();
        ExchangeDocument doc;
        if (doc.LoadFromFile(main.File.WorkingCopy)) main.RebuildNavigator(doc);
        ReloadFileViews(main.File.WorkingCopy);
    };
    // The map view redraws the objects and their labels itself.
    return hooks;
}

} // namespace

TBlockDialogRunners& BlockDialogRunners() {
    static TBlockDialogRunners runners;
    return runners;
}

TFormAddObj& SharedAddObjDialog() {
    static QPointer<TFormAddObj> dialog;
    if (!dialog) dialog = new TFormAddObj;
    return *dialog;
}

// A block command whose file could not be kept: the map's edits before it cannot be undone without it.
static const QString kBlockCommandNotUndoable = QStringLiteral(
    "Цю зміну блоків файлу обміну не скасувати: скасувати попередні зміни на карті вже не можна.");

// Keeps the command that just ran (the file and the layers before and after it) on the map's stack.
static void KeepBlockEdit(TFormXMLMain& main, TFormMapView& view, const TBlockEditRecorder& recorder,
                          const QString& text) {
    std::unique_ptr<TBlockEditCommand> command =
        recorder.Finish(view.Map(), text, view.KeyAliases(), BlockEditHooks(main));
    if (command)
        view.PushCheckedEdit(std::move(command));
    else if (!recorder.IsValid())
        view.ForgetMapEdits(kBlockCommandNotUndoable);
}

void AddBlockCommand(TFormXMLMain& main, TFormMapView& view) {
    if (EditorOpen(main)) return;
    if (!main.HasWorkingCopy()) return;
    TMap& map = view.Map();
    TFormAddObj& dialog = SharedAddObjDialog();
    QStringList districts;
    const TMapLayer* natural = view.FindLayer(kLayerSelhRaion);
    for (int i = 1; natural && i <= natural->FeatureCount(); ++i)
        districts << QString::number(i);
    const TMapLayer* zone = view.FindLayer(kLayerTerrZone);
    dialog.Prepare(districts, !zone || zone->FeatureCount() < 2);
    if (!dialog.KlkPicker)
        dialog.KlkPicker = [&main]() {
            static QPointer<TFormSelectCoefKlk> picker;
            if (!picker) picker = new TFormSelectCoefKlk;
            picker->SetFilterText(main.CurrentRegionName);
            return picker->exec() == QDialog::Accepted ? picker->Value() : QString();
        };
    const auto& run = BlockDialogRunners().AddObj;
    if (!(run ? run(dialog) : dialog.exec() == QDialog::Accepted)) return;
    const TAddBlockChoice choice = dialog.Choice();

    const TBlockGeometry geometry = TakeBlockGeometry(map, dialog.Source(), view.SelectedFeature());
    if (!geometry.Feature) {
        ShowWarning(geometry.Error);
        return;
    }
    QString layerName;
    TNewBlockValues values;
    int district = 0;
    switch (choice.Section) {
    case TAddBlockSection::District:
        layerName = kLayerOcRaion;
        values.Number = choice.Number;
        values.Km4 = choice.Km4;
        values.Klk = choice.Klk;
        values.Area = geometry.AreaText;
        break;
    case TAddBlockSection::AgroGroup:
        layerName = kLayerAgroGroup;
        district = choice.District;
        values.AgroCode = choice.AgroCode;
        values.AgroArea = geometry.AreaText;
        break;
    case TAddBlockSection::TerrZone:
        layerName = kLayerTerrZone;
        break;
    case TAddBlockSection::None:
        return;
    }
    TMapLayer* layer = view.FindLayer(layerName);
    if (!layer) return;
    const TBlockEditRecorder recorder(main.File.WorkingCopy, map, BlockCommandLayers());
    int number = layer->FeatureCount() + 1;
    if (layerName != kLayerTerrZone) {
        if (!AddObjectBlock(main.File, layerName, district, &number, values,
                            [&main](const ExchangeDocument& doc) { main.RebuildNavigator(doc); }))
            return;
        if (number <= 0) return;
    }
    TMapFeature feature = *geometry.Feature;
    const auto* fileView = qobject_cast<const TFormMapFileView*>(&view);
    feature.Style = LayerStyleFor(layerName, fileView ? fileView->LayerStyles : BuiltInXmlStyles());
    try {
        const TFeatureKey key = layer->AddFeature(feature);
        layer->Dataset().SetValue(key, QStringLiteral("uid"), QString::number(number));
        if (layerName == kLayerAgroGroup)
            layer->Dataset().SetValue(key, QStringLiteral("parent"), QString::number(district));
    } catch (const TMapError& e) {
        // No block in the file without its object on the map.
        RestoreWorkingCopy(main, recorder);
        ShowError(CommandFailureText(kMsgCreateObject, e.Text()));
        return;
    }
    view.BuildLabelLayers(true);
    view.RefreshMap();
    KeepBlockEdit(main, view, recorder, QStringLiteral("додавання блоку"));
    ShowInfo(QStringLiteral("Завершено додавання блоку."));
}

void DeleteBlockCommand(TFormXMLMain& main, TFormMapView& view) {
    if (EditorOpen(main)) return;
    if (!main.HasWorkingCopy()) return;
    TFormSelectObj tree(view.Map(), QStringLiteral("del"), {}, &view);
    const auto& run = BlockDialogRunners().SelectObj;
    if (!(run ? run(tree) : tree.exec() == QDialog::Accepted)) return;
    std::vector<std::pair<TObjectRef, QString>> marked;
    for (const TObjectTreeRow& row : tree.CheckedRows())
        if (const auto ref = ObjectOfTreeRow(row)) marked.push_back({*ref, row.Caption});
    if (marked.empty()) return;
    const TBlockEditRecorder recorder(main.File.WorkingCopy, view.Map(), BlockCommandLayers());
    // The objects are built again from the file below; the history stays, this command keeps them.
    const TFormMapView::TKeepMapEdits keep(view);
    // The map's own changes go into the working copy first; the deletions are made on that.
    if (!main.SaveWorkingCopy()) return;
    ExchangeDocument& doc = main.File.Document();
    doc.Clear();
    if (const TStatus loaded = doc.LoadFromFile(main.File.WorkingCopy); !loaded) {
        ShowError(QStringLiteral("Помилка завантаження файлу: ") + loaded.Error());
        return;
    }
    // Later numbers first, agro groups before natural districts, so no deletion shifts another's number.
    auto rank = [](const QString& layer) {
        return layer == kLayerAgroGroup ? 0 : layer == kLayerSelhRaion ? 1 : 2;
    };
    std::sort(marked.begin(), marked.end(), [&rank](const auto& a, const auto& b) {
        if (rank(a.first.Layer) != rank(b.first.Layer)) return rank(a.first.Layer) < rank(b.first.Layer);
        if (a.first.District != b.first.District) return a.first.District > b.first.District;
        return a.first.Number > b.first.Number;
    });
    for (const auto& [object, caption] : marked) {
        if (const TStatus deleted =
                DeleteObjectBlock(main.File, object.Layer, object.Number, object.District);
            !deleted) {
            // All or nothing: the working copy stays as it was saved.
            doc.Clear();
            const QString reason = !deleted.Error().isEmpty()
                                       ? deleted.Error()
                                       : QStringLiteral("Не дозвляється видаляти всі блоки групи. Один треба "
                                                        "залишити і при необхідності оновити межу іншою.");
            ShowWarning(caption.trimmed() + QLatin1Char('\r') + reason);
            return;
        }
    }
    // The document in memory is written before anything reads the file again.
    if (!main.ReloadAfterMapEdit()) {
        // The file and the objects may be half way: what was kept before them no longer fits.
        view.ForgetMapEdits(kBlockCommandNotUndoable);
        return;
    }
    view.BuildLabelLayers(true);
    KeepBlockEdit(main, view, recorder, QStringLiteral("видалення блоку"));
    ShowInfo(QStringLiteral("Завершено видалення блоку."));
}

void CopyBoundaryCommand(TFormXMLMain& main, TFormMapView& view) {
    if (EditorOpen(main)) return;
    TMap& map = view.Map();
    const TMapFeatureRef selected = view.SelectedFeature();
    if (!selected.IsValid() || selected.Feature()->Type != TFeatureType::Region) {
        ShowWarning(QStringLiteral("Відсутні підходящі виділені об'єкти."));
        return;
    }
    const TMapFeature source = *selected.Feature();
    // The file holds hectares; an area that comes out as 0.0000 ha has none.
    const QString area = AreaHectaresText(FeatureArea(map, source));
    if (area.isEmpty()) {
        ShowWarning(QStringLiteral("Виділений об'єкт не має площі."));
        return;
    }
    if (!main.HasWorkingCopy()) return;
    TFormSelectObj tree(map, QStringLiteral("copy"), ObjectOfFeature(selected).value_or(TObjectRef{}), &view);
    const auto& run = BlockDialogRunners().SelectObj;
    if (!(run ? run(tree) : tree.exec() == QDialog::Accepted)) return;
    const QList<TObjectTreeRow> checked = tree.CheckedRows();
    if (checked.isEmpty()) return;
    const TObjectTreeRow& row = checked.first();
    const std::optional<TObjectRef> target = ObjectOfTreeRow(row);
    const TMapFeatureRef targetFeature = target ? FindObjectFeature(map, *target) : TMapFeatureRef{};
    const QString failure =
        QStringLiteral("Помилка копіювання об'єкту у \"") + row.Caption.trimmed() + QLatin1Char('"');
    if (!targetFeature.IsValid()) {
        ShowError(failure);
        return;
    }
    const TBlockEditRecorder recorder(main.File.WorkingCopy, map, BlockCommandLayers());
    const TMapFeature old = *targetFeature.Feature();
    TMapFeature replaced = source;
    replaced.Style = old.Style;
    try {
        targetFeature.Layer->UpdateFeature(targetFeature.Key, replaced);
    } catch (const TMapError& e) {
        ShowError(failure + QLatin1Char('\r') + e.Text());
        return;
    }
    main.File.Document().Clear();
    if (!UpdateObjectArea(main.File, target->Layer, target->Number, area, target->District)) {
        // The map keeps the old boundary when the file did not take the new area.
        try {
            targetFeature.Layer->UpdateFeature(targetFeature.Key, old);
        } catch (const TMapError&) {
        }
        // The object as the tree named it ("Оц.район #3"): the layer alone does not say which one.
        ShowError(QStringLiteral("Не оновилась площа для об'єкта ") + row.Caption.trimmed());
        view.RefreshMap();
        return;
    }
    view.BuildLabelLayers(true);
    view.RefreshMap();
    KeepBlockEdit(main, view, recorder, QStringLiteral("копіювання об'єкту"));
    ShowInfo(QStringLiteral("Завершено копіювання об'єкту."));
}

void SelectDrillCommand(TFormMapView& view) {
    TMap& map = view.Map();
    const double tolerance =
        view.Canvas() ? MapUnitsPerScreenMm(view.View(), view.Canvas()->ScreenWidthCm()) : 0;
    std::vector<TFoundObject> found = ObjectsAtPoint(map, view.LastMousePoint(), tolerance);
    if (found.empty()) return;
    TFormSelectLayer chooser(map, std::move(found), &view);
    chooser.PlaceAt(QCursor::pos());
    const auto& run = BlockDialogRunners().SelectLayer;
    if (run)
        run(chooser);
    else
        chooser.exec();
    view.RefreshMap();
}

void RegisterBlockCommands(TFormXMLMain& main, TFormMapView& view) {
    view.SetCommandHandler(QStringLiteral("cmdObjNew"), [&main, &view] { AddBlockCommand(main, view); });
    view.SetCommandHandler(QStringLiteral("cmdObjDel"), [&main, &view] { DeleteBlockCommand(main, view); });
    view.SetCommandHandler(QStringLiteral("cmdObjCopyTo"),
                           [&main, &view] { CopyBoundaryCommand(main, view); });
    view.SetCommandHandler(QStringLiteral("POPUP_SELECTDRILL"), [&view] { SelectDrillCommand(view); });
}
