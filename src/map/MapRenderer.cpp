/*
 * Paints a map with QPainter. Render fills the background, may run PlaceTexts to choose which text
 * objects stay hidden, draws the layers from the last index to the first so that index 0 ends on
 * top, then draws the selection. RenderLayer sends raster layers to RenderRaster and draws normal
 * layers feature by feature through RenderFeatureTo, then adds direction arrows, nodes, centroids
 * and the labels chosen by PlaceLabels. Pens, brushes and polygon buffers live in thread_local
 * statics; a TPixelTarget may write tiny one-pixel region outlines straight into the target image.
 * LabelAt reuses PlaceLabels for hit tests.
 */
#include "map/MapRenderer.h"

#include "map/FeatureStats.h"

#include "map/MapControl.h"
#include "map/MapLayers.h"
#include "map/MapRaster.h"
#include "map/MapView.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

namespace {

// A point is 1/72 inch: 10 pt at 96 dpi is 13.33 px.
double PointsToPixels(double points, double dpi) {
    return points * dpi / 72.0;
}

// Screen polygon of a part; points closer than a third of a pixel to the previous one are
// dropped (they cannot be seen), the last one is always kept.
void ToScreen(const TMapPoints& part, const TViewTransform& view, QPolygonF& out) {
    // Each point is compared with the last kept point, not the previous input point, and both axes
    // must be within the step: at 0, 0.2 and 0.5 px the 0.2 is dropped and the 0.5 kept.
    out.clear();
    out.reserve(static_cast<qsizetype>(part.size()));
    constexpr double kMinStep = 0.33;
    QPointF last;
    for (size_t i = 0; i < part.size(); ++i) {
        const QPointF p = view.ToScreen(part[i]);
        if (!out.isEmpty() && i + 1 < part.size() && std::abs(p.x() - last.x()) < kMinStep &&
            std::abs(p.y() - last.y()) < kMinStep)
            continue;
        out.append(p);
        last = p;
    }
}

// Any other positive number gets Qt's Dense5Pattern; zero or negative values not listed get no
// brush.
Qt::BrushStyle PatternBrush(int pattern) {
    switch (pattern) {
    case FillNone:
        return Qt::NoBrush;
    case FillSolid:
        return Qt::SolidPattern;
    case FillHorizontal:
        return Qt::HorPattern;
    case FillVertical:
        return Qt::VerPattern;
    case FillForwardDiagonal:
        return Qt::FDiagPattern;
    case FillBackwardDiagonal:
        return Qt::BDiagPattern;
    case FillCross:
        return Qt::CrossPattern;
    case FillDiagonalCross:
        return Qt::DiagCrossPattern;
    default:
        return pattern > 0 ? Qt::Dense5Pattern : Qt::NoBrush;
    }
}

QFont TextFont(const TMapStyle& s, double dpi) {
    QFont font(s.TextFontName);
    // The pixel size is never below 1: 9 pt at 96 dpi gives 12 px.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(PointsToPixels(s.TextFontSize, dpi)))));
    font.setBold(s.TextFontBold);
    font.setItalic(s.TextFontItalic);
    font.setUnderline(s.TextFontUnderline);
    return font;
}

// A text centred on the pixel, turned by the angle (degrees counter-clockwise); returns its
// screen rectangle (unturned) for overlap tests.
// The unrotated box of a text centred on the pixel.
QRectF TextBox(const QPointF& at, QString text, const TMapStyle& s, double dpi) {
    // The caps and font are applied as DrawText applies them, so the box matches the drawn text.
    if (s.TextFontAllCaps) text = text.toUpper();
    const QFontMetricsF fm(TextFont(s, dpi));
    return QRectF(-fm.horizontalAdvance(text) / 2.0, -fm.height() / 2.0, fm.horizontalAdvance(text),
                  fm.height())
        .translated(at);
}

// With draw false, or with empty text, only the box is returned and nothing is painted.
QRectF DrawText(QPainter& painter, const QPointF& at, QString text, double angle, const TMapStyle& s,
                double dpi, bool draw = true) {
    if (s.TextFontAllCaps) text = text.toUpper();
    const QFont font = TextFont(s, dpi);
    const QFontMetricsF fm(font);
    const QRectF box(-fm.horizontalAdvance(text) / 2.0, -fm.height() / 2.0, fm.horizontalAdvance(text),
                     fm.height());
    if (!draw || text.isEmpty()) return box.translated(at);
    painter.save();
    painter.translate(at);
    // Screen y points down, so a counter-clockwise angle becomes a negative Qt rotation.
    if (angle != 0) painter.rotate(-angle);
    // The opaque background is widened by one pixel on each side.
    if (s.TextFontOpaque) painter.fillRect(box.adjusted(-1, 0, 1, 0), MapColorToQColor(s.TextFontBackColor));
    // drawText and addText take the baseline, which lies ascent below the box's top.
    const QPointF base(box.left(), box.top() + fm.ascent());
    // Halo and shadow need the glyph outline as a path. The grey shadow is filled first, one pixel
    // down and right, then the white halo is stroked 3 px wide, then the text is filled on top of
    // both.
    if (s.TextFontHalo || s.TextFontShadow) {
        QPainterPath path;
        path.addText(base, font, text);
        if (s.TextFontShadow) painter.fillPath(path.translated(1, 1), QColor(128, 128, 128));
        if (s.TextFontHalo)
            painter.strokePath(
                path, QPen(QColor(255, 255, 255, 230), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, MapColorToQColor(s.TextFontColor));
    } else {
        painter.setFont(font);
        painter.setPen(MapColorToQColor(s.TextFontColor));
        painter.drawText(base, text);
    }
    // Restoring undoes the translation and rotation so that the next text starts from the unturned
    // painter.
    painter.restore();
    return box.translated(at);
}

// There are 2*points vertices, alternating radius r and 0.45r, starting straight up at -π/2; five
// points give ten vertices 36° apart.
QPolygonF Star(const QPointF& c, double r, int points = 5) {
    QPolygonF poly;
    for (int i = 0; i < points * 2; ++i) {
        const double a = -M_PI / 2 + i * M_PI / points;
        const double rr = i % 2 ? r * 0.45 : r;
        poly << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    }
    return poly;
}

void DrawArrow(QPainter& painter, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    if (len < 24) return; // too short to carry an arrow
    const QPointF u = d / len, n(-u.y(), u.x());
    // The head sits on the segment's midpoint, pushed 4 px forward; it is 8 px long and 8 px
    // across at its base.
    const QPointF tip = a + d / 2 + u * 4;
    QPolygonF head;
    head << tip << tip - u * 8 + n * 4 << tip - u * 8 - n * 4;
    painter.drawPolygon(head);
}

} // namespace

// With widthUnit 1 the width is in tenths of a point: 20 at 96 dpi is 2 pt, or 2.67 px. Otherwise
// it is in whole pixels, at least 1.
QPen TMapRenderer::LinePen(int lineStyle, int color, int width, int widthUnit, double dpi) {
    if (lineStyle == LineNone) return Qt::NoPen;
    double w = std::max(1, width);
    if (widthUnit == 1) w = std::max(1.0, PointsToPixels(width / 10.0, dpi));
    QPen pen(MapColorToQColor(color), w);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    // Any style not listed, solid included, draws a solid line.
    switch (lineStyle) {
    case LineDash:
        pen.setStyle(Qt::DashLine);
        break;
    case LineDot:
        pen.setStyle(Qt::DotLine);
        break;
    case LineDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case LineDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    return pen;
}

void TMapRenderer::DrawSymbol(QPainter& painter, const QPointF& at, const TMapStyle& s, double dpi) {
    // A font symbol is drawn as one character through DrawText, with the symbol's font settings
    // copied into a text style and underline and all-caps turned off.
    if (s.SymbolType == SymbolFont) {
        TMapStyle t = s;
        t.TextFontName = s.SymbolFontName;
        t.TextFontSize = s.SymbolFontSize;
        t.TextFontColor = s.SymbolFontColor;
        t.TextFontHalo = s.SymbolFontHalo;
        t.TextFontOpaque = s.SymbolFontOpaque;
        t.TextFontBackColor = s.SymbolFontBackColor;
        t.TextFontBold = s.SymbolFontBold;
        t.TextFontItalic = s.SymbolFontItalic;
        t.TextFontShadow = s.SymbolFontShadow;
        t.TextFontUnderline = t.TextFontAllCaps = false;
        DrawText(painter, at, QString(QChar(s.SymbolCharacter)), s.SymbolFontRotation, t, dpi);
        return;
    }
    const int size = s.SymbolType == SymbolBitmap ? s.SymbolBitmapSize : s.SymbolVectorSize;
    const QColor color =
        MapColorToQColor(s.SymbolType == SymbolBitmap ? s.SymbolBitmapColor : s.SymbolVectorColor);
    // The radius is at least 1.5 px: a 12 pt symbol at 96 dpi is 16 px across, so r is 8.
    const double r = std::max(1.5, PointsToPixels(size, dpi) / 2.0);
    // A bitmap symbol is always drawn as shape 32, the filled square, in its bitmap colour.
    const int ch = s.SymbolType == SymbolBitmap ? 32 : s.SymbolCharacter;
    if (ch == 31) return; // the blank symbol
    // Codes 38-43 draw the shapes of 32-37 as outlines: 38 is a hollow square, 41 a hollow star,
    // and 40 maps to 34, which has no case and so draws a hollow circle.
    const bool hollow = ch >= 38 && ch <= 43;
    const int shape = hollow ? ch - 6 : ch;
    // Filled shapes get an outline in a darker shade of their fill.
    painter.setPen(hollow ? QPen(color, 1.2) : QPen(color.darker(130), 0.8));
    painter.setBrush(hollow ? QBrush(Qt::NoBrush) : QBrush(color));
    const QRectF box(at.x() - r, at.y() - r, 2 * r, 2 * r);
    switch (shape) {
    case 32:
        painter.drawRect(box);
        break;
    case 33:
        painter.drawPolygon(QPolygonF{
            {at.x(), at.y() - r}, {at.x() + r, at.y()}, {at.x(), at.y() + r}, {at.x() - r, at.y()}});
        break;
    case 35:
        painter.drawPolygon(Star(at, r * 1.2));
        break;
    case 36:
        painter.drawPolygon(
            QPolygonF{{at.x(), at.y() - r}, {at.x() + r, at.y() + r}, {at.x() - r, at.y() + r}});
        break;
    case 37:
        painter.drawPolygon(
            QPolygonF{{at.x(), at.y() + r}, {at.x() + r, at.y() - r}, {at.x() - r, at.y() - r}});
        break;
    case 49:
    case 50: {
        // The plus (49) and the X (50) are plain strokes 1.5 px wide; the brush set above plays no
        // part in them.
        painter.setPen(QPen(color, 1.5));
        if (shape == 49) {
            painter.drawLine(QPointF(at.x() - r, at.y()), QPointF(at.x() + r, at.y()));
            painter.drawLine(QPointF(at.x(), at.y() - r), QPointF(at.x(), at.y() + r));
        } else {
            painter.drawLine(box.topLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomLeft());
        }
        break;
    }
    default:
        // Every code without a case, including 34, draws a circle.
        painter.drawEllipse(box);
        break;
    }
}

// The last pen and brush handed out, kept while the next feature asks for the same ones: the
// painter then sees the very same object and skips its state change (features of a table mostly
// share their style).
static const QPen& CachedPen(int lineStyle, int color, int width, int widthUnit, double dpi) {
    // dpi is part of the key because the width in points depends on it.
    struct TKey {
        int style, color, width, unit;
        double dpi;
        bool operator==(const TKey&) const = default;
    };
    // thread_local gives each thread its own cache. The returned reference points at the static
    // pen, so it stays as it is only until the next call on the same thread.
    static thread_local std::optional<TKey> last;
    static thread_local QPen pen;
    const TKey key{lineStyle, color, width, widthUnit, dpi};
    // The empty optional on the first call never equals a key, so the first pen is always built.
    if (last != key) {
        pen = TMapRenderer::LinePen(lineStyle, color, width, widthUnit, dpi);
        last = key;
    }
    return pen;
}

static const QBrush& CachedBrush(const QColor& color, Qt::BrushStyle pattern) {
    static thread_local QBrush brush;
    // The brush's own style and colour serve as the key, so no separate record is kept.
    if (brush.style() != pattern || brush.color() != color) brush = QBrush(color, pattern);
    return brush;
}

// The same for a map colour: the colour is made only when it changes.
static const QBrush& CachedBrush(int mapColor, Qt::BrushStyle pattern) {
    static thread_local std::optional<std::pair<int, Qt::BrushStyle>> last;
    static thread_local QBrush brush;
    // Keyed on the int map colour, so MapColorToQColor runs only when the colour or pattern
    // changes.
    if (last != std::pair{mapColor, pattern}) {
        brush = QBrush(MapColorToQColor(mapColor), pattern);
        last = std::pair{mapColor, pattern};
    }
    return brush;
}

// A smoothed object is drawn as a curve through its nodes (in screen space, so the number of
// points follows what can be seen, not the map's coordinates).
static void SmoothScreen(QPolygonF& poly, bool closed) {
    // Two or fewer points have nothing to smooth between and are left as they are.
    if (poly.size() < 3) return;
    TMapPoints pts;
    pts.reserve(static_cast<size_t>(poly.size()));
    // The screen points go into TMapPoints only to reuse SmoothPolyline, then come back as screen
    // points.
    for (const QPointF& p : poly)
        pts.push_back({p.x(), p.y()});
    const TMapPoints smooth = SmoothPolyline(pts, closed);
    poly.clear();
    for (const TMapPoint& p : smooth)
        poly.append(QPointF(p.x, p.y));
}

namespace {

// The pixels of the picture being drawn, where the outline of a region only a few pixels across is put
// directly instead of through the painter: a whole table at full extent is mostly such outlines, and the
// painter's cost of each is its setting up, not its dozen pixels. Only for a 32-bit image under an
// antialiased painter without clip, opacity, scaling or another composition, and a solid opaque pen one
// pixel wide; everything else goes through the painter.
class TPixelTarget {
public:
    // A painter on any other device, engine or state returns nullopt, and the caller then draws
    // everything through the painter.
    static std::optional<TPixelTarget> Of(QPainter& painter) {
        QPaintDevice* device = painter.device();
        const QPaintEngine* engine = painter.paintEngine();
        if (!device || device->devType() != QInternal::Image || !engine ||
            engine->type() != QPaintEngine::Raster)
            return std::nullopt;
        // devType Image guarantees that the device is a QImage, so the cast holds.
        const QImage& image = *static_cast<const QImage*>(device);
        if ((image.format() != QImage::Format_ARGB32_Premultiplied &&
             image.format() != QImage::Format_RGB32) ||
            !painter.testRenderHint(QPainter::Antialiasing) || painter.hasClipping() ||
            painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
            return std::nullopt;
        const QTransform t = painter.deviceTransform();
        // Only identity or a pure translation is accepted; the translation is stored in dx_ and
        // dy_ and added to each point.
        if (t.type() > QTransform::TxTranslate) return std::nullopt;
        TPixelTarget target;
        // The painter draws into these very bytes; constBits() leaves the image as it is (bits() could
        // copy it away from the painter).
        target.bits_ = reinterpret_cast<quint32*>(const_cast<uchar*>(image.constBits()));
        // The stride is counted in 32-bit pixels, because bits_ is a quint32 pointer.
        target.stride_ = image.bytesPerLine() / 4;
        target.width_ = image.width();
        target.height_ = image.height();
        target.dx_ = t.dx();
        target.dy_ = t.dy();
        return target;
    }

    // Whether the pen is drawn here: solid, opaque and one pixel wide.
    bool TakesPen(const QPen& pen) {
        if (pen == pen_) return takesPen_; // the same pen as the feature before, mostly
        pen_ = pen;
        // The width must be exactly 1.0, and the pen must be solid in both dash style and brush
        // with full alpha.
        takesPen_ = pen.style() == Qt::SolidLine && pen.widthF() == 1.0 &&
                    pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255;
        colour_ = pen.color().rgba(); // opaque, so premultiplied as it is
        return takesPen_;
    }

    // Rings that fit in a box this many pixels across are outlined here.
    static constexpr double kTinyRing = 4;

    // The closed outline of the ring (screen points of the view, as the painter would get them).
    void Outline(const QPolygonF& ring) {
        // The ring is closed by a segment from the last point back to the first; an already closed
        // ring adds a zero-length segment, which Segment skips.
        const qsizetype n = ring.size();
        if (n == 0) return;
        const QPointF* p = ring.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF& a = p[i];
            const QPointF& b = p[i + 1 < n ? i + 1 : 0];
            Segment(a.x() + dx_, a.y() + dy_, b.x() + dx_, b.y() + dy_);
        }
    }

private:
    // A line one pixel wide, antialiased: along its longer direction each pixel row (or column) it
    // crosses is shared by the two pixels beside the line's centre there, in proportion to their distance
    // from it, and weighted by how much of that row the line spans (its ends take part of a row).
    void Segment(double ax, double ay, double bx, double by) {
        // Coordinates are in 64ths of a pixel. Steep segments swap the axes so that the loop
        // always runs along the longer direction, and a segment whose ends share one 64th cell
        // draws nothing.
        const int x1 = Fixed(ax), y1 = Fixed(ay), x2 = Fixed(bx), y2 = Fixed(by);
        if (std::abs(x2 - x1) < std::abs(y2 - y1))
            Steps<true>(y1, x1, y2, x2);
        else if (x1 != x2)
            Steps<false>(x1, y1, x2, y2);
    }

    // u is the long direction (rows when byRows), v the short one, both in 64ths of a pixel.
    template <bool byRows> void Steps(int u1, int v1, int u2, int v2) {
        // The ends are ordered so that u increases through the loop.
        if (u1 > u2) {
            std::swap(u1, u2);
            std::swap(v1, v2);
        }
        // v in 65536ths of a pixel, measured from the pixel centres, at the centre of each row.
        const qint64 slope = (static_cast<qint64>(v2 - v1) << 16) / (u2 - u1);
        // These are the pixel indices along u of the segment's two ends.
        const int first = u1 >> 6, last = u2 >> 6;
        // Subtracting 32 sixty-fourths measures v from the pixel centre, and << 10 turns 64ths
        // into 65536ths; the slope term moves v back from u1 to the centre of its row. A
        // horizontal line at y = 10.75 px gives v = 10 pixels plus 16384, so pixel 10 gets 192/256
        // of the row and pixel 11 gets 64/256.
        qint64 v =
            (static_cast<qint64>(v1 - 32) << 10) - ((static_cast<qint64>((u1 & 63) - 32) * slope) >> 6);
        for (int u = first; u <= last; ++u, v += slope) {
            // A segment from x = 2.5 to 5.25 px covers 32/64 of column 2, all of columns 3 and 4,
            // and 16/64 of column 5.
            const int weight = std::min(u2, (u + 1) * 64) - std::max(u1, u * 64); // of 64: the row spanned
            if (weight <= 0) continue;
            const int near = static_cast<int>(v >> 16);
            const int share = static_cast<int>((v >> 8) & 0xff); // of the next pixel, of 256
            if constexpr (byRows) {
                // The coverage is the share of 255 scaled by the row weight out of 64.
                Blend(near, u, (255 - share) * weight >> 6);
                Blend(near + 1, u, share * weight >> 6);
            } else {
                Blend(u, near, (255 - share) * weight >> 6);
                Blend(u, near + 1, share * weight >> 6);
            }
        }
    }

    // Coordinates in 64ths of a pixel (rounded down), as the painter's own rasteriser takes them.
    static int Fixed(double x) {
        // Truncation toward zero is corrected for negatives: -0.01 gives t = -0.64 and i = 0, so
        // the result is -1.
        const double t = x * 64;
        const int i = static_cast<int>(t);
        return i > t ? i - 1 : i;
    }

    // x * a / 255, rounded, for the four 8-bit channels at once (two by two).
    static quint32 Scale(quint32 x, quint32 a) {
        // Red and blue are scaled together in separate 16-bit lanes. Adding the high byte and 0x80
        // before the shift divides by 255 with rounding; alpha and green do the same, shifted up
        // by 8 bits.
        quint32 rb = (x & 0xff00ff) * a;
        rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
        quint32 ag = ((x >> 8) & 0xff00ff) * a;
        ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
        return ag | rb;
    }

    // The pen's colour over the pixel with the coverage (0-255), premultiplied source-over.
    void Blend(int x, int y, int coverage) {
        // Casting to unsigned turns a negative x or y into a huge value, so one comparison per
        // axis clips both sides of the image.
        if (coverage <= 0 || static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(height_))
            return;
        quint32& pixel = bits_[static_cast<qsizetype>(y) * stride_ + x];
        const quint32 c = coverage >= 255 ? colour_ : Scale(colour_, static_cast<quint32>(coverage));
        // This is premultiplied source-over: the result is the scaled colour plus the old pixel
        // times (255 - source alpha) / 255. The scaled colour's alpha equals the coverage.
        pixel = c + Scale(pixel, 255 - qAlpha(c));
    }

    // bits_ points into the image the painter draws on, so it is valid only while that painter
    // stays on that image.
    quint32* bits_ = nullptr;
    qsizetype stride_ = 0;
    int width_ = 0, height_ = 0;
    double dx_ = 0, dy_ = 0;
    // pen_, takesPen_ and colour_ keep the last TakesPen answer; NoPen at the start ensures the
    // first real pen gets checked.
    QPen pen_ = QPen(Qt::NoPen);
    bool takesPen_ = false;
    quint32 colour_ = 0;
};

// Screen box of a polygon.
bool FitsTinyBox(const QPolygonF& poly) {
    // True only for a ring less than 4 px in both width and height that lies inside ±2^20 px; an
    // empty polygon is never tiny.
    if (poly.isEmpty()) return false;
    double left = poly[0].x(), right = left, top = poly[0].y(), bottom = top;
    for (const QPointF& p : poly) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // Far outside any picture the pixel arithmetic would overflow; such rings are the painter's to clip.
    constexpr double kFar = 1 << 20;
    return right - left < TPixelTarget::kTinyRing && bottom - top < TPixelTarget::kTinyRing && left > -kFar &&
           top > -kFar && right < kFar && bottom < kFar;
}

void RenderFeatureTo(QPainter& painter, const TMapFeature& f, const TMapStyle& s, const TViewTransform& view,
                     const TRenderOptions& options, TPixelTarget* pixels) {
    // One buffer is reused for each feature this thread draws, so its capacity survives between
    // calls.
    static thread_local QPolygonF poly;
    switch (f.Type) {
    case TFeatureType::Region: {
        const Qt::BrushStyle pattern = PatternBrush(s.RegionPattern);
        const QBrush& brush = CachedBrush(s.RegionColor, pattern);
        const QPen& pen = CachedPen(s.RegionBorderStyle, s.RegionBorderColor, s.RegionBorderWidth,
                                    s.RegionBorderWidthUnit, options.LogicalDpi);
        // The direct path needs a pixel target, no fill, no smoothing, a single ring and a pen
        // that TakesPen accepts; TakesPen is asked only once the cheaper tests pass.
        if (pixels && pattern == Qt::NoBrush && !f.Smooth && f.Parts.size() == 1 && pixels->TakesPen(pen)) {
            ToScreen(f.Parts[0], view, poly);
            // A ring that is not tiny keeps the screen points computed above and falls through to
            // the painter without converting them again.
            if (FitsTinyBox(poly)) {
                pixels->Outline(poly);
                break;
            }
        } else if (f.Parts.size() == 1) {
            ToScreen(f.Parts[0], view, poly);
        }
        if (f.Parts.size() == 1) {
            if (f.Smooth) SmoothScreen(poly, true);
            // A hatched fill on an opaque region first paints the back colour under the hatching,
            // with no pen, so the hatch lines lie on a solid ground.
            if (pattern != Qt::NoBrush && pattern != Qt::SolidPattern && !s.RegionTransparent) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(MapColorToQColor(s.RegionBackColor));
                painter.drawPolygon(poly);
            }
            painter.setPen(pen);
            painter.setBrush(brush);
            painter.drawPolygon(poly);
            break;
        }
        // Several rings go into one path with the odd-even rule, so rings inside others become
        // holes.
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const TMapPoints& part : f.Parts) {
            ToScreen(part, view, poly);
            if (f.Smooth) SmoothScreen(poly, true);
            path.addPolygon(poly);
            path.closeSubpath();
        }
        if (pattern != Qt::NoBrush && pattern != Qt::SolidPattern && !s.RegionTransparent)
            painter.fillPath(path, MapColorToQColor(s.RegionBackColor));
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawPath(path);
        break;
    }
    case TFeatureType::Line: {
        painter.setPen(CachedPen(s.LineStyle, s.LineColor, s.LineWidth, s.LineWidthUnit, options.LogicalDpi));
        // Lines take no brush; the invalid QColor does not matter under NoBrush.
        painter.setBrush(CachedBrush(QColor(), Qt::NoBrush));
        for (const TMapPoints& part : f.Parts) {
            ToScreen(part, view, poly);
            if (f.Smooth) SmoothScreen(poly, false);
            painter.drawPolyline(poly);
        }
        break;
    }
    case TFeatureType::Point:
        // A point draws its symbol at the first point of its first part; a multipoint draws one
        // symbol at the first point of each non-empty part.
        if (!f.Parts.empty() && !f.Parts[0].empty())
            TMapRenderer::DrawSymbol(painter, view.ToScreen(f.Parts[0][0]), s, options.LogicalDpi);
        break;
    case TFeatureType::Multipoint:
        for (const auto& part : f.Parts)
            if (!part.empty())
                TMapRenderer::DrawSymbol(painter, view.ToScreen(part[0]), s, options.LogicalDpi);
        break;
    case TFeatureType::Text:
        // A text object is drawn at its first point, turned by its own angle, in the style's font.
        if (!f.Parts.empty() && !f.Parts[0].empty())
            DrawText(painter, view.ToScreen(f.Parts[0][0]), f.Caption, f.TextAngle, s, options.LogicalDpi);
        break;
    default:
        break;
    }
}

} // namespace

