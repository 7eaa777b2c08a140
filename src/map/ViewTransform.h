#pragma once

#include "map/MapTypes.h"

#include <QPointF>
#include <QRectF>

class TMap;
class TMapLayer;
class TMapView;

// A snapshot of a map view for drawing and hit tests. Conversions work around the
// view centre, which serves as the local origin: plane coordinates of millions of metres
// only ever meet small differences, so a pixel keeps sub-millimetre precision at any
// zoom. Pixels are logical (device-independent) pixels with y growing downwards.
struct TViewTransform {
    double OriginX = 0, OriginY = 0; // map point at the centre of the view
    double Scale = 1;                // pixels per map unit
    double HalfWidth = 400, HalfHeight = 300;
    double Zoom = 1000; // the visible width in the zoom unit (layers' zoom ranges)

    static TViewTransform FromView(const TMapView& view);

    QPointF ToScreen(double x, double y) const {
        return {HalfWidth + (x - OriginX) * Scale, HalfHeight - (y - OriginY) * Scale};
    }
    QPointF ToScreen(const TMapPoint& p) const { return ToScreen(p.x, p.y); }
    TMapPoint ToMap(const QPointF& pixel) const {
        return {OriginX + (pixel.x() - HalfWidth) / Scale, OriginY - (pixel.y() - HalfHeight) / Scale};
    }
    // Map units covered by a distance in pixels.
    double PixelsToMap(double pixels) const { return pixels / Scale; }
    // The visible map rectangle.
    TMapRect VisibleRect() const;
};

// ---- view operations (they change the zoom and centre)

// Multiplies the visible width by the factor (below 1 zooms in) keeping the map point
// under the pixel where it is; a wheel turn or a click of the zoom tools.
void ZoomAtPixel(TMapView& view, double factor, const QPointF& pixel);
// Moves the view so that the map follows the mouse by the given pixel offset.
void PanByPixels(TMapView& view, const QPointF& delta);
// Fits the rectangle into the view (a zoom box, a layer's bounds); an empty or
// degenerate rectangle only recentres the view.
void ZoomToRect(TMapView& view, const TMapRect& rect);
// "Показати шар повністю": the layer's features (a raster layer's image) fill the view with a
// margin; a layer with nothing to show leaves the view.
void ZoomToLayer(TMapView& view, const TMapLayer& layer);

// The smallest and largest visible width the view accepts, in map units.
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 1.0e8;

// The map's screen width in centimetres, from its width in pixels and the screen's
// logical resolution. Scales, snap radii and label offsets are measured in it.
double ScreenWidthCm(int widthPixels, double logicalDpi);
// Standard scales: the factor is the number of metres a screen centimetre shows (5 for
// 1:500, 10 for 1:1000, ...); the view keeps its centre.
void SetStandardScale(TMapView& view, double factor, double screenWidthCm);
// Map units per screen millimetre.
double MapUnitsPerScreenMm(const TMapView& view, double screenWidthCm);
// Takes the map's units into the view: its zoom is in the map's MapUnit, its coordinates in those of the
// map's numeric coordinate system.
void FollowMapUnits(TMapView& view, const TMap& map);
