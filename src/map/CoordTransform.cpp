/*
 * Converts SK-63 zone plane coordinates to WGS-84 latitude and longitude and back, and keeps the
 * datum-shift parameters as text profiles in an INI file. The forward path is Sk63PlaneToGeodetic
 * (plane to geodetic within the zone) followed by Sk63DatumShift. The reverse, Wgs84ToSk63, undoes
 * the shift by iteration, projects, then refines the result against the forward path, so the two
 * directions agree. The profile functions read and write named INI sections through one key table,
 * and ReloadProfiles and Sk63ParamsFromTexts turn a section's texts into the numeric parameters
 * and zone that the conversions take.
 */
#include "map/CoordTransform.h"

#include "common/CodePage.h"
#include "common/Ini.h"
#include "common/NumberFormat.h"
#include "map/CoordinateFormats.h"

#include <QFile>

#include <cmath>

namespace {

// Degrees per radian, used both to turn zone meridians and latitudes into radians and to turn
// results back into degrees; the datum shift uses kPiShift and kRhoShift instead.
constexpr double kDegPerRadZone = 57.29577951;
constexpr double kRhoProjection = 206264.806247096;
constexpr double kE2Projection = 0.006693421622965943;
constexpr double kEp2Projection = 0.006738525415;
constexpr double kAK = 6378245.0;
constexpr double kFK = 0.003352329869259135;
constexpr double kAW = 6378137.0;
constexpr double kFW = 0.003352810664747481;
constexpr double kPiShift = 3.14159265358979;
constexpr double kRhoShift = 206264.8062;

} // namespace

// Zone 1 gives 23.5 degrees and zone 7 gives 41.5. Sk63PlaneToGeodetic computes the same value
// inline, so both places must change together.
double Sk63CentralMeridian(int zone) {
    return 3.0 * zone + 20.5;
}

TGeoPoint Sk63PlaneToGeodetic(double easting, double northing, int zone) {
    // These offsets undo those added in Sk63GeodeticToPlane: northing + 9214.69 - 5 equals
    // northing + 9209.69, and the easting loses zone * 1000000 + 300057, for example 4300057 in
    // zone 4.
    const double x = 9214.69 + northing - 5;
    const double y = easting - (zone * 1000000.0 + 300000.0 + 57.0);
    const double L0 = (3.0 * zone + 20.5) / kDegPerRadZone;
    const double a = kAK, e2 = kE2Projection, ep2 = kEp2Projection;

    // beta comes from the northing by a fixed divisor, and the sin(2*beta) series lifts it to B0,
    // the latitude about which the series below are expanded.
    const double beta = x / 6367558.4968;
    const double sb = std::sin(beta);
    const double B0 = beta + std::sin(2 * beta) *
                                 (0.00252588685 - 0.0000149186 * sb * sb + 0.00000011904 * sb * sb * sb * sb);
    const double t = std::tan(B0), t2 = t * t, t4 = t2 * t2;
    const double cB0 = std::cos(B0), sB0 = std::sin(B0);
    const double eta2 = ep2 * cB0 * cB0;
    const double w = 1 - e2 * sB0 * sB0;
    const double N0 = a / std::sqrt(w);
    const double M0 = a * (1 - e2) / std::pow(w, 1.5);
    const double y2 = y * y, y4 = y2 * y2;
    const double N02 = N0 * N0, N04 = N02 * N02;

    // dB and dL are series in the easting offset y up to its fourth and fifth powers. At y = 0
    // both vanish, so a point on the central meridian keeps latitude B0 and longitude L0.
    const double dB = (t * y2 / (2 * M0 * N0)) * (1 - y2 * (5 + 3 * t2 + eta2 - 9 * t2 * eta2) / (12 * N02) +
                                                  y4 * (61 + 90 * t2 + 45 * t4) / (360 * N04));
    const double dL =
        (y / (N0 * cB0)) * (1 - y2 * (1 + 2 * t2 + eta2) / (6 * N02) +
                            y4 * (5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * t2 * eta2) / (120 * N04));
    // The corrections pass through arc seconds, as they always did.
    const double dBsec = dB * kRhoProjection;
    const double dLsec = dL * kRhoProjection;
    // Multiplying by kRhoProjection and then dividing by it again leaves dB and dL unchanged up to
    // rounding.
    const double B = B0 - dBsec / kRhoProjection;
    const double L = L0 + dLsec / kRhoProjection;
    return {B * kDegPerRadZone, L * kDegPerRadZone};
}

