#pragma once
// The update server and account, from the settings file's section "UPDATE":
//   Host, Port (21), User, Password, Suffix (installer name ending, "_upd.run"),
//   CaFile (certificate to trust for the server's TLS, else the system's authorities),
//   Tls ("try", the default: TLS when the server offers it; "required": a server without TLS is refused).
#include <QString>

struct TGlobalVar;

enum class TUpdateTls {
    Try,      // TLS when the server takes AUTH TLS, plain FTP otherwise
    Required, // no TLS, no connection
};

struct TUpdateServer {
    QString Host;
    int Port = 21;
    QString User;
    QString Password;
    QString CaFile;
    TUpdateTls Tls = TUpdateTls::Try;
    bool Configured() const { return !Host.trimmed().isEmpty(); }
};

struct TUpdateSettings {
    TUpdateServer Server;
    QString Suffix;
    // Set when a value of the section cannot be used (an unknown Tls): the check refuses to run.
    QString Problem;
};

inline const QString kUpdateSection = QStringLiteral("UPDATE");
inline const QString kDefaultInstallerSuffix = QStringLiteral("_upd.run");
inline const QString kUpdateProduct = QStringLiteral("zemlyar");
inline const QString kUpdateTlsKey = QStringLiteral("Tls");
inline const QString kUpdateTlsTry = QStringLiteral("try");
inline const QString kUpdateTlsRequired = QStringLiteral("required");

// From the section "UPDATE" of the settings file at iniFile.
TUpdateSettings ReadUpdateSettings(const QString& iniFile);

// What the update needs of the running program.
struct TUpdateContext {
    QString CurrentVersion; // the program's version
    QString SettingsFile;   // the settings file, read afresh on every check
    QString DownloadFolder; // TempDir, or ProgramDir + "/Temp" when that is empty
    QString ProgramDir;     // the folder the installer is to update
    bool Installed = false; // a read-only program folder, which the system's package manager updates
};
TUpdateContext UpdateContextOf(const TGlobalVar& program);
