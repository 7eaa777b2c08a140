#pragma once

#include "map/MapControl.h"
#include "map/MapEditing.h"
#include "map/MapView.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <map>
#include <memory>
#include <optional>

// Numbers of the map's own tools, by which the windows' buttons name them; point and polyline tools of a
// window have numbers of their own.
enum TMapToolId : int {
    ToolArrow = 1000,
    ToolPan = 1001,
    ToolCenter = 1002,
    ToolZoomIn = 1003,
    ToolZoomOut = 1004,
    ToolSelect = 1007,
};

// Feature edit modes of the selection tool.
enum TFeatureEditMode : int { EditModeObjects = 0, EditModeNodes = 1, EditModeAddNodes = 2 };

// Stages of a polyline tool's report.
enum TPolyToolFlags : int {
    PolyToolBegin = 0,
    PolyToolInProgress = 1,
    PolyToolEnd = 2,
    PolyToolEndEscaped = 3
};

// A click of a point tool: the tool, the map point and the keys held.
struct TToolClick {
    int Tool = 0;
    TMapPoint At;
    Qt::KeyboardModifiers Mods;
};

// A step of a polyline tool: the points so far (all of them at the end).
struct TPolylineStep {
    int Tool = 0;
    TPolyToolFlags Stage = PolyToolBegin;
    TMapPoints Points;
};

// The mouse as a tool gets it: the pixel (logical pixels of the view), the map point under it, the button
// pressed or released (the buttons held while moving), the keys, and for a move or release whether the
// press has become a drag and where it began.
struct TToolMouse {
    QPointF Pixel;
    TMapPoint At;
    Qt::MouseButton Button = Qt::NoButton;
    Qt::KeyboardModifiers Mods;
    bool Dragged = false;
    QPointF PressPixel;
};

// What a tool draws over the map while it works.
struct TToolOverlay {
    std::optional<QRectF> Box;      // a zoom or selection box (pixels)
    std::optional<QRectF> LabelBox; // a label being moved (pixels)
    std::optional<QPointF> PanOffset;
    TMapPoints Polyline; // the points of a line in progress (map)
};

class TMapToolController;

// One tool of the map: the canvas hands it the mouse and the keys while it is the current one. A tool
// changes the map (its view, its selection) or reports what it did through its own signals.
class TMapTool : public QObject {
    Q_OBJECT
public:
    TMapTool(int id, TMapToolController& box);
    int Id() const { return id_; }
    virtual Qt::CursorShape Cursor() const { return Qt::ArrowCursor; }
    // A left press; a move with the left button held (Dragged once past a few pixels); the release.
    virtual void Press(const TToolMouse&) {}
    virtual void Move(const TToolMouse&) {}
    virtual void Release(const TToolMouse&) {}
    // The second press of a double click: by default a press of its own.
    virtual void DoubleClick(const TToolMouse& m) { Press(m); }
    // True when the key was used.
    virtual bool Key(int) { return false; }
    // Forgets whatever is in progress.
    virtual void Reset() {}
    virtual void Overlay(TToolOverlay&) const {}

protected:
    TMap& Map() const;
    TMapView& View() const;
    TMapToolController& box_;

private:
    int id_;
};

// Dragging moves the map with the mouse.
class TPanTool : public TMapTool {
    Q_OBJECT
public:
    using TMapTool::TMapTool;
    Qt::CursorShape Cursor() const override { return panning_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor; }
    void Press(const TToolMouse& m) override;
    void Move(const TToolMouse& m) override;
    void Release(const TToolMouse& m) override;
    void Reset() override { panning_ = false; }
    void Overlay(TToolOverlay& o) const override;

private:
    bool panning_ = false;
    QPointF press_, last_;
};

// A click zooms in (or out) around the point by the box's click factor; zooming in, a box is fitted.
class TZoomTool : public TMapTool {
    Q_OBJECT
public:
    TZoomTool(int id, TMapToolController& box, bool in) : TMapTool(id, box), in_(in) {}
    Qt::CursorShape Cursor() const override { return Qt::CrossCursor; }
    void Press(const TToolMouse& m) override;
    void Move(const TToolMouse& m) override;
    void Release(const TToolMouse& m) override;
    void Reset() override { pressed_ = false; }
    void Overlay(TToolOverlay& o) const override;

private:
    bool in_;
    bool pressed_ = false, dragged_ = false;
    QPointF press_, last_;
};

