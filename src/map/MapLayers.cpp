/*
 * Turns lists of clicked points into point, line or region features and rounds coordinates through
 * their decimal text. It also measures distance and area in metric units, keeps an index-aligned
 * list of feature references and texts, and finds a layer's n-th feature under a parent attribute.
 * BuildFeatureFromPoints closes regions through CloseRing, which compares the ends only after
 * RoundTo4, so ends equal to four decimals count as already closed. MapDistance and FeatureArea
 * change the passed map's unit for the duration of the call and put the saved one back afterwards.
 */
#include "map/MapLayers.h"

#include "common/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

// ---- feature building

bool IsDrawingTool(int tool) {
    // Tools 30-39 and 48 fall in no range and are not drawing tools, nor is anything below 5 or
    // above 53.
    return (tool >= 5 && tool <= 29) || (tool >= 40 && tool <= 47) || (tool >= 49 && tool <= 53);
}

void CloseRing(TMapPoints& points) {
    // Fewer than three points cannot enclose anything and are left untouched.
    if (points.size() < 3) return;
    const TMapPoint& a = points.front();
    const TMapPoint& b = points.back();
    // Ends that differ only past the fourth decimal count as equal: 1.00001 and 1.00002 both round
    // to 1.0, so nothing is appended.
    if (RoundTo4(a.x) != RoundTo4(b.x) || RoundTo4(a.y) != RoundTo4(b.y)) points.push_back(points.front());
}

