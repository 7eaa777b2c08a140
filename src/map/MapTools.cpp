/*
 * Turns raw mouse, wheel and key input from a canvas into calls on the current map tool, and keeps
 * what that tool is drawing in progress. The controller owns the built-in tools and any
 * window-added ones in a map keyed by number. It tracks one press at a time (button, start pixel,
 * whether the drag threshold is passed) and packs that into a TToolMouse for each Press, Move and
 * Release. Middle-button drags and the wheel are handled by the controller whatever the tool. The
 * node tool is outside that map: Active() swaps it in for the selection tool outside object mode,
 * and it hands presses that miss every node back to the selection tool.
 */
#include "map/MapTools.h"

#include "map/MapRenderer.h"
#include "map/ViewTransform.h"

#include <cmath>

namespace {
// This is compared with the straight-line distance from the press. A move from (10,10) to (12,12)
// is 2.83 pixels and stays a click; a move to (12,13) is 3.61 pixels and becomes a drag.
constexpr double kDragThreshold = 3.0; // pixels before a press becomes a drag

// Two pixel corners in any order become a map rectangle. Pixel y grows downward while map y grows
// upward, as the view's transform scales y by a negative factor. So the pixel box's top-left gives
// the map's left x and top y, which is why p.x is paired with q.y.
TMapRect RectOfPixels(const TViewTransform& t, const QPointF& a, const QPointF& b) {
    const QRectF box = QRectF(a, b).normalized();
    const TMapPoint p = t.ToMap(box.topLeft()), q = t.ToMap(box.bottomRight());
    return TMapRect(p.x, q.y, q.x, p.y);
}
} // namespace

// ---- the tools

TMapTool::TMapTool(int id, TMapToolController& box) : QObject(&box), box_(box), id_(id) {}

TMap& TMapTool::Map() const {
    return box_.Map();
}

TMapView& TMapTool::View() const {
    return box_.View();
}

// A press only records where it began. panning_ stays false until the controller reports a drag,
// so a plain click never moves the view.
void TPanTool::Press(const TToolMouse& m) {
    press_ = last_ = m.Pixel;
    panning_ = false;
}

void TPanTool::Move(const TToolMouse& m) {
    last_ = m.Pixel;
    panning_ = m.Dragged;
}

// The view moves once, by the whole press-to-release offset; until then Overlay only reports the
// offset for the canvas to draw.
void TPanTool::Release(const TToolMouse& m) {
    if (!panning_) return;
    panning_ = false;
    PanByPixels(View(), m.Pixel - press_);
}

void TPanTool::Overlay(TToolOverlay& o) const {
    if (panning_) o.PanOffset = last_ - press_;
}

void TZoomTool::Press(const TToolMouse& m) {
    pressed_ = true;
    dragged_ = false;
    press_ = last_ = m.Pixel;
}

void TZoomTool::Move(const TToolMouse& m) {
    last_ = m.Pixel;
    dragged_ = m.Dragged;
}

// Only a zoom-in drag fits the dragged box, using the controller's press pixel. A click, or any
// zoom-out release, zooms around the release pixel instead: with the default factor 2.0 a zoom-in
// click passes 0.5 and a zoom-out click passes 2.0.
void TZoomTool::Release(const TToolMouse& m) {
    pressed_ = false;
    if (in_ && m.Dragged)
        ZoomToRect(View(), RectOfPixels(TViewTransform::FromView(View()), m.PressPixel, m.Pixel));
    else
        ZoomAtPixel(View(), in_ ? 1.0 / box_.ClickZoomFactor : box_.ClickZoomFactor, m.Pixel);
}

// The rubber box shows only for the zoom-in tool, and only once the press is a drag.
void TZoomTool::Overlay(TToolOverlay& o) const {
    if (in_ && pressed_ && dragged_) o.Box = QRectF(press_, last_).normalized();
}

void TCenterTool::Release(const TToolMouse& m) {
    View().SetCenter(m.At.x, m.At.y);
}

