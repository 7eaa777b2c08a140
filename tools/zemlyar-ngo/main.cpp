// zemlyar-ngo: the normative monetary valuation of plots from exchange files, without a screen.
#include "batch/BatchValuation.h"
#include "common/Files.h"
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
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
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

// A batch over several processes: helper processes forked from this one before the application starts (no
// threads yet, the program already loaded), each taking the next file not yet taken until none is left, so
// that a helper slowed down by the machine leaves more to the others. A helper sends each file's output
// with the file's number; here the outputs are passed on in the order of the files, each as soon as the
// ones before it are out. The exit code is the worst of the helpers'.
//
// In the parent the batch ends here and the exit code is returned. In a helper the function returns with
// *share telling it how to take its files, and the helper goes on as a batch of its own.
struct THelperShare {
    bool IsHelper = false;
    std::atomic<int>* Next = nullptr; // the number of the next file to take, shared by the helpers
};

// A file's output from a helper: its number and length, then the bytes.
struct TFrameHeader {
    std::int32_t File;
    std::int32_t Size;
};

int RunInParallel(const QStringList& files, int jobs, THelperShare* share) {
    const qsizetype count = std::min<qsizetype>(jobs, files.size());
    void* shared =
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        Print(stderr, QStringLiteral("Процес оцінки не запущено: %1\n").arg(SystemErrorText(errno)).toUtf8());
        return NgoFileError;
    }
    auto* next = new (shared) std::atomic<int>(0);
    struct THelper {
        pid_t Pid = -1;
        int Fd = -1;
        QByteArray Received; // bytes of a frame not complete yet
    };
    std::vector<THelper> helpers;
    int status = NgoValued;
    std::fflush(stdout);
    std::fflush(stderr);
    for (qsizetype k = 0; k < count; ++k) {
        int fds[2];
        pid_t pid = -1;
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
            }
        }
        if (pid < 0) {
            // The helpers already started take every file.
            if (helpers.empty()) {
                Print(stderr,
                      QStringLiteral("Процес оцінки не запущено: %1\n").arg(SystemErrorText(errno)).toUtf8());
                return NgoFileError;
            }
            break;
        }
        if (pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            for (const THelper& h : helpers)
                ::close(h.Fd);
            ::setenv("ZEMLYAR_NGO_HELPER", "1", 1);
            share->IsHelper = true;
            share->Next = next;
            return NgoValued;
        }
        ::close(fds[1]);
        helpers.push_back({pid, fds[0], {}});
    }

    std::vector<QByteArray> outputs(static_cast<size_t>(files.size()));
    std::vector<bool> received(static_cast<size_t>(files.size()), false);
    size_t printed = 0;  // the files whose output is out
    bool broken = false; // a helper sent what is no output of a file
    std::vector<pollfd> watched;
    std::vector<size_t> owner;
    char buffer[64 * 1024];
    while (true) {
        watched.clear();
        owner.clear();
        for (size_t k = 0; k < helpers.size(); ++k)
            if (helpers[k].Fd >= 0) {
                watched.push_back({helpers[k].Fd, POLLIN, 0});
                owner.push_back(k);
            }
        if (watched.empty()) break;
        if (::poll(watched.data(), nfds_t(watched.size()), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t w = 0; w < watched.size(); ++w) {
            if (!watched[w].revents) continue;
            THelper& h = helpers[owner[w]];
            const ssize_t n = ::read(h.Fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {
                ::close(h.Fd);
                h.Fd = -1;
                continue;
            }
            h.Received.append(buffer, qsizetype(n));
            qsizetype at = 0;
            while (h.Received.size() - at >= qsizetype(sizeof(TFrameHeader))) {
                TFrameHeader header;
                std::memcpy(&header, h.Received.constData() + at, sizeof header);
                if (header.File < 0 || header.File >= files.size() || header.Size < 0 ||
                    received[size_t(header.File)]) {
                    // Nothing more of this helper can be trusted to be whole.
                    broken = true;
                    at = h.Received.size();
                    ::close(h.Fd);
                    h.Fd = -1;
                    break;
                }
                if (h.Received.size() - at - qsizetype(sizeof header) < header.Size) break;
                outputs[size_t(header.File)] = h.Received.mid(at + qsizetype(sizeof header), header.Size);
                received[size_t(header.File)] = true;
                at += qsizetype(sizeof header) + header.Size;
            }
            h.Received.remove(0, at);
        }
        while (printed < outputs.size() && received[printed]) {
            Print(stdout, outputs[printed]);
            outputs[printed].clear();
            ++printed;
        }
    }
    for (THelper& h : helpers) {
        if (h.Fd >= 0) ::close(h.Fd);
        int code = 0;
        while (::waitpid(h.Pid, &code, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(code)) {
            status = WorseNgoStatus(status, WEXITSTATUS(code));
        } else {
            const QString reason = WIFSIGNALED(code)
                                       ? QStringLiteral("перерваний сигналом %1").arg(WTERMSIG(code))
                                       : QStringLiteral("невідома причина");
            Print(stderr,
                  QStringLiteral("Процес оцінки не завершився належним чином: %1\n").arg(reason).toUtf8());
            status = NgoFileError;
        }
    }
    // Files whose output never came (a helper that ended before it): said so, after what did come.
    for (size_t k = printed; k < outputs.size(); ++k)
        if (received[k]) Print(stdout, outputs[k]);
    if (broken || printed < outputs.size()) {
        QStringList missing;
        for (size_t k = 0; k < outputs.size(); ++k)
            if (!received[k]) missing << files[qsizetype(k)];
        QString text = QStringLiteral("Процес оцінки не повідомив результатів для всіх файлів.");
        if (!missing.isEmpty())
            text += QStringLiteral(" Без результату: ") + missing.join(QStringLiteral(", "));
        Print(stderr, (text + QLatin1Char('\n')).toUtf8());
        status = NgoFileError;
    }
    ::munmap(shared, sizeof(std::atomic<int>));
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
    // The command line is read before the application starts: a batch over several processes forks its
    // helpers before that. Qt reads the arguments the same way (UTF-8).
    SetProcessDecimalSeparator();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    TNgoCommandLine options;
    const QString problem = ParseNgoCommandLine(arguments, &options);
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
    if (!options.OutDir.isEmpty()) {
        options.OutDir = here.absoluteFilePath(options.OutDir);
        // A folder that is not there yet is made; one that cannot be is said once, not for every file.
        const QFileInfo outDir(options.OutDir);
        if (outDir.exists() && !outDir.isDir()) {
            Print(stderr, QStringLiteral("Папка для файлів оцінки \"%1\" не є папкою: це файл.\n")
                              .arg(options.OutDir)
                              .toUtf8());
            return NgoFileError;
        }
        if (!outDir.exists() && !QDir().mkpath(options.OutDir)) {
            Print(stderr, QStringLiteral("Папку для файлів оцінки \"%1\" не вдалося створити.\n")
                              .arg(options.OutDir)
                              .toUtf8());
            return NgoFileError;
        }
    }
    QStringList named;
    for (const QString& f : options.Files)
        named << here.absoluteFilePath(f);
    QStringList skipped;
    const QStringList files = NgoRunInputs(named, options.OutDir, options.Write, &skipped);
    if (!skipped.isEmpty())
        Print(stderr, QStringLiteral("Пропущено файли, які цей запуск записує як результат оцінки інших "
                                     "файлів: %1\n")
                          .arg(skipped.join(QStringLiteral(", ")))
                          .toUtf8());
    if (files.isEmpty()) {
        Print(stderr, QStringLiteral("Не знайдено жодного файлу для оцінки.\n").toUtf8());
        return NgoFileError;
    }

    const int jobs = options.Jobs > 0 ? options.Jobs : std::max(1, QThread::idealThreadCount());
    THelperShare share;
    if (jobs > 1 && files.size() > 1) {
        const int status = RunInParallel(files, jobs, &share);
        if (!share.IsHelper) return status;
    }

    QCoreApplication app(argc, argv);
    // The application sets the user's locale: the decimal point is the program's once more.
    SetProcessDecimalSeparator();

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
    TFormMain dataModule{GlobalVar().Settings};
    if (const TStatus opened = dataModule.OpenReferenceDatabase(); !opened)
        Print(stderr, (QStringLiteral("Базу довідників не відкрито: ") + opened.Error()).toUtf8() + '\n');

    // --store writes into the plot database of the program folder, as the program's window does.
    if (options.Store) {
        TStatus opened = dataModule.OpenPlotDatabase();
        if (opened) opened = dataModule.CreatePlotTableIfMissing();
        if (!opened) {
            Print(stderr, (QStringLiteral("Базу ділянок не відкрито: ") + opened.Error()).toUtf8() + '\n');
            return NgoFileError;
        }
    }
    // Without --store the plot database, where there is one, only completes files that lack the kinds of
    // land (the stored plot of the same cadastral number); none is no error.
    if (!options.Store) (void)dataModule.OpenExistingPlotDatabase();
    // What the upkeep of the plot database has to say (once, in the run that did it).
    for (const QString& line : dataModule.StartupLog)
        Print(stderr, line.toUtf8() + '\n');

    TBatchValuation batch(options, &dataModule, GlobalVar().Settings);
    batch.SetRunInputs(files);
    const bool helper = share.IsHelper;
    const bool progress = files.size() > 1 && isatty(fileno(stderr)) && !options.Json &&
                          !qEnvironmentVariableIsSet("ZEMLYAR_NGO_HELPER");
    // A helper's outputs go to the process that started it in pieces of a tenth of a second, not one by
    // one: every piece wakes that process up on a core the helpers need.
    QElapsedTimer sincePassedOn;
    sincePassedOn.start();
    QByteArray held;
    int status = NgoValued;
    for (int taken = 0;; ++taken) {
        const int i = helper ? share.Next->fetch_add(1) : taken;
        if (i >= files.size()) break;
        if (progress)
            Print(stderr,
                  QStringLiteral("\r[%1/%2] %3\033[K").arg(i + 1).arg(files.size()).arg(files[i]).toUtf8());
        const TPlotOutcome outcome = batch.ValueFile(files[i]);
        status = WorseNgoStatus(status, outcome.Status);
        if (progress) Print(stderr, "\r\033[K");
        const QByteArray text =
            options.Json ? PlotOutcomeJson(outcome) + '\n' : PlotOutcomeText(outcome).toUtf8() + '\n';
        if (helper) {
            const TFrameHeader header{i, std::int32_t(text.size())};
            held.append(reinterpret_cast<const char*>(&header), qsizetype(sizeof header));
        }
        held += text;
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
