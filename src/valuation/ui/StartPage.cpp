// The page "Старт" of the valuation wizard: the formula, the general data and the open and apply buttons.
#include "valuation/ui/WizardPages.h"

#include "common/ui/PropertyInspector.h"
#include "valuation/ui/GeneralDataRows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Builds the start page of the wizard on the given page widget: a read-only formula text, an
// import note that stays hidden until it has text, a property inspector with the general-data
// rows, and a column of buttons with a check box. Each inspector row is named by
// GeneralDataRowName of a TGeneralDataInput field. RowValue, SetRowValue and Input read and write
// values through those names, and Input fills the fields through the member pointers of
// GeneralDataRows. PlaceApplyButton shows the apply button that matches the valuation mode.
// FillAddressHistoryLists and LookupCouncilPopulation fill rows from a TValuationSession. The rows
// must be built before the heading is spanned and the caption column is sized.
TStartPage::TStartPage(QWidget* page) : QObject(page) {
    auto* lay = new QVBoxLayout(page);
    MemoFormula = new QPlainTextEdit(page);
    MemoFormula->setObjectName(QStringLiteral("MemoFormula"));
    MemoFormula->setReadOnly(true);
    MemoFormula->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The formula lines become one text, one line each.
    MemoFormula->setPlainText(NgoFormulaLines().join(QLatin1Char('\n')));
    // The height cap leaves the spare height of the page to the inspector row, which the layout
    // gives a stretch of 1.
    MemoFormula->setMaximumHeight(180);
    lay->addWidget(MemoFormula);

    LabelImportNote = new QLabel(page);
    LabelImportNote->setObjectName(QStringLiteral("LabelImportNote"));
    LabelImportNote->setWordWrap(true);
    // ShowImportNote shows the label once it gets non-empty text.
    LabelImportNote->setVisible(false);
    lay->addWidget(LabelImportNote);

    auto* row = new QHBoxLayout();
    lay->addLayout(row, 1);
    NextGridZagalni = new TPropertyInspector(page);
    NextGridZagalni->setObjectName(QStringLiteral("NextGridZagalni"));
    NextGridZagalni->SetRowHeight(19);
    row->addWidget(NextGridZagalni, 1);
    // The rows must exist before the next two steps, which look up the heading row and measure the
    // captions.
    BuildGeneralDataRows();
    // The heading spans both columns; every caption is shown in full (150 pixels at the least).
    NextGridZagalni->Row(QStringLiteral("NxItemZag"))->Item()->setFirstColumnSpanned(true);
    NextGridZagalni->SetNamesWidth(std::max(150, NextGridZagalni->CaptionsWidth()));

    auto* buttons = new QVBoxLayout();
    row->addLayout(buttons);
    // Every button gets the page as parent, its object name and a minimum width of 170, and goes
    // into the column in call order, so the order of the calls is the order on screen.
    auto button = [page, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(170);
        buttons->addWidget(b);
        return b;
    };
    BOpenZemXML = button("BOpenZemXML", QStringLiteral("1) Відкрити XML земле- впорядний"));
    BOpenNGOXML = button("BOpenNGOXML", QStringLiteral("або Відкрити XML з НГО"));
    // A 16-pixel gap separates the two open buttons from the apply buttons.
    buttons->addSpacing(16);
    BApplyZagalni = button("BApplyZagalni", QStringLiteral("2) Застосувати і розрахувати"));
    BCompareZagalni = button("BCompareZagalni", QStringLiteral("2) Застосувати і розрахувати"));
    BAgainZagalni = button("BAgainZagalni", QStringLiteral("2) Застосувати і розрахувати"));
    auto* note = new QLabel(QStringLiteral("Після зміни відо- мостей, натисніть \"Застосувати\""), page);
    note->setWordWrap(true);
    // The limit matches the buttons' minimum width, so the note wraps inside the button column.
    note->setMaximumWidth(170);
    buttons->addWidget(note);
    CheckBoxKmcAlways = new QCheckBox(QStringLiteral("Всі кмц з табл."), page);
    CheckBoxKmcAlways->setObjectName(QStringLiteral("CheckBoxKmcAlways"));
    CheckBoxKmcAlways->setToolTip(QStringLiteral("Визначати всі кмц , незважаючі на категорію"));
    CheckBoxKmcAlways->setChecked(true);
    buttons->addWidget(CheckBoxKmcAlways);
    buttons->addStretch(1);
    // The page starts in Normal mode, so only the button that ApplyButtonOfMode names for Normal
    // is shown.
    PlaceApplyButton(TValuationMode::Normal);
}

