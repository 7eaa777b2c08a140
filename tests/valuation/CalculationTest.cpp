/*
 * Tests the valuation calculation: the text that BuildCalculationText writes, the per-category Кмц
 * rule of KmcByCategory, the Кні product from ComputeKni and the whole-file check
 * IndexationListFault, and the summary that FillSummary fills and CheckCreateXml and
 * CheckUpdateXml check. The helpers build general data, a set of results with every factor at 1,
 * and the lines of a produced text. Each case feeds fixed inputs and compares exact strings. The
 * last test keeps one TRecordingSink and one TSummary and refills the summary step by step,
 * reading the sink's last message after each failed check.
 */
#include "valuation/Calculation.h"
#include "common/RecordingSink.h"
#include "valuation/CalculationFixtures.h"
#include "valuation/CoefficientRules.h"
#include "valuation/Indexation.h"
#include "valuation/NgoTables.h"
#include "valuation/ReferenceStores.h"
#include "valuation/Summary.h"

#include "common/NumberFormat.h"

#include <gtest/gtest.h>

namespace {

// Builds general data with area "2", purpose 01.01 and year of valuation 2026; only the category
// and the location change between cases, and the location defaults to "В межах".
TGeneralData Data(const char* category, const char* location = "В межах") {
    TGeneralData d;
    d.AreaText = QStringLiteral("2");
    d.CategoryCode = QString::fromUtf8(category);
    d.PurposeCode = QStringLiteral("01.01");
    d.LocationKind = QString::fromUtf8(location);
    d.AgriLandType = QStringLiteral("рілля, перелоги");
    d.WaterObjectType = QStringLiteral("інше значення");
    d.YearOfValuation = 2026;
    return d;
}

// Every factor 1 except the ones a case sets.
TValuationResults OnesBoxes() {
    // Each listed box holds "1,0" with a comma, so every case also goes through the comma-to-dot
    // reading of current values.
    TValuationResults b;
    for (TCoefficientResult* box :
         {&b[TCoefficient::Nrd], &b[TCoefficient::Km1], &b[TCoefficient::Km2], &b[TCoefficient::Km3],
          &b[TCoefficient::Kcp], &b[TCoefficient::Kmc1], &b[TCoefficient::KmcI], &b[TCoefficient::KmcH],
          &b[TCoefficient::KmcN], &b[TCoefficient::Kls], &b[TCoefficient::Klk], &b[TCoefficient::Km4]})
        box->Value = QStringLiteral("1,0");
    // With Nrd 1 and this appendix, the text shows "Нрд=1 грн за кв.м.", as CategoryRulesInTheText
    // checks.
    b[TCoefficient::Nrd].Appendix = kAppendix1;
    // A Кні of 1.000 leaves the amount unchanged, and the empty Factors give the "()" after it.
    b.Kni.Value = QStringLiteral("1.000");
    return b;
}

// Because every line ends with CR LF, the split leaves one empty piece at the end, and removeLast
// drops it. If the text lacks the final CR LF, the check fails the test and removeLast still drops
// the last real line.
QStringList Lines(const QString& text) {
    QStringList l = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(l.last(), QString()); // every line ends with CR LF
    l.removeLast();
    return l;
}

} // namespace

// The full text of the worked example is compared line by line with the fixture. The same parsed
// PSR table is passed as both the current and the previous table, and Normal mode adds no previous
// block.
TEST(Calculation, WorkedExampleCategory100) {
    TNgoTables t;
    ParseNgoTables(t, {WorkedExamplePsrLine()});
    TGeneralData d = Data("100");
    // The factors are those of 2020 to 2025, the years from the base up to the one before the year
    // of valuation. Their product 1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08 is about 1.60818, which
    // is kept to three decimals as 1.608.
    const TKni kni = ComputeKni(BuiltInIndexationList(), 2020, 2026);
    EXPECT_EQ(kni.Value, QStringLiteral("1.608"));
    EXPECT_EQ(kni.Factors, QStringLiteral("1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08"));

    TValuationResults b = OnesBoxes();
    b[TCoefficient::Nrd].Value = QStringLiteral("27500");
    b[TCoefficient::Nrd].Appendix = kAppendix2;
    b[TCoefficient::Psr].Value = QStringLiteral("Броварський (П-1)");
    b[TCoefficient::Psr].Row = QStringLiteral("1");
    b.Kni.Value = kni.Value;
    b.Kni.Factors = kni.Factors;
    EXPECT_EQ(Lines(BuildCalculationText(d, b, t.Psr, t.Psr, TValuationMode::Normal)), WorkedExampleLines());
}

