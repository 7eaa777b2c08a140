/*
 * Implements the plot database window: a list page backed by TPlotListModel, an edit page whose
 * inspector rows come from PlotWindowRows, a calculation memo and a hidden indexation list. One
 * TPlotEditor, editor_, holds the open plot. Values go from it to the inspector in ShowEditor and
 * come back through OnValueChanged; showing_ makes the window ignore its own filling of rows.
 * Opening, saving, wizard results and the update and documents commands recalculate the valuation
 * before showing it. One window per run is created lazily after the shared valuation wizard, and
 * RegisterPlotCommands routes the main window's command and the wizard's port to it.
 */
#include "plots/ui/TFormDilDBMain.h"
#include "plots/ui/PlotGisExportCommand.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/ProgramFiles.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "common/ui/PropertyInspector.h"
#include "common/ui/ShellPorts.h"
#include "data/PlotRecord.h"
#include "data/TFormMain.h"
#include "data/TableChanges.h"
#include "plots/PlotFromWizard.h"
#include "plots/ui/PlotWindowRows.h"
#include "valuation/RefFiles.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const QString kAskDiscard = QStringLiteral("Вийти без збереження?");
const QString kRowMissing =
    QStringLiteral("Ділянку видалено з бази після того, як її відкрили, тому зміни не збережено.\r"
                   "Зберегти її як нову ділянку?");
// Its three answers map onto the Changed case of Save: Yes retries as an overwrite, No reloads the
// stored plot, and Cancel goes back to editing.
const QString kRowChanged =
    QStringLiteral("Ділянку змінено в базі (іншою копією програми) після того, як її відкрили тут.\r"
                   "Так - записати ваші зміни поверх тих змін;\r"
                   "Ні - відкинути ваші зміни і завантажити ділянку з бази;\r"
                   "Скасувати - повернутися до редагування.");

} // namespace

// This note appears in LabelFromWizard once the wizard has filled the card; opening, saving or
// closing the plot clears it.
const QString kFilledFromWizardNote =
    QStringLiteral("Картку заповнено даними майстра оцінки, але в базі ділянок її ще не збережено: "
                   "натисніть \"Зберегти\".");
const QString kUpdatedFromWizardNote =
    QStringLiteral("Оцінку ділянки оновлено даними майстра, але в базі ділянок її ще не збережено: "
                   "натисніть \"Зберегти\".");

namespace {

// WindowSlot holds the single window of the run: PlotDatabaseWindow fills it, and
// ReleasePlotDatabaseWindow deletes the window and resets the slot to null.
TFormDilDBMain*& WindowSlot() {
    static TFormDilDBMain* window = nullptr;
    return window;
}

// The handler stays empty until SetPrepareDocumentsHandler installs one; while it is empty,
// PrepareDocumentsCommand only warns.
TPrepareDocuments& DocumentsSlot() {
    static TPrepareDocuments handler;
    return handler;
}

// A File row becomes a button row, whose click is routed to ChooseFileCommand in BuildEditPage.
TInspectorKind InspectorKindOf(TPlotRowKind kind) {
    switch (kind) {
    case TPlotRowKind::Header:
        return TInspectorKind::Header;
    case TPlotRowKind::Text:
        return TInspectorKind::Text;
    case TPlotRowKind::List:
        return TInspectorKind::Combo;
    case TPlotRowKind::Date:
        return TInspectorKind::Date;
    case TPlotRowKind::Memo:
        return TInspectorKind::Memo;
    case TPlotRowKind::File:
        return TInspectorKind::Button;
    }
    // This is reached only for a kind value outside the listed ones.
    return TInspectorKind::Text;
}

TFormMain* Data() {
    return DataModule();
}

} // namespace

