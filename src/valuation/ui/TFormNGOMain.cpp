#include "valuation/ui/TFormNGOMain.h"

#include "common/GlobalVar.h"
#include "common/ui/EventGuard.h"

#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Settings.h"
#include "common/ui/CommandRegistry.h"
#include "common/ui/PropertyInspector.h"
#include "data/TFormMain.h"
#include "valuation/Calculation.h"
#include "valuation/Coefficients.h"
#include "valuation/HandOver.h"
#include "valuation/TerritoryId.h"
#include "valuation/ui/GeneralDataRows.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/TCoefPage.h"
#include "valuation/ui/TFormSelectKatottg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// The open dialog of the source file; empty when nothing was chosen.
QString ChooseSourceFile(QWidget* parent) {
    QFileDialog dlg(parent, QStringLiteral("Відкрити файл"), ReadDialogFolder(kWizardOpenDialogTag),
                    QStringLiteral("XML файли (*.xml)"));
    dlg.setObjectName(QStringLiteral("OpenDialogXML"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("xml"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    const QString file = dlg.selectedFiles().first();
    WriteDialogFolder(kWizardOpenDialogTag, QFileInfo(file).absolutePath());
    return file;
}

} // namespace

TFormNGOMain::TFormNGOMain(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormNGOMain"));
    Session.Files.Folder = WritableProgramDir();
    Session.SettingsFile = GlobalVar().Settings.IniFile;
    setWindowTitle(QStringLiteral("НГО на ділянку"));
    setMinimumSize(600, 400);
    resize(970, 660);
    BuildPages();
    pages_.Coefs = BuildCoefPages(*this);
    TPropertyInspector* general = pages_.Start->NextGridZagalni;
    connect(general, &TPropertyInspector::ListClosed, this, [this](TInspectorRow* row) {
        if (row->objectName() == GeneralDataRowName(&TGeneralDataInput::Council))
            QTimer::singleShot(100, this, [this] {
                GuardEvent(QString(), [this] { pages_.Start->LookupCouncilPopulation(Session); });
            });
    });
    // "1) Відкрити XML земле- впорядний" / "або Відкрити XML з НГО": the open dialog, then the import.
    // A plain pair, not a structured binding: a lambda captures the kind by name.
    for (const auto& open : {std::pair{pages_.Start->BOpenZemXML, TSourceKind::LandManagement},
                             std::pair{pages_.Start->BOpenNGOXML, TSourceKind::Valuation}}) {
        const TSourceKind kind = open.second;
        connect(open.first, &QPushButton::clicked, this, [this, kind] {
            if (const QString file = ChooseSourceFile(this); !file.isEmpty()) ImportChosenFile(kind, file);
        });
    }
    for (QPushButton* b :
         {pages_.Start->BApplyZagalni, pages_.Start->BCompareZagalni, pages_.Start->BAgainZagalni})
        connect(b, &QPushButton::clicked, this, &TFormNGOMain::ApplyGeneralData);
    Session.TerritorialZoneId = [](const TGeneralData& d) {
        TFormMain* dm = DataModule();
        if (!dm) return QString();
        return TerritoryIdFromAddress(dm->ADOQueryRef2, {d.RegionName, d.DistrictName, d.CouncilName,
                                                         d.SettlementName, d.LocationKind});
    };
    connect(pages_.End->BKatottgAuto, &QPushButton::clicked, this, [this] {
        const TGeneralData& d = Session.Data;
        TTerritoryIdLookup found;
        if (TFormMain* dm = DataModule())
            found = LookUpTerritoryId(dm->ADOQueryRef2, {d.RegionName, d.DistrictName, d.CouncilName,
                                                         d.SettlementName, d.LocationKind});
        else
            found.Failure = QStringLiteral("база довідників не відкрита");
        // Without an ID the field keeps what it had, and the engineer learns why.
        if (found.Id.isEmpty()) {
            ShowWarning(TerritoryIdNotFoundText(found));
            return;
        }
        pages_.End->EFileTerrID->setText(found.Id);
        Session.NoteZoneId(found.Id, pages_.Start->Input());
    });
    connect(pages_.End->BKatottgSelect, &QPushButton::clicked, this, [this] {
        TFormSelectKatottg* picker = KatottgPicker();
        if (picker && picker->exec() == QDialog::Accepted) {
            pages_.End->EFileTerrID->setText(picker->ChosenId());
            Session.NoteZoneId(picker->ChosenId(), pages_.Start->Input());
        }
    });
    // An ID typed in belongs to the address as it stands: Apply keeps it while the address stays.
    connect(pages_.End->EFileTerrID, &QLineEdit::textEdited, this,
            [this](const QString& text) { Session.NoteZoneId(text, pages_.Start->Input()); });
    connect(pages_.End->BCreateFile, &QPushButton::clicked, this, &TFormNGOMain::CreateFileCommand);
    connect(pages_.End->BUpdateFile, &QPushButton::clicked, this, &TFormNGOMain::UpdateFileCommand);
    connect(pages_.End->BCreateDoc, &QPushButton::clicked, this, &TFormNGOMain::CreateDocCommand);
    connect(pages_.Kni->NextButton, &QPushButton::clicked, this, &TFormNGOMain::NextPage);
    connect(pages_.Kni, &TKniPage::BoxesChanged, this, &TFormNGOMain::ShowSessionBoxes);
    flow_.Initialize();
    // Created with every page but "Старт" hidden; Apply waits for an import.
    ApplyFlowToPages();
    RefreshPageColours();
}

TFormNGOMain::~TFormNGOMain() {
    // The map control and its list work on MapNgo, which goes before the child widgets do.
    delete pages_.Map;
}

void TFormNGOMain::SetMode(TValuationMode mode) {
    Session.Mode = mode;
    pages_.Start->PlaceApplyButton(Session.Mode);
}

void TFormNGOMain::InitializeWizard() {
    if (Session.Initialized) return;
    flow_.Initialize();
    ApplyFlowToPages();
    Session.Initialize();
    if (TInspectorRow* purpose =
            pages_.Start->NextGridZagalni->Row(GeneralDataRowName(&TGeneralDataInput::Purpose)))
        purpose->SetItems(Session.Tables.Purposes);
    if (Session.Mode != TValuationMode::Compare) pages_.End->FillOrganisationList();
    pages_.Start->FillAddressHistoryLists(Session);
    pages_.Start->CheckBoxKmcAlways->setChecked(Session.KmcAlways);
}

bool TFormNGOMain::PrepareCompare(const QString& file) {
    SetMode(TValuationMode::Compare);
    InitializeWizard();
    Session.SourceFileName = file;
    pages_.Start->BOpenZemXML->setVisible(false);
    pages_.Start->BOpenNGOXML->setVisible(false);
    for (QGroupBox* panel : {pages_.End->PanelMetric, pages_.End->PanelOrgan, pages_.End->PanelOcRa,
                             pages_.End->PanelAdditional})
        panel->setVisible(false);
    pages_.End->BCreateFile->setVisible(false);
    pages_.End->BUpdateFile->setVisible(true);
    return ImportSource(TSourceKind::Valuation);
}

void TFormNGOMain::PrepareAgain(const TPlotRecord& plot) {
    SetMode(TValuationMode::Again);
    InitializeWizard();
    HidePreviousValues();
    const TGeneralDataInput in = Session.PrefillFromPlot(plot);
    for (const TGeneralDataRow& row : GeneralDataRows())
        pages_.Start->SetRowValue(row.Name, in.*row.Field);
    // The plot's place and kind are the plot's: a re-valuation changes only the valuation.
    for (TGeneralDataMember field :
         {&TGeneralDataInput::Area, &TGeneralDataInput::Koatuu, &TGeneralDataInput::Region,
          &TGeneralDataInput::District, &TGeneralDataInput::Council, &TGeneralDataInput::Settlement,
          &TGeneralDataInput::Location, &TGeneralDataInput::Category, &TGeneralDataInput::Purpose})
        if (TInspectorRow* r = pages_.Start->NextGridZagalni->Row(GeneralDataRowName(field)))
            r->SetReadOnly(true);
    pages_.End->EFileCadnum->setText(Session.Summary.FileCadnum);
    // The territorial zone of the stored plot: no exchange file is imported here, and without the zone the
    // re-valuation could never be stored.
    pages_.End->EFileTerrCode->setText(plot.ZoneCode);
    if (const QString id = plot.ZoneId; !id.isEmpty()) pages_.End->EFileTerrID->setText(id);
    pages_.Start->BOpenZemXML->setVisible(false);
    pages_.Start->BOpenNGOXML->setVisible(false);
    pages_.End->BUpdateFile->setVisible(false);
    pages_.End->BCreateFile->setVisible(QFileInfo::exists(Session.SourceFileName));
    pages_.End->BCreateDoc->setText(QStringLiteral("Оновити діл. у базі"));
    pages_.End->SetSourceKind(TSourceKind::LandManagement);
    pages_.ResultsOf(TNgoPage::Psr)->PreviousGrid->setVisible(Session.PsrPrev.RowCount() > 0);
    flow_.ImportSucceeded();
    ApplyFlowToPages();
    ShowSessionBoxes();
}

// ---- Building ---------------------------------------------------------------------------------------

void TFormNGOMain::BuildPages() {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    NxPageControl1 = new QTabWidget(this);
    NxPageControl1->setObjectName(QStringLiteral("NxPageControl1"));
    // Every page's caption stays whole, and the tabs are narrow enough for all seventeen in one row at the
    // window's first width (scroll arrows only when the window is made narrower).
    QTabBar* tabs = NxPageControl1->tabBar();
    tabs->setElideMode(Qt::ElideNone);
    tabs->setExpanding(false);
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
    lay->addWidget(NxPageControl1);
    // A page the flow hides is never current, whatever asked for it (first of the page's handlers).
    connect(NxPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index > 0 && !flow_.PageVisible(static_cast<TNgoPage>(index))) ShowPage(TNgoPage::Start);
    });
    for (int i = 0; i < kNgoPageCount; ++i) {
        const TNgoPageInfo& info = NgoPages()[i];
        auto* page = new QWidget(NxPageControl1);
        page->setObjectName(info.Name);
        pageWidgets_.append(page);
        NxPageControl1->addTab(page, info.Caption);
    }
    pages_.Start = new TStartPage(Page(TNgoPage::Start));
    for (int i = 1; i < kNgoPageCount; ++i) {
        const auto page = static_cast<TNgoPage>(i);
        if (page == TNgoPage::End) {
            pages_.End = new TEndPage(Page(page), Session);
        } else if (page == TNgoPage::Kni) {
            pages_.Kni = new TKniPage(Page(page), Session, flow_);
        } else {
            auto* results = new TResultPanel(Page(page), page, Session);
            connect(results, &TResultPanel::ValueChanged, this, &TFormNGOMain::RefreshPageColours);
            connect(results, &TResultPanel::Edited, this, [this] {
                for (TResultPanel* r : pages_.Results)
                    r->RefreshAutoChoice();
            });
            if (QPushButton* automatic = results->AutoChoiceButton)
                connect(automatic, &QPushButton::clicked, this,
                        [this, page] { RestoreAutomaticChoice(page); });
            connect(results->NextButton, &QPushButton::clicked, this, &TFormNGOMain::NextPage);
            pages_.Results << results;
        }
    }
    // The map fills the body of its page, above the page's "Далі".
    pages_.Map = new TMapPage(pages_.ResultsOf(TNgoPage::Map)->Body, MapNgo);
    // The pages that are rebuilt each time they are shown (the first handler above keeps hidden pages
    // from becoming current).
    connect(NxPageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (CurrentPage() == TNgoPage::Kni) pages_.Kni->PageShown();
        if (CurrentPage() == TNgoPage::End && flow_.PageVisible(TNgoPage::End)) pages_.End->ShowSummary();
        RefreshPageColours();
        if (CurrentPage() == TNgoPage::Map) pages_.Map->PageShown();
    });
}

