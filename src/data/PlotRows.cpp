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

void ShowFailure(const QString& first) {
    ShowError(first + QStringLiteral("\r") + LastErrorText);
}

} // namespace

QString ListPlotsStatement() {
    return QStringLiteral("SELECT * FROM dilanky ") + QStringLiteral(" WHERE ") + QStringLiteral("(uid='')") +
           QStringLiteral(" ORDER BY ") + QStringLiteral("id");
}

bool IsPlainIdentifier(const QString& name) {
    if (name.isEmpty()) return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != '_') return false;
    return true;
}

bool ReadPlotRow(TDataQuery& query, qint64 id) {
    return RunSql(query, QStringLiteral("SELECT * FROM dilanky WHERE id=") + QString::number(id), true, true);
}

TFieldValues CurrentRowValues(const TDataQuery& query) {
    TFieldValues out;
    const int n = query.FieldCount();
    for (int i = 0; i < n; ++i)
        out.append({query.FieldName(i), query.FieldText(i)});
    return out;
}

qint64 RegisterPlotRow(TDataQuery& query) {
    const QString token = RandomDigits(10);
    if (!RunSql(query, QStringLiteral("INSERT INTO dilanky (uid) VALUES ('") + token + QStringLiteral("')"),
                false, false) ||
        !RunSql(query, QStringLiteral("SELECT id FROM dilanky WHERE uid='") + token + QStringLiteral("'"),
                true, true)) {
        ShowFailure(kPlotRegisterFailed);
        return 0;
    }
    const qint64 id = query.FieldText(0).toLongLong();
    query.Close();
    return id;
}

namespace {

// The steps of an insert, inside the caller's transaction; nothing is shown.
QString FileOf(const TFieldValues& values);

bool InsertInTransaction(TDataQuery& query, const TFieldValues& values, qint64* id) {
    // Looked up again inside the transaction: on an engine that serialises writers this alone keeps two
    // copies apart; on the others the unique index does.
    const QString file = FileOf(values);
    if (!file.isEmpty() && FindPlotByFile(query, file) > 0) return false;
    if (!LastErrorText.isEmpty() && LastErrorText != kNoRecordsText) return false;
    const QString token = RandomDigits(10);
    if (!RunSql(query, QStringLiteral("INSERT INTO dilanky (uid) VALUES ('") + token + QStringLiteral("')"),
                false, false) ||
        !RunSql(query, QStringLiteral("SELECT id FROM dilanky WHERE uid='") + token + QStringLiteral("'"),
                true, true))
        return false;
    *id = query.FieldText(0).toLongLong();
    query.Close();
    QString sql = QStringLiteral("UPDATE dilanky SET uid=''");
    for (const auto& [column, value] : values)
        sql += QStringLiteral(", ") + column + QStringLiteral("='") + SqlQuote(value) + QStringLiteral("'");
    sql += QStringLiteral(" WHERE id=") + QString::number(*id);
    return RunSql(query, sql, false, false);
}

QString FileOf(const TFieldValues& values) {
    for (const auto& [column, value] : values)
        if (column == kPlotFileColumn) return value;
    return {};
}

} // namespace

const QString kPlotFileColumn = PlotColumnOf(&TPlotRecord::File);

QString FileTakenText(const QString& file, qint64 id) {
    return QStringLiteral("Файл з координатами вже вказаний в іншому записі бази ділянок (№ ") +
           QString::number(id) + QStringLiteral("): ") + file;
}

TPlotInsert InsertPlotRow(TDataQuery& query, const TFieldValues& values, qint64* id, qint64* takenBy) {
    *id = 0;
    if (takenBy) *takenBy = 0;
    LastErrorText.clear();
    for (const auto& [column, value] : values) {
        if (!IsPlainIdentifier(column)) {
            LastErrorText = QStringLiteral("Недопустима назва поля: ") + column;
            return TPlotInsert::Failed;
        }
    }
    // One transaction: a program killed half-way leaves no row behind, and of two copies storing the same
    // file only one gets it (the unique index on the file path refuses the other).
    qint64 newId = 0;
    if (RunInTransaction(query, [&] { return InsertInTransaction(query, values, &newId); })) {
        *id = newId;
        return TPlotInsert::Inserted;
    }
    const QString reason = LastErrorText;
    const QString file = FileOf(values);
    if (!file.isEmpty()) {
        const qint64 other = FindPlotByFile(query, file);
        if (other > 0) {
            if (takenBy) *takenBy = other;
            LastErrorText = FileTakenText(file, other);
            return TPlotInsert::FileTaken;
        }
    }
    LastErrorText = reason;
    return TPlotInsert::Failed;
}