void TMapRenderer::RenderFeature(QPainter& painter, const TMapFeature& f, const TMapStyle& s,
                                 const TViewTransform& view, const TRenderOptions& options) {
    // The public path never passes a pixel target, so every feature goes through the painter.
    RenderFeatureTo(painter, f, s, view, options, nullptr);
}

namespace {

// The screen outline of a text object, turned with it.
QPolygonF TextOutline(const TMapFeature& f, const TMapStyle& s, const TViewTransform& view, double dpi) {
    // The caller must make sure that Parts[0] has a point; PlaceTexts checks this before it calls.
    QString text = f.Caption;
    if (s.TextFontAllCaps) text = text.toUpper();
    const QFontMetricsF fm(TextFont(s, dpi));
    const double w = fm.horizontalAdvance(text), h = fm.height();
    QTransform t;
    const QPointF at = view.ToScreen(f.Parts[0][0]);
    t.translate(at.x(), at.y());
    t.rotate(-f.TextAngle);
    return t.map(QPolygonF(QRectF(-w / 2, -h / 2, w, h)));
}

// The features near the view; *all tells that they are every feature of the layer, in order.
std::vector<TFeatureKey> VisibleKeys(const TMapLayer& layer, const TViewTransform& view, bool* all) {
    // The view is widened by 16 px, converted to map units. *all is true when the widened view
    // holds the whole layer, and then every key comes back in layer order; otherwise a spatial
    // search supplies the keys. Empty bounds, or bounds outside the view, give no keys.
    const TMapRect area = view.VisibleRect().Inflated(view.PixelsToMap(16));
    const TMapRect bounds = layer.Bounds();
    *all = false;
    if (bounds.IsEmpty() || !bounds.Intersects(area)) return {};
    *all = area.Contains(bounds);
    return *all ? layer.FeatureKeys() : layer.SearchWithinRectangle(area, TSearchType::PartiallyWithin);
}

} // namespace

