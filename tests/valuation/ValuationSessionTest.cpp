/*
 * Exercises TValuationSession end to end against reference files written into the test's program
 * directory. Initialize reads the settings and tables. Apply checks the typed general data and
 * only when it passes stores it, writes the population and address files, fills the coefficient
 * results and computes Кні. Hand choices (OnRowCheckChanged, OnCellClicked, NoteZoneId) then move
 * single results, and ChosenCell, CalculationText and ValuationFault read the state back. Each
 * test writes its files before building and initialising the session, and messages are checked
 * word for word through the recording sink.
 */
#include "valuation/ValuationSession.h"
#include "common/CodePage.h"
#include "common/GlobalVar.h"
#include "common/Ini.h"
#include "common/RecordingSink.h"
#include "common/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a complete general-data input. Callers vary only the category code, to which "-категорія"
// is appended, and the location, which defaults to inside the settlement.
TGeneralDataInput Input(const QString& category, const QString& location = QStringLiteral("В межах")) {
    TGeneralDataInput in;
    in.Area = QStringLiteral("2");
    in.Koatuu = QStringLiteral("3221200000");
    in.Region = QStringLiteral("Київська область");
    in.District = QStringLiteral("Броварський район");
    in.Council = QStringLiteral("Броварська міська рада");
    in.Settlement = QStringLiteral("м. Бровари");
    in.Location = location;
    in.Centre = QStringLiteral("м. Бровари");
    in.Population = QStringLiteral("110000");
    in.Category = category + QStringLiteral("-категорія");
    in.Purpose = QStringLiteral("02.01-Присадибна");
    in.Year = QStringLiteral("2026");
    in.AgriLandType = QStringLiteral("рілля, перелоги");
    in.WaterObjectType = QStringLiteral("загальнодержавного значення");
    in.ForestType = QStringLiteral("інші ліси");
    return in;
}

// Each test gets a fresh fixture: a program directory whose files it writes through dir.File, and
// a sink whose recorded messages are read through LastText and messages.
class Session : public ::testing::Test {
protected:
    TTestProgramDir dir;
    TRecordingSink sink;
};

} // namespace