// One set of inputs is shared by all rows, and each factor has a distinct value, so the expected
// Кмц shows which input a category picked. Category 300 chooses 3.9 or 3.3 by purpose. Category
// 700 multiplies Klk 1.5 by Kls 1.2 to get 1.8. Category 800 chooses 1.2 or 1.0 by the water type.
// An empty location for category 400, and the unknown category 950, give 1.0 with no note.
TEST(Calculation, KmcRuleAndNoteOfEveryCategory) {
    TKmcInputs in;
    in.Kpsgr = 1.1;
    in.Values[TCoefficient::Kmc1] = 2.0;
    in.Values[TCoefficient::KmcH] = 3.0;
    in.Values[TCoefficient::KmcN] = 4.0;
    in.Values[TCoefficient::KmcI] = 5.0;
    in.Values[TCoefficient::Klk] = 1.5;
    in.Values[TCoefficient::Kls] = 1.2;
    const struct {
        const char *category, *purpose, *location, *water;
        double kmc;
        const char* note;
    } cases[] = {
        {"100", "01.01", "За межами", "", 1.1, " (по п.12 =Кпсгр)"},
        {"200", "02.01", "В межах", "", 2.0, " (по п.13 =Кмц1)"},
        {"300", "04.02", "В межах", "", 3.9, " (по п.15 =3,3 або 3,9)"},
        {"300", "04.04", "В межах", "", 3.3, " (по п.15 =3,3 або 3,9)"},
        {"400", "07.01", "В межах", "", 2.0, " (по дод.10 =Kмц1)"},
        {"400", "07.01", "За межами", "", 3.0, " (по п.14 =KмсОзд)"},
        {"400", "07.01", "", "", 1.0, ""},
        {"500", "07.01", "За межами", "", 2.0, " (по п.13 =Kмц1)"},
        {"600", "08.01", "В межах", "", 4.0, " (по п.14 =KмцІст)"},
        {"700", "09.01", "За межами", "", 1.8, " (по п.16 Клк=1.5 x Клс=1.2)"},
        {"800", "10.01", "За межами", "загальнодержавного значення", 1.2, " (по п.17 =1,0 або 1,2)"},
        {"800", "10.01", "За межами", "інше значення", 1.0, " (по п.17 =1,0 або 1,2)"},
        {"900", "11.01", "В межах", "", 2.0, " (по п.13 =Kмц1)"},
        {"900", "11.01", "За межами", "", 5.0, " (по п.13 =KмцПром)"},
        {"950", "11.01", "За межами", "", 1.0, ""},
    };
    for (const auto& c : cases) {
        const TKmcRule r = KmcByCategory(QString::fromUtf8(c.category), QString::fromUtf8(c.purpose),
                                         QString::fromUtf8(c.location), QString::fromUtf8(c.water), in);
        // The category and the location are streamed into the failure message to name the failing
        // row.
        EXPECT_DOUBLE_EQ(r.Kmc, c.kmc) << c.category << c.location;
        EXPECT_EQ(r.Note, QString::fromUtf8(c.note)) << c.category << c.location;
    }
    // The product 1.5 x 1.2 is formatted with FormatGeneral and must print as "1.8", the text the
    // calculation line shows.
    EXPECT_EQ(FormatGeneral(KmcByCategory(QStringLiteral("700"), {}, {}, {}, in).Kmc), QStringLiteral("1.8"));
}