std::optional<TMapFeature> BuildFeatureFromPoints(int tool, TMapPoints& points, const TMapStyle& style) {
    // Any std::exception thrown while building, for instance by the feature factories, yields
    // nullopt instead of leaving the function.
    try {
        if (tool == ToolDrawPoint) {
            if (points.empty()) return std::nullopt;
            return TMapFeature::MakePoint(points.front(), style);
        }
        if (tool != ToolDrawPolyline && tool != ToolDrawRegion) return std::nullopt;
        // Only one trailing repeat is dropped: A,B,B,B becomes A,B,B.
        if (points.size() >= 2 && points.back() == points[points.size() - 2]) points.pop_back();
        // A single remaining point builds no line or region.
        if (points.size() < 2) return std::nullopt;
        if (tool == ToolDrawRegion) {
            // Two points become A,B,A; CloseRing then finds equal ends and appends nothing.
            if (points.size() == 2) points.push_back(points.front());
            // A,B,C becomes A,B,C,A; an already closed list is unchanged.
            CloseRing(points);
            return TMapFeature::MakeRegion(points, style);
        }
        return TMapFeature::MakeLine(points, style);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---- rounding

double RoundTo4(double value) {
    // NaN, infinities and both zeros go back as they are, keeping the sign of -0.0.
    if (!std::isfinite(value) || value == 0.0) return value;
    // 15 significant digits as d.dddddddddddddde±x
    char buf[64];
    // Precision 14 gives one leading digit and 14 after the point, for example 123.456 gives
    // 1.23456000000000e+02.
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const char* e = std::find(buf, res.ptr, 'e');
    char digits[15]; // the 15 significant digits
    digits[0] = buf[0];
    // buf[1] is the decimal point, so buf[2..15] are the 14 digits that follow the leading one.
    std::copy(buf + 2, buf + 16, digits + 1);
    int exp = 0;
    // A '+' is skipped because from_chars does not take it; a '-' is kept, so e-05 reads as -5 and
    // e+02 as 2.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exp);
    const double sign = value < 0 ? -1.0 : 1.0;
    // Fixed notation cut five characters after the decimal point. From 10^10 on fewer than five decimals are
    // left, and the cut text is the value.
    if (exp >= 10) {
        // 320 bytes hold up to 309 integer digits, the point and a following digit.
        char text[320]; // up to 309 integer digits
        int n = 0;
        for (int i = 0; i < exp + 1; ++i)
            text[n++] = i < 15 ? digits[i] : '0';
        text[n++] = '.';
        // When every significant digit lies in the integer part, a single 0 is written after the
        // point.
        if (exp + 1 >= 15) text[n++] = '0';
        for (int i = exp + 1; i < 15; ++i)
            text[n++] = digits[i];
        double v = 0;
        // 15 digits rounded up past the largest double read as infinity.
        if (std::from_chars(text, text + n, v).ec == std::errc::result_out_of_range) v = HUGE_VAL;
        return sign * v;
    }
    // The integer and the five decimals as one whole number; the fifth decimal rounds to four, halves to
    // even.
    qint64 n = 0;
    // With exp 2, the digits of 123.456 give n = 12345600, q = 1234560 and r = 0, so the result is
    // 123.456; exp is at most 9 here, so n has at most 15 digits and fits a qint64.
    if (exp >= 0) {
        for (int i = 0; i < exp + 1 + 5; ++i)
            n = n * 10 + (digits[i] - '0');
    } else {
        // For exp below zero, -exp-1 leading zeros come first. For 0.00015 (exp -4), n = 15, q = 1
        // and r = 5 with q odd, so the result is 0.0002. Any magnitude under 1e-5 gives n = 0 and
        // a zero result.
        for (int i = 0; i < 5; ++i) {
            const int at = i - (-exp - 1); // position in the digits after the leading zeros
            n = n * 10 + (at >= 0 ? digits[at] - '0' : 0);
        }
    }
    qint64 q = n / 10;
    const qint64 r = n % 10;
    if (r > 5 || (r == 5 && (q % 2) != 0)) ++q;
    return sign * (static_cast<double>(q) / 10000.0);
}

// decimals -1 defers to the setting; any negative count, including -2 or a negative setting,
// returns the value unchanged.
double RoundCoordinate(double value, int decimals, const TCoordRounding& rounding) {
    int n = decimals;
    if (decimals == -1) {
        if (!rounding.PointCoordRoundToUse) return value;
        n = rounding.PointCoordRoundTo;
    }
    if (n < 0) return value;
    // nearbyint follows the current rounding mode, by default to nearest with ties to even.
    if (n == 0) return std::nearbyint(value);
    // The pattern for n = 3 is "0.000", so the value is formatted to three decimals before it is
    // parsed back.
    const QString text = FormatFloatPattern(QStringLiteral("0.") + QString(n, QLatin1Char('0')), value) +
                         QStringLiteral("00000000");
    bool ok = false;
    const double v = ParseNumber(text, &ok);
    // A text that does not parse returns the value unrounded.
    return ok ? v : value;
}

// ---- measurements

double MapDistance(TMap& map, double x1, double y1, double x2, double y2) {
    // Distance reports in the map's current unit, so metres are set for this call only.
    const TMapUnit saved = map.MapUnit;
    map.MapUnit = TMapUnit::Metre;
    const double d = map.Distance(x1, y1, x2, y2);
    map.MapUnit = saved;
    return d;
}

double FeatureArea(TMap& map, const TMapFeature& feature) {
    // A closed ring needs at least three corners plus the repeated first point.
    if (feature.Type != TFeatureType::Region || feature.Parts.empty() || feature.Parts.front().size() < 4)
        return 0.0;
    const TAreaUnit saved = map.AreaUnit;
    map.AreaUnit = TAreaUnit::SquareMetre;
    const double a = map.FeatureAreaInUnits(feature);
    map.AreaUnit = saved;
    return a;
}

// ---- feature list

void TMapXFeaturesList::Clear() {
    // Both lists are cleared together so that index i still pairs a feature with its text.
    features_.clear();
    texts_.clear();
}

void TMapXFeaturesList::Add(const TMapFeatureRef& feature) {
    features_.push_back(feature);
    // An empty text is added with every feature, which keeps Text(i) valid for each Item(i).
    texts_ << QString();
}

void TMapXFeaturesList::AddAll(const std::vector<TMapFeatureRef>& features) {
    for (const auto& f : features)
        Add(f);
}

// The parent filter applies only when parent is non-empty and the dataset has a parent field;
// otherwise every feature counts. An ordinal below 1 finds nothing. For ordinal 2 and parent "A",
// the key returned is the second one, in key order, whose parent text is "A".
TFeatureKey FindMapObject(const TMapLayer& layer, int ordinal, const QString& parent) {
    if (ordinal < 1) return kNoFeature;
    const TMapDataset& ds = layer.Dataset();
    const bool byParent = !parent.isEmpty() && ds.FieldIndex(QStringLiteral("parent")) >= 0;
    int count = 0;
    for (TFeatureKey key : layer.FeatureKeys()) {
        if (byParent && ds.Text(key, QStringLiteral("parent")) != parent) continue;
        if (++count == ordinal) return key;
    }
    return kNoFeature;
}