TFormDilDBMain::TFormDilDBMain(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TFormDilDBMain"));
    // The editor takes the program's temporary folders at construction, before any plot is loaded.
    editor_.TemporaryFolders = TemporaryFolders();
    setWindowTitle(QStringLiteral("База ділянок"));
    resize(1000, 640);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    NxPageControl1 = new QTabWidget(this);
    NxPageControl1->setObjectName(QStringLiteral("NxPageControl1"));
    lay->addWidget(NxPageControl1);
    auto page = [this](QWidget*& slot, const char* name, const QString& caption) {
        slot = new QWidget(NxPageControl1);
        slot->setObjectName(QLatin1String(name));
        NxPageControl1->addTab(slot, caption);
    };
    page(NxTabSheet1DB, "NxTabSheet1DB", QStringLiteral("База ділянок"));
    page(NxTabSheet2Edit, "NxTabSheet2Edit", QStringLiteral("Дані ділянки та дії"));
    page(NxTabSheet3Ocinka, "NxTabSheet3Ocinka", QStringLiteral("Розрахунок оцінки"));
    page(NxTabSheet4Tables, "NxTabSheet4Tables", QStringLiteral("Вихідні дані"));
    BuildListPage(NxTabSheet1DB);
    BuildEditPage(NxTabSheet2Edit);

    auto* calc = new QVBoxLayout(NxTabSheet3Ocinka);
    MemoCalculation = new QPlainTextEdit(NxTabSheet3Ocinka);
    MemoCalculation->setObjectName(QStringLiteral("MemoCalculation"));
    MemoCalculation->setReadOnly(true);
    MemoCalculation->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoCalculation->setLineWrapMode(QPlainTextEdit::NoWrap);
    calc->addWidget(MemoCalculation);

    auto* tables = new QVBoxLayout(NxTabSheet4Tables);
    ListYearsKni = new QListWidget(NxTabSheet4Tables);
    ListYearsKni->setObjectName(QStringLiteral("ListYearsKni"));
    tables->addWidget(ListYearsKni);
    // Tabs are 0 list, 1 edit, 2 calculation and 3 indexation list. Tab 3 is never shown, and tabs
    // 1 and 2 appear only while a plot is open.
    NxPageControl1->setTabVisible(3, false);
    ShowEditPages(false);

    // The default runs the wizard modally; RunWizard is a replaceable member, so RevalueCommand
    // can be driven without a dialog.
    RunWizard = [](TFormNGOMain& wizard) { return WizardResultOf(wizard.exec()); };
    // An organisation added or edited in the reference editor shows in the organisation rows at once.
    connect(&TableChanges(), &TTableChanges::Changed, this, [this](const QString& table) {
        // The table name is compared case-insensitively, and any other table's change is ignored.
        if (table.compare(QStringLiteral("ліцензіати"), Qt::CaseInsensitive) == 0) ReloadOrganisationLines();
    });
}

void TFormDilDBMain::ReloadOrganisationLines() {
    TFormMain* d = Data();
    // Without an open reference connection, nothing is reloaded and the rows keep their old
    // choices.
    if (!d || !d->ADOConnectionRef.IsOpen()) return;
    editor_.LoadOrganisationLines(d->ADOQueryRef);
    // showing_ is set so that any ValueChanged the item updates raise is ignored and does not mark
    // the plot modified.
    showing_ = true;
    for (TPlotMember field : {&TPlotRecord::Organisation, &TPlotRecord::Engineer})
        if (TInspectorRow* row = NextGridFields->Row(PlotWindowRowOf(field).Name))
            row->SetItems(editor_.Choices(field));
    showing_ = false;
}

TFormDilDBMain::~TFormDilDBMain() = default;

void TFormDilDBMain::BuildListPage(QWidget* page) {
    auto* lay = new QVBoxLayout(page);
    auto* label = new QLabel(QStringLiteral("База ділянок поповнюється з форми створення НГО"), page);
    label->setObjectName(QStringLiteral("LabelDBInfo"));
    lay->addWidget(label);
    DBGridDB = new QTableView(page);
    DBGridDB->setObjectName(QStringLiteral("DBGridDB"));
    // The grid is read-only, and a single cell is current at a time; the row of that cell is the
    // plot the buttons act on.
    DBGridDB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDB->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGridDB->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDB->setStyleSheet(QStringLiteral(
        "QTableView#DBGridDB::item:selected { background: rgb(166, 202, 240); color: black; }"));
    DBGridDB->horizontalHeader()->setSectionsMovable(true);
    DBGridDB->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridDB->horizontalHeader()->setFixedHeight(17 + 4);
    DBGridDB->verticalHeader()->setDefaultSectionSize(20);
    DBGridDB->verticalHeader()->setVisible(false);
    lay->addWidget(DBGridDB, 1);
    connect(DBGridDB->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &TFormDilDBMain::HeaderMenu);
    connect(DBGridDB, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) OpenCurrentPlot();
    });
    auto* buttons = new QHBoxLayout();
    auto add = [this, page, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    connect(add("BDilEdit", QStringLiteral("Відкрити ділянку")), &QPushButton::clicked, this,
            &TFormDilDBMain::OpenCurrentPlot);
    connect(add("BDilDel", QStringLiteral("Видалити")), &QPushButton::clicked, this,
            &TFormDilDBMain::DeleteCommand);
    // The export command is parented to this window; no pointer to it is kept.
    new TPlotGisExportCommand(this, add("BDilExportGpkg", QStringLiteral("Експорт у GeoPackage…")));
    buttons->addStretch(1);
    lay->addLayout(buttons);
    // Both buttons start disabled, because model_ does not exist until PrepareWindow.
    UpdateListButtons();
}

