#include "app/GlobalVar.h"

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
    const QString base = s.ProgramDir == QLatin1String("/") ? QString() : s.ProgramDir;
    s.IniFile = base + '/' + exe.fileName() + QStringLiteral(".ini");
    s.TempDir = base + QStringLiteral("/Temp");
    // The generator is still in its initial state here, so the name is the same on every start.
    ResetRandomGenerator();
    s.CacheDir = base + QStringLiteral("/Cashe/") + RandomDigits(10);
    s.MapsDir = base + QStringLiteral("/Карти");
    s.TemplatesDir = base + QStringLiteral("/Templ");
    if (createFolders) {
        QDir().mkpath(s.TempDir);
        QDir().mkpath(s.CacheDir);
    }
}

bool FolderIsWritable(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}
