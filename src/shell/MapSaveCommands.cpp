/*
 * Connects the map view to the main window's saving. The "save as" command and the unattended
 * working-copy save both build geometry from the map's objects with GeometryFromMap, take the
 * FP/TP and MX/MY choices from the main window's check actions, and pass both with main.File to
 * the valuation writer. SaveAsCommand gives the writer hooks, so the writer asks for the target
 * and logs through the main window. RegisterSaveCommands installs both operations and the
 * ACT_SAVE_XML_NGO handler; the installed lambdas keep references to main and view.
 */
#include "shell/MapSaveCommands.h"

#include "common/Messages.h"
#include "common/ui/TFormLogDlg.h"
#include "exchange/WriterTexts.h"
#include "map/ui/TFormMapView.h"
#include "mapexchange/GeometryFromMap.h"
#include "mapexchange/ValuationFileWriter.h"
#include "shell/TFormXMLMain.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Returns the path picked in a save dialog that shows only .xml files; the default suffix is
// kSaveDialogExtension without its first character. A non-empty proposal presets the file name,
// and also the folder when that folder exists.
QString AskSaveTarget(QWidget* parent, const QString& proposed) {
    QFileDialog dlg(parent, kSaveDialogTitle);
    dlg.setObjectName(QStringLiteral("SaveDialogXML"));
    dlg.setNameFilter(QStringLiteral("XML файли (*.xml)"));
    dlg.setDefaultSuffix(kSaveDialogExtension.mid(1));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Passing false keeps the overwrite question, so an existing file is confirmed before it is
    // returned.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!proposed.isEmpty()) {
        const QFileInfo info(proposed);
        if (info.absoluteDir().exists()) dlg.setDirectory(info.absolutePath());
        dlg.selectFile(info.fileName());
    }
    // A cancel, or an accept with nothing selected, gives an empty string, which the ChooseTarget
    // hook passes on as a cancel.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

// Both options come from the check state of the main window's block actions at the time of the
// call, not from the settings file.
TGeometryOptions OptionsOf(const TFormXMLMain& main) {
    TGeometryOptions options;
    options.AddFpTp = main.BlockAddFptp();
    options.AddMxMy = main.BlockAddMxmy();
    return options;
}

} // namespace

bool SaveAsCommand(TFormXMLMain& main, TFormMapView& view,
                   const std::function<QString(const QString&)>& chooseTarget) {
    TSaveHooks hooks;
    hooks.LogLine = [&main](const QString& line) { main.LogLine(line); };
    // The test chooser replaces only the dialog. The clipboard, caption and log steps run for any
    // non-empty choice, and a cancel leaves all three untouched.
    hooks.ChooseTarget = [&](const QString& proposed) {
        const QString chosen = chooseTarget ? chooseTarget(proposed) : AskSaveTarget(&main, proposed);
        if (chosen.isEmpty()) return chosen;
        // The chosen name goes to the clipboard and the file line; the log starts afresh for the notes.
        QApplication::clipboard()->setText(chosen);
        main.SetFileCaption(QStringLiteral("  ") + chosen);
        if (main.LogWindow()) main.LogWindow()->Clear();
        main.ShowActionLog();
        return chosen;
    };
    const TSaveResult result =
        SaveValuationFileAs(main.File, GeometryFromMap(view.Map()), OptionsOf(main), hooks);
    return result.Written;
}

QString SaveWorkingCopyFromMap(TFormXMLMain& main, TFormMapView& view) {
    const TSaveResult result = SaveWorkingCopy(main.File, GeometryFromMap(view.Map()), OptionsOf(main));
    // A failure with no reason still yields kMsgSaveWorkingCopy, so a failed save never returns
    // the empty string that means "nothing to say".
    if (!result.Written) return result.Error.isEmpty() ? kMsgSaveWorkingCopy : result.Error;
    // Written, but without some boundary: the main window shows these notes after the unattended save, so
    // the user learns what the file no longer holds.
    return result.Notes.join(QLatin1Char('\r'));
}

void RegisterSaveCommands(TFormXMLMain& main, TFormMapView& view) {
    // The operation that TFormXMLMain::SaveFileAs calls. The main window marks the file saved only
    // when this returns true.
    main.SetSaveAsOperation([&main, &view] { return SaveAsCommand(main, view); });
    // Goes through SaveFileAs rather than SaveAsCommand, so a successful save also resets the main
    // window's unsaved-change baseline. Without a working copy, HasWorkingCopy shows its "not
    // loaded" note instead.
    main.SetCommandHandler(QStringLiteral("ACT_SAVE_XML_NGO"), [&main] {
        if (main.HasWorkingCopy()) main.SaveFileAs();
    });
    main.SetWorkingCopySaver([&main, &view] { return SaveWorkingCopyFromMap(main, view); });
}