// Base 2021 with year 2023 multiplies the 2021 and 2022 factors: 1.1 x 1.15 = 1.265. In the last
// case only 2020 to 2022 are used: 1.0 x 1.2 x 1.1 = 1.320. The broken "2019", "2023", "2024" and
// "рік" lines fall outside that range and cause no fault.
TEST(Calculation, KniFromTheList) {
    const struct {
        int base, year;
        QStringList list;
        const char *value, *factors;
    } cases[] = {
        {2020, 2026, BuiltInIndexationList(), "1.608", "1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08"},
        {2020, 2020, BuiltInIndexationList(), "1.000", ""},
        {2021, 2023, BuiltInIndexationList(), "1.265", "1.1 x 1.15"},
        // Empty and unreadable values and lines outside the range are not looked at.
        {2020,
         2023,
         {QStringLiteral("рік=1.5"), QStringLiteral("2019=abc"), QStringLiteral("2020=1.0"),
          QStringLiteral("2021=1.2"), QStringLiteral("2022=1.1"), QStringLiteral("2023="),
          QStringLiteral("2024")},
         "1.320",
         "1.0 x 1.2 x 1.1"},
    };
    for (const auto& c : cases) {
        const TKni kni = ComputeKni(c.list, c.base, c.year);
        EXPECT_EQ(kni.Value, QString::fromUtf8(c.value)) << c.base << " " << c.year;
        EXPECT_EQ(kni.Factors, QString::fromUtf8(c.factors)) << c.base << " " << c.year;
        // A readable range must leave Fault empty, including the base-equals-year case that gives
        // 1.000 with no factors.
        EXPECT_EQ(kni.Fault, QString()) << c.base << " " << c.year;
    }
}

