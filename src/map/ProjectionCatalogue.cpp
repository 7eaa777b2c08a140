/*
 * Reads the projection catalogue and turns coordinate systems into its parameter text so that they
 * can be named from it. Texts from the catalogue file, from a CoordSys clause and from a map's
 * system all go through ParseProjectionParams into TProjectionParams. DescribeCoordSys then walks
 * the categories in file order and returns the first entry that Equal accepts. Catalogue entries
 * whose text fails to parse are kept with Type -1, so they can be reported instead of vanishing.
 * Non-earth entries that state no bounds take the default plane from ReadPlaneBounds.
 */
#include "map/ProjectionCatalogue.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

#include <cmath>

namespace {

// Parameters each projection type takes after the units.
int ProjectionParamCount(int type) {
    // Gives how many projection parameters follow the units for each type. An unlisted type
    // returns -1, and the parser then takes every value left over after it reserves room for the
    // announced affine and bounds blocks.
    switch (type) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
    case 6:
    case 9:
    case 19:
        return 6;
    case 4:
    case 5:
    case 26:
        return 2;
    case 7:
        return 6;
    case 8:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 31:
    case 32:
        return 5;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        return 1;
    case 18:
    case 25:
    case 27:
    case 30:
        return 4;
    case 28:
    case 29:
        return 3;
    default:
        return -1;
    }
}

bool Near(double a, double b) {
    // The tolerance is relative, 1e-9, but never tighter than 1e-9 absolute. For 4500000 against
    // 4500000.004 the allowance is 0.0045, so they count as equal. For 0 against 1e-10 the
    // allowance is 1e-9.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

bool Near(const std::vector<double>& a, const std::vector<double>& b) {
    // Vectors of different length never match, so a missing datum parameter or affine coefficient
    // makes the systems differ.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Near(a[i], b[i])) return false;
    return true;
}

bool Equal(const TProjectionParams& entry, const TProjectionParams& sys) {
    // The catalogue entry sets what must agree. Its datum matters only for earth systems. Its
    // affine and bounds blocks are checked only when the entry has them, and then the system must
    // have them too. Affine or bounds that only the system has do not prevent a match.
    if (entry.Type != sys.Type || entry.Units != sys.Units || !Near(entry.Params, sys.Params)) return false;
    if (!entry.IsNonEarth() && (entry.Datum != sys.Datum || !Near(entry.DatumParams, sys.DatumParams)))
        return false;
    if (entry.HasAffine &&
        (!sys.HasAffine || entry.AffineUnits != sys.AffineUnits || !Near(entry.Affine, sys.Affine)))
        return false;
    if (entry.HasBounds &&
        (!sys.HasBounds || !Near(entry.Bounds.x1, sys.Bounds.x1) || !Near(entry.Bounds.y1, sys.Bounds.y1) ||
         !Near(entry.Bounds.x2, sys.Bounds.x2) || !Near(entry.Bounds.y2, sys.Bounds.y2)))
        return false;
    return true;
}

QString Num(double v) {
    // Fifteen significant digits in the shorter of fixed or exponent form, so that values written
    // here read back close enough for Near.
    return QString::number(v, 'g', 15);
}

} // namespace

TPlaneBounds ReadPlaneBounds(const QString& programDir) {
    TPlaneBounds b;
    QFile f(QDir(programDir).filePath(QStringLiteral("проекция.ini")));
    if (!f.open(QIODevice::ReadOnly)) return b;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The lines fill MinX, MinY, MaxX and MaxY in that order. A missing or short file leaves the
    // remaining defaults.
    long long* dst[] = {&b.MinX, &b.MinY, &b.MaxX, &b.MaxY};
    for (int i = 0; i < 4 && i < lines.size(); ++i) {
        bool ok = false;
        const long long v = lines[i].trimmed().toLongLong(&ok);
        if (ok) *dst[i] = v;
    }
    return b;
}

