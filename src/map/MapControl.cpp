/*
 * Holds the map's layers, owned through unique_ptr, in top-first order; each change to that list
 * emits LayersChanged. The selection itself lives in the layers. The map gathers it across them
 * and folds their change notices into one SelectionChanged while a batch opened by
 * BeginSelectionUpdate or TSelectionUpdate is open. Distances and areas are turned from the
 * numeric coordinate system's units into MapUnit and AreaUnit through metres.
 */
#include "map/MapControl.h"

#include <algorithm>
#include <cmath>

TMap::TMap(QObject* parent) : QObject(parent) {
    // The map starts with a non-earth system bounded by ±10,000,000 units, and the display system
    // is a copy of it.
    NumericCoordSys = TMapCoordSys::NonEarth(TMapRect(-10000000.0, -10000000.0, 10000000.0, 10000000.0));
    DisplayCoordSys = NumericCoordSys;
}

TMap::~TMap() = default;

TMapLayer* TMap::AddLayer(const TMapLayerInfo& info, int position) {
    // A name that is empty after trimming is refused by throwing before any layer is made, so the
    // list stays unchanged.
    if (info.Name.trimmed().isEmpty()) throw TMapError(QStringLiteral("Порожня назва шару"));
    auto layer = std::make_unique<TMapLayer>(info, this);
    TMapLayer* raw = layer.get();
    // The 1-based position is turned into an index by subtracting 1 and clamping to 0..count.
    // Position 1 or below inserts on top. On a map of 3 layers, position 10 gives index 3, the
    // bottom.
    const int index = std::clamp(position - 1, 0, LayerCount());
    layers_.insert(layers_.begin() + index, std::move(layer));
    emit LayersChanged();
    // The map keeps ownership. The pointer dangles once RemoveLayer or RemoveAllLayers destroys
    // the layer.
    return raw;
}

TMapLayer* TMap::LayerAt(int index) const {
    if (index < 0 || index >= LayerCount()) return nullptr;
    return layers_[static_cast<size_t>(index)].get();
}

TMapLayer* TMap::FindLayer(const QString& name) const {
    // When names repeat, the topmost match is returned.
    for (const auto& l : layers_)
        if (l->Name.compare(name, Qt::CaseInsensitive) == 0) return l.get();
    return nullptr;
}

TMapDataset* TMap::FindDataset(const QString& name) const {
    for (const auto& l : layers_)
        if (l->Dataset().Name().compare(name, Qt::CaseInsensitive) == 0) return &l->Dataset();
    return nullptr;
}

int TMap::LayerIndex(const TMapLayer* layer) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].get() == layer) return static_cast<int>(i);
    return -1;
}

void TMap::RemoveLayer(TMapLayer* layer) {
    const int i = LayerIndex(layer);
    if (i < 0) return;
    // The selection is read before the erase destroys the layer. SelectionChanged follows
    // LayersChanged only if selected features went away.
    const bool hadSelection = layer->SelectionCount() > 0;
    layers_.erase(layers_.begin() + i);
    emit LayersChanged();
    if (hadSelection) NotifySelectionChanged();
}

void TMap::RemoveAllLayers() {
    bool hadSelection = false;
    for (const auto& l : layers_)
        hadSelection = hadSelection || l->SelectionCount() > 0;
    layers_.clear();
    emit LayersChanged();
    if (hadSelection) NotifySelectionChanged();
}

void TMap::MoveLayer(int from, int to) {
    if (from < 0 || from >= LayerCount()) return;
    // The layer ends at index `to` of the new order. Moving 0 to 2 in [A,B,C] gives [B,C,A]; a
    // `to` beyond the end means the bottom.
    to = std::clamp(to, 0, LayerCount() - 1);
    if (from == to) return;
    auto layer = std::move(layers_[static_cast<size_t>(from)]);
    layers_.erase(layers_.begin() + from);
    layers_.insert(layers_.begin() + to, std::move(layer));
    emit LayersChanged();
}

double TMap::Distance(double x1, double y1, double x2, double y2) const {
    // The plane distance goes to metres by the numeric system's unit, then into MapUnit.
    const double d = std::hypot(x2 - x1, y2 - y1) * MetresPerUnit(NumericCoordSys.Units);
    return d / MetresPerUnit(MapUnit);
}

double TMap::FeatureAreaInUnits(const TMapFeature& feature) const {
    const double m = MetresPerUnit(NumericCoordSys.Units);
    // The linear factor is squared because Area() is in squared numeric units.
    return feature.Area() * m * m / SquareMetresPerUnit(AreaUnit);
}

std::vector<TMapFeatureRef> TMap::SelectedFeatures() const {
    std::vector<TMapFeatureRef> out;
    for (const auto& l : layers_)
        for (TFeatureKey k : l->Selection())
            out.push_back({l.get(), k});
    return out;
}

void TMap::ClearSelection() {
    TSelectionUpdate batch(*this);
    for (const auto& l : layers_)
        l->SelectionClear();
}

void TMap::NotifySelectionChanged() {
    if (selectionBatch_ > 0) {
        selectionPending_ = true;
        return;
    }
    emit SelectionChanged();
}

void TMap::BeginSelectionUpdate() {
    ++selectionBatch_;
}

void TMap::EndSelectionUpdate() {
    // The counter never goes below zero, so an unmatched End does nothing. The held signal fires
    // only when the outermost batch closes, and only if a change arrived meanwhile.
    if (selectionBatch_ > 0 && --selectionBatch_ == 0 && selectionPending_) {
        selectionPending_ = false;
        emit SelectionChanged();
    }
}

void TMap::Refresh() {
    emit RefreshRequested();
}
