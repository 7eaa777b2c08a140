#pragma once
// The map view's object and layer commands: "Геометрія об`єкту" (F7) opens the dialog of the
// selected object, "Налаштування шару" the settings of the layer chosen in the layer list.
#include "map/MapControl.h"

class QWidget;
class TFormMapView;

// The first selected feature over the ordinary layers, top layer first; an empty reference
// when nothing is selected.
TMapFeatureRef FirstSelectedFeature(const TMap& map);
// Shows the dialog of the feature (read-only on a layer that cannot be edited) and writes its
// changes to the map object; the types without a dialog only get their warning. True when the
// feature changed. With a view, the change is one of its undoable edits.
bool ShowFeatureDialog(QWidget* parent, TMap& map, const TMapFeatureRef& feature,
                       TFormMapView* undoView = nullptr);
// The layer settings of the layer; true when saved.
bool ShowLayerSettings(QWidget* parent, TMap& map, TMapLayer& layer);

void ObjectGeometryCommand(TFormMapView& view);
void LayerSettingsCommand(TFormMapView& view);
void RegisterObjectCommands(TFormMapView& view);
