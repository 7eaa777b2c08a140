#pragma once
// "Довідник :: " + table: the editor and picker of one reference table. The grid is read-only; rows are
// added and changed through the data-entry dialog (ліцензіати through the organisation form) and every
// value is bound into its statement. After a change the table is read again positioned on the row and
// NotifyTableChanged tells other windows.
#include "valuation/ReferenceTable.h"

#include <QDialog>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class TDataConnection;
class TDataQuery;
class TFormDialog;
class TFormEditLicensizat;

class TFormIncomeRefEdit : public QDialog {
    Q_OBJECT
public:
    // connection and query: the reference database (by default the data module's).
    explicit TFormIncomeRefEdit(QWidget* parent = nullptr, TDataConnection* connection = nullptr,
                                TDataQuery* query = nullptr);
    ~TFormIncomeRefEdit() override;

    // Loads the table positioned on the row whose key (or else result column) equals the current value.
    // A failure is shown (caption "Завантаження") and returns false.
    bool OpenTable(const QString& table, const QString& keyColumn, const QString& resultColumn,
                   const QString& currentValue);
    // The result column of the current row ("" without one).
    QString ResultValue() const;

    // Open, show modally, and on "Обрати" the result column of the chosen row.
    static std::optional<QString> Run(QWidget* parent, const QString& table, const QString& keyColumn,
                                      const QString& resultColumn, const QString& currentValue);

    // The commands of the buttons, keys and pop-up menu.
    void AddRecord();
    void AddCopy();
    void EditRecord();
    void DeleteRecord();
    void Choose();
    void SearchTyped(const QString& text);
    void SearchButton();
    void FilterButton();
    void CopyText();

    int CurrentRow() const;
    void SetCurrentRow(int row);
    TReferenceTable& Table() { return table_; }
    QTableView* Grid() const { return grid_; }
    QLineEdit* SearchBox() const { return search_; }

    // The dialogs used for rows (by default the shared data-entry dialog and a fresh organisation form).
    TFormDialog* EntryDialog();
    // Called with the organisation form before it is shown (tests drive it from here).
    std::function<void(TFormEditLicensizat&)> BeforeLicenseeForm;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Reload(qint64 key, int fallbackRow = -1);
    bool IsLicenseeTable() const;
    QList<TRefColumn> KeyFirstColumns() const;
    QStringList ValuesAfterKey(int row) const;
    int FieldWidth(int size) const;
    void ApplyColumnLayout();
    void SaveColumnLayout();

    TDataConnection* connection_;
    TDataQuery* query_;
    TReferenceTable table_;
    QString resultColumn_;
    QTableView* grid_ = nullptr;
    QLineEdit* search_ = nullptr;
    QMenu* menu_ = nullptr;
    TFormDialog* ownDialog_ = nullptr;
    bool lastSearchFound_ = false;
    bool layoutLoaded_ = false;
};
