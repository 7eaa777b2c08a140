#include "valuation/ui/TFormNGOMain.h"

#include "common/ui/EventGuard.h"

#include "common/Messages.h"
#include "common/Settings.h"
#include "common/ui/PropertyInspector.h"
#include "data/SqlHelpers.h"
#include "data/StoredDefaults.h"
#include "data/TFormMain.h"
#include "map/ui/TMapCanvas.h"
#include "map/ui/TMapLayerList.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "valuation/Coefficients.h"
#include "valuation/TerritoryId.h"
#include "valuation/ui/CoefficientViews.h"
#include "valuation/ui/GeneralDataRows.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/TCoefPage.h"
#include "valuation/ui/TFormSelectKatottg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

const QString kHintFromFile = QStringLiteral("З файлу");

// The result panel of a coefficient page: label, value box, row box and previous-value box.
struct TResultBox {
    QString Label;
    QString Value;
    QString Row;   // empty: none
    QString Prev;  // empty: none
    QString After; // text after the value box
};

QList<TResultBox> ResultBoxes(TNgoPage page) {
    QList<TResultBox> boxes;
    for (const TCoefficientInfo* c : CoefficientsOnPage(page))
        boxes << TResultBox{CoefficientView(c->Id).Label, ValueBoxName(*c), RowBoxName(*c), PrevBoxName(*c),
                            CoefficientView(c->Id).After};
    // The natural-agricultural district also shows its number.
    if (page == TNgoPage::Psr)
        boxes << TResultBox{QStringLiteral("№="), QStringLiteral("EPSRValue2"), {}, {}, {}};
    return boxes;
}

} // namespace

QString AutoChoiceButtonName(TNgoPage page) {
    return QStringLiteral("BAutoChoice") + NgoPageInfo(page).Name.mid(QStringLiteral("NxTabSheet").size());
}

TFormNGOMain::TFormNGOMain(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormNGOMain"));
    setWindowTitle(QStringLiteral("НГО на ділянку"));
    setMinimumSize(600, 400);
    resize(970, 660);
    BuildPages();
    coefPages_ = BuildCoefPages(*this);
    connect(NextGridZagalni, &TPropertyInspector::ListClosed, this, [this](TInspectorRow* row) {
        if (row->objectName() == GeneralDataRowName(&TGeneralDataInput::Council))
            QTimer::singleShot(100, this,
                               [this] { GuardEvent(QString(), [this] { LookupCouncilPopulation(); }); });
    });
    connect(BOpenZemXML, &QPushButton::clicked, this,
            [this] { OpenSourceFile(TSourceKind::LandManagement); });
    connect(BOpenNGOXML, &QPushButton::clicked, this, [this] { OpenSourceFile(TSourceKind::Valuation); });
    for (QPushButton* b : {BApplyZagalni, BCompareZagalni, BAgainZagalni})
        connect(b, &QPushButton::clicked, this, &TFormNGOMain::ApplyGeneralData);
    Session.TerritorialZoneId = [](const TGeneralData& d) {
        TFormMain* dm = DataModule();
        if (!dm) return QString();
        return TerritoryIdFromAddress(dm->ADOQueryRef2, {d.RegionName, d.DistrictName, d.CouncilName,
                                                         d.SettlementName, d.LocationKind});
    };
    connect(Button(QStringLiteral("BKatottgAuto")), &QPushButton::clicked, this, [this] {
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
        Edit(QStringLiteral("EFileTerrID"))->setText(found.Id);
        Session.NoteZoneId(found.Id, ReadGeneralDataInput());
    });
    connect(Button(QStringLiteral("BKatottgSelect")), &QPushButton::clicked, this, [this] {
        TFormSelectKatottg* picker = KatottgPicker();
        if (picker && picker->exec() == QDialog::Accepted) {
            Edit(QStringLiteral("EFileTerrID"))->setText(picker->ChosenId());
            Session.NoteZoneId(picker->ChosenId(), ReadGeneralDataInput());
        }
    });
    // An ID typed in belongs to the address as it stands: Apply keeps it while the address stays.
    connect(Edit(QStringLiteral("EFileTerrID")), &QLineEdit::textEdited, this,
            [this](const QString& text) { Session.NoteZoneId(text, ReadGeneralDataInput()); });
    flow_.Initialize();
    // Created with every page but "Старт" hidden; Apply waits for an import.
    ApplyFlowToPages();
    RefreshPageColours();
}

