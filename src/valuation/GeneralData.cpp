/*
 * Turns the text of the general-data form into a TGeneralData and checks it. ReadGeneralData
 * normalises each field: it trims text, cuts codes at the first dash, unifies apostrophes, turns
 * decimal commas into points, and reads numbers with zero as the fallback. ValidateGeneralData
 * runs that reading, then checks the fields in a fixed order and reports only the first failure,
 * with its message and field key. The file also supplies the fixed lists the form offers and the
 * cross-check of the typed area against the boundary's area.
 */
#include "valuation/GeneralData.h"

#include "common/NumberFormat.h"
#include "common/TextHelpers.h"
#include "valuation/CoefficientRules.h"
#include "valuation/LandCategory.h"

#include <cmath>

QStringList CategoryList() {
    QStringList list;
    for (const TLandCategoryInfo& c : LandCategories())
        list << c.ListEntry();
    return list;
}

// The code must be exactly three characters and match an entry that starts with it followed by a
// dash, so "abc" matches "abc-…" but not "abcd-…". The list is rebuilt from the category catalogue
// on each call.
bool IsKnownCategoryCode(const QString& code) {
    if (code.size() != 3) return false;
    for (const QString& entry : CategoryList())
        if (entry.startsWith(code + QLatin1Char('-'))) return true;
    return false;
}

// The typed area is in hectares and the boundary area in square metres. Unreadable, non-finite or
// non-positive values on either side give no warning. The tolerance is the larger of 1 % and 1 m².
// For example, 0.25 ha (2500 m²) against 2480 m² differs by 20, within 24.8, so there is no
// warning; against 2450 m² it differs by 50, over 24.5, so the warning is returned.
QString AreaMismatchWarning(const QString& areaText, double boundaryArea) {
    bool ok = false;
    const double hectares = ParseNumber(NormaliseNumberText(areaText).trimmed(), &ok);
    if (!ok || !std::isfinite(hectares) || hectares <= 0 || !std::isfinite(boundaryArea) || boundaryArea <= 0)
        return {};
    const double difference = std::fabs(hectares * 10000 - boundaryArea);
    if (difference <= 0.01 * boundaryArea || difference <= 1) return {};
    return QStringLiteral("Площа ділянки у файлі (%1 га) відрізняється від площі за її межею (%2 га) більш "
                          "ніж на 1 %.")
        .arg(FormatDecimals(hectares, 4), FormatDecimals(boundaryArea / 10000, 4));
}

QStringList LocationList() {
    return {kInsideSettlement, kOutsideSettlement};
}

// Offers the years 2022 to 2035 inclusive, 14 entries.
QStringList YearList() {
    QStringList years;
    for (int y = 2022; y <= 2035; ++y)
        years << QString::number(y);
    return years;
}

QStringList AgriLandTypeList() {
    return {QStringLiteral("рілля, перелоги"), QStringLiteral("багаторічні насадження"),
            QStringLiteral("сіножаті"), QStringLiteral("пасовища"),
            QStringLiteral("несільськогосподарські угіддя")};
}

QStringList WaterObjectTypeList() {
    return {kNationalWater, QStringLiteral("інше значення")};
}

QStringList ForestTypeList() {
    return {kExploitationForests, QStringLiteral("інші ліси")};
}

// Both the backtick and the straight apostrophe become U+2019, so names typed with either compare
// equal to names written with the typographic apostrophe.
QString NormaliseApostrophes(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('`'), QChar(0x2019));
    s.replace(QLatin1Char('\''), QChar(0x2019));
    return s;
}

// Without a dash, the whole text is kept; either way it is trimmed, so "A12 - name" gives "A12".
QString CodeBeforeDash(const QString& text) {
    const int dash = text.indexOf(QLatin1Char('-'));
    return (dash < 0 ? text : text.left(dash)).trimmed();
}

// Only the ASCII space is removed: "1 234,5" becomes "1234.5".
QString NormaliseNumberText(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    s.remove(QLatin1Char(' '));
    return s;
}

// The reading does no validation: population and year that fail to parse become 0, which
// ValidateGeneralData then refuses.
TGeneralData ReadGeneralData(const TGeneralDataInput& in, int baseYear) {
    TGeneralData d;
    d.AreaText = NormaliseNumberText(in.Area).trimmed();
    d.CategoryCode = CodeBeforeDash(in.Category);
    d.PurposeCode = CodeBeforeDash(in.Purpose);
    d.RegionName = in.Region.trimmed();
    d.DistrictName = NormaliseApostrophes(in.District.trimmed());
    d.CouncilName = NormaliseApostrophes(in.Council.trimmed());
    d.SettlementName = NormaliseApostrophes(in.Settlement.trimmed());
    d.CentreName = NormaliseApostrophes(in.Centre.trimmed());
    d.KoatuuCode = in.Koatuu.trimmed();
    d.LocationKind = in.Location.trimmed();
    d.PopulationCount = TextToIntOrZero(NormaliseNumberText(in.Population).trimmed());
    d.YearOfValuation = static_cast<int>(TextToIntOrZero(in.Year.trimmed()));
    d.AgriLandType = in.AgriLandType.trimmed();
    d.WaterObjectType = in.WaterObjectType.trimmed();
    d.ForestType = in.ForestType.trimmed();
    d.BaseYear = baseYear;
    return d;
}

