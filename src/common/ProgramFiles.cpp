/*
 * Decides for each file of the program folder whether it lives in the install folder or the user's
 * data folder, and fills the user's folder on start. IsUserFile classifies a relative path by its
 * first folder or, for a top-level entry, by its name; ProgramFile and PrepareUserFolder both rest
 * on that one test, so a file PrepareUserFolder copies is the one ProgramFile later points at. An
 * empty UserDir means a portable folder: everything resolves into ProgramDir and nothing is
 * copied.
 */
#include "common/ProgramFiles.h"

#include "common/GlobalVar.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Joins without doubling separators: an empty or "." relative path names the folder itself, and a
// root folder "/" gives "/name" rather than "//name".
QString Join(const QString& folder, const QString& relative) {
    if (relative.isEmpty() || relative == QLatin1String(".")) return folder;
    if (folder.isEmpty()) return relative;
    return folder == QLatin1String("/") ? '/' + relative : folder + '/' + relative;
}

// Names that the program writes or that the user is expected to change.
bool IsUserName(const QString& name) {
    static const QStringList exact = {
        QStringLiteral("data.db"),
        QStringLiteral("ref.db"),
        QStringLiteral("ADDR.dat"),
        QStringLiteral("POPUL.dat"),
        QStringLiteral("NGO.dat"),
        QStringLiteral("YEARS.dat"),
        QStringLiteral("YEARS_SH.dat"),
        QStringLiteral("AGRO.dat"),
        QStringLiteral("googleprofile.dat"),
        QStringLiteral("usercolors.dat"),
        QStringLiteral("connection_db.string"),
        QStringLiteral("connection_ref.string"),
        QStringLiteral("проекция.ini"),
    };
    if (exact.contains(name)) return true;
    if (name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive)) return true;
    // Matches by pattern, e.g. "columns_main.dat" or "update_3.txt"; only a top-level name ever
    // reaches this test.
    if (name.startsWith(QLatin1String("columns_")) && name.endsWith(QLatin1String(".dat"))) return true;
    if (name.startsWith(QLatin1String("update_")) && name.endsWith(QLatin1String(".txt"))) return true;
    // SQLite's journal files follow their database.
    if (name.startsWith(QLatin1String("data.db-")) || name.startsWith(QLatin1String("ref.db-"))) return true;
    return false;
}

// Folders whose whole content belongs to the user.
bool IsUserFolder(const QString& first) {
    static const QStringList folders = {QStringLiteral("Temp"), QStringLiteral("Cashe"),
                                        QStringLiteral("Templ"), QStringLiteral("Карти")};
    return folders.contains(first);
}

} // namespace

bool IsUserFile(const QString& relativePath) {
    const QString path = QDir::fromNativeSeparators(relativePath);
    const QString first = path.section('/', 0, 0);
    // A path inside a folder counts only by its first folder, so "Templ/x.ini" is a user file
    // because of "Templ", while "Docs/x.ini" is not although its name ends in ".ini".
    if (path.contains('/')) return IsUserFolder(first);
    // A top-level entry may itself be one of the user folders (e.g. "Temp") or a user file name.
    return IsUserFolder(first) || IsUserName(path);
}

QString UserDataDir() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Falls back to the XDG default location when Qt reports no data location.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/zemlyar");
}

QString WritableProgramDir(const TSettings& s) {
    return s.UserDir.isEmpty() ? s.ProgramDir : s.UserDir;
}

QStringList TemporaryFolders(const TSettings& s) {
    QStringList folders;
    // A TempDir of only spaces counts as blank, while CacheDir is only checked for being empty.
    if (!s.TempDir.trimmed().isEmpty()) folders << s.TempDir;
    // The caches of every run lie side by side in one folder.
    if (!s.CacheDir.isEmpty()) folders << QFileInfo(s.CacheDir).absolutePath();
    return folders;
}

QString ProgramFile(const TSettings& s, const QString& relativePath) {
    const QString relative = QDir::fromNativeSeparators(relativePath);
    // The folder itself ("" or ".") resolves to UserDir, so a request for the folder without a
    // file name gets the writable side.
    if (!s.UserDir.isEmpty() &&
        (relative.isEmpty() || relative == QLatin1String(".") || IsUserFile(relative)))
        return Join(s.UserDir, relative);
    return Join(s.ProgramDir, relative);
}

TStatus PrepareUserFolder(const TSettings& s) {
    // Portable folder: nothing to copy, success.
    if (s.UserDir.isEmpty()) return {};
    if (!QDir().mkpath(s.UserDir))
        return Failed(QStringLiteral("Не вдалося створити папку користувача: ") + s.UserDir);
    const QDir install(s.ProgramDir);
    QDirIterator it(s.ProgramDir, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = install.relativeFilePath(source);
        // Temp and Cashe hold the working copies and caches of a run, not shipped files, so they
        // are not copied even though they count as user folders.
        if (!IsUserFile(relative)) continue;
        if (relative.startsWith(QLatin1String("Temp/")) || relative.startsWith(QLatin1String("Cashe/")))
            continue;
        const QString target = Join(s.UserDir, relative);
        // An existing copy wins, so the user's edits survive every later start.
        if (QFileInfo::exists(target)) continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Through a temporary name, so that an interrupted first start never leaves half a database.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        // A failed copy or rename removes the partial file and is not reported; the target stays
        // missing and is tried again on the next start.
        if (!QFile::copy(source, partial) || !QFile::rename(partial, target)) {
            QFile::remove(partial);
            continue;
        }
        // Installed files may be read-only; the copy is made writable by its owner so the program
        // can change it.
        QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
    }
    // Failures of single files do not fail the preparation; only the creation of the user's folder
    // does.
    return {};
}
