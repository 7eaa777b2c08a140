#pragma once
// The map view of the open exchange file: the map window whose objects are built from the file's geometry.
#include "exchange/ExchangeDocument.h"
#include "map/ui/TFormMapView.h"
#include "mapexchange/ExchangeLayers.h"

#include <functional>
#include <optional>

class TFormMapFileView : public TFormMapView {
    Q_OBJECT
public:
    explicit TFormMapFileView(QWidget* parent = nullptr);
    ~TFormMapFileView() override;

    // Removes every layer and creates the standard layers for the file in LayerStyles, at the precision
    // class of PrecisionClass (the settings' choice when it is empty).
    bool PrepareMapForFile(const QString& file) override;
    // The styles of the standard layers (the settings' section "XML_STYLE", read at start-up).
    TXmlStyles LayerStyles = BuiltInXmlStyles();

    // The geometry of the document into the standard layers (emptied first); false when the
    // coordinates could not be read. Log lines go to LogLine.
    bool BuildMapObjects(ExchangeDocument& document) override;

    // "Експорт плану…": the plan of the plot of the file on the map, to PDF, SVG or PNG at a scale the user
    // picks. Returns false (after saying why) when there is no file, the user cancels or the plan is refused.
    // The plan is drawn from the file the map objects were last built from (the view keeps its own copy:
    // whoever built them may empty the document afterwards), with the geometry as the map shows it when the
    // map was edited since.
    bool ExportPlan();
    // The questions of ExportPlan (dialogs; tests answer them): the output file (empty: cancelled; the
    // argument is the proposed path) and the scale (0: fitted to the sheet; nullopt: cancelled).
    std::function<QString(const QString& proposed)> AskPlanFile;
    std::function<std::optional<int>()> AskPlanScale;
    // The folder plans are proposed in (the program's documents folder; empty: the dialogs' default).
    std::function<QString()> PlanFolder;
    // The path the export proposes: the folder and "План " with the plot's cadastral number (":" as "-").
    QString ProposedPlanPath() const;
    // Whether a file is on the map for the export.
    bool HasPlanSource() const { return shown_.IsActive(); }

    void ClearLayers() override;

private:
    ExchangeDocument shown_; // the document the map objects were last built from
    int editsAtBuild_ = 0;   // the map's edit count when they were built
    int edits_ = 0;          // steps taken on the map's edit history
};
