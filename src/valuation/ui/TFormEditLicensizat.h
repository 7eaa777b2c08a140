#pragma once
// "Дані ліцензіата": one row of ліцензіати in labelled groups. Each box carries its column name in the
// property "Tag"; callers find boxes only through it. The form itself writes nothing: after "Зберегти"
// (Accepted) the caller reads the boxes back and stores them.
#include "exchange/ExchangeDocument.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

class TFormEditLicensizat : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditLicensizat(QWidget* parent = nullptr);

    // The box bound to the column, or null.
    QLineEdit* BoxForColumn(const QString& column) const;
    // Every box's column, in the order of the form.
    QStringList BoundColumns() const;
    // For each column in order, the box bound to it receives the value (columns without a box are skipped).
    void SetRowValues(const QStringList& columns, const QStringList& values);

    // "Імпорт з ХМЛ": the open dialog, then ImportFromFile. Nothing happens on cancel.
    void LoadFromFile();
    // Fills the boxes from the executor block of the file; on failure shows the message and keeps every
    // box as it was.
    bool ImportFromFile(const QString& path);

    // The open dialog (title "Відкрити файл"); tests replace it. Empty: cancelled.
    std::function<QString(const QString& folder, QWidget* owner)> ChooseFile;

    ExchangeDocument XMLDocument_XML;

private:
    QLineEdit* AddBox(const QString& column);
    QList<QLineEdit*> boxes_;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
    QToolButton* load_ = nullptr;
};
