#pragma once

#include "map/MapTypes.h"

#include <QObject>
#include <QPointF>
#include <QTransform>

// What part of a map is shown and how large: the visible width (the zoom, in the zoom unit), the centre in
// map coordinates and the size of the drawing area in pixels. Held by whoever shows a map (the canvas, a
// picture being drawn) and passed to the renderer and the tools; the map itself holds only its layers.
class TMapView : public QObject {
    Q_OBJECT
public:
    explicit TMapView(QObject* parent = nullptr);

    // The unit the zoom is measured in and the unit of the map's coordinates (the map's MapUnit and the
    // units of its numeric coordinate system).
    void SetUnits(TMapUnit zoomUnit, TMapUnit coordUnit);
    TMapUnit ZoomUnit() const { return zoomUnit_; }

    // Width of the visible area in the zoom unit and its centre in map coordinates.
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    double CenterX() const { return centerX_; }
    double CenterY() const { return centerY_; }
    void SetCenter(double x, double y);
    void ZoomTo(double zoom, double x, double y);
    // The visible rectangle; setting it centres the view on it and fits it.
    TMapRect Bounds() const;
    void SetBounds(const TMapRect& rect);
    // The size of the drawing area in pixels.
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);
    // Map to pixel transformation (y grows downwards on screen).
    QTransform MapToScreenTransform() const;
    QPointF MapToScreen(const TMapPoint& p) const;
    TMapPoint ScreenToMap(const QPointF& pixel) const;

signals:
    void ViewChanged();

private:
    double zoom_ = 1000.0;
    double centerX_ = 0.0, centerY_ = 0.0;
    int screenWidth_ = 800, screenHeight_ = 600;
    TMapUnit zoomUnit_ = TMapUnit::Metre;
    TMapUnit coordUnit_ = TMapUnit::Metre;
};
