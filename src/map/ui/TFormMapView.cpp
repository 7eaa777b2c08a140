/*
 * Shows the map canvas beside a layer list, coordinate and attribute grids, a toolbar and a status
 * line, and routes the canvas's mouse, key and tool signals into drawing, ruler, node-edit and
 * selection handling. Geometry edits go through RecordMapEdit or PushCheckedEdit onto a bounded
 * QUndoStack. The undo and redo entries pass through MayStep, so a checked command can refuse to
 * step. ForgetMapEdits empties the stack whenever the map's objects are rebuilt or no longer match
 * it, and editsForgotten_ together with the stack's clean state answers HasEditsSinceSaved. A
 * selection is read into the grids under fillingGrid_, and one made by SelectMapObject is kept by
 * syncing_ from being sent back through NavigatorLink.
 */
#include "map/ui/TFormMapView.h"

#include "common/ui/EventGuard.h"
#include "common/ui/LastError.h"

#include "common/GlobalVar.h"
#include "common/Ini.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/ProgramFiles.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "map/MapLabelLayers.h"
#include "map/MapLayers.h"
#include "map/MapTables.h"
#include "map/MapTools.h"
#include "map/MapUndo.h"
#include "map/ProjectionCatalogue.h"
#include "map/ViewTransform.h"
#include "map/ui/MapFeatureGrids.h"
#include "map/ui/MapImageryCommands.h"
#include "map/ui/MapLayerDialogs.h"
#include "map/ui/MapTableCommands.h"
#include "map/ui/TFormMapViewShared.h"
#include "map/ui/TMapCanvas.h"
#include "map/ui/TMapLayerList.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace mapview;

namespace {

const QString kErrorOutOfBounds =
    QStringLiteral("Координата не вписується в діапазон допустимих координат вказаної точності.");

// Surrounding blanks are cut and a comma is taken as the decimal separator, so " 5412,37 " is
// parsed as "5412.37". The return value is ParseNumber's success flag, and *v is written either
// way, so callers must check the result before using the value.
bool ParseCoord(QString text, double* v) {
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *v = ParseNumber(text, &ok);
    return ok;
}

} // namespace

TFormMapView::TFormMapView(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TFormMapView"));
    setWindowTitle(QStringLiteral("Перегляд меж"));
    resize(1100, 750);
    iniFile_ = GlobalVar().Settings.IniFile;

    // The canvas comes first: the layer list, the tools and every connection below are built on
    // it.
    Map1 = new TMapCanvas(this);
    // The filter lets eventFilter see the canvas's resizes, so a map showing the whole plot can be
    // fitted again to the new size.
    Map1->installEventFilter(this);
    // The layer list exists before the actions that work on its entries.
    ListMapLayers = new TMapLayerList(*Map1, this);
    TMap& map = Map1->Map();
    // The drawing tools put points down one click at a time; the ruler and the image shift draw a line.
    TMapToolController& tools = Map1->Tools();
    // Each click of the three drawing tools goes to ToolUsed and becomes one drawn point. The
    // point tool then finishes at once in AddDrawingPoint.
    for (int tool : {ToolDrawPoint, ToolDrawPolyline, ToolDrawRegion})
        connect(tools.AddPointTool(tool), &TPointTool::Clicked, this, &TFormMapView::ToolUsed);
    // Each ruler step passes the whole polyline so far, and RulerStepped recomputes the total from
    // it.
    connect(tools.AddPolylineTool(kToolRuler), &TPolylineTool::Stepped, this, &TFormMapView::RulerStepped);
    tools.AddPolylineTool(kToolShiftImage);

    // The setting is read on every call, not once. Only 2, 3 or 4 are kept; any other text,
    // including a non-number (toInt gives 0), yields 4. For example, "3" gives 3 and "7" gives 4.
    PrecisionClass = [] {
        const QString digit = IniReadString(GlobalVar().Settings.IniFile, QStringLiteral("INTERFACE"),
                                            IniKeys::kCoordTo, QStringLiteral("4"));
        const int c = digit.toInt();
        return c >= 2 && c <= 4 ? c : 4;
    };

    undo_ = new QUndoStack(this);
    // A block command keeps the whole exchange file as it was before and after it: the history is bounded.
    undo_->setUndoLimit(100);
    // The aliases are shared with every TMapEditCommand pushed below, and they are cleared each
    // time the stack is cleared so that no stale entry outlives its commands.
    aliases_ = std::make_shared<TFeatureKeyAliases>();
    // The order matters: BuildToolBar and BuildPanels look actions up by name in actions_, and
    // BuildPanels creates mapMenu_, which the undo and redo entries are added to just below.
    BuildActions();
    BuildToolBar();
    BuildPanels();
    // The entries name the edit they undo or redo; the keys work anywhere in the window.
    QAction* undo = undo_->createUndoAction(this, QStringLiteral("Скасувати"));
    undo->setObjectName(QStringLiteral("cmdUndo"));
    undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    QAction* redo = undo_->createRedoAction(this, QStringLiteral("Повторити"));
    redo->setObjectName(QStringLiteral("cmdRedo"));
    redo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    // The entries ask the command first: one that changes a file may be refused.
    disconnect(undo, &QAction::triggered, undo_, &QUndoStack::undo);
    disconnect(redo, &QAction::triggered, undo_, &QUndoStack::redo);
    connect(undo, &QAction::triggered, this, [this] { UndoMapEdit(); });
    connect(redo, &QAction::triggered, this, [this] { RedoMapEdit(); });
    mapMenu_->addSeparator();
    for (QAction* a : {undo, redo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        mapMenu_->addAction(a);
        // Registering the entries by name lets the rest of the window find them, just as it finds
        // the actions built in BuildActions.
        actions_.insert(a->objectName(), a);
    }

    connect(Map1, &TMapCanvas::OnSelectionChanged, this, &TFormMapView::SelectionChanged);
    connect(Map1, &TMapCanvas::OnMouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, double x, double y) { MouseDown(b, x, y); });
    connect(Map1, &TMapCanvas::OnMouseMove, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, double x, double y) { MouseMove(x, y); });
    connect(Map1, &TMapCanvas::OnKeyDown, this, [this](int key, Qt::KeyboardModifiers) { KeyDown(key); });
    connect(Map1, &TMapCanvas::OnDblClick, this, [this](double, double) {
        // Only lines and regions finish on a double click. A point has already finished on its
        // single click, and a double click outside drawing does nothing.
        if (drawing_ && (currentTool_ == ToolDrawPolyline || currentTool_ == ToolDrawRegion)) FinishDrawing();
    });
    connect(&tools.NodeEdit(), &TNodeEditTool::NodeDragged, this, &TFormMapView::NodeDragged);
    connect(&tools.NodeEdit(), &TNodeEditTool::NodeAddRequested, this, &TFormMapView::NodeAddRequested);
    connect(&map, &TMap::LayersChanged, this, &TFormMapView::RefreshLayerList);
    Map1->SetOverlayPainter([this](QPainter& p) { PaintOverlay(p); });

    // The timer is single-shot, so a restart within 100 ms postpones the drill rather than queuing
    // it again. Quick repeated Tab presses therefore trigger it once.
    TimerSelectLayer = new QTimer(this);
    TimerSelectLayer->setObjectName(QStringLiteral("TimerSelectLayer"));
    TimerSelectLayer->setSingleShot(true);
    TimerSelectLayer->setInterval(100);
    connect(TimerSelectLayer, &QTimer::timeout, this, [this] {
        GuardEvent(QString(), [this] { actions_.value(QStringLiteral("POPUP_SELECTDRILL"))->trigger(); });
    });

    LoadProjectionNames();
    recent_.Load(iniFile_);
    RebuildRecentMenu();
    // Choosing the select tool here also checks its toolbar button and leaves no drawing in
    // progress.
    SetTool(ToolSelect);
}