void TFormDilDBMain::UpdateListButtons() {
    // Open and delete act on the current row: with an empty list there is none.
    const bool rows = model_ && model_->rowCount() > 0;
    for (const char* name : {"BDilEdit", "BDilDel"})
        if (QPushButton* b = findChild<QPushButton*>(QLatin1String(name))) b->setEnabled(rows);
}

void TFormDilDBMain::BuildEditPage(QWidget* page) {
    auto* lay = new QVBoxLayout(page);
    LabelFromWizard = new QLabel(page);
    LabelFromWizard->setObjectName(QStringLiteral("LabelFromWizard"));
    LabelFromWizard->setWordWrap(true);
    LabelFromWizard->setStyleSheet(QStringLiteral(
        "QLabel#LabelFromWizard { background: #fdf6d8; border: 1px solid #d9c98a; padding: 4px; "
        "font-weight: bold; }"));
    LabelFromWizard->setVisible(false);
    lay->addWidget(LabelFromWizard);
    NextGridFields = new TPropertyInspector(page);
    NextGridFields->setObjectName(QStringLiteral("NextGridFields"));
    lay->addWidget(NextGridFields, 1);
    BuildRows();
    // The names column is at least 200 pixels wide, or wider when the captions need it.
    NextGridFields->SetNamesWidth(std::max(200, NextGridFields->CaptionsWidth()));
    connect(NextGridFields, &TPropertyInspector::ValueChanged, this, &TFormDilDBMain::OnValueChanged);
    connect(NextGridFields, &TPropertyInspector::ButtonClicked, this, [this](TInspectorRow* row) {
        // Of the button rows, only the File row opens the file chooser.
        if (row->objectName() == PlotWindowRowOf(&TPlotRecord::File).Name) ChooseFileCommand();
    });

    auto* buttons = new QHBoxLayout();
    auto add = [page, buttons](const char* name, const QString& caption, const QString& hint = QString()) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        if (!hint.isEmpty()) b->setToolTip(hint);
        buttons->addWidget(b);
        return b;
    };
    connect(add("BDilSave", QStringLiteral("Зберегти")), &QPushButton::clicked, this,
            &TFormDilDBMain::SaveCommand);
    connect(add("BDilSaveAs", QStringLiteral("Зберегти як копію")), &QPushButton::clicked, this,
            &TFormDilDBMain::SaveAsCopyCommand);
    connect(add("BDilEditClose", QStringLiteral("Закрити редаг.")), &QPushButton::clicked, this,
            &TFormDilDBMain::CloseEditorCommand);
    connect(add("BDilUpdateOcinka", QStringLiteral("Оновити оцінку"),
                QStringLiteral("Оновити розрахунок оцінки після зміни категорії, площі, тощо")),
            &QPushButton::clicked, this, &TFormDilDBMain::UpdateValuationCommand);
    connect(add("BPrepareTD", QStringLiteral("Підготувати ТД")), &QPushButton::clicked, this,
            &TFormDilDBMain::PrepareDocumentsCommand);
    connect(
        add("BDilLoadOcinka", QStringLiteral("Переоцінити"), QStringLiteral("Завантажити у форму оцінки")),
        &QPushButton::clicked, this, &TFormDilDBMain::RevalueCommand);
    CheckBoxOOPrimary = new QCheckBox(QStringLiteral("Пріорітет OpenOffice"), page);
    CheckBoxOOPrimary->setObjectName(QStringLiteral("CheckBoxOOPrimary"));
    // Documents are built without a word processor and opened in LibreOffice, the only suite there is:
    // there is nothing to prefer, so the box is not shown.
    CheckBoxOOPrimary->setVisible(false);
    CheckBoxOOPrimary->setEnabled(false);
    buttons->addWidget(CheckBoxOOPrimary);
    buttons->addStretch(1);
    lay->addLayout(buttons);
}

// Adds one inspector row per table row, in order. A bound row gets its field's choices, its
// database column as the tag and the input limit from PlotRowInputLimit; a heading row gets none
// of them, an empty tag and a limit of 0.
void TFormDilDBMain::BuildRows() {
    for (const TPlotWindowRow& r : PlotWindowRows()) {
        const TPlotFieldSpec* s = r.Field ? PlotFieldSpec(r.Field) : nullptr;
        TInspectorRow* row =
            NextGridFields->AddRow(r.Name, PlotWindowRowCaption(r), InspectorKindOf(PlotWindowRowKind(r)),
                                   QString(), s ? s->Choices : QStringList());
        row->SetTag(s ? s->Column : QString());
        if (!r.Hint.isEmpty()) row->SetHint(r.Hint);
        row->SetMaxLength(s ? PlotRowInputLimit(*s) : 0);
    }
}

