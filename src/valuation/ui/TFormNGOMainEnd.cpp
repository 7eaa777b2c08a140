// The page "Завершення" of the valuation wizard: the summary of the values to be written, the organisation,
// the approval block and the output buttons "Створити XML" and "Оновити XML (адреса+коеф.)".
#include "common/ui/CommandRegistry.h"
#include "valuation/ui/TFormNGOMain.h"

#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "valuation/Calculation.h"
#include "valuation/Coefficients.h"
#include "valuation/HandOver.h"
#include "valuation/ui/CoefficientViews.h"
#include "valuation/ui/NgoCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Tooltip for the hidden companion edits (object name plus "Prev") that sit in grid column 3
// beside the zone code and zone ID edits.
const QString kHintFromFile = QStringLiteral("З файлу");

// A summary edit of the end page: object name, caption, element label and hint.
struct TSummaryEdit {
    // Object name of the line edit; ShowSummaryEdits finds the edit through it, and BuildEndPage
    // also compares it to pick widths and add companions.
    QString Name;
    QString Caption;
    // Element path shown in brackets, in the smaller font, beside or under the edit.
    QString Element;
    QString Hint;
    // Passed negated as AddEdit's third argument. Only "EFileTerrCode" and "EFileTerrID" are true
    // here, and catalogue coefficients always get false.
    bool Editable;
};

// Marks a summary edit with how much the outputs need it (property "SummaryNeed", a TSummaryNeed).
void MarkSummaryNeed(QLineEdit* edit) {
    // Starts as Optional, so an edit that no catalogue field claims stays optional. If several
    // fields share the edit's name, the last one in SummaryFields wins.
    TSummaryNeed need = TSummaryNeed::Optional;
    for (const TSummaryField& f : SummaryFields())
        if (SummaryEditName(f) == edit->objectName()) need = f.Need;
    // Stored as a plain int, so readers must cast it back to TSummaryNeed.
    edit->setProperty("SummaryNeed", static_cast<int>(need));
}

// One group box of the end page. Its Caption also decides the box's object name in BuildEndPage,
// so captions here and there must match.
struct TSummaryPanel {
    QString Caption;
    QList<TSummaryEdit> Edits;
};

QList<TSummaryPanel> SummaryPanels() {
    // The order is fixed: the loop below indexes "Коеф-ти" as 1 and "Оціночний район" as 2. The
    // district panel starts empty and gets edits only from the coefficient catalogue.
    QList<TSummaryPanel> panels{
        {QStringLiteral("Адреса ділянки"),
         {{QStringLiteral("EFileObl"), QStringLiteral("Область"),
           QStringLiteral("DescriptionOfTerritory/Region/Name"), QStringLiteral("Область"), false},
          {QStringLiteral("EFileRaion"), QStringLiteral("Район"),
           QStringLiteral("DescriptionOfTerritory/District"), QStringLiteral("Район"), false},
          {QStringLiteral("EFileRada"), QStringLiteral("Рада, ОТГ"),
           QStringLiteral("DescriptionOfTerritory/Rada"), QStringLiteral("Рада, ОТГ"), false},
          {QStringLiteral("EFileTerrCode"), QStringLiteral("Код зони"), QStringLiteral("TerritorialZoneCode"),
           QStringLiteral("Код зони"), true},
          {QStringLiteral("EFileTerrID"), QStringLiteral("ID зони"), QStringLiteral("TerritorialZoneID"),
           QStringLiteral("ID зони"), true},
          {QStringLiteral("EFileKoatuu"), QStringLiteral("Коатуу"),
           QStringLiteral("DescriptionOfTerritory/Region/KOATUU"), QStringLiteral("Коатуу"), false}}},
        {QStringLiteral("Коеф-ти"),
         {{QStringLiteral("EFileYear"), QStringLiteral("Рік оц."), QStringLiteral("ValuationYear"),
           QStringLiteral("Рік оц."), false},
          {QStringLiteral("EFilePopul"), QStringLiteral("Кіл.нас."), QStringLiteral("Population"),
           QStringLiteral("Кіл.нас."), false}}},
        {QStringLiteral("Оціночний район"), {}},
        {QStringLiteral("ПСГ район"),
         {{QStringLiteral("EFilePsgNo"), QStringLiteral("№"), QStringLiteral("AgrDistrictNumber"),
           QStringLiteral("№ ПСГ района"), false},
          {QStringLiteral("EFilePsgName"), QStringLiteral("Назва"), QStringLiteral("AgrDistrictName"),
           QStringLiteral("Назва ПСГ района"), false}}},
        {QStringLiteral("Агро група"),
         {{QStringLiteral("EFileAgroCod"), QStringLiteral("Код"), QStringLiteral("CodeAgroGroup"),
           QStringLiteral("Код агрогрупи"), false}}},
    };
    // The coefficients of the valuation block ("Коеф-ти") and those of its valuation district, from the
    // catalogue.
    constexpr int kCoefficientPanel = 1, kDistrictPanel = 2;
    // Only coefficients whose Summarised() is true get an edit. They are appended after the static
    // edits, in catalogue order, and are never editable.
    for (const TCoefficientInfo& c : Coefficients()) {
        if (!c.Summarised()) continue;
        panels[c.InDistrict ? kDistrictPanel : kCoefficientPanel].Edits
            << TSummaryEdit{CoefficientView(c.Id).SummaryEdit, CoefficientView(c.Id).SummaryCaption,
                            c.Element, c.SummaryHint, false};
    }
    return panels;
}

} // namespace

