/*
 * Draws the map tools' icons in code. Each picture is painted on a 32-unit square that the painter
 * scales to the requested pixel size. MapIcon puts pixmaps of 16, 22, 24, 32 and 48 pixels into
 * one QIcon, from which Qt chooses by size. Magnifier, Sheet and Sign are shared parts: the two
 * zoom icons use the lens, and the table and layer icons lay a badge or disk over the sheet.
 */
#include "map/ui/MapIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kInk(0x33, 0x3d, 0x4a);
const QColor kBlue(0x2f, 0x6d, 0xb5);
const QColor kGreen(0x2e, 0x8b, 0x57);
const QColor kRed(0xc0, 0x39, 0x2b);

// A lens of radius 9 centred at (13, 13); its round-capped handle runs from (20, 20) to (28, 28).
void Magnifier(QPainter& p) {
    p.setPen(QPen(kInk, 2.4));
    p.setBrush(QColor(0xe6, 0xf0, 0xfa));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(kInk, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
}

// An 18 x 24 page with four grey text lines at y 9, 13.5, 18 and 22.5.
void Sheet(QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 3, 18, 24));
    p.setPen(QPen(QColor(0x8a, 0x96, 0xa6), 1.4));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(8, 9 + 4.5 * i), QPointF(18, 9 + 4.5 * i));
}

// A badge of radius 7 with a darkened outline; a white plus when plus is true, otherwise a white
// cross.
void Sign(QPainter& p, const QPointF& c, const QColor& colour, bool plus) {
    p.setPen(QPen(colour.darker(140), 1.2));
    p.setBrush(colour);
    p.drawEllipse(c, 7, 7);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    if (plus) {
        p.drawLine(c + QPointF(-4, 0), c + QPointF(4, 0));
        p.drawLine(c + QPointF(0, -4), c + QPointF(0, 4));
    } else {
        p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
    }
}

QPixmap Draw(TMapIcon which, int size) {
    QPixmap pm(size, size);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 32-unit design onto the pixmap: a size of 16 scales by 0.5.
    p.scale(size / 32.0, size / 32.0);
    switch (which) {
    case TMapIcon::Select: {
        QPolygonF arrow({QPointF(8, 3), QPointF(8, 26), QPointF(13.5, 20.5), QPointF(18, 29), QPointF(22, 27),
                         QPointF(17.5, 19), QPointF(25, 19)});
        p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPolygon(arrow);
        break;
    }
    case TMapIcon::Pan: {
        p.setPen(QPen(kBlue, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 5), QPointF(16, 27));
        p.drawLine(QPointF(5, 16), QPointF(27, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF({QPointF(16, 1), QPointF(21, 7), QPointF(11, 7)}));
        p.drawPolygon(QPolygonF({QPointF(16, 31), QPointF(21, 25), QPointF(11, 25)}));
        p.drawPolygon(QPolygonF({QPointF(1, 16), QPointF(7, 11), QPointF(7, 21)}));
        p.drawPolygon(QPolygonF({QPointF(31, 16), QPointF(25, 11), QPointF(25, 21)}));
        break;
    }
    case TMapIcon::ZoomIn:
    // Both zoom icons share the lens and the horizontal bar; only ZoomIn adds the vertical one.
    case TMapIcon::ZoomOut: {
        Magnifier(p);
        p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 13), QPointF(17, 13));
        if (which == TMapIcon::ZoomIn) p.drawLine(QPointF(13, 9), QPointF(13, 17));
        break;
    }
    case TMapIcon::Scale: {
        p.setPen(QPen(kInk, 1.5));
        // Four segments, 6.5 units each, alternate filled and white, spanning x 3 to 29.
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i % 2 ? Qt::white : kInk);
            p.drawRect(QRectF(3 + 6.5 * i, 18, 6.5, 5));
        }
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        // The pixel size applies in design units, so the text scales with the painter.
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRectF(0, 3, 32, 13), Qt::AlignCenter, QStringLiteral("1:500"));
        break;
    }
    case TMapIcon::AddTable:
        Sheet(p);
        Sign(p, QPointF(23, 23), kGreen, true);
        break;
    case TMapIcon::RemoveLayer:
        Sheet(p);
        Sign(p, QPointF(23, 23), kRed, false);
        break;
    case TMapIcon::AutoLoad: {
        Sheet(p);
        p.setPen(QPen(kBlue.darker(140), 1.2));
        p.setBrush(kBlue);
        // A blue square whose two white rectangles, drawn over the sheet's corner, make a disk.
        p.drawRect(QRectF(16, 16, 14, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(19, 16, 8, 5));
        p.drawRect(QRectF(19, 24, 8, 6));
        break;
    }
    }
    return pm;
}

} // namespace

QIcon MapIcon(TMapIcon which) {
    QIcon icon;
    // Pixmaps for several sizes, so small toolbar icons are drawn directly instead of scaled down.
    for (int s : {16, 22, 24, 32, 48})
        icon.addPixmap(Draw(which, s));
    return icon;
}
