// Automatic coefficient choice and the calculation for one plot, from tables loaded once (the shipped
// NGO.dat). Reports plots per second.
#include "valuation/Calculation.h"
#include "valuation/CoefficientRules.h"
#include "valuation/Coefficients.h"
#include "valuation/Indexation.h"
#include "valuation/NgoTables.h"
#include "valuation/ReferenceStores.h"
#include "valuation/Summary.h"

#include <benchmark/benchmark.h>

namespace {

// The tables are loaded on the first call into a heap object that is kept for the rest of the
// process, so every iteration shares the same data.
const TNgoTables& Tables() {
    static TNgoTables* tables = [] {
        auto* t = new TNgoTables;
        LoadNgoTables(*t, QStringLiteral(ZEMLYAR_SOURCE_DIR "/resources/NGO.dat"));
        return t;
    }();
    return *tables;
}

// Categories cycle with i % 9, and regions with their districts cycle with i % 4; since 36 is the
// least common multiple of 9 and 4, each category meets each region exactly once. For example,
// plot 13 is category 500 in Львівська область.
QList<TGeneralData> Plots() {
    const char* categories[] = {"100", "200", "300", "400", "500", "600", "700", "800", "900"};
    const char* districts[] = {"Броварський район", "Львівський район", "Одеський район",
                               "Полтавський район"};
    const char* regions[] = {"Київська область", "Львівська область", "Одеська область",
                             "Полтавська область"};
    QList<TGeneralData> plots;
    for (int i = 0; i < 36; ++i) {
        TGeneralData d;
        d.AreaText = QStringLiteral("0.25");
        d.CategoryCode = QString::fromLatin1(categories[i % 9]);
        d.PurposeCode = QStringLiteral("02.01");
        d.RegionName = QString::fromUtf8(regions[i % 4]);
        d.DistrictName = QString::fromUtf8(districts[i % 4]);
        d.CouncilName = QStringLiteral("Броварська міська рада");
        d.SettlementName = QStringLiteral("м. Бровари, вул. Київська");
        d.LocationKind = i % 2 ? QStringLiteral("В межах") : QStringLiteral("За межами");
        // Population grows by 1000 per plot, from 1000 for plot 0 to 36000 for plot 35; odd plots
        // get "В межах" and even ones "За межами".
        d.PopulationCount = 1000 * (i + 1);
        d.YearOfValuation = 2026;
        d.AgriLandType = QStringLiteral("рілля, перелоги");
        d.WaterObjectType = QStringLiteral("інше значення");
        d.ForestType = QStringLiteral("інші ліси");
        plots << d;
    }
    return plots;
}

void BM_ChooseAndCalculate(benchmark::State& state) {
    const TNgoTables& tables = Tables();
    const QList<TGeneralData> plots = Plots();
    const QStringList years = BuiltInIndexationList();
    TCoefficientTable psrPrev(TTableId::PsrPrev, TTableKind::CheckBox, PsrCaptions());
    TCoefficientTable agro(TTableId::Agro, TTableKind::Cell, AgroCaptions());
    qsizetype i = 0;
    for (auto _ : state) {
        // Each iteration takes the next plot, going round all 36 in turn.
        const TGeneralData& d = plots[i++ % plots.size()];
        const TAutoChoices c = ChooseAllCoefficients(tables, d, {});
        TValuationResults b;
        // The automatic choices are copied into the results for every coefficient, with the row
        // copied only where the coefficient has a row box; the Nrd appendix and the Psr number are
        // copied separately below.
        for (const TCoefficientInfo& info : Coefficients()) {
            b[info.Id].Value = c[info.Id].Value;
            if (info.HasRowBox) b[info.Id].Row = c[info.Id].Row;
        }
        b[TCoefficient::Nrd].Appendix = c[TCoefficient::Nrd].Appendix;
        b[TCoefficient::Psr].Number = c[TCoefficient::Psr].Number;
        // The indexation runs from 2020 to the plot's valuation year, which is 2026 for every plot
        // here.
        const TKni kni = ComputeKni(years, 2020, d.YearOfValuation);
        b.Kni.Value = kni.Value;
        b.Kni.Factors = kni.Factors;
        const QString text = BuildCalculationText(d, b, tables.Psr, psrPrev, TValuationMode::Normal);
        TSummary summary;
        FillSummary(summary, d, b, agro);
        // DoNotOptimize keeps the text and the summary alive, so the compiler cannot drop the work
        // that produced them.
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(summary);
    }
    // One item per iteration, so the items-per-second figure is plots per second.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("plots");
}
BENCHMARK(BM_ChooseAndCalculate);

void BM_LoadTables(benchmark::State& state) {
    for (auto _ : state) {
        TNgoTables t;
        LoadNgoTables(t, QStringLiteral(ZEMLYAR_SOURCE_DIR "/resources/NGO.dat"));
        // The row count is used so that the load cannot be optimised away; each iteration builds
        // and destroys a fresh set of tables.
        benchmark::DoNotOptimize(t.Kcp.RowCount());
    }
}
BENCHMARK(BM_LoadTables);

} // namespace

BENCHMARK_MAIN();