// Builds the summary panels into a hash keyed by object name, then places them into three columns
// by the name lists below, and registers the buttons in buttons_ so Button() can find them.
// Everything is created here, so the method must run only once per window.
void TFormNGOMain::BuildEndPage(QWidget* page) {
    // Three columns: where the plot is and who made the work; the coefficients; the districts and the
    // additional blocks. Each panel keeps its natural height.
    auto* lay = new QVBoxLayout(page);
    auto* columnsRow = new QHBoxLayout();
    lay->addLayout(columnsRow, 1);
    QList<QVBoxLayout*> columns;
    // The first column takes five of every eleven parts of the spare width. With 1100 px spare,
    // that is about 500/300/300.
    for (int stretch : {5, 3, 3}) {
        auto* column = new QVBoxLayout();
        columns << column;
        columnsRow->addLayout(column, stretch);
    }
    // Boxes are found later only by object name, so each box must get setObjectName before place()
    // stores it.
    QHash<QString, QGroupBox*> panels;
    auto place = [&panels](QGroupBox* box) { panels.insert(box->objectName(), box); };
    // The element names beside the edits are a reference, in a smaller type.
    QFont elementFont = page->font();
    // For example, a 10 pt page font gives 8.5 pt element labels.
    elementFont.setPointSizeF(elementFont.pointSizeF() * 0.85);

    auto* metric = new QGroupBox(QStringLiteral("Метрична інформація"), page);
    metric->setObjectName(QStringLiteral("PanelMetric"));
    {
        auto* f = new QFormLayout(metric);
        auto* rb = new QRadioButton(QStringLiteral("З файлу"), metric);
        rb->setObjectName(QStringLiteral("RBMetricFromXML"));
        // It is the only radio button in its group, so a click cannot uncheck it. It stays
        // checked.
        rb->setChecked(true);
        f->addRow(rb);
        // The area edit takes part in the summary catalogue like the panel edits; the cadastral
        // number below is not marked.
        QLineEdit* sq = AddEdit(metric, QStringLiteral("EFileSq"), true);
        MarkSummaryNeed(sq);
        sq->setToolTip(QStringLiteral("Площа оціненої ділянки"));
        auto* sqRow = new QHBoxLayout();
        sqRow->addWidget(sq);
        sqRow->addWidget(new QLabel(QStringLiteral("га"), metric));
        f->addRow(QStringLiteral("Площа оціненої ділянки"), sqRow);
        // The cadastral number is read back into Summary.FileCadnum and rewritten by
        // ShowSummaryEdits after the catalogue loop.
        QLineEdit* cad = AddEdit(metric, QStringLiteral("EFileCadnum"), false);
        cad->setToolTip(QStringLiteral("Кадномер"));
        f->addRow(QStringLiteral("Кадномер"), cad);
    }
    place(metric);

    auto* organ = new QGroupBox(QStringLiteral("Організація-виконавець"), page);
    organ->setObjectName(QStringLiteral("PanelOrgan"));
    {
        auto* f = new QVBoxLayout(organ);
        auto* fromXml = new QRadioButton(QStringLiteral("З файлу"), organ);
        fromXml->setObjectName(QStringLiteral("RBOrganFromXML"));
        fromXml->setChecked(true);
        // Both radio buttons share the parent organ, so they are auto-exclusive. Only
        // RBOrganFromDB is read later; "З файлу" is its complement.
        auto* fromDb = new QRadioButton(QStringLiteral("З бази"), organ);
        fromDb->setObjectName(QStringLiteral("RBOrganFromDB"));
        f->addWidget(fromXml);
        f->addWidget(fromDb);
        auto* listRow = new QHBoxLayout();
        // The organisation list. ReadSummaryEdits and EditOrganisations read it through
        // currentIndex.
        EDefLicenziat = new QComboBox(organ);
        EDefLicenziat->setObjectName(QStringLiteral("EDefLicenziat"));
        listRow->addWidget(EDefLicenziat, 1);
        auto* dots = new QPushButton(QStringLiteral("..."), organ);
        dots->setObjectName(QStringLiteral("BLicenziatEdit"));
        dots->setMaximumWidth(30);
        dots->setToolTip(QStringLiteral("Довідник ліцензіатів"));
        // Registered by name so that Button() lookups elsewhere find it.
        buttons_.insert(dots->objectName(), dots);
        connect(dots, &QPushButton::clicked, this, &TFormNGOMain::EditOrganisations);
        listRow->addWidget(dots);
        f->addLayout(listRow);
    }
    place(organ);

    for (const TSummaryPanel& panel : SummaryPanels()) {
        auto* box = new QGroupBox(panel.Caption, page);
        auto* f = new QGridLayout(box);
        // The long element paths of the address stand under their edits, the short ones beside them.
        const bool address = panel.Caption == QStringLiteral("Адреса ділянки");
        int r = 0;
        for (const TSummaryEdit& s : panel.Edits) {
            QLineEdit* e = AddEdit(box, s.Name, !s.Editable);
            MarkSummaryNeed(e);
            e->setToolTip(s.Hint);
            // Widths: 160 for every address edit, 130 for the PSG district name, 64 for all the
            // rest.
            e->setMinimumWidth(address ? 160 : s.Name == QLatin1String("EFilePsgName") ? 130 : 64);
            f->addWidget(new QLabel(s.Caption, box), r, 0);
            f->addWidget(e, r, 1);
            auto* element = new QLabel(QStringLiteral("(") + s.Element + QStringLiteral(")"), box);
            element->setFont(elementFont);
            // Only the zone code and zone ID get a hidden companion edit in column 3 of the same
            // row.
            if (s.Name == QLatin1String("EFileTerrCode") || s.Name == QLatin1String("EFileTerrID")) {
                QLineEdit* prev = AddEdit(box, s.Name + QStringLiteral("Prev"), true);
                prev->setToolTip(kHintFromFile);
                prev->setVisible(false);
                prev->setMaximumWidth(110);
                f->addWidget(prev, r, 3);
            }
            if (address) {
                // Address rows take two grid rows each. Example: the first edit is on row 0 and
                // its element on row 1; with the ++r below, the next edit lands on row 2. Six
                // edits fill rows 0–11.
                f->addWidget(element, ++r, 1, 1, 3);
            } else {
                // Short element paths share the edit's row, in column 2.
                f->addWidget(element, r, 2);
            }
            ++r;
        }
        if (address) {
            f->setVerticalSpacing(2);
            box->setObjectName(QStringLiteral("PanelAddress"));
            auto* autoId = new QPushButton(QStringLiteral("Визначити КАТОТТГ по адресі"), box);
            autoId->setObjectName(QStringLiteral("BKatottgAuto"));
            auto* pick = new QPushButton(QStringLiteral("Знайти КАТОТТГ вручну"), box);
            pick->setObjectName(QStringLiteral("BKatottgSelect"));
            buttons_.insert(autoId->objectName(), autoId);
            buttons_.insert(pick->objectName(), pick);
            // After six address edits r is 12, so "Визначити" goes on row 12 and "Знайти" on row
            // 13. Both are only registered here, not connected.
            f->addWidget(autoId, r++, 0, 1, 2);
            f->addWidget(pick, r, 0, 1, 2);
        } else if (panel.Caption == QStringLiteral("Коеф-ти")) {
            box->setObjectName(QStringLiteral("PanelCoef"));
        } else if (panel.Caption == QStringLiteral("Оціночний район")) {
            box->setObjectName(QStringLiteral("PanelOcRa"));
        } else if (panel.Caption == QStringLiteral("ПСГ район")) {
            box->setObjectName(QStringLiteral("PanelPsg"));
        } else {
            box->setObjectName(QStringLiteral("PanelAgro"));
        }
        // Column 1 holds the edits and takes the panel's spare width.
        f->setColumnStretch(1, 1);
        place(box);
    }

    auto* extra = new QGroupBox(QStringLiteral("Додаткові"), page);
    extra->setObjectName(QStringLiteral("PanelAdditional"));
    {
        auto* f = new QGridLayout(extra);
        auto* approve = new QCheckBox(QStringLiteral("Додати блок Затвердження док-ції"), extra);
        approve->setObjectName(QStringLiteral("CBBlockCreateApprove"));
        approve->setChecked(true);
        f->addWidget(approve, 0, 0, 1, 2);
        const QList<QPair<QString, QString>> approval = {
            {QStringLiteral("EFileApproveBy"), QStringLiteral("Ким")},
            {QStringLiteral("EFileApproveDt"), QStringLiteral("Дата")},
            {QStringLiteral("EFileApproveNo"), QStringLiteral("№")}};
        // Row 0 holds the approval check box. The approval edits take rows 1–3, the zone check box
        // row 4, and the hidden source boxes row 5.
        int r = 1;
        for (const auto& [name, caption] : approval) {
            f->addWidget(new QLabel(caption, extra), r, 0);
            QLineEdit* e = AddEdit(extra, name, false);
            e->setToolTip(caption);
            f->addWidget(e, r++, 1);
        }
        auto* zone = new QCheckBox(QStringLiteral("Створити контур територіальної зони"), extra);
        zone->setObjectName(QStringLiteral("CBBlockCreateTerrZona"));
        zone->setChecked(true);
        f->addWidget(zone, r++, 0, 1, 2);
        // Which kind of file was imported; read by the writer.
        CBSrcZemXML = new QCheckBox(QStringLiteral("CBSrcZemXML"), extra);
        CBSrcZemXML->setObjectName(QStringLiteral("CBSrcZemXML"));
        CBSrcZemXML->setVisible(false);
        // These are plain check boxes, so nothing in this method keeps them exclusive. They start
        // as if a land-management file were the source.
        CBSrcZemXML->setChecked(true);
        CBSrcNGOXML = new QCheckBox(QStringLiteral("CBSrcNGOXML"), extra);
        CBSrcNGOXML->setObjectName(QStringLiteral("CBSrcNGOXML"));
        CBSrcNGOXML->setVisible(false);
        f->addWidget(CBSrcZemXML, r, 0);
        f->addWidget(CBSrcNGOXML, r, 1);
    }
    place(extra);

    // What the file will say the plot is worth: the Кмц the category takes (not only Кмц1) and the amount.
    auto* result = new QGroupBox(QStringLiteral("Оцінка"), page);
    result->setObjectName(QStringLiteral("PanelResult"));
    {
        auto* f = new QFormLayout(result);
        // ShowSummary fills this edit with the Kmc value followed directly by its note.
        f->addRow(QStringLiteral("Кмц застосований"), AddEdit(result, QStringLiteral("ESumKmc"), true));
        f->addRow(QStringLiteral("Цн, грн"), AddEdit(result, QStringLiteral("ESumAmount"), true));
    }
    place(result);

    auto* out = new QHBoxLayout();
    // The lambda captures the row layout, so every button lands in the same bottom row, in call
    // order.
    auto outButton = [this, page, out](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        buttons_.insert(b->objectName(), b);
        out->addWidget(b);
        return b;
    };
    outButton("BCreateFile", QStringLiteral("Створити XML"));
    // "Оновити XML" starts hidden; nothing in this method shows it.
    outButton("BUpdateFile", QStringLiteral("Оновити XML (адреса+коеф.)"))->setVisible(false);
    outButton("BCreateDoc", QStringLiteral("Зберегти діл. і підготувати ТД"));
    out->addStretch(1);
    // Each inner list is one column, matching the 5/3/3 stretches by index. Every name must equal
    // an object name set above, or panels.value finds no box.
    const QList<QStringList> order = {{"PanelMetric", "PanelOrgan", "PanelAddress"},
                                      {"PanelCoef", "PanelAgro", "PanelResult"},
                                      {"PanelOcRa", "PanelPsg", "PanelAdditional"}};
    for (int c = 0; c < order.size(); ++c) {
        for (const QString& name : order[c])
            columns[c]->addWidget(panels.value(name));
        // The stretch after the panels keeps them at their natural height at the top of the
        // column.
        columns[c]->addStretch(1);
    }
    lay->addLayout(out);
    // Looked up by the same names used when registering in buttons_; the connects must come after
    // outButton has run.
    connect(Button(QStringLiteral("BCreateFile")), &QPushButton::clicked, this,
            &TFormNGOMain::CreateFileCommand);
    connect(Button(QStringLiteral("BUpdateFile")), &QPushButton::clicked, this,
            &TFormNGOMain::UpdateFileCommand);
    connect(Button(QStringLiteral("BCreateDoc")), &QPushButton::clicked, this,
            &TFormNGOMain::CreateDocCommand);

    // The summary is rebuilt every time the page is shown.
    connect(NxPageControl1, &QTabWidget::currentChanged, this, [this, page](int index) {
        // This fires on every tab switch but acts only for this page, and only when the flow shows
        // "Завершення". ShowSummary itself also does nothing before initialisation.
        if (NxPageControl1->widget(index) == page && flow_.PageVisible(TNgoPage::End)) ShowSummary();
    });
}

