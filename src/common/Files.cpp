/*
 * File and folder helpers for a POSIX system: path trimming, listing and deleting folders, reading
 * whole files (a bounded read of regular files only, and text decoded as UTF-8 or windows-1251),
 * writing files so the old content stays when anything fails, and turning error numbers into
 * Ukrainian texts. Writes enter through WriteFileAtomic. With NoSync it tries WriteFileRenamed,
 * which first tries an unnamed file linked in place (WriteNewFileLinked) and then a temporary file
 * renamed over the target; when either gives no value, or with Sync, QSaveFile does the write. Two
 * values are shared by the whole process: the umask, read once, and a flag saying whether linking
 * by descriptor works. WriteFileAtomic adds the path to the failure text.
 */
#include "common/Files.h"

#include "common/CodePage.h"
#include "common/Messages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStringDecoder>

#include <atomic>
#include <optional>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileExistsQuiet(const QString& path) {
    // An empty path is refused before QFileInfo is built; a folder gives false.
    if (path.isEmpty()) return false;
    const QFileInfo fi(path);
    return fi.exists() && fi.isFile();
}

QString StripTrailingBackslashes(const QString& path) {
    QString p = path;
    // The size above one keeps a one-character path, so "/" stays "/" while "a//" becomes "a".
    while (p.size() > 1 && (p.endsWith('/') || p.endsWith('\\')))
        p.chop(1);
    // A lone "\" outlives the loop because of its size of one and is cleared here, so "\\\\" ends
    // empty.
    if (p == QLatin1String("\\")) p.clear();
    return p;
}

QString FileNameOnly(const QString& path, bool keepCase) {
    // Backslashes become "/" first, so the last section is the name for either separator:
    // "C:\\a\\b.TXT" gives "b" (lowercased unless keepCase).
    QString name = QDir::fromNativeSeparators(path).section('/', -1);
    const qsizetype dot = name.lastIndexOf('.');
    // Requiring dot > 0 keeps a leading-dot name whole (".profile" stays ".profile"); "b.tar.gz"
    // gives "b.tar".
    if (dot > 0) name = name.left(dot);
    return keepCase ? name : name.toLower();
}

QString FileExtLower(const QString& path) {
    const QString name = QDir::fromNativeSeparators(path).section('/', -1);
    const qsizetype dot = name.lastIndexOf('.');
    // The dot is kept and the text lowercased: "X.TXT" gives ".txt"; a name without a dot gives an
    // empty text.
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

QString WithoutExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf('.');
    return dot < 0 ? path : path.left(dot);
}

QStringList ListFiles(const QString& folder, const QString& masks, bool fullPaths) {
    QDir dir(folder);
    // An empty name is refused here, so QDir does not read it as the current folder.
    if (folder.isEmpty() || !dir.exists()) return {};
    const QStringList names =
        dir.entryList(masks.split(';', Qt::SkipEmptyParts), QDir::Files | QDir::Hidden, QDir::Name);
    QStringList out;
    for (const QString& n : names)
        out << (fullPaths ? dir.absoluteFilePath(n) : n);
    // The list is sorted again with QStringList's case-sensitive order, full paths included.
    out.sort();
    return out;
}

bool DeleteFolderTree(const QString& folder) {
    if (folder.isEmpty()) return true;
    QDir dir(folder);
    if (!dir.exists()) return true;
    // Every entry below first gets owner read, write and search rights, so read-only folders can
    // be listed and emptied by removeRecursively.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile::setPermissions(p, QFile::permissions(p) | QFileDevice::WriteOwner | QFileDevice::ReadOwner |
                                     QFileDevice::ExeOwner);
    }
    return dir.removeRecursively();
}

QByteArray ReadFileBytes(const QString& path, bool* ok) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return {};
    }
    // ok reports only whether the open succeeded.
    if (ok) *ok = true;
    return f.readAll();
}

TBoundedRead ReadRegularFile(const QString& path, qint64 limit, QByteArray* bytes) {
    // Cleared first, so every outcome but Ok leaves the caller's bytes empty.
    bytes->clear();
    // Opened without waiting: a pipe nobody writes to would hold the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // The open fails at once rather than blocking on a FIFO, because of O_NONBLOCK.
    if (fd < 0) return TBoundedRead::CannotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return TBoundedRead::CannotOpen;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A folder counts as CannotOpen; pipes, sockets and devices give NotAFile.
        return S_ISDIR(st.st_mode) ? TBoundedRead::CannotOpen : TBoundedRead::NotAFile;
    }
    // The size fstat reports turns down an oversized file before any read.
    if (qint64(st.st_size) > limit) {
        ::close(fd);
        return TBoundedRead::TooLarge;
    }
    QByteArray out;
    // The extra byte leaves room for the one byte past the limit that proves a file grew.
    out.reserve(qsizetype(st.st_size) + 1);
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A read cut off by a signal is retried, not treated as a failure.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return TBoundedRead::CannotOpen;
        }
        if (got == 0) break;
        out.append(chunk, qsizetype(got));
        // Checked after each chunk, since the file may grow past the size fstat gave.
        if (out.size() > limit) {
            ::close(fd);
            return TBoundedRead::TooLarge;
        }
    }
    ::close(fd);
    *bytes = std::move(out);
    return TBoundedRead::Ok;
}

