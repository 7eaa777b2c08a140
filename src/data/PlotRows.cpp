/*
 * Stores, reads and deletes rows of the table dilanky through one shared TDataQuery. A new row is
 * first inserted with nothing but a random ten-digit uid, then found again by that uid to learn
 * its id. An UPDATE then fills it and sets uid to ''. Listings and lookups take only rows whose
 * uid is '', so a row not yet filled stays out of sight. Column names are spliced into statements
 * only after IsPlainIdentifier passes them, and values go through SqlQuote or bound parameters.
 * Register, Write and Delete show their failures; the others report through their results.
 */
#include "data/PlotRows.h"

#include "common/Messages.h"
#include "common/TextHelpers.h"
#include "data/DataQuery.h"
#include "data/PlotFiles.h"
#include "data/PlotRecord.h"
#include "data/PlotSchema.h"
#include "data/SqlHelpers.h"

#include <QSqlQuery>
#include <QVariantList>

const QString kPlotRegisterFailed = QStringLiteral("Помилка реєстрації запису.");
const QString kPlotSaveFailed = QStringLiteral("Помилка збереження запису.");
const QString kPlotDeleteFailed = QStringLiteral("Помилка видалення.");

namespace {

void ShowFailure(const QString& first, const QString& reason) {
    // The carriage return puts the reason on its own line under the first text.
    ShowError(first + QStringLiteral("\r") + reason);
}

QString BadColumnText(const QString& column) {
    return QStringLiteral("Недопустима назва поля: ") + column;
}

} // namespace

// Only finished rows, those with an empty uid, are listed, oldest id first.
QString ListPlotsStatement() {
    return QStringLiteral("SELECT * FROM dilanky ") + QStringLiteral(" WHERE ") + QStringLiteral("(uid='')") +
           QStringLiteral(" ORDER BY ") + QStringLiteral("id");
}

// isLetterOrNumber is Unicode-aware, so Cyrillic names such as "діл_каднум" pass, while "" or a
// name with a space, quote or semicolon is refused.
bool IsPlainIdentifier(const QString& name) {
    if (name.isEmpty()) return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != '_') return false;
    return true;
}

// The query is left open on the result; it is not closed here.
TStatus ReadPlotRow(TDataQuery& query, qint64 id) {
    return RunSql(query, QStringLiteral("SELECT * FROM dilanky WHERE id=") + QString::number(id), true, true);
}

// One name/text pair for each column of the current row, in the column order of the result.
TFieldValues CurrentRowValues(const TDataQuery& query) {
    TFieldValues out;
    const int n = query.FieldCount();
    for (int i = 0; i < n; ++i)
        out.append({query.FieldName(i), query.FieldText(i)});
    return out;
}

// The row keeps its token in uid, so it stays out of listings until an update writes uid=''. On
// failure the error is shown and 0 is returned; 0 never names a row.
qint64 RegisterPlotRow(TDataQuery& query) {
    const QString token = RandomDigits(10);
    TStatus status =
        RunSql(query, QStringLiteral("INSERT INTO dilanky (uid) VALUES ('") + token + QStringLiteral("')"),
               false, false);
    if (status)
        status =
            RunSql(query, QStringLiteral("SELECT id FROM dilanky WHERE uid='") + token + QStringLiteral("'"),
                   true, true);
    if (!status) {
        ShowFailure(kPlotRegisterFailed, status.Error());
        return 0;
    }
    // The token's row is read from column 0 before the query is closed.
    const qint64 id = query.FieldText(0).toLongLong();
    query.Close();
    return id;
}

namespace {

// The steps of an insert, inside the caller's transaction; nothing is shown.
QString FileOf(const TFieldValues& values);

TStatus InsertInTransaction(TDataQuery& query, const TFieldValues& values, qint64* id) {
    // Looked up again inside the transaction: on an engine that serialises writers this alone keeps two
    // copies apart; on the others the unique index does.
    const QString file = FileOf(values);
    // An empty file value skips the check: such rows never compete for a file.
    if (!file.isEmpty()) {
        QString error;
        const qint64 other = FindPlotByFile(query, file, &error);
        // Failing here rolls back the whole transaction before any row exists.
        if (other > 0) return Failed(FileTakenText(file, other));
        // FindPlotByFile leaves error empty on "no records", so only a real lookup failure aborts.
        if (!error.isEmpty()) return Failed(error);
    }
    // The INSERT names only uid, so the token is the only way to find the new row's id.
    const QString token = RandomDigits(10);
    if (TStatus s = RunSql(
            query, QStringLiteral("INSERT INTO dilanky (uid) VALUES ('") + token + QStringLiteral("')"),
            false, false);
        !s)
        return s;
    if (TStatus s =
            RunSql(query, QStringLiteral("SELECT id FROM dilanky WHERE uid='") + token + QStringLiteral("'"),
                   true, true);
        !s)
        return s;
    *id = query.FieldText(0).toLongLong();
    query.Close();
    // One statement both clears the token and writes the values. Column names were checked by
    // InsertPlotRow before the transaction began.
    QString sql = QStringLiteral("UPDATE dilanky SET uid=''");
    for (const auto& [column, value] : values)
        sql += QStringLiteral(", ") + column + QStringLiteral("='") + SqlQuote(value) + QStringLiteral("'");
    sql += QStringLiteral(" WHERE id=") + QString::number(*id);
    return RunSql(query, sql, false, false);
}

// The first value under the file column wins; the result is "" when the list has no such column.
QString FileOf(const TFieldValues& values) {
    for (const auto& [column, value] : values)
        if (column == kPlotFileColumn) return value;
    return {};
}

} // namespace

