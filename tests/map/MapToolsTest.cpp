/*
 * Drives TMapToolController with mouse, key and wheel events over the TTwoSquares fixture. Helpers
 * turn map coordinates into screen pixels through the view's current transform, and
 * press/move/release sequences stand in for clicks and drags. The tests cover click and box
 * selection, zoom and pan, custom point and polyline tools reporting through their signals, and
 * node editing on an editable layer.
 */
#include "CanvasFixtures.h"

#include "map/MapTools.h"
#include "map/ViewTransform.h"

#include <gtest/gtest.h>

namespace {

// The transform is rebuilt from the view on each call, so pixels computed before a zoom or pan no
// longer match the same map point afterwards.
QPointF Px(const TMapView& view, double x, double y) {
    return TViewTransform::FromView(view).ToScreen(x, y);
}

// Press and release at one point with no move in between, so the tool sees a click rather than a
// drag.
void Click(TMapToolController& t, const QPointF& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    t.MousePress(p, Qt::LeftButton, mods);
    t.MouseRelease(p, Qt::LeftButton, mods);
}

// Two moves, the first to the midpoint, let the tool see a drag in progress before the release at
// the target.
void Drag(TMapToolController& t, const QPointF& from, const QPointF& to, Qt::MouseButton b = Qt::LeftButton) {
    t.MousePress(from, b, Qt::NoModifier);
    t.MouseMove((from + to) / 2, b, Qt::NoModifier);
    t.MouseMove(to, b, Qt::NoModifier);
    t.MouseRelease(to, b, Qt::NoModifier);
}

} // namespace

TEST(MapTools, SelectionClickPicksTheTopLayerAndShiftToggles) {
    TTwoSquares m;
    TMapToolController tools(m.map, m.view);
    int changed = 0;
    // Counts emissions so the test can check that one click sends exactly one notification.
    QObject::connect(&m.map, &TMap::SelectionChanged, [&] { ++changed; });

    Click(tools, Px(m.view, kX0 + 50, kY0 + 50)); // inside the plot, above the left district
    EXPECT_EQ(m.plot->Selection(), std::vector<TFeatureKey>{m.plotKey});
    EXPECT_EQ(m.districts->SelectionCount(), 0);
    EXPECT_EQ(changed, 1); // one notification per click

    Click(tools, Px(m.view, kX0 + 150, kY0 + 50)); // only the right district is there
    EXPECT_EQ(m.plot->SelectionCount(), 0);
    EXPECT_EQ(m.districts->Selection(), std::vector<TFeatureKey>{m.right});

    // Shift adds the plot to the right district already selected, giving two; the second shift
    // click toggles the plot off again.
    Click(tools, Px(m.view, kX0 + 50, kY0 + 50), Qt::ShiftModifier);
    EXPECT_EQ(m.map.SelectedFeatures().size(), 2u);
    Click(tools, Px(m.view, kX0 + 50, kY0 + 50), Qt::ShiftModifier);
    EXPECT_EQ(m.map.SelectedFeatures().size(), 1u);

    Click(tools, Px(m.view, kX0 + 500, kY0 + 500)); // empty map: nothing selected
    EXPECT_TRUE(m.map.SelectedFeatures().empty());

    // Hidden and unselectable layers are passed over.
    m.plot->Selectable = false;
    Click(tools, Px(m.view, kX0 + 50, kY0 + 50));
    EXPECT_EQ(m.districts->Selection(), std::vector<TFeatureKey>{m.left});
}

TEST(MapTools, SelectionBoxTakesFeaturesWhoseCentreLiesInside) {
    TTwoSquares m;
    TMapToolController tools(m.map, m.view);
    // The box ends at kX0+190, but the right district reaches kX0+200 (its corner node is dragged
    // in the node test), so it is taken without lying wholly inside.
    Drag(tools, Px(m.view, kX0 + 120, kY0 + 90), Px(m.view, kX0 + 190, kY0 + 10));
    EXPECT_EQ(m.districts->Selection(), std::vector<TFeatureKey>{m.right});
    EXPECT_EQ(m.plot->SelectionCount(), 0);
}

