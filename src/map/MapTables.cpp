/*
 * Opens MapInfo, shape, interchange and GeoJSON tables through GDAL/OGR, and raster tables, as map
 * layers, turning their coordinates onto the map's plane projection. A vector open first reads
 * every feature into memory. It splits each geometry by kind and lays the feature's OGR style
 * string, parsed once per distinct string, over a table default. Only then does it add the layer.
 * A raster open decodes the image through Qt or GDAL and turns its control points. Table copies
 * are built in a staging folder and swapped in with rollback. The file also keeps the recent-file
 * and auto-load lists in ini files and builds Sk63 plane projection strings.
 */
#include "map/MapTables.h"

#include "map/MapRaster.h"
#include "map/ProjectionCatalogue.h"

#include "common/Files.h"
#include "common/Ini.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>
#include <ogr_featurestyle.h>
#include <ogr_srs_api.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// A null pointer becomes an empty QString.
QString FromUtf8(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// 64-bit integers fold into Integer and both date kinds into Date. Lists, binary, time-only fields
// and any unlisted type are read as strings.
TFieldType FieldTypeOf(OGRFieldType t) {
    switch (t) {
    case OFTInteger:
        return TFieldType::Integer;
    case OFTInteger64:
        return TFieldType::Integer;
    case OFTReal:
        return TFieldType::Float;
    case OFTDate:
    case OFTDateTime:
        return TFieldType::Date;
    default:
        return TFieldType::String;
    }
}

// Appends to out instead of replacing it; the reserve only prepares room for the n points to come.
void AddRing(OGRGeometryH ring, TMapPoints& out) {
    const int n = OGR_G_GetPointCount(ring);
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out.emplace_back(OGR_G_GetX(ring, i), OGR_G_GetY(ring, i));
}

// The parts of one table geometry, by kind: a collection of points, lines and polygons
// becomes up to three features that share the row, each keeping every part.
struct TCollected {
    std::vector<TMapPoints> Points, Lines, Rings;
    bool Empty() const { return Points.empty() && Lines.empty() && Rings.empty(); }
};

// Recursive. A null geometry adds nothing, and a point adds a one-point part only if it is not
// empty. A line string needs at least two points and each polygon ring at least three; shorter
// ones are dropped silently. A polygon's holes become rings of their own beside the outer ring.
void Collect(OGRGeometryH g, TCollected& c) {
    if (!g) return;
    switch (wkbFlatten(OGR_G_GetGeometryType(g))) {
    case wkbPoint:
        if (!OGR_G_IsEmpty(g)) c.Points.push_back({TMapPoint(OGR_G_GetX(g, 0), OGR_G_GetY(g, 0))});
        return;
    case wkbLineString: {
        TMapPoints part;
        AddRing(g, part);
        if (part.size() >= 2) c.Lines.push_back(std::move(part));
        return;
    }
    case wkbPolygon:
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) {
            TMapPoints ring;
            AddRing(OGR_G_GetGeometryRef(g, i), ring);
            if (ring.size() >= 3) c.Rings.push_back(std::move(ring));
        }
        return;
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
            Collect(OGR_G_GetGeometryRef(g, i), c);
        return;
    default: {
        // Curves and the like: their linear approximation.
        OGRGeometryH linear = OGR_G_GetLinearGeometry(g, 0, nullptr);
        // The linear copy is followed only when its type differs from the source's, so a type that
        // does not linearise cannot recurse forever. The copy is owned here and destroyed.
        if (linear && wkbFlatten(OGR_G_GetGeometryType(linear)) != wkbFlatten(OGR_G_GetGeometryType(g)))
            Collect(linear, c);
        if (linear) OGR_G_DestroyGeometry(linear);
        return;
    }
    }
}

// ---- OGR feature styles

int ParseOgrColor(const char* text, int fallback) {
    // Only the six hex digits after '#' are read, as RRGGBB, so an alpha byte in "#RRGGBBAA" is
    // ignored. For example, "#FF8000" gives MapRgb(255, 128, 0). A missing '#', a shorter text or
    // a non-hex text returns fallback.
    if (!text || text[0] != '#' || std::strlen(text) < 7) return fallback;
    bool ok = false;
    const uint rgb = QByteArray(text + 1, 6).toUInt(&ok, 16);
    if (!ok) return fallback;
    return MapRgb(static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255),
                  static_cast<int>(rgb & 255));
}

// A MapInfo-numbered pattern or line id ("mapinfo-brush-2", "mapinfo-pen-2") or OGR's
// own ("ogr-brush-1", "ogr-pen-0").
int StyleIdNumber(const char* id, const char* prefix) {
    // The id may list several comma-separated ids, quoted or not, and the first one that starts
    // with prefix and ends in an integer wins. With "mapinfo-brush-2,ogr-brush-0" and prefix
    // "mapinfo-brush-" the result is 2. -1 means nothing matched.
    if (!id) return -1;
    const QString ids = QString::fromUtf8(id);
    for (const QString& one : ids.split(QLatin1Char(','))) {
        const QString t = one.trimmed().remove(QLatin1Char('"'));
        if (t.startsWith(QLatin1String(prefix))) {
            bool ok = false;
            const int n = t.mid(static_cast<int>(std::strlen(prefix))).toInt(&ok);
            if (ok) return n;
        }
    }
    return -1;
}

// A MapInfo number wins over an OGR one. MapInfo 1 to 8 map one to one, 0 gives no fill and higher
// numbers the diagonal cross. With no MapInfo id, OGR ids 1 to 7 are mapped, and any other or
// missing OGR id gives a solid fill.
int FillFromBrushId(const char* id) {
    const int mi = StyleIdNumber(id, "mapinfo-brush-");
    if (mi >= 0) {
        switch (mi) {
        case 1:
            return FillNone;
        case 2:
            return FillSolid;
        case 3:
            return FillHorizontal;
        case 4:
            return FillVertical;
        case 5:
            return FillBackwardDiagonal;
        case 6:
            return FillForwardDiagonal;
        case 7:
            return FillCross;
        case 8:
            return FillDiagonalCross;
        default:
            return mi < 1 ? FillNone : FillDiagonalCross;
        }
    }
    const int ogr = StyleIdNumber(id, "ogr-brush-");
    switch (ogr) {
    case 1:
        return FillNone;
    case 2:
        return FillHorizontal;
    case 3:
        return FillVertical;
    case 4:
        return FillForwardDiagonal;
    case 5:
        return FillBackwardDiagonal;
    case 6:
        return FillCross;
    case 7:
        return FillDiagonalCross;
    default:
        return FillSolid;
    }
}

