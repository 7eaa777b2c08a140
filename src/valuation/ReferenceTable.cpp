/*
 * Loads a whole reference table from the database into a Qt table model and builds the SQL used to
 * edit it. ReadTableColumns learns column kinds and sizes from each dialect's catalogue. Load runs
 * SELECT * ordered by the key column and packs each row into one string with cells joined by
 * kCellSeparator. It also keeps the keys, a key-to-row lookup and shown_, which maps view rows to
 * loaded rows. CellView slices cells out of the packed rows, and Search and ApplyFilter match
 * against a lowered copy built lazily. The statement builders and InsertWithFreeKey bind every
 * value as a parameter.
 */
#include "valuation/ReferenceTable.h"

#include "common/Files.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/SqlHelpers.h"

#include <QRegularExpression>

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// Joins the cells in texts_; CellView and RowTexts find a cell by counting these separators.
constexpr QChar kCellSeparator = QChar(0x1F);

QString EngineText(const QSqlError& e) {
    const QString db = e.databaseText().trimmed();
    // The engine's own message is preferred, and the driver's text is used when it is empty.
    return db.isEmpty() ? e.text().trimmed() : db;
}

TStatus StatementFailure(const QSqlError& e, const QString& statement) {
    // The \r separates the message from the statement that failed.
    return Failed(EngineText(e) + QStringLiteral("\rЗапит: ") + statement);
}

// Lower case as QString::toLower gives it, with quick paths for Latin and Cyrillic letters (the reference
// tables are mostly codes and Ukrainian names, and the whole codifier is lowered when it opens).
QString LowerText(const QString& text) {
    // The output keeps the input's length, because every fast path maps one UTF-16 unit to one
    // unit.
    QString out(text.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // In ASCII only A-Z change, by +0x20.
        if (c < 0x80)
            *o++ = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c);
        else if (c >= 0x0410 && c <= 0x042F)
            *o++ = QChar(char16_t(c + 0x20));
        else if (c >= 0x0400 && c <= 0x040F)
            *o++ = QChar(char16_t(c + 0x50));
        else if (c >= 0x0430 && c <= 0x045F)
            *o++ = ch;
        else if (ch.isSurrogate())
            return text.toLower(); // letters outside the basic plane: the full rules
        else
            *o++ = ch.toLower();
    }
    return out;
}

bool IsNumber(TRefColumnKind kind) {
    return kind == TRefColumnKind::Integer || kind == TRefColumnKind::Float;
}

QVariant BoundValue(const TRefColumn& column, const QString& value) {
    // A blank numeric cell binds NULL instead of an empty string; text keeps its value as typed,
    // blanks included.
    if (IsNumber(column.Kind) && value.trimmed().isEmpty()) return QVariant();
    return value;
}

} // namespace

TRefColumn ColumnFromDeclaredType(const QString& name, const QString& declared) {
    TRefColumn c;
    c.Name = name;
    // Substrings are tested in this order. "varchar(20)" and "character varying" are Text, "text"
    // is Memo, and any type containing "int", such as "bigint", is Integer. An empty declared
    // type, which SQLite allows, counts as Text.
    const QString t = declared.trimmed().toLower();
    // Takes the first number after "(": "varchar(20)" gives Size 20, and no parenthesis gives 0.
    static const QRegularExpression sized(QStringLiteral("\\(\\s*(\\d+)"));
    if (t.contains(QLatin1String("char"))) {
        c.Kind = TRefColumnKind::Text;
        const auto m = sized.match(t);
        c.Size = m.hasMatch() ? m.captured(1).toInt() : 0;
    } else if (t.contains(QLatin1String("text")) || t.contains(QLatin1String("clob")) ||
               t.contains(QLatin1String("memo"))) {
        c.Kind = TRefColumnKind::Memo;
    } else if (t.contains(QLatin1String("int")) || t == QLatin1String("serial") ||
               t == QLatin1String("bigserial")) {
        c.Kind = TRefColumnKind::Integer;
    } else if (t.contains(QLatin1String("float")) || t.contains(QLatin1String("real")) ||
               t.contains(QLatin1String("double")) || t.contains(QLatin1String("numeric")) ||
               t.contains(QLatin1String("decimal"))) {
        c.Kind = TRefColumnKind::Float;
    } else if (t.isEmpty()) {
        c.Kind = TRefColumnKind::Text;
    } else {
        c.Kind = TRefColumnKind::Other;
    }
    return c;
}

