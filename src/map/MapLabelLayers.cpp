// The label layers of the plot (numbering, distances, nodes), built on the map without a screen.
#include "map/MapLabelLayers.h"

#include "common/Messages.h"
#include "map/MapControl.h"
#include "map/MapEditing.h"
#include "map/ViewTransform.h"

#include <functional>
#include <vector>

// ---- label layers

void BuildLabelLayers(TMap& map, const TMapView& view, double screenWidthCm, bool rebuild) {
    const TMapLayerRoles& roles = map.Roles;
    // An empty plot-role name leaves plotLayer null, and LabelPlot then receives that null
    // pointer.
    TMapLayer* plotLayer = roles.Plot.isEmpty() ? nullptr : map.FindLayer(roles.Plot);
    const TMapFeature* plot = nullptr;
    // plotTaken makes LabelPlot run at most once, and only when some layer really needs building;
    // a layer that is missing, already filled or hidden never triggers it.
    bool plotTaken = false;
    const double mm = MapUnitsPerScreenMm(view, screenWidthCm);
    const TLabelLayerSettings& settings = map.Labels;
    struct Builder {
        QString layer, operation;
        std::function<void(TMapLayer&)> build;
    };
    const std::vector<Builder> builders{
        {roles.Numbering, QStringLiteral("Операція: Нумерація"),
         [&](TMapLayer& l) { BuildNumberingLabels(l, *plot, mm * settings.OffsetFactor, settings); }},
        {roles.Distances, QStringLiteral("Операція: Створення промірів"),
         [&](TMapLayer& l) {
             // Side-length labels use 0.6 of the offset used for node numbers.
             BuildDistanceLabels(map, l, *plot, mm * settings.OffsetFactor * 0.6, settings);
         }},
        {roles.NodeMarks, QStringLiteral("Операція: Створення вузлів"),
         [&](TMapLayer& l) { BuildNodeMarkers(l, *plot, map.NodeStyle); }},
    };
    for (const Builder& b : builders) {
        TMapLayer* layer = b.layer.isEmpty() ? nullptr : map.FindLayer(b.layer);
        if (!layer) continue;
        // With rebuild, the layer is emptied first so the check below sees it as empty; without
        // rebuild, a filled layer is left as it is.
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
        // Without a plot, every remaining layer is skipped, and because plotTaken stays true,
        // LabelPlot is not called again.
        if (!plot) continue;
        try {
            b.build(*layer);
        } catch (const TMapError& e) {
            // The error is reworded with this builder's operation name; layers built earlier in
            // the loop keep their labels.
            throw TMapError(CommandFailureText(b.operation, e.Text()));
        }
    }
}
