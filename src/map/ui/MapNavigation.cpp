/*
 * Builds the map window's navigation actions and dresses their tool buttons.
 * CreateMapNavigationActions makes four checkable tool actions that report a tool number through
 * setTool, and a "Стандартний масштаб" action whose menu holds one item per scale, each reporting
 * its factor through setScale. SetNavigationButtonLook is then applied to the result, giving each
 * of the five actions a picture and a caption split by TwoLineCaption. Every action is parented to
 * owner, so it lives as long as the window.
 */
#include "map/ui/MapNavigation.h"

#include "map/MapTools.h"
#include "map/ui/MapIcons.h"

#include <QAction>
#include <QMenu>

namespace {

// The one text serves as caption, tool tip and status tip; the object name lets other code find
// the action by name.
QAction* MakeAction(QWidget* owner, const QString& name, const QString& text, bool checkable) {
    auto* a = new QAction(text, owner);
    a->setObjectName(name);
    a->setToolTip(text);
    a->setStatusTip(text);
    a->setCheckable(checkable);
    return a;
}

} // namespace

TMapNavigationActions CreateMapNavigationActions(QWidget* owner, const std::function<void(int tool)>& setTool,
                                                 const std::function<void(int factor)>& setScale) {
    TMapNavigationActions n;
    // The helper captures by reference only for its own calls inside this function; the connected
    // slot copies setTool and number, so it stays valid after the function returns.
    auto tool = [&](const QString& name, const QString& text, int number) {
        QAction* a = MakeAction(owner, name, text, true);
        QObject::connect(a, &QAction::triggered, owner, [setTool, number] { setTool(number); });
        return a;
    };
    n.Select = tool(QStringLiteral("CmdSelect"), QStringLiteral("Визначити об`єкт"), ToolSelect);
    n.Pan = tool(QStringLiteral("CmdRecenter"), QStringLiteral("Пересування"), ToolPan);
    n.ZoomIn = tool(QStringLiteral("CmdZoomin"), QStringLiteral("Збільшити масштаб"), ToolZoomIn);
    n.ZoomOut = tool(QStringLiteral("cmdZoomout"), QStringLiteral("Зменьшити масштаб"), ToolZoomOut);
    auto* menu = new QMenu(owner);
    // Each pair is a scale denominator and the factor handed to setScale, which is the denominator
    // divided by 100, e.g. 5000 gives 50.
    const std::pair<int, int> scales[] = {{500, 5}, {1000, 10}, {2000, 20}, {5000, 50}, {10000, 100}};
    for (auto [scale, factor] : scales) {
        QAction* a = MakeAction(owner, QStringLiteral("POPUP_ZOOMTO_%1").arg(scale),
                                QStringLiteral("1:%1").arg(scale), false);
        menu->addAction(a);
        QObject::connect(a, &QAction::triggered, owner, [setScale, f = factor] { setScale(f); });
        n.Scales << a;
    }
    n.Scale = MakeAction(owner, QStringLiteral("cmdZoomMenu"), QStringLiteral("Стандартний масштаб"), false);
    n.Scale->setMenu(menu);
    return n;
}

// Only the first space changes: "Збільшити масштаб" becomes "Збільшити\nмасштаб". A text with no
// space, or whose first space is at index 0, comes back unchanged.
QString TwoLineCaption(const QString& text) {
    QString caption = text;
    const int space = caption.indexOf(QLatin1Char(' '));
    if (space > 0) caption[space] = QLatin1Char('\n');
    return caption;
}

// Every one of the five actions in n must be non-null, as CreateMapNavigationActions makes them.
void SetNavigationButtonLook(const TMapNavigationActions& n) {
    const std::pair<QAction*, TMapIcon> looks[] = {{n.Select, TMapIcon::Select},
                                                   {n.Pan, TMapIcon::Pan},
                                                   {n.ZoomIn, TMapIcon::ZoomIn},
                                                   {n.ZoomOut, TMapIcon::ZoomOut},
                                                   {n.Scale, TMapIcon::Scale}};
    for (auto [a, icon] : looks) {
        a->setIcon(MapIcon(icon));
        a->setIconText(TwoLineCaption(a->text()));
        // The hint is set back to the plain text, so it does not show the line break that the icon
        // text now has.
        a->setToolTip(a->text());
    }
}
