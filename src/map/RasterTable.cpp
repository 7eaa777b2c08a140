#include "map/RasterTable.h"

#include "common/CodePage.h"
#include "common/Files.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "map/MapControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <cmath>

namespace {

// "(x,y) (px,py)" of a control point line; the rest of the line (its label) follows.
const QRegularExpression& ControlPointPattern() {
    static const QRegularExpression re(QStringLiteral(
        R"re(^(\s*)\(\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\)\s*\(\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\)(.*)$)re"));
    return re;
}

bool ReadLines(const QString& path, QStringList* lines, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Неможливо прочитати файл ") + path;
        return false;
    }
    QString text = FromCp1251(f.readAll());
    text.remove(QLatin1Char('\r'));
    *lines = text.split(QLatin1Char('\n'));
    return true;
}

double Number(const QString& text, bool* ok) {
    bool good = false;
    const double v = ParseNumber(text.trimmed(), &good, true);
    if (!good) *ok = false;
    return v;
}

} // namespace

bool IsRasterTable(const QString& tabPath) {
    QStringList lines;
    if (!ReadLines(tabPath, &lines, nullptr)) return false;
    static const QRegularExpression type(QStringLiteral(R"re(^\s*Type\s+"?RASTER"?\s*$)re"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : lines)
        if (type.match(line).hasMatch()) return true;
    return false;
}

bool ReadRasterTable(const QString& tabPath, TRasterTable* table, QString* error) {
    QStringList lines;
    if (!ReadLines(tabPath, &lines, error)) return false;
    TRasterTable t;
    static const QRegularExpression file(QStringLiteral(R"re(^\s*FILE\s+"?([^"]*)"?\s*$)re"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : lines) {
        if (t.ImageFile.isEmpty())
            if (const auto m = file.match(line); m.hasMatch()) {
                t.ImageFile = m.captured(1).trimmed();
                continue;
            }
        const auto m = ControlPointPattern().match(line);
        if (!m.hasMatch()) continue;
        bool ok = true;
        TRasterControlPoint p;
        p.Map = TMapPoint(Number(m.captured(2), &ok), Number(m.captured(3), &ok));
        p.Pixel = QPointF(Number(m.captured(4), &ok), Number(m.captured(5), &ok));
        if (!ok) {
            *error = QStringLiteral("Невірна контрольна точка растру: \"%1\" у файлі %2").arg(line.trimmed(), tabPath);
            return false;
        }
        t.ControlPoints.push_back(p);
    }
    if (t.ImageFile.isEmpty()) {
        *error = QStringLiteral("Таблиця растру не називає файл зображення: ") + tabPath;
        return false;
    }
    if (t.ControlPoints.size() < 3) {
        *error = QStringLiteral("Таблиця растру має менше трьох контрольних точок: ") + tabPath;
        return false;
    }
    *table = std::move(t);
    return true;
}

QStringList RasterTableLines(const QString& imageFile, int width, int height, const TMapPoint corners[4]) {
    QStringList lines{QStringLiteral("!table"),          QStringLiteral("!version 300"),
                      QStringLiteral("!charset WindowsCyrillic"), QStringLiteral("Definition Table"),
                      QStringLiteral("FILE \"%1\"").arg(imageFile), QStringLiteral("Type \"RASTER\"")};
    const QPoint pixels[4] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
    const char labels[4] = {'A', 'B', 'C', 'D'};
    for (int i = 0; i < 4; ++i)
        lines << QStringLiteral("  (%1,%2) (%3,%4) Label \"%5\"%6")
                     .arg(FormatGeneral(corners[i].x), FormatGeneral(corners[i].y))
                     .arg(pixels[i].x())
                     .arg(pixels[i].y())
                     .arg(QLatin1Char(labels[i]))
                     .arg(i < 3 ? QStringLiteral(",") : QString());
    lines << QStringLiteral("CoordSys NonEarth Units \"m\"") << QStringLiteral("Units \"m\"");
    return lines;
}

bool WriteRasterTable(const QString& tabPath, const QString& imageFile, int width, int height,
                      const TMapPoint corners[4], QString* error) {
    const QStringList lines = RasterTableLines(imageFile, width, height, corners);
    return WriteFileAtomic(tabPath, ToCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), error);
}

bool ShiftRasterTable(const QString& tabPath, double dx, double dy, QString* error) {
    QFile f(tabPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Неможливо прочитати файл ") + tabPath;
        return false;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    const bool crlf = bytes.contains("\r\n");
    QString text = FromCp1251(bytes);
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    int moved = 0;
    for (QString& line : lines) {
        const auto m = ControlPointPattern().match(line);
        if (!m.hasMatch()) continue;
        bool ok = true;
        const double x = Number(m.captured(2), &ok), y = Number(m.captured(3), &ok);
        if (!ok) continue;
        line = QStringLiteral("%1(%2,%3) (%4,%5)%6")
                   .arg(m.captured(1), FormatGeneral(x + dx), FormatGeneral(y + dy), m.captured(4).trimmed(),
                        m.captured(5).trimmed(), m.captured(6));
        ++moved;
    }
    if (moved == 0) {
        *error = QStringLiteral("Таблиця растру не має контрольних точок: ") + tabPath;
        return false;
    }
    return WriteFileAtomic(tabPath, ToCp1251(lines.join(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"))),
                           error);
}

bool RasterPixelToMap(const std::vector<TRasterControlPoint>& points, QTransform* transform) {
    if (points.size() < 3) return false;
    // Least squares of x = a px + b py + c and y = d px + e py + f, about the points' centre so
    // that plane coordinates of millions of metres keep their precision.
    double mpx = 0, mpy = 0, mx = 0, my = 0;
    for (const auto& p : points) {
        mpx += p.Pixel.x();
        mpy += p.Pixel.y();
        mx += p.Map.x;
        my += p.Map.y;
    }
    const double n = static_cast<double>(points.size());
    mpx /= n, mpy /= n, mx /= n, my /= n;
    double sxx = 0, sxy = 0, syy = 0, sXx = 0, sXy = 0, sYx = 0, sYy = 0;
    for (const auto& p : points) {
        const double u = p.Pixel.x() - mpx, v = p.Pixel.y() - mpy;
        const double X = p.Map.x - mx, Y = p.Map.y - my;
        sxx += u * u, sxy += u * v, syy += v * v;
        sXx += X * u, sXy += X * v, sYx += Y * u, sYy += Y * v;
    }
    const double det = sxx * syy - sxy * sxy;
    if (!(std::abs(det) > 1e-9 * std::max(1.0, sxx * syy))) return false;
    const double a = (sXx * syy - sXy * sxy) / det, b = (sXy * sxx - sXx * sxy) / det;
    const double d = (sYx * syy - sYy * sxy) / det, e = (sYy * sxx - sYx * sxy) / det;
    const double c = mx - a * mpx - b * mpy, f = my - d * mpx - e * mpy;
    *transform = QTransform(a, d, b, e, c, f);
    return true;
}

TMapRect RasterLayerBounds(const TMapLayer& layer) {
    QTransform toMap;
    if (!layer.RasterImage || layer.RasterImage->isNull() || !RasterPixelToMap(layer.RasterControlPoints, &toMap))
        return TMapRect::Empty();
    const QRectF r = toMap.mapRect(QRectF(layer.RasterImage->rect()));
    return TMapRect(r.left(), r.top(), r.right(), r.bottom());
}

TMapLayer* OpenRasterTable(TMap& map, const QString& tabPath, bool visible) {
    TRasterTable table;
    QString error;
    if (!ReadRasterTable(tabPath, &table, &error)) {
        LastErrorText = error;
        return nullptr;
    }
    QTransform check;
    if (!RasterPixelToMap(table.ControlPoints, &check)) {
        LastErrorText = QStringLiteral("Контрольні точки растру лежать на одній прямій: ") + tabPath;
        return nullptr;
    }
    const QFileInfo info(tabPath);
    const QString imagePath = info.absoluteDir().filePath(table.ImageFile);
    QImageReader reader(imagePath);
    auto image = std::make_shared<QImage>(reader.read());
    if (image->isNull()) {
        LastErrorText = QStringLiteral("Неможливо прочитати зображення растру ") + imagePath +
                        QStringLiteral(": ") + reader.errorString();
        return nullptr;
    }
    try {
        TMapLayerInfo li;
        li.Kind = TLayerKind::Raster;
        li.TableStorageType = QStringLiteral("tab");
        li.FileName = tabPath;
        li.Visible = visible;
        li.CoordSys = map.NumericCoordSys;
        li.AutoCreateDataset = false;
        QString name = info.completeBaseName();
        for (int n = 2; map.FindLayer(name); ++n)
            name = info.completeBaseName() + QStringLiteral(" (%1)").arg(n);
        li.Name = name;
        li.DatasetName = name;
        TMapLayer* layer = map.AddLayer(li, map.LayerCount() + 1);
        layer->RasterControlPoints = std::move(table.ControlPoints);
        layer->RasterImage = std::move(image);
        return layer;
    } catch (const TMapError& e) {
        LastErrorText = e.Text();
        return nullptr;
    }
}