TResult<QList<TRefColumn>> ReadTableColumns(TDataConnection& connection, const QString& table) {
    QList<TRefColumn> columns;
    if (!connection.IsOpen()) return Failed(kNoConnectionText);
    QSqlQuery q(connection.Database());
    q.setForwardOnly(true);
    switch (connection.Dialect()) {
    case TSqlDialect::Sqlite: {
        const QString sql =
            QStringLiteral("PRAGMA table_info(") + QuoteIdentifier(TSqlDialect::Sqlite, table) + ')';
        if (!q.exec(sql)) return StatementFailure(q.lastError(), sql);
        while (q.next())
            columns << ColumnFromDeclaredType(q.value(1).toString(), q.value(2).toString());
        break;
    }
    case TSqlDialect::OpenServer: {
        // Limited to the current schema, so a table of the same name in another schema is not
        // mixed in.
        const QString sql = QStringLiteral(
            "SELECT column_name, data_type, character_maximum_length FROM information_schema.columns "
            "WHERE table_name = ? AND table_schema = current_schema() ORDER BY ordinal_position");
        q.prepare(sql);
        q.addBindValue(table);
        if (!q.exec()) return StatementFailure(q.lastError(), sql);
        while (q.next()) {
            TRefColumn c = ColumnFromDeclaredType(q.value(0).toString(), q.value(1).toString());
            // Server type names carry no "(n)", so a Text size comes from
            // character_maximum_length, and NULL gives 0.
            if (c.Kind == TRefColumnKind::Text) c.Size = q.value(2).isNull() ? 0 : q.value(2).toInt();
            columns << c;
        }
        break;
    }
    default: {
        // Other drivers: the record's Qt types give the kind. An unknown length, or one of 65536
        // or more, counts as unsized (0).
        const QSqlRecord record = connection.Database().record(table);
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField f = record.field(i);
            TRefColumn c;
            c.Name = f.name();
            switch (f.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                c.Kind = TRefColumnKind::Integer;
                break;
            case QMetaType::Double:
                c.Kind = TRefColumnKind::Float;
                break;
            case QMetaType::QString:
                c.Kind = TRefColumnKind::Text;
                break;
            default:
                c.Kind = TRefColumnKind::Other;
                break;
            }
            c.Size = f.length() > 0 && f.length() < 65536 ? f.length() : 0;
            columns << c;
        }
        break;
    }
    }
    // No columns from any path is taken to mean the table does not exist.
    if (columns.isEmpty())
        return Failed(QStringLiteral("Таблиця ") + table + QStringLiteral(" не знайдена в базі довідників."));
    return columns;
}

TRefStatement BuildInsertStatement(TSqlDialect dialect, const QString& table,
                                   const QList<TRefColumn>& columns, qint64 key, const QStringList& values) {
    TRefStatement st;
    QStringList names;
    QStringList marks;
    // columns[0] is the key and binds key; each later column i binds values[i - 1]. Example:
    // columns id, code, name with values {"A1"} bind key, "A1" and empty text, or NULL if name is
    // numeric.
    for (int i = 0; i < columns.size(); ++i) {
        names << QuoteIdentifier(dialect, columns[i].Name);
        marks << QStringLiteral("?");
        if (i == 0)
            st.Values << key;
        else
            st.Values << BoundValue(columns[i], values.value(i - 1));
    }
    st.Sql = QStringLiteral("INSERT INTO ") + QuoteIdentifier(dialect, table) + QStringLiteral(" (") +
             names.join(',') + QStringLiteral(") VALUES (") + marks.join(',') + ')';
    return st;
}

TRefStatement BuildUpdateStatement(TSqlDialect dialect, const QString& table,
                                   const QList<TRefColumn>& columns,
                                   const QList<QPair<QString, QString>>& assignments, qint64 key) {
    TRefStatement st;
    QStringList items;
    // Each assigned name looks up its column case-insensitively to learn the kind. The last
    // match's stored spelling is the one quoted, and an unknown name is quoted as passed.
    for (const auto& [name, value] : assignments) {
        TRefColumn column;
        column.Name = name;
        for (const TRefColumn& c : columns)
            if (c.Name.compare(name, Qt::CaseInsensitive) == 0) column = c;
        items << QuoteIdentifier(dialect, column.Name) + QStringLiteral("=?");
        st.Values << BoundValue(column, value);
    }
    // The first column is taken as the key, so callers must pass the key column first. The key is
    // bound last, after the SET values.
    const QString keyName = columns.isEmpty() ? QStringLiteral("id") : columns[0].Name;
    st.Sql = QStringLiteral("UPDATE ") + QuoteIdentifier(dialect, table) + QStringLiteral(" SET ") +
             items.join(',') + QStringLiteral(" WHERE ") + QuoteIdentifier(dialect, keyName) +
             QStringLiteral("=?");
    st.Values << key;
    return st;
}

