#pragma once

#include "map/MapTypes.h"
#include "map/ViewTransform.h"

#include <QColor>
#include <QPainter>

#include <optional>
#include <utility>
#include <vector>

class TMap;
class TMapLayer;
class TMapView;
struct TMapFeature;
struct TMapStyle;

// Draws the map's layers with QPainter: bottom layer first, each feature in its own style
// (or the layer's when the layer overrides it): region fills and borders, lines, point
// symbols, texts, automatic labels, node markers, line directions and centroids, then the
// selection on top. Layers outside their zoom range are left out; only features that
// meet the visible rectangle are drawn. Coordinates go through the view's local origin,
// so the painter only ever sees small numbers. The painter may be on a high-resolution
// device: everything is drawn in logical pixels and comes out crisp.
struct TRenderOptions {
    double LogicalDpi = 96; // for sizes in points
    bool Antialiasing = true;
    bool DrawSelection = true;
    QColor Background = Qt::white;
    QColor SelectionColor = QColor(0, 140, 255);
    // A node marker for layers that show their nodes.
    int NodeMarkerPixels = 5;
    // Text objects that would cover a text of a higher layer (or one met earlier in the same
    // layer) are left out, so that crowded labels stay readable.
    bool AvoidTextOverlap = true;
    // Layers whose texts are all drawn whatever they cover, and before the others are placed: the texts of
    // every other layer give way to them.
    std::vector<const TMapLayer*> TextsAlwaysDrawn;
    // Where a label expression that has no value for an object (a division by zero) is reported: the
    // first such reason of a drawing. The object gets no label and the rest of the map is drawn.
    QString* LabelFailure = nullptr;
};

// An automatic label as it is drawn: its feature, text, centre and angle, and its unrotated box
// (pixels); byHand when it stands where the user moved it.
struct TPlacedLabel {
    TFeatureKey Key = kNoFeature;
    QString Text;
    QPointF Centre;
    double Angle = 0;
    QRectF Box;
    bool ByHand = false;
};

class TMapRenderer {
public:
    // The automatic labels of the layer in the view, in the order they are drawn (none while the
    // layer or its labels are hidden at this zoom).
    static std::vector<TPlacedLabel> PlaceLabels(const TMapLayer& layer, const TViewTransform& view,
                                                 const TRenderOptions& options);
    // The label drawn topmost at the pixel, with its layer.
    static std::optional<std::pair<TMapLayer*, TPlacedLabel>>
    LabelAt(const TMap& map, const TMapView& view, const QPointF& pixel, const TRenderOptions& options = {});
    // Fills the rectangle (0, 0, the view's screen size) and draws the map as the view shows it.
    static void Render(QPainter& painter, const TMap& map, const TMapView& view,
                       const TRenderOptions& options = {});
    // Texts left out by AvoidTextOverlap, per layer (keys sorted).
    using TSkippedTexts = std::vector<std::vector<TFeatureKey>>;
    static TSkippedTexts PlaceTexts(const TMap& map, const TViewTransform& view,
                                    const TRenderOptions& options);
    static void RenderLayer(QPainter& painter, const TMap& map, const TMapLayer& layer,
                            const TViewTransform& view, const TRenderOptions& options,
                            const std::vector<TFeatureKey>* skippedTexts = nullptr);
    // A raster layer's image placed by its control points.
    static void RenderRaster(QPainter& painter, const TMapLayer& layer, const TViewTransform& view);
    static void RenderFeature(QPainter& painter, const TMapFeature& feature, const TMapStyle& style,
                              const TViewTransform& view, const TRenderOptions& options);
    static void RenderSelection(QPainter& painter, const TMap& map, const TViewTransform& view,
                                const TRenderOptions& options);
    // A point symbol of the style centred on the pixel.
    static void DrawSymbol(QPainter& painter, const QPointF& at, const TMapStyle& style, double logicalDpi);
    static QPen LinePen(int lineStyle, int color, int width, int widthUnit, double logicalDpi);
};
