// Reading a large GeoJSON file: 50,000 polygon features with their properties (about 10 MB),
// by the reader alone and by zemlyar-coord's whole run (read, then write every node).
#include "map/CoordinateFormats.h"
#include "mapexchange/CoordTool.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int kFeatures = 50000;

// Features of five to nine nodes around SK-63 plane coordinates, generated once per run.
const QString& LargeGeoJson() {
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty()) return path;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> offset(0, 90000), side(5, 300);
    std::uniform_int_distribution<int> nodes(5, 9);
    QByteArray text = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    for (int f = 0; f < kFeatures; ++f) {
        const double x = 3300000 + offset(random), y = 5500000 + offset(random), s = side(random);
        const int n = nodes(random);
        QByteArray ring;
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * i / n;
            ring += '[' + QByteArray::number(x + s * std::cos(a), 'f', 2) + ',' +
                    QByteArray::number(y + s * std::sin(a), 'f', 2) + "],";
        }
        ring += '[' + QByteArray::number(x + s, 'f', 2) + ',' + QByteArray::number(y, 'f', 2) + ']';
        text += "{\"type\":\"Feature\",\"properties\":{\"name\":\"Ділянка " + QByteArray::number(f + 1) +
                "\",\"area\":" + QByteArray::number(s * s / 10000, 'f', 4) +
                ",\"koatuu\":\"3222486200\"},\"geometry\":{\"type\":\"MultiPolygon\",\"coordinates\":[[[" +
                ring + "]]]}}";
        text += f + 1 < kFeatures ? ",\n" : "\n";
    }
    text += "]}\n";
    path = dir.path() + "/parcels.geojson";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void BM_ReadGeoJsonFile(benchmark::State& state) {
    const QString path = LargeGeoJson();
    for (auto _ : state) {
        std::vector<TImportedObject> objects;
        QString error;
        if (!ReadGeoJsonFile(path, &objects, &error) || objects.size() != size_t(kFeatures))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(objects.data());
    }
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_ReadGeoJsonFile)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ZemlyarCoordGeoJsonToText(benchmark::State& state) {
    const QString path = LargeGeoJson();
    for (auto _ : state) {
        TCoordToolIo io;
        if (RunCoordTool({QStringLiteral("--to"), QStringLiteral("xy"), path}, io) != CoordToolOk)
            state.SkipWithError(qPrintable(io.Error));
        benchmark::DoNotOptimize(io.Out.data());
    }
}
BENCHMARK(BM_ZemlyarCoordGeoJsonToText)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

BENCHMARK_MAIN();
