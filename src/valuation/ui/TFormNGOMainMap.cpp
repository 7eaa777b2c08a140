// The wizard's page "Карта": the imported plot on the map control of the map view, with the reference
// tables the engineer keeps, their auto-load list and the nodes and values of the selected object.
#include "valuation/ui/TFormNGOMain.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Settings.h"
#include "map/MapTables.h"
#include "map/ViewTransform.h"
#include "map/ui/MapFeatureGrids.h"
#include "map/ui/MapIcons.h"
#include "map/ui/MapTableCommands.h"
#include "map/ui/TMapCanvas.h"
#include "map/ui/TMapLayerList.h"
#include "mapexchange/ExchangeLayers.h"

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

// Builds the page as a horizontal splitter. On the left are the layer list with its toolbar and
// the two tabs for the selected object's nodes and values. On the right are the navigation
// toolbar, the status label and the canvas over MapNgo. Each command made here is also kept by
// object name in mapActions_. The method ends by wiring the canvas, list and map signals and
// selecting the select tool, so the page always opens in selection mode.
void TFormNGOMain::BuildMapPage(QWidget* page) {
    // The canvas is created first because the layer list is built over it and the scale callback
    // below reads its view and screen width.
    FMap = new TMapCanvas(MapNgo, page);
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
    // With stretch 2 here and 3 for the tabs, the list gets two fifths of the left column's spare
    // height.
    ll->addWidget(ListMapLayers, 2);
    auto* tabs = new QTabWidget(left);
    tabs->setObjectName(QStringLiteral("PageControlMap"));
    GridCords = CreateGridCords(tabs, false);
    GridFields = CreateGridFields(tabs);
    tabs->addTab(GridCords, QStringLiteral("Координати"));
    tabs->addTab(GridFields, QStringLiteral("Семантика"));
    ll->addWidget(tabs, 3);

    // Makes an action owned by the form with the full text as its tooltip. The icon text is set
    // only for a non-empty caption, and the icon only when one is passed. The action is registered
    // under its object name; a later action with the same name replaces the earlier entry in
    // mapActions_, because QHash::insert overwrites.
    auto action = [this](const QString& name, const QString& text, const QString& caption = QString(),
                         std::optional<TMapIcon> icon = std::nullopt) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setToolTip(text);
        if (!caption.isEmpty()) a->setIconText(caption);
        if (icon) a->setIcon(MapIcon(*icon));
        mapActions_.insert(name, a);
        return a;
    };
    // The list's commands: their pictures, and their texts as far as the narrow panel takes them (whole
    // words over two lines; the full texts are the hints).
    QAction* add = action(QStringLiteral("cmdMapAddTab"), QStringLiteral("Додати файл TAB"),
                          TwoLineCaption(QStringLiteral("Додати файл TAB")), TMapIcon::AddTable);
    connect(add, &QAction::triggered, this, &TFormNGOMain::AddMapTablesDialog);
    QAction* remove = action(QStringLiteral("cmdMapDelLayer"), QStringLiteral("Видалити шар зі списку"),
                             QStringLiteral("Видалити\nзі списку"), TMapIcon::RemoveLayer);
    connect(remove, &QAction::triggered, this, &TFormNGOMain::RemoveMapLayer);
    QAction* save = action(QStringLiteral("cmdMapSaveAutoLoad"),
                           QStringLiteral("Зберегти список шарів для автозавантаження"),
                           QStringLiteral("Зберегти для\nавтозавантаження"), TMapIcon::AutoLoad);
    connect(save, &QAction::triggered, this, &TFormNGOMain::SaveMapAutoLoadList);
    listBar->addActions({add, remove, save});

    auto* layerMenu = new QMenu(this);
    const std::pair<const char*, const char*> viewCommands[] = {
        {"cmdLayerFull", "Показати шар повністю"},
        {"cmdLayerOnly", "Показати саме цей шар"},
        {"cmdLayerNodes", "Показати/Приховати вузли об`єктів"}};
    // The pop-up commands have no caption or icon. Each handler captures its own object name and
    // picks the list operation by comparing it; the last branch catches every name that is not one
    // of the first two. All three run through MapViewCommand, so a failing view change is reported
    // instead of leaving the slot as an exception.
    for (auto [name, text] : viewCommands) {
        QAction* a = action(QString::fromUtf8(name), QString::fromUtf8(text));
        layerMenu->addAction(a);
        const QString n = a->objectName();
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
                // The request position is in viewport coordinates, so it is mapped to global from
                // the viewport rather than from the list widget itself.
                layerMenu->popup(ListMapLayers->viewport()->mapToGlobal(pos));
            });

    auto* right = new QWidget(page);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    auto* mapBar = new QToolBar(right);
    mapBar->setObjectName(QStringLiteral("ToolBarMap"));
    mapBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Picking a tool calls SetMapTool. Picking a scale factor calls SetStandardScale with the
    // canvas view and the canvas's screen width in centimetres.
    mapNavigation_ = CreateMapNavigationActions(
        this, [this](int tool) { SetMapTool(tool); },
        [this](int factor) { SetStandardScale(FMap->View(), factor, FMap->ScreenWidthCm()); });
    SetNavigationButtonLook(mapNavigation_);
    // A QActionGroup is exclusive by default, so checking one tool unchecks the others. The scale
    // entry and its sub-entries are registered in mapActions_ but stay outside the group.
    auto* tools = new QActionGroup(this);
    for (QAction* a : mapNavigation_.Tools()) {
        tools->addAction(a);
        mapActions_.insert(a->objectName(), a);
    }
    mapActions_.insert(mapNavigation_.Scale->objectName(), mapNavigation_.Scale);
    for (QAction* a : mapNavigation_.Scales)
        mapActions_.insert(a->objectName(), a);
    mapBar->addActions(mapNavigation_.Tools());
    mapBar->addAction(mapNavigation_.Scale);
    // widgetForAction finds a button only after addAction, hence this order. InstantPopup opens
    // the scale menu on a plain click. If the widget is not a QToolButton, the cast yields null
    // and nothing changes.
    if (auto* b = qobject_cast<QToolButton*>(mapBar->widgetForAction(mapNavigation_.Scale)))
        b->setPopupMode(QToolButton::InstantPopup);
    rl->addWidget(mapBar);
    LabelMapStatus = new QLabel(right);
    LabelMapStatus->setObjectName(QStringLiteral("LabelMapStatus"));
    rl->addWidget(LabelMapStatus);
    rl->addWidget(FMap, 1);

    auto* split = new QSplitter(Qt::Horizontal, page);
    split->addWidget(left);
    split->addWidget(right);
    // The sizes give the starting 330:620 split; stretch factor 1 on the right sends any extra
    // width to the map.
    split->setStretchFactor(1, 1);
    split->setSizes({330, 620});
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(split);

    // A move only updates mapMouse_, while the status label changes only on a press, so the label
    // shows the last clicked point and not the hovering one.
    connect(FMap, &TMapCanvas::OnMouseMove, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, double x, double y) {
                mapMouse_ = TMapPoint(RoundTo4(x), RoundTo4(y));
            });
    connect(FMap, &TMapCanvas::OnMouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, double x, double y) {
                // For example, a press at x=512345.12341, y=5401234.56789 stores (512345.1234,
                // 5401234.5679) and shows "Х: 5401234.5679  Y: 512345.1234".
                mapMouse_ = TMapPoint(RoundTo4(x), RoundTo4(y));
                // The geodetic X is the map's vertical axis.
                LabelMapStatus->setText(QStringLiteral(" Координата  Х: ") +
                                        FormatFloatPattern(QStringLiteral("0.0000"), mapMouse_.y) +
                                        QStringLiteral("  Y: ") +
                                        FormatFloatPattern(QStringLiteral("0.0000"), mapMouse_.x));
            });
    // A selection change, a visibility change in the list, and a layer removal (below) all rebuild
    // the two grids from the current single selection.
    connect(FMap, &TMapCanvas::OnSelectionChanged, this, &TFormNGOMain::MapSelectionChanged);
    connect(ListMapLayers, &TMapLayerList::LayerVisibilityChanged, this, &TFormNGOMain::MapSelectionChanged);
    // Any change to MapNgo's layer set refreshes both the list and the canvas, whichever code made
    // the change.
    connect(&MapNgo, &TMap::LayersChanged, this, &TFormNGOMain::RefreshMapLayers);
    SetMapTool(ToolSelect);
}

