/*
 * Holds the valuation wizard, its pickers and the handlers that other parts register, each in a
 * function-local static that lives for the whole run. The setters replace a stored handler and the
 * getters return it by reference. RegisterNgoCommands fills the new-valuation and update handlers
 * and binds the main window's command names. Those lambdas capture the main window by reference,
 * so it must outlive every later command. NewValuationCommand shows the wizard and hands a
 * "WriteFile" result to the registered handler. CompareValuationCommand opens a throwaway wizard
 * over the current working copy.
 */
#include "valuation/ui/NgoCommands.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "common/ui/ShellPorts.h"
#include "exchange/OpenExchangeFile.h"
#include "mapexchange/ObjectBlocks.h"
#include "valuation/Coefficients.h"
#include "valuation/ui/CoefficientViews.h"
#include "valuation/ui/NewValuationFile.h"
#include "valuation/ui/TFormNGOMain.h"
#include "valuation/ui/TFormSelectKatottg.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// Returned by reference so that creation and release can reset the pointer in place.
TFormNGOMain*& SharedWizardSlot() {
    static TFormNGOMain* wizard = nullptr;
    return wizard;
}

TFormSelectKatottg*& KatottgPickerSlot() {
    static TFormSelectKatottg* picker = nullptr;
    return picker;
}

// Empty until SetNewValuationHandler runs; NewValuationCommand tests it before calling.
std::function<void(TFormNGOMain&)>& NewValuationHandler() {
    static std::function<void(TFormNGOMain&)> handler;
    return handler;
}

TUpdateFromWizard& UpdateHandlerSlot() {
    static TUpdateFromWizard handler;
    return handler;
}

TReferenceTableEditor& ReferenceEditorSlot() {
    static TReferenceTableEditor editor;
    return editor;
}

TPlotDatabasePort& PlotPortSlot() {
    static TPlotDatabasePort port;
    return port;
}

} // namespace

void SetPlotDatabasePort(TPlotDatabasePort port) {
    PlotPortSlot() = std::move(port);
}

const TPlotDatabasePort& PlotDatabasePort() {
    return PlotPortSlot();
}

void SetUpdateFromWizardHandler(TUpdateFromWizard handler) {
    UpdateHandlerSlot() = std::move(handler);
}

const TUpdateFromWizard& UpdateFromWizardHandler() {
    return UpdateHandlerSlot();
}

void SetReferenceTableEditor(TReferenceTableEditor editor) {
    ReferenceEditorSlot() = std::move(editor);
}

const TReferenceTableEditor& ReferenceTableEditor() {
    return ReferenceEditorSlot();
}

// Parented to the main window on first use. InitializeWizard runs on every request, not only after
// creation.
TFormNGOMain* SharedNgoWizard() {
    TFormNGOMain*& w = SharedWizardSlot();
    if (!w) w = new TFormNGOMain(SharedWindows().MainWindow);
    w->InitializeWizard();
    return w;
}

TFormSelectKatottg* KatottgPicker() {
    return KatottgPickerSlot();
}

void SetKatottgPicker(TFormSelectKatottg* picker) {
    KatottgPickerSlot() = picker;
}

// Deleting null does nothing; the reset lets a later SharedNgoWizard create a new wizard.
void ReleaseSharedNgoWizard() {
    delete SharedWizardSlot();
    SharedWizardSlot() = nullptr;
}

void SetNewValuationHandler(std::function<void(TFormNGOMain&)> handler) {
    NewValuationHandler() = std::move(handler);
}

// A prepared wizard is not shown: result stays WriteFile, so the handler runs on it directly.
TWizardResult NewValuationCommand(TFormNGOMain* prepared, const QString& landManagementFile) {
    TFormNGOMain* wizard = prepared;
    TWizardResult result = TWizardResult::WriteFile;
    if (!wizard) {
        wizard = SharedNgoWizard();
        if (!landManagementFile.isEmpty()) {
            // As "1) Відкрити XML земле- впорядний" with this file chosen, once the wizard is on the screen.
            QTimer::singleShot(0, wizard, [wizard, landManagementFile] {
                WriteDialogFolder(kWizardOpenDialogTag, QFileInfo(landManagementFile).absolutePath());
                wizard->ImportChosenFile(TSourceKind::LandManagement, landManagementFile);
            });
        }
        result = WizardResultOf(wizard->exec());
    }
    if (result != TWizardResult::WriteFile) return result;
    // Calling an empty std::function would throw, hence the test.
    if (NewValuationHandler()) NewValuationHandler()(*wizard);
    return result;
}

