/*
 * Applies optional replacement files for four reference tables. For each listed file present in
 * the folder, its text is decoded by FromCp1251 and parsed into code/title pairs. The table's rows
 * are then replaced in one transaction, and the file is deleted so it is applied once. Failures
 * become lines in the optional log and do not stop the other tables.
 */
#include "data/ReferenceUpdates.h"

#include "common/CodePage.h"
#include "common/Files.h"
#include "common/Messages.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QList<TUpdateList>& ReferenceUpdateLists() {
    static const QList<TUpdateList> lists = {
        {QStringLiteral("update_територіальні_зони.txt"), QStringLiteral("територіальні_зони")},
        {QStringLiteral("update_цільове_використання.txt"), QStringLiteral("цільове_використання")},
        {QStringLiteral("update_техдокументація.txt"), QStringLiteral("техдокументація")},
        {QStringLiteral("update_документи_формування_обмінного.txt"),
         QStringLiteral("документи_формування_обмінного")},
    };
    return lists;
}

// Each part is cut to 254 characters before trimming, so a space-padded code can end up shorter.
// Lines with an empty code are dropped, and lines without a tab get an empty title.
QList<QPair<QString, QString>> ParseUpdateList(const QString& text) {
    QList<QPair<QString, QString>> rows;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    for (const QString& line : t.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        QString code = tab < 0 ? line : line.left(tab);
        QString title = tab < 0 ? QString() : line.mid(tab + 1);
        code = code.left(254).trimmed();
        title = title.left(254).trimmed();
        if (code.isEmpty()) continue;
        rows.append({code, title});
    }
    return rows;
}

bool ApplyReferenceUpdate(TDataQuery& query, const QString& path, const QString& table, QStringList* log) {
    const QString shown = QDir::toNativeSeparators(path);
    auto note = [log](const QString& line) {
        if (log) log->append(line);
    };
    bool readOk = false;
    const QByteArray bytes = ReadFileBytes(path, &readOk);
    if (!readOk) {
        note(QStringLiteral("Оновлення довідника ") + table + QStringLiteral(": файл не читається: ") +
             shown);
        return false;
    }
    const QList<QPair<QString, QString>> rows = ParseUpdateList(FromCp1251(bytes));
    const QString insert =
        QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (code,title) VALUES (?,?)");
    // The DELETE and all inserts commit together. On failure the table keeps its previous rows and
    // the file stays, so the update is tried again next time.
    const TStatus ok = RunInTransaction(query, [&] {
        if (TStatus s = RunSql(query, QStringLiteral("DELETE FROM ") + table, false, false); !s) return s;
        for (const auto& [code, title] : rows)
            if (TStatus s = RunSql(query, insert, {code, title}, false, false); !s) return s;
        return TStatus();
    });
    if (!ok) {
        note(QStringLiteral("Оновлення довідника ") + table +
             QStringLiteral(" не виконано, записи не змінено: ") + QString(ok.Error()).replace('\r', ' '));
        return false;
    }
    // The update has already committed, so a file that cannot be removed still counts as applied
    // and only adds a log line.
    if (!QFile::remove(path)) {
        note(QStringLiteral("Оновлення довідника ") + table +
             QStringLiteral(" виконано, але файл не видалено: ") + shown);
    }
    return true;
}

// Missing files are skipped. The result is false if any present file failed, yet every other file
// is still tried.
bool ApplyReferenceUpdates(TDataQuery& query, const QString& folder, QStringList* log) {
    bool all = true;
    for (const TUpdateList& u : ReferenceUpdateLists()) {
        const QString path = folder + '/' + u.File;
        if (!QFileInfo::exists(path)) continue;
        if (!ApplyReferenceUpdate(query, path, u.Table, log)) all = false;
    }
    return all;
}
