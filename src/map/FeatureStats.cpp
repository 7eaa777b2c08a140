/*
 * Derives what the feature dialogs show from a TMapFeature: node rows, statistics lines, direction
 * of travel, and the refusal text for types without a dialog. It also smooths polylines for
 * drawing. ComputeFeatureStats gathers the numbers, using TravelDirection, and FeatureStatLines
 * formats them. Coordinates pass through RoundTo4 before display, while area and perimeter are
 * formatted unrounded. No state is kept between calls.
 */
#include "map/FeatureStats.h"

#include "common/NumberFormat.h"
#include "map/MapLayers.h"

#include <algorithm>
#include <cmath>

TTravelDirection TravelDirection(const TMapFeature& feature) {
    if (feature.Type != TFeatureType::Region && feature.Type != TFeatureType::Line)
        return TTravelDirection::Unknown;
    if (feature.Parts.empty()) return TTravelDirection::Unknown;
    const TMapPoints& part = feature.Parts.front();
    auto same = [](const TMapPoint& a, const TMapPoint& b) {
        return RoundTo4(a.x) == RoundTo4(b.x) && RoundTo4(a.y) == RoundTo4(b.y);
    };
    TMapPoints ring;
    const size_t n = part.size();
    // Drops each node equal to its successor, the last being compared with the first. For A,B,C,A
    // this keeps A,B,C, because the final A equals part[0]. An empty part skips the loop, so the
    // modulo never divides by zero.
    for (size_t i = 0; i < n; ++i)
        if (!same(part[i], part[(i + 1) % n])) ring.push_back(part[i]);
    // Fewer than three distinct nodes cannot enclose an area, so no direction is reported.
    if (ring.size() < 3) return TTravelDirection::Unknown;
    const double area = RingSignedArea(ring);
    if (!std::isfinite(area) || area == 0) return TTravelDirection::Unknown;
    // A positive signed area is reported as counter-clockwise, a negative one as clockwise; NaN or
    // infinity gave Unknown above.
    return area > 0 ? TTravelDirection::CounterClockwise : TTravelDirection::Clockwise;
}

QString TravelDirectionText(TTravelDirection direction) {
    switch (direction) {
    case TTravelDirection::Clockwise:
        return QStringLiteral("За годинниковою");
    case TTravelDirection::CounterClockwise:
        return QStringLiteral("Проти годинникової");
    case TTravelDirection::Unknown:
        break;
    }
    return QStringLiteral("Невідомо");
}

QString NodeCoordinateText(double value) {
    return FormatGeneral(RoundTo4(value));
}

std::vector<TNodeRow> FeatureNodeRows(const TMapFeature& feature) {
    std::vector<TNodeRow> rows;
    // Labels are 1-based. The third node of the second part of a two-part feature is "2-3"; in a
    // one-part feature it is just "3".
    const bool several = feature.Parts.size() > 1;
    for (size_t p = 0; p < feature.Parts.size(); ++p) {
        const TMapPoints& part = feature.Parts[p];
        for (size_t i = 0; i < part.size(); ++i) {
            TNodeRow row;
            row.Label = several ? QStringLiteral("%1-%2").arg(p + 1).arg(i + 1) : QString::number(i + 1);
            row.X = RoundTo4(part[i].x);
            row.Y = RoundTo4(part[i].y);
            rows.push_back(row);
        }
    }
    return rows;
}

TFeatureStats ComputeFeatureStats(const TMapFeature& feature) {
    TFeatureStats s;
    s.Bounds = feature.Bounds();
    s.Centre = feature.Centre();
    // Only regions get an area. Lines store their length in Perimeter, and every other type leaves
    // both at 0.
    if (feature.Type == TFeatureType::Region) {
        s.Area = feature.Area();
        s.Perimeter = feature.Perimeter();
    } else if (feature.Type == TFeatureType::Line) {
        s.Perimeter = feature.Length();
    }
    s.NodeCount = feature.NodeCount();
    s.PartCount = feature.PartCount();
    s.Direction = TravelDirection(feature);
    return s;
}

