/*
 * Exercises ValidateGeneralData, which checks a TGeneralDataInput of raw text fields and returns
 * an empty string on success or the message of the first failing check. On success it writes
 * normalised values into the TGeneralData it is given, and on a failure the tests show nothing is
 * written. Every case starts from ValidInput and edits one or two fields, so a failure points at
 * the edited field. The optional third argument becomes BaseYear, and a fourth, when given,
 * receives "population" when the population check is what failed.
 */
#include "valuation/GeneralData.h"

#include <gtest/gtest.h>

namespace {

// A complete input that passes. Category 200 needs neither a water nor a forest type, and the
// region carries outer spaces so the applied-values test also shows trimming.
TGeneralDataInput ValidInput() {
    TGeneralDataInput in;
    in.Area = QStringLiteral("0.25");
    in.Koatuu = QStringLiteral("3221200000");
    in.Region = QStringLiteral(" Київська область ");
    in.District = QStringLiteral("Броварський район");
    in.Council = QStringLiteral("Броварська міська рада");
    in.Settlement = QStringLiteral("м. Бровари, вул. Київська");
    in.Location = QStringLiteral("В межах");
    in.Centre = QStringLiteral("м. Бровари");
    in.Population = QStringLiteral("110000");
    in.Category = QStringLiteral("200-землі житлової та громадської забудови");
    in.Purpose = QStringLiteral("02.01-Для будівництва і обслуговування житлового будинку");
    in.Year = QStringLiteral("2026");
    in.AgriLandType = QStringLiteral("несільськогосподарські угіддя");
    return in;
}

// Builds the message for an absent required parameter, with its name in quotes; Wrong adds the
// suffix used when a value is present but does not parse or is out of range.
QString Missing(const char* p) {
    return QStringLiteral("Відсутній обов'язковий параметр \"%1\"").arg(QString::fromUtf8(p));
}
QString Wrong(const char* p) {
    return Missing(p) + QStringLiteral(" або некоректний");
}

} // namespace

// Category and purpose keep only the code before the dash ("200", "02.01"), the region is trimmed,
// the third argument 2021 lands in BaseYear, and the year of valuation comes from the input's
// "2026".
TEST(GeneralData, ValidInputIsApplied) {
    TGeneralData d;
    ASSERT_EQ(ValidateGeneralData(ValidInput(), &d, 2021), QString());
    EXPECT_EQ(d.AreaText, QStringLiteral("0.25"));
    EXPECT_EQ(d.CategoryCode, QStringLiteral("200"));
    EXPECT_EQ(d.PurposeCode, QStringLiteral("02.01"));
    EXPECT_EQ(d.RegionName, QStringLiteral("Київська область"));
    EXPECT_EQ(d.LocationKind, QStringLiteral("В межах"));
    EXPECT_EQ(d.PopulationCount, 110000);
    EXPECT_EQ(d.YearOfValuation, 2026);
    EXPECT_EQ(d.BaseYear, 2021);
}

// Numbers lose their spaces and take a point for the comma, so " 1 234,5 " gives "1234.5" and "1
// 200" gives 1200. The category code is trimmed before the dash. Straight and back apostrophes
// become ’ in the district, council, settlement and centre names.
TEST(GeneralData, TextsAreNormalised) {
    TGeneralDataInput in = ValidInput();
    in.Area = QStringLiteral(" 1 234,5 ");
    in.Population = QStringLiteral("1 200");
    in.Region = QStringLiteral("Кам'янська`область");
    in.District = QStringLiteral(" Кам'янський район ");
    in.Council = QStringLiteral("Кам'янська");
    in.Settlement = QStringLiteral("с. Мар`янівка");
    in.Centre = QStringLiteral("с. Кам'янка");
    in.Category = QStringLiteral(" 100 -землі с/г");
    in.Purpose = QStringLiteral("01.01");
    TGeneralData d;
    ASSERT_EQ(ValidateGeneralData(in, &d), QString());
    EXPECT_EQ(d.AreaText, QStringLiteral("1234.5"));
    EXPECT_EQ(d.PopulationCount, 1200);
    EXPECT_EQ(d.CategoryCode, QStringLiteral("100"));
    EXPECT_EQ(d.PurposeCode, QStringLiteral("01.01"));
    EXPECT_EQ(d.RegionName, QStringLiteral("Кам'янська`область")); // the region keeps its apostrophes
    EXPECT_EQ(d.DistrictName, QStringLiteral("Кам’янський район"));
    EXPECT_EQ(d.CouncilName, QStringLiteral("Кам’янська"));
    EXPECT_EQ(d.SettlementName, QStringLiteral("с. Мар’янівка"));
    EXPECT_EQ(d.CentreName, QStringLiteral("с. Кам’янка"));
}

