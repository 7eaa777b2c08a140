#include "mapexchange/PlotPlan.h"

#include "mapexchange/PlanPng.h"

#include "common/Messages.h"
#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangePaths.h"
#include "map/MapControl.h"
#include "map/MapFeature.h"
#include "map/MapLabelLayers.h"
#include "map/MapRenderer.h"
#include "map/MapView.h"
#include "map/ViewTransform.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <QSvgGenerator>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace {

constexpr double kPxPerMm = 96.0 / 25.4; // the renderer's logical pixels

QString Text(const pugi::xml_node& n) {
    return ElementText(n).trimmed();
}

pugi::xml_node Find(const pugi::xml_node& start, const char* path) {
    return FindNodeAtPath(start, {}, SplitPath(QString::fromUtf8(path)));
}

bool Named(const pugi::xml_node& n, const char* name) {
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

QString CoordSystemName(const pugi::xml_node& root) {
    const pugi::xml_node cs = Find(root, "InfoPart\\MetricInfo\\CoordinateSystem");
    const pugi::xml_node sys = cs.first_child();
    if (!sys || sys.type() != pugi::node_element) return QStringLiteral("не вказана");
    const QString name = QString::fromUtf8(sys.name());
    if (name == QLatin1String("SC63")) {
        const pugi::xml_node zone = sys.first_child();
        if (zone && zone.type() == pugi::node_element)
            return QStringLiteral("СК-63, зона %1").arg(QString::fromUtf8(zone.name()));
        return QStringLiteral("СК-63");
    }
    if (name == QLatin1String("SC42")) return QStringLiteral("СК-42 (6-градусна зона)");
    if (name == QLatin1String("SC42_3")) return QStringLiteral("СК-42 (3-градусна зона)");
    if (name == QLatin1String("USC2000")) return QStringLiteral("УСК-2000");
    if (name == QLatin1String("WGS84")) return QStringLiteral("WGS-84");
    if (name == QLatin1String("Local")) {
        const QString local = Text(sys);
        return local.isEmpty() ? QStringLiteral("місцева") : QStringLiteral("місцева (%1)").arg(local);
    }
    return name;
}

// The points and polylines of the metric block, for the neighbours' boundaries.
struct TMetric {
    QHash<QString, TMapPoint> Points;  // by UIDP, map coordinates
    QHash<QString, QStringList> Lines; // by ULID, the UIDPs of its nodes
};

TMetric ReadMetric(const pugi::xml_node& root) {
    TMetric m;
    for (pugi::xml_node p : Find(root, "InfoPart\\MetricInfo\\PointInfo").children("Point")) {
        bool okX = false, okY = false;
        const double x = Text(p.child("X")).toDouble(&okX), y = Text(p.child("Y")).toDouble(&okY);
        const QString uidp = Text(p.child("UIDP"));
        if (okX && okY && !m.Points.contains(uidp)) m.Points.insert(uidp, TMapPoint(y, x));
    }
    for (pugi::xml_node pl : Find(root, "InfoPart\\MetricInfo\\Polyline").children("PL")) {
        const QString ulid = Text(pl.child("ULID"));
        if (m.Lines.contains(ulid)) continue;
        QStringList nodes;
        for (pugi::xml_node p : pl.child("Points").children())
            if (p.type() == pugi::node_element) nodes << Text(p);
        m.Lines.insert(ulid, nodes);
    }
    return m;
}

// The nodes of the Lines of a neighbour's boundary, each line walked from its FP.
TMapPoints ResolveOpenLine(const TMetric& m, const pugi::xml_node& lines) {
    TMapPoints out;
    for (pugi::xml_node line : lines.children("Line")) {
        const auto it = m.Lines.constFind(Text(line.child("ULID")));
        if (it == m.Lines.cend() || it->isEmpty()) return {};
        QStringList nodes = *it;
        const QString fp = Text(line.child("FP"));
        if (!fp.isEmpty() && nodes.first() != fp) std::reverse(nodes.begin(), nodes.end());
        for (int i = 0; i < nodes.size(); ++i) {
            if (i == 0 && !out.empty()) continue;
            const auto p = m.Points.constFind(nodes[i]);
            if (p == m.Points.cend()) return {};
            out.push_back(*p);
        }
    }
    return out;
}

QString NeighbourName(const pugi::xml_node& unit, int ordinal) {
    const QString number = Text(unit.child("CadastralNumber"));
    if (!number.isEmpty()) return number;
    const pugi::xpath_node full = unit.select_node(".//FullName");
    if (full) {
        const QString last = Text(full.node().child("LastName"));
        const QString first = Text(full.node().child("FirstName"));
        const QString middle = Text(full.node().child("MiddleName"));
        QString name = last;
        if (!first.isEmpty()) name += QLatin1Char(' ') + first.left(1) + QLatin1Char('.');
        if (!middle.isEmpty()) name += middle.left(1) + QLatin1Char('.');
        if (!name.trimmed().isEmpty()) return name.trimmed();
    }
    const pugi::xpath_node legal = unit.select_node(".//LegalEntity/Name");
    if (legal && !Text(legal.node()).isEmpty()) return Text(legal.node());
    return QStringLiteral("Суміжник %1").arg(ordinal);
}

TMapPoints OpenRing(TMapPoints ring) {
    if (ring.size() > 1 && RoundTo4(ring.front().x) == RoundTo4(ring.back().x) &&
        RoundTo4(ring.front().y) == RoundTo4(ring.back().y))
        ring.pop_back();
    return ring;
}

TMapRect RingBounds(const TMapPoints& ring, TMapRect r = TMapRect(1e300, 1e300, -1e300, -1e300)) {
    for (const TMapPoint& p : ring) {
        r.x1 = std::min(r.x1, p.x);
        r.y1 = std::min(r.y1, p.y);
        r.x2 = std::max(r.x2, p.x);
        r.y2 = std::max(r.y2, p.y);
    }
    return r;
}

TMapRect RingsBounds(const TPlotPlanData& data) {
    TMapRect r(1e300, 1e300, -1e300, -1e300);
    for (const TMapPoints& ring : data.Rings)
        r = RingBounds(ring, r);
    return r;
}

QString ScaleText(int scale) {
    return QStringLiteral("1:%1").arg(scale);
}

// A ring whose larger side on paper is below this has no room for its texts: it gets a box of its own.
constexpr double kSmallRingMm = 15;

} // namespace

QString PlanCadastralNumber(const pugi::xml_node& root) {
    const pugi::xml_node plot =
        Find(root, "InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation");
    if (const QString number = Text(plot.child("CadastralNumber")); !number.isEmpty()) return number;
    const QString zone = Text(Find(root, "InfoPart\\CadastralZoneInfo\\CadastralZoneNumber"));
    for (pugi::xml_node quarter :
         Find(root, "InfoPart\\CadastralZoneInfo\\CadastralQuarters").children("CadastralQuarterInfo")) {
        for (pugi::xml_node p : quarter.child("Parcels").children("ParcelInfo")) {
            const QString id = Text(p.child("ParcelMetricInfo").child("ParcelID"));
            const QString q = Text(quarter.child("CadastralQuarterNumber"));
            if (zone.isEmpty() || q.isEmpty() || id.isEmpty()) return {};
            return zone + QLatin1Char(':') + q + QLatin1Char(':') + id;
        }
    }
    return {};
}

