/*
 * Builds the update settings from the UPDATE section of the settings file, and the update context
 * from the program's global settings.
 */
#include "update/UpdateSettings.h"

#include "common/GlobalVar.h"
#include "common/Ini.h"

TUpdateSettings ReadUpdateSettings(const QString& ini) {
    auto read = [&](const char* key, const QString& def = QString()) {
        return IniReadString(ini, kUpdateSection, QString::fromLatin1(key), def).trimmed();
    };
    TUpdateSettings s;
    s.Server.Host = read("Host");
    bool ok = false;
    // A port that is not a number or lies outside 1..65535, such as "70000", falls back to 21.
    const int port = read("Port", QStringLiteral("21")).toInt(&ok);
    s.Server.Port = ok && port > 0 && port < 65536 ? port : 21;
    s.Server.User = read("User");
    // The password is read without trimming, so blanks at its ends are kept.
    s.Server.Password = IniReadString(ini, kUpdateSection, QStringLiteral("Password"), QString());
    s.Server.CaFile = read("CaFile");
    // The value is lowercased, so "Required" also counts. An unknown value sets Problem, and Check
    // reports that instead of connecting.
    const QString tls = read("Tls").toLower();
    if (tls.isEmpty() || tls == kUpdateTlsTry)
        s.Server.Tls = TUpdateTls::Try;
    else if (tls == kUpdateTlsRequired)
        s.Server.Tls = TUpdateTls::Required;
    else
        s.Problem = QStringLiteral("Невідоме значення %1=%2 у розділі %3 файлу налаштувань (можливі: %4, %5)")
                        .arg(kUpdateTlsKey, read("Tls"), kUpdateSection, kUpdateTlsTry, kUpdateTlsRequired);
    s.Suffix = read("Suffix", kDefaultInstallerSuffix);
    if (s.Suffix.isEmpty()) s.Suffix = kDefaultInstallerSuffix;
    return s;
}

TUpdateContext UpdateContextOf(const TGlobalVar& program) {
    const TSettings& s = program.Settings;
    TUpdateContext c;
    c.CurrentVersion = program.AppVersion;
    c.SettingsFile = s.IniFile;
    c.DownloadFolder = s.TempDir.isEmpty() ? s.ProgramDir + QStringLiteral("/Temp") : s.TempDir;
    c.ProgramDir = s.ProgramDir;
    // A non-empty user folder marks the program as installed, and the session then leaves the
    // update to the package manager.
    c.Installed = !s.UserDir.isEmpty();
    return c;
}
