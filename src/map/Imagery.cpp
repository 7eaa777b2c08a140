/*
 * Reads, checks and writes the imagery source settings of an ini file, and picks the coordinate
 * zone used for conversion. It also fetches a picture of a map window through GDAL. DatasetName
 * turns the settings into a GDAL dataset name: either the Source file or an XYZ tile description
 * from XyzTileDescription. FetchImagery samples the window's border into web mercator, warps the
 * source into an in-memory raster of matching size, and composites its bands onto white into a
 * BMP. It then writes a raster table whose corners are converted back to plane coordinates.
 * TQuietGdal silences GDAL errors and sets HTTP timeouts only while it lives.
 */
#include "map/Imagery.h"

#include "common/Ini.h"
#include "common/Messages.h"
#include "common/ProgramFiles.h"
#include "map/RasterTable.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_utils.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The sphere radius, in metres, of the spherical web mercator projection (EPSG:3857).
constexpr double kMercatorRadius = 6378137.0;
constexpr double kPi = 3.14159265358979323846;
// The largest image fetched at once (pixels); a bigger window is refused, not half-read.
constexpr double kMaxImagePixels = 40.0e6;

// Yields an empty string when the key is absent; surrounding blanks are removed.
QString Value(const QString& iniFile, const char* key) {
    return IniReadString(iniFile, kImagerySection, QString::fromLatin1(key), QString()).trimmed();
}

// Only &, < and > are replaced, which suffices for element text. & goes first, so the entities
// added afterwards are not escaped again.
QString XmlEscaped(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

QString GdalMessage() {
    const QString text = QString::fromUtf8(CPLGetLastErrorMsg()).trimmed();
    return text;
}

// Lets a unique_ptr close a GDAL dataset on every return path; a null handle is skipped.
struct DatasetCloser {
    void operator()(void* ds) const {
        if (ds) GDALClose(ds);
    }
};
using DatasetPtr = std::unique_ptr<void, DatasetCloser>;

// Error messages of GDAL stay quiet while the scope lives; the last one is read afterwards.
struct TQuietGdal {
    // Pushes the quiet handler and resets the last error, so GdalMessage later reports only errors
    // raised inside this scope. The two timeouts, in seconds, apply to this thread only.
    TQuietGdal() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
        CPLSetThreadLocalConfigOption("GDAL_HTTP_TIMEOUT", "60");
        CPLSetThreadLocalConfigOption("GDAL_HTTP_CONNECTTIMEOUT", "20");
    }
    // Clears both thread-local overrides and pops the handler pushed by the constructor.
    ~TQuietGdal() {
        CPLSetThreadLocalConfigOption("GDAL_HTTP_TIMEOUT", nullptr);
        CPLSetThreadLocalConfigOption("GDAL_HTTP_CONNECTTIMEOUT", nullptr);
        CPLPopErrorHandler();
    }
};

} // namespace

QString TImagerySource::DatasetName(bool hybrid, const TSettings* folders) const {
    // Source takes precedence unless the hybrid view is asked for; the hybrid view always uses
    // HybridUrl.
    if (!Source.isEmpty() && !hybrid) {
        const QFileInfo info(Source);
        // A relative Source is resolved against the program folders when that file exists there;
        // otherwise the name is passed on as written.
        if (info.isRelative() && folders && QFileInfo::exists(ProgramFile(*folders, Source)))
            return ProgramFile(*folders, Source);
        return Source;
    }
    const QString url = hybrid ? HybridUrl : Url;
    // An unset URL yields an empty name.
    return url.isEmpty() ? QString() : XyzTileDescription(url, MaxZoom);
}

