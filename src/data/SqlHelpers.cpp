/*
 * Runs SQL for the rest of the program through a TDataQuery. RunSql adapts the statement to the
 * connection's dialect, hands it to the query's QSqlQuery, and records the outcome on the query.
 * SelectMax and QueryHasField are built on RunSql. TableNames and TableExists read the
 * connection's catalogue directly. RunInTransaction brackets a caller's body of RunSql calls with
 * begin, commit or rollback on the same connection.
 */
#include "data/SqlHelpers.h"

#include "data/DataConnection.h"
#include "data/DataQuery.h"

#include <QSqlError>
#include <QSqlQuery>

const QString kNoRecordsText = QStringLiteral("Відсутні записи.");
const QString kNoConnectionText = QStringLiteral("Відсутнє з'єднання");

namespace {

// Prefers the driver's own database message and falls back to the whole error text when that is
// blank.
QString EngineText(const QSqlError& e) {
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

TStatus RunSqlImpl(TDataQuery& query, const QString& statement, const QVariantList* values, bool open,
                   bool needRows) {
    // The query is closed so that no result set of an earlier statement stays current after the
    // failure.
    if (!query.Connection().IsOpen()) {
        query.Close();
        return Failed(kNoConnectionText);
    }
    // The failure carries an empty reason, so callers see a failed status with no message text.
    if (statement.isEmpty()) return Failed(QString());
    // Adapted once, so the same text is executed and quoted in any error message.
    const QString text = AdaptStatement(query.Connection().Dialect(), statement);
    QSqlQuery& q = query.StartStatement(text);
    bool ok;
    // Values bind positionally in list order. If prepare fails, exec is skipped and the engine's
    // prepare error is reported.
    if (values) {
        ok = q.prepare(text);
        if (ok) {
            for (const QVariant& v : *values)
                q.addBindValue(v);
            ok = q.exec();
        }
    } else {
        ok = q.exec(text);
    }
    if (!ok) {
        // Kept until the next statement: inside a failed transaction the engine frees it only after the
        // rollback.
        query.SetActive(false);
        // Example: a failed "SELECT x FROM t" gives "<engine message>\rЗапит: SELECT x FROM t".
        // The statement is quoted as adapted, not as passed in.
        return Failed(EngineText(q.lastError()) + QStringLiteral("\r") + QStringLiteral("Запит: ") + text);
    }
    // The affected-row count is read before finish() releases the statement's result.
    if (!open) {
        query.SetRowsAffected(q.numRowsAffected());
        q.finish();
        return {};
    }
    // Opening a statement that yields no result set, such as an UPDATE, is a failure, not an empty
    // result.
    if (!q.isActive() || !q.isSelect()) {
        query.Close();
        return Failed(QStringLiteral("Запит не повернув набору записів.") + QStringLiteral("\r") +
                      QStringLiteral("Запит: ") + text);
    }
    query.SetActive(true);
    // Without needRows, an empty result still succeeds and leaves the query active, so callers
    // must check Eof themselves.
    const bool hasRow = q.first();
    if (needRows && !hasRow) {
        query.Close();
        return Failed(kNoRecordsText);
    }
    return {};
}

} // namespace

// Both overloads copy the status's error into the query, so the query reflects the latest call.
TStatus RunSql(TDataQuery& query, const QString& statement, bool open, bool needRows) {
    TStatus status = RunSqlImpl(query, statement, nullptr, open, needRows);
    query.SetError(status.Error());
    return status;
}

TStatus RunSql(TDataQuery& query, const QString& statement, const QVariantList& values, bool open,
               bool needRows) {
    TStatus status = RunSqlImpl(query, statement, &values, open, needRows);
    query.SetError(status.Error());
    return status;
}

QString SqlQuote(const QString& text) {
    QString s = QString(text).replace('\'', QStringLiteral("''"));
    if (s.endsWith('\\')) s[s.size() - 1] = '/';
    return s;
}

// Runs MAX without needRows. Text that is not a whole number is read as a double and truncated, so
// "12.0" gives 12, and text that is no number gives 0.
qint64 SelectMax(TDataQuery& query, const QString& table, const QString& column) {
    if (!RunSql(query, QStringLiteral("SELECT MAX(") + column + QStringLiteral(") FROM ") + table, true,
                false))
        return 0;
    if (query.Eof()) return 0;
    bool ok = false;
    const qint64 v = query.FieldText(0).toLongLong(&ok);
    if (ok) return v;
    return qint64(query.FieldText(0).toDouble());
}

QStringList TableNames(const TDataConnection& connection) {
    if (!connection.IsOpen()) return {};
    // Every dialect except the server uses the driver's own table list.
    if (connection.Dialect() != TSqlDialect::OpenServer) return connection.Database().tables(QSql::Tables);
    // The server's driver names tables outside "public" as "schema.table". The program reaches tables
    // through the connection's search path (a role's own schema first), so list the names visible there.
    QSqlQuery q(connection.Database());
    q.setForwardOnly(true);
    // DISTINCT merges a name that exists in several schemas on the search path. A failed catalogue
    // query gives the same empty list as a database without tables.
    if (!q.exec(QStringLiteral("SELECT DISTINCT table_name FROM information_schema.tables "
                               "WHERE table_schema = ANY (current_schemas(false)) "
                               "AND table_type = 'BASE TABLE' ORDER BY table_name")))
        return {};
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Each call re-reads the whole catalogue and compares the names without regard to case.
bool TableExists(const TDataConnection& connection, const QString& table) {
    const QStringList names = TableNames(connection);
    for (const QString& n : names)
        if (n.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The field is checked on the opened result set even when it has no rows, and the query is left
// open afterwards.
bool QueryHasField(TDataQuery& query, const QString& statement, const QString& field) {
    return RunSql(query, statement, true, false).Ok() && query.HasField(field);
}

TStatus RunInTransaction(TDataQuery& query, const std::function<TStatus()>& body) {
    if (!query.Connection().IsOpen()) return Failed(kNoConnectionText);
    QSqlDatabase db = query.Connection().Database();
    // Unlike db.transaction(), BEGIN IMMEDIATE is sent as a plain statement, and the same
    // db.commit() and db.rollback() later end it.
    if (query.Connection().Dialect() == TSqlDialect::Sqlite) {
        // The write lock is taken at the start: a transaction that first reads and then writes would
        // otherwise fail at once, without waiting, when another program copy wrote in between.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) return Failed(EngineText(begin.lastError()));
    } else if (!db.transaction()) {
        return Failed(EngineText(db.lastError()));
    }
    // When the body fails, the rollback's own result is ignored and the body's failure is returned
    // unchanged.
    if (TStatus status = body(); !status) {
        db.rollback();
        query.Close();
        return status;
    }
    // The body's result set is closed before the commit, so no statement of the body stays open
    // across it.
    query.Close();
    if (!db.commit()) {
        // The commit's reason is read before rollback, which could replace the connection's last
        // error.
        const QString reason = EngineText(db.lastError());
        db.rollback();
        return Failed(reason);
    }
    return {};
}
