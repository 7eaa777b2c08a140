/*
 * Tests the plot recalculation routines. RecalcIndexation fills Кні from a year list chosen by
 * land type, RecalcValuation multiplies the stored factors into an amount and returns a report,
 * and the StoredCoefficient helpers split a stored coefficient text into its value and its row.
 * Each test starts from the record Plot builds and changes one field at a time, so every
 * expectation rests on the fields Plot set. Reports are compared line by line after Lines drops
 * their empty tail.
 */
#include "plots/Recalculation.h"
#include "support/TestSupport.h"
#include "valuation/Calculation.h"
#include "valuation/NgoTables.h"
#include "valuation/ReferenceStores.h"

#include <gtest/gtest.h>

namespace {

// Builds one record in which only the category code before "-категорія" varies. In the reports
// below, the area "2" becomes Пд=20000 кв.м and the appendix-2 Нрд of 27500 becomes 2.75 грн per
// кв.м.
TPlotRecord Plot(const char* category) {
    return {
        {&TPlotRecord::Category, QString::fromUtf8(category) + QStringLiteral("-категорія")},
        {&TPlotRecord::Purpose, QStringLiteral("04.02-Для заказників")},
        {&TPlotRecord::Area, QStringLiteral("2")},
        {&TPlotRecord::Location, QStringLiteral("В межах")},
        {&TPlotRecord::AgriLandType, QStringLiteral("сіножаті")},
        {&TPlotRecord::ValuationYear, QStringLiteral("2026")},
        {&TPlotRecord::Nrd, QStringLiteral("27500, рядок в табл. № 1 (дод.2)")},
        {&TPlotRecord::Km1, QStringLiteral("1.0, рядок в табл. № 0")},
        {&TPlotRecord::Km2, QStringLiteral("1.0, рядок в табл. № 0")},
        {&TPlotRecord::Km3, QStringLiteral("1.0, рядок в табл. № 0")},
        {&TPlotRecord::Kcp, QStringLiteral("1,0, рядок в табл. № 7")},
        {&TPlotRecord::Km4, QStringLiteral("1.3")},
        {&TPlotRecord::Kmc1, QStringLiteral("1.5, рядок в табл. № 2x4")},
        {&TPlotRecord::PsrNumber, QStringLiteral("4, рядок в табл. № 2")},
        {&TPlotRecord::Kni, QStringLiteral("1.608 (1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08)")},
    };
}

// Each report line ends in CRLF, so the split leaves one empty last element. Removing it keeps the
// indexes the tests use, with index 9 being the Кмц line. An empty report yields an empty list.
QStringList Lines(const QString& text) {
    QStringList l = text.split(QStringLiteral("\r\n"));
    l.removeLast();
    return l;
}

} // namespace

