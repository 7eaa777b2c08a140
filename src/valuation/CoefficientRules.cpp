/*
 * Turns the general data of a plot into an automatic choice for each coefficient, and turns
 * check-box and cell clicks into hand choices. Each Choose function builds a search text from a
 * name in the general data and asks the category rules whether the coefficient applies. It then
 * searches one column of its table with SearchTable and packs the result through RowChoice,
 * NotApplicable or DefaultFirstRow. Population bands, from the appendix-1 texts and the Кмц1
 * captions, are parsed into inhabitants and memoised per thread. ChooseAllCoefficients runs every
 * registered chooser and only then builds the agro-group row from the district choice.
 */
#include "valuation/CoefficientRules.h"

#include "common/Memo.h"
#include "common/NumberFormat.h"
#include "common/TextHelpers.h"
#include "valuation/Coefficients.h"
#include "valuation/LandCategory.h"

#include <QHash>

namespace {

using namespace NgoColumns;

// Deletes every occurrence of each part, in the order given, and leaves the spaces around them.
// Callers trim afterwards: "київська область" minus "область" gives "київська ", which trims to
// "київська".
QString Removed(QString text, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        text.remove(QString::fromUtf8(p));
    return text;
}

// Row "0" together with Applicable false tells the page that the coefficient does not apply.
// TableRow stays -1, so no row gets checked, and the value is the neutral "1,0".
TChoice NotApplicable(const QString& filterText) {
    TChoice c;
    c.Value = kNotApplicable;
    c.Row = QStringLiteral("0");
    c.FilterText = filterText;
    c.Applicable = false;
    return c;
}

// The result of a search over a check-box table whose value column is valueColumn.
TChoice RowChoice(const TCoefficientTable& table, const TSearchResult& found, int valueColumn,
                  const QString& filterText) {
    TChoice c;
    c.FilterText = filterText;
    // Several takes priority: the value becomes "декілька", Row stays empty and TableRow stays -1,
    // so IsValueChosen reports it as unchosen. With no match, Value and Row both stay empty. Row
    // is 1-based, so table row 2 shows as "3".
    if (found.Several) {
        c.Value = kSeveral;
    } else if (found.Row >= 0) {
        c.TableRow = found.Row;
        c.Value = table.Cell(found.Row, valueColumn);
        c.Row = QString::number(found.Row + 1);
    }
    return c;
}

// Км1 and Км2 without a matching row (and Км3 always): "1,0" with the first row checked.
TChoice DefaultFirstRow(const TCoefficientTable& table, const QString& filterText) {
    TChoice c;
    c.Value = kNotApplicable;
    c.FilterText = filterText;
    // An empty table still yields "1,0", but with Row "" and no checked row instead of Row "1".
    if (table.RowCount() > 0) {
        c.TableRow = 0;
        c.Row = QStringLiteral("1");
    }
    return c;
}

// Splits at the first dash only, and both sides must parse, or the band is rejected. The bounds
// are written in thousands and are scaled to inhabitants: "0.5-1" gives 500 and 1000.
bool SplitBounds(const QString& text, double* lower, double* upper) {
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0) return false;
    const QString ws = QStringLiteral(" \t\r\n");
    bool okLow = false, okUp = false;
    const double lo = ParseNumber(TrimChars(text.left(dash), ws), &okLow);
    const double up = ParseNumber(TrimChars(text.mid(dash + 1), ws), &okUp);
    if (!okLow || !okUp) return false;
    *lower = lo * 1000;
    *upper = up * 1000;
    return true;
}

} // namespace

bool IsValueChosen(const QString& value) {
    return !value.isEmpty() && value != kSeveral;
}

