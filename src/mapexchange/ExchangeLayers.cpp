/*
 * Lays out a map for an exchange file: the fixed list of standard layers, their roles and styles
 * (built-in, then overridden from the ini section), and a plane coordinate system whose bounds
 * come from the coordinates found in the file. PrepareMapForFile asks CoordSysForFile for the
 * system. For classes 3 and 4 that goes through ExtentForFile, which reads the extent by file
 * extension (FileExtentOfBytes, or ReadFileExtent from disk) and then lets ExtentClass pick a grid
 * cell through BoundsOfClass. Lists and field sets are function-local statics, built on first use
 * and shared by every later call.
 */
#include "mapexchange/ExchangeLayers.h"

#include "common/Ini.h"
#include "common/NumberFormat.h"
#include "common/Settings.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- standard layers

const QStringList& StandardLayerNames() {
    // The order is relied on below: ClearableLayerNames and ThematicLayerNames are taken by
    // position, so inserting or moving a name here changes both.
    static const QStringList names = {
        kLayerTerrZone,      kLayerAgroGroup,     kLayerSelhRaion, kLayerOcRaion,   kLayerOcDilanka,
        kLayerInfoDistances, kLayerInfoNumbering, kLayerInfoNodes, kLayerTemporary, kLayerCosmetic};
    return names;
}

const QStringList& ClearableLayerNames() {
    // Indices 0 to 7: every standard layer except the temporary and cosmetic ones.
    static const QStringList names = StandardLayerNames().mid(0, 8);
    return names;
}

const QStringList& ThematicLayerNames() {
    // Indices 0 to 4: territorial zone, agro group, natural agricultural district, assessment
    // district and assessment plot.
    static const QStringList names = StandardLayerNames().mid(0, 5);
    return names;
}

// ---- styles of the exchange-file layers

TMapLayerRoles ExchangeLayerRoles() {
    // CheckResults names a layer that PrepareMapForFile does not create.
    TMapLayerRoles r;
    r.Linked = ThematicLayerNames();
    r.Clearable = ClearableLayerNames();
    r.WholeLayers = {kLayerTerrZone, kLayerOcDilanka};
    r.Nested = kLayerAgroGroup;
    r.Plot = kLayerOcDilanka;
    r.Numbering = kLayerInfoNumbering;
    r.Distances = kLayerInfoDistances;
    r.NodeMarks = kLayerInfoNodes;
    r.CheckResults = kLayerCheckResults;
    r.Temporary = kLayerTemporary;
    r.Cosmetic = kLayerCosmetic;
    return r;
}

TXmlStyles DefaultXmlStyles(const TMapStyle& base) {
    // Every outline style is a copy of the base with no fill and a solid border of the given
    // colour; width and the other fields stay those of the base.
    auto outline = [&base](int color) {
        TMapStyle s = base;
        s.RegionPattern = FillNone;
        s.RegionBorderStyle = LineSolid;
        s.RegionBorderColor = color;
        return s;
    };
    TXmlStyles st;
    st.StyleOcTerr = outline(MapRgb(0, 0, 0));
    // Only the territorial zone sets its border width; the others keep the base width.
    st.StyleOcTerr.RegionBorderWidth = 1;
    st.StyleOcDilanka = outline(MapRgb(255, 0, 0));
    st.StyleOcRaion = outline(MapRgb(0, 0, 255));
    st.StyleOcSelhRaion = outline(MapRgb(0, 153, 153));
    st.StyleOcAgroGroup = outline(MapRgb(54, 166, 42));
    st.StyleNode = DefaultNodeStyle(base);
    st.StylePlaceholder = DefaultPlaceholderStyle(base);
    return st;
}

const TXmlStyles& BuiltInXmlStyles() {
    // Built once, on the default style, at the first call; PrepareMapForFile uses it as its
    // default argument.
    static const TXmlStyles styles = DefaultXmlStyles();
    return styles;
}