// Copies the edits the user can change into Session.Summary. Zone code and zone ID are trimmed;
// the cadastral number and approval texts are kept as typed.
void TFormNGOMain::ReadSummaryEdits() {
    TSummary& s = Session.Summary;
    s.FileCadnum = Edit(QStringLiteral("EFileCadnum"))->text();
    s.FileTerrCode = Edit(QStringLiteral("EFileTerrCode"))->text().trimmed();
    s.FileTerrID = Edit(QStringLiteral("EFileTerrID"))->text().trimmed();
    s.ApproveBy = Edit(QStringLiteral("EFileApproveBy"))->text();
    s.ApproveDt = Edit(QStringLiteral("EFileApproveDt"))->text();
    s.ApproveNo = Edit(QStringLiteral("EFileApproveNo"))->text();
    s.BlockCreateApprove = Child<QCheckBox>(QStringLiteral("CBBlockCreateApprove"))->isChecked();
    s.BlockCreateTerrZona = Child<QCheckBox>(QStringLiteral("CBBlockCreateTerrZona"))->isChecked();
    s.OrganFromDB = Child<QRadioButton>(QStringLiteral("RBOrganFromDB"))->isChecked();
    // An index of -1 gives an empty organisation, even if an editable combo shows typed text.
    s.Organisation = EDefLicenziat->currentIndex() >= 0 ? EDefLicenziat->currentText() : QString();
}

