// Full redraws of the map view's layers for a generated file of 5000 parcels (about 100 000
// vertices), at full extent and at a close zoom, rendered into an image as the canvas does.
// The file is generated at start with bench/tools (gen_exchange.py, then to_valuation.py,
// which makes every parcel a valuation district), so nothing outside the project is read.
#include "map/MapEditing.h"
#include "map/MapRenderer.h"
#include "map/MapView.h"
#include "map/ViewTransform.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <memory>

namespace {

constexpr int kWidth = 1280, kHeight = 900;

// State shared by all three benchmarks. Prepare fills it before any benchmark runs, and the
// benchmark functions use g_map without checking it.
struct TBenchMap {
    TMap map;
    TMapView view;
    TMapRect extent;
    int vertices = 0;
};

std::unique_ptr<TBenchMap> g_map;

// Runs a script from bench/tools with python3. The result is true only for exit code 0, so a
// script that cannot start, crashes or fails all give false.
bool Run(const QString& script, const QStringList& args) {
    const QString tools = QStringLiteral(ZEMLYAR_SOURCE_DIR) + QStringLiteral("/bench/tools/");
    return QProcess::execute(QStringLiteral("python3"), QStringList{tools + script} + args) == 0;
}

// The steps must run in this order: generate the land-management file, convert it to a valuation
// file, prepare the map for it, load its objects, then set the zoom and the label layers. Any
// failed step returns false, and main exits with 1.
bool Prepare(const QString& folder) {
    const QString land = folder + QStringLiteral("/big.xml"), ngo = folder + QStringLiteral("/big-ngo.xml");
    if (!Run(QStringLiteral("gen_exchange.py"), {"--parcels", "5000", "--vertices", "20", "--seed", "7",
                                                 "--no-manifest", "--no-verify", "--out", land}))
        return false;
    if (!Run(QStringLiteral("to_valuation.py"), {land, ngo})) return false;
    g_map = std::make_unique<TBenchMap>();
    TMap& map = g_map->map;
    TMapView& view = g_map->view;
    // The screen size is set first, so the zooms below and MapUnitsPerScreenMm work with the 1280
    // × 900 frame.
    view.SetScreenSize(kWidth, kHeight);
    if (!PrepareMapForFile(map, ngo, 4)) return false;
    FollowMapUnits(view, map);
    pugi::xml_document doc;
    if (!doc.load_file(ngo.toUtf8().constData())) return false;
    BuildMapObjectsFromExchangeFile(map, doc, [](const QString&) {});
    TMapLayer* districts = map.FindLayer(kLayerOcRaion);
    // Preparation fails unless exactly 5,000 districts were built, one per generated parcel.
    if (!districts || districts->FeatureCount() != 5000) return false;
    // The vertices counter is the sum of NodeCount over all district features.
    for (TFeatureKey k : districts->FeatureKeys())
        g_map->vertices += districts->Feature(k).NodeCount();
    g_map->extent = districts->Bounds();
    // The label layers of the plot, as the map view shows them.
    ZoomToRect(view, g_map->extent);
    TMapLayer* plot = map.FindLayer(kLayerOcDilanka);
    const TMapFeature& first = plot->Feature(plot->KeyAt(0));
    // mm is the number of map units per screen millimetre at the full-extent zoom set just above,
    // for a 96 dpi screen. The numbering labels are made 2.5 mm high on that basis.
    const double mm = MapUnitsPerScreenMm(view, ScreenWidthCm(kWidth, 96));
    BuildNumberingLabels(*map.FindLayer(kLayerInfoNumbering), first, mm * 2.5, map.Labels);
    BuildNodeMarkers(*map.FindLayer(kLayerInfoNodes), first, map.NodeStyle);
    std::fprintf(stderr, "5000 parcels, %d vertices\n", g_map->vertices);
    return true;
}

// The zoom is set once, before the loop, and every iteration redraws the same frame. For the close
// zoom: 1280 px at 96 dpi is about 33.9 cm, so 5 × 33.9 ≈ 169 m of ground fits across the image,
// which gives 1:500.
void Redraw(benchmark::State& state, bool close) {
    const TMap& map = g_map->map;
    TMapView& view = g_map->view;
    const TMapPoint c = g_map->extent.Centre();
    if (close)
        view.ZoomTo(5 * ScreenWidthCm(kWidth, 96), c.x, c.y); // 1:500
    else
        ZoomToRect(view, g_map->extent);
    // The same image is reused by every iteration. The painter is ended before DoNotOptimize, so
    // the frame is finished before its bits are touched.
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        TMapRenderer::Render(p, map, view);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["vertices"] = g_map->vertices;
}

void BM_RedrawFullExtent(benchmark::State& state) {
    Redraw(state, false);
}
void BM_RedrawCloseZoom(benchmark::State& state) {
    Redraw(state, true);
}

// A pan or wheel step: the view moves, then the frame is drawn again.
void BM_PanAndRedrawFullExtent(benchmark::State& state) {
    const TMap& map = g_map->map;
    TMapView& view = g_map->view;
    ZoomToRect(view, g_map->extent);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // The horizontal step alternates between −7 and +7 px and cancels out every two iterations.
    // The 3 px vertical step adds up, so the view drifts 3 px per iteration.
    int i = 0;
    for (auto _ : state) {
        PanByPixels(view, QPointF((i++ % 2) ? 7 : -7, 3));
        QPainter p(&image);
        // The painter ends when it leaves scope at the end of each iteration, so every frame is
        // completed inside the timed loop.
        TMapRenderer::Render(p, map, view);
    }
}

} // namespace

// These run in the order of registration, all against the single map that Prepare built.
BENCHMARK(BM_RedrawFullExtent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawCloseZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanAndRedrawFullExtent)->Unit(benchmark::kMillisecond);

// The offscreen platform is chosen before QGuiApplication exists, so the benchmark draws with no
// display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    // Prepare runs before benchmark::Initialize, so the 5,000-parcel map exists before any
    // benchmark can dereference g_map. folder is removed when main returns.
    if (!folder.isValid() || !Prepare(folder.path())) {
        std::fprintf(stderr, "could not prepare the 5000-parcel map\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
