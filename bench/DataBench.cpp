// Start-up cost of the databases with the shipped reference database (full KATOTTG codifier) and the
// address-to-ID look-up.
#include "common/GlobalVar.h"
#include "data/DataQuery.h"
#include "data/TFormMain.h"
#include "valuation/KatottgTree.h"
#include "valuation/TerritoryId.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A program folder with a copy of the shipped ref.db.
struct TBenchFolder {
    // The members are built before this body runs, so dir.path() already names the new temporary
    // folder. The program folder is set to its "zemlyar" subfolder, and ref.db is copied into the
    // temporary folder itself. ok stays false if the copy fails, and every benchmark then skips.
    TBenchFolder() {
        InitGlobalVar(dir.path() + QStringLiteral("/zemlyar"), true);
        ok = QFile::copy(QStringLiteral(ZEMLYAR_PROGRAM_DIR) + QStringLiteral("/ref.db"),
                         dir.path() + "/ref.db");
        if (!ok) std::fprintf(stderr, "ref.db missing in %s: build the program first\n", ZEMLYAR_PROGRAM_DIR);
    }
    QTemporaryDir dir;
    bool ok = false;
};

// The function-local static is built on the first call only. The copy and the InitGlobalVar call
// therefore happen once per process, and every benchmark after that shares the same folder and the
// same global settings.
TBenchFolder& Folder() {
    static TBenchFolder f;
    return f;
}

// OpenDatabases as the start-up runs it: both connections, update lists, reference cache, plot table.
void BM_OpenDatabases(benchmark::State& state) {
    if (!Folder().ok) {
        state.SkipWithError("no ref.db");
        return;
    }
    int entries = 0;
    // Each iteration builds a fresh TFormMain, so every iteration pays for the whole opening. The
    // cache size kept for the counter is the one from the last iteration.
    for (auto _ : state) {
        TFormMain module{GlobalVar().Settings};
        if (!module.OpenDatabases()) {
            state.SkipWithError("OpenDatabases failed");
            return;
        }
        entries = int(module.ReferenceCache.Entries().size());
    }
    state.counters["cache_entries"] = entries;
}
BENCHMARK(BM_OpenDatabases)->Unit(benchmark::kMillisecond);

// OpenDatabases followed by the codifier tree's roots, the rest of the start-up's database work.
void BM_OpenDatabasesAndCodifierRoots(benchmark::State& state) {
    if (!Folder().ok) {
        state.SkipWithError("no ref.db");
        return;
    }
    for (auto _ : state) {
        TFormMain module{GlobalVar().Settings};
        // The result of OpenDatabases is not checked here. The tree is then filled from the
        // reference connection that this opening set up, so the time covers both steps together.
        module.OpenDatabases();
        TKatottgTreeModel tree(&module.ADOQueryRef);
        tree.Fill();
        benchmark::DoNotOptimize(tree.rowCount());
    }
}
BENCHMARK(BM_OpenDatabasesAndCodifierRoots)->Unit(benchmark::kMillisecond);

void BM_TerritoryIdFromAddress(benchmark::State& state) {
    if (!Folder().ok) {
        state.SkipWithError("no ref.db");
        return;
    }
    // The databases are opened once, before the loop, so only the address look-up itself is timed.
    TFormMain module{GlobalVar().Settings};
    module.OpenDatabases();
    const TAddressForId address{QStringLiteral("Чернігівська область"), QStringLiteral("Ніжинський район"),
                                QStringLiteral("на території Бобровицької міської ради"),
                                QStringLiteral("м. Бобровиця"), QStringLiteral("В межах")};
    for (auto _ : state) {
        const QString id = TerritoryIdFromAddress(module.ADOQueryRef, address);
        // The look-up must return "084586" for this Bobrovytsia address. Any other result stops
        // the benchmark, so a wrong answer is never reported as a speed.
        if (id != QStringLiteral("084586")) {
            state.SkipWithError("wrong ID");
            return;
        }
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_TerritoryIdFromAddress)->Unit(benchmark::kMicrosecond);

void BM_FindById(benchmark::State& state) {
    if (!Folder().ok) {
        state.SkipWithError("no ref.db");
        return;
    }
    TFormMain module{GlobalVar().Settings};
    module.OpenDatabases();
    // The tree is built and filled anew in every iteration, so the time counts Fill and the
    // FindById search together, not the search alone.
    for (auto _ : state) {
        TKatottgTreeModel tree(&module.ADOQueryRef);
        tree.Fill();
        benchmark::DoNotOptimize(tree.FindById(QStringLiteral("084586")));
    }
}
BENCHMARK(BM_FindById)->Unit(benchmark::kMillisecond);

} // namespace

// The QCoreApplication is created before any benchmark runs and lives until main returns. The run
// exits with 1 when arguments are left that the benchmark library does not recognise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
