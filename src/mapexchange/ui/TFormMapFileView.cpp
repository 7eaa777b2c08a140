#include "mapexchange/ui/TFormMapFileView.h"

#include "exchange/ExchangeDocument.h"
#include "map/MapLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"

bool TFormMapFileView::BuildMapObjects(ExchangeDocument& document) {
    ClearStandardLayers();
    const TMapObjectsResult r = BuildMapObjectsFromExchangeFile(Map(), document, [this](const QString& line) {
        if (LogLine) LogLine(line);
    });
    if (isVisible()) {
        ZoomToLayer(kLayerOcDilanka);
        BuildLabelLayers(true);
    }
    RefreshMap();
    return r.CoordinatesLoaded;
}
