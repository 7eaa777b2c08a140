// Map colours as Qt colours, for the renderer and the windows. Apart from the style file: QColor's
// accessors are in Qt Gui, which the tools without a window are linked without.
#include "map/MapStyle.h"

#include <QColor>

QColor MapColorToQColor(int color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int QColorToMapColor(const QColor& color) {
    return MapRgb(color.red(), color.green(), color.blue());
}
