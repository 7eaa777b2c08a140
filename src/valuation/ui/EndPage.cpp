// The page "Завершення" of the valuation wizard: the summary of the values to be written, the organisation,
// the approval block and the output buttons "Створити XML" and "Оновити XML (адреса+коеф.)".
#include "valuation/ui/WizardPages.h"

#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "data/SqlHelpers.h"
#include "data/StoredDefaults.h"
#include "data/TFormMain.h"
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

// Hint of the read-only copies of the zone code and zone ID that ShowPreviousZone reveals beside
// their edits.
const QString kHintFromFile = QStringLiteral("З файлу");

// A summary edit of the end page: what it shows, caption, element label and hint.
struct TSummaryEdit {
    // Which summary value the edit shows: a TSummary member, or, for a catalogue coefficient, no
    // member and the coefficient's id; SummaryEdit finds an edit again by comparing this item.
    TSummaryItem Item;
    QString Caption;
    // The exchange-file element path, shown in brackets beside or under the edit as a reference.
    QString Element;
    QString Hint;
    // Inverted into AddSummaryEdit's readOnly, so false makes a read-only edit; in SummaryPanels
    // only the zone code and zone ID rows are true, and every coefficient row is false.
    bool Editable;
};

// Marks a summary edit with how much the outputs need it (property "SummaryNeed", a TSummaryNeed).
void MarkSummaryNeed(QLineEdit* edit, const TSummaryItem& item) {
    // An item that SummaryFields does not list stays Optional; the loop does not stop at a match,
    // so if several fields had the same item the last one's Need would be kept.
    TSummaryNeed need = TSummaryNeed::Optional;
    for (const TSummaryField& f : SummaryFields())
        if (f.Item() == item) need = f.Need;
    // Stored as a plain int, so whatever reads "SummaryNeed" has to cast it back to TSummaryNeed.
    edit->setProperty("SummaryNeed", static_cast<int>(need));
}

// One group box of the end page; the constructor also recognises each panel by its Caption when
// naming the box, so a caption changed here must be changed there too.
struct TSummaryPanel {
    QString Caption;
    QList<TSummaryEdit> Edits;
};

// Built afresh on each call, in a fixed order: the address, "Коеф-ти", "Оціночний район" (empty
// until the coefficients are added), "ПСГ район" and "Агро група". The indices below depend on
// that order, so moving a panel in the list would send the coefficient edits to the wrong box.
QList<TSummaryPanel> SummaryPanels() {
    QList<TSummaryPanel> panels{
        {QStringLiteral("Адреса ділянки"),
         {{{&TSummary::FileObl},
           QStringLiteral("Область"),
           QStringLiteral("DescriptionOfTerritory/Region/Name"),
           QStringLiteral("Область"),
           false},
          {{&TSummary::FileRaion},
           QStringLiteral("Район"),
           QStringLiteral("DescriptionOfTerritory/District"),
           QStringLiteral("Район"),
           false},
          {{&TSummary::FileRada},
           QStringLiteral("Рада, ОТГ"),
           QStringLiteral("DescriptionOfTerritory/Rada"),
           QStringLiteral("Рада, ОТГ"),
           false},
          {{&TSummary::FileTerrCode},
           QStringLiteral("Код зони"),
           QStringLiteral("TerritorialZoneCode"),
           QStringLiteral("Код зони"),
           true},
          {{&TSummary::FileTerrID},
           QStringLiteral("ID зони"),
           QStringLiteral("TerritorialZoneID"),
           QStringLiteral("ID зони"),
           true},
          {{&TSummary::FileKoatuu},
           QStringLiteral("Коатуу"),
           QStringLiteral("DescriptionOfTerritory/Region/KOATUU"),
           QStringLiteral("Коатуу"),
           false}}},
        {QStringLiteral("Коеф-ти"),
         {{{&TSummary::FileYear},
           QStringLiteral("Рік оц."),
           QStringLiteral("ValuationYear"),
           QStringLiteral("Рік оц."),
           false},
          {{&TSummary::FilePopul},
           QStringLiteral("Кіл.нас."),
           QStringLiteral("Population"),
           QStringLiteral("Кіл.нас."),
           false}}},
        {QStringLiteral("Оціночний район"), {}},
        {QStringLiteral("ПСГ район"),
         {{{&TSummary::FilePsgNo},
           QStringLiteral("№"),
           QStringLiteral("AgrDistrictNumber"),
           QStringLiteral("№ ПСГ района"),
           false},
          {{&TSummary::FilePsgName},
           QStringLiteral("Назва"),
           QStringLiteral("AgrDistrictName"),
           QStringLiteral("Назва ПСГ района"),
           false}}},
        {QStringLiteral("Агро група"),
         {{{&TSummary::FileAgroCod},
           QStringLiteral("Код"),
           QStringLiteral("CodeAgroGroup"),
           QStringLiteral("Код агрогрупи"),
           false}}},
    };
    // The coefficients of the valuation block ("Коеф-ти") and those of its valuation district, from the
    // catalogue.
    constexpr int kCoefficientPanel = 1, kDistrictPanel = 2;
    // Only coefficients for which Summarised() holds get an edit; in catalogue order they follow
    // "Рік оц." and "Кіл.нас." in "Коеф-ти" or fill "Оціночний район", and all of them are
    // read-only.
    for (const TCoefficientInfo& c : Coefficients()) {
        if (!c.Summarised()) continue;
        panels[c.InDistrict ? kDistrictPanel : kCoefficientPanel].Edits << TSummaryEdit{
            {nullptr, c.Id}, CoefficientView(c.Id).SummaryCaption, c.Element, c.SummaryHint, false};
    }
    return panels;
}

} // namespace

