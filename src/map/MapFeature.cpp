/*
 * Builds features of the plain kinds and answers measurements and hit tests on them. Area,
 * centroid and point-in-region go through MapGeometry's GEOS-backed functions, while lengths,
 * distances and the rectangle test are computed here from the nodes, using the free ring and
 * segment helpers at the end. Every measurement reads Type and Parts directly, so a feature
 * assembled by hand behaves like one from the Make functions as long as its parts fit its type.
 */
#include "map/MapFeature.h"

#include "map/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

TMapFeature TMapFeature::MakePoint(const TMapPoint& p, const TMapStyle& style) {
    TMapFeature f;
    f.Type = TFeatureType::Point;
    f.Parts = {{p}};
    f.Style = style;
    return f;
}

TMapFeature TMapFeature::MakeLine(const TMapPoints& points, const TMapStyle& style) {
    TMapFeature f;
    f.Type = TFeatureType::Line;
    f.Parts = {points};
    f.Style = style;
    return f;
}

TMapFeature TMapFeature::MakeRegion(const TMapPoints& ring, const TMapStyle& style) {
    TMapFeature f;
    f.Type = TFeatureType::Region;
    f.Parts = {ring};
    f.Style = style;
    return f;
}

TMapFeature TMapFeature::MakeText(const TMapPoint& anchor, const QString& caption, const TMapStyle& style,
                                  double angle) {
    TMapFeature f;
    f.Type = TFeatureType::Text;
    f.Parts = {{anchor}};
    f.Caption = caption;
    f.Style = style;
    f.TextAngle = angle;
    return f;
}

bool TMapFeature::IsPlain() const {
    return Type == TFeatureType::Point || Type == TFeatureType::Line || Type == TFeatureType::Region ||
           Type == TFeatureType::Text;
}

int TMapFeature::NodeCount() const {
    int n = 0;
    // A ring stored closed counts its repeated closing node too, so a closed square gives 5.
    for (const auto& part : Parts)
        n += static_cast<int>(part.size());
    return n;
}

TMapPoint TMapFeature::Position() const {
    // Only the first part is read: an empty first part gives (0, 0) even when later parts have
    // nodes.
    if (Parts.empty() || Parts.front().empty()) return {};
    return Parts.front().front();
}

TMapRect TMapFeature::Bounds() const {
    TMapRect r = TMapRect::Empty();
    for (const auto& part : Parts)
        for (const auto& p : part)
            r.Extend(p);
    return r;
}

TMapPoint TMapFeature::Centre() const {
    const TMapRect r = Bounds();
    if (r.IsEmpty()) return {};
    return r.Centre();
}

TMapPoint TMapFeature::Centroid() const {
    switch (Type) {
    case TFeatureType::Region:
    case TFeatureType::Line: {
        TMapPoint c;
        // GeometryCentroid returns false when GEOS gets no geometry or an empty centroid, for
        // example a region whose rings all have fewer than three nodes; the centre of the bounds
        // then stands in.
        if (GeometryCentroid(*this, &c)) return c;
        return Centre();
    }
    default:
        return Position();
    }
}

double TMapFeature::Area() const {
    // One rule for every region, one ring or many, valid or self-intersecting: the geometry library's.
    return RegionArea(*this);
}

double TMapFeature::Length() const {
    if (Type != TFeatureType::Line) return 0.0;
    double sum = 0;
    for (const auto& part : Parts)
        sum += PolylineLength(part);
    return sum;
}

double TMapFeature::Perimeter() const {
    if (Type != TFeatureType::Region) return 0.0;
    double sum = 0;
    // RingLength adds the hop from the last node back to the first, which is zero for a ring
    // stored closed, so a unit square gives 4 with either 4 or 5 nodes.
    for (const auto& part : Parts)
        sum += RingLength(part);
    return sum;
}