TFormNGOMain::~TFormNGOMain() {
    // The map control and its list work on MapNgo, which goes before the child widgets do.
    MapNgo.disconnect(this);
    delete ListMapLayers;
    delete FMap;
}

void TFormNGOMain::SetMode(TValuationMode mode) {
    Session.Mode = mode;
    PlaceApplyButton();
}

void TFormNGOMain::InitializeWizard() {
    if (Session.Initialized) return;
    flow_.Initialize();
    ApplyFlowToPages();
    Session.Initialize();
    if (TInspectorRow* purpose = NextGridZagalni->Row(GeneralDataRowName(&TGeneralDataInput::Purpose)))
        purpose->SetItems(Session.Tables.Purposes);
    if (Session.Mode != TValuationMode::Compare) FillOrganisationList();
    FillAddressHistoryLists();
    CheckBoxKmcAlways->setChecked(Session.KmcAlways);
}

void TFormNGOMain::FillAddressHistoryLists() {
    for (const auto& [field, key] : TValuationSession::AddressHistoryKeys())
        if (TInspectorRow* row = NextGridZagalni->Row(GeneralDataRowName(field)))
            row->SetItems(Session.History.List(key));
}

void TFormNGOMain::FillOrganisationList() {
    TFormMain* dm = DataModule();
    if (!dm) return;
    TDataQuery& q = dm->ADOQueryRefGets;
    QStringList names;
    if (RunSql(q, QStringLiteral("SELECT * FROM ліцензіати ORDER BY id"), true, false))
        for (bool row = !q.Eof(); row; row = q.Next())
            names << q.FieldText(QStringLiteral("назва"));
    q.Close();
    EDefLicenziat->clear();
    EDefLicenziat->addItems(names);
    EDefLicenziat->setCurrentIndex(-1);
    bool found = false;
    const QString executor = ReadStoredDefault(q, kDefaultExecutorCode, &found);
    if (found && names.contains(executor)) EDefLicenziat->setCurrentIndex(names.indexOf(executor));
}

bool TFormNGOMain::PrepareCompare(const QString& file) {
    SetMode(TValuationMode::Compare);
    InitializeWizard();
    Session.SourceFileName = file;
    BOpenZemXML->setVisible(false);
    BOpenNGOXML->setVisible(false);
    for (const char* panel : {"PanelMetric", "PanelOrgan", "PanelOcRa", "PanelAdditional"})
        if (auto* box = findChild<QGroupBox*>(QLatin1String(panel))) box->setVisible(false);
    Button(QStringLiteral("BCreateFile"))->setVisible(false);
    Button(QStringLiteral("BUpdateFile"))->setVisible(true);
    return ImportSource(TSourceKind::Valuation);
}

void TFormNGOMain::PrepareAgain(const TPlotRecord& plot) {
    SetMode(TValuationMode::Again);
    InitializeWizard();
    HidePreviousValues();
    const TGeneralDataInput in = Session.PrefillFromPlot(plot);
    for (const TGeneralDataRow& row : GeneralDataRows())
        SetRowValue(row.Name, in.*row.Field);
    // The plot's place and kind are the plot's: a re-valuation changes only the valuation.
    for (TGeneralDataMember field :
         {&TGeneralDataInput::Area, &TGeneralDataInput::Koatuu, &TGeneralDataInput::Region,
          &TGeneralDataInput::District, &TGeneralDataInput::Council, &TGeneralDataInput::Settlement,
          &TGeneralDataInput::Location, &TGeneralDataInput::Category, &TGeneralDataInput::Purpose})
        if (TInspectorRow* r = NextGridZagalni->Row(GeneralDataRowName(field))) r->SetReadOnly(true);
    Edit(QStringLiteral("EFileCadnum"))->setText(Session.Summary.FileCadnum);
    // The territorial zone of the stored plot: no exchange file is imported here, and without the zone the
    // re-valuation could never be stored.
    Edit(QStringLiteral("EFileTerrCode"))->setText(plot.ZoneCode);
    if (const QString id = plot.ZoneId; !id.isEmpty()) Edit(QStringLiteral("EFileTerrID"))->setText(id);
    BOpenZemXML->setVisible(false);
    BOpenNGOXML->setVisible(false);
    Button(QStringLiteral("BUpdateFile"))->setVisible(false);
    Button(QStringLiteral("BCreateFile"))->setVisible(QFileInfo::exists(Session.SourceFileName));
    Button(QStringLiteral("BCreateDoc"))->setText(QStringLiteral("Оновити діл. у базі"));
    CBSrcZemXML->setChecked(true);
    CBSrcNGOXML->setChecked(false);
    NextGridPSRPrev->setVisible(Session.PsrPrev.RowCount() > 0);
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
        pages_.append(page);
        NxPageControl1->addTab(page, info.Caption);
    }
    BuildStartPage(Page(TNgoPage::Start));
    for (int i = 1; i < kNgoPageCount; ++i) {
        const auto page = static_cast<TNgoPage>(i);
        if (page == TNgoPage::End)
            BuildEndPage(Page(page));
        else if (page == TNgoPage::Kni)
            BuildKniPage(Page(page));
        else
            BuildResultPanel(page);
    }
    // The map fills the body of its page, above the page's "Далі".
    BuildMapPage(
        Page(TNgoPage::Map)->findChild<QWidget*>(NgoPageInfo(TNgoPage::Map).Name + QStringLiteral("Body")));
    connect(NxPageControl1, &QTabWidget::currentChanged, this, [this](int) {
        RefreshPageColours();
        // The canvas has its size once the page is shown: the plot is fitted then.
        if (CurrentPage() == TNgoPage::Map && mapZoomPending_) {
            mapZoomPending_ = false;
            ZoomToPlot();
        }
    });
}

