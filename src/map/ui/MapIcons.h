#pragma once
// The pictures of the map windows' tools (the map view and the wizard's page "Карта"), drawn in code so
// that both windows and every desktop show the same ones.
#include <QIcon>

enum class TMapIcon {
    Select,      // "Визначити об`єкт": an arrow pointer
    Pan,         // "Пересування": arrows to four sides
    ZoomIn,      // "Збільшити масштаб": a magnifier with a plus
    ZoomOut,     // "Зменьшити масштаб": a magnifier with a minus
    Scale,       // "Стандартний масштаб": a scale bar
    AddTable,    // "Додати файл TAB": a sheet with a plus
    RemoveLayer, // "Видалити шар зі списку": a sheet with a cross
    AutoLoad, // "Зберегти список шарів для автозавантаження": a list with a disk
};

QIcon MapIcon(TMapIcon which);