TXmlStyles ReadXmlStyles(const QString& iniFile, const TMapStyle& base) {
    TXmlStyles st = DefaultXmlStyles(base);
    // A missing or empty key, or text StyleFromText rejects, leaves the built-in style in place.
    // The placeholder style is never read from the file.
    auto load = [&iniFile](const QString& key, TMapStyle& style) {
        const QString text = IniReadString(iniFile, IniKeys::kXmlStyle, key, QString());
        if (text.isEmpty()) return;
        if (auto s = StyleFromText(text, style)) style = *s;
    };
    load(QStringLiteral("StyleOcTerr"), st.StyleOcTerr);
    load(QStringLiteral("StyleOcDilanka"), st.StyleOcDilanka);
    load(QStringLiteral("StyleOcRaion"), st.StyleOcRaion);
    load(QStringLiteral("StyleOcSelhRaion"), st.StyleOcSelhRaion);
    load(QStringLiteral("StyleOcAgroGroup"), st.StyleOcAgroGroup);
    load(QStringLiteral("StyleNode"), st.StyleNode);
    return st;
}

TMapStyle LayerStyleFor(const QString& layerName, const TXmlStyles& styles) {
    if (layerName == kLayerTerrZone) return styles.StyleOcTerr;
    if (layerName == kLayerOcDilanka) return styles.StyleOcDilanka;
    if (layerName == kLayerOcRaion) return styles.StyleOcRaion;
    if (layerName == kLayerSelhRaion) return styles.StyleOcSelhRaion;
    if (layerName == kLayerAgroGroup) return styles.StyleOcAgroGroup;
    // Every other layer gets DefaultMapStyle(), whatever base the styles were built on.
    return DefaultMapStyle();
}

// ---- preparing the map for a file

bool PrepareMapForFile(TMap& map, const QString& path, int precisionClass, const QByteArray* bytes,
                       const TXmlStyles& styles) {
    // Layers are removed first so that a map prepared again does not keep the layers of the
    // previous file.
    map.RemoveAllLayers();
    const TMapCoordSys cs = CoordSysForFile(path, precisionClass, bytes);
    map.MapUnit = TMapUnit::Metre;
    map.NumericCoordSys = cs;
    map.DisplayCoordSys = cs;

    auto textField = [](const QString& name, int width) {
        TMapField f;
        f.Name = name;
        f.Type = TFieldType::String;
        f.Width = width;
        return f;
    };
    // The same fields for every file (a batch prepares a map for each).
    static const std::vector<TMapField> uidParent = {textField(QStringLiteral("uid"), 32),
                                                     textField(QStringLiteral("parent"), 32)};
    static const std::vector<TMapField> uidOnly = {textField(QStringLiteral("uid"), 32)};
    // The initializer runs at once, while textField is still alive, so capturing it by reference
    // is enough. It yields PARAM1 to PARAM12, each 250 wide.
    static const std::vector<TMapField> params = [&textField] {
        std::vector<TMapField> fields;
        for (int i = 1; i <= 12; ++i)
            fields.push_back(textField(QStringLiteral("PARAM%1").arg(i), 250));
        return fields;
    }();

    const QStringList& names = StandardLayerNames();
    for (int i = 0; i < names.size(); ++i) {
        TMapLayerInfo info;
        info.Name = names[i];
        info.TableStorageType = QStringLiteral("memtable");
        info.AutoCreateDataset = true;
        info.DatasetName = names[i];
        info.OverwriteFile = true;
        // The distances label layer starts hidden; all others start visible.
        info.Visible = names[i] != kLayerInfoDistances;
        if (names[i] == kLayerTemporary)
            info.Fields = params;
        else if (names[i] == kLayerCosmetic)
            info.Fields = uidOnly;
        else
            info.Fields = uidParent;
        // The cosmetic layer always gets a fixed ±10,000 km plane, independent of the file's
        // precision class.
        info.CoordSys =
            names[i] == kLayerCosmetic
                ? TMapCoordSys::NonEarth(TMapRect(-10000000.0, -10000000.0, 10000000.0, 10000000.0))
                : cs;
        TMapLayer* layer = map.AddLayer(info, 1);
        layer->Style = LayerStyleFor(names[i], styles);
        // Only the distance and numbering label layers can be edited by the user.
        if (names[i] == kLayerInfoDistances || names[i] == kLayerInfoNumbering) layer->Editable = true;
    }
    map.Roles = ExchangeLayerRoles();
    map.NodeStyle = styles.StyleNode;
    map.PlaceholderStyle = styles.StylePlaceholder;
    map.AutoRedraw = true;
    // Reaching this line means success.
    return true;
}