TSearchResult SearchTable(const TCoefficientTable& table, int column, const QString& text, TMatchMode mode) {
    TSearchResult result;
    if (text.isEmpty()) return result; // an empty text would match every row
    // The table compares against its lower-cased, trimmed cells but does not lower-case the text.
    // Callers therefore pass lower-case text, and each search text builder here lower-cases first.
    const QList<int> rows = table.RowsContaining(column, text);
    if (rows.isEmpty()) return result;
    // OneOrMany gives up on a second match rather than picking one. Last and First pick from the
    // matches in table order.
    if (mode == TMatchMode::OneOrMany && rows.size() > 1) {
        result.Several = true;
        return result;
    }
    result.Row = mode == TMatchMode::Last ? rows.last() : rows.first();
    return result;
}

// Lower-cases the name, strips the prefix, cuts the adjective endings "ого " and "ої ", and keeps
// the first word. Trace: "Київської міської ради" becomes "київської міської ради", then "київськ
// міськ ради", then "київськ". That stem is contained in a cell such as "київська".
QString Km1SearchText(const QString& councilName) {
    QString s = councilName.toLower();
    s.remove(QStringLiteral("на території "));
    s.replace(QStringLiteral("ого "), QStringLiteral(" "));
    s.replace(QStringLiteral("ої "), QStringLiteral(" "));
    const int space = s.indexOf(QLatin1Char(' '));
    return space < 0 ? s : s.left(space);
}

// Parentheses go first, then everything from the first comma. The settlement prefixes are removed
// wherever they occur. Trace: "м. Біла Церква, Київська обл." becomes "м. біла церква", then "біла
// церква".
QString Km2SearchText(const QString& settlementName) {
    QString s = Removed(settlementName.toLower(), {"(", ")"});
    const int comma = s.indexOf(QLatin1Char(','));
    if (comma >= 0) s = s.left(comma);
    return Removed(s, {"с.", "м.", "с-ще"}).trimmed();
}

QString Kmc1SearchText(const QString& regionName) {
    return Removed(regionName.toLower(), {"область", "обл."}).trimmed();
}

QString KmcISearchText(const QString& regionName) {
    return Removed(regionName.toLower(), {"область", "обл.", "м."}).trimmed();
}

// Removing "а область" leaves a stem: "київська область" gives "київськ". ChooseKmcN uses this
// text too.
QString KmcHSearchText(const QString& regionName) {
    return Removed(regionName.toLower(), {"а область", "а обл.", "м."}).trimmed();
}

QString KlsSearchText(const QString& districtName) {
    return Removed(districtName.toLower(), {"район"}).trimmed();
}

// "район" goes first, so that the ending "ий " (with the space that followed it) can then be cut.
// Trace: "білоцерківський район" becomes "білоцерківський ", then "білоцерківськ".
QString PsrSearchText(const QString& districtName) {
    return Removed(Removed(districtName.toLower(), {"район"}), {"ий "}).trimmed();
}

QString KlkSearchText(const QString& regionName) {
    return KmcISearchText(regionName);
}

// A category that FindLandCategory does not know counts as applying.
bool Km123Apply(const QString& category) {
    const TLandCategoryInfo* c = FindLandCategory(category);
    return !c || c->LocationFactors;
}

// kmcAlways overrides every category rule. Health land takes Кмц1 only inside a settlement,
// whereas KmcHApplies takes it only outside one.
bool Kmc1Applies(const QString& category, const QString& location, bool kmcAlways) {
    if (kmcAlways) return true;
    using enum TLandCategory;
    return IsLandCategory(category, {Residential, NatureReserve, Recreation, Industry}) ||
           (IsLandCategory(category, Health) && location == kInsideSettlement);
}

bool KmcIApplies(const QString& category, const QString& location, bool kmcAlways) {
    return kmcAlways || (IsLandCategory(category, TLandCategory::Industry) && location == kOutsideSettlement);
}

bool KmcHApplies(const QString& category, const QString& location, bool kmcAlways) {
    return kmcAlways || (IsLandCategory(category, TLandCategory::Health) && location == kOutsideSettlement);
}

