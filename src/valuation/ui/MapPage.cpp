// The wizard's page "Карта": the imported plot on the map control of the map view, with the reference
// tables the engineer keeps, their auto-load list and the nodes and values of the selected object.
#include "valuation/ui/WizardPages.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Settings.h"
#include "common/ui/LastError.h"
#include "map/MapTables.h"
#include "map/ViewTransform.h"
#include "map/ui/MapFeatureGrids.h"
#include "map/ui/MapIcons.h"
#include "map/ui/MapTableCommands.h"
#include "map/ui/TMapCanvas.h"
#include "map/ui/TMapLayerList.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

// Name of the layer that holds the imported plot; removal and the auto-load list compare it
// case-insensitively.
const QString TMapPage::kPlotLayer = QStringLiteral("ДІЛЯНКА");

// Builds the map canvas on the given map, the layer list with its grids, and the actions; every
// action is also kept in actions_ under its object name. The map's LayersChanged refreshes the
// list and the canvas, and the select tool is active from the start.
TMapPage::TMapPage(QWidget* page, TMap& map) : QObject(page), map_(map) {
    FMap = new TMapCanvas(map_, page);
    FMap->setObjectName(QStringLiteral("FMap"));

    auto* left = new QWidget(page);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(QStringLiteral(" Шари:"), left));
    auto* listBar = new QToolBar(left);
    listBar->setObjectName(QStringLiteral("ToolBarMapLayers"));
    listBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ll->addWidget(listBar);
    ListMapLayers = new TMapLayerList(*FMap, left);
    ll->addWidget(ListMapLayers, 2);
    auto* tabs = new QTabWidget(left);
    tabs->setObjectName(QStringLiteral("PageControlMap"));
    GridCords = CreateGridCords(tabs, false);
    GridFields = CreateGridFields(tabs);
    tabs->addTab(GridCords, QStringLiteral("Координати"));
    tabs->addTab(GridFields, QStringLiteral("Семантика"));
    ll->addWidget(tabs, 3);

    // An empty caption keeps the default icon text, and an action without an icon stays text only.
    auto action = [this, page](const QString& name, const QString& text, const QString& caption = QString(),
                               std::optional<TMapIcon> icon = std::nullopt) {
        auto* a = new QAction(text, page);
        a->setObjectName(name);
        a->setToolTip(text);
        if (!caption.isEmpty()) a->setIconText(caption);
        if (icon) a->setIcon(MapIcon(*icon));
        actions_.insert(name, a);
        return a;
    };
    // The list's commands: their pictures, and their texts as far as the narrow panel takes them (whole
    // words over two lines; the full texts are the hints).
    QAction* add = action(QStringLiteral("cmdMapAddTab"), QStringLiteral("Додати файл TAB"),
                          TwoLineCaption(QStringLiteral("Додати файл TAB")), TMapIcon::AddTable);
    connect(add, &QAction::triggered, this, &TMapPage::AddMapTablesDialog);
    QAction* remove = action(QStringLiteral("cmdMapDelLayer"), QStringLiteral("Видалити шар зі списку"),
                             QStringLiteral("Видалити\nзі списку"), TMapIcon::RemoveLayer);
    connect(remove, &QAction::triggered, this, &TMapPage::RemoveMapLayer);
    QAction* save = action(QStringLiteral("cmdMapSaveAutoLoad"),
                           QStringLiteral("Зберегти список шарів для автозавантаження"),
                           QStringLiteral("Зберегти для\nавтозавантаження"), TMapIcon::AutoLoad);
    connect(save, &QAction::triggered, this, &TMapPage::SaveMapAutoLoadList);
    listBar->addActions({add, remove, save});

    auto* layerMenu = new QMenu(page);
    const std::pair<const char*, const char*> viewCommands[] = {
        {"cmdLayerFull", "Показати шар повністю"},
        {"cmdLayerOnly", "Показати саме цей шар"},
        {"cmdLayerNodes", "Показати/Приховати вузли об`єктів"}};
    // The view commands sit in the layer list's context menu; each one works on the list's current
    // layer.
    for (auto [name, text] : viewCommands) {
        QAction* a = action(QString::fromUtf8(name), QString::fromUtf8(text));
        layerMenu->addAction(a);
        const QString n = a->objectName();
        // The captured object name picks the command when it is triggered, and any name other than
        // the first two toggles the nodes; MapViewCommand turns a thrown error into a message.
        connect(a, &QAction::triggered, this, [this, n] {
            MapViewCommand([this, n] {
                if (n == QLatin1String("cmdLayerFull"))
                    ListMapLayers->ZoomToCurrent();
                else if (n == QLatin1String("cmdLayerOnly"))
                    ListMapLayers->ShowOnlyCurrent();
                else
                    ListMapLayers->ToggleNodesOfCurrent();
            });
        });
    }
    connect(ListMapLayers, &QListWidget::customContextMenuRequested, this,
            [this, layerMenu](const QPoint& pos) {
                // pos is in viewport coordinates, so it is mapped to the screen before the menu
                // pops up.
                layerMenu->popup(ListMapLayers->viewport()->mapToGlobal(pos));
            });

    auto* right = new QWidget(page);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    auto* mapBar = new QToolBar(right);
    mapBar->setObjectName(QStringLiteral("ToolBarMap"));
    mapBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The first callback switches the canvas tool; the second sets a standard scale by factor,
    // using the canvas view and the screen width in centimetres.
    navigation_ = CreateMapNavigationActions(
        page, [this](int tool) { SetMapTool(tool); },
        [this](int factor) { SetStandardScale(FMap->View(), factor, FMap->ScreenWidthCm()); });
    SetNavigationButtonLook(navigation_);
    // Grouped so that checking one navigation tool unchecks the others; SetMapTool relies on this
    // when it checks the button of the chosen tool.
    auto* tools = new QActionGroup(page);
    for (QAction* a : navigation_.Tools()) {
        tools->addAction(a);
        actions_.insert(a->objectName(), a);
    }
    actions_.insert(navigation_.Scale->objectName(), navigation_.Scale);
    for (QAction* a : navigation_.Scales)
        actions_.insert(a->objectName(), a);
    mapBar->addActions(navigation_.Tools());
    mapBar->addAction(navigation_.Scale);
    // InstantPopup opens the scale menu at the first press instead of after a press and hold.
    if (auto* b = qobject_cast<QToolButton*>(mapBar->widgetForAction(navigation_.Scale)))
        b->setPopupMode(QToolButton::InstantPopup);
    rl->addWidget(mapBar);
    LabelMapStatus = new QLabel(right);
    LabelMapStatus->setObjectName(QStringLiteral("LabelMapStatus"));
    rl->addWidget(LabelMapStatus);
    rl->addWidget(FMap, 1);

    auto* split = new QSplitter(Qt::Horizontal, page);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // Starting widths in pixels for the list side and the map; later growth goes to the map, whose
    // stretch factor is 1.
    split->setSizes({330, 620});
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(split);

    connect(FMap, &TMapCanvas::OnMouseMove, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, double x, double y) {
                // Every move stores the position rounded to four decimals; only a press writes it
                // to the status line.
                mouse_ = TMapPoint(RoundTo4(x), RoundTo4(y));
            });
    connect(FMap, &TMapCanvas::OnMouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, double x, double y) {
                mouse_ = TMapPoint(RoundTo4(x), RoundTo4(y));
                // The geodetic X is the map's vertical axis.
                LabelMapStatus->setText(QStringLiteral(" Координата  Х: ") +
                                        FormatFloatPattern(QStringLiteral("0.0000"), mouse_.y) +
                                        QStringLiteral("  Y: ") +
                                        FormatFloatPattern(QStringLiteral("0.0000"), mouse_.x));
            });
    // Selecting on the map, or showing or hiding a layer, refills the coordinate and semantics
    // grids.
    connect(FMap, &TMapCanvas::OnSelectionChanged, this, &TMapPage::MapSelectionChanged);
    connect(ListMapLayers, &TMapLayerList::LayerVisibilityChanged, this, &TMapPage::MapSelectionChanged);
    connect(&map_, &TMap::LayersChanged, this, &TMapPage::RefreshMapLayers);
    SetMapTool(ToolSelect);
}

