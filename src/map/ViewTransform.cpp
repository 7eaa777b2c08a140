/*
 * Implements the view snapshot and the operations that move or zoom a TMapView. Each operation
 * takes a fresh TViewTransform from the view, works out a new centre and zoom, and writes them
 * back through ZoomTo, SetCenter or SetBounds. Zoom values pass through ClampZoom to stay within
 * kMinZoom..kMaxZoom. The screen-centimetre helpers link standard scales to the view's zoom.
 */
#include "map/ViewTransform.h"

#include "map/MapControl.h"
#include "map/MapRaster.h"
#include "map/MapView.h"

#include <algorithm>
#include <cmath>

// Scale is screen pixels over visible map width: 800 px showing 400 m gives 2 px per metre. The
// max calls keep a zero-sized screen or a zero-width bounds from dividing by zero.
TViewTransform TViewTransform::FromView(const TMapView& view) {
    TViewTransform t;
    const TMapRect b = view.Bounds();
    t.OriginX = view.CenterX();
    t.Zoom = view.Zoom();
    t.OriginY = view.CenterY();
    t.HalfWidth = std::max(1, view.ScreenWidth()) / 2.0;
    t.HalfHeight = std::max(1, view.ScreenHeight()) / 2.0;
    t.Scale = std::max(1, view.ScreenWidth()) / std::max(1e-12, b.Width());
    return t;
}

TMapRect TViewTransform::VisibleRect() const {
    // Half the screen in map units on each side: HalfWidth 400 at Scale 2 gives 200 units left and
    // right of the origin.
    const double w = HalfWidth / Scale, h = HalfHeight / Scale;
    return {OriginX - w, OriginY - h, OriginX + w, OriginY + h};
}

static double ClampZoom(double zoom) {
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

void ZoomAtPixel(TMapView& view, double factor, const QPointF& pixel) {
    // The negated comparison also rejects NaN, which fails "> 0".
    if (!(factor > 0) || !std::isfinite(factor)) return;
    const TViewTransform before = TViewTransform::FromView(view);
    const TMapPoint anchor = before.ToMap(pixel);
    const double zoom = ClampZoom(view.Zoom() * factor);
    // Uses the zoom actually reached: at zoom 0.02 a factor of 0.25 asks for 0.005, the clamp
    // gives 0.01, so the centre moves as for a factor of 0.5.
    const double realFactor = zoom / view.Zoom();
    // The anchor keeps its pixel: its offset from the centre shrinks with the zoom.
    const double cx = anchor.x - (anchor.x - before.OriginX) * realFactor;
    const double cy = anchor.y - (anchor.y - before.OriginY) * realFactor;
    view.ZoomTo(zoom, cx, cy);
}

void PanByPixels(TMapView& view, const QPointF& delta) {
    const TViewTransform t = TViewTransform::FromView(view);
    // Dragging right moves the map right, so the centre moves left; y is added because screen y
    // grows downwards. A delta of (10, 0) at Scale 2 moves the centre 5 units left.
    view.SetCenter(t.OriginX - delta.x() / t.Scale, t.OriginY + delta.y() / t.Scale);
}

void ZoomToRect(TMapView& view, const TMapRect& rect) {
    const TMapRect r = rect.Normalised();
    if (r.IsEmpty()) return;
    // A rectangle with no width and no height (a single point) only recentres the view.
    if (!(r.Width() > 0) && !(r.Height() > 0)) {
        view.SetCenter(r.Centre().x, r.Centre().y);
        return;
    }
    view.SetBounds(r);
    // SetBounds can produce a zoom outside the accepted range, so it is clamped and applied again
    // at the same centre.
    const double zoom = ClampZoom(view.Zoom());
    if (zoom != view.Zoom()) view.ZoomTo(zoom, view.CenterX(), view.CenterY());
}

void ZoomToLayer(TMapView& view, const TMapLayer& layer) {
    const TMapRect b = layer.Kind == TLayerKind::Raster ? RasterExtent(layer) : layer.Bounds();
    if (b.IsEmpty() || (layer.Kind != TLayerKind::Raster && layer.FeatureCount() == 0)) return;
    // The margin is 8% of the longer side plus 0.5 units: 1000 x 500 is inflated by 80.5 on each
    // side.
    ZoomToRect(view, b.Inflated(std::max(b.Width(), b.Height()) * 0.08 + 0.5));
}

double ScreenWidthCm(int widthPixels, double logicalDpi) {
    // Falls back to 96 dpi; 960 px at 96 dpi is 10 inches, or 25.4 cm.
    const double dpi = logicalDpi > 0 ? logicalDpi : 96.0;
    return std::max(1, widthPixels) / dpi * 2.54;
}

void SetStandardScale(TMapView& view, double factor, double screenWidthCm) {
    if (!(factor > 0) || !(screenWidthCm > 0)) return;
    // The zoom becomes factor times the screen width in cm: factor 5 on a 25.4 cm screen shows 127
    // units.
    view.ZoomTo(ClampZoom(factor * screenWidthCm), view.CenterX(), view.CenterY());
}

double MapUnitsPerScreenMm(const TMapView& view, double screenWidthCm) {
    // Zoom per screen centimetre divided by 10: a zoom of 127 on 25.4 cm gives 0.5 units per mm.
    return view.Zoom() / std::max(1e-9, screenWidthCm) / 10.0;
}

void FollowMapUnits(TMapView& view, const TMap& map) {
    view.SetUnits(map.MapUnit, map.NumericCoordSys.Units);
}