bool KmcNApplies(const QString& category, bool kmcAlways) {
    return kmcAlways || IsLandCategory(category, TLandCategory::Historical);
}

// An unknown category gives false, so its Нрд comes from appendix 1.
bool NrdFromAppendix2(const QString& category, const QString& location) {
    const TLandCategoryInfo* c = FindLandCategory(category);
    return c && c->NrdAppendix(location) == 2;
}

bool PopulationNeeded(const QString& category, const QString& location) {
    const TLandCategoryInfo* c = FindLandCategory(category);
    const bool kmc1InAmount = c && c->Kmc(location).Coefficient == TCoefficient::Kmc1;
    // True unless Нрд comes from appendix 2 and Кмц1 is not the category's Кмц. An unknown
    // category therefore needs a population.
    return !NrdFromAppendix2(category, location) || kmc1InAmount;
}

bool Nrd2PanelVisible(const QString& category) {
    const TLandCategoryInfo* c = FindLandCategory(category);
    return c && c->NrdAppendix2Somewhere();
}

namespace {

// Normalises the decimal comma, turns " до " into a dash and drops "від" and the unit. "менше X"
// becomes "0-X", and "більше X" becomes "X-99999999". Trace: "від 0,5 до 1 тис. осіб" becomes "від
// 0.5-1 тис. осіб", then " 0.5-1 ", which gives 500 to 1000.
bool ParseBandTextOnce(const QString& text, double* lower, double* upper) {
    QString s = text.toLower().trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    s.replace(QStringLiteral(" до "), QStringLiteral("-"));
    s = Removed(s, {"від", "тис. осіб"});
    s.replace(QStringLiteral("менше "), QStringLiteral("0-"));
    if (s.contains(QStringLiteral("більше "))) {
        s.remove(QStringLiteral("більше "));
        s += QStringLiteral("-99999999");
    }
    return SplitBounds(s, lower, upper);
}

// Same as ParseBandTextOnce, but line breaks are removed first and "до" is replaced even without
// spaces around it, because captions wrap over lines.
bool ParseBandCaptionOnce(const QString& caption, double* lower, double* upper) {
    QString s = caption.toLower().trimmed();
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    s.replace(QStringLiteral("до"), QStringLiteral("-"));
    s = Removed(s, {"від", "тис. осіб"});
    s.replace(QStringLiteral("менше"), QStringLiteral("0-"));
    if (s.contains(QStringLiteral("більше"))) {
        s.remove(QStringLiteral("більше"));
        s += QStringLiteral("-99999999");
    }
    return SplitBounds(s, lower, upper);
}

// A band, once read from its text: the tables are read again for every plot of a batch.
struct TBand {
    bool Ok = false;
    double Lower = 0, Upper = 0;
};

using TBandParser = bool (*)(const QString&, double*, double*);

bool MemoisedBand(QHash<QString, TBand>& memo, TBandParser parse, const QString& text, double* lower,
                  double* upper) {
    // The band for text comes from memo, and parse computes it only when the text is absent.
    // Bounds are written out only for a band that parsed.
    const TBand band = Memoised(memo, text, [&] {
        TBand b;
        b.Ok = parse(text, &b.Lower, &b.Upper);
        return b;
    });
    if (!band.Ok) return false;
    *lower = band.Lower;
    *upper = band.Upper;
    return true;
}

} // namespace

bool ParseBandText(const QString& text, double* lower, double* upper) {
    // Each thread has its own memo, so calls from different threads never share the hash. Texts
    // and captions keep separate memos because their parsers treat "до" differently.
    thread_local QHash<QString, TBand> memo;
    return MemoisedBand(memo, ParseBandTextOnce, text, lower, upper);
}

bool ParseBandCaption(const QString& caption, double* lower, double* upper) {
    thread_local QHash<QString, TBand> memo;
    return MemoisedBand(memo, ParseBandCaptionOnce, caption, lower, upper);
}