QPushButton* TFormDilDBMain::Button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

bool TFormDilDBMain::OfficeSuitePreferred() const {
    // This reads the hidden box, which nothing in this window checks.
    return CheckBoxOOPrimary->isChecked();
}

bool TFormDilDBMain::EditorOpen() const {
    // Whether the edit tab is visible is the only record that a plot is open; no separate flag is
    // kept.
    return NxPageControl1->isTabVisible(1);
}

void TFormDilDBMain::ShowEditPages(bool on) {
    NxPageControl1->setTabVisible(1, on);
    NxPageControl1->setTabVisible(2, on);
    // The window switches to the edit page when a plot opens and back to the list when it closes.
    NxPageControl1->setCurrentIndex(on ? 1 : 0);
}

void TFormDilDBMain::ShowWizardNote(const QString& text) {
    LabelFromWizard->setText(text);
    LabelFromWizard->setVisible(!text.isEmpty());
}

void TFormDilDBMain::CommitEdit() {
    // Leaving the row commits the text of an open editor.
    NextGridFields->setCurrentIndex(QModelIndex());
}

void TFormDilDBMain::ShowEditor() {
    showing_ = true;
    for (const TPlotWindowRow& r : PlotWindowRows()) {
        TInspectorRow* row = NextGridFields->Row(r.Name);
        if (!row) continue;
        // Heading rows are skipped; they have no value of their own.
        if (!r.Field) continue;
        row->SetItems(editor_.Choices(r.Field));
        const QString value = editor_.Value(r.Field);
        // Dates are stored as yyyy-MM-dd and shown in the inspector's own date text;
        // OnValueChanged converts back.
        if (PlotWindowRowKind(r) == TPlotRowKind::Date)
            row->SetValue(InspectorDateText(QDate::fromString(value, QStringLiteral("yyyy-MM-dd"))));
        else
            row->SetValue(value);
    }
    // The "NxItemID" heading row shows the plot's id, which stays blank for a plot not yet saved
    // (Id 0).
    NextGridFields->SetValue(QStringLiteral("NxItemID"),
                             editor_.Id > 0 ? QString::number(editor_.Id) : QString());
    // The memo shows the stored CR LF text with CRs removed, so lines are not doubled.
    MemoCalculation->setPlainText(QString(editor_.Calculation).remove(QLatin1Char('\r')));
    ListYearsKni->clear();
    ListYearsKni->addItems(editor_.IndexationList);
    showing_ = false;
}

void TFormDilDBMain::OnValueChanged(TInspectorRow* row) {
    if (showing_) return;
    const TPlotWindowRow* r = PlotWindowRowNamed(row->objectName());
    if (!r || !r->Field) return;
    QString value = row->Value();
    // An inspector date that cannot be read is stored as an empty value rather than rejected.
    if (PlotWindowRowKind(*r) == TPlotRowKind::Date) {
        const QDate d = InspectorDate(value);
        value = d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    // Reselecting or retyping the same value leaves Modified as it was.
    if (editor_.Value(r->Field) == value) return;
    editor_.SetValue(r->Field, value);
    editor_.Modified = true;
}

// Lists load in a fixed order: organisations from the reference database, then the lists
// remembered in ADDR.dat, then the stored defaults. Without the data module, only the remembered
// lists load.
void TFormDilDBMain::PrepareLists() {
    if (TFormMain* d = Data()) {
        if (d->ADOConnectionRef.IsOpen()) editor_.LoadOrganisationLines(d->ADOQueryRef);
        editor_.LoadRememberedLists(ProgramFile(QStringLiteral("ADDR.dat")));
        if (d->ADOConnectionRef.IsOpen()) editor_.LoadStoredDefaults(d->ADOQueryRef);
    } else {
        editor_.LoadRememberedLists(ProgramFile(QStringLiteral("ADDR.dat")));
    }
}

void TFormDilDBMain::PrepareWindow(TFormNGOMain* wizard) {
    wizard_ = wizard;
    // The wizard's purposes are added as choices before the other lists are loaded.
    if (wizard_)
        for (const QString& purpose : wizard_->Session.Tables.Purposes)
            editor_.AddChoice(&TPlotRecord::Purpose, purpose);
    PrepareLists();
    showing_ = true;
    for (const TPlotWindowRow& r : PlotWindowRows())
        if (TInspectorRow* row = NextGridFields->Row(r.Name); row && r.Field)
            row->SetItems(editor_.Choices(r.Field));
    showing_ = false;
    // The list model is built only on the first call; later calls just refresh the rows' choices.
    if (!model_) {
        TFormMain* d = Data();
        if (!d) return;
        model_ = std::make_unique<TPlotListModel>(d->ADOConnectionMain);
        model_->SetReferenceCache(&d->ReferenceCache);
        DBGridDB->setModel(model_.get());
        // Default columns are fitted to their content only when no layout file existed when the
        // list was first built.
        fitDefaultColumns_ = !QFileInfo::exists(ProgramFile(kColumnLayoutFile));
        ApplyLayout(ReadPlotListLayout(ProgramFile(kColumnLayoutFile)));
        ListPlots();
    }
    prepared_ = true;
}

void TFormDilDBMain::ApplyLayout(const QList<TListColumn>& columns) {
    model_->SetColumns(columns);
    QHeaderView* h = DBGridDB->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        // Columns are indexed by logical section; a width of 0 keeps the view's default size.
        if (columns[i].Width > 0) h->resizeSection(i, columns[i].Width);
        h->setSectionHidden(i, !columns[i].Visible);
    }
}