// ---- Pages ------------------------------------------------------------------------------------------

QWidget* TFormNGOMain::Page(TNgoPage page) const {
    return pageWidgets_.value(static_cast<int>(page));
}

bool TFormNGOMain::PageShown(TNgoPage page) const {
    return NxPageControl1->isTabVisible(static_cast<int>(page));
}

QColor TFormNGOMain::PageCaptionColor(TNgoPage page) const {
    return NxPageControl1->tabBar()->tabTextColor(static_cast<int>(page));
}

TNgoPage TFormNGOMain::CurrentPage() const {
    return static_cast<TNgoPage>(qMax(0, NxPageControl1->currentIndex()));
}

void TFormNGOMain::ShowPage(TNgoPage page) {
    NxPageControl1->setCurrentIndex(static_cast<int>(page));
}

void TFormNGOMain::NextPage() {
    const TNgoPage next = flow_.NextVisiblePage(CurrentPage());
    if (PageShown(next)) ShowPage(next);
}

void TFormNGOMain::ApplyFlowToPages() {
    // A hidden page is disabled too: the tab widget's Ctrl+Tab and Ctrl+Shift+Tab and the tab bar's wheel
    // pass over disabled pages only.
    for (int i = 0; i < kNgoPageCount; ++i) {
        const bool shown = flow_.PageVisible(static_cast<TNgoPage>(i));
        NxPageControl1->setTabEnabled(i, shown);
        NxPageControl1->setTabVisible(i, shown);
    }
    if (!PageShown(CurrentPage()) || !flow_.PageVisible(CurrentPage())) ShowPage(TNgoPage::Start);
    pages_.Start->BApplyZagalni->setEnabled(flow_.ApplyEnabled());
}

