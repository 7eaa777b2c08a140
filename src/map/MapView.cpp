/*
 * Keeps the zoom, centre and screen size of a map view and converts between map coordinates and
 * pixels. Bounds turns the zoom into a width in coordinate units through the metres of the two
 * units and takes the height from the screen's aspect. MapToScreen and ScreenToMap scale by screen
 * width over that width and flip y. Every setter emits ViewChanged, SetUnits only when a unit
 * changes.
 */
#include "map/MapView.h"

#include <algorithm>
#include <cmath>

TMapView::TMapView(QObject* parent) : QObject(parent) {}

void TMapView::SetUnits(TMapUnit zoomUnit, TMapUnit coordUnit) {
    if (zoomUnit == zoomUnit_ && coordUnit == coordUnit_) return;
    zoomUnit_ = zoomUnit;
    coordUnit_ = coordUnit;
    emit ViewChanged();
}

void TMapView::SetZoom(double zoom) {
    // Written as !(zoom > 0) so that NaN is rejected along with zero and negative values.
    if (!(zoom > 0) || !std::isfinite(zoom)) throw TMapError(QStringLiteral("Неправильний масштаб"));
    zoom_ = zoom;
    emit ViewChanged();
}

void TMapView::SetCenter(double x, double y) {
    centerX_ = x;
    centerY_ = y;
    emit ViewChanged();
}

void TMapView::ZoomTo(double zoom, double x, double y) {
    if (!(zoom > 0) || !std::isfinite(zoom)) throw TMapError(QStringLiteral("Неправильний масштаб"));
    zoom_ = zoom;
    centerX_ = x;
    centerY_ = y;
    emit ViewChanged();
}

TMapRect TMapView::Bounds() const {
    const double w = zoom_ * MetresPerUnit(zoomUnit_) / MetresPerUnit(coordUnit_);
    // With both units metres, zoom 1000 and an 800 by 600 screen, the view is 1000 wide and 750
    // high.
    const double h = w * screenHeight_ / std::max(1, screenWidth_);
    return {centerX_ - w / 2, centerY_ - h / 2, centerX_ + w / 2, centerY_ + h / 2};
}

void TMapView::SetBounds(const TMapRect& rect) {
    const TMapRect r = rect.Normalised();
    double w = r.Width();
    const double aspect = static_cast<double>(screenHeight_) / std::max(1, screenWidth_);
    // The width grows when the rectangle is taller than the screen's shape: 100 by 150 on 800 by
    // 600 gives 150 / 0.75 = 200. An empty rectangle falls back to width 1.
    if (aspect > 0 && r.Height() / aspect > w) w = r.Height() / aspect;
    if (!(w > 0)) w = 1.0;
    centerX_ = (r.x1 + r.x2) / 2;
    centerY_ = (r.y1 + r.y2) / 2;
    zoom_ = w * MetresPerUnit(coordUnit_) / MetresPerUnit(zoomUnit_);
    emit ViewChanged();
}

void TMapView::SetScreenSize(int width, int height) {
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
    emit ViewChanged();
}

QPointF TMapView::MapToScreen(const TMapPoint& p) const {
    const TMapRect b = Bounds();
    const double scale = screenWidth_ / std::max(1e-12, b.Width());
    // Pixels per unit is the same on both axes: in a 1000-wide view on 800 pixels, a point 100
    // right of centre lands at x 400 + 80 = 480.
    return {screenWidth_ / 2.0 + (p.x - centerX_) * scale, screenHeight_ / 2.0 - (p.y - centerY_) * scale};
}

TMapPoint TMapView::ScreenToMap(const QPointF& pixel) const {
    const TMapRect b = Bounds();
    const double scale = screenWidth_ / std::max(1e-12, b.Width());
    return {centerX_ + (pixel.x() - screenWidth_ / 2.0) / scale,
            centerY_ - (pixel.y() - screenHeight_ / 2.0) / scale};
}
