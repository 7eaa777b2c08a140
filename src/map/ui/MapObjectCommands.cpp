/*
 * Carries out the map view's object and layer commands on top of the feature dialogs and the layer
 * settings dialog. FirstSelectedFeature picks the feature that ObjectGeometryCommand hands to
 * ShowFeatureDialog, which writes the dialog's result back to the layer, inside the view's undo
 * record when a view is given. LayerSettingsCommand opens TFormLayerProperty for the layer named
 * by the current item of the layer list. RegisterObjectCommands binds both to the view's cmdObjGeo
 * and cmdLayerInfo handlers, which keep a reference to the view and so must not outlive it.
 */
#include "map/ui/MapObjectCommands.h"

#include "common/Messages.h"
#include "map/FeatureStats.h"
#include "map/ui/MapLayerDialogs.h"
#include "map/ui/MapStyleEditors.h"
#include "map/ui/TFormMapFeature.h"
#include "map/ui/TFormMapView.h"
#include "map/ui/TMapCanvas.h"
#include "map/ui/TMapLayerList.h"

#include <QListWidget>

#include <memory>

TMapFeatureRef FirstSelectedFeature(const TMap& map) {
    for (int i = 0; i < map.LayerCount(); ++i) {
        TMapLayer* layer = map.LayerAt(i);
        // Null layers and layers of any other kind are skipped; the first layer in map order with
        // a selection wins, and only the first key of that selection is used.
        if (!layer || layer->Kind != TLayerKind::Normal) continue;
        const std::vector<TFeatureKey> selection = layer->Selection();
        if (!selection.empty()) return {layer, selection.front()};
    }
    return {};
}

bool ShowFeatureDialog(QWidget* parent, TMap& map, const TMapFeatureRef& ref, TFormMapView* undoView) {
    const TMapFeature* feature = ref.Feature();
    if (!feature) return false;
    std::unique_ptr<TFormMapFeatureBase> dialog(CreateFeatureDialog(feature->Type, parent));
    if (!dialog) {
        ShowWarning(UnsupportedFeatureTypeText(feature->Type));
        return false;
    }
    dialog->Fill(*feature, ref.Layer->Name);
    dialog->SetReadOnly(!ref.Layer->Editable);
    // A read-only dialog gives false even when accepted, so nothing is written to a layer that
    // cannot be edited.
    if (RunMapDialog(*dialog) != QDialog::Accepted || dialog->ReadOnly()) return false;
    bool ok = true;
    auto update = [&] {
        try {
            ref.Layer->UpdateFeature(ref.Key, dialog->Feature);
        } catch (const TMapError& e) {
            ShowError(QStringLiteral("MapX \"Зміна об'єкта\""), e.Text());
            // ok carries the failure out of the lambda, whether it runs inside RecordMapEdit or
            // directly.
            ok = false;
        }
    };
    if (undoView)
        undoView->RecordMapEdit(QStringLiteral("зміну геометрії об'єкта"), {ref.Layer->Name}, update);
    else
        update();
    if (!ok) return false;
    emit map.RefreshRequested();
    return true;
}

bool ShowLayerSettings(QWidget* parent, TMap& map, TMapLayer& layer) {
    TFormLayerProperty dialog(map, layer, parent);
    return RunMapDialog(dialog) == QDialog::Accepted;
}

void ObjectGeometryCommand(TFormMapView& view) {
    const TMapFeatureRef ref = FirstSelectedFeature(view.Map());
    if (!ref.IsValid()) return;
    if (!ShowFeatureDialog(&view, view.Map(), ref, &view)) return;
    // The view's node list and label layers follow the changed object.
    view.BuildLabelLayers(true);
    emit view.Map().SelectionChanged(); // the selection is the same, its nodes are not
    view.RefreshMap();
}

void LayerSettingsCommand(TFormMapView& view) {
    QListWidgetItem* item = view.ListMapLayers ? view.ListMapLayers->currentItem() : nullptr;
    // The layer is looked up by the item's text, so that text must be the layer name.
    TMapLayer* layer = item ? view.FindLayer(item->text()) : nullptr;
    if (!layer) {
        ShowWarning(QStringLiteral("Оберіть шар у списку шарів."));
        return;
    }
    if (ShowLayerSettings(&view, view.Map(), *layer)) view.RefreshMap();
}

void RegisterObjectCommands(TFormMapView& view) {
    view.SetCommandHandler(QStringLiteral("cmdObjGeo"), [&view] { ObjectGeometryCommand(view); });
    view.SetCommandHandler(QStringLiteral("cmdLayerInfo"), [&view] { LayerSettingsCommand(view); });
}
