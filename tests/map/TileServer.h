#pragma once
// A tile service on the loopback address for the imagery tests: PNG tiles generated into a folder
// and served by python3's http.server on a free port. Each tile pixel gets the colour of its
// web-mercator centre from a painting function: Quadrants around a mark (north-west yellow,
// north-east cyan, south-west red, south-east blue) let a test find where the mark landed in a
// fetched image; Fields looks like farmland for screenshots.
#include "map/Imagery.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>

class TTileServer {
public:
    static constexpr double kWorld = 20037508.342789244;

    using TPaint = std::function<QRgb(double mx, double my)>;

    static QColor QuadrantColor(bool east, bool north) {
        if (north) return east ? QColor(0, 255, 255) : QColor(255, 255, 0);
        return east ? QColor(0, 0, 255) : QColor(255, 0, 0);
    }
    static TPaint Quadrants(const TMapPoint& mark) {
        return [mark](double mx, double my) { return QuadrantColor(mx >= mark.x, my >= mark.y).rgb(); };
    }
    // Fields of 60 x 35 m in earthy colours with tracks between blocks of them.
    static QRgb Fields(double mx, double my) {
        const double fx = mx / 60.0, fy = my / 35.0;
        const long long cx = static_cast<long long>(std::floor(fx)),
                        cy = static_cast<long long>(std::floor(fy));
        if (std::abs(fx - std::round(fx / 4) * 4) < 0.04 || std::abs(fy - std::round(fy / 5) * 5) < 0.07)
            return qRgb(196, 190, 170);
        static const QRgb colours[] = {qRgb(86, 112, 58),  qRgb(128, 140, 76),  qRgb(150, 128, 92),
                                       qRgb(104, 126, 70), qRgb(170, 156, 110), qRgb(72, 96, 52)};
        const unsigned long long h = static_cast<unsigned long long>(cx * 73856093LL ^ cy * 19349663LL);
        const QRgb c = colours[h % 6];
        // A little grain inside a field.
        const int grain = static_cast<int>((static_cast<unsigned long long>(mx * 7.3 + my * 3.1) % 9)) - 4;
        return qRgb(std::clamp(qRed(c) + grain, 0, 255), std::clamp(qGreen(c) + grain, 0, 255),
                    std::clamp(qBlue(c) + grain, 0, 255));
    }

    // Tiles of the levels [minZoom, maxZoom] over the web-mercator rectangle (one tile more around).
    void MakeTiles(const TMapRect& merc, const TPaint& paint, int minZoom, int maxZoom) {
        for (int z = minZoom; z <= maxZoom; ++z) {
            const double tile = 2 * kWorld / std::pow(2.0, z);
            const int x1 = static_cast<int>(std::floor((merc.x1 + kWorld) / tile)) - 1;
            const int x2 = static_cast<int>(std::floor((merc.x2 + kWorld) / tile)) + 1;
            const int y1 = static_cast<int>(std::floor((kWorld - merc.y2) / tile)) - 1;
            const int y2 = static_cast<int>(std::floor((kWorld - merc.y1) / tile)) + 1;
            for (int tx = x1; tx <= x2; ++tx)
                for (int ty = y1; ty <= y2; ++ty) {
                    QImage img(256, 256, QImage::Format_RGB32);
                    const double px = tile / 256;
                    for (int j = 0; j < 256; ++j) {
                        const double my = kWorld - (ty * 256 + j + 0.5) * px;
                        auto* line = reinterpret_cast<QRgb*>(img.scanLine(j));
                        for (int i = 0; i < 256; ++i) {
                            const double mx = -kWorld + (tx * 256 + i + 0.5) * px;
                            line[i] = paint(mx, my);
                        }
                    }
                    const QString path = dir_.path() + QStringLiteral("/%1/%2/%3.png").arg(z).arg(tx).arg(ty);
                    QDir().mkpath(QFileInfo(path).absolutePath());
                    img.save(path, "PNG");
                    ++tiles_;
                }
        }
    }

    // Starts the server; false when python3 does not come up.
    bool Start() {
        process_.setProgram(QStringLiteral("python3"));
        // The tests may leave the current folder pointing at a removed program folder.
        process_.setWorkingDirectory(dir_.path());
        process_.setArguments({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                               QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                               QStringLiteral("--directory"), dir_.path()});
        process_.start();
        if (!process_.waitForStarted(10000)) return false;
        QByteArray out;
        static const QRegularExpression port(QStringLiteral("port (\\d+)"));
        for (int i = 0; i < 100 && !port.match(QString::fromUtf8(out)).hasMatch(); ++i) {
            process_.waitForReadyRead(100);
            out += process_.readAllStandardOutput();
        }
        const auto m = port.match(QString::fromUtf8(out));
        if (!m.hasMatch()) return false;
        port_ = m.captured(1).toInt();
        return true;
    }

    ~TTileServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port_); }
    int Port() const { return port_; }
    // Tile requests the server has answered so far (its log lines).
    int TileRequests() {
        process_.waitForReadyRead(50);
        log_ += process_.readAllStandardError();
        return static_cast<int>(log_.count("GET /"));
    }
    int TilesMade() const { return tiles_; }
    QString Folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QByteArray log_;
    int port_ = 0;
    int tiles_ = 0;
};

// The web-mercator rectangle of a plane extent, as the fetch computes it.
inline TMapRect MercatorOfExtent(const TMapRect& extent, const TSk63Params& params) {
    TMapRect merc = TMapRect::Empty();
    for (double x : {extent.x1, extent.x2})
        for (double y : {extent.y1, extent.y2})
            merc.Extend(WebMercatorOf(Sk63ToWgs84(x, y, params)));
    return merc;
}