// A year of the range whose coefficient is missing, empty, not a number with "." above 0, or given twice
// gives no Кні at all: dropping the year or multiplying a sign in would change the amount without a word.
TEST(Calculation, KniRefusesAListThatLacksAYearOfTheRange) {
    // Replaces the fourth line of the built-in list, which the faults below name as the 2023 line.
    auto with = [](const char* line2023) {
        QStringList list = BuiltInIndexationList();
        list.replace(3, QString::fromUtf8(line2023));
        return list;
    };
    // Keeps only the first three lines, so the 2023 line needed for 2026 is absent.
    QStringList truncated = BuiltInIndexationList().mid(0, 3);
    const struct {
        QStringList list;
        int year;
        const char* fault;
    } cases[] = {
        {with("2023=1,051"), 2026,
         "Кні не обчислено (YEARS.dat): неприпустимий коефіцієнт за 2023 рік: "
         "\"1,051\" (потрібне число від 0.5 до 2.0 з крапкою)."},
        // A yearly index is near 1: a factor outside 0.5-2.0 is a typo.
        {with("2023=1051"), 2026, "неприпустимий коефіцієнт за 2023 рік: \"1051\""},
        {with("2023=2.01"), 2026, "неприпустимий коефіцієнт за 2023 рік: \"2.01\""},
        {with("2023=0.49"), 2026, "неприпустимий коефіцієнт за 2023 рік: \"0.49\""},
        {with("2023=1.O51"), 2026, "неприпустимий коефіцієнт за 2023 рік: \"1.O51\""},
        {with("2023=1.051;"), 2026, "неприпустимий коефіцієнт за 2023 рік: \"1.051;\""},
        {with("2023=-1.051"), 2026, "неприпустимий коефіцієнт за 2023 рік: \"-1.051\""},
        {with("2023=0"), 2026, "неприпустимий коефіцієнт за 2023 рік: \"0\""},
        {with("2023=1e400"), 2026, "неприпустимий коефіцієнт за 2023 рік: \"1e400\""},
        {with("2023=NaN"), 2026, "неприпустимий коефіцієнт за 2023 рік: \"NaN\""},
        {with("2023="), 2026, "порожній коефіцієнт за 2023 рік."},
        {with("2023"), 2026, "немає коефіцієнта за 2023 рік."},
        {truncated, 2026, "Кні не обчислено (YEARS.dat): немає коефіцієнта за 2023 рік."},
        {BuiltInIndexationList(), 2028, "порожній коефіцієнт за 2026 рік."},
        {BuiltInIndexationList() << QStringLiteral("2021=1.1"), 2026,
         "коефіцієнт за 2021 рік вказано більше "
         "одного разу."},
        // The first year at fault is named, wherever it stands in the list.
        {QStringList{QStringLiteral("2022=x"), QStringLiteral("2020=1.0")}, 2026,
         "немає коефіцієнта за 2021 рік."},
    };
    for (const auto& c : cases) {
        // Labels each failure with the whole list, since several cases share the same year.
        SCOPED_TRACE(c.list.join(' ').toStdString());
        const TKni kni = ComputeKni(c.list, 2020, c.year, QStringLiteral("YEARS.dat"));
        // Only a part of the fault is matched, except in the first and the truncated cases, which
        // give the full wording with the source prefix.
        EXPECT_TRUE(kni.Fault.contains(QString::fromUtf8(c.fault))) << kni.Fault.toStdString();
        EXPECT_TRUE(kni.Fault.startsWith(QStringLiteral("Кні не обчислено (YEARS.dat): ")));
        // On any fault no partial value is left: Value is empty and Product is 0, so the amount
        // cannot be built from a half-checked list.
        EXPECT_EQ(kni.Value, QString());
        EXPECT_EQ(kni.Product, 0);
    }
    // A base year after the year of valuation, or one the list lacks, is named with NGO.dat.
    const struct {
        int base, year;
        const char* fault;
    } bases[] = {
        {2030, 2026, "базовий рік 2030 (NGO.dat, [YEAR] on) пізніший за рік оцінки 2026."},
        {2020, 2019, "базовий рік 2020 (NGO.dat, [YEAR] on) пізніший за рік оцінки 2019."},
        {20200, 2026, "базовий рік 20200 (NGO.dat, [YEAR] on) пізніший за рік оцінки 2026."},
        {2019, 2026, "базового року 2019 (NGO.dat, [YEAR] on) немає у списку."},
        {2036, 2036, "базового року 2036 (NGO.dat, [YEAR] on) немає у списку."},
    };
    // Base-year faults name NGO.dat inside the message while the prefix still names the list
    // source. A base that is later than the year, even 20200, is reported as later, and a base
    // with no line in the list is reported as missing.
    for (const auto& b : bases) {
        const TKni kni = ComputeKni(BuiltInIndexationList(), b.base, b.year, QStringLiteral("YEARS.dat"));
        EXPECT_EQ(kni.Fault, QStringLiteral("Кні не обчислено (YEARS.dat): ") + QString::fromUtf8(b.fault))
            << b.base << " " << b.year;
        EXPECT_EQ(kni.Product, 0);
    }
    // The base year equal to the year of valuation gives 1.000 when the list has its line.
    EXPECT_EQ(ComputeKni(BuiltInIndexationList(), 2030, 2030).Value, QStringLiteral("1.000"));
    // The years outside the range may stay empty, and the list edited in the wizard is named as such.
    EXPECT_EQ(ComputeKni(with("2023=1.O51"), 2020, 2023).Fault, QString());
    // Without a source name, the prefix names the list as the one edited in the wizard.
    EXPECT_TRUE(ComputeKni(with("2023="), 2020, 2024)
                    .Fault.startsWith(QStringLiteral("Кні не обчислено (список коефіцієнтів індексації): ")));
}

// The check of a whole file at start-up names the line and the value of the first line at fault.
TEST(Calculation, IndexationListFaultNamesTheLine) {
    const struct {
        QStringList list;
        QList<int> numbers;
        const char* fault;
    } cases[] = {
        {BuiltInIndexationList(), {}, ""},
        {{QStringLiteral("2020=1.0"), QStringLiteral("2021=1,1")}, {}, "YEARS.dat, рядок 2: \"2021=1,1\" - "},
        {{QStringLiteral("2020=1.0"), QStringLiteral("2021=1,1")},
         {1, 4},
         "YEARS.dat, рядок 4: \"2021=1,1\""},
        {{QStringLiteral("2020=1.0"), QStringLiteral("2O21=1.1")}, {}, "рядок 2: \"2O21=1.1\" - рік не є"},
        {{QStringLiteral("2020 1.0")}, {}, "рядок 1: \"2020 1.0\" - немає знака \"=\""},
        {{QStringLiteral("2035=inf")}, {}, "рядок 1: \"2035=inf\" - коефіцієнт має бути"},
    };
    for (const auto& c : cases) {
        const QString fault = IndexationListFault(c.list, QStringLiteral("YEARS.dat"), c.numbers);
        if (QString::fromUtf8(c.fault).isEmpty())
            EXPECT_EQ(fault, QString());
        else
            EXPECT_TRUE(fault.contains(QString::fromUtf8(c.fault))) << fault.toStdString();
    }
}

