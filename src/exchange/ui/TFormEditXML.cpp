/*
 * Shows an XML exchange document as a tree, lets the user change leaf values and add, delete or
 * switch blocks, and saves the file. Loading reads the document and, the first time, a description
 * file, then resets the model and opens rows within a budget. Selecting a row refills the value
 * panel, which binds a line edit or a reference combo box to that row through bound_. Edits go
 * through StoreValue, which snapshots the element, sets the value in the model and pushes an undo
 * command. Block commands snapshot the affected element, change the document, push a command,
 * rebuild that part of the model and reselect. SuppressEvents keeps the panel's own signals from
 * storing values while code fills it, and the undo stack's clean state drives the save button.
 */
#include "exchange/ui/TFormEditXML.h"
#include "common/GlobalVar.h"
#include "common/Settings.h"
#include "common/ui/LastError.h"

#include "common/Messages.h"
#include "common/ui/ShellPorts.h"
#include "data/ReferenceCache.h"
#include "data/TFormMain.h"
#include "exchange/ExchangePaths.h"
#include "exchange/NodeLibrary.h"
#include "exchange/OpenExchangeFile.h"
#include "exchange/ui/PickFromList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QQueue>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

// A message box or picker of the editor may leave the main window in front once it closes, and the user
// then reads of a window he cannot see: the editor comes back to the front when its command ends.
class TKeepEditorInFront {
public:
    explicit TKeepEditorInFront(TFormEditXML* editor) : editor_(editor) {}
    // Runs on every return from a command, early ones included. An editor that was closed
    // meanwhile is not shown again.
    ~TKeepEditorInFront() {
        if (editor_->isVisible()) editor_->ShowEditor();
    }
    TKeepEditorInFront(const TKeepEditorInFront&) = delete;
    TKeepEditorInFront& operator=(const TKeepEditorInFront&) = delete;

private:
    TFormEditXML* editor_;
};

} // namespace

namespace {

// Rows opened without being asked for: enough for every ordinary file to show its tree as it is built,
// while the parcels of a large file wait until their parent is opened.
constexpr int kExpandBudgetOnLoad = 3000;
constexpr int kExpandBudgetOnOpen = 1500;

// Makes each row of the popup list show the combo's display text, the cache entry when there is
// one, instead of the stored item text.
class TRefItemDelegate : public QStyledItemDelegate {
public:
    TRefItemDelegate(TRefComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = combo_->ItemDisplayText(index.row());
    }

private:
    TRefComboBox* combo_;
};

} // namespace

// ---- TRefComboBox
// ------------------------------------------------------------------------------------------

TRefComboBox::TRefComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new TRefItemDelegate(this));
    setMaxVisibleItems(15);
    setInsertPolicy(QComboBox::NoInsert);
}

// The cache is not owned. With a null cache, the item texts are shown as they are.
void TRefComboBox::SetTable(const TReferenceCache* cache, const QString& table) {
    cache_ = cache;
    table_ = table;
}

// An index out of range, including -1 for no selection, gives empty text. An empty cache entry
// falls back to the item's own text.
QString TRefComboBox::ItemDisplayText(int index) const {
    if (index < 0 || index >= count()) return {};
    const QString text = cache_ ? cache_->ReferenceEntryText(table_, index, false) : QString();
    return text.isEmpty() ? itemText(index) : text;
}