void CompareValuationCommand(TMainWindowPort& main) {
    // Without a working copy the command does nothing and shows nothing.
    if (!main.HasWorkingCopy()) return;
    if (main.EditorPort() && main.EditorPort()->IsEditorVisible()) {
        ShowWarning(QStringLiteral("Треба закрити вікно редактора XML."));
        return;
    }
    // unique_ptr deletes this wizard on every return, so each comparison starts from a new one.
    auto wizard = std::make_unique<TFormNGOMain>(main.MainWidget());
    // A file that cannot be imported has been reported; there is nothing to check.
    if (!PrepareCompareOnOpenFile(main, *wizard)) return;
    wizard->exec();
}

const QString kAskSaveBeforeStore =
    QStringLiteral("Новий файл НГО ще не збережений, а ділянка в базі вказує на файл з координатами.\r"
                   "Зберегти файл кнопкою \"Зберегти як\" і зберегти ділянку?");

// Three outcomes: a saved file returns its path at once. Otherwise "Cancel" or a failed save
// returns empty and the plot is not stored. A successful save returns the new path.
QString PlotFileOfOpenFile(TMainWindowPort& main) {
    const QString onDisk = main.FileOnDisk();
    if (!onDisk.isEmpty()) return onDisk;
    // The working copy goes when the program ends: a new file is saved first, or the plot is not stored.
    if (AskConfirm(kAskSaveBeforeStore, {TMsgButton::Yes, TMsgButton::Cancel}) != TMsgButton::Yes) return {};
    if (!main.SaveFileAs()) return {};
    return main.FileOnDisk();
}

bool PrepareCompareOnOpenFile(TMainWindowPort& main, TFormNGOMain& wizard) {
    // Evaluated only when the wizard stores a plot. It captures the main window by reference, so
    // the wizard must not outlive it.
    wizard.PlotFileSource = [&main] { return PlotFileOfOpenFile(main); };
    wizard.SourceFileOnDisk = main.FileOnDisk();
    return wizard.PrepareCompare(main.OpenFile().WorkingCopy);
}

void KatottgCommand() {
    TFormSelectKatottg* picker = KatottgPicker();
    // With no picker registered, the command does nothing.
    if (!picker || picker->exec() != QDialog::Accepted) return;
    QApplication::clipboard()->setText(picker->ChosenId());
    ShowInfo(QStringLiteral("У буфер обміну скопійовано значення TerritorialZoneID=") + picker->ChosenId());
}

void RegisterNgoCommands(TMainWindowPort& main) {
    SetNewValuationHandler([&main](TFormNGOMain& wizard) { CreateValuationFromWizard(main, wizard); });
    SetUpdateFromWizardHandler([&main](TFormNGOMain& wizard) {
        // Assumes the wizard's end page exists; every value is read from its summary edits as
        // text.
        const TEndPage& end = *wizard.Pages().End;
        auto text = [&end](TSummaryMember member) { return end.SummaryEdit(member)->text(); };
        TWizardFileTexts t;
        t.TerrID = text(&TSummary::FileTerrID);
        t.TerrCode = text(&TSummary::FileTerrCode);
        t.Obl = text(&TSummary::FileObl);
        t.Koatuu = text(&TSummary::FileKoatuu);
        t.Raion = text(&TSummary::FileRaion);
        t.Rada = text(&TSummary::FileRada);
        t.Popul = text(&TSummary::FilePopul);
        t.Year = text(&TSummary::FileYear);
        // A coefficient with no summary edit contributes an empty text.
        t.Coefficients = BlockCoefficientTexts([&end](const TCoefficientInfo& c) {
            const QLineEdit* e = end.SummaryEdit(c.Id);
            return e ? e->text() : QString();
        });
        return UpdateFromWizard(main.OpenFile(), t,
                                [&main](const ExchangeDocument& doc) { main.RebuildNavigator(doc); });
    });
    main.SetCommandHandler(QStringLiteral("ACT_NEW_NGO"), [] { NewValuationCommand(); });
    // Null here means the shared wizard is used and the given file is imported into it.
    main.SetLandManagementHandler([](const QString& file) { NewValuationCommand(nullptr, file); });
    main.SetCommandHandler(QStringLiteral("ACT_TEST_NGO"), [&main] { CompareValuationCommand(main); });
    main.SetCommandHandler(QStringLiteral("ACT_KATOTTG"), [] { KatottgCommand(); });
}
