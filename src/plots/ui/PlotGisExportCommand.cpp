/*
 * Binds a button of the plot database window to writing the plot database into a GeoPackage file.
 * The constructor installs dialog-based AskFile and AskWgs84 questions. Export checks that the
 * database is open, asks both questions in that order, builds the coordinate settings and hands
 * the main query to WritePlotDatabaseGis. The questions are public function members, so they can
 * be replaced without touching the dialogs.
 */
#include "plots/ui/PlotGisExportCommand.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/ProgramFiles.h"
#include "data/TFormMain.h"
#include "mapexchange/ExchangeLayers.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

namespace {

const QString kCaption = QStringLiteral("Експорт у GeoPackage…");

} // namespace

TPlotGisExportCommand::TPlotGisExportCommand(QWidget* window, QPushButton* button)
    : QObject(window), window_(window) {
    setObjectName(QStringLiteral("PlotGisExportCommand"));
    connect(button, &QPushButton::clicked, this, [this] { Export(); });
    AskFile = [this] {
        QString path =
            QFileDialog::getSaveFileName(window_, kCaption, QString(), QStringLiteral("GeoPackage (*.gpkg)"));
        TGisFormat format;
        // ".gpkg" is appended only when GisFormatFor recognises no format in the name; a name with
        // some other recognised extension is kept and then refused by Export.
        if (!path.isEmpty() && !GisFormatFor(path, &format)) path += QStringLiteral(".gpkg");
        return path;
    };
    AskWgs84 = [this]() -> std::optional<bool> {
        const QStringList items{QStringLiteral("СК-63 (зона файлів)"), QStringLiteral("WGS-84 (EPSG:4326)")};
        bool ok = false;
        const QString item = QInputDialog::getItem(window_, kCaption, QStringLiteral("Система координат:"),
                                                   items, 0, false, &ok);
        if (!ok) return std::nullopt;
        // The first item, the SK-63 zone, is preselected; only the second item gives true.
        return item == items[1];
    };
}

bool TPlotGisExportCommand::Export() {
    TFormMain* data = DataModule();
    if (!data || !data->ADOConnectionMain.IsOpen()) {
        ShowError(QStringLiteral("База ділянок не відкрита."));
        return false;
    }
    // With no AskFile installed, the path is empty and the export stops without a message.
    const QString path = AskFile ? AskFile() : QString();
    if (path.isEmpty()) return false;
    TGisFormat format;
    if (!GisFormatFor(path, &format) || format != TGisFormat::GeoPackage) {
        ShowError(QStringLiteral("Базу ділянок можна записати лише у GeoPackage (.gpkg)."));
        return false;
    }
    // With no AskWgs84 installed, the SK-63 zone is used.
    const std::optional<bool> wgs84 = AskWgs84 ? AskWgs84() : std::optional<bool>(false);
    if (!wgs84) return false;
    TGisCrs crs;
    crs.Wgs84 = *wgs84;
    crs.Profile = DefaultSk63ProfileTexts();
    // The profile starts from the defaults, and ReadSk63Profile may replace it from the saved
    // profile file.
    ReadSk63Profile(ProgramFile(QStringLiteral("googleprofile.dat")), kProfileSaved, &crs.Profile);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TPlotGisResult result;
    QString why;
    const bool written = WritePlotDatabaseGis(data->ADOQueryMain, path, format, crs, &result, &why);
    // The wait cursor is restored before any message box, on success and on failure alike.
    QApplication::restoreOverrideCursor();
    if (!written) {
        ShowError(QStringLiteral("Експорт не виконано.\rПомилка: %1").arg(why));
        return false;
    }
    ShowInfo(PlotGisResultText(path, result));
    return true;
}