// ---- extent of a file

namespace {

// Trims the text before parsing and writes the value only on success, so a failed parse leaves the
// caller's extent untouched.
bool ToNumber(const QString& text, double* value) {
    bool ok = false;
    const double v = ParseNumber(text.trimmed(), &ok, true);
    if (ok) *value = v;
    return ok;
}

void TakeEasting(TFileExtent& e, const QString& text) {
    double v;
    if (!ToNumber(text, &v)) return;
    // A fresh extent starts inverted (min 10,000 km, max −10,000 km), so the first number sets
    // both min and max.
    e.minEasting = std::min(e.minEasting, v);
    e.maxEasting = std::max(e.maxEasting, v);
}

void TakeNorthing(TFileExtent& e, const QString& text) {
    double v;
    if (!ToNumber(text, &v)) return;
    e.minNorthing = std::min(e.minNorthing, v);
    e.maxNorthing = std::max(e.maxNorthing, v);
}

// The text after `key` up to the next ",", or empty without the key.
QString ValueAfter(const QString& line, const QString& key) {
    // Only the first occurrence of the key counts. For example, "N=7,X=5412000.1,Y=312000.5" with
    // "Y=" gives "312000.5", since no comma follows it.
    const int at = line.indexOf(key);
    if (at < 0) return QString();
    const int start = at + key.size();
    const int end = line.indexOf(QLatin1Char(','), start);
    return end < 0 ? line.mid(start) : line.mid(start, end - start);
}

bool IsSpaceByte(unsigned char c) {
    // What QString::trimmed takes for white space among the Latin-1 characters.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0;
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Every <X> and <Y> element (of any letter case) before the polylines counts, wherever it stands on its
// line: exchange files often keep a whole point on one line. The line holding <Polyline> is read up to it.
// The bytes are scanned as they are; the value between the tags is trimmed and must be a number.
void XmlFileExtent(const QByteArray& bytes, TFileExtent& e) {
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    static const char kPolyline[] = "<POLYLINE>";
    const qsizetype polylineSize = qsizetype(sizeof kPolyline) - 1;
    // One pass per line. A line cut at <Polyline> ends the whole scan, after the tags before it on
    // that line have been read.
    for (qsizetype start = 0; start < size;) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = size;
        const qsizetype next = end + 1;
        // The line up to <Polyline>, when it holds one.
        bool polyline = false;
        for (qsizetype i = start; i + polylineSize <= end; ++i) {
            if (data[i] != '<') {
                // The search length keeps any '<' found at or before end − polylineSize, so the
                // full tag still fits inside the line. Comparison starts at k = 1 because data[i]
                // is already '<'.
                const void* lt = std::memchr(data + i + 1, '<', size_t(end - polylineSize - i));
                if (!lt) break;
                i = static_cast<const char*>(lt) - data;
            }
            qsizetype k = 1;
            while (k < polylineSize && UpperAscii(data[i + k]) == kPolyline[k])
                ++k;
            if (k == polylineSize) {
                // Shortening the line keeps X and Y values after the <Polyline> tag on that line
                // from being counted.
                end = i;
                polyline = true;
                break;
            }
        }
        for (qsizetype i = start; i + 3 <= end;) {
            if (data[i] != '<') {
                // Only '<' positions that leave room for a three-byte "<X>" or "<Y>" are visited.
                const void* lt = std::memchr(data + i + 1, '<', size_t(end - 3 - i));
                if (!lt) break;
                i = static_cast<const char*>(lt) - data;
            }
            const char letter = UpperAscii(data[i + 1]);
            // Any other '<' is skipped one byte at a time, so "<XY>" or "<Name>" is not taken.
            if (data[i] != '<' || (letter != 'X' && letter != 'Y') || data[i + 2] != '>') {
                ++i;
                continue;
            }
            const char* close = static_cast<const char*>(std::memchr(data + i + 3, '<', size_t(end - i - 3)));
            // No further '<' on the line means no closing tag can follow, so the rest of the line
            // is dropped.
            if (!close) break;
            const qsizetype c = close - data;
            if (c + 4 > end || data[c + 1] != '/' || UpperAscii(data[c + 2]) != letter ||
                data[c + 3] != '>') {
                // A '<' that is not the matching "</X>" or "</Y>" becomes the next place to look,
                // because it may open a tag of its own.
                i = c;
                continue;
            }
            qsizetype from = i + 3, to = c;
            while (from < to && IsSpaceByte(static_cast<unsigned char>(data[from])))
                ++from;
            while (to > from && IsSpaceByte(static_cast<unsigned char>(data[to - 1])))
                --to;
            double v;
            bool ok = false;
            v = ParseNumberAscii(data + from, to - from, &ok, true);
            if (ok) {
                // Y values feed the easting and X values the northing, the same pairing the .in4
                // branch uses.
                if (letter == 'Y') {
                    e.minEasting = std::min(e.minEasting, v);
                    e.maxEasting = std::max(e.maxEasting, v);
                } else {
                    e.minNorthing = std::min(e.minNorthing, v);
                    e.maxNorthing = std::max(e.maxNorthing, v);
                }
            }
            i = c + 4;
        }
        if (polyline) break;
        start = next;
    }
}

} // namespace