// MapInfo pen numbers fall into ranges: 3 to 9 dotted, 10 to 13 dashed, 14 to 19 dash-dot, and any
// other number besides 1 and 2 dash-dot-dot. Without a MapInfo id, OGR ids 1 to 6 are mapped and
// anything else, a missing id included, is solid.
int LineFromPenId(const char* id) {
    const int mi = StyleIdNumber(id, "mapinfo-pen-");
    if (mi >= 0) {
        if (mi == 1) return LineNone;
        if (mi == 2) return LineSolid;
        if (mi >= 3 && mi <= 9) return LineDot;
        if (mi >= 10 && mi <= 13) return LineDash;
        if (mi >= 14 && mi <= 19) return LineDashDot;
        return LineDashDotDot;
    }
    switch (StyleIdNumber(id, "ogr-pen-")) {
    case 1:
        return LineNone;
    case 2:
        return LineDash;
    case 3:
        return LineDash;
    case 4:
        return LineDot;
    case 5:
        return LineDashDot;
    case 6:
        return LineDashDotDot;
    default:
        return LineSolid;
    }
}

// For example, 2 mm gives 2 × 96 / 25.4 = 7.56, rounded to 8 pixels. Pixels and units not listed
// are taken as they stand.
int PixelsOf(OGRStyleTool* tool, double value) {
    // Sizes come in the tool's own unit; the screen works in pixels at 96 per inch.
    switch (tool->GetUnit()) {
    case OGRSTUPoints:
        return static_cast<int>(std::lround(value * 96.0 / 72.0));
    case OGRSTUMM:
        return static_cast<int>(std::lround(value * 96.0 / 25.4));
    case OGRSTUCM:
        return static_cast<int>(std::lround(value * 96.0 / 2.54));
    case OGRSTUInches:
        return static_cast<int>(std::lround(value * 96.0));
    default:
        return static_cast<int>(std::lround(value));
    }
}

} // namespace