TEST(MapTools, ZoomAndPanTools) {
    TTwoSquares m;
    TMapToolController tools(m.map, m.view);
    const double zoom = m.view.Zoom();

    tools.SetCurrent(ToolZoomIn);
    const QPointF at = Px(m.view, kX0 + 40, kY0 + 30);
    Click(tools, at);
    EXPECT_DOUBLE_EQ(m.view.Zoom(), zoom / 2);
    // The transform is rebuilt after the zoom, so this maps the old pixel through the new view.
    const TMapPoint under = TViewTransform::FromView(m.view).ToMap(at);
    EXPECT_NEAR(under.x, kX0 + 40, 1e-6); // the clicked point stays under the mouse
    EXPECT_NEAR(under.y, kY0 + 30, 1e-6);

    tools.SetCurrent(ToolZoomOut);
    Click(tools, at);
    EXPECT_DOUBLE_EQ(m.view.Zoom(), zoom);

    // A zoom box fits the boxed area.
    tools.SetCurrent(ToolZoomIn);
    Drag(tools, Px(m.view, kX0 + 100, kY0 + 100), Px(m.view, kX0 + 200, kY0));
    // A 100 by 100 box in a 400 by 300 pixel view is limited by its height: 300 px for 100 m shows
    // 400/3 m across, the value Zoom reports.
    EXPECT_NEAR(m.view.Zoom(), 400.0 / 3, 1e-6); // 100 m high in a 400 x 300 view
    EXPECT_NEAR(m.view.CenterX(), kX0 + 150, 1e-6);

    // Panning moves the map with the mouse, also with the middle button of any tool.
    tools.SetCurrent(ToolPan);
    const double cx = m.view.CenterX(), cy = m.view.CenterY();
    const double perPixel = TViewTransform::FromView(m.view).PixelsToMap(1);
    // The mouse moves +40 px right and 30 px up. The centre moves the opposite way in map units,
    // by 40 perPixel in x and, since screen y runs down while map y runs up, by 30 perPixel lower
    // in y.
    Drag(tools, QPointF(100, 100), QPointF(140, 70));
    EXPECT_NEAR(m.view.CenterX(), cx - 40 * perPixel, 1e-6);
    EXPECT_NEAR(m.view.CenterY(), cy - 30 * perPixel, 1e-6);
    tools.SetCurrent(ToolSelect);
    // The middle button pans even while the select tool is current, and dragging back restores the
    // centre.
    Drag(tools, QPointF(140, 70), QPointF(100, 100), Qt::MiddleButton);
    EXPECT_NEAR(m.view.CenterX(), cx, 1e-6);

    // The wheel zooms around the mouse.
    tools.Wheel(QPointF(200, 150), 120);
    EXPECT_NEAR(m.view.Zoom(), 400.0 / 3 / tools.WheelZoomFactor, 1e-6);
}

