#pragma once
// The navigation commands of a map window, shared by the map view and the wizard's map page:
// the selection, pan and zoom tools and "Стандартний масштаб" with its menu of scales.
#include <QList>
#include <QString>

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
// The look of the tool buttons: each tool's picture (map/ui/MapIcons.h) and its caption broken over two
// lines under it ("Збільшити" / "масштаб"), so that a toolbar of narrow buttons shows the whole texts; the
// texts stay the hints.
void SetNavigationButtonLook(const TMapNavigationActions& actions);
// A caption broken at its first space, for a button with its text under the picture.
QString TwoLineCaption(const QString& text);
