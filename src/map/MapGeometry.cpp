/*
 * Answers region areas, point and region cover tests, intersections, centroids and spatial
 * relations by turning features into GEOS geometries through the reentrant GEOS API. Each thread
 * gets its own GEOS context, and the last error GEOS reported on that thread is kept for the
 * TMapError messages thrown when an operation yields nothing. Before conversion every coordinate
 * is shifted by an origin, the first node of the first non-empty part of one feature, so that
 * large map coordinates keep their precision. Both operands of a two-feature test share that
 * origin, and results converted back add it again. The last section decides without GEOS whether
 * one simple ring covers another, and gives no answer whenever rounding leaves doubt.
 */
#include "map/MapGeometry.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The last GEOS error text of this thread.
QString& GeosErrorText() {
    thread_local QString text;
    return text;
}

void GeosError(const char* message, void*) {
    GeosErrorText() = QString::fromUtf8(message);
}

// The context is created on a thread's first call and finished when that thread ends; errors are
// recorded in GeosErrorText and notices are discarded.
GEOSContextHandle_t Geos() {
    struct Handle {
        GEOSContextHandle_t h;
        Handle() : h(GEOS_init_r()) {
            GEOSContext_setErrorMessageHandler_r(h, GeosError, nullptr);
            GEOSContext_setNoticeMessageHandler_r(
                h, [](const char*, void*) {}, nullptr);
        }
        ~Handle() { GEOS_finish_r(h); }
    };
    thread_local Handle handle;
    return handle.h;
}

struct GeomDeleter {
    void operator()(GEOSGeometry* g) const {
        if (g) GEOSGeom_destroy_r(Geos(), g);
    }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

TMapPoint OriginOf(const TMapFeature& f) {
    for (const auto& part : f.Parts)
        if (!part.empty()) return part.front();
    return {};
}

// A closed polygon of one ring, or null when the ring has fewer than three nodes.
Geom RingPolygon(const TMapPoints& ring, const TMapPoint& o) {
    // The ring is copied so that it can be closed without changing the feature. After closing, at
    // least four coordinates are needed, so three nodes whose last repeats the first, such as
    // (0,0), (1,0), (0,0), are refused.
    TMapPoints pts = ring;
    if (pts.size() < 3) return nullptr;
    if (pts.front() != pts.back()) pts.push_back(pts.front());
    if (pts.size() < 4) return nullptr;
    GEOSContextHandle_t h = Geos();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size()), 2);
    for (unsigned i = 0; i < pts.size(); ++i)
        GEOSCoordSeq_setXY_r(h, seq, i, pts[i].x - o.x, pts[i].y - o.y);
    // The linear ring takes over the coordinate sequence, and the polygon below takes over the
    // ring as its shell.
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h, seq);
    if (!shell) return nullptr;
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, shell, nullptr, 0);
    return Geom(poly);
}

// The region as one GEOS geometry: its rings combined by symmetric difference.
Geom RegionGeometry(const TMapFeature& f, const TMapPoint& o) {
    GEOSContextHandle_t h = Geos();
    Geom result;
    for (const auto& part : f.Parts) {
        Geom ring = RingPolygon(part, o);
        if (!ring) continue;
        // A self-intersecting ring is replaced by the form GEOS repairs it to; when the repair
        // yields nothing the unrepaired ring is kept.
        if (!GEOSisValid_r(h, ring.get())) {
            Geom fixed(GEOSMakeValid_r(h, ring.get()));
            if (fixed) ring = std::move(fixed);
        }
        if (!result) {
            result = std::move(ring);
            continue;
        }
        // Symmetric difference gives the even-odd rule: a 0..10 square with a 2..4 ring inside
        // becomes a square with a hole, area 100 - 4 = 96, and where two rings partly overlap the
        // overlap drops out.
        Geom x(GEOSSymDifference_r(h, result.get(), ring.get()));
        if (!x) throw TMapError(QStringLiteral("Помилка геометрії: ") + GeosErrorText());
        result = std::move(x);
    }
    return result;
}

