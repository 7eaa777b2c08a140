// The page "Кні+Оцінка" of the valuation wizard: the indexation list, Кні and the calculation text.
#include "valuation/ui/WizardPages.h"

#include "common/Messages.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Whitespace-only cells count as empty because the text is trimmed, and a cell with no item gives
// an empty string.
QString CellText(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

TKniPage::TKniPage(QWidget* page, TValuationSession& session, const TWizardFlow& flow)
    : QObject(page), session_(session), flow_(flow) {
    auto* lay = new QVBoxLayout(page);

    auto* note = new QPlainTextEdit(page);
    note->setObjectName(QStringLiteral("MemoKni"));
    note->setReadOnly(true);
    note->setPlainText(
        QStringLiteral("Кні - добуток коефіцієнтів індексації нормативної грошової оцінки земель за період "
                       "від затвердження нормативу капіталізованого рентного доходу до дати проведення "
                       "оцінки.\nОцінка буде обрахована за зазначеними коефіцієнтами."));
    note->setMaximumHeight(64);
    lay->addWidget(note);

    auto* body = new QHBoxLayout();
    lay->addLayout(body, 1);

    auto* years = new QGroupBox(QStringLiteral("Коефіціенти індексації"), page);
    years->setObjectName(QStringLiteral("PanelYearsKni"));
    auto* yearsLay = new QVBoxLayout(years);
    // Column 0 holds the year and column 1 its value; each non-blank row stands for one
    // "year=value" line of the session's indexation list.
    ListYearsKni = new QTableWidget(0, 2, years);
    ListYearsKni->setObjectName(QStringLiteral("ListYearsKni"));
    ListYearsKni->setHorizontalHeaderLabels({QStringLiteral("Рік"), QStringLiteral("Значення")});
    ListYearsKni->verticalHeader()->setVisible(false);
    ListYearsKni->verticalHeader()->setDefaultSectionSize(20);
    ListYearsKni->horizontalHeader()->setStretchLastSection(true);
    ListYearsKni->setColumnWidth(0, 70);
    ListYearsKni->setMinimumWidth(200);
    yearsLay->addWidget(ListYearsKni, 1);
    // Every edit reaches the session at once, so that "Перерах. Кні" and "Зберегти" see it.
    connect(ListYearsKni, &QTableWidget::itemChanged, this, [this] {
        // Changes made while the page fills the table itself, in ShowIndexationList or in the row
        // insertion below, are neither copied to the session nor answered with another row.
        if (fillingYears_) return;
        // Copied before the blank-row check, so edits in any row, not only the last, reach the
        // session.
        session_.IndexationList = IndexationListShown();
        // One empty row at the end takes a new year.
        const int last = ListYearsKni->rowCount() - 1;
        if (last >= 0 && CellText(ListYearsKni, last, 0).isEmpty() &&
            CellText(ListYearsKni, last, 1).isEmpty())
            return;
        fillingYears_ = true;
        ListYearsKni->insertRow(last + 1);
        ListYearsKni->setItem(last + 1, 0, new QTableWidgetItem());
        ListYearsKni->setItem(last + 1, 1, new QTableWidgetItem());
        fillingYears_ = false;
    });
    auto* listButtons = new QHBoxLayout();
    auto* save = new QPushButton(QStringLiteral("Зберегти"), years);
    save->setObjectName(QStringLiteral("BSaveYearsKni"));
    save->setToolTip(QStringLiteral("Зберегти список"));
    auto* recalc = new QPushButton(QStringLiteral("Перерах. Кні"), years);
    recalc->setObjectName(QStringLiteral("BRecalcKni"));
    recalc->setToolTip(QStringLiteral("Перерахувати Кні"));
    for (QPushButton* b : {save, recalc})
        listButtons->addWidget(b);
    BSaveYearsKni = save;
    BRecalcKni = recalc;
    yearsLay->addLayout(listButtons);
    connect(save, &QPushButton::clicked, this, &TKniPage::SaveIndexationList);
    connect(recalc, &QPushButton::clicked, this, &TKniPage::RecomputeKni);
    body->addWidget(years);

    MemoCalculation = new QPlainTextEdit(page);
    MemoCalculation->setObjectName(QStringLiteral("MemoCalculation"));
    MemoCalculation->setReadOnly(true);
    MemoCalculation->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoCalculation->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoCalculation->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoCalculation->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    body->addWidget(MemoCalculation, 1);

    auto* panel = new QHBoxLayout();
    lay->addLayout(panel);
    panel->addWidget(new QLabel(QStringLiteral("Кні="), page));
    EKniValue = new QLineEdit(page);
    EKniValue->setObjectName(QStringLiteral("EKniValue"));
    EKniValue->setMaximumWidth(120);
    // textEdited fires only on the user's typing, not on ShowSession's setText, so a value shown
    // from the session does not clear its fault.
    connect(EKniValue, &QLineEdit::textEdited, this, [this](const QString& text) {
        session_.Results.Kni.Value = text;
        // Кні typed by hand replaces the product of the list.
        session_.Results.Kni.Fault.clear();
    });
    panel->addWidget(EKniValue);
    // Кні is part of the calculation only; the exchange file does not receive it.
    panel->addWidget(new QLabel(QStringLiteral("(у файл не заноситься)"), page));
    // Hidden; ShowSession keeps it in step with the factors of Кні.
    EKniFormula = new QLineEdit(page);
    EKniFormula->setObjectName(QStringLiteral("EKniFormula"));
    EKniFormula->setReadOnly(true);
    EKniFormula->setVisible(false);
    panel->addWidget(EKniFormula);
    BRefreshCalculation = new QPushButton(QStringLiteral("Оновити розрахунок"), page);
    BRefreshCalculation->setObjectName(QStringLiteral("BRefreshCalculation"));
    connect(BRefreshCalculation, &QPushButton::clicked, this, &TKniPage::RefreshCalculation);
    panel->addWidget(BRefreshCalculation);
    panel->addStretch(1);
    NextButton = new QPushButton(QStringLiteral("Далі"), page);
    NextButton->setObjectName(QStringLiteral("BNext18Kni"));
    panel->addWidget(NextButton);
}

// Refreshes only for an initialized session and when the flow shows this page; the list is
// refilled before the text is rebuilt.
void TKniPage::PageShown() {
    // The calculation is rebuilt every time the page is shown.
    if (!session_.Initialized || !flow_.PageVisible(TNgoPage::Kni)) return;
    ShowIndexationList();
    RefreshCalculation();
}

void TKniPage::ShowSession() {
    // An edit is rewritten only when its text differs, so an unchanged value leaves the edit and
    // its cursor alone.
    for (auto [edit, text] : {std::pair{EKniValue, &session_.Results.Kni.Value},
                              std::pair{EKniFormula, &session_.Results.Kni.Factors}})
        if (edit->text() != *text) edit->setText(*text);
}

// Each line is split at its first '=': "2021=1,1" gives "2021" and "1,1", "a=b=c" gives "a" and
// "b=c", and a line without '=' goes whole into the year column with an empty value.
void TKniPage::ShowIndexationList() {
    fillingYears_ = true;
    ListYearsKni->setRowCount(0);
    QStringList lines = session_.IndexationList;
    lines << QString(); // the row for a new year
    ListYearsKni->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const QString& line = lines[r];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        ListYearsKni->setItem(r, 0, new QTableWidgetItem(eq < 0 ? line : line.left(eq)));
        ListYearsKni->setItem(r, 1, new QTableWidgetItem(eq < 0 ? QString() : line.mid(eq + 1)));
    }
    fillingYears_ = false;
}