// An editable combo draws its line edit itself. Only the closed, non-editable box is drawn here,
// with the same display text as the popup.
void TRefComboBox::paintEvent(QPaintEvent* e) {
    if (isEditable()) {
        QComboBox::paintEvent(e);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText = ItemDisplayText(currentIndex());
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

// ---- TFormEditXML
// ------------------------------------------------------------------------------------------

TFormEditXML::TFormEditXML(QWidget* parent, bool viewOnly) : QMainWindow(parent), ViewOnly(viewOnly) {
    setObjectName(QStringLiteral("TFormEditXML"));
    setWindowTitle(QStringLiteral("Редагування XML"));
    // An ordinary window: it does not stay above the other windows of the program.
    resize(760, 820);
    // Without a data module refs_ stays null, and reference rows then get empty lists.
    if (DataModule()) refs_ = &DataModule()->ReferenceCache;
    model_ = new TXmlEditorModel(this);
    undo_ = new QUndoStack(this);
    BuildWidgets();
    BuildMenus();
    // The value controls stay hidden until a value row is selected.
    HideValueControls();
    // "Зберегти" follows the changes: undone back to the state last saved, there is nothing to save.
    connect(undo_, &QUndoStack::cleanChanged, this,
            [this](bool clean) { saveButton_->setEnabled(!clean && !ViewOnly); });
}

TFormEditXML::~TFormEditXML() = default;

void TFormEditXML::BuildWidgets() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* searchRow = new QHBoxLayout();
    auto* searchLabel = new QLabel(QStringLiteral("Пошук розділу:"), central);
    searchEdit_ = new QLineEdit(central);
    searchEdit_->setObjectName(QStringLiteral("EditSearch"));
    searchLabel->setBuddy(searchEdit_);
    auto* searchButton = new QPushButton(QStringLiteral(">>>"), central);
    searchButton->setObjectName(QStringLiteral("BSearch"));
    searchButton->setToolTip(QStringLiteral("Знайти далі"));
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(searchEdit_, 1);
    searchRow->addWidget(searchButton);
    layout->addLayout(searchRow);
    connect(searchButton, &QPushButton::clicked, this, &TFormEditXML::SearchCommand);
    connect(searchEdit_, &QLineEdit::returnPressed, this, &TFormEditXML::SearchCommand);

    tree_ = new QTreeView(central);
    tree_->setObjectName(QStringLiteral("TreeXML"));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_->header()->setStretchLastSection(true);
    // The selection stays visible when the tree loses the focus.
    QPalette pal = tree_->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    tree_->setPalette(pal);
    // Mouse presses and releases reach the viewport, and key presses reach the tree; eventFilter
    // handles both.
    tree_->viewport()->installEventFilter(this);
    tree_->installEventFilter(this);
    layout->addWidget(tree_, 1);
    // When code changes the current row under SuppressEvents, it calls RefreshValuePanel itself
    // afterwards.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!SuppressEvents) RefreshValuePanel();
    });
    connect(tree_, &QTreeView::expanded, this, &TFormEditXML::RowExpanded);
    // Only a leaf row with a record sends the focus to whichever value control the panel shows.
    connect(tree_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!model_->Record(index) || model_->hasChildren(index)) return;
        if (valueCombo_->isVisible())
            valueCombo_->setFocus();
        else if (valueEdit_->isVisible())
            valueEdit_->setFocus();
    });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu takes the button's release: the panel follows the row the press highlighted now.
        RefreshValuePanel();
        UpdateMenuState();
        treeMenu_->popup(tree_->viewport()->mapToGlobal(at));
    });

    auto* valueRow = new QHBoxLayout();
    valueLabel_ = new QLabel(QStringLiteral("Значення:"), central);
    valueEdit_ = new QLineEdit(central);
    valueEdit_->setObjectName(QStringLiteral("EditValue"));
    valueCombo_ = new TRefComboBox(central);
    valueCombo_->setObjectName(QStringLiteral("ComboValue"));
    valueCombo_->setContextMenuPolicy(Qt::CustomContextMenu);
    valueRow->addWidget(valueLabel_);
    valueRow->addWidget(valueEdit_, 1);
    valueRow->addWidget(valueCombo_, 1);
    layout->addLayout(valueRow);
    // textChanged also fires on setText, but RefreshValuePanel fills the box under SuppressEvents,
    // so only typing stores.
    connect(valueEdit_, &QLineEdit::textChanged, this, &TFormEditXML::ValueEdited);
    valueEdit_->installEventFilter(this);
    // Both signals lead to ComboChosen: activated for a choice from the list, currentIndexChanged
    // for keyboard stepping. Index changes made by code are set under SuppressEvents.
    connect(valueCombo_, &QComboBox::activated, this, &TFormEditXML::ComboChosen);
    connect(valueCombo_, &QComboBox::currentIndexChanged, this, &TFormEditXML::ComboChosen);
    connect(valueCombo_, &QComboBox::customContextMenuRequested, this,
            [this](const QPoint& at) { comboMenu_->popup(valueCombo_->mapToGlobal(at)); });

    auto* typeRow = new QHBoxLayout();
    typeLabel_ = new QLabel(QStringLiteral("Тип даних:"), central);
    typeText_ = new QLabel(central);
    typeText_->setObjectName(QStringLiteral("LabelTypeText"));
    refEditable_ = new QCheckBox(QStringLiteral("Довідник редагується"), central);
    refEditable_->setObjectName(QStringLiteral("CheckBoxRefEdit"));
    refEditable_->setToolTip(QStringLiteral("Довідник редагується. Можливо увести власне значення"));
    typeRow->addWidget(typeLabel_);
    typeRow->addWidget(typeText_, 1);
    typeRow->addWidget(refEditable_);
    layout->addLayout(typeRow);
    // Making the combo editable gives it a line edit, which then gets the typed-text handler, the
    // undo-key filter and the row's current caption. UniqueConnection keeps ComboTyped from being
    // connected twice to the same line edit.
    connect(refEditable_, &QCheckBox::toggled, this, [this](bool on) {
        const bool was = SuppressEvents;
        SuppressEvents = true;
        valueCombo_->setEditable(on);
        if (on) {
            connect(valueCombo_->lineEdit(), &QLineEdit::textEdited, this, &TFormEditXML::ComboTyped,
                    Qt::UniqueConnection);
            valueCombo_->lineEdit()->installEventFilter(this);
            if (bound_.isValid()) valueCombo_->setEditText(model_->Caption(bound_));
        }
        SuppressEvents = was;
    });

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    saveButton_ = new QPushButton(QStringLiteral("Зберегти"), central);
    saveButton_->setObjectName(QStringLiteral("BSave"));
    saveButton_->setToolTip(QStringLiteral("Зберегти зміни"));
    saveButton_->setEnabled(false);
    auto* closeButton = new QPushButton(QStringLiteral("Закрити"), central);
    closeButton->setObjectName(QStringLiteral("BClose"));
    buttons->addWidget(saveButton_);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(saveButton_, &QPushButton::clicked, this, &TFormEditXML::SaveCommand);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // In view-only mode the button is also kept disabled by the cleanChanged handler and
    // SetSaveEnabled.
    if (ViewOnly) saveButton_->hide();

    setCentralWidget(central);
}

