/*
 * Builds the wizard's coefficient-page bodies. TCoefPage lays out, for each grid of its
 * TPageLayout, an optional memo, a filter panel over the first grid, and a QTableView whose model
 * chain is table, then TCoefficientFilter, then TChoiceCheckLook. Check toggles and cell clicks go
 * to the session through OnRowCheckChanged and OnCellClicked. ChoiceChanged then redraws every
 * grid's check marks and selection from session.ChosenCell and emits BoxesChanged, which
 * BuildCoefPages connects to the wizard's ShowSessionBoxes. Column fitting and scrolling are
 * deferred with zero-delay timers and pending flags, and scrolling happens only while the page is
 * visible. TAgroCodeDelegate edits the agro grid's code column with a combo box.
 */
#include "valuation/ui/TCoefPage.h"

#include "common/GlobalVar.h"
#include "common/ui/GridColumns.h"
#include "common/ui/WrapHeaderView.h"
#include "valuation/Coefficients.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace {

// The grids of an earlier valuation are only looked at: their check boxes do not toggle.
class TReadOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning false for every event keeps clicks and keys from reaching the model; painting is
    // unchanged.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
        return false;
    }
};

// The page grids and the earlier valuation's grid share this setup, so their headers and rows look
// alike.
void SetUpGridLook(QTableView* view) {
    auto* header = new TWrapHeaderView(Qt::Horizontal, view);
    view->setHorizontalHeader(header);
    header->setSectionResizeMode(QHeaderView::Interactive);
    view->setWordWrap(true);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Each row starts one text line plus 8 pixels high.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

} // namespace

TChoiceCheckLook::TChoiceCheckLook(TCoefficientTable* table, TCoefficientFilter* filter, TChosenRow chosen,
                                   QObject* parent)
    : QIdentityProxyModel(parent), table_(table), filter_(filter), chosen_(std::move(chosen)) {
    // The source is the filter when there is one, otherwise the table itself. TableIndex and
    // FromTable follow the same chain.
    setSourceModel(filter ? static_cast<QAbstractItemModel*>(filter) : table);
}

QModelIndex TChoiceCheckLook::TableIndex(const QModelIndex& index) const {
    const QModelIndex source = mapToSource(index);
    // Maps in two steps: from this proxy to the filter, then from the filter to the table.
    return filter_ ? filter_->mapToSource(source) : source;
}

QModelIndex TChoiceCheckLook::FromTable(const QModelIndex& tableIndex) const {
    return mapFromSource(filter_ ? filter_->mapFromSource(tableIndex) : tableIndex);
}