// A label hit from an earlier press is dropped first, so a press off any label can never move a
// stale one.
void TSelectTool::Press(const TToolMouse& m) {
    pressed_ = true;
    dragged_ = false;
    press_ = last_ = m.Pixel;
    labelLayer_ = nullptr;
    // A press on a label may begin moving it; a click without a drag still selects. Node editing selects
    // without moving labels.
    if (box_.EditMode() != EditModeObjects) return;
    // Labels are hit-tested at the canvas's dpi so their measured boxes match what is drawn.
    TRenderOptions options;
    options.LogicalDpi = box_.LabelDpi;
    if (const auto hit = TMapRenderer::LabelAt(Map(), View(), m.Pixel, options)) {
        labelLayer_ = hit->first;
        labelKey_ = hit->second.Key;
        labelBox_ = hit->second.Box;
    }
}

void TSelectTool::Move(const TToolMouse& m) {
    last_ = m.Pixel;
    dragged_ = m.Dragged;
}

void TSelectTool::Reset() {
    pressed_ = dragged_ = false;
    labelLayer_ = nullptr;
}

// While dragging, a pressed label shows as its press-time box shifted by the drag; otherwise a
// selection box is shown.
void TSelectTool::Overlay(TToolOverlay& o) const {
    if (!pressed_ || !dragged_) return;
    if (labelLayer_)
        o.LabelBox = labelBox_.translated(last_ - press_);
    else
        o.Box = QRectF(press_, last_).normalized();
}

void TSelectTool::Release(const TToolMouse& m) {
    pressed_ = dragged_ = false;
    TMap& map = Map();
    const TViewTransform t = TViewTransform::FromView(View());
    if (labelLayer_) {
        // The label is cleared first so it never carries into the next gesture, whichever way this
        // method returns.
        TMapLayer* layer = std::exchange(labelLayer_, nullptr);
        // The layer and feature are checked again because either may have left the map since the
        // press. If this fails, or the press never became a drag, the release falls through to a
        // click or box selection.
        if (m.Dragged && map.LayerIndex(layer) >= 0 && layer->HasFeature(labelKey_)) {
            // For example, a label box centred at (100,50) dragged from (105,55) to (145,35) gets
            // its new centre at (140,30), then converted to map coordinates.
            const QPointF centre = labelBox_.center() + (m.Pixel - m.PressPixel);
            layer->SetLabelPosition(labelKey_, t.ToMap(centre));
            emit LabelMoved(layer, labelKey_);
            map.Refresh();
            return;
        }
    }
    if (!m.Dragged) {
        SelectAt(m.At, m.Mods.testFlag(Qt::ShiftModifier));
        return;
    }
    const TMapRect r = RectOfPixels(t, m.PressPixel, m.Pixel);
    // batch lives to the end of the method, so every selection change below happens within its
    // scope.
    TSelectionUpdate batch(map);
    // Without Shift the box replaces the selection; with Shift it only adds.
    if (!m.Mods.testFlag(Qt::ShiftModifier)) map.ClearSelection();
    for (int li = 0; li < map.LayerCount(); ++li) {
        TMapLayer* layer = map.LayerAt(li);
        // Only normal, selectable layers shown at the current zoom take part, the same filter
        // SelectAt uses.
        if (layer->Kind != TLayerKind::Normal || !layer->Selectable || !layer->VisibleAtZoom(View().Zoom()))
            continue;
        for (TFeatureKey k : layer->SearchWithinRectangle(r, TSearchType::CentroidWithin))
            layer->SelectionAdd(k);
    }
}

// Layers are searched from index 0 upward, and the first layer with any hit settles the click. A
// hit on an earlier layer therefore hides hits on later ones.
void TSelectTool::SelectAt(const TMapPoint& p, bool add) {
    TMap& map = Map();
    const double tol = box_.Tolerance();
    TSelectionUpdate batch(map);
    for (int li = 0; li < map.LayerCount(); ++li) {
        TMapLayer* layer = map.LayerAt(li);
        if (layer->Kind != TLayerKind::Normal || !layer->Selectable || !layer->VisibleAtZoom(View().Zoom()))
            continue;
        const std::vector<TFeatureKey> hits = layer->SearchAtPoint(p, tol);
        if (hits.empty()) continue;
        const TFeatureKey key = hits.back(); // drawn last, so on top
        if (add) {
            if (layer->IsSelected(key))
                layer->SelectionRemove(key);
            else
                layer->SelectionAdd(key);
        } else {
            // The whole map's selection is cleared, not only this layer's, so objects on other
            // layers are dropped too.
            map.ClearSelection();
            layer->SelectionReplace({key});
        }
        return;
    }
    // A click on empty space clears the selection unless Shift is held.
    if (!add) map.ClearSelection();
}