void TFormNGOMain::ShowSummaryEdits() {
    const TSummary& s = Session.Summary;
    // Every catalogue field is rewritten from the session, so values typed into those edits
    // survive only if ReadSummaryEdits ran first.
    for (const TSummaryField& f : SummaryFields())
        Edit(SummaryEditName(f))->setText(SummaryText(s, f));
    Edit(QStringLiteral("EFileCadnum"))->setText(s.FileCadnum);
}

void TFormNGOMain::ShowSummary() {
    // Before initialisation the edits are left untouched and no amount is computed.
    if (!Session.Initialized) return;
    // The order read → fill → show lets hand edits reach the session before FillSummary, instead
    // of being overwritten by stale session values.
    ReadSummaryEdits();
    Session.FillSummary();
    ShowSummaryEdits();
    // The factors are computed from the session data, the result boxes and the Psr table, not from
    // the edits on this page.
    const TCalcFactors f = CurrentFactors(Session.Data, Session.Results, Session.Tables.Psr);
    Edit(QStringLiteral("ESumKmc"))->setText(FormatGeneral(f.Kmc) + f.KmcNote);
    // No amount from faulty reference data or one that is no valuation; "Створити XML" says why.
    Edit(QStringLiteral("ESumAmount"))
        ->setText(Session.ValuationFault().isEmpty() ? FormatAmount(Session.Amount()) : QString());
}