// Sets the canvas tool first, then checks the matching navigation button; a tool with no button
// here gets a null action from value and leaves the buttons as they are.
void TMapPage::SetMapTool(int tool) {
    FMap->Tools().SetCurrent(tool);
    const QHash<int, QAction*> buttons{{ToolSelect, navigation_.Select},
                                       {ToolPan, navigation_.Pan},
                                       {ToolZoomIn, navigation_.ZoomIn},
                                       {ToolZoomOut, navigation_.ZoomOut}};
    if (QAction* a = buttons.value(tool)) a->setChecked(true);
}

void TMapPage::RefreshMapLayers() {
    ListMapLayers->Refresh();
    FMap->Refresh();
}

// Does nothing when the map has no plot layer.
void TMapPage::ZoomToPlot() {
    if (TMapLayer* plot = map_.FindLayer(kPlotLayer)) ZoomToLayer(FMap->View(), *plot);
}

void TMapPage::MapSelectionChanged() {
    FillFeatureGrids(GridCords, GridFields, SingleSelectedFeature(map_));
}

// Runs a view command and reports a TMapError by its own text, or any other standard exception by
// what(); the clauses are tried in that order, and anything else passes on to the caller.
void TMapPage::MapViewCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const TMapError& e) {
        ShowError(QStringLiteral("Встановлення вигляду: ") + e.Text());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Встановлення вигляду: ") + QString::fromUtf8(e.what()));
    }
}

