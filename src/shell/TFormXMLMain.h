#pragma once
// The main window: the one open exchange file (its working copy), every top-level command as one action
// shown in the toolbar and the main menu, the navigator over the sections of the open file and the action
// log. Other windows reach it through the published operations below.
#include "common/ui/ShellPorts.h"
#include "exchange/OpenExchangeFile.h"
#include "mapexchange/NavigatorLines.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QStatusBar;
class QFrame;
class TFormLogDlg;

// Where a window of the given size goes so that it covers none of the other windows: the wanted place when no
// window is in the way, else the first free place beside a window in the way (below, right, left, above)
// inside area; the wanted place when there is none.
QRect PlaceClearOf(const QRect& wanted, const QList<QRect>& others, const QRect& area);

class TFormXMLMain : public QMainWindow, public TMainWindowPort {
    Q_OBJECT
public:
    explicit TFormXMLMain(QWidget* parent = nullptr);
    ~TFormXMLMain() override;
    QWidget* MainWidget() override { return this; }

    // ---- Published operations -------------------------------------------------------------------------
    // Appends a non-empty line to the action log, selects it and repaints the log at once.
    void LogLine(const QString& text) override;
    // Fills the navigator from the document when it is active; the selected line index is kept when it
    // still exists.
    void RebuildNavigator(const ExchangeDocument& document) override;
    void RebuildNavigator(const TNavigatorLines& lines);
    // The map view's selection: selects the navigator line of the map object.
    void SelectNavigatorObject(const QString& layer, int number, int district);
    // Shows the XML block editor (loading the working copy first when it is not visible); a whole number
    // goes to that line, any other text is an element path ("\" between names) to select.
    bool ShowInEditor(const QString& location, const QString& elementName = QString());
    // Moves the action log beside the navigator, at the bottom of the window, and shows it.
    void ShowActionLog() override;
    // Unattended save of the working copy from the map objects; false (and a message) on any problem.
    bool SaveWorkingCopy();
    // Writes the edited document (File.Document(), loaded by the caller) to the working copy, rebuilds the
    // navigator and the map objects; an empty or unparsed document is never written.
    bool ReloadAfterMapEdit();
    // The unattended save the map view's deletions call (the writer of valuation files registers it). It
    // returns the problem to report, empty when there is none; a message it shows is held back and reported
    // when it returns none.
    void SetWorkingCopySaver(std::function<QString()> saver) { saver_ = std::move(saver); }

    // ---- Unsaved changes --------------------------------------------------------------------------------
    // The open file as its working copy is now counts as saved (after opening and after "Зберегти як").
    void MarkFileSaved();
    // The open file was just created and was never saved.
    void MarkNewFile() override;
    // The open file was changed in a way no edit history covers (the map view and the working copy tell
    // their own changes, and an edit undone is none).
    void MarkFileChanged();
    // A working copy that was never saved, was marked changed, or differs from the saved state.
    bool HasUnsavedChanges() const;
    // The file on disk the open document was opened from or last saved to; "" for a new file never saved
    // (its working copy is no file a plot may point at).
    QString FileOnDisk() const override { return neverSaved_ ? QString() : fileOnDisk_; }
    // Before the open file is closed or replaced: with unsaved changes asks whether to save it. "Так" saves
    // through "Зберегти як", "Ні" discards, "Скасувати" keeps. True when the file may go; false keeps it
    // (also when the save was cancelled or failed).
    bool ConfirmCloseFile() override;
    // Before the program ends: with unsaved edits in the XML editor asks whether to save them. "Так" writes
    // them to the working copy, "Ні" drops them (*dropEdits), "Скасувати" (or a failed save) returns false.
    bool ConfirmCloseEditor(bool* dropEdits);
    // Closes every other visible window of the program; false when one of them stayed open.
    bool CloseOtherWindows();
    // "Зберегти як" (registered by the writer of valuation files): true when the file was written.
    void SetSaveAsOperation(std::function<bool()> operation) { saveAs_ = std::move(operation); }
    // "НГО на діл. з XML" with the wizard's import preset to a land-management file (registered by the
    // wizard's commands); opening such a file offers it.
    void SetLandManagementHandler(std::function<void(const QString&)> handler) override {
        landManagement_ = std::move(handler);
    }
    bool SaveFileAs() override;

    // ---- Per-file state ---------------------------------------------------------------------------------
    TOpenExchangeFile File;
    TOpenExchangeFile& OpenFile() override { return File; }
    QString CurrentRegionName;
    // True when a working copy exists on disk; otherwise shows "Файл ще не завантажений." unless quiet.
    bool HasWorkingCopy(bool quiet = false) const override;
    // The folder of the working copy (empty without one).
    QString WorkingFolder() const;