namespace {

// Returns the hint of the catalogue field bound to FileAgroCod. With no such field it returns
// empty, and the warning then ends at "Поле: ".
QString AgroCodeHint() {
    for (const TSummaryField& f : SummaryFields())
        if (f.Member == &TSummary::FileAgroCod) return f.Hint;
    return {};
}

} // namespace

bool TFormNGOMain::CreateFileCommand() {
    if (!FlowAllows(TNgoPage::End)) return false;
    // Refreshes the summary first, so the checks below see the current edits rather than the
    // values from the last page visit.
    ShowSummary();
    TSummaryItem focus;
    if (!CheckCreateXml(Session.Summary, &focus)) {
        // The organisation has no line edit, so focus goes to the combo. A failed field with no
        // edit name gets no focus.
        if (focus.Member == &TSummary::Organisation)
            EDefLicenziat->setFocus();
        else if (const QString edit = SummaryEditName(focus); !edit.isEmpty())
            Edit(edit)->setFocus();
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
    // Closes the dialog with kResultYes.
    done(kResultYes);
    return true;
}

bool TFormNGOMain::UpdateFileCommand() {
    if (!FlowAllows(TNgoPage::End)) return false;
    ShowSummary();
    TSummaryItem focus;
    // Uses the update check rather than CheckCreateXml, and has no special case for the
    // organisation combo.
    if (!CheckUpdateXml(Session.Summary, &focus)) {
        if (const QString edit = SummaryEditName(focus); !edit.isEmpty()) Edit(edit)->setFocus();
        return false;
    }
    // Coefficients whose amount is no valuation are not written into the open file either.
    if (const QString fault = AmountFault(CurrentFactors(Session.Data, Session.Results, Session.Tables.Psr));
        !fault.isEmpty()) {
        ShowWarning(kValuationStopped + fault);
        return false;
    }
    const auto& update = UpdateFromWizardHandler();
    // With no registered updater, a warning is shown and false returned; nothing is written.
    if (!update) {
        ShowWarning(QStringLiteral("Оновлення відкритого файлу з майстра оцінки ще не доступне в цій версії "
                                   "програми. Файл не змінено."));
        return false;
    }
    bool done = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor when the block ends, even if update throws. The block
        // closes before ShowInfo, so the message shows the normal cursor.
        struct TRestoreCursor {
            ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
        } restore;
        done = update(*this);
    }
    if (done) ShowInfo(QStringLiteral("Завершено оновлення коефіцієнтів."));
    return done;
}