// Example: "8,1001,7,21,0,1,4500000,0" gives type 8, datum 1001 with no extra values, units 7 and
// the five parameters 21, 0, 1, 4500000, 0, and nothing is left over.
std::optional<TProjectionParams> ParseProjectionParams(const QString& text, const TPlaneBounds& defaults) {
    QString t = text;
    // All whitespace is removed first, so " 8, 1001 " and "8,1001" parse the same. Empty items
    // between commas are skipped.
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    const QStringList items = t.split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<double> v;
    for (const QString& s : items) {
        bool ok = false;
        const double d = s.toDouble(&ok);
        // Any item that is not a finite number rejects the whole text.
        if (!ok || !std::isfinite(d)) return std::nullopt;
        v.push_back(d);
    }
    size_t i = 0;
    // Hands out the values in order. Running out at any read below makes the text invalid.
    auto next = [&](double* out) {
        if (i >= v.size()) return false;
        *out = v[i++];
        return true;
    };
    TProjectionParams p;
    double d = 0;
    if (!next(&d)) return std::nullopt;
    int type = static_cast<int>(d);
    bool affine = false, bounds = false;
    // The thousands announce optional blocks and are stripped from the type: 3008 is type 8 with
    // both affine and bounds, 2000 is a non-earth system with bounds, and 1008 is type 8 with
    // affine only.
    if (type >= 3000) {
        affine = bounds = true;
        type -= 3000;
    } else if (type >= 2000) {
        bounds = true;
        type -= 2000;
    } else if (type >= 1000) {
        affine = true;
        type -= 1000;
    }
    p.Type = type;
    if (type == 0) {
        // non-earth: units, then the bounds when announced
        if (!next(&d)) return std::nullopt;
        p.Units = static_cast<int>(d);
    } else {
        if (!next(&d)) return std::nullopt;
        p.Datum = static_cast<int>(d);
        // Datum 999 brings four extra values and 9999 brings nine. Any other datum number stands
        // alone.
        const int extra = p.Datum == 999 ? 4 : p.Datum == 9999 ? 9 : 0;
        for (int k = 0; k < extra; ++k) {
            if (!next(&d)) return std::nullopt;
            p.DatumParams.push_back(d);
        }
        // Type 1 has no units value in the text, so the next value goes straight to the projection
        // parameters, of which it has none.
        if (type != 1) {
            if (!next(&d)) return std::nullopt;
            p.Units = static_cast<int>(d);
        } else {
            p.Units = -1; // degrees
        }
        int count = ProjectionParamCount(type);
        // For an unlisted type the count is what remains, minus 7 for an affine block and 4 for
        // bounds. For example, 12 values left with both blocks announced leaves 1. A negative
        // result reads no parameters, and the later reads or the leftover check decide.
        if (count < 0) count = static_cast<int>(v.size() - i) - (affine ? 7 : 0) - (bounds ? 4 : 0);
        for (int k = 0; k < count; ++k) {
            if (!next(&d)) return std::nullopt;
            p.Params.push_back(d);
        }
    }
    // The affine block is its units code followed by six coefficients.
    if (affine) {
        if (!next(&d)) return std::nullopt;
        p.HasAffine = true;
        p.AffineUnits = static_cast<int>(d);
        for (int k = 0; k < 6; ++k) {
            if (!next(&d)) return std::nullopt;
            p.Affine.push_back(d);
        }
    }
    if (bounds) {
        double b[4];
        for (double& x : b)
            if (!next(&x)) return std::nullopt;
        p.HasBounds = true;
        p.Bounds = TMapRect{b[0], b[1], b[2], b[3]};
    } else if (type == 0) {
        p.Bounds = TMapRect{static_cast<double>(defaults.MinX), static_cast<double>(defaults.MinY),
                            static_cast<double>(defaults.MaxX), static_cast<double>(defaults.MaxY)};
    }
    // Values left over mean the text holds more than its type announces, so it is rejected rather
    // than read in part.
    if (i != v.size()) return std::nullopt;
    return p;
}

