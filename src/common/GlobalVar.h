#pragma once
// Application-wide values fixed at start-up.
#include <QString>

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
// operation needs (TSettings, a path) to the core. The shortcuts over them, ProgramFile(name),
// WritableProgramDir(), TemporaryFolders() and the settings-file operations of Settings.h without a path,
// are defined beside it and serve only code that has not been given its folders.
TGlobalVar& GlobalVar();

// Fills GlobalVar() from the executable's path (start-up steps 2 to 5): names, folders, ini path and the
// cache folder name from the generator in its initial state. A program folder that cannot be written to
// (an installed program) sends everything the program writes to the user's data folder. Creates TempDir
// and CacheDir silently.
void InitGlobalVar(const QString& executablePath, bool createFolders = true);

// True when files can be created in the folder.
bool FolderIsWritable(const QString& folder);
