/*
 * Finds nodes and sides of features near a point, snaps to nodes, and moves or deletes a node
 * shared by several features. It also fills label layers for a plot with node numbers, side
 * lengths and node marks. The searches walk layers from index 0 (top) down and stop at the first
 * layer with a hit. Shared-node edits collect changed copies of features, test each by adding it
 * to a throwaway layer, and only then write them all back, so a refused geometry leaves every
 * layer untouched.
 */
#include "map/MapEditing.h"

#include "common/NumberFormat.h"
#include "map/MapLayers.h"
#include "map/ViewTransform.h"

#include <cmath>
#include <map>
#include <utility>

namespace {

// Only regions and lines have sides, so points and texts are passed over by the side search and
// the node deletion.
bool IsLinear(const TMapFeature& f) {
    return f.Type == TFeatureType::Region || f.Type == TFeatureType::Line;
}

double Dist(const TMapPoint& a, const TMapPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Nodes compare at four decimals, so nodes of different features that differ only by float noise
// still count as one.
bool SameRounded(const TMapPoint& a, const TMapPoint& b) {
    return RoundTo4(a.x) == RoundTo4(b.x) && RoundTo4(a.y) == RoundTo4(b.y);
}

// The ring without its closing copy of the first node.
size_t OpenCount(const TMapPoints& ring, bool region) {
    // Only a region drops its closing copy; a line whose ends coincide keeps both.
    if (region && ring.size() > 1 && ring.front() == ring.back()) return ring.size() - 1;
    return ring.size();
}

} // namespace

std::optional<TNodeHit> FindNodeNear(const TMap& map, const TMapPoint& p, double tolerance, bool editableOnly,
                                     const QStringList& skippedLayers) {
    std::optional<TNodeHit> best;
    // Starting at the tolerance means only nodes within it can win.
    double bestDist = tolerance;
    for (int li = 0; li < map.LayerCount(); ++li) {
        TMapLayer* layer = map.LayerAt(li);
        if (!layer->Visible || (editableOnly && !layer->Editable)) continue;
        if (skippedLayers.contains(layer->Name, Qt::CaseInsensitive)) continue;
        for (TFeatureKey key : layer->SearchAtPoint(p, tolerance)) {
            const TMapFeature& f = layer->Feature(key);
            for (int pi = 0; pi < f.PartCount(); ++pi) {
                const TMapPoints& part = f.Parts[static_cast<size_t>(pi)];
                for (size_t ni = 0; ni < part.size(); ++ni) {
                    const double d = Dist(part[ni], p);
                    // The first node found at exactly the tolerance is taken. After that, only a
                    // strictly nearer node replaces it, so ties keep the earlier one.
                    if (d <= bestDist && (!best || d < bestDist)) {
                        best = TNodeHit{{layer, key}, pi, static_cast<int>(ni), part[ni]};
                        bestDist = d;
                    }
                }
            }
        }
        // `best` survives across layers, so returning here gives the topmost layer that had any
        // node in range, even if a lower layer had a nearer one.
        if (best) return best; // the top layer with a node wins
    }
    return best;
}

std::optional<TNodeHit> FindSideNear(const TMap& map, const TMapPoint& p, double tolerance) {
    for (int li = 0; li < map.LayerCount(); ++li) {
        TMapLayer* layer = map.LayerAt(li);
        if (!layer->Visible || !layer->Editable) continue;
        std::optional<TNodeHit> best;
        double bestDist = tolerance;
        for (TFeatureKey key : layer->SearchAtPoint(p, tolerance)) {
            const TMapFeature& f = layer->Feature(key);
            if (!IsLinear(f)) continue;
            for (int pi = 0; pi < f.PartCount(); ++pi) {
                const TMapPoints& part = f.Parts[static_cast<size_t>(pi)];
                const size_t n = part.size();
                // A region stored without its closing node still gets the side from the last node
                // back to the first. A triangle stored as 3 open nodes and one stored as 4 closed
                // nodes both give 3 sides.
                const bool closeIt = f.Type == TFeatureType::Region && n > 1 && part.front() != part.back();
                const size_t sides = closeIt ? n : n - 1;
                // The n > 1 test ends the loop at once for parts of zero or one node, which have
                // no side.
                for (size_t i = 0; i < sides && n > 1; ++i) {
                    const double d = SegmentDistance(p, part[i], part[(i + 1) % n]);
                    if (d <= bestDist) {
                        // Node holds the index of the side's first node, so InsertNodeAfter places
                        // the new node between it and the next.
                        best = TNodeHit{{layer, key}, pi, static_cast<int>(i), part[i]};
                        bestDist = d;
                    }
                }
            }
        }
        if (best) return best;
    }
    return std::nullopt;
}

void InsertNodeAfter(const TNodeHit& side, const TMapPoint& p) {
    // The edit works on a copy that UpdateFeature writes back; a feature that has gone is refused
    // with TMapError. Inserting after side 2 makes the new node index 3.
    if (!side.Feature.IsValid()) throw TMapError(QStringLiteral("Об'єкт відсутній"));
    TMapFeature f = *side.Feature.Feature();
    TMapPoints& part = f.Parts.at(static_cast<size_t>(side.Part));
    part.insert(part.begin() + side.Node + 1, p);
    side.Feature.Layer->UpdateFeature(side.Feature.Key, f);
}

// ---- snapping

double SnapRadius(const TMapView& view, double screenWidthCm) {
    // Three screen millimetres in map units.
    return MapUnitsPerScreenMm(view, screenWidthCm) * 3;
}

TSnapResult FindSnapNode(const TMap& map, const TMapPoint& centre, double radius,
                         const TMapFeatureRef& skip) {
    // Returns the first node within the radius, not the nearest. Layers are walked top first,
    // visible and selectable ones only, skipping the roles' snap exclusions and the skipped
    // feature. FeatureFound turns true for any candidate feature, so a caller can tell a near
    // feature with no node in range from nothing at all.
    TSnapResult result;
    const QStringList excluded = map.Roles.SnapExcluded();
    for (int li = 0; li < map.LayerCount(); ++li) {
        TMapLayer* layer = map.LayerAt(li);
        if (!layer->Visible || !layer->Selectable) continue;
        if (excluded.contains(layer->Name, Qt::CaseInsensitive)) continue;
        for (TFeatureKey key : layer->SearchWithinDistance(centre, radius, TSearchType::PartiallyWithin)) {
            if (skip.Layer == layer && skip.Key == key) continue;
            result.FeatureFound = true;
            const TMapFeature& f = layer->Feature(key);
            for (const TMapPoints& part : f.Parts) {
                for (const TMapPoint& node : part) {
                    if (Dist(node, centre) <= radius) {
                        result.NodeFound = true;
                        result.Node = node;
                        result.Feature = {layer, key};
                        return result;
                    }
                }
            }
        }
    }
    return result;
}

// ---- shared nodes

namespace {

// A feature copy with its new geometry, to be written to `layer` under `key`.
struct TPending {
    TMapLayer* layer;
    TFeatureKey key;
    TMapFeature feature;
};

TNodeEditResult Apply(std::vector<TPending>& pending) {
    TNodeEditResult result;
    // Every change is checked by a dry run on a copy first, so a refusal changes nothing.
    for (TPending& p : pending) {
        try {
            // A fresh probe layer per feature tests each on its own. Only TMapError is caught; the
            // first refusal names its layer and returns before anything is written.
            TMapLayer probe(TMapLayerInfo{QStringLiteral("probe")});
            probe.AddFeature(p.feature);
        } catch (const TMapError& e) {
            result.Ok = false;
            result.FailedLayer = p.layer->Name;
            result.Error = e.Text();
            return result;
        }
    }
    // Changed counts the features written.
    for (TPending& p : pending) {
        p.layer->UpdateFeature(p.key, p.feature);
        ++result.Changed;
    }
    return result;
}

} // namespace

TNodeEditResult MoveSharedNode(TMap& map, const QStringList& layers, const TMapPoint& from,
                               const TMapPoint& to) {
    std::vector<TPending> pending;
    for (const QString& name : layers) {
        TMapLayer* layer = map.FindLayer(name);
        // Names not on the map and hidden layers are skipped without error.
        if (!layer || !layer->Visible) continue;
        // A small box around `from` finds the candidates. Their nodes are then matched by
        // SameRounded, so every node within rounding moves to `to`.
        const TMapRect near = TMapRect(from.x, from.y, from.x, from.y).Inflated(0.001);
        for (TFeatureKey key : layer->SearchWithinRectangle(near, TSearchType::PartiallyWithin)) {
            TMapFeature f = layer->Feature(key);
            bool changed = false;
            for (TMapPoints& part : f.Parts)
                for (TMapPoint& node : part)
                    if (SameRounded(node, from)) {
                        node = to;
                        changed = true;
                    }
            // A feature is queued once even when several of its nodes matched.
            if (changed) pending.push_back({layer, key, std::move(f)});
        }
    }
    return Apply(pending);
}

TNodeEditResult DeleteSharedNode(TMap& map, const QStringList& layers, const TMapPoint& node) {
    std::vector<TPending> pending;
    TNodeEditResult tooFew;
    for (const QString& name : layers) {
        TMapLayer* layer = map.FindLayer(name);
        if (!layer || !layer->Visible) continue;
        const TMapRect near = TMapRect(node.x, node.y, node.x, node.y).Inflated(0.001);
        for (TFeatureKey key : layer->SearchWithinRectangle(near, TSearchType::PartiallyWithin)) {
            TMapFeature f = layer->Feature(key);
            if (!IsLinear(f)) continue;
            const bool region = f.Type == TFeatureType::Region;
            bool changed = false;
            for (TMapPoints& part : f.Parts) {
                // Unlike the move, deletion matches nodes by exact equality. The closing copy is
                // left out of the filter and added back afterwards, so deleting the first node of
                // a closed ring closes it on the new first node.
                const bool closed = region && part.size() > 1 && part.front() == part.back();
                TMapPoints kept;
                const size_t n = closed ? part.size() - 1 : part.size();
                for (size_t i = 0; i < n; ++i)
                    if (part[i] != node) kept.push_back(part[i]);
                if (kept.size() == n) continue;
                changed = true;
                const size_t minimum = region ? 3 : 2;
                if (kept.size() < minimum) {
                    // The refusal returns before Apply with Changed 0, so no layer is touched, not
                    // even those already queued.
                    tooFew.Ok = false;
                    tooFew.FailedLayer = layer->Name;
                    return tooFew;
                }
                if (closed) kept.push_back(kept.front());
                part = std::move(kept);
            }
            if (changed) pending.push_back({layer, key, std::move(f)});
        }
    }
    return Apply(pending);
}

// ---- label layers

QString DistanceLabelText(double metres, int decimals) {
    return FormatDecimals(metres, decimals);
}

namespace {

// Unit normal pointing out of the ring for the side a -> b (the ring's orientation is
// given by the sign of its area, positive counter-clockwise).
QPointF OutwardNormal(const TMapPoint& a, const TMapPoint& b, bool counterClockwise) {
    // A side of zero length gives a zero vector.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0) return {0, 0};
    // For a counter-clockwise ring the outside lies to the right of each side.
    return counterClockwise ? QPointF(dy / len, -dx / len) : QPointF(-dy / len, dx / len);
}

TMapPoints OpenRing(const TMapPoints& ring) {
    // The region's ring without its closing copy, for indexing nodes modulo their count.
    TMapPoints open(ring.begin(), ring.begin() + static_cast<long>(OpenCount(ring, true)));
    return open;
}

} // namespace

const TMapFeature* LabelPlot(const TMapLayer* plotLayer) {
    // The plot is the layer's first feature. The result is null for no layer or an empty one. It
    // throws when that feature is not a region or any ring has fewer than 3 nodes.
    if (!plotLayer || plotLayer->FeatureCount() == 0) return nullptr;
    const TMapFeature& plot = plotLayer->FeatureAt(0);
    if (plot.Type != TFeatureType::Region)
        throw TMapError(QStringLiteral("перший об'єкт шару \"%1\" не є полігоном").arg(plotLayer->Name));
    for (const TMapPoints& ring : plot.Parts)
        if (ring.size() < 3) throw TMapError(QStringLiteral("контур ділянки має менше 3 вузлів"));
    return &plot;
}

void BuildNumberingLabels(TMapLayer& layer, const TMapFeature& feature, double offset,
                          const TLabelLayerSettings& settings) {
    // Rounded coordinates map to the number given. A repeated position, such as a ring's closing
    // copy or a node shared by two rings, gets an empty text, so each place is numbered once. The
    // numbering runs on across parts.
    std::map<std::pair<double, double>, int> seen;
    int next = 1;
    for (const TMapPoints& part : feature.Parts) {
        const bool ccw = RingSignedArea(part) > 0;
        const TMapPoints ring = OpenRing(part);
        const size_t n = ring.size();
        // The loop covers every stored node including the closing copy, and i % n sends that copy
        // to node 0.
        for (size_t i = 0; i < part.size(); ++i) {
            const TMapPoint& node = part[i];
            const std::pair<double, double> keyXY{RoundTo4(node.x), RoundTo4(node.y)};
            QString text;
            if (!seen.count(keyXY)) {
                seen[keyXY] = next;
                text = QString::number(next++);
            }
            QPointF dir(0, 0);
            // The direction bisects the outward normals of the two sides meeting at the node, so
            // the number sits outside the corner. For the counter-clockwise square
            // (0,0),(10,0),(10,10),(0,10), node 0 gets (-1,0)+(0,-1), normalised to
            // (-0.707,-0.707). Lines get no offset.
            if (feature.Type == TFeatureType::Region && n >= 3) {
                const size_t k = i % n;
                const QPointF n1 = OutwardNormal(ring[(k + n - 1) % n], ring[k], ccw);
                const QPointF n2 = OutwardNormal(ring[k], ring[(k + 1) % n], ccw);
                dir = n1 + n2;
                const double len = std::hypot(dir.x(), dir.y());
                // When the normals cancel, as where a side doubles back, the normal of the
                // incoming side is used.
                dir = len > 1e-9 ? dir / len : n1;
            }
            const TMapPoint at{node.x + dir.x() * offset, node.y + dir.y() * offset};
            layer.AddFeature(TMapFeature::MakeText(at, text, settings.TextStyle));
        }
    }
}

void BuildDistanceLabels(TMap& map, TMapLayer& layer, const TMapFeature& feature, double offset,
                         const TLabelLayerSettings& settings) {
    for (const TMapPoints& part : feature.Parts) {
        const bool region = feature.Type == TFeatureType::Region;
        const bool ccw = RingSignedArea(part) > 0;
        // Labels go on each pair of consecutive stored nodes, so a region stored without its
        // closing node gets no label on that side.
        for (size_t i = 0; i + 1 < part.size(); ++i) {
            const TMapPoint& a = part[i];
            const TMapPoint& b = part[i + 1];
            const double length = MapDistance(map, a.x, a.y, b.x, b.y);
            // Sides that measure zero or NaN by MapDistance get no label.
            if (!(length > 0)) continue;
            // Line labels sit on the side's midpoint; only region labels are pushed outward.
            const QPointF normal = region ? OutwardNormal(a, b, ccw) : QPointF(0, 0);
            const TMapPoint at{(a.x + b.x) / 2 + normal.x() * offset, (a.y + b.y) / 2 + normal.y() * offset};
            // The side's direction in degrees is turned so the text reads upright. From (10,0) to
            // (0,0) gives 180, turned to 0; straight down gives -90, turned to 90.
            double angle = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
            // Upright: a side running right to left reads the other way round.
            if (angle > 90) angle -= 180;
            if (angle <= -90) angle += 180;
            layer.AddFeature(TMapFeature::MakeText(at, DistanceLabelText(length, settings.DistanceDecimals),
                                                   settings.TextStyle, angle));
        }
    }
}

void BuildNodeMarkers(TMapLayer& layer, const TMapFeature& feature, const TMapStyle& markerStyle) {
    for (const TMapPoints& part : feature.Parts) {
        // Counting without the closing copy avoids a second marker on a ring's first node.
        const size_t n = OpenCount(part, feature.Type == TFeatureType::Region);
        for (size_t i = 0; i < n; ++i)
            layer.AddFeature(TMapFeature::MakePoint(part[i], markerStyle));
    }
}
