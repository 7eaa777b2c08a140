/*
 * Map view of an exchange file. It keeps shown_, a copy of the document whose map objects were
 * last built, and counts each step of the edit history in edits_. editsAtBuild_ holds the count
 * from the last build, so a plan is drawn from the map's own geometry only when the map changed
 * after that build. The plan export command and the GIS export commands both read shown_, and
 * ClearLayers empties it so neither finds a file afterwards. PrepareMapForFile and BuildMapObjects
 * set up the map for a file and fill it.
 */
#include "mapexchange/ui/TFormMapFileView.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "common/ui/LastError.h"
#include "exchange/ExchangeDocument.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/GeometryFromMap.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/PlotPlan.h"
#include "mapexchange/ValuationFileWriter.h"
#include "mapexchange/ui/MapGisExportCommands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QRegularExpression>
#include <QToolBar>
#include <QUndoStack>

// The indexChanged connection is cut here so that undo-stack activity during the base destructor
// cannot run the lambda that increments edits_ of an object already torn down.
TFormMapFileView::~TFormMapFileView() {
    // The base class deletes the edit history after this object's members are gone.
    disconnect(UndoStack(), nullptr, this, nullptr);
}

TFormMapFileView::TFormMapFileView(QWidget* parent) : TFormMapView(parent) {
    // The layers' parts are known before a file is opened (the commands name the drawing layer).
    Map().Roles = ExchangeLayerRoles();
    auto* exportPlan = new QAction(QStringLiteral("Експорт плану…"), this);
    exportPlan->setObjectName(QStringLiteral("cmdExportPlan"));
    ToolBarCMD->addAction(exportPlan);
    connect(exportPlan, &QAction::triggered, this, [this] { ExportPlan(); });
    // The commands object is parented to this view through QObject(view) and lives as long as it.
    // The provider returns null when no file is shown.
    new TMapGisExportCommands(this, [this] { return shown_.IsActive() ? &shown_ : nullptr; });

    // Every step of the edit history (an edit, its undo or redo) changes what the map shows.
    connect(UndoStack(), &QUndoStack::indexChanged, this, [this] { ++edits_; });

    // A path whose extension is not a plan format gets the extension of the chosen filter: "plan"
    // with the SVG filter becomes "plan.svg", and any other filter gives ".pdf".
    AskPlanFile = [this](const QString& proposed) {
        QString filter = QStringLiteral("PDF (*.pdf)");
        QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Експорт плану…"), proposed,
                                         QStringLiteral("PDF (*.pdf);;SVG (*.svg);;PNG (*.png)"), &filter);
        TPlanFormat format;
        if (!path.isEmpty() && !PlanFormatFor(path, &format))
            path += filter.startsWith(QLatin1String("SVG"))   ? QStringLiteral(".svg")
                    : filter.startsWith(QLatin1String("PNG")) ? QStringLiteral(".png")
                                                              : QStringLiteral(".pdf");
        return path;
    };
    // The list is editable. Its first item gives 0, a scale fitted to the sheet. Typed text loses
    // "1:" and spaces, so "1:2 000" gives 2000, while text that is not a positive number shows an
    // error and returns nullopt, which ExportPlan treats as a cancel.
    AskPlanScale = [this]() -> std::optional<int> {
        QStringList items{QStringLiteral("За розміром аркуша")};
        for (int s : RoundPlanScales())
            items << QStringLiteral("1:%1").arg(s);
        bool ok = false;
        const QString item = QInputDialog::getItem(this, QStringLiteral("Експорт плану…"),
                                                   QStringLiteral("Масштаб плану:"), items, 0, true, &ok);
        if (!ok) return std::nullopt;
        if (item == items.first()) return 0;
        bool number = false;
        const int scale = QString(item).remove(QStringLiteral("1:")).remove(QLatin1Char(' ')).toInt(&number);
        if (!number || scale <= 0) {
            ShowError(QStringLiteral("Масштаб має бути записаний як 1:N, наприклад 1:2000."));
            return std::nullopt;
        }
        return scale;
    };
}