TGeoPoint Sk63DatumShift(const TGeoPoint& sk, const TSk63Params& p) {
    // Heights are taken as zero, and the shift is expanded about the mean of the two ellipsoids' a
    // and e2, with their differences da and de2 as corrections.
    const double H = 0;
    // Each squared eccentricity is derived from its flattening as e2 = 2f - f*f.
    const double e2K = 2 * kFK - kFK * kFK;
    const double e2W = 2 * kFW - kFW * kFW;
    const double a = (kAK + kAW) / 2;
    const double e2 = (e2K + e2W) / 2;
    const double da = kAW - kAK;
    const double de2 = e2W - e2K;
    const double B = sk.Latitude * kPiShift / 180;
    const double L = sk.Longitude * kPiShift / 180;
    const double sB = std::sin(B), cB = std::cos(B), sL = std::sin(L), cL = std::cos(L);
    const double s2 = sB * sB;
    const double M = a * (1 - e2) / std::pow(1 - e2 * s2, 1.5);
    const double N = a / std::sqrt(1 - e2 * s2);
    const double rho = kRhoShift;

    // dB and dL come out in arc seconds, hence the division by 3600 at the end. DX, DY and DZ are
    // divided by radii and scaled by rho, WX, WY and WZ are added as they stand, and MS is scaled
    // by rho.
    const double dB = rho / (M + H) *
                          ((N / a) * e2 * sB * cB * da + (N * N / (a * a) + 1) * N * sB * cB * de2 / 2 -
                           (p.DX * cL + p.DY * sL) * sB + p.DZ * cB) -
                      p.WX * sL * (1 + e2 * std::cos(2 * B)) + p.WY * cL * (1 + e2 * std::cos(2 * B)) -
                      rho * p.MS * e2 * sB * cB;
    const double dL = rho / ((N + H) * cB) * (-p.DX * sL + p.DY * cL) +
                      std::tan(B) * (1 - e2) * (p.WX * cL + p.WY * sL) - p.WZ;
    // Only the corrections are added. A profile of all zeros still changes the latitude through
    // the da and de2 terms but leaves the longitude as it is.
    return {sk.Latitude + dB / 3600, sk.Longitude + dL / 3600};
}

TGeoPoint Sk63ToWgs84(double easting, double northing, const TSk63Params& params) {
    return Sk63DatumShift(Sk63PlaneToGeodetic(easting, northing, params.Zone), params);
}

namespace {

// Gauss-Krüger projection of SK-63 geodetic coordinates on the Krassovsky ellipsoid (series to
// the sixth power of the longitude difference): the starting point of the reverse conversion.
TSk63PlanePoint Sk63GeodeticToPlane(const TGeoPoint& g, int zone) {
    // l is the longitude from the zone's central meridian in radians; arc is the meridian length
    // from the equator to B, given as a series in e2.
    const double B = g.Latitude / kDegPerRadZone;
    const double l = (g.Longitude - Sk63CentralMeridian(zone)) / kDegPerRadZone;
    const double a = kAK, e2 = kE2Projection, ep2 = kEp2Projection;
    const double e4 = e2 * e2, e6 = e4 * e2;
    const double arc =
        a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * B -
             (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * B) +
             (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * B) - (35 * e6 / 3072) * std::sin(6 * B));
    const double sB = std::sin(B), cB = std::cos(B), t = std::tan(B), t2 = t * t;
    const double eta2 = ep2 * cB * cB;
    const double N = a / std::sqrt(1 - e2 * sB * sB);
    const double L = l * cB, L2 = L * L;
    const double x = arc + N * t * L2 *
                               (0.5 + L2 * (5 - t2 + 9 * eta2 + 4 * eta2 * eta2) / 24 +
                                L2 * L2 * (61 - 58 * t2 + t2 * t2) / 720);
    const double y =
        N * L *
        (1 + L2 * (1 - t2 + eta2) / 6 + L2 * L2 * (5 - 18 * t2 + t2 * t2 + 14 * eta2 - 58 * t2 * eta2) / 120);
    // These offsets match those removed in Sk63PlaneToGeodetic, which keeps the two conversions
    // inverse to each other up to series error.
    return {y + zone * 1000000.0 + 300057.0, x - 9209.69};
}

} // namespace

