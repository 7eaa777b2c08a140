#pragma once

#include "map/MapControl.h"

#include <QStringList>

#include <optional>

// Helpers over the map model shared by the map windows: features built from clicked or imported points,
// coordinate rounding, measurements and lists of features.

// Tool numbers that count as drawing tools (5-29, 40-47, 49-53).
bool IsDrawingTool(int tool);
enum TDrawingTool : int { ToolDrawPoint = 5, ToolDrawPolyline = 7, ToolDrawRegion = 13 };

// Appends the first point when the list has at least three points and its first and
// last points differ after RoundTo4.
void CloseRing(TMapPoints& points);
// A point (tool 5), polyline (tool 7) or region (tool 13) feature from the points, not
// yet in any layer; the list may change (a repeated last point dropped, a region closed).
// nullopt when nothing can be built.
std::optional<TMapFeature> BuildFeatureFromPoints(int tool, TMapPoints& points, const TMapStyle& style);

// Fixed notation with 15 significant digits, cut five characters after the decimal
// point, rounded to 4 decimals with halves to even on that decimal text.
double RoundTo4(double value);
// decimals -2: unchanged; -1: as the rounding setting says; 0 or more: always rounded.
double RoundCoordinate(double value, int decimals, const TCoordRounding& rounding = {});

// Distance in metres between two map points and area in square metres of a region
// (0 for other kinds and for a first ring of fewer than 4 points); the map's units
// are switched for the computation and restored.
double MapDistance(TMap& map, double x1, double y1, double x2, double y2);
double FeatureArea(TMap& map, const TMapFeature& feature);

// An ordered list of feature references with a text per entry.
class TMapXFeaturesList {
public:
    void Clear();
    void Add(const TMapFeatureRef& feature);
    void AddAll(const std::vector<TMapFeatureRef>& features);
    int Count() const { return static_cast<int>(features_.size()); }
    const TMapFeatureRef& Item(int index) const { return features_.at(static_cast<size_t>(index)); }
    QString& Text(int index) { return texts_[index]; }
    const QStringList& Texts() const { return texts_; }

private:
    std::vector<TMapFeatureRef> features_;
    QStringList texts_;
};

// The feature of a layer whose attribute parent equals the given one (empty: any) with
// the given 1-based ordinal among those, in layer order; kNoFeature when there is none.
TFeatureKey FindMapObject(const TMapLayer& layer, int ordinal, const QString& parent = QString());