// The folder comes from the PlanFolder hook or else the default dialog folder. In the cadastral
// number ':' becomes '-', so "12:34" gives "План 12-34.pdf"; after removal and the 100-character
// cut, an empty number gives "План ділянки.pdf".
QString TFormMapFileView::ProposedPlanPath() const {
    QString folder = PlanFolder ? PlanFolder() : QString();
    if (folder.isEmpty()) folder = DefaultDialogFolder();
    QString number = shown_.IsActive() ? PlanCadastralNumber(shown_.DocumentElement()) : QString();
    number.replace(QLatin1Char(':'), QLatin1Char('-'));
    // Characters a file name cannot hold on the systems the plans are shared with.
    static const QRegularExpression refused(QStringLiteral(R"([<>:"/\\|?*\x00-\x1f])"));
    number.remove(refused);
    number = number.left(100).trimmed();
    const QString name =
        number.isEmpty() ? QStringLiteral("План ділянки.pdf") : QStringLiteral("План %1.pdf").arg(number);
    return QDir(folder).filePath(name);
}

void TFormMapFileView::ClearLayers() {
    TFormMapView::ClearLayers();
    shown_.Clear();
}

bool TFormMapFileView::ExportPlan() {
    if (!shown_.IsActive()) {
        ShowError(QStringLiteral("Немає відкритого файлу обміну, з якого будується план."));
        return false;
    }
    const QString path = AskPlanFile ? AskPlanFile(ProposedPlanPath()) : QString();
    if (path.isEmpty()) return false;
    const std::optional<int> scale = AskPlanScale ? AskPlanScale() : std::optional<int>(0);
    if (!scale) return false;
    QString why;
    TPlanSheet sheet;
    ExchangeDocument plan;
    // The plan works on a copy, so regenerating its geometry leaves shown_ as it was built.
    plan.CopyFrom(shown_);
    if (edits_ != editsAtBuild_) {
        // The map was edited since its objects were built: the plan shows the map's geometry.
        QStringList notes;
        QString refusal;
        if (!RegenerateGeometry(plan.DocumentElement(), GeometryFromMap(Map()), TGeometryOptions(), &notes,
                                &refusal)) {
            ShowError(QStringLiteral("План не записано.\rПомилка: %1").arg(refusal));
            return false;
        }
    }
    // The scale is logged from sheet.Scale because a 0 (fit to sheet) gets its real value there.
    if (!WritePlotPlan(plan.DocumentElement(), path, *scale, &why, &sheet, nullptr, LayerStyles)) {
        ShowError(QStringLiteral("План не записано.\rПомилка: %1").arg(why));
        return false;
    }
    if (LogLine)
        LogLine(QStringLiteral("План ділянки записано: %1 (масштаб 1:%2)")
                    .arg(QDir::toNativeSeparators(path))
                    .arg(sheet.Scale));
    return true;
}

bool TFormMapFileView::PrepareMapForFile(const QString& file) {
    return LayOutMap([this, &file](TMap& map) {
        // Without a class of its own, the precision option of the settings ("INTERFACE"/"ACT_COORD_TO"; a
        // value other than 3 or 4 gives the whole country).
        const int precision = PrecisionClass ? PrecisionClass() : ReadCoordPrecision().toInt();
        return ::PrepareMapForFile(map, file, precision, nullptr, LayerStyles);
    });
}

bool TFormMapFileView::BuildMapObjects(ExchangeDocument& document) {
    // When the document is shown_ itself there is nothing to copy. Recording the edit count marks
    // the map as matching shown_.
    if (&document != &shown_) shown_.CopyFrom(document);
    editsAtBuild_ = edits_;
    ClearStandardLayers();
    const TMapObjectsResult r = BuildMapObjectsFromExchangeFile(Map(), document, [this](const QString& line) {
        if (LogLine) LogLine(line);
    });
    // Zooming and label layers are done only while the view is visible.
    if (isVisible()) {
        ZoomToLayer(kLayerOcDilanka);
        BuildLabelLayers(true);
    }
    RefreshMap();
    // The main window shows why the coordinates were not read.
    if (!r.CoordinatesLoaded) LastErrorText = r.CoordinatesError;
    return r.CoordinatesLoaded;
}