void TFormNGOMain::reject() {
    // Nothing imported yet: nothing to lose.
    const bool holdsPlot = flow_.ApplyEnabled() || flow_.PageVisible(TNgoPage::End);
    if (holdsPlot && isVisible() &&
        AskConfirm(QStringLiteral("Закрити вікно оцінки?\rЗначення, введені та вибрані вручну, не будуть "
                                  "записані у файл."),
                   {TMsgButton::Yes, TMsgButton::No}) != TMsgButton::Yes)
        return;
    QDialog::reject();
}

void TFormNGOMain::RefreshPageColours() {
    QTabBar* bar = NxPageControl1->tabBar();
    const QColor normal = palette().color(QPalette::WindowText);
    for (int i = 0; i < kNgoPageCount; ++i) {
        const auto page = static_cast<TNgoPage>(i);
        if (PageCoefficients(page).isEmpty()) {
            bar->setTabTextColor(i, normal);
            continue;
        }
        QStringList values;
        const TResultPanel* results = pages_.ResultsOf(page);
        for (TCoefficient c : PageCoefficients(page, Session.Data.CategoryCode)) {
            const QLineEdit* box = results ? results->Value(c) : nullptr;
            values << (box ? box->text() : QString());
        }
        bar->setTabTextColor(i, PageCaptionRed(values) ? QColor(Qt::red) : normal);
    }
}