TFormMapView::~TFormMapView() = default;

// The recorder snapshots the named layers, runs the edit synchronously and compares the result. No
// difference means nothing is pushed, and an exception from the edit skips the push entirely.
// QUndoStack::push runs the command's redo at once.
void TFormMapView::RecordMapEdit(const QString& text, const QStringList& layers,
                                 const std::function<void()>& edit) {
    TMapEditRecorder recorder(Map(), layers);
    edit();
    std::vector<TFeatureChange> changes = recorder.Changes(Map());
    if (changes.empty()) return;
    // The callback clears the picked node and refreshes labels, grids and canvas. When it reports
    // false, the history is dropped with a logged reason one event-loop turn later.
    undo_->push(new TMapEditCommand(Map(), text, std::move(changes), aliases_, [this](bool ok) {
        Map1->Tools().ClearSelectedNode();
        AfterGeometryEdit();
        if (!ok)
            // Not from inside the stack's own undo: the stack is emptied once it is done.
            QTimer::singleShot(0, this, [this] {
                ForgetMapEdits(
                    QStringLiteral("Карта не відповідає збереженим змінам: скасування змін на карті "
                                   "більше недоступне."));
            });
    }));
}

// A null command is ignored. Ownership passes to the stack on push.
void TFormMapView::PushCheckedEdit(std::unique_ptr<TCheckedMapCommand> command) {
    if (!command) return;
    // A command that fails shows why, and the stack is then emptied one turn later.
    // editsForgotten_ is set only when the stack was not at its clean point, so HasEditsSinceSaved
    // stays true for unsaved work.
    command->Failed = [this](const QString& why) {
        ShowWarning(why);
        // The stack has moved past the command that did nothing: it is emptied once its own call is done.
        QTimer::singleShot(0, this, [this] {
            if (!undo_->isClean()) editsForgotten_ = true;
            undo_->clear();
            aliases_->Clear();
        });
    };
    // This is the same follow-up as RecordMapEdit's callback: no picked node, then labels, grids
    // and canvas refreshed.
    command->Done = [this] {
        Map1->Tools().ClearSelectedNode();
        AfterGeometryEdit();
    };
    undo_->push(command.release());
}

namespace {

// Whether the step over `command` may be taken now: a checked command that refuses says why, and the
// history is forgotten when the refusal stands for good.
bool MayStep(TFormMapView& view, const QUndoCommand* command, bool undo) {
    // Commands that are not checked always step. A checked one steps only when Refusal returns
    // empty text.
    const auto* checked = dynamic_cast<const TCheckedMapCommand*>(command);
    if (!checked) return true;
    bool forget = false;
    const QString why = checked->Refusal(undo, &forget);
    if (why.isEmpty()) return true;
    ShowWarning(why);
    // ForgetMapEdits with no reason is skipped while keepEdits_ is above zero, so in that state a
    // refusal leaves the history in place.
    if (forget) view.ForgetMapEdits();
    return false;
}

} // namespace

// Both changes since the save point and changes that were dropped from the history count. For
// example: save, edit, undo returns the stack to clean, and the result is false.
bool TFormMapView::HasEditsSinceSaved() const {
    return editsForgotten_ || !undo_->isClean();
}

void TFormMapView::MarkEditsSaved() {
    // Saving resets both parts: the stack's clean index and the flag for dropped edits.
    undo_->setClean();
    editsForgotten_ = false;
}

void TFormMapView::UndoMapEdit() {
    // canUndo guarantees index() ≥ 1, and the command just below the index is the one undo
    // reverts.
    if (undo_->canUndo() && MayStep(*this, undo_->command(undo_->index() - 1), true)) undo_->undo();
}

void TFormMapView::RedoMapEdit() {
    // canRedo guarantees index() < count(), and the command at the index is the one redo
    // reapplies.
    if (undo_->canRedo() && MayStep(*this, undo_->command(undo_->index()), false)) undo_->redo();
}

// Drops the whole undo history. An empty reason is ignored while keepEdits_ is above zero, whereas
// a non-empty reason always clears and is logged through LogLine when one is set. An already empty
// stack changes nothing and logs nothing.
void TFormMapView::ForgetMapEdits(const QString& reason) {
    if (keepEdits_ > 0 && reason.isEmpty()) return;
    if (undo_->count() == 0) return;
    // Clearing a stack that sits at its save point leaves editsForgotten_ alone, so dropping saved
    // history does not count as an unsaved change.
    if (!undo_->isClean()) editsForgotten_ = true;
    undo_->clear();
    aliases_->Clear();
    if (!reason.isEmpty() && LogLine) LogLine(reason);
}

void TFormMapView::LoadProjectionNames() {
    QString error;
    // The catalogue is read once, from the directory that holds the program's MAPINFOW.PRJ file.
    const QString dir = QFileInfo(ProgramFile(QStringLiteral("MAPINFOW.PRJ"))).absolutePath();
    auto catalogue =
        std::make_shared<std::optional<TProjectionCatalogue>>(LoadProjectionCatalogue(dir, &error));
    // A missing catalogue costs only the names; it is said when a name is first asked for.
    auto missingSaid = std::make_shared<bool>(false);
    // The describer lambda holds shared copies of the catalogue and of the said-flag, so both live
    // as long as the describer does and the missing-file message appears only once per load.
    SetCoordSysDescriber([catalogue, missingSaid](const TMapLayer& layer) {
        if (!*catalogue) {
            if (!*missingSaid) {
                *missingSaid = true;
                ShowError(QStringLiteral("Завантаження MAPINFOW.PRJ"),
                          QStringLiteral("Файл MAPINFOW.PRJ не знайдено."));
            }
            return QStringLiteral("Невідома проекція");
        }
        const QString params =
            layer.TableCoordSys.isEmpty() ? ParamTextFromCoordSys(layer.CoordSys) : layer.TableCoordSys;
        QString failure;
        const QString name = DescribeCoordSys(**catalogue, params, &failure);
        if (!failure.isEmpty()) ShowError(kCaptionError, failure);
        return name;
    });
}

