/*
 * Builds the GIS view of a valuation file and writes it as a GeoPackage or a DXF through GDAL/OGR.
 * LayersOf gathers the thematic layers from the map, filling their attributes from the XML blocks
 * of the file. It adds the neighbours as the plan reads them, the temporary layer, and the node
 * numbers and side lengths of the plot. WriteGisFile then picks the coordinate system (SK-63 plane
 * or WGS-84 through TConverter) and writes into a hidden file in the target folder. Only after the
 * dataset closes without error is that file renamed onto the target; on any failure it is deleted
 * and an explanatory message is returned.
 */
#include "mapexchange/GisExport.h"

#include "common/CodePage.h"
#include "exchange/ExchangePaths.h"
#include "map/MapControl.h"
#include "map/MapFeature.h"
#include "map/MapLayer.h"
#include "map/MapTables.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/PlotPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Layers that exist only in the GIS output, not on the map.
const QString kLayerNeighbours = QStringLiteral("Суміжники");
const QString kLayerNodeNumbers = QStringLiteral("Номери вузлів");
const QString kLayerSideLengths = QStringLiteral("Довжини сторін");

QString Text(const pugi::xml_node& n) {
    return ElementText(n).trimmed();
}

pugi::xml_node Find(const pugi::xml_node& start, const char* path) {
    return FindNodeAtPath(start, {}, SplitPath(QString::fromUtf8(path)));
}

// The n-th (1-based) child element of that name, or none.
pugi::xml_node NthChild(const pugi::xml_node& parent, const char* name, int n) {
    // A zero or negative n never matches, giving a null node, and the attributes read through it
    // are then empty.
    int k = 0;
    for (pugi::xml_node c : parent.children(name))
        if (++k == n) return c;
    return {};
}

// The text at a path below an element ("A\B"), empty when it is missing.
QString At(const pugi::xml_node& e, const char* path) {
    // A null element gives an empty text without any search, so a missing block simply leaves its
    // columns blank.
    return e ? Text(Find(e, path)) : QString();
}

// One GIS column: its field name and the path of its value below the object's element.
struct TFieldSource {
    const char* Field;
    const char* Path; // below the object's element
};

// The attributes of the thematic layers: the elements of each block, by their own names.
const std::vector<TFieldSource> kPlotFields = {
    {"Population", "Population"},
    {"ValuationYear", "ValuationYear"},
    {"Region", "DescriptionOfTerritory\\Region\\Name"},
    {"KOATUU", "DescriptionOfTerritory\\Region\\KOATUU"},
    {"District", "DescriptionOfTerritory\\District"},
    {"Rada", "DescriptionOfTerritory\\Rada"},
    {"Nrd", "Nrd"},
    {"Km1", "Km1"},
    {"Km2", "Km2"},
    {"Km3", "Km3"},
    {"Kmc1", "Kmc1"},
    {"KmcIndustry", "KmcIndustry"},
    {"KmcHealth", "KmcHealth"},
    {"KmcNatureReserve", "KmcNatureReserve"},
    {"Kls", "Kls"},
};
const std::vector<TFieldSource> kDistrictFields = {
    {"DistrictNumber", "DistrictNumber"},
    {"Km4", "Km4"},
    {"Klk", "Klk"},
    {"Area", "DistrictArea\\Size"},
};
const std::vector<TFieldSource> kAgrDistrictFields = {
    {"AgrDistrictNumber", "AgrDistrictNumber"},
    {"AgrDistrictName", "AgrDistrictName"},
    {"Area", "AreaAgrDistrict\\Size"},
};
const std::vector<TFieldSource> kAgroGroupFields = {
    {"CodeAgroGroup", "CodeAgroGroup"},
    {"Area", "AgroGroupArea\\Size"},
};
const std::vector<TFieldSource> kZoneFields = {
    {"TerritorialZoneID", "TerritorialZoneNumber\\TerritorialZoneID"},
    {"TerritorialZoneCode", "TerritorialZoneNumber\\TerritorialZoneCode"},
};

// The fixed leading columns come first, then one per source. ThematicLayer appends values in the
// same order, which keeps each value under its field.
QStringList FieldNames(const QStringList& first, const std::vector<TFieldSource>& sources) {
    QStringList names = first;
    for (const TFieldSource& s : sources)
        names << QString::fromUtf8(s.Field);
    return names;
}

// Always adds exactly one value per source, empty when the element is null, so every row has as
// many values as the layer has fields.
void AppendValues(QStringList& values, const pugi::xml_node& e, const std::vector<TFieldSource>& sources) {
    for (const TFieldSource& s : sources)
        values << At(e, s.Path);
}

