#pragma once
// Application-wide values fixed at start-up.
#include <QString>
#include <QStringList>

struct TSettings {
    QString ProgramDir;   // folder of the running executable, no trailing separator
    QString UserDir;      // empty for a writable program folder; else the user's data folder (ProgramFiles.h)
    QString TempDir;      // "Temp" of the writable folder: parent of the per-document working folders
    QString TemplatesDir; // "Templ" of the writable folder
    QString IniFile;      // the executable's name + ".ini" in the writable folder
    QString CacheDir;     // "Cashe/" + ten digits from the unseeded generator, in the writable folder
    QString MapsDir;      // "Карти" of the writable folder
};

struct TGlobalVar {
    QString AppName;
    QString AppVersion;
    TSettings Settings;
};

extern const QString kAppName;    // "Zemlyar"
extern const QString kAppVersion; // "1.1.260527"

// The running program's values. The windows, the start-up and the tools' mains read them and pass what an
// operation needs (TSettings, a path) to the core; the core never reads them.
TGlobalVar& GlobalVar();

// Shortcuts of the window layer over the running program's folders and settings file (ProgramFiles.h and
// Settings.h take them as parameters).
QString ProgramFile(const QString& relativePath);
QString WritableProgramDir();
QStringList TemporaryFolders();
bool ReadBlockOption(const QString& key);
bool WriteBlockOption(const QString& key, bool on);
QString ReadCoordPrecision();
bool WriteCoordPrecision(const QString& value);
bool ReadKmcAlways();
bool WriteKmcAlways(bool on);
QString ReadDialogFolder(int tag);
bool WriteDialogFolder(int tag, const QString& folder);
QStringList ReadRecentFiles();
bool RememberRecentFile(const QString& path);
bool ForgetRecentFile(const QString& path);

// Fills GlobalVar() from the executable's path (start-up steps 2 to 5): names, folders, ini path and the
// cache folder name from the generator in its initial state. A program folder that cannot be written to
// (an installed program) sends everything the program writes to the user's data folder. Creates TempDir
// and CacheDir silently.
void InitGlobalVar(const QString& executablePath, bool createFolders = true);

// True when files can be created in the folder.
bool FolderIsWritable(const QString& folder);
