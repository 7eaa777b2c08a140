/*
 * Browses and edits one reference table and returns a cell of the chosen row. Run builds the
 * dialog and calls OpenTable, which loads the table into table_ (the grid's model), restores the
 * column layout and positions on the current value. After acceptance, ResultValue reads the result
 * column of the current row. Adding, copying, editing and deleting each run SQL through query_,
 * call NotifyTableChanged and then Reload, which re-reads the table and finds the affected row
 * again by key. Search, filter and the wheel only move the current row or narrow the shown rows,
 * and done saves the column layout whenever the dialog finishes.
 */
#include "valuation/ui/TFormIncomeRefEdit.h"
#include "common/ProgramFiles.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/ui/ShellPorts.h"
#include "common/ui/TFormDialog.h"
#include "data/SqlHelpers.h"
#include "data/TFormMain.h"
#include "data/TableChanges.h"
#include "valuation/LicenseeImport.h"
#include "valuation/ui/TFormEditLicensizat.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// These captions head the error messages of each operation. kNoRowText is shown by every action
// that needs a current row.
const QString kCaptionAdd = QStringLiteral("Додавання нового запису");
const QString kCaptionEdit = QStringLiteral("Редагування запису");
const QString kCaptionDelete = QStringLiteral("Видалення запису");
const QString kCaptionLoad = QStringLiteral("Завантаження");
const QString kNoRowText = QStringLiteral("Запис не виділен.");
// A column without a known size is edited as this many characters.
constexpr int kUnsizedColumn = 40;

// Auto-default is turned off, so pressing Enter does not fire a button. Enter is instead taken by
// the search box, which chooses, and by the grid filter, which edits. The minimum width is the
// text's advance plus 28 pixels.
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(text) + 28);
    return b;
}

} // namespace

TFormIncomeRefEdit::TFormIncomeRefEdit(QWidget* parent, TDataConnection* connection, TDataQuery* query)
    : QDialog(parent), connection_(connection), query_(query) {
    setObjectName(QStringLiteral("TFormIncomeRefEdit"));
    setWindowTitle(QStringLiteral("Довідник"));
    // When no connection or query is passed, the data module's reference pair is used. If both are
    // missing and there is no data module, the pointers stay null and OpenTable reports it.
    if (!connection_ && DataModule()) connection_ = &DataModule()->ADOConnectionRef;
    if (!query_ && DataModule()) query_ = &DataModule()->ADOQueryRef;

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGridRef"));
    grid_->setModel(&table_);
    // The grid never edits in place; every change goes through the dialogs and SQL below.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsMovable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    // The same highlight colours are used for active and inactive states, so the selected row
    // looks the same after focus leaves the grid.
    QPalette palette = grid_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(166, 202, 240));
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    grid_->setPalette(palette);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport filter catches the wheel and the grid filter catches Enter; both are handled in
    // eventFilter.
    grid_->viewport()->installEventFilter(this);
    grid_->installEventFilter(this);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("ESearch"));
    search_->installEventFilter(this);
    auto* find = Button(QStringLiteral("Знайти"), "BSearch", this);
    auto* orLabel = new QLabel(QStringLiteral("або"), this);
    auto* filter = Button(QStringLiteral("Фільтр"), "BFilter", this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(find);
    searchRow->addWidget(orLabel);
    searchRow->addWidget(filter);

    auto* add = Button(QStringLiteral("Додати"), "BAdd", this);
    auto* addCopy = Button(QStringLiteral("Додати копію"), "BAddCopy", this);
    auto* edit = Button(QStringLiteral("Редагувати"), "BEdit", this);
    auto* remove = Button(QStringLiteral("Видалити"), "BDelete", this);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add, addCopy, edit, remove})
        side->addWidget(b);
    side->addStretch();

    auto* choose = Button(QStringLiteral("Обрати"), "BChoose", this);
    auto* cancel = Button(QStringLiteral("Скасувати"), "BCancel", this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(choose);
    bottom->addWidget(cancel);

    auto* middle = new QHBoxLayout;
    middle->addWidget(grid_, 1);
    middle->addLayout(side);
    auto* main = new QVBoxLayout(this);
    main->addLayout(searchRow);
    main->addLayout(middle, 1);
    main->addLayout(bottom);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenuRef"));
    // Each action is also added to the grid with a widget shortcut context, so its key works only
    // while the grid has focus.
    auto action = [this](const QString& text, const char* name, const QKeySequence& key,
                         void (TFormIncomeRefEdit::*slot)()) {
        QAction* a = menu_->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        grid_->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(QStringLiteral("Додати"), "POPUP_ADD", QKeySequence(Qt::Key_Insert),
           &TFormIncomeRefEdit::AddRecord);
    action(QStringLiteral("Додати копію"), "POPUP_ADDCOPY", QKeySequence(Qt::CTRL | Qt::Key_Insert),
           &TFormIncomeRefEdit::AddCopy);
    action(QStringLiteral("Редагувати"), "POPUP_EDIT", QKeySequence(Qt::Key_Return),
           &TFormIncomeRefEdit::EditRecord);
    action(QStringLiteral("Видалити"), "POPUP_DELETE", QKeySequence(Qt::Key_Delete),
           &TFormIncomeRefEdit::DeleteRecord);
    menu_->addSeparator();
    action(QStringLiteral("Копіювати текст"), "POPUP_COPY", QKeySequence(Qt::CTRL | Qt::Key_C),
           &TFormIncomeRefEdit::CopyText);

    connect(grid_, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(grid_->viewport()->mapToGlobal(pos)); });
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) EditRecord();
    });
    // textEdited fires only for user typing, not for programmatic changes, so each keystroke runs
    // the incremental search.
    connect(search_, &QLineEdit::textEdited, this, &TFormIncomeRefEdit::SearchTyped);
    connect(search_, &QLineEdit::returnPressed, this, &TFormIncomeRefEdit::Choose);
    connect(find, &QPushButton::clicked, this, &TFormIncomeRefEdit::SearchButton);
    connect(filter, &QPushButton::clicked, this, &TFormIncomeRefEdit::FilterButton);
    connect(add, &QPushButton::clicked, this, &TFormIncomeRefEdit::AddRecord);
    connect(addCopy, &QPushButton::clicked, this, &TFormIncomeRefEdit::AddCopy);
    connect(edit, &QPushButton::clicked, this, &TFormIncomeRefEdit::EditRecord);
    connect(remove, &QPushButton::clicked, this, &TFormIncomeRefEdit::DeleteRecord);
    connect(choose, &QPushButton::clicked, this, &TFormIncomeRefEdit::Choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(900, 560);
}