TEST(MapTools, CustomToolsReportTheirPoints) {
    TTwoSquares m;
    TMapToolController tools(m.map, m.view);
    std::vector<TToolClick> used;
    // Tool id 5 is registered here, and its Clicked signal carries that id and the map point.
    QObject::connect(tools.AddPointTool(5), &TPointTool::Clicked,
                     [&](const TToolClick& c) { used.push_back(c); });
    struct Poly {
        int flags;
        TMapPoints points;
    };
    std::vector<Poly> poly;
    QObject::connect(tools.AddPolylineTool(52), &TPolylineTool::Stepped, [&](const TPolylineStep& step) {
        EXPECT_EQ(step.Tool, 52);
        poly.push_back({step.Stage, step.Points});
    });

    tools.SetCurrent(5);
    Click(tools, Px(m.view, kX0 + 10, kY0 + 20));
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].Tool, 5);
    EXPECT_NEAR(used[0].At.x, kX0 + 10, 1e-6);
    EXPECT_NEAR(used[0].At.y, kY0 + 20, 1e-6);

    struct Case {
        int endKey;
        int flags;
    } cases[] = {{Qt::Key_Return, PolyToolEnd}, {Qt::Key_Escape, PolyToolEndEscaped}};
    for (const Case& c : cases) {
        poly.clear();
        tools.SetCurrent(52);
        Click(tools, Px(m.view, kX0, kY0));
        Click(tools, Px(m.view, kX0 + 30, kY0));
        Click(tools, Px(m.view, kX0 + 30, kY0 + 40));
        EXPECT_EQ(tools.Overlay().Polyline.size(), 3u);
        EXPECT_TRUE(tools.KeyPress(c.endKey, Qt::NoModifier));
        // Ending the line also clears the rubber-band overlay.
        EXPECT_TRUE(tools.Overlay().Polyline.empty());
        ASSERT_EQ(poly.size(), 4u); // begin, two in progress, the end
        EXPECT_EQ(poly[0].flags, PolyToolBegin);
        EXPECT_EQ(poly[3].flags, c.flags);
        EXPECT_EQ(poly[3].points.size(), 3u);
    }
    // A double click ends the line with its own point.
    poly.clear();
    // Tool 52 is still current, so this click begins a new line.
    Click(tools, Px(m.view, kX0, kY0));
    // The double click adds its own point and ends the line at once, with no in-progress step, so
    // only begin and end are reported.
    tools.DoubleClick(Px(m.view, kX0 + 10, kY0), Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(poly.size(), 2u);
    EXPECT_EQ(poly[1].flags, PolyToolEnd);
    EXPECT_EQ(poly[1].points.size(), 2u);
    // False means the key was not consumed, because no line is open.
    EXPECT_FALSE(tools.KeyPress(Qt::Key_Return, Qt::NoModifier)); // nothing in progress
}

TEST(MapTools, NodeModeDragsANodeOfAnEditableLayer) {
    TTwoSquares m;
    // Node dragging applies only to layers marked editable.
    m.districts->Editable = true;
    TMapToolController tools(m.map, m.view);
    tools.SetEditMode(EditModeNodes);
    std::vector<std::pair<TNodeHit, TMapPoint>> dragged;
    QObject::connect(&tools.NodeEdit(), &TNodeEditTool::NodeDragged,
                     [&](const TNodeHit& n, const TMapPoint& to) { dragged.emplace_back(n, to); });
    // The press lands half a map unit off the corner, yet the hit reports the exact node at
    // kX0+200, kY0; NodeDragged fires once, carrying the release point.
    Drag(tools, Px(m.view, kX0 + 200.5, kY0 + 0.5), Px(m.view, kX0 + 210, kY0 - 10));
    ASSERT_EQ(dragged.size(), 1u);
    const TNodeHit hit = dragged[0].first;
    EXPECT_EQ(hit.Point, TMapPoint(kX0 + 200, kY0));
    const TMapPoint to = dragged[0].second;
    EXPECT_NEAR(to.x, kX0 + 210, 1e-6);
    EXPECT_NEAR(to.y, kY0 - 10, 1e-6);
    EXPECT_TRUE(tools.SelectedNode().has_value());

    // Adding nodes: a click on a side asks for a new node there.
    tools.SetEditMode(EditModeAddNodes);
    std::vector<TNodeHit> add;
    QObject::connect(&tools.NodeEdit(), &TNodeEditTool::NodeAddRequested,
                     [&](const TNodeHit& side, const TMapPoint&) { add.push_back(side); });
    // This point lies on a side of the right district, so the request names that district's key.
    Click(tools, Px(m.view, kX0 + 150, kY0 + 100));
    ASSERT_EQ(add.size(), 1u);
    EXPECT_EQ(add[0].Feature.Key, m.right);
}