TEST_F(Session, ApplyStoresChoosesAndIndexes) {
    // The NGO lines are written in code page 1251 with CRLF endings: one dod2 row for category
    // 100, one purpose row, one district row of region Київська область numbered 4, and the base
    // year 2021 under [YEAR].
    QByteArray ngo;
    for (const char* line : {"dod2-100 землі с/г\t27500", "dod8=02.01\tПрисадибна\t1.0",
                             "dod9=Київська область\t4\tБроварський (П-1)\t1.1\t1\t1\t1\t1\t40\t41\t42\t43",
                             "[YEAR]", "on=2021"})
        ngo += ToCp1251(QString::fromUtf8(line)) + "\r\n";
    WriteBytes(dir.File(kNgoFile), ngo);
    WriteBytes(dir.File(kYearsShFile), "2021=1.5\r\n2022=1.2\r\n2023=1\r\n2024=1\r\n2025=1\r\n");
    // KmcAlways is stored as 0 before Initialize, which reads it into the session; the test later
    // sets the flag and expects Apply to write it back.
    ASSERT_TRUE(IniWriteString(GlobalVar().Settings.IniFile, IniKeys::kInterface, IniKeys::kKmcAlways,
                               QStringLiteral("0")));

    TValuationSession s{GlobalVar().Settings};
    // The zone-ID lookup is a plug-in function; appending "-id" to the KOATUU code makes its
    // result recognisable in the summary afterwards.
    s.TerritorialZoneId = [](const TGeneralData& d) { return d.KoatuuCode + QStringLiteral("-id"); };
    s.Initialize();
    EXPECT_FALSE(s.KmcAlways);
    EXPECT_EQ(s.Tables.Purposes, QStringList{QStringLiteral("02.01-Присадибна")});

    // A failing check leaves everything as it was (a typed population must be a whole number, also where
    // the amount does not need one).
    TGeneralDataInput bad = Input(QStringLiteral("100"));
    // "12,5" is not a whole number, so Apply returns false before storing anything: CategoryCode
    // stays empty and the population file is never created.
    bad.Population = QStringLiteral("12,5");
    EXPECT_FALSE(s.Apply(bad, TApplyButton::Apply));
    EXPECT_EQ(sink.LastText(),
              QStringLiteral("Відсутній обов'язковий параметр \"Кількість нас.\" або некоректний"));
    EXPECT_EQ(s.Data.CategoryCode, QString());
    EXPECT_FALSE(QFile::exists(dir.File(kPopulFile)));

    // With the flag set on the session, Apply uses the district row for Кмц and persists the flag,
    // which ReadKmcAlways confirms below.
    s.KmcAlways = true;
    ASSERT_TRUE(s.Apply(Input(QStringLiteral("100")), TApplyButton::Apply));
    // BaseYear 2021 comes from the on=2021 line under [YEAR] in NGO.dat.
    EXPECT_EQ(s.Data.BaseYear, 2021);
    // The population file gets one tab-separated row: council, population, settlement centre.
    EXPECT_EQ(ReadRefLines(dir.File(kPopulFile)).Lines,
              QStringList{QStringLiteral("Броварська міська рада\t110000\tм. Бровари")});
    EXPECT_TRUE(ReadRefLines(dir.File(kAddrFile))
                    .Lines.contains(QStringLiteral("NxItemAddrRaion=Броварський район")));
    EXPECT_TRUE(ReadKmcAlways());
    // The indexation list holds the five lines of YEARS_SH.dat as written.
    EXPECT_EQ(s.IndexationList,
              (QStringList{QStringLiteral("2021=1.5"), QStringLiteral("2022=1.2"), QStringLiteral("2023=1"),
                           QStringLiteral("2024=1"), QStringLiteral("2025=1")}));
    // Кні is the product of the listed coefficients, 1.5 × 1.2 × 1 × 1 × 1 = 1.8, printed with
    // three decimals, while Factors shows each factor with one decimal place.
    EXPECT_EQ(s.Results.Kni.Value, QStringLiteral("1.800"));
    EXPECT_EQ(s.Results.Kni.Factors, QStringLiteral("1.5 x 1.2 x 1.0 x 1.0 x 1.0"));
    // Нрд 27500 comes from the dod2-100 line because the category is 100, and Appendix names
    // appendix 2 as its source.
    EXPECT_EQ(s.Results[TCoefficient::Nrd].Value, QStringLiteral("27500"));
    EXPECT_EQ(s.Results[TCoefficient::Nrd].Appendix, QStringLiteral("дод.2"));
    // Row texts are 1-based, so row "0" marks a coefficient that takes no row, here Км1.
    EXPECT_EQ(s.Results[TCoefficient::Km1].Value, QStringLiteral("1,0"));
    EXPECT_EQ(s.Results[TCoefficient::Km1].Row, QStringLiteral("0"));
    EXPECT_EQ(s.Results[TCoefficient::Kcp].Row, QStringLiteral("1"));
    EXPECT_EQ(s.Results[TCoefficient::Psr].Row, QStringLiteral("1"));
    // Number is the district number 4, the second field of the dod9 line.
    EXPECT_EQ(s.Results[TCoefficient::Psr].Number, QStringLiteral("4"));
    // The agro row ends with the chosen district's scores 40 to 43, the last four fields of its
    // dod9 line.
    EXPECT_EQ(s.Agro.RowCells(0), (QStringList{QStringLiteral("1"), QStringLiteral("-"), QStringLiteral("2"),
                                               QStringLiteral("40"), QStringLiteral("41"),
                                               QStringLiteral("42"), QStringLiteral("43")}));
    EXPECT_EQ(s.Summary.FileTerrID, QStringLiteral("3221200000-id"));
    // With KmcAlways set, the calculation text gives Кмц as 1.1, the fourth field of the district
    // row.
    EXPECT_TRUE(s.CalculationText().contains(QStringLiteral("Кмц=1.1 (по п.12 =Кпсгр)\r\n")));

    // Hand choice of the district: unchecking empties the agro row's scores.
    s.OnRowCheckChanged(s.Tables.Psr, 0, false);
    EXPECT_EQ(s.Results[TCoefficient::Psr].Value, QString());
    EXPECT_EQ(s.Results[TCoefficient::Psr].Number, QString());
    EXPECT_EQ(s.Agro.Cell(0, 3), QString());

    // Кні is recomputed from the list as edited.
    s.IndexationList =
        QStringList{QStringLiteral("2021=2"), QStringLiteral("2022=1"), QStringLiteral("2023=1"),
                    QStringLiteral("2024=1"), QStringLiteral("2025=1")};
    // ComputeKni reads IndexationList as it stands: 2 × 1 × 1 × 1 × 1 = 2.000.
    s.ComputeKni();
    EXPECT_EQ(s.Results.Kni.Value, QStringLiteral("2.000"));
    // The map page follows Apply but not Compare.
    EXPECT_TRUE(TValuationSession::MapPageVisibleAfter(TApplyButton::Apply));
    EXPECT_FALSE(TValuationSession::MapPageVisibleAfter(TApplyButton::Compare));
}