TImagerySource ReadImagerySource(const QString& iniFile) {
    TImagerySource s;
    s.Url = Value(iniFile, "Url");
    s.HybridUrl = Value(iniFile, "HybridUrl");
    s.Source = Value(iniFile, "Source");
    bool ok = false;
    const int zoom = Value(iniFile, "MaxZoom").toInt(&ok);
    // A non-numeric or out-of-range MaxZoom leaves s.MaxZoom as constructed.
    if (ok && zoom >= 0 && zoom <= 23) s.MaxZoom = zoom;
    s.Name = Value(iniFile, "Name");
    // Only the profile keyword or a single digit 1-7 is taken. Anything else, including the
    // automatic keyword, leaves ZoneRule as constructed.
    const QString zone = Value(iniFile, "Zone").trimmed().toLower();
    if (zone == kImageryZoneProfile ||
        (zone.size() == 1 && zone[0] >= QLatin1Char('1') && zone[0] <= QLatin1Char('7')))
        s.ZoneRule = zone;
    return s;
}

QString ImagerySourceFault(const TImagerySource& s) {
    // Both URLs are checked in one loop; each message names which URL failed.
    const std::pair<const QString*, const char*> urls[] = {{&s.Url, "«Супутник»"},
                                                           {&s.HybridUrl, "«Гібрид»"}};
    for (auto [url, kind] : urls) {
        const QString u = url->trimmed();
        if (u.isEmpty()) continue;
        const QString lower = u.toLower();
        if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")) &&
            !lower.startsWith(QLatin1String("file://")))
            return QStringLiteral("Адреса тайлів %1 має починатися з http://, https:// або file://.")
                .arg(QString::fromUtf8(kind));
        // Each placeholder must appear literally. A URL written with ${z} also passes, since it
        // contains {z}.
        for (const char* v : {"z", "x", "y"})
            if (!u.contains(QStringLiteral("{%1}").arg(QLatin1String(v))))
                return QStringLiteral("В адресі тайлів %1 немає {%2}: потрібні {z}, {x} і {y}.")
                    .arg(QString::fromUtf8(kind), QLatin1String(v));
    }
    // A hybrid URL without a satellite URL is refused even when both are otherwise well formed.
    if (s.Url.trimmed().isEmpty() && !s.HybridUrl.trimmed().isEmpty())
        return QStringLiteral("Вкажіть адресу тайлів «Супутник»: «Гібрид» без неї не завантажується.");
    if (s.MaxZoom < 0 || s.MaxZoom > 23) return QStringLiteral("Рівень тайлів має бути від 0 до 23.");
    const QString& z = s.ZoneRule;
    // Valid rules are the automatic keyword, the profile keyword, or one digit 1-7.
    if (z != kImageryZoneAuto && z != kImageryZoneProfile &&
        !(z.size() == 1 && z[0] >= QLatin1Char('1') && z[0] <= QLatin1Char('7')))
        return QStringLiteral("Невідоме правило зони СК-63: ") + z;
    return QString();
}

TStatus WriteImagerySource(const QString& iniFile, const TImagerySource& s) {
    const QString fault = ImagerySourceFault(s);
    // Validation comes before the file is loaded, so a faulty source is never written.
    if (!fault.isEmpty()) return Failed(fault);
    TIniDocument doc;
    const QString& path = iniFile;
    if (!doc.Load(path))
        return Failed(QStringLiteral("Неможливо прочитати файл налаштувань ") +
                      QDir::toNativeSeparators(path));
    // Source is read by ReadImagerySource but is not among the keys written here.
    doc.WriteString(kImagerySection, QStringLiteral("Name"), s.Name.trimmed());
    doc.WriteString(kImagerySection, QStringLiteral("Url"), s.Url.trimmed());
    doc.WriteString(kImagerySection, QStringLiteral("HybridUrl"), s.HybridUrl.trimmed());
    doc.WriteString(kImagerySection, QStringLiteral("MaxZoom"), QString::number(s.MaxZoom));
    doc.WriteString(kImagerySection, QStringLiteral("Zone"), s.ZoneRule);
    if (!doc.Save(path))
        return Failed(QStringLiteral("Неможливо записати файл налаштувань ") +
                      QDir::toNativeSeparators(path));
    return {};
}

