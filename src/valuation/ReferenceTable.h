#pragma once
// One reference table held in memory for its editor: the columns with their kinds and sizes from the
// database's own catalogue, the rows in key order, search and filter, and the statements that add, change
// and delete rows. Every value goes into a statement as a bound value.
#include "common/Result.h"
#include "data/SqlDialect.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class TDataConnection;
class TDataQuery;

enum class TRefColumnKind { Text, Integer, Float, Memo, Other };

struct TRefColumn {
    QString Name;
    TRefColumnKind Kind = TRefColumnKind::Text;
    int Size = 0; // characters; 0: no limit or unknown
};

// The columns of a table in their order, from the connection's catalogue. On SQLite the kind and size
// come from the declared type ("character varying (150)", "text", "INTEGER", ...), since the driver reports
// no length. A failure when the table has no columns or cannot be read.
TResult<QList<TRefColumn>> ReadTableColumns(TDataConnection& connection, const QString& table);
// The kind and size a declared column type stands for.
TRefColumn ColumnFromDeclaredType(const QString& name, const QString& declared);

// A statement with its bound values.
struct TRefStatement {
    QString Sql;
    QVariantList Values;
};
// "INSERT INTO table (key, c1, ...) VALUES (?, ?, ...)": the key, then one value per column after the key.
// An empty value of a number column is stored as NULL.
TRefStatement BuildInsertStatement(TSqlDialect dialect, const QString& table,
                                   const QList<TRefColumn>& columns, qint64 key, const QStringList& values);
// "UPDATE table SET c=?, ... WHERE key=?" for the given columns only.
TRefStatement BuildUpdateStatement(TSqlDialect dialect, const QString& table,
                                   const QList<TRefColumn>& columns,
                                   const QList<QPair<QString, QString>>& assignments, qint64 key);
TRefStatement BuildDeleteStatement(TSqlDialect dialect, const QString& table, const QString& keyColumn,
                                   qint64 key);

// Inserts a row under the first free key from firstKey on: when the insert fails because another program
// copy took the key meanwhile, the next key is tried. Any other failure stops and is returned. *usedKey
// receives the key of the new row.
TStatus InsertWithFreeKey(TDataQuery& query, const QString& table, const QList<TRefColumn>& columns,
                          qint64 firstKey, const QStringList& values, qint64* usedKey);

// The rows of a table in key order, with the rows the filter lets through.
class TReferenceTable : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TReferenceTable(QObject* parent = nullptr);

    // "SELECT * FROM table ORDER BY key". On failure the previous rows stay.
    TStatus Load(TDataConnection& connection, const QString& table, const QString& keyColumn);

    const QString& Table() const { return table_; }
    const QString& KeyColumn() const { return keyColumn_; }
    const QList<TRefColumn>& Columns() const { return columns_; }
    int ColumnIndex(const QString& name) const; // without regard to case; -1 when absent

    // Rows as the filter shows them (0-based); the key and the cells of a shown row.
    int RowCountShown() const { return int(shown_.size()); }
    qint64 KeyAt(int row) const;
    QString CellText(int row, int column) const;
    QString CellText(int row, const QString& column) const;
    QStringList RowTexts(int row) const;
    // The shown row with this key, or -1.
    int RowOfKey(qint64 key) const;
    // The shown row whose key equals the text, else the first whose column equals it; -1 when none.
    int RowOfValue(const QString& value, const QString& column) const;

    // The first shown row from `from` on in which any cell, lower-cased, contains the text lower-cased;
    // -1 when none. An empty text matches nothing.
    int Search(const QString& text, int from) const;

    // Shows only the rows in which any cell contains the text (lower-cased, as the search); an empty text
    // shows all. Returns false and keeps the previous rows shown when no row matches.
    bool ApplyFilter(const QString& text);
    const QString& FilterText() const { return filter_; }

    // Grid cells: memo cells on one line, "\n" (backslash, n) and line breaks shown as spaces.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString table_;
    QString keyColumn_;
    int keyIndex_ = 0;
    QList<TRefColumn> columns_;
    // One text per loaded row: its cells joined by "\x1f" (few allocations for large tables).
    QStringView CellView(int loadedRow, int column) const;
    QStringList texts_;
    int width_ = 0;
    QList<qint64> keys_; // per loaded row
    // Each row's text lower-cased, built at the first search or filter after a load.
    const QStringList& Lowered() const;
    mutable QStringList lower_;
    mutable bool lowered_ = false;
    QList<int> shown_;            // loaded rows the filter lets through
    QHash<qint64, int> rowOfKey_; // key -> loaded row
    QString filter_;
};

// Grid column widths: the first column 30, memo columns 400, others their size in characters times the
// character width plus a margin, at most 300.
int DefaultColumnWidth(const TRefColumn& column, int position, int charWidth);

// The column layout file ("columns_" + table + ".dat"): one "name<TAB>width" line per column in shown
// order. Reading a missing or unreadable file gives an empty list.
QString ColumnLayoutFileName(const QString& table);
QList<QPair<QString, int>> ReadColumnLayout(const QString& path);
bool WriteColumnLayout(const QString& path, const QList<QPair<QString, int>>& layout);