QString ReadTextFile(const QString& path) {
    bool ok = false;
    const QByteArray bytes = ReadFileBytes(path, &ok);
    if (!ok) return {};
    // Stateless decoding of the whole buffer: any invalid UTF-8 sequence sets hasError, and then
    // the whole file is decoded as windows-1251 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        // The byte-order mark is dropped only on the UTF-8 path.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    return FromCp1251(bytes);
}

namespace {

mode_t ProcessUmask() {
    static const mode_t mask = [] {
        // umask can only be read by setting it, so it is set to 0 and restored at once; the static
        // runs this once per process.
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

// A file that does not exist yet is written unnamed in its folder and linked under its name once it is
// complete: one entry made in the folder, nothing to rename. No value when that is not the way (the target
// exists, the file system makes no unnamed files, /proc is missing): the caller goes by a temporary name.
std::optional<bool> WriteNewFileLinked(const QByteArray& target, const QByteArray& bytes, QString* error) {
    const qsizetype slash = target.lastIndexOf('/');
    // The folder for O_TMPFILE: "a.txt" gives ".", "/a" gives "/", "x/y/a" gives "x/y".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // File systems without O_TMPFILE fail here, and the caller falls back to a temporary name.
    if (fd < 0) return std::nullopt;
    auto failed = [fd, error](int code) {
        ::close(fd);
        if (error) *error = SystemErrorText(code);
        return false;
    };
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes is taken as a full disk (ENOSPC), so the loop cannot spin forever.
        if (n <= 0) return failed(n < 0 ? errno : ENOSPC);
        done += n;
    }
    // The mode of a new file whatever default the folder sets.
    if (::fchmod(fd, 0666 & ~ProcessUmask()) != 0) return failed(errno);
    // Linked through the descriptor itself where the process may (it needs the right to search any
    // folder), otherwise through its name under /proc.
    static std::atomic<bool> byDescriptor{true};
    bool linked = false;
    if (byDescriptor.load(std::memory_order_relaxed)) {
        linked = ::linkat(fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0;
        // Only these errors switch linking by descriptor off for the whole process; others, such
        // as EEXIST for an existing target, leave the flag set.
        if (!linked && (errno == ENOENT || errno == EPERM || errno == EINVAL))
            byDescriptor.store(false, std::memory_order_relaxed);
    }
    // The /proc path is tried in the same call just after the flag went off, and in every later
    // call.
    if (!linked && !byDescriptor.load(std::memory_order_relaxed)) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        linked = ::linkat(AT_FDCWD, self, AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0;
    }
    // An unnamed file that got no name disappears when its descriptor closes; nullopt sends the
    // caller to the temporary-name way (for example when the target exists).
    if (!linked) {
        ::close(fd);
        return std::nullopt;
    }
    if (::close(fd) != 0) {
        // The file may not hold what was written: the name it got is taken back.
        const int code = errno;
        ::unlink(target.constData());
        if (error) *error = SystemErrorText(code);
        return false;
    }
    return true;
}

// The temporary file is made, filled and closed, then renamed over the target; nothing is flushed to disk.
// A symbolic link as target goes to the synchronous writer, which writes where the link points.
std::optional<bool> WriteFileRenamed(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray target = QFile::encodeName(path);
    // Success, and any failure of the unnamed file after its creation, end here; only nullopt goes
    // on.
    if (const std::optional<bool> linked = WriteNewFileLinked(target, bytes, error)) return *linked;
    struct stat st {};
    mode_t mode = 0666 & ~ProcessUmask();
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return std::nullopt;
        // An existing file keeps its permission bits, setuid and sticky included; a new one gets
        // the default mode.
        mode = st.st_mode & 07777;
    }
    QByteArray temp = target + ".XXXXXX";
    auto failed = [error](int code) {
        if (error) *error = SystemErrorText(code);
        return false;
    };
    // mkostemp replaces "XXXXXX" with unique characters and makes the file with mode 0600, hence
    // the fchmod below.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return failed(errno);
    auto discard = [&](int code) {
        ::close(fd);
        ::unlink(temp.constData());
        return failed(code);
    };
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return discard(n < 0 ? errno : ENOSPC);
        done += n;
    }
    if (::fchmod(fd, mode) != 0) return discard(errno);
    // close can report a delayed write error, so it is checked before the rename replaces the
    // target.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return failed(code);
    }
    // The temporary file lies in the target's folder, so the rename stays on one file system and
    // swaps the name in one step.
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return failed(code);
    }
    return true;
}

} // namespace