// selecting_ and dragging_ decide where the following Move and Release go, so both start each
// press false.
void TNodeEditTool::Press(const TToolMouse& m) {
    selecting_ = false;
    dragging_ = false;
    TMap& map = Map();
    const double tol = box_.Tolerance();
    // In node-adding mode a nearby side wins over nodes and only emits a request; nothing is
    // dragged.
    if (box_.EditMode() == EditModeAddNodes) {
        if (auto side = FindSideNear(map, m.At, tol)) {
            emit NodeAddRequested(*side, m.At);
            return;
        }
    }
    // The tolerance is in map units at the current zoom. The drag target starts at the node's own
    // position, so DragTarget is valid before any move.
    if (auto node = FindNodeNear(map, m.At, tol, true, map.Roles.NodesNotPicked())) {
        selected_ = node;
        dragging_ = true;
        target_ = node->Point;
        emit NodeSelected(*node);
        return;
    }
    // No node is near, so the selection tool takes the whole gesture until release.
    selected_.reset();
    selecting_ = true;
    box_.Select().Press(m);
}

void TNodeEditTool::Move(const TToolMouse& m) {
    // The target follows the mouse only once the press is a drag, so a click on a node leaves it
    // in place.
    if (dragging_ && m.Dragged) target_ = m.At;
    if (selecting_) box_.Select().Move(m);
}

void TNodeEditTool::Release(const TToolMouse& m) {
    if (selecting_) {
        selecting_ = false;
        box_.Select().Release(m);
        return;
    }
    if (!dragging_) return;
    dragging_ = false;
    if (m.Dragged && selected_) {
        // The hit is copied before its point is overwritten. The signal then carries the old place
        // and the new one, while the kept selection already holds the new point.
        const TNodeHit node = *selected_;
        selected_->Point = m.At;
        emit NodeDragged(node, m.At);
    }
}

void TNodeEditTool::Overlay(TToolOverlay& o) const {
    if (selecting_) box_.Select().Overlay(o);
}

void TPointTool::Press(const TToolMouse& m) {
    emit Clicked({Id(), m.At, m.Mods});
}

void TPolylineTool::Press(const TToolMouse& m) {
    points_.push_back(m.At);
    emit Stepped({Id(), points_.size() == 1 ? PolyToolBegin : PolyToolInProgress, points_});
}

void TPolylineTool::DoubleClick(const TToolMouse& m) {
    // The first click of the pair already added its point through Press. The same point is not
    // added twice, and then the line ends.
    if (points_.empty() || points_.back() != m.At) points_.push_back(m.At);
    End(false);
}

bool TPolylineTool::Key(int key) {
    // With no line in progress no key is used, so Enter and Esc reach other handlers.
    if (points_.empty()) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        End(false);
        return true;
    }
    if (key == Qt::Key_Escape) {
        End(true);
        return true;
    }
    return false;
}

void TPolylineTool::End(bool escaped) {
    // Points are taken out before the signal, so the tool is already empty when receivers run. An
    // abandoned line still reports its points.
    TMapPoints points = std::exchange(points_, {});
    emit Stepped({Id(), escaped ? PolyToolEndEscaped : PolyToolEnd, std::move(points)});
}

void TPolylineTool::Overlay(TToolOverlay& o) const {
    o.Polyline = points_;
}

// ---- the controller

