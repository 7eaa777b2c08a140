#pragma once
// File, folder and program helpers. Paths use "/".
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

bool FileExistsQuiet(const QString& path);
// Removes every trailing "/" or "\" (but keeps a lone root "/").
QString StripTrailingBackslashes(const QString& path);
QString FileNameOnly(const QString& path, bool keepCase = false);
QString FileExtLower(const QString& path);
QString WithoutExtension(const QString& path);
// Files (not folders) matching one of the ";"-separated masks, sorted; empty when the folder is missing.
QStringList ListFiles(const QString& folder, const QString& masks, bool fullPaths);
// Deletes the folder with everything in it; an empty name or a missing folder counts as success.
bool DeleteFolderTree(const QString& folder);
QByteArray ReadFileBytes(const QString& path, bool* ok = nullptr);
// How ReadRegularFile ended.
enum class TBoundedRead { Ok, CannotOpen, NotAFile, TooLarge };
// Reads a regular file of at most `limit` bytes, never more than limit + 1 of them: a pipe or a device
// (which may never end, or never open) is refused without waiting, and so is a file that holds, or grows
// while it is read to, more than `limit` bytes.
TBoundedRead ReadRegularFile(const QString& path, qint64 limit, QByteArray* bytes);
// Whole content as text (UTF-8 when valid, else windows-1251); an unreadable file gives an empty text.
QString ReadTextFile(const QString& path);
// Whether WriteFileAtomic waits until the bytes are on the disk before the rename. A batch that writes many
// files leaves it to one SyncFileSystem at its end.
enum class TFileSync { Sync, NoSync };
// Writes through a temporary file in the same folder and a rename; the old file stays when anything fails.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                     TFileSync sync = TFileSync::Sync);
// Puts everything written to the file system that holds the folder on the disk (syncfs); false with the
// reason when that fails.
bool SyncFileSystem(const QString& folder, QString* error = nullptr);

// The reason of a failed system call in Ukrainian (the system's own texts are English): the error number
// errno gave.
QString SystemErrorText(int code);
// The same for a QFile / QSaveFile that failed (its error kind, and errno where the system set one).
QString FileErrorText(const QFileDevice& file, int code = 0);

// Opens the file or folder with its associated program. Returns 33 on success (as a shell does),
// 2 / 3 for a missing file / path, 31 when nothing could open it; shows the failure text.
int OpenWithShell(const QString& path);
// OpenWithShell without its failure box, for callers that say in their own words what could not be shown.
bool OpenWithShellQuietly(const QString& path);
// The reason texts for shell result codes (empty for codes without one).
QString ShellErrorText(int code);
// Starts the program with an argument list (never through a shell). With wait, blocks until it ends.
// False when the name is empty or the start fails.
bool RunProgram(const QString& executable, const QStringList& arguments, bool minimised, bool wait,
                int* exitCode = nullptr);
