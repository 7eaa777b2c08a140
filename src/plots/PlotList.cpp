/*
 * Backs the plot list: the default and saved column layouts, and a table model that reads dilanky
 * in id order, a batch at a time. The model keeps each fetched row as strings in the query's
 * column order (fields_) and remembers the last id read (lastId_), so each next batch starts after
 * it. atEnd_ stops further fetching once a batch returns fewer rows than asked or a query fails.
 * Reload starts over, while fetchMore and RowOfId append through Insert so that attached views see
 * the new rows; displayed columns find their values by field name, so a layout may list columns in
 * any order.
 */
#include "plots/PlotList.h"

#include "common/Files.h"
#include "common/Messages.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/PlotSchema.h"
#include "data/ReferenceCache.h"
#include "data/SqlHelpers.h"
#include "plots/PlotEditor.h"
#include "plots/PlotFields.h"

#include <QFile>
#include <QSet>

const QString kColumnLayoutFile = QStringLiteral("columns_dilanky.dat");

// Seven fixed visible columns come first; every other schema column follows hidden at width 100,
// captioned from the plot field table when it knows the column, else by the column name. uid never
// appears.
QList<TListColumn> DefaultPlotListColumns() {
    QList<TListColumn> columns = {
        {PlotColumnOf(&TPlotRecord::Title), QStringLiteral("Назва об'єкта"), 193, true},
        {PlotColumnOf(&TPlotRecord::Customer), QStringLiteral("Замовник"), 150, true},
        {PlotColumnOf(&TPlotRecord::Council), QStringLiteral("Рада/ ТГ"), 200, true},
        {PlotColumnOf(&TPlotRecord::Settlement), QStringLiteral("Нас.пункт, вулиця"), 150, true},
        {PlotColumnOf(&TPlotRecord::Category), QStringLiteral("Категорія землі"), 56, true},
        {PlotColumnOf(&TPlotRecord::Purpose), QStringLiteral("Цільове"), 0, true},
        {PlotColumnOf(&TPlotRecord::Amount), QStringLiteral("Оцінка, грн"), 70, true},
    };
    QSet<QString> present;
    for (const TListColumn& c : columns)
        present.insert(c.Field);
    for (const TColumnSpec& c : PlotColumns()) {
        if (present.contains(c.Name) || c.Name == QLatin1String("uid")) continue;
        const TPlotFieldSpec* field = PlotFieldOfColumn(c.Name);
        columns.append({c.Name, field ? field->Caption : c.Name, 100, false});
    }
    return columns;
}

// Each line holds field, title, width and visibility separated by tabs. A line with fewer than
// four parts, a repeated field, or a field that is neither id nor a plot column is skipped; a
// width that is not a number or lies outside 0..4999 becomes 64; any visibility other than "0"
// means shown. With no usable line the defaults are returned; otherwise each default column the
// file did not name is appended hidden, so it can still be chosen.
QList<TListColumn> ReadPlotListLayout(const QString& path) {
    const QList<TListColumn> defaults = DefaultPlotListColumns();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return defaults;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QList<TListColumn> columns;
    QSet<QString> seen;
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() < 4) continue;
        const QString& field = parts[0];
        if (seen.contains(field)) continue;
        if (field != QLatin1String("id") && !PlotColumn(field)) continue;
        bool ok = false;
        const int width = parts[2].toInt(&ok);
        columns.append({field, parts[1], ok && width >= 0 && width < 5000 ? width : 64,
                        parts[3].trimmed() != QLatin1String("0")});
        seen.insert(field);
    }
    if (columns.isEmpty()) return defaults;
    for (const TListColumn& c : defaults)
        if (!seen.contains(c.Field)) columns.append({c.Field, c.Title, c.Width, false});
    return columns;
}

