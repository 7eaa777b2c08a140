/*
 * Replaces the main window's open file with a new valuation built from a wizard that closed with
 * "Yes". It first asks to close the previous file, then clears it from the file record, editor,
 * navigator, map and wizard. Next it makes a fresh working copy and prepares the map for the
 * wizard's source file. Finally it runs CreateValuationFile with callbacks into the main window. A
 * failure after the working copy exists deletes that copy's folder, so no half-built file stays
 * open.
 */
#include "valuation/ui/NewValuationFile.h"

#include "common/Files.h"
#include "common/Messages.h"
#include "common/ui/ShellPorts.h"
#include "common/ui/TFormLogDlg.h"
#include "data/TFormMain.h"
#include "exchange/OpenExchangeFile.h"
#include "exchange/OrganisationLookup.h"
#include "mapexchange/ValuationFileWriter.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QApplication>
#include <QFileInfo>

bool CreateValuationFromWizard(TMainWindowPort& main, TFormNGOMain& wizard) {
    const QString source = wizard.Session.SourceFileName;
    const TValuationHandOver handOver = wizard.HandOver();
    TOpenExchangeFile& file = main.OpenFile();
    TXmlEditorPort* editor = main.EditorPort();
    TMapViewPort* map = main.MapViewPort();

    // The file it replaces may still need saving; "Скасувати" keeps it and drops the new valuation.
    if (!main.ConfirmCloseFile()) return false;

    // Everything of the previous file goes.
    file.OpenedFile.clear();
    // The name offered by "Зберегти як" is derived from the wizard's source file; nothing is
    // written under it until the user saves.
    file.SaveAsFile = ValuationFileNameFor(source);
    file.NamesFile.clear();
    file.CoordinatesLoaded = false;
    main.SetFileCaption(QStringLiteral("  Новий файл (не збережений)"));
    if (editor) {
        editor->SetSaveEnabled(false);
        editor->CloseEditor();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every return below, including the failures. The early return above
    // never set it, so it has nothing to undo.
    struct TRestoreCursor {
        ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    main.ClearNavigator();
    if (map) {
        map->CloseMap();
        map->ClearLayers();
    }
    wizard.XMLDocument_XML.Clear();
    wizard.MapNgo.RemoveAllLayers();
    file.EmptyDocuments();
    file.CloseWorkingFolder();

    QString error;
    // Returns an empty path and fills error when no working copy could be made; at that point
    // nothing on disk has been created.
    const QString workingCopy = NewWorkingCopyPath(file.TempDir, file.SaveAsFile, &error);
    file.NamesFile = file.NamesPath;
    if (workingCopy.isEmpty()) {
        if (main.LogWindow()) main.LogWindow()->Clear();
        main.ShowActionLog();
        main.LogLine(QStringLiteral("Помилка завантаження файлу: ") + error);
        return false;
    }
    // Every later failure deletes this folder and clears WorkingCopy.
    const QString folder = QFileInfo(workingCopy).absolutePath();
    if (map && !map->PrepareMapForFile(source)) {
        DeleteFolderTree(folder);
        file.WorkingCopy.clear();
        return false;
    }
    // Set only once the map has accepted the source file.
    file.CoordinatesLoaded = true;
    if (main.LogWindow()) main.LogWindow()->Clear();
    main.ShowActionLog();
    if (editor) editor->SetStructureChanged(false);

    TCreateHooks hooks;
    hooks.LogLine = [&main](const QString& text) { main.LogLine(text); };
    // Without a map view the hook stays empty, so CreateValuationFile gets no map-object builder.
    if (map) hooks.BuildMapObjects = [map](ExchangeDocument& doc) { return map->BuildMapObjects(doc); };
    hooks.RebuildNavigator = [&main](ExchangeDocument& doc) { main.RebuildNavigator(doc); };
    hooks.FindOrganisation = [](const QString& name, TOrganisationRow* row) {
        return FindLicensee(DataModule(), name, row);
    };
    if (!CreateValuationFile(file, source, workingCopy, handOver, hooks)) {
        // Nothing half-made stays behind: the fresh folder goes with the failed copy.
        DeleteFolderTree(folder);
        file.WorkingCopy.clear();
        main.ClearNavigator();
        return false;
    }
    // Reached only after the working copy was fully written.
    main.MarkNewFile();
    ShowInfo(
        QStringLiteral("Завершено.\rФайл завантажений у головне вікно.\rЗберегти файл кнопкою \"Зберегти "
                       "як\""));
    return true;
}
