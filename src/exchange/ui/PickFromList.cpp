/*
 * Asks for one item from a list. When a picker set with SetListPicker is present, it answers;
 * otherwise a data-entry dialog is filled with a single drop-down field and run modally.
 */
#include "exchange/ui/PickFromList.h"

#include "common/DialogFields.h"
#include "common/ui/ShellPorts.h"
#include "common/ui/TFormDialog.h"

#include <memory>

namespace {
// A function-local static, so one picker exists from first use and is shared by every caller.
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
        // An empty answer counts as cancel, so a picker cannot choose an empty item.
        if (answer.isEmpty()) return false;
        *chosen = answer;
        return true;
    }
    // The program's data-entry dialog; without it (tests of other windows) a dialog of its own kind.
    std::unique_ptr<TFormDialog> own;
    // The shared dialog is cleared and reused. Only when none is registered is one created, owned
    // by `own` and destroyed on return.
    TFormDialog* dialog = SharedWindows().DataDialog;
    if (!dialog) {
        own = std::make_unique<TFormDialog>(parent);
        dialog = own.get();
    }
    dialog->ClearFields();
    dialog->SetDialogTitle(title);
    // "B0" is the key the field is added under; the list calls and FieldText below address it by
    // the same key.
    dialog->AddField(int(TDialogFieldKind::DropDown), caption, false, false, width, true, true, QString(),
                     QStringLiteral("B0"));
    dialog->AddListItems(QStringLiteral("B0"), items);
    dialog->SelectListItem(QStringLiteral("B0"), selected);
    dialog->ArrangeFields();
    if (dialog->exec() != QDialog::Accepted) return false;
    *chosen = dialog->FieldText(QStringLiteral("B0"));
    return true;
}