// The reverse of ShowIndexationList: rows blank in both cells are dropped, and a row with only one
// cell filled still gives a line, such as "2022=" or "=1.1".
QStringList TKniPage::IndexationListShown() const {
    QStringList lines;
    for (int r = 0; r < ListYearsKni->rowCount(); ++r) {
        const QString year = CellText(ListYearsKni, r, 0);
        const QString value = CellText(ListYearsKni, r, 1);
        if (year.isEmpty() && value.isEmpty()) continue;
        lines << year + QLatin1Char('=') + value;
    }
    return lines;
}

// Returns false when the flow does not allow this page, otherwise the result of SaveIndexation on
// the list as shown.
bool TKniPage::SaveIndexationList() {
    if (!FlowAllows(flow_, TNgoPage::Kni)) return false;
    session_.IndexationList = IndexationListShown();
    return session_.SaveIndexation();
}

// Takes the list as shown and clears where it came from and what it lacked before ComputeKni, so
// the new Кні rests on the edited list alone. BoxesChanged is emitted before any warning, so the
// displays show the new state even when the valuation stops.
void TKniPage::RecomputeKni() {
    if (!FlowAllows(flow_, TNgoPage::Kni)) return;
    session_.IndexationList = IndexationListShown();
    session_.IndexationSource.clear(); // the list as edited
    session_.IndexationMissing.clear();
    session_.ComputeKni();
    emit BoxesChanged();
    if (!session_.Results.Kni.Fault.isEmpty()) ShowWarning(kValuationStopped + session_.Results.Kni.Fault);
}

// Uses the same guard as PageShown; the text is whatever the session builds from its current
// state.
void TKniPage::RefreshCalculation() {
    if (!session_.Initialized || !flow_.PageVisible(TNgoPage::Kni)) return;
    MemoCalculation->setPlainText(session_.CalculationText());
}
