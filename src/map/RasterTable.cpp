/*
 * Writes the table that places a raster image on the plane, and moves an existing table.
 * RasterTableLines builds the header, the four corner control points and a non-earth coordinate
 * system in metres. WriteRasterTable saves those lines in cp1251 with CRLF endings through
 * WriteFileAtomic. ShiftRasterTable reads a table back, adds an offset to the map coordinates of
 * every control point line it recognises and writes it again, keeping each line's pixel values and
 * label.
 */
#include "map/RasterTable.h"

#include "common/CodePage.h"
#include "common/Files.h"
#include "common/NumberFormat.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// "(x,y) (px,py)" of a control point line; the rest of the line (its label) follows.
const QRegularExpression& ControlPointPattern() {
    // Capture groups: 1 is the leading blanks, 2 and 3 are the map x and y, 4 and 5 are the pixel
    // x and y, and 6 is the rest of the line, such as its label and comma.
    static const QRegularExpression re(QStringLiteral(
        R"re(^(\s*)\(\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\)\s*\(\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\)(.*)$)re"));
    return re;
}

double Number(const QString& text, bool* ok) {
    bool good = false;
    const double v = ParseNumber(text.trimmed(), &good, true);
    // This only ever clears *ok, so several calls can share one flag and a failure in any of them
    // shows.
    if (!good) *ok = false;
    return v;
}

} // namespace

QStringList RasterTableLines(const QString& imageFile, int width, int height, const TMapPoint corners[4]) {
    QStringList lines{QStringLiteral("!table"),
                      QStringLiteral("!version 300"),
                      QStringLiteral("!charset WindowsCyrillic"),
                      QStringLiteral("Definition Table"),
                      QStringLiteral("FILE \"%1\"").arg(imageFile),
                      QStringLiteral("Type \"RASTER\"")};
    // corners[i] is tied to pixels[i]: (0,0), (width,0), (0,height), (width,height). Every point
    // line except the last ends with a comma.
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
    return WriteFileAtomic(tabPath, ToCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")),
                           error);
}

bool ShiftRasterTable(const QString& tabPath, double dx, double dy, QString* error) {
    QFile f(tabPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Неможливо прочитати файл ") + tabPath;
        return false;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    // A file that had any CRLF is written back with CRLF, and otherwise with LF. Carriage returns
    // are removed so the lines split cleanly.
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
        // A line whose map numbers do not parse is left as it was.
        if (!ok) continue;
        // Pixel numbers are copied as trimmed text, so only the map coordinates change. For
        // example, (100,200) with dx 5 and dy -10 becomes (105,190).
        line = QStringLiteral("%1(%2,%3) (%4,%5)%6")
                   .arg(m.captured(1), FormatGeneral(x + dx), FormatGeneral(y + dy), m.captured(4).trimmed(),
                        m.captured(5).trimmed(), m.captured(6));
        ++moved;
    }
    // When no control point was moved, the file is not rewritten.
    if (moved == 0) {
        *error = QStringLiteral("Таблиця растру не має контрольних точок: ") + tabPath;
        return false;
    }
    // The split kept a trailing empty item when the file ended with a newline, so the join
    // restores that final newline.
    return WriteFileAtomic(tabPath,
                           ToCp1251(lines.join(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"))), error);
}
