/*
 * Checks that FindLicensee reads a licensee row from a SQLite reference database. The test builds
 * the reference tables from the small sources and inserts one row. It expects the named row back
 * as a column-to-value map, including columns that were never filled. A name not in the table
 * fails with kNoRecordsText, and a null module fails with kNoConnectionText.
 */
#include "exchange/OrganisationLookup.h"

#include "common/Messages.h"
#include "data/ReferenceDatabase.h"
#include "data/SqlHelpers.h"
#include "data/TFormMain.h"
#include "data/TestEngines.h"

#include "support/StatusAssert.h"
#include <gtest/gtest.h>

namespace {

TEST(OrganisationLookup, ReadsTheNamedLicenseeFromTheReferenceDatabase) {
    TTestDatabases db(TEngine::Sqlite);
    ZEMLYAR_REQUIRE_ENGINE(db);
    db.WriteConnectionFiles();
    TFormMain module{GlobalVar().Settings};
    ASSERT_TRUE(Succeeded(module.OpenReferenceDatabase()));
    QString error;
    ASSERT_TRUE(BuildReferenceDatabase(module.ADOQueryRef, SmallReferenceSources(), &error))
        << error.toStdString();
    // The name contains an apostrophe and the full name contains quotes, values that are bound as
    // parameters. The lookup below must still match the name exactly.
    ASSERT_TRUE(Succeeded(RunSql(module.ADOQueryRef,
                                 "INSERT INTO ліцензіати (назва, повна_назва, едрпо) VALUES (?, ?, ?)",
                                 {"Бюро О'Коннор", "ТОВ \"Бюро О'Коннор\"", "12345678"}, false, false)));

    QMap<QString, QString> row;
    const TStatus found = FindLicensee(&module, "Бюро О'Коннор", &row);
    ASSERT_TRUE(found) << found.Error().toStdString();
    EXPECT_EQ(row.value("повна_назва"), "ТОВ \"Бюро О'Коннор\"");
    EXPECT_EQ(row.value("едрпо"), "12345678");
    // value() also returns an empty string for a key that is absent, so the contains check after
    // it is what shows that unfilled columns are still in the map.
    EXPECT_EQ(row.value("інн"), "");
    EXPECT_TRUE(row.contains("виконавець_сертиф_номер"));

    const TStatus missing = FindLicensee(&module, "Інше бюро", &row);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.Error(), kNoRecordsText);
}

TEST(OrganisationLookup, WithoutADatabaseTheFailureSaysSo) {
    QMap<QString, QString> row;
    const TStatus found = FindLicensee(nullptr, "Бюро", &row);
    EXPECT_FALSE(found);
    EXPECT_EQ(found.Error(), kNoConnectionText);
}

} // namespace
