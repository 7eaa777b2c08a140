/*
 * Reads the header text of a raster table, checks that it declares the raster kind, and takes from
 * it the image file, the CoordSys clause and the control points that tie pixels to map points.
 * ReadRasterTable obtains the text through RasterTableText, parses it line by line and then calls
 * RasterPixelToMap, so any table it returns has a fit that is not degenerate. RasterExtent and the
 * renderer compute the same least-squares fit again from a layer's control points to place and
 * bound the image.
 */
#include "map/MapRaster.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

QString RasterTableText(const QString& tabPath, QString* error) {
    QFile f(tabPath);
    if (!f.open(QIODevice::ReadOnly)) {
        // The reason text ends with the path that failed to open.
        if (error) *error = QStringLiteral("Неможливо відкрити файл ") + tabPath;
        return QString();
    }
    // At most 1 MiB (1 << 20 bytes) is read; anything after that is ignored.
    const QByteArray bytes = f.read(1 << 20); // a table header, never the data
    // Tables are written in the system's code page; a UTF-8 one is taken as it is.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8);
    // The decoder records any invalid byte sequence, and on one the whole buffer is decoded again
    // as windows-1251.
    QString text = utf8(bytes);
    if (utf8.hasError()) text = QStringDecoder("windows-1251")(bytes);
    return text;
}