// PlotFieldList holds a function-local static, so this works during static initialisation too.
const QString kPlotFileColumn = PlotColumnOf(&TPlotRecord::File);

QString FileTakenText(const QString& file, qint64 id) {
    return QStringLiteral("Файл з координатами вже вказаний в іншому записі бази ділянок (№ ") +
           QString::number(id) + QStringLiteral("): ") + file;
}

// *id is always reset to 0 and set only on success; takenBy and error may be null.
TPlotInsert InsertPlotRow(TDataQuery& query, const TFieldValues& values, qint64* id, qint64* takenBy,
                          QString* error) {
    *id = 0;
    if (takenBy) *takenBy = 0;
    if (error) error->clear();
    // Every column is checked before any statement runs, so a bad name leaves the database
    // untouched.
    for (const auto& [column, value] : values) {
        if (!IsPlainIdentifier(column)) {
            if (error) *error = BadColumnText(column);
            return TPlotInsert::Failed;
        }
    }
    // One transaction: a program killed half-way leaves no row behind, and of two copies storing the same
    // file only one gets it (the unique index on the file path refuses the other).
    qint64 newId = 0;
    const TStatus inserted =
        RunInTransaction(query, [&] { return InsertInTransaction(query, values, &newId); });
    if (inserted) {
        *id = newId;
        return TPlotInsert::Inserted;
    }
    // The lookup is repeated outside the rolled-back transaction. This catches both a row found
    // inside it and one that another copy committed, whose unique index refused this insert.
    // Either way the caller learns the other row's id.
    const QString file = FileOf(values);
    if (!file.isEmpty()) {
        const qint64 other = FindPlotByFile(query, file);
        if (other > 0) {
            if (takenBy) *takenBy = other;
            if (error) *error = FileTakenText(file, other);
            return TPlotInsert::FileTaken;
        }
    }
    // Any other failure reports the transaction's own error.
    if (error) *error = inserted.Error();
    return TPlotInsert::Failed;
}

bool WritePlotRow(TDataQuery& query, qint64& id, const TFieldValues& values) {
    for (const auto& [column, value] : values) {
        if (!IsPlainIdentifier(column)) {
            ShowFailure(kPlotSaveFailed, BadColumnText(column));
            return false;
        }
    }
    // Any id of 0 or below means a new row; id changes only when the insert succeeds.
    if (id <= 0) {
        id = 0;
        qint64 newId = 0;
        QString error;
        if (InsertPlotRow(query, values, &newId, nullptr, &error) != TPlotInsert::Inserted) {
            ShowFailure(kPlotSaveFailed, error);
            return false;
        }
        id = newId;
        return true;
    }
    // An existing row is overwritten with no check of what it held, unlike UpdatePlotRow.
    QString sql = QStringLiteral("UPDATE dilanky SET uid=''");
    for (const auto& [column, value] : values)
        sql += QStringLiteral(", ") + column + QStringLiteral("='") + SqlQuote(value) + QStringLiteral("'");
    sql += QStringLiteral(" WHERE id=") + QString::number(id);
    if (const TStatus s = RunSql(query, sql, false, false); !s) {
        ShowFailure(kPlotSaveFailed, s.Error());
        return false;
    }
    if (query.RowsAffected() == 0) {
        // The row went away meanwhile: nothing was written.
        ShowFailure(kPlotSaveFailed, QStringLiteral("Запису більше немає в базі ділянок."));
        return false;
    }
    return true;
}

// A missing id is not a failure here: the affected count is not checked.
bool DeletePlotRow(TDataQuery& query, qint64 id) {
    if (const TStatus s = RunSql(query, QStringLiteral("DELETE FROM dilanky WHERE id=") + QString::number(id),
                                 false, false);
        !s) {
        ShowFailure(kPlotDeleteFailed, s.Error());
        return false;
    }
    return true;
}

qint64 FindPlotByFile(TDataQuery& query, const QString& file, QString* error) {
    if (error) error->clear();
    const QString key = PlotFileKey(file);
    // A blank path gives 0 without running any statement.
    if (key.isEmpty()) return 0;
    // The stored form, or the text as a statement with the value spliced in would have stored it. Older
    // databases may hold several rows of one file: the newest one is the file's row.
    if (const TStatus s = RunSql(
            query,
            QStringLiteral("SELECT id FROM dilanky WHERE (файл=? OR файл=?) AND uid='' ORDER BY id DESC"),
            QVariantList{key, SqlQuote(file).replace(QStringLiteral("''"), QStringLiteral("'"))}, true, true);
        !s) {
        // "No records" is an answer, not an error: the result is 0 and error stays empty.
        if (error && s.Error() != kNoRecordsText) *error = s.Error();
        return 0;
    }
    // Rows come newest first, so if rows 4 and 9 both hold the file, 9 is returned.
    const qint64 id = query.FieldText(0).toLongLong();
    query.Close();
    return id;
}