// Builds every widget, keeps the ones the other methods use in members, and collects each group
// box by object name; only at the end does the order list put the boxes into the three columns, so
// a box's place is set there and not by the order in which it is built.
TEndPage::TEndPage(QWidget* page, TValuationSession& session) : QObject(page), session_(session) {
    // Three columns: where the plot is and who made the work; the coefficients; the districts and the
    // additional blocks. Each panel keeps its natural height.
    auto* lay = new QVBoxLayout(page);
    auto* columnsRow = new QHBoxLayout();
    lay->addLayout(columnsRow, 1);
    QList<QVBoxLayout*> columns;
    // Widths are shared 5:3:3, so the first column takes 5/11 of the spare width and each of the
    // others 3/11.
    for (int stretch : {5, 3, 3}) {
        auto* column = new QVBoxLayout();
        columns << column;
        columnsRow->addLayout(column, stretch);
    }
    QHash<QString, QGroupBox*> panels;
    // Keys the box by the object name it has when place runs, so setObjectName must come first or
    // the order list below cannot find it.
    auto place = [&panels](QGroupBox* box) { panels.insert(box->objectName(), box); };
    // The element names beside the edits are a reference, in a smaller type.
    QFont elementFont = page->font();
    // For example, a 10 pt page font gives 8.5 pt element labels.
    elementFont.setPointSizeF(elementFont.pointSizeF() * 0.85);

    auto* metric = PanelMetric = new QGroupBox(QStringLiteral("Метрична інформація"), page);
    metric->setObjectName(QStringLiteral("PanelMetric"));
    {
        auto* f = new QFormLayout(metric);
        // The only choice in this box; it starts checked and no method in this file reads it.
        auto* rb = new QRadioButton(QStringLiteral("З файлу"), metric);
        rb->setObjectName(QStringLiteral("RBMetricFromXML"));
        rb->setChecked(true);
        f->addRow(rb);
        // The area is read-only (true) and marked with its need like the panel edits; the
        // cadastral number below is editable, carries no need mark and is copied back by
        // ReadSummaryEdits.
        QLineEdit* sq = EFileSq = AddSummaryEdit(metric, {&TSummary::FileSq}, true);
        MarkSummaryNeed(sq, {&TSummary::FileSq});
        sq->setToolTip(QStringLiteral("Площа оціненої ділянки"));
        auto* sqRow = new QHBoxLayout();
        sqRow->addWidget(sq);
        sqRow->addWidget(new QLabel(QStringLiteral("га"), metric));
        f->addRow(QStringLiteral("Площа оціненої ділянки"), sqRow);
        QLineEdit* cad = EFileCadnum = AddSummaryEdit(metric, {&TSummary::FileCadnum}, false);
        cad->setToolTip(QStringLiteral("Кадномер"));
        f->addRow(QStringLiteral("Кадномер"), cad);
    }
    place(metric);

    auto* organ = PanelOrgan = new QGroupBox(QStringLiteral("Організація-виконавець"), page);
    organ->setObjectName(QStringLiteral("PanelOrgan"));
    {
        auto* f = new QVBoxLayout(organ);
        // Starts on "З файлу"; ReadSummaryEdits stores only whether "З бази" is checked, as
        // OrganFromDB.
        auto* fromXml = RBOrganFromXML = new QRadioButton(QStringLiteral("З файлу"), organ);
        fromXml->setObjectName(QStringLiteral("RBOrganFromXML"));
        fromXml->setChecked(true);
        auto* fromDb = RBOrganFromDB = new QRadioButton(QStringLiteral("З бази"), organ);
        fromDb->setObjectName(QStringLiteral("RBOrganFromDB"));
        f->addWidget(fromXml);
        f->addWidget(fromDb);
        auto* listRow = new QHBoxLayout();
        // Filled by FillOrganisationList; its current text becomes the summary's Organisation, and
        // no selection (index -1) gives an empty one.
        EDefLicenziat = new QComboBox(organ);
        EDefLicenziat->setObjectName(QStringLiteral("EDefLicenziat"));
        listRow->addWidget(EDefLicenziat, 1);
        auto* dots = BLicenziatEdit = new QPushButton(QStringLiteral("..."), organ);
        dots->setObjectName(QStringLiteral("BLicenziatEdit"));
        dots->setMaximumWidth(30);
        dots->setToolTip(QStringLiteral("Довідник ліцензіатів"));
        // The "..." button opens the reference editor and then refills the list; see
        // EditOrganisations.
        connect(dots, &QPushButton::clicked, this, &TEndPage::EditOrganisations);
        listRow->addWidget(dots);
        f->addLayout(listRow);
    }
    place(organ);

    // Each catalogue panel becomes a grid: caption in column 0, edit in column 1, the element path
    // in column 2 or on the next row, and for the zone rows a hidden previous value in column 3.
    for (const TSummaryPanel& panel : SummaryPanels()) {
        auto* box = new QGroupBox(panel.Caption, page);
        auto* f = new QGridLayout(box);
        // The long element paths of the address stand under their edits, the short ones beside them.
        const bool address = panel.Caption == QStringLiteral("Адреса ділянки");
        int r = 0;
        for (const TSummaryEdit& s : panel.Edits) {
            // Editable fields get a writable edit; all others are read-only.
            QLineEdit* e = AddSummaryEdit(box, s.Item, !s.Editable);
            MarkSummaryNeed(e, s.Item);
            e->setToolTip(s.Hint);
            // Address edits are at least 160 px wide, the PSG district name 130 px and every other
            // edit 64 px.
            e->setMinimumWidth(address ? 160 : s.Item.Member == &TSummary::FilePsgName ? 130 : 64);
            f->addWidget(new QLabel(s.Caption, box), r, 0);
            f->addWidget(e, r, 1);
            auto* element = new QLabel(QStringLiteral("(") + s.Element + QStringLiteral(")"), box);
            element->setFont(elementFont);
            // Only the zone code and zone ID rows get a read-only companion named after their edit
            // plus "Prev"; it stays hidden until ShowPreviousZone shows it with the values from
            // the file.
            if (s.Item.Member == &TSummary::FileTerrCode || s.Item.Member == &TSummary::FileTerrID) {
                auto* prev = new QLineEdit(box);
                prev->setObjectName(e->objectName() + QStringLiteral("Prev"));
                prev->setReadOnly(true);
                (s.Item.Member == &TSummary::FileTerrCode ? EFileTerrCodePrev : EFileTerrIDPrev) = prev;
                prev->setToolTip(kHintFromFile);
                prev->setVisible(false);
                prev->setMaximumWidth(110);
                f->addWidget(prev, r, 3);
            }
            // An address row takes two grid rows: the edit on r and its element label on r+1
            // across columns 1 to 3, after which the ++r below moves past both.
            if (address) {
                f->addWidget(element, ++r, 1, 1, 3);
            } else {
                f->addWidget(element, r, 2);
            }
            ++r;
        }
        // r is now the row after the last element label; for the six address rows (rows 0 to 11)
        // the two buttons go to rows 12 and 13, each across columns 0 and 1.
        if (address) {
            f->setVerticalSpacing(2);
            box->setObjectName(QStringLiteral("PanelAddress"));
            PanelAddress = box;
            auto* autoId = BKatottgAuto = new QPushButton(QStringLiteral("Визначити КАТОТТГ по адресі"), box);
            autoId->setObjectName(QStringLiteral("BKatottgAuto"));
            auto* pick = BKatottgSelect = new QPushButton(QStringLiteral("Знайти КАТОТТГ вручну"), box);
            pick->setObjectName(QStringLiteral("BKatottgSelect"));
            f->addWidget(autoId, r++, 0, 1, 2);
            f->addWidget(pick, r, 0, 1, 2);
        } else if (panel.Caption == QStringLiteral("Коеф-ти")) {
            box->setObjectName(QStringLiteral("PanelCoef"));
            PanelCoef = box;
        } else if (panel.Caption == QStringLiteral("Оціночний район")) {
            box->setObjectName(QStringLiteral("PanelOcRa"));
            PanelOcRa = box;
        } else if (panel.Caption == QStringLiteral("ПСГ район")) {
            box->setObjectName(QStringLiteral("PanelPsg"));
            PanelPsg = box;
        } else {
            box->setObjectName(QStringLiteral("PanelAgro"));
            PanelAgro = box;
        }
        // The edit column takes the spare width; the caption and element columns keep their
        // natural width.
        f->setColumnStretch(1, 1);
        place(box);
    }

    auto* extra = PanelAdditional = new QGroupBox(QStringLiteral("Додаткові"), page);
    extra->setObjectName(QStringLiteral("PanelAdditional"));
    {
        auto* f = new QGridLayout(extra);
        // Both block checkboxes start checked, and ReadSummaryEdits copies them to
        // BlockCreateApprove and BlockCreateTerrZona.
        auto* approve = CBBlockCreateApprove =
            new QCheckBox(QStringLiteral("Додати блок Затвердження док-ції"), extra);
        approve->setObjectName(QStringLiteral("CBBlockCreateApprove"));
        approve->setChecked(true);
        f->addWidget(approve, 0, 0, 1, 2);
        // Each entry names the summary member, the caption and the address of the member pointer
        // that receives the edit, so the loop fills EFileApproveBy, EFileApproveDt and
        // EFileApproveNo, which ReadSummaryEdits reads.
        const QList<std::tuple<TSummaryMember, QString, QLineEdit**>> approval = {
            {&TSummary::ApproveBy, QStringLiteral("Ким"), &EFileApproveBy},
            {&TSummary::ApproveDt, QStringLiteral("Дата"), &EFileApproveDt},
            {&TSummary::ApproveNo, QStringLiteral("№"), &EFileApproveNo}};
        int r = 1;
        for (const auto& [member, caption, edit] : approval) {
            f->addWidget(new QLabel(caption, extra), r, 0);
            // The approval edits are editable and carry no need mark.
            QLineEdit* e = *edit = AddSummaryEdit(extra, {member}, false);
            e->setToolTip(caption);
            f->addWidget(e, r++, 1);
        }
        auto* zone = CBBlockCreateTerrZona =
            new QCheckBox(QStringLiteral("Створити контур територіальної зони"), extra);
        zone->setObjectName(QStringLiteral("CBBlockCreateTerrZona"));
        zone->setChecked(true);
        f->addWidget(zone, r++, 0, 1, 2);
        // Which kind of file was imported; read by the writer.
        CBSrcZemXML = new QCheckBox(QStringLiteral("CBSrcZemXML"), extra);
        CBSrcZemXML->setObjectName(QStringLiteral("CBSrcZemXML"));
        CBSrcZemXML->setVisible(false);
        CBSrcZemXML->setChecked(true);
        CBSrcNGOXML = new QCheckBox(QStringLiteral("CBSrcNGOXML"), extra);
        CBSrcNGOXML->setObjectName(QStringLiteral("CBSrcNGOXML"));
        CBSrcNGOXML->setVisible(false);
        f->addWidget(CBSrcZemXML, r, 0);
        f->addWidget(CBSrcNGOXML, r, 1);
    }
    place(extra);

    // What the file will say the plot is worth: the Кмц the category takes (not only Кмц1) and the amount.
    auto* result = PanelResult = new QGroupBox(QStringLiteral("Оцінка"), page);
    result->setObjectName(QStringLiteral("PanelResult"));
    {
        auto* f = new QFormLayout(result);
        // The names are plain ASCII, hence QLatin1String, while the captions are UTF-8 literals
        // and go through fromUtf8; both edits are read-only and ShowSummary fills them.
        for (auto [edit, name, caption] : {std::tuple{&ESumKmc, "ESumKmc", "Кмц застосований"},
                                           std::tuple{&ESumAmount, "ESumAmount", "Цн, грн"}}) {
            *edit = new QLineEdit(result);
            (*edit)->setObjectName(QLatin1String(name));
            (*edit)->setReadOnly(true);
            f->addRow(QString::fromUtf8(caption), *edit);
        }
    }
    place(result);

    auto* out = new QHBoxLayout();
    // Each output button joins the bottom row in the order of these calls, before the stretch that
    // pushes them to the left.
    auto outButton = [page, out](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        out->addWidget(b);
        return b;
    };
    BCreateFile = outButton("BCreateFile", QStringLiteral("Створити XML"));
    BUpdateFile = outButton("BUpdateFile", QStringLiteral("Оновити XML (адреса+коеф.)"));
    // Hidden from the start; nothing in this file shows it.
    BUpdateFile->setVisible(false);
    BCreateDoc = outButton("BCreateDoc", QStringLiteral("Зберегти діл. і підготувати ТД"));
    out->addStretch(1);
    // Each name must be an object name set above, since panels.value gives a null widget for any
    // other; the three lists are the columns from left to right, each from top to bottom.
    const QList<QStringList> order = {{"PanelMetric", "PanelOrgan", "PanelAddress"},
                                      {"PanelCoef", "PanelAgro", "PanelResult"},
                                      {"PanelOcRa", "PanelPsg", "PanelAdditional"}};
    for (int c = 0; c < order.size(); ++c) {
        for (const QString& name : order[c])
            columns[c]->addWidget(panels.value(name));
        columns[c]->addStretch(1);
    }
    lay->addLayout(out);
}