TMapRenderer::TSkippedTexts TMapRenderer::PlaceTexts(const TMap& map, const TViewTransform& view,
                                                     const TRenderOptions& options) {
    // There is one list of hidden keys per layer index, sorted so that RenderLayer can
    // binary-search it.
    TSkippedTexts skipped(static_cast<size_t>(map.LayerCount()));
    std::vector<QPolygonF> placed;
    auto alwaysDrawn = [&](const TMapLayer& layer) {
        return std::find(options.TextsAlwaysDrawn.begin(), options.TextsAlwaysDrawn.end(), &layer) !=
               options.TextsAlwaysDrawn.end();
    };
    // First the layers whose texts all stay, then the others from the top layer down, each text drawn
    // only where it covers none placed before it.
    for (const bool first : {true, false}) {
        // The first pass runs only when some layer is marked always drawn.
        if (first && options.TextsAlwaysDrawn.empty()) continue;
        for (int li = 0; li < map.LayerCount(); ++li) { // the top layer has the first choice
            const TMapLayer& layer = *map.LayerAt(li);
            if (layer.Kind != TLayerKind::Normal || !layer.VisibleAtZoom(view.Zoom)) continue;
            // Each layer is placed in exactly one of the two passes.
            if (alwaysDrawn(layer) != first) continue;
            // By position when every feature is in view, without a list of keys.
            const TMapRect area = view.VisibleRect().Inflated(view.PixelsToMap(16));
            const TMapRect bounds = layer.Bounds();
            if (bounds.IsEmpty() || !bounds.Intersects(area)) continue;
            const bool all = area.Contains(bounds);
            const std::vector<TFeatureKey> found =
                all ? std::vector<TFeatureKey>()
                    : layer.SearchWithinRectangle(area, TSearchType::PartiallyWithin);
            const size_t count = all ? static_cast<size_t>(layer.FeatureCount()) : found.size();
            for (size_t i = 0; i < count; ++i) {
                const TMapFeature& f = all ? layer.FeatureAt(static_cast<int>(i)) : layer.Feature(found[i]);
                if (f.Type != TFeatureType::Text || f.Caption.trimmed().isEmpty() || f.Parts.empty() ||
                    f.Parts[0].empty())
                    continue;
                const TFeatureKey key = all ? layer.KeyAt(static_cast<int>(i)) : found[i];
                const QPolygonF outline =
                    TextOutline(f, layer.OverrideStyle ? layer.Style : f.Style, view, options.LogicalDpi);
                bool clash = false;
                // Always-drawn texts skip the clash test, but their outlines still go into placed,
                // so the later texts keep clear of them.
                if (!first)
                    for (const QPolygonF& other : placed)
                        if (other.boundingRect().intersects(outline.boundingRect()) &&
                            other.intersects(outline)) {
                            clash = true;
                            break;
                        }
                if (clash)
                    skipped[static_cast<size_t>(li)].push_back(key);
                else
                    placed.push_back(outline);
            }
            // Sorting allows the binary search in RenderLayer; for always-drawn layers the list
            // stays empty.
            std::sort(skipped[static_cast<size_t>(li)].begin(), skipped[static_cast<size_t>(li)].end());
        }
    }
    return skipped;
}

