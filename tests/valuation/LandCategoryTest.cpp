// The land-category catalogue against the reference files it must cover: the general data's list, the
// appendix-2 table of the shipped NGO.dat and the categories of the exchange files.
#include "valuation/LandCategory.h"
#include "common/GlobalVar.h"
#include "common/ProgramFiles.h"

#include "support/TestSupport.h"
#include "valuation/Calculation.h"
#include "valuation/Coefficients.h"
#include "valuation/GeneralData.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(LandCategory, EveryEntryOfTheCategoryListIsACatalogueCode) {
    const QStringList list = CategoryList();
    ASSERT_EQ(list.size(), kLandCategoryCount);
    for (const TLandCategoryInfo& c : LandCategories()) {
        SCOPED_TRACE(c.Code.toStdString());
        EXPECT_EQ(&LandCategoryInfo(c.Id), &c);
        EXPECT_EQ(FindLandCategory(CodeBeforeDash(list[static_cast<int>(c.Id)])), &c);
        EXPECT_TRUE(IsKnownCategoryCode(c.Code));
    }
    EXPECT_EQ(FindLandCategory(QStringLiteral("1000")), nullptr);
    EXPECT_EQ(FindLandCategory(QString()), nullptr);
}

// The appendix-2 table names exactly the categories whose Нрд it gives (somewhere), so every such plot
// finds its row and no row stands for a category that never reads it.
TEST(LandCategory, ShippedAppendix2TableHasARowForEveryCategoryThatReadsIt) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram(kNgoFile));
    TNgoTables tables;
    ASSERT_TRUE(LoadNgoTables(tables, TRefFiles{WritableProgramDir(GlobalVar().Settings)}.Path(kNgoFile)));
    QSet<QString> inTable;
    for (int r = 0; r < tables.Nrd2.RowCount(); ++r)
        inTable.insert(CodeBeforeDash(tables.Nrd2.Cell(r, NgoColumns::kNrd2Category)));
    QSet<QString> reading;
    for (const TLandCategoryInfo& c : LandCategories())
        if (c.NrdAppendix2Somewhere()) reading.insert(c.Code);
    EXPECT_EQ(inTable, reading);
}

TEST(LandCategory, EveryCategoryOfTheExchangeFixturesIsKnown) {
    static const QRegularExpression category(QStringLiteral("<Category>\\s*([^<]*?)\\s*</Category>"));
    const QDir folder(TestDataPath(QStringLiteral("exchange")));
    int seen = 0;
    for (const QString& name : folder.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        const QString text = QString::fromUtf8(ReadBytes(folder.filePath(name)));
        for (auto it = category.globalMatch(text); it.hasNext();) {
            const QString code = it.next().captured(1);
            EXPECT_NE(FindLandCategory(code), nullptr) << name.toStdString() << ": " << code.toStdString();
            ++seen;
        }
    }
    EXPECT_GT(seen, 0);
}

// Кмц that is a coefficient's value: the coefficient has a table to choose it from, and the category's
// Кмц comes out as that value with its note.
TEST(LandCategory, KmcOfACoefficientIsThatCoefficientsValue) {
    for (const TLandCategoryInfo& c : LandCategories())
        for (const QString& location : {kInsideSettlement, kOutsideSettlement}) {
            SCOPED_TRACE(c.Code.toStdString() + " " + location.toStdString());
            const TCategoryKmc& kmc = c.Kmc(location);
            if (kmc.Source != TKmcSource::Coefficient) continue;
            ASSERT_NE(kmc.Coefficient, TCoefficient::Count);
            EXPECT_NE(CoefficientInfo(kmc.Coefficient).Table, nullptr);
            EXPECT_FALSE(kmc.Note.isEmpty());
            TKmcInputs in;
            in.Values[kmc.Coefficient] = 1.7;
            const TKmcRule rule = KmcByCategory(c.Code, QString(), location, QString(), in);
            EXPECT_DOUBLE_EQ(rule.Kmc, 1.7);
            EXPECT_EQ(rule.Note, kmc.Note);
        }
}
