#include "common/GlobalVar.h"

#include "common/ProgramFiles.h"
#include "common/Settings.h"

#include "common/Files.h"
#include "common/TextHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

const QString kAppName = QStringLiteral("Zemlyar");
// The version text sits in a marked field of fixed size, so that scripts/make-update can stamp the version of
// an update package into the executables it ships: the marker, the version, NUL bytes up to 64.
extern "C" {
extern char zemlyar_version_stamp[64];
__attribute__((used)) char zemlyar_version_stamp[64] = "ZEMLYAR-VERSION:" ZEMLYAR_VERSION;
}
const QString kAppVersion = QString::fromLatin1(zemlyar_version_stamp + 16);

TGlobalVar& GlobalVar() {
    static TGlobalVar g;
    return g;
}

QString ProgramFile(const QString& relativePath) {
    return ProgramFile(GlobalVar().Settings, relativePath);
}

QString WritableProgramDir() {
    return WritableProgramDir(GlobalVar().Settings);
}

QStringList TemporaryFolders() {
    return TemporaryFolders(GlobalVar().Settings);
}

// The settings of the running program, in its own settings file.
namespace {
const QString& Ini() {
    return GlobalVar().Settings.IniFile;
}
} // namespace

bool ReadBlockOption(const QString& key) {
    return ReadBlockOption(Ini(), key);
}
bool WriteBlockOption(const QString& key, bool on) {
    return WriteBlockOption(Ini(), key, on);
}
QString ReadCoordPrecision() {
    return ReadCoordPrecision(Ini());
}
bool WriteCoordPrecision(const QString& value) {
    return WriteCoordPrecision(Ini(), value);
}
bool ReadKmcAlways() {
    return ReadKmcAlways(Ini());
}
bool WriteKmcAlways(bool on) {
    return WriteKmcAlways(Ini(), on);
}
QString ReadDialogFolder(int tag) {
    return ReadDialogFolder(Ini(), tag);
}
bool WriteDialogFolder(int tag, const QString& folder) {
    return WriteDialogFolder(Ini(), tag, folder);
}
QStringList ReadRecentFiles() {
    return ReadRecentFiles(Ini());
}
bool RememberRecentFile(const QString& path) {
    return RememberRecentFile(Ini(), path);
}
bool ForgetRecentFile(const QString& path) {
    return ForgetRecentFile(Ini(), path);
}

void InitGlobalVar(const QString& executablePath, bool createFolders) {
    TGlobalVar& g = GlobalVar();
    g.AppName = kAppName;
    g.AppVersion = kAppVersion;
    const QFileInfo exe(QDir::fromNativeSeparators(executablePath));
    TSettings& s = g.Settings;
    s.ProgramDir = StripTrailingBackslashes(QDir::fromNativeSeparators(exe.absolutePath()));
    if (s.ProgramDir.isEmpty()) s.ProgramDir = QStringLiteral("/");
    s.UserDir = FolderIsWritable(s.ProgramDir) ? QString() : UserDataDir();
    s.IniFile = ProgramFile(s, exe.fileName() + QStringLiteral(".ini"));
    s.TempDir = ProgramFile(s, QStringLiteral("Temp"));
    // The generator is still in its initial state here, so the name is the same on every start.
    ResetRandomGenerator();
    s.CacheDir = ProgramFile(s, QStringLiteral("Cashe")) + '/' + RandomDigits(10);
    s.MapsDir = ProgramFile(s, QStringLiteral("Карти"));
    s.TemplatesDir = ProgramFile(s, QStringLiteral("Templ"));
    if (createFolders) {
        // A user's folder that cannot be made is refused by the start-up, which checks that the writable
        // folder can be written to.
        static_cast<void>(PrepareUserFolder(s));
        QDir().mkpath(s.TempDir);
        QDir().mkpath(s.CacheDir);
    }
}

bool FolderIsWritable(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}