QStringList FeatureStatLines(const TMapFeature& feature, const QString& lengthUnit, const QString& areaUnit) {
    const TFeatureStats s = ComputeFeatureStats(feature);
    auto r = [](double v) { return FormatGeneral(RoundTo4(v)); };
    auto unit = [](const QString& u) { return QStringLiteral(" (") + u + QStringLiteral(")"); };
    QStringList lines;
    lines << QStringLiteral("Межі об'єкту:");
    // Min and max of both corners are taken, so the lines read correctly even when Bounds is not
    // normalised.
    lines << QStringLiteral("  Мінімум:  ") + r(std::min(s.Bounds.x1, s.Bounds.x2)) + QStringLiteral(", ") +
                 r(std::min(s.Bounds.y1, s.Bounds.y2)) + unit(lengthUnit);
    lines << QStringLiteral("  Максимум: ") + r(std::max(s.Bounds.x1, s.Bounds.x2)) + QStringLiteral(", ") +
                 r(std::max(s.Bounds.y1, s.Bounds.y2)) + unit(lengthUnit);
    lines << QStringLiteral("Центр: ") + r(s.Centre.x) + QStringLiteral(", ") + r(s.Centre.y) +
                 unit(lengthUnit);
    if (feature.Type == TFeatureType::Region) {
        // Area and perimeter are formatted without RoundTo4, unlike the bounds and centre.
        lines << QStringLiteral("Площа: ") + FormatGeneral(s.Area) + unit(areaUnit);
        lines << QStringLiteral("Периметр: ") + FormatGeneral(s.Perimeter) + unit(lengthUnit);
    } else {
        lines << QStringLiteral("Периметр: ") + FormatGeneral(s.Perimeter) + unit(lengthUnit);
    }
    lines << QStringLiteral("Кількість вузлів: ") + QString::number(s.NodeCount);
    lines << QStringLiteral("Кількість полігонів: ") + QString::number(s.PartCount);
    lines << QStringLiteral("Напрямок обходу: ") + TravelDirectionText(s.Direction);
    return lines;
}

QString UnsupportedFeatureTypeText(TFeatureType type) {
    switch (type) {
    case TFeatureType::Mixed:
        return QStringLiteral("Тип об`екту: Змішаний. Інформація не підтримується.");
    case TFeatureType::Unknown:
        return QStringLiteral("Тип об`екту: Невідомо. Інформація не підтримується.");
    case TFeatureType::None:
        return QStringLiteral("Тип об`екту: [null]. Інформація не підтримується.");
    case TFeatureType::Multipoint:
        return QStringLiteral("Тип об`екту: Набор точок. Інформація не підтримується.");
    case TFeatureType::Collection:
        return QStringLiteral("Тип об`екту: Колекція. Інформація не підтримується.");
    // The empty string marks a type that has its own dialog.
    default:
        return {};
    }
}

TMapPoints SmoothPolyline(const TMapPoints& pts, bool closed, int steps) {
    TMapPoints src = pts;
    // The repeated closing node of a ring is removed, so the wraparound below does not create a
    // zero-length segment.
    if (closed && src.size() > 1 && src.front() == src.back()) src.pop_back();
    const size_t n = src.size();
    // Too few nodes, or steps below 2, return the caller's points untouched, closing duplicate
    // included.
    if (n < 3 || steps < 2) return pts;
    auto at = [&](long i) -> const TMapPoint& {
        const long m = static_cast<long>(n);
        // For a ring the index wraps, so i = -1 is the last node. For an open line it clamps, so
        // the end segments reuse the end node as their outer control point.
        if (closed) return src[static_cast<size_t>(((i % m) + m) % m)];
        return src[static_cast<size_t>(std::clamp(i, 0L, m - 1))];
    };
    TMapPoints out;
    // A ring has n segments, including the one back to the first node; an open line has n - 1.
    const long segments = closed ? static_cast<long>(n) : static_cast<long>(n) - 1;
    for (long i = 0; i < segments; ++i) {
        const TMapPoint &p0 = at(i - 1), &p1 = at(i), &p2 = at(i + 1), &p3 = at(i + 2);
        for (int s = 0; s < steps; ++s) {
            // t runs from 0 to (steps-1)/steps: with steps 8, t is 0, 0.125 … 0.875. At t = 0 the
            // formula yields b, so every node lies on the curve, and t = 1 is left to the next
            // segment's start.
            const double t = double(s) / steps, t2 = t * t, t3 = t2 * t;
            auto cr = [&](double a, double b, double c, double d) {
                return 0.5 * ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                              (-a + 3 * b - 3 * c + d) * t3);
            };
            out.push_back({cr(p0.x, p1.x, p2.x, p3.x), cr(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    // The endpoint is appended once: the first node closes a ring, the last node ends a line. For
    // 4 open nodes and steps 8, the output has 3*8+1 = 25 points.
    out.push_back(closed ? src.front() : src.back());
    return out;
}