TEST(Recalculation, IndexationStep) {
    TTestProgramDir dir;
    TRefFiles files{dir.Path()};
    QStringList list{QStringLiteral("2020=9")}; // whatever the wizard held before
    TPlotRecord rows = Plot("200");
    // Recalculating replaces whatever list the wizard held with the built-in one. For the
    // valuation year 2026, with no YEARS files present, Кні is the product of six yearly factors,
    // 2020 to 2025.
    RecalcIndexation(rows, files, &list);
    EXPECT_EQ(list, BuiltInIndexationList());
    EXPECT_EQ(rows.Kni, QStringLiteral("1.608 (1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08)"));

    rows.ValuationYear = QStringLiteral("2020");
    // For the valuation year 2020 the range holds no earlier year, so Кні is the empty product,
    // 1.000, listing no factors.
    RecalcIndexation(rows, files, &list);
    EXPECT_EQ(rows.Kni, QStringLiteral("1.000 ()"));

    // A year that does not parse is set to 2026 before the list is read. Category 100 with hay
    // land then takes YEARS_SH.dat, whose factors 2 × 1 × 1 × 1 × 1 × 1.5 give 3.000.
    rows.ValuationYear = QStringLiteral("не рік");
    WriteBytes(dir.File(kYearsShFile), "2020=2\r\n2021=1\r\n2022=1\r\n2023=1\r\n2024=1\r\n2025=1.5\r\n");
    rows.Category = QStringLiteral("100-с/г");
    QString listLine;
    // An empty return means Кні was computed, and listLine names the list that was used.
    EXPECT_EQ(RecalcIndexation(rows, files, &list, &listLine), QString());
    EXPECT_EQ(rows.ValuationYear, QStringLiteral("2026"));
    EXPECT_EQ(rows.Kni, QStringLiteral("3.000 (2.0 x 1.0 x 1.0 x 1.0 x 1.0 x 1.5)"));
    EXPECT_EQ(listLine, QStringLiteral("Кні за списком YEARS_SH.dat (сільськогосподарські угіддя)"));
    // The same category as non-agricultural land takes the other list (built in here: no YEARS.dat).
    rows.AgriLandType = QStringLiteral("несільськогосподарські угіддя");
    EXPECT_EQ(RecalcIndexation(rows, files, &list, &listLine), QString());
    EXPECT_EQ(rows.Kni, QStringLiteral("1.608 (1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08)"));
    // Only the start is checked, because the text goes on after the stated reason.
    EXPECT_TRUE(listLine.startsWith(QStringLiteral("Кні за вбудованим списком для YEARS.dat (землі, крім "
                                                   "сільськогосподарських угідь): файл YEARS.dat відсутній")))
        << listLine.toStdString();
    rows.AgriLandType = QStringLiteral("сіножаті");

    // A list that lacks a year of the range gives no Кні (before, the year was dropped from the product).
    WriteBytes(dir.File(kYearsShFile), "2020=2\r\n2025=3\r\n");
    // The message names the first missing year, and the stored Кні is cleared rather than kept at
    // its earlier value.
    EXPECT_EQ(RecalcIndexation(rows, files, &list),
              QStringLiteral("Кні не обчислено (YEARS_SH.dat): немає коефіцієнта за 2021 рік."));
    EXPECT_EQ(rows.Kni, QString());
}

// An amount that is not a number above 0 is never stored: the value row stays empty.
TEST(Recalculation, NoAmountIsStoredThatIsNotAboveZero) {
    TNgoTables t;
    // A negative, a zero and a non-numeric Км1 must each leave Amount empty; the text after <<
    // names the case that failed.
    for (const char* km1 : {"-1.0, рядок в табл. № 1", "0, рядок в табл. № 1", "декілька"}) {
        TPlotRecord rows = Plot("300");
        rows.Km1 = QString::fromUtf8(km1);
        RecalcValuation(rows, t);
        EXPECT_EQ(rows.Amount, QString()) << km1;
    }
    TPlotRecord rows = Plot("300");
    // A negative Кні alone must also block the amount while every other factor stays valid.
    rows.Kni = QStringLiteral("-1.608 (-1.0)");
    RecalcValuation(rows, t);
    EXPECT_EQ(rows.Amount, QString());
}