namespace {

QString Missing(const QString& parameter) {
    return QStringLiteral("Відсутній обов'язковий параметр \"") + parameter + QLatin1Char('"');
}

QString MissingOrWrong(const QString& parameter) {
    return Missing(parameter) + QStringLiteral(" або некоректний");
}

} // namespace

// The lambda lets every check return through fail, which records the field's key. failedField is
// then written once, and it is empty on success.
QString ValidateGeneralData(const TGeneralDataInput& input, TGeneralData* data, int baseYear,
                            QString* failedField) {
    QString field;
    const QString failure = [&]() -> QString {
        const TGeneralData d = ReadGeneralData(input, baseYear);
        auto fail = [&field](const char* key, const QString& text) {
            field = QString::fromLatin1(key);
            return text;
        };
        if (d.CategoryCode.isEmpty()) return fail("category", Missing(QStringLiteral("Категорія земель")));
        // Only a category of the list has coefficients: any other code would be valued with the wrong ones.
        if (!IsKnownCategoryCode(d.CategoryCode))
            return fail("category",
                        QStringLiteral("Невідповідний параметр \"Категорія земель\": ") + d.CategoryCode);
        if (d.PurposeCode.isEmpty()) return fail("purpose", Missing(QStringLiteral("Цільове призначення")));
        if (d.RegionName.isEmpty()) return fail("region", Missing(QStringLiteral("Область")));
        if (d.DistrictName.isEmpty()) return fail("district", Missing(QStringLiteral("Район")));
        if (d.CouncilName.isEmpty()) return fail("council", Missing(QStringLiteral("Рада")));
        if (d.KoatuuCode.isEmpty()) return fail("koatuu", Missing(QStringLiteral("КОАТУУ")));
        if (d.LocationKind.isEmpty()) return fail("location", Missing(QStringLiteral("В межах")));
        // A negative area or population is refused like a zero one.
        bool areaOk = false;
        const double area = ParseNumber(d.AreaText, &areaOk);
        if (!areaOk || area <= 0) return fail("area", MissingOrWrong(QStringLiteral("Площа")));
        // Read again from the input, because d already holds the population as a number and has
        // lost whether it was empty or "-".
        const QString population = NormaliseNumberText(input.Population).trimmed();
        // A plot whose amount does not depend on the population may go without one ("-" is the import's
        // "not known").
        const bool populationUnknown = population.isEmpty() || population == QLatin1String("-");
        // Population may be omitted only when it is unknown and not needed. Any text that is given
        // must be a positive integer, so "abc" fails even where no population is needed, while "-"
        // passes there.
        if (!(populationUnknown && !PopulationNeeded(d.CategoryCode, d.LocationKind)) &&
            (!IsIntegerText(population) || d.PopulationCount <= 0))
            return fail("population", MissingOrWrong(QStringLiteral("Кількість нас.")));
        const QString year = input.Year.trimmed();
        // A zero year is refused here as missing; a readable year outside 2020 to 2040 is refused
        // next with its own message.
        if (!IsIntegerText(year) || d.YearOfValuation == 0)
            return fail("year", MissingOrWrong(QStringLiteral("Рік оцінки")));
        if (d.YearOfValuation < 2020 || d.YearOfValuation > 2040)
            return fail("year", QStringLiteral("Невідповідний параметр \"Рік оцінки\""));
        if (IsLandCategory(d.CategoryCode, TLandCategory::Agricultural) && d.AgriLandType.isEmpty())
            return fail("land-type", Missing(QStringLiteral("Вид угідь для с/г")));
        if (IsLandCategory(d.CategoryCode, TLandCategory::Water) && d.WaterObjectType.isEmpty())
            return fail("water-type", Missing(QStringLiteral("Вид водного об'єкту")));
        if (IsLandCategory(d.CategoryCode, TLandCategory::Forest) && d.ForestType.isEmpty())
            return fail("forest-type", Missing(QStringLiteral("Вид лісового об'єкту")));
        // data is written only when every check has passed, so a failed validation leaves the
        // caller's record untouched.
        if (data) *data = d;
        return {};
    }();
    if (failedField) *failedField = field;
    return failure;
}
