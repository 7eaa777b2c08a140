#pragma once
// The list of plots of the plot database window: a table model that reads the completed rows of dilanky in
// id order a batch at a time, as the view scrolls to them (a large shared database is never read whole),
// and the column layout kept in "columns_dilanky.dat".
#include "common/Result.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class TDataConnection;
class TDataQuery;
class TReferenceCache;

struct TListColumn {
    QString Field;
    QString Title;
    int Width = 64; // pixels; 0: the view's default
    bool Visible = true;
};

extern const QString kColumnLayoutFile; // "columns_dilanky.dat"

// The default columns, then every other plot column (hidden), titled by its editor row.
QList<TListColumn> DefaultPlotListColumns();
// The layout file (UTF-8, one column a line: field, title, width, 1/0 visible, separated by tabs). Unknown
// fields are skipped and plot columns the file lacks are added hidden; a missing or unreadable file gives
// the defaults.
QList<TListColumn> ReadPlotListLayout(const QString& path);
bool WritePlotListLayout(const QString& path, const QList<TListColumn>& columns);

class TPlotListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read per batch.
    static constexpr int kBatch = 100;

    explicit TPlotListModel(TDataConnection& connection, QObject* parent = nullptr);
    ~TPlotListModel() override;

    void SetColumns(const QList<TListColumn>& columns);
    const QList<TListColumn>& Columns() const { return columns_; }
    // Titles of category and purpose codes (may be null).
    void SetReferenceCache(const TReferenceCache* cache) { cache_ = cache; }

    // Starts the listing again from the first row; the failure of the first batch.
    TStatus Reload();
    // The row of that id, reading on until it is reached; -1 when there is none.
    int RowOfId(qint64 id);
    qint64 IdAt(int row) const;
    QString FieldAt(int row, const QString& field) const;
    // The text a cell shows.
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

private:
    // Reads up to `limit` rows after the last one read (all up to `untilId` when it is > 0).
    TStatus FetchBatch(int limit, qint64 untilId, QVector<QStringList>* out);
    void Insert(const QVector<QStringList>& fresh);
    int FieldIndex(const QString& field) const;

    TDataConnection& connection_;
    std::unique_ptr<TDataQuery> query_;
    const TReferenceCache* cache_ = nullptr;
    QList<TListColumn> columns_;
    QStringList fields_; // field names of the result, in order
    QVector<QStringList> rows_;
    qint64 lastId_ = 0;
    bool atEnd_ = true;
};