QList<TListColumn> TFormDilDBMain::ColumnLayout() const {
    QList<TListColumn> out;
    if (!model_) return out;
    const QList<TListColumn>& columns = model_->Columns();
    const QHeaderView* h = DBGridDB->horizontalHeader();
    // The walk follows visual order, so columns the user moved are saved in their displayed order.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical < 0 || logical >= columns.size()) continue;
        TListColumn c = columns[logical];
        c.Visible = !h->isSectionHidden(logical);
        // A hidden section reports size 0, so a hidden column keeps the width it had in the
        // model's layout.
        if (c.Visible) c.Width = h->sectionSize(logical);
        out << c;
    }
    return out;
}

void TFormDilDBMain::HeaderMenu(const QPoint& pos) {
    if (!model_) return;
    QMenu menu(this);
    QHeaderView* h = DBGridDB->horizontalHeader();
    const QList<TListColumn>& columns = model_->Columns();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        QAction* a = menu.addAction(columns.value(logical).Title);
        a->setCheckable(true);
        a->setChecked(!h->isSectionHidden(logical));
        connect(a, &QAction::toggled, this, [h, logical](bool on) {
            h->setSectionHidden(logical, !on);
            // A column shown again with a width under 20 pixels is widened to 100, so it can be
            // seen at once.
            if (on && h->sectionSize(logical) < 20) h->resizeSection(logical, 100);
        });
    }
    // The menu blocks until it closes; its actions are children of the local menu and go with it.
    menu.exec(h->mapToGlobal(pos));
}

void TFormDilDBMain::closeEvent(QCloseEvent* event) {
    // The column layout is saved on each close; the window is only hidden, so editor state and
    // list survive until ReleasePlotDatabaseWindow deletes it.
    if (model_) WritePlotListLayout(ProgramFile(kColumnLayoutFile), ColumnLayout());
    hide();
    event->ignore();
}

// ---- List -------------------------------------------------------------------------------------------

qint64 TFormDilDBMain::CurrentId() const {
    if (!model_) return 0;
    const QModelIndex current = DBGridDB->currentIndex();
    // The result is 0 when there is no model or no current cell.
    return current.isValid() ? model_->IdAt(current.row()) : 0;
}

// Only the amount and category columns are fitted, and only to rows already loaded. The width is
// the largest of the header hint, the text of each loaded row plus padding, and for the amount the
// width of "99999999.99". It is capped at 400 pixels and never shrinks. For example, with a
// focus-frame margin of 1, the padding is 2*(1+1)+8 = 12.
void TFormDilDBMain::FitDefaultColumns() {
    if (!fitDefaultColumns_ || !model_) return;
    const QFontMetrics fm(DBGridDB->font());
    QHeaderView* h = DBGridDB->horizontalHeader();
    const int padding =
        2 * (DBGridDB->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGridDB) + 1) + 8;
    const QList<TListColumn>& columns = model_->Columns();
    for (int c = 0; c < columns.size(); ++c) {
        const bool amount = columns[c].Field == PlotColumnOf(&TPlotRecord::Amount);
        if (!amount && columns[c].Field != PlotColumnOf(&TPlotRecord::Category)) continue;
        int width = h->sectionSizeHint(c);
        if (amount) width = std::max(width, fm.horizontalAdvance(QStringLiteral("99999999.99")) + padding);
        for (int r = 0; r < model_->rowCount(); ++r)
            width = std::max(width, fm.horizontalAdvance(model_->CellText(r, c)) + padding);
        width = std::min(width, 400);
        if (h->sectionSize(c) < width) h->resizeSection(c, width);
    }
}