void TFormEditXML::BuildMenus() {
    treeMenu_ = new QMenu(this);
    treeMenu_->setObjectName(QStringLiteral("PopupMenuTree"));
    // When view-only, undoAction_ stays null, and eventFilter relies on that.
    if (!ViewOnly) {
        // The entries name the change they undo or redo; the keys work anywhere in the window.
        undoAction_ = undo_->createUndoAction(this, QStringLiteral("Скасувати"));
        undoAction_->setObjectName(QStringLiteral("ACT_UNDO"));
        undoAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
        redoAction_ = undo_->createRedoAction(this, QStringLiteral("Повторити"));
        redoAction_->setObjectName(QStringLiteral("ACT_REDO"));
        redoAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
        for (QAction* a : {undoAction_, redoAction_}) {
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
            treeMenu_->addAction(a);
        }
        treeMenu_->addSeparator();
    }
    // Creates a menu action. A shortcut is added to `scope` with WidgetShortcut context, so Ctrl+C
    // and Delete act only while the tree has the focus, not in the value boxes.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key,
                      QWidget* scope, void (TFormEditXML::*slot)()) {
        auto* a = new QAction(caption, menu);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetShortcut);
            scope->addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        menu->addAction(a);
        return a;
    };
    add(treeMenu_, "POPUP_COPY", QStringLiteral("Копіювати текст"), QKeySequence(QStringLiteral("Ctrl+C")),
        tree_, &TFormEditXML::CopyRowTextCommand);
    add(treeMenu_, "POPUP_CHANGE_TYPE", QStringLiteral("Змінити тип"), {}, tree_,
        &TFormEditXML::ChangeTypeCommand)
        ->setVisible(!ViewOnly);
    add(treeMenu_, "POPUP_ADD_BLOCK", QStringLiteral("Додати новий блок"), {}, tree_,
        &TFormEditXML::AddBlockCommand)
        ->setVisible(!ViewOnly);
    QAction* del = add(treeMenu_, "POPUP_DELETE", QStringLiteral("Видалити блок"),
                       QKeySequence(Qt::Key_Delete), tree_, &TFormEditXML::DeleteBlockCommand);
    del->setVisible(!ViewOnly);
    // In view-only mode the Delete key is also taken off the tree.
    if (ViewOnly) tree_->removeAction(del);

    comboMenu_ = new QMenu(this);
    comboMenu_->setObjectName(QStringLiteral("PopupMenuCombo"));
    // An editable combo gives its typed text. Otherwise the current item's text is copied, or
    // empty text when nothing is selected.
    auto* copy = new QAction(QStringLiteral("Копіювати  текст"), comboMenu_);
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    // With WidgetWithChildrenShortcut on the combo, the keys also work inside its line edit.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this] {
        const QString text = refEditable_->isChecked()          ? valueCombo_->currentText()
                             : valueCombo_->currentIndex() >= 0 ? valueCombo_->currentText()
                                                                : QString();
        QApplication::clipboard()->setText(text);
    });
    auto* paste = new QAction(QStringLiteral("Вставити текст"), comboMenu_);
    paste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QAction::triggered, this, [this] {
        // Only the selection moves; the value is stored when an item is chosen.
        const QString clip = QApplication::clipboard()->text();
        int found = -1;
        // The last case-insensitive match wins. No match gives -1, which empties the selection.
        for (int i = 0; i < valueCombo_->count(); ++i)
            if (valueCombo_->itemText(i).compare(clip, Qt::CaseInsensitive) == 0) found = i;
        const bool was = SuppressEvents;
        SuppressEvents = true;
        valueCombo_->setCurrentIndex(found);
        SuppressEvents = was;
    });
    auto* clear = new QAction(QStringLiteral("Очистити"), comboMenu_);
    clear->setShortcut(QKeySequence(Qt::Key_Delete));
    clear->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The box is emptied under SuppressEvents so that its signals store nothing. The empty value
    // is then stored once, as one undo entry.
    connect(clear, &QAction::triggered, this, [this] {
        const bool was = SuppressEvents;
        SuppressEvents = true;
        valueCombo_->setCurrentIndex(-1);
        if (valueCombo_->isEditable()) valueCombo_->setEditText(QString());
        SuppressEvents = was;
        StoreValue(QString());
    });
    for (QAction* a : {copy, paste, clear}) {
        comboMenu_->addAction(a);
        valueCombo_->addAction(a);
    }
}

// Finds only actions parented to the menu, the ones made by add; undo and redo belong to the
// window.
QAction* TFormEditXML::TreeAction(const QString& name) const {
    return treeMenu_->findChild<QAction*>(name);
}

// Change type is enabled only for an element that has a parent and variants. Add and delete need
// an element row, so value rows have all three disabled.
void TFormEditXML::UpdateMenuState() {
    const QModelIndex at = SelectedIndex();
    const TNodeRec* rec = model_->Record(at);
    TreeAction(QStringLiteral("POPUP_COPY"))->setEnabled(at.isValid());
    bool variants = false;
    if (rec && rec->IsElement && rec->Node.parent())
        variants = !VariantsFor(ElementName(rec->Node.parent()), ElementName(rec->Node)).isEmpty();
    TreeAction(QStringLiteral("POPUP_CHANGE_TYPE"))->setEnabled(variants);
    TreeAction(QStringLiteral("POPUP_ADD_BLOCK"))->setEnabled(rec && rec->IsElement);
    TreeAction(QStringLiteral("POPUP_DELETE"))->setEnabled(rec && rec->IsElement);
}