void TFormNGOMain::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, also when a window owns the wizard (a dialog would otherwise stand over it).
    if (!event->spontaneous()) {
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
}

// ---- Session binding --------------------------------------------------------------------------------

void TFormNGOMain::ShowSessionBoxes() {
    for (TResultPanel* r : pages_.Results)
        r->ShowSession();
    pages_.Kni->ShowSession();
    RefreshPageColours();
}

bool TFormNGOMain::RestoreAutomaticChoice(TNgoPage page) {
    if (!Session.RestoreAutomaticChoice(page)) return false;
    ShowSessionBoxes();
    if (TCoefPage* coef = pages_.CoefOf(page)) coef->ShowChoice();
    return true;
}

void TFormNGOMain::HidePreviousValues() {
    Session.ForgetPreviousValues();
    pages_.ResultsOf(TNgoPage::Psr)->PreviousGrid->setVisible(false);
    pages_.ResultsOf(TNgoPage::Agro)->PreviousGrid->setVisible(false);
    pages_.End->ShowPreviousZone(false);
    ShowSessionBoxes();
}

// ---- Import -----------------------------------------------------------------------------------------

bool TFormNGOMain::ImportChosenFile(TSourceKind kind, const QString& file) {
    Session.SourceFileName = file;
    Session.BoundaryArea = -1;
    // From here on nothing of an earlier plot may be applied or written until this file is imported.
    flow_.FileChosen();
    ApplyFlowToPages();
    return ImportSource(kind);
}