bool BuildPlanMap(TMap& map, const pugi::xml_node& root, int parcelIndex, TPlotPlanData* data, QString* error,
                  const TXmlStyles& styles) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    TPlotPlanData d;
    if (!root || !Named(root, "UkrainianCadastralExchangeFile"))
        return fail(QStringLiteral(
            "Файл не є файлом обміну кадастровими даними (немає UkrainianCadastralExchangeFile)."));
    d.CoordSystemName = CoordSystemName(root);

    // The plot: the valuation block of a valuation file, else a parcel of a land-management file.
    pugi::xml_node plot = Find(root, "InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation");
    pugi::xml_node externals = plot.child("Externals");
    pugi::xml_node parcel;
    int index = 0;
    for (pugi::xml_node quarter :
         Find(root, "InfoPart\\CadastralZoneInfo\\CadastralQuarters").children("CadastralQuarterInfo")) {
        for (pugi::xml_node p : quarter.child("Parcels").children("ParcelInfo")) {
            if (index++ != parcelIndex) continue;
            parcel = p;
            const QString zone = Text(Find(root, "InfoPart\\CadastralZoneInfo\\CadastralZoneNumber"));
            const QString id = Text(p.child("ParcelMetricInfo").child("ParcelID"));
            const QString q = Text(quarter.child("CadastralQuarterNumber"));
            if (!zone.isEmpty() && !q.isEmpty() && !id.isEmpty())
                d.CadastralNumber = zone + QLatin1Char(':') + q + QLatin1Char(':') + id;
            const pugi::xml_node area = p.child("ParcelMetricInfo").child("Area");
            if (!Text(area.child("Size")).isEmpty())
                d.AreaText =
                    Text(area.child("Size")) + QLatin1Char(' ') +
                    (Text(area.child("MeasurementUnit")).isEmpty() ? QStringLiteral("га")
                                                                   : Text(area.child("MeasurementUnit")));
        }
    }
    if (!externals) externals = parcel.child("ParcelMetricInfo").child("Externals");
    if (!externals) return fail(QStringLiteral("У файлі немає меж ділянки (Externals)."));
    if (plot && !Text(plot.child("CadastralNumber")).isEmpty())
        d.CadastralNumber = Text(plot.child("CadastralNumber"));

    try {
        PrepareMapForFile(map, QString(), 2, nullptr, styles);
        if (TMapLayer* distances = map.FindLayer(kLayerInfoDistances)) distances->Visible = true;
        BuildMapObjectsFromExchangeFile(map, root, TMapLog());
        TMapLayer* plotLayer = map.FindLayer(kLayerOcDilanka);
        if (!plotLayer) return fail(QStringLiteral("Немає шару ділянки."));
        plotLayer->DeleteAllFeatures();
        TPlotContourTexts texts;
        texts.NoCoordinates = QStringLiteral("У файлі немає координат точок або ліній.");
        texts.NoLines = QStringLiteral("Межа ділянки без ліній (Lines).");
        texts.Outer = QStringLiteral("Неможливо побудувати зовнішню межу ділянки.");
        texts.Inner = QStringLiteral("Неможливо побудувати внутрішню межу ділянки.");
        const TPlotContourResult built = BuildPlotContour(*plotLayer, map, root, externals, texts);
        if (!built.Failure.isEmpty()) return fail(built.Failure);
        if (!built.Built || plotLayer->FeatureCount() == 0) return fail(texts.Outer);
        const TMapFeature& feature = plotLayer->FeatureAt(0);
        int outerCount = 0;
        for (pugi::xml_node b : externals.children("Boundary"))
            (void)b, ++outerCount;
        for (const TMapPoints& part : feature.Parts) {
            d.RingInner.push_back(static_cast<int>(d.Rings.size()) >= outerCount);
            d.Rings.push_back(OpenRing(part));
        }
        if (d.AreaText.isEmpty())
            d.AreaText = QString::number(feature.Area() / 10000.0, 'f', 4) + QStringLiteral(" га");

        const TMetric metric = ReadMetric(root);
        int ordinal = 0;
        for (pugi::xml_node unit : parcel.child("AdjacentUnits").children("AdjacentUnitInfo")) {
            TPlanNeighbour n;
            n.Name = NeighbourName(unit, ++ordinal);
            for (pugi::xml_node b : unit.children("AdjacentBoundary")) {
                TMapPoints line = ResolveOpenLine(metric, b.child("Lines"));
                if (line.size() >= 2) n.Lines.push_back(std::move(line));
            }
            if (!n.Lines.empty()) d.Neighbours.push_back(std::move(n));
        }
    } catch (const TMapError& e) {
        return fail(e.Text());
    }
    if (data) *data = std::move(d);
    return true;
}

QString CatalogueNumber(double value) {
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

std::vector<TCatalogueRow> CoordinateCatalogue(const TPlotPlanData& data) {
    std::vector<TCatalogueRow> rows;
    std::map<std::pair<double, double>, int> seen;
    int next = 1;
    for (size_t r = 0; r < data.Rings.size(); ++r) {
        const TMapPoints& ring = data.Rings[r];
        for (size_t i = 0; i < ring.size(); ++i) {
            const TMapPoint& p = ring[i];
            const TMapPoint& q = ring[(i + 1) % ring.size()];
            const std::pair<double, double> key{RoundTo4(p.x), RoundTo4(p.y)};
            auto it = seen.find(key);
            if (it == seen.end()) it = seen.emplace(key, next++).first;
            TCatalogueRow row;
            row.Ring = static_cast<int>(r);
            row.Inner = r < data.RingInner.size() && data.RingInner[r];
            row.Node = it->second;
            row.X = p.y;
            row.Y = p.x;
            row.Side = std::hypot(q.x - p.x, q.y - p.y);
            rows.push_back(row);
        }
    }
    return rows;
}

const std::vector<int>& RoundPlanScales() {
    static const std::vector<int> scales = [] {
        std::vector<int> s;
        for (int decade = 100; decade <= 100000; decade *= 10)
            for (int m : {5, 10, 20})
                if (decade * m <= 1000000) s.push_back(decade * m);
        return s;
    }();
    return scales;
}

int ChoosePlanScale(double widthM, double heightM, const QSizeF& spaceMm) {
    for (int scale : RoundPlanScales())
        if (widthM * 1000.0 / scale <= spaceMm.width() + 1e-9 &&
            heightM * 1000.0 / scale <= spaceMm.height() + 1e-9)
            return scale;
    return 0;
}

namespace {
void LayOutInsets(const TPlotPlanData& data, TPlanSheet& s, const std::vector<QRectF>& alsoTaken = {});
} // namespace

bool LayOutPlan(const TPlotPlanData& data, int scale, TPlanSheet* sheet, QString* error) {
    TPlanSheet s = sheet ? *sheet : TPlanSheet();
    const TMapRect b = RingsBounds(data);
    if (data.Rings.empty() || b.x1 > b.x2) {
        if (error) *error = QStringLiteral("Ділянка не має меж.");
        return false;
    }
    const QSizeF space(s.FrameMm.width() - 2 * s.LabelRoomMm, s.FrameMm.height() - 2 * s.LabelRoomMm);
    const int fitted = ChoosePlanScale(b.x2 - b.x1, b.y2 - b.y1, space);
    if (scale < 0 || scale > 10000000) {
        if (error) *error = QStringLiteral("Масштаб має бути від 1 до 10000000.");
        return false;
    }
    if (scale == 0 && fitted == 0) {
        if (error)
            *error = QStringLiteral("Ділянка не вміщується на аркуші навіть у масштабі %1.")
                         .arg(ScaleText(RoundPlanScales().back()));
        return false;
    }
    const int chosen = scale > 0 ? scale : fitted;
    if ((b.x2 - b.x1) * 1000.0 / chosen > space.width() + 1e-9 ||
        (b.y2 - b.y1) * 1000.0 / chosen > space.height() + 1e-9) {
        if (error) {
            *error = QStringLiteral("У масштабі %1 ділянка не вміщується на аркуші.").arg(ScaleText(chosen));
            if (fitted)
                *error += QStringLiteral(" Найбільший масштаб, у якому вона вміщується: %1.")
                              .arg(ScaleText(fitted));
        }
        return false;
    }
    s.Scale = chosen;
    s.View.OriginX = (b.x1 + b.x2) / 2;
    s.View.OriginY = (b.y1 + b.y2) / 2;
    s.View.Scale = 1000.0 / chosen; // millimetres of paper per metre
    s.View.HalfWidth = s.FrameMm.width() / 2;
    s.View.HalfHeight = s.FrameMm.height() / 2;
    LayOutInsets(data, s);
    if (sheet) *sheet = s;
    return true;
}

bool PlanFormatFor(const QString& path, TPlanFormat* format) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("svg"))
        *format = TPlanFormat::Svg;
    else if (ext == QLatin1String("pdf"))
        *format = TPlanFormat::Pdf;
    else if (ext == QLatin1String("png"))
        *format = TPlanFormat::Png;
    else
        return false;
    return true;
}

namespace {

QFont PlanFont(double points, bool bold = false, bool italic = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

TMapStyle PlotLabelStyle(int points) {
    TMapStyle style = DefaultMapStyle();
    style.TextFontName = QStringLiteral("DejaVu Sans");
    style.TextFontSize = points;
    style.TextFontColor = MapRgb(0, 0, 128);
    return style;
}

// The size of a text of the style on paper, in millimetres.
QSizeF TextSizeMm(const QString& text, const TMapStyle& style) {
    QFont font(style.TextFontName);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.TextFontSize * 96.0 / 72.0))));
    const QFontMetricsF fm(font);
    return QSizeF(fm.horizontalAdvance(text) / kPxPerMm, fm.height() / kPxPerMm);
}