TChoice ChooseNrd(const TNgoTables& tables, const TGeneralData& data) {
    TChoice c;
    // Appendix 2 is searched by category code, and the last matching row wins. With no row, only
    // Appendix is set, and Value and Row stay empty.
    if (NrdFromAppendix2(data.CategoryCode, data.LocationKind)) {
        c.Appendix = kAppendix2;
        const TSearchResult found =
            SearchTable(tables.Nrd2, kNrd2Category, data.CategoryCode, TMatchMode::Last);
        if (found.Row < 0) return c;
        c.TableRow = found.Row;
        c.Row = QString::number(found.Row + 1);
        QString cell = tables.Nrd2.Cell(found.Row, kNrd2Value).trimmed();
        // The decimal comma is turned into a point before parsing, and the number is written back
        // through FormatGeneral.
        cell.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = ParseNumber(cell, &ok);
        // A norm that does not parse stays empty, so that the page shows it as missing instead of a 0.
        if (ok) c.Value = FormatGeneral(value);
        return c;
    }
    c.Appendix = kAppendix1;
    // Every band that holds the population overwrites TableRow, and bands that do not parse are
    // skipped. A boundary value such as 1000, which lies in both "0.5-1" and "1-2", therefore goes
    // to the later row.
    for (int r = 0; r < tables.Nrd.RowCount(); ++r) {
        double lower = 0, upper = 0;
        if (!ParseBandText(tables.Nrd.Cell(r, kNrdBand), &lower, &upper)) continue;
        const double population = static_cast<double>(data.PopulationCount);
        if (lower <= population && population <= upper) c.TableRow = r; // the later band wins
    }
    if (c.TableRow >= 0) {
        c.Value = tables.Nrd.Cell(c.TableRow, kNrdValue);
        c.Row = QString::number(c.TableRow + 1);
    }
    return c;
}

TChoice ChooseKm1(const TCoefficientTable& km1, const TGeneralData& data) {
    // The search text is built before the applicability check, so the filter box gets it even when
    // Км1 does not apply. With no match, the first row is checked with "1,0"; with several
    // matches, the value is "декілька".
    const QString text = Km1SearchText(data.CouncilName);
    if (!Km123Apply(data.CategoryCode)) return NotApplicable(text);
    const TSearchResult found = SearchTable(km1, kKm1Communities, text, TMatchMode::OneOrMany);
    if (!found.Several && found.Row < 0) return DefaultFirstRow(km1, text);
    return RowChoice(km1, found, kKm1Value, text);
}

TChoice ChooseKm2(const TCoefficientTable& km2, const TGeneralData& data) {
    const QString text = Km2SearchText(data.SettlementName);
    if (!Km123Apply(data.CategoryCode)) return NotApplicable(text);
    const TSearchResult found = SearchTable(km2, kKm2Name, text, TMatchMode::OneOrMany);
    if (!found.Several && found.Row < 0) return DefaultFirstRow(km2, text);
    return RowChoice(km2, found, kKm2Value, text);
}

TChoice ChooseKm3(const TCoefficientTable& km3, const TGeneralData& data) {
    if (!Km123Apply(data.CategoryCode)) return NotApplicable(QString());
    // An applicable Км3 is never searched: it always takes the first row.
    return DefaultFirstRow(km3, QString());
}

TChoice ChooseKcp(const TCoefficientTable& kcp, const TGeneralData& data) {
    const QString text = data.PurposeCode;
    if (data.CategoryCode.isEmpty()) return NotApplicable(text);
    // The code is compared whole: "2.01" is no row of "12.01", and a code the table lacks chooses nothing.
    TSearchResult found;
    // The code is lower-cased and trimmed like the cells that SearchCell returns. When several
    // rows hold the same code, the last one wins.
    const QString code = text.trimmed().toLower();
    if (!code.isEmpty())
        for (int r = 0; r < kcp.RowCount(); ++r)
            if (kcp.SearchCell(r, kKcpCode) == code) found.Row = r;
    return RowChoice(kcp, found, kKcpValue, text);
}

