// The XML block editor opening a large exchange file, against the program's own opening of the same file.
//
// The files are generated at start with bench/tools: gen_exchange.py --parcels 5000 --vertices 20 (a
// land-management file of about 61 MB) and to_valuation.py (the same parcels as valuation districts, the
// shape the main window opens). For each file two children of this executable run, each alone so that its
// peak memory is its own, both with an offscreen QApplication:
//   program: what "Відкрити XML з НГО" does (working copy, parse, the map objects, the navigator);
//   editor:  the block editor loading that file and showing its tree (rows built, painted once).
// The ratios editor / program of wall time and of peak resident memory are printed (targets <= 1.5).
#include "common/GlobalVar.h"
#include "exchange/ExchangeDocument.h"
#include "exchange/OpenExchangeFile.h"
#include "exchange/ui/TFormEditXML.h"
#include "map/MapControl.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/NavigatorLines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Passed to posix_spawn so each child gets this process's environment.
extern char** environ;

namespace {

// This executable's own path, re-run with --program or --editor as a child.
std::string g_self;
// Points at main's QTemporaryDir, which outlives all benchmarks. Its path is each child's work
// folder.
QTemporaryDir* g_tmp = nullptr;
// Filled by Generate only when both scripts succeed.
std::map<std::string, std::string> g_files; // "land", "valuation" -> path

struct TMeasure {
    double seconds = 0;
    double peakMb = 0;
};
// Written by Measure, read by main after all benchmarks to print the ratios.
std::map<std::string, TMeasure> g_results; // "<file>/<side>"

// Runs one child and waits for it. The argv pointers refer into args, which outlives the spawn.
// Wall time covers spawn to exit. ru_maxrss from wait4 is that child's peak in kilobytes, so
// 512,000 gives 500 MB.
double Spawn(const std::vector<std::string>& args, TMeasure* m) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard error goes to /dev/null, so its messages do not mix with the benchmark
    // output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    m->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m->peakMb = double(usage.ru_maxrss) / 1024.0;
    // A failed child stops the whole run; args[1] and args[2] are the side flag and the file.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed\n", args[1].c_str(), args[2].c_str());
        std::exit(1);
    }
    return m->seconds;
}

// Time is averaged over the iterations and memory is the largest peak seen. With manual time, the
// reported time is the child's wall time.
void Measure(benchmark::State& state, const std::string& file, const std::string& side) {
    TMeasure sum, one;
    int n = 0;
    for (auto _ : state) {
        // Four arguments, matching the argc >= 4 check of main's child branch.
        Spawn({g_self, "--" + side, g_files[file], g_tmp->path().toStdString()}, &one);
        sum.seconds += one.seconds;
        sum.peakMb = std::max(sum.peakMb, one.peakMb);
        state.SetIterationTime(one.seconds);
        ++n;
    }
    g_results[file + "/" + side] = {sum.seconds / n, sum.peakMb};
    state.counters["peak_MB"] = sum.peakMb;
}