// A neighbour's name: where it goes (map), upright along its boundary.
struct TNeighbourName {
    size_t Neighbour; // in TPlotPlanData::Neighbours
    TMapPoint At;
    double Angle;
    QSizeF Size; // on paper, millimetres
};

TMapStyle NeighbourNameStyle() {
    TMapStyle style = DefaultMapStyle();
    style.TextFontName = QStringLiteral("DejaVu Sans");
    style.TextFontSize = 7;
    style.TextFontItalic = true;
    style.TextFontColor = MapRgb(60, 60, 60);
    return style;
}

// The neighbours' names outside the plot, at the middle of each one's longest piece of boundary, 6.5 mm
// out at the scale (metres per millimetre).
std::vector<TNeighbourName> NeighbourNames(const TMap& map, const TPlotPlanData& data, double metresPerMm) {
    std::vector<TNeighbourName> names;
    const TMapLayer* plotLayer = map.FindLayer(kLayerOcDilanka);
    if (!plotLayer || plotLayer->FeatureCount() == 0) return names;
    const TMapFeature& plot = plotLayer->FeatureAt(0);
    const TMapStyle style = NeighbourNameStyle();
    for (size_t k = 0; k < data.Neighbours.size(); ++k) {
        const TPlanNeighbour& n = data.Neighbours[k];
        double best = -1;
        TMapPoint at, dir;
        double angle = 0;
        for (const TMapPoints& line : n.Lines)
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
                const double len = std::hypot(dx, dy);
                if (len <= best || len < 1e-9) continue;
                best = len;
                at = TMapPoint((line[i].x + line[i + 1].x) / 2, (line[i].y + line[i + 1].y) / 2);
                dir = TMapPoint(dy / len, -dx / len);
                angle = std::atan2(dy, dx) * 180.0 / M_PI;
            }
        if (best < 0) continue;
        const double probe = metresPerMm * 2;
        if (plot.ContainsPoint(TMapPoint(at.x + dir.x * probe, at.y + dir.y * probe)))
            dir = TMapPoint(-dir.x, -dir.y);
        // Along the boundary, upright, 6.5 mm outside it: beyond the side's length written along it.
        if (angle > 90) angle -= 180;
        if (angle <= -90) angle += 180;
        const double off = metresPerMm * 6.5;
        names.push_back(
            {k, TMapPoint(at.x + dir.x * off, at.y + dir.y * off), angle, TextSizeMm(n.Name, style)});
    }
    return names;
}

// Millimetres of paper from the plot's first node at a scale (metres per millimetre), y up: where the texts'
// boxes are compared.
QPointF PaperMm(const TPlotPlanData& data, const TMapPoint& p, double metresPerMm) {
    const TMapPoint& origin = data.Rings[0][0];
    return QPointF((p.x - origin.x) / metresPerMm, (p.y - origin.y) / metresPerMm);
}

// A text's box on paper: its centre, the unit direction it runs along, its size.
QPolygonF TextBox(const QPointF& centre, const QPointF& along, const QSizeF& size) {
    const QPointF across(-along.y(), along.x());
    const QPointF a = along * (size.width() / 2), b = across * (size.height() / 2);
    return QPolygonF({centre - a - b, centre + a - b, centre + a + b, centre - a + b, centre - a - b});
}

// A neighbour's name's box on paper (PaperMm at the scale).
QPolygonF NameBox(const TPlotPlanData& data, const TNeighbourName& n, double metresPerMm) {
    const double a = n.Angle * M_PI / 180;
    return TextBox(PaperMm(data, n.At, metresPerMm), QPointF(std::cos(a), std::sin(a)), n.Size);
}

bool Overlaps(const QPolygonF& a, const QPolygonF& b) {
    return a.boundingRect().intersects(b.boundingRect()) && a.intersects(b);
}

bool ClearOf(const std::vector<QPolygonF>& polys, const QPolygonF& poly) {
    return std::none_of(polys.begin(), polys.end(), [&](const QPolygonF& t) { return Overlaps(t, poly); });
}

// The map point of a point on paper (PaperMm at the scale).
TMapPoint MapFromPaper(const TPlotPlanData& data, const QPointF& p, double metresPerMm) {
    const TMapPoint& origin = data.Rings[0][0];
    return TMapPoint(origin.x + p.x() * metresPerMm, origin.y + p.y() * metresPerMm);
}

// A box on paper (PaperMm at the sheet's scale) as a rectangle of the frame (millimetres from its top left).
QRectF PaperToFrame(const TPlotPlanData& data, const TPlanSheet& s, const QPolygonF& paper) {
    QPolygonF frame;
    for (const QPointF& p : paper)
        frame << s.View.ToScreen(MapFromPaper(data, p, s.Scale / 1000.0));
    return frame.boundingRect();
}

// What AddPlotLabels writes.
struct TLabelScope {
    std::vector<bool> Rings; // the rings whose nodes and sides get their texts (all when empty)
    // The nodes of the other rings that lie in it get their numbers (a box shows pieces of them).
    TMapRect NumbersWithin{1e300, 1e300, -1e300, -1e300};
    std::vector<QPolygonF> Reserved;          // on paper (PaperMm): no text covers these
    std::vector<QPolygonF>* Placed = nullptr; // out, on paper: the boxes of the texts written
    bool HolesTextsOutside = false;           // a box has room around its ring: a hole's texts go outside
};