bool WritePlotRow(TDataQuery& query, qint64& id, const TFieldValues& values) {
    LastErrorText.clear();
    for (const auto& [column, value] : values) {
        if (!IsPlainIdentifier(column)) {
            LastErrorText = QStringLiteral("Недопустима назва поля: ") + column;
            ShowFailure(kPlotSaveFailed);
            return false;
        }
    }
    if (id <= 0) {
        id = 0;
        qint64 newId = 0;
        if (InsertPlotRow(query, values, &newId) != TPlotInsert::Inserted) {
            ShowFailure(kPlotSaveFailed);
            return false;
        }
        id = newId;
        return true;
    }
    QString sql = QStringLiteral("UPDATE dilanky SET uid=''");
    for (const auto& [column, value] : values)
        sql += QStringLiteral(", ") + column + QStringLiteral("='") + SqlQuote(value) + QStringLiteral("'");
    sql += QStringLiteral(" WHERE id=") + QString::number(id);
    if (!RunSql(query, sql, false, false)) {
        ShowFailure(kPlotSaveFailed);
        return false;
    }
    if (query.RowsAffected() == 0) {
        // The row went away meanwhile: nothing was written.
        LastErrorText = QStringLiteral("Запису більше немає в базі ділянок.");
        ShowFailure(kPlotSaveFailed);
        return false;
    }
    return true;
}

bool DeletePlotRow(TDataQuery& query, qint64 id) {
    if (!RunSql(query, QStringLiteral("DELETE FROM dilanky WHERE id=") + QString::number(id), false, false)) {
        ShowFailure(kPlotDeleteFailed);
        return false;
    }
    return true;
}

qint64 FindPlotByFile(TDataQuery& query, const QString& file) {
    const QString key = PlotFileKey(file);
    if (key.isEmpty()) return 0;
    // The stored form, or the text as a statement with the value spliced in would have stored it. Older
    // databases may hold several rows of one file: the newest one is the file's row.
    if (!RunSql(query,
                QStringLiteral("SELECT id FROM dilanky WHERE (файл=? OR файл=?) AND uid='' ORDER BY id DESC"),
                QVariantList{key, SqlQuote(file).replace(QStringLiteral("''"), QStringLiteral("'"))}, true,
                true))
        return 0;
    const qint64 id = query.FieldText(0).toLongLong();
    query.Close();
    return id;
}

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
    const qint64 id = FindPlotByFile(query, file);
    if (id <= 0) return {};
    if (!RunSql(query, QStringLiteral("SELECT діл_каднум FROM dilanky WHERE id=?"), QVariantList{id}, true,
                true))
        return {};
    const QString cadnum = query.FieldText(0).trimmed();
    query.Close();
    return cadnum;
}

TPlotUpdate UpdatePlotRow(TDataQuery& query, qint64 id, const TFieldValues& values,
                          const TFieldValues& expected) {
    LastErrorText.clear();
    for (const TFieldValues* list : {&values, &expected})
        for (const auto& [column, value] : *list)
            if (!IsPlainIdentifier(column)) {
                LastErrorText = QStringLiteral("Недопустима назва поля: ") + column;
                return TPlotUpdate::Failed;
            }
    QString sql = QStringLiteral("UPDATE dilanky SET uid=''");
    for (const auto& [column, value] : values)
        sql += QStringLiteral(", ") + column + QStringLiteral("='") + SqlQuote(value) + QStringLiteral("'");
    sql += QStringLiteral(" WHERE id=") + QString::number(id);
    // The row as it was read: compared through bound values, so that no text is rewritten on the way.
    QVariantList bound;
    for (const auto& [column, value] : expected) {
        if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 ||
            column.compare(QLatin1String("uid"), Qt::CaseInsensitive) == 0)
            continue;
        sql += QStringLiteral(" AND COALESCE(") + column + QStringLiteral(",'')=?");
        bound << (value.isNull() ? QStringLiteral("") : value);
    }
    const bool ran =
        bound.isEmpty() ? RunSql(query, sql, false, false) : RunSql(query, sql, bound, false, false);
    if (!ran) return TPlotUpdate::Failed;
    const int affected = query.RowsAffected();
    if (affected > 0) return TPlotUpdate::Written;
    const bool exists =
        RunSql(query, QStringLiteral("SELECT id FROM dilanky WHERE id=") + QString::number(id), true, true);
    query.Close();
    if (!exists && LastErrorText != kNoRecordsText) return TPlotUpdate::Failed;
    LastErrorText = exists ? QStringLiteral("Запис змінено в базі після того, як його відкрили.")
                           : QStringLiteral("Запису більше немає в базі ділянок.");
    return exists ? TPlotUpdate::Changed : TPlotUpdate::Missing;
}
