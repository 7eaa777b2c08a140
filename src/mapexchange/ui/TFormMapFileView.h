#pragma once
// The map view of the open exchange file: the map window whose objects are built from the file's geometry.
#include "map/ui/TFormMapView.h"

class TFormMapFileView : public TFormMapView {
    Q_OBJECT
public:
    using TFormMapView::TFormMapView;

    // The geometry of the document into the standard layers (emptied first); false when the
    // coordinates could not be read. Log lines go to LogLine.
    bool BuildMapObjects(ExchangeDocument& document) override;
};