// Category 700 shows Км4 as 1 even though the box holds 1.3, and "1,5" is shown as 1.5 after the
// comma is read as a dot.
TEST(Calculation, CategoryRulesInTheText) {
    TNgoTables t;
    TValuationResults b = OnesBoxes();
    b[TCoefficient::Klk].Value = QStringLiteral("1,5");
    b[TCoefficient::Kls].Value = QStringLiteral("1.2");
    b[TCoefficient::Km4].Value = QStringLiteral("1.3");
    TGeneralData d = Data("700");
    QStringList lines = Lines(BuildCalculationText(d, b, t.Psr, t.Psr, TValuationMode::Normal));
    EXPECT_EQ(lines[9], QStringLiteral("Кмц=1.8 (по п.16 Клк=1.5 x Клс=1.2)"));
    EXPECT_EQ(lines[7], QStringLiteral("Км4=1")); // fixed for this category
    EXPECT_EQ(lines[10], QStringLiteral("Кні=1 ()"));

    d = Data("200");
    lines = Lines(BuildCalculationText(d, b, t.Psr, t.Psr, TValuationMode::Normal));
    EXPECT_EQ(lines[7], QStringLiteral("Км4=1.3"));
    EXPECT_EQ(lines[3], QStringLiteral("Нрд=1 грн за кв.м."));
    // Category 200 keeps Км4 1.3, and Кмц is Kmc1, which is 1. The amount 26 000.00 is consistent
    // with the area 2 taken as 20 000 sq m x 1 грн x 1.3.
    EXPECT_EQ(lines[11], QStringLiteral("ОЦІНКА=26 000.00 грн"));

    // A coefficient that is not a number counts as 0.
    b[TCoefficient::Km1].Value = kSeveral;
    // kSeveral is not a number, so Км1 reads as 0 and the whole product, and the amount, becomes
    // 0.00.
    lines = Lines(BuildCalculationText(d, b, t.Psr, t.Psr, TValuationMode::Normal));
    EXPECT_EQ(lines[4], QStringLiteral("Км1=0"));
    EXPECT_EQ(lines[11], QStringLiteral("ОЦІНКА=0.00 грн"));

    // Category 100 without a chosen district: Кпсгр 0.
    lines = Lines(BuildCalculationText(Data("100"), OnesBoxes(), t.Psr, t.Psr, TValuationMode::Normal));
    EXPECT_EQ(lines[9], QStringLiteral("Кмц=0 (по п.12 =Кпсгр)"));
}