TFormIncomeRefEdit::~TFormIncomeRefEdit() = default;

// The title and resultColumn_ are set before any check, so they change even when loading fails.
bool TFormIncomeRefEdit::OpenTable(const QString& table, const QString& keyColumn,
                                   const QString& resultColumn, const QString& currentValue) {
    setWindowTitle(QStringLiteral("Довідник") + QStringLiteral(" :: ") + table);
    resultColumn_ = resultColumn;
    if (!connection_ || !query_) {
        ShowError(kCaptionLoad, kNoConnectionText);
        return false;
    }
    if (const TStatus done = table_.Load(*connection_, table, keyColumn); !done) {
        ShowError(kCaptionLoad, done.Error());
        return false;
    }
    ApplyColumnLayout();
    // The row whose result column equals currentValue becomes current. With no match it falls back
    // to row 0, and on an empty table SetCurrentRow clears the current index.
    const int row = table_.RowOfValue(currentValue, resultColumn);
    SetCurrentRow(row >= 0 ? row : 0);
    return true;
}

// Returns nullopt when loading fails or the dialog is cancelled. The form lives on the stack, so
// its done call saves the layout before it is destroyed.
std::optional<QString> TFormIncomeRefEdit::Run(QWidget* parent, const QString& table,
                                               const QString& keyColumn, const QString& resultColumn,
                                               const QString& currentValue) {
    TFormIncomeRefEdit form(parent);
    if (!form.OpenTable(table, keyColumn, resultColumn, currentValue)) return std::nullopt;
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.ResultValue();
}

// Accepting goes through Choose, which requires a current row, so Run reads a real row here.
QString TFormIncomeRefEdit::ResultValue() const {
    return table_.CellText(CurrentRow(), resultColumn_);
}

