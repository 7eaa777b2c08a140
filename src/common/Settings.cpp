#include "common/Settings.h"

#include "common/GlobalVar.h"
#include "common/Ini.h"
#include "common/TextHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString Ini() {
    return GlobalVar().Settings.IniFile;
}
} // namespace

bool ReadBlockOption(const QString& key) {
    const QString v = IniReadString(Ini(), IniKeys::kInterface, key, QStringLiteral("0"));
    return IsIntegerText(v) && TextToIntOrZero(v) == 1;
}

bool WriteBlockOption(const QString& key, bool on) {
    return IniWriteString(Ini(), IniKeys::kInterface, key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString ReadCoordPrecision() {
    return IniReadString(Ini(), IniKeys::kInterface, IniKeys::kCoordTo, QStringLiteral("4"));
}

bool WriteCoordPrecision(const QString& value) {
    return IniWriteString(Ini(), IniKeys::kInterface, IniKeys::kCoordTo, value);
}

bool ReadKmcAlways() {
    return IniReadString(Ini(), IniKeys::kInterface, IniKeys::kKmcAlways, QStringLiteral("1")) !=
           QLatin1String("0");
}

bool WriteKmcAlways(bool on) {
    return IniWriteString(Ini(), IniKeys::kInterface, IniKeys::kKmcAlways,
                          on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString DefaultDialogFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QString ReadDialogFolder(int tag) {
    const QString remembered =
        IniReadString(Ini(), IniKeys::kDlgs, QStringLiteral("Initial") + QString::number(tag), QString());
    // A dialog never starts in the program's own (hidden) data folder: without a remembered folder that
    // still exists it starts in the user's documents.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
    const QString last = IniReadString(Ini(), IniKeys::kDlgs, QStringLiteral("Last"), QString());
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return DefaultDialogFolder();
}

bool WriteDialogFolder(int tag, const QString& folder) {
    return IniWriteString(Ini(), IniKeys::kDlgs, QStringLiteral("Initial") + QString::number(tag), folder) &&
           IniWriteString(Ini(), IniKeys::kDlgs, QStringLiteral("Last"), folder);
}

namespace {
bool WriteRecentFiles(const QStringList& files) {
    bool ok = IniEraseSection(Ini(), IniKeys::kRecentXml);
    for (int i = 0; i < files.size() && i < kRecentFileCount; ++i)
        ok = IniWriteString(Ini(), IniKeys::kRecentXml, QStringLiteral("File") + QString::number(i + 1),
                            files[i]) &&
             ok;
    return ok;
}

QString SameFileKey(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}
} // namespace

QStringList ReadRecentFiles() {
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString f =
            IniReadString(Ini(), IniKeys::kRecentXml, QStringLiteral("File") + QString::number(i), QString());
        if (!f.isEmpty() && !files.contains(f)) files << f;
    }
    return files;
}

bool RememberRecentFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QString file = SameFileKey(path);
    QStringList files = ReadRecentFiles();
    files.removeIf([&file](const QString& f) { return SameFileKey(f) == file; });
    files.prepend(file);
    return WriteRecentFiles(files.mid(0, kRecentFileCount));
}

bool ForgetRecentFile(const QString& path) {
    const QString file = SameFileKey(path);
    QStringList files = ReadRecentFiles();
    files.removeIf([&file](const QString& f) { return SameFileKey(f) == file; });
    return WriteRecentFiles(files);
}