// A layer whose name equals the file's complete base name is returned as it is, e.g.
// "roads.v2.TAB" finds "roads.v2", without opening the file again. Otherwise the table is opened
// with the plane projection from CurrentSk63PlaneProj for the map's zone; on failure nullptr comes
// back and LastErrorText, cleared at the start, holds the reason.
TMapLayer* TMapPage::OpenMapLayer(const QString& path, bool visible) {
    LastErrorText.clear();
    if (TMapLayer* same = map_.FindLayer(QFileInfo(path).completeBaseName())) return same;
    QString error;
    TMapLayer* layer = OpenMapTable(
        map_, path, visible,
        CurrentSk63PlaneProj(ProgramFile(QStringLiteral("googleprofile.dat")), Sk63ZoneOfMap(map_)), &error);
    if (!layer) LastErrorText = error;
    return layer;
}

void TMapPage::OpenAutoLoadLayers() {
    // A file that is gone is passed over; one that cannot be read leaves its reason in LastErrorText.
    for (const QString& path : ReadAutoLoadFiles(GlobalVar().Settings.IniFile, IniKeys::kMapNgoAutoFiles))
        if (QFileInfo::exists(path)) OpenMapLayer(path, false);
}

// Opens the paths in order and stops at the first that fails, after reporting it; e.g. with three
// paths and the second failing, 1 is returned and the third is not tried. A path whose layer is
// already open counts as opened, and the list and canvas are refreshed in every case.
int TMapPage::AddMapTables(const QStringList& paths) {
    int opened = 0;
    for (const QString& path : paths) {
        if (!OpenMapLayer(path, true)) {
            ShowError(QStringLiteral("Відкривання карти \"") + QFileInfo(path).fileName() +
                      QStringLiteral("\"\rПомилка: ") + LastErrorText);
            break;
        }
        ++opened;
    }
    RefreshMapLayers();
    return opened;
}

void TMapPage::AddMapTablesDialog() {
    // An empty choice, as from a cancelled dialog, opens nothing.
    const QStringList files = ChooseMapTables(FMap->window(), kDialogTagWizardMapTables);
    if (!files.isEmpty()) AddMapTables(files);
}

// Needs a current layer in the list and refuses the plot layer; after removal the grids are
// refilled, since the removed layer may have held the selection.
void TMapPage::RemoveMapLayer() {
    TMapLayer* layer = ListMapLayers->CurrentLayer();
    if (!layer) {
        ShowWarning(QStringLiteral("Оберіть шар у списку."));
        return;
    }
    // The imported plot has no file to come back from: its layer stays.
    if (layer->Name.compare(kPlotLayer, Qt::CaseInsensitive) == 0) {
        ShowWarning(QStringLiteral("Не можливо видалити робочий шар."));
        return;
    }
    map_.RemoveLayer(layer);
    RefreshMapLayers();
    MapSelectionChanged();
}