// Where two fields are broken at once, the message names the earlier check, which fixes the order:
// category, purpose, region, district, council, KOATUU, location, area. Each case also seeds
// CategoryCode, so the check after the call proves a failure leaves the target untouched.
TEST(GeneralData, ChecksRunInOrderWithTheirMessages) {
    using Edit = void (*)(TGeneralDataInput&);
    const struct {
        Edit edit;
        QString message;
    } cases[] = {
        {[](TGeneralDataInput& i) {
             i.Category = QStringLiteral(" ");
             i.Purpose.clear();
         },
         Missing("Категорія земель")},
        {[](TGeneralDataInput& i) {
             // A purpose whose code before the dash is empty counts as missing, and it is reported
             // ahead of the cleared region.
             i.Purpose = QStringLiteral(" -назва");
             i.Region.clear();
         },
         Missing("Цільове призначення")},
        {[](TGeneralDataInput& i) { i.Region = QStringLiteral("  "); }, Missing("Область")},
        {[](TGeneralDataInput& i) { i.District.clear(); }, Missing("Район")},
        {[](TGeneralDataInput& i) { i.Council = QStringLiteral(" "); }, Missing("Рада")},
        {[](TGeneralDataInput& i) { i.Koatuu.clear(); }, Missing("КОАТУУ")},
        {[](TGeneralDataInput& i) {
             // Location is checked before area, so the blank location wins over the cleared area.
             i.Location = QStringLiteral(" ");
             i.Area.clear();
         },
         Missing("В межах")},
        {[](TGeneralDataInput& i) { i.Area = QStringLiteral("0"); }, Wrong("Площа")},
        {[](TGeneralDataInput& i) { i.Area = QStringLiteral("0,0"); }, Wrong("Площа")},
        {[](TGeneralDataInput& i) { i.Area = QStringLiteral("abc"); }, Wrong("Площа")},
        {[](TGeneralDataInput& i) { i.Area = QStringLiteral("-0,25"); }, Wrong("Площа")},
        {[](TGeneralDataInput& i) { i.Population = QStringLiteral("12,5"); }, Wrong("Кількість нас.")},
        {[](TGeneralDataInput& i) { i.Population = QStringLiteral("0"); }, Wrong("Кількість нас.")},
        {[](TGeneralDataInput& i) { i.Population = QStringLiteral("-"); }, Wrong("Кількість нас.")},
        {[](TGeneralDataInput& i) { i.Population = QStringLiteral("-500"); }, Wrong("Кількість нас.")},
        {[](TGeneralDataInput& i) { i.Year = QStringLiteral("двадцять"); }, Wrong("Рік оцінки")},
        {[](TGeneralDataInput& i) { i.Year = QStringLiteral("0"); }, Wrong("Рік оцінки")},
        {[](TGeneralDataInput& i) { i.Year = QStringLiteral("2019"); },
         QStringLiteral("Невідповідний параметр \"Рік оцінки\"")},
        {[](TGeneralDataInput& i) { i.Year = QStringLiteral("2041"); },
         QStringLiteral("Невідповідний параметр \"Рік оцінки\"")},
        {[](TGeneralDataInput& i) {
             // Categories 100, 800 and 700 each require their own type field. ValidInput leaves
             // the water and forest types unset, and this case blanks the agricultural one.
             i.Category = QStringLiteral("100-с/г");
             i.AgriLandType = QStringLiteral(" ");
         },
         Missing("Вид угідь для с/г")},
        {[](TGeneralDataInput& i) { i.Category = QStringLiteral("800-водний"); },
         Missing("Вид водного об'єкту")},
        {[](TGeneralDataInput& i) { i.Category = QStringLiteral("700-лісовий"); },
         Missing("Вид лісового об'єкту")},
    };
    for (const auto& c : cases) {
        TGeneralDataInput in = ValidInput();
        c.edit(in);
        TGeneralData d;
        d.CategoryCode = QStringLiteral("unchanged");
        EXPECT_EQ(ValidateGeneralData(in, &d), c.message);
        EXPECT_EQ(d.CategoryCode, QStringLiteral("unchanged")); // nothing applied on a failure
    }
}