TFileExtent ReadFileExtent(const QString& path) {
    TFileExtent e;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file counts as a ±10,000 km extent. Its 20,000 km span selects class 2, so
        // the map gets the widest bounds.
        e.minEasting = e.minNorthing = -10000000.0;
        e.maxEasting = e.maxNorthing = 10000000.0;
        return e;
    }
    return FileExtentOfBytes(file.readAll(), path);
}

TFileExtent FileExtentOfBytes(const QByteArray& bytes, const QString& path) {
    TFileExtent e;
    // Coordinates are plain ASCII in every format, so the code page does not matter here.
    const QString ext = path.section(QLatin1Char('.'), -1).toLower();
    if (ext == QLatin1String("xml")) {
        XmlFileExtent(bytes, e);
        return e;
    }
    QStringList lines;
    // Lines are split on '\n' with a trailing '\r' dropped, so both line-end styles are handled.
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r')) raw.chop(1);
        lines << QString::fromLatin1(raw);
    }
    if (ext == QLatin1String("in4")) {
        for (const QString& raw : lines) {
            const QString line = raw.trimmed().toUpper();
            // Only point lines ("N=...") count; the Y= value is the easting and the X= value the
            // northing.
            if (!line.startsWith(QLatin1String("N="))) continue;
            TakeEasting(e, ValueAfter(line, QStringLiteral("Y=")));
            TakeNorthing(e, ValueAfter(line, QStringLiteral("X=")));
        }
    } else if (ext == QLatin1String("json") || ext == QLatin1String("geojson")) {
        QString all = lines.join(QString());
        all.remove(QLatin1Char(' '));
        all.remove(QLatin1Char('\t'));
        // A pair is taken only where '[' is directly followed by a digit. "[[312000.5,5412000.1]]"
        // is skipped at the first '[' and read at the second, giving easting 312000.5 and northing
        // 5412000.1. A pair starting with '-' is not read.
        for (int i = 0; i + 1 < all.size(); ++i) {
            if (all[i] != QLatin1Char('[') || !all[i + 1].isDigit()) continue;
            const int end = all.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) break;
            const QStringList pair = all.mid(i + 1, end - i - 1).split(QLatin1Char(','));
            if (pair.size() >= 2) {
                TakeEasting(e, pair[0]);
                TakeNorthing(e, pair[1]);
            }
            i = end;
        }
    } else if (ext == QLatin1String("csv")) {
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char(','));
            // The first column is skipped: column 1 is the easting and column 2 the northing.
            if (f.size() < 3) continue;
            TakeEasting(e, f[1]);
            TakeNorthing(e, f[2]);
        }
    } else if (ext == QLatin1String("txt")) {
        for (QString line : lines) {
            line.replace(QLatin1Char('\t'), QLatin1Char(' '));
            line = line.simplified();
            // Commas are read as decimal commas, so only spaces and tabs separate fields. Column 1
            // is the northing and column 2 the easting.
            line.replace(QLatin1Char(','), QLatin1Char('.'));
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.size() < 3) continue;
            TakeEasting(e, f[2]);
            TakeNorthing(e, f[1]);
        }
    }
    return e;
}

