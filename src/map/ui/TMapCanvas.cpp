/*
 * Draws a map through a cached image and passes mouse, wheel and key input to the tool controller,
 * emitting signals with map coordinates. Signals from the view and the map only mark the cache
 * dirty and schedule a repaint through Invalidate. The next paintEvent renders the layers once
 * into cache_ at the widget's device pixel ratio, then draws the tools' overlay and any window
 * overlay on top. The view's screen size follows resizes, and its units follow the map on each
 * invalidation. A label failure from rendering is kept with the cache and raised inside the paint
 * guard after the picture is drawn.
 */
#include "map/ui/TMapCanvas.h"

#include "common/ui/EventGuard.h"

#include "map/ViewTransform.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

TMapCanvas::TMapCanvas(QWidget* parent) : TMapCanvas(std::make_unique<TMap>(), nullptr, parent) {}

TMapCanvas::TMapCanvas(TMap& map, QWidget* parent) : TMapCanvas(nullptr, &map, parent) {}

// The two public constructors pass one of own and external, and map_ binds to whichever is set.
// This works because own_ is declared before map_ and view_ before tools_, so each reference taken
// here is to a member already constructed.
TMapCanvas::TMapCanvas(std::unique_ptr<TMap> own, TMap* external, QWidget* parent)
    : QWidget(parent), own_(std::move(own)), map_(own_ ? *own_ : *external), tools_(map_, view_) {
    setObjectName(QStringLiteral("Map1"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the widget with the cached picture or the background, so Qt is told not to
    // erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 90);
    // Before the widget is shown its size can be 0, so the view is given at least 1 pixel each
    // way.
    view_.SetScreenSize(std::max(1, width()), std::max(1, height()));
    FollowMapUnits(view_, map_);
    // Zoom and pan must re-render the cache; OnViewChanged follows so listeners act on the new
    // view.
    connect(&view_, &TMapView::ViewChanged, this, [this] {
        Invalidate();
        emit OnViewChanged();
    });
    connect(&map_, &TMap::LayersChanged, this, &TMapCanvas::Invalidate);
    connect(&map_, &TMap::RefreshRequested, this, &TMapCanvas::Invalidate);
    connect(&map_, &TMap::SelectionChanged, this, [this] {
        Invalidate();
        emit OnSelectionChanged();
    });
    // Overlay changes such as rubber lines and boxes only repaint: the cached layers stay valid
    // and PaintOverlay draws the gesture over them.
    connect(&tools_, &TMapToolController::OverlayChanged, this, qOverload<>(&QWidget::update));
}

TMapPoint TMapCanvas::ScreenToMap(const QPointF& pixel) const {
    return TViewTransform::FromView(view_).ToMap(pixel);
}

QPointF TMapCanvas::MapToScreen(const TMapPoint& p) const {
    return TViewTransform::FromView(view_).ToScreen(p);
}

double TMapCanvas::ScreenWidthCm() const {
    return ::ScreenWidthCm(view_.ScreenWidth(), logicalDpiX());
}

// Nothing is rendered here: dirty_ makes the next paintEvent rebuild cache_, so several changes
// before that paint cost one render.
void TMapCanvas::Invalidate() {
    // The map's units may have been set since (a map laid out for a file).
    FollowMapUnits(view_, map_);
    dirty_ = true;
    update();
}

void TMapCanvas::Refresh() {
    Invalidate();
}

QImage TMapCanvas::RenderToImage(double dpr, QString* labelFailure) const {
    // The image has the view's screen size in device pixels, and setting its pixel ratio lets the
    // renderer draw in logical pixels. For example, 800×600 at ratio 2 gives a 1600×1200 image
    // drawn as 800×600.
    QImage image(QSize(std::max(1, view_.ScreenWidth()), std::max(1, view_.ScreenHeight())) * dpr,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    // A copy of the options carries this widget's DPI and the place for a label failure, leaving
    // options_ unchanged.
    TRenderOptions o = options_;
    o.LogicalDpi = logicalDpiX();
    o.LabelFailure = labelFailure;
    TMapRenderer::Render(p, map_, view_, o);
    return image;
}

void TMapCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Drawing runs the layers' label expressions and the geometry library: a failure is shown (once) and
    // leaves an empty map, never an exception in the event loop.
    const bool drawn = GuardPaint(this, QStringLiteral("Помилка відображення мапи"), [&] {
        const double dpr = devicePixelRatioF();
        // The cache is also rebuilt when its pixel size no longer matches the widget, for example
        // after a move to a screen with another pixel ratio.
        if (dirty_ || cache_.size() != size() * dpr) {
            labelFailure_.clear();
            cache_ = RenderToImage(dpr, &labelFailure_);
            dirty_ = false;
        }
        // While the pan tool drags, the old picture is shifted by the offset and the strip it
        // uncovers gets the background, with no re-render until the view changes.
        if (const std::optional<QPointF> pan = tools_.Overlay().PanOffset) {
            p.fillRect(rect(), options_.Background);
            p.drawImage(*pan, cache_);
        } else {
            p.drawImage(QPointF(0, 0), cache_);
        }
        PaintOverlay(p);
        // The map is drawn; a label that failed is said once (the same reason is not repeated).
        if (!labelFailure_.isEmpty()) throw TMapError(labelFailure_);
    });
    // A failure that is not a label failure may leave nothing drawn, so the background is painted.
    // After a label failure the drawn map is kept.
    if (!drawn && labelFailure_.isEmpty()) p.fillRect(rect(), options_.Background);
}

void TMapCanvas::PaintOverlay(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const TToolOverlay overlay = tools_.Overlay();
    if (overlay.LabelBox) {
        p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(*overlay.LabelBox);
    }
    if (overlay.Box) {
        p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
        p.setBrush(QColor(0, 120, 255, 30));
        p.drawRect(*overlay.Box);
    }
    const TViewTransform view = TViewTransform::FromView(view_);
    // The rubber line runs through the placed points and, when the tools have a mouse point, on to
    // it; each placed point gets a white dot.
    if (!overlay.Polyline.empty()) {
        QPolygonF line;
        for (const TMapPoint& pt : overlay.Polyline)
            line << view.ToScreen(pt);
        if (tools_.HasMousePoint()) line << view.ToScreen(tools_.MousePoint());
        p.setPen(QPen(QColor(220, 0, 0), 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(line);
        p.setPen(QPen(QColor(220, 0, 0), 1));
        p.setBrush(Qt::white);
        for (const TMapPoint& pt : overlay.Polyline)
            p.drawEllipse(view.ToScreen(pt), 3, 3);
    }
    const TNodeEditTool& nodes = tools_.NodeEdit();
    if (const auto& node = nodes.SelectedNode()) {
        const bool dragging = nodes.IsDragging();
        const QPointF at = view.ToScreen(dragging ? nodes.DragTarget() : node->Point);
        if (dragging && node->Feature.IsValid()) {
            // The sides that meet at the node follow the mouse.
            const TMapFeature* f = node->Feature.Feature();
            const TMapPoints& part = f->Parts.at(static_cast<size_t>(node->Part));
            const int n = static_cast<int>(part.size());
            // In a closed region the last point repeats the first, so it is not counted as a node
            // and the neighbours wrap around. A closed square of 5 points has count 4, and node 0
            // joins part[3] and part[1]; in an open line of 3 points node 0 gets only the side to
            // part[1]. max(1, count) keeps the modulo off zero.
            const bool closed = f->Type == TFeatureType::Region && n > 1 && part.front() == part.back();
            const int count = closed ? n - 1 : n;
            const int i = node->Node % std::max(1, count);
            p.setPen(QPen(QColor(255, 0, 255), 1, Qt::DashLine));
            if (i > 0 || closed) p.drawLine(view.ToScreen(part[(i - 1 + count) % count]), at);
            if (i + 1 < count || closed) p.drawLine(at, view.ToScreen(part[(i + 1) % count]));
        }
        p.setPen(QPen(QColor(255, 0, 255), 1.5));
        p.setBrush(Qt::NoBrush);
        // The selected node is marked by an 8-pixel square centred on it, at the drag target while
        // dragging.
        p.drawRect(QRectF(at.x() - 4, at.y() - 4, 8, 8));
    }
    // The window's painter runs last so its marks lie above everything else.
    if (overlay_) overlay_(p);
}

void TMapCanvas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Blocking the view's signals keeps a resize from emitting OnViewChanged through ViewChanged;
    // Invalidate is called directly instead.
    QSignalBlocker block(&view_);
    view_.SetScreenSize(std::max(1, width()), std::max(1, height()));
    Invalidate();
}

void TMapCanvas::UpdateCursor() {
    const Qt::CursorShape shape = tools_.Cursor();
    // The cursor is set only when its shape differs, so it is not reset on every mouse move.
    if (cursor().shape() != shape) setCursor(shape);
}

bool TMapCanvas::event(QEvent* e) {
    if (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove) UpdateCursor();
    // Tab and Enter belong to the map while it has the focus.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // QWidget::event would use Tab and Backtab to move the focus away, so they go straight to
        // keyPressEvent and count as handled.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

void TMapCanvas::mousePressEvent(QMouseEvent* e) {
    // A click gives the map the keyboard focus so the tools receive its keys.
    setFocus(Qt::MouseFocusReason);
    const TMapPoint p = ScreenToMap(e->position());
    emit OnMouseDown(e->button(), e->modifiers(), p.x, p.y);
    // The label DPI is refreshed before each press, so the tool has this widget's current DPI when
    // the gesture starts.
    tools_.LabelDpi = logicalDpiX();
    tools_.MousePress(e->position(), e->button(), e->modifiers());
    UpdateCursor();
}

void TMapCanvas::mouseMoveEvent(QMouseEvent* e) {
    const TMapPoint p = ScreenToMap(e->position());
    emit OnMouseMove(e->buttons(), e->modifiers(), p.x, p.y);
    tools_.MouseMove(e->position(), e->buttons(), e->modifiers());
}

void TMapCanvas::mouseReleaseEvent(QMouseEvent* e) {
    // On release the tool acts before OnMouseUp is emitted, the reverse of a press, so listeners
    // get the signal after the tool has handled the release.
    tools_.MouseRelease(e->position(), e->button(), e->modifiers());
    const TMapPoint p = ScreenToMap(e->position());
    emit OnMouseUp(e->button(), e->modifiers(), p.x, p.y);
    UpdateCursor();
}

void TMapCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
    const TMapPoint p = ScreenToMap(e->position());
    // Qt delivers a double click in place of the second press, so OnMouseDown is still emitted for
    // it.
    emit OnMouseDown(e->button(), e->modifiers(), p.x, p.y);
    tools_.DoubleClick(e->position(), e->button(), e->modifiers());
    if (e->button() == Qt::LeftButton) emit OnDblClick(p.x, p.y);
}

void TMapCanvas::wheelEvent(QWheelEvent* e) {
    tools_.Wheel(e->position(), e->angleDelta().y());
    // Accepted so the wheel does not also scroll a parent widget.
    e->accept();
}

void TMapCanvas::keyPressEvent(QKeyEvent* e) {
    emit OnKeyDown(e->key(), e->modifiers());
    // Keys the tool does not use go on to QWidget, which passes them to the parent.
    if (!tools_.KeyPress(e->key(), e->modifiers())) QWidget::keyPressEvent(e);
}
