#pragma once
// The valuation wizard: seventeen pages over one plot. "Старт" holds the general data and the open and
// apply buttons; the coefficient pages show the automatic choices; "Завершення" collects the values that
// are written. The widgets only bind the GUI-free valuation core (valuation/*.h) and show its results.
#include "exchange/ExchangeDocument.h"
#include "exchange/ValuationHandOver.h"
#include "map/MapControl.h"
#include "map/ui/MapNavigation.h"
#include "valuation/ImportFromExchange.h"
#include "valuation/ValuationRecord.h"
#include "valuation/ValuationSession.h"
#include "valuation/WizardFlow.h"
#include "valuation/ui/CoefficientViews.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <stdexcept>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QWidget;
class TCoefPage;
class TInspectorRow;
class TMapCanvas;
class TMapLayerList;
class QAction;
class TPropertyInspector;

inline const QString kAutoChoiceCaption = QStringLiteral("Повернути автоматичний вибір");
inline const QString kAutoChoiceHint = QStringLiteral(
    "Значення і рядок, які програма вибрала за загальними даними (вибране вручну скасовується)");
// "BAutoChoice" + the page's name after "NxTabSheet" (BAutoChoice02Nrd, ...): the page's button that brings
// its automatic choice back.
QString AutoChoiceButtonName(TNgoPage page);

class TFormNGOMain : public QDialog {
    Q_OBJECT
public:
    // The modal result that asks the caller to write the valuation exchange file.
    static constexpr int kResultYes = 6;
    // The result after the plot went to the plot database: nothing to write.
    static constexpr int kResultCancel = 2;

    explicit TFormNGOMain(QWidget* parent = nullptr);
    ~TFormNGOMain() override;

    // ---- State ----------------------------------------------------------------------------------------
    // The valuation itself: tables, applied general data, result boxes, summary (Mode, Initialized and
    // SourceFileName live there). The widgets are copied to and from it.
    TValuationSession Session;
    // The loaded source file while the wizard works.
    ExchangeDocument XMLDocument_XML;
    // The model of the page "Карта": the plot layer "ДІЛЯНКА" with the imported plot.
    TMap MapNgo;
    static const QString kPlotLayer; // "ДІЛЯНКА"
    TValuationMode Mode() const { return Session.Mode; }
    bool Initialized() const { return Session.Initialized; }
    // Set by the callers right after creation, before InitializeWizard.
    void SetMode(TValuationMode mode);
    const TWizardFlow& Flow() const { return flow_; }

    // Loads the reference tables, the organisation list, the address history and the Кмц option; no effect
    // after the first call.
    void InitializeWizard();
    // The drop-down lists of the address rows from the session's address history.
    void FillAddressHistoryLists();

    // The check of a loaded valuation file (mode "compare"): initialised, the file imported as a valuation
    // file, the open buttons and the writing parts of the end page hidden, "Оновити XML (адреса+коеф.)"
    // shown. False when the import failed (its message has been shown).
    bool PrepareCompare(const QString& file);

    // ---- Import -------------------------------------------------------------------------------------
    // "1) Відкрити XML земле- впорядний" / "або Відкрити XML з НГО": the open dialog, then the import.
    void OpenSourceFile(TSourceKind kind);
    // Mode "": the file chosen in the dialog becomes the source and is imported.
    bool ImportChosenFile(TSourceKind kind, const QString& file);
    // Imports SourceFileName (modes "compare" and "again" set it before); false after a failure message.
    bool ImportSource(TSourceKind kind);
    // The source of the last successful import is of that kind (the hidden flags of the end page).
    bool SourceIsValuationFile() const;

    // ---- Apply --------------------------------------------------------------------------------------
    // Any of the three apply buttons: validate, choose every coefficient, show the pages, go to "Нрд".
    bool ApplyGeneralData();
    // The council chosen in "Рада/ОТГ": population and centre from POPUL.dat (after 100 ms).
    void LookupCouncilPopulation();

    // ---- Pages ----------------------------------------------------------------------------------------
    QTabWidget* PageControl() const { return NxPageControl1; }
    QWidget* Page(TNgoPage page) const;
    bool PageShown(TNgoPage page) const;
    // The caption colour of the page's tab (window text or red).
    QColor PageCaptionColor(TNgoPage page) const;
    TNgoPage CurrentPage() const;
    void ShowPage(TNgoPage page);
    // "Далі": the next visible page.
    void NextPage();
    // Recolours every tab caption from its value boxes.
    void RefreshPageColours();
    // The tables, filter and buttons of a coefficient or district page (valuation/ui/TCoefPage.h);
    // nullptr for the pages without tables.
    TCoefPage* CoefPage(TNgoPage page) const;

