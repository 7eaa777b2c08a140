#pragma once

#include "map/MapLayer.h"
#include "map/MapSettings.h"

#include <QObject>

#include <memory>
#include <vector>

// A feature by its layer and key.
struct TMapFeatureRef {
    TMapLayer* Layer = nullptr;
    TFeatureKey Key = kNoFeature;
    bool IsValid() const { return Layer && Layer->HasFeature(Key); }
    const TMapFeature* Feature() const { return Layer ? Layer->FindFeature(Key) : nullptr; }
    bool operator==(const TMapFeatureRef&) const = default;
};

// The map: an ordered list of layers (index 0 on top) and what its layers are for. It knows nothing of the
// screen: what part of it is shown is a view (MapView.h) and its tools are the canvas's (MapTools.h).
class TMap : public QObject {
    Q_OBJECT
public:
    explicit TMap(QObject* parent = nullptr);
    ~TMap() override;

    // ---- layers
    // Adds a layer at a 1-based position (1 = top; beyond the count = bottom).
    TMapLayer* AddLayer(const TMapLayerInfo& info, int position = 1);
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    TMapLayer* LayerAt(int index) const;             // 0 = top; null when out of range
    TMapLayer* FindLayer(const QString& name) const; // case-insensitive; null when missing
    TMapDataset* FindDataset(const QString& name) const;
    int LayerIndex(const TMapLayer* layer) const; // -1 when not on the map
    void RemoveLayer(TMapLayer* layer);
    void RemoveAllLayers();
    void MoveLayer(int from, int to); // 0-based indexes

    // ---- properties
    TMapUnit MapUnit = TMapUnit::Metre;
    TAreaUnit AreaUnit = TAreaUnit::SquareMetre;
    bool AutoRedraw = true;
    TMapStyle DefaultStyle;
    // What the layers are for (set by whoever lays the map out).
    TMapLayerRoles Roles;
    // The mark drawn on the nodes of layers that show them and put on the node-marks layer.
    TMapStyle NodeStyle = DefaultNodeStyle();
    // The point that stands for an object whose geometry is not read yet.
    TMapStyle PlaceholderStyle = DefaultPlaceholderStyle();
    // Rounding of coordinates taken from files.
    TCoordRounding Rounding;
    // The label layers' offsets, decimals and font.
    TLabelLayerSettings Labels;
    TMapCoordSys NumericCoordSys;
    TMapCoordSys DisplayCoordSys;

    // Distance between two map points in MapUnit; area of a feature in AreaUnit.
    double Distance(double x1, double y1, double x2, double y2) const;
    double FeatureAreaInUnits(const TMapFeature& feature) const;
    // The point lies inside the bounds of the numeric coordinate system.
    bool InsideNumericBounds(const TMapPoint& p) const { return NumericCoordSys.Contains(p); }

    // ---- selection over all layers
    // Selected features of every layer, in layer and feature order.
    std::vector<TMapFeatureRef> SelectedFeatures() const;
    void ClearSelection();
    // Called by layers; emits SelectionChanged (once per batch, see below).
    void NotifySelectionChanged();
    // Between Begin and End, selection changes are collected into one notification.
    void BeginSelectionUpdate();
    void EndSelectionUpdate();

    // Asks the canvas to repaint.
    void Refresh();

signals:
    void SelectionChanged();
    void LayersChanged();
    void RefreshRequested();

private:
    std::vector<std::unique_ptr<TMapLayer>> layers_;
    int selectionBatch_ = 0;
    bool selectionPending_ = false;
};

// Collects selection changes of a block into one notification.
class TSelectionUpdate {
public:
    explicit TSelectionUpdate(TMap& map) : map_(map) { map_.BeginSelectionUpdate(); }
    ~TSelectionUpdate() { map_.EndSelectionUpdate(); }
    TSelectionUpdate(const TSelectionUpdate&) = delete;
    TSelectionUpdate& operator=(const TSelectionUpdate&) = delete;

private:
    TMap& map_;
};
