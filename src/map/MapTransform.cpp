// The view's transformation as a QTransform, for painting. Apart from the rest of the view: QTransform is in
// Qt Gui, which the tools without a window are linked without.
#include "map/MapView.h"

#include <QTransform>

#include <algorithm>

QTransform TMapView::MapToScreenTransform() const {
    // Built around the centre, so that large coordinates only meet small offsets.
    const TMapRect b = Bounds();
    const double scale = screenWidth_ / std::max(1e-12, b.Width());
    QTransform t;
    t.translate(screenWidth_ / 2.0, screenHeight_ / 2.0);
    t.scale(scale, -scale);
    t.translate(-centerX_, -centerY_);
    return t;
}
