// Map tables of 100 000 polygons: opening a shape file and a MapInfo table as a layer, measured
// side by side with GDAL's own read of the same file (`ogrinfo -al -q`, which also prints every
// feature, and a plain loop over the features through the OGR API in this process; the counters
// x_ogrinfo and x_ogr_read are the ratios of the opening to them), and redrawing the layer
// at full extent and at a close zoom (1:500). The tables are generated once with ogr2ogr from a
// generated GeoJSON and kept in the build folder (bench/maptable-data).
#include "common/Messages.h"
#include "map/MapControl.h"
#include "map/MapRenderer.h"
#include "map/MapTables.h"
#include "map/MapView.h"
#include "map/ViewTransform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

// 100 000 polygons is about 320 columns × 313 rows, since 100000 / 320 = 312.5.
constexpr int kPolygons = 100000;
constexpr int kWidth = 1280, kHeight = 900;
// The plane of the tables: SK-63 zone 4 as PROJ writes it.
const char* kPlane =
    "+proj=tmerc +lat_0=0 +lon_0=32.5 +k=1 +x_0=4300057 +y_0=-9209.69 +ellps=krass +units=m +no_defs";

// Set by Prepare. TablePath and every benchmark depend on it.
QString g_folder;
// These hold the mean seconds per kind ("shp" or "tab"), written by BM_OgrInfo and BM_OgrRead.
// BM_OpenMapTable divides its own mean by them, so a ratio appears only when the matching
// reference benchmark ran earlier in the same process.
std::map<std::string, double> g_ogrinfoSeconds, g_ogrReadSeconds;

// Any kind other than "shp" gives the MapInfo table.
QString TablePath(const std::string& kind) {
    return g_folder + (kind == "shp" ? QStringLiteral("/polygons.shp") : QStringLiteral("/polygons.tab"));
}

// 100 000 parcels of 6 to 10 vertices on a 320 x 313 grid of 40 m cells: one map sheet.
bool WriteGeoJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-3.0, 3.0);
    std::uniform_int_distribution<int> sides(6, 10);
    f.write("{\"type\":\"FeatureCollection\",\"features\":[\n");
    const int columns = 320;
    QByteArray line;
    for (int i = 0; i < kPolygons; ++i) {
        // Example: i = 321 is column 1, row 1, so its centre is (4366060, 5490060). The radius is
        // 17 ± 1.5 and each coordinate moves by at most 1 more. A vertex therefore lies at most
        // about 18.5 + 1.41 ≈ 19.9 m from the centre, inside its 20 m half-cell, so neighbouring
        // polygons stay apart.
        const double cx = 4366000.0 + (i % columns) * 40.0 + 20, cy = 5490000.0 + (i / columns) * 40.0 + 20;
        const int n = sides(rng);
        line = "{\"type\":\"Feature\",\"properties\":{\"id\":" + QByteArray::number(i + 1) +
               ",\"name\":\"Ділянка " + QByteArray::number(i + 1) +
               "\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
        // The first vertex is kept as its exact text and repeated at the end, so the ring closes
        // on identical coordinates.
        QByteArray first;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            const double r = 17 + jitter(rng) / 2;
            const QByteArray pt = "[" + QByteArray::number(cx + r * std::cos(a) + jitter(rng) / 3, 'f', 2) +
                                  "," + QByteArray::number(cy + r * std::sin(a) + jitter(rng) / 3, 'f', 2) +
                                  "]";
            if (k == 0) first = pt;
            line += pt + ",";
        }
        line += first + "]]}}";
        // Every feature but the last is followed by a comma.
        line += i + 1 < kPolygons ? ",\n" : "\n";
        f.write(line);
    }
    f.write("]}\n");
    // The result is false if the file could not be opened or if any write left an error on the
    // file.
    return f.error() == QFile::NoError;
}

// -a_srs stamps kPlane on the output table as its coordinate system. The coordinates are not
// reprojected. The result is true only for exit code 0.
bool Ogr2Ogr(const QString& driver, const QString& target, const QString& source) {
    return QProcess::execute(QStringLiteral("ogr2ogr"),
                             {QStringLiteral("-f"), driver, QStringLiteral("-a_srs"),
                              QString::fromLatin1(kPlane), target, source}) == 0;
}

// Existing tables are reused only when both the .shp and the .tab exist. Otherwise the folder is
// wiped and all three files are made again, which avoids mixing a new table with an old one.
bool Prepare() {
    g_folder = QCoreApplication::applicationDirPath() + QStringLiteral("/maptable-data");
    if (QFileInfo::exists(TablePath("shp")) && QFileInfo::exists(TablePath("tab"))) return true;
    QDir(g_folder).removeRecursively();
    QDir().mkpath(g_folder);
    const QString json = g_folder + QStringLiteral("/polygons.geojson");
    std::fprintf(stderr, "generating %d polygons into %s\n", kPolygons, qPrintable(g_folder));
    return WriteGeoJson(json) && Ogr2Ogr(QStringLiteral("ESRI Shapefile"), TablePath("shp"), json) &&
           Ogr2Ogr(QStringLiteral("MapInfo File"), TablePath("tab"), json);
}

