/*
 * Reads and writes text values in the table умолчания, one row per code. Codes and texts are
 * quoted with SqlQuote and spliced into the statement text. Each function closes the query before
 * returning after a read, so the shared query is free for the next caller.
 */
#include "data/StoredDefaults.h"

#include "data/DataQuery.h"
#include "data/PlotKeys.h"
#include "data/SqlHelpers.h"

const QString kDefaultExecutorCode = QStringLiteral("InfoLandWork-Executor");

TStatus WriteStoredDefault(TDataQuery& query, const QString& code, const QString& text) {
    const QString c = SqlQuote(code);
    // needRows makes a missing row fail with kNoRecordsText, which tells "absent" apart from a
    // real engine error.
    const TStatus exists = RunSql(
        query, QStringLiteral("SELECT id FROM умолчания WHERE code='") + c + QStringLiteral("'"), true, true);
    query.Close();
    if (!exists && exists.Error() != kNoRecordsText) return exists;
    // Checking for the row and then writing it are two separate statements with no transaction
    // between them.
    if (exists)
        return RunSql(query,
                      QStringLiteral("UPDATE умолчания SET title='") + SqlQuote(text) +
                          QStringLiteral("' WHERE code='") + c + QStringLiteral("'"),
                      false, false);
    return RunSql(query,
                  QStringLiteral("INSERT INTO умолчания (code,title) VALUES('") + c + QStringLiteral("','") +
                      SqlQuote(text) + QStringLiteral("')"),
                  false, false);
}

QString ReadStoredDefault(TDataQuery& query, const QString& code, bool* found) {
    const bool ok =
        RunSql(query,
               QStringLiteral("SELECT * FROM умолчания WHERE code='") + SqlQuote(code) + QStringLiteral("'"),
               true, true)
            .Ok();
    // Any failure counts as not found, including an engine error, not only a missing row.
    if (found) *found = ok;
    const QString title = ok ? query.FieldText(QStringLiteral("title")) : QString();
    query.Close();
    return title;
}

QList<QPair<QString, QString>> ReadInspectorDefaults(TDataQuery& query) {
    QList<QPair<QString, QString>> out;
    if (!RunSql(query,
                QStringLiteral("SELECT * FROM умолчания WHERE code LIKE '") + kPlotKeyPrefix +
                    QStringLiteral("%'"),
                true, false))
        return out;
    // RunSql already stands on the first row, so the loop reads it before calling Next.
    for (bool row = !query.Eof(); row; row = query.Next())
        out.append({query.FieldText(QStringLiteral("code")), query.FieldText(QStringLiteral("title"))});
    query.Close();
    return out;
}
