#pragma once
// What the object dialogs show about one feature, without any widget: the node list with
// its labels, the statistics lines and the direction of travel.
#include "map/MapFeature.h"

#include <QString>
#include <QStringList>

#include <vector>

enum class TTravelDirection { Unknown, Clockwise, CounterClockwise };

// The direction of travel of the first part of a region or a line (map x to the right, y up):
// the nodes of part 1 without every node equal (after RoundTo4) to the node after it (the last
// compared with the first), then the sign of the shoelace area. Fewer than three nodes left, a
// zero area or another kind of feature: Unknown.
TTravelDirection TravelDirection(const TMapFeature& feature);
// "За годинниковою", "Проти годинникової" or "Невідомо".
QString TravelDirectionText(TTravelDirection direction);

// One row of the node grid: the label ("n", or "part-n" when the feature has more than one
// part) and the coordinates through RoundTo4.
struct TNodeRow {
    QString Label;
    double X = 0, Y = 0;
};
std::vector<TNodeRow> FeatureNodeRows(const TMapFeature& feature);
// A coordinate for a grid cell: RoundTo4, shortest decimal form.
QString NodeCoordinateText(double value);

struct TFeatureStats {
    TMapRect Bounds;
    TMapPoint Centre;
    double Area = 0;      // regions
    double Perimeter = 0; // regions: closed rings; lines: length
    int NodeCount = 0;
    int PartCount = 0;
    TTravelDirection Direction = TTravelDirection::Unknown;
};
TFeatureStats ComputeFeatureStats(const TMapFeature& feature);

// The lines of the statistics box of a region or line dialog, with the units of coordinates
// and lengths ("м") and of areas ("кв.м.").
QStringList FeatureStatLines(const TMapFeature& feature, const QString& lengthUnit = QStringLiteral("м"),
                             const QString& areaUnit = QStringLiteral("кв.м."));

// The warning of F7 for a feature type that has no dialog (3, 4, 6, 7, 8); empty for the
// types that have one.
QString UnsupportedFeatureTypeText(TFeatureType type);

// Catmull-Rom smoothing of a polyline or a closed ring for drawing: the curve passes through
// every node; `steps` points per segment. Fewer than three nodes come back unchanged.
TMapPoints SmoothPolyline(const TMapPoints& points, bool closed, int steps = 8);