TProjectionCatalogue ParseProjectionCatalogue(const QByteArray& bytes, const TPlaneBounds& defaults) {
    TProjectionCatalogue cat;
    QStringDecoder decode("windows-1251");
    const QString text = decode(bytes);
    // Each line is read as "name" followed by parameters: the name lies between the first two
    // quotes, and the parameters start after the first comma past the closing quote. A line
    // without a pair of quotes is skipped.
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        const int q1 = line.indexOf(QLatin1Char('"'));
        const int q2 = q1 < 0 ? -1 : line.indexOf(QLatin1Char('"'), q1 + 1);
        if (q2 < 0) continue;
        const QString name = line.mid(q1 + 1, q2 - q1 - 1);
        // A name starting with --- opens a new category, named by the text with the "--- " and "
        // ---" marks removed.
        if (name.startsWith(QLatin1String("---"))) {
            QString c = name;
            c.remove(QStringLiteral("--- ")).remove(QStringLiteral(" ---"));
            cat.Categories.push_back({c, {}});
            continue;
        }
        // Entries before the first category have no category to join and are dropped.
        if (cat.Categories.empty()) continue;
        QString rest = line.mid(q2 + 1);
        const int comma = rest.indexOf(QLatin1Char(','));
        // No comma after the name gives an empty parameter text, which fails to parse and gets the
        // Type -1 mark.
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
        rest.remove(QLatin1Char(' '));
        TProjectionEntry e;
        e.Name = name;
        e.ParamText = rest;
        if (auto p = ParseProjectionParams(rest, defaults))
            e.Params = *p;
        else
            e.Params.Type = -1; // not in the format: never matches
        cat.Categories.back().Entries.push_back(std::move(e));
    }
    return cat;
}

std::optional<TProjectionCatalogue> LoadProjectionCatalogue(const QString& programDir, QString* error) {
    QFile f(QDir(programDir).filePath(QStringLiteral("MAPINFOW.PRJ")));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Файл MAPINFOW.PRJ не знайдено.");
        return std::nullopt;
    }
    return ParseProjectionCatalogue(f.readAll(), ReadPlaneBounds(programDir));
}