    // ---- General data ---------------------------------------------------------------------------------
    TPropertyInspector* GeneralData() const { return NextGridZagalni; }
    QString RowValue(const QString& rowName) const;
    void SetRowValue(const QString& rowName, const QString& value);
    // Commits a value being typed in the general data.
    void CommitGeneralDataEdit();

    // ---- Widgets found by name ------------------------------------------------------------------------
    // The wizard's edit or button of that object name. A name the wizard has not is a fault of the code:
    // it throws std::logic_error naming it (the application's event handling shows it).
    QLineEdit* Edit(const QString& name) const;
    QPushButton* Button(const QString& name) const;
    // The same, nullptr for a name the wizard has not (for names that come from data).
    QLineEdit* FindEdit(const QString& name) const;
    QPushButton* FindButton(const QString& name) const;
    // Any other widget of the wizard by object name and class, checked as Edit is.
    template <typename T> T* Child(const QString& name) const {
        T* w = findChild<T*>(name);
        if (!w) throw std::logic_error("The valuation wizard has no widget " + name.toStdString());
        return w;
    }
    QCheckBox* KmcAlwaysBox() const { return CheckBoxKmcAlways; }

    // Copies the session's result boxes into the value, row and previous-value boxes of the pages.
    void ShowSessionBoxes();
    // The button "Повернути автоматичний вибір" of a coefficient or district page: the page's boxes, check
    // marks and filter as Apply chose them. False for a page without an automatic choice.
    bool RestoreAutomaticChoice(TNgoPage page);

    // ---- "Кні+Оцінка" (TFormNGOMainKni.cpp) ----------------------------------------------------------
    // ListYearsKni from the session's indexation list (the page shown).
    void ShowIndexationList();
    // The list as edited, "year=value" lines; rows with neither year nor value are left out.
    QStringList IndexationListShown() const;
    // "Зберегти": the list as edited into the indexation file of the applied category.
    bool SaveIndexationList();
    // "Перерах. Кні": Кні from the list as edited and the base year of NGO.dat.
    void RecomputeKni();
    // "Оновити розрахунок" (and the page shown): the calculation text into MemoCalculation.
    void RefreshCalculation();
    QPlainTextEdit* CalculationMemo() const { return MemoCalculation; }
    QTableWidget* IndexationListWidget() const { return ListYearsKni; }

    // ---- "Завершення" (TFormNGOMainEnd.cpp) ----------------------------------------------------------
    // The page shown: the typed fields into the session, the summary rebuilt and copied into the edits.
    void ShowSummary();
    // The fields the engineer types or chooses on the page (cadastral number, zone code and ID, approval,
    // organisation, check boxes) into Session.Summary.
    void ReadSummaryEdits();
    // "Створити XML": checks the summary (a warning and false at the first failure, the wizard stays
    // open), then closes with kResultYes.
    bool CreateFileCommand();
    // "Оновити XML (адреса+коеф.)": checks the Tag 99 edits, then the registered updater rewrites the
    // main window's file; the wizard stays open.
    bool UpdateFileCommand();
    // "..." beside the organisation list: the reference-table editor, then the list refilled.
    void EditOrganisations();
    // "Зберегти діл. і підготувати ТД" ("Оновити діл. у базі" in the mode "again"): the summary checked and
    // packed into ValuationRecord, then the plot database window stores it (or updates the open plot); on
    // success the wizard closes with Cancel, so that no exchange file is written, and the window is shown.
    bool CreateDocCommand();
    // The file on disk the checked working copy was opened from (mode "compare"); empty when none. A
    // valuation file is matched to its stored plot through it.
    QString SourceFileOnDisk;
    // Where the plot stored by CreateDocCommand points when the wizard checks a document of the main window:
    // the document's file on disk (a never-saved document may be saved first). Empty result: nothing is
    // stored. Without it the plot points at SourceFileName.
    std::function<QString()> PlotFileSource;
    // Filled by every press of BCreateDoc.
    TValuationRecord ValuationRecord;
    // The mode "again": initialised and filled from the plot database window's plot;
    // the address and land rows read-only, BCreateDoc renamed, BCreateFile only when the file exists.
    void PrepareAgain(const TPlotRecord& plot);