TRefStatement BuildDeleteStatement(TSqlDialect dialect, const QString& table, const QString& keyColumn,
                                   qint64 key) {
    return {QStringLiteral("DELETE FROM ") + QuoteIdentifier(dialect, table) + QStringLiteral(" WHERE ") +
                QuoteIdentifier(dialect, keyColumn) + QStringLiteral("=?"),
            {key}};
}

TStatus InsertWithFreeKey(TDataQuery& query, const QString& table, const QList<TRefColumn>& columns,
                          qint64 firstKey, const QStringList& values, qint64* usedKey) {
    const TSqlDialect dialect = query.Connection().Dialect();
    const QString keyName = columns.isEmpty() ? QStringLiteral("id") : columns[0].Name;
    const QString probe = QStringLiteral("SELECT ") + QuoteIdentifier(dialect, keyName) +
                          QStringLiteral(" FROM ") + QuoteIdentifier(dialect, table) +
                          QStringLiteral(" WHERE ") + QuoteIdentifier(dialect, keyName) +
                          QStringLiteral("=?");
    // A key column without a unique constraint (a serial column of the server) would take a second row
    // with the same key silently: the server's table is locked against other writers while the key is
    // checked and the row inserted.
    const QString lock = dialect == TSqlDialect::OpenServer
                             ? QStringLiteral("LOCK TABLE ") + QuoteIdentifier(dialect, table) +
                                   QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE")
                             : QString();
    const auto keyTaken = [&](qint64 key) {
        // A successful probe means the key is in use; the query is closed so the next statement
        // can reuse it.
        const bool taken = RunSql(query, probe, {key}, true, true).Ok();
        query.Close();
        return taken;
    };
    // Keys below 1 start at 1.
    qint64 key = qMax<qint64>(firstKey, 1);
    // Each other copy adding at the same moment takes one key; a long run of taken keys means something else.
    TStatus inserted;
    // Up to 1000 keys are tried from firstKey upward, and each attempt runs the lock, the probe
    // and the insert inside one RunInTransaction call.
    for (int attempt = 0; attempt < 1000; ++attempt, ++key) {
        bool taken = false;
        inserted = RunInTransaction(query, [&]() -> TStatus {
            if (!lock.isEmpty())
                if (TStatus locked = RunSql(query, lock, false, false); !locked) return locked;
            if (keyTaken(key)) {
                taken = true;
                // A failure with no text ends this attempt, and taken sends the loop on to key +
                // 1.
                return Failed(QString());
            }
            const TRefStatement st = BuildInsertStatement(dialect, table, columns, key, values);
            return RunSql(query, st.Sql, st.Values, false, false);
        });
        if (inserted) {
            if (usedKey) *usedKey = key;
            return inserted;
        }
        if (taken) continue;
        // The engine refused the row: a unique key taken between the check and the insert is retried.
        if (!keyTaken(key)) return inserted;
    }
    // When all 1000 attempts end with the key taken, the last attempt's failure is returned.
    return inserted;
}

TReferenceTable::TReferenceTable(QObject* parent) : QAbstractTableModel(parent) {}

