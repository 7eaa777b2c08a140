/*
 * Reads the land-cover parts of a parcel from its exchange-file XML and reduces them to the single
 * land type the valuation needs, or to a problem for the engineer. ReadLandCover maps each
 * LandParcelInfo code through LandTypeForCode, which first checks the built-in classifier.
 * TLandCover groups mapped parts by type with summed areas and lists unmapped codes.
 * LandTypeFromCover chooses File, Several, Unmapped or NoData from these, and LandTypeProblemText
 * words the two outcomes that need a choice.
 */
#include "valuation/LandCover.h"

#include "common/NumberFormat.h"
#include "exchange/ExchangePaths.h"

#include <QHash>

#include <algorithm>

const QString kDefaultLandType = QStringLiteral("несільськогосподарські угіддя");

namespace {

// The land-cover classifier (code, title).
const QHash<QString, QString>& Classifier() {
    // The table is built once on first call and its keys are codes exactly as written, so every
    // lookup here passes a trimmed code.
    static const QHash<QString, QString> codes = {
        {"001.01", "Рілля"},
        {"001.02", "Перелоги"},
        {"001.03", "Парники, оранжереї, теплиці"},
        {"002.00", "Рослинний покрив земель і ґрунти"},
        {"002.01", "Сіножаті"},
        {"002.02", "Пасовища"},
        {"002.03", "Багаторічні насадження"},
        {"003.00", "Землі без рослинного покриву"},
        {"003.01", "Кам`янисті місця"},
        {"003.02", "Піски"},
        {"003.03", "Болота"},
        {"003.04", "Солончаки"},
        {"003.05", "Яри"},
        {"003.06", "Степи"},
        {"004.00", "Чагарники"},
        {"005.00", "Ліси та інші лісовкриті землі"},
        {"005.01", "Лісові ділянки, вкриті лісовою рослинністю"},
        {"005.02", "Лісові ділянки, не вкриті лісовою рослинністю"},
        {"005.03", "З усіх лісів лісові насадження лінійного типу"},
        {"005.04", "Інші лісовкриті площі"},
        {"005.05", "Самозалісені землі"},
        {"006.00", "Води"},
        {"006.01", "Природні водотоки (річки та струмки)"},
        {"006.02", "штучні водотоки (канали, колектори, канави)"},
        {"006.03", "Озера, прибережні замкнуті водойми, лимани"},
        {"006.04", "Ставки"},
        {"006.05", "Штучні водосховища"},
        {"007.00", "Землі під житловою забудовою"},
        {"007.01", "Малоповерхова забудова"},
        {"007.02", "Багатоповерхова забудова"},
        {"008.00", "Землі під громадською забудовою"},
        {"008.01", "Землі під громадськими спорудами"},
        {"008.02", "Вулиці та бульвари (включаючи тротуари), набережні, площі"},
        {"008.03", "Землі під соціально-культурними об`єктами"},
        {"009.00", "Землі, які використовуються для транспорту"},
        {"009.01", "Землі під залізницями"},
        {"009.02", "Землі під дорогами, зокрема під ґрунтовими"},
        {"009.03", "Землі під будівлями та спорудами транспорту"},
        {"010.00", "Землі, які використовуються для технічної інфраструктури"},
        {"011.00", "Землі під промисловою забудовою"},
        {"011.01", "Землі під будівлями та спорудами промислових підприємств"},
        {"011.02", "Землі під відкритими розробками, шахтами, кар`єрами..."},
        {"011.03", "Землі, які забруднені промисловими та іншими відходами"},
        {"012.00", "Землі, зайняті поточним будівництвом та відведені під будівництво"},
        {"013.00", "Землі під сільськогосподарськими та іншими господарськими будівлями і дворами"},
        {"014.00", "Землі, які використовуються для відпочинку та оздоровлення"},
        {"015.00", "Землі під об`єктами та спорудами спеціального призначення"},
        {"015.01", "Землі під військовими базами, об`єктами, фортецями, фортами укріплення"},
        {"015.02", "Землі під кладовищами, крематоріями, скотомогильниками"},
        {"015.03", "Землі, які перебувають у стадії меліоративного освоєння та відновлення родючості"},
    };
    return codes;
}

// The area of a part: its Size wherever it stands inside Area.
QString PartAreaText(pugi::xml_node info) {
    // pugixml returns an empty node for a missing child, so a part without MetricInfo or Area
    // still reaches ElementText without a separate check.
    const pugi::xml_node area = info.child("MetricInfo").child("Area");
    return ElementText(area.child("Size")).trimmed();
}

QString AreaHectares(double area) {
    // Formats to four decimals plus the hectare unit; it is used only in the Several detail.
    return FormatDecimals(area, 4) + QStringLiteral(" га");
}

} // namespace

QString LandCoverTitle(const QString& code) {
    // QHash::value returns an empty QString for an absent key, which is how a code outside the
    // classifier shows.
    return Classifier().value(code.trimmed());
}