// Walks the list in its shown order, skips the plot layer and keeps only layers with a file name.
// Returns false, with a note that there are no files, when SaveAutoLoadFiles reports failure.
bool TMapPage::SaveMapAutoLoadList() {
    QStringList files;
    for (int i = 0; i < ListMapLayers->count(); ++i) {
        const QString name = ListMapLayers->item(i)->text();
        if (name.compare(kPlotLayer, Qt::CaseInsensitive) == 0) continue;
        if (TMapLayer* l = map_.FindLayer(name); l && !l->FileName.isEmpty()) files << l->FileName;
    }
    if (!SaveAutoLoadFiles(GlobalVar().Settings.IniFile, IniKeys::kMapNgoAutoFiles, files)) {
        ShowInfo(QStringLiteral("Відсутні файли для збереження."));
        return false;
    }
    return true;
}

// The map is disconnected so that LayersChanged no longer reaches this page. The list is deleted
// before the canvas because it was built on the canvas.
TMapPage::~TMapPage() {
    // The map control and its list work on the map, which may go before the page's widgets do.
    map_.disconnect(this);
    delete ListMapLayers;
    delete FMap;
}

// zoomPending_ is set by ShowPlot, so the fit happens once per shown plot.
void TMapPage::PageShown() {
    // The canvas has its size once the page is shown: the plot is fitted then.
    if (!zoomPending_) return;
    zoomPending_ = false;
    ZoomToPlot();
}

// Rebuilds the map with only an empty plot layer: redraw is off meanwhile, every layer goes,
// including auto-loaded tables, the coordinate system comes from the source file, and the layer
// gets one string field "uid" of width 32. Returns true when the plot layer exists afterwards.
bool TMapPage::PrepareMap(const QString& sourceFile) {
    map_.AutoRedraw = false;
    map_.RemoveAllLayers();
    map_.NumericCoordSys = CoordSysForFile(sourceFile, 2);
    map_.DisplayCoordSys = map_.NumericCoordSys;
    TMapLayerInfo info;
    info.Name = kPlotLayer;
    info.CoordSys = map_.NumericCoordSys;
    info.Fields = {TMapField{QStringLiteral("uid"), TFieldType::String, 32}};
    map_.AddLayer(info);
    LabelMapStatus->clear();
    GridCords->setRowCount(0);
    GridFields->setRowCount(0);
    map_.AutoRedraw = true;
    return map_.FindLayer(kPlotLayer) != nullptr;
}

// The plot node is found by kind; a land-management file keeps its Externals under
// ParcelMetricInfo, the other kind directly under the plot. A throw while preparing the map, a
// failure text, or a contour not built each shows an error and returns false.
bool TMapPage::ShowPlot(const ExchangeDocument& document, TSourceKind kind, const QString& sourceFile) {
    const pugi::xml_node root = document.DocumentElement();
    const pugi::xml_node plot = PlotNode(root, kind);
    try {
        if (!PrepareMap(sourceFile)) return false;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Підготовка карти: Неможливо створити тимчасове середовище.") +
                  QString::fromUtf8(e.what()));
        return false;
    }
    TMapLayer* layer = map_.FindLayer(kPlotLayer);
    const TPlotContourTexts texts = WizardPlotContourTexts();
    const pugi::xml_node externals = kind == TSourceKind::LandManagement
                                         ? plot.child("ParcelMetricInfo").child("Externals")
                                         : plot.child("Externals");
    // A non-empty Failure is shown as it stands; an empty one with Built false gets
    // kMsgPlotNotBuilt instead.
    const TPlotContourResult built = BuildPlotContour(*layer, map_, root, externals, texts);
    if (!built.Failure.isEmpty()) {
        ShowError(built.Failure);
        return false;
    }
    if (!built.Built) {
        ShowError(kMsgPlotNotBuilt);
        return false;
    }
    // The auto-load tables come once the plot is there: tables in an earth system are turned onto the
    // plane of the plot's zone.
    OpenAutoLoadLayers();
    RefreshMapLayers();
    ZoomToPlot();
    // The zoom above may run before the canvas has its size, so it is done again on the next
    // PageShown.
    zoomPending_ = true;
    return true;
}
