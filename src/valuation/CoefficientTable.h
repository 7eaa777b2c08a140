#pragma once
// One table of the valuation methodology: cells and column captions, nothing else. Which row or cell is
// chosen is the valuation's result (TValuationSession::ChosenCell); which rows a page shows is its filter
// (valuation/CoefficientFilter.h).
//
// Check-box tables keep column 0 for the window's check box (no caption, no text); their fields start at
// column 1. Cell tables (Кмц1, Клк, the agro-group tables) have no check box; the chosen value is a
// cell. Row numbers shown to the user and stored in valuation records are 1-based; the model is 0-based.
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

enum class TTableKind { CheckBox, Cell };

// Which table of the valuation a model holds: the methodology tables of NGO.dat (TNgoTables) and the
// session's own (the previous district, the agro group and its previous values).
enum class TTableId {
    Nrd,
    Nrd2,
    Km1,
    Km2,
    Km3,
    Kcp,
    Psr,
    Kmc1,
    KmcI,
    KmcH,
    KmcN,
    Kls,
    Klk,
    PsrPrev,
    Agro,
    AgroPrev
};

class TCoefficientTable : public QAbstractTableModel {
    Q_OBJECT
public:
    // captions: one per column from column 1 (check-box tables) or from column 0 (cell tables); the number
    // of captions fixes the number of data columns. A caption's line breaks are "\n".
    TCoefficientTable(TTableId id, TTableKind kind, const QStringList& captions, QObject* parent = nullptr);

    TTableId Id() const { return id_; }
    TTableKind Kind() const { return kind_; }
    bool IsCheckBoxTable() const { return kind_ == TTableKind::CheckBox; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    int ColumnCount() const { return columns_; }
    // The first column that holds data: 1 for check-box tables, 0 for cell tables.
    int FirstDataColumn() const { return IsCheckBoxTable() ? 1 : 0; }
    QString Cell(int row, int column) const; // empty outside the table
    QStringList RowCells(int row) const;     // every column (column 0 of a check-box table is empty)
    QString Caption(int column) const;       // empty for the check-box column
    // The cell lower-cased and trimmed, as the searches compare it (kept until the content changes).
    QString SearchCell(int row, int column) const;
    // The rows whose search cell in the column contains the text, in order (memoised until a cell changes).
    QList<int> RowsContaining(int column, const QString& text) const;

    // Editing the content.
    void Clear();
    // Field n (from 1) goes to column n (check-box table) or n - 1 (cell table); missing fields stay empty,
    // fields beyond the last column are dropped.
    void AppendFields(const QStringList& fields);
    void AppendRow(const QStringList& cells); // cells by column, column 0 included
    void SetCell(int row, int column, const QString& text);
    void SetEditable(bool editable) { editable_ = editable; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TTableId id_;
    TTableKind kind_;
    int columns_ = 0;
    QStringList captions_; // by column
    QList<QStringList> rows_;
    bool editable_ = false;
    mutable QList<QStringList> searchRows_; // lower-cased, trimmed cells; empty when out of date
    // The rows found for a column and text, kept while the cells stay as they are (a batch searches the
    // same texts plot after plot).
    mutable QHash<QPair<int, QString>, QList<int>> matches_;
};
