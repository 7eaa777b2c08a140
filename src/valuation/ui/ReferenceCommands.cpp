/*
 * Registers the licensee editor as the main window's ACT_ORGAN command and as the wizard's
 * reference-table editor.
 */
#include "valuation/ui/ReferenceCommands.h"

#include "common/ui/ShellPorts.h"
#include "valuation/LicenseeImport.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/TFormIncomeRefEdit.h"

#include <QApplication>

void RegisterReferenceCommands(TMainWindowPort& main) {
    main.SetCommandHandler(QStringLiteral("ACT_ORGAN"), [&main] {
        TFormIncomeRefEdit::Run(main.MainWidget(), kLicenseeTable, QStringLiteral("id"), kLicenseeShortColumn,
                                QString());
    });
    SetReferenceTableEditor([](const QString& table, const QString& keyColumn, const QString& resultColumn,
                               const QString& current) {
        // Parenting to the active modal dialog (such as the wizard) keeps the editor above it.
        // Without one it goes on the active window.
        QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                           : QApplication::activeWindow();
        // A cancelled editor gives no value, which becomes the empty string the editor contract
        // expects.
        return TFormIncomeRefEdit::Run(owner, table, keyColumn, resultColumn, current).value_or(QString());
    });
}