QString LandTypeForCode(const QString& code) {
    const QString c = code.trimmed();
    // The classifier check comes first, so a code such as "003.07", which is in the group range
    // but not in the table, still gives no land type.
    if (!Classifier().contains(c)) return {};
    if (c == QLatin1String("001.01") || c == QLatin1String("001.02"))
        return QStringLiteral("рілля, перелоги");
    if (c == QLatin1String("002.01")) return QStringLiteral("сіножаті");
    if (c == QLatin1String("002.02")) return QStringLiteral("пасовища");
    if (c == QLatin1String("002.03")) return QStringLiteral("багаторічні насадження");
    bool ok = false;
    // The group is the first three characters read as a number. "011.02" gives 11 and so the
    // default type. "001.03" gives 1 and "002.00" gives 2, so both fall through to empty because
    // no explicit code above matched them.
    const int group = c.left(3).toInt(&ok);
    if (ok && group >= 3 && group <= 15) return kDefaultLandType;
    return {};
}

QStringList TLandCover::UnmappedCodes() const {
    QStringList codes;
    for (const TLandCoverPart& p : Parts)
        if (p.LandType.isEmpty() && !codes.contains(p.Code)) codes << p.Code;
    return codes;
}

QList<QPair<QString, double>> TLandCover::Types() const {
    QList<QPair<QString, double>> types;
    for (const TLandCoverPart& p : Parts) {
        if (p.LandType.isEmpty()) continue;
        bool ok = false;
        // An area that does not parse adds nothing, but a type first seen with such an area is
        // still listed, with 0.0. Two "сіножаті" parts whose areas parse to 2.5 and 1.5 give one
        // entry of 4.0.
        const double area = ParseNumber(p.AreaText, &ok);
        auto it =
            std::find_if(types.begin(), types.end(), [&p](const auto& t) { return t.first == p.LandType; });
        if (it == types.end()) {
            types.append({p.LandType, ok ? area : 0.0});
        } else if (ok) {
            it->second += area;
        }
    }
    return types;
}

TLandCover ReadLandCover(pugi::xml_node parcel) {
    TLandCover cover;
    // A parcel without LandsParcel gives no parts, so HasData is false and LandTypeFromCover
    // reports NoData.
    for (pugi::xml_node info : parcel.child("LandsParcel").children("LandParcelInfo")) {
        TLandCoverPart part;
        part.Code = ElementText(info.child("LandCode")).trimmed();
        part.LandType = LandTypeForCode(part.Code);
        part.AreaText = PartAreaText(info);
        cover.Parts << part;
    }
    return cover;
}

TLandTypeFromFile LandTypeFromCover(const TLandCover& cover) {
    TLandTypeFromFile r;
    if (!cover.HasData()) return r;
    const QStringList unmapped = cover.UnmappedCodes();
    // Unmapped codes are checked before types are counted, so one unmapped part makes the result
    // Unmapped even when the mapped parts give several types.
    if (!unmapped.isEmpty()) {
        r.Source = TLandTypeSource::Unmapped;
        QStringList named;
        for (const QString& code : unmapped) {
            const QString title = LandCoverTitle(code);
            const QString shown = code.isEmpty() ? QStringLiteral("(порожній)") : code;
            named << (title.isEmpty() ? shown + QStringLiteral(" (немає в класифікаторі угідь)")
                                      : shown + QStringLiteral(" (") + title + QLatin1Char(')'));
        }
        r.Detail = named.join(QStringLiteral(", "));
        return r;
    }
    const QList<QPair<QString, double>> types = cover.Types();
    // With at least one part and none unmapped, Types has at least one entry, so reaching Several
    // means two or more types.
    if (types.size() == 1) {
        r.Source = TLandTypeSource::File;
        r.LandType = types.first().first;
        return r;
    }
    r.Source = TLandTypeSource::Several;
    QStringList named;
    // Each entry is the quoted type followed by its summed area in hectares. Entries are joined
    // with "; ", while Unmapped codes are joined with ", ".
    for (const auto& [type, area] : types)
        named << QStringLiteral("\"") + type + QStringLiteral("\" ") + AreaHectares(area);
    r.Detail = named.join(QStringLiteral("; "));
    return r;
}

QString LandTypeProblemText(const TLandTypeFromFile& found) {
    switch (found.Source) {
    case TLandTypeSource::Several:
        return QStringLiteral("Ділянка має декілька видів угідь: ") + found.Detail +
               QStringLiteral(". Оцінюється один вид угідь: оберіть \"Вид с/г угідь\".");
    case TLandTypeSource::Unmapped:
        return QStringLiteral("Код угідь ") + found.Detail +
               QStringLiteral(" не визначає вид с/г угідь: оберіть \"Вид с/г угідь\".");
    // File and NoData need no choice from the engineer, so they give an empty text.
    default:
        return {};
    }
}