bool TFormEditXML::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride && undoAction_ &&
        (watched == valueEdit_ || (valueCombo_->lineEdit() && watched == valueCombo_->lineEdit()))) {
        // The value box's own undo would only type the text back; the window's undo takes the keys.
        const auto* ke = static_cast<QKeyEvent*>(e);
        // For undo or redo keys, ignoring ShortcutOverride and returning true stops the line edit
        // from claiming the key. The window shortcut then fires.
        const QKeySequence key(ke->keyCombination());
        if (key == undoAction_->shortcut() || key == redoAction_->shortcut()) {
            e->ignore();
            return true;
        }
    }
    if (watched == tree_ && e->type() == QEvent::KeyPress) {
        // Typing on a row is typing its value: the tree's own search by the first letters would jump to
        // another row. The text goes to the value box when the row has one, and is dropped otherwise.
        auto* ke = static_cast<QKeyEvent*>(e);
        // Only printable text without Ctrl, Alt or Meta counts, so arrows, Enter and shortcuts
        // keep their meaning in the tree; Shift still types capitals.
        const bool typed = !ke->text().isEmpty() && ke->text().at(0).isPrint() &&
                           !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed) {
            QWidget* box = nullptr;
            if (valueEdit_->isVisible() && valueEdit_->isEnabled() && !valueEdit_->isReadOnly())
                box = valueEdit_;
            else if (valueCombo_->isVisible() && valueCombo_->isEnabled() && valueCombo_->lineEdit())
                box = valueCombo_->lineEdit();
            if (box) {
                box->setFocus();
                // A copy is sent so the box receives the very character that moved the focus. The
                // original is swallowed whether or not a box took it.
                QKeyEvent copy(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(),
                               ke->count());
                QCoreApplication::sendEvent(box, &copy);
            }
            return true;
        }
    }
    if (watched == tree_->viewport()) {
        // Any button selects the row under the pointer; the value panel follows when it is released.
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            const QModelIndex at = tree_->indexAt(me->position().toPoint());
            // Left presses are left to the tree's own selection. For other buttons, the row is
            // made current under SuppressEvents, so the currentChanged handler does not refresh
            // here.
            if (at.isValid() && me->button() != Qt::LeftButton) {
                SuppressEvents = true;
                tree_->setCurrentIndex(at);
                SuppressEvents = false;
                // The context menu opened by the right button takes its release.
                if (me->button() == Qt::RightButton) RefreshValuePanel();
            }
        } else if (e->type() == QEvent::MouseButtonRelease) {
            // Queued so the refresh runs after the tree has handled the release and settled its
            // current index.
            QMetaObject::invokeMethod(
                this, [this] { RefreshValuePanel(); }, Qt::QueuedConnection);
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---- Loading -------------------------------------------------------------------------------------------

bool TFormEditXML::LoadEditorDocument(const QString& namesFile, const QString& file) {
    // TRestore puts the cursor back on every return.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const QModelIndex selected = SelectedIndex();
    // The selected row is kept as a number from RowPosition and looked up again with RowAtPosition
    // after the reload; -1 when nothing is selected.
    const int position = selected.isValid() ? RowPosition(model_->FirstRef(), model_->RefOf(selected)) : -1;

    HideValueControls();
    bound_ = QPersistentModelIndex();
    // The panel and model are emptied first; on a failed load they stay empty.
    model_->Clear();
    // The changes undone and redone are those of the document read last.
    undo_->clear();
    if (const TStatus loaded = doc_.LoadFromFile(file); !loaded) {
        ShowError(QStringLiteral("Завантаження файлу XML.\rПомилка: ") + loaded.Error());
        return false;
    }
    // The description file is read once per window. Later loads reuse it, so namesFile matters
    // only until it has been read.
    if (!descLoaded_) {
        const QString names = ChooseDescriptionFile(namesFile, doc_, GlobalVar().Settings);
        if (!QFileInfo::exists(names)) {
            ShowError(QStringLiteral("Завантаження бібліотеки XML.Помилка: Відсутній шаблон \"") + names +
                      QStringLiteral("\"."));
            doc_.Clear();
            return false;
        }
        if (const TStatus loaded = desc_.LoadFromFile(names); !loaded) {
            ShowError(QStringLiteral("Завантаження бібліотеки XML.\rПомилка: ") + loaded.Error());
            doc_.Clear();
            return false;
        }
        descLoaded_ = true;
    }
    // Line lookups go by the file as read until the next save.
    linesFromSource_ = true;
    linesFromWritten_ = false;
    writtenLines_.clear();
    model_->Reset(doc_.DocumentElement(), desc_.DocumentElement());
    const QModelIndex first = model_->FirstRow();
    if (first.isValid()) {
        // The first row and its direct children are opened with autoExpanding_ set, so RowExpanded
        // starts no pass for each. A single pass with the larger load budget follows.
        autoExpanding_ = true;
        tree_->expand(first);
        for (int r = 0; r < model_->rowCount(first); ++r)
            tree_->expand(model_->index(r, 0, first));
        autoExpanding_ = false;
        ExpandByDefault(first, kExpandBudgetOnLoad);
    }
    if (position >= 0) {
        const TRowRef at = RowAtPosition(model_->FirstRef(), position);
        if (!at.IsNull()) SelectRef(at);
    }
    // The paths are recorded only after a successful load.
    EditorFilePath = file;
    EditorNamesPath = namesFile;
    return true;
}

// Opens, top down, the rows that are open when built, until about `budget` rows have been shown.
void TFormEditXML::ExpandByDefault(const QModelIndex& from, int budget) {
    // expand() below emits expanded, and this flag stops RowExpanded from nesting another pass
    // inside this one.
    if (autoExpanding_) return;
    autoExpanding_ = true;
    QQueue<QModelIndex> queue;
    queue.enqueue(from);
    int shown = 0;
    while (!queue.isEmpty() && shown < budget) {
        const QModelIndex at = queue.dequeue();
        if (!tree_->isExpanded(at)) {
            // Breadth first: the starting row is always opened, and other closed rows only when
            // the model marks them open when built.
            if (at != from && !model_->ExpandedWhenBuilt(at)) continue;
            tree_->expand(at);
        }
        const int n = model_->rowCount(at);
        // Each visited row adds its child count, and the check comes before each row, so the last
        // one may overshoot. Example: budget 1500, a row with 1000 children, then two with 400
        // each: totals 1000, 1400, 1800, then the pass stops.
        shown += n;
        for (int r = 0; r < n; ++r) {
            const QModelIndex c = model_->index(r, 0, at);
            // Rows that are already open are entered too, so their open subtrees are counted and
            // continued.
            if (model_->ExpandedWhenBuilt(c) || tree_->isExpanded(c)) queue.enqueue(c);
        }
    }
    autoExpanding_ = false;
}

// A row opened by hand opens its default subtree with the smaller budget.
void TFormEditXML::RowExpanded(const QModelIndex& index) {
    if (!autoExpanding_) ExpandByDefault(index, kExpandBudgetOnOpen);
}

// raise and activateWindow bring the window in front, not only make it visible.
void TFormEditXML::ShowEditor() {
    show();
    raise();
    activateWindow();
}

void TFormEditXML::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
}

