/*
 * Turns navigator lines into targets, and finds lines again from map objects and from element
 * paths. NavigatorTargetOf reads the object number, and an agro group's district, back out of a
 * line's caption, then builds the editor path and map layer for the line's kind.
 * NavigatorLineForMapObject goes the other way by counting lines of the matching kind.
 * NavigatorLineForElementPath runs NavigatorTargetOf over every line and keeps the one whose
 * editor path is the longest prefix of the given path. The captions parsed here are those
 * BuildNavigatorLines writes, so the two must change together.
 */
#include "mapexchange/NavigatorLines.h"

#include "common/TextHelpers.h"

// The path from the document element to the NormativValuation block, the block BuildNavigatorLines
// reads its valuation lines from.
QStringList ValuationBlockPath() {
    return {QStringLiteral("InfoPart"), QStringLiteral("TerritorialZoneInfo"), QStringLiteral("Objects"),
            QStringLiteral("Lands"), QStringLiteral("NormativValuation")};
}

namespace {

// Separates the district number from the agro group number in an agro group caption.
const QString kAgroWord = QStringLiteral("агрогрупа");

// Text that is not an integer after trimming, including an empty string, gives 0.
int WholeNumberOrZero(const QString& text) {
    const QString t = text.trimmed();
    return IsIntegerText(t) ? int(TextToIntOrZero(t)) : 0;
}

// Editor path under InfoPart/TerritorialZoneInfo, e.g. Zone({"Executor"}) gives InfoPart,
// TerritorialZoneInfo, Executor.
QStringList Zone(std::initializer_list<const char*> tail) {
    QStringList p{QStringLiteral("InfoPart"), QStringLiteral("TerritorialZoneInfo")};
    for (const char* n : tail)
        p << QString::fromLatin1(n);
    return p;
}

// Editor path under the valuation block; its items may carry a #k number.
QStringList Block(std::initializer_list<QString> tail) {
    QStringList p = ValuationBlockPath();
    for (const QString& n : tail)
        p << n;
    return p;
}

} // namespace

TNavigatorTarget NavigatorTargetOf(const TNavigatorLine& line) {
    TNavigatorTarget t;
    if (line.Kind == NavKind::Map) {
        t.ShowMap = true;
        return t;
    }
    if (line.Kind == NavKind::FileView) {
        t.ViewFile = true;
        return t;
    }
    // Every kind except map and file view opens the editor; the Editor kind keeps an empty path.
    t.OpenEditor = true;

    // Object numbers come from the caption: "    блок #3" or "    блок #3 агрогрупа #2".
    QString number;
    QString district;
    const int at = line.Caption.indexOf(QStringLiteral(" блок "));
    // Trace for "    блок #3 агрогрупа #2": the text after " блок " is "#3 агрогрупа #2", which
    // becomes "3 агрогрупа 2" once '#' is removed; the agro word then splits it into district "3"
    // and number "2".
    if (at >= 0) {
        number = line.Caption.mid(at + 6).trimmed().remove(QLatin1Char('#'));
        const int agro = number.indexOf(kAgroWord);
        if (agro >= 0) {
            district = number.left(agro).trimmed();
            number = number.mid(agro + kAgroWord.size()).trimmed();
        }
    }
    // These objects occur once, so their number is 1 whatever the caption says.
    if (line.Kind == NavKind::TerritoryObject || line.Kind == NavKind::Plot) number = QStringLiteral("1");
    t.Number = WholeNumberOrZero(number);
    // District stays 1 unless the caption had an agro group part.
    t.District = district.isEmpty() ? 1 : WholeNumberOrZero(district);
    const QString n = number;

    switch (line.Kind) {
    case NavKind::Editor:
        break;
    case NavKind::ServiceInfo:
        t.EditorPath = {QStringLiteral("AdditionalPart"), QStringLiteral("ServiceInfo")};
        break;
    case NavKind::Licensee:
        t.EditorPath = {QStringLiteral("AdditionalPart"), QStringLiteral("InfoLandWork"),
                        QStringLiteral("Executor")};
        break;
    case NavKind::MetricInfo:
        t.EditorPath = {QStringLiteral("InfoPart"), QStringLiteral("MetricInfo")};
        break;
    case NavKind::TerritoryNumber:
        t.EditorPath = Zone({"TerritorialZoneNumber"});
        break;
    case NavKind::TerritoryObject:
        t.EditorPath = Zone({"Externals"});
        t.MapLayer = kLayerTerrZone;
        break;
    case NavKind::Plot:
        t.EditorPath = ValuationBlockPath();
        t.MapLayer = kLayerOcDilanka;
        break;
    case NavKind::Location:
        t.EditorPath = Block({QStringLiteral("DescriptionOfTerritory")});
        break;
    case NavKind::Coefficients:
        t.EditorPath = Block({QStringLiteral("Population")});
        break;
    case NavKind::ValuationDistricts:
        t.EditorPath = Block({QStringLiteral("ValuationDistricts")});
        break;
    case NavKind::ValuationDistrict:
        t.EditorPath =
            Block({QStringLiteral("ValuationDistricts"), QStringLiteral("ValuationDistrict#") + n});
        t.MapLayer = kLayerOcRaion;
        break;
    case NavKind::AgrDistricts:
        t.EditorPath = Block({QStringLiteral("NaturalAgriculturalsDistrict")});
        break;
    case NavKind::AgrDistrict:
        t.EditorPath = Block({QStringLiteral("NaturalAgriculturalsDistrict#") + n});
        t.MapLayer = kLayerSelhRaion;
        break;
    case NavKind::AgroGroup:
        t.EditorPath = Block({QStringLiteral("NaturalAgriculturalsDistrict#") + district,
                              QStringLiteral("AgroGroups"), QStringLiteral("AgroGroup#") + n});
        t.MapLayer = kLayerAgroGroup;
        break;
    case NavKind::Executor:
        t.EditorPath = Zone({"Executor"});
        break;
    case NavKind::Chief:
        t.EditorPath = Zone({"Chief"});
        break;
    case NavKind::TechDocumentation:
        t.EditorPath = Zone({"TechDocumentation"});
        break;
    default:
        break;
    }
    return t;
}

