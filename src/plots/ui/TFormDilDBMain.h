#pragma once
// "База ділянок": the list of valued plots, the editor of one plot, its recalculated valuation, and the
// hand-over to the documents. One instance for the run (PlotDatabaseWindow); closing only hides it. The
// window shows the GUI-free state of plots/PlotEditor.h and plots/PlotList.h.
#include "plots/PlotEditor.h"
#include "plots/PlotList.h"
#include "valuation/ui/WizardResult.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TFormNGOMain;
class TMainWindowPort;
class TInspectorRow;
class TPlotListModel;
class TPropertyInspector;

class TFormDilDBMain : public QWidget {
    Q_OBJECT
public:
    explicit TFormDilDBMain(QWidget* parent = nullptr);
    ~TFormDilDBMain() override;

    // Once after creation: the wizard's purpose list, the organisation lines, ADDR.dat lists, stored
    // defaults, and the list of plots. The wizard is the one whose tables the recalculation reads.
    void PrepareWindow(TFormNGOMain* wizard);

    // ---- List page
    // Lists the plots again and selects the row of that id (0: the current row's id).
    bool ListPlots(qint64 id = 0);
    qint64 CurrentId() const;
    // "Відкрити ділянку": the current row.
    bool OpenCurrentPlot();
    // Opens the plot of that id (asks first when the open plot has unsaved edits).
    bool OpenPlot(qint64 id);
    // "Видалити".
    bool DeleteCommand();

    // ---- Edit page
    // "Зберегти" / "Зберегти як копію".
    bool SaveCommand();
    bool SaveAsCopyCommand();
    // "Закрити редаг.".
    bool CloseEditorCommand();
    // "Оновити оцінку".
    void UpdateValuationCommand();
    // "Підготувати ТД".
    void PrepareDocumentsCommand();
    // "Переоцінити".
    void RevalueCommand();
    // The button of "Файл з координатами".
    void ChooseFileCommand();

    // ---- From the wizard
    bool StorePlotFromWizard(TFormNGOMain& wizard);
    bool UpdateValuationFromWizard(TFormNGOMain& wizard);

    // ---- State
    TPlotEditor& Editor() { return editor_; }
    const TPlotEditor& Editor() const { return editor_; }
    bool EditorOpen() const;
    bool Modified() const { return editor_.Modified; }
    // Office suite preferred to Microsoft Word (CheckBoxOOPrimary).
    bool OfficeSuitePreferred() const;
    TPropertyInspector* Fields() const { return NextGridFields; }
    QTableView* Grid() const { return DBGridDB; }
    TPlotListModel* ListModel() const { return model_.get(); }
    QTabWidget* PageControl() const { return NxPageControl1; }
    QPlainTextEdit* CalculationMemo() const { return MemoCalculation; }
    QPushButton* Button(const QString& name) const;
    // Commits a value being typed in the property list.
    void CommitEdit();
    // The rows shown again from the editor's state.
    void ShowEditor();
    // The column layout as the grid shows it now.
    QList<TListColumn> ColumnLayout() const;

    // How a re-valuation wizard is shown (modal by default; tests drive it).
    std::function<TWizardResult(TFormNGOMain&)> RunWizard;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildListPage(QWidget* page);
    void BuildEditPage(QWidget* page);
    void BuildRows();
    void ShowEditPages(bool on);
    // The line above the rows that says the card holds the wizard's values, not yet stored; empty hides it.
    void ShowWizardNote(const QString& text);
    // True when nothing unsaved would be lost (or the user agreed to lose it).
    bool ConfirmDiscard();
    bool Save(TPlotSaveMode mode);
    void AfterSave();
    void PrepareLists();
    // The organisation rows read again from the reference database (after ліцензіати changed).
    void ReloadOrganisationLines();
    // "Відкрити ділянку" and "Видалити" enabled while the list has rows.
    void UpdateListButtons();
    void Recalculate(bool normaliseArea = false);
    void OnValueChanged(TInspectorRow* row);
    void ApplyLayout(const QList<TListColumn>& columns);
    // Until a column layout of the user's was kept: the amount and the category columns grow to show their
    // caption and the longest text of the rows listed (an amount of up to eight digits even before any).
    void FitDefaultColumns();
    bool fitDefaultColumns_ = false;
    void HeaderMenu(const QPoint& pos);

    TPlotEditor editor_;
    TFormNGOMain* wizard_ = nullptr;
    std::unique_ptr<TPlotListModel> model_;
    bool showing_ = false;
    bool prepared_ = false;

    QTabWidget* NxPageControl1 = nullptr;
    QWidget* NxTabSheet1DB = nullptr;
    QWidget* NxTabSheet2Edit = nullptr;
    QWidget* NxTabSheet3Ocinka = nullptr;
    QWidget* NxTabSheet4Tables = nullptr;
    QTableView* DBGridDB = nullptr;
    TPropertyInspector* NextGridFields = nullptr;
    QPlainTextEdit* MemoCalculation = nullptr;
    QListWidget* ListYearsKni = nullptr;
    QCheckBox* CheckBoxOOPrimary = nullptr;
    QLabel* LabelFromWizard = nullptr;
};

// The line of the edit page while the card holds what the wizard handed over and "Зберегти" has not stored
// it: a plot filled by "Зберегти діл. і підготувати ТД", or a valuation updated by "Оновити діл. у базі".
extern const QString kFilledFromWizardNote;
extern const QString kUpdatedFromWizardNote;

// The window of the run: created (with the shared wizard) and prepared on first use.
TFormDilDBMain* PlotDatabaseWindow();
// The window if it exists, without creating it.
TFormDilDBMain* ExistingPlotDatabaseWindow();
void ReleasePlotDatabaseWindow();

// "Підготувати ТД" hands the open plot to the documents through this single entry point (the window gives
// the plot's rows, their choices and CheckBoxOOPrimary). Without it the window says documents are not
// available yet.
using TPrepareDocuments = std::function<void(TFormDilDBMain&)>;
void SetPrepareDocumentsHandler(TPrepareDocuments handler);

// ACT_DILDB and the wizard's "Зберегти діл. і підготувати ТД" / "Оновити діл. у базі".
void RegisterPlotCommands(TMainWindowPort& main);
