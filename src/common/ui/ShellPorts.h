#pragma once
// The ports between the main window and the windows that the modules build. The main window publishes its
// operations (TMainWindowPort); the XML block editor and the map view register their ports with it when they
// are created; without a port the main window does what it can on its own (a finding then selects the
// navigator line of its section). The program's start-up (app/ui/Startup.cpp) joins them once.
#include <QString>
#include <QStringList>

#include <functional>

class ExchangeDocument;
class QWidget;
class TFormDialog;
class TFormLogDlg;
class TFormWait;
struct TOpenExchangeFile;

class TXmlEditorPort {
public:
    virtual ~TXmlEditorPort() = default;
    virtual bool IsEditorVisible() const = 0;
    // Loads the file into the editor with the description file; false when it could not be loaded.
    virtual bool LoadEditorDocument(const QString& namesFile, const QString& file) = 0;
    virtual void ShowEditor() = 0;
    virtual void CloseEditor() = 0;
    virtual bool SelectLine(int line) = 0;
    virtual bool SelectElementPath(const QStringList& path) = 0;
    // Set when an element was added, deleted or switched since the last check.
    virtual bool StructureChanged() const = 0;
    virtual void SetStructureChanged(bool on) = 0;
    // The save button: enabled while the editor holds unsaved changes.
    virtual bool SaveEnabled() const = 0;
    virtual void SetSaveEnabled(bool on) = 0;
    // Writes the edited document to another file (the structure check of unsaved changes).
    virtual bool SaveEditorDocumentAs(const QString& path) = 0;
};

class TMapViewPort {
public:
    virtual ~TMapViewPort() = default;
    virtual bool IsMapVisible() const = 0;
    virtual void ShowMap() = 0;
    virtual void CloseMap() = 0;
    // Prepares the map for a file about to be opened or created; false refuses the file.
    virtual bool PrepareMapForFile(const QString& file) = 0;
    virtual void ClearLayers() = 0;
    virtual void RefreshMap() = 0;
    // Selects the object of the layer (number counted from 1; agro groups within their district).
    virtual void SelectMapObject(const QString& layer, int number, int district) = 0;
    // Builds the map objects of the document's geometry: false (or an std::exception) when the coordinates
    // could not be read.
    virtual bool BuildMapObjects(ExchangeDocument& document) = 0;
    // Whether the map keeps a history of its edits; then the two below tell the open file's changes on the
    // map, and an edit undone back to the saved state is no change.
    virtual bool TracksEdits() const { return false; }
    // Edits since MarkEditsSaved: the history moved away from that point, or was forgotten with edits in it.
    virtual bool HasEditsSinceSaved() const { return false; }
    // The map as it is now belongs to the file as saved (after opening, creating or saving it).
    virtual void MarkEditsSaved() {}
};

// The main window's published operations for the commands and windows of the modules.
class TMainWindowPort {
public:
    virtual ~TMainWindowPort() = default;
    // The main window itself (owner of the dialogs the commands open).
    virtual QWidget* MainWidget() = 0;
    // Commands whose windows other modules build: a handler makes the action live.
    virtual void SetCommandHandler(const QString& actionName, std::function<void()> handler) = 0;
    // "НГО на діл. з XML" with the wizard's import preset to a land-management file; opening such a file
    // offers it.
    virtual void SetLandManagementHandler(std::function<void(const QString&)> handler) = 0;
    virtual void SetEditorPort(TXmlEditorPort* port) = 0;
    virtual TXmlEditorPort* EditorPort() const = 0;
    virtual TMapViewPort* MapViewPort() const = 0;

    // The one open exchange file (its working copy).
    virtual TOpenExchangeFile& OpenFile() = 0;
    // True when a working copy exists on disk; otherwise shows "Файл ще не завантажений." unless quiet.
    virtual bool HasWorkingCopy(bool quiet = false) const = 0;
    // The file on disk the open document was opened from or last saved to; "" for a new file never saved.
    virtual QString FileOnDisk() const = 0;
    // Before the open file is closed or replaced: true when it may go.
    virtual bool ConfirmCloseFile() = 0;
    // "Зберегти як": true when the file was written.
    virtual bool SaveFileAs() = 0;
    // The open file was just created and was never saved.
    virtual void MarkNewFile() = 0;
    virtual void SetFileCaption(const QString& text) = 0;

    // Appends a non-empty line to the action log, selects it and repaints the log at once.
    virtual void LogLine(const QString& text) = 0;
    // Moves the action log beside the navigator and shows it.
    virtual void ShowActionLog() = 0;
    virtual TFormLogDlg* LogWindow() const = 0;
    // Fills the navigator from the document when it is active.
    virtual void RebuildNavigator(const ExchangeDocument& document) = 0;
    virtual void ClearNavigator() = 0;
};

// The windows that the windows of every module share, made once at start-up; null where a test builds a
// window on its own (the window then does without, or makes one of its own kind).
struct TSharedWindows {
    QWidget* MainWindow = nullptr;     // owner of the modules' long-lived windows
    TFormDialog* DataDialog = nullptr; // the data-entry dialog
    TFormWait* Wait = nullptr;         // the wait window of long jobs
};
const TSharedWindows& SharedWindows();
// Set by the start-up once the windows exist, and cleared (an empty set) before they go.
void SetSharedWindows(const TSharedWindows& windows);
