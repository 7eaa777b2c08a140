/*
 * Implements the program's main window. It builds the actions, menus, toolbar and navigator, then
 * runs the open-file cycle through File: a file is chosen, dropped or picked from the recent list;
 * a working copy is made; the file is opened with hooks into the log, map and navigator; its
 * structure is checked; and the user is asked about unsaved changes before a file is replaced or
 * the program closes. Commands whose windows live in other modules arrive as handlers, the save-as
 * operation or the working-copy saver, and their actions stay disabled until registered. The
 * editor, map and log windows are optional partners, and each path checks for them before use.
 * Unsaved state combines the unsaved_ and neverSaved_ flags, the map's edit history, and two
 * digests of the working copy taken by MarkFileSaved.
 */
#include "shell/TFormXMLMain.h"
#include "common/ProgramFiles.h"
#include "common/ui/LastError.h"

#include "common/ui/EventGuard.h"

#include "common/Files.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "common/ui/ShellIcons.h"
#include "common/ui/ShellPorts.h"
#include "common/ui/TFormLogDlg.h"
#include "exchange/StructureCheck.h"
#include "shell/TFormFileEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <pugixml.hpp>

#include <exception>

namespace {

const QString kNotLoaded = QStringLiteral("Файл ще не завантажений.");
const QString kEditorUnsaved =
    QStringLiteral("У вікні \"Редагування XML\" є незбережені зміни.\rЗберегти зміни?");
const QString kLandManagementOffer = QStringLiteral(
    "Це файл землевпорядної документації. Почати нормативну грошову оцінку ділянки з цього файлу?");
// Appended to each close-file question, so every such question says what "No" and "Cancel" do.
const QString kAskSaveTail =
    QStringLiteral("\r\r\"Ні\" - закрити без збереження, \"Скасувати\" - залишити файл відкритим.");

// What the working copy holds: its digest (empty when it cannot be read).
QByteArray FileFingerprint(const QString& path) {
    // Streams the file into SHA-1. A failed open or read gives an empty digest. An empty saved
    // digest makes HasUnsavedChanges report no change from the bytes.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&f)) return {};
    return hash.result();
}

// What the working copy says, whatever its layout: the digest of its elements, attributes and texts as a
// parse gives them (white space between elements and the declaration left out). A file written
// again with the same content (the editor's save after its undo) has the same digest. Empty when the file
// cannot be read or parsed.
QByteArray ContentFingerprint(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    pugi::xml_document doc;
    // The bytes as they are (windows-1251 too): both sides of a comparison are read alike.
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                         pugi::parse_default | pugi::parse_comments | pugi::parse_pi, pugi::encoding_utf8))
        return {};
    // The writer hashes the serialised output as it is produced, so no copy of the whole text is
    // built.
    struct THashWriter : pugi::xml_writer {
        QCryptographicHash hash{QCryptographicHash::Sha1};
        void write(const void* data, size_t size) override {
            hash.addData(QByteArrayView(static_cast<const char*>(data), qsizetype(size)));
        }
    } writer;
    // Raw format adds no indentation, so "<a>\n  <b/>\n</a>" and "<a><b/></a>" give the same
    // digest. Comments and processing instructions are parsed and kept, so a change in them still
    // counts.
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.hash.result();
}

// Menu items mirror their action: caption, icon, check mark and enabled state follow it.
QAction* AddMenuItem(QMenu* menu, QAction* act, const QKeySequence& key = QKeySequence()) {
    // The item's object name replaces the first four characters of the action's name, turning
    // "ACT_EXIT" into "MENU_EXIT". PassShortcutsTo and RebuildRecentFilesMenu find items by that
    // prefix. The shortcut goes on the menu item only, not on the action.
    auto* item = new QAction(act->text(), menu);
    QString name = act->objectName();
    name.replace(0, 4, QStringLiteral("MENU_"));
    item->setObjectName(name);
    item->setIcon(act->icon());
    item->setCheckable(act->isCheckable());
    item->setChecked(act->isChecked());
    item->setEnabled(act->isEnabled());
    item->setStatusTip(act->statusTip());
    item->setToolTip(act->toolTip());
    if (!key.isEmpty()) item->setShortcut(key);
    // The item follows the action's text, check mark and enabled state; the icon and tips are
    // copied once and are not followed.
    QObject::connect(act, &QAction::changed, item, [act, item] {
        item->setText(act->text());
        item->setChecked(act->isChecked());
        item->setEnabled(act->isEnabled());
    });
    // A checkable item toggles itself when clicked, and act->trigger toggles the action. Copying
    // the action's state afterwards keeps the two equal.
    QObject::connect(item, &QAction::triggered, act, [act, item] {
        act->trigger();
        item->setChecked(act->isChecked());
    });
    menu->addAction(item);
    return item;
}

} // namespace

// Returns wanted unchanged when it overlaps none of the others. Otherwise it tries, for each
// window in the way, the same-sized rectangle below it, to its right, to its left and above it,
// and takes the first one that lies inside area (or any spot when area is empty) and touches no
// other window. When no candidate fits, it gives wanted back.
QRect PlaceClearOf(const QRect& wanted, const QList<QRect>& others, const QRect& area) {
    auto free = [&](const QRect& r) {
        for (const QRect& o : others)
            if (o.intersects(r)) return false;
        return true;
    };
    if (free(wanted)) return wanted;
    auto clear = [&](const QRect& r) { return (area.isEmpty() || area.contains(r)) && free(r); };
    // Beside each window in the way: below, to the right, to the left, above; kept on the screen.
    auto clamp = [&](int v, int lo, int hi) { return hi < lo ? lo : qBound(lo, v, hi); };
    for (const QRect& o : others) {
        if (!o.intersects(wanted)) continue;
        const int x = clamp(wanted.left(), area.left(), area.right() - wanted.width() + 1);
        const int y = clamp(wanted.top(), area.top(), area.bottom() - wanted.height() + 1);
        // Example: area (0,0) 1000 x 800, wanted (100,600) 300 x 200, and a window at (0,500) 600
        // x 300. Below starts at y 800 and leaves the area. Right gives (600,600) 300 x 200, which
        // ends at (899,799) inside the area and is chosen.
        const QRect candidates[] = {
            QRect(QPoint(x, o.bottom() + 1), wanted.size()),
            QRect(QPoint(o.right() + 1, y), wanted.size()),
            QRect(QPoint(o.left() - wanted.width(), y), wanted.size()),
            QRect(QPoint(x, o.top() - wanted.height()), wanted.size()),
        };
        for (const QRect& c : candidates)
            if (clear(c)) return c;
    }
    return wanted;
}

// Actions must exist before the menus and toolbar, which look them up by name. ReadOptions runs
// last because it sets the check states of those actions.
TFormXMLMain::TFormXMLMain(QWidget* parent) : QMainWindow(parent), File(GlobalVar().Settings) {
    setObjectName(QStringLiteral("TFormXMLMain"));
    setWindowTitle(GlobalVar().AppName);
    setAcceptDrops(true);
    setWindowIcon(ShellIcon(TShellIcon::App));
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildPanels();
    ReadOptions();
}

