#pragma once
// "Структура об'єктів на карті": the objects of the thematic layers as check-box rows grouped by layer, for
// choosing blocks to delete (mode "del") or the target of a boundary copy (mode "copy").
#include "mapexchange/BlockCommands.h"

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

class TFormSelectObj : public QDialog {
    Q_OBJECT
public:
    // mode "del" or "copy"; in "copy" the source object's row is disabled.
    TFormSelectObj(TMap& map, const QString& mode, const TObjectRef& source = {}, QWidget* parent = nullptr);

    QString Mode() const { return mode_; }
    const QList<TObjectTreeRow>& Rows() const { return rows_; }
    void SetRowChecked(int index, bool on);
    // The checked rows, as they were when "Обрати" accepted.
    QList<TObjectTreeRow> CheckedRows() const;
    // "Обрати": checks the choice and closes with OK, or warns and stays.
    bool Choose();

    QTreeWidget* Inspector() const { return InspectorObj; }

private:
    void ReadChecks();

    QString mode_;
    QList<TObjectTreeRow> rows_;
    QList<QTreeWidgetItem*> items_;
    QTreeWidget* InspectorObj = nullptr;
    QPushButton* BSelect = nullptr;
};
