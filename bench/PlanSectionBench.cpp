// The plan section of the technical documentation for one plot: the plan drawn from the plot's exchange
// file (SVG and the 300 dpi PNG fallback), the coordinate catalogue, the section put into a document and
// the document written. Also the drawing alone, to tell the pictures' share.
#include "common/GlobalVar.h"
#include "documents/Generation.h"
#include "documents/PlanSection.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The exchange file and the plot's cadastral number: a file of several parcels draws only the one the
// record names (here the middle one, with a neighbour on each side).
struct TBenchPlot {
    const char* File;
    const char* Cadnum;
};
const TBenchPlot kPlots[] = {{"parcel-6-vertices", ""},
                             {"parcel-with-hole-cp1251", ""},
                             {"three-neighbours", "3211900000:05:013:0012"}};

TPlotRecord Plot(int index) {
    const TBenchPlot& plot = kPlots[index];
    return {{&TPlotRecord::File,
             QStringLiteral(ZEMLYAR_SOURCE_DIR "/tests/data/exchange/%1.xml").arg(S(plot.File))},
            {&TPlotRecord::Cadnum, S(plot.Cadnum)}};
}

void BM_PlanPictures(benchmark::State& state) {
    const TPlotRecord plot = Plot(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TPlanImages images;
        QString why;
        if (!DrawPlanForPlot(plot, &images, &why)) state.SkipWithError("the plan was not drawn");
        benchmark::DoNotOptimize(images.Png.size());
    }
}
BENCHMARK(BM_PlanPictures)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_PlanSectionDocument(benchmark::State& state) {
    QTemporaryDir dir;
    TGenerationJob job;
    job.Plot = Plot(static_cast<int>(state.range(0)));
    job.Lists = DefaultDocumentLists();
    job.TemplatesDir = S(ZEMLYAR_PROGRAM_DIR "/Templ");
    for (const QString& path : ListSectionFiles(job.TemplatesDir))
        if (path.contains(S("Розділ 3.1 "))) job.Sections << path;
    const QString out = dir.filePath(S("ТД.odt"));
    for (auto _ : state) {
        TSilentProgress progress;
        const TGenerationResult r = BuildTechnicalDocumentation(job, out, progress);
        if (r.kind != TGenerationResult::Done || !r.PlanProblems.isEmpty() || job.Sections.size() != 1)
            state.SkipWithError("the plan section was not built");
    }
}
BENCHMARK(BM_PlanSectionDocument)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InitGlobalVar(S(ZEMLYAR_PROGRAM_DIR "/zemlyar"), false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
