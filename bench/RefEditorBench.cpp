// The reference-table editor over the largest reference table, the codifier of the shipped ref.db (31,748
// rows): opening it positioned on a value, one search step and a filter.
#include "common/GlobalVar.h"
#include "data/ReferenceDatabase.h"
#include "data/TFormMain.h"
#include "valuation/ReferenceTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

struct TBenchData {
    TBenchData() {
        InitGlobalVar(dir.path() + QStringLiteral("/zemlyar"), true);
        ok = QFile::copy(QStringLiteral(ZEMLYAR_PROGRAM_DIR) + QStringLiteral("/ref.db"),
                         dir.path() + "/ref.db");
        if (!ok) {
            std::fprintf(stderr, "ref.db missing in %s: build the program first\n", ZEMLYAR_PROGRAM_DIR);
            return;
        }
        module = std::make_unique<TFormMain>(GlobalVar().Settings);
        ok = module->OpenReferenceDatabase().Ok();
    }
    QTemporaryDir dir;
    std::unique_ptr<TFormMain> module;
    bool ok = false;
};

TBenchData& Data() {
    static TBenchData d;
    return d;
}

// The value the editor is opened on: a row near the end, found through the result column.
const QString kLateTitle = QStringLiteral("Ужгород");

void BM_OpenPositioned(benchmark::State& state) {
    if (!Data().ok) {
        state.SkipWithError("no ref.db");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        TReferenceTable table;
        if (!table.Load(Data().module->ADOConnectionRef, kCodifierTable, QStringLiteral("id"))) {
            state.SkipWithError("load failed");
            return;
        }
        const int row = table.RowOfValue(kLateTitle, QStringLiteral("title"));
        benchmark::DoNotOptimize(row);
        rows = table.RowCountShown();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenPositioned)->Unit(benchmark::kMillisecond);

// The worst search step: a text that no row holds, so every row is visited.
void BM_SearchStepNoHit(benchmark::State& state) {
    TReferenceTable table;
    if (!Data().ok || !table.Load(Data().module->ADOConnectionRef, kCodifierTable, QStringLiteral("id"))) {
        state.SkipWithError("no codifier");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Search(QStringLiteral("немає такого місця"), 0));
}
BENCHMARK(BM_SearchStepNoHit)->Unit(benchmark::kMillisecond);

// The first search step after opening, which also builds the lower-case texts of the rows.
void BM_OpenThenFirstSearch(benchmark::State& state) {
    if (!Data().ok) {
        state.SkipWithError("no ref.db");
        return;
    }
    for (auto _ : state) {
        TReferenceTable table;
        if (const TStatus loaded =
                table.Load(Data().module->ADOConnectionRef, kCodifierTable, QStringLiteral("id"));
            !loaded) {
            state.SkipWithError(qPrintable(loaded.Error()));
            return;
        }
        benchmark::DoNotOptimize(table.Search(QStringLiteral("немає такого місця"), 0));
    }
}
BENCHMARK(BM_OpenThenFirstSearch)->Unit(benchmark::kMillisecond);

// A filter over all rows and its removal.
void BM_Filter(benchmark::State& state) {
    TReferenceTable table;
    if (!Data().ok || !table.Load(Data().module->ADOConnectionRef, kCodifierTable, QStringLiteral("id"))) {
        state.SkipWithError("no codifier");
        return;
    }
    int shown = 0;
    for (auto _ : state) {
        table.ApplyFilter(QStringLiteral("поділ"));
        shown = table.RowCountShown();
        table.ApplyFilter(QString());
    }
    state.counters["shown"] = shown;
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
