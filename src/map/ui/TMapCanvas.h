#pragma once

#include "map/MapControl.h"
#include "map/MapRenderer.h"
#include "map/MapTools.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

// The map control: a widget that draws a map (TMap) as its view (TMapView) shows it and hands the mouse and
// the keys to its current tool (Tools(): the map tools and those the window adds, MapTools.h); the map is its
// own or one that a window keeps as its model and lends it (the wizard's map page). The drawn layers are kept
// in an image that is only redrawn when the map, its view or its selection change; panning moves that image,
// and gestures in progress (rubber lines, zoom boxes, node drags) are drawn over it.
class TMapCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TMapCanvas(QWidget* parent = nullptr);
    // A canvas over a map kept elsewhere, which must outlive the canvas.
    explicit TMapCanvas(TMap& map, QWidget* parent = nullptr);

    TMap& Map() { return map_; }
    const TMap& Map() const { return map_; }
    // What part of the map is shown: the canvas keeps its screen size and units in step with the widget
    // and the map.
    TMapView& View() { return view_; }
    const TMapView& View() const { return view_; }
    TMapToolController& Tools() { return tools_; }

    // Conversions between the widget's pixels and map coordinates.
    TMapPoint ScreenToMap(const QPointF& pixel) const;
    QPointF MapToScreen(const TMapPoint& p) const;
    // The widget's width in screen centimetres (the unit of scales and snap radii).
    double ScreenWidthCm() const;
    // Redraws the layers (after features changed).
    void Refresh();
    TRenderOptions& RenderOptions() { return options_; }
    // An extra drawing over the map (the window's temporary marks), in widget pixels.
    void SetOverlayPainter(std::function<void(QPainter&)> painter) { overlay_ = std::move(painter); }
    // Renders the current view into an image of the widget's size (for tests and pictures).
    QImage RenderToImage(double devicePixelRatio = 1.0, QString* labelFailure = nullptr) const;

signals:
    void OnSelectionChanged();
    // Mouse and keys: the button, the modifiers and the map point.
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, double x, double y);
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, double x, double y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, double x, double y);
    void OnDblClick(double x, double y);
    void OnKeyDown(int key, Qt::KeyboardModifiers mods);
    // The view moved or zoomed.
    void OnViewChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    TMapCanvas(std::unique_ptr<TMap> own, TMap* external, QWidget* parent);
    void Invalidate();
    void UpdateCursor();
    void PaintOverlay(QPainter& painter);

    std::unique_ptr<TMap> own_; // null over a lent map
    TMap& map_;
    TMapView view_;
    TMapToolController tools_;
    TRenderOptions options_;
    QImage cache_;
    bool dirty_ = true;
    QString labelFailure_; // why a label of the cached picture could not be drawn
    std::function<void(QPainter&)> overlay_;
};