QLineEdit* TFormNGOMain::AddEdit(QWidget* parent, const QString& name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    edits_.insert(name, e);
    return e;
}

void TFormNGOMain::BuildStartPage(QWidget* page) {
    auto* lay = new QVBoxLayout(page);
    MemoFormula = new QPlainTextEdit(page);
    MemoFormula->setObjectName(QStringLiteral("MemoFormula"));
    MemoFormula->setReadOnly(true);
    MemoFormula->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MemoFormula->setPlainText(NgoFormulaLines().join(QLatin1Char('\n')));
    MemoFormula->setMaximumHeight(180);
    lay->addWidget(MemoFormula);

    LabelImportNote = new QLabel(page);
    LabelImportNote->setObjectName(QStringLiteral("LabelImportNote"));
    LabelImportNote->setWordWrap(true);
    LabelImportNote->setVisible(false);
    lay->addWidget(LabelImportNote);

    auto* row = new QHBoxLayout();
    lay->addLayout(row, 1);
    NextGridZagalni = new TPropertyInspector(page);
    NextGridZagalni->setObjectName(QStringLiteral("NextGridZagalni"));
    NextGridZagalni->SetRowHeight(19);
    row->addWidget(NextGridZagalni, 1);
    BuildGeneralDataRows();
    // The heading spans both columns; every caption is shown in full (150 pixels at the least).
    NextGridZagalni->Row(QStringLiteral("NxItemZag"))->Item()->setFirstColumnSpanned(true);
    NextGridZagalni->SetNamesWidth(std::max(150, NextGridZagalni->CaptionsWidth()));

    auto* buttons = new QVBoxLayout();
    row->addLayout(buttons);
    auto button = [this, page, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(170);
        buttons->addWidget(b);
        buttons_.insert(b->objectName(), b);
        return b;
    };
    BOpenZemXML = button("BOpenZemXML", QStringLiteral("1) Відкрити XML земле- впорядний"));
    BOpenNGOXML = button("BOpenNGOXML", QStringLiteral("або Відкрити XML з НГО"));
    buttons->addSpacing(16);
    BApplyZagalni = button("BApplyZagalni", QStringLiteral("2) Застосувати і розрахувати"));
    BCompareZagalni = button("BCompareZagalni", QStringLiteral("2) Застосувати і розрахувати"));
    BAgainZagalni = button("BAgainZagalni", QStringLiteral("2) Застосувати і розрахувати"));
    auto* note = new QLabel(QStringLiteral("Після зміни відо- мостей, натисніть \"Застосувати\""), page);
    note->setWordWrap(true);
    note->setMaximumWidth(170);
    buttons->addWidget(note);
    CheckBoxKmcAlways = new QCheckBox(QStringLiteral("Всі кмц з табл."), page);
    CheckBoxKmcAlways->setObjectName(QStringLiteral("CheckBoxKmcAlways"));
    CheckBoxKmcAlways->setToolTip(QStringLiteral("Визначати всі кмц , незважаючі на категорію"));
    CheckBoxKmcAlways->setChecked(true);
    buttons->addWidget(CheckBoxKmcAlways);
    buttons->addStretch(1);
    PlaceApplyButton();
}

