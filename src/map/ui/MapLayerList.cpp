// The map view: the layer list and its commands.
#include "map/ui/TFormMapView.h"

#include "common/Messages.h"
#include "map/MapLayers.h"
#include "map/ui/TFormMapViewShared.h"
#include "map/ui/TMapCanvas.h"
#include "map/ui/TMapLayerList.h"

#include <QListWidget>

using namespace mapview;

// ---- layer list

void TFormMapView::RefreshLayerList() {
    ListMapLayers->Refresh();
}

TMapLayer* TFormMapView::CurrentListLayer() const {
    return ListMapLayers->CurrentLayer();
}

// A label layer that is shown while empty is built for the current scale.
// The grids show the selected object of the visible layers only.
void TFormMapView::LayerShown(TMapLayer* l, bool visible) {
    const bool labelLayer = Map().Roles.LabelLayers().contains(l->Name);
    if (visible && labelLayer && l->FeatureCount() == 0)
        BuildLabelLayers(false, QStringLiteral("Відображення шару: "));
    ReadSelection();
}

void TFormMapView::LayerClose() {
    TMapLayer* l = CurrentListLayer();
    if (!l) return;
    if (Map().Roles.Working().contains(l->Name, Qt::CaseInsensitive)) {
        ShowWarning(QStringLiteral("Не можливо видалити робочий шар."));
        return;
    }
    if (const auto& node = Map1->Tools().SelectedNode(); node && node->Feature.Layer == l)
        Map1->Tools().ClearSelectedNode();
    Map().RemoveLayer(l);
    RefreshLayerList();
    Map1->Refresh();
}

void TFormMapView::LayerClear() {
    TMapLayer* l = CurrentListLayer();
    if (!l) return;
    const QString temporary = Map().Roles.Temporary;
    if (temporary.isEmpty() || l->Name != temporary) {
        ShowWarning(QStringLiteral("Очистити можно тільки тимчасовий шар."));
        return;
    }
    RecordMapEdit(QStringLiteral("очищення шару \"") + temporary + QStringLiteral("\""), {temporary},
                  [l] { l->DeleteAllFeatures(); });
    Map1->Refresh();
}
