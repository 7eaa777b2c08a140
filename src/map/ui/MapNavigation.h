#pragma once
// The navigation commands of a map window, shared by the map view and the wizard's map page:
// the selection, pan and zoom tools and "Стандартний масштаб" with its menu of scales.
#include <QList>

#include <functional>

class QAction;
class QWidget;

struct TMapNavigationActions {
    QAction* Select = nullptr;  // CmdSelect, "Визначити об`єкт"
    QAction* Pan = nullptr;     // CmdRecenter, "Пересування"
    QAction* ZoomIn = nullptr;  // CmdZoomin, "Збільшити масштаб"
    QAction* ZoomOut = nullptr; // cmdZoomout, "Зменьшити масштаб"
    QAction* Scale = nullptr;   // cmdZoomMenu, "Стандартний масштаб", with the menu below
    QList<QAction*> Scales;     // POPUP_ZOOMTO_500 ... POPUP_ZOOMTO_10000
    QList<QAction*> Tools() const { return {Select, Pan, ZoomIn, ZoomOut}; }
};

// The actions, owned by the window: a tool action is checkable and gives setTool its tool
// number; a scale item gives setScale its factor (5 for "1:500", 10, 20, 50, 100 for
// "1:10000"). The button of "Стандартний масштаб" drops its menu.
TMapNavigationActions CreateMapNavigationActions(QWidget* owner, const std::function<void(int tool)>& setTool,
                                                 const std::function<void(int factor)>& setScale);
// Short captions for the toolbar buttons; the full texts stay their hints.
void SetShortNavigationCaptions(const TMapNavigationActions& actions);