Geom LineGeometry(const TMapFeature& f, const TMapPoint& o) {
    GEOSContextHandle_t h = Geos();
    std::vector<GEOSGeometry*> lines;
    for (const auto& part : f.Parts) {
        // Sections of fewer than two nodes are skipped; the multilinestring takes over the line
        // strings it is built from.
        if (part.size() < 2) continue;
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(part.size()), 2);
        for (unsigned i = 0; i < part.size(); ++i)
            GEOSCoordSeq_setXY_r(h, seq, i, part[i].x - o.x, part[i].y - o.y);
        if (GEOSGeometry* g = GEOSGeom_createLineString_r(h, seq)) lines.push_back(g);
    }
    if (lines.empty()) return nullptr;
    return Geom(GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(),
                                            static_cast<unsigned>(lines.size())));
}

// Any feature of a plain kind as one GEOS geometry (regions by their rings, lines by their
// sections, points and texts by their anchor, multipoints by their points).
Geom FeatureGeometry(const TMapFeature& f, const TMapPoint& o) {
    GEOSContextHandle_t h = Geos();
    switch (f.Type) {
    case TFeatureType::Region:
        return RegionGeometry(f, o);
    case TFeatureType::Line:
        return LineGeometry(f, o);
    case TFeatureType::Point:
    case TFeatureType::Text: {
        if (f.Parts.empty() || f.Parts[0].empty()) return nullptr;
        const TMapPoint p = f.Parts[0][0];
        return Geom(GEOSGeom_createPointFromXY_r(h, p.x - o.x, p.y - o.y));
    }
    case TFeatureType::Multipoint: {
        std::vector<GEOSGeometry*> points;
        for (const auto& part : f.Parts)
            for (const TMapPoint& p : part)
                points.push_back(GEOSGeom_createPointFromXY_r(h, p.x - o.x, p.y - o.y));
        if (points.empty()) return nullptr;
        return Geom(GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, points.data(),
                                                static_cast<unsigned>(points.size())));
    }
    default:
        // Kinds other than region, line, point, text and multipoint cannot take part in a spatial
        // comparison.
        throw TMapError(QStringLiteral("Просторове порівняння не підтримує об'єкт типу %1")
                            .arg(static_cast<int>(f.Type)));
    }
}

TMapPoints RingPoints(const GEOSGeometry* ring, const TMapPoint& o) {
    GEOSContextHandle_t h = Geos();
    TMapPoints out;
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, ring);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(h, seq, &n);
    out.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
        // The origin is added back, so the points are in map coordinates again.
        out.push_back({x + o.x, y + o.y});
    }
    return out;
}

void CollectPolygons(const GEOSGeometry* g, const TMapPoint& o, std::vector<TMapPoints>* parts) {
    GEOSContextHandle_t h = Geos();
    const int type = GEOSGeomTypeId_r(h, g);
    // A polygon contributes its exterior ring followed by its holes, which keeps the even-odd
    // reading of Parts. Collections are walked recursively, and lines or points inside them are
    // dropped.
    if (type == GEOS_POLYGON) {
        if (GEOSisEmpty_r(h, g)) return;
        parts->push_back(RingPoints(GEOSGetExteriorRing_r(h, g), o));
        const int holes = GEOSGetNumInteriorRings_r(h, g);
        for (int i = 0; i < holes; ++i)
            parts->push_back(RingPoints(GEOSGetInteriorRingN_r(h, g, i), o));
    } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        const int n = GEOSGetNumGeometries_r(h, g);
        for (int i = 0; i < n; ++i)
            CollectPolygons(GEOSGetGeometryN_r(h, g, i), o, parts);
    }
}

} // namespace

double RegionArea(const TMapFeature& region) {
    if (region.Type != TFeatureType::Region) return 0.0;
    const TMapPoint o = OriginOf(region);
    Geom g = RegionGeometry(region, o);
    if (!g) return 0.0;
    double area = 0;
    if (!GEOSArea_r(Geos(), g.get(), &area)) return 0.0;
    return area;
}