TFormXMLMain::~TFormXMLMain() = default;

// Each action is registered in actions_ under its object name, which is how Action() finds it.
// Adding it to the window keeps it owned by and attached to this window even when no menu shows
// it.
QAction* TFormXMLMain::MakeAction(const QString& name, const QString& caption, const QString& hint) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!hint.isEmpty()) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    actions_.insert(name, a);
    addAction(a);
    return a;
}

void TFormXMLMain::BuildActions() {
    // Attaches an icon only when one is named.
    auto add = [&](const char* name, const QString& caption, const QString& hint, TShellIcon icon) {
        QAction* a = MakeAction(QString::fromLatin1(name), caption, hint);
        if (icon != TShellIcon::None) a->setIcon(ShellIcon(icon));
        return a;
    };
    QAction* a = add("ACT_NEW_NGO", QStringLiteral("НГО на ділянку з XML"),
                     QStringLiteral("Створити НГО на ділянку (на основі XML)"), TShellIcon::NewValuation);
    a->setIconText(QStringLiteral("НГО на діл. з XML"));
    add("ACT_OPEN_FILE_NGO", QStringLiteral("Відкрити XML з НГО"),
        QStringLiteral("Відкрити XML з НГО (дані+карта)"), TShellIcon::Open);
    add("ACT_SAVE_XML_NGO", QStringLiteral("Зберегти як"), QStringLiteral("Зберегти XML (з НГО) як"),
        TShellIcon::Save);
    add("ACT_TEST_NGO", QStringLiteral("Зробити оцінку"),
        QStringLiteral("Перевірити оцінку у відкритому XML"), TShellIcon::Valuation);
    a = add("ACT_CHECK", QStringLiteral("Перевірити на структуру"),
            QStringLiteral("Перевірити XML структуру"), TShellIcon::Check);
    a->setIconText(QStringLiteral("Перевірити"));
    add("ACT_OPEN_FILE_SIMPLE", QStringLiteral("Відкрити ще XML"),
        QStringLiteral("Відкрити XML (перегляд, без карти, без редагування)"), TShellIcon::OpenView);
    a = add("ACT_DILDB", QStringLiteral("База ділянок і ТД"), QString(), TShellIcon::Database);
    a->setIconText(QStringLiteral("База діл.+ТД"));
    add("ACT_EXIT", QStringLiteral("Вихід з програми"), QString(), TShellIcon::Exit);
    add("ACT_KATOTTG", QStringLiteral("КАТОТТГ"), QStringLiteral("Довідник КАТОТТГ"), TShellIcon::Codifier);
    add("ACT_CREATE_GUID", QStringLiteral("Згенерувати GUID"), QString(), TShellIcon::Guid);
    a = add("ACT_BLOCK_ADD_FPTP", QStringLiteral("Додавати блоки FP і TP (блок Line)"), QString(),
            TShellIcon::None);
    a->setCheckable(true);
    a = add("ACT_BLOCK_ADD_MXMY", QStringLiteral("Додавати блоки MX і MY (блок Point)"), QString(),
            TShellIcon::None);
    a->setCheckable(true);
    add("ACT_COORD_LIMIT", QStringLiteral("Точність коор-т"), QString(), TShellIcon::Precision);
    add("ACT_ORGAN", QStringLiteral("Ліцензіати"), QStringLiteral("Довідник виконавців"),
        TShellIcon::Organisations);
    add("ACT_HELP", QStringLiteral("Допомога"), QStringLiteral("Допомога"), TShellIcon::Help);
    add("ACT_UPDATE", QStringLiteral("Оновити програму"), QString(), TShellIcon::Update);
    add("ACT_ABOUT", QStringLiteral("Про програму"), QString(), TShellIcon::None);

    popupCoord_ = new QMenu(this);
    popupCoord_->setObjectName(QStringLiteral("PopupMenuCoord"));
    const QList<QPair<QString, QString>> coord = {
        {QStringLiteral("2"), QStringLiteral("2 знака (вся Україна)")},
        {QStringLiteral("3"), QStringLiteral("3 знака (радуіс 500 км від центра ділянки)")},
        {QStringLiteral("4"), QStringLiteral("4 знака (радуіс 50 км від центра ділянки)")},
    };
    // Makes ACT_COORD_TO2, ACT_COORD_TO3 and ACT_COORD_TO4. Each lambda keeps its own copy of the
    // digit.
    for (const auto& [digit, caption] : coord) {
        QAction* item = MakeAction(QStringLiteral("ACT_COORD_TO") + digit, caption, QString());
        item->setCheckable(true);
        popupCoord_->addAction(item);
        connect(item, &QAction::triggered, this, [this, d = digit] { ChooseCoordPrecision(d); });
    }
    // The precision button carries the three choices as its menu.
    Action(QStringLiteral("ACT_COORD_LIMIT"))->setMenu(popupCoord_);

    // A toggle is written to the settings at once. ReadOptions blocks these signals while loading,
    // so reading the settings never writes them back.
    connect(Action(QStringLiteral("ACT_BLOCK_ADD_FPTP")), &QAction::toggled, this,
            [](bool on) { WriteBlockOption(IniKeys::kBlockAddFptp, on); });
    connect(Action(QStringLiteral("ACT_BLOCK_ADD_MXMY")), &QAction::toggled, this,
            [](bool on) { WriteBlockOption(IniKeys::kBlockAddMxmy, on); });
    connect(Action(QStringLiteral("ACT_EXIT")), &QAction::triggered, this, &QWidget::close);
    const QList<QPair<const char*, void (TFormXMLMain::*)()>> own = {
        {"ACT_CREATE_GUID", &TFormXMLMain::CreateGuidCommand},
        {"ACT_HELP", &TFormXMLMain::HelpCommand},
        {"ACT_ABOUT", &TFormXMLMain::AboutCommand},
        {"ACT_OPEN_FILE_NGO", &TFormXMLMain::OpenFileCommand},
        {"ACT_CHECK", &TFormXMLMain::CheckCommand},
    };
    // Commands of this class run through RunCommand, so a failure they throw is shown without
    // leaving the window unusable.
    for (const auto& [name, command] : own) {
        QAction* act = Action(QString::fromLatin1(name));
        connect(act, &QAction::triggered, this,
                [this, act, command = command] { RunCommand(act, [&] { (this->*command)(); }); });
    }

    // Commands whose windows come from other modules stay disabled until those register a handler.
    for (const char* name : {"ACT_NEW_NGO", "ACT_SAVE_XML_NGO", "ACT_TEST_NGO", "ACT_OPEN_FILE_SIMPLE",
                             "ACT_DILDB", "ACT_KATOTTG", "ACT_ORGAN", "ACT_UPDATE"}) {
        const QString n = QString::fromLatin1(name);
        QAction* act = Action(n);
        act->setEnabled(false);
        // The handler is looked up when the action fires. A handler registered or replaced later
        // takes effect without reconnecting, and a missing one does nothing.
        connect(act, &QAction::triggered, this, [this, act, n] {
            if (const auto h = handlers_.value(n)) RunCommand(act, h);
        });
    }
}