// The main window is the top-level widget that implements TMainWindowPort; the last match wins.
// Each branch acts only when the other window is in the opposite state, so the two do not keep
// toggling each other.
void TFormEditXML::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    // Minimising the editor minimises the program; restoring brings both back.
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TMainWindowPort*>(w)) main = w;
    if (!main || main == this) return;
    if (isMinimized() && !main->isMinimized())
        main->showMinimized();
    else if (!isMinimized() && main->isMinimized())
        main->showNormal();
}

// ---- Selection
// ---------------------------------------------------------------------------------------------

QModelIndex TFormEditXML::SelectedIndex() const {
    return tree_->currentIndex();
}

// Closed ancestors are opened with autoExpanding_ set, so no budgeted pass runs for them. The
// current row is set under SuppressEvents, so the panel is refreshed once, at the end.
void TFormEditXML::SelectIndex(const QModelIndex& index, bool expand) {
    if (!index.isValid()) return;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        if (!tree_->isExpanded(p)) {
            autoExpanding_ = true;
            tree_->expand(p);
            autoExpanding_ = false;
        }
    SuppressEvents = true;
    tree_->setCurrentIndex(index);
    SuppressEvents = false;
    if (expand) tree_->expand(index);
    // The row after it comes into view as well.
    const QModelIndex below = tree_->indexBelow(index);
    // The row below is scrolled to first. Scrolling back to the row keeps it visible when showing
    // both does not fit.
    tree_->scrollTo(below.isValid() ? below : index);
    tree_->scrollTo(index);
    RefreshValuePanel();
}

void TFormEditXML::SelectRef(const TRowRef& ref) {
    SelectIndex(model_->IndexOf(ref), false);
}

// The found row is selected and opened; false when RowAtPath finds nothing.
bool TFormEditXML::SelectElementPath(const QStringList& path) {
    const TRowRef at = RowAtPath(model_->FirstRef(), path);
    if (at.IsNull()) return false;
    SelectIndex(model_->IndexOf(at), true);
    return true;
}

bool TFormEditXML::SelectLine(int line) {
    // Lines of the file as it was read are its own; once written, those of the file written.
    TRowRef at;
    // After a load, lines are those of the file as read. After a save whose file could be read
    // back, they are the start lines of elements in that file. Otherwise they are computed from
    // the model's rows.
    if (linesFromSource_)
        at = RowAtSourceLine(doc_, line);
    else if (linesFromWritten_)
        at = RowAtElementLine(doc_.DocumentElement(), writtenLines_, line);
    else
        at = RowAtWrittenLine(model_->FirstRef(), line);
    if (at.IsNull()) return false;
    SelectIndex(model_->IndexOf(at), true);
    return true;
}

// ---- Value panel
// -------------------------------------------------------------------------------------------

void TFormEditXML::HideValueControls() {
    for (QWidget* w : std::initializer_list<QWidget*>{valueLabel_, valueEdit_, valueCombo_, typeLabel_,
                                                      typeText_, refEditable_})
        w->hide();
}