void TMapRenderer::RenderRaster(QPainter& painter, const TMapLayer& layer, const TViewTransform& view) {
    if (!layer.RasterImage || layer.RasterImage->isNull()) return;
    const TMapRect extent = RasterExtent(layer);
    if (extent.IsEmpty() || !extent.Intersects(view.VisibleRect())) return;
    const auto toMap = RasterPixelToMap(layer.RasterControlPoints);
    if (!toMap) return;
    // Pixel -> map -> screen in one affine step; the map part goes through the view's local
    // origin so that plane coordinates of millions of metres keep their precision.
    const double s = view.Scale;
    // The view's own mapping is built in: x goes to HalfWidth + (x - OriginX)·Scale and y to
    // HalfHeight - (y - OriginY)·Scale, with y flipped. That is why m12, m22 and the y offset are
    // negated.
    const QTransform toScreen(toMap->m11() * s, -toMap->m12() * s, toMap->m21() * s, -toMap->m22() * s,
                              view.HalfWidth + (toMap->dx() - view.OriginX) * s,
                              view.HalfHeight - (toMap->dy() - view.OriginY) * s);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // combine true applies the image transform on top of the painter's existing one.
    painter.setTransform(toScreen, true);
    painter.drawImage(QPointF(0, 0), *layer.RasterImage);
    // Restoring drops both the image transform and the smooth-pixmap hint before the next layer.
    painter.restore();
}

