/*
 * Holds a coefficient table as rows of strings in a Qt table model. Check-box tables get an extra
 * leading column that always stays empty, because the check state lives outside the model.
 * Searches go through SearchCell and RowsContaining, which keep a lower-cased, trimmed copy of
 * every row and a memo of matching rows keyed by column and text. AppendRow, SetCell and Clear
 * each drop both caches, so the next search rebuilds them.
 */
#include "valuation/CoefficientTable.h"

#include "common/Memo.h"

TCoefficientTable::TCoefficientTable(TTableId id, TTableKind kind, const QStringList& captions,
                                     QObject* parent)
    : QAbstractTableModel(parent), id_(id), kind_(kind) {
    // The empty caption shifts every data column of a check-box table by one, and columns_
    // includes that column.
    if (kind_ == TTableKind::CheckBox) captions_ << QString();
    captions_ << captions;
    columns_ = static_cast<int>(captions_.size());
}

QString TCoefficientTable::Cell(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_) return {};
    return rows_[row][column];
}

QStringList TCoefficientTable::RowCells(int row) const {
    if (row < 0 || row >= rows_.size()) return {};
    return rows_[row];
}

QString TCoefficientTable::SearchCell(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_) return {};
    // Every mutation clears searchRows_, so differing sizes mean the copy is stale. The match memo
    // is dropped along with it because it was built from the old copy.
    if (searchRows_.size() != rows_.size()) {
        searchRows_.clear();
        matches_.clear();
        for (const QStringList& r : rows_) {
            QStringList lowered;
            for (const QString& cell : r)
                lowered << cell.toLower().trimmed();
            searchRows_ << lowered;
        }
    }
    return searchRows_[row][column];
}

QList<int> TCoefficientTable::RowsContaining(int column, const QString& text) const {
    // Each plot of a batch may bring texts of its own: the memo stays small.
    return Memoised(matches_, QPair<int, QString>(column, text), [&] {
        QList<int> rows;
        for (int r = 0; r < RowCount(); ++r)
            if (SearchCell(r, column).contains(text)) rows << r;
        return rows;
    });
}

QString TCoefficientTable::Caption(int column) const {
    if (column < 0 || column >= columns_) return {};
    return captions_[column];
}

void TCoefficientTable::Clear() {
    beginResetModel();
    rows_.clear();
    searchRows_.clear();
    matches_.clear();
    endResetModel();
}

// Fields fill the columns from FirstDataColumn() onward. Columns before that, and columns beyond
// the last field, stay empty, and surplus fields are dropped.
void TCoefficientTable::AppendFields(const QStringList& fields) {
    QStringList cells;
    const int first = FirstDataColumn();
    for (int c = 0; c < columns_; ++c) {
        const int field = c - first; // 0-based index into fields
        cells << (field >= 0 && field < fields.size() ? fields[field] : QString());
    }
    AppendRow(cells);
}

void TCoefficientTable::AppendRow(const QStringList& cells) {
    // The row is cut or padded to exactly columns_ cells, and column 0 of a check-box table is
    // cleared whatever the caller passed.
    QStringList row = cells.mid(0, columns_);
    while (row.size() < columns_)
        row << QString();
    if (IsCheckBoxTable()) row[0].clear();
    const int at = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), at, at);
    rows_ << row;
    searchRows_.clear();
    matches_.clear();
    endInsertRows();
}

void TCoefficientTable::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_) return;
    // Column 0 of a check-box table cannot be written, so it stays empty.
    if (IsCheckBoxTable() && column == 0) return;
    rows_[row][column] = text;
    searchRows_.clear();
    matches_.clear();
    emit dataChanged(index(row, column), index(row, column));
}

int TCoefficientTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TCoefficientTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant TCoefficientTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_) return {};
    // The check-box column shows no text.
    if (IsCheckBoxTable() && index.column() == 0) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return rows_[index.row()][index.column()];
    return {};
}

bool TCoefficientTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_) return false;
    if (IsCheckBoxTable() && index.column() == 0) return false;
    // Only EditRole is accepted, and only while editable_ is set. Accepted edits go through
    // SetCell, which drops the search caches.
    if (role != Qt::EditRole || !editable_) return false;
    SetCell(index.row(), index.column(), value.toString());
    return true;
}

QVariant TCoefficientTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return Caption(section);
    // Vertical headers number the rows from 1, matching the 1-based row boxes.
    return section + 1;
}

Qt::ItemFlags TCoefficientTable::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_ && !(IsCheckBoxTable() && index.column() == 0)) f |= Qt::ItemIsEditable;
    return f;
}
