/*
 * Presents a modal chooser of a КАТОТТГ entry from a tree whose levels TKatottgTreeModel reads
 * lazily through a TDataQuery. The query comes from SetQuery or, on the first fill or search
 * without one, from the data module's ADOQueryRef2. A node still holding a placeholder is filled
 * when it is expanded or becomes current. Search by ID expands the found node's ancestors, then
 * selects and centres it. Choose accepts only when the model gives a non-empty ID for the current
 * node, and keeps that ID in chosenId_.
 */
#include "valuation/ui/TFormSelectKatottg.h"

#include "data/TFormMain.h"
#include "valuation/KatottgTree.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TFormSelectKatottg::TFormSelectKatottg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormSelectKatottg"));
    setWindowTitle(QStringLiteral("КАТОТТГ"));
    resize(620, 520);

    auto* lay = new QVBoxLayout(this);
    auto* search = new QHBoxLayout();
    ESearchText = new QLineEdit(this);
    ESearchText->setObjectName(QStringLiteral("ESearchText"));
    // Typed IDs are capped at 19 characters.
    ESearchText->setMaxLength(19);
    search->addWidget(ESearchText, 1);
    BSearchId = new QPushButton(QStringLiteral("Знайти по ID"), this);
    BSearchId->setObjectName(QStringLiteral("BSearchId"));
    BSearchId->setAutoDefault(false);
    search->addWidget(BSearchId);
    lay->addLayout(search);

    // The model starts with no query, matching hasQuery_ false, until SetQuery or EnsureQuery
    // supplies one.
    model_ = new TKatottgTreeModel(nullptr, this);
    TreeViewDistr = new QTreeView(this);
    TreeViewDistr->setObjectName(QStringLiteral("TreeViewDistr"));
    TreeViewDistr->setModel(model_);
    TreeViewDistr->setHeaderHidden(true);
    TreeViewDistr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewDistr->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeViewDistr->setSelectionMode(QAbstractItemView::SingleSelection);
    lay->addWidget(TreeViewDistr, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    BSelect = new QPushButton(QStringLiteral("Обрати"), this);
    BSelect->setObjectName(QStringLiteral("BSelect"));
    BSelect->setDefault(true);
    BCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setAutoDefault(false);
    buttons->addWidget(BSelect);
    buttons->addWidget(BCancel);
    lay->addLayout(buttons);

    // The levels load when a node is expanded or selected.
    connect(TreeViewDistr, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Only a node that still has its placeholder is filled, so expanding it again does not
        // read the level again.
        if (model_->HasPlaceholder(index)) model_->ExpandNode(index);
    });
    connect(TreeViewDistr->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // The current-node path also expands the view, so a node reached by keyboard or by
                // search opens with its children loaded.
                if (current.isValid() && model_->HasPlaceholder(current)) {
                    model_->ExpandNode(current);
                    TreeViewDistr->expand(current);
                }
            });
    connect(BSearchId, &QPushButton::clicked, this, &TFormSelectKatottg::SearchById);
    connect(ESearchText, &QLineEdit::returnPressed, this, &TFormSelectKatottg::SearchById);
    connect(BSelect, &QPushButton::clicked, this, &TFormSelectKatottg::Choose);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSelectKatottg::~TFormSelectKatottg() = default;

void TFormSelectKatottg::SetQuery(TDataQuery* query) {
    model_->SetQuery(query);
    // Passing nullptr clears hasQuery_, so the next EnsureQuery tries the data module again.
    hasQuery_ = query != nullptr;
}

void TFormSelectKatottg::EnsureQuery() {
    if (hasQuery_) return;
    // Without a data module nothing is set and hasQuery_ stays false, so each later fill or search
    // tries again.
    if (TFormMain* dm = DataModule()) SetQuery(&dm->ADOQueryRef2);
}

bool TFormSelectKatottg::FillTree() {
    EnsureQuery();
    return model_->Fill();
}

void TFormSelectKatottg::SearchById() {
    EnsureQuery();
    const QModelIndex found = model_->FindById(ESearchText->text());
    if (!found.isValid()) return;
    // Every ancestor is expanded so the found node is visible before it is made current and
    // scrolled to.
    for (QModelIndex p = found.parent(); p.isValid(); p = p.parent())
        TreeViewDistr->expand(p);
    TreeViewDistr->setCurrentIndex(found);
    TreeViewDistr->scrollTo(found, QAbstractItemView::PositionAtCenter);
    TreeViewDistr->setFocus();
}

void TFormSelectKatottg::Choose() {
    const QString id = model_->ChooseId(TreeViewDistr->currentIndex());
    // An empty ID leaves the dialog open and chosenId_ unchanged.
    if (id.isEmpty()) return;
    chosenId_ = id;
    accept();
}