namespace {

TMapRect BoundsOfClass(int cls, double ce, double cn) {
    if (cls == 3) {
        // Class 3 is the 500 km cell holding the centre. For example, centre (312000, 5412000)
        // gives cell indices 0 and 10, so the bounds are 0..500000 by 5000000..5500000.
        const double ke = std::trunc(ce / 500000.0), kn = std::trunc(cn / 500000.0);
        return {ke * 500000.0, kn * 500000.0, ke * 500000.0 + 500000.0, kn * 500000.0 + 500000.0};
    }
    if (cls == 4) {
        // Class 4 is a 100 km square: the 50 km cell holding the centre plus the cell below it on
        // each axis. For example, easting 312000 gives index 6 and range 250000..350000.
        const double ke = std::trunc(ce / 50000.0), kn = std::trunc(cn / 50000.0);
        return {ke * 50000.0 - 50000.0, kn * 50000.0 - 50000.0, ke * 50000.0 + 50000.0,
                kn * 50000.0 + 50000.0};
    }
    // Class 2, and any other value, gets the fixed ±10,000 km plane.
    return {-10000000.0, -10000000.0, 10000000.0, 10000000.0};
}

} // namespace

int ExtentClass(const TFileExtent& e, int requestedClass, TMapRect* bounds) {
    const double extent = std::max(e.maxEasting - e.minEasting, e.maxNorthing - e.minNorthing);
    // A span of at least 1000 km gives class 2, at least 100 km class 3, otherwise class 4. An
    // empty extent has a negative span, so it gets class 4 around (0,0) and the loop below leaves
    // it there.
    int cls = extent >= 1000000.0 ? 2 : (extent >= 100000.0 ? 3 : 4);
    // A request can only make the class coarser (a lower number); a request of 4 leaves the
    // computed class as it is.
    if (requestedClass == 2 || requestedClass == 3) cls = std::min(cls, requestedClass);
    const double ce = (e.minEasting + e.maxEasting) / 2.0, cn = (e.minNorthing + e.maxNorthing) / 2.0;
    TMapRect r = BoundsOfClass(cls, ce, cn);
    // A plot near a cell edge may stick out of its cell: then the coarser class.
    const TMapRect need(e.minEasting, e.minNorthing, e.maxEasting, e.maxNorthing);
    // Class 2 always fits. For example, eastings 340000..358000 have centre 349000, which gives
    // class 4 bounds 250000..350000; 358000 lies outside, so class 3 is taken with 0..500000.
    while (cls > 2 && e.HasCoordinates() && !r.Contains(need)) {
        --cls;
        r = BoundsOfClass(cls, ce, cn);
    }
    if (bounds) *bounds = r;
    return cls;
}

TMapRect ExtentForFile(const QString& path, int requestedClass, const QByteArray* bytes) {
    TMapRect r;
    // Bytes already read are used as given; otherwise the file is read from disk.
    ExtentClass(bytes ? FileExtentOfBytes(*bytes, path) : ReadFileExtent(path), requestedClass, &r);
    return r;
}

TMapCoordSys CoordSysForFile(const QString& path, int precisionClass, const QByteArray* bytes) {
    // Class 3 or 4 takes the extent-derived bounds, which may still be class 2 bounds if the
    // extent does not fit. Any other class gets the fixed ±10,000 km plane without reading the
    // file.
    if (precisionClass == 3 || precisionClass == 4)
        return TMapCoordSys::NonEarth(ExtentForFile(path, precisionClass, bytes), TMapUnit::Metre);
    return TMapCoordSys::NonEarth(TMapRect(-10000000.0, -10000000.0, 10000000.0, 10000000.0),
                                  TMapUnit::Metre);
}
