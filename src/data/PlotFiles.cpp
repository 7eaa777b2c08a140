/*
 * Normalises plot-file paths, recognises files lying in temporary folders, and makes sure the
 * dilanky table has a unique partial index on its file column. When the index is missing,
 * EnsurePlotFileIndex works inside one transaction: it rewrites each stored path to its normalised
 * key, counts rows that share a key, and builds the index only over ids above the newest
 * duplicate. Existing duplicates therefore stay, and every later row must be unique.
 * PlotFileIndexExists and the creation statement both use kPlotFileIndex.
 */
#include "data/PlotFiles.h"

#include "common/Messages.h"
#include "common/ProgramFiles.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/SqlHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>

#include <algorithm>

const QString kPlotFileIndex = QStringLiteral("dilanky_file_unique");

// An existing file gets its canonical path with links resolved; a missing one gets its cleaned
// absolute path, so "a/../b.xml" under "/work" becomes "/work/b.xml".
QString PlotFileKey(const QString& path) {
    const QString text = path.trimmed();
    if (text.isEmpty()) return {};
    const QFileInfo info(text);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    return QDir::cleanPath(info.absoluteFilePath());
}

bool IsTemporaryPlotFile(const QString& path, const QStringList& folders) {
    const QString key = PlotFileKey(path);
    if (key.isEmpty()) return false;
    for (const QString& folder : folders) {
        if (folder.trimmed().isEmpty()) continue;
        // Both forms of the folder: the file may be named through a link or not.
        for (const QString& f :
             {PlotFileKey(folder), QDir::cleanPath(QFileInfo(folder).absoluteFilePath())}) {
            // Skipping "/" keeps every absolute path from counting as temporary.
            if (f.isEmpty() || f == QLatin1String("/")) continue;
            // The added "/" keeps folder "/tmp/x" from matching "/tmp/xy/a.xml".
            if (key == f || key.startsWith(f + QLatin1Char('/'))) return true;
        }
    }
    return false;
}

QString TemporaryPlotFileText(const QString& path) {
    return QStringLiteral("Файл з координатами лежить у тимчасовій теці програми і буде видалений: ") + path +
           QStringLiteral("\rЗбережіть файл XML і вкажіть збережений файл.");
}

QString OlderDuplicatesText(int count) {
    return QStringLiteral(
               "База ділянок: старіших записів, що вказують на той самий файл, що й новіший запис: ") +
           QString::number(count) +
           QStringLiteral(". Вони залишені як були; для файлу береться найновіший запис.");
}

TResult<bool> PlotFileIndexExists(TDataQuery& query) {
    const TSqlDialect dialect = query.Connection().Dialect();
    QString sql;
    if (dialect == TSqlDialect::Sqlite)
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name='") +
              kPlotFileIndex + QStringLiteral("'");
    else if (dialect == TSqlDialect::OpenServer)
        sql = QStringLiteral("SELECT indexname FROM pg_indexes WHERE indexname='") + kPlotFileIndex +
              QStringLiteral("' AND schemaname = ANY (current_schemas(false))");
    else
        return false;
    const TStatus found = RunSql(query, sql, true, true);
    query.Close();
    // An empty result comes back as a failure with kNoRecordsText and means "no index"; any other
    // failure is passed on.
    if (!found && found.Error() != kNoRecordsText) return found;
    return found.Ok();
}

TStatus EnsurePlotFileIndex(TDataQuery& query, int* duplicates) {
    if (duplicates) *duplicates = 0;
    const TSqlDialect dialect = query.Connection().Dialect();
    // The engines this build opens; the others have no partial indexes in this form.
    if (dialect != TSqlDialect::Sqlite && dialect != TSqlDialect::OpenServer) return {};
    const TResult<bool> exists = PlotFileIndexExists(query);
    if (!exists) return exists.Status();
    // The index already exists, and the duplicate count stays 0.
    if (*exists) return {};
    int older = 0;
    const TStatus ok = RunInTransaction(query, [&]() -> TStatus {
        // Two copies starting at once: the second waits here and then finds the index built.
        if (dialect == TSqlDialect::OpenServer)
            if (TStatus s = RunSql(query, QStringLiteral("LOCK TABLE dilanky IN SHARE ROW EXCLUSIVE MODE"),
                                   false, false);
                !s)
                return s;
        // Checked again inside the transaction, after any lock, in case another copy has just
        // built the index.
        const TResult<bool> built = PlotFileIndexExists(query);
        if (!built) return built.Status();
        if (*built) return {};
        if (TStatus s =
                RunSql(query,
                       QStringLiteral(
                           "SELECT id, файл FROM dilanky WHERE файл IS NOT NULL AND файл<>'' ORDER BY id"),
                       true, false);
            !s)
            return s;
        QList<QPair<qint64, QString>> rows;
        // An opened result set stands on its first row, so reading starts without First().
        for (bool row = !query.Eof(); row; row = query.Next())
            rows.append({query.FieldText(0).toLongLong(), query.FieldText(1)});
        query.Close();
        QHash<QString, QList<qint64>> byFile;
        for (const auto& [id, stored] : rows) {
            const QFileInfo info(stored);
            // An existing file becomes its canonical key, a missing absolute path is only cleaned,
            // and a missing relative path stays as stored.
            QString key = stored;
            if (info.exists())
                key = PlotFileKey(stored);
            else if (info.isAbsolute())
                key = QDir::cleanPath(stored);
            // Only rows whose path changed are written back.
            if (key != stored)
                if (TStatus s = RunSql(
                        query, QStringLiteral("UPDATE dilanky SET файл=? WHERE id=") + QString::number(id),
                        QVariantList{key}, false, false);
                    !s)
                    return s;
            // The ids are appended in ascending order, because the query sorts by id.
            byFile[key].append(id);
        }
        // Rows up to the newest one that shares its file stay outside the index; every row stored from now on
        // has a larger id and is inside.
        qint64 threshold = 0;
        // Example: file A with ids {3, 9}, file B with {5, 7, 12} and file C with {4} give older =
        // 1 + 2 = 3 and threshold 12, so the index covers id > 12; with no shared files the
        // threshold stays 0.
        for (const QList<qint64>& ids : std::as_const(byFile)) {
            if (ids.size() < 2) continue;
            older += int(ids.size()) - 1;
            threshold = std::max(threshold, *std::max_element(ids.cbegin(), ids.cend()));
        }
        return RunSql(query,
                      QStringLiteral("CREATE UNIQUE INDEX ") + kPlotFileIndex +
                          QStringLiteral(" ON dilanky (файл) WHERE файл<>'' AND id>") +
                          QString::number(threshold),
                      false, false);
    });
    // The count is reported only when the transaction succeeded.
    if (ok && duplicates) *duplicates = older;
    return ok;
}
