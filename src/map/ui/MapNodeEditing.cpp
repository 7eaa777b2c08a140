// The map view: snapping to nodes and editing the nodes of objects.
#include "map/ui/TFormMapView.h"

#include "common/Messages.h"
#include "map/MapLayers.h"
#include "map/ViewTransform.h"
#include "map/ui/TFormMapViewShared.h"
#include "map/ui/TMapCanvas.h"

#include <QAction>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QTimer>

#include <cmath>

using namespace mapview;

// ---- snapping

void TFormMapView::SnapToNode() {
    // Flashes a red circle of the snap radius around the last mouse position on the cosmetic
    // layer, then looks for a node within that radius, with the circle itself left out of the
    // search.
    TMap& map = Map();
    const double r = SnapRadius(View(), Map1->ScreenWidthCm());
    const TMapPoint centre = lastMouse_;
    TMapLayer* cosmetic = FindLayer(map.Roles.Cosmetic);
    TFeatureKey circleKey = kNoFeature;
    if (cosmetic) {
        TMapPoints ring;
        // 37 points at steps of π/18 (10°) for i from 0 to 36, so the last point equals the first
        // and the ring is closed.
        for (int i = 0; i <= 36; ++i)
            ring.emplace_back(centre.x + r * std::cos(i * M_PI / 18), centre.y + r * std::sin(i * M_PI / 18));
        TMapStyle s = DefaultMapStyle();
        s.RegionPattern = FillNone;
        s.RegionBorderStyle = LineSolid;
        s.RegionBorderColor = MapRgb(255, 0, 0);
        // If the circle cannot be added, circleKey stays kNoFeature: nothing is skipped or deleted
        // later and snapping still goes on.
        try {
            circleKey = cosmetic->AddFeature(TMapFeature::MakeRegion(ring, s));
        } catch (const TMapError&) {
        }
        Map1->Refresh();
        Map1->repaint();
        // The local event loop lets the repainted circle stay on screen for 100 ms while user
        // input is held back, so no click acts during the flash.
        QEventLoop wait;
        QTimer::singleShot(100, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const TMapFeatureRef skip =
        cosmetic && circleKey != kNoFeature ? TMapFeatureRef{cosmetic, circleKey} : TMapFeatureRef{};
    const TSnapResult found = FindSnapNode(map, centre, r, skip);
    // The circle is removed before the result is checked, so it never stays on the map, whether or
    // not a node was found.
    if (cosmetic && circleKey != kNoFeature && cosmetic->HasFeature(circleKey))
        cosmetic->DeleteFeature(circleKey);
    Map1->Refresh();
    if (!found.FeatureFound) {
        ShowWarning(QStringLiteral("Об'єкт для прив'язки не знайдений."));
        return;
    }
    if (!found.NodeFound) {
        ShowWarning(QStringLiteral("Вузол для прив'язки не знайдений."));
        return;
    }
    lastMouse_ = found.Node;
    // A drawing tool other than the ruler takes the node as its next point; every other tool gets
    // a simulated left click at the node.
    if (IsDrawingTool(currentTool_) && currentTool_ != kToolRuler) {
        AddDrawingPoint(found.Node);
        return;
    }
    // As if the left button were pressed at the node.
    const QPointF at = Map1->MapToScreen(found.Node);
    // The view's own handler gets map coordinates first, then the canvas tools get a press and a
    // release at the matching screen point.
    MouseDown(Qt::LeftButton, found.Node.x, found.Node.y);
    Map1->Tools().MousePress(at, Qt::LeftButton, Qt::NoModifier);
    Map1->Tools().MouseRelease(at, Qt::LeftButton, Qt::NoModifier);
}

// ---- node editing

void TFormMapView::SetNodeEditing(bool on) {
    // Signals of the action are blocked while its check state is synced, so checking it does not
    // call back into this method.
    nodeEditing_ = on;
    if (QAction* a = actions_.value(QStringLiteral("cmdEditNodes")); a && a->isChecked() != on) {
        QSignalBlocker b(a);
        a->setChecked(on);
    }
    TMap& map = Map();
    const QStringList keepEditable = map.Roles.KeptEditable();
    for (int i = 0; i < map.LayerCount(); ++i) {
        TMapLayer* l = map.LayerAt(i);
        // Only memory tables are touched. Turning on makes a layer editable only if it is visible
        // and selectable; turning off leaves the layers named by KeptEditable as they are.
        if (!l->IsMemoryTable()) continue;
        if (on) {
            if (l->Visible && l->Selectable) l->Editable = true;
        } else if (!keepEditable.contains(l->Name, Qt::CaseInsensitive)) {
            l->Editable = false;
        }
    }
    // The cmdAddNode action must exist; its check state chooses between adding nodes and moving
    // them.
    const bool adding = actions_.value(QStringLiteral("cmdAddNode"))->isChecked();
    Map1->Tools().SetEditMode(on ? (adding ? EditModeAddNodes : EditModeNodes) : EditModeObjects);
    if (!on) Map1->Tools().ClearSelectedNode();
    Map1->update();
}

void TFormMapView::NodeDragged(const TNodeHit& node, const TMapPoint& moved) {
    if (!node.Feature.IsValid()) return;
    // The point is rounded before it is stored and before the node is picked again below, so the
    // map and the selection hold the same coordinates.
    const TMapPoint to(RoundTo4(moved.x), RoundTo4(moved.y));
    QStringList layers = Map().Roles.Linked;
    // A node of a layer in Roles.Linked moves on every linked layer through MoveSharedNode, and
    // the undo record covers all of them; otherwise only the node's own layer is recorded.
    const bool thematic = layers.contains(node.Feature.Layer->Name, Qt::CaseInsensitive);
    RecordMapEdit(QStringLiteral("переміщення вузла"),
                  thematic ? layers : QStringList{node.Feature.Layer->Name}, [&] {
                      if (!thematic) {
                          // A node of an auxiliary object moves alone.
                          TMapFeature f = *node.Feature.Feature();
                          // A copy of the feature is changed and written back whole by
                          // UpdateFeature.
                          f.Parts.at(static_cast<size_t>(node.Part)).at(static_cast<size_t>(node.Node)) = to;
                          TMapPoints& part = f.Parts[static_cast<size_t>(node.Part)];
                          // In a closed region ring the first node equals the last, so moving node
                          // 0 moves the closing point too. Example: ring A,B,C,A with A dragged to
                          // A' becomes A',B,C,A'.
                          if (f.Type == TFeatureType::Region && node.Node == 0 && part.size() > 1 &&
                              part.back() == node.Point)
                              part.back() = to;
                          try {
                              node.Feature.Layer->UpdateFeature(node.Feature.Key, f);
                          } catch (const TMapError&) {
                              ShowError(QStringLiteral("На шарі \"") + node.Feature.Layer->Name +
                                        QStringLiteral("\" помилка редагування об`єкту."));
                          }
                      } else {
                          const TNodeEditResult r = MoveSharedNode(Map(), layers, node.Point, to);
                          if (!r.Ok)
                              ShowError(QStringLiteral("На шарі \"") + r.FailedLayer +
                                        QStringLiteral("\" помилка редагування об`єкту."));
                      }
                  });
    // The node stays picked where it now is.
    TNodeHit picked = node;
    picked.Point = to;
    Map1->Tools().SetSelectedNode(picked);
    AfterGeometryEdit();
}

void TFormMapView::NodeAddRequested(const TNodeHit& side, const TMapPoint& at) {
    if (!side.Feature.IsValid()) return;
    // The undo record covers only the layer of the side where the node goes.
    RecordMapEdit(QStringLiteral("додавання вузла"), {side.Feature.Layer->Name}, [&] {
        try {
            // The new point is rounded the same way as a dragged node.
            InsertNodeAfter(side, TMapPoint(RoundTo4(at.x), RoundTo4(at.y)));
        } catch (const TMapError&) {
            ShowError(QStringLiteral("На шарі \"") + side.Feature.Layer->Name +
                      QStringLiteral("\" помилка редагування об`єкту."));
        }
    });
    AfterGeometryEdit();
}

void TFormMapView::DeleteSelectedNode() {
    // Does nothing outside node-editing mode.
    if (!nodeEditing_) return;
    const auto& node = Map1->Tools().SelectedNode();
    if (!node) {
        ShowWarning(QStringLiteral("Програма не визначила виділений вузол. Повторіть ще раз."));
        return;
    }
    // A node of a thematic object goes from every thematic object that has it; a node of an
    // auxiliary object (a temporary or an extra map object) only from its own layer.
    const bool own = node->Feature.IsValid() &&
                     !Map().Roles.Linked.contains(node->Feature.Layer->Name, Qt::CaseInsensitive);
    // A picked node without a valid feature counts as thematic, so its point is looked for on all
    // linked layers.
    const QStringList layers = own ? QStringList{node->Feature.Layer->Name} : Map().Roles.Linked;
    const TMapPoint point = node->Point;
    TNodeEditResult r;
    RecordMapEdit(QStringLiteral("видалення вузла"), layers,
                  [&] { r = DeleteSharedNode(Map(), layers, point); });
    // A refused deletion is reported before Changed is looked at; the message says 2–3 nodes must
    // be left.
    if (!r.Ok) {
        ShowError(QStringLiteral("На шарі \"") + r.FailedLayer +
                  QStringLiteral("\" помилка видалення вузлів (2-3 повинно залишиться)."));
        return;
    }
    // Changed == 0 means no layer had a node at that point, so the stale selection is dropped.
    if (r.Changed == 0) {
        ShowWarning(QStringLiteral("Програма не визначила виділений вузол. Повторіть ще раз."));
        Map1->Tools().ClearSelectedNode();
        return;
    }
    Map1->Tools().ClearSelectedNode();
    AfterGeometryEdit();
}