// The panel is hidden and unbound first, so element rows and an empty selection end with nothing
// shown. bound_ is set only after the filling done under SuppressEvents, so the handlers ignore
// the values code sets.
void TFormEditXML::RefreshValuePanel() {
    if (SuppressEvents) return;
    HideValueControls();
    bound_ = QPersistentModelIndex();
    const QModelIndex at = SelectedIndex();
    const TNodeRec* rec = model_->Record(at);
    if (!rec || rec->IsElement) return;
    valueLabel_->show();
    typeLabel_->show();
    typeText_->show();
    typeText_->setText(rec->TypeText);
    SuppressEvents = true;
    const QString caption = model_->Caption(at);
    if (IsReferenceType(rec->TypeText)) {
        valueCombo_->show();
        refEditable_->show();
        // The table name given to the combo is the spec with every '*' removed.
        const QString spec = ReferenceSpec(rec->TypeText);
        QStringList items;
        if (refs_) refs_->ReferenceList(spec, items);
        valueCombo_->clear();
        valueCombo_->SetTable(refs_, QString(spec).remove(QLatin1Char('*')));
        valueCombo_->addItems(items);
        int found = -1;
        // The first case-insensitive match of the caption is taken. With none, the index is -1 and
        // the box is empty.
        for (int i = 0; i < items.size() && found < 0; ++i)
            if (items[i].compare(caption, Qt::CaseInsensitive) == 0) found = i;
        valueCombo_->setCurrentIndex(found);
        // With free entry allowed, the box shows the stored caption even when the list lacks it.
        if (refEditable_->isChecked()) valueCombo_->setEditText(caption);
    } else {
        valueEdit_->show();
        // The shown text passes through ValueForDisplay, and ValueEdited passes typed text back
        // through ValueToStore with the same type.
        valueEdit_->setText(ValueForDisplay(rec->TypeText, caption));
    }
    bound_ = at;
    SuppressEvents = false;
}

void TFormEditXML::ValueEdited(const QString& text) {
    if (SuppressEvents || !bound_.isValid()) return;
    StoreValue(ValueToStore(model_->Record(bound_)->TypeText, text));
}

// Index -1 stores nothing; the clear action stores the empty value itself. An editable box also
// takes the chosen item's text as its edit text.
void TFormEditXML::ComboChosen(int index) {
    if (SuppressEvents || !bound_.isValid() || index < 0) return;
    StoreValue(valueCombo_->itemText(index));
    if (valueCombo_->isEditable()) {
        const bool was = SuppressEvents;
        SuppressEvents = true;
        valueCombo_->setEditText(valueCombo_->itemText(index));
        SuppressEvents = was;
    }
}

void TFormEditXML::ComboTyped(const QString& text) {
    if (SuppressEvents || !bound_.isValid()) return;
    StoreValue(text);
}

// Called from each value handler. The element is snapshotted before the model changes, so the
// command's before copy holds the old value.
void TFormEditXML::StoreValue(const QString& text) {
    if (!bound_.isValid()) return;
    if (QModelIndex(bound_) != SelectedIndex()) {
        // The panel edits the highlighted row only; one left on another row is brought to this one.
        RefreshValuePanel();
        return;
    }
    const TRowRef ref = model_->RefOf(bound_);
    // The element owning the value: for an EmptyValue row the node itself, otherwise its parent.
    const pugi::xml_node element = ref.EmptyValue ? ref.Node : ref.Node.parent();
    const TElementCopy before = CopyOfElement(element);
    model_->SetValue(bound_, text);
    // In view-only mode the model is still changed, but no command is pushed.
    if (ViewOnly) return;
    PushEdit(TXmlEditKind::Value, element, before, XmlEditText(TXmlEditKind::Value, ElementName(element)));
}

// The command reads the element as it is now, so PushEdit must follow the change. A change that
// left the element's text equal is dropped rather than pushed. A pushed Value command may merge
// into the one on top.
void TFormEditXML::PushEdit(TXmlEditKind kind, pugi::xml_node element, const TElementCopy& before,
                            const QString& text) {
    auto* command = new TXmlEditCommand(
        kind, element, before, text,
        [this](pugi::xml_node at, TXmlEditKind k, bool undone) { EditApplied(at, k, undone); });
    if (command->Unchanged()) {
        delete command;
        return;
    }
    undo_->push(command);
}

// An undone or redone change: the rows of the element are built again and the element (a value: its
// value row) is selected.
void TFormEditXML::EditApplied(pugi::xml_node element, TXmlEditKind kind, bool /*undone*/) {
    // The rebuild invalidates the bound row, so the panel is unbound first. An element with no row
    // in the model is left alone.
    bound_ = QPersistentModelIndex();
    const QModelIndex at = model_->IndexOf(ElementRowRef(element));
    if (!at.isValid()) return;
    model_->RebuildChildren(at);
    if (kind == TXmlEditKind::Value) {
        SelectIndex(model_->index(0, 0, at), false);
        return;
    }
    tree_->expand(at);
    ExpandByDefault(at, kExpandBudgetOnOpen);
    SelectIndex(at, false);
    // Structural undo and redo set the same flag that block commands set through Changed(true).
    structureChanged_ = true;
}

// ---- Saving
// ------------------------------------------------------------------------------------------------

bool TFormEditXML::SaveEnabled() const {
    return saveButton_->isEnabled();
}

void TFormEditXML::SetSaveEnabled(bool on) {
    // Saved elsewhere or dropped: the state now is the one "Зберегти" has nothing to add to.
    if (!on) undo_->setClean();
    saveButton_->setEnabled(on && !ViewOnly);
}

// A failure sets LastErrorText and shows nothing, so callers choose how to report it. After a
// save, line lookups leave the source file: they use the start lines of the file read back, or the
// rows when reading it back fails.
bool TFormEditXML::SaveEditorDocumentAs(const QString& path) {
    if (!doc_.DocumentElement()) {
        LastErrorText = QStringLiteral("Файл ще не завантажений.");
        return false;
    }
    if (const TStatus saved = doc_.SaveToFile(path, doc_.SourceEncoding()); !saved) {
        LastErrorText = saved.Error();
        return false;
    }
    linesFromSource_ = false;
    ExchangeDocument written;
    linesFromWritten_ = written.LoadFromFile(path).Ok(); // else lines are counted from the rows
    writtenLines_ = linesFromWritten_ ? ElementStartLines(written) : std::vector<int>();
    return true;
}

