#pragma once
// The exchange file of a plot row. One file is one row: a path is stored in one form only (its key), a path
// inside the program's own temporary folders is never stored, and a unique index on the stored path makes
// "find the row of this file, else insert it" safe when two program copies store the same file at once.
#include "common/Result.h"

#include <QString>
#include <QStringList>

class TDataQuery;

// The form a plot's file is stored and looked up in: the canonical path of a file that exists (links, "."
// and ".." resolved); for a file that is not there, the cleaned absolute path; "" for a blank text.
QString PlotFileKey(const QString& path);

// Whether the path lies inside one of the temporary folders (TemporaryFolders: the working copies of open
// files and the caches), which are deleted when the program ends.
bool IsTemporaryPlotFile(const QString& path, const QStringList& temporaryFolders);

// Why a plot is not stored with a temporary path: the path and what to do instead.
QString TemporaryPlotFileText(const QString& path);

// The name of the unique index on the file column.
extern const QString kPlotFileIndex; // "dilanky_file_unique"

// Whether the plot database already has the unique index on the file column.
TResult<bool> PlotFileIndexExists(TDataQuery& query);

// The one-time upkeep of a plot database that has no such index yet, in one transaction: every stored path
// whose file exists is rewritten to its canonical path (an absolute path of a missing file to its cleaned
// form; other paths stay as they are; no row is deleted), then a unique index is built on the file column of
// every row stored from now on. Older rows that already share a file with another row stay as they are,
// outside the index; the lookup then takes the newest row of a file. *duplicates receives the number of those
// older rows. A failure leaves the database as it was.
TStatus EnsurePlotFileIndex(TDataQuery& query, int* duplicates = nullptr);

// The action-log line about older rows that share their file with a newer row.
QString OlderDuplicatesText(int count);