TSk63PlanePoint Wgs84ToSk63(const TGeoPoint& wgs, const TSk63Params& params) {
    // The datum shift is small and smooth: take it back by fixed-point steps, project, then
    // polish on the forward conversion with Newton steps (its derivatives by differences).
    TGeoPoint sk = wgs;
    // Each pass moves the guess by the residual between wgs and the shifted image of the guess;
    // there are a fixed four passes with no tolerance check.
    for (int i = 0; i < 4; ++i) {
        const TGeoPoint shifted = Sk63DatumShift(sk, params);
        sk.Latitude += wgs.Latitude - shifted.Latitude;
        sk.Longitude += wgs.Longitude - shifted.Longitude;
    }
    TSk63PlanePoint p = Sk63GeodeticToPlane(sk, params.Zone);
    // h is the step for the finite-difference Jacobian, so each Newton pass calls the forward
    // conversion three times.
    constexpr double h = 1.0; // metres
    for (int i = 0; i < 8; ++i) {
        const TGeoPoint f = Sk63ToWgs84(p.Easting, p.Northing, params);
        const TGeoPoint fe = Sk63ToWgs84(p.Easting + h, p.Northing, params);
        const TGeoPoint fn = Sk63ToWgs84(p.Easting, p.Northing + h, params);
        const double j11 = (fe.Latitude - f.Latitude) / h, j12 = (fn.Latitude - f.Latitude) / h;
        const double j21 = (fe.Longitude - f.Longitude) / h, j22 = (fn.Longitude - f.Longitude) / h;
        // The 2x2 system J * (dE, dN) = (r1, r2) is solved by Cramer's rule; a zero or non-finite
        // determinant ends the loop and keeps the current point.
        const double det = j11 * j22 - j12 * j21;
        if (det == 0 || !std::isfinite(det)) break;
        const double r1 = wgs.Latitude - f.Latitude, r2 = wgs.Longitude - f.Longitude;
        const double dE = (r1 * j22 - r2 * j12) / det, dN = (j11 * r2 - j21 * r1) / det;
        p.Easting += dE;
        p.Northing += dN;
        // The loop stops once both steps are under a micrometre, or otherwise after eight passes.
        if (std::abs(dE) < 1e-6 && std::abs(dN) < 1e-6) break;
    }
    return p;
}

// ---- profiles

TSk63ProfileTexts DefaultSk63ProfileTexts() {
    // These are the texts a profile starts from when none is read. They are kept as strings, as in
    // the INI file, and parsed only by Sk63ParamsFromTexts.
    TSk63ProfileTexts t;
    t.DX = QStringLiteral("-10");
    t.DY = QStringLiteral("-92");
    t.DZ = QStringLiteral("-76.3");
    t.WX = QStringLiteral("-0.22");
    t.WY = QStringLiteral("-0.4");
    t.WZ = QStringLiteral("-0.9");
    t.MS = QStringLiteral("0");
    t.Interface_Zona = kZoneDefault;
    return t;
}

namespace {

// ReadSk63Profile and WriteSk63Profile share this one table, so both touch the same keys through
// pointers to members. A new profile field needs a new row here.
struct KeyRef {
    const char* key;
    QString TSk63ProfileTexts::*member;
};

const KeyRef kKeys[] = {
    {"DX", &TSk63ProfileTexts::DX}, {"DY", &TSk63ProfileTexts::DY},
    {"DZ", &TSk63ProfileTexts::DZ}, {"WX", &TSk63ProfileTexts::WX},
    {"WY", &TSk63ProfileTexts::WY}, {"WZ", &TSk63ProfileTexts::WZ},
    {"MS", &TSk63ProfileTexts::MS}, {"Interface_Zona", &TSk63ProfileTexts::Interface_Zona}};

} // namespace

bool ReadSk63Profile(const QString& file, const QString& section, TSk63ProfileTexts* texts) {
    TIniDocument ini;
    ini.Load(file);
    // A section counts as present only when it has DX. Any other key that is absent then reads as
    // an empty string, and ReloadProfiles fills in an empty Interface_Zona.
    if (!ini.HasKey(section, QStringLiteral("DX"))) return false;
    for (const KeyRef& k : kKeys)
        texts->*(k.member) = ini.ReadString(section, QLatin1String(k.key), QString());
    return true;
}

