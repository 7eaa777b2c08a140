// The valuation record the plot database receives: the three checks in their order and the values it carries.
#include "valuation/ValuationRecord.h"

#include "common/RecordingSink.h"
#include "support/TestSupport.h"
#include "valuation/RefFiles.h"
#include "valuation/ValuationSession.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A session whose summary and boxes are complete.
void Complete(TValuationSession& s) {
    // Every summary field is first set to "1.0", and the specific file fields below then overwrite
    // that generic value.
    for (const TSummaryField& f : SummaryFields())
        SummaryText(s.Summary, f) = QStringLiteral("1.0");
    s.Summary.Files[TCoefficient::Nrd] = QStringLiteral("27500");
    s.Summary.Files[TCoefficient::District] = QStringLiteral("4");
    s.Summary.FilePsgNo = QStringLiteral("12");
    s.Summary.FilePsgName = QStringLiteral("Кам'янець-Подільський");
    s.Summary.FileTerrID = QStringLiteral("UA32");
    s.Summary.FileTerrCode = QStringLiteral("021");
    TValuationResults& b = s.Results;
    b[TCoefficient::Nrd].Row = QStringLiteral("1");
    b[TCoefficient::Nrd].Appendix = QStringLiteral("дод.2");
    for (TCoefficientResult* box : {&b[TCoefficient::Km1], &b[TCoefficient::Km2], &b[TCoefficient::Km3],
                                    &b[TCoefficient::Kcp], &b[TCoefficient::Kls]})
        box->Row = QStringLiteral("3");
    // Row texts such as "2x5" and "7x3" pass into the record unchanged, and "0" marks a
    // coefficient that does not apply.
    b[TCoefficient::Kmc1].Row = QStringLiteral("2x5");
    b[TCoefficient::Klk].Row = QStringLiteral("7x3");
    b[TCoefficient::KmcI].Row = QStringLiteral("0");
    b[TCoefficient::KmcH].Row = QStringLiteral("0");
    b[TCoefficient::KmcN].Row = QStringLiteral("0");
    b[TCoefficient::Psr].Row = QStringLiteral("12");
    // Кцп is given with a decimal comma; the record stores it with a point, so "1,5" becomes
    // "1.5".
    b[TCoefficient::Kcp].Value = QStringLiteral("1,5");
    // Category 300 (Кмц 3.3), 1 ha, every other factor 1: an amount above 0.
    s.Data.CategoryCode = QStringLiteral("300");
    s.Data.AreaText = QStringLiteral("1");
    for (TCoefficientResult* box :
         {&b[TCoefficient::Nrd], &b[TCoefficient::Km1], &b[TCoefficient::Km2], &b[TCoefficient::Km3]})
        box->Value = QStringLiteral("1.0");
    b.Kni.Value = QStringLiteral("1.000");
}

} // namespace

// A complete session gives an empty problem text. The record takes the Нрд value from the
// summary's file field (27500), not from the box's "1.0". The appendix comes from the Нрд box, and
// the agro-district name and zone ID come from the summary.
TEST(ValuationRecord, CompleteSummaryGivesRowsAndValues) {
    TValuationSession s{GlobalVar().Settings};
    Complete(s);
    TValuationRecord r;
    EXPECT_EQ(BuildValuationRecord(s, &r), QString());
    EXPECT_EQ(r[TCoefficient::Kcp].Value, QStringLiteral("1.5"));
    EXPECT_EQ(r[TCoefficient::Kmc1].Row, QStringLiteral("2x5"));
    EXPECT_EQ(r[TCoefficient::Klk].Row, QStringLiteral("7x3"));
    EXPECT_EQ(r[TCoefficient::KmcI].Row, QStringLiteral("0"));
    EXPECT_EQ(r[TCoefficient::Nrd].Value, QStringLiteral("27500"));
    EXPECT_EQ(r.NrdAppendix, QStringLiteral("дод.2"));
    EXPECT_EQ(r[TCoefficient::Psr].Row, QStringLiteral("12"));
    EXPECT_EQ(r.AgriDistrictName, QStringLiteral("Кам'янець-Подільський"));
    EXPECT_EQ(r.TerritorialZoneId, QStringLiteral("UA32"));
}

