/*
 * Reads and writes single settings of the settings file through the Ini helpers, each with its own
 * default and its own rule for what counts as on. File dialogs keep a folder per tag plus a shared
 * last folder, and reading falls back from the tag's folder to the last folder to the documents
 * folder, skipping any that no longer exists. The recent-files list is stored as File1..FileN
 * keys; every change reads the list, edits it in memory and rewrites the whole section.
 */
#include "common/Settings.h"

#include "common/Ini.h"
#include "common/TextHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

bool ReadBlockOption(const QString& ini, const QString& key) {
    const QString v = IniReadString(ini, IniKeys::kInterface, key, QStringLiteral("0"));
    // Text like "01" passes IsIntegerText and converts to 1, so it also counts as on; "1.0" or "
    // 1" does not.
    return IsIntegerText(v) && TextToIntOrZero(v) == 1;
}

bool WriteBlockOption(const QString& ini, const QString& key, bool on) {
    return IniWriteString(ini, IniKeys::kInterface, key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString ReadCoordPrecision(const QString& ini) {
    return IniReadString(ini, IniKeys::kInterface, IniKeys::kCoordTo, QStringLiteral("4"));
}

bool WriteCoordPrecision(const QString& ini, const QString& value) {
    return IniWriteString(ini, IniKeys::kInterface, IniKeys::kCoordTo, value);
}

bool ReadKmcAlways(const QString& ini) {
    return IniReadString(ini, IniKeys::kInterface, IniKeys::kKmcAlways, QStringLiteral("1")) !=
           QLatin1String("0");
}

bool WriteKmcAlways(const QString& ini, bool on) {
    return IniWriteString(ini, IniKeys::kInterface, IniKeys::kKmcAlways,
                          on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString DefaultDialogFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QString ReadDialogFolder(const QString& ini, int tag) {
    const QString remembered =
        IniReadString(ini, IniKeys::kDlgs, QStringLiteral("Initial") + QString::number(tag), QString());
    // A dialog never starts in the program's own (hidden) data folder: without a remembered folder that
    // still exists it starts in the user's documents.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
    const QString last = IniReadString(ini, IniKeys::kDlgs, QStringLiteral("Last"), QString());
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return DefaultDialogFolder();
}

bool WriteDialogFolder(const QString& ini, int tag, const QString& folder) {
    // The tag's own key is written first; because of &&, the last-folder key is not written when
    // that fails, and the result is false.
    return IniWriteString(ini, IniKeys::kDlgs, QStringLiteral("Initial") + QString::number(tag), folder) &&
           IniWriteString(ini, IniKeys::kDlgs, QStringLiteral("Last"), folder);
}

namespace {
bool WriteRecentFiles(const QString& ini, const QStringList& files) {
    // Erasing first drops entries beyond the new list, so a shorter list leaves no stale FileN
    // keys; later writes still run after a failed one, and the result is false if any step failed.
    bool ok = IniEraseSection(ini, IniKeys::kRecentXml);
    for (int i = 0; i < files.size() && i < kRecentFileCount; ++i)
        ok = IniWriteString(ini, IniKeys::kRecentXml, QStringLiteral("File") + QString::number(i + 1),
                            files[i]) &&
             ok;
    return ok;
}

// A relative path and its absolute form compare equal; relative paths resolve against the current
// folder.
QString SameFileKey(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}
} // namespace

QStringList ReadRecentFiles(const QString& ini) {
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString f =
            IniReadString(ini, IniKeys::kRecentXml, QStringLiteral("File") + QString::number(i), QString());
        // Empty keys are skipped and exact duplicates kept once, so the result has no gaps and may
        // be shorter than kRecentFileCount.
        if (!f.isEmpty() && !files.contains(f)) files << f;
    }
    return files;
}

bool RememberRecentFile(const QString& ini, const QString& path) {
    if (path.isEmpty()) return false;
    const QString file = SameFileKey(path);
    QStringList files = ReadRecentFiles(ini);
    // Compares by absolute path, so an entry stored relative still matches; the new entry itself
    // is stored in absolute form.
    files.removeIf([&file](const QString& f) { return SameFileKey(f) == file; });
    files.prepend(file);
    // With 10 entries already listed, the new one makes 11 and the oldest is dropped.
    return WriteRecentFiles(ini, files.mid(0, kRecentFileCount));
}

bool ForgetRecentFile(const QString& ini, const QString& path) {
    const QString file = SameFileKey(path);
    QStringList files = ReadRecentFiles(ini);
    files.removeIf([&file](const QString& f) { return SameFileKey(f) == file; });
    // Forgetting a file that is not listed still rewrites the section with the same entries.
    return WriteRecentFiles(ini, files);
}