void BM_ProgramOpensLand(benchmark::State& s) {
    Measure(s, "land", "program");
}
void BM_EditorOpensLand(benchmark::State& s) {
    Measure(s, "land", "editor");
}
void BM_ProgramOpensValuation(benchmark::State& s) {
    Measure(s, "valuation", "program");
}
void BM_EditorOpensValuation(benchmark::State& s) {
    Measure(s, "valuation", "editor");
}
// Three runs each, timed by SetIterationTime instead of this process's clock.
BENCHMARK(BM_ProgramOpensLand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_EditorOpensLand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ProgramOpensValuation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_EditorOpensValuation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Program folder from the build; the temporary folder is created under the work folder.
void SetFolders(const QString& work) {
    GlobalVar().Settings.ProgramDir = QStringLiteral(ZEMLYAR_PROGRAM_DIR);
    GlobalVar().Settings.TempDir = work + QStringLiteral("/Temp");
    QDir().mkpath(GlobalVar().Settings.TempDir);
}

// The main window's opening without its widgets: the same core steps and hooks.
int ProgramChild(const QString& file, const QString& work) {
    // Exit codes: 2 when the map cannot be prepared, 3 when opening fails or the navigator has no
    // lines.
    SetFolders(work);
    TOpenExchangeFile opened(GlobalVar().Settings);
    TMap map;
    if (!PrepareMapForFile(map, file, 4)) return 2;
    const QString copy = NewWorkingCopyPath(opened.TempDir, file);
    TOpenHooks hooks;
    // Messages from building the map objects are ignored; the hook reports whether coordinates
    // were loaded.
    hooks.BuildMapObjects = [&](ExchangeDocument& doc) {
        return BuildMapObjectsFromExchangeFile(map, doc, [](const QString&) {}).CoordinatesLoaded;
    };
    int lines = 0;
    hooks.RebuildNavigator = [&](ExchangeDocument& doc) {
        lines = int(BuildNavigatorLines(doc).Lines.size());
    };
    const bool ok = OpenValuationFile(opened, file, copy, hooks);
    // Closed before returning, so the working copy does not stay open as the child exits.
    opened.CloseWorkingFolder();
    return ok && lines > 0 ? 0 : 3;
}

int EditorChild(const QString& file, const QString& work) {
    SetFolders(work);
    // Success requires exactly one top-level row in the model.
    TFormEditXML editor(nullptr, true);
    if (!editor.LoadEditorDocument(QString(), file)) return 2;
    editor.show();
    // Lets the shown window lay out before the forced repaint, so painting is part of the measured
    // run.
    QApplication::processEvents();
    editor.Tree()->viewport()->repaint();
    return editor.Model()->rowCount() == 1 ? 0 : 3;
}

// The fixed seed makes the land file the same each run. The valuation file is made from the land
// file, so it needs the first script to succeed.
bool Generate(const QString& folder) {
    const QString tools = QStringLiteral(ZEMLYAR_SOURCE_DIR) + QStringLiteral("/bench/tools/");
    const QString land = folder + QStringLiteral("/parcels-5000.xml");
    const QString ngo = folder + QStringLiteral("/parcels-5000-ngo.xml");
    if (QProcess::execute(QStringLiteral("python3"),
                          {tools + "gen_exchange.py", "--parcels", "5000", "--vertices", "20", "--seed", "7",
                           "--no-manifest", "--no-verify", "--out", land}) != 0)
        return false;
    if (QProcess::execute(QStringLiteral("python3"), {tools + "to_valuation.py", land, ngo}) != 0)
        return false;
    g_files["land"] = land.toStdString();
    g_files["valuation"] = ngo.toStdString();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Child mode is checked before benchmark::Initialize, so these arguments never reach the
    // library.
    if (argc >= 4 && (std::strcmp(argv[1], "--program") == 0 || std::strcmp(argv[1], "--editor") == 0)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int one = 1;
        // Qt gets only the program name, leaving the file and folder paths out of its argument
        // parsing.
        QApplication app(one, argv);
        const QString file = QString::fromLocal8Bit(argv[2]), work = QString::fromLocal8Bit(argv[3]);
        return std::strcmp(argv[1], "--program") == 0 ? ProgramChild(file, work) : EditorChild(file, work);
    }
    // readlink does not add a terminator, so the length it returns sets the string (at most 4,095
    // bytes).
    char path[4096];
    const ssize_t len = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (len <= 0) return 1;
    g_self.assign(path, size_t(len));

    QTemporaryDir tmp;
    g_tmp = &tmp;
    if (!Generate(tmp.path())) {
        std::fprintf(stderr, "the files could not be generated\n");
        return 1;
    }
    for (const auto& [kind, file] : g_files)
        std::printf("%s: %s (%.1f MB)\n", kind.c_str(), file.c_str(),
                    double(QFile(QString::fromStdString(file)).size()) / 1e6);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // For example, editor 3.0 s against program 2.0 s gives 1.50. A kind is skipped when either
    // side did not run, since its entry then holds zeros.
    for (const char* kind : {"land", "valuation"}) {
        const TMeasure p = g_results[std::string(kind) + "/program"],
                       e = g_results[std::string(kind) + "/editor"];
        if (p.seconds <= 0 || e.seconds <= 0) continue;
        std::printf(
            "%s file, editor / program: time %.2f s / %.2f s = %.2f (target <= 1.50); peak memory %.0f / "
            "%.0f MB = %.2f (target <= 1.50)\n",
            kind, e.seconds, p.seconds, e.seconds / p.seconds, e.peakMb, p.peakMb, e.peakMb / p.peakMb);
    }
    return 0;
}