// The canvas tool is set first, then the matching button is checked. For a tool other than these
// four, value() returns nullptr and the buttons stay as they were.
void TFormNGOMain::SetMapTool(int tool) {
    FMap->Tools().SetCurrent(tool);
    const QHash<int, QAction*> buttons{{ToolSelect, mapNavigation_.Select},
                                       {ToolPan, mapNavigation_.Pan},
                                       {ToolZoomIn, mapNavigation_.ZoomIn},
                                       {ToolZoomOut, mapNavigation_.ZoomOut}};
    if (QAction* a = buttons.value(tool)) a->setChecked(true);
}

void TFormNGOMain::RefreshMapLayers() {
    ListMapLayers->Refresh();
    FMap->Refresh();
}

void TFormNGOMain::ZoomToPlot() {
    // Does nothing when MapNgo has no layer named kPlotLayer.
    if (TMapLayer* plot = MapNgo.FindLayer(kPlotLayer)) ZoomToLayer(FMap->View(), *plot);
}

void TFormNGOMain::MapSelectionChanged() {
    FillFeatureGrids(GridCords, GridFields, SingleSelectedFeature(MapNgo));
}

// TMapError is caught first so its own text is shown. Exceptions not derived from std::exception
// are not caught here.
void TFormNGOMain::MapViewCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const TMapError& e) {
        ShowError(QStringLiteral("Встановлення вигляду: ") + e.Text());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Встановлення вигляду: ") + QString::fromUtf8(e.what()));
    }
}

