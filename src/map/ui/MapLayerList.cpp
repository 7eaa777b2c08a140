// The map view: the layer list and its commands.
#include "map/ui/TFormMapView.h"

#include "common/Messages.h"
#include "map/MapLayers.h"
#include "map/ui/TFormMapViewShared.h"
#include "map/ui/TMapCanvas.h"

#include <QListWidget>

using namespace mapview;

// ---- layer list

void TFormMapView::RefreshLayerList() {
    fillingList_ = true;
    const QString current = ListMapLayers->currentItem() ? ListMapLayers->currentItem()->text() : QString();
    ListMapLayers->clear();
    TMap& map = Map();
    for (int i = 0; i < map.LayerCount(); ++i) {
        TMapLayer* l = map.LayerAt(i);
        auto* item = new QListWidgetItem(l->Name, ListMapLayers);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(l->Visible ? Qt::Checked : Qt::Unchecked);
        if (l->Name == current) ListMapLayers->setCurrentItem(item);
    }
    fillingList_ = false;
}

TMapLayer* TFormMapView::CurrentListLayer() const {
    QListWidgetItem* item = ListMapLayers->currentItem();
    return item ? FindLayer(item->text()) : nullptr;
}

void TFormMapView::LayerItemChanged(QListWidgetItem* item) {
    if (fillingList_ || !item) return;
    TMapLayer* l = FindLayer(item->text());
    if (!l) return;
    const bool visible = item->checkState() == Qt::Checked;
    if (l->Visible == visible) return;
    l->Visible = visible;
    const bool labelLayer =
        l->Name == kLayerInfoNumbering || l->Name == kLayerInfoDistances || l->Name == kLayerInfoNodes;
    if (visible && labelLayer && l->FeatureCount() == 0)
        BuildLabelLayers(false, QStringLiteral("Відображення шару: "));
    Map1->Refresh();
}

void TFormMapView::LayerOnly() {
    TMapLayer* only = CurrentListLayer();
    if (!only) return;
    TMap& map = Map();
    for (int i = 0; i < map.LayerCount(); ++i)
        map.LayerAt(i)->Visible = map.LayerAt(i) == only;
    RefreshLayerList();
    Map1->Refresh();
}

void TFormMapView::LayerNodes() {
    if (TMapLayer* l = CurrentListLayer()) {
        l->ShowNodes = !l->ShowNodes;
        Map1->Refresh();
    }
}

void TFormMapView::LayerClose() {
    TMapLayer* l = CurrentListLayer();
    if (!l) return;
    if (WorkingLayers().contains(l->Name, Qt::CaseInsensitive)) {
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
    if (l->Name != kLayerTemporary) {
        ShowWarning(QStringLiteral("Очистити можно тільки тимчасовий шар."));
        return;
    }
    l->DeleteAllFeatures();
    Map1->Refresh();
}