bool TFormDilDBMain::ListPlots(qint64 id) {
    if (!model_) return false;
    // Without an explicit id, the list tries to return to the plot that was current before the
    // reload.
    const qint64 wanted = id > 0 ? id : CurrentId();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TStatus ok = model_->Reload();
    if (ok && model_->rowCount() > 0) {
        // Like a table's cursor, the list always stands on a row while it has any: the remembered one or the
        // first.
        const int found = wanted > 0 ? model_->RowOfId(wanted) : -1;
        const int row = std::max(0, found);
        const int column = std::max(0, DBGridDB->currentIndex().column());
        DBGridDB->setCurrentIndex(model_->index(row, column));
        DBGridDB->scrollTo(model_->index(row, column));
    }
    QApplication::restoreOverrideCursor();
    FitDefaultColumns();
    UpdateListButtons();
    // The error is shown only after the cursor is restored and the buttons are updated, so they
    // match an empty or partly read list.
    if (!ok)
        ShowError(QStringLiteral("Завантаження бази ділянок"),
                  QStringLiteral("Операція: Виконання запиту всіх ділянок\rПомилка: ") + ok.Error());
    return ok.Ok();
}

bool TFormDilDBMain::OpenCurrentPlot() {
    const qint64 id = CurrentId();
    if (id <= 0) return false;
    return OpenPlot(id);
}

bool TFormDilDBMain::ConfirmDiscard() {
    // With no open plot or no edits, nothing is asked.
    if (!EditorOpen() || !editor_.Modified) return true;
    return AskConfirm(kAskDiscard, {TMsgButton::Yes, TMsgButton::Cancel}) == TMsgButton::Yes;
}

void TFormDilDBMain::Recalculate(bool normaliseArea) {
    static const TNgoTables empty;
    // Without a wizard, the recalculation uses a static empty table set and the reference files of
    // the writable program folder.
    const TNgoTables& tables = wizard_ ? wizard_->Session.Tables : empty;
    const TRefFiles files = wizard_ ? wizard_->Session.Files : TRefFiles{WritableProgramDir()};
    editor_.Recalculate(files, tables, normaliseArea);
}

bool TFormDilDBMain::OpenPlot(qint64 id) {
    TFormMain* d = Data();
    if (!d || !ConfirmDiscard()) return false;
    // If loading fails, the window and any previously open plot stay as they were; ConfirmDiscard
    // has already been passed, though.
    if (!editor_.Load(d->ADOQueryMain, id)) return false;
    Recalculate();
    // The recalculation runs before Modified is reset, so the values it rewrites do not count as
    // the user's edits.
    editor_.Modified = false;
    ShowWizardNote(QString());
    ShowEditor();
    ShowEditPages(true);
    return true;
}

bool TFormDilDBMain::DeleteCommand() {
    TFormMain* d = Data();
    const QModelIndex current = DBGridDB->currentIndex();
    if (!d || !model_ || !current.isValid()) return false;
    const qint64 id = model_->IdAt(current.row());
    // The name for the prompt is read from the row's "назва" column.
    const QString name = model_->FieldAt(current.row(), QStringLiteral("назва"));
    if (AskConfirm(QStringLiteral("Видалити запис \"") + name + QStringLiteral("\"?"),
                   {TMsgButton::Yes, TMsgButton::Cancel}) != TMsgButton::Yes)
        return false;
    if (!TPlotEditor::Delete(d->ADOQueryMain, id)) return false;
    // The deleted id is still the current one when the list reloads, so RowOfId finds nothing and
    // the list stands on its first row.
    ListPlots();
    return true;
}

// ---- Edit -------------------------------------------------------------------------------------------