// A layer is matched by the file's complete base name, so "a.b.tab" from any folder maps to layer
// "a.b". A second file with that base name reuses the existing layer without being opened.
// LastErrorText is cleared first, so it stays empty on a reuse or a success. New tables take the
// SK-63 plane projection of the zone that Sk63ZoneOfMap reports for MapNgo.
TMapLayer* TFormNGOMain::OpenMapLayer(const QString& path, bool visible) {
    LastErrorText.clear();
    if (TMapLayer* same = MapNgo.FindLayer(QFileInfo(path).completeBaseName())) return same;
    QString error;
    TMapLayer* layer =
        OpenMapTable(MapNgo, path, visible, CurrentSk63PlaneProj(Sk63ZoneOfMap(MapNgo)), &error);
    if (!layer) LastErrorText = error;
    return layer;
}

void TFormNGOMain::OpenAutoLoadLayers() {
    // A file that is gone is passed over; one that cannot be read leaves its reason in LastErrorText.
    for (const QString& path : ReadAutoLoadFiles(GlobalVar().Settings.IniFile, IniKeys::kMapNgoAutoFiles))
        if (QFileInfo::exists(path)) OpenMapLayer(path, false);
}

// Stops at the first path that fails, after one message naming that file, so later paths are not
// tried. Reused layers count as opened. For three paths where the second fails, the result is 1.
// The list and canvas are refreshed even when nothing opened.
int TFormNGOMain::AddMapTables(const QStringList& paths) {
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

void TFormNGOMain::AddMapTablesDialog() {
    const QStringList files = ChooseMapTables(this, kDialogTagWizardMapTables);
    // An empty choice, such as a cancelled dialog, changes nothing. The count returned by
    // AddMapTables is not used here.
    if (!files.isEmpty()) AddMapTables(files);
}

void TFormNGOMain::RemoveMapLayer() {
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
    // After the removal the list and canvas are refreshed and the grids rebuilt, since the
    // selected object may have been on the removed layer.
    MapNgo.RemoveLayer(layer);
    RefreshMapLayers();
    MapSelectionChanged();
}

// Walks the list in its shown order and skips the plot layer by a case-insensitive name match. It
// keeps the file name of each listed layer that MapNgo still has and that has a non-empty
// FileName. A false result from SaveAutoLoadFiles is reported as having no files to save.
bool TFormNGOMain::SaveMapAutoLoadList() {
    QStringList files;
    for (int i = 0; i < ListMapLayers->count(); ++i) {
        const QString name = ListMapLayers->item(i)->text();
        if (name.compare(kPlotLayer, Qt::CaseInsensitive) == 0) continue;
        if (TMapLayer* l = MapNgo.FindLayer(name); l && !l->FileName.isEmpty()) files << l->FileName;
    }
    if (!SaveAutoLoadFiles(GlobalVar().Settings.IniFile, IniKeys::kMapNgoAutoFiles, files)) {
        ShowInfo(QStringLiteral("Відсутні файли для збереження."));
        return false;
    }
    return true;
}
