#pragma once
// The reference conversion of SK-63 zone coordinates by PROJ's cct, for the tests that
// check our conversion against it.
#include "map/CoordTransform.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

// Transverse Mercator on the Krassovsky ellipsoid with the zone's false easting and
// northing, then PROJ's 7-parameter Helmert shift (position-vector rotations are the
// negatives of ours, the scale is in ppm), computed by PROJ's cct.
inline bool ProjReference(const std::vector<TGeoPoint>& plane, const TSk63Params& p,
                          std::vector<TGeoPoint>* out, QString* error) {
    const QString cct = QStandardPaths::findExecutable("cct");
    if (cct.isEmpty()) {
        *error = "cct (proj-bin) is not installed";
        return false;
    }
    auto num = [](double v) { return QString::number(v, 'g', 17); };
    const QString pipeline =
        QString(
            "+proj=pipeline +step +inv +proj=tmerc +ellps=krass +lat_0=0 +lon_0=%1 +k=1 +x_0=%2 +y_0=%3 "
            "+step +proj=cart +ellps=krass "
            "+step +proj=helmert +x=%4 +y=%5 +z=%6 +rx=%7 +ry=%8 +rz=%9 +s=%10 +convention=position_vector "
            "+step +inv +proj=cart +ellps=WGS84")
            .arg(num(3.0 * p.Zone + 20.5), num(p.Zone * 1000000.0 + 300057.0), num(-9209.69), num(p.DX),
                 num(p.DY), num(p.DZ), num(-p.WX), num(-p.WY), num(-p.WZ))
            .arg(num(p.MS * 1e6));
    QProcess proc;
    proc.start(cct, QStringList{"-d", "12"} + pipeline.split(' '));
    // Plane points go in as (easting, northing) in the Longitude, Latitude slots.
    for (const TGeoPoint& g : plane)
        proc.write(QString("%1 %2 0 0\n").arg(num(g.Longitude), num(g.Latitude)).toLatin1());
    proc.closeWriteChannel();
    if (!proc.waitForFinished(30000) || proc.exitCode() != 0) {
        *error = QString::fromLocal8Bit(proc.readAllStandardError());
        return false;
    }
    const QStringList lines =
        QString::fromLatin1(proc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() != static_cast<int>(plane.size())) {
        *error = "unexpected output";
        return false;
    }
    out->clear();
    for (const QString& line : lines) {
        const QStringList f = line.simplified().split(' ');
        out->push_back({f.value(1).toDouble(), f.value(0).toDouble()});
    }
    return true;
}

// Ground distance in metres between two nearby geographic points.
inline double Metres(const TGeoPoint& a, const TGeoPoint& b) {
    const double r = 6378137.0, k = M_PI / 180;
    return std::hypot((a.Latitude - b.Latitude) * k * r,
                      (a.Longitude - b.Longitude) * k * r * std::cos(a.Latitude * k));
}
