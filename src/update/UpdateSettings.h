#pragma once
// The update server and account, from the settings file's section "UPDATE":
//   Host, Port (21), User, Password, Suffix (installer name ending, "_upd.run"),
//   CaFile (certificate to trust for the server's TLS, else the system's authorities).
#include <QString>

struct TUpdateServer {
    QString Host;
    int Port = 21;
    QString User;
    QString Password;
    QString CaFile;
    bool Configured() const { return !Host.trimmed().isEmpty(); }
};

struct TUpdateSettings {
    TUpdateServer Server;
    QString Suffix;
};

inline const QString kUpdateSection = QStringLiteral("UPDATE");
inline const QString kDefaultInstallerSuffix = QStringLiteral("_upd.run");
inline const QString kUpdateProduct = QStringLiteral("zemlyar");

TUpdateSettings ReadUpdateSettings(); // from GlobalVar().Settings.IniFile
// The download folder: TempDir, or ProgramDir + "/Temp" when that is empty.
QString UpdateDownloadFolder();