bool WritePlotListLayout(const QString& path, const QList<TListColumn>& columns) {
    QString text;
    for (const TListColumn& c : columns) {
        QString title = c.Title;
        // A tab or newline in a title would break the line format ReadPlotListLayout splits on, so
        // each becomes a space.
        title.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += c.Field + QLatin1Char('\t') + title + QLatin1Char('\t') + QString::number(c.Width) +
                QLatin1Char('\t') + (c.Visible ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('\n');
    }
    return WriteFileAtomic(path, text.toUtf8());
}

TPlotListModel::TPlotListModel(TDataConnection& connection, QObject* parent)
    : QAbstractTableModel(parent), connection_(connection), query_(std::make_unique<TDataQuery>(connection)),
      columns_(DefaultPlotListColumns()) {}

TPlotListModel::~TPlotListModel() = default;

void TPlotListModel::SetColumns(const QList<TListColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

// Clearing fields_ makes the first batch read the column names again; that batch is fetched inside
// the reset, so views see the rows as soon as it ends.
TStatus TPlotListModel::Reload() {
    beginResetModel();
    rows_.clear();
    fields_.clear();
    lastId_ = 0;
    atEnd_ = false;
    TStatus ok = FetchBatch(kBatch, 0, &rows_);
    endResetModel();
    return ok;
}

// Two modes: with untilId <= 0, at most limit rows after lastId_; with untilId > 0, every row
// after lastId_ up to that id with no row limit, which never ends the list. For example lastId_
// 120 and untilId 300 give "id>120 AND id<=300".
TStatus TPlotListModel::FetchBatch(int limit, qint64 untilId, QVector<QStringList>* out) {
    if (atEnd_) return {};
    const TSqlDialect dialect = connection_.Dialect();
    // The embedded and server dialects take TOP n after SELECT; the others take LIMIT n at the
    // end.
    const bool top = dialect == TSqlDialect::Embedded || dialect == TSqlDialect::Server;
    QString sql = QStringLiteral("SELECT ");
    if (top && untilId <= 0) sql += QStringLiteral("TOP ") + QString::number(limit) + QLatin1Char(' ');
    sql += QStringLiteral("* FROM dilanky WHERE (uid='') AND id>") + QString::number(lastId_);
    if (untilId > 0) sql += QStringLiteral(" AND id<=") + QString::number(untilId);
    sql += QStringLiteral(" ORDER BY id");
    if (!top && untilId <= 0) sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    TDataQuery& q = *query_;
    // A failed query also sets atEnd_, so canFetchMore stops asking until the next Reload.
    if (TStatus s = RunSql(q, sql, true, false); !s) {
        atEnd_ = true;
        return s;
    }
    if (fields_.isEmpty())
        for (int i = 0; i < q.FieldCount(); ++i)
            fields_ << q.FieldName(i);
    const int idIndex = FieldIndex(QStringLiteral("id"));
    int read = 0;
    QVector<QStringList>& batch = *out;
    for (bool row = !q.Eof(); row; row = q.Next()) {
        QStringList values;
        values.reserve(fields_.size());
        for (int i = 0; i < fields_.size(); ++i)
            values << q.FieldText(i);
        // Because of ORDER BY id, lastId_ ends at the largest id of the batch, where the next
        // batch begins.
        lastId_ = values.value(idIndex).toLongLong();
        batch << values;
        ++read;
    }
    q.Close();
    // A short batch means no more rows: asking 100 and reading 37 ends the list.
    if (untilId <= 0 && read < limit) atEnd_ = true;
    return {};
}

// Field names are matched regardless of case; -1 when the query had no such column.
int TPlotListModel::FieldIndex(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Searches the loaded rows first. If the id is not there but lies beyond lastId_ and the list is
// not complete, loads every row up to it in one query and appends them, so the row can be
// selected. Returns -1 for an id <= 0, for an id at or below lastId_ that is not loaded, or when
// the query fails.
int TPlotListModel::RowOfId(qint64 id) {
    if (id <= 0) return -1;
    for (int r = 0; r < rows_.size(); ++r)
        if (IdAt(r) == id) return r;
    if (atEnd_ || id <= lastId_) return -1;
    const int first = rows_.size();
    QVector<QStringList> fresh;
    if (!FetchBatch(0, id, &fresh)) return -1;
    Insert(fresh);
    for (int r = first; r < rows_.size(); ++r)
        if (IdAt(r) == id) return r;
    return -1;
}

qint64 TPlotListModel::IdAt(int row) const {
    return FieldAt(row, QStringLiteral("id")).toLongLong();
}

QString TPlotListModel::FieldAt(int row, const QString& field) const {
    if (row < 0 || row >= rows_.size()) return {};
    // An unknown field gives index -1, for which QStringList::value returns an empty string.
    return rows_[row].value(FieldIndex(field));
}

QString TPlotListModel::CellText(int row, int column) const {
    if (column < 0 || column >= columns_.size()) return {};
    const QString& field = columns_[column].Field;
    const QString value = FieldAt(row, field);
    const bool category = field == PlotColumnOf(&TPlotRecord::Category);
    const bool purpose = field == PlotColumnOf(&TPlotRecord::Purpose);
    // Category and purpose codes get their reference titles appended when a cache is set; a result
    // of only "," counts as no titles, and the bare code is shown.
    if ((category || purpose) && cache_) {
        const QString titles = cache_->ReferenceTitlesOf(category ? QStringLiteral("категорія_земель")
                                                                  : QStringLiteral("цільове_використання"),
                                                         value, QStringLiteral(","));
        if (!titles.isEmpty() && titles != QLatin1String(",")) return value + QLatin1Char(' ') + titles;
        return value;
    }
    return ListCellText(value);
}

int TPlotListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TPlotListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TPlotListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return CellText(index.row(), index.column());
    return {};
}

QVariant TPlotListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? columns_[section].Title : QString();
    // Row headers are numbers from 1.
    return section + 1;
}

bool TPlotListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_;
}

void TPlotListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || atEnd_) return;
    QVector<QStringList> fresh;
    if (FetchBatch(kBatch, 0, &fresh)) Insert(fresh);
}

void TPlotListModel::Insert(const QVector<QStringList>& fresh) {
    if (fresh.isEmpty()) return;
    const int first = int(rows_.size());
    // The last index is inclusive, so n fresh rows span first to first + n - 1.
    beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
    rows_ += fresh;
    endInsertRows();
}