// Each case starts from a fresh complete session and breaks one or two fields. Where two are
// broken, the expected message shows which check runs first: summary fields, then Кцп, then table
// rows, then the valuation itself.
TEST(ValuationRecord, FirstFailingCheckNamesItsField) {
    const struct {
        const char* Case;
        std::function<void(TValuationSession&)> Break;
        QString Message;
    } cases[] = {
        {"empty Км1 (декілька)", [](TValuationSession& s) { s.Summary.Files[TCoefficient::Km1].clear(); },
         QStringLiteral("Не визначені необхідні дані.\rПоле: Км1")},
        {"empty Tag 98 edit", [](TValuationSession& s) { s.Summary.FileAgroCod.clear(); },
         QStringLiteral("Не визначені необхідні дані.\rПоле: Код агрогрупи")},
        {"agro group left at the grid's \"-\"", [](TValuationSession& s) { s.Summary.FileAgroCod = " - "; },
         QStringLiteral("Не визначені необхідні дані.\rПоле: Код агрогрупи")},
        {"summary before Кцп",
         [](TValuationSession& s) {
             // The summary check runs before the Кцп check, so the cleared area is reported even
             // though Кцп is also invalid.
             s.Summary.FileSq.clear();
             s.Results[TCoefficient::Kcp].Value = QStringLiteral("-1");
         },
         QStringLiteral("Не визначені необхідні дані.\rПоле: Площа оціненої ділянки")},
        {"negative Кцп",
         [](TValuationSession& s) { s.Results[TCoefficient::Kcp].Value = QStringLiteral("-0,5"); },
         QStringLiteral("Не визначені необхідні дані.\rПоле: Кцп")},
        {"Кцп декілька",
         [](TValuationSession& s) { s.Results[TCoefficient::Kcp].Value = QStringLiteral("декілька"); },
         QStringLiteral("Не визначені необхідні дані.\rПоле: Кцп")},
        {"Кцп before rows",
         [](TValuationSession& s) {
             // An empty Кцп is reported before the missing Нрд row, which shows Кцп is checked
             // before the rows.
             s.Results[TCoefficient::Kcp].Value.clear();
             s.Results[TCoefficient::Nrd].Row.clear();
         },
         QStringLiteral("Не визначені необхідні дані.\rПоле: Кцп")},
        {"Нрд row", [](TValuationSession& s) { s.Results[TCoefficient::Nrd].Row.clear(); },
         QStringLiteral("Не виставлено рядок у табл. для Нрд")},
        {"typed Км2 keeps no row", [](TValuationSession& s) { s.Results[TCoefficient::Km2].Row.clear(); },
         QStringLiteral("Не виставлено рядок у табл. для Км2")},
        {"Кмц пром row",
         [](TValuationSession& s) {
             // Of the two cleared rows, the Кмц Пром. row is named, so it is checked before the
             // Кls row.
             s.Results[TCoefficient::KmcI].Row.clear();
             s.Results[TCoefficient::Kls].Row.clear();
         },
         QStringLiteral("Не виставлено рядок у табл. для Кмц Пром.")},
        {"Кмц іст before озд",
         [](TValuationSession& s) {
             s.Results[TCoefficient::KmcN].Row.clear();
             s.Results[TCoefficient::KmcH].Row.clear();
         },
         QStringLiteral("Не виставлено рядок у табл. для Кмц Іст.")},
        {"Клк last", [](TValuationSession& s) { s.Results[TCoefficient::Klk].Row.clear(); },
         QStringLiteral("Не виставлено рядок у табл. для Клк")},
        // Then the valuation itself: no record of an amount that is not above 0 or of bad reference data.
        {"negative Кні typed", [](TValuationSession& s) { s.Results.Kni.Value = QStringLiteral("-1.608"); },
         QStringLiteral("Оцінку зупинено: оцінка за цими коефіцієнтами не є числом більше 0 (-7.96 грн); "
                        "перевірте коефіцієнти і Кні.")},
        {"Кні list at fault",
         [](TValuationSession& s) {
             // A fault text on Кні stops the record, and the message is that text after the
             // "Оцінку зупинено:" prefix.
             s.Results.Kni.Fault =
                 QStringLiteral("Кні не обчислено (YEARS.dat): порожній коефіцієнт за 2023 рік.");
         },
         QStringLiteral("Оцінку зупинено: Кні не обчислено (YEARS.dat): порожній коефіцієнт за 2023 рік.")},
        {"methodology file at fault",
         [](TValuationSession& s) {
             // A fault in the methodology tables is reported the same way, with the file, row and
             // field it names.
             s.Tables.Fault =
                 QStringLiteral("NGO.dat, рядок 7, поле 2 (Нрд): \"abc\" - має бути числом більше 0");
         },
         QStringLiteral(
             "Оцінку зупинено: NGO.dat, рядок 7, поле 2 (Нрд): \"abc\" - має бути числом більше 0")},
    };
    for (const auto& c : cases) {
        TValuationSession s{GlobalVar().Settings};
        Complete(s);
        c.Break(s);
        TValuationRecord r;
        EXPECT_EQ(BuildValuationRecord(s, &r), c.Message) << c.Case;
    }
}