// The parcel of a land-management part (0-based, as the plan counts them).
pugi::xml_node ParcelAt(const pugi::xml_node& root, int index, QString* cadastralNumber) {
    // Counts parcels across all quarters in document order. The cadastral number is set only when
    // the zone, quarter and parcel ID are all non-empty; for example, "01", "002" and "0003" give
    // "01:002:0003".
    int k = 0;
    const QString zone = Text(Find(root, "InfoPart\\CadastralZoneInfo\\CadastralZoneNumber"));
    for (pugi::xml_node quarter :
         Find(root, "InfoPart\\CadastralZoneInfo\\CadastralQuarters").children("CadastralQuarterInfo"))
        for (pugi::xml_node p : quarter.child("Parcels").children("ParcelInfo"))
            if (k++ == index) {
                const QString q = Text(quarter.child("CadastralQuarterNumber"));
                const QString id = Text(p.child("ParcelMetricInfo").child("ParcelID"));
                if (cadastralNumber && !zone.isEmpty() && !q.isEmpty() && !id.isEmpty())
                    *cadastralNumber = zone + QLatin1Char(':') + q + QLatin1Char(':') + id;
                return p;
            }
    return {};
}

// When the plan index is negative the first parcel is used.
int PlotParcelIndex(const pugi::xml_node& root) {
    const pugi::xml_node plot =
        Find(root, "InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation");
    const int index = PlanParcelIndex(root, Text(plot.child("CadastralNumber")));
    return index < 0 ? 0 : index;
}

// Parts are copied only for the four drawable types; any other type leaves the feature without
// geometry.
TGisFeature FeatureOf(const TMapFeature& f) {
    TGisFeature g;
    g.Type = f.Type;
    // A block whose boundary could not be built stands on the map as a point at (0, 0): no geometry.
    if (f.Type == TFeatureType::Region || f.Type == TFeatureType::Line || f.Type == TFeatureType::Point ||
        f.Type == TFeatureType::Text)
        g.Parts = f.Parts;
    return g;
}

bool IsPlaceholder(const TMapFeature& f) {
    return f.Type != TFeatureType::Region;
}

QString ValueOf(const TMapLayer& layer, int index, const QString& field) {
    const int i = layer.Dataset().FieldIndex(field);
    if (i < 0) return QString();
    return layer.Dataset().Value(layer.KeyAt(index), i).toString();
}

// One thematic layer of the map with the attributes of its blocks.
TGisLayer ThematicLayer(const TMap& map, const QString& name, const pugi::xml_node& plot,
                        const pugi::xml_node& root) {
    // The values of each row are the uid, then the plot's fixed columns or the agro group's
    // parent, then the sources of the layer, matching the field list built below.
    TGisLayer out;
    out.Name = name;
    const TMapLayer* layer = map.FindLayer(name);
    const bool isPlot = name == kLayerOcDilanka, isDistrict = name == kLayerOcRaion,
               isAgr = name == kLayerSelhRaion, isAgro = name == kLayerAgroGroup,
               isZone = name == kLayerTerrZone;
    const std::vector<TFieldSource>& sources = isPlot       ? kPlotFields
                                               : isDistrict ? kDistrictFields
                                               : isAgr      ? kAgrDistrictFields
                                               : isAgro     ? kAgroGroupFields
                                                            : kZoneFields;
    if (isPlot)
        out.Fields =
            FieldNames({QStringLiteral("uid"), QStringLiteral("CadastralNumber"), QStringLiteral("Area"),
                        QStringLiteral("Category"), QStringLiteral("Purpose"), QStringLiteral("Use")},
                       sources);
    else if (isAgro)
        out.Fields = FieldNames({QStringLiteral("uid"), QStringLiteral("parent")}, sources);
    else
        out.Fields = FieldNames({QStringLiteral("uid")}, sources);
    // A missing map layer still gives the layer with its fields, but with no features.
    if (!layer) return out;

    for (int i = 0; i < layer->FeatureCount(); ++i) {
        const TMapFeature& f = layer->FeatureAt(i);
        TGisFeature g = FeatureOf(f);
        // A placeholder keeps its row and attributes but loses its point at (0, 0).
        if (IsPlaceholder(f)) g.Parts.clear();
        const QString uid = ValueOf(*layer, i, QStringLiteral("uid"));
        const QString parent = ValueOf(*layer, i, QStringLiteral("parent"));
        g.Values << (uid.isEmpty() && isPlot ? QStringLiteral("1") : uid);
        pugi::xml_node e;
        if (isPlot) {
            e = plot;
            // The plot's own CadastralNumber wins. Only when it is empty does ParcelAt get a
            // pointer to fill it from the parcel's zone, quarter and ID.
            QString number = Text(plot.child("CadastralNumber"));
            const pugi::xml_node parcel =
                ParcelAt(root, PlotParcelIndex(root), number.isEmpty() ? &number : nullptr);
            QString area = At(plot, "AreaTerritory\\Size");
            if (area.isEmpty()) area = At(parcel, "ParcelMetricInfo\\Area\\Size");
            g.Values << number << area << At(parcel, "CategoryPurposeInfo\\Category")
                     << At(parcel, "CategoryPurposeInfo\\Purpose") << At(parcel, "CategoryPurposeInfo\\Use");
        } else if (isDistrict) {
            // The uid is taken as a 1-based position among the ValuationDistrict elements. A uid
            // that is not a number becomes 0, which finds nothing, so the row's attributes stay
            // empty.
            e = NthChild(plot.child("ValuationDistricts"), "ValuationDistrict", uid.toInt());
        } else if (isAgr) {
            e = NthChild(plot, "NaturalAgriculturalsDistrict", uid.toInt());
        } else if (isAgro) {
            g.Values << parent;
            // The parent picks the agricultural district (the first one when parent is empty), and
            // the uid picks the agro group inside it.
            e = NthChild(NthChild(plot, "NaturalAgriculturalsDistrict", parent.isEmpty() ? 1 : parent.toInt())
                             .child("AgroGroups"),
                         "AgroGroup", uid.toInt());
        } else if (isZone) {
            // Every zone feature reads the same single TerritorialZoneInfo block.
            e = Find(root, "InfoPart\\TerritorialZoneInfo");
        }
        AppendValues(g.Values, e, sources);
        out.Features.push_back(std::move(g));
    }
    return out;
}