QString ParamTextFromCoordSysClause(const QString& clause) {
    // Unit names of a clause mapped to the catalogue's unit codes. An unknown name falls back to
    // 7, the same code used for m.
    static const QHash<QString, int> units{
        {QStringLiteral("mi"), 0},  {QStringLiteral("km"), 1},  {QStringLiteral("in"), 2},
        {QStringLiteral("ft"), 3},  {QStringLiteral("yd"), 4},  {QStringLiteral("mm"), 5},
        {QStringLiteral("cm"), 6},  {QStringLiteral("m"), 7},   {QStringLiteral("survey ft"), 8},
        {QStringLiteral("nmi"), 9}, {QStringLiteral("li"), 30}, {QStringLiteral("ch"), 31},
        {QStringLiteral("rd"), 32}};
    QString c = clause.trimmed();
    QString bounds;
    const QRegularExpression boundsRe(
        QStringLiteral("Bounds\\s*\\(([^,]+),([^)]+)\\)\\s*\\(([^,]+),([^)]+)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    // Everything from Bounds (x1, y1) (x2, y2) onward is cut from the clause, and the four numbers
    // are kept joined by commas. The rest of the clause then holds only the projection items.
    if (const auto m = boundsRe.match(c); m.hasMatch()) {
        bounds = QStringLiteral("%1,%2,%3,%4")
                     .arg(m.captured(1).trimmed(), m.captured(2).trimmed(), m.captured(3).trimmed(),
                          m.captured(4).trimmed());
        c = c.left(m.capturedStart()).trimmed();
    }
    auto unitCode = [&](QString u) {
        u.remove(QLatin1Char('"'));
        return QString::number(units.value(u.trimmed(), 7));
    };
    QStringList items;
    // A non-earth clause becomes type 0, or 2000 when bounds were found, followed by its units
    // code. Without a Units item the code for m is used.
    if (c.startsWith(QLatin1String("NonEarth"), Qt::CaseInsensitive)) {
        const QRegularExpression unitsRe(QStringLiteral("Units\\s*(\"[^\"]*\")"),
                                         QRegularExpression::CaseInsensitiveOption);
        const auto m = unitsRe.match(c);
        items << (bounds.isEmpty() ? QStringLiteral("0") : QStringLiteral("2000"))
              << unitCode(m.hasMatch() ? m.captured(1) : QStringLiteral("m"));
    } else {
        c.remove(QRegularExpression(QStringLiteral("^Earth\\s+Projection"),
                                    QRegularExpression::CaseInsensitiveOption));
        // After "Earth Projection" is removed, each comma item is kept as written except quoted
        // ones, which are unit names: 'Earth Projection 8, 1001, "m", 21, 0, 1, 4500000, 0' gives
        // "8,1001,7,21,0,1,4500000,0".
        for (QString item : c.split(QLatin1Char(','))) {
            item = item.trimmed();
            items << (item.startsWith(QLatin1Char('"')) ? unitCode(item) : item);
        }
        // Bounds on an earth clause add 2000 to the type so that the parser reads them, for
        // example 8 becomes 2008.
        if (!bounds.isEmpty() && !items.isEmpty()) items[0] = QString::number(items[0].toInt() + 2000);
    }
    if (!bounds.isEmpty()) items << bounds;
    // Spaces are removed to match the blank-free form kept in ParamText.
    return items.join(QLatin1Char(',')).remove(QLatin1Char(' '));
}

QString DescribeCoordSys(const TProjectionCatalogue& catalogue, const QString& paramText, QString* failure) {
    // Parsed with the built-in default plane rather than one read from проекция.ini, so a
    // non-earth text without bounds is described with -10000000..10000000.
    const auto sys = ParseProjectionParams(paramText);
    if (!sys) return QStringLiteral("Невідома проекція");
    for (const auto& category : catalogue.Categories)
        for (const auto& e : category.Entries) {
            if (e.Params.Type < 0) {
                // An entry that cannot be compared is said and passed over.
                if (failure && failure->isEmpty())
                    *failure = QStringLiteral("Помилка пошуку проекції таблиці в MAPINFOW.PRJ:\r\rназва: ") +
                               e.Name + QStringLiteral("\rпараметри: ") + e.ParamText +
                               QStringLiteral("\rпомилка: параметри не відповідають формату файлу проекцій");
                continue;
            }
            if (!Equal(e.Params, *sys)) continue;
            // A non-earth name gets the system's own bounds appended, because an entry that states
            // no bounds matches any bounds.
            if (!e.Params.IsNonEarth()) return e.Name;
            return e.Name + QStringLiteral(" (%1,%2;%3,%4)")
                                .arg(Num(sys->Bounds.x1), Num(sys->Bounds.y1), Num(sys->Bounds.x2),
                                     Num(sys->Bounds.y2));
        }
    return QStringLiteral("Невідома проекція");
}

QString ParamTextFromCoordSys(const TMapCoordSys& cs) {
    QStringList items;
    const int units = static_cast<int>(cs.Units);
    const TMapRect b = cs.Bounds.Normalised();
    const QStringList bounds{Num(b.x1), Num(b.y1), Num(b.x2), Num(b.y2)};
    // A non-earth plane writes 0 or 2000, its units code and, when it has bounds, the normalised
    // corners. Units code u with bounds (-1,-1)-(1,1) gives "2000,u,-1,-1,1,1".
    if (!cs.IsEarth()) {
        items << QString::number(cs.HasBounds ? 2000 : 0) << QString::number(units);
        if (cs.HasBounds) items << bounds;
        return items.join(QLatin1Char(','));
    }
    const int type = cs.ProjectionType;
    // Only types 1, 8 and 24 are written. Any other earth system returns an empty text.
    if (type != 1 && type != 8 && type != 24) return QString();
    items << QString::number(type + (cs.HasAffine ? 1000 : 0) + (cs.HasBounds ? 2000 : 0));
    // A nonzero datum number is written as it is. With DatumNumber 0 the datum is spelled out as
    // 9999 followed by the nine values the parser expects: the ellipsoid, three shifts, three
    // rotations, the scale and the prime meridian.
    if (cs.DatumNumber != 0) {
        items << QString::number(cs.DatumNumber);
    } else {
        const TMapDatum& d = cs.Datum;
        items << QStringLiteral("9999") << QString::number(d.Ellipsoid) << Num(d.ShiftX) << Num(d.ShiftY)
              << Num(d.ShiftZ) << Num(d.RotateX) << Num(d.RotateY) << Num(d.RotateZ) << Num(d.ScaleAdjust)
              << Num(d.PrimeMeridian);
    }
    // Type 1 stops after the datum, as the parser expects. Types 8 and 24 write the units and five
    // parameters, matching their count of 5 in ProjectionParamCount.
    if (type != 1)
        items << QString::number(units) << Num(cs.OriginLongitude) << Num(cs.OriginLatitude)
              << Num(cs.ScaleFactor) << Num(cs.FalseEasting) << Num(cs.FalseNorthing);
    // The affine block writes its units code and then each value of cs.Affine, while the parser
    // reads exactly six.
    if (cs.HasAffine) {
        items << QString::number(static_cast<int>(cs.AffineUnits));
        for (double v : cs.Affine)
            items << Num(v);
    }
    if (cs.HasBounds) items << bounds;
    return items.join(QLatin1Char(','));
}
