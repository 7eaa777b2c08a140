/*
 * Finds the KATOTTG territory ID of an address in the table кодифікатор. The address names are
 * first normalised; the lookup then descends level by level: a city (cat 'K'), then a district
 * (cat 'P'), then a community within that district (cat 'H'), then a settlement within that
 * community. Each step's code narrows the next query. The ID is the last six characters of the
 * code at the deepest level the address calls for. On failure, Failure says which part was missing
 * or not found, and TerritoryIdNotFoundText turns the partial result into the user message.
 */
#include "valuation/TerritoryId.h"

#include "common/TextHelpers.h"
#include "data/DataQuery.h"
#include "data/ReferenceDatabase.h"
#include "data/SqlHelpers.h"

#include <QStringList>

namespace {

// Compared exactly with address.LocationKind. A kind equal to neither constant keeps a given
// settlement but does not require one.
const QString kInside = QStringLiteral("В межах");
const QString kOutside = QStringLiteral("За межами");

// The field of the first row, or "" when the statement finds nothing.
QString FirstField(TDataQuery& query, const QString& statement, const QString& field) {
    // When the statement fails, an empty text is returned, which every caller treats as not found.
    // The query is closed after reading, so the same query can run the next lookup.
    if (!RunSql(query, statement, true, true)) return {};
    const QString v = query.FieldText(field);
    query.Close();
    return v;
}

} // namespace

QString NormaliseRegionName(const QString& region) {
    // " область" is removed wherever it occurs, so "Київська область" becomes "Київська".
    return ReplaceAll(region, QStringLiteral(" область"), QString()).trimmed();
}

QString NormaliseDistrictName(const QString& district) {
    return ReplaceAll(district, QStringLiteral(" район"), QString()).trimmed();
}

// Genitive endings followed by a space become nominative, and only the first word is kept. For
// example, "Тернопільської міської ради" becomes "Тернопільська міська ради" and then
// "Тернопільська".
QString NormaliseCouncilName(const QString& council) {
    QString s = ReplaceAll(council, QStringLiteral("на території "), QString());
    s = ReplaceAll(s, QStringLiteral("На території "), QString());
    s = ReplaceAll(s, QStringLiteral("кої "), QStringLiteral("ка "));
    s = ReplaceAll(s, QStringLiteral("кого "), QStringLiteral("кий "));
    s = s.trimmed();
    const qsizetype space = s.indexOf(' ');
    return space < 0 ? s : s.left(space);
}

// Parentheses are removed first, then everything from the first comma on. The prefixes are then
// deleted wherever they occur: "с.Іванівка, Петрівська" gives "Іванівка".
QString NormaliseSettlementName(const QString& settlement) {
    QString s = settlement;
    s.remove('(').remove(')');
    const qsizetype comma = s.indexOf(',');
    if (comma >= 0) s = s.left(comma);
    for (const QString& prefix :
         {QStringLiteral("с."), QStringLiteral("м."), QStringLiteral("с-ще"), QStringLiteral("смт")})
        s = ReplaceAll(s, prefix, QString());
    return s.trimmed();
}

QString TerritoryIdOfCode(const QString& code) {
    // A code shorter than six characters gives an empty ID, which the lookup reports as not found.
    return code.size() < 6 ? QString() : code.right(6);
}