// A click centres the map on the point.
class TCenterTool : public TMapTool {
    Q_OBJECT
public:
    using TMapTool::TMapTool;
    void Release(const TToolMouse& m) override;
};

// A click selects the topmost object under the mouse (Shift adds or removes it), a box selects the objects
// whose centre lies inside, and a press on an automatic label that becomes a drag moves the label.
class TSelectTool : public TMapTool {
    Q_OBJECT
public:
    using TMapTool::TMapTool;
    void Press(const TToolMouse& m) override;
    void Move(const TToolMouse& m) override;
    void Release(const TToolMouse& m) override;
    void Reset() override;
    void Overlay(TToolOverlay& o) const override;
    // Selects the topmost object at the point, as a click does; with add, toggles it in the selection.
    void SelectAt(const TMapPoint& p, bool add);

signals:
    // A label was moved by hand to a new place (already kept by its layer).
    void LabelMoved(TMapLayer* layer, TFeatureKey key);

private:
    bool pressed_ = false, dragged_ = false;
    QPointF press_, last_;
    // The label pressed: it moves once the press becomes a drag.
    TMapLayer* labelLayer_ = nullptr;
    TFeatureKey labelKey_ = kNoFeature;
    QRectF labelBox_;
};

// Node editing, in place of the selection tool while the box's edit mode is not objects: a press picks a
// node of an editable layer and a drag moves it (the receiver of NodeDragged decides what the move means);
// in node-adding mode a click on a side asks for a new node there. A press beside every node selects as
// the selection tool does.
class TNodeEditTool : public TMapTool {
    Q_OBJECT
public:
    using TMapTool::TMapTool;
    Qt::CursorShape Cursor() const override { return Qt::PointingHandCursor; }
    void Press(const TToolMouse& m) override;
    void Move(const TToolMouse& m) override;
    void Release(const TToolMouse& m) override;
    void Reset() override { dragging_ = false; }
    void Overlay(TToolOverlay& o) const override;

    const std::optional<TNodeHit>& SelectedNode() const { return selected_; }
    void SetSelectedNode(const std::optional<TNodeHit>& node) { selected_ = node; }
    bool IsDragging() const { return dragging_; }
    TMapPoint DragTarget() const { return target_; }

signals:
    void NodeSelected(const TNodeHit& node);
    // A node was dragged from one place to another: the receiver moves it.
    void NodeDragged(const TNodeHit& node, const TMapPoint& to);
    // A node is to be added to a side.
    void NodeAddRequested(const TNodeHit& side, const TMapPoint& at);

private:
    std::optional<TNodeHit> selected_;
    bool dragging_ = false;
    bool selecting_ = false; // the press found no node: the selection tool has it
    TMapPoint target_;
};

// A window's point tool: each press is reported.
class TPointTool : public TMapTool {
    Q_OBJECT
public:
    using TMapTool::TMapTool;
    Qt::CursorShape Cursor() const override { return Qt::CrossCursor; }
    void Press(const TToolMouse& m) override;

signals:
    void Clicked(const TToolClick& click);
};

// A window's polyline tool (the ruler, the image shift): each press adds a point; a double click or Enter
// ends the line, Esc abandons it. Every step is reported.
class TPolylineTool : public TMapTool {
    Q_OBJECT
public:
    using TMapTool::TMapTool;
    Qt::CursorShape Cursor() const override { return Qt::CrossCursor; }
    void Press(const TToolMouse& m) override;
    void DoubleClick(const TToolMouse& m) override;
    bool Key(int key) override;
    void Reset() override { points_.clear(); }
    void Overlay(TToolOverlay& o) const override;
    const TMapPoints& Points() const { return points_; }

signals:
    void Stepped(const TPolylineStep& step);

private:
    void End(bool escaped);
    TMapPoints points_;
};

