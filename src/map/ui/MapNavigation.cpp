#include "map/ui/MapNavigation.h"

#include "map/MapControl.h"

#include <QAction>
#include <QMenu>

namespace {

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

void SetShortNavigationCaptions(const TMapNavigationActions& n) {
    const std::pair<QAction*, const char*> captions[] = {
        {n.Select, "Вибір"}, {n.Pan, "Рука"}, {n.ZoomIn, "+"}, {n.ZoomOut, "−"}, {n.Scale, "1:M"}};
    for (auto [a, text] : captions) {
        const QString hint = a->text();
        a->setIconText(QString::fromUtf8(text));
        a->setToolTip(hint);
    }
}
