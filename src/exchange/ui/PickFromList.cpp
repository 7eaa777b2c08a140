#include "exchange/ui/PickFromList.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
TListPicker& Picker() {
    static TListPicker picker;
    return picker;
}
} // namespace

void SetListPicker(TListPicker picker) {
    Picker() = std::move(picker);
}

bool PickFromList(QWidget* parent, const QString& title, const QString& caption, int width,
                  const QStringList& items, int selected, QString* chosen) {
    if (Picker()) {
        const QString answer = Picker()(title, items, selected);
        if (answer.isEmpty()) return false;
        *chosen = answer;
        return true;
    }
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FormPickFromList"));
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(caption, &dialog);
    auto* combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("B0"));
    combo->addItems(items);
    combo->setMaxVisibleItems(15);
    combo->setFixedWidth(width);
    combo->setCurrentIndex(selected >= 0 && selected < items.size() ? selected : -1);
    label->setBuddy(combo);
    layout->addWidget(label);
    layout->addWidget(combo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Скасувати"));
    layout->addWidget(buttons);
    // The field is required: OK only once an item is chosen.
    auto update = [&] { buttons->button(QDialogButtonBox::Ok)->setEnabled(combo->currentIndex() >= 0); };
    QObject::connect(combo, &QComboBox::currentIndexChanged, &dialog, update);
    update();
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted || combo->currentIndex() < 0) return false;
    *chosen = combo->currentText();
    return true;
}