// Emits dataChanged over all of column 0 for the check-state role only, so the views ask data()
// again. For example, 12 rows give index(0,0) to index(11,0). Nothing is emitted for tables
// without check boxes or with no rows.
void TChoiceCheckLook::Refresh() {
    if (table_->IsCheckBoxTable() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

bool TChoiceCheckLook::IsCheckColumn(const QModelIndex& index) const {
    return index.isValid() && index.column() == 0 && table_->IsCheckBoxTable();
}

QVariant TChoiceCheckLook::data(const QModelIndex& index, int role) const {
    // The check mark is not stored. It is asked of chosen_ with the table row, so view row 3 may
    // check against table row 17 when the filter hides rows.
    if (IsCheckColumn(index) && role == Qt::CheckStateRole)
        return chosen_(TableIndex(index).row()) ? Qt::Checked : Qt::Unchecked;
    return QIdentityProxyModel::data(index, role);
}

bool TChoiceCheckLook::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Other columns pass through unchanged.
    if (!IsCheckColumn(index)) return QIdentityProxyModel::setData(index, value, role);
    if (role != Qt::CheckStateRole) return false;
    // Nothing is stored. The mark changes only once the session takes the choice and Refresh is
    // called.
    emit Toggled(index, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TChoiceCheckLook::flags(const QModelIndex& index) const {
    const Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    // Only column 0 of a check-box table becomes user-checkable.
    return IsCheckColumn(index) ? f | Qt::ItemIsUserCheckable : f;
}

TCoefficientTable* SessionTable(TValuationSession& session, TTableId table) {
    // The agro table is a separate member of the session; every other id goes through Tables.ById.
    if (table == TTableId::Agro) return &session.Agro;
    return session.Tables.ById(table);
}

TCoefPage::TCoefPage(const TPageLayout& layout, TValuationSession& session, QWidget* parent,
                     QTableView* previous)
    : QWidget(parent), layout_(layout), session_(session), previous_(previous) {
    setObjectName(QStringLiteral("Page") + layout_.Stem);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < layout_.Grids.size(); ++i) {
        const TPageGrid& g = layout_.Grids[i];
        QWidget* holder = this;
        QVBoxLayout* holderLay = lay;
        if (i == 1) { // "Нрд": appendix 2 in its own panel, shown by category
            nrd2Panel_ = new QWidget(this);
            nrd2Panel_->setObjectName(QStringLiteral("PanelNrd2"));
            holderLay = new QVBoxLayout(nrd2Panel_);
            holderLay->setContentsMargins(0, 0, 0, 0);
            lay->addWidget(nrd2Panel_, 1);
            // ShowChoice later shows this panel when Nrd2PanelVisible accepts the session's
            // category.
            nrd2Panel_->setVisible(false);
            holder = nrd2Panel_;
        }
        // Strips the "NextGrid" prefix, so a grid named "NextGridXyz" gets the memo "MemoXyz".
        const QString stem = g.TableName.mid(QStringLiteral("NextGrid").size());
        if (!g.MemoLines.isEmpty())
            holderLay->addWidget(AddMemo(holder, QStringLiteral("Memo") + stem, g.MemoLines));
        // Only the first grid gets the filter panel, and only when the layout has a label.
        // Otherwise filterBox_ and filterButton_ stay null, and the methods check for that.
        if (i == 0 && !layout_.FilterLabel.isEmpty()) {
            auto* row = new QHBoxLayout();
            row->addWidget(new QLabel(layout_.FilterLabel, holder));
            filterBox_ = new QLineEdit(holder);
            filterBox_->setObjectName(QStringLiteral("EFilter") + layout_.Stem);
            filterBox_->setMinimumWidth(260);
            row->addWidget(filterBox_);
            filterButton_ = new QPushButton(kFilterCaption, holder);
            filterButton_->setObjectName(QStringLiteral("BFilter") + layout_.Stem);
            filterButton_->setCheckable(true);
            row->addWidget(filterButton_);
            row->addStretch(1);
            holderLay->addLayout(row);
            connect(filterButton_, &QPushButton::toggled, this, &TCoefPage::SetFilterPressed);
        }
        TCoefficientTable* table = SessionTable(session_, g.Table);
        const bool agro = table == &session_.Agro;
        // The agro grid gets no stretch and a stretch follows it, so spare height goes below it.
        // FitColumns also caps its height.
        holderLay->addWidget(AddGrid(holder, table, g), agro ? 0 : 1);
        if (agro) holderLay->addStretch(1); // one agro group: the grid is no taller than its rows
    }
    // The bottom row is built only when the layout asks for at least one of its parts.
    if (layout_.ShowAll || layout_.NotApplicableLabel || layout_.SaveKls) {
        auto* row = new QHBoxLayout();
        if (layout_.NotApplicableLabel) {
            notApplicable_ = new QLabel(kNotApplicableWarning, this);
            notApplicable_->setObjectName(QStringLiteral("LabelNotApplicable") + layout_.Stem);
            QPalette pal = notApplicable_->palette();
            pal.setColor(QPalette::WindowText, Qt::red);
            notApplicable_->setPalette(pal);
            QFont f = notApplicable_->font();
            f.setBold(true);
            notApplicable_->setFont(f);
            notApplicable_->setVisible(false);
            row->addWidget(notApplicable_);
        }
        row->addStretch(1);
        if (layout_.ShowAll) {
            showAll_ = new QPushButton(kShowAllCaption, this);
            showAll_->setObjectName(QStringLiteral("BShowAll") + layout_.Stem);
            showAll_->setVisible(false);
            connect(showAll_, &QPushButton::clicked, this, &TCoefPage::ShowAllRows);
            row->addWidget(showAll_);
        }
        if (layout_.SaveKls) {
            // A forest plot without a zone: what to do, beside the button that does it.
            klsNotice_ = new QLabel(this);
            klsNotice_->setObjectName(QStringLiteral("LabelKlsZone"));
            klsNotice_->setWordWrap(true);
            QPalette pal = klsNotice_->palette();
            pal.setColor(QPalette::WindowText, Qt::red);
            klsNotice_->setPalette(pal);
            klsNotice_->setVisible(false);
            // Inserted at position 0 with stretch 1, the notice takes the left side of the row,
            // ahead of the warning and the stretch.
            row->insertWidget(0, klsNotice_, 1);
            saveKls_ = new QPushButton(kSaveKlsCaption, this);
            saveKls_->setObjectName(QStringLiteral("BSaveKls"));
            saveKls_->setToolTip(kSaveKlsHint);
            connect(saveKls_, &QPushButton::clicked, this, [this] {
                // The notice is hidden only when the session reports that the save succeeded.
                if (session_.SaveKls()) klsNotice_->setVisible(false);
            });
            row->addWidget(saveKls_);
        }
        lay->addLayout(row);
    }
    // The earlier valuation's grid gets the same look, a read-only delegate and a height of nine
    // text lines. It is watched for resize and show events and refreshed when its model resets or
    // gains rows.
    if (previous_) {
        SetUpGridLook(previous_);
        previous_->setItemDelegate(new TReadOnlyDelegate(previous_));
        previous_->setMaximumHeight(previous_->fontMetrics().height() * 9);
        previous_->installEventFilter(this);
        connect(previous_->model(), &QAbstractItemModel::modelReset, this, &TCoefPage::ScheduleRefresh);
        connect(previous_->model(), &QAbstractItemModel::rowsInserted, this, &TCoefPage::ScheduleRefresh);
    }
}

QLabel* TCoefPage::AddMemo(QWidget* parent, const QString& name, const QStringList& lines) {
    // The label is made to look like a text box: a framed panel on the base colour whose text can
    // be selected by mouse.
    auto* memo = new QLabel(lines.join(QLatin1Char('\n')), parent);
    memo->setObjectName(name);
    memo->setWordWrap(true);
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    memo->setFrameShape(QFrame::StyledPanel);
    memo->setMargin(3);
    memo->setAutoFillBackground(true);
    memo->setBackgroundRole(QPalette::Base);
    return memo;
}

QTableView* TCoefPage::AddGrid(QWidget* parent, TCoefficientTable* table, const TPageGrid& grid) {
    auto* view = new QTableView(parent);
    view->setObjectName(grid.TableName);
    SetUpGridLook(view);
    // The filter and the look are children of the view, so they are destroyed with it.
    auto* filter = new TCoefficientFilter(table, view);
    auto* look = new TChoiceCheckLook(
        table, filter,
        [this, table](int row) {
            const std::optional<TTableCell> chosen = session_.ChosenCell(*table);
            return chosen && chosen->Row == row;
        },
        view);
    view->setModel(look);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Check-box tables select whole rows; cell tables select single cells.
    view->setSelectionBehavior(table->IsCheckBoxTable() ? QAbstractItemView::SelectRows
                                                        : QAbstractItemView::SelectItems);
    const bool agro = table == &session_.Agro;
    // Only the agro grid can be edited.
    view->setEditTriggers(agro ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                     QAbstractItemView::EditKeyPressed
                               : QAbstractItemView::NoEditTriggers);
    if (agro) view->setItemDelegateForColumn(1, new TAgroCodeDelegate(view));
    // The four lists grow together, so one index names the same grid in each, and BindGrid gets
    // that index.
    grids_ << view;
    tables_ << table;
    filters_ << filter;
    looks_ << look;
    view->installEventFilter(this);
    BindGrid(static_cast<int>(grids_.size()) - 1);
    return view;
}

QTableView* TCoefPage::Grid(const QString& name) const {
    for (QTableView* v : grids_)
        if (v->objectName() == name) return v;
    return nullptr;
}

void TCoefPage::BindGrid(int grid) {
    QTableView* view = grids_[grid];
    TCoefficientTable* table = tables_[grid];
    TCoefficientFilter* filter = filters_[grid];
    TChoiceCheckLook* look = looks_[grid];
    // Tables are filled row by row: the grid catches up once they are complete.
    connect(table, &QAbstractItemModel::modelReset, this, &TCoefPage::ScheduleRefresh);
    connect(table, &QAbstractItemModel::rowsInserted, this, &TCoefPage::ScheduleRefresh);
    // The rows the filter shows take their heights again.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(filter, signal, view, [view] { view->resizeRowsToContents(); });
    connect(filter, &QAbstractItemModel::layoutChanged, view, [view] { view->resizeRowsToContents(); });
    // The agro grid has no choices, only the refresh bindings above.
    if (table == &session_.Agro) return;
    if (table->IsCheckBoxTable()) {
        // The grid asks for the check box's new state; the session takes it and the page shows the result.
        connect(look, &TChoiceCheckLook::Toggled, this,
                [this, grid, look](const QModelIndex& index, bool checked) {
                    // Records the view row so the clicked handler, which runs after this, does not
                    // toggle it a second time. A click on the box in row 4 sets 4 here, and
                    // clicked then skips; a click beside the box emits no Toggled, so clicked
                    // toggles.
                    toggledRow_ = index.row();
                    // The session gets the table row, not the filtered view row.
                    session_.OnRowCheckChanged(*tables_[grid], look->TableIndex(index).row(), checked);
                    ChoiceChanged();
                });
        // Each new press clears the record, so a stale row cannot block the next click.
        connect(view, &QAbstractItemView::pressed, this, [this] { toggledRow_ = -1; });
        // A click in the check-box column beside the box itself toggles it as well.
        connect(view, &QAbstractItemView::clicked, this, [this, look](const QModelIndex& index) {
            if (index.column() == 0 && toggledRow_ != index.row())
                look->setData(index,
                              look->data(index, Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked
                                                                                           : Qt::Checked,
                              Qt::CheckStateRole);
            toggledRow_ = -1;
        });
    } else {
        // For cell tables, the table row and column of the clicked cell go to the session.
        connect(view, &QAbstractItemView::clicked, this, [this, grid, look](const QModelIndex& index) {
            const QModelIndex at = look->TableIndex(index);
            session_.OnCellClicked(*tables_[grid], at.row(), at.column());
            ChoiceChanged();
        });
    }
}

void TCoefPage::ChoiceChanged() {
    // A choice on one grid may take it from another (the two Нрд tables).
    for (int i = 0; i < grids_.size(); ++i) {
        looks_[i]->Refresh();
        SyncSelection(i);
    }
    scrollPending_ = true;
    // Scrolling waits for the next event-loop pass. While the page is hidden, scrollPending_ makes
    // showEvent do it later.
    if (isVisible()) QTimer::singleShot(0, this, &TCoefPage::ScrollAllToSelection);
    emit BoxesChanged();
}

void TCoefPage::ScheduleRefresh() {
    // Coalesces calls: the many rowsInserted signals of a fill lead to a single FitColumns.
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        FitColumns();
    });
}

void TCoefPage::SyncSelection(int grid) {
    // The grid highlights the chosen row (check-box tables) or cell (cell tables), nothing otherwise.
    QTableView* view = grids_[grid];
    const TCoefficientTable* table = tables_[grid];
    QItemSelectionModel* sel = view->selectionModel();
    const std::optional<TTableCell> chosen = session_.ChosenCell(*table);
    // Check-box tables point at column 1 of the chosen row, since the whole row is selected
    // anyway; cell tables point at the exact cell.
    const QModelIndex at = chosen ? looks_[grid]->FromTable(table->index(
                                        chosen->Row, table->IsCheckBoxTable() ? 1 : chosen->Column))
                                  : QModelIndex();
    // With no choice, or when the chosen row is filtered out, the grid shows no selection.
    if (!at.isValid()) {
        sel->clearSelection();
        return;
    }
    sel->setCurrentIndex(at, table->IsCheckBoxTable()
                                 ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                 : QItemSelectionModel::ClearAndSelect);
}

void TCoefPage::ScrollToSelection(int grid) {
    const TCoefficientTable* table = tables_[grid];
    const std::optional<TTableCell> chosen = session_.ChosenCell(*table);
    // With no choice, the grid scrolls to row 0. The column is at least FirstDataColumn, so column
    // 0 with a first data column of 2 scrolls to column 2.
    const int row = chosen ? chosen->Row : 0;
    const int column = std::max(chosen ? chosen->Column : 0, table->FirstDataColumn());
    const QModelIndex at = looks_[grid]->FromTable(table->index(row, column));
    if (!at.isValid()) return;
    // Row 0 is shown at the top; any other row is shown centred.
    grids_[grid]->scrollTo(at, at.row() == 0 ? QAbstractItemView::PositionAtTop
                                             : QAbstractItemView::PositionAtCenter);
}

void TCoefPage::ScrollAllToSelection() {
    // While hidden, scrollPending_ stays set, so showEvent scrolls later.
    if (!isVisible()) return;
    scrollPending_ = false;
    for (int i = 0; i < grids_.size(); ++i)
        ScrollToSelection(i);
}

void TCoefPage::ShowChoice() {
    const TChoice* choice = PageChoiceOf(session_.Choices, layout_.Page);
    if (filterBox_ && choice) filterBox_->setText(choice->FilterText);
    if (filterButton_) {
        // The blocker keeps unchecking from calling SetFilterPressed.
        const QSignalBlocker block(filterButton_);
        filterButton_->setChecked(false);
    }
    const bool notApplicable = choice && !choice->Applicable;
    if (showAll_) showAll_->setVisible(notApplicable);
    if (notApplicable_) notApplicable_->setVisible(notApplicable);
    if (nrd2Panel_) nrd2Panel_->setVisible(Nrd2PanelVisible(session_.Data.CategoryCode));
    if (klsNotice_) {
        // The notice text comes from KlsChoiceNotice. The default is the known one, or else the
        // one read from the file.
        const QString notice =
            KlsChoiceNotice(session_.Tables.Kls, session_.Data,
                            session_.KnownKlsDefault ? *session_.KnownKlsDefault
                                                     : ReadKlsDefault(session_.Files.Path(kNgoFile)));
        klsNotice_->setText(notice);
        klsNotice_->setVisible(!notice.isEmpty());
    }
    // Every row again; a coefficient that does not apply shows none until "Показати всі значення".
    for (int i = 0; i < grids_.size(); ++i) {
        const TCoefficientInfo* c = CoefficientOfTable(tables_[i]->Id());
        // Once choices are made, a coefficient that does not apply hides all its rows; otherwise
        // the filter is released.
        if (c && session_.ChoicesMade && !session_.Choices[c->Id].Applicable)
            filters_[i]->HideAll();
        else
            filters_[i]->Release();
        looks_[i]->Refresh();
        SyncSelection(i);
    }
    FitColumns();
    scrollPending_ = true;
    if (isVisible()) QTimer::singleShot(0, this, &TCoefPage::ScrollAllToSelection);
}

void TCoefPage::SetFilterPressed(bool pressed) {
    // Does nothing on a page with no grids or no filter button.
    if (tables_.isEmpty() || !filterButton_) return;
    // When called from code, this brings the button in line without calling this method again
    // through its toggled signal.
    if (filterButton_->isChecked() != pressed) {
        const QSignalBlocker block(filterButton_);
        filterButton_->setChecked(pressed);
    }
    if (pressed) {
        // When Apply rejects the text, the button is released and focus returns to the box so the
        // text can be corrected.
        if (!filters_.first()->Apply(filterBox_->text())) {
            const QSignalBlocker block(filterButton_);
            filterButton_->setChecked(false);
            filterBox_->setFocus();
        }
        return;
    }
    filters_.first()->Release();
    // After release, the first grid scrolls back to the chosen cell.
    ScrollToSelection(0);
}

void TCoefPage::ShowAllRows() {
    if (tables_.isEmpty()) return;
    // Only the first grid's filter is released; the filter button is unchecked without emitting a
    // signal.
    filters_.first()->Release();
    if (filterButton_) {
        const QSignalBlocker block(filterButton_);
        filterButton_->setChecked(false);
    }
}

void TCoefPage::FitColumns() {
    for (int i = 0; i < grids_.size(); ++i) {
        TGridFit fit;
        // The check-box column is 0 for check-box tables; -1 means there is none.
        fit.CheckColumn = tables_[i]->IsCheckBoxTable() ? 0 : -1;
        fit.WideColumn = layout_.Grids[i].WideColumn;
        fit.WideMinimum = layout_.Grids[i].WideMinimum;
        FitGridColumns(grids_[i], fit);
        if (tables_[i] == &session_.Agro) {
            QTableView* v = grids_[i];
            // The agro grid is held to the height it needs: header, both frames, scroll bar and
            // each row, counting at least one row, with the default height used for any row of
            // height 0. For example, 24 + 2 + 16 + 3 × 22 = 108.
            int h = v->horizontalHeader()->sizeHint().height() + 2 * v->frameWidth() +
                    v->horizontalScrollBar()->sizeHint().height();
            for (int r = 0; r < std::max(1, v->model()->rowCount()); ++r)
                h += v->rowHeight(r) > 0 ? v->rowHeight(r) : v->verticalHeader()->defaultSectionSize();
            v->setMaximumHeight(h);
        }
        if (i == 0 && previous_) {
            // The earlier valuation's rows stand column under column.
            for (int c = 0; c < previous_->model()->columnCount(); ++c)
                previous_->setColumnWidth(c, grids_[i]->columnWidth(c));
            previous_->resizeRowsToContents();
        }
    }
}

bool TCoefPage::eventFilter(QObject* watched, QEvent* event) {
    // A grid that changes its width (the window resized, the appendix-2 panel shown) fits its columns.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        // Only the page's grids and the earlier grid trigger a refit; the event then goes on to
        // the base class.
        for (QTableView* view : grids_)
            if (view == watched) FitColumns();
        if (previous_ && watched == previous_) FitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void TCoefPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FitColumns();
    // A scroll left pending while the page was hidden runs after the show completes.
    if (scrollPending_) QTimer::singleShot(0, this, &TCoefPage::ScrollAllToSelection);
}

// ---- Agro-group code column -------------------------------------------------------------------------

QWidget* TAgroCodeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true); // a code may also be typed
    // The entries are read again from the writable program folder each time an editor opens.
    combo->addItems(AgroGroupEntries(TRefFiles{WritableProgramDir()}));
    combo->setMaxVisibleItems(20);
    // Choosing an entry commits it at once.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // The casts are needed because createEditor is const. Choosing an entry commits it and
        // closes the editor.
        emit const_cast<TAgroCodeDelegate*>(this)->commitData(combo);
        emit const_cast<TAgroCodeDelegate*>(this)->closeEditor(combo);
    });
    return combo;
}

void TAgroCodeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    const QString code = index.data(Qt::EditRole).toString();
    const QStringList entries = AgroGroupEntries(TRefFiles{WritableProgramDir()});
    for (int i = 0; i < entries.size(); ++i)
        if (AgroCodeFromChoice(entries[i]) == code) {
            combo->setCurrentIndex(i);
            return;
        }
    combo->setCurrentIndex(0);
}

void TAgroCodeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    // The stored value is the code taken from the combo text, so typed text also goes through
    // AgroCodeFromChoice.
    model->setData(index, AgroCodeFromChoice(static_cast<QComboBox*>(editor)->currentText()), Qt::EditRole);
}

// ---- The wizard's pages -----------------------------------------------------------------------------

QList<TCoefPage*> BuildCoefPages(TFormNGOMain& wizard) {
    QList<TCoefPage*> pages;
    for (const TPageLayout& layout : PageLayouts()) {
        TResultPanel* results = wizard.Pages().ResultsOf(layout.Page);
        QWidget* body = results ? results->Body : nullptr;
        // Pages with no results panel or no body are skipped.
        if (!body) continue;
        auto* bodyLay = qobject_cast<QBoxLayout*>(body->layout());
        // A body with no box layout gets a new vertical one.
        if (!bodyLay) {
            bodyLay = new QVBoxLayout(body);
        }
        bodyLay->setContentsMargins(0, 0, 0, 0);
        auto* coef = new TCoefPage(layout, wizard.Session, body, results->PreviousGrid);
        // The page goes at the top of the body and takes its spare height.
        bodyLay->insertWidget(0, coef, 1);
        QObject::connect(coef, &TCoefPage::BoxesChanged, &wizard, &TFormNGOMain::ShowSessionBoxes);
        pages << coef;
    }
    return pages;
}