    // ---- Commands ---------------------------------------------------------------------------------------
    // ACT_OPEN_FILE_NGO: the open dialog, then OpenChosenFile.
    void OpenFileCommand();
    // Opens File.OpenedFile as a valuation file (the dialog's and a drop's common path) and checks it.
    // True when the file was opened.
    bool OpenChosenFile();
    // The last opened exchange files ("Файл" lists them above "Вихід з програми"): the menu is rebuilt from
    // the settings file; an entry opens its file as a drop would, one that is gone is said and forgotten.
    void RebuildRecentFilesMenu();
    void OpenRecentFile(const QString& path);
    // ACT_CHECK: the structure check of the working copy; the findings go to the action log.
    void CheckCommand();
    // The action log's jump from a finding (row 0 is the count).
    void GotoFindingLine(const QString& line, int row);
    // Dropped files: the first ".xml" (any letter case) is opened without the dialog; the rest are ignored.
    // Returns the file taken, or an empty text.
    QString OpenDroppedFiles(const QStringList& paths);
    void CreateGuidCommand();
    void HelpCommand();
    void AboutCommand();
    // Precision item choice: digit "2", "3" or "4".
    void ChooseCoordPrecision(const QString& digit);

    // Commands whose windows other modules build: a handler makes the action live.
    void SetCommandHandler(const QString& actionName, std::function<void()> handler) override;
    void SetEditorPort(TXmlEditorPort* port) override { editor_ = port; }
    void SetMapViewPort(TMapViewPort* port) { map_ = port; }
    TXmlEditorPort* EditorPort() const override { return editor_; }
    TMapViewPort* MapViewPort() const override { return map_; }
    void SetLogWindow(TFormLogDlg* log);
    // The main window's short-cuts (Ctrl+O, Ctrl+S, F1, Ctrl+Q) also work while the window (a tool window
    // of the program: the action log, the map view) has the focus, except the keys it uses itself.
    void PassShortcutsTo(QWidget* window);
    TFormLogDlg* LogWindow() const override { return log_; }

    // ---- Options ----------------------------------------------------------------------------------------
    bool BlockAddFptp() const;
    bool BlockAddMxmy() const;
    // "2", "3", "4" or empty when no precision item is checked.
    QString CoordPrecision() const;

    // ---- Navigator --------------------------------------------------------------------------------------
    QTreeWidget* Navigator() const { return nav_; }
    const QList<TNavigatorLine>& NavigatorLines() const { return lines_; }
    void ClearNavigator() override;
    int SelectedNavigatorRow() const;
    void SelectNavigatorRow(int row);
    // What a double-click on the selected line does.
    void NavigatorDoubleClick();

    QAction* Action(const QString& name) const { return actions_.value(name); }
    void SetFileCaption(const QString& text) override;
    QString FileCaption() const;

signals:
    void NavigatorRebuilt();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    QAction* MakeAction(const QString& name, const QString& caption, const QString& hint);
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildPanels();
    void ReadOptions();
    void UpdateCoordCaption(const QString& digit);
    bool OpenEditorAt(const QStringList& path);
    void RunCommand(QAction* action, const std::function<void()>& command);

    QHash<QString, QAction*> actions_;
    QHash<QString, std::function<void()>> handlers_;
    QActionGroup* coordGroup_ = nullptr;
    QMenu* popupCoord_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* fileCaption_ = nullptr;
    QTreeWidget* nav_ = nullptr;
    QFrame* navPanel_ = nullptr;
    QList<TNavigatorLine> lines_;
    int rememberedRow_ = -1;
    std::function<QString()> saver_;
    std::function<bool()> saveAs_;
    std::function<void(const QString&)> landManagement_;
    QByteArray savedFingerprint_; // of the working copy when it was last opened or saved; empty: unknown
    QByteArray savedContent_;     // the digest of its content then (ContentFingerprint)
    bool unsaved_ = false;
    bool neverSaved_ = false;
    QString keptOpenedFile_; // OpenedFile of the file now open (restored when replacing it is cancelled)
    QString fileOnDisk_;     // SaveAsFile when the file was last opened or saved
    TFormLogDlg* log_ = nullptr;
    TXmlEditorPort* editor_ = nullptr;
    TMapViewPort* map_ = nullptr;
    bool captionSet_ = false;
    bool syncingSelection_ = false;
};
