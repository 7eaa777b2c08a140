#pragma once
// Every window of the program opens inside the available area of its screen (without the task bar), wide
// enough for its whole toolbar where the screen allows: a toolbar too narrow for its buttons hides the last
// ones behind "››".
#include <QRect>

class QWidget;

// The width a main window needs to show each of its toolbars in full (0 for other windows).
int ToolbarWidthNeeded(const QWidget& window);

// Widens the window for its toolbars, shrinks it to the area and moves it inside. Maximised and full-screen
// windows, popups and tool tips are left alone.
void FitWindowToScreen(QWidget& window);

// The geometry of a window whose frame adds `frame` (left, top, right, bottom margins) placed inside `area`.
QRect FitRectIntoArea(QRect geometry, const QMargins& frame, const QRect& area);
