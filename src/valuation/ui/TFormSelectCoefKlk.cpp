/*
 * Presents a modal picker for a Клк value. The constructor loads its own TNgoTables from ngoPath,
 * or from kNgoFile in the writable program folder when ngoPath is empty. It shows the Клк table
 * through a TCoefficientFilter proxy and copies a clicked cell's value into the value edit. The
 * checkable filter button applies the typed text when pressed and drops the filter when released.
 * Choose closes the dialog only when KlkAcceptValue takes the edit's text, which the caller then
 * reads through Value().
 */
#include "valuation/ui/TFormSelectCoefKlk.h"

#include "common/GlobalVar.h"
#include "valuation/CoefficientFilter.h"
#include "valuation/CoefficientRules.h"
#include "valuation/KlkPicker.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormSelectCoefKlk::~TFormSelectCoefKlk() = default;

TFormSelectCoefKlk::TFormSelectCoefKlk(QWidget* parent, const QString& ngoPath) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormSelectCoefKlk"));
    setWindowTitle(QStringLiteral("Довідник Клк"));
    resize(760, 520);

    tables_ = std::make_unique<TNgoTables>();
    // The result of loading is not checked; the grid simply shows whatever Klk holds.
    LoadNgoTables(*tables_, ngoPath.isEmpty() ? TRefFiles{WritableProgramDir()}.Path(kNgoFile) : ngoPath);

    auto* lay = new QVBoxLayout(this);
    MemoKlk = new QPlainTextEdit(kKlkPickerMemo, this);
    MemoKlk->setObjectName(QStringLiteral("MemoKlk"));
    MemoKlk->setReadOnly(true);
    MemoKlk->setMaximumHeight(48);
    lay->addWidget(MemoKlk);

    auto* filter = new QHBoxLayout();
    filter->addWidget(new QLabel(QStringLiteral("Введіть назву"), this));
    EFilterKlk = new QLineEdit(this);
    EFilterKlk->setObjectName(QStringLiteral("EFilterKlk"));
    filter->addWidget(EFilterKlk, 1);
    BFilterKlk = new QPushButton(QStringLiteral("Фільтр"), this);
    BFilterKlk->setObjectName(QStringLiteral("BFilterKlk"));
    BFilterKlk->setCheckable(true);
    BFilterKlk->setAutoDefault(false);
    filter->addWidget(BFilterKlk);
    lay->addLayout(filter);

    NextGridCoefKlk = new QTableView(this);
    NextGridCoefKlk->setObjectName(QStringLiteral("NextGridCoefKlk"));
    // The proxy reads tables_->Klk directly, so it needs tables_ loaded before this point.
    filter_ = new TCoefficientFilter(&tables_->Klk, this);
    NextGridCoefKlk->setModel(filter_);
    NextGridCoefKlk->setSelectionMode(QAbstractItemView::SingleSelection);
    NextGridCoefKlk->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Only the first column stretches; the others keep their default widths.
    NextGridCoefKlk->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    NextGridCoefKlk->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    NextGridCoefKlk->verticalHeader()->setVisible(false);
    lay->addWidget(NextGridCoefKlk, 1);

    auto* bottom = new QHBoxLayout();
    bottom->addWidget(new QLabel(QStringLiteral("Клк="), this));
    EKlkValue = new QLineEdit(this);
    EKlkValue->setObjectName(QStringLiteral("EKlkValue"));
    bottom->addWidget(EKlkValue);
    bottom->addStretch(1);
    auto* choose = new QPushButton(QStringLiteral("Обрати"), this);
    choose->setObjectName(QStringLiteral("BSelect"));
    choose->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Скасувати"), this);
    cancel->setObjectName(QStringLiteral("BCancel"));
    cancel->setAutoDefault(false);
    bottom->addWidget(choose);
    bottom->addWidget(cancel);
    lay->addLayout(bottom);

    connect(BFilterKlk, &QPushButton::toggled, this, &TFormSelectCoefKlk::ToggleFilter);
    // Clicks arrive as proxy indices and are mapped to rows and columns of the table itself, which
    // is what KlkCellValue reads. For example, when the filter shows only source row 7, a click at
    // proxy (0, 2) calls CellClicked(7, 2).
    connect(NextGridCoefKlk, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const QModelIndex at = filter_->mapToSource(index);
        CellClicked(at.row(), at.column());
    });
    connect(choose, &QPushButton::clicked, this, &TFormSelectCoefKlk::Choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSelectCoefKlk::SetFilterText(const QString& text) {
    EFilterKlk->setText(text);
}

QString TFormSelectCoefKlk::Value() const {
    return EKlkValue->text();
}

void TFormSelectCoefKlk::SetValue(const QString& value) {
    EKlkValue->setText(value);
}

// The row is in source-table terms. RowCount counts every row of Klk, shown or not.
bool TFormSelectCoefKlk::RowShown(int row) const {
    return filter_->IsRowShown(row);
}

int TFormSelectCoefKlk::RowCount() const {
    return tables_->Klk.RowCount();
}

// Serves both as the toggled slot and as a direct call. A call whose state differs from the button
// only sets the button, and the toggled signal re-enters with the states matched. On release the
// filter is dropped and the grid scrolls back to the current cell. On press the typed text is
// applied; if Apply refuses it, the button is unchecked and focus returns to the edit.
void TFormSelectCoefKlk::ToggleFilter(bool pressed) {
    if (BFilterKlk->isChecked() != pressed) {
        BFilterKlk->setChecked(pressed); // comes back here through toggled
        return;
    }
    if (!pressed) {
        filter_->Release();
        if (NextGridCoefKlk->currentIndex().isValid())
            NextGridCoefKlk->scrollTo(NextGridCoefKlk->currentIndex());
        return;
    }
    if (!filter_->Apply(EFilterKlk->text())) {
        // Too short to filter by.
        const QSignalBlocker block(BFilterKlk);
        BFilterKlk->setChecked(false);
        EFilterKlk->setFocus();
    }
}

void TFormSelectCoefKlk::CellClicked(int row, int column) {
    // When KlkCellValue yields nothing for the cell, the edit keeps its text.
    if (const auto value = KlkCellValue(tables_->Klk, row, column)) EKlkValue->setText(*value);
}

void TFormSelectCoefKlk::Choose() {
    // A value KlkAcceptValue refuses leaves the dialog open.
    if (KlkAcceptValue(EKlkValue->text())) accept();
}
