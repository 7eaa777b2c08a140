// The plot database window on a large database: a plot table of 100,000 rows on SQLite, the time to show
// the list with its first screen of rows, and the time to open one plot (read, indexation, recalculation).
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/PlotSchema.h"
#include "data/SqlHelpers.h"
#include "plots/PlotEditor.h"
#include "plots/PlotList.h"
#include "valuation/CoefficientTable.h"
#include "valuation/RefFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Number of plots inserted into the table. It is also the "rows" counter of the list benchmark,
// and half of it (50,000) is the value BM_OpenPlot passes to Load.
constexpr int kRows = 100000;
// The loop below also stops at rowCount(), so a shorter listing reads fewer rows.
constexpr int kScreenRows = 40; // rows a maximised list shows

// Members are built in declaration order: dir, then connection, then query. So dir.path() is valid
// in the constructor body. On destruction the query goes before the connection it was made on, and
// the connection before the folder holding data.db.
struct TBenchDatabase {
    TBenchDatabase() : connection(QStringLiteral("bench-plots")) {
        // Must run before Open, which reads GlobalVar().Settings; the settings point into the
        // temporary folder.
        InitGlobalVar(dir.path() + QStringLiteral("/zemlyar"), true);
        if (!connection.Open(QStringLiteral("Provider=QSQLITE;Data Source=") + dir.path() +
                                 QStringLiteral("/data.db"),
                             false, GlobalVar().Settings)) {
            // ok stays false, so both benchmarks skip instead of timing an empty database.
            std::fprintf(stderr, "cannot open the database\n");
            return;
        }
        query = std::make_unique<TDataQuery>(connection);
        if (!RunSql(*query, CreatePlotTableStatement(connection.Dialect()), false, false)) return;
        // All 100,000 inserts go through one RunInTransaction call. The first failing row returns
        // its error from the lambda, and the status that comes back decides ok.
        const TStatus filled = RunInTransaction(*query, [this] {
            // Four ? placeholders are bound per row: name, file, street and customer. Every other
            // column is the same literal in all rows, with '' escaping the apostrophe inside SQL
            // text.
            const QString sql = QStringLiteral(
                "INSERT INTO dilanky (назва, файл, діл_каднум, діл_площа, діл_категорія, діл_цільове_код, "
                "діл_адреса_обл, діл_адреса_район, діл_адреса_рада, діл_адреса_нп_вул, діл_адреса_вмежах, "
                "діл_каднум_згідно, замовник_назва, оцінка_рік, оцінка_нрд, оцінка_км1, оцінка_км2, "
                "оцінка_км3, "
                "оцінка_кцп, оцінка_кмц1, оцінка_км4, оцінка_кні, оцінка_значення, uid) "
                "VALUES (?, ?, '6810400000:01:002:0003', '0.25', '200', '03.07', 'Хмельницька', "
                "'Кам''янець-Подільський', 'Кам''янець-Подільська міська рада', ?, 'В межах', "
                "'згідно витягу з Державного земельного кадастру про земельну ділянку', ?, '2026', "
                "'275000, рядок в табл. № 5 (дод.2)', '1.2, рядок в табл. № 3', '2.0, рядок в табл. № 4', "
                "'1.0, рядок в табл. № 1', '1.5, рядок в табл. № 20', '1.1, рядок в табл. № 2x5', '1.0', "
                "'1.608 (1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08)', '298321.52', '')");
            // For example, i = 7 binds "Ділянка 7", "/плани/7.xml", "вул. Дев'ята, 7" and
            // "Замовник 7".
            for (int i = 1; i <= kRows; ++i)
                if (!RunSql(*query, sql,
                            {QStringLiteral("Ділянка %1").arg(i), QStringLiteral("/плани/%1.xml").arg(i),
                             QStringLiteral("вул. Дев'ята, %1").arg(i), QStringLiteral("Замовник %1").arg(i)},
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

// A function-local static, built on the first call and shared by both benchmarks. Filling happens
// before any timed loop starts.
TBenchDatabase& Database() {
    static TBenchDatabase db;
    return db;
}

// The list page shown: the listing started and the first screen of rows drawn (every visible cell's text).
void BM_PlotListFirstScreen(benchmark::State& state) {
    TBenchDatabase& db = Database();
    if (!db.ok) {
        state.SkipWithError("no database");
        return;
    }
    const QList<TListColumn> columns = DefaultPlotListColumns();
    for (auto _ : state) {
        // A fresh model each iteration, so every Reload starts the listing from nothing.
        TPlotListModel model(db.connection);
        model.SetColumns(columns);
        if (!model.Reload()) {
            state.SkipWithError("listing failed");
            return;
        }
        qsizetype chars = 0;
        // At most 40 rows × 7 columns = 280 cells; the summed lengths keep the text reads from
        // being optimised away.
        for (int r = 0; r < kScreenRows && r < model.rowCount(); ++r)
            for (int c = 0; c < 7; ++c)
                chars += model.CellText(r, c).size();
        benchmark::DoNotOptimize(chars);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_PlotListFirstScreen)->Unit(benchmark::kMillisecond);

// "Відкрити ділянку" on a row in the middle of the table: read, indexation step and recalculation.
void BM_OpenPlot(benchmark::State& state) {
    TBenchDatabase& db = Database();
    if (!db.ok) {
        state.SkipWithError("no database");
        return;
    }
    const TNgoTables tables;
    TRefFiles files;
    files.Folder = db.dir.path();
    // The editor is created once; each iteration loads the same plot into it and recalculates.
    TPlotEditor editor;
    for (auto _ : state) {
        if (!editor.Load(*db.query, kRows / 2)) {
            state.SkipWithError("load failed");
            return;
        }
        editor.Recalculate(files, tables);
        benchmark::DoNotOptimize(editor.Calculation);
    }
}
BENCHMARK(BM_OpenPlot)->Unit(benchmark::kMillisecond);

} // namespace

// Only a core application is needed. The database is built later, on the first Database() call
// inside a benchmark.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