bool SyncFileSystem(const QString& folder, QString* error) {
    // O_DIRECTORY makes a path that is not a folder fail with ENOTDIR.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) {
        // errno is read before close, which could change it.
        if (error) *error = SystemErrorText(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

namespace {

// Declared ahead so WriteFileAtomic can be defined above it.
bool WriteFileAtomicUnnamed(const QString& path, const QByteArray& bytes, QString* error, TFileSync sync);

} // namespace

bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error, TFileSync sync) {
    QString reason;
    if (WriteFileAtomicUnnamed(path, bytes, &reason, sync)) return true;
    // The reason names the file it is about.
    if (error) *error = QStringLiteral("%1 (\"%2\")").arg(reason, path);
    return false;
}

namespace {

bool WriteFileAtomicUnnamed(const QString& path, const QByteArray& bytes, QString* error, TFileSync sync) {
    // Only NoSync tries the unnamed and renamed writers; Sync, and any case they decline, go to
    // QSaveFile.
    if (sync == TFileSync::NoSync)
        if (const std::optional<bool> written = WriteFileRenamed(path, bytes, error)) return *written;
    QSaveFile f(path);
    // Cleared so a failure that sets no errno leaves 0, and FileErrorText falls back to the
    // QFileDevice error kind.
    errno = 0;
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = FileErrorText(f, errno);
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (error) *error = FileErrorText(f, errno);
        // The temporary file is dropped and the target keeps its old content.
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error) *error = FileErrorText(f, errno);
        return false;
    }
    return true;
}

} // namespace

QString SystemErrorText(int code) {
    switch (code) {
    case ENOENT:
        return QStringLiteral("файл або папку не знайдено");
    case ENOTDIR:
        return QStringLiteral("частина шляху не є папкою");
    case EISDIR:
        return QStringLiteral("це папка, а не файл");
    case EACCES:
    case EPERM:
        return QStringLiteral("немає дозволу");
    case EROFS:
        return QStringLiteral("файлова система доступна лише для читання");
    case ENOSPC:
        return QStringLiteral("на диску не залишилось місця");
    case EDQUOT:
        return QStringLiteral("вичерпано дискову квоту");
    case EEXIST:
        return QStringLiteral("файл вже існує");
    case ENAMETOOLONG:
        return QStringLiteral("задовга назва файлу");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("забагато відкритих файлів");
    case ENOMEM:
        return QStringLiteral("недостатньо пам'яті");
    case EIO:
        return QStringLiteral("помилка введення-виведення");
    case EBUSY:
        return QStringLiteral("файл або пристрій зайнятий");
    case EXDEV:
        return QStringLiteral("файл не можна перемістити на інший диск");
    case EAGAIN:
        return QStringLiteral("ресурс тимчасово недоступний");
    case ELOOP:
        return QStringLiteral("забагато символічних посилань");
    case EINVAL:
        return QStringLiteral("неприпустимий аргумент");
    // 0 stands for a failure with no error number.
    case 0:
        return QStringLiteral("невідома помилка");
    default:
        // Any number not listed is shown as a number, for example "системна помилка 113".
        return QStringLiteral("системна помилка %1").arg(code);
    }
}

QString FileErrorText(const QFileDevice& file, int code) {
    // A non-zero error number takes precedence over the device's own error kind.
    if (code != 0) return SystemErrorText(code);
    switch (file.error()) {
    case QFileDevice::ReadError:
        return QStringLiteral("помилка читання");
    case QFileDevice::WriteError:
        return QStringLiteral("помилка запису");
    case QFileDevice::ResourceError:
        return QStringLiteral("бракує місця або інших ресурсів системи");
    case QFileDevice::OpenError:
        return QStringLiteral("файл не вдалося відкрити");
    case QFileDevice::PermissionsError:
        return QStringLiteral("немає дозволу");
    case QFileDevice::RenameError:
        return QStringLiteral("файл не вдалося перейменувати");
    case QFileDevice::RemoveError:
        return QStringLiteral("файл не вдалося видалити");
    case QFileDevice::CopyError:
        return QStringLiteral("файл не вдалося скопіювати");
    default:
        return QStringLiteral("невідома помилка");
    }
}

QString ShellErrorText(int code) {
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out of memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied access to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred.");
    case 27:
        return QStringLiteral("The filename association is incomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not be completed because other DDE transactions "
                              "were being processed.");
    case 31:
        return QStringLiteral("There is no application associated with the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        // Codes without a text, 33 included, give an empty string.
        return {};
    }
}

bool RunProgram(const QString& executable, const QStringList& arguments, bool minimised, bool wait,
                int* exitCode) {
    Q_UNUSED(minimised); // window state of another program cannot be chosen on this platform
    if (executable.isEmpty()) return false;
    // Detached: the result says only whether the start worked, and exitCode is not touched.
    if (!wait) return QProcess::startDetached(executable, arguments);
    QProcess p;
    p.setProgram(executable);
    p.setArguments(arguments);
    p.start();
    if (!p.waitForStarted()) return false;
    // -1 means no time limit, so the calling thread blocks until the program ends.
    p.waitForFinished(-1);
    // A crash stores -1; true is returned for any program that started, whatever its exit.
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}
