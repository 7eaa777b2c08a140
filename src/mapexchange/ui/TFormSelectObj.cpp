/*
 * Shows the object-structure dialog. BuildObjectTreeRows gives the rows for the mode, and they are
 * displayed as a check-box tree under one top item, with one group item for each distinct group.
 * When the user chooses, ReadChecks copies the check states back into rows_, and then
 * CheckObjectTreeChoice judges them. items_ holds the tree items in the same order as rows_, so a
 * row's index is also its item's index. ReadChecks, SetRowChecked and CheckedRows all rely on
 * this.
 */
#include "mapexchange/ui/TFormSelectObj.h"

#include "common/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormSelectObj::TFormSelectObj(TMap& map, const QString& mode, const TObjectRef& source, QWidget* parent)
    : QDialog(parent), mode_(mode) {
    setObjectName(QStringLiteral("TFormSelectObj"));
    setWindowTitle(QStringLiteral("Структура об'єктів на карті"));
    // Any mode other than "copy" counts as deletion. Choose applies the same test again.
    const TObjectTreeMode m = mode == QLatin1String("copy") ? TObjectTreeMode::Copy : TObjectTreeMode::Delete;
    rows_ = BuildObjectTreeRows(map, m, source);

    InspectorObj = new QTreeWidget(this);
    InspectorObj->setObjectName(QStringLiteral("InspectorObj"));
    InspectorObj->setColumnCount(1);
    InspectorObj->header()->hide();
    auto* top = new QTreeWidgetItem(InspectorObj, {ObjectTreeTopCaption(m)});
    QHash<QString, QTreeWidgetItem*> groups;
    QTreeWidgetItem* district = nullptr;
    for (const TObjectTreeRow& r : rows_) {
        // This is a reference into the hash: the group item is created for the first row of its
        // group and reused for the later ones.
        QTreeWidgetItem*& group = groups[r.Group];
        if (!group) group = new QTreeWidgetItem(top, {r.Group});
        // A row with District > 0 nests under the most recent row whose District is 0, even if
        // that row lies in another group. If no such row has come yet, it goes directly under its
        // group.
        QTreeWidgetItem* under = r.District > 0 && district ? district : group;
        auto* item = new QTreeWidgetItem(under, {r.Caption});
        // Automatic tristate is turned off, so checking a parent leaves its children as they are.
        // Each row is checked on its own.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
        item->setCheckState(0, r.Checked ? Qt::Checked : Qt::Unchecked);
        if (!r.Enabled) item->setDisabled(true);
        if (!r.Note.isEmpty()) item->setToolTip(0, r.Note);
        if (r.District == 0) district = item;
        items_ << item;
    }
    InspectorObj->expandAll();

    BSelect = new QPushButton(QStringLiteral("Обрати"), this);
    BSelect->setObjectName(QStringLiteral("BSelect"));
    auto* cancel = new QPushButton(QStringLiteral("Скасувати"), this);
    connect(BSelect, &QPushButton::clicked, this, &TFormSelectObj::Choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BSelect);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InspectorObj);
    layout->addLayout(buttons);
    resize(340, 420);
}

void TFormSelectObj::SetRowChecked(int index, bool on) {
    if (index >= 0 && index < items_.size())
        items_[index]->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void TFormSelectObj::ReadChecks() {
    for (int i = 0; i < items_.size(); ++i)
        rows_[i].Checked = items_[i]->checkState(0) == Qt::Checked && rows_[i].Enabled;
}

QList<TObjectTreeRow> TFormSelectObj::CheckedRows() const {
    QList<TObjectTreeRow> checked;
    for (const TObjectTreeRow& r : rows_)
        if (r.Checked) checked << r;
    return checked;
}

bool TFormSelectObj::Choose() {
    ReadChecks();
    const QString refusal = CheckObjectTreeChoice(
        rows_, mode_ == QLatin1String("copy") ? TObjectTreeMode::Copy : TObjectTreeMode::Delete);
    // A non-empty refusal means the choice is rejected. The dialog warns and stays open.
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return false;
    }
    accept();
    return true;
}