int NavigatorLineForMapObject(const QList<TNavigatorLine>& lines, const QString& layer, int number,
                              int district) {
    int kind = -1;
    bool first = false;
    if (layer == kLayerTerrZone) {
        kind = NavKind::TerritoryObject;
        first = true;
    } else if (layer == kLayerOcDilanka) {
        kind = NavKind::Plot;
        first = true;
    } else if (layer == kLayerOcRaion) {
        kind = NavKind::ValuationDistrict;
    } else if (layer == kLayerSelhRaion) {
        kind = NavKind::AgrDistrict;
    } else if (layer == kLayerAgroGroup) {
        kind = NavKind::AgroGroup;
    } else {
        return -1;
    }
    int seen = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const TNavigatorLine& l = lines[i];
        if (l.Kind != kind) continue;
        // Agro groups are numbered within their district, so only lines of that district are
        // counted.
        if (kind == NavKind::AgroGroup && l.District != QString::number(district)) continue;
        ++seen;
        // For the zone and the plot the first line of the kind is taken whatever the number;
        // otherwise it is the number-th line of the kind, and -1 if there are fewer.
        if (first || seen == number) return i;
    }
    return -1;
}

namespace {

// Compares path items with the numbering rule of element paths: "Name" is "Name#1"; numbers compare as
// numbers, names without regard to letter case.
bool SameItem(const QString& a, const QString& b) {
    // Without '#' the number is 1; a suffix that is not a whole number gives 0, which matches no
    // item numbered from 1.
    auto split = [](const QString& s, QString* name, int* n) {
        const int h = s.indexOf(QLatin1Char('#'));
        *name = h < 0 ? s : s.left(h);
        *n = h < 0 ? 1 : WholeNumberOrZero(s.mid(h + 1));
    };
    QString na, nb;
    int ia = 0, ib = 0;
    split(a, &na, &ia);
    split(b, &nb, &ib);
    return ia == ib && na.compare(nb, Qt::CaseInsensitive) == 0;
}

} // namespace

int NavigatorLineForElementPath(const QList<TNavigatorLine>& lines, const QStringList& path) {
    int best = -1;
    qsizetype bestLen = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const TNavigatorTarget t = NavigatorTargetOf(lines[i]);
        // Map and file view lines do not open the editor, and the Editor line has an empty path,
        // so none of them can match; a path longer than the element path cannot be its prefix.
        if (!t.OpenEditor || t.EditorPath.isEmpty() || t.EditorPath.size() > path.size()) continue;
        bool prefix = true;
        for (qsizetype k = 0; k < t.EditorPath.size() && prefix; ++k)
            prefix = SameItem(t.EditorPath[k], path[k]);
        // Strict > keeps the earlier line when two paths of equal length match. For
        // InfoPart#1/…/NormativValuation#1/ValuationDistricts#1/ValuationDistrict#2/X, the plot
        // line (5 items), the ValuationDistricts line (6) and the second ValuationDistrict line
        // (7) all match, and the last wins.
        if (prefix && t.EditorPath.size() > bestLen) {
            best = i;
            bestLen = t.EditorPath.size();
        }
    }
    // -1 when no line's path is a prefix of the given path.
    return best;
}