TStatus TReferenceTable::Load(TDataConnection& connection, const QString& table, const QString& keyColumn) {
    const TResult<QList<TRefColumn>> read = ReadTableColumns(connection, table);
    // The model is not touched until every row has been read, so any failure leaves the old
    // contents shown.
    if (!read) return read.Status();
    const QList<TRefColumn>& columns = *read;
    const TSqlDialect dialect = connection.Dialect();
    const QString sql = QStringLiteral("SELECT * FROM ") + QuoteIdentifier(dialect, table) +
                        QStringLiteral(" ORDER BY ") + QuoteIdentifier(dialect, keyColumn);
    QSqlQuery q(connection.Database());
    q.setForwardOnly(true);
    if (!q.exec(sql)) return StatementFailure(q.lastError(), sql);
    // The result's own column order decides; the catalogue gives kinds and sizes.
    const QSqlRecord record = q.record();
    QList<TRefColumn> ordered;
    // Example: a result column "Name" matches catalogue "name" and takes its kind and size; a
    // column the catalogue lacks keeps only its name.
    for (int i = 0; i < record.count(); ++i) {
        TRefColumn c;
        c.Name = record.fieldName(i);
        for (const TRefColumn& known : columns)
            if (known.Name.compare(c.Name, Qt::CaseInsensitive) == 0) c = known;
        ordered << c;
    }
    int keyIndex = -1;
    for (int i = 0; i < ordered.size(); ++i)
        if (ordered[i].Name.compare(keyColumn, Qt::CaseInsensitive) == 0) keyIndex = i;
    if (keyIndex < 0)
        return Failed(QStringLiteral("У таблиці ") + table + QStringLiteral(" немає ключового стовпця ") +
                      keyColumn + '.');

    QStringList texts;
    QList<qint64> keys;
    const int n = int(ordered.size());
    QString joined;
    while (q.next()) {
        joined.clear();
        for (int i = 0; i < n; ++i) {
            // Each row joins exactly width_ cells, with a separator written before NULL cells too,
            // so positions stay fixed. NULL and empty text both read back as empty.
            if (i) joined += kCellSeparator;
            const QVariant v = q.value(i);
            if (v.isNull()) continue;
            if (i == keyIndex) keys.append(v.toLongLong());
            joined += v.toString();
        }
        // keys gets one entry per row, the key cell's value or 0 when that cell is NULL.
        if (keys.size() < texts.size() + 1) keys.append(0);
        texts.append(joined);
    }
    // A failure while stepping through the rows discards the whole load.
    if (q.lastError().isValid()) return StatementFailure(q.lastError(), sql);

    beginResetModel();
    table_ = table;
    keyColumn_ = keyColumn;
    keyIndex_ = keyIndex;
    columns_ = ordered;
    texts_ = std::move(texts);
    width_ = n;
    keys_ = std::move(keys);
    // The lowered copy is rebuilt by Lowered on the next search or filter.
    lower_.clear();
    lowered_ = false;
    rowOfKey_.clear();
    rowOfKey_.reserve(keys_.size());
    for (int i = 0; i < keys_.size(); ++i)
        rowOfKey_.insert(keys_[i], i);
    const QString filter = filter_;
    // The filter is cleared before the reset so every row is shown, then applied again. If it now
    // matches nothing, it is dropped and all rows stay shown.
    filter_.clear();
    shown_.resize(keys_.size());
    for (int i = 0; i < keys_.size(); ++i)
        shown_[i] = i;
    endResetModel();
    // A filter stays on across reloads (an edit may make the row drop out of it).
    if (!filter.isEmpty() && !ApplyFilter(filter)) filter_.clear();
    return {};
}

QStringView TReferenceTable::CellView(int loadedRow, int column) const {
    // loadedRow must index texts_; callers map view rows through shown_ first. The loop skips one
    // separator per earlier column, so column 2 starts after the second one.
    if (column < 0 || column >= width_) return {};
    const QString& text = texts_[loadedRow];
    qsizetype start = 0;
    for (int c = 0; c < column; ++c) {
        start = text.indexOf(kCellSeparator, start);
        if (start < 0) return {};
        ++start;
    }
    qsizetype end = text.indexOf(kCellSeparator, start);
    if (end < 0) end = text.size();
    return QStringView(text).mid(start, end - start);
}

const QStringList& TReferenceTable::Lowered() const {
    // Built once after each Load; lower_ and lowered_ change inside a const method, so they are
    // caches.
    if (!lowered_) {
        lower_.clear();
        lower_.reserve(texts_.size());
        for (const QString& text : texts_)
            lower_.append(LowerText(text));
        lowered_ = true;
    }
    return lower_;
}

