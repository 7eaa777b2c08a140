// Hostile templates: one placeholder repeated in a single paragraph (the time should grow with the number
// of repeats, not with its square), and counted spaces of two billion (bounded to a page's worth).
#include "documents/OdfDocument.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Wraps raw paragraph markup in a flat ODF text document. The paragraph is inserted unescaped, so
// it may carry spans and other elements.
QByteArray FlatDocument(const QString& paragraph) {
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
                "<office:body><office:text><text:p>") +
            paragraph + QStringLiteral("</text:p></office:text></office:body></office:document>"))
        .toUtf8();
}

// Each repeat adds the placeholder twice: once whole, once with its text split across a span
// boundary.
void RepeatedPlaceholder(benchmark::State& state) {
    QString paragraph;
    for (int i = 0; i < state.range(0); ++i)
        paragraph += QStringLiteral("{КАДНОМЕР} і <text:span>{КАДНО</text:span>МЕР}, ");
    const QByteArray bytes = FlatDocument(paragraph);
    for (auto _ : state) {
        // Loading is excluded from the timing, and a new document is made each iteration because
        // ReplaceAll changes it.
        state.PauseTiming();
        TOdfDocument doc;
        (void)doc.LoadBytes(bytes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            doc.ReplaceAll(QStringLiteral("{КАДНОМЕР}"), QStringLiteral("0521010100:01:001:0123")));
    }
    // N is the repeat count, 1,000 to 8,000 doubling, so Complexity() fits time against it.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(RepeatedPlaceholder)
    ->RangeMultiplier(2)
    ->Range(1000, 8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// 1,000 placeholders, each followed by a space element counting 2,000,000,000. Here loading is
// timed together with the replacement.
void HugeSpaceCounts(benchmark::State& state) {
    QString paragraph;
    for (int i = 0; i < 1000; ++i)
        paragraph += QStringLiteral("{ПЛОЩА}<text:s text:c=\"2000000000\"/>");
    const QByteArray bytes = FlatDocument(paragraph);
    for (auto _ : state) {
        TOdfDocument doc;
        (void)doc.LoadBytes(bytes);
        benchmark::DoNotOptimize(doc.ReplaceAll(QStringLiteral("{ПЛОЩА}"), QStringLiteral("0,25")));
    }
}
BENCHMARK(HugeSpaceCounts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
