#pragma once
// The update server and account, from the settings file's section "UPDATE":
//   Host, Port (21), User, Password, Suffix (installer name ending, "_upd.run"),
//   CaFile (certificate to trust for the server's TLS, else the system's authorities),
//   Tls ("try", the default: TLS when the server offers it; "required": a server without TLS is refused).
#include <QString>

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

TUpdateSettings ReadUpdateSettings(); // from GlobalVar().Settings.IniFile
// The download folder: TempDir, or ProgramDir + "/Temp" when that is empty.
QString UpdateDownloadFolder();