// The year range is inclusive from 2020 to 2040, next to the rejected 2019 and 2041 above. A comma
// area and the type fields of categories 800 and 700 also pass.
TEST(GeneralData, BoundaryValuesPass) {
    using Edit = void (*)(TGeneralDataInput&);
    const Edit cases[] = {
        [](TGeneralDataInput& i) { i.Year = QStringLiteral("2020"); },
        [](TGeneralDataInput& i) { i.Year = QStringLiteral("2040"); },
        [](TGeneralDataInput& i) { i.Area = QStringLiteral("0,25"); },
        [](TGeneralDataInput& i) { i.AgriLandType.clear(); }, // category 200 does not need it
        [](TGeneralDataInput& i) {
            i.Category = QStringLiteral("800-водний");
            i.WaterObjectType = QStringLiteral("інше значення");
        },
        [](TGeneralDataInput& i) {
            i.Category = QStringLiteral("700-лісовий");
            i.ForestType = QStringLiteral("інші ліси");
        },
    };
    for (Edit edit : cases) {
        TGeneralDataInput in = ValidInput();
        edit(in);
        TGeneralData d;
        EXPECT_EQ(ValidateGeneralData(in, &d), QString());
    }
}

// The population is required exactly where the amount depends on it: Нрд of appendix 1 (by population
// band) or Кмц1 as the Кмц of the category. Elsewhere an unknown one ("-" of the import, or nothing)
// applies as 0; a typed one must still be a number.
TEST(GeneralData, PopulationIsRequiredOnlyWhereTheAmountDependsOnIt) {
    // needed marks the category and location pairs where an unknown population fails. Every other
    // pair must accept it and store 0 as the count.
    const struct {
        const char* category;
        const char* location;
        bool needed;
    } cases[] = {
        {"100-с/г", "За межами", false},       {"200-житлова", "За межами", true},
        {"300-заповідна", "В межах", false},   {"400-оздоровча", "В межах", true},
        {"400-оздоровча", "За межами", false}, {"500-рекреаційна", "За межами", true},
        {"600-історична", "В межах", false},   {"700-лісовий", "В межах", false},
        {"800-водний", "В межах", false},      {"900-промисловість", "За межами", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category + std::string(" ") + c.location);
        // A dash, an empty string and a blank all count as an unknown population.
        for (const char* unknown : {"-", "", " "}) {
            TGeneralDataInput in = ValidInput();
            in.Category = QString::fromUtf8(c.category);
            in.Location = QString::fromUtf8(c.location);
            in.WaterObjectType = QStringLiteral("інше значення");
            in.ForestType = QStringLiteral("інші ліси");
            in.Population = QString::fromUtf8(unknown);
            TGeneralData d;
            QString field;
            // 2020 fills the third argument so the fourth can be given. That fourth argument names
            // "population" only when the population is what failed, and stays empty otherwise.
            EXPECT_EQ(ValidateGeneralData(in, &d, 2020, &field).isEmpty(), !c.needed) << unknown;
            EXPECT_EQ(field, c.needed ? QStringLiteral("population") : QString());
            if (!c.needed) {
                EXPECT_EQ(d.PopulationCount, 0);
            }
            // A typed value that is not a whole positive number fails for every category and
            // location. A null target still yields the message.
            in.Population = QStringLiteral("12,5");
            EXPECT_EQ(ValidateGeneralData(in, nullptr), Wrong("Кількість нас."));
        }
    }
}