QString ImageryNotConfiguredText(const QString& iniFile, bool hybrid) {
    const QString kind = hybrid ? QStringLiteral("«Гібрид»") : QStringLiteral("«Супутник»");
    // Lines are separated by \r; %1 is the view name and %2 the settings file.
    return QStringLiteral("Джерело знімків %1 не налаштоване.\r\r"
                          "Щоб завантажувати знімки, вкажіть адресу тайлового сервісу в «Джерело знімків…» "
                          "цього меню або додайте у файл налаштувань\r%2\r"
                          "розділ [IMAGERY] з адресою тайлового сервісу, наприклад:\r\r"
                          "[IMAGERY]\r"
                          "Url=https://сервер/{z}/{x}/{y}.png\r"
                          "HybridUrl=https://сервер/гібрид/{z}/{x}/{y}.png\r"
                          "MaxZoom=19\r\r"
                          "Замість Url можна вказати Source= з файлом опису сервісу GDAL (WMS, TMS, WMTS).\r"
                          "Використовуйте лише сервіси, умови яких дозволяють таке використання.")
        .arg(kind, QDir::toNativeSeparators(iniFile));
}

QString ImageryModuleInfoText(const QString& iniFile) {
    const TImagerySource s = ReadImagerySource(iniFile);
    // Source is preferred over Url, matching the non-hybrid choice in DatasetName.
    QString source = !s.Source.isEmpty() ? s.Source : s.Url;
    if (source.isEmpty())
        source = QStringLiteral("не налаштоване");
    else if (!s.Name.trimmed().isEmpty())
        source = s.Name.trimmed() + QStringLiteral(" (") + source + QLatin1Char(')');
    // One line per paragraph: the viewer wraps the words.
    return QStringLiteral(
               "Модуль завантаження знімка місцевості під карту.\r"
               "\r"
               "Як завантажити знімок:\r"
               "1. Покажіть у вікні карти місцевість, для якої потрібен знімок.\r"
               "2. У меню «Відкрити карту Google (в межах вікна)» оберіть вид знімка («Супутник» або "
               "«Гібрид») і масштаб у розділі «Завантажити знімок:» (від 1:100 до 1:10000).\r"
               "3. Знімок області вікна навколо її центру в обраному масштабі відкривається шаром «google» "
               "під усіма шарами карти; вид карти не змінюється.\r"
               "Координати перераховуються у WGS-84 за параметрами «Параметри СК-WGS84»; зона СК-63 береться "
               "з "
               "першої цифри координати Y центру вікна (коли вона не 1-7, - із зони параметрів), якщо в "
               "«Джерело знімків…» не вибрано інше.\r"
               "«Дії зі знімком:» - «Зберегти як» (таблиця растру разом із зображенням) і «Змістити знімок» "
               "(два "
               "клацання на карті задають вектор зсуву).\r"
               "\r"
               "Відомі проблеми:\r"
               "1. Ділянки зміщені відносно знімка. Зміщення виправляється коефіцієнтами dx, dy своєї зони у "
               "«Параметри СК-WGS84».\r"
               "2. Зміщення на краях знімка. Дані знімка достовірні в межах 200 px від його центру.\r"
               "3. Знімок не відображається. Змініть масштаб карти (збільште або зменште її) - знімок "
               "з'явиться.\r"
               "4. Помилки завантаження: у сервісу немає карти цієї місцевості в обраному масштабі або "
               "з'єднання "
               "блокує брандмауер (firewall).\r"
               "5. Помилки відкриття знімка: повторіть спробу пізніше.\r"
               "\r"
               "Джерело знімків: %1\rФайл налаштувань: %2, розділ [IMAGERY].")
        .arg(source, QDir::toNativeSeparators(iniFile));
}

int ImageryZone(double centreEasting, int mapZone, int profileZone) {
    if (std::isfinite(centreEasting)) {
        // The zone is the millions digit of the easting. 4 312 500 gives 4 with remainder 312 500,
        // so zone 4. Exactly 4 000 000 has no remainder and falls through, as do 8 500 000 and
        // negative values.
        const double millions = std::floor(centreEasting / 1e6);
        if (millions >= 1 && millions <= 7 && centreEasting - millions * 1e6 > 0)
            return static_cast<int>(millions);
    }
    // The map's zone is used next if it is 1-7. The profile zone is the final fallback and is
    // returned unchecked.
    if (mapZone >= 1 && mapZone <= 7) return mapZone;
    return profileZone;
}