void TFormNGOMain::BuildGeneralDataRows() {
    TPropertyInspector* g = NextGridZagalni;
    const QString space = QStringLiteral(" ");
    // The heading groups the rows; it takes no value (a disabled item would disable the rows under it).
    g->AddRow(QStringLiteral("NxItemZag"), QStringLiteral("Загальні відомості для оцінки:"),
              TInspectorKind::Header);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Area), QStringLiteral("Площа, га"), TInspectorKind::Text,
              space);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Koatuu), QStringLiteral("КОАТУУ"), TInspectorKind::Combo,
              space);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Region), QStringLiteral("Область"),
              TInspectorKind::Combo, space);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::District), QStringLiteral("Район"),
              TInspectorKind::Combo, space);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Council), QStringLiteral("Рада/ОТГ"),
              TInspectorKind::Combo, space);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Settlement), QStringLiteral("Нп, Вул (при наявності)"),
              TInspectorKind::Combo, space);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Location), QStringLiteral("В межах/За межами"),
              TInspectorKind::Combo, space, {QStringLiteral("В межах"), QStringLiteral("За межами")});
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Centre), QStringLiteral("Центр/найб./поточ.НП"),
              TInspectorKind::Combo, space);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Population), QStringLiteral("Кількість населення"),
              TInspectorKind::Combo, space);
    g->AddRow(
        GeneralDataRowName(&TGeneralDataInput::Category), QStringLiteral("Категорія земель"),
        TInspectorKind::Combo, space,
        {QStringLiteral("100-землі сільськогосподарського призначення"),
         QStringLiteral("200-землі житлової та громадської забудови"),
         QStringLiteral("300-землі природно-заповідного та іншого природоохоронного призначення"),
         QStringLiteral("400-землі оздоровчого призначення"),
         QStringLiteral("500-землі рекреаційного призначення"),
         QStringLiteral("600-землі історико-культурного призначення"),
         QStringLiteral("700-землі лісового фонду"), QStringLiteral("800-землі водного фонду"),
         QStringLiteral("900-землі промисловості, транспорту, електронних комунікацій, енергетики, оборони "
                        "та іншого призначення")});
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Purpose), QStringLiteral("Цільове призначення"),
              TInspectorKind::Combo, space)
        ->SetDropDownCount(15);
    QStringList years;
    for (int y = 2022; y <= 2035; ++y)
        years << QString::number(y);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Year), QStringLiteral("Рік оцінки"),
              TInspectorKind::Combo, QStringLiteral("2026"), years);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::AgriLandType), QStringLiteral("Вид с/г угідь"),
              TInspectorKind::Combo, QStringLiteral("несільськогосподарські угіддя"),
              {QStringLiteral("рілля, перелоги"), QStringLiteral("багаторічні насадження"),
               QStringLiteral("сіножаті"), QStringLiteral("пасовища"),
               QStringLiteral("несільськогосподарські угіддя")});
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::WaterObjectType), QStringLiteral("Вид водного об'єкта"),
              TInspectorKind::Combo, space,
              {QStringLiteral("загальнодержавного значення"), QStringLiteral("інше значення")});
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::ForestType), QStringLiteral("Вид лісового об'єкта"),
              TInspectorKind::Combo, space,
              {QStringLiteral("експлуатаційні ліси"), QStringLiteral("інші ліси")});
}