int TReferenceTable::ColumnIndex(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

qint64 TReferenceTable::KeyAt(int row) const {
    // row is a view row mapped through shown_. Out of range gives 0, the same as a row whose key
    // was NULL.
    return row >= 0 && row < shown_.size() ? keys_[shown_[row]] : 0;
}

QString TReferenceTable::CellText(int row, int column) const {
    if (row < 0 || row >= shown_.size()) return {};
    return CellView(shown_[row], column).toString();
}

QString TReferenceTable::CellText(int row, const QString& column) const {
    return CellText(row, ColumnIndex(column));
}

QStringList TReferenceTable::RowTexts(int row) const {
    if (row < 0 || row >= shown_.size()) return {};
    // Gives every cell of a shown row, with NULL cells as empty strings.
    return texts_[shown_[row]].split(kCellSeparator);
}

int TReferenceTable::RowOfKey(qint64 key) const {
    const auto it = rowOfKey_.constFind(key);
    if (it == rowOfKey_.cend()) return -1;
    // With no filter, shown_ is the identity, so the loaded row is the view row. A key that is
    // unknown or hidden by the filter gives -1.
    if (filter_.isEmpty()) return *it;
    // Shown rows keep the key order, so the row is found by halving.
    const auto found = std::lower_bound(shown_.cbegin(), shown_.cend(), *it);
    return found != shown_.cend() && *found == *it ? int(found - shown_.cbegin()) : -1;
}

int TReferenceTable::RowOfValue(const QString& value, const QString& column) const {
    if (value.isEmpty()) return -1;
    bool isNumber = false;
    const qint64 key = value.trimmed().toLongLong(&isNumber);
    // A value that parses as an integer is first tried as a key. Otherwise the column is scanned
    // over the shown rows for an exact, case-sensitive cell: "12" finds key 12 if that row is
    // shown, else a cell equal to "12".
    if (isNumber) {
        const int row = RowOfKey(key);
        if (row >= 0) return row;
    }
    const int c = ColumnIndex(column);
    if (c < 0) return -1;
    for (int row = 0; row < shown_.size(); ++row)
        if (CellView(shown_[row], c) == value) return row;
    return -1;
}

int TReferenceTable::Search(const QString& text, int from) const {
    const QString needle = LowerText(text);
    // Matches the whole packed row, so a hit may be in any cell. from is a view row, and the
    // result is the first shown row at or after it.
    if (needle.isEmpty()) return -1;
    const QStringList& lower = Lowered();
    for (int row = qMax(from, 0); row < shown_.size(); ++row)
        if (lower[shown_[row]].contains(needle)) return row;
    return -1;
}

bool TReferenceTable::ApplyFilter(const QString& text) {
    // An empty text restores every row.
    if (text.isEmpty()) {
        beginResetModel();
        filter_.clear();
        shown_.resize(keys_.size());
        for (int i = 0; i < keys_.size(); ++i)
            shown_[i] = i;
        endResetModel();
        return true;
    }
    // Matching runs over all loaded rows, not the current view, so a new filter replaces the old
    // one instead of narrowing it. shown stays in ascending loaded order, which RowOfKey's halving
    // needs.
    const QString needle = LowerText(text);
    QList<int> shown;
    const QStringList& lower = Lowered();
    for (int i = 0; i < lower.size(); ++i)
        if (lower[i].contains(needle)) shown << i;
    // A text that matches nothing returns false and leaves the current filter and rows as they
    // were.
    if (shown.isEmpty()) return false;
    beginResetModel();
    filter_ = text;
    shown_ = std::move(shown);
    endResetModel();
    return true;
}

int TReferenceTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

int TReferenceTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TReferenceTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    QString text = CellText(index.row(), index.column());
    // Memo cells are shown on one line: literal backslash-n, CR LF and lone CR or LF become
    // spaces. The tooltip keeps the stored text.
    if (role == Qt::DisplayRole && columns_[index.column()].Kind == TRefColumnKind::Memo) {
        text.replace(QStringLiteral("\\n"), QStringLiteral(" "));
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace('\n', ' ').replace('\r', ' ');
    }
    return text;
}

QVariant TReferenceTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? columns_[section].Name : QVariant();
    // Rows get no header text.
    return QVariant();
}

int DefaultColumnWidth(const TRefColumn& column, int position, int charWidth) {
    // The first column, the key, gets a fixed 30 and memo columns get 400. Others fit their
    // declared size, or 8 characters for numbers and 40 for text, plus 8, capped at 300. Example:
    // Size 20 at charWidth 7 gives 148, while Size 50 gives 358, capped to 300.
    if (position == 0) return 30;
    if (column.Kind == TRefColumnKind::Memo) return 400;
    const int chars = column.Size > 0 ? column.Size : (IsNumber(column.Kind) ? 8 : 40);
    return qMin(chars * charWidth + 8, 300);
}

QString ColumnLayoutFileName(const QString& table) {
    return QStringLiteral("columns_") + table + QStringLiteral(".dat");
}

QList<QPair<QString, int>> ReadColumnLayout(const QString& path) {
    QList<QPair<QString, int>> layout;
    bool ok = false;
    const QByteArray bytes = ReadFileBytes(path, &ok);
    if (!ok) return layout;
    // Each line is a name, a TAB and a width, in UTF-8. Lines with another field count, an empty
    // name, or a negative or non-numeric width are skipped. An absent or unreadable file gives an
    // empty layout.
    for (const QString& line : QString::fromUtf8(bytes).split('\n')) {
        const QStringList parts = line.trimmed().split('\t');
        if (parts.size() != 2 || parts[0].isEmpty()) continue;
        bool number = false;
        const int width = parts[1].toInt(&number);
        if (number && width >= 0) layout.append({parts[0], width});
    }
    return layout;
}

bool WriteColumnLayout(const QString& path, const QList<QPair<QString, int>>& layout) {
    QString text;
    for (const auto& [name, width] : layout)
        text += name + '\t' + QString::number(width) + QStringLiteral("\r\n");
    return WriteFileAtomic(path, text.toUtf8());
}
