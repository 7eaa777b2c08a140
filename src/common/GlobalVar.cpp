#include "common/GlobalVar.h"

#include "common/ProgramFiles.h"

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

void InitGlobalVar(const QString& executablePath, bool createFolders) {
    TGlobalVar& g = GlobalVar();
    g.AppName = kAppName;
    g.AppVersion = kAppVersion;
    const QFileInfo exe(QDir::fromNativeSeparators(executablePath));
    TSettings& s = g.Settings;
    s.ProgramDir = StripTrailingBackslashes(QDir::fromNativeSeparators(exe.absolutePath()));
    if (s.ProgramDir.isEmpty()) s.ProgramDir = QStringLiteral("/");
    s.UserDir = FolderIsWritable(s.ProgramDir) ? QString() : UserDataDir();
    s.IniFile = ProgramFile(exe.fileName() + QStringLiteral(".ini"));
    s.TempDir = ProgramFile(QStringLiteral("Temp"));
    // The generator is still in its initial state here, so the name is the same on every start.
    ResetRandomGenerator();
    s.CacheDir = ProgramFile(QStringLiteral("Cashe")) + '/' + RandomDigits(10);
    s.MapsDir = ProgramFile(QStringLiteral("Карти"));
    s.TemplatesDir = ProgramFile(QStringLiteral("Templ"));
    if (createFolders) {
        PrepareUserFolder();
        QDir().mkpath(s.TempDir);
        QDir().mkpath(s.CacheDir);
    }
}

bool FolderIsWritable(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}