bool PointInRegion(const TMapFeature& region, const TMapPoint& p) {
    if (region.Type != TFeatureType::Region) return false;
    const TMapPoint o = OriginOf(region);
    Geom g = RegionGeometry(region, o);
    if (!g) return false;
    GEOSContextHandle_t h = Geos();
    Geom pt(GEOSGeom_createPointFromXY_r(h, p.x - o.x, p.y - o.y));
    // Covers, unlike contains, also accepts a point on the boundary.
    return GEOSCovers_r(h, g.get(), pt.get()) == 1;
}

bool RegionCovers(const TMapFeature& outer, const TMapFeature& inner) {
    if (outer.Type != TFeatureType::Region || inner.Type != TFeatureType::Region) return false;
    // The bounds test avoids building GEOS geometries when the inner bounds stick out.
    if (!outer.Bounds().Contains(inner.Bounds())) return false;
    const TMapPoint o = OriginOf(outer);
    Geom go = RegionGeometry(outer, o);
    Geom gi = RegionGeometry(inner, o);
    if (!go || !gi) return false;
    return GEOSCovers_r(Geos(), go.get(), gi.get()) == 1;
}

bool RegionsIntersect(const TMapFeature& a, const TMapFeature& b) {
    if (a.Type != TFeatureType::Region || b.Type != TFeatureType::Region) return false;
    if (!a.Bounds().Intersects(b.Bounds())) return false;
    const TMapPoint o = OriginOf(a);
    Geom ga = RegionGeometry(a, o);
    Geom gb = RegionGeometry(b, o);
    if (!ga || !gb) return false;
    return GEOSIntersects_r(Geos(), ga.get(), gb.get()) == 1;
}

std::optional<TMapFeature> RegionIntersection(const TMapFeature& a, const TMapFeature& b) {
    if (a.Type != TFeatureType::Region || b.Type != TFeatureType::Region) return std::nullopt;
    if (!a.Bounds().Intersects(b.Bounds())) return std::nullopt;
    const TMapPoint o = OriginOf(a);
    Geom ga = RegionGeometry(a, o);
    Geom gb = RegionGeometry(b, o);
    if (!ga || !gb) return std::nullopt;
    GEOSContextHandle_t h = Geos();
    Geom x(GEOSIntersection_r(h, ga.get(), gb.get()));
    if (!x) throw TMapError(QStringLiteral("Помилка геометрії: ") + GeosErrorText());
    double area = 0;
    // Regions that only touch along an edge or at a point give an empty or zero-area result and
    // yield nothing.
    if (GEOSisEmpty_r(h, x.get()) || !GEOSArea_r(h, x.get(), &area) || area <= 0) return std::nullopt;
    TMapFeature out;
    out.Type = TFeatureType::Region;
    // The result carries a's style and no caption.
    out.Style = a.Style;
    CollectPolygons(x.get(), o, &out.Parts);
    if (out.Parts.empty()) return std::nullopt;
    return out;
}

bool GeometryCentroid(const TMapFeature& feature, TMapPoint* centroid) {
    const TMapPoint o = OriginOf(feature);
    Geom g;
    if (feature.Type == TFeatureType::Region)
        g = RegionGeometry(feature, o);
    else if (feature.Type == TFeatureType::Line)
        g = LineGeometry(feature, o);
    // Only regions and lines get a geometry here; any other kind returns false.
    if (!g || GEOSisEmpty_r(Geos(), g.get())) return false;
    GEOSContextHandle_t h = Geos();
    Geom c(GEOSGetCentroid_r(h, g.get()));
    if (!c || GEOSisEmpty_r(h, c.get())) return false;
    // When a region's centre of mass lies outside it, as with a crescent, GEOS's point on the
    // surface is used instead when one exists.
    if (feature.Type == TFeatureType::Region && GEOSCovers_r(h, g.get(), c.get()) != 1) {
        Geom s(GEOSPointOnSurface_r(h, g.get()));
        if (s && !GEOSisEmpty_r(h, s.get())) c = std::move(s);
    }
    double x = 0, y = 0;
    GEOSGeomGetX_r(h, c.get(), &x);
    GEOSGeomGetY_r(h, c.get(), &y);
    *centroid = {x + o.x, y + o.y};
    return true;
}

