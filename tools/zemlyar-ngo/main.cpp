// zemlyar-ngo: the normative monetary valuation of plots from exchange files, without a screen.
#include "batch/BatchValuation.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/ProcessLocale.h"
#include "common/TextHelpers.h"
#include "data/TFormMain.h"
#include "valuation/NgoCommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

void Print(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Messages of the core (there is no screen) go to the standard error stream.
class TStderrSink final : public TMessageSink {
public:
    void ShowMessage(TMsgKind, const QString&, const QString& text) override {
        Print(stderr, QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8() + '\n');
    }
    TMsgButton Ask(const QString&, const QString&, const QList<TMsgButton>& buttons) override {
        return buttons.isEmpty() ? TMsgButton::None : buttons.first();
    }
    void ShowBalloon(const QString&, const QString&, int, QObject*) override {}
    void HideBalloon() override {}
};

// A batch over several processes: the files in contiguous shares, one helper process (this program with
// "--jobs 1") per share. The first share's output is passed on as it comes, every later one once the shares
// before it are done, so the output keeps the order of the files. The exit code is the worst of the helpers'.
int RunInParallel(const TNgoCommandLine& options, const QStringList& files, int jobs) {
    const qsizetype shares = std::min<qsizetype>(jobs, files.size());
    std::vector<std::unique_ptr<QProcess>> helpers;
    std::vector<QByteArray> pending(static_cast<size_t>(shares));
    for (qsizetype k = 0; k < shares; ++k) {
        const qsizetype from = files.size() * k / shares, to = files.size() * (k + 1) / shares;
        QStringList args = options.OptionArguments;
        args << QStringLiteral("--jobs") << QStringLiteral("1") << QStringLiteral("--")
             << files.mid(from, to - from);
        auto helper = std::make_unique<QProcess>();
        helper->setProcessEnvironment([] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ZEMLYAR_NGO_HELPER"), QStringLiteral("1"));
            return env;
        }());
        helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper->start(QCoreApplication::applicationFilePath(), args);
        helpers.push_back(std::move(helper));
    }
    int status = NgoValued;
    size_t current = 0; // the share whose output goes out as it comes
    while (current < helpers.size()) {
        bool progress = false;
        for (size_t k = current; k < helpers.size(); ++k) {
            QProcess& h = *helpers[k];
            h.waitForReadyRead(k == current ? 50 : 0);
            const QByteArray bytes = h.readAllStandardOutput();
            if (bytes.isEmpty()) continue;
            progress = true;
            if (k == current)
                Print(stdout, bytes);
            else
                pending[k] += bytes;
        }
        QProcess& h = *helpers[current];
        if (h.state() == QProcess::NotRunning) {
            Print(stdout, h.readAllStandardOutput());
            if (h.exitStatus() != QProcess::NormalExit || h.error() == QProcess::FailedToStart) {
                Print(stderr, QStringLiteral("Процес оцінки не завершився належним чином: %1\n")
                                  .arg(h.errorString())
                                  .toUtf8());
                status = NgoFileError;
            } else {
                status = std::max(status, h.exitCode());
            }
            ++current;
            if (current < helpers.size()) {
                Print(stdout, pending[current]);
                pending[current].clear();
            }
        } else if (!progress) {
            h.waitForFinished(20);
        }
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Every plot allocates and frees about the same memory: it is kept for the next plot rather than handed
    // back to the system and asked for again each time.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    // Every plot asks for today's date; without TZ the C library reads the zone file again on each of
    // those asks. Naming the same file once lets it read the file once.
    if (!qEnvironmentVariableIsSet("TZ") && ::access("/etc/localtime", R_OK) == 0)
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    QCoreApplication app(argc, argv);
    SetProcessDecimalSeparator();

    TNgoCommandLine options;
    const QString problem = ParseNgoCommandLine(app.arguments().mid(1), &options);
    if (!problem.isEmpty()) {
        Print(stderr, problem.toUtf8() + '\n');
        return NgoFileError;
    }
    if (options.Help) {
        Print(stdout, NgoHelpText().toUtf8());
        return NgoValued;
    }
    if (options.Version) {
        Print(stdout, (QStringLiteral("zemlyar-ngo ") + kAppVersion + QLatin1Char('\n')).toUtf8());
        return NgoValued;
    }
    // Relative paths are taken from where the tool was started, not from the program folder.
    const QDir here = QDir::current();
    QStringList files;
    files.reserve(options.Files.size());
    for (const QString& f : options.Files)
        files << here.absoluteFilePath(f);
    if (!options.OutDir.isEmpty()) options.OutDir = here.absoluteFilePath(options.OutDir);

    const int jobs = options.Jobs > 0 ? options.Jobs : std::max(1, QThread::idealThreadCount());
    if (jobs > 1 && files.size() > 1) return RunInParallel(options, files, jobs);

    TStderrSink sink;
    SetMessageSink(&sink);
    InitGlobalVar(QCoreApplication::applicationFilePath());
    Randomize();
    // The working copies of a batch are scratch files: they live in a private folder, in memory where the
    // system offers one, and go away with the run.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    QTemporaryDir scratch(shm.isDir() && shm.isWritable()
                              ? QStringLiteral("/dev/shm/zemlyar-ngo-XXXXXX")
                              : QDir::tempPath() + QStringLiteral("/zemlyar-ngo-XXXXXX"));
    if (scratch.isValid()) GlobalVar().Settings.TempDir = scratch.path();

    // The reference database gives the territorial zone IDs and the organisations.
    TFormMain dataModule;
    if (!dataModule.OpenReferenceDatabase())
        Print(stderr, (QStringLiteral("Базу довідників не відкрито: ") + LastErrorText).toUtf8() + '\n');

    // --store writes into the plot database of the program folder, as the program's window does.
    if (options.Store && (!dataModule.OpenPlotDatabase() || !dataModule.CreatePlotTableIfMissing())) {
        Print(stderr, (QStringLiteral("Базу ділянок не відкрито: ") + LastErrorText).toUtf8() + '\n');
        return NgoFileError;
    }
    // What the upkeep of the plot database has to say (once, in the run that did it).
    for (const QString& line : dataModule.StartupLog)
        Print(stderr, line.toUtf8() + '\n');

    TBatchValuation batch(options);
    const bool helper = qEnvironmentVariableIsSet("ZEMLYAR_NGO_HELPER");
    const bool progress = files.size() > 1 && isatty(fileno(stderr)) && !options.Json && !helper;
    // A helper's lines go to the process that started it in pieces of a tenth of a second, not one by one:
    // every piece wakes that process up on a core the helpers need.
    QElapsedTimer sincePassedOn;
    sincePassedOn.start();
    QByteArray held;
    int status = NgoValued;
    for (int i = 0; i < files.size(); ++i) {
        if (progress)
            Print(stderr,
                  QStringLiteral("\r[%1/%2] %3\033[K").arg(i + 1).arg(files.size()).arg(files[i]).toUtf8());
        const TPlotOutcome outcome = batch.ValueFile(files[i]);
        status = std::max(status, outcome.Status);
        if (progress) Print(stderr, "\r\033[K");
        held += options.Json ? PlotOutcomeJson(outcome) + '\n' : PlotOutcomeText(outcome).toUtf8() + '\n';
        if (!helper || sincePassedOn.elapsed() >= 100) {
            Print(stdout, held);
            held.clear();
            sincePassedOn.restart();
        }
    }
    Print(stdout, held);
    // The files were written without a flush each: they are put on the disk once, before the batch ends.
    QString syncError;
    if (!batch.SyncWrittenFiles(&syncError)) {
        Print(stderr, syncError.toUtf8() + '\n');
        status = NgoFileError;
    }
    return status;
}
