// The technical documentation of a plot: every shipped section and all eight calculation parts, built in
// this process (CPU per plot, the document written to a file), and by zemlyar-td for 100 stored plots
// (the tool's own CPU per plot). No LibreOffice is involved in these; the last ones time the PDFs of 100
// documents through LibreOffice: started once a document, started once for the batch, and zemlyar-td --pdf.
#include "common/Files.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "data/PlotRows.h"
#include "data/TFormMain.h"
#include "documents/Generation.h"
#include "documents/Office.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kStoredPlots = 100;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A program folder of its own: the tool, the valuation tables, the templates, and a plot database.
struct TBenchFolder {
    QTemporaryDir dir{QDir::tempPath() + S("/zemlyar-td-bench-XXXXXX")};
    TBenchFolder() {
        const QDir program(S(ZEMLYAR_PROGRAM_DIR));
        for (const char* name : {"zemlyar-td", "NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
            QFile::copy(program.filePath(S(name)), File(S(name)));
        QFile::setPermissions(File(S("zemlyar-td")),
                              QFile::permissions(File(S("zemlyar-td"))) | QFileDevice::ExeOwner);
        QDir().mkpath(File(S("Templ")));
        const QDir templates(program.filePath(S("Templ")));
        for (const QString& name : templates.entryList(QDir::Files))
            QFile::copy(templates.filePath(name), File(S("Templ/") + name));
        InitGlobalVar(File(S("zemlyar-td")));
    }
    QString File(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
};

TFieldValues PlotFields(int n) {
    return {
        {S("діл_каднум"), QStringLiteral("0521010100:01:%1:0123").arg(n, 3, 10, QLatin1Char('0'))},
        {S("діл_площа"), QStringLiteral("0.%1").arg(1000 + n)},
        {S("діл_категорія"), S("200")},
        {S("діл_цільове_код"), S("02.01")},
        {S("діл_функціональне"), S("для будівництва і обслуговування житлового будинку")},
        {S("діл_власність"), S("Приватна")},
        {S("діл_право"), S("Приватна")},
        {S("діл_власник"), S("Іваненко Петро Іванович")},
        {S("діл_у_власника"), S("Іваненка Петра Івановича")},
        {S("діл_адреса_рада"), S("Вінницька")},
        {S("діл_адреса_вмежах"), S("В межах")},
        {S("діл_адреса_розташована"), S("м. Вінниця, вул. Соборна, 1")},
        {S("оцінка_центр_тг"), S("м. Вінниця")},
        {S("оцінка_населення"), S("370000")},
        {S("оцінка_рік"), S("2026")},
        {S("оцінка_нрд"), S("550, рядок в табл. № 12 (дод.1)")},
        {S("оцінка_км1"), S("1.0, рядок в табл. № 0")},
        {S("оцінка_км2"), S("1.20, рядок в табл. № 2")},
        {S("оцінка_км3"), S("1.0, рядок в табл. № 0")},
        {S("оцінка_кцп"), S("1.0, рядок в табл. № 6")},
        {S("оцінка_кмц1"), S("2.28, рядок в табл. № 1x12")},
        {S("оцінка_км4"), S("1.05")},
        {S("оцінка_оцра_номер"), S("7")},
        {S("організ_назва"), S("ТОВ \"Земпроект\"")},
        {S("організ_інженер_піб"), S("Петренко Олег Миколайович")},
        {S("тд_на_затвердження"), S("Вінницькою міською радою")},
    };
}

double ChildCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One plot, every section and all eight calculation steps, written to a file.
void BM_TechDocOnePlot(benchmark::State& state) {
    TBenchFolder folder;
    TNgoTables tables;
    LoadNgoTables(tables, folder.File(S("NGO.dat")));
    TGenerationJob job;
    job.Plot = {{&TPlotRecord::Cadnum, S("0521010100:01:001:0123")},
                {&TPlotRecord::Area, S("0.25")},
                {&TPlotRecord::Category, S("200")},
                {&TPlotRecord::Purpose, S("02.01")},
                {&TPlotRecord::Location, S("В межах")},
                {&TPlotRecord::ValuationYear, S("2026")},
                {&TPlotRecord::Nrd, S("550, рядок в табл. № 12 (дод.1)")},
                {&TPlotRecord::Km1, S("1.15, рядок в табл. № 2")},
                {&TPlotRecord::Km2, S("1.20, рядок в табл. № 2")},
                {&TPlotRecord::Km3, S("1.0, рядок в табл. № 0")},
                {&TPlotRecord::Kcp, S("1.0, рядок в табл. № 6")},
                {&TPlotRecord::Kmc1, S("2.28, рядок в табл. № 1x12")},
                {&TPlotRecord::Km4, S("1.05")},
                {&TPlotRecord::Organisation, S("ТОВ \"Земпроект\"")}};
    job.Lists = DefaultDocumentLists();
    job.Tables = &tables;
    job.TemplatesDir = folder.File(S("Templ"));
    job.Sections = ListSectionFiles(job.TemplatesDir);
    job.JobParameter = kExplanatoryFlag;
    const QString out = folder.File(S("ТД.odt"));
    for (auto _ : state) {
        TSilentProgress progress;
        const TGenerationResult r = BuildTechnicalDocumentation(job, out, progress);
        if (r.kind != TGenerationResult::Done || r.Parts.size() != 8)
            state.SkipWithError("the documentation was not built");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TechDocOnePlot)->Unit(benchmark::kMillisecond);

// The 100 plots in the folder's plot database; false when it cannot be opened.
bool StorePlots() {
    TFormMain module{GlobalVar().Settings};
    if (!module.OpenPlotDatabase() || !module.CreatePlotTableIfMissing()) return false;
    for (int n = 1; n <= kStoredPlots; ++n) {
        qint64 id = 0;
        WritePlotRow(module.ADOQueryMain, id, PlotFields(n));
    }
    return true;
}

QStringList StoredPlotArguments() {
    QStringList args;
    for (int n = 1; n <= kStoredPlots; ++n)
        args << S("--plot") << QString::number(n);
    return args;
}

// zemlyar-td over the stored plots into an emptied folder; its exit code (-1 when it did not finish).
int RunTd(const TBenchFolder& folder, QStringList args, const QString& out, QByteArray* errors = nullptr) {
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    args << S("--out-dir") << out;
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(folder.File(S("zemlyar-td")), args);
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit) return -1;
    if (errors) *errors = tool.readAllStandardError();
    return tool.exitCode();
}

int CountFiles(const QString& folder, const QString& pattern) {
    return static_cast<int>(QDir(folder).entryList({pattern}, QDir::Files).size());
}

// zemlyar-td over 100 stored plots in one run (wall time; the tool's CPU per plot as a counter).
void BM_ZemlyarTd100Plots(benchmark::State& state) {
    TBenchFolder folder;
    if (!StorePlots()) {
        state.SkipWithError("no plot database");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        // Each run writes its documents into an empty folder (a new name would be searched for otherwise).
        const double before = ChildCpuSeconds();
        QByteArray errors;
        const int rc = RunTd(folder, StoredPlotArguments(), folder.File(S("out")), &errors);
        cpu += ChildCpuSeconds() - before;
        if (rc != 0) state.SkipWithError(errors.constData());
    }
    state.SetItemsProcessed(state.iterations() * kStoredPlots);
    state.counters["cpu_ms_per_plot"] =
        benchmark::Counter(cpu * 1000.0 / (kStoredPlots * static_cast<double>(state.iterations())));
}
BENCHMARK(BM_ZemlyarTd100Plots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The PDFs of the 100 documents of the stored plots (wall time, LibreOffice included): "one_start" 0
// starts LibreOffice once for each document (ConvertDocument one by one), 1 once for the whole batch
// (ConvertDocuments).
void BM_Pdf100Documents(benchmark::State& state) {
    if (FindOfficeProgram().isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    TBenchFolder folder;
    const QString docs = folder.File(S("docs"));
    if (!StorePlots() || RunTd(folder, StoredPlotArguments(), docs) != 0) {
        state.SkipWithError("the documents were not written");
        return;
    }
    QStringList documents;
    for (const QString& name : QDir(docs).entryList({S("*.odt")}, QDir::Files, QDir::Name))
        documents << QDir(docs).filePath(name);
    const bool batch = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& name : QDir(docs).entryList({S("*.pdf")}, QDir::Files))
            QFile::remove(QDir(docs).filePath(name));
        state.ResumeTiming();
        if (batch) {
            for (const TConversion& c : ConvertDocuments(documents, S("pdf")))
                if (c.Made.isEmpty()) state.SkipWithError(c.Error.toUtf8().constData());
        } else {
            for (const QString& d : documents) {
                QString error;
                if (ConvertDocument(d, S("pdf"), docs, &error).isEmpty())
                    state.SkipWithError(error.toUtf8().constData());
            }
        }
    }
    if (CountFiles(docs, S("*.pdf")) != kStoredPlots) state.SkipWithError("a PDF is missing");
    state.SetItemsProcessed(state.iterations() * kStoredPlots);
}
BENCHMARK(BM_Pdf100Documents)
    ->ArgName("one_start")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// zemlyar-td --pdf over the 100 stored plots: the documents and their PDFs (wall time).
void BM_ZemlyarTd100PlotsPdf(benchmark::State& state) {
    if (FindOfficeProgram().isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    TBenchFolder folder;
    if (!StorePlots()) {
        state.SkipWithError("no plot database");
        return;
    }
    QStringList args = StoredPlotArguments();
    args << S("--pdf");
    const QString out = folder.File(S("out"));
    for (auto _ : state) {
        QByteArray errors;
        if (RunTd(folder, args, out, &errors) != 0) state.SkipWithError(errors.constData());
    }
    if (CountFiles(out, S("*.pdf")) != kStoredPlots) state.SkipWithError("a PDF is missing");
    state.SetItemsProcessed(state.iterations() * kStoredPlots);
}
BENCHMARK(BM_ZemlyarTd100PlotsPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