bool SpatialRelation(const TMapFeature& a, TSpatialRelation relation, const TMapFeature& b) {
    const TMapPoint o = OriginOf(a);
    Geom ga = FeatureGeometry(a, o);
    Geom gb = FeatureGeometry(b, o);
    if (!ga || !gb) return false;
    GEOSContextHandle_t h = Geos();
    if (GEOSisEmpty_r(h, ga.get()) || GEOSisEmpty_r(h, gb.get())) return false;
    // The bounds check comes after the geometries are built, so an unsupported kind still throws
    // from FeatureGeometry even when the features are far apart.
    if (!a.Bounds().Intersects(b.Bounds())) return false;
    auto centroidOf = [&](const TMapFeature& f) {
        const TMapPoint c = f.Centroid();
        return Geom(GEOSGeom_createPointFromXY_r(h, c.x - o.x, c.y - o.y));
    };
    // GEOS predicates return 2 on an exception; this becomes a TMapError with the thread's last
    // error text.
    auto result = [](char r) {
        if (r == 2) throw TMapError(QStringLiteral("Помилка геометрії: ") + GeosErrorText());
        return r == 1;
    };
    switch (relation) {
    // Contains and Within test only the other feature's centroid against this one, while the
    // ENTIRE forms need the whole geometry covered; ContainsPart, Intersects and PartlyWithin all
    // come down to one intersection test.
    case TSpatialRelation::Contains:
        return result(GEOSCovers_r(h, ga.get(), centroidOf(b).get()));
    case TSpatialRelation::ContainsEntire:
        return result(GEOSCovers_r(h, ga.get(), gb.get()));
    case TSpatialRelation::Within:
        return result(GEOSCovers_r(h, gb.get(), centroidOf(a).get()));
    case TSpatialRelation::EntirelyWithin:
        return result(GEOSCovers_r(h, gb.get(), ga.get()));
    case TSpatialRelation::ContainsPart:
    case TSpatialRelation::Intersects:
    case TSpatialRelation::PartlyWithin:
        return result(GEOSIntersects_r(h, ga.get(), gb.get()));
    }
    return false;
}

// ---- rings without GEOS

namespace {

// The side of c from the line a->b, when it is beyond doubt: +1 left, -1 right, 0 too close to tell (far
// above the rounding of the products, and of shifting the points to an origin as GEOS sees them).
int PlainSide(const TMapPoint& a, const TMapPoint& b, const TMapPoint& c) {
    const double left = (b.x - a.x) * (c.y - a.y);
    const double right = (b.y - a.y) * (c.x - a.x);
    const double det = left - right;
    // The margin scales with the products themselves, so the test is relative and works the same
    // for small and large coordinates.
    const double margin = 1e-9 * (std::fabs(left) + std::fabs(right));
    if (det > margin) return 1;
    if (det < -margin) return -1;
    return 0;
}

// The ring's distinct vertices (the closing vertex dropped); empty when it repeats a vertex in a row.
std::vector<TMapPoint> RingVertices(const TMapPoints& ring) {
    std::vector<TMapPoint> v(ring.begin(), ring.end());
    // Dropping the closing vertex lets the modulo indexing treat the ring as closed; the
    // wrap-around comparison then also catches a closing vertex given twice, as in A, B, C, A, A.
    if (v.size() >= 2 && v.front() == v.back()) v.pop_back();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == v[(i + 1) % v.size()]) return {};
    return v;
}