int ImageryZoneByRule(const QString& rule, double centreEasting, int mapZone, int profileZone) {
    // Rules are tried in order: the profile keyword, then a fixed digit ("5" gives 5). Any other
    // rule falls back to the automatic choice.
    if (rule == kImageryZoneProfile) return profileZone;
    if (rule.size() == 1 && rule[0] >= QLatin1Char('1') && rule[0] <= QLatin1Char('7')) return rule.toInt();
    return ImageryZone(centreEasting, mapZone, profileZone);
}

QString ImageryZoneNote(int usedZone, int profileZone, const QString& rule) {
    // No note is shown when the zone matches the profile. The profile rule always matches by
    // construction, so the first message is only reached by a fixed-digit rule.
    if (usedZone == profileZone) return QString();
    if (rule != kImageryZoneAuto)
        return QStringLiteral("Знімок завантажено для %1-ї зони СК-63, вибраної в «Джерело знімків…»;\r"
                              "у «Параметри СК-WGS84» вказано %2-у зону.")
            .arg(usedZone)
            .arg(profileZone);
    return QStringLiteral(
               "Знімок завантажено для %1-ї зони СК-63, яку називає перша цифра координати Y карти;\r"
               "у «Параметри СК-WGS84» вказано %2-у зону.")
        .arg(usedZone)
        .arg(profileZone);
}

QString XyzTileDescription(const QString& url, int maxZoom) {
    QString u = url;
    // Any ${z} is first turned into {z}, then every {z} into ${z}, so existing dollar forms are
    // not doubled. "…/${z}/{x}/{y}.png" becomes "…/${z}/${x}/${y}.png", the placeholder form of
    // GDAL's TMS service.
    for (const char* v : {"z", "x", "y"}) {
        const QString plain = QStringLiteral("{%1}").arg(QLatin1String(v));
        const QString dollar = QStringLiteral("${%1}").arg(QLatin1String(v));
        u.replace(dollar, plain);
        u.replace(plain, dollar);
    }
    // Describes the whole web mercator square as one tile at level 0, with maxZoom as the deepest
    // level. It uses 256-pixel blocks, top origin and three bands. HTTP 204 and 404 answers give
    // blank blocks instead of errors.
    return QStringLiteral(
               "<GDAL_WMS><Service name=\"TMS\"><ServerUrl>%1</ServerUrl></Service>"
               "<DataWindow><UpperLeftX>-20037508.342789244</UpperLeftX>"
               "<UpperLeftY>20037508.342789244</UpperLeftY>"
               "<LowerRightX>20037508.342789244</LowerRightX>"
               "<LowerRightY>-20037508.342789244</LowerRightY>"
               "<TileLevel>%2</TileLevel><TileCountX>1</TileCountX><TileCountY>1</TileCountY>"
               "<YOrigin>top</YOrigin></DataWindow>"
               "<Projection>EPSG:3857</Projection><BlockSizeX>256</BlockSizeX><BlockSizeY>256</BlockSizeY>"
               "<BandsCount>3</BandsCount><MaxConnections>4</MaxConnections>"
               "<ZeroBlockHttpCodes>204,404</ZeroBlockHttpCodes></GDAL_WMS>")
        .arg(XmlEscaped(u))
        .arg(maxZoom);
}

TMapPoint WebMercatorOf(const TGeoPoint& g) {
    // Latitude is clamped to ±85.05112878°, where mercator y reaches the same bound as x, so tan
    // stays finite.
    const double lat = std::clamp(g.Latitude, -85.05112878, 85.05112878) * kPi / 180;
    return {kMercatorRadius * g.Longitude * kPi / 180,
            kMercatorRadius * std::log(std::tan(kPi / 4 + lat / 2))};
}