// The previous table holds a single row with value 1.25, which becomes the previous Кмц of
// category 100. Normal mode leaves the block out. Compare mode appends a blank line and eleven
// block lines to the twelve lines of the main text, which gives 23 lines.
TEST(Calculation, PreviousValuesBlockInCompareAndAgainModes) {
    TNgoTables t;
    TCoefficientTable prev(TTableId::PsrPrev, TTableKind::CheckBox, PsrCaptions());
    prev.AppendFields({QStringLiteral("Київська область"), QStringLiteral("1"), QStringLiteral("Броварський"),
                       QStringLiteral("1.25")});
    TValuationResults b = OnesBoxes();
    b[TCoefficient::Nrd].Value = QStringLiteral("27500");
    b[TCoefficient::Nrd].Appendix = kAppendix2;
    // 25000 is above 2000, so it is read per hectare and shown as 2.5 грн per sq m.
    b[TCoefficient::Nrd].Prev = QStringLiteral("25000"); // above 2000: per hectare
    b[TCoefficient::Km1].Prev =
        QStringLiteral("1,2"); // previous values are read without turning "," into "."
    b[TCoefficient::Km2].Prev = QStringLiteral("1.1");
    b[TCoefficient::Km3].Prev = QStringLiteral("1");
    // Two values separated by a comma are not supported; Км4 shows 1 with the note about more than
    // one district.
    b[TCoefficient::Km4].Prev = QStringLiteral("1.0,1.1");
    b.Kni.Value = QStringLiteral("1.608");
    b.Kni.Factors = QStringLiteral("1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08");
    const TGeneralData d = Data("100");
    EXPECT_FALSE(BuildCalculationText(d, b, t.Psr, prev, TValuationMode::Normal)
                     .contains(QStringLiteral("ПОПЕРЕДНІ")));
    const QStringList lines = Lines(BuildCalculationText(d, b, t.Psr, prev, TValuationMode::Compare));
    ASSERT_EQ(lines.size(), 23);
    // The previous amount is 0.00 because the previous Км1 "1,2" reads as 0.
    EXPECT_EQ(lines.mid(12), (QStringList{
                                 QString(),
                                 QStringLiteral("ПОПЕРЕДНІ КОЕФІЦІЄНТИ:"),
                                 QStringLiteral("Нрд=2.5 грн за кв.м."),
                                 QStringLiteral("Км1=0"),
                                 QStringLiteral("Км2=1.1"),
                                 QStringLiteral("Км3=1"),
                                 QStringLiteral("Км4=1 (більше 1го оц.района не підтримується оцінка)"),
                                 QStringLiteral("Кцп=1"),
                                 QStringLiteral("Кмц=1.25"),
                                 QStringLiteral("Кні=1.608 (1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08)"),
                                 QStringLiteral("ОЦІНКА БУЛА=0.00 грн"),
                             }));
}

// The default format keeps at least one decimal, so "1" gives "1.0" and "27500" gives "27500.0".
// The "0.#######" format drops trailing zeros and rounds to seven decimals. Surrounding spaces are
// trimmed, and a non-number, an empty value or a negative value gives an empty string.
TEST(Summary, CoefficientsAreNormalised) {
    const struct {
        const char *text, *coefficient, *nrd;
    } cases[] = {
        {"1,0", "1.0", "1"},
        {"1", "1.0", "1"},
        {"1,25", "1.25", "1.25"},
        {"27500", "27500.0", "27500"},
        {"2.75", "2.75", "2.75"},
        {"декілька", "", ""},
        {"", "", ""},
        {"-1", "", ""},
        {" 0,12345678 ", "0.1234568", "0.1234568"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormaliseSummaryNumber(QString::fromUtf8(c.text)), QString::fromUtf8(c.coefficient))
            << c.text;
        EXPECT_EQ(NormaliseSummaryNumber(QString::fromUtf8(c.text), QStringLiteral("0.#######")),
                  QString::fromUtf8(c.nrd))
            << c.text;
    }
}

