// The Км1, Км2 and Км3 tables of the shipped NGO.dat begin with their "none" row: a plot outside every listed
// zone is given row 1 with "1,0", and the stored row numbers, the check marks, the hidden rows and the
// calculation text agree with it. The documents read row 1 as "the coefficient does not apply" and take the
// table's first real zone from row 2.
#include "common/NumberFormat.h"
#include "common/RecordingSink.h"
#include "common/TextHelpers.h"
#include "support/TestSupport.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"
#include "valuation/ValuationSession.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct TZoneTable {
    const char* name;
    TCoefficientTable TNgoTables::*table;
    TCoefficient box;
    int textColumn;
    int valueColumn;
};

const TZoneTable kZoneTables[] = {
    {"Км1", &TNgoTables::Km1, TCoefficient::Km1, 1, 3},
    {"Км2", &TNgoTables::Km2, TCoefficient::Km2, 1, 2},
    {"Км3", &TNgoTables::Km3, TCoefficient::Km3, 1, 2},
};

TGeneralDataInput Plot(const QString& category, const QString& council, const QString& settlement) {
    TGeneralDataInput in;
    in.Area = QStringLiteral("0.25");
    in.Koatuu = QStringLiteral("3211900000");
    in.Region = QStringLiteral("Київська область");
    in.District = QStringLiteral("Фастівський район");
    in.Council = council;
    in.Settlement = settlement;
    in.Location = QStringLiteral("В межах");
    in.Centre = settlement;
    in.Population = QStringLiteral("45000");
    in.Category = category;
    in.Purpose = QStringLiteral("02.01");
    in.Year = QStringLiteral("2026");
    in.AgriLandType = QStringLiteral("рілля, перелоги");
    return in;
}

QString FactorLine(const QString& text, const QString& name) {
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (line.startsWith(name + QLatin1Char('='))) return line;
    return {};
}

class ShippedNgoTables : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
            ASSERT_TRUE(dir.CopyFromProgram(QString::fromLatin1(name))) << name;
        session.TerritorialZoneId = [](const TGeneralData&) { return QStringLiteral("000000"); };
        session.Initialize();
    }
    TTestProgramDir dir;
    TRecordingSink sink;
    TValuationSession session{GlobalVar().Settings};
};

TEST_F(ShippedNgoTables, RowOneOfEachZoneTableIsTheNoneRowWithOne) {
    for (const TZoneTable& z : kZoneTables) {
        SCOPED_TRACE(z.name);
        const TCoefficientTable& t = session.Tables.*z.table;
        ASSERT_GT(t.RowCount(), 1);
        bool ok = false;
        EXPECT_EQ(ParseNumber(t.Cell(0, z.valueColumn), &ok), 1.0);
        EXPECT_TRUE(ok) << t.Cell(0, z.valueColumn).toStdString();
        EXPECT_TRUE(t.Cell(0, z.textColumn).startsWith(QStringLiteral("не ")))
            << t.Cell(0, z.textColumn).toStdString();
        // The real zones follow, each with a coefficient of its own, and none of them is another "none" row.
        for (int r = 1; r < t.RowCount(); ++r) {
            EXPECT_FALSE(t.Cell(r, z.textColumn).startsWith(QStringLiteral("не "))) << r;
            EXPECT_TRUE(IsNumberText(t.Cell(r, z.valueColumn))) << r;
        }
    }
}

struct TPlotCase {
    const char* name;
    const char* category;
    const char* council;
    const char* settlement;
    // Row boxes of Км1, Км2, Км3 and the factors in the calculation text.
    const char* rows[3];
    const char* values[3];
    const char* lines[3];
    bool hidden; // every row of the three tables hidden (the coefficients do not apply)
};

TEST_F(ShippedNgoTables, StoredRowsCheckMarksHiddenRowsAndCalculationAgree) {
    const TPlotCase cases[] = {
        {"outside every zone",
         "200",
         "Фастівська міська рада",
         "м. Фастів",
         {"1", "1", "1"},
         {"1,0", "1,0", "1,0"},
         {"Км1=1", "Км2=1", "Км3=1"},
         false},
        {"in Kyiv's zone and a resort",
         "200",
         "Броварська міська рада",
         "м. Трускавець",
         {"2", "2", "1"},
         {"1.20", "1.20", "1,0"},
         {"Км1=1.2", "Км2=1.2", "Км3=1"},
         false},
        {"agricultural land",
         "100",
         "Броварська міська рада",
         "м. Трускавець",
         {"0", "0", "0"},
         {"1,0", "1,0", "1,0"},
         {"Км1=1", "Км2=1", "Км3=1"},
         true},
    };
    for (const TPlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(session.Apply(Plot(QString::fromLatin1(c.category), QString::fromUtf8(c.council),
                                       QString::fromUtf8(c.settlement)),
                                  TApplyButton::Apply))
            << sink.LastText().toStdString();
        const QString text = session.CalculationText();
        for (int i = 0; i < 3; ++i) {
            const TZoneTable& z = kZoneTables[i];
            SCOPED_TRACE(z.name);
            const TCoefficientResult& box = session.Results[z.box];
            const TCoefficientTable& t = session.Tables.*z.table;
            EXPECT_EQ(box.Row, QString::fromLatin1(c.rows[i]));
            EXPECT_EQ(box.Value, QString::fromUtf8(c.values[i]));
            EXPECT_EQ(FactorLine(text, QString::fromUtf8(z.name)), QString::fromUtf8(c.lines[i]));
            const int row = box.Row.toInt();
            if (row > 0) {
                // The chosen row is the stored one, and its value is the result's.
                ASSERT_TRUE(session.ChosenCell(t));
                EXPECT_EQ(session.ChosenCell(t)->Row, row - 1);
                EXPECT_EQ(ParseNumber(QString(t.Cell(row - 1, z.valueColumn)).replace(',', '.'), nullptr),
                          ParseNumber(QString(box.Value).replace(',', '.'), nullptr));
                // Row 1 is what the documents read as "does not apply".
                EXPECT_EQ(t.Cell(row - 1, z.textColumn).startsWith(QStringLiteral("не ")), row == 1);
            } else {
                EXPECT_FALSE(session.ChosenCell(t));
            }
            EXPECT_EQ(session.Choices[z.box].Applicable, !c.hidden);
        }
    }
}

} // namespace
