#pragma once
// The map view of the open exchange file: the map window whose objects are built from the file's geometry.
#include "map/ui/TFormMapView.h"

#include <functional>
#include <optional>

class TFormMapFileView : public TFormMapView {
    Q_OBJECT
public:
    explicit TFormMapFileView(QWidget* parent = nullptr);

    // The geometry of the document into the standard layers (emptied first); false when the
    // coordinates could not be read. Log lines go to LogLine.
    bool BuildMapObjects(ExchangeDocument& document) override;

    // "Експорт плану…": the plan of the plot of the file on the map, to PDF, SVG or PNG at a scale the user
    // picks. Returns false (after saying why) when there is no file, the user cancels or the plan is refused.
    bool ExportPlan();
    // The questions of ExportPlan (dialogs; tests answer them): the output file (empty: cancelled) and the
    // scale (0: fitted to the sheet; nullopt: cancelled).
    std::function<QString()> AskPlanFile;
    std::function<std::optional<int>()> AskPlanScale;

private:
    const ExchangeDocument* document_ = nullptr;
};