// The row a table shows as chosen is the coefficient's result: Apply's choice, a hand choice in its place,
// none for a result that names no row of that table, and Apply's again after a later Apply.
TEST_F(Session, TheChosenCellOfATableIsTheResult) {
    // Besides the rows of the first test, this file adds a dod1 row, a second dod2 row, a second
    // district numbered 5 with scores 50 to 53, and a dod13 row, so the district table has two
    // rows to choose from.
    QByteArray ngo;
    for (const char* line :
         {"dod1=від 0,5 до 1 тис. осіб\t140", "dod2-100 землі с/г\t27500",
          "dod2-300 землі природно-заповідного фонду\t5000", "dod8=02.01\tПрисадибна\t1.0",
          "dod9=Київська область\t4\tБроварський (П-1)\t1.1\t1\t1\t1\t1\t40\t41\t42\t43",
          "dod9=Київська область\t5\tБориспільський (П-2)\t1.2\t1\t1\t1\t1\t50\t51\t52\t53",
          "dod13=Київська область\t1.6\t1.1", "[YEAR]", "on=2021"})
        ngo += ToCp1251(QString::fromUtf8(line)) + "\r\n";
    WriteBytes(dir.File(kNgoFile), ngo);
    TValuationSession s{GlobalVar().Settings};
    s.Initialize();
    ASSERT_TRUE(s.Apply(Input(QStringLiteral("100")), TApplyButton::Apply));
    TNgoTables& t = s.Tables;
    using TCell = std::optional<TTableCell>;
    // ChosenCell turns the 1-based Row text into a zero-based row, with column -1 for a table
    // chosen by check box: Row "1" becomes {0, -1}.
    EXPECT_EQ(s.ChosenCell(t.Psr), TCell(TTableCell{0, -1}));
    EXPECT_EQ(s.ChosenCell(t.Nrd2), TCell(TTableCell{0, -1}));
    EXPECT_EQ(s.ChosenCell(t.Nrd), TCell());  // the row is one of appendix 2
    EXPECT_EQ(s.ChosenCell(t.Km1), TCell());  // does not apply: "0"
    EXPECT_EQ(s.ChosenCell(s.Agro), TCell()); // no coefficient's table

    // Hand choices move it, and the agro row takes the district's scores.
    s.OnRowCheckChanged(t.Psr, 1, true);
    EXPECT_EQ(s.ChosenCell(t.Psr), TCell(TTableCell{1, -1}));
    EXPECT_EQ(s.Agro.Cell(0, 3), QStringLiteral("50"));
    // Choosing a row of Nrd takes Нрд away from Nrd2, so only one of the two tables shows a
    // choice.
    s.OnRowCheckChanged(t.Nrd, 0, true);
    EXPECT_EQ(s.ChosenCell(t.Nrd), TCell(TTableCell{0, -1}));
    EXPECT_EQ(s.ChosenCell(t.Nrd2), TCell());
    // A cell click stores "row x column" with a 1-based row, here "1x2" for row 0 and column 2,
    // and ChosenCell parses it back to {0, 2}.
    s.OnCellClicked(t.Klk, 0, 2);
    EXPECT_EQ(s.Results[TCoefficient::Klk].Row, QStringLiteral("1x2"));
    EXPECT_EQ(s.ChosenCell(t.Klk), TCell(TTableCell{0, 2}));
    // A row the table does not have, or a cell given for a check-box table, is no choice.
    for (const char* row : {"3", "1x2", "x", "-1"}) {
        // The district table has two rows, so "3" is out of range; "1x2" is a cell form that a
        // check-box table does not take; "x" and "-1" are not rows at all.
        s.Results[TCoefficient::Psr].Row = QString::fromLatin1(row);
        EXPECT_EQ(s.ChosenCell(t.Psr), TCell()) << row;
    }
    // Unchecking the chosen row clears the choice rather than falling back to another row.
    s.OnRowCheckChanged(t.Psr, 1, false);
    EXPECT_EQ(s.ChosenCell(t.Psr), TCell());

    // A fresh Apply replaces every hand choice with its own: the first district, the first
    // appendix-2 row, and agro scores from 40 again.
    ASSERT_TRUE(s.Apply(Input(QStringLiteral("100")), TApplyButton::Apply));
    EXPECT_EQ(s.ChosenCell(t.Psr), TCell(TTableCell{0, -1}));
    EXPECT_EQ(s.ChosenCell(t.Nrd2), TCell(TTableCell{0, -1}));
    EXPECT_EQ(s.ChosenCell(t.Nrd), TCell());
    EXPECT_EQ(s.Agro.Cell(0, 3), QStringLiteral("40"));
}

