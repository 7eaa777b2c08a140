#pragma once
// "Експорт у GeoPackage…" and "Експорт у DXF…" of the map view of an exchange file: the layers the map shows
// (with the neighbours of the file and the plot's node numbers and side lengths) written for a GIS or CAD.
#include "mapexchange/GisExport.h"

#include <QObject>

#include <functional>
#include <optional>

class ExchangeDocument;
class QAction;
class TFormMapView;

class TMapGisExportCommands : public QObject {
    Q_OBJECT
public:
    // Adds the two commands to the view's tool bar; `document` gives the file on the map (null: none).
    TMapGisExportCommands(TFormMapView* view, std::function<const ExchangeDocument*()> document);

    // Asks for the file and the coordinate system, writes it and logs what was written. False (after saying
    // why) when there is no file on the map, the user cancels or the file is refused.
    bool Export(TGisFormat format);

    // The questions (dialogs; tests answer them): the output file (empty: cancelled) and whether to write
    // WGS-84 instead of the file's SK-63 zone (nullopt: cancelled).
    std::function<QString(TGisFormat)> AskFile;
    std::function<std::optional<bool>()> AskWgs84;
    // googleprofile.dat of the program folder.
    std::function<QString()> ProfileFile;

    QAction* ExportGpkg = nullptr; // cmdExportGpkg
    QAction* ExportDxf = nullptr;  // cmdExportDxf

private:
    TFormMapView* view_;
    std::function<const ExchangeDocument*()> document_;
};
