#pragma once
// The valuation wizard: seventeen pages over one plot. "Старт" holds the general data and the open and
// apply buttons; the coefficient pages show the automatic choices; "Завершення" collects the values that
// are written. The pages are objects that own their widgets (valuation/ui/WizardPages.h, TCoefPage.h) and
// bind the GUI-free valuation core (valuation/*.h); the window keeps the frame and the flow between them.
#include "exchange/ExchangeDocument.h"
#include "exchange/ValuationHandOver.h"
#include "map/MapControl.h"
#include "valuation/ImportFromExchange.h"
#include "valuation/ValuationRecord.h"
#include "valuation/ValuationSession.h"
#include "valuation/WizardFlow.h"
#include "valuation/ui/CoefficientViews.h"
#include "valuation/ui/WizardPages.h"
#include "valuation/ui/WizardResult.h"

#include <QDialog>
#include <QList>

#include <functional>

class QTabWidget;
class QWidget;

class TFormNGOMain : public QDialog {
    Q_OBJECT
public:
    explicit TFormNGOMain(QWidget* parent = nullptr);
    ~TFormNGOMain() override;

    // ---- State ----------------------------------------------------------------------------------------
    // The valuation itself: tables, applied general data, result boxes, summary (Mode, Initialized and
    // SourceFileName live there). The pages copy their widgets to and from it.
    TValuationSession Session;
    // The loaded source file while the wizard works.
    ExchangeDocument XMLDocument_XML;
    // The model of the page "Карта": the plot layer "ДІЛЯНКА" with the imported plot.
    TMap MapNgo;
    // The file on disk the checked working copy was opened from (mode "compare"); empty when none. A
    // valuation file is matched to its stored plot through it.
    QString SourceFileOnDisk;
    // Where the plot stored by CreateDocCommand points when the wizard checks a document of the main window:
    // the document's file on disk (a never-saved document may be saved first). Empty result: nothing is
    // stored. Without it the plot points at SourceFileName.
    std::function<QString()> PlotFileSource;
    // Filled by every press of BCreateDoc.
    TValuationRecord ValuationRecord;

    // Set by the callers right after creation, before InitializeWizard.
    void SetMode(TValuationMode mode);
    const TWizardFlow& Flow() const { return flow_; }
    // Loads the reference tables, the organisation list, the address history and the Кмц option; no effect
    // after the first call.
    void InitializeWizard();
    // The check of a loaded valuation file (mode "compare"): initialised, the file imported as a valuation
    // file, the open buttons and the writing parts of the end page hidden, "Оновити XML (адреса+коеф.)"
    // shown. False when the import failed (its message has been shown).
    bool PrepareCompare(const QString& file);
    // The mode "again": initialised and filled from the plot database window's plot;
    // the address and land rows read-only, BCreateDoc renamed, BCreateFile only when the file exists.
    void PrepareAgain(const TPlotRecord& plot);

    // The page objects: the widgets of every page as typed members.
    const TWizardPages& Pages() const { return pages_; }

    // ---- Frame ----------------------------------------------------------------------------------------
    QTabWidget* PageControl() const { return NxPageControl1; }
    QWidget* Page(TNgoPage page) const;
    bool PageShown(TNgoPage page) const;
    // The caption colour of the page's tab (window text or red).
    QColor PageCaptionColor(TNgoPage page) const;
    TNgoPage CurrentPage() const;
    void ShowPage(TNgoPage page);
    // "Далі": the next visible page.
    void NextPage();

    // ---- Flow -----------------------------------------------------------------------------------------
    // Mode "": the file chosen in the open dialog of "1) Відкрити XML земле- впорядний" / "або Відкрити XML
    // з НГО" becomes the source and is imported.
    bool ImportChosenFile(TSourceKind kind, const QString& file);
    // Imports SourceFileName (modes "compare" and "again" set it before); false after a failure message.
    bool ImportSource(TSourceKind kind);
    // Any of the three apply buttons: validate, choose every coefficient, show the pages, go to "Нрд".
    bool ApplyGeneralData();
    // Copies the session's result boxes into every page's boxes and recolours the tab captions.
    void ShowSessionBoxes();
    // The button "Повернути автоматичний вибір" of a coefficient or district page: the page's boxes, check
    // marks and filter as Apply chose them. False for a page without an automatic choice.
    bool RestoreAutomaticChoice(TNgoPage page);
    // "Створити XML": checks the summary (a warning and false at the first failure, the wizard stays
    // open), then closes with TWizardResult::WriteFile.
    bool CreateFileCommand();
    // "Оновити XML (адреса+коеф.)": checks the Tag 99 edits, then the registered updater rewrites the
    // main window's file; the wizard stays open.
    bool UpdateFileCommand();
    // "Зберегти діл. і підготувати ТД" ("Оновити діл. у базі" in the mode "again"): the summary checked and
    // packed into ValuationRecord, then the plot database window stores it (or updates the open plot); on
    // success the wizard closes with TWizardResult::Stored, so that no exchange file is written, and the
    // window is shown.
    bool CreateDocCommand();
    // What "Створити XML" hands to the writer of the valuation file.
    TValuationHandOver HandOver() const;
    // Escape and the window's close button: once a plot has been imported, asks before the wizard closes
    // (what was typed and chosen by hand would not be written).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildPages();
    void ApplyFlowToPages();
    // Recolours every tab caption from its value boxes.
    void RefreshPageColours();
    void ShowImportResult(const TImportResult& result);
    void HidePreviousValues();

    TWizardFlow flow_;
    QTabWidget* NxPageControl1 = nullptr;
    QList<QWidget*> pageWidgets_;
    TWizardPages pages_;
};
