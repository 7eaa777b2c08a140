// The map view: building the label layers (numbering, distances, nodes).
#include "map/ui/TFormMapView.h"

#include "common/Messages.h"
#include "map/MapLayers.h"
#include "map/ViewTransform.h"
#include "map/ui/TMapCanvas.h"

#include <functional>
#include <vector>

// ---- label layers

void TFormMapView::BuildLabelLayers(bool rebuild, const QString& failurePrefix) {
    TMap& map = Map();
    TMapLayer* plotLayer = FindLayer(kLayerOcDilanka);
    const TMapFeature* plot = nullptr;
    // plotTaken makes LabelPlot run at most once per call, and only once some layer actually needs
    // building. Every builder lambda captures plot by reference, so all three share the plot found
    // here.
    bool plotTaken = false;
    const double mm = MapUnitsPerScreenMm(map, Map1->ScreenWidthCm());
    const TLabelLayerSettings& settings = LabelLayerSettings();
    struct Builder {
        QString layer, operation;
        std::function<void(TMapLayer&)> build;
    };
    const std::vector<Builder> builders{
        {kLayerInfoNumbering, QStringLiteral("Операція: Нумерація"),
         [&](TMapLayer& l) { BuildNumberingLabels(l, *plot, mm * settings.OffsetFactor, settings); }},
        {kLayerInfoDistances, QStringLiteral("Операція: Створення промірів"),
         [&](TMapLayer& l) {
             // Distance labels sit closer to the plot than numbering. With 2 map units per screen
             // mm and OffsetFactor 3, numbering is offset by 6 units and distances by 6 × 0.6 =
             // 3.6.
             BuildDistanceLabels(map, l, *plot, mm * settings.OffsetFactor * 0.6, settings);
         }},
        {kLayerInfoNodes, QStringLiteral("Операція: Створення вузлів"),
         [&](TMapLayer& l) { BuildNodeMarkers(l, *plot, XmlStyles().StyleNode); }},
    };
    for (const Builder& b : builders) {
        TMapLayer* layer = FindLayer(b.layer);
        if (!layer) continue;
        try {
            if (rebuild) layer->DeleteAllFeatures();
            // A hidden layer, or one that still has features, is skipped. So without rebuild only
            // empty visible layers are filled, and with rebuild a hidden layer is emptied but not
            // refilled.
            if (layer->FeatureCount() > 0 || !layer->Visible) continue;
            if (!plotTaken) {
                plotTaken = true;
                try {
                    plot = LabelPlot(plotLayer);
                } catch (const TMapError& e) {
                    throw TMapError(CommandFailureText(QStringLiteral("Операція: Створення ділянки"), e.Text()));
                }
            }
            // With no plot the layer is skipped quietly. Only an exception from LabelPlot is
            // reported.
            if (!plot) continue;
            try {
                b.build(*layer);
            } catch (const TMapError& e) {
                throw TMapError(CommandFailureText(b.operation, e.Text()));
            }
        } catch (const TMapError& e) {
            ShowError(
                (failurePrefix.isEmpty() ? QStringLiteral("Налагоджування вигляду мапи: ") : failurePrefix) +
                e.Text());
            // The first failure is shown once and stops the remaining layers. The canvas is still
            // refreshed below, so anything already built is drawn.
            break;
        }
    }
    Map1->Refresh();
}