bool TFormNGOMain::ImportSource(TSourceKind kind) {
    HidePreviousValues();
    pages_.End->SetSourceKind(kind);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestoreCursor {
        ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;

    const QString loadFailure = LoadSourceDocument(XMLDocument_XML, Session.SourceFileName);
    if (!loadFailure.isEmpty()) {
        ShowError(loadFailure);
        return false;
    }
    TImportOptions options;
    options.Kind = kind;
    options.Mode = Session.Mode;
    options.PopulPath = Session.Files.Path(kPopulFile);
    options.SourceFile = SourceFileOnDisk.isEmpty() ? Session.SourceFileName : SourceFileOnDisk;
    options.Stored = PlotDatabaseLookup(DataModule());
    options.Purposes = Session.Tables.Purposes;
    const TImportResult result = ImportGeneralData(XMLDocument_XML, options);
    if (!result.Ok) {
        ShowError(result.Message);
        return false;
    }
    ShowImportResult(result);
    Session.BoundaryArea = result.BoundaryArea;
    pages_.Start->ShowImportNote(result.StartNote);
    if (Session.Mode != TValuationMode::Normal) {
        if (!result.LandTypeWarning.isEmpty()) ShowWarning(result.LandTypeWarning);
        return true;
    }
    // A new valuation needs the plot's boundary before it can be applied.
    if (!pages_.Map->ShowPlot(XMLDocument_XML, kind, Session.SourceFileName)) return false;
    flow_.ImportSucceeded();
    ApplyFlowToPages();
    if (!result.Notice.isEmpty()) ShowInfo(result.Notice);
    if (!result.LandTypeWarning.isEmpty()) ShowWarning(result.LandTypeWarning);
    return true;
}

void TFormNGOMain::ShowImportResult(const TImportResult& r) {
    for (const auto& [field, value] : r.Rows)
        pages_.Start->SetRowValue(GeneralDataRowName(field), value);
    for (const auto& [field, value] : r.Fields)
        if (QLineEdit* e = pages_.End->SummaryEdit(field)) e->setText(value);
    TSummary& s = Session.Summary;
    s.FileCadnum = pages_.End->EFileCadnum->text();
    Session.NoteZoneId(pages_.End->EFileTerrID->text(), pages_.Start->Input());
    s.FileTerrCode = pages_.End->EFileTerrCode->text();
    s.ApproveBy = pages_.End->EFileApproveBy->text();
    s.ApproveDt = pages_.End->EFileApproveDt->text();
    s.ApproveNo = pages_.End->EFileApproveNo->text();
    if (!r.HasPrevious) return;

    Session.TakePreviousValues(r.Previous);
    pages_.ResultsOf(TNgoPage::Psr)->PreviousGrid->setVisible(true);
    pages_.ResultsOf(TNgoPage::Agro)->PreviousGrid->setVisible(true);
    pages_.End->ShowPreviousZone(true, r.Previous.TerritorialZoneId, r.Previous.TerritorialZoneCode);
    ShowSessionBoxes();
}

// ---- Apply ------------------------------------------------------------------------------------------

bool TFormNGOMain::ApplyGeneralData() {
    pages_.Start->CommitEdit();
    const TApplyButton button = ApplyButtonOfMode(Session.Mode);
    if (button == TApplyButton::Apply && !flow_.ApplyEnabled()) return false;
    Session.KmcAlways = pages_.Start->CheckBoxKmcAlways->isChecked();
    // The registered area is valued; a boundary that encloses another area is shown beside it first.
    if (button == TApplyButton::Apply)
        if (const QString mismatch = AreaMismatchWarning(pages_.Start->Input().Area, Session.BoundaryArea);
            !mismatch.isEmpty())
            ShowWarning(mismatch + QStringLiteral("\rОцінюється площа з файлу (зареєстрована)."));
    if (!Session.Apply(pages_.Start->Input(), button)) return false;
    // Apply remembered the address: the drop-downs offer it from now on, not only after a restart.
    pages_.Start->FillAddressHistoryLists(Session);
    flow_.Applied(button);
    ApplyFlowToPages();
    ShowSessionBoxes();
    for (TCoefPage* coef : pages_.Coefs)
        coef->ShowChoice();
    pages_.End->EFileTerrID->setText(Session.Summary.FileTerrID);
    ShowPage(TNgoPage::Nrd);
    return true;
}

// ---- Output commands -------------------------------------------------------------------------------

namespace {

QString AgroCodeHint() {
    for (const TSummaryField& f : SummaryFields())
        if (f.Member == &TSummary::FileAgroCod) return f.Hint;
    return {};
}

} // namespace

bool TFormNGOMain::CreateFileCommand() {
    if (!FlowAllows(flow_, TNgoPage::End)) return false;
    pages_.End->ShowSummary();
    TSummaryItem focus;
    if (!CheckCreateXml(Session.Summary, &focus)) {
        pages_.End->FocusItem(focus);
        return false;
    }
    // A valuation from bad reference data or with an amount that is no valuation makes no file.
    if (const QString fault = Session.ValuationFault(); !fault.isEmpty()) {
        ShowWarning(fault);
        return false;
    }
    // "-" is the agro grid's "nothing chosen yet": a new file needs a real agro group, chosen on its page.
    if (AgroGroupLeftOpen(Session.Summary)) {
        ShowWarning(QStringLiteral("Не визначені необхідні дані.\rПоле: ") + AgroCodeHint());
        ShowPage(TNgoPage::Agro);
        return false;
    }
    // The writer reads the source file again; the wizard's copy is not needed any more.
    XMLDocument_XML.Clear();
    done(static_cast<int>(TWizardResult::WriteFile));
    return true;
}

bool TFormNGOMain::UpdateFileCommand() {
    if (!FlowAllows(flow_, TNgoPage::End)) return false;
    pages_.End->ShowSummary();
    TSummaryItem focus;
    if (!CheckUpdateXml(Session.Summary, &focus)) {
        pages_.End->FocusItem(focus);
        return false;
    }
    // Coefficients whose amount is no valuation are not written into the open file either.
    if (const QString fault = AmountFault(CurrentFactors(Session.Data, Session.Results, Session.Tables.Psr));
        !fault.isEmpty()) {
        ShowWarning(kValuationStopped + fault);
        return false;
    }
    const auto& update = UpdateFromWizardHandler();
    if (!update) {
        ShowWarning(QStringLiteral("Оновлення відкритого файлу з майстра оцінки ще не доступне в цій версії "
                                   "програми. Файл не змінено."));
        return false;
    }
    bool done = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct TRestoreCursor {
            ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
        } restore;
        done = update(*this);
    }
    if (done) ShowInfo(QStringLiteral("Завершено оновлення коефіцієнтів."));
    return done;
}

TValuationHandOver TFormNGOMain::HandOver() const {
    return HandOverOf(Session, pages_.End->SourceIsValuationFile());
}

bool TFormNGOMain::CreateDocCommand() {
    if (!Session.Initialized || !FlowAllows(flow_, TNgoPage::End)) return false;
    pages_.End->ShowSummary();
    const QString problem = BuildValuationRecord(Session, &ValuationRecord);
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        // An agro group never chosen is chosen on its page, as for "Створити XML".
        if (AgroGroupLeftOpen(Session.Summary)) ShowPage(TNgoPage::Agro);
        return false;
    }
    const TPlotDatabasePort& port = PlotDatabasePort();
    if (!port.Store) {
        ShowWarning(
            QStringLiteral("База ділянок ще не доступна в цій версії програми. Ділянку не збережено."));
        return false;
    }
    if (PlotFileSource) {
        Session.PlotFileName = PlotFileSource();
        if (Session.PlotFileName.isEmpty()) return false;
    }
    if (!port.Store(*this)) return false;
    // Stored: whoever showed the wizard writes no exchange file.
    done(static_cast<int>(TWizardResult::Stored));
    if (port.Show) port.Show();
    return true;
}