bool TFormDilDBMain::Save(TPlotSaveMode mode) {
    TFormMain* d = Data();
    if (!d || !EditorOpen()) return false;
    CommitEdit();
    // Each pass saves in the current mode; the Missing and Changed answers change the mode and
    // loop, and every other outcome returns.
    for (;;) {
        QString reason;
        const TPlotSaveResult r = editor_.Save(d->ADOQueryMain, mode, &reason);
        switch (r) {
        case TPlotSaveResult::Saved:
            AfterSave();
            return true;
        case TPlotSaveResult::Failed:
            return false;
        case TPlotSaveResult::FileTaken:
            // Another program copy stored this file meanwhile: the editor stays as it is.
            ShowError(kPlotSaveFailed + QStringLiteral("\r") + reason);
            return false;
        case TPlotSaveResult::Missing:
            if (AskConfirm(kRowMissing, {TMsgButton::Yes, TMsgButton::Cancel}) != TMsgButton::Yes)
                return false;
            // The plot is retried as an Update with the id reset to 0 and the read snapshot
            // emptied, which the prompt offers as saving it as a new plot.
            editor_.Id = 0;
            editor_.Read.clear();
            mode = TPlotSaveMode::Update;
            continue;
        case TPlotSaveResult::Changed: {
            const TMsgButton answer =
                AskConfirm(kRowChanged, {TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel});
            if (answer == TMsgButton::Yes) {
                mode = TPlotSaveMode::Overwrite;
                continue;
            }
            // No reloads the stored plot and shows it unmodified. If that reload fails, the user's
            // edits stay in the editor. Either way the save reports false.
            if (answer == TMsgButton::No && editor_.Load(d->ADOQueryMain, editor_.Id)) {
                Recalculate();
                editor_.Modified = false;
                ShowWizardNote(QString());
                ShowEditor();
            }
            return false;
        }
        }
        // This is reached only for a result value outside the listed ones.
        return false;
    }
}

void TFormDilDBMain::AfterSave() {
    TFormMain* d = Data();
    // The list is reloaded onto the saved plot, so the grid stands on it even when it was saved as
    // a new row or a copy.
    ListPlots(editor_.Id);
    editor_.SaveRememberedLists(ProgramFile(QStringLiteral("ADDR.dat")));
    if (d && d->ADOConnectionRef.IsOpen()) editor_.StoreDefaults(d->ADOQueryRef);
    ShowWizardNote(QString());
    ShowEditor();
    // The editor is shown once more before its pages are hidden, so the rows carry the saved id.
    ShowEditPages(false);
}

bool TFormDilDBMain::SaveCommand() {
    return Save(TPlotSaveMode::Update);
}

bool TFormDilDBMain::SaveAsCopyCommand() {
    return Save(TPlotSaveMode::Copy);
}

bool TFormDilDBMain::CloseEditorCommand() {
    // It asks only when there are edits; an unmodified plot closes at once.
    if (editor_.Modified && AskConfirm(kAskDiscard, {TMsgButton::Yes, TMsgButton::Cancel}) != TMsgButton::Yes)
        return false;
    editor_.Modified = false;
    ShowWizardNote(QString());
    ShowEditPages(false);
    return true;
}

void TFormDilDBMain::UpdateValuationCommand() {
    if (!EditorOpen()) return;
    CommitEdit();
    Recalculate(true);
    // The edit is marked modified because the recalculation with area normalisation rewrites the
    // stored values.
    editor_.Modified = true;
    ShowEditor();
}

void TFormDilDBMain::PrepareDocumentsCommand() {
    if (!EditorOpen()) return;
    CommitEdit();
    // Documents always use freshly recalculated values; unlike the update command, this does not
    // mark the plot modified.
    Recalculate();
    ShowEditor();
    if (const TPrepareDocuments& prepare = DocumentsSlot()) {
        prepare(*this);
        return;
    }
    ShowWarning(QStringLiteral("Підготовка технічної документації ще не доступна в цій версії програми. "
                               "Оцінку ділянки перераховано, документи не створено."));
}

void TFormDilDBMain::RevalueCommand() {
    if (!EditorOpen()) return;
    CommitEdit();
    // Without a coordinates file, the wizard cannot load the plot again, so nothing opens.
    if (TrimChars(editor_.Values.File, QStringLiteral(" \t\r\n")).isEmpty()) {
        ShowWarning(QStringLiteral("Файл з координатами не вказаний."));
        return;
    }
    auto wizard = std::make_unique<TFormNGOMain>(this);
    wizard->PrepareAgain(editor_.Values);
    // The wizard is deleted when the command returns; its result is stored as a new valuation only
    // when it ends with WriteFile.
    if (RunWizard(*wizard) == TWizardResult::WriteFile) NewValuationCommand(wizard.get());
}

