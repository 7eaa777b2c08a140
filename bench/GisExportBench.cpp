// The plot database as a GeoPackage layer: 10,000 stored plots on SQLite, each boundary read from its
// exchange file (1,000 files of a land-management plot, ten rows each), written with every column of the row
// (target: under 10 s).
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/PlotSchema.h"
#include "data/SqlHelpers.h"
#include "plots/PlotGisExport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Row i points at file i % kFiles, so each file backs ten rows. For example, rows 7, 1007, … 9007
// all use 7.xml, and row 1000 uses 0.xml.
constexpr int kRows = 10000;
constexpr int kFiles = 1000;

struct TBenchPlots {
    // Each early return below leaves ok false. The benchmark then skips instead of measuring a
    // half-built database.
    TBenchPlots() : connection(QStringLiteral("bench-gis-plots")) {
        InitGlobalVar(dir.path() + QStringLiteral("/zemlyar"), true);
        QFile source(QStringLiteral(ZEMLYAR_SOURCE_DIR "/tests/data/exchange/parcel-6-vertices.xml"));
        if (!source.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no exchange file\n");
            return;
        }
        // The same exchange-file bytes are written to all 1,000 files. A short write stops the
        // set-up.
        const QByteArray bytes = source.readAll();
        for (int i = 0; i < kFiles; ++i) {
            QFile f(dir.path() + QStringLiteral("/%1.xml").arg(i));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return;
        }
        // The plot table lives in an SQLite file, data.db, inside the same temporary folder as the
        // exchange files.
        if (!connection.Open(QStringLiteral("Provider=QSQLITE;Data Source=") + dir.path() +
                                 QStringLiteral("/data.db"),
                             false, GlobalVar().Settings))
            return;
        query = std::make_unique<TDataQuery>(connection);
        if (!RunSql(*query, CreatePlotTableStatement(connection.Dialect()), false, false)) return;
        // All 10,000 inserts run in one transaction. The first failing insert ends the lambda with
        // Failed(query->Error()), and ok is taken from the status the transaction returns.
        const TStatus filled = RunInTransaction(*query, [this] {
            const QString sql = QStringLiteral(
                "INSERT INTO dilanky (назва, файл, діл_площа, діл_категорія, діл_цільове_код, оцінка_рік, "
                "оцінка_км1, оцінка_км2, оцінка_значення, uid) VALUES (?, ?, '0.25', '200', '03.07', '2026', "
                "'1.2, рядок в табл. № 3', '2.0, рядок в табл. № 4', '298321.52', '')");
            // Only the name and the file path are bound per row. The other columns are the same
            // literal values in every row.
            for (int i = 1; i <= kRows; ++i)
                if (!RunSql(*query, sql,
                            {QStringLiteral("Ділянка %1").arg(i),
                             dir.path() + QStringLiteral("/%1.xml").arg(i % kFiles)},
                            false, false))
                    return Failed(query->Error());
            return TStatus();
        });
        ok = filled.Ok();
        if (!ok) std::fprintf(stderr, "filling failed: %s\n", qPrintable(filled.Error()));
    }
    QTemporaryDir dir;
    TDataConnection connection;
    std::unique_ptr<TDataQuery> query;
    bool ok = false;
};

void BM_PlotDatabaseGeoPackage(benchmark::State& state) {
    // The static fixture is built on the first run only. The wgs84=0 run and the wgs84=1 run both
    // use the same database and files.
    static TBenchPlots plots;
    if (!plots.ok) {
        state.SkipWithError("no database");
        return;
    }
    // Both runs write to the same plots.gpkg path in the fixture's folder.
    const QString out = plots.dir.path() + QStringLiteral("/plots.gpkg");
    TGisCrs crs;
    crs.Profile = DefaultSk63ProfileTexts();
    // A range argument of 1 sets Wgs84, and 0 leaves it false.
    crs.Wgs84 = state.range(0) != 0;
    for (auto _ : state) {
        TPlotGisResult result;
        QString why;
        // The run counts only when every one of the 10,000 rows was written and each row had a
        // boundary. Otherwise the skip message is the writer's reason, or, if that is empty, a
        // note about plots without a boundary.
        if (!WritePlotDatabaseGis(*plots.query, out, TGisFormat::GeoPackage, crs, &result, &why) ||
            result.Plots != kRows || result.WithoutBoundary != 0) {
            state.SkipWithError(qPrintable(why.isEmpty() ? QStringLiteral("plots without a boundary") : why));
            return;
        }
    }
}
// Iterations(1) makes each argument run exactly once, reported in seconds.
BENCHMARK(BM_PlotDatabaseGeoPackage)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("wgs84")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