// The newest finished row with that cadastral number supplies the kinds. A blank number or any
// query failure returns the default-constructed kinds.
TStoredPlotKinds FindStoredPlotKinds(TDataQuery& query, const QString& cadnum) {
    TStoredPlotKinds kinds;
    const QString number = cadnum.trimmed();
    if (number.isEmpty()) return kinds;
    if (!RunSql(query,
                QStringLiteral("SELECT id, діл_каднум, діл_категорія, діл_цільове_код, діл_тип_угіддя, "
                               "діл_тип_водного, діл_тип_лісного FROM dilanky WHERE діл_каднум=? AND uid='' "
                               "ORDER BY id DESC"),
                QVariantList{number}, true, true))
        return kinds;
    kinds.Id = query.FieldText(0).toLongLong();
    kinds.Cadnum = query.FieldText(1).trimmed();
    kinds.Category = query.FieldText(2).trimmed();
    kinds.Purpose = query.FieldText(3).trimmed();
    kinds.AgriLandType = query.FieldText(4).trimmed();
    kinds.WaterObjectType = query.FieldText(5).trimmed();
    kinds.ForestType = query.FieldText(6).trimmed();
    query.Close();
    return kinds;
}

QString FindStoredCadnumOfFile(TDataQuery& query, const QString& file) {
    // Two steps, the file's row and then its number. The result is "" when no row holds the file
    // or the read fails.
    const qint64 id = FindPlotByFile(query, file);
    if (id <= 0) return {};
    if (!RunSql(query, QStringLiteral("SELECT діл_каднум FROM dilanky WHERE id=?"), QVariantList{id}, true,
                true))
        return {};
    const QString cadnum = query.FieldText(0).trimmed();
    query.Close();
    return cadnum;
}

namespace {

// An optimistic update: the SET applies only where every expected column still equals what was
// read, and the affected count then tells the outcome.
TPlotUpdate UpdatePlotRowOnce(TDataQuery& query, qint64 id, const TFieldValues& values,
                              const TFieldValues& expected, QString* error) {
    // Names from both lists are spliced into the statement, so both are checked.
    for (const TFieldValues* list : {&values, &expected})
        for (const auto& [column, value] : *list)
            if (!IsPlainIdentifier(column)) {
                *error = BadColumnText(column);
                return TPlotUpdate::Failed;
            }
    QString sql = QStringLiteral("UPDATE dilanky SET uid=''");
    for (const auto& [column, value] : values)
        sql += QStringLiteral(", ") + column + QStringLiteral("='") + SqlQuote(value) + QStringLiteral("'");
    sql += QStringLiteral(" WHERE id=") + QString::number(id);
    // The row as it was read: compared through bound values, so that no text is rewritten on the way.
    QVariantList bound;
    for (const auto& [column, value] : expected) {
        // id is already in the WHERE clause, and uid is what this statement itself rewrites, so
        // neither is compared.
        if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 ||
            column.compare(QLatin1String("uid"), Qt::CaseInsensitive) == 0)
            continue;
        // COALESCE lets a stored NULL match an expected empty text.
        sql += QStringLiteral(" AND COALESCE(") + column + QStringLiteral(",'')=?");
        // An expected null is bound as "" to meet the COALESCE on the other side.
        bound << (value.isNull() ? QStringLiteral("") : value);
    }
    const TStatus ran =
        bound.isEmpty() ? RunSql(query, sql, false, false) : RunSql(query, sql, bound, false, false);
    if (!ran) {
        *error = ran.Error();
        return TPlotUpdate::Failed;
    }
    const int affected = query.RowsAffected();
    // Any affected row means the expected values still held and the new ones are written.
    if (affected > 0) return TPlotUpdate::Written;
    // Zero rows leaves two cases, and a second read by id tells them apart: the row exists but
    // changed, or it is gone.
    const TStatus exists =
        RunSql(query, QStringLiteral("SELECT id FROM dilanky WHERE id=") + QString::number(id), true, true);
    query.Close();
    // "No records" here means Missing; any other error of the read is a failure.
    if (!exists && exists.Error() != kNoRecordsText) {
        *error = exists.Error();
        return TPlotUpdate::Failed;
    }
    *error = exists ? QStringLiteral("Запис змінено в базі після того, як його відкрили.")
                    : QStringLiteral("Запису більше немає в базі ділянок.");
    return exists ? TPlotUpdate::Changed : TPlotUpdate::Missing;
}

} // namespace

TPlotUpdate UpdatePlotRow(TDataQuery& query, qint64 id, const TFieldValues& values,
                          const TFieldValues& expected, QString* error) {
    // The inner step always gets a string to write to, so a null error pointer is handled only
    // here.
    QString reason;
    const TPlotUpdate outcome = UpdatePlotRowOnce(query, id, values, expected, &reason);
    if (error) *error = reason;
    return outcome;
}