// Every summary edit is made here, so that summaryEdits_ lists it for SummaryEdit and its object
// name comes from SummaryEditName; the zone code and zone ID edits are also kept in EFileTerrCode
// and EFileTerrID for ReadSummaryEdits.
QLineEdit* TEndPage::AddSummaryEdit(QWidget* parent, const TSummaryItem& item, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(SummaryEditName(item));
    e->setReadOnly(readOnly);
    summaryEdits_.append({item, e});
    if (item.Member == &TSummary::FileTerrCode) EFileTerrCode = e;
    if (item.Member == &TSummary::FileTerrID) EFileTerrID = e;
    return e;
}

// A linear search over the edits in creation order; the first match is returned, or nullptr when
// the item has no edit on this page, which callers must check.
QLineEdit* TEndPage::SummaryEdit(const TSummaryItem& item) const {
    for (const auto& [shown, edit] : summaryEdits_)
        if (shown == item) return edit;
    return nullptr;
}

// Copies what the user can change on this page back into the session's summary; the zone code and
// ID are trimmed, the other texts are kept as typed. It needs the constructor's widgets, which it
// dereferences without checks.
void TEndPage::ReadSummaryEdits() {
    TSummary& s = session_.Summary;
    s.FileCadnum = EFileCadnum->text();
    s.FileTerrCode = EFileTerrCode->text().trimmed();
    s.FileTerrID = EFileTerrID->text().trimmed();
    s.ApproveBy = EFileApproveBy->text();
    s.ApproveDt = EFileApproveDt->text();
    s.ApproveNo = EFileApproveNo->text();
    s.BlockCreateApprove = CBBlockCreateApprove->isChecked();
    s.BlockCreateTerrZona = CBBlockCreateTerrZona->isChecked();
    s.OrganFromDB = RBOrganFromDB->isChecked();
    // A combo with no current item (index -1, as FillOrganisationList leaves it when no default
    // matches) gives an empty organisation.
    s.Organisation = EDefLicenziat->currentIndex() >= 0 ? EDefLicenziat->currentText() : QString();
}

