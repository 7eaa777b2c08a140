#pragma once
// "Редагування XML": an exchange file as a tree of elements with their descriptions, a value panel for the
// selected value, and the block commands (change of variant, add, delete), search and save. The rows and
// every rule live in exchange/XmlEditorRows.h; this window only shows them.
//
// One instance is created at start-up and edits the main window's working copy (it is the main window's
// TXmlEditorPort); "Відкрити ще XML" makes further view-only instances (OpenViewOnlyEditor).
#include "common/ui/ShellPorts.h"
#include "exchange/ExchangeDocument.h"
#include "exchange/XmlEditorRows.h"
#include "exchange/XmlEditorUndo.h"

#include <QComboBox>
#include <QMainWindow>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;
class QUndoStack;
class TReferenceCache;
class TMainWindowPort;

// The drop-down of reference values: the items are the codes, the list and the closed box show each as
// "code - title".
class TRefComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TRefComboBox(QWidget* parent = nullptr);
    void SetTable(const TReferenceCache* cache, const QString& table);
    QString ItemDisplayText(int index) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const TReferenceCache* cache_ = nullptr;
    QString table_;
};

class TFormEditXML : public QMainWindow, public TXmlEditorPort {
    Q_OBJECT
public:
    explicit TFormEditXML(QWidget* parent = nullptr, bool viewOnly = false);
    ~TFormEditXML() override;

    // ---- TXmlEditorPort ---------------------------------------------------------------------------------
    bool IsEditorVisible() const override { return isVisible(); }
    bool LoadEditorDocument(const QString& namesFile, const QString& file) override;
    void ShowEditor() override;
    void CloseEditor() override { close(); }
    bool SelectLine(int line) override;
    bool SelectElementPath(const QStringList& path) override;
    bool StructureChanged() const override { return structureChanged_; }
    void SetStructureChanged(bool on) override { structureChanged_ = on; }
    bool SaveEnabled() const override;
    void SetSaveEnabled(bool on) override;
    bool SaveEditorDocumentAs(const QString& path) override;

    // ---- Commands ---------------------------------------------------------------------------------------
    bool SaveEditorDocument();
    void SaveCommand();
    void ChangeTypeCommand();
    void AddBlockCommand();
    void DeleteBlockCommand();
    void CopyRowTextCommand();
    void SearchCommand();
    void RefreshValuePanel();

    // ---- State ------------------------------------------------------------------------------------------
    QString EditorFilePath;
    QString EditorNamesPath;
    bool ViewOnly = false;
    bool SuppressEvents = false;
    ExchangeDocument& Document() { return doc_; }
    TXmlEditorModel* Model() const { return model_; }
    QTreeView* Tree() const { return tree_; }
    QModelIndex SelectedIndex() const;
    void SelectIndex(const QModelIndex& index, bool expand);
    // The reference lists of the drop-down (default: the data module's cache).
    void SetReferenceCache(const TReferenceCache* cache) { refs_ = cache; }

    QLineEdit* SearchEdit() const { return searchEdit_; }
    QLineEdit* ValueEdit() const { return valueEdit_; }
    TRefComboBox* ValueCombo() const { return valueCombo_; }
    QCheckBox* RefEditable() const { return refEditable_; }
    QLabel* TypeText() const { return typeText_; }
    QPushButton* SaveButton() const { return saveButton_; }
    QMenu* TreeMenu() const { return treeMenu_; }
    QMenu* ComboMenu() const { return comboMenu_; }
    QAction* TreeAction(const QString& name) const;
    // Undo and redo: the stack of the document's changes and its entries ("Скасувати ..." / "Повторити ...").
    QUndoStack* UndoStack() const { return undo_; }
    QAction* UndoAction() const { return undoAction_; }
    QAction* RedoAction() const { return redoAction_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildWidgets();
    void BuildMenus();
    void HideValueControls();
    void ExpandByDefault(const QModelIndex& from, int budget);
    void RowExpanded(const QModelIndex& index);
    void ValueEdited(const QString& text);
    void ComboChosen(int index);
    void ComboTyped(const QString& text);
    void StoreValue(const QString& text);
    void Changed(bool structural);
    void UpdateMenuState();
    bool EnsureTemplate();
    void SelectRef(const TRowRef& ref);
    void PushEdit(TXmlEditKind kind, pugi::xml_node element, const TElementCopy& before, const QString& text);
    void EditApplied(pugi::xml_node element, TXmlEditKind kind, bool undone);

    ExchangeDocument doc_;
    ExchangeDocument desc_;
    ExchangeDocument templ_;
    bool descLoaded_ = false;
    bool structureChanged_ = false;
    bool linesFromSource_ = false; // the document is as it was read: lines are the file's own
    // The start lines of the elements of the file last written by the editor, read back from it: after a
    // save the lines are those of that file, with its comments and Attachments (the tester reports on it).
    std::vector<int> writtenLines_;
    bool linesFromWritten_ = false;
    bool autoExpanding_ = false;
    const TReferenceCache* refs_ = nullptr;
    TXmlEditorModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QLabel* valueLabel_ = nullptr;
    QLineEdit* valueEdit_ = nullptr;
    TRefComboBox* valueCombo_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    QLabel* typeText_ = nullptr;
    QCheckBox* refEditable_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QMenu* treeMenu_ = nullptr;
    QMenu* comboMenu_ = nullptr;
    QPersistentModelIndex bound_; // the value row the controls edit
    QUndoStack* undo_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
};

// "Відкрити ще XML": the open dialog, then a new view-only editor on the chosen file.
void OpenFileSimpleCommand(QWidget* parent);
// A new view-only editor on the file (deleted when closed); null when the file could not be loaded.
TFormEditXML* OpenViewOnlyEditor(const QString& file);
// The start-up editor becomes the main window's editor; "Відкрити ще XML" becomes live.
void RegisterEditorCommands(TMainWindowPort& main, TFormEditXML& editor);
