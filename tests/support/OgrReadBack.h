#pragma once
// A GeoPackage or DXF read back through OGR as a GIS reads it: the layers with their features, attributes,
// geometry (every ring or line as a list of points) and CRS.
#include "map/MapTypes.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <vector>

struct TOgrFeature {
    QMap<QString, QString> Fields;
    QString GeometryType; // OGR's name ("MULTIPOLYGON", "LINESTRING" ...), empty without geometry
    std::vector<TMapPoints> Parts;
};

struct TOgrLayer {
    QString Name;
    QString SrsWkt; // empty without a CRS
    std::vector<TOgrFeature> Features;
};

inline void CollectParts(const OGRGeometry* g, std::vector<TMapPoints>& parts) {
    if (!g) return;
    const OGRwkbGeometryType type = wkbFlatten(g->getGeometryType());
    if (type == wkbPoint) {
        const auto* p = g->toPoint();
        parts.push_back({TMapPoint(p->getX(), p->getY())});
    } else if (type == wkbLineString || type == wkbLinearRing) {
        const auto* l = g->toSimpleCurve();
        TMapPoints points;
        for (int i = 0; i < l->getNumPoints(); ++i)
            points.emplace_back(l->getX(i), l->getY(i));
        parts.push_back(points);
    } else if (type == wkbPolygon) {
        for (const OGRLinearRing* ring : *g->toPolygon())
            CollectParts(ring, parts);
    } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const OGRGeometry* sub : *g->toGeometryCollection())
            CollectParts(sub, parts);
    }
}

// Every layer of the file; empty when OGR cannot open it.
inline std::vector<TOgrLayer> ReadOgrFile(const QString& path) {
    GDALAllRegister();
    std::vector<TOgrLayer> layers;
    std::unique_ptr<GDALDataset> ds(GDALDataset::Open(
        path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds) return layers;
    for (OGRLayer* l : ds->GetLayers()) {
        TOgrLayer layer;
        layer.Name = QString::fromUtf8(l->GetName());
        if (const OGRSpatialReference* srs = l->GetSpatialRef()) {
            char* wkt = nullptr;
            srs->exportToWkt(&wkt);
            layer.SrsWkt = QString::fromUtf8(wkt);
            CPLFree(wkt);
        }
        l->ResetReading();
        for (auto& f : *l) {
            TOgrFeature feature;
            for (int i = 0; i < f->GetFieldCount(); ++i)
                if (f->IsFieldSetAndNotNull(i))
                    feature.Fields.insert(QString::fromUtf8(f->GetFieldDefnRef(i)->GetNameRef()),
                                          QString::fromUtf8(f->GetFieldAsString(i)));
            if (const OGRGeometry* g = f->GetGeometryRef()) {
                feature.GeometryType =
                    QString::fromUtf8(OGRGeometryTypeToName(wkbFlatten(g->getGeometryType())));
                CollectParts(g, feature.Parts);
            }
            layer.Features.push_back(std::move(feature));
        }
        layers.push_back(std::move(layer));
    }
    return layers;
}

inline const TOgrLayer* FindOgrLayer(const std::vector<TOgrLayer>& layers, const QString& name) {
    for (const TOgrLayer& l : layers)
        if (l.Name == name) return &l;
    return nullptr;
}

// The features of a DXF whose "Layer" is that name.
inline std::vector<TOgrFeature> DxfLayerFeatures(const std::vector<TOgrLayer>& layers, const QString& name) {
    std::vector<TOgrFeature> out;
    for (const TOgrLayer& l : layers)
        for (const TOgrFeature& f : l.Features)
            if (f.Fields.value(QStringLiteral("Layer")) == name) out.push_back(f);
    return out;
}

// A point of the layer's CRS in WGS-84 (x longitude, y latitude) as a GIS converts it; false when it cannot.
inline bool OgrToWgs84(const QString& srsWkt, double x, double y, double* lon, double* lat) {
    OGRSpatialReference from, to;
    if (from.importFromWkt(srsWkt.toUtf8().constData()) != OGRERR_NONE) return false;
    to.importFromEPSG(4326);
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> t(OGRCreateCoordinateTransformation(&from, &to));
    if (!t || !t->Transform(1, &x, &y)) return false;
    *lon = x;
    *lat = y;
    return true;
}