// Segments p1-p2 and q1-q2 plainly apart: 1; plainly crossing or not plain: 0.
bool PlainlyApart(const TMapPoint& p1, const TMapPoint& p2, const TMapPoint& q1, const TMapPoint& q2,
                  bool* plain) {
    const double span = std::max({std::fabs(p1.x), std::fabs(p1.y), std::fabs(p2.x), std::fabs(p2.y),
                                  std::fabs(q1.x), std::fabs(q1.y), std::fabs(q2.x), std::fabs(q2.y), 1.0});
    const double gap = span * 1e-9;
    if (std::max(p1.x, p2.x) + gap < std::min(q1.x, q2.x) ||
        std::max(q1.x, q2.x) + gap < std::min(p1.x, p2.x) ||
        std::max(p1.y, p2.y) + gap < std::min(q1.y, q2.y) ||
        std::max(q1.y, q2.y) + gap < std::min(p1.y, p2.y))
        return true;
    const int d1 = PlainSide(q1, q2, p1), d2 = PlainSide(q1, q2, p2);
    const int d3 = PlainSide(p1, p2, q1), d4 = PlainSide(p1, p2, q2);
    // An end too close to the other segment's line leaves the answer in doubt.
    if (!d1 || !d2 || !d3 || !d4) {
        *plain = false;
        return false;
    }
    // When both ends of one segment lie on the same side of the other's line, the segments cannot
    // cross.
    if (d1 == d2 || d3 == d4) return true;
    *plain = false; // they cross
    return false;
}

// Whether a ring is plainly simple: no two edges meet except neighbours at their common vertex, and no two
// neighbours run along one line.
bool PlainlySimple(const std::vector<TMapPoint>& v) {
    const size_t n = v.size();
    if (n < 3) return false;
    // Three consecutive vertices on one line, including a spike that doubles back, make the ring
    // not plain.
    for (size_t i = 0; i < n; ++i)
        if (!PlainSide(v[i], v[(i + 1) % n], v[(i + 2) % n])) return false;
    bool plain = true;
    // Every pair of edges that are not neighbours must be plainly apart; starting j at i + 2 skips
    // the next edge, which shares a vertex with edge i.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours across the closing vertex
            if (!PlainlyApart(v[i], v[(i + 1) % n], v[j], v[(j + 1) % n], &plain)) return false;
        }
    return plain;
}

} // namespace

std::optional<bool> RingCoversRingQuickly(const TMapPoints& outer, const TMapPoints& inner) {
    const std::vector<TMapPoint> o = RingVertices(outer), r = RingVertices(inner);
    // nullopt leaves the question undecided; rings with a vertex repeated in a row arrive empty
    // from RingVertices and end here.
    if (o.size() < 3 || r.size() < 3) return std::nullopt;
    if (!PlainlySimple(o) || !PlainlySimple(r)) return std::nullopt;
    bool plain = true;
    // Every inner edge is checked against every outer edge, and any meeting or doubt gives no
    // answer.
    for (size_t i = 0; i < r.size(); ++i)
        for (size_t j = 0; j < o.size(); ++j)
            if (!PlainlyApart(r[i], r[(i + 1) % r.size()], o[j], o[(j + 1) % o.size()], &plain))
                return std::nullopt;
    // No edges meet: one vertex tells on which side of the outer ring the whole inner ring lies.
    const TMapPoint& p = r.front();
    bool inside = false;
    // Counts crossings of a ray from p towards +x. An edge that straddles p's height counts when p
    // lies left of an upward edge or right of a downward one, which puts the crossing to the right
    // of p; an odd count means inside.
    for (size_t j = 0; j < o.size(); ++j) {
        const TMapPoint& a = o[j];
        const TMapPoint& b = o[(j + 1) % o.size()];
        // The half-open test on y counts a vertex at p's height only once.
        if ((a.y > p.y) == (b.y > p.y)) continue;
        const int side = PlainSide(a, b, p);
        if (!side) return std::nullopt;
        if ((b.y > a.y) == (side > 0)) inside = !inside;
    }
    return inside;
}