bool TFormEditXML::SaveEditorDocument() {
    if (!SaveEditorDocumentAs(EditorFilePath)) {
        ShowError(QStringLiteral("Збереження файлу XML.\rПомилка: ") + LastErrorText);
        return false;
    }
    return true;
}

void TFormEditXML::SaveCommand() {
    const TKeepEditorInFront front(this);
    if (ViewOnly) return;
    if (!SaveEditorDocument()) return;
    // The history stays: undoing after a save brings back the changes to save.
    undo_->setClean();
    // setClean disables the button only when the stack's clean state changes. This call also
    // covers a button that Changed() enabled while the stack was already clean.
    saveButton_->setEnabled(false);
}

// With unsaved changes the user is asked. Cancel, a dismissed box (None) or a failed save keeps
// the window open; No closes without saving.
void TFormEditXML::closeEvent(QCloseEvent* e) {
    if (!ViewOnly && saveButton_->isEnabled()) {
        const TMsgButton answer = AskConfirm(QStringLiteral("Зберегти зміни?"),
                                             {TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel});
        if (answer == TMsgButton::Cancel || answer == TMsgButton::None) {
            e->ignore();
            return;
        }
        if (answer == TMsgButton::Yes && !SaveEditorDocument()) {
            e->ignore();
            return;
        }
        // With the button off, a later close of the same window does not ask again about these
        // changes.
        saveButton_->setEnabled(false);
    }
    HideBalloon();
    QMainWindow::closeEvent(e);
}

// ---- Commands
// ----------------------------------------------------------------------------------------------

void TFormEditXML::Changed(bool structural) {
    // Enables saving without touching the undo stack; a structural change also sets
    // structureChanged_.
    if (ViewOnly) return;
    saveButton_->setEnabled(true);
    if (structural) structureChanged_ = true;
}

void TFormEditXML::CopyRowTextCommand() {
    const QModelIndex at = SelectedIndex();
    if (!at.isValid()) return;
    // Only the caption up to the first '/' is copied, trimmed; "Phone / extra" gives "Phone".
    QApplication::clipboard()->setText(model_->Caption(at).section(QLatin1Char('/'), 0, 0).trimmed());
}

// The parent is snapshotted because switching may replace the child with another element. The row
// number and parent index are taken first, so that after the rebuild the new block is selected at
// the same place.
void TFormEditXML::ChangeTypeCommand() {
    const TKeepEditorInFront front(this);
    const QModelIndex at = SelectedIndex();
    const TNodeRec* rec = model_->Record(at);
    if (ViewOnly || !rec || !rec->IsElement) return;
    const pugi::xml_node node = rec->Node;
    const pugi::xml_node parent = node.parent();
    const QStringList variants = VariantsFor(ElementName(parent), ElementName(node));
    if (!variants.isEmpty()) {
        QString chosen;
        if (!PickFromList(this, QStringLiteral("Вибір"), QStringLiteral("Значення"), 350, variants,
                          VariantIndexOf(variants, ElementName(node)), &chosen))
            return;
        // The chosen entry's code is compared with the current name, so picking the current
        // variant changes nothing.
        const QString code = VariantCode(chosen);
        if (code != ElementName(node)) {
            if (NodeLibrary().IsEmpty()) EnsureTemplate();
            const int position = at.row();
            const QModelIndex parentIndex = at.parent();
            const TElementCopy before = CopyOfElement(parent);
            const QString oldName = ElementName(node);
            // When SwitchVariant returns null, nothing is pushed or rebuilt.
            if (const pugi::xml_node switched = SwitchVariant(node, code)) {
                PushEdit(TXmlEditKind::Variant, parent, before,
                         XmlEditText(TXmlEditKind::Variant, oldName, ElementName(switched)));
                bound_ = QPersistentModelIndex();
                model_->RebuildChildren(parentIndex);
                tree_->expand(parentIndex);
                ExpandByDefault(parentIndex, kExpandBudgetOnOpen);
                SelectIndex(model_->index(position, 0, parentIndex), false);
            }
        }
    }
    Changed(true);
}

// Loads the template only while templ_ is inactive, then fills the shared node library when it is
// empty. Returns false with LastErrorText when the template cannot be read.
bool TFormEditXML::EnsureTemplate() {
    if (!templ_.IsActive()) {
        if (const TStatus loaded = templ_.LoadFromFile(TemplateFile(GlobalVar().Settings)); !loaded) {
            LastErrorText = loaded.Error();
            return false;
        }
    }
    if (NodeLibrary().IsEmpty()) (void)BuildNodeLibrary(NodeLibrary(), templ_);
    return true;
}