bool IsRasterTable(const QString& tabPath) {
    // Multiline anchors let any single line match, with or without quotes round RASTER and with
    // any spacing.
    static const QRegularExpression type(QStringLiteral("^\\s*Type\\s+\"?RASTER\"?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::MultilineOption);
    // An unreadable file gives empty text and therefore false.
    return type.match(RasterTableText(tabPath, nullptr)).hasMatch();
}

std::optional<TRasterTable> ReadRasterTable(const QString& tabPath, QString* error) {
    QString why;
    const QString text = RasterTableText(tabPath, &why);
    auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return std::nullopt;
    };
    // why is filled only when the file cannot be opened.
    if (!why.isEmpty()) return fail(why);
    static const QRegularExpression fileRe(QStringLiteral("^\\s*File\\s+\"([^\"]+)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    // Two parenthesised pairs, the map point first and the pixel second: "(500000, 6000000) (0, 0)
    // Label "A"" gives map (500000, 6000000) and pixel (0, 0).
    static const QRegularExpression pointRe(QStringLiteral(
        "^\\s*\\(\\s*([^,\\s]+)\\s*,\\s*([^)\\s]+)\\s*\\)\\s*\\(\\s*([^,\\s]+)\\s*,\\s*([^)\\s]+)\\s*\\)"));
    static const QRegularExpression coordRe(QStringLiteral("^\\s*CoordSys\\s+(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    TRasterTable t;
    bool raster = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return left by CRLF line ends.
        const QString line = raw.trimmed();
        // Here the kind line must read exactly Type "RASTER" or Type RASTER after trimming, letter
        // case aside.
        if (line.compare(QLatin1String("Type \"RASTER\""), Qt::CaseInsensitive) == 0 ||
            line.compare(QLatin1String("Type RASTER"), Qt::CaseInsensitive) == 0)
            raster = true;
        // Only the first File line sets the image; later ones fall through to the other tests.
        if (const auto m = fileRe.match(line); m.hasMatch() && t.ImageFile.isEmpty()) {
            t.ImageFile = m.captured(1);
            continue;
        }
        // A later CoordSys line replaces an earlier one.
        if (const auto m = coordRe.match(line); m.hasMatch()) {
            t.CoordSysClause = m.captured(1).trimmed();
            continue;
        }
        if (const auto m = pointRe.match(line); m.hasMatch()) {
            bool ok[4] = {};
            const double v[4] = {m.captured(1).toDouble(&ok[0]), m.captured(2).toDouble(&ok[1]),
                                 m.captured(3).toDouble(&ok[2]), m.captured(4).toDouble(&ok[3])};
            // A single bad or infinite number rejects the whole table, not just that point.
            for (int i = 0; i < 4; ++i)
                if (!ok[i] || !std::isfinite(v[i]))
                    return fail(QStringLiteral("Невірна точка прив'язки растру: ") + line);
            t.ControlPoints.push_back({TMapPoint(v[0], v[1]), QPointF(v[2], v[3])});
        }
    }
    // The checks run in this order, so a table that is not a raster is reported as such even when
    // it also lacks an image or points.
    if (!raster) return fail(QStringLiteral("Таблиця не є растровою: ") + tabPath);
    if (t.ImageFile.isEmpty())
        return fail(QStringLiteral("Растрова таблиця не називає файл зображення: ") + tabPath);
    // Three or more points all lying on one line still fail, through the determinant test in
    // RasterPixelToMap.
    if (t.ControlPoints.size() < 3 || !RasterPixelToMap(t.ControlPoints))
        return fail(QStringLiteral("Растрова таблиця має замало точок прив'язки (потрібно три, не на одній "
                                   "прямій): ") +
                    tabPath);
    return t;
}

std::optional<QTransform> RasterPixelToMap(const std::vector<TRasterControlPoint>& points) {
    if (points.size() < 3) return std::nullopt;
    // Least squares for x = a*px + b*py + c and y = d*px + e*py + f, around the pixels' mean
    // so that large map coordinates keep their precision.
    double mpx = 0, mpy = 0, mx = 0, my = 0;
    // The first pass takes the means, which become the origin for the sums below.
    for (const auto& p : points) {
        mpx += p.Pixel.x();
        mpy += p.Pixel.y();
        mx += p.Map.x;
        my += p.Map.y;
    }
    const double n = static_cast<double>(points.size());
    mpx /= n, mpy /= n, mx /= n, my /= n;
    // These are the centred sums of squares and cross products of the normal equations.
    double sxx = 0, sxy = 0, syy = 0, sxX = 0, syX = 0, sxY = 0, syY = 0;
    for (const auto& p : points) {
        const double u = p.Pixel.x() - mpx, v = p.Pixel.y() - mpy;
        const double X = p.Map.x - mx, Y = p.Map.y - my;
        sxx += u * u, sxy += u * v, syy += v * v;
        sxX += u * X, syX += v * X, sxY += u * Y, syY += v * Y;
    }
    // The determinant of the 2x2 normal matrix is zero when all pixels lie on one line.
    const double det = sxx * syy - sxy * sxy;
    // The tolerance is relative to sxx*syy, and the negated comparison also rejects a NaN
    // determinant.
    if (!(std::fabs(det) > 1e-12 * std::max(1.0, sxx * syy))) return std::nullopt;
    // Cramer's rule for each output coordinate. Pixels (0,0), (1,0) and (0,1) mapped to (10,20),
    // (12,20) and (10,23) give a = 2, b = 0, d = 0, e = 3, and then c = 10, f = 20 from the means.
    const double a = (sxX * syy - syX * sxy) / det, b = (syX * sxx - sxX * sxy) / det;
    const double d = (sxY * syy - syY * sxy) / det, e = (syY * sxx - sxY * sxy) / det;
    const double c = mx - a * mpx - b * mpy, f = my - d * mpx - e * mpy;
    // QTransform maps (px, py) to (m11*px + m21*py + dx, m12*px + m22*py + dy).
    return QTransform(a, d, b, e, c, f);
}

TMapRect RasterExtent(const TMapLayer& layer) {
    // A non-raster layer, a missing image or a null image gives an empty rectangle.
    if (layer.Kind != TLayerKind::Raster || !layer.RasterImage || layer.RasterImage->isNull())
        return TMapRect::Empty();
    const auto toMap = RasterPixelToMap(layer.RasterControlPoints);
    if (!toMap) return TMapRect::Empty();
    const QSizeF size = layer.RasterImage->size();
    // All four image corners are mapped, so a rotated or sheared image gets the box that encloses
    // it.
    const QPolygonF corners = toMap->map(QPolygonF(QRectF(QPointF(0, 0), size)));
    const QRectF r = corners.boundingRect();
    return TMapRect(r.left(), r.top(), r.right(), r.bottom());
}
