#pragma once

#include "map/MapFeature.h"

#include <optional>

// Polygon operations on region features, through GEOS. Coordinates are shifted to
// a local origin before GEOS sees them, so plane coordinates of millions of metres
// keep their precision. The rings of a region combine by the even-odd rule.

// Area of a region in square map units (holes subtracted); 0 for other kinds.
double RegionArea(const TMapFeature& region);

// The point lies inside the region or on its boundary.
bool PointInRegion(const TMapFeature& region, const TMapPoint& p);

// Every point of inner lies in outer or on its boundary (a hole touching its outer ring is covered).
bool RegionCovers(const TMapFeature& outer, const TMapFeature& inner);

// RegionCovers for two rings when the answer is plain without GEOS: both rings simple, no edge of one
// touching or crossing an edge of the other, so that `inner` lies wholly inside or wholly outside `outer`.
// Empty when it is not plain (rings that touch, cross or are not simple, points too close to tell apart):
// RegionCovers decides those.
std::optional<bool> RingCoversRingQuickly(const TMapPoints& outer, const TMapPoints& inner);

// The regions share at least one point.
bool RegionsIntersect(const TMapFeature& a, const TMapFeature& b);

// The common part of two regions as a region feature with a's style; its parts are
// the outer rings and holes of the result, each closed. nullopt when they do not
// overlap or the result has no area. Throws TMapError when GEOS refuses the geometry.
std::optional<TMapFeature> RegionIntersection(const TMapFeature& a, const TMapFeature& b);

// Centroid of a region or a line (for a region a point on its surface when the
// centre of mass lies outside). False when it cannot be computed.
bool GeometryCentroid(const TMapFeature& feature, TMapPoint* centroid);

// The spatial comparisons of expressions, for features of any plain kind (regions, lines,
// points and texts): a contains the centroid of b, all of b, or part of b; a lies with its
// centroid, entirely or partly inside b; a and b meet. "Inside" includes the boundary.
enum class TSpatialRelation {
    Contains,
    ContainsEntire,
    ContainsPart,
    EntirelyWithin,
    Intersects,
    PartlyWithin,
    Within
};
// Throws TMapError for a feature of a kind the comparison does not know.
bool SpatialRelation(const TMapFeature& a, TSpatialRelation relation, const TMapFeature& b);