void TStartPage::BuildGeneralDataRows() {
    TPropertyInspector* g = NextGridZagalni;
    // Most rows start with a single space. LookupCouncilPopulation treats that value as "no
    // value".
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
              TInspectorKind::Combo, space, LocationList());
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Centre), QStringLiteral("Центр/найб./поточ.НП"),
              TInspectorKind::Combo, space);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Population), QStringLiteral("Кількість населення"),
              TInspectorKind::Combo, space);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Category), QStringLiteral("Категорія земель"),
              TInspectorKind::Combo, space, CategoryList());
    // The purpose list opens with up to 15 entries visible.
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Purpose), QStringLiteral("Цільове призначення"),
              TInspectorKind::Combo, space)
        ->SetDropDownCount(15);
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::Year), QStringLiteral("Рік оцінки"),
              TInspectorKind::Combo, QStringLiteral("2026"), YearList());
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::AgriLandType), QStringLiteral("Вид с/г угідь"),
              TInspectorKind::Combo, QStringLiteral("несільськогосподарські угіддя"), AgriLandTypeList());
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::WaterObjectType), QStringLiteral("Вид водного об'єкта"),
              TInspectorKind::Combo, space, WaterObjectTypeList());
    g->AddRow(GeneralDataRowName(&TGeneralDataInput::ForestType), QStringLiteral("Вид лісового об'єкта"),
              TInspectorKind::Combo, space, ForestTypeList());
}

QString TStartPage::RowValue(const QString& rowName) const {
    return NextGridZagalni->Value(rowName);
}

void TStartPage::SetRowValue(const QString& rowName, const QString& value) {
    NextGridZagalni->SetValue(rowName, value);
}

// Input reads only committed values, so this runs before it when an editor may still hold typed
// text.
void TStartPage::CommitEdit() {
    // Leaving the row commits the text of an open editor.
    NextGridZagalni->setCurrentIndex(QModelIndex());
}

// Walks GeneralDataRows and copies each named row's text into the field its member pointer names.
// Any field not listed there keeps its default value.
TGeneralDataInput TStartPage::Input() const {
    TGeneralDataInput in;
    for (const TGeneralDataRow& row : GeneralDataRows())
        in.*row.Field = RowValue(row.Name);
    return in;
}

void TStartPage::PlaceApplyButton(TValuationMode mode) {
    // Each of the three buttons is visible only when ApplyButtonOfMode returns its kind, so the
    // others are hidden on every call.
    const TApplyButton which = ApplyButtonOfMode(mode);
    BApplyZagalni->setVisible(which == TApplyButton::Apply);
    BCompareZagalni->setVisible(which == TApplyButton::Compare);
    BAgainZagalni->setVisible(which == TApplyButton::Again);
}

void TStartPage::FillAddressHistoryLists(const TValuationSession& session) {
    // Each pair links a field's row to a history key. A field whose row is not found in the
    // inspector is skipped.
    for (const auto& [field, key] : TValuationSession::AddressHistoryKeys())
        if (TInspectorRow* row = NextGridZagalni->Row(GeneralDataRowName(field)))
            row->SetItems(session.History.List(key));
}

void TStartPage::LookupCouncilPopulation(TValuationSession& session) {
    const TPopulationEntry found =
        session.LookupPopulation(RowValue(GeneralDataRowName(&TGeneralDataInput::Council)));
    // "-" and " " mean the lookup has no value. For example, Population "-" with Centre "Київ"
    // leaves the population row as it is and sets only the centre.
    if (found.Population != QLatin1String("-") && found.Population != QLatin1String(" "))
        SetRowValue(GeneralDataRowName(&TGeneralDataInput::Population), found.Population);
    if (found.Centre != QLatin1String("-") && found.Centre != QLatin1String(" "))
        SetRowValue(GeneralDataRowName(&TGeneralDataInput::Centre), found.Centre);
}

void TStartPage::ShowImportNote(const QString& note) {
    LabelImportNote->setText(note);
    // An empty note hides the label again.
    LabelImportNote->setVisible(!note.isEmpty());
}