TChoice ChooseKmc1(const TCoefficientTable& kmc1, const TGeneralData& data, bool kmcAlways) {
    TChoice c;
    c.FilterText = Kmc1SearchText(data.RegionName);
    if (!Kmc1Applies(data.CategoryCode, data.LocationKind, kmcAlways)) return NotApplicable(c.FilterText);
    // Without a population (allowed only where Кмц1 does not enter the amount) there is no band to read.
    if (data.PopulationCount <= 0) return NotApplicable(c.FilterText);
    const TSearchResult unit = SearchTable(kmc1, kKmc1Name, c.FilterText, TMatchMode::First);
    // An unknown unit leaves only FilterText set: Value and Row stay empty, and the coefficient
    // still counts as applicable.
    if (unit.Row < 0) return c;
    int column = -1;
    const double population = static_cast<double>(data.PopulationCount);
    // Only captions from kKmc1FirstBand onward are read as bands, and unparsable captions are
    // skipped.
    for (int col = kKmc1FirstBand; col < kmc1.ColumnCount(); ++col) {
        double lower = 0, upper = 0;
        if (!ParseBandCaption(kmc1.Caption(col), &lower, &upper)) continue;
        if (lower <= population && population <= upper) column = col; // the higher band wins
    }
    if (column < 0) return c;
    c.TableRow = unit.Row;
    c.TableColumn = column;
    c.Value = kmc1.Cell(unit.Row, column);
    // The row is 1-based, but the column keeps its model index. Unit row 2 in column 4 shows as
    // "3x4", the same form that CellClicked produces.
    c.Row = QString::number(unit.Row + 1) + QLatin1Char('x') + QString::number(column);
    return c;
}

TChoice ChooseKmcI(const TCoefficientTable& kmcI, const TGeneralData& data, bool kmcAlways) {
    const QString text = KmcISearchText(data.RegionName);
    if (!KmcIApplies(data.CategoryCode, data.LocationKind, kmcAlways)) return NotApplicable(text);
    // Unlike Км1 and Км2, no match here checks no default row: the value stays empty.
    return RowChoice(kmcI, SearchTable(kmcI, kUnitName, text, TMatchMode::OneOrMany), kUnitValue, text);
}

TChoice ChooseKmcH(const TCoefficientTable& kmcH, const TGeneralData& data, bool kmcAlways) {
    const QString text = KmcHSearchText(data.RegionName);
    if (!KmcHApplies(data.CategoryCode, data.LocationKind, kmcAlways)) return NotApplicable(text);
    return RowChoice(kmcH, SearchTable(kmcH, kUnitName, text, TMatchMode::OneOrMany), kUnitValue, text);
}

TChoice ChooseKmcN(const TCoefficientTable& kmcN, const TGeneralData& data, bool kmcAlways) {
    const QString text = KmcHSearchText(data.RegionName);
    if (!KmcNApplies(data.CategoryCode, kmcAlways)) return NotApplicable(text);
    return RowChoice(kmcN, SearchTable(kmcN, kUnitName, text, TMatchMode::OneOrMany), kUnitValue, text);
}

TChoice ChooseKls(const TCoefficientTable& kls, const TGeneralData& data,
                  const std::optional<QString>& klsDefault) {
    // Клс enters the amount of forest land only (Кмц = Клк x Клс).
    if (!IsLandCategory(data.CategoryCode, TLandCategory::Forest)) return NotApplicable(QString());
    // The table's rows are the natural-agricultural zones, which no district name matches: the zone comes
    // from the saved choice ("Зберегти вибір"), else from the engineer. An empty saved default is no
    // default, and one that matches no row (a table changed since) chooses nothing.
    const bool useDefault = klsDefault && !klsDefault->trimmed().isEmpty();
    // Without a saved default, the choice is empty but applicable, so the page shows Клс as
    // unchosen and KlsChoiceNotice explains why.
    if (!useDefault) return TChoice{};
    return RowChoice(kls, SearchTable(kls, kUnitName, klsDefault->toLower(), TMatchMode::OneOrMany),
                     kUnitValue, QString());
}