// Labels every node of the rings in scope with its number in the catalogue, beside the node on the outer
// side of the corner, and every side with its length, along the side on its outer side and upright. Outside
// means away from the plot: out of an outer ring, into a hole (a hole less than 15 mm across on paper has no
// room inside: its texts go outside it). These texts are drawn before anything else; the neighbours' names
// and the districts' texts give way to them. A number that would cover a node, a length or an earlier
// number moves further out along its corner's bisector, up to 6 mm, else to the inner side of the corner;
// only where neither side has room it stays beside the node. A length goes outside its side, else inside
// it, where it fits along the side and covers no other text: the length of a side shorter on paper than its
// text, or crowded by its neighbours' on both sides, is left out. Returns how many sides are without their
// length; the catalogue has them all.
int AddPlotLabels(TMap& map, const TPlotPlanData& data, double metresPerMm, const TLabelScope& scope) {
    TMapLayer* numbers = map.FindLayer(kLayerInfoNumbering);
    TMapLayer* sides = map.FindLayer(kLayerInfoDistances);
    if (!numbers || !sides || data.Rings.empty() || data.Rings[0].empty() || !(metresPerMm > 0)) return 0;
    numbers->DeleteAllFeatures();
    sides->DeleteAllFeatures();
    numbers->Visible = sides->Visible = true;
    const TMapStyle numberStyle = PlotLabelStyle(8), sideStyle = PlotLabelStyle(7);
    const std::vector<TCatalogueRow> rows = CoordinateCatalogue(data);

    auto paper = [&](const TMapPoint& p) { return PaperMm(data, p, metresPerMm); };
    std::vector<QPolygonF> taken;
    auto clear = [&](const QPolygonF& poly) { return ClearOf(taken, poly); };
    auto within = [&](const TMapPoint& p) {
        const TMapRect& w = scope.NumbersWithin;
        return p.x >= w.x1 && p.x <= w.x2 && p.y >= w.y1 && p.y <= w.y2;
    };

    struct TCorner {
        size_t Row;
        TMapPoint At, Out; // the node and the unit bisector pointing away from the plot
    };
    std::vector<TCorner> corners;
    std::vector<QRectF> nodes; // the nodes' dots, which no number may cover
    size_t row = 0;
    int unlabelled = 0;
    for (size_t r = 0; r < data.Rings.size(); ++r) {
        const TMapPoints& ring = data.Rings[r];
        const size_t n = ring.size();
        const bool full = scope.Rings.empty() || (r < scope.Rings.size() && scope.Rings[r]);
        if (n < 2) {
            row += n;
            continue;
        }
        double area2 = 0;
        for (size_t i = 0; i < n; ++i)
            area2 += ring[i].x * ring[(i + 1) % n].y - ring[(i + 1) % n].x * ring[i].y;
        // The normal to the right of a counter-clockwise ring's side points out of it; a hole is the other
        // way round.
        double x1 = ring[0].x, x2 = x1, y1 = ring[0].y, y2 = y1;
        for (const TMapPoint& p : ring) {
            x1 = std::min(x1, p.x), x2 = std::max(x2, p.x), y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
            const QPointF at = paper(p);
            nodes.push_back(QRectF(at.x() - 0.8, at.y() - 0.8, 1.6, 1.6));
        }
        const bool inner = !scope.HolesTextsOutside && r < data.RingInner.size() && data.RingInner[r] &&
                           std::max(x2 - x1, y2 - y1) / metresPerMm >= 15;
        const double sign = ((area2 > 0) != inner) ? 1.0 : -1.0;
        auto away = [&](const TMapPoint& a, const TMapPoint& b) {
            const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            return len > 0 ? TMapPoint(sign * dy / len, -sign * dx / len) : TMapPoint(0, 0);
        };
        for (size_t i = 0; i < n; ++i, ++row) {
            const TCatalogueRow& c = rows[row];
            const TMapPoint& p = ring[i];
            const TMapPoint& prev = ring[(i + n - 1) % n];
            const TMapPoint& next = ring[(i + 1) % n];
            const TMapPoint n1 = away(prev, p), n2 = away(p, next);
            TMapPoint dir(n1.x + n2.x, n1.y + n2.y);
            const double len = std::hypot(dir.x, dir.y);
            if (full || within(p))
                corners.push_back({row, p, len > 1e-9 ? TMapPoint(dir.x / len, dir.y / len) : n1});
            if (!full || !(c.Side > 0)) continue;
            const QString text = CatalogueNumber(c.Side);
            const QSizeF size = TextSizeMm(text, sideStyle);
            const double off = (0.6 + size.height() / 2) * metresPerMm;
            const double dx = next.x - p.x, dy = next.y - p.y;
            // At the middle of the side, else a little along it, clear of the circles of boxed rings; only
            // where that fails, across a circle.
            std::optional<TMapPoint> found;
            if (size.width() <= std::hypot(dx, dy) / metresPerMm + 1.0)
                for (const bool circles : {true, false})
                    for (const double t : {0.5, 0.3, 0.7})
                        for (const double side : {1.0, -1.0}) {
                            if (found) break;
                            const TMapPoint at(p.x + dx * t + side * n2.x * off,
                                               p.y + dy * t + side * n2.y * off);
                            const QPolygonF placed =
                                TextBox(paper(at), QPointF(dx, dy) / std::hypot(dx, dy), size);
                            if (t != 0.5 &&
                                size.width() / 2 > std::min(t, 1 - t) * std::hypot(dx, dy) / metresPerMm)
                                continue;
                            if (!clear(placed) || (circles && !ClearOf(scope.Reserved, placed))) continue;
                            taken.push_back(placed);
                            found = at;
                        }
            if (!found) {
                ++unlabelled;
                continue;
            }
            const TMapPoint at = *found;
            double angle = std::atan2(dy, dx) * 180.0 / M_PI;
            if (angle > 90) angle -= 180;
            if (angle <= -90) angle += 180;
            sides->AddFeature(TMapFeature::MakeText(at, text, sideStyle, angle));
        }
    }

    std::vector<bool> numbered(rows.size() + 1, false);
    for (const TCorner& corner : corners) {
        const int node = rows[corner.Row].Node;
        if (node < 0 || static_cast<size_t>(node) >= numbered.size() || numbered[node]) continue;
        numbered[node] = true;
        const QString text = QString::number(node);
        const QSizeF size = TextSizeMm(text, numberStyle);
        // The text's box clear of the node: 1 mm off along the bisector, more when that covers a label.
        const double reach =
            std::abs(corner.Out.x) * size.width() / 2 + std::abs(corner.Out.y) * size.height() / 2;
        auto placeAt = [&](int step, double side) {
            const double off = side * (1.0 + 0.5 * step + reach) * metresPerMm;
            return TMapPoint(corner.At.x + corner.Out.x * off, corner.At.y + corner.Out.y * off);
        };
        auto free = [&](const TMapPoint& at) {
            const QPolygonF b = TextBox(paper(at), QPointF(1, 0), size);
            const QRectF bounds = b.boundingRect();
            for (const QRectF& dot : nodes)
                if (dot.intersects(bounds)) return false;
            return clear(b) && ClearOf(scope.Reserved, b);
        };
        std::optional<TMapPoint> found;
        for (const double side : {1.0, -1.0})
            for (int step = 0; step <= 12 && !found; ++step)
                if (free(placeAt(step, side))) found = placeAt(step, side);
        const TMapPoint at = found ? *found : placeAt(0, 1.0); // no room within 6 mm: the nearest place
        taken.push_back(TextBox(paper(at), QPointF(1, 0), size));
        numbers->AddFeature(TMapFeature::MakeText(at, text, numberStyle));
    }
    if (scope.Placed) *scope.Placed = std::move(taken);
    return unlabelled;
}

QString InsetCaption(const QString& mark, int scale) {
    return QStringLiteral("Виноска %1, М %2").arg(mark, ScaleText(scale));
}

QString InsetNeighbourLine(const QString& name) {
    return QStringLiteral("Всередині: %1").arg(name);
}

// The scales of the boxes: those of the sheet and finer ones, down to 1:50.
const std::vector<int>& InsetScales() {
    static const std::vector<int> scales = [] {
        std::vector<int> s{50, 100, 200};
        s.insert(s.end(), RoundPlanScales().begin(), RoundPlanScales().end());
        return s;
    }();
    return scales;
}

// Gives each small ring a box in a corner of the frame clear of the plot, its labels' room, the north arrow,
// the other boxes and `alsoTaken` (frame millimetres: the neighbours' names), at the finest round scale at
// which the box finds such a corner, when that is at least twice the sheet's. A small ring without a free
// corner keeps its texts on the plan. Boxes are whole pixels of the renderer, so that their scale is exact.
void LayOutInsets(const TPlotPlanData& data, TPlanSheet& s, const std::vector<QRectF>& alsoTaken) {
    s.Insets.clear();
    if (!(s.Scale > 0)) return;
    const double mmPerMetre = 1000.0 / s.Scale;
    auto onFrame = [&](const TMapRect& r, double grow) {
        const QPointF a = s.View.ToScreen(r.x1, r.y2), b = s.View.ToScreen(r.x2, r.y1);
        return QRectF(a, b).normalized().adjusted(-grow, -grow, grow, grow);
    };
    const double w = s.FrameMm.width(), h = s.FrameMm.height();
    std::vector<QRectF> taken{onFrame(RingsBounds(data), s.LabelRoomMm), QRectF(w - 20, 0, 20, 26)};
    taken.insert(taken.end(), alsoTaken.begin(), alsoTaken.end());
    const QString marks[] = {QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"),
                             QStringLiteral("Г")};
    auto wholePixels = [](double mm) { return std::ceil(mm * kPxPerMm) / kPxPerMm; };
    for (size_t r = 0; r < data.Rings.size() && s.Insets.size() < std::size(marks); ++r) {
        const TMapPoints& ring = data.Rings[r];
        if (ring.size() < 3) continue;
        const TMapRect b = RingBounds(ring);
        const double rw = b.x2 - b.x1, rh = b.y2 - b.y1;
        if (std::max(rw, rh) * mmPerMetre >= kSmallRingMm) continue;
        // The neighbours inside a hole: named under the caption (a line each, 7 pt, about 1.5 mm a letter).
        std::vector<size_t> inside;
        std::vector<double> namesWidth; // of each line on paper, unwrapped
        const bool hole = r < data.RingInner.size() && data.RingInner[r];
        for (size_t n = 0; hole && n < data.Neighbours.size() && inside.size() < 2; ++n) {
            bool within = !data.Neighbours[n].Lines.empty();
            for (const TMapPoints& line : data.Neighbours[n].Lines)
                for (const TMapPoint& p : line)
                    within = within && p.x >= b.x1 - 0.01 && p.x <= b.x2 + 0.01 && p.y >= b.y1 - 0.01 &&
                             p.y <= b.y2 + 0.01;
            if (!within) continue;
            inside.push_back(n);
            namesWidth.push_back(double(InsetNeighbourLine(data.Neighbours[n].Name).size()) * 1.5);
        }
        // The finest scale whose box finds a free corner: the ring with 6 mm for its texts on each side,
        // under the caption (8 pt, about 1.7 mm a letter), and no more than 45 % of the frame each way.
        const double room = 6, gap = 2;
        for (int scale : InsetScales()) {
            if (scale * 2 > s.Scale) break;
            const double k = 1000.0 / scale;
            const double caption = double(InsetCaption(marks[s.Insets.size()], scale).size()) * 1.7 + 4;
            const double width = wholePixels(std::max(rw * k + 2 * room, caption));
            // The names wrapped to the box's width.
            double captionMm = kPlanInsetCaptionMm;
            for (double line : namesWidth)
                captionMm += 4.5 * std::ceil(line / (width - 4));
            const QSizeF size(width, wholePixels(rh * k + 2 * room) + captionMm);
            if (size.width() > w * 0.45 || size.height() > h * 0.45) continue;
            const QPointF corners[] = {{gap, h - gap - size.height()},
                                       {w - gap - size.width(), h - gap - size.height()},
                                       {gap, gap},
                                       {w - gap - size.width(), 26 + gap}};
            const auto corner = std::find_if(std::begin(corners), std::end(corners), [&](const QPointF& c) {
                const QRectF box(c, size);
                return std::none_of(taken.begin(), taken.end(),
                                    [&](const QRectF& t) { return t.intersects(box); });
            });
            if (corner == std::end(corners)) continue;
            const QRectF box(*corner, size);
            taken.push_back(box);
            TPlanInset inset;
            inset.Ring = r;
            inset.Mark = marks[s.Insets.size()];
            inset.Scale = scale;
            inset.BoxMm = box;
            inset.View.OriginX = (b.x1 + b.x2) / 2;
            inset.View.OriginY = (b.y1 + b.y2) / 2;
            inset.View.Scale = k;
            inset.View.HalfWidth = size.width() / 2;
            inset.View.HalfHeight = (size.height() - captionMm) / 2;
            inset.Neighbours = inside;
            inset.CaptionMm = captionMm;
            s.Insets.push_back(inset);
            break;
        }
    }
}