// Parses the OGR style string and lays each pen, brush, symbol and label part over a copy of base.
// A part overwrites only what it states, and a later part of the same kind overwrites an earlier
// one. An empty or unparsable string returns base unchanged, with no text.
TMapTableStyle MapTableStyleFromOgr(const QString& styleString, const TMapStyle& base) {
    TMapTableStyle out;
    out.Style = base;
    if (styleString.isEmpty()) return out;
    OGRStyleMgr mgr;
    const QByteArray text = styleString.toUtf8();
    if (!mgr.InitStyleString(text.constData())) return out;
    TMapStyle& s = out.Style;
    for (int i = 0; i < mgr.GetPartCount(); ++i) {
        // GetPart hands over a newly allocated tool, so the unique_ptr deletes it after each part.
        std::unique_ptr<OGRStyleTool> tool(mgr.GetPart(i));
        if (!tool) continue;
        // Each getter below sets isNull to whether its own parameter was present, so the flag must
        // be tested right after the call it belongs to.
        GBool isNull = TRUE;
        switch (tool->GetType()) {
        case OGRSTCPen: {
            auto* pen = static_cast<OGRStylePen*>(tool.get());
            // Applied even when absent: ParseOgrColor then returns the current line colour. The
            // region border always takes the line colour.
            const int color = ParseOgrColor(pen->Color(isNull), s.LineColor);
            s.LineColor = color;
            s.RegionBorderColor = color;
            const double w = pen->Width(isNull);
            // At least one pixel, so a width of 0 still draws.
            if (!isNull) s.LineWidth = s.RegionBorderWidth = std::max(1, PixelsOf(pen, w));
            const char* id = pen->Id(isNull);
            if (!isNull) s.LineStyle = s.RegionBorderStyle = LineFromPenId(id);
            break;
        }
        case OGRSTCBrush: {
            auto* brush = static_cast<OGRStyleBrush*>(tool.get());
            const char* fc = brush->ForeColor(isNull);
            if (!isNull) s.RegionColor = ParseOgrColor(fc, s.RegionColor);
            const char* bc = brush->BackColor(isNull);
            // A brush with no background colour makes the region transparent.
            s.RegionTransparent = isNull;
            if (!isNull) s.RegionBackColor = ParseOgrColor(bc, s.RegionBackColor);
            const char* id = brush->Id(isNull);
            // Without a pattern id, a non-null foreground colour means a solid fill; otherwise the
            // pattern already set is kept.
            s.RegionPattern = isNull ? (fc ? FillSolid : s.RegionPattern) : FillFromBrushId(id);
            break;
        }
        case OGRSTCSymbol: {
            auto* sym = static_cast<OGRStyleSymbol*>(tool.get());
            const int color = ParseOgrColor(sym->Color(isNull), s.SymbolVectorColor);
            s.SymbolVectorColor = color;
            s.SymbolFontColor = color;
            const double size = sym->Size(isNull);
            if (!isNull) {
                s.SymbolVectorSize = std::max(1, PixelsOf(sym, size));
                s.SymbolFontSize = s.SymbolVectorSize;
            }
            const int mi = StyleIdNumber(sym->Id(isNull), "mapinfo-sym-");
            // Only MapInfo symbol numbers from 31 up replace the character. Lower numbers and OGR
            // ids keep the base character.
            if (mi >= 31) s.SymbolCharacter = mi;
            break;
        }
        case OGRSTCLabel: {
            auto* label = static_cast<OGRStyleLabel*>(tool.get());
            const char* t = label->TextString(isNull);
            if (!isNull && t) {
                out.HasText = true;
                out.Text = QString::fromUtf8(t);
            }
            const double angle = label->Angle(isNull);
            if (!isNull) out.Angle = angle;
            s.TextFontColor = ParseOgrColor(label->ForeColor(isNull), s.TextFontColor);
            const double size = label->Size(isNull);
            // Pixel sizes become points at 96 per inch (× 0.75), so 16 px gives 12. Other units
            // are used as given. The result is at least 1, and a zero or negative size is ignored.
            if (!isNull && size > 0)
                s.TextFontSize = std::max(
                    1, static_cast<int>(std::lround(label->GetUnit() == OGRSTUPixel ? size * 0.75 : size)));
            const char* font = label->FontName(isNull);
            // Commas are removed because the font name is a text value of the comma-separated
            // style form.
            if (!isNull && font && *font) s.TextFontName = QString::fromUtf8(font).remove(QLatin1Char(','));
            // Bold is called before isNull is tested, so the flag already describes it. An absent
            // flag means not bold; the same holds for italic below.
            s.TextFontBold = label->Bold(isNull) && !isNull;
            s.TextFontItalic = label->Italic(isNull) && !isNull;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

namespace {

// Closes a GDAL dataset held in a unique_ptr on every return path.
struct DatasetCloser {
    void operator()(void* ds) const { GDALClose(ds); }
};

} // namespace

// The look of objects read from tables: one colour for region borders, lines and vector point
// marks, and regions unfilled. Styles from the file are laid over it.
TMapStyle MapTableStyle() {
    TMapStyle s = DefaultMapStyle();
    s.RegionPattern = FillNone;
    s.RegionBorderStyle = LineSolid;
    s.RegionBorderColor = MapRgb(120, 80, 0);
    s.RegionBorderWidth = 1;
    s.LineColor = MapRgb(120, 80, 0);
    s.SymbolType = SymbolVector;
    s.SymbolCharacter = 34;
    s.SymbolVectorColor = MapRgb(120, 80, 0);
    s.SymbolVectorSize = 5;
    return s;
}

namespace {

// These deleters let spatial references and transformations be destroyed on every early return
// below.
struct SrsDeleter {
    void operator()(OGRSpatialReferenceH h) const { OSRDestroySpatialReference(h); }
};
struct TransformDeleter {
    void operator()(OGRCoordinateTransformationH h) const { OCTDestroyCoordinateTransformation(h); }
};
using SrsPtr = std::unique_ptr<std::remove_pointer_t<OGRSpatialReferenceH>, SrsDeleter>;
using TransformPtr = std::unique_ptr<std::remove_pointer_t<OGRCoordinateTransformationH>, TransformDeleter>;

// Gives "?" when the system has no name, so error messages still read.
QString SrsName(OGRSpatialReferenceH srs) {
    const char* name = OSRGetName(srs);
    return name ? QString::fromUtf8(name) : QStringLiteral("?");
}

// A geographic table whose extent is no longer longitude and latitude holds plane
// coordinates under a default label (GeoJSON always says WGS-84).
bool ExtentIsGeographic(OGRLayerH layer) {
    OGREnvelope e;
    if (OGR_L_GetExtent(layer, &e, TRUE) != OGRERR_NONE) return true;
    return e.MinX >= -180.5 && e.MaxX <= 360.5 && e.MinY >= -90.5 && e.MaxY <= 90.5;
}

} // namespace

// Builds a PROJ transverse Mercator string whose central meridian and false easting come from the
// zone: zone 3 gives x_0 = 3 300 057. The seven datum-shift values come from p.
QString Sk63PlaneProj(const TSk63Params& p) {
    // 17 significant digits write each double without loss.
    auto num = [](double v) { return QString::number(v, 'g', 17); };
    // PROJ's towgs84 rotations turn the other way round; the scale is in ppm.
    return QStringLiteral("+proj=tmerc +lat_0=0 +lon_0=%1 +k=1 +x_0=%2 +y_0=%3 +ellps=krass "
                          "+towgs84=%4,%5,%6,%7,%8,%9,%10 +units=m +no_defs")
        .arg(num(Sk63CentralMeridian(p.Zone)), num(p.Zone * 1000000.0 + 300057.0), num(-9209.69), num(p.DX),
             num(p.DY), num(p.DZ), num(-p.WX), num(-p.WY), num(-p.WZ))
        .arg(num(p.MS * 1e6));
}

namespace {

// GDAL drivers are registered once per process through a static initialiser. Each function here
// that opens data through GDAL calls this first.
void RegisterGdal() {
    static const bool registered = [] {
        GDALAllRegister();
        return true;
    }();
    (void)registered;
}

// An image Qt cannot read (a GeoTIFF, a JPEG 2000) read through GDAL: grey, RGB or RGBA.
QImage ReadImageThroughGdal(const QString& path) {
    RegisterGdal();
    // GDAL's own messages are silenced while probing the file; a failure shows only as a null
    // image.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDatasetH ds = GDALOpen(path.toUtf8().constData(), GA_ReadOnly);
    CPLPopErrorHandler();
    if (!ds) return QImage();
    const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds), bands = GDALGetRasterCount(ds);
    QImage image;
    // Images over 400 million pixels are not read, which bounds both the ARGB image and the
    // one-band buffer.
    if (w > 0 && h > 0 && bands >= 1 && static_cast<qint64>(w) * h <= 400'000'000) {
        image = QImage(w, h, QImage::Format_ARGB32);
        image.fill(Qt::white);
        std::vector<unsigned char> band(static_cast<size_t>(w) * static_cast<size_t>(h));
        // Gives the band that feeds red, green, blue and alpha, with 0 for none. With fewer than
        // three bands, band 1 fills all three colours (grey). Alpha comes only from a fourth band;
        // otherwise it stays opaque from the white fill. Three bands give {1, 2, 3, 0}.
        const int used[4] = {1, bands >= 3 ? 2 : 1, bands >= 3 ? 3 : 1, bands >= 4 ? 4 : 0};
        bool ok = true;
        // One buffer is reused for every band. Each pass rewrites one channel of every pixel and
        // keeps the other three. A failed read stops the loop, and the partial image is discarded.
        for (int c = 0; c < 4 && ok; ++c) {
            if (used[c] == 0) continue;
            ok = GDALRasterIO(GDALGetRasterBand(ds, used[c]), GF_Read, 0, 0, w, h, band.data(), w, h,
                              GDT_Byte, 0, 0) == CE_None;
            for (int y = 0; ok && y < h; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                const unsigned char* src = band.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
                for (int x = 0; x < w; ++x) {
                    const QRgb p = line[x];
                    const int v = src[x];
                    line[x] = c == 0   ? qRgba(v, qGreen(p), qBlue(p), qAlpha(p))
                              : c == 1 ? qRgba(qRed(p), v, qBlue(p), qAlpha(p))
                              : c == 2 ? qRgba(qRed(p), qGreen(p), v, qAlpha(p))
                                       : qRgba(qRed(p), qGreen(p), qBlue(p), v);
                }
            }
        }
        if (!ok) image = QImage();
    }
    GDALClose(ds);
    return image;
}

// Null, with the reason in *error (when asked for).
TMapLayer* OpenFailure(QString* error, const QString& reason) {
    if (error) *error = reason;
    return nullptr;
}

// A raster table as a layer of the raster kind: its image placed by the control points,
// which are turned onto the plane of the open file when the table names an earth system.
TMapLayer* OpenRasterTable(TMap& map, const QString& path, bool visible, const QString& planeProj,
                           QString* error) {
    // The reader's own reason is passed on when the table cannot be read.
    QString unread;
    const auto table = ReadRasterTable(path, &unread);
    if (!table) return OpenFailure(error, unread);
    const QFileInfo info(path);
    // A relative image name is resolved against the table's folder.
    const QString imagePath = QFileInfo(table->ImageFile).isAbsolute()
                                  ? table->ImageFile
                                  : info.absoluteDir().filePath(table->ImageFile);
    if (!QFileInfo::exists(imagePath)) {
        return OpenFailure(error, QStringLiteral("Відсутній файл растру ") + imagePath);
    }
    QImage image(imagePath);
    // Qt's readers are tried first; GDAL is used only when Qt cannot decode the image.
    if (image.isNull()) image = ReadImageThroughGdal(imagePath);
    if (image.isNull()) {
        return OpenFailure(error, QStringLiteral("Неможливо прочитати растр ") + imagePath);
    }
    std::vector<TRasterControlPoint> points = table->ControlPoints;
    QString tableCoordSys;
    // Only earth systems are turned. A non-earth clause is kept only as text, and its control
    // points stay as written.
    if (table->CoordSysClause.startsWith(QLatin1String("Earth"), Qt::CaseInsensitive)) {
        RegisterGdal();
        SrsPtr srs(OSRNewSpatialReference(nullptr));
        const QByteArray clause = (QStringLiteral("CoordSys ") + table->CoordSysClause).toUtf8();
        CPLPushErrorHandler(CPLQuietErrorHandler);
        // The clause gets its CoordSys keyword back for GDAL. An unknown system, or a map without
        // a plane projection, refuses the raster.
        const bool known = OSRImportFromMICoordSys(srs.get(), clause.constData()) == OGRERR_NONE;
        CPLPopErrorHandler();
        tableCoordSys = ParamTextFromCoordSysClause(table->CoordSysClause);
        if (!known) {
            return OpenFailure(error,
                               QStringLiteral("Невідома система координат растру: ") + table->CoordSysClause);
        }
        if (planeProj.isEmpty()) {
            return OpenFailure(
                error, QStringLiteral("Растр в системі координат \"%1\", а система координат карти невідома: "
                                      "перерахунок неможливий.")
                           .arg(SrsName(srs.get())));
        }
        SrsPtr plane(OSRNewSpatialReference(nullptr));
        // Traditional GIS order keeps x as longitude or easting and y as latitude or northing on
        // both sides, whatever axis order each definition declares.
        OSRSetAxisMappingStrategy(plane.get(), OAMS_TRADITIONAL_GIS_ORDER);
        OSRSetAxisMappingStrategy(srs.get(), OAMS_TRADITIONAL_GIS_ORDER);
        CPLPushErrorHandler(CPLQuietErrorHandler);
        TransformPtr transform;
        if (OSRSetFromUserInput(plane.get(), planeProj.toUtf8().constData()) == OGRERR_NONE)
            transform.reset(OCTNewCoordinateTransformation(srs.get(), plane.get()));
        CPLPopErrorHandler();
        if (!transform) {
            return OpenFailure(error,
                               QStringLiteral("Немає перерахунку з системи координат \"%1\" растру у систему "
                                              "координат карти.")
                                   .arg(SrsName(srs.get())));
        }
        // Control points are turned one by one on the copy. Any failure refuses the whole raster,
        // so a layer never mixes turned and unturned points.
        for (TRasterControlPoint& p : points)
            if (!OCTTransform(transform.get(), 1, &p.Map.x, &p.Map.y, nullptr)) {
                return OpenFailure(
                    error, QStringLiteral("Точки прив'язки растру не перераховуються у систему координат "
                                          "карти: ") +
                               path);
            }
    } else if (!table->CoordSysClause.isEmpty()) {
        tableCoordSys = ParamTextFromCoordSysClause(table->CoordSysClause);
    }
    // A TMapError thrown while adding the layer comes back as the failure reason.
    try {
        QString name = info.completeBaseName();
        // A name the map already has gets a counter: "plan", then "plan (2)", "plan (3)" and so on
        // until one is free.
        for (int n = 2; map.FindLayer(name); ++n)
            name = info.completeBaseName() + QStringLiteral(" (%1)").arg(n);
        TMapLayerInfo li;
        li.Name = name;
        li.Kind = TLayerKind::Raster;
        li.TableStorageType = QStringLiteral("tab");
        li.AutoCreateDataset = false;
        li.FileName = path;
        li.Visible = visible;
        li.CoordSys = map.NumericCoordSys;
        TMapLayer* layer = map.AddLayer(li, map.LayerCount() + 1);
        layer->RasterControlPoints = std::move(points);
        layer->RasterImage = std::make_shared<const QImage>(std::move(image));
        layer->TableCoordSys = tableCoordSys;
        return layer;
    } catch (const TMapError& e) {
        return OpenFailure(error, e.Text());
    }
}

} // namespace

// The saved profile is read over the built-in texts. A zone outside 1..7 is taken from the
// profile's interface zone, and is at least 1. Parameters that do not check out give an empty
// string.
QString CurrentSk63PlaneProj(const QString& profileFile, int zone) {
    TSk63ProfileTexts texts = DefaultSk63ProfileTexts();
    ReadSk63Profile(profileFile, QStringLiteral("сохраненный профиль"), &texts);
    TSk63Params params;
    QString error;
    if (zone < 1 || zone > 7) zone = std::max(1, Sk63ZoneFromText(texts.Interface_Zona));
    if (!Sk63ParamsFromTexts(texts, zone, &params, &error)) return QString();
    return Sk63PlaneProj(params);
}

// Finds the zone from the centre of all normal memory-table layers that hold features: X = 4 350
// 000 lies in zone 4. A centre outside zones 1 to 7, a centre exactly on a million, or no such
// layer gives -1.
int Sk63ZoneOfMap(const TMap& map) {
    TMapRect all = TMapRect::Empty();
    for (int i = 0; i < map.LayerCount(); ++i) {
        const TMapLayer* l = map.LayerAt(i);
        if (l->Kind == TLayerKind::Normal && l->IsMemoryTable() && l->FeatureCount() > 0)
            all.Extend(l->Bounds());
    }
    if (all.IsEmpty()) return -1;
    const double x = all.Centre().x;
    const int zone = static_cast<int>(std::floor(x / 1e6));
    return zone >= 1 && zone <= 7 && x - zone * 1e6 > 0 ? zone : -1;
}

std::optional<TMapRect> ReadNonEarthTableBounds(const QString& tabPath) {
    // The ".map" beside the table, whatever the case of its extension.
    const QFileInfo tab(tabPath);
    QString mapPath;
    // Lists the names that start with the table's base, then keeps the first whose base matches
    // exactly and whose suffix is "map" in any case.
    for (const QFileInfo& f :
         tab.absoluteDir().entryInfoList({tab.completeBaseName() + QStringLiteral(".*")}, QDir::Files))
        if (f.completeBaseName() == tab.completeBaseName() && f.suffix().toLower() == QLatin1String("map")) {
            mapPath = f.absoluteFilePath();
            break;
        }
    if (mapPath.isEmpty()) return std::nullopt;
    QFile file(mapPath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Only the header block is read: 512 bytes, whatever size the file announces.
    const QByteArray h = file.read(0x200);
    // The last value used, the fourth double at kScaleX + 24, ends at byte 0x190, so a shorter
    // header cannot hold it.
    if (h.size() < 0x190) return std::nullopt;
    // The header's numbers are little-endian and are assembled byte by byte, so the host's byte
    // order does not matter.
    auto int32At = [&h](int at) {
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<quint8>(h[at + i]);
        return static_cast<qint32>(v);
    };
    auto doubleAt = [&h](int at) {
        quint64 v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | static_cast<quint8>(h[at + i]);
        double d = 0;
        std::memcpy(&d, &v, sizeof d);
        return d;
    };
    constexpr qint32 kMagic = 42424242;
    constexpr int kQuadrant = 0x161, kProjection = 0x16d, kScaleX = 0x170;
    // A value other than kMagic at 0x100 means the file does not have this header layout.
    if (int32At(0x100) != kMagic) return std::nullopt;
    if (static_cast<quint8>(h[kProjection]) != 0) return std::nullopt; // not a non-earth system
    const int quadrant = static_cast<quint8>(h[kQuadrant]);
    const double scaleX = doubleAt(kScaleX), scaleY = doubleAt(kScaleX + 8);
    const double displX = doubleAt(kScaleX + 16), displY = doubleAt(kScaleX + 24);
    for (double v : {scaleX, scaleY, displX, displY})
        if (!std::isfinite(v)) return std::nullopt;
    // A zero scale would divide by zero in the conversions below.
    if (scaleX == 0 || scaleY == 0) return std::nullopt;
    // The file's integer coordinates run from -1e9 to 1e9; the quadrant says which way each axis runs.
    const bool flipX = quadrant == 0 || quadrant == 2 || quadrant == 3;
    const bool flipY = quadrant == 0 || quadrant == 3 || quadrant == 4;
    // For example, with quadrant 1, scale 1000 and no displacement, the integer range -1e9..1e9
    // maps to -1 000 000..1 000 000 on both axes. A flipped axis adds the displacement first and
    // then negates.
    auto toPlaneX = [&](double n) { return flipX ? -(n + displX) / scaleX : (n - displX) / scaleX; };
    auto toPlaneY = [&](double n) { return flipY ? -(n + displY) / scaleY : (n - displY) / scaleY; };
    constexpr double kIntRange = 1e9;
    const double x1 = toPlaneX(-kIntRange), x2 = toPlaneX(kIntRange);
    const double y1 = toPlaneY(-kIntRange), y2 = toPlaneY(kIntRange);
    for (double v : {x1, x2, y1, y2})
        if (!std::isfinite(v)) return std::nullopt;
    // Min and max are taken because a flipped axis reverses the two ends.
    return TMapRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Opening a path that a layer already has returns that layer; paths are compared as exact strings.
// A raster table goes to OpenRasterTable. Everything else is read through OGR, and only the
// dataset's first layer is used.
TMapLayer* OpenMapTable(TMap& map, const QString& path, bool visible, const QString& planeProj,
                        QString* error) {
    // Cleared up front, so a returned layer always comes with an empty message.
    if (error) error->clear();
    for (int i = 0; i < map.LayerCount(); ++i)
        if (map.LayerAt(i)->FileName == path) return map.LayerAt(i);
    const QFileInfo info(path);
    const QString ext = info.suffix().toLower();
    // The extension is compared in lower case, and any other is refused before GDAL is touched.
    if (ext != QLatin1String("tab") && ext != QLatin1String("shp") && ext != QLatin1String("mif") &&
        ext != QLatin1String("geojson") && ext != QLatin1String("json")) {
        return OpenFailure(error, QStringLiteral("Невідомий формат карти: ") + path);
    }
    if (ext == QLatin1String("tab") && IsRasterTable(path))
        return OpenRasterTable(map, path, visible, planeProj, error);
    RegisterGdal();
    // Reset so that the message read after a failed open belongs to this open.
    CPLErrorReset();
    std::unique_ptr<void, DatasetCloser> ds(
        GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds) {
        const QString why = FromUtf8(CPLGetLastErrorMsg());
        return OpenFailure(error, why.isEmpty() ? QStringLiteral("Неможливо відкрити файл ") + path : why);
    }
    OGRLayerH source = GDALDatasetGetLayerCount(ds.get()) > 0 ? GDALDatasetGetLayer(ds.get(), 0) : nullptr;
    if (!source) {
        return OpenFailure(error, QStringLiteral("Файл не містить шару карти: ") + path);
    }

    // The table's own coordinate system, turned onto the plane of the open file when
    // the table is in another one. A table without an earth system is taken as plane
    // metres; an earth table with no known way onto the plane is refused rather than
    // drawn somewhere far away.
    TransformPtr transform;
    QString tableCoordSys;
    if (OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(source)) {
        char* clause = nullptr;
        CPLPushErrorHandler(CPLQuietErrorHandler);
        // A system OGR can express as a MapInfo clause is kept as parameter text. A system it
        // cannot express leaves TableCoordSys empty but does not refuse the table.
        if (OSRExportToMICoordSys(srs, &clause) == OGRERR_NONE && clause) {
            QString text = QString::fromUtf8(clause);
            // A native table's non-earth bounds are in its ".map" header, which GDAL does not pass on.
            if (ext == QLatin1String("tab") &&
                text.startsWith(QLatin1String("NonEarth"), Qt::CaseInsensitive) &&
                !text.contains(QLatin1String("Bounds"), Qt::CaseInsensitive))
                if (const std::optional<TMapRect> b = ReadNonEarthTableBounds(path))
                    text += QStringLiteral(" Bounds (%1, %2) (%3, %4)")
                                .arg(FormatGeneral(b->x1), FormatGeneral(b->y1), FormatGeneral(b->x2),
                                     FormatGeneral(b->y2));
            tableCoordSys = ParamTextFromCoordSysClause(text);
        }
        CPLPopErrorHandler();
        // CPLFree accepts null, so the clause is freed whether or not the export succeeded.
        CPLFree(clause);
    }
    // Local systems and tables without a system get no transform: their coordinates are taken as
    // plane values.
    if (OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(source); srs && !OSRIsLocal(srs)) {
        const bool geographic = OSRIsGeographic(srs) != 0;
        if (geographic && !ExtentIsGeographic(source)) {
            // plane coordinates under a geographic label: as they are
        } else if (planeProj.isEmpty()) {
            // With no plane projection for the map, a projected table is used as it stands, while
            // a geographic one is refused.
            if (geographic) {
                return OpenFailure(
                    error, QStringLiteral("Таблиця в системі координат \"%1\", а система координат карти "
                                          "невідома: перерахунок неможливий.")
                               .arg(SrsName(srs)));
            }
        } else {
            SrsPtr plane(OSRNewSpatialReference(nullptr));
            OSRSetAxisMappingStrategy(plane.get(), OAMS_TRADITIONAL_GIS_ORDER);
            if (OSRSetFromUserInput(plane.get(), planeProj.toUtf8().constData()) != OGRERR_NONE) {
                return OpenFailure(error, QStringLiteral("Невірна система координат карти: ") + planeProj);
            }
            SrsPtr from(OSRClone(srs));
            OSRSetAxisMappingStrategy(from.get(), OAMS_TRADITIONAL_GIS_ORDER);
            // When both definitions describe the same system, the coordinates are used unchanged
            // and no transform is made.
            if (!OSRIsSame(from.get(), plane.get())) {
                CPLPushErrorHandler(CPLQuietErrorHandler);
                transform.reset(OCTNewCoordinateTransformation(from.get(), plane.get()));
                CPLPopErrorHandler();
                if (!transform) {
                    return OpenFailure(
                        error, QStringLiteral("Немає перерахунку з системи координат \"%1\" таблиці у "
                                              "систему координат карти.")
                                   .arg(SrsName(srs)));
                }
            }
        }
    }

    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(source);
    TMapLayerInfo li;
    li.Name = info.completeBaseName();
    li.TableStorageType = ext;
    li.FileName = path;
    li.Visible = visible;
    li.CoordSys = map.NumericCoordSys;
    for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
        OGRFieldDefnH fd = OGR_FD_GetFieldDefn(defn, i);
        TMapField field;
        field.Name = FromUtf8(OGR_Fld_GetNameRef(fd));
        field.Type = FieldTypeOf(OGR_Fld_GetType(fd));
        // Width is kept only for strings, and a negative width becomes 0.
        field.Width = field.Type == TFieldType::String ? std::max(0, OGR_Fld_GetWidth(fd)) : 0;
        field.Decimals = OGR_Fld_GetPrecision(fd);
        // A field without a name is called FIELD plus its 1-based position, e.g. FIELD3 for the
        // third.
        if (field.Name.isEmpty()) field.Name = QStringLiteral("FIELD%1").arg(i + 1);
        li.Fields.push_back(field);
    }
    // Read everything first, so that a broken file adds no half layer.
    std::vector<std::pair<TMapFeature, TMapRow>> features;
    const TMapStyle style = MapTableStyle();
    int failedPoints = 0;
    QHash<QByteArray, TMapTableStyle> styles;
    // The count only sizes the reservation. FALSE lets the driver answer -1 instead of counting,
    // and implausibly large answers are ignored.
    if (const GIntBig count = OGR_L_GetFeatureCount(source, FALSE); count > 0 && count < 50000000)
        features.reserve(static_cast<size_t>(count));
    OGR_L_ResetReading(source);
    while (OGRFeatureH of = OGR_L_GetNextFeature(source)) {
        OGRGeometryH g = OGR_F_GetGeometryRef(of);
        // A geometry that cannot be turned is counted and dropped, because a null geometry
        // collects nothing, so it is never placed at unturned coordinates.
        if (g && transform && OGR_G_Transform(g, transform.get()) != OGRERR_NONE) {
            ++failedPoints;
            g = nullptr;
        }
        TCollected parts;
        Collect(g, parts);
        // A feature with no usable geometry is skipped entirely, attributes included.
        if (!parts.Empty()) {
            TMapRow row;
            for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
                // Unset and null fields get a default-constructed value, which keeps the row
                // aligned with the field list.
                if (!OGR_F_IsFieldSetAndNotNull(of, i)) {
                    row.emplace_back();
                    continue;
                }
                // Date fields fall into the default case and keep OGR's string form.
                switch (li.Fields[static_cast<size_t>(i)].Type) {
                case TFieldType::Integer:
                    row.emplace_back(static_cast<qlonglong>(OGR_F_GetFieldAsInteger64(of, i)));
                    break;
                case TFieldType::Float:
                    row.emplace_back(OGR_F_GetFieldAsDouble(of, i));
                    break;
                default:
                    row.emplace_back(FromUtf8(OGR_F_GetFieldAsString(of, i)));
                    break;
                }
            }
            // Features of a table mostly share a few styles: each is parsed once.
            const char* styleText = OGR_F_GetStyleString(of);
            const QByteArray styleKey(styleText ? styleText : "");
            auto cached = styles.find(styleKey);
            if (cached == styles.end())
                cached = styles.insert(styleKey, MapTableStyleFromOgr(FromUtf8(styleText), style));
            const TMapTableStyle& own = *cached;
            // One geometry can give up to three features, in the order regions, lines, points.
            // Each of them gets its own copy of the row.
            if (!parts.Rings.empty()) {
                TMapFeature f;
                f.Type = TFeatureType::Region;
                f.Style = own.Style;
                f.Parts = std::move(parts.Rings);
                features.emplace_back(std::move(f), row);
            }
            if (!parts.Lines.empty()) {
                TMapFeature f;
                f.Type = TFeatureType::Line;
                f.Style = own.Style;
                f.Parts = std::move(parts.Lines);
                features.emplace_back(std::move(f), row);
            }
            // Only a single point whose style has label text becomes a text object. Several points
            // under a label style become a multipoint, and the text is dropped.
            if (parts.Points.size() == 1 && own.HasText) {
                // A text object keeps its text, angle and font.
                features.emplace_back(
                    TMapFeature::MakeText(parts.Points[0][0], own.Text, own.Style, own.Angle), row);
            } else if (!parts.Points.empty()) {
                TMapFeature f;
                f.Type = parts.Points.size() == 1 ? TFeatureType::Point : TFeatureType::Multipoint;
                f.Style = own.Style;
                f.Parts = std::move(parts.Points);
                features.emplace_back(std::move(f), row);
            }
        }
        OGR_F_Destroy(of);
    }
    // Failed transformations are an error only when nothing at all was read; otherwise the failed
    // features are simply missing.
    if (failedPoints > 0 && features.empty()) {
        return OpenFailure(
            error,
            QStringLiteral("Координати таблиці не перераховуються у систему координат карти: ") + path);
    }
    try {
        // A table may use a name that the map already has.
        QString name = li.Name;
        for (int n = 2; map.FindLayer(name); ++n)
            name = li.Name + QStringLiteral(" (%1)").arg(n);
        li.Name = name;
        li.DatasetName = name;
        TMapLayer* layer = map.AddLayer(li, map.LayerCount() + 1);
        // The layer style is the table default, while each feature keeps the style from its own
        // string.
        layer->Style = style;
        layer->TableCoordSys = tableCoordSys;
        for (auto& [f, row] : features) {
            try {
                layer->AddFeature(std::move(f), std::move(row));
            } catch (const TMapError&) {
                // A geometry the map cannot hold (too few nodes) is left out.
            }
        }
        return layer;
    } catch (const TMapError& e) {
        return OpenFailure(error, e.Text());
    }
}

// Reads File0, File1 and so on from the RecentFiles section and stops at the first missing or
// empty entry. That means at most 26 paths, and a gap cuts off everything after it.
void TRecentMaps::Load(const QString& iniFile) {
    paths_.clear();
    for (int i = 0; i <= 25; ++i) {
        const QString v =
            IniReadString(iniFile, QStringLiteral("RecentFiles"), QStringLiteral("File%1").arg(i), QString());
        if (v.isEmpty()) break;
        paths_ << v;
    }
}

// A path already listed, in any letter case, is neither added again nor moved; new paths go to the
// end.
void TRecentMaps::Add(const QString& path) {
    for (const QString& p : paths_)
        if (p.compare(path, Qt::CaseInsensitive) == 0) return;
    paths_ << path;
}

void TRecentMaps::Remove(int index) {
    if (index >= 0 && index < paths_.size()) paths_.removeAt(index);
}

// The section is erased first, so entries left over from a longer list do not survive. Entries are
// renumbered from File0.
void TRecentMaps::Save(const QString& iniFile) const {
    IniEraseSection(iniFile, QStringLiteral("RecentFiles"));
    for (int i = 0; i < paths_.size(); ++i)
        IniWriteString(iniFile, QStringLiteral("RecentFiles"), QStringLiteral("File%1").arg(i), paths_[i]);
}

// ---- table files

namespace {

// The lower-case extensions of the files that make up one table, used both to delete a table and
// to clear the way for a copy.
const QStringList& TableFamily() {
    static const QStringList family{
        QStringLiteral("tab"), QStringLiteral("dat"),       QStringLiteral("map"),
        QStringLiteral("id"),  QStringLiteral("ind"),       QStringLiteral("geo"),
        QStringLiteral("aaa"), QStringLiteral("lockvelta"), QStringLiteral("lockdoren")};
    return family;
}

// The family files of the table named base in the folder: the base exactly as it stands (the file system
// tells letter cases apart), the extension in any letter case.
QStringList TableFamilyFiles(const QDir& folder, const QString& base) {
    QStringList names;
    // Hidden and system files are listed too, so no part of a table escapes deletion or
    // replacement.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QFileInfo f(folder.filePath(name));
        if (f.completeBaseName() == base && TableFamily().contains(f.suffix().toLower())) names << name;
    }
    return names;
}

// Copies source into the staging folder under name and checks the copy.
bool StageCopy(const QString& source, const QString& staged, QString* error) {
    // QFile::copy refuses an existing target, and the size comparison catches a short copy. error
    // must not be null here.
    if (!QFile::copy(source, staged) || QFileInfo(staged).size() != QFileInfo(source).size()) {
        *error = QStringLiteral("Помилка копіювання файлу ") + source + QStringLiteral(" у ") + staged;
        return false;
    }
    return true;
}

// The files of the staging folder take the place of the target table in its folder: the target's family
// files and any file of a staged name are moved aside first, then the staged files are moved in. A failure
// puts everything back as it was.
bool ReplaceWithStaged(const QDir& staging, const QDir& folder, const QString& base, QString* error) {
    const QStringList staged = staging.entryList(QDir::Files | QDir::Hidden);
    QStringList old = TableFamilyFiles(folder, base);
    // A staged file whose name already exists in the target folder outside the family, such as a
    // raster image, is moved aside too. Otherwise the rename into place would fail, because a
    // rename does not overwrite.
    for (const QString& name : staged)
        if (QFileInfo::exists(folder.filePath(name)) && !old.contains(name)) old << name;
    // The aside folder lies inside the staging folder. The old files are deleted with it when the
    // QTemporaryDir is destroyed after success, and until then they can be restored.
    const QString aside = staging.filePath(QStringLiteral("old"));
    if (!old.isEmpty() && !QDir().mkpath(aside)) {
        *error = QStringLiteral("Помилка запису таблиці ") + folder.filePath(base);
        return false;
    }
    QStringList movedAside, movedIn;
    // Undo runs in reverse: the new files go out first, freeing the old names, then the old files
    // come back.
    auto undo = [&]() {
        for (const QString& name : movedIn)
            QFile::remove(folder.filePath(name));
        for (const QString& name : movedAside)
            QFile::rename(QDir(aside).filePath(name), folder.filePath(name));
    };
    for (const QString& name : old) {
        if (!QFile::rename(folder.filePath(name), QDir(aside).filePath(name))) {
            undo();
            *error = QStringLiteral("Помилка видалення файлу: \"%1\" %2\"").arg(folder.path(), name);
            return false;
        }
        movedAside << name;
    }
    for (const QString& name : staged) {
        if (!QFile::rename(staging.filePath(name), folder.filePath(name))) {
            undo();
            *error = QStringLiteral("Помилка запису таблиці ") + folder.filePath(name);
            return false;
        }
        movedIn << name;
    }
    return true;
}

// Gives the column type text of a MapInfo table header; a type not listed gives an empty string.
QString TabFieldType(const TMapField& f) {
    switch (f.Type) {
    case TFieldType::String:
        return QStringLiteral(" Char (%1) ;").arg(f.Width);
    case TFieldType::Numeric:
        return QStringLiteral(" Decimal (%1,%2) ;").arg(f.Width).arg(f.Decimals);
    case TFieldType::Date:
        return QStringLiteral(" Date ;");
    case TFieldType::Integer:
        return QStringLiteral(" Integer ;");
    case TFieldType::SmallInt:
        return QStringLiteral(" SmallInt ;");
    case TFieldType::Float:
        return QStringLiteral(" Float ;");
    case TFieldType::Logical:
        return QStringLiteral(" Logical ;");
    }
    return QString();
}

} // namespace

// Removes every family file of the table. With stopAtFirstFailure, the first failure is shown to
// the user and returned. Without it, files that cannot be removed are passed over and the call
// still succeeds.
TStatus DeleteTableFiles(const QString& tabPath, bool stopAtFirstFailure) {
    const QFileInfo info(tabPath);
    const QDir dir = info.absoluteDir();
    for (const QString& name : TableFamilyFiles(dir, info.completeBaseName())) {
        if (!QFile::remove(dir.filePath(name))) {
            const QString reason = QStringLiteral("Помилка видалення файлу: \"%1\"")
                                       .arg(QDir::toNativeSeparators(dir.filePath(name)));
            if (stopAtFirstFailure) {
                ShowError(kCaptionError, QStringLiteral("Операція: Видалення таблиці\rПомилка: ") + reason);
                return Failed(reason);
            }
        }
    }
    return {};
}

// An existing file gives its canonical path, with links resolved. A file not yet written in an
// existing folder gives the folder's canonical path plus the name. Anything else gives the cleaned
// absolute path.
QString ResolvedTablePath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty()) return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

// Empty paths never match anything, not even each other.
bool IsSameTableFile(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && ResolvedTablePath(a) == ResolvedTablePath(b);
}

QString RasterTableImageName(const QString& tabPath) {
    // Decoded as the raster reader decodes it, so that a Cyrillic image name is the file's own.
    const QStringList lines = RasterTableText(tabPath, nullptr).split(QLatin1Char('\n'));
    // Each line is a copy trimmed of spaces, tabs, line ends and bell characters. The first one
    // starting with FILE in any case gives the name.
    for (QString line : lines) {
        static const QString trimmed = QStringLiteral(" \t\r\n\a");
        while (!line.isEmpty() && trimmed.contains(line.front()))
            line.remove(0, 1);
        while (!line.isEmpty() && trimmed.contains(line.back()))
            line.chop(1);
        // Tables write the keyword as "File" as often as "FILE": either names the image, which
        // a copy of the table must not leave behind.
        if (!line.startsWith(QLatin1String("FILE"), Qt::CaseInsensitive)) continue;
        // The keyword, the quotes and every space are removed: File "plan.tif" gives plan.tif.
        line.remove(0, 4);
        line.remove(QLatin1Char('"'));
        line.remove(QLatin1Char(' '));
        return line;
    }
    return QString();
}

// Copies the layer's table in one of three ways, chosen by layer kind and source extension. A
// raster table goes with its image. A source that is not a MapInfo table is converted by GDAL.
// Otherwise the MapInfo family files are copied, with a header written when the source has none.
bool CopyLayerTable(const TMapLayer& layer, const QString& target, QString* error) {
    // Both paths are resolved first, so another spelling of the layer's own file is refused too.
    if (IsSameTableFile(layer.FileName, target)) {
        *error = QStringLiteral("Ви зберігаєте у той самий файл.");
        return false;
    }
    const QFileInfo source(layer.FileName);
    const QFileInfo to(target);
    const QDir folder = to.absoluteDir();
    const QString base = to.completeBaseName();
    // The table keeps the name as given ("a.TAB" stays so); any other name gets ".tab".
    const QString tabName = to.suffix().compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0
                                ? to.fileName()
                                : base + QStringLiteral(".tab");
    // Everything is written beside the target first, under a folder of its own; the target's files are
    // replaced only once the whole copy stands. Until then an old table of that name stays as it was.
    QTemporaryDir staging(folder.filePath(QStringLiteral(".zemlyar-table-XXXXXX")));
    // The staging folder lies inside the target folder, so the final moves stay within the
    // target's file system.
    if (!staging.isValid()) {
        *error =
            QStringLiteral("Помилка запису таблиці ") + target + QStringLiteral(": ") + staging.errorString();
        return false;
    }
    const QDir stage(staging.path());
    if (layer.Kind == TLayerKind::Raster) {
        const QString image = RasterTableImageName(layer.FileName);
        // A raster table without a FILE line is copied without an image.
        if (!image.isEmpty()) {
            const QString from = source.absoluteDir().filePath(image);
            // Into the layer's own folder the image is already in its place.
            if (!IsSameTableFile(from, folder.filePath(image)) &&
                !StageCopy(from, stage.filePath(image), error)) {
                *error = QStringLiteral("Помилка копіювання растру у файл ") + folder.filePath(image);
                return false;
            }
        }
        // The table text is copied unchanged, so it still names the image as before, and the image
        // was staged under that same name beside it.
        if (!StageCopy(layer.FileName, stage.filePath(tabName), error)) {
            *error = QStringLiteral("Помилка копіювання растру у файл ") + target;
            return false;
        }
        return ReplaceWithStaged(stage, folder, base, error);
    }
    // The source path without its extension; each family file is found by appending its extension.
    const QString fromBase = source.absoluteDir().filePath(source.completeBaseName());
    if (!layer.FileName.isEmpty() &&
        source.suffix().compare(QLatin1String("tab"), Qt::CaseInsensitive) != 0) {
        // A shape, interchange or GeoJSON file has no MapInfo files to copy: a header alone would be a
        // table without its objects and rows. GDAL writes it as a MapInfo table instead.
        if (!QFileInfo::exists(layer.FileName)) {
            *error = QStringLiteral("Відсутній файл ") + layer.FileName;
            return false;
        }
        RegisterGdal();
        CPLErrorReset();
        const QByteArray from = layer.FileName.toUtf8();
        const QString written = stage.filePath(tabName);
        GDALDatasetH src =
            GDALOpenEx(from.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
        // Only the output driver is set, so the source is converted as it stands.
        const char* args[] = {"-f", "MapInfo File", nullptr};
        GDALVectorTranslateOptions* options =
            GDALVectorTranslateOptionsNew(const_cast<char**>(args), nullptr);
        int usageError = 0;
        GDALDatasetH out = src && options ? GDALVectorTranslate(written.toUtf8().constData(), nullptr, 1,
                                                                &src, options, &usageError)
                                          : nullptr;
        // Read before the handles are closed, so the message describes the conversion.
        const QString why = FromUtf8(CPLGetLastErrorMsg());
        if (out) GDALClose(out);
        if (options) GDALVectorTranslateOptionsFree(options);
        if (src) GDALClose(src);
        // Success needs both a returned dataset and the .tab file under its expected name.
        if (!out || !QFileInfo::exists(written)) {
            *error =
                QStringLiteral("Помилка запису таблиці ") + target + (why.isEmpty() ? QString() : ": " + why);
            return false;
        }
        return ReplaceWithStaged(stage, folder, base, error);
    }
    // Each family file found beside the source is copied under the target's base name, with the
    // .tab under tabName. The first failed copy stops everything, and the target's files stay
    // untouched.
    for (const char* ext : {".id", ".map", ".ind", ".dat", ".tab", ".aaa", ".tmp"}) {
        const QString from = fromBase + QLatin1String(ext);
        if (!QFileInfo::exists(from)) continue;
        const QString name = qstrcmp(ext, ".tab") == 0 ? tabName : base + QLatin1String(ext);
        if (!StageCopy(from, stage.filePath(name), error)) return false;
    }
    // When the source has no .tab, a minimal header is written from the dataset's fields, with
    // CRLF line ends and the local 8-bit encoding.
    if (!QFileInfo::exists(stage.filePath(tabName))) {
        const auto& fields = layer.Dataset().Fields();
        QStringList lines{QStringLiteral("!table"),
                          QStringLiteral("!version 300"),
                          QStringLiteral("!charset Neutral"),
                          QString(),
                          QStringLiteral("Definition Table"),
                          QStringLiteral("  Type NATIVE Charset \"Neutral\""),
                          QStringLiteral("  Fields %1").arg(fields.size())};
        for (const TMapField& f : fields) {
            const QString type = TabFieldType(f);
            if (!type.isEmpty()) lines << QStringLiteral("    ") + f.Name + type;
        }
        if (!WriteFileAtomic(stage.filePath(tabName),
                             (lines.join(QStringLiteral("\r\n")) + "\r\n").toLocal8Bit(), error))
            return false;
    }
    return ReplaceWithStaged(stage, folder, base, error);
}

// ---- auto-load list of the wizard's map

QStringList ReadAutoLoadFiles(const QString& iniFile, const QString& section) {
    // Reads File1 to File100 and stops at the first empty entry, so the list has no gaps.
    QStringList files;
    for (int i = 1; i <= 100; ++i) {
        const QString v = IniReadString(iniFile, section, QStringLiteral("File%1").arg(i), QString());
        if (v.isEmpty()) break;
        files << v;
    }
    return files;
}

// The section is erased even for an empty list, and the result is false only in that case.
bool SaveAutoLoadFiles(const QString& iniFile, const QString& section, const QStringList& files) {
    IniEraseSection(iniFile, section);
    // Numbered from 1, where reading starts, whatever the list's own positions are.
    for (int i = 0; i < files.size(); ++i)
        IniWriteString(iniFile, section, QStringLiteral("File%1").arg(i + 1), files[i]);
    return !files.isEmpty();
}