void TFormXMLMain::RunCommand(QAction* action, const std::function<void()>& command) {
    // A failure escaping a command is shown and leaves the window usable.
    try {
        command();
    } catch (...) {
        // Override cursors stack and each restore removes one. The loop clears any that a failing
        // command left set, such as the wait cursor of opening or checking.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        ShowError(CommandFailureText(action ? action->text() : QString(), CurrentExceptionText()));
    }
}

// An unknown action name is ignored. An empty handler is stored too, and disables its action.
void TFormXMLMain::SetCommandHandler(const QString& actionName, std::function<void()> handler) {
    QAction* act = Action(actionName);
    if (!act) return;
    handlers_.insert(actionName, handler);
    act->setEnabled(bool(handler));
}

void TFormXMLMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto act = [this](const char* n) { return Action(QString::fromLatin1(n)); };

    QMenu* file = bar->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("MENU_FILE"));
    AddMenuItem(file, act("ACT_NEW_NGO"));
    AddMenuItem(file, act("ACT_OPEN_FILE_NGO"), QKeySequence(Qt::CTRL | Qt::Key_O));
    AddMenuItem(file, act("ACT_SAVE_XML_NGO"), QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    AddMenuItem(file, act("ACT_TEST_NGO"));
    AddMenuItem(file, act("ACT_CHECK"));
    AddMenuItem(file, act("ACT_OPEN_FILE_SIMPLE"));
    AddMenuItem(file, act("ACT_DILDB"));
    file->addSeparator();
    AddMenuItem(file, act("ACT_EXIT"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Set before the recent list is built, because RebuildRecentFilesMenu does nothing while
    // fileMenu_ is null.
    fileMenu_ = file;
    RebuildRecentFilesMenu();

    QMenu* refs = bar->addMenu(QStringLiteral("Довідники"));
    refs->setObjectName(QStringLiteral("MENU_REFS"));
    AddMenuItem(refs, act("ACT_KATOTTG"));
    AddMenuItem(refs, act("ACT_CREATE_GUID"));

    QMenu* opts = bar->addMenu(QStringLiteral("Налаштування"));
    opts->setObjectName(QStringLiteral("MENU_OPTIONS"));
    AddMenuItem(opts, act("ACT_BLOCK_ADD_FPTP"));
    AddMenuItem(opts, act("ACT_BLOCK_ADD_MXMY"));
    opts->addSeparator();
    AddMenuItem(opts, act("ACT_ORGAN"));

    QMenu* help = bar->addMenu(QStringLiteral("Допомога"));
    help->setObjectName(QStringLiteral("MENU_HELPS"));
    AddMenuItem(help, act("ACT_HELP"), QKeySequence(Qt::Key_F1));
    help->addSeparator();
    AddMenuItem(help, act("ACT_UPDATE"));
    help->addSeparator();
    AddMenuItem(help, act("ACT_ABOUT"));
}

void TFormXMLMain::BuildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("ToolBar1"));
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar_->setIconSize(QSize(22, 22));
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    // The toolbar button gets "TOOL_" in place of the action name's first four characters and a
    // common minimum height.
    auto put = [this](const char* n) {
        QAction* a = Action(QString::fromLatin1(n));
        toolBar_->addAction(a);
        if (QWidget* w = toolBar_->widgetForAction(a)) {
            QString name = a->objectName();
            name.replace(0, 4, QStringLiteral("TOOL_"));
            w->setObjectName(name);
            w->setMinimumHeight(38);
        }
    };
    put("ACT_NEW_NGO");
    put("ACT_OPEN_FILE_NGO");
    put("ACT_SAVE_XML_NGO");
    put("ACT_TEST_NGO");
    put("ACT_DILDB");
    toolBar_->addSeparator();
    put("ACT_OPEN_FILE_SIMPLE");
    put("ACT_KATOTTG");
    toolBar_->addSeparator();
    put("ACT_CHECK");
    put("ACT_COORD_LIMIT");
    // An instant popup opens the precision menu on the first click, because the action itself has
    // no command.
    if (auto* b =
            qobject_cast<QToolButton*>(toolBar_->widgetForAction(Action(QStringLiteral("ACT_COORD_LIMIT")))))
        b->setPopupMode(QToolButton::InstantPopup);
}

void TFormXMLMain::BuildPanels() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelMain"));
    auto* lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    auto* warn = new QFrame(central);
    warn->setObjectName(QStringLiteral("PanelWarn"));
    warn->setStyleSheet(QStringLiteral("#PanelWarn{background:#fdf6d8;border-bottom:1px solid #d9c98a;}"));
    auto* warnLay = new QHBoxLayout(warn);
    warnLay->setContentsMargins(6, 4, 6, 4);
    auto* label1 =
        new QLabel(QStringLiteral("Дана програма виконує НГО на земельні ділянки після 2022р. по постанові № "
                                  "1147 (зі змінами №676 від 27.05.2026р.)"),
                   warn);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont uf = label1->font();
    uf.setUnderline(true);
    label1->setFont(uf);
    label1->setAlignment(Qt::AlignCenter);
    label1->setWordWrap(true);
    warnLay->addWidget(label1);
    lay->addWidget(warn);

    auto* fileName = new QFrame(central);
    fileName->setObjectName(QStringLiteral("PanelNavFileName"));
    fileName->setStyleSheet(
        QStringLiteral("#PanelNavFileName{background:#eef2f7;border-bottom:1px solid #c5cfdb;}"));
    auto* fnLay = new QHBoxLayout(fileName);
    fnLay->setContentsMargins(4, 3, 4, 3);
    fileCaption_ = new QLabel(QStringLiteral(" Файл:"), fileName);
    fileCaption_->setObjectName(QStringLiteral("LabelNavFileName"));
    fileCaption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fnLay->addWidget(fileCaption_);
    lay->addWidget(fileName);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    navPanel_ = new QFrame(central);
    navPanel_->setObjectName(QStringLiteral("PanelNavigatorMain"));
    // The fixed width is also the offset ShowActionLog uses to place the log beside the navigator.
    navPanel_->setFixedWidth(227);
    navPanel_->setStyleSheet(QStringLiteral("#PanelNavigatorMain{border-right:1px solid #c5cfdb;}"));
    auto* navLay = new QVBoxLayout(navPanel_);
    navLay->setContentsMargins(0, 0, 0, 0);
    navLay->setSpacing(0);
    auto* navHead = new QLabel(QStringLiteral(" Навігатор:"), navPanel_);
    navHead->setObjectName(QStringLiteral("LabelNavigator"));
    navHead->setStyleSheet(QStringLiteral("background:#dde5ef;padding:3px 2px;font-weight:bold;"));
    navLay->addWidget(navHead);
    nav_ = new QTreeWidget(navPanel_);
    nav_->setObjectName(QStringLiteral("ListViewNav"));
    // The tag and district are kept in two hidden columns beside the visible caption; the kind is
    // stored as user data.
    nav_->setColumnCount(3);
    nav_->setHeaderHidden(true);
    nav_->setRootIsDecorated(false);
    nav_->setUniformRowHeights(true);
    nav_->setSelectionMode(QAbstractItemView::SingleSelection);
    nav_->setSelectionBehavior(QAbstractItemView::SelectRows);
    nav_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    nav_->setExpandsOnDoubleClick(false);
    nav_->setFrameShape(QFrame::NoFrame);
    nav_->setStyleSheet(QStringLiteral("#ListViewNav::item{padding:2px 1px;}"));
    nav_->hideColumn(1);
    nav_->hideColumn(2);
    nav_->header()->setStretchLastSection(false);
    nav_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The selection stays visible when the list loses the focus.
    QPalette pal = nav_->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    nav_->setPalette(pal);
    // Double-clicking acts on the selected row, not on the clicked item's column.
    connect(nav_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { NavigatorDoubleClick(); });
    navLay->addWidget(nav_);
    body->addWidget(navPanel_);

    auto* work = new QFrame(central);
    work->setObjectName(QStringLiteral("PanelWork"));
    work->setStyleSheet(QStringLiteral("#PanelWork{background:#f7f9fb;}"));
    body->addWidget(work, 1);
    lay->addLayout(body, 1);
    setCentralWidget(central);

    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar1"));
}