// Lets the editor pick an organisation, then refills the list and reselects. Example: "A" was
// selected and the editor returns empty; then "A" is searched again and reselected if it is still
// in the list. If the text is not found, the selection stays as FillOrganisationList left it.
void TFormNGOMain::EditOrganisations() {
    const TReferenceTableEditor& editor = ReferenceTableEditor();
    QString chosen;
    if (editor) {
        const QString current = EDefLicenziat->currentIndex() >= 0 ? EDefLicenziat->currentText() : QString();
        chosen = editor(QStringLiteral("ліцензіати"), QStringLiteral("id"), QStringLiteral("назва"), current);
    } else {
        ShowWarning(QStringLiteral("Довідник ліцензіатів ще не доступний у цій версії програми. Список "
                                   "організацій оновлено з бази."));
    }
    // Read after the editor ran but before the refill, which may reset the selection.
    const QString kept = EDefLicenziat->currentIndex() >= 0 ? EDefLicenziat->currentText() : QString();
    FillOrganisationList();
    const QString wanted = chosen.isEmpty() ? kept : chosen;
    const int index = EDefLicenziat->findText(wanted);
    if (!wanted.isEmpty() && index >= 0) EDefLicenziat->setCurrentIndex(index);
}

TValuationHandOver TFormNGOMain::HandOver() const {
    // Hands over the session together with whether the imported source was itself a valuation
    // file.
    return HandOverOf(Session, SourceIsValuationFile());
}

bool TFormNGOMain::CreateDocCommand() {
    // Unlike "Створити XML", this also requires an initialised session.
    if (!Session.Initialized || !FlowAllows(TNgoPage::End)) return false;
    ShowSummary();
    // The record is built from the refreshed summary. A non-empty return is the message to show.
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
    // When set, this decides the plot's file name. An empty answer aborts silently, with
    // PlotFileName already overwritten to empty.
    if (PlotFileSource) {
        Session.PlotFileName = PlotFileSource();
        if (Session.PlotFileName.isEmpty()) return false;
    }
    // The store call receives the whole dialog. On failure the wizard stays open and says nothing
    // here.
    if (!port.Store(*this)) return false;
    // Cancel: whoever showed the wizard writes no exchange file.
    done(kResultCancel);
    if (port.Show) port.Show();
    return true;
}