int TFormIncomeRefEdit::CurrentRow() const {
    const QModelIndex index = grid_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

// An out-of-range row clears the current index. Otherwise the current column is kept when valid,
// else column 0: with column 3 current on a two-column table, column 0 is used.
void TFormIncomeRefEdit::SetCurrentRow(int row) {
    if (row < 0 || row >= table_.RowCountShown()) {
        grid_->setCurrentIndex(QModelIndex());
        return;
    }
    const int column = qMax(grid_->currentIndex().column(), 0);
    const QModelIndex index = table_.index(row, column < table_.columnCount() ? column : 0);
    grid_->setCurrentIndex(index);
    grid_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

bool TFormIncomeRefEdit::IsLicenseeTable() const {
    return table_.Table().compare(kLicenseeTable, Qt::CaseInsensitive) == 0;
}

// The key column comes first, then the others in table order. For columns [name, id, note] with
// key id, the result is [id, name, note].
QList<TRefColumn> TFormIncomeRefEdit::KeyFirstColumns() const {
    QList<TRefColumn> columns;
    const int key = table_.ColumnIndex(table_.KeyColumn());
    columns << table_.Columns().value(key);
    for (int i = 0; i < table_.Columns().size(); ++i)
        if (i != key) columns << table_.Columns()[i];
    return columns;
}

// The key cell is dropped, so the values line up with KeyFirstColumns from index 1. For cells
// [Alpha, 7, x] with key in column 1, the result is [Alpha, x].
QStringList TFormIncomeRefEdit::ValuesAfterKey(int row) const {
    QStringList values;
    const int key = table_.ColumnIndex(table_.KeyColumn());
    const QStringList cells = table_.RowTexts(row);
    for (int i = 0; i < cells.size(); ++i)
        if (i != key) values << cells[i];
    return values;
}

// The width is that of 'W' times size plus 5, capped at 300 pixels. With a 10-pixel 'W', size 20
// gives 250 and size 40 gives 300.
int TFormIncomeRefEdit::FieldWidth(int size) const {
    return qMin(fontMetrics().horizontalAdvance(QLatin1Char('W')) * (size + 5), 300);
}

// A shared data dialog is used when one exists. Otherwise this form creates its own once, parented
// to this form so it is destroyed with it.
TFormDialog* TFormIncomeRefEdit::EntryDialog() {
    if (TFormDialog* shared = SharedWindows().DataDialog) return shared;
    if (!ownDialog_) ownDialog_ = new TFormDialog(this);
    return ownDialog_;
}

bool TFormIncomeRefEdit::Reload(qint64 key, int fallbackRow) {
    if (const TStatus done = table_.Load(*connection_, table_.Table(), table_.KeyColumn()); !done) {
        ShowError(kCaptionLoad, done.Error());
        return false;
    }
    const int row = table_.RowOfKey(key);
    // When the key is gone, fallbackRow is clamped to the last shown row. On an empty table that
    // gives -1 and clears the current index.
    SetCurrentRow(row >= 0 ? row : qMin(fallbackRow, table_.RowCountShown() - 1));
    return true;
}

void TFormIncomeRefEdit::AddRecord() {
    const QList<TRefColumn> columns = KeyFirstColumns();
    TFormDialog& dialog = *EntryDialog();
    dialog.ClearFields();
    dialog.SetDialogTitle(QStringLiteral("Додавання"));
    dialog.SetRowGap(2);
    // A new organisation starts from its short name; the form fills the rest when it is edited.
    const int asked = IsLicenseeTable() ? qMin<int>(2, columns.size()) : columns.size();
    for (int i = 1; i < asked; ++i) {
        const TRefColumn& c = columns[i];
        const QString name = QStringLiteral("B") + QString::number(i);
        // Integer columns start at "0" rather than empty.
        const QString preset = c.Kind == TRefColumnKind::Integer ? QStringLiteral("0") : QString();
        dialog.AddField(0, c.Name, false, false, FieldWidth(c.Size > 0 ? c.Size : kUnsizedColumn), true,
                        false, preset, name);
        dialog.SetFieldMaxLength(name, c.Size);
    }
    dialog.ArrangeFields();
    if (dialog.exec() != QDialog::Accepted) return;
    QStringList values;
    for (int i = 1; i < columns.size(); ++i)
        values << (i < asked ? dialog.FieldText(QStringLiteral("B") + QString::number(i)) : QString());
    qint64 key = 0;
    // The key search starts one past the current maximum. InsertWithFreeKey reports the key it
    // used through key, and Reload then selects that row.
    const qint64 first = SelectMax(*query_, table_.Table(), table_.KeyColumn()) + 1;
    if (const TStatus done = InsertWithFreeKey(*query_, table_.Table(), columns, first, values, &key);
        !done) {
        ShowError(kCaptionAdd, done.Error());
        return;
    }
    NotifyTableChanged(table_.Table());
    Reload(key);
}

void TFormIncomeRefEdit::AddCopy() {
    const int row = CurrentRow();
    if (row < 0) {
        ShowWarning(kNoRowText);
        return;
    }
    // The copy takes every non-key value of the current row without asking, under a new key.
    const QStringList values = ValuesAfterKey(row);
    qint64 key = 0;
    const qint64 first = SelectMax(*query_, table_.Table(), table_.KeyColumn()) + 1;
    if (const TStatus done =
            InsertWithFreeKey(*query_, table_.Table(), KeyFirstColumns(), first, values, &key);
        !done) {
        ShowError(kCaptionAdd, done.Error());
        return;
    }
    NotifyTableChanged(table_.Table());
    Reload(key);
}

void TFormIncomeRefEdit::EditRecord() {
    const int row = CurrentRow();
    if (row < 0) {
        ShowWarning(kNoRowText);
        return;
    }
    // The key is read before any dialog opens, so the update targets this record even though the
    // table is reloaded only afterwards.
    const qint64 key = table_.KeyAt(row);
    const QList<TRefColumn> columns = KeyFirstColumns();
    const QStringList values = ValuesAfterKey(row);
    QList<QPair<QString, QString>> assignments;
    if (IsLicenseeTable()) {
        TFormEditLicensizat form(this);
        QStringList names;
        for (int i = 1; i < columns.size(); ++i)
            names << columns[i].Name;
        form.SetRowValues(names, values);
        // The BeforeLicenseeForm hook may adjust the filled form before it is shown.
        if (BeforeLicenseeForm) BeforeLicenseeForm(form);
        if (form.exec() != QDialog::Accepted) return;
        for (const QString& name : names)
            if (QLineEdit* box = form.BoxForColumn(name)) assignments.append({name, box->text()});
    } else {
        TFormDialog& dialog = *EntryDialog();
        dialog.ClearFields();
        dialog.SetDialogTitle(QStringLiteral("Редагування"));
        dialog.SetRowGap(2);
        for (int i = 1; i < columns.size(); ++i) {
            const TRefColumn& c = columns[i];
            const QString name = QStringLiteral("B") + QString::number(i);
            dialog.AddField(0, c.Name, false, false, FieldWidth(c.Size > 0 ? c.Size : kUnsizedColumn), true,
                            false, values.value(i - 1), name);
            dialog.SetFieldMaxLength(name, c.Size);
        }
        dialog.ArrangeFields();
        if (dialog.exec() != QDialog::Accepted) return;
        for (int i = 1; i < columns.size(); ++i)
            assignments.append({columns[i].Name, dialog.FieldText(QStringLiteral("B") + QString::number(i))});
    }
    if (assignments.isEmpty()) return;
    const TRefStatement st =
        BuildUpdateStatement(connection_->Dialect(), table_.Table(), columns, assignments, key);
    if (const TStatus done = RunSql(*query_, st.Sql, st.Values, false, false); !done) {
        ShowError(kCaptionEdit, done.Error());
        return;
    }
    NotifyTableChanged(table_.Table());
    // Passing the old row keeps the cursor in place if the edited record can no longer be found by
    // key.
    Reload(key, row);
}

void TFormIncomeRefEdit::DeleteRecord() {
    const int row = CurrentRow();
    if (row < 0) {
        ShowWarning(kNoRowText);
        return;
    }
    if (AskConfirm(QStringLiteral("Видалити запис?"), {TMsgButton::Yes, TMsgButton::Cancel}) !=
        TMsgButton::Yes)
        return;
    const TRefStatement st =
        BuildDeleteStatement(connection_->Dialect(), table_.Table(), table_.KeyColumn(), table_.KeyAt(row));
    if (const TStatus done = RunSql(*query_, st.Sql, st.Values, false, false); !done) {
        ShowError(kCaptionDelete, done.Error());
        return;
    }
    NotifyTableChanged(table_.Table());
    // The next key is taken from the table before reload: the row below, or the row above when the
    // last row was deleted. Deleting row 4 of 10 selects the old row 5, which becomes row 4 after
    // the reload.
    const qint64 next = table_.KeyAt(row + 1 < table_.RowCountShown() ? row + 1 : row - 1);
    Reload(next, row);
}

// This is the only path to accept, so an accepted dialog always had a current row.
void TFormIncomeRefEdit::Choose() {
    if (CurrentRow() < 0) {
        ShowWarning(kNoRowText);
        return;
    }
    accept();
}

// Each keystroke searches from row 0. A miss shows a balloon at the search box and leaves the
// current row unchanged.
void TFormIncomeRefEdit::SearchTyped(const QString& text) {
    lastSearchFound_ = false;
    if (text.isEmpty()) return;
    const int row = table_.Search(text, 0);
    if (row < 0) {
        ShowBalloon(QStringLiteral("Пошук"), QStringLiteral("Не знайдено ") + '"' + text + '"', 2, search_);
        return;
    }
    SetCurrentRow(row);
    lastSearchFound_ = true;
}

void TFormIncomeRefEdit::SearchButton() {
    const QString text = search_->text();
    if (text.isEmpty()) return;
    const int current = CurrentRow();
    // After a hit, searching resumes from the next row, so repeated presses step through the
    // matches. For example, a match at row 5 makes the next press search from row 6. After a miss
    // or fresh typing, the search starts at the current row itself.
    const int from = current < 0 ? 0 : current + (lastSearchFound_ ? 1 : 0);
    int row = table_.Search(text, from);
    if (row < 0) {
        lastSearchFound_ = false;
        if (AskConfirm(QStringLiteral("Не знайдено.") + '\r' + QStringLiteral("З початку повторити?")) !=
            TMsgButton::Yes)
            return;
        // Once the user agrees to restart, the search runs again from row 0.
        row = table_.Search(text, 0);
        if (row < 0) return;
    }
    SetCurrentRow(row);
    lastSearchFound_ = true;
}

void TFormIncomeRefEdit::FilterButton() {
    // The key is taken before filtering so the same record can be found again among the filtered
    // rows. hadRow guards against the key read for a missing row.
    const qint64 key = table_.KeyAt(CurrentRow());
    const bool hadRow = CurrentRow() >= 0;
    if (!table_.ApplyFilter(search_->text())) {
        ShowWarning(QStringLiteral("Не знайдено записів."));
        return;
    }
    // The shown rows have changed, so the next search button press starts at the current row.
    lastSearchFound_ = false;
    const int row = hadRow ? table_.RowOfKey(key) : -1;
    SetCurrentRow(row >= 0 ? row : 0);
}

void TFormIncomeRefEdit::CopyText() {
    const QModelIndex index = grid_->currentIndex();
    if (!index.isValid()) return;
    // Copies the text of the current cell only, not the whole row.
    QApplication::clipboard()->setText(table_.CellText(index.row(), index.column()));
}

bool TFormIncomeRefEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0 && table_.RowCountShown() > 0) {
            // Each wheel event moves one row, whatever its size: up moves to the previous row,
            // down to the next, clamped to the shown rows. With no current row, either direction
            // lands on row 0.
            const int row = qBound(0, CurrentRow() + (delta > 0 ? -1 : 1), table_.RowCountShown() - 1);
            SetCurrentRow(row);
        }
        // The wheel event is consumed, so the view itself never scrolls by wheel.
        return true;
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        // Enter edits the row rather than acting as the dialog's default button.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditRecord();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormIncomeRefEdit::ApplyColumnLayout() {
    QHeaderView* header = grid_->horizontalHeader();
    const int charWidth = fontMetrics().averageCharWidth();
    for (int i = 0; i < table_.Columns().size(); ++i)
        header->resizeSection(i, DefaultColumnWidth(table_.Columns()[i], i, charWidth));
    const QString path = ProgramFile(ColumnLayoutFileName(table_.Table()));
    const QList<QPair<QString, int>> layout = ReadColumnLayout(path);
    int visual = 0;
    // Saved columns are moved, in file order, to the next visual positions and given their saved
    // widths. Names no longer in the table are skipped, and unsaved columns follow after them.
    for (const auto& [name, width] : layout) {
        const int logical = table_.ColumnIndex(name);
        if (logical < 0) continue;
        header->moveSection(header->visualIndex(logical), visual++);
        header->resizeSection(logical, width);
    }
    // This flag allows SaveColumnLayout to write, so a table that failed to load never overwrites
    // its saved layout.
    layoutLoaded_ = true;
}

void TFormIncomeRefEdit::SaveColumnLayout() {
    if (!layoutLoaded_ || table_.Table().isEmpty()) return;
    QHeaderView* header = grid_->horizontalHeader();
    QList<QPair<QString, int>> layout;
    // Columns are saved in on-screen order with their current widths, the form that
    // ApplyColumnLayout reads back.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        layout.append({table_.Columns().value(logical).Name, header->sectionSize(logical)});
    }
    // A layout that cannot be written only costs the user the widths next time.
    WriteColumnLayout(ProgramFile(ColumnLayoutFileName(table_.Table())), layout);
}

// Saving the layout here covers both accept and reject before the dialog finishes.
void TFormIncomeRefEdit::done(int result) {
    SaveColumnLayout();
    QDialog::done(result);
}
