// The Клк picker: the pages' filter on its table, cell clicks and the check of the chosen value.
#include "valuation/KlkPicker.h"
#include "common/RecordingSink.h"
#include "valuation/CoefficientFilter.h"
#include "valuation/CoefficientRules.h"
#include "valuation/NgoTables.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Three dod13 lines fill the Клк table; the last has a single value, written with a comma, and no
// second value.
class KlkPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ParseNgoTables(tables_, {U("dod13=Київська\t1.5\t1.1"), U("dod13=Кам’янка-Бузька\t1.4\t1.0"),
                                 U("dod13=Вінницька\t1,3")});
        ASSERT_EQ(tables_.Klk.RowCount(), 3);
    }
    QVector<bool> Visible() const {
        QVector<bool> v;
        for (int r = 0; r < tables_.Klk.RowCount(); ++r)
            v << filter_.IsRowShown(r);
        return v;
    }
    TNgoTables tables_;
    // The filter works on the Клк table, and Visible reads back which of its rows it shows.
    TCoefficientFilter filter_{&tables_.Klk};
};

// Matching ignores case and treats the straight apostrophe as ’. A search under three characters
// after trimming returns false and leaves the rows as they were, and Release shows every row
// again.
TEST_F(KlkPickerTest, FilterOnTheUnitName) {
    EXPECT_FALSE(filter_.Apply(QStringLiteral(" ки "))); // under three characters: nothing changes
    EXPECT_EQ(Visible(), (QVector<bool>{true, true, true}));
    EXPECT_TRUE(filter_.Apply(U("КИЇВ")));
    EXPECT_EQ(Visible(), (QVector<bool>{true, false, false}));
    EXPECT_TRUE(filter_.Apply(U("кам'ян")));
    EXPECT_EQ(Visible(), (QVector<bool>{false, true, false}));
    filter_.Release();
    EXPECT_EQ(Visible(), (QVector<bool>{true, true, true}));
}

// Only columns 1 and 2 hold values. Column 0 and a row past the end give no value, while an absent
// second value gives an empty string.
TEST_F(KlkPickerTest, CellClicksGiveTheValueOfColumnsOneAndTwo) {
    const TCoefficientTable& klk = tables_.Klk;
    EXPECT_EQ(KlkCellValue(klk, 0, 1), std::optional<QString>(U("1.5")));
    EXPECT_EQ(KlkCellValue(klk, 1, 2), std::optional<QString>(U("1.0")));
    EXPECT_EQ(KlkCellValue(klk, 2, 2), std::optional<QString>(QString()));
    EXPECT_FALSE(KlkCellValue(klk, 0, 0).has_value());
    EXPECT_FALSE(KlkCellValue(klk, 3, 1).has_value());
}

// Empty text means nothing was chosen. Zero in either notation and non-numbers are rejected, while
// a comma decimal or surrounding spaces pass with no message.
TEST(KlkPicker, TheChosenValueMustBeANonZeroNumber) {
    TRecordingSink sink;
    struct Case {
        const char* value;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {"", false, "Значення не обрано."},
        {"0", false, "Значення не є дійсним коефіцієнтом."},
        {"0,0", false, "Значення не є дійсним коефіцієнтом."},
        {"abc", false, "Значення не є дійсним коефіцієнтом."},
        {"1,3", true, ""},
        {" 1.15 ", true, ""},
    };
    for (const Case& c : cases) {
        sink.Clear();
        EXPECT_EQ(KlkAcceptValue(U(c.value)), c.ok) << c.value;
        EXPECT_EQ(sink.LastText(), U(c.message)) << c.value;
    }
}

} // namespace