void TMapRenderer::RenderLayer(QPainter& painter, const TMap& map, const TMapLayer& layer,
                               const TViewTransform& view, const TRenderOptions& options,
                               const std::vector<TFeatureKey>* skippedTexts) {
    if (layer.Kind == TLayerKind::Raster) {
        RenderRaster(painter, layer, view);
        return;
    }
    if (layer.Kind != TLayerKind::Normal || layer.FeatureCount() == 0) return;
    const TMapRect visible = view.VisibleRect();
    // Features just outside the view are still drawn because their symbols, labels or texts can
    // reach into it.
    const TMapRect area = visible.Inflated(view.PixelsToMap(16)); // symbols and texts reach over the edge
    const TMapRect bounds = layer.Bounds();
    if (!bounds.IsEmpty() && !bounds.Intersects(area)) return;
    const bool all = area.Contains(bounds);
    // Every feature in layer order: by position, without a list of keys or a look-up per key.
    const std::vector<TFeatureKey> found =
        all ? std::vector<TFeatureKey>() : layer.SearchWithinRectangle(area, TSearchType::PartiallyWithin);
    const size_t count = all ? static_cast<size_t>(layer.FeatureCount()) : found.size();
    (void)map;
    // The pixel target is looked up once per layer and shared by all of its features.
    std::optional<TPixelTarget> pixels = TPixelTarget::Of(painter);
    for (size_t i = 0; i < count; ++i) {
        const TMapFeature& f = all ? layer.FeatureAt(static_cast<int>(i)) : layer.Feature(found[i]);
        // Text objects that PlaceTexts hid are found by binary search in its sorted list.
        if (skippedTexts && f.Type == TFeatureType::Text &&
            std::binary_search(skippedTexts->begin(), skippedTexts->end(),
                               all ? layer.KeyAt(static_cast<int>(i)) : found[i]))
            continue;
        RenderFeatureTo(painter, f, layer.OverrideStyle ? layer.Style : f.Style, view, options,
                        pixels ? &*pixels : nullptr);
    }
    // Arrows, nodes and centroids are drawn after every feature, so they lie on top of the layer's
    // own drawing.
    if (layer.ShowLineDirection || layer.ShowNodes || layer.ShowCentroids) {
        const std::vector<TFeatureKey> keys = all ? layer.FeatureKeys() : found;
        static thread_local QPolygonF poly;
        const TMapStyle& nodeStyle = map.NodeStyle;
        // Each node marker is a square NodeMarkerPixels wide, centred on the node.
        const double half = options.NodeMarkerPixels / 2.0;
        for (TFeatureKey key : keys) {
            const TMapFeature& f = layer.Feature(key);
            const TMapStyle& s = layer.OverrideStyle ? layer.Style : f.Style;
            if (layer.ShowLineDirection && (f.Type == TFeatureType::Line || f.Type == TFeatureType::Region)) {
                const int color = f.Type == TFeatureType::Line ? s.LineColor : s.RegionBorderColor;
                painter.setPen(QPen(MapColorToQColor(color), 1));
                painter.setBrush(MapColorToQColor(color));
                for (const TMapPoints& part : f.Parts) {
                    ToScreen(part, view, poly);
                    // Arrows follow the screen polygon, so nodes dropped as closer than a third of
                    // a pixel get no arrow of their own.
                    for (qsizetype i = 0; i + 1 < poly.size(); ++i)
                        DrawArrow(painter, poly[i], poly[i + 1]);
                }
            }
            if (layer.ShowNodes && f.Type != TFeatureType::Text) {
                painter.setPen(QPen(MapColorToQColor(nodeStyle.SymbolVectorColor), 1));
                painter.setBrush(Qt::NoBrush);
                for (const TMapPoints& part : f.Parts)
                    for (const TMapPoint& p : part) {
                        const QPointF c = view.ToScreen(p);
                        painter.drawRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half));
                    }
            }
            if (layer.ShowCentroids && f.Type == TFeatureType::Region) {
                // The centroid is marked with an 8 px black cross.
                const QPointF c = view.ToScreen(f.Centroid());
                painter.setPen(QPen(Qt::black, 1));
                painter.drawLine(c - QPointF(4, 0), c + QPointF(4, 0));
                painter.drawLine(c - QPointF(0, 4), c + QPointF(0, 4));
            }
        }
    }
    // Labels come last, above the layer's features but below layers drawn after it, which have
    // lower indices.
    for (const TPlacedLabel& label : PlaceLabels(layer, view, options))
        DrawText(painter, label.Centre, label.Text, label.Angle, layer.Labels.Style, options.LogicalDpi);
}