bool TMapFeature::ContainsPoint(const TMapPoint& p) const {
    // The bounds test rejects far points before a GEOS geometry is built for PointInRegion.
    if (Type != TFeatureType::Region || !Bounds().Contains(p)) return false;
    return PointInRegion(*this, p);
}

double TMapFeature::DistanceTo(const TMapPoint& p) const {
    if (Type == TFeatureType::Region && ContainsPoint(p)) return 0.0;
    // Stays infinity when no part has a node.
    double best = std::numeric_limits<double>::infinity();
    for (const auto& part : Parts) {
        if (part.empty()) continue;
        if (part.size() == 1) {
            best = std::min(best, std::hypot(p.x - part[0].x, p.y - part[0].y));
            continue;
        }
        for (size_t i = 0; i + 1 < part.size(); ++i)
            best = std::min(best, SegmentDistance(p, part[i], part[i + 1]));
        if (Type == TFeatureType::Region)
            best = std::min(best, SegmentDistance(p, part.back(), part.front()));
    }
    return best;
}

namespace {

// Segment a-b meets the rectangle (Liang-Barsky clipping).
bool SegmentMeetsRect(const TMapPoint& a, const TMapPoint& b, const TMapRect& r) {
    // Either end inside settles it. Otherwise the segment is clipped against the four sides, where
    // p gives its direction across each side and q its distance from that side. Expects r
    // normalised, with x1 <= x2 and y1 <= y2.
    if (r.Contains(a) || r.Contains(b)) return true;
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.x1, r.x2 - a.x, a.y - r.y1, r.y2 - a.y};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this side misses the rectangle when it lies outside that side (q <
        // 0).
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // p < 0 means the segment enters across this side at t, raising the start t0; p > 0 means
        // it leaves there, lowering the end t1. The segment meets the rectangle while t0 <= t1
        // holds.
        if (p[i] < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}

} // namespace

bool TMapFeature::IntersectsRect(const TMapRect& rect) const {
    // Normalising accepts a rectangle given corner to corner in any direction; the bounds test
    // then skips features far away.
    const TMapRect r = rect.Normalised();
    if (!Bounds().Intersects(r)) return false;
    for (const auto& part : Parts) {
        if (part.size() == 1 && r.Contains(part[0])) return true;
        for (size_t i = 0; i + 1 < part.size(); ++i)
            if (SegmentMeetsRect(part[i], part[i + 1], r)) return true;
        if (Type == TFeatureType::Region && part.size() > 1 && SegmentMeetsRect(part.back(), part.front(), r))
            return true;
    }
    // A rectangle lying wholly inside a region
    return Type == TFeatureType::Region && ContainsPoint(r.Centre());
}

double RingLength(const TMapPoints& ring) {
    if (ring.size() < 2) return 0.0;
    double sum = PolylineLength(ring);
    sum += std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y);
    return sum;
}

double RingSignedArea(const TMapPoints& ring) {
    // Fewer than three nodes enclose nothing. For the unit square (0,0), (1,0), (1,1), (0,1) the
    // terms are 0, 1, 1, 0, so the sum 2 halves to +1 for this counter-clockwise ring.
    if (ring.size() < 3) return 0.0;
    const TMapPoint o = ring.front();
    double sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const TMapPoint& a = ring[i];
        const TMapPoint& b = ring[(i + 1) % ring.size()];
        sum += (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
    }
    return sum / 2.0;
}

double PolylineLength(const TMapPoints& line) {
    double sum = 0;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        sum += std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
    return sum;
}

double SegmentDistance(const TMapPoint& p, const TMapPoint& a, const TMapPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    // t is the projection of p onto the segment, clamped to its ends; a zero-length segment keeps
    // t = 0 and measures to a. Example: p = (3, 1), a = (0, 0), b = (2, 0) gives t = 6 / 4,
    // clamped to 1, so the distance is measured to (2, 0) and is √2.
    if (len2 > 0) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}
