#pragma once
// "Експорт у GeoPackage…" of the plot database window: every stored plot one feature of a GeoPackage layer.
#include "plots/PlotGisExport.h"

#include <QObject>

#include <functional>
#include <optional>

class QPushButton;
class QWidget;

class TPlotGisExportCommand : public QObject {
    Q_OBJECT
public:
    // Binds the button (BDilExportGpkg) of the window.
    TPlotGisExportCommand(QWidget* window, QPushButton* button);

    // Asks for the file and the coordinate system, writes the plots of the program's plot database and says
    // how many were written and how many without a boundary. False (after saying why) when cancelled or
    // refused.
    bool Export();

    // The questions (dialogs; tests answer them): the output file (empty: cancelled) and whether to write
    // WGS-84 instead of the SK-63 zone (nullopt: cancelled).
    std::function<QString()> AskFile;
    std::function<std::optional<bool>()> AskWgs84;

private:
    QWidget* window_;
};