TMap& TFormMapView::Map() {
    return Map1->Map();
}

TMapView& TFormMapView::View() {
    return Map1->View();
}

// ---- building the window

QAction* TFormMapView::MakeAction(const QString& name, const QString& text, bool checkable) {
    // The object name doubles as the key in actions_. Inserting the same name again replaces the
    // earlier entry, so each name must stay unique.
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    a->setToolTip(text);
    a->setStatusTip(text);
    a->setCheckable(checkable);
    actions_.insert(name, a);
    return a;
}

void TFormMapView::BuildActions() {
    toolGroup_ = new QActionGroup(this);
    // ExclusiveOptional keeps at most one tool checked while still allowing none, which SetTool
    // relies on for tools that have no button.
    toolGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    auto tool = [this](const QString& name, const QString& text, int number) {
        QAction* a = MakeAction(name, text, true);
        toolGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, number] { SetTool(number); });
        return a;
    };
    // Choosing a navigation tool goes to SetTool, and choosing a standard scale goes to
    // SetStandardScale, the same as the tools built here.
    navigation_ = CreateMapNavigationActions(
        this, [this](int number) { SetTool(number); }, [this](int factor) { SetStandardScale(factor); });
    for (QAction* a : navigation_.Tools()) {
        actions_.insert(a->objectName(), a);
        toolGroup_->addAction(a);
    }
    actions_.insert(navigation_.Scale->objectName(), navigation_.Scale);
    for (QAction* a : navigation_.Scales)
        actions_.insert(a->objectName(), a);
    // Each of these tools checks its button through the group and switches the canvas tool by
    // number.
    tool(QStringLiteral("cmdRuler"), QStringLiteral("Лінійка"), kToolRuler);
    tool(QStringLiteral("cmdBuildPoint"), QStringLiteral("Намалювати точку (F3 - прив'язка до вузла)"),
         ToolDrawPoint);
    tool(QStringLiteral("cmdBuildLine"),
         QStringLiteral("Намалювати лінію (F3 - прив'язка до вузла, Enter - завершення)"), ToolDrawPolyline);
    tool(QStringLiteral("cmdBuildRegion"),
         QStringLiteral("Намалювати багатокутник (F3 - прив'язка до вузла, Enter - завершення)"),
         ToolDrawRegion);

    connect(MakeAction(QStringLiteral("cmdRebuild"), QStringLiteral("Поновити надписи згідно масштабу")),
            &QAction::triggered, this, [this] { BuildLabelLayers(true); });

    openMenu_ = new QMenu(this);
    // The button opens the table dialog when clicked, and its menu holds cmdOpenTab plus the
    // recent tables that RebuildRecentMenu adds.
    QAction* openMenu = MakeAction(QStringLiteral("cmdOpenMenu"), QStringLiteral("Відкрити додаткову карту"));
    openMenu->setMenu(openMenu_);
    connect(openMenu, &QAction::triggered, this, &TFormMapView::OpenTableDialog);
    connect(MakeAction(QStringLiteral("cmdOpenTab"), QStringLiteral("Відкрити додаткову карту")),
            &QAction::triggered, this, &TFormMapView::OpenTableDialog);

    auto* googleMenu = new QMenu(this);
    QAction* google =
        MakeAction(QStringLiteral("cmdGoogleOpen"), QStringLiteral("Відкрити карту Google (в межах вікна)"));
    google->setMenu(googleMenu);
    auto* sk63Params = new QAction(QStringLiteral("Параметри СК-WGS84"), this);
    // The action is bound by its caption. Its work comes from a handler registered under that same
    // name.
    commands_.Bind(sk63Params, QStringLiteral("Параметри СК-WGS84"));
    imagery_ = new TMapImageryCommands(this);
    imagery_->FillMenu(googleMenu, sk63Params);

    QAction* editNodes =
        MakeAction(QStringLiteral("cmdEditNodes"), QStringLiteral("Режим редагування вузлів"), true);
    // The toggle itself switches node editing on or off.
    connect(editNodes, &QAction::toggled, this, &TFormMapView::SetNodeEditing);
    QAction* addNode =
        MakeAction(QStringLiteral("cmdAddNode"),
                   QStringLiteral("Режим додавання вузлів (для кожного об`єкту окремо)"), true);
    // While node editing is on, changing the add mode calls SetNodeEditing(true) again. While it
    // is off, only the check state changes.
    connect(addNode, &QAction::toggled, this, [this] {
        if (nodeEditing_) SetNodeEditing(true);
    });
    connect(MakeAction(QStringLiteral("cmdDelNode"),
                       QStringLiteral("Видалити вузол (по всіх хто має таку координату)")),
            &QAction::triggered, this, &TFormMapView::DeleteSelectedNode);

    // These commands do nothing here: their work is supplied through SetCommandHandler under the
    // same names.
    for (auto [name, text] :
         {std::pair{"cmdObjNew", "Додати блок в XML (та на карту)"},
          std::pair{"cmdObjDel", "Видалити блок з об'єктом в XML та на карті"},
          std::pair{"cmdObjCopyTo", "Копіювати виділений об'єкт у інший (замінити виділеним)"},
          std::pair{"cmdObjGeo", "Геометрія об`єкту"}, std::pair{"cmdLayerInfo", "Налаштування шару"}}) {
        const QString n = QString::fromUtf8(name);
        commands_.Bind(MakeAction(n, QString::fromUtf8(text)), n);
    }
    actions_.value(QStringLiteral("cmdObjGeo"))->setShortcut(Qt::Key_F7);

    auto* coordMenu = new QMenu(this);
    QAction* getCoord =
        MakeAction(QStringLiteral("cmdGetCoord"), QStringLiteral("Побудувати межу ( як тимчасовий об'єкт)"));
    getCoord->setMenu(coordMenu);
    // The menu entries are bound by their captions, so a handler must be registered under the
    // exact text.
    for (const char* s :
         {"Побудувати по координатам", "Імпорт з текстового файлу", "Імпорт з JSON", "Імпорт діл. з IN4"}) {
        const QString n = QString::fromUtf8(s);
        commands_.Bind(coordMenu->addAction(n), n);
    }

    // F3 is a window shortcut and works while a drawing is in progress, whatever has focus.
    QAction* snap = MakeAction(QStringLiteral("ACT_SNAP_TO_NODE"), QStringLiteral("F3"));
    snap->setShortcut(Qt::Key_F3);
    snap->setShortcutContext(Qt::WindowShortcut);
    addAction(snap);
    connect(snap, &QAction::triggered, this, &TFormMapView::SnapToNode);
    // The map menu names what Tab does; the key itself is read by the map (KeyDown).
    QAction* drill = MakeAction(QStringLiteral("POPUP_SELECTDRILL"),
                                QStringLiteral("Вибрати з об'єктів під курсором\tTab"));
    drill->setToolTip(QStringLiteral("Вибрати з об'єктів під курсором"));
    drill->setStatusTip(drill->toolTip());
    commands_.Bind(drill, QStringLiteral("POPUP_SELECTDRILL"));
    // Adding the action to the window makes F7 work without its menu being open.
    addAction(actions_.value(QStringLiteral("cmdObjGeo")));

    connect(MakeAction(QStringLiteral("cmdLayerFull"), QStringLiteral("Показати шар повністю")),
            &QAction::triggered, this, [this] { ListMapLayers->ZoomToCurrent(); });
    connect(MakeAction(QStringLiteral("cmdLayerOnly"), QStringLiteral("Показати саме цей шар")),
            &QAction::triggered, ListMapLayers, &TMapLayerList::ShowOnlyCurrent);
    connect(MakeAction(QStringLiteral("cmdLayerNodes"), QStringLiteral("Показати/Приховати вузли об`єктів")),
            &QAction::triggered, ListMapLayers, &TMapLayerList::ToggleNodesOfCurrent);
    connect(MakeAction(QStringLiteral("cmdLayerClose"), QStringLiteral("Видалити шар")), &QAction::triggered,
            this, &TFormMapView::LayerClose);
    connect(MakeAction(QStringLiteral("cmdLayerClear"), QStringLiteral("Очистити шар")), &QAction::triggered,
            this, &TFormMapView::LayerClear);
    connect(MakeAction(QStringLiteral("cmdLayerSave"), QStringLiteral("Зберегти шар як таблицю")),
            &QAction::triggered, this, &TFormMapView::SaveLayerTable);
}

