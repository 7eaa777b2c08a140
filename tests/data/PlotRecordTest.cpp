// The record's numbers and dates: what the stored or typed text means, and that a text which is not a number
// or a date reads as none rather than as a zero or today.
#include "data/PlotRecord.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TNumberCase {
    const char* Text;
    std::optional<double> Area;
    std::optional<qint64> Whole;
};

TEST(PlotRecord, NumbersReadFromTheTextOrNotAtAll) {
    const TNumberCase cases[] = {
        {"0.2500", 0.25, std::nullopt},
        {" 0,1079 ", 0.1079, std::nullopt},
        {"12", 12.0, 12},
        {"-3", -3.0, -3},
        {"", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"1 234", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"99999999999999999999", 1e20, std::nullopt}, // too large for a whole number: none, not zero
    };
    for (const TNumberCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TPlotRecord r;
        r.Area = r.Amount = r.Population = r.ValuationYear = QString::fromUtf8(c.Text);
        EXPECT_EQ(r.AreaHa(), c.Area);
        EXPECT_EQ(r.AmountUah(), c.Area);
        EXPECT_EQ(r.PopulationCount(), c.Whole);
        EXPECT_EQ(r.ValuationYearNumber(), c.Whole ? std::optional<int>(int(*c.Whole)) : std::nullopt);
    }
    TPlotRecord big;
    big.ValuationYear = QStringLiteral("5000000000"); // a whole number, but no year
    EXPECT_EQ(big.ValuationYearNumber(), std::nullopt);
    EXPECT_EQ(std::optional<qint64>(5000000000LL),
              (TPlotRecord{{&TPlotRecord::Population, "5000000000"}}.PopulationCount()));
}

TEST(PlotRecord, DatesAsStoredOrAsTyped) {
    const struct {
        const char* Text;
        QDate Date;
    } cases[] = {
        {"2026-03-01", QDate(2026, 3, 1)},
        {" 01.03.2026 ", QDate(2026, 3, 1)},
        {"2026-02-30", QDate()},
        {"30.02.2026", QDate()},
        {"2026-3-1", QDate()},
        {"", QDate()},
        {"вчора", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TPlotRecord r;
        r.ValuationDate = r.ContractDate = QString::fromUtf8(c.Text);
        EXPECT_EQ(r.ValuationDay(), c.Date);
        EXPECT_EQ(r.ContractDay(), c.Date);
    }
}

} // namespace
