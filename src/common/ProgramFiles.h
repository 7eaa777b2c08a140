#pragma once
// Where each file of the program folder lives.
//
// A program folder the program can write to holds everything, as it always did (a portable folder). An
// installed program folder is read-only: the files the program writes or the user changes (settings,
// databases, working copies, remembered lists, the reference files and templates the user edits) then live
// in the user's data folder, copied from the installed files the first time they are needed and never
// overwritten afterwards; the shipped files the program only reads stay in the install folder.
// ProgramFile() is the one place that decides; nothing else knows about the two cases.
#include "common/Result.h"

#include <QString>
#include <QStringList>

struct TSettings;

// True for the files (relative to the program folder) that the program writes or the user may change.
bool IsUserFile(const QString& relativePath);

// Full path of a file of the program folder ("NGO.dat", "Templ/ТД.ott", "data.db"), between the folders of
// `folders` (its ProgramDir and UserDir).
QString ProgramFile(const TSettings& folders, const QString& relativePath);

// The folder the program writes into: the program folder itself, or the user's data folder.
QString WritableProgramDir(const TSettings& folders);

// The folders whose files go when the program ends: TempDir (the working copies of open files) and the
// folder of the caches of every run (CacheDir's parent); a blank folder is left out.
QStringList TemporaryFolders(const TSettings& folders);

// The user's data folder for an installed program: $XDG_DATA_HOME/zemlyar (~/.local/share/zemlyar).
QString UserDataDir();

// Copies every user file of the install folder that the user's folder does not have yet (on every start,
// so that files a newer version adds arrive too); an existing copy is never touched. Fails when the user's
// folder cannot be created.
TStatus PrepareUserFolder(const TSettings& folders);
