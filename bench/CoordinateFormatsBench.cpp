// Reading a large GeoJSON file: 50,000 polygon features with their properties (about 10 MB),
// by the reader alone and by zemlyar-coord's whole run (read, then write every node). And the peak memory
// of the reader per byte of the file, for ordinary and hostile shapes of files of 32 MB.
#include "map/CoordinateFormats.h"
#include "mapexchange/CoordTool.h"

#include <QFile>
#include <QFileInfo>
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

// The process's resident memory ("VmRSS") or its peak ("VmHWM") in bytes.
qint64 StatusBytes(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Starts the peak of resident memory anew (Linux 4.0 and later).
bool ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Files of about 32 MB: 0 features as above, 1 "[],[],..." inside a MultiPolygon file, 2 one ring of
// millions of positions, 3 millions of points (no "MultiPolygon").
QString ShapedGeoJson(int shape) {
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/shape%1.geojson").arg(shape);
    if (QFileInfo::exists(path)) return path;
    constexpr int kBytes = 32 << 20;
    QByteArray text;
    text.reserve(kBytes + 1024);
    switch (shape) {
    case 0: {
        QFile f(LargeGeoJson());
        if (f.open(QIODevice::ReadOnly)) text = f.readAll();
        const QByteArray feature = text.mid(text.indexOf("{\"type\":\"Feature\""));
        const QByteArray one = feature.left(feature.indexOf("\n") - 1);
        text = "{\"type\":\"FeatureCollection\",\"features\":[";
        while (text.size() < kBytes)
            text += one + ",\n";
        text += one + "]}";
        break;
    }
    case 1:
        text = "{\"type\":\"MultiPolygon\",\"coordinates\":[";
        while (text.size() < kBytes)
            text += "[],";
        text += "[]]}";
        break;
    case 2:
        text = "{\"type\":\"MultiPolygon\",\"coordinates\":[[[";
        while (text.size() < kBytes)
            text += "[1,2],";
        text += "[1,2]]]]}";
        break;
    default:
        text = "{\"type\":\"MultiPoint\",\"coordinates\":[";
        while (text.size() < kBytes)
            text += "[1,2],";
        text += "[1,2]]}";
        break;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Peak resident memory while a file is read, per byte of the file (the reader's bound: at most 10).
void BM_GeoJsonPeakBytesPerInputByte(benchmark::State& state) {
    const QString path = ShapedGeoJson(static_cast<int>(state.range(0)));
    const double size = double(QFileInfo(path).size());
    double ratio = 0;
    bool read = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (!ResetPeak()) state.SkipWithError("cannot reset the peak of resident memory");
        const qint64 before = StatusBytes("VmRSS:");
        state.ResumeTiming();
        {
            std::vector<TImportedObject> objects;
            QString error;
            read = ReadGeoJsonFile(path, &objects, &error);
            benchmark::DoNotOptimize(objects.data());
        }
        ratio = double(StatusBytes("VmHWM:") - before) / size;
    }
    state.counters["peak_bytes_per_input_byte"] = ratio;
    state.counters["read"] = read ? 1 : 0;
    state.counters["MB"] = size / 1e6;
}
BENCHMARK(BM_GeoJsonPeakBytesPerInputByte)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