void TFormEditXML::AddBlockCommand() {
    const TKeepEditorInFront front(this);
    const QModelIndex at = SelectedIndex();
    const TNodeRec* rec = model_->Record(at);
    if (ViewOnly || !rec || !rec->IsElement) return;
    const pugi::xml_node target = rec->Node;
    EnsureTemplate();
    // The template node at the same element path supplies the blocks that may be added. No active
    // template or no such node ends with an error.
    const pugi::xml_node templ = templ_.IsActive()
                                     ? FindNodeAtPath(templ_.DocumentElement(), {}, ElementPathOf(target))
                                     : pugi::xml_node();
    if (!templ) {
        ShowError(QStringLiteral("Не знайдено шаблон вузла!"));
        return;
    }
    const QStringList candidates = AddCandidates(target, templ, desc_.DocumentElement());
    if (candidates.isEmpty()) {
        ShowInfo(QStringLiteral("Добавати нічого."));
        return;
    }
    QString chosen;
    if (!PickFromList(this, QStringLiteral("Додавання блоку"), QStringLiteral("Блок"), 450, candidates, -1,
                      &chosen))
        return;
    const QString name = CaptionName(chosen);
    // These blocks are refused here, before anything is snapshotted or changed.
    if (AddedOnMapOnly(name)) {
        ShowInfo(QStringLiteral("Ці блоки додаються в карті разом з межами."));
        return;
    }
    const TElementCopy before = CopyOfElement(target);
    // A null result means nothing was added, so no command is pushed.
    const pugi::xml_node copy = AddBlockFromTemplate(target, templ, name);
    if (!copy) return;
    PushEdit(TXmlEditKind::AddBlock, target, before, XmlEditText(TXmlEditKind::AddBlock, name));
    // Counts child rows up to the new block's node to find the row to select after the rebuild; a
    // third row gives 2. When the node is not found, the index is invalid and SelectIndex does
    // nothing.
    int position = 0;
    for (TRowRef r = FirstChildRow(ElementRowRef(target)); !r.IsNull() && r.Node != copy;
         r = NextSiblingRow(r))
        ++position;
    bound_ = QPersistentModelIndex();
    model_->RebuildChildren(at);
    tree_->expand(at);
    ExpandByDefault(at, kExpandBudgetOnOpen);
    SelectIndex(model_->index(position, 0, at), false);
    Changed(true);
}

void TFormEditXML::DeleteBlockCommand() {
    const TKeepEditorInFront front(this);
    const QModelIndex at = SelectedIndex();
    const TNodeRec* rec = model_->Record(at);
    // The document element has no parent and cannot be deleted.
    if (ViewOnly || !rec || !rec->IsElement || !rec->Node.parent()) return;
    const TDeleteRule rule = DeleteRuleFor(rec->Node, rec->Mandatory);
    // Three rules only warn. AskMandatory goes on only after Yes, and Delete goes on at once.
    switch (rule) {
    case TDeleteRule::NotInEditor:
    case TDeleteRule::OnlyChangeType:
    case TDeleteRule::Required:
        ShowWarning(DeleteRuleText(rule));
        return;
    case TDeleteRule::AskMandatory:
        if (AskConfirm(DeleteRuleText(rule), {TMsgButton::Yes, TMsgButton::Cancel}) != TMsgButton::Yes)
            return;
        break;
    case TDeleteRule::Delete:
        break;
    }
    bound_ = QPersistentModelIndex();
    const pugi::xml_node parent = rec->Node.parent();
    const QString name = ElementName(rec->Node);
    // The parent is snapshotted before the model deletes the row, and undo restores the parent as
    // a whole.
    const TElementCopy before = CopyOfElement(parent);
    model_->DeleteRow(at);
    PushEdit(TXmlEditKind::DeleteBlock, parent, before, XmlEditText(TXmlEditKind::DeleteBlock, name));
    // The panel follows whichever row is current once the row is gone.
    RefreshValuePanel();
    Changed(true);
}

void TFormEditXML::SearchCommand() {
    const TKeepEditorInFront front(this);
    const QString text = searchEdit_->text().toLower();
    if (text.isEmpty()) {
        ShowBalloon(QString(), QStringLiteral("Не уведено значення."), 2, searchEdit_);
        searchEdit_->setFocus();
        return;
    }
    const TRowRef first = model_->FirstRef();
    if (first.IsNull()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Searches from the current row on. When nothing is found, the user may restart with a null
    // start, meaning from the top.
    TRowRef found = SearchRows(model_->DescriptionRoot(), first, model_->RefOf(SelectedIndex()), text);
    QApplication::restoreOverrideCursor();
    if (found.IsNull()) {
        if (AskConfirm(QStringLiteral("\"") + text + QStringLiteral("\" не знайдено. Почати з початку?"),
                       {TMsgButton::Yes, TMsgButton::Cancel}) != TMsgButton::Yes)
            return;
        found = SearchRows(model_->DescriptionRoot(), first, TRowRef{}, text);
        if (found.IsNull()) return; // nowhere in the file
    }
    SelectRef(found);
}

// ---- Commands of the main window
// ---------------------------------------------------------------------------

TFormEditXML* OpenViewOnlyEditor(const QString& file) {
    // A view-only editor has no parent and deletes itself on close. After a failed load, which
    // LoadEditorDocument has already reported, it is deleted at once and null is returned.
    auto* editor = new TFormEditXML(nullptr, true);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (!editor->LoadEditorDocument(QString(), file)) {
        delete editor;
        return nullptr;
    }
    editor->ShowEditor();
    return editor;
}

void OpenFileSimpleCommand(QWidget* parent) {
    const QString file = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Відкрити файл"), DefaultDialogFolder(), QStringLiteral("XML файли (*.xml)"));
    // The name is empty when the file dialog is cancelled.
    if (!file.isEmpty()) OpenViewOnlyEditor(file);
}

// The handler captures main by reference, so main must stay alive while the handler can run.
void RegisterEditorCommands(TMainWindowPort& main, TFormEditXML& editor) {
    main.SetEditorPort(&editor);
    main.SetCommandHandler(QStringLiteral("ACT_OPEN_FILE_SIMPLE"),
                           [&main] { OpenFileSimpleCommand(main.MainWidget()); });
}