// The circle around a boxed ring on the plan: its centre (map) and radius (millimetres of paper).
std::pair<TMapPoint, double> InsetCircle(const TPlotPlanData& data, const TPlanSheet& s,
                                         const TPlanInset& inset) {
    const TMapRect b = RingBounds(data.Rings[inset.Ring]);
    return {TMapPoint((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2),
            std::hypot(b.x2 - b.x1, b.y2 - b.y1) / 2 * 1000.0 / s.Scale + 1.5};
}

// An octagon around a circle, on paper.
QPolygonF AroundCircle(const QPointF& centre, double radius) {
    QPolygonF poly;
    for (int i = 0; i <= 8; ++i) {
        const double a = (i % 8) * M_PI / 4 + M_PI / 8;
        poly << centre + QPointF(std::cos(a), std::sin(a)) * (radius / std::cos(M_PI / 8));
    }
    return poly;
}

// The texts of the plan itself: all rings but those in boxes, kept off the boxed rings' circles.
TLabelScope PlanScope(const TPlotPlanData& data, const TPlanSheet& s) {
    TLabelScope scope;
    scope.Rings.assign(data.Rings.size(), true);
    const double metresPerMm = s.Scale / 1000.0;
    for (const TPlanInset& inset : s.Insets) {
        if (inset.Ring >= scope.Rings.size()) continue;
        scope.Rings[inset.Ring] = false;
        const auto [centre, radius] = InsetCircle(data, s, inset);
        scope.Reserved.push_back(AroundCircle(PaperMm(data, centre, metresPerMm), radius));
    }
    return scope;
}

// The texts of a box: its ring's numbers and lengths, and the numbers of the other rings' nodes in the box.
// A hole's texts go outside it there: the box has room around the ring.
int AddInsetLabels(TMap& map, const TPlotPlanData& data, const TPlanInset& inset) {
    TLabelScope scope;
    scope.HolesTextsOutside = true;
    scope.Rings.assign(data.Rings.size(), false);
    scope.Rings[inset.Ring] = true;
    const TMapPoint corner = inset.View.ToMap(QPointF(0, 0));
    const TMapPoint opposite = inset.View.ToMap(QPointF(2 * inset.View.HalfWidth, 2 * inset.View.HalfHeight));
    scope.NumbersWithin = TMapRect(std::min(corner.x, opposite.x), std::min(corner.y, opposite.y),
                                   std::max(corner.x, opposite.x), std::max(corner.y, opposite.y));
    return AddPlotLabels(map, data, inset.Scale / 1000.0, scope);
}

// The map at a scale in a drawing of a size (millimetres), centred on a point. The visible width comes from
// the drawing's width in whole pixels, so that the scale is exact.
void ShowAtScale(const TMap& map, TMapView& view, const QSizeF& sizeMm, int scale, double x, double y) {
    const int width = std::max(1, static_cast<int>(std::lround(sizeMm.width() * kPxPerMm)));
    const int height = std::max(1, static_cast<int>(std::lround(sizeMm.height() * kPxPerMm)));
    FollowMapUnits(view, map);
    view.SetScreenSize(width, height);
    view.ZoomTo(width / kPxPerMm * scale / 1000.0, x, y);
}

// The map's view on the frame, with the texts of the plan.
void ShowPlanView(TMap& map, TMapView& view, const TPlotPlanData& data, const TPlanSheet& s) {
    ShowAtScale(map, view, s.FrameMm.size(), s.Scale, s.View.OriginX, s.View.OriginY);
    AddPlotLabels(map, data, s.Scale / 1000.0, PlanScope(data, s));
}

// Where each box's mark goes beside its circle: the first of eight places around it that covers no text of
// the plan, no side of a ring, no other circle and no earlier mark.
void PlaceInsetMarks(const TPlotPlanData& data, TPlanSheet& s, std::vector<QPolygonF> taken) {
    const double metresPerMm = s.Scale / 1000.0;
    auto paper = [&](const TMapPoint& p) { return PaperMm(data, p, metresPerMm); };
    std::vector<QLineF> sides;
    for (const TMapPoints& ring : data.Rings)
        for (size_t i = 0; i < ring.size() && ring.size() > 1; ++i)
            sides.emplace_back(paper(ring[i]), paper(ring[(i + 1) % ring.size()]));
    for (const TPlanInset& inset : s.Insets) {
        const auto [centre, radius] = InsetCircle(data, s, inset);
        taken.push_back(AroundCircle(paper(centre), radius));
    }
    auto crosses = [&](const QRectF& r) {
        for (const QLineF& side : sides) {
            if (r.contains(side.p1()) || r.contains(side.p2())) return true;
            const QLineF edges[] = {{r.topLeft(), r.topRight()},
                                    {r.topRight(), r.bottomRight()},
                                    {r.bottomRight(), r.bottomLeft()},
                                    {r.bottomLeft(), r.topLeft()}};
            for (const QLineF& e : edges)
                if (side.intersects(e, nullptr) == QLineF::BoundedIntersection) return true;
        }
        return false;
    };
    TMapStyle style = PlotLabelStyle(9);
    style.TextFontBold = true;
    std::vector<QPolygonF> marks;
    for (TPlanInset& inset : s.Insets) {
        // Named variables, not a structured binding: the lambdas below capture them.
        const std::pair<TMapPoint, double> circleAt = InsetCircle(data, s, inset);
        const TMapPoint centre = circleAt.first;
        const double radius = circleAt.second;
        const QSizeF size = TextSizeMm(inset.Mark, style);
        const double reach = radius + 0.5 + std::hypot(size.width(), size.height()) / 2;
        // Clear of everything and nearer its own circle; else clear of everything; else clear of the other
        // marks at least, further out where need be (circles inside circles at a small scale).
        auto place = [&](int k) {
            const double a = M_PI / 4 - (k % 8) * M_PI / 4; // top right first, then round
            const int circle = k / 8;
            return paper(centre) + QPointF(std::cos(a), std::sin(a)) * (reach + circle * size.height());
        };
        auto nearest = [&](const QPointF& at) {
            for (const TPlanInset& other : s.Insets) {
                if (&other == &inset) continue;
                const auto [otherAt, otherRadius] = InsetCircle(data, s, other);
                if (QLineF(at, paper(centre)).length() - radius >=
                    QLineF(at, paper(otherAt)).length() - otherRadius)
                    return false;
            }
            return true;
        };
        std::optional<QPointF> chosen;
        for (int rule = 0; rule < 3 && !chosen; ++rule)
            for (int k = 0; k < (rule == 2 ? 64 : 8) && !chosen; ++k) {
                const QPointF at = place(k);
                const QPolygonF box = TextBox(at, QPointF(1, 0), size);
                const bool free = rule == 2 ? ClearOf(marks, box)
                                            : !crosses(box.boundingRect()) && ClearOf(taken, box) &&
                                                  ClearOf(marks, box) && (rule == 1 || nearest(at));
                if (free) chosen = at;
            }
        const QPointF at = chosen ? *chosen : place(0);
        marks.push_back(TextBox(at, QPointF(1, 0), size));
        inset.MarkAt = MapFromPaper(data, at, metresPerMm);
    }
}

// The map as the plan draws it: without selection, the node numbers and side lengths always.
void RenderPlanMap(QPainter& p, const TMap& map, const TMapView& view) {
    TRenderOptions options;
    options.LogicalDpi = 96;
    options.DrawSelection = false;
    for (const QString& name : {kLayerInfoNumbering, kLayerInfoDistances})
        if (const TMapLayer* layer = map.FindLayer(name)) options.TextsAlwaysDrawn.push_back(layer);
    TMapRenderer::Render(p, map, view, options);
}

// The map in a box's drawing (millimetres of the painter's page), with the texts of the box's ring only.
void RenderInsetMap(QPainter& p, TMap& map, TMapView& view, const TPlotPlanData& data,
                    const TPlanInset& inset, const QSizeF& sizeMm) {
    ShowAtScale(map, view, sizeMm, inset.Scale, inset.View.OriginX, inset.View.OriginY);
    AddInsetLabels(map, data, inset);
    // The neighbours' names are placed for the plan's scale.
    TMapLayer* cosmetic = map.FindLayer(kLayerCosmetic);
    const bool shown = cosmetic && cosmetic->Visible;
    if (cosmetic) cosmetic->Visible = false;
    RenderPlanMap(p, map, view);
    if (cosmetic) cosmetic->Visible = shown;
}

// The box's drawing (under its caption) on the painter's page.
QRectF InsetDrawingMm(const TPlanSheet& s, const TPlanInset& inset) {
    const QRectF box = inset.BoxMm.translated(s.FrameMm.topLeft());
    return QRectF(box.x(), box.y() + inset.CaptionMm, box.width(), box.height() - inset.CaptionMm);
}

// The box's drawing, clipped to it by the painter, or (`clip` false) to be clipped by what the painter's
// output goes into. The map is given back with the plan's view and texts.
void DrawInsetDrawing(QPainter& p, TMap& map, TMapView& view, const TPlotPlanData& data, const TPlanSheet& s,
                      const TPlanInset& inset, bool clip) {
    const double mm = kPxPerMm;
    const QRectF drawing = InsetDrawingMm(s, inset);
    p.save();
    p.translate(drawing.topLeft() * mm);
    if (clip) p.setClipRect(QRectF(0, 0, drawing.width() * mm, drawing.height() * mm));
    RenderInsetMap(p, map, view, data, inset, drawing.size());
    p.restore();
    ShowPlanView(map, view, data, s);
}

// The small ring circled and marked on the plan, and its box. `clips`: the painter keeps a clip; an SVG
// does not, and its boxes' drawings are added to it afterwards, each in a clip path of its own.
void DrawInset(QPainter& p, TMap& map, TMapView& view, const TPlotPlanData& data, const TPlanSheet& s,
               const TPlanInset& inset, bool clips) {
    const double mm = kPxPerMm;
    const auto [circleAt, radius] = InsetCircle(data, s, inset);
    const QPointF centre = s.ToPageMm(circleAt);
    p.setPen(QPen(Qt::black, 0.8, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre * mm, radius * mm, radius * mm);
    p.setPen(Qt::black);
    p.setFont(PlanFont(9, true));
    const QPointF markAt =
        inset.MarkAt ? s.ToPageMm(*inset.MarkAt) : centre + QPointF(radius * 0.71 + 2, -radius * 0.71 - 2);
    p.drawText(QRectF((markAt.x() - 4) * mm, (markAt.y() - 3) * mm, 8 * mm, 6 * mm), Qt::AlignCenter,
               inset.Mark);

    const QRectF box = inset.BoxMm.translated(s.FrameMm.topLeft());
    const QRectF drawing = InsetDrawingMm(s, inset);
    const QRectF boxPx(box.topLeft() * mm, box.size() * mm);
    p.fillRect(boxPx, Qt::white);
    if (clips) DrawInsetDrawing(p, map, view, data, s, inset, true);

    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(boxPx);
    p.drawLine(QPointF(box.left(), drawing.top()) * mm, QPointF(box.right(), drawing.top()) * mm);
    p.setFont(PlanFont(8));
    p.drawText(
        QRectF((box.left() + 2) * mm, box.top() * mm, (box.width() - 4) * mm, kPlanInsetCaptionMm * mm),
        Qt::AlignLeft | Qt::AlignVCenter, InsetCaption(inset.Mark, inset.Scale));
    // The neighbours inside, under the caption, wrapped to the box.
    p.setFont(PlanFont(7, false, true));
    QStringList lines;
    for (size_t n : inset.Neighbours)
        if (n < data.Neighbours.size()) lines << InsetNeighbourLine(data.Neighbours[n].Name);
    if (!lines.isEmpty())
        p.drawText(QRectF((box.left() + 2) * mm, (box.top() + kPlanInsetCaptionMm - 0.5) * mm,
                          (box.width() - 4) * mm, (inset.CaptionMm - kPlanInsetCaptionMm) * mm),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, lines.join(QLatin1Char('\n')));
}

void DrawNorthArrow(QPainter& p, const QPointF& tipPx) {
    const double mm = kPxPerMm;
    QPainterPath left, right;
    const QPointF base(tipPx.x(), tipPx.y() + 12 * mm), notch(tipPx.x(), tipPx.y() + 9 * mm);
    left.moveTo(tipPx);
    left.lineTo(tipPx.x() - 3 * mm, base.y());
    left.lineTo(notch);
    left.closeSubpath();
    right.moveTo(tipPx);
    right.lineTo(tipPx.x() + 3 * mm, base.y());
    right.lineTo(notch);
    right.closeSubpath();
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(Qt::black);
    p.drawPath(left);
    p.setBrush(Qt::white);
    p.drawPath(right);
    p.setFont(PlanFont(9, true));
    p.drawText(QRectF(tipPx.x() - 6 * mm, tipPx.y() - 6 * mm, 12 * mm, 5 * mm), Qt::AlignCenter,
               QStringLiteral("Пн"));
}

// A bar of two cells of half its length each, as long as fits into 50 mm of paper.
void DrawScaleBar(QPainter& p, const QPointF& leftPx, int scale) {
    const double mm = kPxPerMm;
    double metres = 1;
    for (double decade = 0.1; decade <= 1e6; decade *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (decade * m * 1000.0 / scale <= 50.0) metres = decade * m;
    const double lengthMm = metres * 1000.0 / scale;
    const double h = 1.6 * mm;
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(leftPx.x(), leftPx.y(), lengthMm / 2 * mm, h));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(leftPx.x() + lengthMm / 2 * mm, leftPx.y(), lengthMm / 2 * mm, h));
    p.setFont(PlanFont(7));
    auto label = [&](double atMm, double value) {
        p.drawText(QRectF(leftPx.x() + atMm * mm - 10 * mm, leftPx.y() + h + 0.5 * mm, 20 * mm, 4 * mm),
                   Qt::AlignHCenter | Qt::AlignTop, QString::number(value, 'g', 6));
    };
    label(0, 0);
    label(lengthMm / 2, metres / 2);
    label(lengthMm, metres);
    p.drawText(QRectF(leftPx.x() + lengthMm * mm + 4 * mm, leftPx.y() - 1 * mm, 10 * mm, 4 * mm),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("м"));
}

// Draws the whole sheet; the painter works in the renderer's logical pixels (96 per inch). `onWhite`: the
// painter's device is white already and keeps the painter's clip, so neither the paper nor the margins need
// painting (the frame's border covers the edge of the clip).
void DrawPlan(QPainter& p, TMap& map, TMapView& view, const TPlotPlanData& data, const TPlanSheet& s,
              bool clips = true, bool onWhite = false) {
    const double mm = kPxPerMm;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (!onWhite) p.fillRect(QRectF(0, 0, s.PageMm.width() * mm, s.PageMm.height() * mm), Qt::white);

    const QRectF frame(s.FrameMm.x() * mm, s.FrameMm.y() * mm, s.FrameMm.width() * mm,
                       s.FrameMm.height() * mm);
    p.save();
    p.translate(frame.topLeft());
    p.setClipRect(QRectF(0, 0, frame.width(), frame.height()));
    RenderPlanMap(p, map, view);
    p.restore();
    // What the map draws beyond the frame is covered too: an SVG keeps no clip, and the layers of a
    // valuation file (zone, districts) reach far past the plot.
    // (A little beyond the page, so that no antialiased edge of a line shows at the border.)
    const QRectF page =
        QRectF(0, 0, s.PageMm.width() * mm, s.PageMm.height() * mm).adjusted(-mm, -mm, mm, mm);
    for (const QRectF& margin :
         {QRectF(page.left(), page.top(), page.width(), frame.top() - page.top()),
          QRectF(page.left(), frame.bottom(), page.width(), page.bottom() - frame.bottom()),
          QRectF(page.left(), frame.top(), frame.left() - page.left(), frame.height()),
          QRectF(frame.right(), frame.top(), page.right() - frame.right(), frame.height())})
        if (margin.isValid() && !onWhite) p.fillRect(margin, Qt::white);
    for (const TPlanInset& inset : s.Insets)
        DrawInset(p, map, view, data, s, inset, clips);

    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);

    p.setPen(Qt::black);
    p.setFont(PlanFont(14, true));
    p.drawText(QRectF(0, 8 * mm, s.PageMm.width() * mm, 8 * mm), Qt::AlignCenter,
               QStringLiteral("План земельної ділянки"));
    p.setFont(PlanFont(11));
    p.drawText(QRectF(0, 16 * mm, s.PageMm.width() * mm, 7 * mm), Qt::AlignCenter,
               data.CadastralNumber.isEmpty()
                   ? QStringLiteral("Кадастровий номер не вказано")
                   : QStringLiteral("Кадастровий номер %1").arg(data.CadastralNumber));

    DrawNorthArrow(p, QPointF(frame.right() - 10 * mm, frame.top() + 8 * mm));

    const double y0 = frame.bottom() + 5 * mm;
    const double x0 = frame.left();
    p.setPen(Qt::black);
    p.setFont(PlanFont(10));
    const QStringList lines{
        // With a decimal comma, as the side lengths and the catalogue beside the drawing.
        QStringLiteral("Площа: %1").arg(QString(data.AreaText).replace(QLatin1Char('.'), QLatin1Char(','))),
        QStringLiteral("Масштаб %1").arg(ScaleText(s.Scale)),
        QStringLiteral("Система координат: %1").arg(data.CoordSystemName),
        data.UnlabelledSides > 0 ? QStringLiteral("Довжини сторін — у метрах (короткі не підписано).")
                                 : QStringLiteral("Довжини сторін — у метрах."),
    };
    // The legend on the left, the scale bar in the last 60 mm of the frame's width.
    const double legendMm = std::min(120.0, s.FrameMm.width() - 65);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(x0, y0 + i * 6 * mm, legendMm * mm, 6 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                   lines[i]);
    DrawScaleBar(p, QPointF(frame.right() - 60 * mm, y0 + 8 * mm), s.Scale);
}