QString KlsChoiceNotice(const TCoefficientTable& kls, const TGeneralData& data,
                        const std::optional<QString>& klsDefault) {
    // Follows the same branches as ChooseKls. There is no notice when the saved default finds one
    // row or several.
    if (!IsLandCategory(data.CategoryCode, TLandCategory::Forest)) return {};
    const bool useDefault = klsDefault && !klsDefault->trimmed().isEmpty();
    if (useDefault) {
        const TSearchResult found = SearchTable(kls, kUnitName, klsDefault->toLower(), TMatchMode::OneOrMany);
        if (found.Row >= 0 || found.Several) return {};
        return QStringLiteral("Збережений вибір Клс \"") + klsDefault->trimmed() +
               QStringLiteral(
                   "\" не відповідає жодному рядку таблиці Клс. Позначте природно-сільськогосподарську "
                   "зону ділянки і натисніть \"Зберегти вибір\".");
    }
    return QStringLiteral(
        "Клс визначається за природно-сільськогосподарською зоною, а не за районом, і вибір "
        "зони ще не збережено. Позначте зону ділянки і натисніть \"Зберегти вибір\" (один раз: "
        "вибір діятиме і для наступних ділянок).");
}

TChoice ChoosePsr(const TCoefficientTable& psr, const TGeneralData& data) {
    const QString text = PsrSearchText(data.DistrictName);
    // No applicability check is made. The value column is the name column, so the value is the
    // district name itself, and its number is taken separately.
    const TSearchResult found = SearchTable(psr, kPsrName, text, TMatchMode::OneOrMany);
    TChoice c = RowChoice(psr, found, kPsrName, text);
    if (c.TableRow >= 0) c.Number = psr.Cell(c.TableRow, kPsrNumber);
    return c;
}

TChoice ChooseKlk(const TCoefficientTable& klk, const TGeneralData& data) {
    TChoice c;
    c.FilterText = KlkSearchText(data.RegionName);
    const TSearchResult found = SearchTable(klk, kKlkName, c.FilterText, TMatchMode::OneOrMany);
    if (found.Several) {
        c.Value = kSeveral;
    } else if (found.Row >= 0) {
        // Only kExploitationForests selects the exploitation column; any other forest type,
        // including an empty one, selects the protective column.
        const int column = data.ForestType == kExploitationForests ? kKlkExploitation : kKlkProtective;
        c.TableRow = found.Row;
        c.TableColumn = column;
        c.Value = klk.Cell(found.Row, column);
        c.Row = QString::number(found.Row + 1) + QLatin1Char('x') + QString::number(column);
    }
    return c;
}

TChoice ChooseKm4() {
    TChoice c;
    // Км4 is always "1,0" with no row and counts as applicable.
    c.Value = kNotApplicable;
    return c;
}

TChoice ChooseDistrictNumber(const QString& previousNumber, bool previousVisible) {
    TChoice c;
    // A visible previous number "3" is kept as "3"; a hidden or empty previous number gives "1".
    c.Value = previousVisible && !previousNumber.isEmpty() ? previousNumber : QStringLiteral("1");
    return c;
}

QStringList AgroRowFor(const QString& areaText, const TCoefficientTable& psr, int psrRow) {
    QStringList row{QStringLiteral("1"), QStringLiteral("-"), areaText};
    // Any psrRow outside the table, including -1 when no district is chosen, fills all four Бпсгр
    // cells with "0".
    for (int i = 0; i < 4; ++i)
        row << (psrRow >= 0 && psrRow < psr.RowCount() ? psr.Cell(psrRow, kPsrBpsgrFirst + i)
                                                       : QStringLiteral("0"));
    return row;
}