// Takes all non-computed fields. Only regions, lines and points are kept, and their kinds may mix,
// hence the Any kind.
TGisLayer TemporaryLayer(const TMap& map) {
    TGisLayer out;
    out.Name = kLayerTemporary;
    out.Kind = TGisKind::Any;
    const TMapLayer* layer = map.FindLayer(kLayerTemporary);
    if (!layer) return out;
    for (const TMapField& f : layer->Dataset().Fields())
        if (!f.IsComputed()) out.Fields << f.Name;
    for (int i = 0; i < layer->FeatureCount(); ++i) {
        const TMapFeature& f = layer->FeatureAt(i);
        if (f.Type != TFeatureType::Region && f.Type != TFeatureType::Line && f.Type != TFeatureType::Point)
            continue;
        TGisFeature g = FeatureOf(f);
        for (const QString& name : out.Fields)
            g.Values << ValueOf(*layer, i, name);
        out.Features.push_back(std::move(g));
    }
    return out;
}

TGisLayer NeighbourLayer(const std::vector<TPlanNeighbour>& neighbours) {
    TGisLayer out;
    out.Name = kLayerNeighbours;
    out.Kind = TGisKind::Line;
    out.Fields = {QStringLiteral("Name")};
    for (const TPlanNeighbour& n : neighbours) {
        TGisFeature g;
        g.Type = TFeatureType::Line;
        g.Parts = n.Lines;
        g.Values << n.Name;
        out.Features.push_back(std::move(g));
    }
    return out;
}

// A text along a side reads from left to right.
double ReadableAngle(const TMapPoint& a, const TMapPoint& b) {
    double angle = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
    if (angle > 90) angle -= 180;
    if (angle < -90) angle += 180;
    return angle;
}

