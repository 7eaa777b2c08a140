/*
 * Adds "Export to GeoPackage" and "Export to DXF" to the map view's tool bar, and both lead to
 * Export with their format. Export takes the file on the map from the provider, gets the target
 * path from AskFile and the coordinate system from AskWgs84, then builds the SK-63 profile and
 * collects the map's layers. It writes them with WriteGisFile and logs the path and the object
 * count. AskFile and AskWgs84 default to dialogs, and tests can replace them.
 */
#include "mapexchange/ui/MapGisExportCommands.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/ProgramFiles.h"
#include "exchange/ExchangeDocument.h"
#include "map/ui/TFormMapView.h"
#include "mapexchange/ExchangeLayers.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QToolBar>

namespace {

const QString kGpkgCaption = QStringLiteral("Експорт у GeoPackage…");
const QString kDxfCaption = QStringLiteral("Експорт у DXF…");

} // namespace

TMapGisExportCommands::TMapGisExportCommands(TFormMapView* view,
                                             std::function<const ExchangeDocument*()> document)
    : QObject(view), view_(view), document_(std::move(document)) {
    setObjectName(QStringLiteral("MapGisExportCommands"));
    ExportGpkg = new QAction(kGpkgCaption, view);
    ExportGpkg->setObjectName(QStringLiteral("cmdExportGpkg"));
    ExportDxf = new QAction(kDxfCaption, view);
    ExportDxf->setObjectName(QStringLiteral("cmdExportDxf"));
    view->ToolBarCMD->addAction(ExportGpkg);
    view->ToolBarCMD->addAction(ExportDxf);
    connect(ExportGpkg, &QAction::triggered, this, [this] { Export(TGisFormat::GeoPackage); });
    connect(ExportDxf, &QAction::triggered, this, [this] { Export(TGisFormat::Dxf); });

    // An extension that names no format, or names the other one, gets the requested one appended:
    // exporting GeoPackage, "plot" becomes "plot.gpkg" and "plot.dxf" becomes "plot.dxf.gpkg".
    AskFile = [this](TGisFormat format) {
        const bool gpkg = format == TGisFormat::GeoPackage;
        QString path = QFileDialog::getSaveFileName(view_, gpkg ? kGpkgCaption : kDxfCaption, QString(),
                                                    gpkg ? QStringLiteral("GeoPackage (*.gpkg)")
                                                         : QStringLiteral("DXF (*.dxf)"));
        TGisFormat chosen;
        if (!path.isEmpty() && (!GisFormatFor(path, &chosen) || chosen != format))
            path += gpkg ? QStringLiteral(".gpkg") : QStringLiteral(".dxf");
        return path;
    };
    // The list is fixed (not editable), so choosing the second item means WGS-84, and closing the
    // dialog gives nullopt, which Export treats as a cancel.
    AskWgs84 = [this]() -> std::optional<bool> {
        const QStringList items{QStringLiteral("СК-63 (зона файлу)"), QStringLiteral("WGS-84 (EPSG:4326)")};
        bool ok = false;
        const QString item = QInputDialog::getItem(
            view_, QStringLiteral("Експорт"), QStringLiteral("Система координат:"), items, 0, false, &ok);
        if (!ok) return std::nullopt;
        return item == items[1];
    };
    ProfileFile = [] { return ProgramFile(QStringLiteral("googleprofile.dat")); };
}

bool TMapGisExportCommands::Export(TGisFormat format) {
    // A null provider, a null document and a document that is not active all end in the same
    // message.
    const ExchangeDocument* document = document_ ? document_() : nullptr;
    if (!document || !document->IsActive()) {
        ShowError(QStringLiteral("Немає відкритого файлу обміну, шари якого можна експортувати."));
        return false;
    }
    const QString path = AskFile ? AskFile(format) : QString();
    if (path.isEmpty()) return false;
    // Without an AskWgs84 hook the file's SK-63 zone is used.
    const std::optional<bool> wgs84 = AskWgs84 ? AskWgs84() : std::optional<bool>(false);
    if (!wgs84) return false;

    TGisCrs crs;
    crs.Wgs84 = *wgs84;
    crs.Profile = DefaultSk63ProfileTexts();
    // The built-in profile texts are set first, so they stay when there is no ProfileFile hook,
    // and the file is read over them when there is one.
    if (ProfileFile) ReadSk63Profile(ProfileFile(), kProfileSaved, &crs.Profile);
    const std::vector<TGisLayer> layers = GisLayersOfMap(view_->Map(), document->DocumentElement());
    QString why;
    if (!WriteGisFile(path, format, layers, crs, &why)) {
        ShowError(QStringLiteral("Експорт не виконано.\rПомилка: %1").arg(why));
        return false;
    }
    if (view_->LogLine)
        view_->LogLine(QStringLiteral("Шари карти записано: %1 (об'єктів: %2)")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(GisFeatureCount(layers)));
    return true;
}