TTerritoryIdLookup LookUpTerritoryId(TDataQuery& query, const TAddressForId& address) {
    TTerritoryIdLookup r;
    // The codifier spells apostrophes as "’"; so do the names looked up in it.
    r.Region = NormaliseRegionName(UnifyApostrophes(address.Region));
    r.District = NormaliseDistrictName(UnifyApostrophes(address.District));
    r.Council = NormaliseCouncilName(UnifyApostrophes(address.Council));
    r.Settlement = NormaliseSettlementName(UnifyApostrophes(address.Settlement));

    // Kyiv and Sevastopol are no oblast's part: the region names the city, which is its own unit.
    const QString city = NormaliseSettlementName(r.Region);
    if (!city.isEmpty()) {
        const QString code1 =
            FirstField(query,
                       QStringLiteral("SELECT * FROM кодифікатор WHERE (cat='K') and (title='") +
                           SqlQuote(city) + QStringLiteral("') ORDER BY id"),
                       QStringLiteral("code1"));
        if (!code1.isEmpty()) {
            r.Region = city;
            r.Id = TerritoryIdOfCode(code1);
            return r;
        }
    }

    // All missing parts are collected before returning, so the message names each of them. A
    // settlement is required only for a plot inside a settlement.
    QStringList absent;
    if (r.Region.isEmpty()) absent << QStringLiteral("область");
    if (r.District.isEmpty()) absent << QStringLiteral("район");
    if (r.Council.isEmpty()) absent << QStringLiteral("рада/ОТГ");
    if (r.Settlement.isEmpty() && address.LocationKind == kInside)
        absent << QStringLiteral("населений пункт (ділянка в межах населеного пункту)");
    if (!absent.isEmpty()) {
        r.Failure = QStringLiteral("в адресі бракує: ") + absent.join(QStringLiteral(", "));
        return r;
    }
    // Outside a settlement, a given settlement name is dropped, so the ID stops at the community.
    if (address.LocationKind == kOutside) r.Settlement.clear();

    // Names go into the statements quoted once, so that an apostrophe cannot end the literal.
    const QString code2 =
        FirstField(query,
                   QStringLiteral("SELECT * FROM кодифікатор WHERE (cat='P') and (title='") +
                       SqlQuote(r.District) + QStringLiteral("') ORDER BY id"),
                   QStringLiteral("code2"));
    if (code2.isEmpty()) {
        r.Failure = QStringLiteral("район \"") + r.District + QStringLiteral("\" не знайдено в кодифікаторі");
        return r;
    }
    // The community is searched only under the district's code2, so a community of the same name
    // in another district does not match.
    const QString code3 = FirstField(query,
                                     QStringLiteral("SELECT * FROM кодифікатор WHERE (code2='") +
                                         SqlQuote(code2) + QStringLiteral("') and (cat='H') and (title='") +
                                         SqlQuote(r.Council) + QStringLiteral("') ORDER BY id"),
                                     QStringLiteral("code3"));
    if (code3.isEmpty()) {
        r.Failure = QStringLiteral("громаду \"") + r.Council + QStringLiteral("\" не знайдено в районі \"") +
                    r.District + QStringLiteral("\"");
        return r;
    }
    // No settlement to look for, so the community's code gives the ID.
    if (r.Settlement.isEmpty()) {
        r.Id = TerritoryIdOfCode(code3);
        return r;
    }
    const QString code4 = FirstField(query,
                                     QStringLiteral("SELECT * FROM кодифікатор WHERE (code3='") +
                                         SqlQuote(code3) + QStringLiteral("') and (title='") +
                                         SqlQuote(r.Settlement) + QStringLiteral("') ORDER BY id"),
                                     QStringLiteral("code4"));
    // An empty code4 leaves the ID empty, and that is the only case in which Failure is set here.
    r.Id = TerritoryIdOfCode(code4);
    if (r.Id.isEmpty())
        r.Failure = QStringLiteral("населений пункт \"") + r.Settlement +
                    QStringLiteral("\" не знайдено в громаді \"") + r.Council + QStringLiteral("\"");
    return r;
}

QString TerritoryIdFromAddress(TDataQuery& query, const TAddressForId& address) {
    // The failure reason is dropped; callers that need it use LookUpTerritoryId.
    return LookUpTerritoryId(query, address).Id;
}

QString TerritoryIdNotFoundText(const TTerritoryIdLookup& lookup) {
    // Parts left empty are shown as "-". The message separates its lines with "\r", as the other
    // warnings do.
    auto part = [](const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    return QStringLiteral("ID КАТОТТГ за адресою не знайдено.\r") + QStringLiteral("Область: ") +
           part(lookup.Region) + QStringLiteral("\rРайон: ") + part(lookup.District) +
           QStringLiteral("\rРада/ОТГ: ") + part(lookup.Council) + QStringLiteral("\rНаселений пункт: ") +
           part(lookup.Settlement) + QStringLiteral("\rПричина: ") + lookup.Failure +
           QStringLiteral("\r\"ID зони\" залишено без змін; оберіть його кнопкою \"Знайти КАТОТТГ вручну\".");
}