// With the blockers, setting the check states does not fire the toggled handlers that write the
// settings.
void TFormXMLMain::ReadOptions() {
    const QSignalBlocker b1(Action(QStringLiteral("ACT_BLOCK_ADD_FPTP")));
    const QSignalBlocker b2(Action(QStringLiteral("ACT_BLOCK_ADD_MXMY")));
    Action(QStringLiteral("ACT_BLOCK_ADD_FPTP"))->setChecked(ReadBlockOption(IniKeys::kBlockAddFptp));
    Action(QStringLiteral("ACT_BLOCK_ADD_MXMY"))->setChecked(ReadBlockOption(IniKeys::kBlockAddMxmy));
    const QString digit = ReadCoordPrecision();
    for (const QString& d : {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
        Action(QStringLiteral("ACT_COORD_TO") + d)->setChecked(d == digit);
    // Only a stored "2", "3" or "4" checks an item and changes the caption. Any other value, such
    // as "5", leaves every item unchecked, so CoordPrecision returns an empty string.
    if (digit == QLatin1String("2") || digit == QLatin1String("3") || digit == QLatin1String("4"))
        UpdateCoordCaption(digit);
}

void TFormXMLMain::UpdateCoordCaption(const QString& digit) {
    Action(QStringLiteral("ACT_COORD_LIMIT"))
        ->setText(QStringLiteral("Точність коор-т (") + digit + QStringLiteral(")"));
}

// The three items form no action group, so this keeps exactly one checked by hand. The choice is
// stored after the note saying it applies to the next opening.
void TFormXMLMain::ChooseCoordPrecision(const QString& digit) {
    for (const QString& d : {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
        Action(QStringLiteral("ACT_COORD_TO") + d)->setChecked(d == digit);
    UpdateCoordCaption(digit);
    ShowInfo(QStringLiteral("Відкрийте файл заново, щоб отримати вказану точність координат."));
    WriteCoordPrecision(digit);
}

bool TFormXMLMain::BlockAddFptp() const {
    return Action(QStringLiteral("ACT_BLOCK_ADD_FPTP"))->isChecked();
}
bool TFormXMLMain::BlockAddMxmy() const {
    return Action(QStringLiteral("ACT_BLOCK_ADD_MXMY"))->isChecked();
}

// Returns the digit of the checked item, or an empty string when none is checked.
QString TFormXMLMain::CoordPrecision() const {
    for (const QString& d : {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
        if (Action(QStringLiteral("ACT_COORD_TO") + d)->isChecked()) return d;
    return QString();
}

// The version is added to the title once, at the first show.
void TFormXMLMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!captionSet_) {
        captionSet_ = true;
        setWindowTitle(GlobalVar().AppName + QStringLiteral(" v") + GlobalVar().AppVersion);
    }
}

void TFormXMLMain::SetFileCaption(const QString& text) {
    fileCaption_->setText(text);
}
QString TFormXMLMain::FileCaption() const {
    return fileCaption_->text();
}

// A working copy exists only when its path is set and names a regular file. With quiet set, no
// "not loaded" note is shown.
bool TFormXMLMain::HasWorkingCopy(bool quiet) const {
    if (!File.WorkingCopy.isEmpty() && QFileInfo(File.WorkingCopy).isFile()) return true;
    if (!quiet) ShowInfo(kNotLoaded);
    return false;
}

QString TFormXMLMain::WorkingFolder() const {
    return File.WorkingFolder();
}

// ---- Action log -------------------------------------------------------------------------------------

void TFormXMLMain::SetLogWindow(TFormLogDlg* log) {
    // Findings clicked in the log jump through GotoFindingLine, and the main menu's keys are
    // passed on so they work while the log has focus.
    log_ = log;
    if (log_) log_->SetFindingHandler([this](const QString& line, int row) { GotoFindingLine(line, row); });
    PassShortcutsTo(log_);
}

// First collects every shortcut the window and its child widgets already use. Then it adds to the
// window each main-menu item ("MENU_" name) whose shortcut is not taken, so the window's own keys
// win. For example, if the log binds Ctrl+S itself, the main window's Ctrl+S is not passed.
void TFormXMLMain::PassShortcutsTo(QWidget* window) {
    if (!window) return;
    QList<QKeySequence> taken;
    QList<QAction*> own = window->actions();
    own += window->findChildren<QAction*>();
    for (const QWidget* child : window->findChildren<QWidget*>())
        own += child->actions();
    for (const QAction* a : own)
        taken += a->shortcuts();
    for (QAction* item : findChildren<QAction*>()) {
        if (!item->objectName().startsWith(QStringLiteral("MENU_")) || item->shortcut().isEmpty()) continue;
        if (taken.contains(item->shortcut())) continue;
        window->addAction(item);
    }
}

void TFormXMLMain::LogLine(const QString& text) {
    if (text.isEmpty() || !log_) return;
    log_->AddLine(text);
    // Processing events without user input lets each line appear during a long operation without
    // letting the user start another command meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormXMLMain::ShowActionLog() {
    if (!log_) return;
    const QRect main = frameGeometry();
    const int statusHeight = statusBar()->isVisible() ? statusBar()->height() : 0;
    // Beside the navigator at the bottom of the main window, unless another window of the program (the
    // wizard, the editor) is there: then beside that window, so that the log covers none of its buttons.
    QList<QRect> others;
    // Only visible, non-minimised windows of the program count as obstacles; popups, tooltips,
    // splash screens and the desktop do not.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || w == log_ || !w->isVisible() || w->isMinimized()) continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        others << w->frameGeometry();
    }
    const QScreen* screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : main;
    // Aims the log's bottom at the main frame's bottom above the status bar, right of the
    // navigator. With the frame's left at 100 and bottom at 900, a 20-pixel status bar and a
    // 200-pixel-high log, it starts at (327,681).
    auto place = [&] {
        const QRect logFrame = log_->frameGeometry();
        const int left = main.left() + navPanel_->width();
        const int top = main.bottom() - statusHeight - logFrame.height() + 1;
        const QRect at = PlaceClearOf(QRect(QPoint(left, top), logFrame.size()), others, area);
        // move() positions the window without its frame, so the offset between pos() and the
        // frame's corner is added back.
        log_->move(at.topLeft() + (log_->pos() - logFrame.topLeft()));
    };
    place();
    const QSize before = log_->frameGeometry().size();
    log_->show();
    // The frame is known only once the window is shown the first time.
    if (log_->frameGeometry().size() != before) place();
    // Shown, not forced to the front: a window the user works in modally stays above it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != log_) {
        modal->raise();
        modal->activateWindow();
    } else {
        log_->raise();
    }
}

// ---- Navigator --------------------------------------------------------------------------------------

void TFormXMLMain::ClearNavigator() {
    // The selection survives emptying: the next rebuild of a file with the same structure selects it again.
    if (const int row = SelectedNavigatorRow(); row >= 0) rememberedRow_ = row;
    // The items and lines_ are emptied together, because a navigator row is used as an index into
    // lines_.
    nav_->clear();
    lines_.clear();
}

// Returns the top-level index of the selected item, or -1 when none is selected.
int TFormXMLMain::SelectedNavigatorRow() const {
    const QList<QTreeWidgetItem*> sel = nav_->selectedItems();
    return sel.isEmpty() ? -1 : nav_->indexOfTopLevelItem(sel.first());
}

// A row outside the list is ignored.
void TFormXMLMain::SelectNavigatorRow(int row) {
    QTreeWidgetItem* item = nav_->topLevelItem(row);
    if (!item) return;
    nav_->setCurrentItem(item);
    item->setSelected(true);
    nav_->scrollToItem(item);
}

void TFormXMLMain::RebuildNavigator(const ExchangeDocument& document) {
    // An inactive document leaves the navigator as it is.
    if (!document.IsActive()) return;
    RebuildNavigator(BuildNavigatorLines(document));
}

void TFormXMLMain::RebuildNavigator(const TNavigatorLines& lines) {
    ClearNavigator();
    // Read after ClearNavigator, which has just stored the row selected before. It is selected
    // again only when the new list is long enough.
    const int selected = rememberedRow_;
    lines_ = lines.Lines;
    CurrentRegionName = lines.RegionName;
    // Items are added in the order of lines_, so a row index means the same line in both.
    for (const TNavigatorLine& l : lines_) {
        auto* item = new QTreeWidgetItem(nav_, {l.Caption, l.Tag, l.District});
        item->setData(0, Qt::UserRole, l.Kind);
    }
    if (selected >= 0 && selected < nav_->topLevelItemCount()) SelectNavigatorRow(selected);
    emit NavigatorRebuilt();
}

void TFormXMLMain::SelectNavigatorObject(const QString& layer, int number, int district) {
    // NavigatorDoubleClick sets this flag while it selects on the map. A call made meanwhile
    // returns at once, so neither the selection nor the focus moves back.
    if (syncingSelection_) return;
    const int row = NavigatorLineForMapObject(lines_, layer, number, district);
    if (row < 0) return;
    SelectNavigatorRow(row);
    nav_->setFocus();
}

// Returns whether something was shown. Without the editor, a path that matches no navigator line
// gives false.
bool TFormXMLMain::OpenEditorAt(const QStringList& path) {
    if (!editor_) {
        // Without the editor the section's navigator line is the best place to show.
        const int row = NavigatorLineForElementPath(lines_, path);
        if (row >= 0) SelectNavigatorRow(row);
        return row >= 0;
    }
    // A visible editor keeps its loaded document and its edits. Only a hidden one reloads the
    // working copy with the names file.
    if (!editor_->IsEditorVisible() && !editor_->LoadEditorDocument(File.NamesFile, File.WorkingCopy))
        return false;
    editor_->ShowEditor();
    if (!path.isEmpty()) editor_->SelectElementPath(path);
    return true;
}

void TFormXMLMain::NavigatorDoubleClick() {
    const int row = SelectedNavigatorRow();
    // Acts only on a valid row while a working copy exists, silently otherwise.
    if (row < 0 || row >= lines_.size() || !HasWorkingCopy(true)) return;
    const TNavigatorTarget t = NavigatorTargetOf(lines_[row]);
    // The target decides what happens, in this order: the map, a file viewer on the working copy,
    // or the editor. A row on the map is then also selected there.
    if (t.ShowMap) {
        if (map_) map_->ShowMap();
        return;
    }
    if (t.ViewFile) {
        ShowFileViewer(File.WorkingCopy, this);
        return;
    }
    if (editor_) {
        // When the editor cannot be opened at the row, the map selection is skipped too.
        if (!OpenEditorAt(t.EditorPath)) return;
    }
    // Only an object with a layer and a number above 0 is selected on the map, and only while the
    // map is shown.
    if (map_ && map_->IsMapVisible() && !t.MapLayer.isEmpty() && t.Number > 0) {
        syncingSelection_ = true;
        map_->SelectMapObject(t.MapLayer, t.Number, t.District);
        syncingSelection_ = false;
    }
}

bool TFormXMLMain::ShowInEditor(const QString& location, const QString& elementName) {
    Q_UNUSED(elementName);
    if (!HasWorkingCopy(true)) return false;
    // The location is either a line number of the working copy or a backslash-separated element
    // path. For example, "A\B\C" becomes {A, B, C}, and leading or doubled backslashes give no
    // empty parts.
    const QString loc = location.trimmed();
    if (IsIntegerText(loc)) {
        if (!editor_) {
            // Without the editor: the navigator line of the section the line belongs to.
            ExchangeDocument& doc = File.Document();
            if (const TStatus loaded = doc.LoadFromFile(File.WorkingCopy); !loaded) {
                LastErrorText = loaded.Error();
                return false;
            }
            const QStringList path = ElementPathAtLine(doc, int(TextToIntOrZero(loc)));
            doc.Clear();
            return !path.isEmpty() && OpenEditorAt(path);
        }
        if (!editor_->IsEditorVisible() && !editor_->LoadEditorDocument(File.NamesFile, File.WorkingCopy))
            return false;
        editor_->ShowEditor();
        return editor_->SelectLine(int(TextToIntOrZero(loc)));
    }
    return OpenEditorAt(loc.split(QLatin1Char('\\'), Qt::SkipEmptyParts));
}

// ---- Small commands ---------------------------------------------------------------------------------

void TFormXMLMain::CreateGuidCommand() {
    // A new GUID goes to the clipboard and is shown nowhere else.
    QApplication::clipboard()->setText(NewGuidText());
    ShowInfo(QStringLiteral("GUID в буфері обміну."));
}

void TFormXMLMain::HelpCommand() {
    const QString manual = QDir::toNativeSeparators(ProgramFile(QStringLiteral("zemlyar, керівництво.pdf")));
    // A missing manual is reported by its full path before any attempt to open it.
    if (!QFileInfo(manual).isFile()) {
        ShowWarning(QStringLiteral("Керівництво користувача не встановлене: немає файлу \"") + manual +
                    QStringLiteral("\"."));
        return;
    }
    // The general text of a failed hand-over names no file and is not Ukrainian: Help says what it could not
    // show and where the manual lies, so that it can be opened by other means.
    if (OpenWithShellQuietly(manual)) return;
    ShowWarning(QStringLiteral("Не вдалося показати керівництво користувача: у системі немає програми для "
                               "перегляду файлів PDF.\rФайл керівництва: ") +
                manual +
                QStringLiteral("\rВстановіть програму перегляду PDF (наприклад, пакети xdg-utils і evince) "
                               "або відкрийте цей файл іншою програмою."));
}

// Shows the window title (with its version after the first show) under the program icon, modally.
void TFormXMLMain::AboutCommand() {
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("TFormAbout"));
    dlg.setWindowTitle(QStringLiteral("Про програму"));
    auto* lay = new QVBoxLayout(&dlg);
    auto* icon = new QLabel(&dlg);
    icon->setPixmap(ShellIcon(TShellIcon::App).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(windowTitle(), &dlg);
    name->setObjectName(QStringLiteral("LabelCaption"));
    QFont f = name->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    auto* buttons = new QDialogButtonBox(&dlg);
    buttons->addButton(ButtonText(TMsgButton::Ok), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    lay->addWidget(icon);
    lay->addWidget(name);
    lay->addWidget(buttons);
    dlg.setMinimumWidth(300);
    dlg.exec();
}

// Opens only the first path whose extension is ".xml" and ignores the rest. The returned path does
// not mean the opening succeeded; an empty string means no XML file was among the paths.
QString TFormXMLMain::OpenDroppedFiles(const QStringList& paths) {
    for (const QString& p : paths) {
        if (FileExtLower(p) != QLatin1String(".xml")) continue;
        File.OpenedFile = p;
        OpenChosenFile();
        return p;
    }
    return QString();
}

void TFormXMLMain::dragEnterEvent(QDragEnterEvent* e) {
    // Any drag carrying URLs is accepted here; the file filter is applied when the drop arrives.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TFormXMLMain::dropEvent(QDropEvent* e) {
    QStringList paths;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) paths << u.toLocalFile();
    e->acceptProposedAction();
    // Opening runs the parser, the file system and the map: a failure is shown as the menu's opening shows
    // it, never left to escape the drop.
    RunCommand(Action(QStringLiteral("ACT_OPEN_FILE_NGO")), [&] { OpenDroppedFiles(paths); });
}

// True means the close may go on. It asks only while the editor is visible with unsaved edits.
// "Yes" writes them into the working copy, so the file question that follows sees them. "No" only
// reports through dropEdits. Cancel, or closing the box, stops the close.
bool TFormXMLMain::ConfirmCloseEditor(bool* dropEdits) {
    *dropEdits = false;
    if (!editor_ || !editor_->IsEditorVisible() || !editor_->SaveEnabled()) return true;
    switch (AskConfirm(kEditorUnsaved, {TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel})) {
    case TMsgButton::Yes:
        // The editor edits the working copy: its edits go there, and the open file's question follows.
        if (!editor_->SaveEditorDocumentAs(File.WorkingCopy)) {
            ShowError(QStringLiteral("Збереження файлу XML.\rПомилка: ") + LastErrorText);
            return false;
        }
        editor_->SetSaveEnabled(false);
        return true;
    case TMsgButton::No:
        *dropEdits = true;
        return true;
    default:
        return false;
    }
}

bool TFormXMLMain::CloseOtherWindows() {
    // The windows are held by QPointer because closing one may destroy it; a destroyed entry is
    // skipped.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (!w || !w->isVisible()) continue;
        // The log is only hidden, not closed, so the same window serves the next file.
        if (w == log_) {
            w->hide();
            continue;
        }
        w->close();
        // A window that keeps itself open (a question answered with "Скасувати") keeps the program open.
        if (w && w->isVisible()) return false;
        if (w) w->hide();
    }
    return true;
}

// Nothing is closed or cleared until both questions pass. A cancel at either one, or a window that
// refuses to close, leaves every window open.
void TFormXMLMain::closeEvent(QCloseEvent* e) {
    // The editor's unsaved edits, then the open file (a file that was never saved, or has changes): nothing
    // is thrown away without a question, and "Скасувати" keeps every window open.
    bool dropEdits = false;
    if (!ConfirmCloseEditor(&dropEdits) || !ConfirmCloseFile()) {
        e->ignore();
        return;
    }
    // After "No", the editor's save state is turned off, so the edits it still holds no longer
    // count as unsaved when it is closed with the other windows.
    if (dropEdits && editor_) editor_->SetSaveEnabled(false);
    if (!CloseOtherWindows()) {
        e->ignore();
        return;
    }
    // The map layers, documents and working folder are released only after every window has agreed
    // to close.
    if (map_) map_->ClearLayers();
    if (log_) log_->hide();
    File.EmptyDocuments();
    File.CloseWorkingFolder();
    QMainWindow::closeEvent(e);
    // Closing the main window ends the program: no window left over keeps it running. Only a running event
    // loop is left (a quit asked for without one would end the next loop at once).
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

// ---- Opening, checking, saving ----------------------------------------------------------------------

void TFormXMLMain::OpenFileCommand() {
    constexpr int kDialogTag = 1;
    // The folder comes from the current file when that folder exists, otherwise from the
    // remembered folder under tag 1. The chosen file's folder becomes the new remembered one.
    QFileDialog dlg(this, QStringLiteral("Відкрити файл"));
    dlg.setObjectName(QStringLiteral("OpenDialogXML"));
    dlg.setNameFilter(QStringLiteral("XML файли (*.xml)"));
    dlg.setDefaultSuffix(QStringLiteral("xml"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    const QFileInfo preset(File.OpenedFile);
    QString folder = File.OpenedFile.isEmpty() ? QString() : preset.absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = ReadDialogFolder(kDialogTag);
    if (!folder.isEmpty()) dlg.setDirectory(folder);
    if (!File.OpenedFile.isEmpty()) dlg.selectFile(preset.fileName());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString chosen = dlg.selectedFiles().first();
    WriteDialogFolder(kDialogTag, QFileInfo(chosen).absolutePath());
    File.OpenedFile = chosen;
    OpenChosenFile();
}

// ---- Unsaved changes ----------------------------------------------------------------------------------

void TFormXMLMain::MarkFileSaved() {
    // Sets the baseline for unsaved changes: the flags are cleared, the opened and on-disk names
    // are kept, both digests of the working copy are taken, and the map's edit history is marked.
    unsaved_ = false;
    neverSaved_ = false;
    keptOpenedFile_ = File.OpenedFile;
    fileOnDisk_ = File.SaveAsFile;
    savedFingerprint_ = FileFingerprint(File.WorkingCopy);
    savedContent_ = ContentFingerprint(File.WorkingCopy);
    if (map_) map_->MarkEditsSaved();
}

// A new file gets the same baseline but counts as never saved, so closing it always asks.
void TFormXMLMain::MarkNewFile() {
    MarkFileSaved();
    neverSaved_ = true;
}

void TFormXMLMain::MarkFileChanged() {
    unsaved_ = true;
}

// Checked from the cheapest test to the most costly: the flags, the map's history, the byte
// digest, then the parsed content. For example, a working copy rewritten with other line breaks
// but the same elements differs in bytes, matches in content, and gives false.
bool TFormXMLMain::HasUnsavedChanges() const {
    if (!HasWorkingCopy(true)) return false;
    if (unsaved_ || neverSaved_) return true;
    // The map's edits follow its history: undone back to the saved state, they are no change.
    if (map_ && map_->HasEditsSinceSaved()) return true;
    if (savedFingerprint_.isEmpty() || FileFingerprint(File.WorkingCopy) == savedFingerprint_) return false;
    // Written again (the block editor's save after its undo, a block command undone): a change only when the
    // content differs from the saved one.
    const QByteArray now = ContentFingerprint(File.WorkingCopy);
    // When either content digest is empty (the file could not be read or parsed), the file counts
    // as changed, so nothing is dropped without a question.
    return savedContent_.isEmpty() || now.isEmpty() || now != savedContent_;
}

// Uses the operation installed by RegisterSaveCommands. Only a written file resets the baseline; a
// cancel or failure returns false and leaves the file unsaved.
bool TFormXMLMain::SaveFileAs() {
    if (!saveAs_) {
        ShowWarning(QStringLiteral("Зберегти файл неможливо: команда \"Зберегти як\" недоступна."));
        return false;
    }
    if (!saveAs_()) return false;
    MarkFileSaved();
    return true;
}

bool TFormXMLMain::ConfirmCloseFile() {
    if (!HasUnsavedChanges()) return true;
    // A file that was never saved and one with changes get different wording. The second names the
    // save target, not the opened file.
    const QString question =
        neverSaved_
            ? QStringLiteral("Новий файл НГО ще не збережений.\rЗберегти його кнопкою \"Зберегти як\"?")
            : QStringLiteral("У файлі \"") + QFileInfo(File.SaveAsFile).fileName() +
                  QStringLiteral("\" є незбережені зміни.\rЗберегти його кнопкою \"Зберегти як\"?");
    // "Yes" returns the result of saving, so a cancelled save keeps the file open. "No" goes on
    // without saving. Any other answer keeps everything as it is.
    switch (AskConfirm(question + kAskSaveTail, {TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel})) {
    case TMsgButton::Yes:
        // A save that was cancelled or failed keeps the file.
        return SaveFileAs();
    case TMsgButton::No:
        return true;
    default:
        return false;
    }
}

bool TFormXMLMain::OpenChosenFile() {
    // A file without the NormativValuation tag is never opened. A land-management file is offered
    // as the start of a new valuation, and File.OpenedFile goes back to the file already open. Any
    // other file is refused with a warning, and File.OpenedFile is cleared.
    if (!HasNormativValuationTag(File.OpenedFile)) {
        const QString chosen = File.OpenedFile;
        // A land-management file is what a new valuation starts from: offer it. Either way the file now
        // open stays as it is.
        if (IsLandManagementFile(chosen)) {
            File.OpenedFile = keptOpenedFile_;
            if (AskConfirm(kLandManagementOffer, {TMsgButton::Yes, TMsgButton::No}) == TMsgButton::Yes &&
                landManagement_) {
                // After the open command (a drop, the dialog) has returned: the wizard runs modally.
                QTimer::singleShot(0, this, [this, chosen] {
                    RunCommand(Action(QStringLiteral("ACT_NEW_NGO")), [&] { landManagement_(chosen); });
                });
            }
            return false;
        }
        ShowWarning(QStringLiteral("У файлі відсутній блок NormativValuation"));
        File.OpenedFile.clear();
        return false;
    }
    // The file it replaces may still need saving; "Скасувати" leaves everything as it was.
    {
        const QString chosen = File.OpenedFile;
        // During the question, File.OpenedFile names the file still open. After a cancel it stays
        // that way, and only a go-ahead restores the new choice.
        File.OpenedFile = keptOpenedFile_;
        if (!ConfirmCloseFile()) return false;
        File.OpenedFile = chosen;
    }

    // Everything of the previous file goes.
    File.SaveAsFile = File.OpenedFile;
    File.NamesFile.clear();
    File.CoordinatesLoaded = false;
    SetFileCaption(QStringLiteral("  ") + File.OpenedFile);
    if (editor_) {
        editor_->SetSaveEnabled(false);
        editor_->CloseEditor();
    }
    // The wait cursor is restored below on every path that returns normally. A throw in between is
    // cleared by RunCommand's loop.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ClearNavigator();
    if (map_) {
        map_->CloseMap();
        map_->ClearLayers();
    }
    File.EmptyDocuments();
    File.CloseWorkingFolder();

    bool opened = false;
    QString error;
    // An empty working-copy path carries its reason in error, which goes to a freshly cleared log.
    const QString workingCopy = NewWorkingCopyPath(File.TempDir, File.OpenedFile, &error);
    File.NamesFile = File.NamesPath;
    if (workingCopy.isEmpty()) {
        if (log_) log_->Clear();
        ShowActionLog();
        LogLine(QStringLiteral("Помилка завантаження файлу: ") + error);
    } else if (map_ && !map_->PrepareMapForFile(File.OpenedFile)) {
        // The map refused the file: its fresh folder is not kept.
        DeleteFolderTree(QFileInfo(workingCopy).absolutePath());
    } else {
        if (log_) log_->Clear();
        ShowActionLog();
        if (editor_) editor_->SetStructureChanged(false);
        // The opener reports through the log, builds map objects only when a map exists, and fills
        // the navigator from the parsed document.
        TOpenHooks hooks;
        hooks.LogLine = [this](const QString& text) { LogLine(text); };
        if (map_)
            hooks.BuildMapObjects = [this](ExchangeDocument& doc) { return map_->BuildMapObjects(doc); };
        hooks.RebuildNavigator = [this](ExchangeDocument& doc) { RebuildNavigator(doc); };
        opened = OpenValuationFile(File, File.OpenedFile, workingCopy, hooks);
        if (!opened) {
            // A failed opening leaves no working copy, so HasWorkingCopy turns false and the
            // navigator is empty.
            File.WorkingCopy.clear();
            ClearNavigator();
        } else {
            RememberRecentFile(File.OpenedFile);
            RebuildRecentFilesMenu();
        }
        // Both a successful and a failed opening set a fresh baseline, so the file just opened
        // counts as unchanged.
        MarkFileSaved();
    }
    QApplication::restoreOverrideCursor();
    // The parsed document is not kept between commands. The parsed form is needed again later, for
    // example by ShowInEditor, which reloads it from the working copy.
    File.Document().Clear();
    // The structure check runs after every opening attempt; what it reports without a working copy
    // is decided by RunStructureCheck.
    CheckCommand();
    return opened;
}

// Removes the previous recent entries and their closing separator (all named "MENU_RECENT_…"),
// then inserts the current list before the exit item. deleteLater is needed because this runs from
// inside a recent entry's own handler when that file has vanished; deleting the entry at once
// would destroy the action still being handled.
void TFormXMLMain::RebuildRecentFilesMenu() {
    if (!fileMenu_) return;
    QAction* exit = findChild<QAction*>(QStringLiteral("MENU_EXIT"));
    for (QAction* a : fileMenu_->actions())
        if (a->objectName().startsWith(QStringLiteral("MENU_RECENT_"))) {
            fileMenu_->removeAction(a);
            a->deleteLater();
        }
    const QStringList files = ReadRecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString& path = files[i];
        // The accelerator is the position modulo 10: the third file reads "&3 …", and a tenth
        // would read "&0 …".
        auto* a = new QAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(QDir::toNativeSeparators(path)),
                              fileMenu_);
        a->setObjectName(QStringLiteral("MENU_RECENT_%1").arg(i + 1));
        a->setStatusTip(path);
        connect(a, &QAction::triggered, this, [this, path] {
            RunCommand(Action(QStringLiteral("ACT_OPEN_FILE_NGO")), [&] { OpenRecentFile(path); });
        });
        fileMenu_->insertAction(exit, a);
    }
    if (!files.isEmpty()) {
        QAction* end = fileMenu_->insertSeparator(exit);
        end->setObjectName(QStringLiteral("MENU_RECENT_END"));
    }
}

void TFormXMLMain::OpenRecentFile(const QString& path) {
    // A file that no longer exists is reported, dropped from the list, and the menu is rebuilt
    // without it.
    if (!QFileInfo(path).isFile()) {
        ShowWarning(QStringLiteral("Файл не знайдено:\r") + QDir::toNativeSeparators(path));
        ForgetRecentFile(path);
        RebuildRecentFilesMenu();
        return;
    }
    OpenDroppedFiles({path});
}

void TFormXMLMain::CheckCommand() {
    TStructureCheckRequest request;
    request.WorkingCopy = File.WorkingCopy;
    request.ProgramDir = GlobalVar().Settings.ProgramDir;
    // Unsaved editor edits are offered to the check as a way to write the editor's copy, so the
    // check can cover what the editor shows rather than only the working copy.
    if (editor_ && editor_->IsEditorVisible() && editor_->SaveEnabled())
        request.SaveEditorCopy = [this](const QString& path) { return editor_->SaveEditorDocumentAs(path); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TStructureCheck check = RunStructureCheck(request);
    QApplication::restoreOverrideCursor();
    // The editor whose copy was checked stays in front of the main window, under the log of findings.
    const bool editorShown = editor_ && editor_->IsEditorVisible();
    // Without a working copy or without the tester, there are no findings: only the note is shown,
    // and the log is left as it is.
    if (check.Outcome == TCheckOutcome::NoFile || check.Outcome == TCheckOutcome::NoTester) {
        ShowInfo(check.Message);
        if (editorShown) editor_->ShowEditor();
        return;
    }
    // The messages of opening the file stay above the findings: a boundary the map could not build says why.
    if (log_) {
        // The check's lines are merged into the lines already in the log, and the count line is
        // selected when one is found.
        log_->SetLines(LogWithCheck(log_->Lines(), check.ActionLog));
        const int count = CheckCountRow(log_->Lines(), int(log_->Lines().size()) - 1);
        if (count >= 0) log_->SelectRow(count);
    }
    if (editorShown) editor_->ShowEditor();
    ShowActionLog();
    if (editor_) editor_->SetStructureChanged(false);
}

void TFormXMLMain::GotoFindingLine(const QString& line, int row) {
    // Only the check's findings jump: the count line and the lines above it (the opening's messages) do not.
    const int count = log_ ? CheckCountRow(log_->Lines(), row) : 0;
    if (count < 0) return;
    const bool changed = editor_ && editor_->StructureChanged();
    // row − count is the finding's place counted from the count line. When the editor's structure
    // has changed since the check, changed is passed so GotoFinding can take it into account.
    GotoFinding(row - count, line, changed,
                [this](const QString& location, const QString& element) { ShowInEditor(location, element); });
}

bool TFormXMLMain::SaveWorkingCopy() {
    QString problem;
    {
        // Messages raised by the saver are held back inside this scope. When the saver reports
        // nothing, the last held message becomes the problem instead.
        const TSilentMessagesScope silent;
        problem = saver_ ? saver_() : QStringLiteral("Збереження робочої копії недоступне.");
        if (problem.isEmpty()) problem = silent.LastMessage();
    }
    // Any text counts as a problem, including notes about a boundary left out of a written file:
    // these are shown in the error box too, and the call returns false.
    if (problem.isEmpty()) return true;
    ShowError(QStringLiteral("Отримана помилка тимчасового збереження:\r") + problem);
    return false;
}

bool TFormXMLMain::ReloadAfterMapEdit() {
    ExchangeDocument& doc = File.Document();
    const QString saveError = QStringLiteral("Отримана помилка тимчасового збереження:\r");
    if (!HasWorkingCopy(true)) {
        ShowError(saveError + QStringLiteral("Файл ще не завантажений."));
        return false;
    }
    // An emptied or unparsed document would wipe the working copy: it is never written.
    if (!doc.IsActive() || !doc.DocumentElement()) {
        ShowError(saveError + QStringLiteral("документ не завантажений, робоча копія залишилась без змін."));
        return false;
    }
    // The document is written in the encoding it was read in, so saving the working copy does not
    // change its encoding.
    if (const TStatus saved = doc.SaveToFile(File.WorkingCopy, doc.SourceEncoding()); !saved) {
        ShowError(saveError + saved.Error());
        doc.Clear();
        return false;
    }
    // The navigator is rebuilt from the saved document before the map. A map failure therefore
    // still leaves the navigator matching the file.
    RebuildNavigator(doc);
    bool ok = true;
    if (map_) {
        map_->RefreshMap();
        const QString readError = QStringLiteral("Отримана помилка тимчасового зчитування:\r");
        try {
            // Cleared first, so the error shown is the one this rebuild set and not one left from
            // earlier.
            LastErrorText.clear();
            if (!map_->BuildMapObjects(doc)) {
                ShowError(readError + LastErrorText);
                ok = false;
            }
        } catch (const std::exception& e) {
            ShowError(readError + QString::fromUtf8(e.what()));
            ok = false;
        }
    }
    // Once the working copy has been written, the document is cleared whether the map succeeded or
    // not; the return value tells only whether the map objects were rebuilt.
    doc.Clear();
    return ok;
}