// Category 200 with "Всі кмц з табл." cleared, everything chosen by the program from the shipped tables:
// the coefficients that do not apply carry the row "0" and the record is complete.
TEST(ValuationRecord, AutomaticChoicesOfCategory200AreComplete) {
    TTestProgramDir dir;
    TRecordingSink sink;
    ASSERT_TRUE(dir.CopyFromProgram(kNgoFile));
    TValuationSession s{GlobalVar().Settings};
    // The zone ID comes from a fixed function rather than a look-up; Initialize then loads the
    // tables copied from the program directory.
    s.TerritorialZoneId = [](const TGeneralData&) { return QStringLiteral("UA32100000000000001"); };
    s.Initialize();
    // With KmcAlways cleared after Initialize, Apply chooses the coefficients itself from the
    // shipped tables.
    s.KmcAlways = false;
    TGeneralDataInput in;
    in.Area = QStringLiteral("0,25");
    in.Koatuu = QStringLiteral("3221200000");
    in.Region = QStringLiteral("Київська");
    in.District = QStringLiteral("Броварський");
    in.Council = QStringLiteral("Броварська міська рада");
    in.Location = QStringLiteral("В межах");
    in.Population = QStringLiteral("110000");
    in.Category = QStringLiteral("200-землі житлової та громадської забудови");
    in.Purpose = QStringLiteral("02.01");
    in.Year = QStringLiteral("2026");
    ASSERT_TRUE(s.Apply(in, TApplyButton::Apply)) << sink.LastText().toStdString();
    // The agro group is set in its grid before FillSummary runs, since the record checks the
    // summary's agro code and would otherwise stop on "Код агрогрупи".
    s.Agro.SetCell(0, 1, QStringLiteral("49")); // the agro group, as chosen on its page
    s.FillSummary();
    s.Summary.FileCadnum = QStringLiteral("3221200000:01:001:0001");
    TValuationRecord r;
    const QString problem = BuildValuationRecord(s, &r);
    // The Км rows must be real table rows, neither empty nor "0". The three Кмц coefficients that
    // do not apply to category 200 carry "0".
    for (const QString* row :
         {&r[TCoefficient::Km1].Row, &r[TCoefficient::Km2].Row, &r[TCoefficient::Km3].Row})
        EXPECT_FALSE(row->isEmpty() || *row == QLatin1String("0"));
    EXPECT_EQ(r[TCoefficient::KmcI].Row, QStringLiteral("0"));
    EXPECT_EQ(r[TCoefficient::KmcH].Row, QStringLiteral("0"));
    EXPECT_EQ(r[TCoefficient::KmcN].Row, QStringLiteral("0"));
    EXPECT_EQ(problem, QString());
}