bool RenderTo(QIODevice* device, TPlanFormat format, TMap& map, TMapView& view, const TPlotPlanData& data,
              const TPlanSheet& s) {
    const double mm = kPxPerMm;
    switch (format) {
    case TPlanFormat::Svg: {
        // The plan, then the drawing of each box added in a clip path of its own: Qt's SVG writer keeps
        // no clip, and the map in a box reaches beyond it.
        auto write = [&](QIODevice* out, const std::function<void(QPainter&)>& draw) {
            QSvgGenerator svg;
            svg.setOutputDevice(out);
            svg.setSize(QSize(static_cast<int>(std::lround(s.PageMm.width() * mm)),
                              static_cast<int>(std::lround(s.PageMm.height() * mm))));
            svg.setViewBox(QRectF(0, 0, s.PageMm.width() * mm, s.PageMm.height() * mm));
            svg.setResolution(96);
            svg.setTitle(QStringLiteral("План земельної ділянки %1").arg(data.CadastralNumber));
            QPainter p;
            if (!p.begin(&svg)) return false;
            draw(p);
            return p.end();
        };
        QBuffer plan;
        plan.open(QIODevice::WriteOnly);
        if (!write(&plan, [&](QPainter& p) { DrawPlan(p, map, view, data, s, false); })) break;
        QByteArray text = plan.data();
        const qsizetype end = text.lastIndexOf("</svg>");
        if (end < 0) break;
        QByteArray boxes;
        bool drawn = true;
        for (size_t i = 0; i < s.Insets.size() && drawn; ++i) {
            QBuffer part;
            part.open(QIODevice::WriteOnly);
            drawn = write(&part,
                          [&](QPainter& p) { DrawInsetDrawing(p, map, view, data, s, s.Insets[i], false); });
            const QByteArray& bytes = part.data();
            const qsizetype defs = bytes.indexOf("<defs>"), from = bytes.indexOf("</defs>"),
                            to = bytes.lastIndexOf("</svg>");
            if (!drawn || defs < 0 || from < defs || to < from) {
                drawn = false;
                break;
            }
            // The box's own definitions (gradients, patterns) go with it, their names made its own.
            const QByteArray prefix = "plan-box-" + QByteArray::number(qulonglong(i) + 1) + '-';
            auto own = [&](QByteArray piece) {
                return piece.replace("id=\"", "id=\"" + prefix)
                    .replace("url(#", "url(#" + prefix)
                    .replace("href=\"#", "href=\"#" + prefix);
            };
            // Inside the box's border, which is drawn already.
            const QRectF drawing = InsetDrawingMm(s, s.Insets[i]);
            const QRectF clip =
                QRectF(drawing.topLeft() * mm, drawing.size() * mm).adjusted(0.5, 0.5, -0.5, -0.5);
            boxes += "<defs>" + own(bytes.mid(defs + 6, from - defs - 6));
            boxes += QStringLiteral("<clipPath id=\"plan-box-%1\"><rect x=\"%2\" y=\"%3\" width=\"%4\" "
                                    "height=\"%5\"/></clipPath></defs>\n<g clip-path=\"url(#plan-box-%1)\">")
                         .arg(i + 1)
                         .arg(clip.x(), 0, 'f', 3)
                         .arg(clip.y(), 0, 'f', 3)
                         .arg(clip.width(), 0, 'f', 3)
                         .arg(clip.height(), 0, 'f', 3)
                         .toUtf8();
            boxes += own(bytes.mid(from + 7, to - from - 7));
            boxes += "</g>\n";
            // The border and the line under the caption once more, over the drawing's edge.
            const QRectF box(s.Insets[i].BoxMm.translated(s.FrameMm.topLeft()).topLeft() * mm,
                             s.Insets[i].BoxMm.size() * mm);
            boxes +=
                QStringLiteral("<g fill=\"none\" stroke=\"#000000\" stroke-width=\"0.8\"><rect x=\"%1\" "
                               "y=\"%2\" width=\"%3\" height=\"%4\"/><line x1=\"%1\" y1=\"%5\" x2=\"%6\" "
                               "y2=\"%5\"/></g>\n")
                    .arg(box.x(), 0, 'f', 3)
                    .arg(box.y(), 0, 'f', 3)
                    .arg(box.width(), 0, 'f', 3)
                    .arg(box.height(), 0, 'f', 3)
                    .arg(drawing.top() * mm, 0, 'f', 3)
                    .arg(box.right(), 0, 'f', 3)
                    .toUtf8();
        }
        if (!drawn) break;
        if (!boxes.isEmpty()) {
            // Clip paths are SVG 1.1; Qt's writer declares the Tiny profile, which has none.
            text.replace(" version=\"1.2\" baseProfile=\"tiny\"", " version=\"1.1\"");
            text.insert(text.lastIndexOf("</svg>"), boxes);
        }
        return device->write(text) == text.size();
    }
    case TPlanFormat::Pdf: {
        QPdfWriter pdf(device);
        pdf.setPageSize(QPageSize(s.PageMm, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        pdf.setResolution(1200);
        pdf.setTitle(QStringLiteral("План земельної ділянки %1").arg(data.CadastralNumber));
        pdf.setCreator(QStringLiteral("Zemlyar"));
        QPainter p;
        if (!p.begin(&pdf)) break;
        p.scale(pdf.resolution() / 96.0, pdf.resolution() / 96.0);
        DrawPlan(p, map, view, data, s);
        if (!p.end()) break;
        return true;
    }
    case TPlanFormat::Png: {
        const double dpi = kPlanPngDpi;
        QImage image(static_cast<int>(std::lround(s.PageMm.width() / 25.4 * dpi)),
                     static_cast<int>(std::lround(s.PageMm.height() / 25.4 * dpi)), QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.scale(dpi / 96.0, dpi / 96.0);
            DrawPlan(p, map, view, data, s, true, true);
        }
        const QByteArray png = EncodePlanPng(image);
        if (png.isEmpty() || device->write(png) != png.size()) break;
        return true;
    }
    }
    return false;
}

// The map of the parcel laid out on the sheet (in: its page and frame; out: the scale and view) with the
// labels of the nodes, sides and neighbours.
bool PreparePlan(const pugi::xml_node& root, int parcelIndex, int scale, TMap& map, TMapView& view,
                 TPlotPlanData& data, TPlanSheet& sheet, QString* error,
                 const TXmlStyles& styles = BuiltInXmlStyles()) {
    if (!BuildPlanMap(map, root, parcelIndex, &data, error, styles)) return false;
    if (!LayOutPlan(data, scale, &sheet, error)) return false;

    // The map's view is the frame; labels are offset in millimetres of paper.
    ShowAtScale(map, view, sheet.FrameMm.size(), sheet.Scale, sheet.View.OriginX, sheet.View.OriginY);
    try {
        BuildLabelLayers(map, view, sheet.FrameMm.width() / 10.0, true);
        const double metresPerMm = sheet.Scale / 1000.0;
        // The neighbours' names first: the boxes keep clear of them.
        const std::vector<TNeighbourName> names = NeighbourNames(map, data, metresPerMm);
        std::vector<QRectF> nameRects;
        nameRects.reserve(names.size());
        for (const TNeighbourName& n : names)
            nameRects.push_back(PaperToFrame(data, sheet, NameBox(data, n, metresPerMm)));
        LayOutInsets(data, sheet, nameRects);
        // The lengths that fit nowhere: in the boxes at their scales, on the plan at the sheet's.
        int unlabelled = 0;
        for (const TPlanInset& inset : sheet.Insets)
            unlabelled += AddInsetLabels(map, data, inset);
        std::vector<QPolygonF> placed;
        TLabelScope scope = PlanScope(data, sheet);
        scope.Placed = &placed;
        unlabelled += AddPlotLabels(map, data, metresPerMm, scope);
        data.UnlabelledSides = unlabelled;
        // The names of the neighbours inside a boxed hole are under the box's caption; the marks keep
        // clear of the names on the plan.
        std::vector<const TNeighbourName*> onPlan;
        for (const TNeighbourName& n : names) {
            if (std::any_of(sheet.Insets.begin(), sheet.Insets.end(), [&](const TPlanInset& inset) {
                    return std::find(inset.Neighbours.begin(), inset.Neighbours.end(), n.Neighbour) !=
                           inset.Neighbours.end();
                }))
                continue;
            onPlan.push_back(&n);
            placed.push_back(NameBox(data, n, metresPerMm));
        }
        PlaceInsetMarks(data, sheet, std::move(placed));
        if (TMapLayer* cosmetic = map.FindLayer(kLayerCosmetic))
            for (const TNeighbourName* n : onPlan)
                cosmetic->AddFeature(TMapFeature::MakeText(n->At, data.Neighbours[n->Neighbour].Name,
                                                           NeighbourNameStyle(), n->Angle));
    } catch (const TMapError& e) {
        if (error) *error = e.Text();
        return false;
    }
    return true;
}

} // namespace

TPlanSheet PlanSheetForPage(const QSizeF& pageMm) {
    TPlanSheet s;
    s.PageMm = pageMm;
    s.FrameMm = QRectF(3, 27, pageMm.width() - 6, pageMm.height() - 27 - 31);
    return s;
}

int PlanParcelIndex(const pugi::xml_node& root, const QString& cadastralNumber) {
    // A valuation file names its plot itself; the parcel only gives the neighbours.
    if (Find(root, "InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\Externals")) return 0;
    const QString wanted = cadastralNumber.trimmed();
    const QString zone = Text(Find(root, "InfoPart\\CadastralZoneInfo\\CadastralZoneNumber"));
    int index = 0, found = -1;
    for (pugi::xml_node quarter :
         Find(root, "InfoPart\\CadastralZoneInfo\\CadastralQuarters").children("CadastralQuarterInfo")) {
        const QString q = Text(quarter.child("CadastralQuarterNumber"));
        for (pugi::xml_node p : quarter.child("Parcels").children("ParcelInfo")) {
            const QString id = Text(p.child("ParcelMetricInfo").child("ParcelID"));
            if (found < 0 && !wanted.isEmpty() &&
                zone + QLatin1Char(':') + q + QLatin1Char(':') + id == wanted)
                found = index;
            ++index;
        }
    }
    if (found >= 0) return found;
    return index <= 1 ? 0 : -1;
}

bool DrawPlotPlanImages(const pugi::xml_node& root, int parcelIndex, const TPlanSheet& sheetIn, int scale,
                        TPlanImages* out, QString* error, const TXmlStyles& styles) {
    TMap map;
    TMapView view;
    TPlotPlanData data;
    TPlanSheet sheet = sheetIn;
    if (!PreparePlan(root, parcelIndex, scale, map, view, data, sheet, error, styles)) return false;
    QByteArray svg, png;
    for (auto [format, bytes] : {std::pair{TPlanFormat::Svg, &svg}, std::pair{TPlanFormat::Png, &png}}) {
        QBuffer buffer(bytes);
        if (!buffer.open(QIODevice::WriteOnly) || !RenderTo(&buffer, format, map, view, data, sheet) ||
            bytes->isEmpty()) {
            if (error) *error = QStringLiteral("Не вдалося намалювати план ділянки.");
            return false;
        }
    }
    out->Svg = std::move(svg);
    out->Png = std::move(png);
    out->Sheet = sheet;
    out->Data = std::move(data);
    return true;
}

bool WritePlotPlan(const pugi::xml_node& root, const QString& out, int scale, QString* error,
                   TPlanSheet* sheetOut, TPlotPlanData* dataOut, const TXmlStyles& styles) {
    TPlanFormat format;
    if (!PlanFormatFor(out, &format)) {
        if (error) *error = QStringLiteral("План записується лише у файл .svg, .pdf або .png.");
        return false;
    }
    TMap map;
    TMapView view;
    TPlotPlanData data;
    TPlanSheet sheet;
    if (!PreparePlan(root, 0, scale, map, view, data, sheet, error, styles)) return false;

    // Drawn into a temporary file beside the target, renamed over it once complete.
    const QFileInfo target(out);
    QString temp;
    {
        QTemporaryFile t(target.absolutePath() + QStringLiteral("/.plan-XXXXXX.") + target.suffix());
        t.setAutoRemove(false);
        if (!t.open()) {
            if (error)
                *error = QStringLiteral("Не вдалося створити файл у теці %1.")
                             .arg(QDir::toNativeSeparators(target.absolutePath()));
            return false;
        }
        temp = t.fileName();
    }
    bool drawn = false;
    {
        QFile file(temp);
        drawn = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                RenderTo(&file, format, map, view, data, sheet) && file.flush();
        file.close();
        drawn = drawn && file.error() == QFileDevice::NoError;
    }
    if (!drawn || QFileInfo(temp).size() == 0) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("Не вдалося записати план у файл %1.").arg(QDir::toNativeSeparators(out));
        return false;
    }
    // rename() replaces an earlier plan in one step: it stays whole until the new one is in place.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(out).constData()) != 0) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("Не вдалося записати план у файл %1.").arg(QDir::toNativeSeparators(out));
        return false;
    }
    QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (sheetOut) *sheetOut = sheet;
    if (dataOut) *dataOut = std::move(data);
    return true;
}

bool WritePlotPlan(const QString& exchangeFile, const QString& out, int scale, QString* error,
                   TPlanSheet* sheet, TPlotPlanData* data) {
    ExchangeDocument doc;
    if (const TStatus loaded = doc.LoadFromFile(exchangeFile); !loaded) {
        if (error)
            *error = QStringLiteral("Не вдалося прочитати файл обміну %1: %2")
                         .arg(QDir::toNativeSeparators(exchangeFile), loaded.Error());
        return false;
    }
    return WritePlotPlan(doc.DocumentElement(), out, scale, error, sheet, data);
}
