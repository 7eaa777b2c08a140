// The label layers of the plot (numbering, distances, nodes), built on the map without a screen.
#include "map/MapLabelLayers.h"

#include "common/Messages.h"
#include "map/MapControl.h"
#include "map/MapEditing.h"
#include "map/MapLayers.h"
#include "map/MapTexts.h"
#include "map/ViewTransform.h"

#include <functional>
#include <vector>

// ---- label layers

void BuildLabelLayers(TMap& map, double screenWidthCm, bool rebuild) {
    TMapLayer* plotLayer = map.FindLayer(kLayerOcDilanka);
    const TMapFeature* plot = nullptr;
    bool plotTaken = false;
    const double mm = MapUnitsPerScreenMm(map, screenWidthCm);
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
             BuildDistanceLabels(map, l, *plot, mm * settings.OffsetFactor * 0.6, settings);
         }},
        {kLayerInfoNodes, QStringLiteral("Операція: Створення вузлів"),
         [&](TMapLayer& l) { BuildNodeMarkers(l, *plot, XmlStyles().StyleNode); }},
    };
    for (const Builder& b : builders) {
        TMapLayer* layer = map.FindLayer(b.layer);
        if (!layer) continue;
        if (rebuild) layer->DeleteAllFeatures();
        if (layer->FeatureCount() > 0 || !layer->Visible) continue;
        if (!plotTaken) {
            plotTaken = true;
            try {
                plot = LabelPlot(plotLayer);
            } catch (const TMapError& e) {
                throw TMapError(CommandFailureText(QStringLiteral("Операція: Створення ділянки"), e.Text()));
            }
        }
        if (!plot) continue;
        try {
            b.build(*layer);
        } catch (const TMapError& e) {
            throw TMapError(CommandFailureText(b.operation, e.Text()));
        }
    }
}