// Does nothing before the session is initialized. The edits are read first so that the typed
// values are in the summary before FillSummary and the loop rewrite every edit from it; otherwise
// the loop would write the summary's earlier values over what the user typed.
void TEndPage::ShowSummary() {
    if (!session_.Initialized) return;
    ReadSummaryEdits();
    session_.FillSummary();
    const TSummary& s = session_.Summary;
    for (const TSummaryField& f : SummaryFields())
        if (QLineEdit* e = SummaryEdit(f.Item())) e->setText(SummaryText(s, f));
    // The cadastral number is set again straight from the summary, whether or not SummaryFields
    // lists it.
    EFileCadnum->setText(s.FileCadnum);
    const TCalcFactors f = CurrentFactors(session_.Data, session_.Results, session_.Tables.Psr);
    // KmcNote is appended directly after the formatted Кмц.
    ESumKmc->setText(FormatGeneral(f.Kmc) + f.KmcNote);
    // No amount from faulty reference data or one that is no valuation; "Створити XML" says why.
    ESumAmount->setText(session_.ValuationFault().isEmpty() ? FormatAmount(session_.Amount()) : QString());
}

// Organisation has no line edit, so its focus goes to the combo; an item without an edit here is
// ignored.
void TEndPage::FocusItem(const TSummaryItem& item) {
    if (item.Member == &TSummary::Organisation)
        EDefLicenziat->setFocus();
    else if (QLineEdit* e = SummaryEdit(item))
        e->setFocus();
}