bool WriteSk63Profile(const QString& file, const QString& section, const TSk63ProfileTexts& texts) {
    TIniDocument ini;
    const QString& path = file;
    // Unlike reading, writing requires the file to load first; all eight keys are then written and
    // the whole file is saved.
    if (!ini.Load(path)) return false;
    for (const KeyRef& k : kKeys)
        ini.WriteString(section, QLatin1String(k.key), texts.*(k.member));
    return ini.Save(path);
}

QStringList Sk63ProfileNames(const QString& file) {
    QStringList names;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return names;
    // The file is scanned as raw bytes rather than through the INI reader. Any line starting with
    // '[' counts as a section, and its name is decoded from CP1251 and cut at the last ']', so
    // "[A] ;x" gives "A". A line with no ']' keeps the rest of the line.
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (!line.startsWith('[')) continue;
        QString name = FromCp1251(line.mid(1));
        const int close = name.lastIndexOf(QLatin1Char(']'));
        if (close >= 0) name.truncate(close);
        names << name;
    }
    return names;
}

int Sk63ZoneFromText(const QString& zoneText) {
    if (zoneText.isEmpty()) return -1;
    // Only the first character counts: "4 зона" gives 4, "12" gives 1, and "0" or "8" give -1.
    const int z = zoneText[0].digitValue();
    return z >= 1 && z <= 7 ? z : -1;
}

TSk63ProfileState ReloadProfiles(const QString& file, const TSk63ProfileState& current) {
    TSk63ProfileState st = current;
    // Missing sections are created from the current texts, so reloading can write to the file. The
    // default section is read only into a throwaway and never overwrites st.Texts.
    if (!ReadSk63Profile(file, kProfileSaved, &st.Texts)) WriteSk63Profile(file, kProfileSaved, st.Texts);
    TSk63ProfileTexts probe;
    if (!ReadSk63Profile(file, kProfileDefault, &probe)) WriteSk63Profile(file, kProfileDefault, st.Texts);
    // An empty zone text is rebuilt from st.Zone; for example, zone 4 becomes "4" followed by
    // kZoneSuffix. A zone text whose first character is not 1 to 7 leaves st.Zone unchanged.
    if (st.Texts.Interface_Zona.isEmpty()) st.Texts.Interface_Zona = QString::number(st.Zone) + kZoneSuffix;
    const int z = Sk63ZoneFromText(st.Texts.Interface_Zona);
    if (z > 0) st.Zone = z;
    st.Profiles = Sk63ProfileNames(file);
    return st;
}

bool Sk63ParamsFromTexts(const TSk63ProfileTexts& texts, int zone, TSk63Params* params, QString* error) {
    TSk63Params p;
    const struct {
        const char* key;
        const QString* text;
        double* value;
    } values[] = {{"DX", &texts.DX, &p.DX}, {"DY", &texts.DY, &p.DY}, {"DZ", &texts.DZ, &p.DZ},
                  {"WX", &texts.WX, &p.WX}, {"WY", &texts.WY, &p.WY}, {"WZ", &texts.WZ, &p.WZ},
                  {"MS", &texts.MS, &p.MS}};
    // Values are checked in table order and the first failure is reported. params is written only
    // when every value and the zone pass.
    for (const auto& v : values) {
        // Refuses "NaN", "1e400" and numbers of absurd length as well.
        if (!ParseCoordinateValue(*v.text, v.value, nullptr, true)) {
            if (error) *error = QStringLiteral("\"%1\" не є числом (%2)").arg(*v.text, QLatin1String(v.key));
            return false;
        }
    }
    if (zone < 1 || zone > 7) {
        if (error) *error = QStringLiteral("Невідома зона СК-63: %1").arg(zone);
        return false;
    }
    p.Zone = zone;
    *params = p;
    return true;
}

bool Sk63ToWgs84WithSavedProfile(const QString& file, double easting, double northing, TGeoPoint* result,
                                 QString* error) {
    // The conversion starts from the default texts, so a file without the saved section has them
    // written as that section first, provided the file loads.
    TSk63ProfileState st;
    st.Texts = DefaultSk63ProfileTexts();
    st = ReloadProfiles(file, st);
    TSk63Params p;
    if (!Sk63ParamsFromTexts(st.Texts, st.Zone, &p, error)) return false;
    *result = Sk63ToWgs84(easting, northing, p);
    return true;
}