void TFormMapView::BuildToolBar() {
    ToolBarCMD = addToolBar(QStringLiteral("ToolBarCMD"));
    ToolBarCMD->setObjectName(QStringLiteral("ToolBarCMD"));
    ToolBarCMD->setMovable(false);
    ToolBarCMD->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Every name passed in must be in actions_. For an action with a menu, cmdOpenMenu gets
    // MenuButtonPopup, so a click opens the dialog and the arrow opens the menu. The others get
    // InstantPopup, where a click only shows the menu.
    auto add = [this](const char* name) {
        QAction* a = actions_.value(QString::fromUtf8(name));
        ToolBarCMD->addAction(a);
        if (a->menu())
            if (auto* b = qobject_cast<QToolButton*>(ToolBarCMD->widgetForAction(a)))
                b->setPopupMode(a->objectName() == QLatin1String("cmdOpenMenu") ? QToolButton::MenuButtonPopup
                                                                                : QToolButton::InstantPopup);
    };
    for (const char* n : {"CmdSelect", "CmdRecenter", "CmdZoomin", "cmdZoomout", "cmdZoomMenu", "cmdRuler",
                          "cmdRebuild", "cmdOpenMenu", "cmdGoogleOpen"})
        add(n);
    ToolBarCMD->addSeparator();
    ToolBarCMD->addWidget(new QLabel(QStringLiteral("  Вузли: ")));
    for (const char* n : {"cmdEditNodes", "cmdAddNode", "cmdDelNode"})
        add(n);
    ToolBarCMD->addSeparator();
    ToolBarCMD->addWidget(new QLabel(QStringLiteral("  Блок: ")));
    for (const char* n : {"cmdObjNew", "cmdObjDel", "cmdObjCopyTo"})
        add(n);
    ToolBarCMD->addSeparator();
    ToolBarCMD->addWidget(new QLabel(QStringLiteral("  Межа: ")));
    for (const char* n : {"cmdGetCoord", "cmdBuildPoint", "cmdBuildLine", "cmdBuildRegion"})
        add(n);
    // The tools show their pictures, with the whole captions as hints: the toolbar has no room for the
    // captions beside its twenty commands (the wizard's map page, with the tools alone, shows them).
    SetNavigationButtonLook(navigation_);
    QList<QAction*> tools = navigation_.Tools();
    tools << navigation_.Scale;
    for (QAction* a : tools)
        if (auto* b = qobject_cast<QToolButton*>(ToolBarCMD->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Short captions on the other buttons; the full texts are their hints.
    const QHash<QString, QString> shortText{{QStringLiteral("cmdRuler"), QStringLiteral("Лінійка")},
                                            {QStringLiteral("cmdRebuild"), QStringLiteral("Надписи")},
                                            {QStringLiteral("cmdOpenMenu"), QStringLiteral("Карта")},
                                            {QStringLiteral("cmdGoogleOpen"), QStringLiteral("Знімок")},
                                            {QStringLiteral("cmdEditNodes"), QStringLiteral("Ред.")},
                                            {QStringLiteral("cmdAddNode"), QStringLiteral("Дод.")},
                                            {QStringLiteral("cmdDelNode"), QStringLiteral("Вид.")},
                                            {QStringLiteral("cmdObjNew"), QStringLiteral("Дод.")},
                                            {QStringLiteral("cmdObjDel"), QStringLiteral("Вид.")},
                                            {QStringLiteral("cmdObjCopyTo"), QStringLiteral("Копія")},
                                            {QStringLiteral("cmdGetCoord"), QStringLiteral("Коорд.")},
                                            {QStringLiteral("cmdBuildPoint"), QStringLiteral("Точка")},
                                            {QStringLiteral("cmdBuildLine"), QStringLiteral("Лінія")},
                                            {QStringLiteral("cmdBuildRegion"), QStringLiteral("Полігон")}};
    // A button shows its action's icon text and keeps it when the action changes (pressed or not).
    for (auto it = shortText.begin(); it != shortText.end(); ++it)
        if (QAction* a = actions_.value(it.key())) {
            // The full text is read before the icon text changes, and it becomes the button's
            // hint.
            const QString hint = a->text();
            a->setIconText(it.value());
            a->setToolTip(hint);
        }
}

void TFormMapView::BuildPanels() {
    // The left panel holds the layer list above the tabbed grids, which share its height in the
    // ratio 2 to 3.
    PanelTable = new QFrame(this);
    PanelTable->setObjectName(QStringLiteral("PanelTable"));
    auto* left = new QVBoxLayout(PanelTable);
    left->setContentsMargins(2, 2, 2, 2);
    auto* layersCaption = new QLabel(QStringLiteral(" Шари:"), PanelTable);
    left->addWidget(layersCaption);
    left->addWidget(ListMapLayers, 2);
    // Showing or hiding a layer in the list goes to LayerShown.
    connect(ListMapLayers, &TMapLayerList::LayerVisibilityChanged, this, &TFormMapView::LayerShown);
    layerMenu_ = new QMenu(this);
    for (const char* n : {"cmdLayerFull", "cmdLayerOnly", "cmdLayerNodes", "cmdLayerClose", "cmdLayerClear",
                          "cmdLayerSave", "cmdLayerInfo"})
        layerMenu_->addAction(actions_.value(QString::fromUtf8(n)));
    connect(ListMapLayers, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { layerMenu_->popup(ListMapLayers->viewport()->mapToGlobal(pos)); });

    PageControl = new QTabWidget(PanelTable);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    GridCords = CreateGridCords(PageControl, true);
    // Grid edits go to GridCordsChanged. Changes made while FillGrids runs are ignored there
    // through fillingGrid_.
    connect(GridCords, &QTableWidget::cellChanged, this, &TFormMapView::GridCordsChanged);
    GridFields = CreateGridFields(PageControl);
    PageControl->addTab(GridCords, QStringLiteral("Координати"));
    PageControl->addTab(GridFields, QStringLiteral("Семантика"));
    left->addWidget(PageControl, 3);

    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    LabelMapStatus = new QLabel(right);
    LabelMapStatus->setObjectName(QStringLiteral("LabelMapStatus"));
    rl->addWidget(LabelMapStatus);
    // The panel stays hidden until AddDrawingPoint rejects a point. Its close button only hides it
    // again.
    ErrorPanel = new QFrame(right);
    ErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
    ErrorPanel->setStyleSheet(
        QStringLiteral("#ErrorPanel { background: #ffe0e0; border: 1px solid #c00000; }"));
    auto* el = new QHBoxLayout(ErrorPanel);
    ErrorPanelMsg = new QLabel(
        QStringLiteral("Координата не вписується в діапазон допустимих координат вказаної точності"),
        ErrorPanel);
    ErrorPanelMsg->setObjectName(QStringLiteral("ErrorPanelMsg"));
    ErrorPanelMsg->setWordWrap(true);
    BErrorPanelClose = new QPushButton(QStringLiteral("Закрити вікно"), ErrorPanel);
    BErrorPanelClose->setObjectName(QStringLiteral("BErrorPanelClose"));
    connect(BErrorPanelClose, &QPushButton::clicked, ErrorPanel, &QWidget::hide);
    el->addWidget(ErrorPanelMsg, 1);
    el->addWidget(BErrorPanelClose);
    ErrorPanel->hide();
    rl->addWidget(ErrorPanel);
    rl->addWidget(Map1, 1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(PanelTable);
    split->addWidget(right);
    // The splitter gives all extra width to the map side and starts at 350 to 750.
    split->setStretchFactor(1, 1);
    split->setSizes({350, 750});
    setCentralWidget(split);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    mapMenu_ = new QMenu(this);
    mapMenu_->addAction(actions_.value(QStringLiteral("cmdObjGeo")));
    mapMenu_->addAction(actions_.value(QStringLiteral("POPUP_SELECTDRILL")));
    // A right click on the canvas opens mapMenu_, which ends with the undo and redo entries added
    // in the constructor.
    Map1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Map1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { mapMenu_->popup(Map1->mapToGlobal(pos)); });
}

// ---- operations

bool TFormMapView::IsMapVisible() const {
    return isVisible();
}

void TFormMapView::ShowMap() {
    show();
    raise();
    activateWindow();
}

void TFormMapView::CloseMap() {
    close();
}

TMapLayer* TFormMapView::FindLayer(const QString& name) const {
    return Map1->Map().FindLayer(name);
}

// The history is dropped before the layout runs; it is skipped only while keepEdits_ is above
// zero. After the layout, node editing and drawing stop, the grids and selection are emptied, and
// the numbering and distance layers are made editable. A TMapError records its text in
// LastErrorText and is rethrown.
bool TFormMapView::LayOutMap(const std::function<bool(TMap&)>& layOut) {
    try {
        // The objects are built again: the edits of the objects that were are gone.
        ForgetMapEdits();
        const bool ok = layOut(Map());
        // The layers node editing was switched on for are gone, and so is the picked node.
        if (nodeEditing_) SetNodeEditing(false);
        SetTool(ToolSelect);
        LabelMapStatus->clear();
        GridCords->setRowCount(0);
        GridFields->setRowCount(0);
        selected_ = {};
        selectedOrdinal_ = -1;
        if (TMapLayer* l = FindLayer(Map().Roles.Numbering)) l->Editable = true;
        if (TMapLayer* l = FindLayer(Map().Roles.Distances)) l->Editable = true;
        RefreshLayerList();
        Map1->Refresh();
        return ok;
    } catch (const TMapError& e) {
        LastErrorText = e.Text();
        throw;
    }
}

// Each clearable layer is emptied on its own, so a failure is shown for that layer and the loop
// goes on with the rest. Undo history is dropped first.
void TFormMapView::ClearStandardLayers() {
    ForgetMapEdits();
    for (const QString& name : Map().Roles.Clearable) {
        try {
            if (TMapLayer* l = FindLayer(name)) l->DeleteAllFeatures();
        } catch (const TMapError& e) {
            ShowError(CommandFailureText(
                QStringLiteral("Операція: Очищення шару \"") + name + QStringLiteral("\""), e.Text()));
        }
    }
    Map1->Refresh();
}

void TFormMapView::RefreshMap() {
    RefreshLayerList();
    Map1->Refresh();
}

void TFormMapView::SelectMapObject(const QString& layerName, int number, int district) {
    TMapLayer* layer = FindLayer(layerName);
    if (!layer) return;
    // Only the nested layer is searched within a district; on any other layer the parent is empty.
    const QString parent = layerName == Map().Roles.Nested ? QString::number(district) : QString();
    const TFeatureKey key = FindMapObject(*layer, number, parent);
    if (key == kNoFeature) return;
    // While syncing_ is set, SelectionChanged still reads the selection into the grids but does
    // not report it through NavigatorLink.
    syncing_ = true;
    {
        TSelectionUpdate batch(Map());
        Map().ClearSelection();
        layer->SelectionReplace({key});
    }
    syncing_ = false;
    // Bring the object into view when it lies outside.
    const TMapRect b = layer->Feature(key).Bounds();
    if (!TViewTransform::FromView(View()).VisibleRect().Contains(b))
        ZoomToRect(View(), b.Inflated(b.Width() * 0.2 + 1));
}

void TFormMapView::SetCommandHandler(const QString& name, std::function<void()> handler) {
    commands_.SetHandler(name, std::move(handler));
}

// ---- tools

void TFormMapView::SetTool(int tool) {
    // A drawing in progress is cancelled, its points and marker removed, before the tool changes.
    // The ruler distance starts again at zero.
    if (drawing_) CancelDrawing();
    currentTool_ = tool;
    Map1->Tools().SetCurrent(tool);
    rulerDistance_ = 0;
    const QHash<int, QString> buttons{{ToolSelect, QStringLiteral("CmdSelect")},
                                      {ToolPan, QStringLiteral("CmdRecenter")},
                                      {ToolZoomIn, QStringLiteral("CmdZoomin")},
                                      {ToolZoomOut, QStringLiteral("cmdZoomout")},
                                      {kToolRuler, QStringLiteral("cmdRuler")},
                                      {ToolDrawPoint, QStringLiteral("cmdBuildPoint")},
                                      {ToolDrawPolyline, QStringLiteral("cmdBuildLine")},
                                      {ToolDrawRegion, QStringLiteral("cmdBuildRegion")}};
    // A tool with no button maps to an empty name and finds no action, so nothing is checked; the
    // exclusive-optional group allows that.
    if (QAction* a = actions_.value(buttons.value(tool))) a->setChecked(true);
    // Drawing tools need the temporary layer editable, because FinishDrawing adds the new object
    // there.
    if (IsDrawingTool(tool)) {
        if (TMapLayer* l = FindLayer(Map().Roles.Temporary)) l->Editable = true;
    }
}

void TFormMapView::SetStandardScale(int factor) {
    ::SetStandardScale(View(), factor, Map1->ScreenWidthCm());
}

void TFormMapView::ZoomToLayer(const QString& name) {
    TMapLayer* l = FindLayer(name);
    if (!l) return;
    ::ZoomToLayer(View(), *l);
    // The fitted zoom and centre are remembered only when the plot layer has objects.
    // ShowsWholePlot compares the view against them.
    if (name == Map().Roles.Plot && l->FeatureCount() > 0)
        plotFit_ = {true, View().Zoom(), View().CenterX(), View().CenterY()};
}

// The comparison is exact, so any pan or zoom away from the fit ends the refitting on resize.
bool TFormMapView::ShowsWholePlot() const {
    const TMapView& view = static_cast<const TMapCanvas*>(Map1)->View();
    return plotFit_.Valid && view.Zoom() == plotFit_.Zoom && view.CenterX() == plotFit_.X &&
           view.CenterY() == plotFit_.Y;
}

bool TFormMapView::eventFilter(QObject* watched, QEvent* event) {
    // Only while the whole plot is shown is a canvas resize refitted; otherwise the view keeps its
    // scale.
    if (watched == Map1 && event->type() == QEvent::Resize && ShowsWholePlot()) {
        // The new size first, then the fit into it; the canvas sets the same size again.
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        View().SetScreenSize(std::max(1, size.width()), std::max(1, size.height()));
        ZoomToLayer(Map().Roles.Plot);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMapView::MouseDown(Qt::MouseButton button, double x, double y) {
    // The position is rounded with RoundTo4 and kept for the overlay's rubber band; only the left
    // button writes it to the status line.
    lastMouse_ = TMapPoint(RoundTo4(x), RoundTo4(y));
    // Geodesy writes X for the northing (the map's y) and Y for the easting (the map's x); the status bar
    // says which is which, as the coordinate catalogue of the documents does.
    if (button == Qt::LeftButton)
        StatusBar1->showMessage(QStringLiteral(" Координата  Х (північ): ") +
                                FormatDecimals(lastMouse_.y, 4) + QStringLiteral("  Y (схід): ") +
                                FormatDecimals(lastMouse_.x, 4));
}

void TFormMapView::MouseMove(double x, double y) {
    lastMouse_ = TMapPoint(RoundTo4(x), RoundTo4(y));
    // While drawing, each move repaints so the dashed segment follows the cursor.
    if (drawing_) Map1->update();
}

void TFormMapView::ToolUsed(const TToolClick& click) {
    AddDrawingPoint(TMapPoint(RoundTo4(click.At.x), RoundTo4(click.At.y)));
}

void TFormMapView::AddDrawingPoint(const TMapPoint& p) {
    // A point outside the map's numeric bounds is refused, and the error panel and status line say
    // so. The drawing neither starts nor gains the point.
    if (!Map().InsideNumericBounds(p)) {
        ErrorPanelMsg->setText(kErrorOutOfBounds);
        ErrorPanel->show();
        StatusBar1->showMessage(kErrorOutOfBounds);
        return;
    }
    drawPoints_.push_back(p);
    // The first point starts the drawing and puts a marker on the cosmetic layer. A failure to add
    // the marker is ignored, because the drawing does not depend on it.
    if (!drawing_) {
        drawing_ = true;
        if (TMapLayer* cosmetic = FindLayer(Map().Roles.Cosmetic)) {
            TMapStyle marker = DefaultMapStyle();
            marker.SymbolType = SymbolVector;
            marker.SymbolCharacter = 49;
            marker.SymbolVectorColor = MapRgb(255, 0, 0);
            marker.SymbolVectorSize = 10;
            try {
                cosmetic->AddFeature(TMapFeature::MakePoint(p, marker));
            } catch (const TMapError&) {
            }
        }
        Map1->Refresh();
    }
    // A point needs only one click, so the point tool finishes straight away.
    if (currentTool_ == ToolDrawPoint) FinishDrawing();
    Map1->update();
}

void TFormMapView::FinishDrawing() {
    // The points and tool are copied before the state is cleared, so ClearCosmetic and a new
    // drawing cannot affect the object being built.
    TMapPoints points = drawPoints_;
    const int tool = currentTool_;
    drawPoints_.clear();
    drawing_ = false;
    ClearCosmetic();
    const QString temporary = Map().Roles.Temporary;
    TMapLayer* target = FindLayer(temporary);
    if (target && !points.empty()) {
        try {
            // When BuildFeatureFromPoints returns nothing, no object is added and no undo step is
            // made. Otherwise the addition is recorded as one undoable edit on the temporary
            // layer.
            if (auto f = BuildFeatureFromPoints(tool, points, target->Style))
                RecordMapEdit(QStringLiteral("створення об'єкта на шарі \"") + temporary +
                                  QStringLiteral("\""),
                              {temporary}, [&] { target->AddFeature(*f); });
        } catch (const TMapError& e) {
            ShowError(QStringLiteral("MapX \"Створення об'єкта\"") + QStringLiteral("\r") + e.Text());
        }
    }
    Map1->Refresh();
}

// Drops the points and the marker without adding anything.
void TFormMapView::CancelDrawing() {
    drawPoints_.clear();
    drawing_ = false;
    ClearCosmetic();
    Map1->Refresh();
}

void TFormMapView::ClearCosmetic() {
    if (TMapLayer* cosmetic = FindLayer(Map().Roles.Cosmetic)) cosmetic->DeleteAllFeatures();
}

void TFormMapView::KeyDown(int key) {
    // Tab on the map: the choice among the objects under the cursor, once the key is handled.
    if (key == Qt::Key_Tab) {
        TimerSelectLayer->start();
        return;
    }
    // Enter and Escape act only while drawing; otherwise they are left alone.
    if (!drawing_) return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        FinishDrawing();
    else if (key == Qt::Key_Escape)
        CancelDrawing();
}

void TFormMapView::RulerStepped(const TPolylineStep& step) {
    const TMapPoints& points = step.Points;
    double total = 0;
    // The total is the sum of MapDistance over each consecutive pair, so a single point gives 0.
    for (size_t i = 1; i < points.size(); ++i)
        total += MapDistance(Map(), points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    rulerDistance_ = total;
    // The distance is shown from the second point on, or when the ruler ends, so a lone first
    // click does not overwrite the status label.
    if (points.size() >= 2 || step.Stage == PolyToolEnd)
        LabelMapStatus->setText(QStringLiteral("Відстань: ") +
                                FormatDecimals(total, Map().Labels.DistanceDecimals) + QStringLiteral(" м"));
}

void TFormMapView::PaintOverlay(QPainter& p) {
    const TViewTransform view = TViewTransform::FromView(View());
    if (!drawPoints_.empty()) {
        QPolygonF line;
        for (const TMapPoint& pt : drawPoints_)
            line << view.ToScreen(pt);
        // The last segment runs to the cursor. A region with two or more points is also closed
        // back to its first point, so the area is previewed.
        line << view.ToScreen(lastMouse_);
        if (currentTool_ == ToolDrawRegion && drawPoints_.size() >= 2)
            line << view.ToScreen(drawPoints_.front());
        p.setPen(QPen(QColor(200, 0, 0), 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(line);
        p.setPen(QPen(QColor(200, 0, 0), 1));
        p.setBrush(Qt::white);
        for (const TMapPoint& pt : drawPoints_)
            p.drawEllipse(view.ToScreen(pt), 3, 3);
    }
}

// ---- selection and the grids

void TFormMapView::SelectionChanged() {
    // ReadSelection fills the grids whenever exactly one object is picked. Only linked layers
    // report the pick onward, and not during node editing or a selection made by SelectMapObject.
    if (!ReadSelection()) return;
    TMapLayer* layer = selected_.Layer;
    const TMapLayerRoles& roles = Map().Roles;
    if (nodeEditing_ || syncing_ || !roles.Linked.contains(layer->Name, Qt::CaseInsensitive)) return;
    // A whole-layer object is always reported as number 1.
    if (roles.WholeLayers.contains(layer->Name)) selectedOrdinal_ = 1;
    if (NavigatorLink) NavigatorLink(layer->Name, selectedOrdinal_, selectedParent_.toInt());
}

bool TFormMapView::ReadSelection() {
    // Everything is reset first, so a pick of zero or several objects leaves empty grids and
    // ordinal −1.
    GridCords->setRowCount(0);
    GridFields->setRowCount(0);
    selectedOrdinal_ = -1;
    selected_ = {};
    selectedLayer_.clear();
    const TMapFeatureRef picked = SingleSelectedFeature(Map());
    if (!picked.IsValid()) return false;
    selected_ = picked;
    TMapLayer* layer = selected_.Layer;
    selectedLayer_ = layer->Name;
    selectedParent_ = layer->Dataset().Text(selected_.Key, QStringLiteral("parent"));
    // An object without a parent counts as parent "1", both here and in the count below.
    if (selectedParent_.isEmpty()) selectedParent_ = QStringLiteral("1");
    const bool thematic = Map().Roles.Linked.contains(layer->Name, Qt::CaseInsensitive);
    if (thematic) {
        // The ordinal is the 1-based position of the picked object among the layer's objects with
        // the same parent. For keys A (parent 1), B (parent 2) and C (empty, counted as 1),
        // picking C gives 2.
        int ordinal = 0;
        for (TFeatureKey k : layer->FeatureKeys()) {
            QString parent = layer->Dataset().Text(k, QStringLiteral("parent"));
            if (parent.isEmpty()) parent = QStringLiteral("1");
            if (parent == selectedParent_) ++ordinal;
            if (k == selected_.Key) break;
        }
        selectedOrdinal_ = ordinal;
    }
    FillGrids();
    return true;
}

void TFormMapView::FillGrids() {
    // The flag keeps the cellChanged signals raised while filling from being taken as user edits.
    fillingGrid_ = true;
    FillFeatureGrids(GridCords, GridFields, selected_);
    fillingGrid_ = false;
}

void TFormMapView::GridCordsChanged(int row, int column) {
    // Only the coordinate columns 2 and 3 are handled; column 4 holds the part and column 5 the
    // node.
    if (fillingGrid_ || (column != 2 && column != 3) || !selected_.IsValid()) return;
    auto text = [this, row](int c) {
        return GridCords->item(row, c) ? GridCords->item(row, c)->text() : QString();
    };
    double x = 0, y = 0;
    if (!ParseCoord(text(2), &x) || !ParseCoord(text(3), &y)) {
        // Not a coordinate: the node stays and the grid shows it again.
        QTimer::singleShot(0, this, [this] { FillGrids(); });
        return;
    }
    // The old position is the node itself: the cells only show it rounded.
    const int part = text(4).toInt(), node = text(5).toInt();
    const TMapFeature& f = *selected_.Feature();
    // A part or node number that no longer exists in the feature leaves the map unchanged.
    if (part < 0 || part >= f.PartCount() || node < 0 ||
        node >= static_cast<int>(f.Parts[static_cast<size_t>(part)].size()))
        return;
    const TMapPoint old = f.Parts[static_cast<size_t>(part)][static_cast<size_t>(node)];
    const TMapPoint moved(x, y);
    // A value that is equal after RoundTo4 is taken as no move, so retyping the shown number
    // changes nothing.
    if (RoundTo4(moved.x) == RoundTo4(old.x) && RoundTo4(moved.y) == RoundTo4(old.y)) return;
    // The node is moved on every linked layer and on the object's own layer, and everything goes
    // into one undo step.
    QStringList layers = Map().Roles.Linked;
    if (!layers.contains(selected_.Layer->Name, Qt::CaseInsensitive)) layers << selected_.Layer->Name;
    TNodeEditResult r;
    RecordMapEdit(QStringLiteral("переміщення вузла"), layers,
                  [&] { r = MoveSharedNode(Map(), layers, old, moved); });
    // A failure on one layer is reported by name. The edit stays recorded as far as it changed the
    // map.
    if (!r.Ok)
        ShowError(QStringLiteral("На шарі \"") + r.FailedLayer +
                  QStringLiteral("\" помилка редагування об`єкту."));
    AfterGeometryEdit();
}

void TFormMapView::AfterGeometryEdit() {
    // GeometryEdited is told first, then labels are rebuilt. The grids are refilled one turn
    // later, because this can run from inside cellChanged.
    if (GeometryEdited) GeometryEdited();
    BuildLabelLayers(true);
    QTimer::singleShot(0, this, [this] { FillGrids(); });
    Map1->Refresh();
}

// ---- map tables

int TFormMapView::OpenTableFiles(const QStringList& paths) {
    int opened = 0;
    // Opening stops at the first failure. Tables opened before it stay open and in the recent
    // list; for example, with three paths where the second fails, 1 is returned.
    for (const QString& path : paths) {
        QString error;
        TMapLayer* layer = OpenMapTable(
            Map(), path, true,
            CurrentSk63PlaneProj(ProgramFile(QStringLiteral("googleprofile.dat")), Sk63ZoneOfMap(Map())),
            &error);
        if (!layer) {
            ShowError(QStringLiteral("Відкривання карти \"") + QFileInfo(path).fileName() +
                      QStringLiteral("\"\rПомилка: ") + error);
            break;
        }
        ++opened;
        recent_.Add(path);
    }
    recent_.Save(iniFile_);
    RebuildRecentMenu();
    RefreshLayerList();
    Map1->Refresh();
    return opened;
}

void TFormMapView::OpenTableDialog() {
    const QStringList files = ChooseMapTables(this, kDialogTagMapTables);
    if (!files.isEmpty()) OpenTableFiles(files);
}

void TFormMapView::SaveLayerTable() {
    TMapLayer* l = CurrentListLayer();
    if (!l) {
        ShowWarning(QStringLiteral("Оберіть шар у списку."));
        return;
    }
    if (SaveLayerAsTable(this, *l)) ShowInfo(QStringLiteral("Завершено збереження файлу."));
}

void TFormMapView::RebuildRecentMenu() {
    openMenu_->clear();
    openMenu_->addAction(actions_.value(QStringLiteral("cmdOpenTab")));
    openMenu_->addSeparator();
    // Each entry captures its index, so the menu must be rebuilt whenever the list changes. A
    // missing file is marked with an icon but can still be chosen.
    for (int i = 0; i < recent_.Paths().size(); ++i) {
        const QString path = recent_.Paths()[i];
        QAction* a = openMenu_->addAction(ShortenMiddle(path, 50));
        a->setToolTip(path);
        a->setStatusTip(path);
        if (!QFileInfo::exists(path)) a->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        connect(a, &QAction::triggered, this, [this, i] { OpenRecent(i); });
    }
}

void TFormMapView::OpenRecent(int index) {
    if (index < 0 || index >= recent_.Paths().size()) return;
    const QString path = recent_.Paths()[index];
    QString error;
    if (OpenMapTable(
            Map(), path, true,
            CurrentSk63PlaneProj(ProgramFile(QStringLiteral("googleprofile.dat")), Sk63ZoneOfMap(Map())),
            &error)) {
        RefreshLayerList();
        Map1->Refresh();
        return;
    }
    // After a failed open the user is asked whether to drop the entry. Only Yes removes it, saves
    // the list and rebuilds the menu.
    const TMsgButton answer = AskConfirm(QStringLiteral("Відкривання карти \"") + QFileInfo(path).fileName() +
                                         QStringLiteral("\"\rПомилка: ") + error + QStringLiteral("\r") +
                                         QStringLiteral("\rВидалити файл зі списку?"));
    if (answer == TMsgButton::Yes) {
        recent_.Remove(index);
        recent_.Save(iniFile_);
        RebuildRecentMenu();
    }
}

// ---- window

void TFormMapView::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // A spontaneous show, such as restoring from the taskbar, keeps the current view. A show by
    // the program with layers present refits the plot and builds the labels.
    if (e->spontaneous() || Map().LayerCount() == 0) return;
    ClearCosmetic();
    ZoomToLayer(Map().Roles.Plot);
    BuildLabelLayers(false);
    RefreshLayerList();
}

void TFormMapView::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(e);
    const bool wasMinimized = change->oldState().testFlag(Qt::WindowMinimized);
    // Minimizing the map also minimizes the program's other visible main windows, and they are
    // remembered so that only those are restored.
    if (isMinimized() && !wasMinimized) {
        // The whole program goes to the task bar with the map.
        minimizedWithMap_.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && qobject_cast<QMainWindow*>(w) && w->isVisible() && !w->isMinimized()) {
                minimizedWithMap_ << w;
                w->showMinimized();
            }
    } else if (!isMinimized() && wasMinimized) {
        // The list is taken and emptied at once, so a later restore acts on nothing. QPointer
        // skips windows that have since been closed.
        const auto windows = std::exchange(minimizedWithMap_, {});
        for (const QPointer<QWidget>& w : windows)
            if (w && w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
}

// ---- label layers

void TFormMapView::BuildLabelLayers(bool rebuild, const QString& failurePrefix) {
    // A failure is shown with the given prefix, or the default one when the prefix is empty, and
    // the canvas is refreshed either way.
    try {
        ::BuildLabelLayers(Map(), View(), Map1->ScreenWidthCm(), rebuild);
    } catch (const TMapError& e) {
        ShowError(
            (failurePrefix.isEmpty() ? QStringLiteral("Налагоджування вигляду мапи: ") : failurePrefix) +
            e.Text());
    }
    Map1->Refresh();
}