TAutoChoices ChooseAllCoefficients(const TNgoTables& tables, const TGeneralData& data,
                                   const TChoiceOptions& options) {
    TAutoChoices c;
    // Choosers run in the order of Coefficients(), and each one receives all the options. The agro
    // row is built after the loop, so it sees the final Psr choice.
    for (const TCoefficientInfo& info : Coefficients())
        c[info.Id] = info.Choose(tables, data, options);
    c.AgroRow = AgroRowFor(data.AreaText, tables.Psr, c[TCoefficient::Psr].TableRow);
    return c;
}

int ValueColumn(const TCoefficientTable& table) {
    const TCoefficientInfo* c = CoefficientOfTable(table.Id());
    // Falls back to kUnitValue for a table with no coefficient, or for a coefficient whose
    // ValueColumn is negative.
    return c && c->ValueColumn >= 0 ? c->ValueColumn : kUnitValue;
}

std::optional<THandChoice> RowCheckChanged(const TCoefficientTable& table, int row, bool checked) {
    if (!table.IsCheckBoxTable() || row < 0 || row >= table.RowCount()) return std::nullopt;
    THandChoice c;
    const TCoefficientInfo* coefficient = CoefficientOfTable(table.Id());
    // A table with no coefficient gets TCoefficient::Count, so it takes neither of the Нрд or Psr
    // extras below.
    const TCoefficient id = coefficient ? coefficient->Id : TCoefficient::Count;
    // An unchecked box returns an empty THandChoice: empty value, row, appendix and number.
    if (!checked) return c; // everything cleared
    c.Value = table.Cell(row, ValueColumn(table));
    c.Row = QString::number(row + 1);
    // Нрд says which appendix its row came from; the natural-agricultural district gives its number.
    if (id == TCoefficient::Nrd) c.Appendix = table.Id() == TTableId::Nrd2 ? kAppendix2 : kAppendix1;
    if (id == TCoefficient::Psr) c.Number = table.Cell(row, kPsrNumber);
    return c;
}

std::optional<THandChoice> CellClicked(const TCoefficientTable& table, int row, int column) {
    // Column 0 and check-box tables are rejected, because their rows are chosen through
    // RowCheckChanged instead.
    if (table.IsCheckBoxTable() || column <= 0 || column >= table.ColumnCount() || row < 0 ||
        row >= table.RowCount())
        return std::nullopt;
    THandChoice c;
    c.Value = table.Cell(row, column);
    c.Row = QString::number(row + 1) + QLatin1Char('x') + QString::number(column);
    return c;
}

void UpdateAgroFromPsr(TCoefficientTable& agro, const TCoefficientTable& psr, int psrRow) {
    // Runs only when there is exactly one agro row. Unlike AgroRowFor, a psrRow of -1 empties
    // columns 3 to 6 rather than writing "0".
    if (agro.RowCount() != 1) return;
    for (int i = 0; i < 4; ++i)
        agro.SetCell(0, 3 + i, psrRow >= 0 ? psr.Cell(psrRow, kPsrBpsgrFirst + i) : QString());
}

QString AgroCodeFromChoice(const QString& text) {
    const int dash = text.indexOf(QLatin1Char('-'));
    // A dash at position 0 or at the end keeps the whole text, so "-" stays "-", while "49-..."
    // gives "49".
    if (dash > 0 && dash < text.size() - 1) return text.left(dash);
    return text;
}

int FilterColumn(const TCoefficientTable& table) {
    const TCoefficientInfo* c = CoefficientOfTable(table.Id());
    // A table with no coefficient has no filter.
    return c ? c->FilterColumn : -1;
}

QString NormaliseFilterText(const QString& text) {
    return NormaliseApostrophes(text.toLower().trimmed());
}