TGeoPoint GeoOfWebMercator(const TMapPoint& m) {
    // Inverse of WebMercatorOf for points inside the clamped range.
    return {(2 * std::atan(std::exp(m.y / kMercatorRadius)) - kPi / 2) * 180 / kPi,
            m.x / kMercatorRadius * 180 / kPi};
}

bool FetchImagery(const QString& datasetName, const TImageryRequest& request, const QString& folder,
                  TImageryResult* result, QString* error) {
    const TMapRect extent = request.Extent.Normalised();
    // The negated comparisons also reject NaN widths and heights.
    if (request.Width <= 0 || request.Height <= 0 || !(extent.Width() > 0) || !(extent.Height() > 0)) {
        *error = QStringLiteral("Порожня ділянка карти для знімка.");
        return false;
    }
    // The extent in web mercator: its border, sampled, through the program's own conversion.
    TMapRect merc = TMapRect::Empty();
    // A 5x5 grid is walked, but only its 16 border points are kept. The converted edges can curve,
    // so their bounding box is wider than that of the four corners alone.
    constexpr int kSteps = 4;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j) {
            if (i != 0 && i != kSteps && j != 0 && j != kSteps) continue;
            const double x = extent.x1 + extent.Width() * i / kSteps,
                         y = extent.y1 + extent.Height() * j / kSteps;
            const TGeoPoint g = Sk63ToWgs84(x, y, request.Params);
            // One unconvertible or out-of-range point stops the fetch. The message names the zone,
            // since a wrong zone is the usual way coordinates leave this range.
            if (!std::isfinite(g.Latitude) || !std::isfinite(g.Longitude) || std::abs(g.Latitude) > 85 ||
                std::abs(g.Longitude) > 180) {
                *error = QStringLiteral("Координати карти не перераховуються у WGS-84 (зона %1).")
                             .arg(request.Params.Zone);
                return false;
            }
            merc.Extend(WebMercatorOf(g));
        }
    // One resolution serves both axes: the coarser ratio, so the image fits the request and keeps
    // the aspect. A mercator box of 2000x1000 m at 800x800 gives res 2.5 and an 800x400 image.
    const double res = std::max(merc.Width() / request.Width, merc.Height() / request.Height);
    const int width = std::max(1, static_cast<int>(std::lround(merc.Width() / res)));
    const int height = std::max(1, static_cast<int>(std::lround(merc.Height() / res)));
    // The product is taken in double, so it cannot overflow int before the 40 million pixel check.
    if (static_cast<double>(width) * height > kMaxImagePixels) {
        *error = QStringLiteral("Знімок завеликий: %1 x %2 точок.").arg(width).arg(height);
        return false;
    }

    // GDAL drivers are registered once per process; C++ guarantees the static is initialised only
    // once, even across threads.
    static const bool registered = [] {
        GDALAllRegister();
        return true;
    }();
    (void)registered;
    TQuietGdal quiet;
    DatasetPtr source(GDALOpenEx(datasetName.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr,
                                 nullptr, nullptr));
    if (!source) {
        const QString why = GdalMessage();
        *error = QStringLiteral("Неможливо відкрити джерело знімків") +
                 (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why);
        return false;
    }
    const QByteArray w = QByteArray::number(width), h = QByteArray::number(height);
    auto num = [](double v) { return QByteArray::number(v, 'f', 6); };
    const QByteArray minx = num(merc.x1), miny = num(merc.y1), maxx = num(merc.x2), maxy = num(merc.y2);
    // Warp arguments: in-memory output, target EPSG:3857, the exact mercator extent and pixel
    // size, and bilinear resampling. Coordinates are printed with 6 decimals, and the array ends
    // with nullptr as GDAL expects.
    const char* args[] = {"-of",
                          "MEM",
                          "-t_srs",
                          "EPSG:3857",
                          "-te",
                          minx.constData(),
                          miny.constData(),
                          maxx.constData(),
                          maxy.constData(),
                          "-ts",
                          w.constData(),
                          h.constData(),
                          "-r",
                          "bilinear",
                          nullptr};
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(const_cast<char**>(args), nullptr);
    GDALDatasetH sources[] = {source.get()};
    int usageError = 0;
    // Reset just before the warp, so an error recorded while opening does not fail it. Warnings
    // alone do not count as failure.
    CPLErrorReset();
    DatasetPtr image(GDALWarp("", nullptr, 1, sources, options, &usageError));
    // The options are freed right after the warp, because the call has finished with them.
    GDALWarpAppOptionsFree(options);
    if (!image || CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
        const QString why = GdalMessage();
        *error = QStringLiteral("Знімок не завантажено") +
                 (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why);
        return false;
    }

    // The bands into an image: grey, grey and alpha, RGB or RGBA (transparency over white).
    const int bands = GDALGetRasterCount(image.get());
    if (bands < 1) {
        *error = QStringLiteral("Джерело знімків не дало жодного каналу.");
        return false;
    }
    // At most four bands are read; any further bands are ignored.
    std::vector<std::vector<uchar>> data(static_cast<size_t>(std::min(bands, 4)));
    for (size_t b = 0; b < data.size(); ++b) {
        data[b].resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        GDALRasterBandH band = GDALGetRasterBand(image.get(), static_cast<int>(b) + 1);
        // Each band is read at full size as bytes, one vector per band.
        if (GDALRasterIO(band, GF_Read, 0, 0, width, height, data[b].data(), width, height, GDT_Byte, 0, 0) !=
            CE_None) {
            *error = QStringLiteral("Знімок не прочитано: ") + GdalMessage();
            return false;
        }
    }
    // A palette is used only for a single-band raster.
    GDALColorTableH palette =
        data.size() == 1 ? GDALGetRasterColorTable(GDALGetRasterBand(image.get(), 1)) : nullptr;
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            // Channel roles follow the band count: 1 is grey or palette, 2 is grey with alpha, 3
            // is RGB, 4 is RGBA. A missing palette entry leaves the pixel grey.
            int r = data[0][i], g = r, b = r, a = 255;
            if (palette) {
                if (const GDALColorEntry* e = GDALGetColorEntry(palette, data[0][i]))
                    r = e->c1, g = e->c2, b = e->c3;
            } else if (data.size() == 2) {
                a = data[1][i];
            } else if (data.size() >= 3) {
                g = data[1][i], b = data[2][i];
                if (data.size() == 4) a = data[3][i];
            }
            // Blends onto white. a = 255 keeps c, and a = 0 gives 255; for c = 0, a = 128 gives (0
            // + 255*127)/255 = 127.
            auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
            line[x] = qRgb(over(r), over(g), over(b));
        }
    }

    const QDir dir(folder);
    // The folder is created when missing, with any missing parents.
    if (!dir.exists() && !QDir().mkpath(folder)) {
        *error = QStringLiteral("Неможливо створити папку ") + folder;
        return false;
    }
    TImageryResult r;
    // The file names are fixed, so each fetch into the same folder replaces the previous image and
    // table.
    r.ImageFile = dir.filePath(QStringLiteral("google.bmp"));
    r.TableFile = dir.filePath(QStringLiteral("google.tab"));
    r.Width = width;
    r.Height = height;
    // Upper-left, upper-right, lower-left, lower-right in mercator (y2 is north). Each corner goes
    // back through WGS-84 to plane easting and northing.
    const TMapPoint mercCorners[4] = {
        {merc.x1, merc.y2}, {merc.x2, merc.y2}, {merc.x1, merc.y1}, {merc.x2, merc.y1}};
    for (int i = 0; i < 4; ++i) {
        const TSk63PlanePoint p = Wgs84ToSk63(GeoOfWebMercator(mercCorners[i]), request.Params);
        r.Corners[i] = TMapPoint(p.Easting, p.Northing);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the earlier image in place.
    QSaveFile out(r.ImageFile);
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "BMP") || !out.commit()) {
        *error = QStringLiteral("Неможливо записати файл ") + r.ImageFile;
        return false;
    }
    // The table names the image by its bare file name rather than its full path.
    if (!WriteRasterTable(r.TableFile, QStringLiteral("google.bmp"), width, height, r.Corners, error))
        return false;
    *result = r;
    return true;
}
