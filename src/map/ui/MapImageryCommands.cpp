/*
 * Runs the imagery menu of the map view. Fetch reads the source from the ini file and the SK-63
 * parameters from the saved profile. It then works out the window's area at the chosen scale,
 * fetches an image with its table, and opens that table in place of any earlier image layer.
 * Shifting an image has two steps: StartShift switches the view to ShiftTool, and the tool's
 * Stepped signal reaches ShiftToolUsed, which passes the two clicks' offset to ShiftBy. hybrid_ is
 * shared by the menu's checkable actions and SetHybrid, and it selects the dataset each fetch
 * uses.
 */
#include "map/ui/MapImageryCommands.h"
#include "map/ui/MapTableCommands.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/ProgramFiles.h"
#include "common/Settings.h"
#include "map/CoordTransform.h"
#include "map/Imagery.h"
#include "map/MapControl.h"
#include "map/MapTables.h"
#include "map/RasterTable.h"
#include "map/ViewTransform.h"
#include "map/ui/MapStyleEditors.h"
#include "map/ui/TFormDlgEditFile.h"
#include "map/ui/TFormImagerySettings.h"
#include "map/ui/TFormMapView.h"
#include "map/ui/TMapCanvas.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

#include <cmath>

namespace {

const QString kImageLayer = QStringLiteral("google");
const QString kImageryFailure = QStringLiteral("Операція: Робота з MapX+Google");
const QString kNoImageLayer = QStringLiteral("Шар карти Google не завантажений.");

class TWaitCursor {
public:
    // The override cursor is restored when the object leaves its scope, whatever path ends that
    // scope.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The conversion parameters in force (the saved profile of the SK-63 dialog).
bool CurrentSk63Params(TSk63Params* params, QString* error) {
    // Starts from the default texts; the saved profile then replaces what it holds, and its result
    // is not checked.
    TSk63ProfileTexts texts = DefaultSk63ProfileTexts();
    ReadSk63Profile(ProgramFile(QStringLiteral("googleprofile.dat")), kProfileSaved, &texts);
    // The zone read from the texts is raised to at least 1.
    return Sk63ParamsFromTexts(texts, std::max(1, Sk63ZoneFromText(texts.Interface_Zona)), params, error);
}

} // namespace

TMapImageryCommands::TMapImageryCommands(TFormMapView* view) : QObject(view), view_(view) {
    // The connection is made only if the view has a ShiftTool and that tool is a TPolylineTool.
    if (auto* shift = qobject_cast<TPolylineTool*>(view_->Canvas()->Tools().Tool(ShiftTool)))
        connect(shift, &TPolylineTool::Stepped, this, &TMapImageryCommands::ShiftToolUsed);
}

void TMapImageryCommands::FillMenu(QMenu* menu, QAction* sk63Params) {
    menu->addSection(QStringLiteral("Завантажити знімок:"));
    for (int scale : {100, 500, 1000, 2000, 5000, 10000})
        connect(menu->addAction(QStringLiteral("на 1:%1").arg(scale)), &QAction::triggered, this,
                [this, scale] { Fetch(scale); });
    menu->addSeparator();
    // The group makes the two kinds exclusive and is owned by the menu.
    auto* kinds = new QActionGroup(menu);
    satellite_ = menu->addAction(QStringLiteral("Супутник"));
    hybridAction_ = menu->addAction(QStringLiteral("Гібрид"));
    for (QAction* a : {satellite_, hybridAction_}) {
        a->setCheckable(true);
        kinds->addAction(a);
    }
    satellite_->setChecked(true);
    // Only the hybrid action's toggled signal updates hybrid_; choosing satellite unchecks hybrid,
    // which sets it to false.
    connect(hybridAction_, &QAction::toggled, this, [this](bool on) { hybrid_ = on; });
    menu->addSection(QStringLiteral("Дії зі знімком:"));
    connect(menu->addAction(QStringLiteral("Зберегти як")), &QAction::triggered, this, [this] { SaveAs(); });
    connect(menu->addAction(QStringLiteral("Змістити знімок")), &QAction::triggered, this,
            &TMapImageryCommands::StartShift);
    menu->addSeparator();
    QAction* source = menu->addAction(QStringLiteral("Джерело знімків…"));
    source->setObjectName(QStringLiteral("cmdImagerySource"));
    connect(source, &QAction::triggered, this, &TMapImageryCommands::EditSource);
    menu->addAction(sk63Params);
    connect(menu->addAction(QStringLiteral("Інформація про модуль")), &QAction::triggered, this,
            &TMapImageryCommands::ShowModuleInfo);
}

bool TMapImageryCommands::EditSource() {
    TFormImagerySettings dialog(GlobalVar().Settings.IniFile, view_);
    return RunMapDialog(dialog) == QDialog::Accepted;
}

void TMapImageryCommands::SetHybrid(bool on) {
    hybrid_ = on;
    // Checking an action fires toggled, which sets hybrid_ again. Before FillMenu has run, the
    // actions are null and only the field changes.
    if (hybridAction_) (on ? hybridAction_ : satellite_)->setChecked(true);
}

TMapLayer* TMapImageryCommands::ImageLayer() const {
    TMapLayer* l = view_->Map().FindLayer(kImageLayer);
    // A layer with the image name that is not a raster counts as absent.
    return l && l->Kind == TLayerKind::Raster ? l : nullptr;
}

bool TMapImageryCommands::Fetch(int scale) {
    const QString iniFile = GlobalVar().Settings.IniFile;
    const TImagerySource source = ReadImagerySource(iniFile);
    const QString dataset = source.DatasetName(hybrid_, &GlobalVar().Settings);
    if (dataset.isEmpty()) {
        ShowInfo(ImageryNotConfiguredText(iniFile, hybrid_));
        return false;
    }
    TMap& map = view_->Map();
    TImageryRequest request;
    request.Hybrid = hybrid_;
    QString error;
    if (!CurrentSk63Params(&request.Params, &error)) {
        ShowError(CommandFailureText(kImageryFailure, error));
        return false;
    }
    // The window's area at the chosen scale around its centre; the view itself stays as it is.
    TMapView& mapView = view_->View();
    const double zoom = mapView.Zoom(), cx = mapView.CenterX(), cy = mapView.CenterY();
    // The coordinates name their zone, as in map tables: the parameters' zone only when they do not.
    const int profileZone = request.Params.Zone;
    request.Params.Zone = ImageryZoneByRule(source.ZoneRule, cx, Sk63ZoneOfMap(map), profileZone);
    ::SetStandardScale(mapView, scale / 100.0, view_->Canvas()->ScreenWidthCm());
    request.Extent = TViewTransform::FromView(mapView).VisibleRect();
    mapView.ZoomTo(zoom, cx, cy);
    // The image is requested at the window's pixel size, so it covers the extent pixel for pixel.
    request.Width = mapView.ScreenWidth();
    request.Height = mapView.ScreenHeight();

    TImageryResult result;
    bool ok = false;
    {
        // The cursor and status message last only for the fetch and are gone before any message
        // box.
        TWaitCursor wait;
        view_->StatusBar1->showMessage(QStringLiteral("Завантаження знімка…"));
        ok = FetchImagery(dataset, request, GlobalVar().Settings.CacheDir, &result, &error);
        view_->StatusBar1->clearMessage();
    }
    if (!ok) {
        ShowError(CommandFailureText(kImageryFailure, error));
        return false;
    }
    // The new image replaces an earlier one.
    while (TMapLayer* old = map.FindLayer(kImageLayer))
        map.RemoveLayer(old);
    // Going from the last index down keeps removals from shifting layers not yet checked.
    for (int i = map.LayerCount() - 1; i >= 0; --i)
        if (map.LayerAt(i)->FileName.compare(result.TableFile, Qt::CaseInsensitive) == 0)
            map.RemoveLayer(map.LayerAt(i));
    if (!OpenMapTable(map, result.TableFile, true, QString(), &error)) {
        ShowError(CommandFailureText(kImageryFailure, error));
        return false;
    }
    view_->RefreshMap();
    const QString note = ImageryZoneNote(request.Params.Zone, profileZone, source.ZoneRule);
    if (!note.isEmpty()) ShowInfo(note);
    return true;
}

void TMapImageryCommands::StartShift() {
    if (!ImageLayer()) {
        ShowWarning(kNoImageLayer);
        return;
    }
    view_->SetTool(ShiftTool);
    view_->StatusBar1->showMessage(
        QStringLiteral("Змістити знімок: клацніть точку на знімку, потім місце, куди її "
                       "перенести."));
}

void TMapImageryCommands::ShiftToolUsed(const TPolylineStep& step) {
    const TMapPoints& points = step.Points;
    // Escape only returns to the select tool.
    if (step.Stage == PolyToolEndEscaped) {
        view_->SetTool(ToolSelect);
        return;
    }
    if (points.size() < 2) return;
    // The offset runs from the first click to the second: (100, 200) then (103, 198) gives dx 3,
    // dy -2.
    const double dx = points[1].x - points[0].x, dy = points[1].y - points[0].y;
    // The tool has done its work: back to selection before the report.
    view_->SetTool(ToolSelect);
    view_->StatusBar1->clearMessage();
    ShiftBy(dx, dy);
}

bool TMapImageryCommands::ShiftBy(double dx, double dy) {
    TMapLayer* layer = ImageLayer();
    if (!layer) {
        ShowWarning(kNoImageLayer);
        return false;
    }
    QString error;
    // The table file is rewritten first; the loaded control points move only after that succeeds,
    // so the layer matches its file.
    if (!ShiftRasterTable(layer->FileName, dx, dy, &error)) {
        ShowError(CommandFailureText(kImageryFailure, error));
        return false;
    }
    for (TRasterControlPoint& p : layer->RasterControlPoints) {
        p.Map.x += dx;
        p.Map.y += dy;
    }
    view_->Canvas()->Refresh();
    // The report shows the offsets with at most two decimals.
    ShowInfo(QStringLiteral("Зміщено на:\r  по горизонталі на ") +
             FormatFloatPattern(QStringLiteral("0.##"), dx) + QStringLiteral("\r  по вертикалі на ") +
             FormatFloatPattern(QStringLiteral("0.##"), dy));
    return true;
}

bool TMapImageryCommands::SaveAs() {
    TMapLayer* layer = ImageLayer();
    if (!layer) {
        ShowWarning(kNoImageLayer);
        return false;
    }
    // The completion message appears only when saving succeeded.
    if (!SaveLayerAsTable(view_, *layer)) return false;
    ShowInfo(QStringLiteral("Завершено збереження файлу."));
    return true;
}

void TMapImageryCommands::ShowModuleInfo() {
    ShowTextViewer(view_, QStringLiteral("Інформація про модуль"),
                   ImageryModuleInfoText(GlobalVar().Settings.IniFile), true);
}