TMapToolController::TMapToolController(TMap& map, TMapView& view, QObject* parent)
    : QObject(parent), map_(map), view_(view) {
    // Each tool is stored under its own number and a plain pointer is returned; the map keeps
    // ownership.
    auto add = [this](std::unique_ptr<TMapTool> tool) {
        TMapTool* raw = tool.get();
        tools_[raw->Id()] = std::move(tool);
        return raw;
    };
    select_ = static_cast<TSelectTool*>(add(std::make_unique<TSelectTool>(ToolSelect, *this)));
    add(std::make_unique<TPanTool>(ToolPan, *this));
    add(std::make_unique<TZoomTool>(ToolZoomIn, *this, true));
    add(std::make_unique<TZoomTool>(ToolZoomOut, *this, false));
    add(std::make_unique<TCenterTool>(ToolCenter, *this));
    // The node tool stays out of tools_, so Tool() never returns it. Its base constructor makes
    // the controller its Qt parent, which frees it.
    nodes_ = new TNodeEditTool(0, *this); // stands in for the selection tool, under no number
}

TMapToolController::~TMapToolController() = default;

TMapTool* TMapToolController::Tool(int id) const {
    if (id == ToolArrow) id = ToolSelect;
    const auto it = tools_.find(id);
    return it == tools_.end() ? nullptr : it->second.get();
}

// A current number with no tool falls back to the selection tool, and outside object mode the node
// tool answers in the selection tool's place.
TMapTool* TMapToolController::Active() const {
    TMapTool* tool = Tool(current_);
    if (!tool) tool = select_;
    if (tool == select_ && editMode_ != EditModeObjects) return nodes_;
    return tool;
}

void TMapToolController::SetCurrent(int id) {
    // The old tool's gesture is dropped before switching, so no release reaches a tool that never
    // saw the press.
    Reset();
    current_ = Tool(id) ? id : ToolSelect;
}

TPointTool* TMapToolController::AddPointTool(int id) {
    auto tool = std::make_unique<TPointTool>(id, *this);
    TPointTool* raw = tool.get();
    // Assigning over an existing number destroys the tool held there, so any pointer to it must
    // not be kept.
    tools_[id] = std::move(tool);
    return raw;
}

TPolylineTool* TMapToolController::AddPolylineTool(int id) {
    auto tool = std::make_unique<TPolylineTool>(id, *this);
    TPolylineTool* raw = tool.get();
    tools_[id] = std::move(tool);
    return raw;
}

void TMapToolController::SetEditMode(TFeatureEditMode mode) {
    if (mode == editMode_) return;
    // The reset must come before the mode changes, because Active() depends on the mode and the
    // old tool would no longer be reached afterwards.
    Active()->Reset();
    editMode_ = mode;
}

double TMapToolController::Tolerance() const {
    return TViewTransform::FromView(view_).PixelsToMap(PickTolerancePixels);
}

TToolMouse TMapToolController::MouseAt(const QPointF& pixel, Qt::MouseButton button,
                                       Qt::KeyboardModifiers mods) const {
    TToolMouse m;
    m.Pixel = pixel;
    m.At = TViewTransform::FromView(view_).ToMap(pixel);
    m.Button = button;
    m.Mods = mods;
    // Dragged and PressPixel come from the controller's own press tracking, so every tool sees the
    // same threshold decision.
    m.Dragged = dragged_;
    m.PressPixel = pressPixel_;
    return m;
}

void TMapToolController::Reset() {
    pressed_ = dragged_ = middlePanning_ = false;
    for (const auto& [id, tool] : tools_)
        tool->Reset();
    // nodes_ is not in tools_ and needs its own reset.
    nodes_->Reset();
    emit OverlayChanged();
}

TToolOverlay TMapToolController::Overlay() const {
    TToolOverlay o;
    Active()->Overlay(o);
    // A middle-button pan overrides any pan offset the tool set.
    if (middlePanning_) o.PanOffset = lastPixel_ - pressPixel_;
    return o;
}

Qt::CursorShape TMapToolController::Cursor() const {
    if (middlePanning_) return Qt::ClosedHandCursor;
    return Active()->Cursor();
}

