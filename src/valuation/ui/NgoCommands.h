#pragma once
// The main window's commands that open the valuation wizard and its pickers.
#include "valuation/ui/WizardResult.h"

#include <QString>

#include <functional>

class TFormNGOMain;
class TFormSelectKatottg;
class TMainWindowPort;

// The wizard of new valuations: created and initialised on first use, then kept for the whole run.
TFormNGOMain* SharedNgoWizard();
// Destroys the shared wizard (end of the program).
void ReleaseSharedNgoWizard();

// The codifier picker the wizard and "КАТОТТГ" open: made once at start-up; null without one.
TFormSelectKatottg* KatottgPicker();
void SetKatottgPicker(TFormSelectKatottg* picker);

// What follows a "Yes" of a new-valuation wizard: writing the valuation file from the wizard's values. The
// writer of valuation files registers it.
void SetNewValuationHandler(std::function<void(TFormNGOMain&)> handler);

// "Оновити XML (адреса+коеф.)" of a "compare" wizard: rewrites the address and coefficient elements of the
// main window's file from the wizard and tells whether it succeeded (it shows its own failures). The
// updater of the open file registers it; without it the wizard says that the update is not available.
using TUpdateFromWizard = std::function<bool(TFormNGOMain&)>;
void SetUpdateFromWizardHandler(TUpdateFromWizard handler);
const TUpdateFromWizard& UpdateFromWizardHandler();

// The reference-table editor as the wizard's "..." beside the organisation list opens it: (table, key
// column, result column, current value) -> the result column of the chosen row, empty when cancelled. The
// editor registers it.
using TReferenceTableEditor = std::function<QString(const QString& table, const QString& keyColumn,
                                                    const QString& resultColumn, const QString& current)>;
void SetReferenceTableEditor(TReferenceTableEditor editor);
const TReferenceTableEditor& ReferenceTableEditor();

// "Зберегти діл. і підготувати ТД" / "Оновити діл. у базі": the plot database window stores the wizard's plot
// (or, in the mode "again", updates the open plot) and tells whether it succeeded; Show then shows the window
// after the wizard has closed. The plot database window registers it; without it the wizard says that the
// database is not available.
struct TPlotDatabasePort {
    std::function<bool(TFormNGOMain&)> Store;
    std::function<void()> Show;
};
void SetPlotDatabasePort(TPlotDatabasePort port);
const TPlotDatabasePort& PlotDatabasePort();

// ACT_NEW_NGO: the shared wizard, shown modally (or the wizard passed in, already prepared); WriteFile
// continues with the registered handler. Returns the modal result. A land-management file given is imported
// into the shared wizard as soon as it is shown, as if chosen with its first open button.
TWizardResult NewValuationCommand(TFormNGOMain* prepared = nullptr,
                                  const QString& landManagementFile = QString());
// The folder tag of the wizard's open dialog.
inline constexpr int kWizardOpenDialogTag = 3;
// ACT_TEST_NGO: a fresh wizard in the mode "compare" over the main window's working copy, for one showing.
void CompareValuationCommand(TMainWindowPort& main);
// The wizard of ACT_TEST_NGO prepared over the main window's working copy; a plot it stores points at the
// file on disk of the open document (PlotFileOfOpenFile). False when the file could not be imported.
bool PrepareCompareOnOpenFile(TMainWindowPort& main, TFormNGOMain& wizard);
// The file on disk of the main window's document; a new file never saved is saved through "Зберегти як"
// after a question (kAskSaveBeforeStore). Empty when it was not saved.
QString PlotFileOfOpenFile(TMainWindowPort& main);
extern const QString kAskSaveBeforeStore;

// ACT_KATOTTG: the codifier picker; the chosen ID goes to the clipboard.
void KatottgCommand();

// Makes the commands live in the main window, and registers the writer of new valuation files
// (CreateValuationFromWizard, valuation/ui/NewValuationFile.h) as the new-valuation handler.
void RegisterNgoCommands(TMainWindowPort& main);
