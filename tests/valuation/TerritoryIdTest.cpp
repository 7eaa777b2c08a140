// The territory ID from an address: normalisation, and the look-ups on the shipped codifier and on both
// engines.
#include "valuation/TerritoryId.h"
#include "common/Messages.h"
#include "data/ReferenceDatabase.h"
#include "data/TFormMain.h"
#include "data/TestEngines.h"

#include <gtest/gtest.h>

#include "support/StatusAssert.h"
#include <memory>

namespace {

// Shorthand that turns the UTF-8 literals of the tables below into QString.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Each normaliser drops the kind word of its level. For councils it also removes the "на
// території" prefix and turns a genitive name back into the nominative (Бобровицької becomes
// Бобровицька, Широкого becomes Широкий). Settlement prefixes are dropped with or without a space,
// text after a comma is cut, brackets are removed, and blank input gives an empty string.
TEST(TerritoryIdNormalisation, NamesLoseTheirKindWords) {
    struct Case {
        QString (*fn)(const QString&);
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {NormaliseRegionName, "Чернігівська область", "Чернігівська"},
        {NormaliseDistrictName, "Ніжинський район", "Ніжинський"},
        {NormaliseCouncilName, "на території Бобровицької міської ради", "Бобровицька"},
        {NormaliseCouncilName, "На території Крутівської сільської ради", "Крутівська"},
        {NormaliseCouncilName, "Бобровицька міська рада", "Бобровицька"},
        {NormaliseCouncilName, "на території Широкого сільського округу", "Широкий"},
        {NormaliseSettlementName, "м. Бобровиця", "Бобровиця"},
        {NormaliseSettlementName, "с.Пам'ятне, вул. Шевченка, 5", "Пам'ятне"},
        {NormaliseSettlementName, "смт Іванків", "Іванків"},
        {NormaliseSettlementName, "с-ще Миру (Ніжинський р-н)", "Миру Ніжинський р-н"},
        {NormaliseSettlementName, "  ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(U(c.in)), U(c.out)) << c.in;
    // TerritoryIdOfCode keeps the last six characters of a full code, so "UA74040050010084586"
    // gives "084586", and it returns an empty string for "123".
    EXPECT_EQ(TerritoryIdOfCode(QStringLiteral("UA74040050010084586")), QStringLiteral("084586"));
    EXPECT_EQ(TerritoryIdOfCode(QStringLiteral("123")), QString());
}

// One address and the ID expected from it; an empty id means the look-up must find nothing.
struct AddressCase {
    const char* name;
    const char* region;
    const char* district;
    const char* council;
    const char* settlement;
    const char* location;
    const char* id;
};

// Every case exists in the shipped codifier and in the small one of the tests.
const AddressCase kAddressCases[] = {
    {"settlement inside its community", "Чернігівська область", "Ніжинський район", "Бобровицька міська рада",
     "м. Бобровиця", "В межах", "084586"},
    {"community without a settlement", "Чернігівська область", "Ніжинський район", "Бобровицька міська рада",
     "", "За межами", "013413"},
    {"outside a settlement: the settlement is ignored", "Чернігівська область", "Ніжинський район",
     "Бобровицька міська рада", "м. Бобровиця", "За межами", "013413"},
    {"council in the genitive", "Чернігівська область", "Ніжинський район",
     "на території Бобровицької міської ради", "м. Бобровиця", "В межах", "084586"},
    {"straight apostrophe in the settlement", "Чернігівська область", "Ніжинський район",
     "Крутівська сільська рада", "с. Пам'ятне", "В межах", "068401"},
    {"settlement that does not exist", "Чернігівська область", "Ніжинський район", "Бобровицька міська рада",
     "с. Неіснуюче", "В межах", ""},
    {"inside without a settlement", "Чернігівська область", "Ніжинський район", "Бобровицька міська рада", "",
     "В межах", ""},
    {"no region", "", "Ніжинський район", "Бобровицька міська рада", "м. Бобровиця", "В межах", ""},
    {"unknown district", "Чернігівська область", "Невідомий район", "Бобровицька міська рада", "",
     "За межами", ""},
    {"Kyiv as the region", "м. Київ", "Голосіївський район", "Київська міська рада", "м. Київ", "В межах",
     "093317"},
    {"Kyiv without district or council", "Київ", "", "", "", "В межах", "093317"},
    {"Sevastopol", "м. Севастополь", "", "", "", "За межами", "065278"},
    {"Kyiv oblast is no city", "Київська область", "", "", "", "За межами", ""},
    {"apostrophe that would end the literal", "Чернігівська область", "Ніжинський' OR '1'='1 район",
     "Бобровицька міська рада", "", "За межами", ""},
};

// Runs every address case through the given query, so the same table checks the shipped codifier
// and the small one built on each engine. The cases show that "За межами" resolves to the
// community and ignores the settlement, "В межах" needs a settlement, and the cities Kyiv and
// Sevastopol resolve from the region alone.
void CheckAddresses(TDataQuery& query) {
    for (const AddressCase& c : kAddressCases) {
        const TAddressForId a{U(c.region), U(c.district), U(c.council), U(c.settlement), U(c.location)};
        EXPECT_EQ(TerritoryIdFromAddress(query, a), U(c.id)) << c.name;
    }
}

// Without an ID the end page says which parts it looked up and where the look-up stopped.
TEST(TerritoryIdFromAddress, SaysWhyNoIdWasFound) {
    TTestProgramDir dir;
    // OpenReferenceDatabase below opens the ref.db copied into the test's program directory.
    ASSERT_TRUE(dir.CopyFromProgram(QStringLiteral("ref.db")));
    TFormMain module{GlobalVar().Settings};
    ASSERT_TRUE(Succeeded(module.OpenReferenceDatabase()));
    const struct {
        const char* name;
        TAddressForId address;
        const char* reason;
    } cases[] = {
        {"parts missing",
         {U("Чернігівська область"), U(""), U(""), U(""), U("В межах")},
         "в адресі бракує: район, рада/ОТГ, населений пункт (ділянка в межах населеного пункту)"},
        {"district",
         {U("Чернігівська область"), U("Невідомий район"), U("Бобровицька міська рада"), U(""),
          U("За межами")},
         "район \"Невідомий\" не знайдено в кодифікаторі"},
        {"community",
         {U("Чернігівська область"), U("Ніжинський район"), U("Невідома сільська рада"), U(""),
          U("За межами")},
         "громаду \"Невідома\" не знайдено в районі \"Ніжинський\""},
        {"settlement",
         {U("Чернігівська область"), U("Ніжинський район"), U("Бобровицька міська рада"), U("с. Неіснуюче"),
          U("В межах")},
         "населений пункт \"Неіснуюче\" не знайдено в громаді \"Бобровицька\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On every case Id is empty and Failure names the first level that could not be resolved,
        // using the normalised name in quotes.
        const TTerritoryIdLookup found = LookUpTerritoryId(module.ADOQueryRef, c.address);
        EXPECT_EQ(found.Id, QString());
        EXPECT_EQ(found.Failure, U(c.reason));
        // The end-page text uses carriage returns as line breaks: a heading, the parts looked up
        // with the region shown normalised, and a "Причина:" line carrying Failure.
        const QString text = TerritoryIdNotFoundText(found);
        EXPECT_TRUE(text.startsWith(U("ID КАТОТТГ за адресою не знайдено.\rОбласть: Чернігівська\r")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(U("\rПричина: ") + U(c.reason) + U("\r"))) << text.toStdString();
    }
}

TEST(TerritoryIdFromAddress, OnTheShippedCodifier) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram(QStringLiteral("ref.db")));
    TFormMain module{GlobalVar().Settings};
    ASSERT_TRUE(Succeeded(module.OpenReferenceDatabase()));
    CheckAddresses(module.ADOQueryRef);
}

class TerritoryIdEngines : public ::testing::TestWithParam<TEngine> {};

TEST_P(TerritoryIdEngines, OnTheSmallCodifier) {
    TTestDatabases db(GetParam());
    ZEMLYAR_REQUIRE_ENGINE(db);
    // The connection files are written before the module opens its reference database, so that it
    // connects to this engine; the small codifier is then built there from SmallReferenceSources.
    db.WriteConnectionFiles();
    TFormMain module{GlobalVar().Settings};
    ASSERT_TRUE(Succeeded(module.OpenReferenceDatabase()));
    QString error;
    ASSERT_TRUE(BuildReferenceDatabase(module.ADOQueryRef, SmallReferenceSources(), &error))
        << error.toStdString();
    CheckAddresses(module.ADOQueryRef);
}

INSTANTIATE_TEST_SUITE_P(Engines, TerritoryIdEngines, ::testing::Values(TEngine::Sqlite, TEngine::Postgres),
                         [](const auto& p) { return EngineName(p.param); });

} // namespace