// The own timer covers the whole ogrinfo process, start-up included. Both output streams go to the
// null device, so printing to a terminal does not add to the time.
void BM_OgrInfo(benchmark::State& state, const std::string& kind) {
    double total = 0;
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-q"), TablePath(kind)});
        // A failed run is flagged, but its time is still added to the mean.
        if (!p.waitForFinished(-1) || p.exitCode() != 0) state.SkipWithError("ogrinfo failed");
        total += t.nsecsElapsed() / 1e9;
    }
    g_ogrinfoSeconds[kind] = total / static_cast<double>(state.iterations());
}

// Every feature of the table read through OGR, as an opening reads it, without keeping anything.
void BM_OgrRead(benchmark::State& state, const std::string& kind) {
    GDALAllRegister();
    double total = 0;
    long long features = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The table is opened and closed in every iteration, read-only and as vectors, so the
        // opening cost is part of each measurement.
        GDALDatasetH ds = GDALOpenEx(TablePath(kind).toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                     nullptr, nullptr, nullptr);
        if (!ds) {
            state.SkipWithError("GDAL cannot open the table");
            break;
        }
        // Only the first layer is read, as each generated table holds a single layer.
        OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
        features = 0;
        // Each feature's geometry is touched, then the feature is destroyed at once. Nothing is
        // kept, so memory stays flat.
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            benchmark::DoNotOptimize(OGR_F_GetGeometryRef(f));
            ++features;
            OGR_F_Destroy(f);
        }
        GDALClose(ds);
        total += t.nsecsElapsed() / 1e9;
    }
    state.counters["features"] = static_cast<double>(features);
    // The check guards the division when the loop never ran.
    if (state.iterations() > 0) g_ogrReadSeconds[kind] = total / static_cast<double>(state.iterations());
}

void BM_OpenMapTable(benchmark::State& state, const std::string& kind) {
    double total = 0;
    int features = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TMap map;
        QString error;
        // The map is built inside the timed span. The timer is read before the map is destroyed at
        // the end of the body, so the teardown is left out of the mean used for the ratios, though
        // the library's own timing includes it.
        TMapLayer* layer = OpenMapTable(map, TablePath(kind), true, QString(), &error);
        if (!layer) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        features = layer->FeatureCount();
        total += t.nsecsElapsed() / 1e9;
    }
    state.counters["features"] = features;
    // A ratio above 1 means that opening the table as a layer took longer than the reference read.
    if (state.iterations() > 0) {
        const double mean = total / static_cast<double>(state.iterations());
        if (const auto o = g_ogrinfoSeconds.find(kind); o != g_ogrinfoSeconds.end())
            state.counters["x_ogrinfo"] = mean / o->second;
        if (const auto o = g_ogrReadSeconds.find(kind); o != g_ogrReadSeconds.end())
            state.counters["x_ogr_read"] = mean / o->second;
    }
}

void BM_Redraw(benchmark::State& state, const std::string& kind, bool close) {
    // The opened map is cached per kind for the whole process. The full-extent and close-zoom runs
    // of a kind share one opening, and a failed opening is reset so the next run tries again.
    static std::map<std::string, std::unique_ptr<TMap>> maps;
    std::unique_ptr<TMap>& map = maps[kind];
    TMapView view;
    view.SetScreenSize(kWidth, kHeight);
    if (!map) {
        map = std::make_unique<TMap>();
        if (QString error; !OpenMapTable(*map, TablePath(kind), true, QString(), &error)) {
            state.SkipWithError(qPrintable(error));
            map.reset();
            return;
        }
    }
    // The extent is taken from the first layer, the one just opened from the table.
    const TMapRect extent = map->LayerAt(0)->Bounds();
    if (close)
        view.ZoomTo(5 * ScreenWidthCm(kWidth, 96), extent.Centre().x, extent.Centre().y); // 1:500
    else
        ZoomToRect(view, extent);
    // One image is reused by every iteration. The painter is ended before DoNotOptimize, so each
    // frame is complete.
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        TMapRenderer::Render(p, *map, view);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // When REDRAW_SAVE names a folder, the last frame is saved there, for example as
    // shp_close.png.
    if (const QString dir = qEnvironmentVariable("REDRAW_SAVE"); !dir.isEmpty())
        image.save(dir + "/" + QString::fromStdString(kind) + (close ? "_close.png" : "_full.png"));
}

} // namespace

// For each kind, the two reference benchmarks are registered before BM_OpenMapTable, so their
// means exist when its ratios are computed. Each runs exactly three iterations.
BENCHMARK_CAPTURE(BM_OgrInfo, shp, std::string("shp"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_OgrRead, shp, std::string("shp"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenMapTable, shp, std::string("shp"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_OgrInfo, tab, std::string("tab"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_OgrRead, tab, std::string("tab"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenMapTable, tab, std::string("tab"))->Unit(benchmark::kMillisecond)->Iterations(3);
// The redraws use the library's own iteration count, and each pair shares one cached opening per
// kind.
BENCHMARK_CAPTURE(BM_Redraw, shp_full_extent, std::string("shp"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, shp_close_zoom, std::string("shp"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, tab_full_extent, std::string("tab"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, tab_close_zoom, std::string("tab"), true)->Unit(benchmark::kMillisecond);

// The offscreen platform is chosen before QGuiApplication, so rendering needs no display. Prepare
// must succeed, or be able to reuse existing tables, before any benchmark runs.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!Prepare()) {
        std::fprintf(stderr, "could not prepare the tables of %d polygons\n", kPolygons);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