void TMapToolController::MousePress(const QPointF& pixel, Qt::MouseButton button,
                                    Qt::KeyboardModifiers mods) {
    // Every button's press is tracked, so a middle press can become a pan, but only a left press
    // reaches the tool.
    mouse_ = TViewTransform::FromView(view_).ToMap(pixel);
    hasMouse_ = true;
    pressed_ = true;
    dragged_ = false;
    middlePanning_ = false;
    pressButton_ = button;
    pressPixel_ = lastPixel_ = pixel;
    if (button != Qt::LeftButton) return;
    Active()->Press(MouseAt(pixel, button, mods));
    emit OverlayChanged();
}

void TMapToolController::MouseMove(const QPointF& pixel, Qt::MouseButtons buttons,
                                   Qt::KeyboardModifiers mods) {
    mouse_ = TViewTransform::FromView(view_).ToMap(pixel);
    hasMouse_ = true;
    lastPixel_ = pixel;
    // The held buttons no longer include the pressed one. The release happened out of this
    // controller's sight, so the gesture is abandoned.
    if (pressed_ && !(buttons & pressButton_)) {
        // The release went elsewhere.
        pressed_ = dragged_ = middlePanning_ = false;
        Active()->Reset();
    }
    // Once a press becomes a drag it stays one until release, because the distance is tested only
    // while dragged_ is false.
    if (pressed_ && !dragged_) {
        const QPointF d = pixel - pressPixel_;
        dragged_ = std::hypot(d.x(), d.y()) >= kDragThreshold;
    }
    if (pressed_ && pressButton_ == Qt::MiddleButton) middlePanning_ = dragged_;
    if (pressed_ && pressButton_ == Qt::LeftButton) Active()->Move(MouseAt(pixel, Qt::LeftButton, mods));
    emit OverlayChanged();
}

void TMapToolController::MouseRelease(const QPointF& pixel, Qt::MouseButton button,
                                      Qt::KeyboardModifiers mods) {
    if (!pressed_ || button != pressButton_) return;
    lastPixel_ = pixel;
    // The mouse is packed before dragged_ is cleared, so the tool still learns whether this was a
    // drag.
    const TToolMouse m = MouseAt(pixel, button, mods);
    pressed_ = dragged_ = false;
    // A press of any other button reaches neither branch and only clears the state.
    if (middlePanning_) {
        middlePanning_ = false;
        PanByPixels(view_, pixel - pressPixel_);
    } else if (button == Qt::LeftButton) {
        Active()->Release(m);
    }
    emit OverlayChanged();
}

void TMapToolController::DoubleClick(const QPointF& pixel, Qt::MouseButton button,
                                     Qt::KeyboardModifiers mods) {
    if (button != Qt::LeftButton) return;
    // The second press of a double click.
    mouse_ = TViewTransform::FromView(view_).ToMap(pixel);
    // The double click is recorded as a fresh left press, so the release that follows goes to the
    // tool's Release.
    pressed_ = true;
    dragged_ = false;
    pressButton_ = button;
    pressPixel_ = lastPixel_ = pixel;
    Active()->DoubleClick(MouseAt(pixel, button, mods));
    emit OverlayChanged();
}

void TMapToolController::Wheel(const QPointF& pixel, int angleDelta) {
    if (angleDelta == 0) return;
    // One notch forward (120) gives 1.25 to the power -1, which is 0.8; two notches give 0.64 and
    // one notch back gives 1.25. Below 1 zooms in, as with the zoom tools.
    ZoomAtPixel(view_, std::pow(WheelZoomFactor, -angleDelta / 120.0), pixel);
    emit OverlayChanged();
}

bool TMapToolController::KeyPress(int key, Qt::KeyboardModifiers) {
    // The modifiers are not passed on; tools receive only the key.
    const bool used = Active()->Key(key);
    if (used) emit OverlayChanged();
    return used;
}

// The tools' meta-objects and tables live with them, so that a program that never uses a tool (zemlyar-ngo)
// links neither the tools nor the renderer they hit-test labels with.
#include "moc_MapTools.cpp" // NOLINT(bugprone-suspicious-include)