TEST(Recalculation, StoredFactorsByCategory) {
    TNgoTables t;
    // Two dod9 rows are loaded. The second holds the comma decimal 1,3, which the category-100
    // expectations read back as 1.3.
    ParseNgoTables(t, {QStringLiteral("dod9=Київська область\t1\tБроварський\t1\t1\t1\t1\t1"),
                       QStringLiteral("dod9=Київська область\t4\tБориспільський\t1.1\t1.2\t1,3\t1.4\t1.5")});
    // Category 100: Кпсгр of the stored district row for the land type; Км4 fixed to 1.0.
    TPlotRecord rows = Plot("100");
    QStringList lines = Lines(RecalcValuation(rows, t));
    EXPECT_EQ(rows.Kpsgp, QStringLiteral("1.3"));
    EXPECT_EQ(rows.Kmc, QStringLiteral("1.3"));
    EXPECT_EQ(rows.Km4, QStringLiteral("1.0"));
    // 114972.00 traces as 20000 × 2.75 × 1 × 1 × 1 × 1.0 × 1 × 1.3 × 1.608. Км4 is forced to 1.0
    // even though the record stores 1.3.
    EXPECT_EQ(rows.Amount, QStringLiteral("114972.00"));
    EXPECT_EQ(
        lines,
        (QStringList{
            QStringLiteral("Розрахунки по формулі: Цн = Пд х Нрд х Км1 х Км2 х Км3 х Км4 х Кцп х Кмц х Кні"),
            QString(),
            QStringLiteral("Пд=20000 кв.м"),
            QStringLiteral("Нрд=2.75 грн за кв.м."),
            QStringLiteral("Км1=1"),
            QStringLiteral("Км2=1"),
            QStringLiteral("Км3=1"),
            QStringLiteral("Км4=1"),
            QStringLiteral("Кцп=1"),
            QStringLiteral("Кмц=1.3 (по п.12 =Кпсгр)"),
            QStringLiteral("Кні=1.608 (1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08)"),
            QStringLiteral("ОЦІНКА=114 972.00 грн"),
        }));

    rows = Plot("300");
    lines = Lines(RecalcValuation(rows, t));
    // Category 300 takes Кмц from point 15 and sets Кпсгр to 0.0 instead of reading the district
    // row.
    EXPECT_EQ(lines[9], QStringLiteral("Кмц=3.9 (по п.15 =3,3 або 3,9)"));
    EXPECT_EQ(rows.Kpsgp, QStringLiteral("0.0"));

    // Category 200: Км4 as stored, Кмц1 from its row; an appendix-1 Нрд is not divided.
    rows = Plot("200");
    rows.Nrd = QStringLiteral("140, рядок в табл. № 3 (дод.1)");
    rows.Area = QStringLiteral(" 0,25 ");
    lines = Lines(RecalcValuation(rows, t, true));
    // The area text is trimmed and its comma becomes a point before it is stored back.
    EXPECT_EQ(rows.Area, QStringLiteral("0.25"));
    EXPECT_EQ(rows.Km4, QStringLiteral("1.3"));
    EXPECT_EQ(lines[3], QStringLiteral("Нрд=140 грн за кв.м."));
    EXPECT_EQ(lines[7], QStringLiteral("Км4=1.3"));
    EXPECT_EQ(lines[9], QStringLiteral("Кмц=1.5 (по п.13 =Кмц1)"));
    // 1097460.00 traces as 2500 кв.м × 140 × 1 × 1 × 1 × 1.3 × 1 × 1.5 × 1.608.
    EXPECT_EQ(rows.Amount, QStringLiteral("1097460.00"));

    // Category 700: Клк x Клс of a row the Клс table has.
    ParseNgoTables(t, {QStringLiteral("dod14=Зона Полісся\t1"), QStringLiteral("dod14=Зона Лісостепу\t1.2")});
    rows = Plot("700");
    rows.Klk = QStringLiteral("1.5, рядок в табл. № 1x1");
    rows.Kls = QStringLiteral("1,2, рядок в табл. № 2");
    lines = Lines(RecalcValuation(rows, t));
    // Кмц is the product of the two stored coefficients, 1.5 × 1.2 = 1.8. Клс row 2 lies inside
    // the two-row dod14 table loaded just before.
    EXPECT_EQ(lines[9], QStringLiteral("Кмц=1.8 (по п.16 Клк=1.5 x Клс=1.2)"));
    EXPECT_EQ(rows.Kmc, QStringLiteral("1.8"));
    EXPECT_FALSE(rows.Amount.isEmpty());

    // A row of an older, longer Клс table is no choice: no amount, and the reason names Клс.
    rows.Kls = QStringLiteral("1,2, рядок в табл. № 57");
    QString fault;
    // The fault is returned through the last argument and also closes the report, as
    // kRecalcNoAmount followed by the fault.
    lines = Lines(RecalcValuation(rows, t, false, &fault));
    EXPECT_EQ(rows.Amount, QString());
    EXPECT_TRUE(
        fault.startsWith(QStringLiteral("Клс не обрано: рядка 57 немає в таблиці Клс (рядків у ній: 2)")))
        << fault.toStdString();
    EXPECT_EQ(lines.last(), kRecalcNoAmount + fault);
}

TEST(Recalculation, StoredCoefficientTexts) {
    // The value keeps its comma as stored, while the number parses it, trims spaces and gives 0
    // for a text that is no number. A text without the row marker has an empty row.
    EXPECT_EQ(StoredCoefficientValue(QStringLiteral("1,2, рядок в табл. № 3")), QStringLiteral("1,2"));
    EXPECT_EQ(StoredCoefficientRow(QStringLiteral("1,2, рядок в табл. № 3")), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(StoredCoefficientNumber(QStringLiteral(" 1,2 , рядок в табл. № 3")), 1.2);
    EXPECT_DOUBLE_EQ(StoredCoefficientNumber(QStringLiteral("декілька")), 0);
    EXPECT_EQ(StoredCoefficientRow(QStringLiteral("1.3")), QString());
}
