#pragma once
// One choice from a list, asked with the data-entry dialog: a title, one drop-down field with its caption
// and width, and the item shown first. The block editor's "Змінити тип" and "Додати новий блок" ask this way.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// False when the user cancelled; otherwise *chosen is the chosen item.
bool PickFromList(QWidget* parent, const QString& title, const QString& caption, int width,
                  const QStringList& items, int selected, QString* chosen);

// Tests answer the question without a dialog: the picker gets the title, the items and the preselected
// index and returns the chosen item (empty: cancelled). An empty picker restores the dialog.
using TListPicker = std::function<QString(const QString& title, const QStringList& items, int selected)>;
void SetListPicker(TListPicker picker);
