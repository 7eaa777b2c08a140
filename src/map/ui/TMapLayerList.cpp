/*
 * Keeps a checkable list of the canvas map's layers in step with the map and applies the chosen
 * entry's commands to its layer. Each layer is found by the entry's text taken as a layer name.
 * filling_ is set during Refresh so the itemChanged signals raised while rebuilding the entries
 * are not taken as user ticks.
 */
#include "map/ui/TMapLayerList.h"

#include "map/ViewTransform.h"
#include "map/ui/TMapCanvas.h"

#include <vector>

TMapLayerList::TMapLayerList(TMapCanvas& canvas, QWidget* parent) : QListWidget(parent), canvas_(canvas) {
    setObjectName(QStringLiteral("ListMapLayers"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QListWidget::itemChanged, this, &TMapLayerList::ItemChanged);
}

void TMapLayerList::Refresh() {
    filling_ = true;
    // The chosen entry is remembered by name because clear() destroys the items; when two layers
    // share a name, the later one becomes current.
    const QString current = currentItem() ? currentItem()->text() : QString();
    clear();
    TMap& map = canvas_.Map();
    for (int i = 0; i < map.LayerCount(); ++i) {
        TMapLayer* l = map.LayerAt(i);
        auto* item = new QListWidgetItem(l->Name, this);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(l->Visible ? Qt::Checked : Qt::Unchecked);
        if (l->Name == current) setCurrentItem(item);
    }
    filling_ = false;
}

TMapLayer* TMapLayerList::CurrentLayer() const {
    QListWidgetItem* item = currentItem();
    return item ? canvas_.Map().FindLayer(item->text()) : nullptr;
}

bool TMapLayerList::SelectLayer(const QString& name) {
    const QList<QListWidgetItem*> found = findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    setCurrentItem(found.first());
    return true;
}

void TMapLayerList::ItemChanged(QListWidgetItem* item) {
    if (filling_ || !item) return;
    TMapLayer* l = canvas_.Map().FindLayer(item->text());
    if (!l) return;
    const bool visible = item->checkState() == Qt::Checked;
    // Item changes that leave the box as the layer already is emit nothing and trigger no redraw.
    if (l->Visible == visible) return;
    l->Visible = visible;
    emit LayerVisibilityChanged(l, visible);
    canvas_.Refresh();
}

void TMapLayerList::ZoomToCurrent() {
    if (TMapLayer* l = CurrentLayer()) ZoomToLayer(canvas_.View(), *l);
}

void TMapLayerList::ShowOnlyCurrent() {
    TMapLayer* only = CurrentLayer();
    if (!only) return;
    TMap& map = canvas_.Map();
    std::vector<TMapLayer*> changed;
    for (int i = 0; i < map.LayerCount(); ++i) {
        TMapLayer* l = map.LayerAt(i);
        const bool visible = l == only;
        if (l->Visible == visible) continue;
        l->Visible = visible;
        changed.push_back(l);
    }
    // Refilling after setting the layers makes the boxes match before the signals go out. Signals
    // are sent only for layers whose visibility actually changed.
    Refresh();
    for (TMapLayer* l : changed)
        emit LayerVisibilityChanged(l, l->Visible);
    canvas_.Refresh();
}

void TMapLayerList::ToggleNodesOfCurrent() {
    if (TMapLayer* l = CurrentLayer()) {
        l->ShowNodes = !l->ShowNodes;
        canvas_.Refresh();
    }
}