void TFormDilDBMain::ChooseFileCommand() {
    constexpr int kDialogTag = 3;
    const QString current = editor_.Values.File.trimmed();
    // The dialog starts at the current file, or else at the folder remembered under kDialogTag,
    // which is updated on each choice.
    const QString start = current.isEmpty() ? ReadDialogFolder(kDialogTag) : current;
    QFileDialog dlg(this, QStringLiteral("Відкрити файл"), start, QStringLiteral("XML файли (*.xml)"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("xml"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        // On cancel, the rows are refilled from editor_, so the File row goes back to the stored
        // path.
        ShowEditor();
        return;
    }
    const QString file = dlg.selectedFiles().first();
    WriteDialogFolder(kDialogTag, QFileInfo(file).absolutePath());
    editor_.Values.File = file;
    editor_.Modified = true;
    ShowEditor();
}

// ---- From the wizard ----------------------------------------------------------------------------------

bool TFormDilDBMain::StorePlotFromWizard(TFormNGOMain& wizard) {
    TFormMain* d = Data();
    if (!d) return false;
    // A plot with unsaved edits is not dropped silently.
    if (!ConfirmDiscard()) return false;
    // The lists are reloaded first, so the card's choice rows include what was stored since the
    // window was prepared.
    PrepareLists();
    const TWizardPlot plot = WizardPlotOf(wizard.Session, wizard.ValuationRecord);
    if (!::StorePlotFromWizard(editor_, d->ADOQueryMain, plot)) return false;
    Recalculate();
    // The engineer sees before saving when the plot's amount is not the one the wizard showed.
    if (const QString mismatch = StoredAmountMismatch(editor_, plot); !mismatch.isEmpty())
        ShowWarning(mismatch);
    // The card is marked modified and left open; nothing reaches the database until the user
    // presses Save.
    editor_.Modified = true;
    ShowWizardNote(kFilledFromWizardNote);
    ShowEditor();
    ShowEditPages(true);
    return true;
}

bool TFormDilDBMain::UpdateValuationFromWizard(TFormNGOMain& wizard) {
    // The result of a revaluation applies only to a plot still open in the editor; otherwise it is
    // dropped with a warning.
    if (!EditorOpen()) {
        ShowWarning(
            QStringLiteral("Ділянку, яку переоцінювали, вже закрито в базі ділянок. Оцінку не оновлено."));
        return false;
    }
    // The notice is shown only when the update reports true.
    if (::UpdateValuationFromWizard(editor_, WizardPlotOf(wizard.Session, wizard.ValuationRecord)))
        ShowInfo(kYearChangedText);
    Recalculate();
    editor_.Modified = true;
    ShowWizardNote(kUpdatedFromWizardNote);
    ShowEditor();
    ShowEditPages(true);
    return true;
}

// ---- The window of the run ----------------------------------------------------------------------------

TFormDilDBMain* ExistingPlotDatabaseWindow() {
    return WindowSlot();
}

TFormDilDBMain* PlotDatabaseWindow() {
    TFormDilDBMain*& w = WindowSlot();
    // The window is created on first use, parented to the main window, and then reused for the
    // rest of the run.
    if (!w) {
        // The window reads the wizard's lists and tables: the wizard exists first.
        TFormNGOMain* wizard = SharedNgoWizard();
        w = new TFormDilDBMain(SharedWindows().MainWindow);
        w->PrepareWindow(wizard);
    }
    return w;
}

void ReleasePlotDatabaseWindow() {
    // The window is deleted and the slot reset, so the next PlotDatabaseWindow builds a fresh one.
    delete WindowSlot();
    WindowSlot() = nullptr;
}

void SetPrepareDocumentsHandler(TPrepareDocuments handler) {
    // Installing a handler replaces any earlier one; an empty handler brings back the warning in
    // PrepareDocumentsCommand.
    DocumentsSlot() = std::move(handler);
}

void RegisterPlotCommands(TMainWindowPort& main) {
    // The main window's ACT_DILDB command creates the window if needed and brings it to the front.
    main.SetCommandHandler(QStringLiteral("ACT_DILDB"), [] {
        TFormDilDBMain* w = PlotDatabaseWindow();
        w->show();
        w->raise();
        w->activateWindow();
    });
    SetPlotDatabasePort({[](TFormNGOMain& wizard) {
                             TFormDilDBMain* w = PlotDatabaseWindow();
                             // The wizard's port sends a revaluation ("Again" mode) to the open
                             // plot and anything else to a new card; its second entry only shows
                             // the window.
                             return wizard.Session.Mode == TValuationMode::Again
                                        ? w->UpdateValuationFromWizard(wizard)
                                        : w->StorePlotFromWizard(wizard);
                         },
                         [] {
                             TFormDilDBMain* w = PlotDatabaseWindow();
                             w->show();
                             w->raise();
                             w->activateWindow();
                         }});
}
