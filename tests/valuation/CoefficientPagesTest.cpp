/*
 * Checks the built-in agro group list: 84 codes kept in their given order with no duplicates, and
 * choice entries made of a leading "-" entry followed by one "code-name" text per code.
 */
#include "valuation/CoefficientPages.h"

#include <gtest/gtest.h>

namespace {

TEST(CoefficientPages, AgroGroupListKeepsItsOrderAndGivesBackTheCode) {
    const QStringList codes = AgroGroupCodes();
    const QStringList entries = BuiltInAgroGroupEntries();
    ASSERT_EQ(codes.size(), 84);
    ASSERT_EQ(entries.size(), 85);
    EXPECT_EQ(entries.first(), "-");
    EXPECT_EQ(codes.first(), "49");
    EXPECT_EQ(codes.last(), "222");
    // 218 sits right before 217, so the list keeps its given order and is not sorted by code.
    EXPECT_EQ(codes.indexOf("218") + 1, codes.indexOf("217"));
    EXPECT_EQ(QStringList(codes).removeDuplicates(), 0);
    EXPECT_EQ(entries[1], "49-Черноземы оподзоленные и реградированные слабосмытые");
    EXPECT_TRUE(entries.contains("143.4-Лугово-болотные солончаковатые неосушенные почвы"));
    EXPECT_EQ(entries.last(), "222-Пассивные оползни");
    // Entry i + 1 gives back code i, because the leading "-" entry shifts every entry by one.
    for (int i = 0; i < codes.size(); ++i)
        EXPECT_EQ(AgroCodeFromChoice(entries[i + 1]), codes[i]) << i;
    EXPECT_EQ(AgroCodeFromChoice(entries[0]), "-");
}

} // namespace