void TFormNGOMain::BuildResultPanel(TNgoPage page) {
    QWidget* p = Page(page);
    auto* lay = new QVBoxLayout(p);
    auto* body = new QWidget(p);
    body->setObjectName(NgoPageInfo(page).Name + QStringLiteral("Body"));
    lay->addWidget(body, 1);
    if (page == TNgoPage::Psr || page == TNgoPage::Agro) {
        auto* bodyLay = new QVBoxLayout(body);
        auto* prev = new QTableView(body);
        const bool psr = page == TNgoPage::Psr;
        prev->setObjectName(psr ? QStringLiteral("NextGridPSRPrev") : QStringLiteral("NextGridAgroPrev"));
        // Every district row of the earlier valuation was its choice.
        if (psr)
            prev->setModel(new TChoiceCheckLook(
                &Session.PsrPrev, nullptr, [](int) { return true; }, prev));
        else
            prev->setModel(&Session.AgroPrev);
        prev->setEditTriggers(QAbstractItemView::NoEditTriggers);
        prev->setToolTip(QStringLiteral("Попередні значення"));
        prev->setMaximumHeight(120);
        prev->setVisible(false);
        bodyLay->addWidget(prev);
        (psr ? NextGridPSRPrev : NextGridAgroPrev) = prev;
    }
    auto* panel = new QHBoxLayout();
    lay->addLayout(panel);
    for (const TResultBox& box : ResultBoxes(page)) {
        panel->addWidget(new QLabel(box.Label, p));
        QLineEdit* value = AddEdit(p, box.Value, false);
        connect(value, &QLineEdit::textChanged, this, [this] { RefreshPageColours(); });
        connect(value, &QLineEdit::textEdited, this, [this, name = box.Value](const QString& text) {
            if (QString* target = SessionText(name)) *target = text;
            RefreshAutoChoiceButtons();
        });
        panel->addWidget(value);
        if (!box.After.isEmpty()) panel->addWidget(new QLabel(box.After, p));
        if (!box.Row.isEmpty()) {
            QLineEdit* row = AddEdit(p, box.Row, true);
            row->setMaximumWidth(70);
            panel->addWidget(row);
        }
        if (!box.Prev.isEmpty()) {
            QLineEdit* prev = AddEdit(p, box.Prev, true);
            prev->setToolTip(kHintFromFile);
            prev->setVisible(false);
            panel->addWidget(prev);
        }
    }
    if (page == TNgoPage::Nrd) {
        QLineEdit* appendix = AddEdit(p, QStringLiteral("ENrdDodatok"), true);
        appendix->setMaximumWidth(70);
        panel->addWidget(appendix);
    }
    panel->addStretch(1);
    if (PageChoiceOf(TAutoChoices{}, page)) {
        // No undo in the wizard: a value chosen or typed by hand goes back to Apply's choice here.
        auto* automatic = new QPushButton(kAutoChoiceCaption, p);
        automatic->setObjectName(AutoChoiceButtonName(page));
        automatic->setToolTip(kAutoChoiceHint);
        automatic->setEnabled(false);
        buttons_.insert(automatic->objectName(), automatic);
        connect(automatic, &QPushButton::clicked, this, [this, page] { RestoreAutomaticChoice(page); });
        panel->addWidget(automatic);
    }
    auto* next = new QPushButton(QStringLiteral("Далі"), p);
    next->setObjectName(QStringLiteral("BNext") +
                        NgoPageInfo(page).Name.mid(QStringLiteral("NxTabSheet").size()));
    buttons_.insert(next->objectName(), next);
    connect(next, &QPushButton::clicked, this, &TFormNGOMain::NextPage);
    panel->addWidget(next);
}

// ---- Pages ------------------------------------------------------------------------------------------

QWidget* TFormNGOMain::Page(TNgoPage page) const {
    return pages_.value(static_cast<int>(page));
}

bool TFormNGOMain::PageShown(TNgoPage page) const {
    return NxPageControl1->isTabVisible(static_cast<int>(page));
}

TCoefPage* TFormNGOMain::CoefPage(TNgoPage page) const {
    for (TCoefPage* coef : coefPages_)
        if (coef->Page() == page) return coef;
    return nullptr;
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
    BApplyZagalni->setEnabled(flow_.ApplyEnabled());
}