std::vector<TPlacedLabel> TMapRenderer::PlaceLabels(const TMapLayer& layer, const TViewTransform& view,
                                                    const TRenderOptions& options) {
    std::vector<TPlacedLabel> out;
    const TLabelProperties& labels = layer.Labels;
    const double zoom = view.Zoom;
    // No labels for a non-normal or hidden layer, for hidden labels, for an empty or unknown
    // field, or for a zoom outside the label zoom range when that range is on.
    if (layer.Kind != TLayerKind::Normal || !layer.VisibleAtZoom(zoom) || !labels.Visible ||
        labels.DataField.isEmpty() ||
        (labels.LabelZoom && (zoom < labels.LabelZoomMin || zoom > labels.LabelZoomMax)) ||
        layer.Dataset().FieldIndex(labels.DataField) < 0)
        return out;
    bool all = false;
    std::vector<TFeatureKey> keys = VisibleKeys(layer, view, &all);
    if (layer.HasLabelPositions()) {
        // A label moved by hand onto the screen from an object that lies off it.
        const TMapRect area = view.VisibleRect().Inflated(view.PixelsToMap(16));
        // keys is searched through a sorted copy so that its own order, which is the drawing
        // order, is kept.
        std::vector<TFeatureKey> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        // Hand-placed labels of off-screen objects are added after the visible keys, so a LabelMax
        // limit can cut them first.
        for (TFeatureKey key : layer.FeatureKeys())
            if (const TMapPoint* p = layer.LabelPosition(key);
                p && area.Contains(*p) && !std::binary_search(sorted.begin(), sorted.end(), key))
                keys.push_back(key);
    }
    std::vector<QRectF> placed;
    std::unordered_set<QString> texts;
    int count = 0;
    const double off = PointsToPixels(labels.Offset, options.LogicalDpi);
    for (TFeatureKey key : keys) {
        // A negative LabelMax means no limit; count includes only labels actually placed.
        if (labels.LabelMax >= 0 && count >= labels.LabelMax) break;
        QString text;
        try {
            // Value is called only for its throw; its result is not used.
            layer.Dataset().Value(key, labels.DataField); // a failing expression throws here
            text = layer.Dataset().Text(key, labels.DataField);
        } catch (const TMapError& e) {
            // An expression without a value for this object labels nothing; the reason is reported once.
            if (options.LabelFailure && options.LabelFailure->isEmpty()) *options.LabelFailure = e.Text();
            continue;
        }
        if (text.isEmpty()) continue;
        const TMapPoint* byHand = layer.LabelPosition(key);
        // Repeated texts are skipped unless Duplicate is set. Hand-placed labels are exempt, and
        // only placed labels enter texts.
        if (!byHand && !labels.Duplicate && texts.count(text)) continue;
        const TMapFeature& f = layer.Feature(key);
        // A point is anchored at its position and every other kind at its centroid.
        QPointF at = view.ToScreen(f.Type == TFeatureType::Point ? f.Position() : f.Centroid());
        double angle = 0;
        if (f.Type == TFeatureType::Line && !f.Parts.empty() && f.Parts[0].size() >= 2) {
            const TMapPoints& part = f.Parts[0];
            // The label sits on the middle segment: 5 nodes give segment 2-3, and 2 nodes give
            // segment 0-1.
            const size_t mid = (part.size() - 1) / 2;
            const QPointF a = view.ToScreen(part[mid]), b = view.ToScreen(part[mid + 1]);
            at = (a + b) / 2;
            if (labels.Parallel) {
                // Screen y points down, hence the minus. The angle is then folded into (-90, 90]
                // so that text never reads upside down: a segment running left gives -180, which
                // becomes 0.
                angle = -std::atan2(b.y() - a.y(), b.x() - a.x()) * 180 / M_PI;
                if (angle > 90) angle -= 180;
                if (angle <= -90) angle += 180;
            }
        }
        const QRectF box = TextBox(at, text, labels.Style, options.LogicalDpi);
        if (byHand) {
            at = view.ToScreen(*byHand);
        } else {
            // Index 0 is the centre, 1-3 the row above (left, middle, right), 4 and 5 left and
            // right, and 6-8 the row below; a negative y is up on screen.
            static const QPointF kDir[9] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                            {1, 0}, {-1, 1},  {0, 1},  {1, 1}};
            // A position outside 0-8 counts as centre.
            int pos = labels.Position >= 0 && labels.Position <= 8 ? labels.Position : 0;
            if (pos == 0 && f.Type == TFeatureType::Point) pos = 5; // a point's label goes beside its symbol
            // A point's label keeps clear of its symbol.
            double gap = off;
            if (f.Type == TFeatureType::Point) {
                const TMapStyle& s = layer.OverrideStyle ? layer.Style : f.Style;
                const int size = s.SymbolType == SymbolBitmap ? s.SymbolBitmapSize
                                 : s.SymbolType == SymbolFont ? s.SymbolFontSize
                                                              : s.SymbolVectorSize;
                // A 12 pt symbol at 96 dpi is 16 px across, so the gap grows by 8 + 2 = 10 px on
                // top of the offset.
                gap += PointsToPixels(size, options.LogicalDpi) / 2.0 + 2;
            }
            // Position 5 moves the label right by half its width plus the gap, leaving its left
            // edge gap pixels right of the anchor.
            at += QPointF(kDir[pos].x() * (box.width() / 2 + gap), kDir[pos].y() * (box.height() / 2 + gap));
        }
        const QRectF rect = box.translated(at - box.center());
        // With Overlap allowed, no rectangle is kept and labels are never dropped for a clash.
        if (!labels.Overlap) {
            // A label moved by hand stays where it was put; the automatic ones keep clear of it.
            bool clash = false;
            // A hand-placed label is never dropped but still goes into placed, so later automatic
            // labels avoid it.
            if (!byHand)
                for (const QRectF& r : placed)
                    if (r.intersects(rect)) {
                        clash = true;
                        break;
                    }
            if (clash) continue;
            placed.push_back(rect);
        }
        // The last field records whether the position came from a hand-placed label.
        out.push_back({key, text, at, angle, rect, byHand != nullptr});
        texts.insert(text);
        ++count;
    }
    return out;
}