TEST(Summary, FilledFromThePagesAndCheckedByTheOutputButtons) {
    TRecordingSink sink;
    TGeneralData d = Data("200");
    d.RegionName = QStringLiteral("Київська область");
    d.DistrictName = QStringLiteral("Броварський район");
    d.CouncilName = QStringLiteral("Броварська міська рада");
    d.SettlementName = QStringLiteral("м. Бровари");
    d.KoatuuCode = QStringLiteral("3210600000");
    d.PopulationCount = 110000;
    TValuationResults b = OnesBoxes();
    b[TCoefficient::Nrd].Value = QStringLiteral("140");
    b[TCoefficient::District].Value = QStringLiteral("1");
    b[TCoefficient::Psr].Value = QStringLiteral("Броварський (П-1)");
    b[TCoefficient::Psr].Row = QStringLiteral("1");
    b[TCoefficient::Psr].Number = QStringLiteral("4");
    TCoefficientTable agro(TTableId::Agro, TTableKind::Cell, AgroCaptions());
    agro.AppendRow({QStringLiteral("1"), QStringLiteral("-"), QStringLiteral("2")});
    TSummary s;
    s.FileTerrID = QStringLiteral("UA32060050000030591");
    // FillSummary turns area "2" into "2.0" and joins the council and the settlement with ", ".
    // The PSR number comes from the Number of the Psr box, and the agro code comes from the middle
    // field of the agro row.
    FillSummary(s, d, b, agro);
    EXPECT_EQ(s.FileSq, QStringLiteral("2.0"));
    EXPECT_EQ(s.FileRada, QStringLiteral("Броварська міська рада, м. Бровари"));
    EXPECT_EQ(s.Files[TCoefficient::Nrd], QStringLiteral("140"));
    EXPECT_EQ(s.Files[TCoefficient::Km1], QStringLiteral("1.0"));
    EXPECT_EQ(s.FilePsgNo, QStringLiteral("4"));
    EXPECT_EQ(s.FileAgroCod, QStringLiteral("-"));
    EXPECT_EQ(s.FileYear, QStringLiteral("2026"));
    EXPECT_EQ(s.FileTerrCode, QStringLiteral("021"));
    // A passing check writes nothing to the sink.
    EXPECT_TRUE(CheckCreateXml(s));
    EXPECT_TRUE(sink.messages.isEmpty());

    // A settlement already in parentheses is joined with a single space instead of ", ".
    d.SettlementName = QStringLiteral("(м. Бровари)");
    FillSummary(s, d, b, agro);
    EXPECT_EQ(s.FileRada, QStringLiteral("Броварська міська рада (м. Бровари)"));

    // "декілька" leaves the summary edit empty and the output names the field.
    b[TCoefficient::Km1].Value = kSeveral;
    b[TCoefficient::Psr].Row.clear();
    // kSeveral leaves the Км1 field empty, and the cleared Psr row empties FilePsgName. The check
    // reports Км1, the first field at fault, and returns it through focus.
    FillSummary(s, d, b, agro);
    EXPECT_EQ(s.Files[TCoefficient::Km1], QString());
    EXPECT_EQ(s.FilePsgName, QString());
    TSummaryItem focus;
    EXPECT_FALSE(CheckCreateXml(s, &focus));
    EXPECT_EQ(sink.LastText(), QStringLiteral("Не визначені необхідні дані.\rПоле: Км1"));
    EXPECT_TRUE((focus == TSummaryItem{nullptr, TCoefficient::Km1}));
    // The update check stops on the same empty field but uses its own wording.
    EXPECT_FALSE(CheckUpdateXml(s));
    EXPECT_EQ(sink.LastText(), QStringLiteral("Відсутні необхідні дані.\rПоле: Км1"));

    // Tag 98 edits stop "Створити XML" only.
    b[TCoefficient::Km1].Value = QStringLiteral("1,0");
    // With Км1 back, only the PSR name is empty: the update check passes while the create check
    // names it.
    FillSummary(s, d, b, agro);
    EXPECT_TRUE(CheckUpdateXml(s));
    EXPECT_FALSE(CheckCreateXml(s));
    EXPECT_EQ(sink.LastText(), QStringLiteral("Не визначені необхідні дані.\rПоле: № ПСГ района"));

    b[TCoefficient::Psr].Row = QStringLiteral("1");
    FillSummary(s, d, b, agro);
    // OrganFromDB requires an organisation, and the focus then points at the Organisation member
    // instead of a coefficient.
    s.OrganFromDB = true;
    EXPECT_FALSE(CheckCreateXml(s, &focus));
    EXPECT_EQ(sink.LastText(), QStringLiteral("Не обрано організацію."));
    EXPECT_TRUE(focus == TSummaryItem{&TSummary::Organisation});
    s.Organisation = QStringLiteral("ТОВ Земля");
    // The create check refuses the impossible date 31.02 and accepts 28.02.
    s.ApproveDt = QStringLiteral("31.02.2025");
    EXPECT_FALSE(CheckCreateXml(s));
    EXPECT_EQ(sink.LastText(), QStringLiteral("Вказана некоректна дата затв.док."));
    s.ApproveDt = QStringLiteral("28.02.2025");
    EXPECT_TRUE(CheckCreateXml(s));
    s.ApproveDt = QStringLiteral("31.02.2025");
    // With BlockCreateApprove false, the impossible date no longer stops the create check.
    s.BlockCreateApprove = false;
    EXPECT_TRUE(CheckCreateXml(s));
}