// Without a data module the list is left as it is. Otherwise the names are read from column
// "назва" in id order, the combo is refilled, and the stored default executor is selected if a row
// has exactly that name; a failed query leaves the combo empty.
void TEndPage::FillOrganisationList() {
    TFormMain* dm = DataModule();
    if (!dm) return;
    TDataQuery& q = dm->ADOQueryRefGets;
    QStringList names;
    // The loop starts only on a non-empty result and continues while Next reports another row.
    if (RunSql(q, QStringLiteral("SELECT * FROM ліцензіати ORDER BY id"), true, false))
        for (bool row = !q.Eof(); row; row = q.Next())
            names << q.FieldText(QStringLiteral("назва"));
    // Closed before the same query object is handed to ReadStoredDefault.
    q.Close();
    EDefLicenziat->clear();
    EDefLicenziat->addItems(names);
    EDefLicenziat->setCurrentIndex(-1);
    bool found = false;
    const QString executor = ReadStoredDefault(q, kDefaultExecutorCode, &found);
    // With duplicate names indexOf picks the first; no stored default, or a name not in the list,
    // leaves no selection.
    if (found && names.contains(executor)) EDefLicenziat->setCurrentIndex(names.indexOf(executor));
}

// Refills the list after the editor closes, in either case. The name to show is the one the editor
// returns, or failing that the one selected before the refill, which is read first because
// FillOrganisationList resets the selection; e.g. with "A" selected and nothing returned, "A" is
// selected again if it is still in the list.
void TEndPage::EditOrganisations() {
    const TReferenceTableEditor& editor = ReferenceTableEditor();
    QString chosen;
    // An editor that is not set tests false; then only a warning is shown and the list is
    // refreshed from the database.
    if (editor) {
        const QString current = EDefLicenziat->currentIndex() >= 0 ? EDefLicenziat->currentText() : QString();
        chosen = editor(QStringLiteral("ліцензіати"), QStringLiteral("id"), QStringLiteral("назва"), current);
    } else {
        ShowWarning(QStringLiteral("Довідник ліцензіатів ще не доступний у цій версії програми. Список "
                                   "організацій оновлено з бази."));
    }
    const QString kept = EDefLicenziat->currentIndex() >= 0 ? EDefLicenziat->currentText() : QString();
    FillOrganisationList();
    const QString wanted = chosen.isEmpty() ? kept : chosen;
    const int index = EDefLicenziat->findText(wanted);
    // If neither name is set, or the name is no longer in the list, the selection
    // FillOrganisationList made stays.
    if (!wanted.isEmpty() && index >= 0) EDefLicenziat->setCurrentIndex(index);
}

// Exactly one box ends up checked for the two kinds named here; any other kind leaves both
// unchecked, which SourceIsValuationFile reads as not a valuation file.
void TEndPage::SetSourceKind(TSourceKind kind) {
    CBSrcZemXML->setChecked(kind == TSourceKind::LandManagement);
    CBSrcNGOXML->setChecked(kind == TSourceKind::Valuation);
}

bool TEndPage::SourceIsValuationFile() const {
    return CBSrcNGOXML->isChecked();
}

// The texts change only when showing; hiding keeps the last texts in the hidden edits.
void TEndPage::ShowPreviousZone(bool visible, const QString& id, const QString& code) {
    if (visible) {
        EFileTerrIDPrev->setText(id);
        EFileTerrCodePrev->setText(code);
    }
    EFileTerrIDPrev->setVisible(visible);
    EFileTerrCodePrev->setVisible(visible);
}