// The node numbers and side lengths of the plot as the plan writes them.
void PlotLabelLayers(const TMap& map, std::vector<TGisLayer>& layers) {
    TGisLayer nodes, sides;
    nodes.Name = kLayerNodeNumbers;
    nodes.Kind = TGisKind::Point;
    nodes.Fields = {QStringLiteral("Number"), QStringLiteral("X"), QStringLiteral("Y")};
    sides.Name = kLayerSideLengths;
    sides.Kind = TGisKind::Line;
    sides.Fields = {QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Length")};
    const TMapLayer* plot = map.FindLayer(kLayerOcDilanka);
    if (plot && plot->FeatureCount() > 0 && plot->FeatureAt(0).Type == TFeatureType::Region) {
        TPlotPlanData data;
        for (TMapPoints ring : plot->FeatureAt(0).Parts) {
            if (ring.size() > 1 && RoundTo4(ring.front().x) == RoundTo4(ring.back().x) &&
                RoundTo4(ring.front().y) == RoundTo4(ring.back().y))
                ring.pop_back();
            if (!ring.empty()) data.Rings.push_back(std::move(ring));
        }
        const std::vector<TCatalogueRow> rows = CoordinateCatalogue(data);
        // Indexed by node number. A node shared by two rows gets one point label, and node numbers
        // beyond this size get none.
        std::vector<bool> numbered(rows.size() + 1, false);
        for (size_t k = 0; k < rows.size(); ++k) {
            const TCatalogueRow& row = rows[k];
            const TMapPoints& ring = data.Rings[static_cast<size_t>(row.Ring)];
            // The next row of the same ring (the last node's side goes to the first).
            size_t next = k + 1;
            // Past the last row of a ring, the side wraps back to that ring's first row. For
            // example, with rows 4..7 and a four-vertex ring, row 7 pairs with row 4.
            if (next >= rows.size() || rows[next].Ring != row.Ring) next = k + 1 - ring.size();
            const TCatalogueRow& to = rows[next];
            // The catalogue's X and Y go into the map point's y and x.
            const TMapPoint a(row.Y, row.X), b(to.Y, to.X);
            if (row.Node >= 0 && static_cast<size_t>(row.Node) < numbered.size() && !numbered[row.Node]) {
                numbered[row.Node] = true;
                TGisFeature n;
                n.Type = TFeatureType::Point;
                n.Parts = {{a}};
                n.Values << QString::number(row.Node) << QString::number(row.X, 'f', 2)
                         << QString::number(row.Y, 'f', 2);
                n.Label = QString::number(row.Node);
                nodes.Features.push_back(std::move(n));
            }
            TGisFeature s;
            s.Type = TFeatureType::Line;
            s.Parts = {{a, b}};
            s.Values << QString::number(row.Node) << QString::number(to.Node) << CatalogueNumber(row.Side);
            s.Label = CatalogueNumber(row.Side);
            s.LabelAngle = ReadableAngle(a, b);
            sides.Features.push_back(std::move(s));
        }
    }
    // Both layers are added even when empty, so the layer list has the same shape for every file.
    layers.push_back(std::move(nodes));
    layers.push_back(std::move(sides));
}

std::vector<TGisLayer> LayersOf(const TMap& map, const pugi::xml_node& root,
                                const std::vector<TPlanNeighbour>& neighbours) {
    const pugi::xml_node plot =
        Find(root, "InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation");
    // The order here is the order of layers in the output. DxfTextHeight finds the plot by name,
    // not by position.
    std::vector<TGisLayer> layers;
    layers.push_back(ThematicLayer(map, kLayerOcDilanka, plot, root));
    layers.push_back(NeighbourLayer(neighbours));
    for (const QString& name : {kLayerOcRaion, kLayerSelhRaion, kLayerAgroGroup, kLayerTerrZone})
        layers.push_back(ThematicLayer(map, name, plot, root));
    layers.push_back(TemporaryLayer(map));
    PlotLabelLayers(map, layers);
    return layers;
}

// ---- writing through OGR

void RegisterGdalDrivers() {
    // A function-local static runs GDALAllRegister once per process, even across threads.
    static const bool registered = [] {
        GDALAllRegister();
        return true;
    }();
    (void)registered;
}

// Silences GDAL's messages while this object lives. The last error is still recorded, which
// WriteGisFile reads after closing the dataset.
struct TQuietGdal {
    TQuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~TQuietGdal() { CPLPopErrorHandler(); }
};

// Without Wgs84 points pass through unchanged. With ZoneOfEachPoint the zone comes from the
// easting's millions digit, clamped to 1..7; for example, x = 4 312 000 gives zone 4.
struct TConverter {
    bool Wgs84 = false;
    TSk63Params Params;
    bool ZoneOfEachPoint = false; // WGS-84: each point in the zone of its own easting
    TMapPoint operator()(const TMapPoint& p) const {
        if (!Wgs84) return p;
        TSk63Params params = Params;
        if (ZoneOfEachPoint) params.Zone = std::clamp(static_cast<int>(std::floor(p.x / 1000000.0)), 1, 7);
        const TGeoPoint g = Sk63ToWgs84(p.x, p.y, params);
        return TMapPoint(g.Longitude, g.Latitude);
    }
};

// The zones of the eastings (their first digit; 0 for an easting without one).
std::vector<int> ZonesOf(const std::vector<TGisLayer>& layers) {
    std::vector<int> zones;
    for (const TGisLayer& layer : layers)
        for (const TGisFeature& f : layer.Features)
            for (const TMapPoints& part : f.Parts)
                for (const TMapPoint& p : part) {
                    int zone = static_cast<int>(std::floor(p.x / 1000000.0));
                    if (zone < 1 || zone > 7) zone = 0;
                    if (std::find(zones.begin(), zones.end(), zone) == zones.end()) zones.push_back(zone);
                }
    return zones;
}

// closeRings appends the first point again when the last differs, so an open ring from the map
// comes out closed.
std::unique_ptr<OGRLinearRing> RingOf(const TMapPoints& ring, const TConverter& convert) {
    auto r = std::make_unique<OGRLinearRing>();
    for (const TMapPoint& p : ring) {
        const TMapPoint q = convert(p);
        r->addPoint(q.x, q.y);
    }
    r->closeRings();
    return r;
}

std::unique_ptr<OGRLineString> LineOf(const TMapPoints& line, const TConverter& convert) {
    auto l = std::make_unique<OGRLineString>();
    for (const TMapPoint& p : line) {
        const TMapPoint q = convert(p);
        l->addPoint(q.x, q.y);
    }
    return l;
}

// A region as a multipolygon: each ring inside another one is its hole.
std::unique_ptr<OGRGeometry> RegionOf(const TGisFeature& f, const TConverter& convert) {
    std::vector<OGRGeometry*> polygons;
    for (const TMapPoints& ring : f.Parts) {
        if (ring.size() < 3) continue;
        auto* polygon = new OGRPolygon();
        polygon->addRingDirectly(RingOf(ring, convert).release());
        polygons.push_back(polygon);
    }
    if (polygons.empty()) return nullptr;
    int valid = FALSE;
    std::unique_ptr<OGRGeometry> organised(OGRGeometryFactory::organizePolygons(
        polygons.data(), static_cast<int>(polygons.size()), &valid, nullptr));
    if (!organised) return nullptr;
    return std::unique_ptr<OGRGeometry>(OGRGeometryFactory::forceToMultiPolygon(organised.release()));
}

// An empty result leaves the feature without geometry, though it is still written with its
// attributes. A point or text uses only the first vertex of the first part.
std::unique_ptr<OGRGeometry> GeometryOf(const TGisFeature& f, const TConverter& convert) {
    if (f.Parts.empty()) return nullptr;
    switch (f.Type) {
    case TFeatureType::Region:
        return RegionOf(f, convert);
    case TFeatureType::Line: {
        auto lines = std::make_unique<OGRMultiLineString>();
        for (const TMapPoints& part : f.Parts)
            if (part.size() >= 2) lines->addGeometryDirectly(LineOf(part, convert).release());
        if (lines->IsEmpty()) return nullptr;
        return lines;
    }
    case TFeatureType::Point:
    case TFeatureType::Text: {
        if (f.Parts.front().empty()) return nullptr;
        const TMapPoint q = convert(f.Parts.front().front());
        return std::make_unique<OGRPoint>(q.x, q.y);
    }
    default:
        return nullptr;
    }
}

// Any gives an unknown geometry type, so one layer can hold regions, lines and points.
OGRwkbGeometryType GeometryTypeOf(TGisKind kind) {
    switch (kind) {
    case TGisKind::Region:
        return wkbMultiPolygon;
    case TGisKind::Line:
        return wkbMultiLineString;
    case TGisKind::Point:
        return wkbPoint;
    case TGisKind::Any:
        break;
    }
    return wkbUnknown;
}

QString WriteFailure(const QString& path, const QString& why) {
    return QStringLiteral("Файл \"%1\" не записано: %2").arg(QDir::toNativeSeparators(path), why);
}

// Each layer gets a "fid" key column, a spatial index and text fields only, and is written in its
// own transaction. Extra values beyond the fields are ignored, and a row with fewer values leaves
// the rest unset. The first failure stops the whole write; the file is then discarded by the
// caller.
bool WriteGeoPackage(GDALDataset* ds, const std::vector<TGisLayer>& layers, OGRSpatialReference* srs,
                     const TConverter& convert, QString* why) {
    for (const TGisLayer& layer : layers) {
        char** options = CSLSetNameValue(nullptr, "FID", "fid");
        options = CSLSetNameValue(options, "SPATIAL_INDEX", "YES");
        OGRLayer* l =
            ds->CreateLayer(layer.Name.toUtf8().constData(), srs, GeometryTypeOf(layer.Kind), options);
        CSLDestroy(options);
        if (!l) {
            *why = QStringLiteral("не вдалося створити шар \"%1\".").arg(layer.Name);
            return false;
        }
        for (const QString& name : layer.Fields) {
            OGRFieldDefn field(name.toUtf8().constData(), OFTString);
            if (l->CreateField(&field) != OGRERR_NONE) {
                *why = QStringLiteral("не вдалося створити поле \"%1\" шару \"%2\".").arg(name, layer.Name);
                return false;
            }
        }
        if (l->StartTransaction() != OGRERR_NONE) {
            *why = QStringLiteral("не вдалося почати запис шару \"%1\".").arg(layer.Name);
            return false;
        }
        for (const TGisFeature& f : layer.Features) {
            OGRFeature feature(l->GetLayerDefn());
            for (int i = 0; i < layer.Fields.size() && i < f.Values.size(); ++i)
                feature.SetField(i, f.Values[i].toUtf8().constData());
            if (std::unique_ptr<OGRGeometry> g = GeometryOf(f, convert)) {
                // With no coordinate system the geometry is left without one.
                if (srs) g->assignSpatialReference(srs);
                feature.SetGeometryDirectly(g.release());
            }
            if (l->CreateFeature(&feature) != OGRERR_NONE) {
                l->RollbackTransaction();
                *why = QStringLiteral("не вдалося записати об'єкт шару \"%1\".").arg(layer.Name);
                return false;
            }
        }
        if (l->CommitTransaction() != OGRERR_NONE) {
            *why = QStringLiteral("не вдалося завершити запис шару \"%1\".").arg(layer.Name);
            return false;
        }
    }
    return true;
}

// The height of the texts of a DXF: about a sixtieth of the plot's size (as on a plan of a sheet).
double DxfTextHeight(const std::vector<TGisLayer>& layers, const TConverter& convert) {
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (const TGisLayer& layer : layers) {
        if (layer.Name != kLayerOcDilanka) continue;
        for (const TGisFeature& f : layer.Features)
            for (const TMapPoints& part : f.Parts)
                for (const TMapPoint& p : part) {
                    const TMapPoint q = convert(p);
                    x1 = std::min(x1, q.x), y1 = std::min(y1, q.y);
                    x2 = std::max(x2, q.x), y2 = std::max(y2, q.y);
                }
    }
    const double size = x2 >= x1 ? std::max(x2 - x1, y2 - y1) : 0;
    if (size <= 0) return convert.Wgs84 ? 0.00001 : 1.0;
    return size / 60.0;
}

// Builds an OGR style string. Backslashes and quotes in the text are escaped first, the size is in
// ground units ("g"), the angle is in degrees, and p is the anchor position.
QByteArray LabelStyle(const QString& text, double height, double angle, int anchor) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("LABEL(f:\"Arial\",t:\"%1\",s:%2g,a:%3,p:%4)")
        .arg(escaped, QString::number(height, 'g', 10), QString::number(angle, 'f', 3),
             QString::number(anchor))
        .toUtf8();
}