bool TFormNGOMain::FlowAllows(TNgoPage page) {
    if (flow_.PageVisible(page)) return true;
    ShowWarning(QStringLiteral("Дані ділянки ще не застосовані: відкрийте файл ділянки і натисніть \"2) "
                               "Застосувати і розрахувати\". Нічого не записано."));
    return false;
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

void TFormNGOMain::PlaceApplyButton() {
    const TApplyButton which = ApplyButtonOfMode(Session.Mode);
    BApplyZagalni->setVisible(which == TApplyButton::Apply);
    BCompareZagalni->setVisible(which == TApplyButton::Compare);
    BAgainZagalni->setVisible(which == TApplyButton::Again);
}

void TFormNGOMain::RefreshPageColours() {
    QTabBar* bar = NxPageControl1->tabBar();
    const QColor normal = palette().color(QPalette::WindowText);
    for (int i = 0; i < kNgoPageCount; ++i) {
        const auto page = static_cast<TNgoPage>(i);
        if (PageValueBoxes(page).isEmpty()) {
            bar->setTabTextColor(i, normal);
            continue;
        }
        QStringList values;
        for (const QString& name : PageValueBoxes(page, Session.Data.CategoryCode))
            values << (edits_.contains(name) ? edits_.value(name)->text() : QString());
        bar->setTabTextColor(i, PageCaptionRed(values) ? QColor(Qt::red) : normal);
    }
}

// ---- General data -----------------------------------------------------------------------------------

QString TFormNGOMain::RowValue(const QString& rowName) const {
    return NextGridZagalni->Value(rowName);
}

void TFormNGOMain::SetRowValue(const QString& rowName, const QString& value) {
    NextGridZagalni->SetValue(rowName, value);
}

void TFormNGOMain::CommitGeneralDataEdit() {
    // Leaving the row commits the text of an open editor.
    NextGridZagalni->setCurrentIndex(QModelIndex());
}

QLineEdit* TFormNGOMain::FindEdit(const QString& name) const {
    return edits_.value(name);
}

QPushButton* TFormNGOMain::FindButton(const QString& name) const {
    if (name == QLatin1String("BOpenZemXML")) return BOpenZemXML;
    return buttons_.value(name);
}

QLineEdit* TFormNGOMain::Edit(const QString& name) const {
    QLineEdit* e = FindEdit(name);
    if (!e) throw std::logic_error("The valuation wizard has no edit " + name.toStdString());
    return e;
}

QPushButton* TFormNGOMain::Button(const QString& name) const {
    QPushButton* b = FindButton(name);
    if (!b) throw std::logic_error("The valuation wizard has no button " + name.toStdString());
    return b;
}

void TFormNGOMain::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, also when a window owns the wizard (a dialog would otherwise stand over it).
    if (!event->spontaneous()) {
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
}

// ---- Session binding --------------------------------------------------------------------------------

QString* TFormNGOMain::SessionText(const QString& name) {
    TValuationResults& b = Session.Results;
    for (const TCoefficientInfo& c : Coefficients()) {
        TCoefficientResult& box = b[c.Id];
        const QString stem = QStringLiteral("E") + CoefficientView(c.Id).BoxStem;
        if (name == stem + QStringLiteral("Value")) return &box.Value;
        if (name == stem + QStringLiteral("Ndx")) return &box.Row;
        if (name == stem + QStringLiteral("ValuePrev")) return &box.Prev;
    }
    if (name == QLatin1String("ENrdDodatok")) return &b[TCoefficient::Nrd].Appendix;
    if (name == QLatin1String("EPSRValue2")) return &b[TCoefficient::Psr].Number;
    if (name == QLatin1String("EKniValue")) return &b.Kni.Value;
    if (name == QLatin1String("EKniFormula")) return &b.Kni.Factors;
    return nullptr;
}

bool TFormNGOMain::PreviousVisible(const QString& prevBoxName) const {
    const QString stem = prevBoxName.chopped(QStringLiteral("ValuePrev").size());
    const TValuationResults& b = Session.Results;
    for (const TCoefficientInfo& c : Coefficients())
        if (c.HasPrevBox && QStringLiteral("E") + CoefficientView(c.Id).BoxStem == stem)
            return b[c.Id].HasPrev;
    return false;
}

void TFormNGOMain::ShowSessionBoxes() {
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
        QString* text = SessionText(it.key());
        if (!text) continue;
        if (it.value()->text() != *text) it.value()->setText(*text);
        if (it.key().endsWith(QLatin1String("ValuePrev"))) it.value()->setVisible(PreviousVisible(it.key()));
    }
    RefreshPageColours();
    RefreshAutoChoiceButtons();
}

void TFormNGOMain::RefreshAutoChoiceButtons() {
    for (const TPageLayout& layout : PageLayouts())
        if (QPushButton* b = FindButton(AutoChoiceButtonName(layout.Page)))
            b->setEnabled(Session.HasAutomaticChoice(layout.Page) &&
                          !Session.ShowsAutomaticChoice(layout.Page));
}

bool TFormNGOMain::RestoreAutomaticChoice(TNgoPage page) {
    if (!Session.RestoreAutomaticChoice(page)) return false;
    ShowSessionBoxes();
    if (TCoefPage* coef = CoefPage(page)) coef->ShowChoice();
    return true;
}

void TFormNGOMain::HidePreviousValues() {
    TValuationResults& b = Session.Results;
    for (const TCoefficientInfo& c : Coefficients())
        b[c.Id].HasPrev = false;
    NextGridPSRPrev->setVisible(false);
    NextGridAgroPrev->setVisible(false);
    Edit(QStringLiteral("EFileTerrIDPrev"))->setVisible(false);
    Edit(QStringLiteral("EFileTerrCodePrev"))->setVisible(false);
    ShowSessionBoxes();
}