// The tools of a map view: the map's own (pan, zoom in and out, centre, select, node editing) and those a
// window adds; one of them is current. It turns the mouse and the keys into calls of the current tool,
// pans with the middle button and zooms with the wheel whatever the tool. It knows no widget: the canvas
// feeds it and draws what the current tool has in progress.
class TMapToolController : public QObject {
    Q_OBJECT
public:
    // The map the tools work on and the view they see it through (both outlive the controller).
    TMapToolController(TMap& map, TMapView& view, QObject* parent = nullptr);
    ~TMapToolController() override;

    TMap& Map() const { return map_; }
    TMapView& View() const { return view_; }

    // ---- the tools
    // The current tool; a number without a tool leaves the selection tool current.
    void SetCurrent(int id);
    int CurrentId() const { return current_; }
    // The tool the mouse goes to now (the node tool stands in for the selection tool in node editing).
    TMapTool* Active() const;
    TMapTool* Tool(int id) const;
    // Adds (or replaces) a window's tool under its number.
    TPointTool* AddPointTool(int id);
    TPolylineTool* AddPolylineTool(int id);
    TSelectTool& Select() const { return *select_; }
    TNodeEditTool& NodeEdit() const { return *nodes_; }
    // Node editing of the selection tool.
    TFeatureEditMode EditMode() const { return editMode_; }
    void SetEditMode(TFeatureEditMode mode);

    // ---- input from the canvas
    void MousePress(const QPointF& pixel, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void MouseMove(const QPointF& pixel, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    void MouseRelease(const QPointF& pixel, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void DoubleClick(const QPointF& pixel, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    // Wheel steps (120 per notch); forward zooms in around the pixel.
    void Wheel(const QPointF& pixel, int angleDelta);
    // True when the current tool used the key.
    bool KeyPress(int key, Qt::KeyboardModifiers mods);
    // Forgets every gesture in progress.
    void Reset();

    // Hit tolerance of clicks and node picking, in pixels.
    double PickTolerancePixels = 5;
    // The zoom factor of one click of the zoom tools and of one wheel notch.
    double ClickZoomFactor = 2.0;
    double WheelZoomFactor = 1.25;
    // The resolution labels are measured with (the canvas's logical dpi).
    double LabelDpi = 96;
    // Hit tolerance in map units at the current view.
    double Tolerance() const;

    // ---- in progress, for drawing
    TToolOverlay Overlay() const;
    bool IsPanning() const { return Overlay().PanOffset.has_value(); }
    QPointF PanOffset() const { return Overlay().PanOffset.value_or(QPointF()); }
    TMapPoint MousePoint() const { return mouse_; }
    bool HasMousePoint() const { return hasMouse_; }
    Qt::CursorShape Cursor() const;
    // The node tool's picked node (node editing).
    const std::optional<TNodeHit>& SelectedNode() const { return nodes_->SelectedNode(); }
    void SetSelectedNode(const std::optional<TNodeHit>& node) { nodes_->SetSelectedNode(node); }
    void ClearSelectedNode() { nodes_->SetSelectedNode(std::nullopt); }

signals:
    // Something drawn over the map changed (rubber lines, a zoom box, a node drag).
    void OverlayChanged();

private:
    TToolMouse MouseAt(const QPointF& pixel, Qt::MouseButton button, Qt::KeyboardModifiers mods) const;

    TMap& map_;
    TMapView& view_;
    std::map<int, std::unique_ptr<TMapTool>> tools_;
    TSelectTool* select_ = nullptr;
    TNodeEditTool* nodes_ = nullptr;
    int current_ = ToolSelect;
    TFeatureEditMode editMode_ = EditModeObjects;
    // The press that goes to the current tool (left) or pans (middle).
    bool pressed_ = false;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    QPointF pressPixel_, lastPixel_;
    bool dragged_ = false;
    bool middlePanning_ = false;
    TMapPoint mouse_;
    bool hasMouse_ = false;
};

Q_DECLARE_METATYPE(TNodeHit)
