#pragma once
// "Вибір шару": the objects lying under the cursor, one line per object with its layer's name. Moving the
// pointer over a line makes that object the only selected one; a click on a line closes with OK, Escape
// with Cancel; the selection the pointer left stays either way.
#include "mapexchange/BlockCommands.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;

class TFormSelectLayer : public QDialog {
    Q_OBJECT
public:
    TFormSelectLayer(TMap& map, std::vector<TFoundObject> found, QWidget* parent = nullptr);

    QListWidget* List() const { return ListLayers; }
    const std::vector<TFoundObject>& Found() const { return found_; }
    // The pointer over a line (-1: off the lines).
    void HoverRow(int row);
    // A left click on a line.
    void ClickRow(int row);
    // Horizontally centred on the pointer, 25 pixels above it.
    void PlaceAt(const QPoint& pointer);

private:
    TMap& map_;
    std::vector<TFoundObject> found_;
    QListWidget* ListLayers = nullptr;
};