    // ---- "Карта" (TFormNGOMainMap.cpp) ---------------------------------------------------------------
    // The map control over MapNgo, the status label, the layer list and the grids of the selected object.
    TMapCanvas* FMap = nullptr;
    QLabel* LabelMapStatus = nullptr;
    TMapLayerList* ListMapLayers = nullptr;
    QTableWidget* GridCords = nullptr;
    QTableWidget* GridFields = nullptr;
    // The commands of the page by their names: the tools (CmdSelect, CmdRecenter, CmdZoomin, cmdZoomout),
    // cmdZoomMenu and POPUP_ZOOMTO_500..10000, the list's cmdMapAddTab, cmdMapDelLayer, cmdMapSaveAutoLoad
    // and its pop-up cmdLayerFull, cmdLayerOnly, cmdLayerNodes.
    QAction* MapAction(const QString& name) const { return mapActions_.value(name); }
    // "Додати файл TAB" after its dialog: the files opened in order as visible layers (a layer of the same
    // name is used as it is); the first failure is shown and stops. Returns the number of layers opened.
    int AddMapTables(const QStringList& paths);
    // "Зберегти список шарів для автозавантаження": the tables of the list (not the plot layer) under
    // "MapNgoAutoFiles", numbered from 1; false (with a note) when there is none.
    bool SaveMapAutoLoadList();
    // The map coordinates under the mouse (rounded to 4 decimals).
    TMapPoint MapMousePoint() const { return mapMouse_; }
    void RefreshMapLayers();

    // What "Створити XML" hands to the writer of the valuation file.
    TValuationHandOver HandOver() const;

    // Escape and the window's close button: once a plot has been imported, asks before the wizard closes
    // (what was typed and chosen by hand would not be written).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildPages();
    void BuildStartPage(QWidget* page);
    void BuildGeneralDataRows();
    void BuildResultPanel(TNgoPage page);
    void BuildKniPage(QWidget* page);
    void BuildEndPage(QWidget* page);
    void BuildMapPage(QWidget* page);
    // A table as a layer of the page's map (a layer of the same name is used); null after a failure, the
    // reason in LastErrorText.
    TMapLayer* OpenMapLayer(const QString& path, bool visible);
    void OpenAutoLoadLayers();
    void AddMapTablesDialog();
    void RemoveMapLayer();
    void SetMapTool(int tool);
    void MapSelectionChanged();
    // A view command of the layer list's pop-up menu; a failure is shown after "Встановлення вигляду: ".
    void MapViewCommand(const std::function<void()>& command);
    void ZoomToPlot();
    void ShowSummaryEdits();
    QLineEdit* AddEdit(QWidget* parent, const QString& name, bool readOnly);
    void ApplyFlowToPages();
    // Whether an output command of the page may act: its page is shown in the flow (a warning otherwise).
    bool FlowAllows(TNgoPage page);
    void PlaceApplyButton();
    TGeneralDataInput ReadGeneralDataInput() const;
    void FillOrganisationList();
    void ShowImportResult(const TImportResult& result);
    // Mode "": the plot's contour on the map page's model; false after its failure message.
    bool BuildPlotOnMap(TSourceKind kind);
    bool PrepareMapPage();
    void HidePreviousValues();
    // Each page's "Повернути автоматичний вибір" is enabled while the page holds a hand choice.
    void RefreshAutoChoiceButtons();
    // The session string a value box edits (nullptr for boxes that are only shown).
    QString* SessionText(const QString& boxName);
    bool PreviousVisible(const QString& prevBoxName) const;

    TWizardFlow flow_;
    QTabWidget* NxPageControl1 = nullptr;
    QList<QWidget*> pages_;
    QPlainTextEdit* MemoFormula = nullptr;
    // The start page's line about the last import: where the kinds of land came from, or what to fill.
    QLabel* LabelImportNote = nullptr;
    TPropertyInspector* NextGridZagalni = nullptr;
    QPushButton* BOpenZemXML = nullptr;
    QPushButton* BOpenNGOXML = nullptr;
    QPushButton* BApplyZagalni = nullptr;
    QPushButton* BCompareZagalni = nullptr;
    QPushButton* BAgainZagalni = nullptr;
    QCheckBox* CheckBoxKmcAlways = nullptr;
    QCheckBox* CBSrcZemXML = nullptr;
    QCheckBox* CBSrcNGOXML = nullptr;
    QComboBox* EDefLicenziat = nullptr;
    QTableView* NextGridPSRPrev = nullptr;
    QTableView* NextGridAgroPrev = nullptr;
    QList<TCoefPage*> coefPages_;
    QTableWidget* ListYearsKni = nullptr;
    QPlainTextEdit* MemoCalculation = nullptr;
    bool fillingYears_ = false;
    QHash<QString, QLineEdit*> edits_;
    QHash<QString, QPushButton*> buttons_;
    QHash<QString, QAction*> mapActions_;
    TMapNavigationActions mapNavigation_;
    TMapPoint mapMouse_;
    // The plot is fitted into the view when the page is first shown after an import.
    bool mapZoomPending_ = false;
};