std::optional<std::pair<TMapLayer*, TPlacedLabel>> TMapRenderer::LabelAt(const TMap& map,
                                                                         const TMapView& mapView,
                                                                         const QPointF& pixel,
                                                                         const TRenderOptions& options) {
    const TViewTransform view = TViewTransform::FromView(mapView);
    TRenderOptions quiet = options;
    // A hit test must not report expression failures, so the failure target is cleared on a copy
    // of the options.
    quiet.LabelFailure = nullptr;
    for (int li = 0; li < map.LayerCount(); ++li) { // the top layer first
        TMapLayer* layer = map.LayerAt(li);
        const std::vector<TPlacedLabel> labels = PlaceLabels(*layer, view, quiet);
        // Within a layer the later labels are drawn over the earlier ones, so they are tested
        // first.
        for (auto it = labels.rbegin(); it != labels.rend(); ++it) // drawn last, so on top
            if (it->Box.contains(pixel)) return std::make_pair(layer, *it);
    }
    return std::nullopt;
}

void TMapRenderer::RenderSelection(QPainter& painter, const TMap& map, const TViewTransform& view,
                                   const TRenderOptions& options) {
    const TMapRect area = view.VisibleRect().Inflated(view.PixelsToMap(16));
    QColor fill = options.SelectionColor;
    // The fill uses the selection colour at alpha 45 of 255, so the feature stays visible
    // underneath.
    fill.setAlpha(45);
    const QPen pen(options.SelectionColor, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPolygonF poly;
    // Layers are walked from the last index to the first, the same order as the drawing, so the
    // top layer's selection is painted last.
    for (int li = map.LayerCount() - 1; li >= 0; --li) {
        const TMapLayer& layer = *map.LayerAt(li);
        if (!layer.Visible || layer.SelectionCount() == 0) continue;
        for (TFeatureKey key : layer.Selection()) {
            const TMapFeature* f = layer.FindFeature(key);
            // A selected key with no feature, or a feature outside the widened view, is skipped.
            if (!f || !f->Bounds().Intersects(area)) continue;
            switch (f->Type) {
            case TFeatureType::Region: {
                QPainterPath path;
                path.setFillRule(Qt::OddEvenFill);
                for (const TMapPoints& part : f->Parts) {
                    ToScreen(part, view, poly);
                    path.addPolygon(poly);
                    path.closeSubpath();
                }
                // The path is filled first and stroked second, so the 3 px outline lies on top of
                // the tint.
                painter.fillPath(path, fill);
                painter.strokePath(path, pen);
                break;
            }
            case TFeatureType::Line:
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                for (const TMapPoints& part : f->Parts) {
                    ToScreen(part, view, poly);
                    painter.drawPolyline(poly);
                }
                break;
            case TFeatureType::Point:
            case TFeatureType::Text: {
                const QPointF c = view.ToScreen(f->Position());
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                // Points and texts are marked by an 8 px radius circle round their position.
                painter.drawEllipse(c, 8, 8);
                break;
            }
            default:
                break;
            }
            // The nodes of a selected object, as small squares.
            if (f->Type == TFeatureType::Region || f->Type == TFeatureType::Line) {
                painter.setPen(QPen(options.SelectionColor.darker(150), 1));
                painter.setBrush(Qt::white);
                for (const TMapPoints& part : f->Parts)
                    for (const TMapPoint& p : part) {
                        const QPointF c = view.ToScreen(p);
                        painter.drawRect(QRectF(c.x() - 2.5, c.y() - 2.5, 5, 5));
                    }
            }
        }
    }
}

void TMapRenderer::Render(QPainter& painter, const TMap& map, const TMapView& mapView,
                          const TRenderOptions& options) {
    painter.save();
    // The background covers the whole screen size of the view, under the saved painter state.
    painter.fillRect(QRectF(0, 0, mapView.ScreenWidth(), mapView.ScreenHeight()), options.Background);
    painter.setRenderHint(QPainter::Antialiasing, options.Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const TViewTransform view = TViewTransform::FromView(mapView);
    // Without AvoidTextOverlap the list stays empty and every layer gets nullptr, so no text is
    // hidden.
    const TSkippedTexts skipped = options.AvoidTextOverlap ? PlaceTexts(map, view, options) : TSkippedTexts();
    for (int li = map.LayerCount() - 1; li >= 0; --li) {
        const TMapLayer& layer = *map.LayerAt(li);
        // Only layers visible at the current zoom are drawn; RenderLayer itself does not check
        // zoom.
        if (!layer.VisibleAtZoom(view.Zoom)) continue;
        RenderLayer(painter, map, layer, view, options,
                    skipped.empty() ? nullptr : &skipped[static_cast<size_t>(li)]);
    }
    // The selection is drawn after all layers, so it lies above every layer.
    if (options.DrawSelection) RenderSelection(painter, map, view, options);
    painter.restore();
}
