/*
 * Keeps a top-level window inside the available area of its screen. FitWindowToScreen first widens
 * the geometry to the widest visible horizontal toolbar, then passes it with the window's frame
 * margins to FitRectIntoArea, and sets it only when it changed. Windows that are maximised,
 * full-screen or minimised are left as they are, and so is any window type other than a plain
 * window or a dialog.
 */
#include "app/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

int ToolbarWidthNeeded(const QWidget& window) {
    const auto* main = qobject_cast<const QMainWindow*>(&window);
    if (!main) return 0;
    int needed = 0;
    for (QToolBar* bar : main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar->isHidden() || bar->orientation() != Qt::Horizontal) continue;
        const QMargins m = main->contentsMargins();
        // The main window's own left and right contents margins are added to each bar's size hint,
        // and the widest bar decides.
        needed = std::max(needed, bar->sizeHint().width() + m.left() + m.right());
    }
    return needed;
}

// Shrinks first, then shifts inside the area less the frame. For example, with an area 1920 wide
// and 8-pixel side frames, a 2000-wide window at x=100 becomes 1904 wide and is moved to x=8.
QRect FitRectIntoArea(QRect g, const QMargins& frame, const QRect& area) {
    if (!area.isValid()) return g;
    const QRect inner = area.marginsRemoved(frame);
    g.setWidth(std::min(g.width(), inner.width()));
    g.setHeight(std::min(g.height(), inner.height()));
    if (g.right() > inner.right()) g.moveRight(inner.right());
    if (g.bottom() > inner.bottom()) g.moveBottom(inner.bottom());
    if (g.left() < inner.left()) g.moveLeft(inner.left());
    if (g.top() < inner.top()) g.moveTop(inner.top());
    return g;
}

void FitWindowToScreen(QWidget& window) {
    if (!window.isWindow()) return;
    const Qt::WindowType type = window.windowType();
    if (type != Qt::Window && type != Qt::Dialog) return;
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    if (!screen) screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect g = window.geometry();
    const int toolbar = ToolbarWidthNeeded(window);
    if (toolbar > g.width()) {
        const int grow = toolbar - g.width();
        // The growth is split between both sides, with the odd pixel on the right: 5 extra pixels
        // give 2 on the left and 3 on the right.
        g.setLeft(g.left() - grow / 2);
        g.setRight(g.right() + (grow - grow / 2));
    }
    // The frame is known once the window manager has framed the window; before that only the window.
    const QRect frameRect = window.frameGeometry();
    const QMargins frame(
        window.geometry().left() - frameRect.left(), window.geometry().top() - frameRect.top(),
        frameRect.right() - window.geometry().right(), frameRect.bottom() - window.geometry().bottom());
    g = FitRectIntoArea(g, frame, area);
    if (g != window.geometry()) window.setGeometry(g);
}