// In Again mode the district number comes from the previous valuation when one is recorded, not
// from the reference files.
TEST_F(Session, AgainModeKeepsThePreviousDistrictNumber) {
    TValuationSession s{GlobalVar().Settings};
    s.Mode = TValuationMode::Again;
    s.Initialize();
    // Prev with HasPrev set is the value Apply keeps as the district number.
    s.Results[TCoefficient::District].Prev = QStringLiteral("3");
    s.Results[TCoefficient::District].HasPrev = true;
    ASSERT_TRUE(s.Apply(Input(QStringLiteral("200")), TApplyButton::Again));
    EXPECT_EQ(s.Results[TCoefficient::District].Value, QStringLiteral("3"));
    // Without NGO.dat nothing is found; the calculation still runs and shows the previous block.
    EXPECT_EQ(s.Results[TCoefficient::Nrd].Value, QString());
    EXPECT_TRUE(s.CalculationText().contains(QStringLiteral("ПОПЕРЕДНІ КОЕФІЦІЄНТИ:")));
}

// Every category, valued from the shipped reference files, reaches a complete summary and a non-zero amount.
TEST_F(Session, EveryCategoryCanBeValuedWithTheShippedFiles) {
    // The shipped reference files are copied into the test's program directory so that every
    // category finds its rows.
    for (const char* name : {"NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
        ASSERT_TRUE(dir.CopyFromProgram(QString::fromLatin1(name)));
    // Forest land takes Клс of the zone saved once with "Зберегти вибір".
    ASSERT_TRUE(IniWriteString(dir.File(kNgoFile), QStringLiteral("NGO DEFAUL"), QStringLiteral("Kls"),
                               QStringLiteral("Зона Лісостепу")));
    TValuationSession s{GlobalVar().Settings};
    // A fixed zone ID gives every case a non-empty territorial ID in the summary.
    s.TerritorialZoneId = [](const TGeneralData&) { return QStringLiteral("UA32060050000030591"); };
    s.Initialize();
    // Each case pairs a category code with a location; categories 400 and 900 are valued both
    // inside and outside the settlement.
    const struct {
        const char *category, *location;
    } cases[] = {{"100", "За межами"}, {"200", "В межах"}, {"300", "За межами"}, {"400", "В межах"},
                 {"400", "За межами"}, {"500", "В межах"}, {"600", "В межах"},   {"700", "За межами"},
                 {"800", "За межами"}, {"900", "В межах"}, {"900", "За межами"}};
    for (const auto& c : cases) {
        // One session serves all cases in turn; after Apply and FillSummary the summary must pass
        // CheckCreateXml and the amount must not print as 0.00.
        ASSERT_TRUE(s.Apply(Input(QString::fromLatin1(c.category), QString::fromUtf8(c.location)),
                            TApplyButton::Apply))
            << c.category;
        s.FillSummary();
        EXPECT_TRUE(CheckCreateXml(s.Summary)) << c.category << " " << sink.LastText().toStdString();
        const QString text = s.CalculationText();
        EXPECT_FALSE(text.contains(QStringLiteral("ОЦІНКА=0.00"))) << c.category << text.toStdString();
    }
    // No case may have raised a message.
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(Session, RevaluationTakesTheStoredPlot) {
    // Two district rows, numbered 1 and 4; the stored plot names number 4, so PsrPrev must pick
    // the second.
    WriteBytes(dir.File(kNgoFile),
               ToCp1251(QStringLiteral(
                   "dod9=Київська область\t1\tІрпінський\t1\t1\t1\t1\t1\r\n"
                   "dod9=Київська область\t4\tБроварський (П-1)\t1.1\t1\t1\t1\t1\t40\t41\t42\t43\r\n")));
    TValuationSession s{GlobalVar().Settings};
    s.Mode = TValuationMode::Again;
    s.Initialize();
    // A stored plot reaches PrefillFromPlot as member-pointer and text pairs; fields such as Nrd
    // carry a value followed by ", рядок в табл. № ..." text.
    const TPlotRecord rows{
        {&TPlotRecord::File, QStringLiteral("/plots/ділянка.xml")},
        {&TPlotRecord::Cadnum, QStringLiteral("3221200000:01:001:0001")},
        {&TPlotRecord::Area, QStringLiteral("2")},
        {&TPlotRecord::Category, QStringLiteral("100")},
        {&TPlotRecord::ValuationYear, QStringLiteral("2025")},
        {&TPlotRecord::Nrd, QStringLiteral("27500, рядок в табл. № 1 (дод.2)")},
        {&TPlotRecord::Km1, QStringLiteral("1.0, рядок в табл. № 0")},
        {&TPlotRecord::DistrictNumber, QStringLiteral("3")},
        {&TPlotRecord::Km4, QStringLiteral("1.0")},
        {&TPlotRecord::PsrNumber, QStringLiteral("4, рядок в табл. № 2")},
    };
    // PrefillFromPlot returns the input fields to show and writes the rest into the session:
    // source file name, cadastral number in the summary, previous coefficient values and the
    // previous district row.
    const TGeneralDataInput in = s.PrefillFromPlot(rows);
    EXPECT_EQ(s.SourceFileName, QStringLiteral("/plots/ділянка.xml"));
    EXPECT_EQ(s.Summary.FileCadnum, QStringLiteral("3221200000:01:001:0001"));
    EXPECT_EQ(in.Year, QStringLiteral("2025"));
    EXPECT_EQ(in.Category, QStringLiteral("100"));
    // Only the part before the comma becomes Prev: "27500, рядок в табл. № 1 (дод.2)" gives 27500.
    EXPECT_EQ(s.Results[TCoefficient::Nrd].Prev, QStringLiteral("27500"));
    EXPECT_EQ(s.Results[TCoefficient::Km1].Prev, QStringLiteral("1.0"));
    EXPECT_TRUE(s.Results[TCoefficient::Km1].HasPrev);
    EXPECT_EQ(s.Results[TCoefficient::District].Prev, QStringLiteral("3"));
    // PsrNumber "4, рядок в табл. № 2" selects the dod9 line numbered 4, whose fourth cell is the
    // district name.
    ASSERT_EQ(s.PsrPrev.RowCount(), 1);
    EXPECT_EQ(s.PsrPrev.Cell(0, 3), QStringLiteral("Броварський (П-1)"));

    TGeneralDataInput completed = Input(QStringLiteral("100"));
    // The year comes from the stored plot (2025), not the 2026 of Input.
    completed.Year = in.Year;
    ASSERT_TRUE(s.Apply(completed, TApplyButton::Again));
    EXPECT_EQ(s.Results[TCoefficient::District].Value, QStringLiteral("3"));
    const QString text = s.CalculationText();
    // The previous block shows Нрд per square metre: 27500 / 10000 = 2.75.
    EXPECT_TRUE(text.contains(QStringLiteral("ПОПЕРЕДНІ КОЕФІЦІЄНТИ:\r\nНрд=2.75 грн за кв.м.\r\n")));
    // Кмц 1.1 is the fourth field of the dod9 line numbered 4; the line numbered 1 has 1 there.
    EXPECT_TRUE(text.contains(QStringLiteral("Кмц=1.1\r\n")));
}

// The zone ID and Apply: an ID found wins; with none found, the ID set for the same address rows stays (from
// the stored plot of a re-valuation, an import or a hand choice), and a changed address clears it.
TEST_F(Session, ApplyKeepsTheZoneIdOfAnUnchangedAddress) {
    // found is captured by reference, so each case sets what the lookup returns before its Apply.
    QString found;
    TValuationSession s{GlobalVar().Settings};
    s.Mode = TValuationMode::Again;
    s.TerritorialZoneId = [&found](const TGeneralData&) { return found; };
    s.Initialize();
    const TGeneralDataInput address = Input(QStringLiteral("200"));
    const TPlotRecord rows{{&TPlotRecord::ZoneId, QStringLiteral("UA32120000000000001")},
                           {&TPlotRecord::Region, address.Region},
                           {&TPlotRecord::District, address.District},
                           {&TPlotRecord::Council, address.Council},
                           {&TPlotRecord::Settlement, address.Settlement},
                           {&TPlotRecord::Location, address.Location}};
    // The stored plot's zone ID enters the summary together with the address rows it belongs to.
    s.PrefillFromPlot(rows);
    EXPECT_EQ(s.Summary.FileTerrID, QStringLiteral("UA32120000000000001"));

    TGeneralDataInput spaced = address;
    // Spaces around a row do not count as a change of address.
    spaced.Council = QStringLiteral(" ") + address.Council + QStringLiteral(" ");
    TGeneralDataInput moved = address;
    // A different settlement is a changed address.
    moved.Settlement = QStringLiteral("с. Требухів");
    const struct {
        const char* what;
        QString handId; // chosen by hand before Apply (empty: none)
        TGeneralDataInput input;
        QString found;    // what the look-up gives
        QString expected; // the ID after Apply
    } cases[] = {
        {"stored plot, nothing found", {}, address, {}, QStringLiteral("UA32120000000000001")},
        {"the same rows with spaces", {}, spaced, {}, QStringLiteral("UA32120000000000001")},
        {"a found ID wins",
         {},
         address,
         QStringLiteral("UA32120000000000002"),
         QStringLiteral("UA32120000000000002")},
        {"the found ID is kept next time", {}, address, {}, QStringLiteral("UA32120000000000002")},
        {"chosen by hand",
         QStringLiteral("UA32120000000000003"),
         address,
         {},
         QStringLiteral("UA32120000000000003")},
        {"the address changed", {}, moved, {}, QString()},
        {"and back: the cleared ID stays cleared", {}, address, {}, QString()},
        {"chosen by hand for the new address",
         QStringLiteral("UA32120000000000004"),
         moved,
         {},
         QStringLiteral("UA32120000000000004")},
    };
    // The cases run in order on one session, each depending on the ID the previous one left
    // behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A hand choice is noted with the address it was made for, before Apply runs.
        if (!c.handId.isEmpty()) s.NoteZoneId(c.handId, c.input);
        found = c.found;
        ASSERT_TRUE(s.Apply(c.input, TApplyButton::Again));
        EXPECT_EQ(s.Summary.FileTerrID, c.expected);
    }
}

// Bad reference data stop the wizard: a methodology file with a bad factor refuses Apply, an indexation
// list without a sound coefficient for a year of the range gives no Кні, and no valuation is handed over
// while either holds or while the amount is not a number above 0.
TEST_F(Session, ReferenceFaultsStopTheValuation) {
    auto writeNgo = [this](const char* nrd) {
        QByteArray ngo;
        for (const QString& line :
             {QStringLiteral("[YEAR]"), QStringLiteral("on=2021"),
              QStringLiteral("dod2-100 землі с/г\t") + QString::fromUtf8(nrd),
              QStringLiteral("dod8=02.01\tПрисадибна\t1.0"),
              QStringLiteral("dod9=Київська область\t4\tБроварський (П-1)\t1.1\t1\t1\t1\t1\t40\t41\t42\t43")})
            ngo += ToCp1251(line) + "\r\n";
        WriteBytes(dir.File(kNgoFile), ngo);
    };
    writeNgo("1e400");
    {
        TValuationSession s{GlobalVar().Settings};
        s.Initialize();
        // Apply refuses before storing anything: no category code and no population file.
        EXPECT_FALSE(s.Apply(Input(QStringLiteral("100")), TApplyButton::Apply));
        EXPECT_EQ(sink.LastText(),
                  QStringLiteral("Оцінку зупинено: NGO.dat, рядок 3, поле 2 (Нрд): \"1e400\" - має "
                                 "бути числом більше 0"));
        EXPECT_EQ(s.Data.CategoryCode, QString());
        EXPECT_FALSE(QFile::exists(dir.File(kPopulFile)));
    }
    writeNgo("27500");
    // "1,2" uses a comma, so the coefficient for 2022 is refused; Apply still succeeds, but Кні
    // stays empty and the reason is kept in Results.Kni.Fault.
    WriteBytes(dir.File(kYearsShFile), "2021=1.5\r\n2022=1,2\r\n");
    TValuationSession s{GlobalVar().Settings};
    s.Initialize();
    ASSERT_TRUE(s.Apply(Input(QStringLiteral("100")), TApplyButton::Apply));
    const QString fault =
        QStringLiteral("Кні не обчислено (YEARS_SH.dat): неприпустимий коефіцієнт за 2022 рік: "
                       "\"1,2\" (потрібне число від 0.5 до 2.0 з крапкою).");
    EXPECT_EQ(sink.LastText(), QStringLiteral("Оцінку зупинено: ") + fault);
    EXPECT_EQ(s.Results.Kni.Fault, fault);
    EXPECT_EQ(s.Results.Kni.Value, QString());
    // ValuationFault repeats the Кні fault behind the same "Оцінку зупинено: " prefix.
    EXPECT_EQ(s.ValuationFault(), QStringLiteral("Оцінку зупинено: ") + fault);

    // The list as edited ("Перерах. Кні").
    s.IndexationSource.clear();
    // With IndexationSource cleared, ComputeKni reads the edited list, and the dotted list gives
    // 1.800 again.
    s.IndexationList =
        QStringList{QStringLiteral("2021=1.5"), QStringLiteral("2022=1.2"), QStringLiteral("2023=1"),
                    QStringLiteral("2024=1"), QStringLiteral("2025=1")};
    s.ComputeKni();
    EXPECT_EQ(s.Results.Kni.Fault, QString());
    EXPECT_EQ(s.Results.Kni.Value, QStringLiteral("1.800"));
    EXPECT_EQ(s.ValuationFault(), QString());
    // An empty coefficient for 2022 gives a fault of its own, naming the list as the source.
    s.IndexationList[1] = QStringLiteral("2022=");
    s.ComputeKni();
    EXPECT_EQ(s.Results.Kni.Fault,
              QStringLiteral("Кні не обчислено (список коефіцієнтів індексації): порожній "
                             "коефіцієнт за 2022 рік."));

    // Кні typed by hand replaces the list; a negative one gives no valuation.
    s.Results.Kni.Fault.clear();
    // A hand-typed Кні of -1.8 makes the amount negative, so ValuationFault reports an amount not
    // above 0, printed after "(-".
    s.Results.Kni.Value = QStringLiteral("-1.8");
    EXPECT_TRUE(s.ValuationFault().startsWith(
        QStringLiteral("Оцінку зупинено: оцінка за цими коефіцієнтами не є числом більше 0 (-")))
        << s.ValuationFault().toStdString();
}