TGeneralDataInput TFormNGOMain::ReadGeneralDataInput() const {
    TGeneralDataInput in;
    for (const TGeneralDataRow& row : GeneralDataRows())
        in.*row.Field = RowValue(row.Name);
    return in;
}

// ---- Import -----------------------------------------------------------------------------------------

void TFormNGOMain::OpenSourceFile(TSourceKind kind) {
    constexpr int kDialogTag = 3;
    QFileDialog dlg(this, QStringLiteral("Відкрити файл"), ReadDialogFolder(kDialogTag),
                    QStringLiteral("XML файли (*.xml)"));
    dlg.setObjectName(QStringLiteral("OpenDialogXML"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("xml"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString file = dlg.selectedFiles().first();
    WriteDialogFolder(kDialogTag, QFileInfo(file).absolutePath());
    ImportChosenFile(kind, file);
}

bool TFormNGOMain::ImportChosenFile(TSourceKind kind, const QString& file) {
    Session.SourceFileName = file;
    Session.BoundaryArea = -1;
    // From here on nothing of an earlier plot may be applied or written until this file is imported.
    flow_.FileChosen();
    ApplyFlowToPages();
    return ImportSource(kind);
}

bool TFormNGOMain::SourceIsValuationFile() const {
    return CBSrcNGOXML->isChecked();
}

bool TFormNGOMain::ImportSource(TSourceKind kind) {
    HidePreviousValues();
    CBSrcZemXML->setChecked(kind == TSourceKind::LandManagement);
    CBSrcNGOXML->setChecked(kind == TSourceKind::Valuation);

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
    LabelImportNote->setText(result.StartNote);
    LabelImportNote->setVisible(!result.StartNote.isEmpty());
    if (Session.Mode != TValuationMode::Normal) {
        if (!result.LandTypeWarning.isEmpty()) ShowWarning(result.LandTypeWarning);
        return true;
    }
    // A new valuation needs the plot's boundary before it can be applied.
    if (!BuildPlotOnMap(kind)) return false;
    flow_.ImportSucceeded();
    ApplyFlowToPages();
    if (!result.Notice.isEmpty()) ShowInfo(result.Notice);
    if (!result.LandTypeWarning.isEmpty()) ShowWarning(result.LandTypeWarning);
    return true;
}

void TFormNGOMain::ShowImportResult(const TImportResult& r) {
    for (const auto& [field, value] : r.Rows)
        SetRowValue(GeneralDataRowName(field), value);
    for (const auto& [field, value] : r.Fields)
        if (QLineEdit* e = FindEdit(SummaryEditName(TSummaryItem{field}))) e->setText(value);
    TSummary& s = Session.Summary;
    s.FileCadnum = Edit(QStringLiteral("EFileCadnum"))->text();
    Session.NoteZoneId(Edit(QStringLiteral("EFileTerrID"))->text(), ReadGeneralDataInput());
    s.FileTerrCode = Edit(QStringLiteral("EFileTerrCode"))->text();
    s.ApproveBy = Edit(QStringLiteral("EFileApproveBy"))->text();
    s.ApproveDt = Edit(QStringLiteral("EFileApproveDt"))->text();
    s.ApproveNo = Edit(QStringLiteral("EFileApproveNo"))->text();
    if (!r.HasPrevious) return;

    const TPreviousValues& p = r.Previous;
    TValuationResults& b = Session.Results;
    // Every coefficient the file holds shows the earlier valuation's value.
    for (const TCoefficientInfo& c : Coefficients()) {
        if (c.Element.isEmpty()) continue;
        TCoefficientResult& box = b[c.Id];
        box.Prev = p.Value(c.Id);
        box.HasPrev = true;
    }
    Session.PsrPrev.Clear();
    for (const QStringList& cells : p.PsrRows)
        Session.PsrPrev.AppendRow(cells);
    Session.AgroPrev.Clear();
    for (const QStringList& cells : p.AgroRows)
        Session.AgroPrev.AppendRow(cells);
    NextGridPSRPrev->setVisible(true);
    NextGridAgroPrev->setVisible(true);
    Edit(QStringLiteral("EFileTerrIDPrev"))->setText(p.TerritorialZoneId);
    Edit(QStringLiteral("EFileTerrCodePrev"))->setText(p.TerritorialZoneCode);
    Edit(QStringLiteral("EFileTerrIDPrev"))->setVisible(true);
    Edit(QStringLiteral("EFileTerrCodePrev"))->setVisible(true);
    ShowSessionBoxes();
}

// ---- Apply ------------------------------------------------------------------------------------------

bool TFormNGOMain::ApplyGeneralData() {
    CommitGeneralDataEdit();
    const TApplyButton button = ApplyButtonOfMode(Session.Mode);
    if (button == TApplyButton::Apply && !flow_.ApplyEnabled()) return false;
    Session.KmcAlways = CheckBoxKmcAlways->isChecked();
    // The registered area is valued; a boundary that encloses another area is shown beside it first.
    if (button == TApplyButton::Apply)
        if (const QString mismatch = AreaMismatchWarning(ReadGeneralDataInput().Area, Session.BoundaryArea);
            !mismatch.isEmpty())
            ShowWarning(mismatch + QStringLiteral("\rОцінюється площа з файлу (зареєстрована)."));
    if (!Session.Apply(ReadGeneralDataInput(), button)) return false;
    // Apply remembered the address: the drop-downs offer it from now on, not only after a restart.
    FillAddressHistoryLists();
    flow_.Applied(button);
    ApplyFlowToPages();
    ShowSessionBoxes();
    for (TCoefPage* coef : coefPages_)
        coef->ShowChoice();
    Edit(QStringLiteral("EFileTerrID"))->setText(Session.Summary.FileTerrID);
    ShowPage(TNgoPage::Nrd);
    return true;
}

void TFormNGOMain::LookupCouncilPopulation() {
    const TPopulationEntry found =
        Session.LookupPopulation(RowValue(GeneralDataRowName(&TGeneralDataInput::Council)));
    if (found.Population != QLatin1String("-") && found.Population != QLatin1String(" "))
        SetRowValue(GeneralDataRowName(&TGeneralDataInput::Population), found.Population);
    if (found.Centre != QLatin1String("-") && found.Centre != QLatin1String(" "))
        SetRowValue(GeneralDataRowName(&TGeneralDataInput::Centre), found.Centre);
}

// ---- Map page ---------------------------------------------------------------------------------------

const QString TFormNGOMain::kPlotLayer = QStringLiteral("ДІЛЯНКА");

bool TFormNGOMain::PrepareMapPage() {
    MapNgo.AutoRedraw = false;
    MapNgo.RemoveAllLayers();
    MapNgo.NumericCoordSys = CoordSysForFile(Session.SourceFileName, 2);
    MapNgo.DisplayCoordSys = MapNgo.NumericCoordSys;
    TMapLayerInfo info;
    info.Name = kPlotLayer;
    info.CoordSys = MapNgo.NumericCoordSys;
    info.Fields = {TMapField{QStringLiteral("uid"), TFieldType::String, 32}};
    MapNgo.AddLayer(info);
    LabelMapStatus->clear();
    GridCords->setRowCount(0);
    GridFields->setRowCount(0);
    MapNgo.AutoRedraw = true;
    return MapNgo.FindLayer(kPlotLayer) != nullptr;
}

bool TFormNGOMain::BuildPlotOnMap(TSourceKind kind) {
    const pugi::xml_node root = XMLDocument_XML.DocumentElement();
    const pugi::xml_node plot = PlotNode(root, kind);
    try {
        if (!PrepareMapPage()) return false;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Підготовка карти: Неможливо створити тимчасове середовище.") +
                  QString::fromUtf8(e.what()));
        return false;
    }
    TMapLayer* layer = MapNgo.FindLayer(kPlotLayer);
    const TPlotContourTexts texts = WizardPlotContourTexts();
    const pugi::xml_node externals = kind == TSourceKind::LandManagement
                                         ? plot.child("ParcelMetricInfo").child("Externals")
                                         : plot.child("Externals");
    const TPlotContourResult built = BuildPlotContour(*layer, MapNgo, root, externals, texts);
    if (!built.Failure.isEmpty()) {
        ShowError(built.Failure);
        return false;
    }
    if (!built.Built) {
        ShowError(kMsgPlotNotBuilt);
        return false;
    }
    // The auto-load tables come once the plot is there: tables in an earth system are turned onto the
    // plane of the plot's zone.
    OpenAutoLoadLayers();
    RefreshMapLayers();
    ZoomToPlot();
    mapZoomPending_ = true;
    return true;
}