// The DXF header GDAL writes, its code page Cyrillic: the layer names are written in windows-1251, as CAD
// programs read them. Null when GDAL's header is not found (names then go as UTF-8).
std::unique_ptr<QTemporaryFile> CyrillicDxfHeader() {
    const char* found = CPLFindFile("gdal", "header.dxf");
    if (!found) return nullptr;
    QFile file(QString::fromUtf8(found));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray bytes = file.readAll();
    if (!bytes.contains("ANSI_1252")) return nullptr;
    bytes.replace("ANSI_1252", "ANSI_1251");
    auto header =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zemlyar-dxf-XXXXXX.dxf"));
    if (!header->open() || header->write(bytes) != bytes.size() || !header->flush()) return nullptr;
    return header;
}

// Writes everything into the single "entities" layer, keeping the source layer's name in the Layer
// field of each feature. Names are encoded in windows-1251 only when the Cyrillic header is in
// use. The first failed feature stops the write.
bool WriteDxf(GDALDataset* ds, const std::vector<TGisLayer>& layers, const TConverter& convert, bool cp1251,
              QString* why) {
    OGRLayer* l = ds->CreateLayer("entities", nullptr, wkbUnknown, nullptr);
    if (!l) {
        *why = QStringLiteral("не вдалося створити креслення.");
        return false;
    }
    const int layerField = l->GetLayerDefn()->GetFieldIndex("Layer");
    const double height = DxfTextHeight(layers, convert);
    auto write = [&](const QString& layer, std::unique_ptr<OGRGeometry> g, const QByteArray& style) {
        OGRFeature feature(l->GetLayerDefn());
        if (layerField >= 0)
            feature.SetField(layerField, (cp1251 ? ToCp1251(layer) : layer.toUtf8()).constData());
        feature.SetGeometryDirectly(g.release());
        if (!style.isEmpty()) feature.SetStyleString(style.constData());
        return l->CreateFeature(&feature) == OGRERR_NONE;
    };
    for (const TGisLayer& layer : layers) {
        for (const TGisFeature& f : layer.Features) {
            bool ok = true;
            // Any feature with a label is written as a label only, never as its geometry.
            if (!f.Label.isEmpty() && !f.Parts.empty() && !f.Parts.front().empty()) {
                // A label: the node's number beside it, a side's length over its middle.
                TMapPoint at = f.Parts.front().front();
                int anchor = 7; // bottom left
                // A two-point part is a side: the label sits at its midpoint. A single point is a
                // node: the label sits at the point.
                if (f.Parts.front().size() >= 2) {
                    const TMapPoint& a = f.Parts.front()[0];
                    const TMapPoint& b = f.Parts.front()[1];
                    at = TMapPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
                    anchor = 8; // bottom centre
                }
                const TMapPoint q = convert(at);
                ok = write(layer.Name, std::make_unique<OGRPoint>(q.x, q.y),
                           LabelStyle(f.Label, height, f.LabelAngle, anchor));
            } else if (f.Type == TFeatureType::Region) {
                // Each ring a closed polyline.
                for (const TMapPoints& ring : f.Parts) {
                    if (ring.size() < 3) continue;
                    auto polygon = std::make_unique<OGRPolygon>();
                    polygon->addRingDirectly(RingOf(ring, convert).release());
                    ok = ok && write(layer.Name, std::move(polygon), {});
                }
            } else if (f.Type == TFeatureType::Line) {
                for (const TMapPoints& part : f.Parts)
                    if (part.size() >= 2) ok = ok && write(layer.Name, LineOf(part, convert), {});
            } else if (std::unique_ptr<OGRGeometry> g = GeometryOf(f, convert)) {
                ok = write(layer.Name, std::move(g), {});
            }
            if (!ok) {
                *why = QStringLiteral("не вдалося записати об'єкт шару \"%1\".").arg(layer.Name);
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Trimmed and case-insensitive, so " GPKG " gives GeoPackage. An unknown name returns false and
// leaves format unchanged.
bool GisFormatFromName(const QString& name, TGisFormat* format) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("gpkg")) {
        *format = TGisFormat::GeoPackage;
        return true;
    }
    if (n == QLatin1String("dxf")) {
        *format = TGisFormat::Dxf;
        return true;
    }
    return false;
}

bool GisFormatFor(const QString& path, TGisFormat* format) {
    return GisFormatFromName(QFileInfo(path).suffix(), format);
}

// Uses the layers of the shown map. The plan is built on a scratch map only for its neighbours; if
// it cannot be built, the neighbour layer is simply empty and no error is reported.
std::vector<TGisLayer> GisLayersOfMap(const TMap& map, const pugi::xml_node& root) {
    // The neighbours are not on the map view: they come from the file as the plan reads them.
    std::vector<TPlanNeighbour> neighbours;
    TMap scratch;
    TPlotPlanData data;
    if (BuildPlanMap(scratch, root, PlotParcelIndex(root), &data, nullptr)) neighbours = data.Neighbours;
    return LayersOf(map, root, neighbours);
}

// Builds the plan map from the file alone. On failure, error is filled through BuildPlanMap and
// layers is left unchanged.
bool GisLayersOfFile(const pugi::xml_node& root, std::vector<TGisLayer>* layers, QString* error) {
    TMap map;
    TPlotPlanData data;
    if (!BuildPlanMap(map, root, PlotParcelIndex(root), &data, error)) return false;
    *layers = LayersOf(map, root, data.Neighbours);
    return true;
}

// Takes the zone from the first vertex of the first feature that has one. For example, x = 5 400
// 000 gives 5, and x = 12 000 000 gives 0.
int GisZoneOf(const std::vector<TGisLayer>& layers) {
    for (const TGisLayer& layer : layers)
        for (const TGisFeature& f : layer.Features)
            for (const TMapPoints& part : f.Parts)
                for (const TMapPoint& p : part) {
                    const int zone = static_cast<int>(std::floor(p.x / 1000000.0));
                    return zone >= 1 && zone <= 7 ? zone : 0;
                }
    return 0;
}

int GisFeatureCount(const std::vector<TGisLayer>& layers) {
    int n = 0;
    for (const TGisLayer& layer : layers)
        n += static_cast<int>(layer.Features.size());
    return n;
}

// The steps are: choose the zone and converter, describe the coordinate system, create the dataset
// under a hidden temporary name, write, close, then rename onto the target.
bool WriteGisFile(const QString& path, TGisFormat format, const std::vector<TGisLayer>& layers,
                  const TGisCrs& crs, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = WriteFailure(path, why);
        return false;
    };
    if (path.isEmpty()) return fail(QStringLiteral("не вказано назву файлу."));
    // An explicit zone in crs wins over the zone of the coordinates.
    const int zone = crs.Zone > 0 ? crs.Zone : GisZoneOf(layers);
    TConverter convert;
    convert.Wgs84 = crs.Wgs84;
    // Only when no zone is given: mixed zones pass only in WGS-84, with each point in its own
    // zone. For example, {4, 5} in WGS-84 passes, while {4, 0} always fails. A single zone 0
    // passes here but is stopped below for WGS-84.
    if (crs.Zone <= 0) {
        const std::vector<int> zones = ZonesOf(layers);
        if (zones.size() > 1 && std::find(zones.begin(), zones.end(), 0) != zones.end())
            return fail(QStringLiteral("частина координат не має номера зони СК-63 (1-7) попереду."));
        if (zones.size() > 1 && !crs.Wgs84)
            return fail(QStringLiteral("об'єкти лежать у різних зонах СК-63 (%1 і %2); запишіть їх у WGS-84.")
                            .arg(zones[0])
                            .arg(zones[1]));
        convert.ZoneOfEachPoint = zones.size() > 1;
    }
    OGRSpatialReference srs;
    bool hasSrs = false;
    // The parameters are read for plane output too, because Sk63PlaneProj builds the plane system
    // from them.
    if (zone >= 1 && zone <= 7) {
        QString why;
        if (!Sk63ParamsFromTexts(crs.Profile, zone, &convert.Params, &why))
            return fail(QStringLiteral("параметри переходу до WGS-84 не прочитано (%1).").arg(why));
    }
    if (crs.Wgs84) {
        if (zone < 1 || zone > 7)
            return fail(QStringLiteral("координати не мають номера зони СК-63 (1-7) попереду, тому їх не "
                                       "перетворити у WGS-84."));
        srs.importFromEPSG(4326);
        // Traditional axis order keeps x as longitude, matching what TConverter produces.
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        hasSrs = true;
    } else if (zone >= 1 && zone <= 7) {
        if (srs.importFromProj4(Sk63PlaneProj(convert.Params).toUtf8().constData()) != OGRERR_NONE)
            return fail(QStringLiteral("не вдалося описати систему координат СК-63, зона %1.").arg(zone));
        // The system under its own name in a GIS's list.
        char* wkt = nullptr;
        const char* wkt2[] = {"FORMAT=WKT2_2019", nullptr};
        if (srs.exportToWkt(&wkt, wkt2) == OGRERR_NONE && wkt) {
            QByteArray named(wkt);
            // PROJ names a system built from a proj string "unknown". This gives the projected and
            // base systems readable names, and falls back to the unnamed system if the edited text
            // does not parse.
            named.replace("PROJCRS[\"unknown\"", "PROJCRS[\"SK-63 zone " + QByteArray::number(zone) + "\"");
            named.replace("BASEGEOGCRS[\"unknown\"", "BASEGEOGCRS[\"SK-63\"");
            OGRSpatialReference renamed;
            if (renamed.importFromWkt(named.constData()) == OGRERR_NONE) srs = renamed;
        }
        CPLFree(wkt);
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        hasSrs = true;
    }

    RegisterGdalDrivers();
    TQuietGdal quiet;
    const bool gpkg = format == TGisFormat::GeoPackage;
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(gpkg ? "GPKG" : "DXF");
    if (!driver)
        return fail(QStringLiteral("у цій збірці програми немає засобу запису формату %1.")
                        .arg(gpkg ? QStringLiteral("GeoPackage") : QStringLiteral("DXF")));
    const QFileInfo target(path);
    if (!target.absoluteDir().exists()) return fail(QStringLiteral("папки не існує."));
    if (target.isDir()) return fail(QStringLiteral("це папка."));
    QString temporary;
    {
        // The name is reserved in the target folder itself, so the final rename stays within one
        // file system.
        QTemporaryFile reserve(target.absoluteDir().filePath(QStringLiteral(".") + target.completeBaseName() +
                                                             QStringLiteral("-XXXXXX.") + target.suffix()));
        reserve.setAutoRemove(false);
        if (!reserve.open()) return fail(QStringLiteral("немає доступу на запис до папки."));
        temporary = reserve.fileName();
    }
    // The reserved file is removed so the driver creates the dataset itself under that name.
    QFile::remove(temporary);
    // Also removes the SQLite side files a GeoPackage can leave next to itself.
    auto discard = [&] {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
        QFile::remove(temporary + QStringLiteral("-wal"));
        QFile::remove(temporary + QStringLiteral("-shm"));
    };
    // A DXF: regions as closed polylines (not filled hatches), the names in the header's code page.
    std::unique_ptr<QTemporaryFile> header = gpkg ? nullptr : CyrillicDxfHeader();
    char** options =
        header ? CSLSetNameValue(nullptr, "HEADER", header->fileName().toUtf8().constData()) : nullptr;
    // The option is saved here and restored after closing, so the setting stays limited to this
    // write on this thread.
    const QByteArray hatch(CPLGetThreadLocalConfigOption("DXF_WRITE_HATCH", ""));
    CPLSetThreadLocalConfigOption("DXF_WRITE_HATCH", "NO");
    GDALDataset* ds = driver->Create(temporary.toUtf8().constData(), 0, 0, 0, GDT_Unknown, options);
    CSLDestroy(options);
    QString why;
    bool written = false;
    if (ds)
        written = gpkg ? WriteGeoPackage(ds, layers, hasSrs ? &srs : nullptr, convert, &why)
                       : WriteDxf(ds, layers, convert, header != nullptr, &why);
    else
        why = QStringLiteral("не вдалося створити файл.");
    // Clearing the error first means the check after GDALClose sees only errors raised while
    // closing and flushing.
    CPLErrorReset();
    if (ds) GDALClose(ds);
    const bool closed = ds && CPLGetLastErrorType() < CE_Failure;
    // An empty saved value restores as unset.
    CPLSetThreadLocalConfigOption("DXF_WRITE_HATCH", hatch.isEmpty() ? nullptr : hatch.constData());
    if (!written || !closed) {
        discard();
        return fail(written ? QStringLiteral("не вдалося завершити файл.") : why);
    }
    // Only a dataset that was fully written and closed replaces the target; on failure the
    // temporary file is removed.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        discard();
        return fail(QStringLiteral("не вдалося замінити файл (немає доступу?)."));
    }
    return true;
}
