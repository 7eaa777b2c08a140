/*
 * Turns a valuation's results into the nine factors of Цн and into its calculation text.
 * CurrentFactors and PreviousFactors parse the result values, apply the per-hectare and fixed-Км4
 * rules, and take Кмц from KmcByCategory. KmcByCategory reads only the inputs that the category's
 * catalogue entry names. PreviousFactors takes Пд and Кні from the current set. ValuationAmount
 * multiplies the factors, AmountFault judges the product, and the line builders make the header,
 * area, factor and amount lines, which JoinCalculationLines ends with CR LF.
 */
#include "valuation/Calculation.h"

#include "common/NumberFormat.h"
#include "common/TextHelpers.h"
#include "valuation/CoefficientRules.h"
#include "valuation/Coefficients.h"
#include "valuation/LandCategory.h"

#include <cmath>
#include <iterator>

namespace {

// Separates a stored coefficient's value from its row; both splitters below cut at its first
// occurrence.
const QString kRowMarker = QStringLiteral(", рядок в табл. № ");

// Exact, case-sensitive match against any listed code; an empty list gives false.
bool In(const QString& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == QLatin1String(c)) return true;
    return false;
}

// A previous value as the exchange file wrote it: "." only, 0 when it does not parse.
double StrictValue(const QString& text) {
    // Unlike FactorValue, "," is not turned into "." before parsing.
    bool ok = false;
    const double v = ParseNumber(text.trimmed(), &ok);
    return ok ? v : 0;
}

// The row is zero-based; a row outside the table or an unknown land type gives 0, so a 3-row table
// asked for row 5 yields Кпсгр 0.
double KpsgrOf(const TCoefficientTable& psr, int row, const QString& agriLandType) {
    const int column = KpsgrColumn(agriLandType);
    if (column < 0 || row < 0 || row >= psr.RowCount()) return 0;
    return FactorValue(psr.Cell(row, column));
}

} // namespace

// An unknown category returns the default: Кмц 1.0 and an empty note. Otherwise the catalogue's
// note is kept, except in the Клк x Клс case, which replaces it with a note naming both values.
// For example, Клк 1.2 and Клс 0.9 give Кмц 1.08.
TKmcRule KmcByCategory(const QString& c, const QString& purposeCode, const QString& location,
                       const QString& waterObjectType, const TKmcInputs& in) {
    TKmcRule r;
    const TLandCategoryInfo* category = FindLandCategory(c);
    if (!category) return r;
    const TCategoryKmc& kmc = category->Kmc(location);
    r.Note = kmc.Note;
    switch (kmc.Source) {
    case TKmcSource::None:
        break;
    case TKmcSource::Kpsgr:
        r.Kmc = in.Kpsgr;
        break;
    case TKmcSource::ByPurpose:
        // Purpose codes 04.01 to 04.03 get 3.9; every other purpose gets 3.3.
        r.Kmc = In(purposeCode, {"04.01", "04.02", "04.03"}) ? 3.9 : 3.3;
        break;
    case TKmcSource::KlkTimesKls: {
        const double klk = in.Values[TCoefficient::Klk];
        const double kls = in.Values[TCoefficient::Kls];
        r.Kmc = klk * kls;
        r.Note = QStringLiteral(" (по п.16 Клк=") + FormatGeneral(klk) + QStringLiteral(" x Клс=") +
                 FormatGeneral(kls) + QLatin1Char(')');
        break;
    }
    case TKmcSource::ByWaterKind:
        r.Kmc = waterObjectType == kNationalWater ? 1.2 : 1.0;
        break;
    case TKmcSource::Coefficient:
        // The value of a coefficient of its own table.
        r.Kmc = in.Values[kmc.Coefficient];
        break;
    }
    return r;
}

bool Km4IsFixed(const QString& category) {
    const TLandCategoryInfo* c = FindLandCategory(category);
    return c && c->Km4Fixed;
}

// Offsets the land type's position in AgriLandTypeList from the first Кпсгр column; the third type
// (index 2) gives kPsrKpsgrFirst + 2.
int KpsgrColumn(const QString& agriLandType) {
    const int i = static_cast<int>(AgriLandTypeList().indexOf(agriLandType));
    return i < 0 ? -1 : NgoColumns::kPsrKpsgrFirst + i;
}

double FactorValue(const QString& text) {
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = ParseNumber(s, &ok);
    return ok ? v : 0;
}

// A single factor of 0, for instance from text that failed to parse, makes the whole amount 0,
// which AmountFault then reports.
double ValuationAmount(const TCalcFactors& f) {
    return f.Pd * f.Nrd * f.Km1 * f.Km2 * f.Km3 * f.Km4 * f.Kcp * f.Kmc * f.Kni;
}

QString FormatAmount(double amount) {
    return FormatFloatPattern(QStringLiteral("### ### ### ##0.00"), amount);
}

// The first test catches NaN, infinity and any product at or below 0. After it, only an amount
// under one kopeck reaches the search for the smallest factor.
QString AmountFault(const TCalcFactors& f) {
    const double amount = ValuationAmount(f);
    if (!std::isfinite(amount) || amount <= 0)
        return QStringLiteral("оцінка за цими коефіцієнтами не є числом більше 0 (") +
               (std::isfinite(amount) ? FormatAmount(amount) + QStringLiteral(" грн")
                                      : QStringLiteral("не число")) +
               QStringLiteral("); перевірте коефіцієнти і Кні.");
    if (amount >= kLeastAmount) return {};
    // Every factor is above 0 here: the smallest one pulled the product under a kopeck.
    const struct {
        const char* name;
        double value;
        QString tail;
    } factors[] = {
        {"Пд", f.Pd, QStringLiteral(" кв.м")},
        {"Нрд", f.Nrd, QStringLiteral(" грн за кв.м.")},
        {"Км1", f.Km1, {}},
        {"Км2", f.Km2, {}},
        {"Км3", f.Km3, {}},
        {"Км4", f.Km4, f.Km4Note},
        {"Кцп", f.Kcp, {}},
        {"Кмц", f.Kmc, f.KmcNote},
        {"Кні", f.Kni, {}},
    };
    const auto* smallest = std::begin(factors);
    // Strict < keeps the earlier factor on a tie. Пд 100, Нрд 0.5, Кні 0.0001 and the rest 1 give
    // 0.005, so Кні is named.
    for (const auto* it = std::begin(factors); it != std::end(factors); ++it)
        if (std::fabs(it->value) < std::fabs(smallest->value)) smallest = it;
    return QStringLiteral("оцінка менша за 0.01 грн через %1=%2%3; перевірте це значення.")
        .arg(QString::fromUtf8(smallest->name), FormatGeneral(smallest->value), smallest->tail);
}

QStringList CalculationHeaderLines() {
    return {QStringLiteral("Розрахунки по формулі: Цн = Пд х Нрд х Км1 х Км2 х Км3 х Км4 х Кцп х Кмц х Кні"),
            QString()};
}

QString AreaLine(double pd) {
    return QStringLiteral("Пд=") + FormatGeneral(pd) + QStringLiteral(" кв.м");
}

// Пд is not among these lines (AreaLine prints it once). Кні prints its prepared text, and the
// amount is recomputed from f.
QStringList FactorLines(const TCalcFactors& f, const QString& amountLabel) {
    return {QStringLiteral("Нрд=") + FormatGeneral(f.Nrd) + QStringLiteral(" грн за кв.м."),
            QStringLiteral("Км1=") + FormatGeneral(f.Km1),
            QStringLiteral("Км2=") + FormatGeneral(f.Km2),
            QStringLiteral("Км3=") + FormatGeneral(f.Km3),
            QStringLiteral("Км4=") + FormatGeneral(f.Km4) + f.Km4Note,
            QStringLiteral("Кцп=") + FormatGeneral(f.Kcp),
            QStringLiteral("Кмц=") + FormatGeneral(f.Kmc) + f.KmcNote,
            QStringLiteral("Кні=") + f.KniText,
            amountLabel + FormatAmount(ValuationAmount(f)) + QStringLiteral(" грн")};
}

// Every line, the last included, gets CR LF; an empty list gives an empty string.
QString JoinCalculationLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString StoredCoefficientValue(const QString& rowText) {
    const int at = rowText.indexOf(kRowMarker);
    return at < 0 ? rowText : rowText.left(at);
}

// The row part is returned untrimmed, exactly as it follows the marker.
QString StoredCoefficientRow(const QString& rowText) {
    const int at = rowText.indexOf(kRowMarker);
    return at < 0 ? QString() : rowText.mid(at + kRowMarker.size());
}

double StoredCoefficientNumber(const QString& rowText) {
    return FactorValue(StoredCoefficientValue(rowText));
}

TCalcFactors CurrentFactors(const TGeneralData& d, const TValuationResults& b, const TCoefficientTable& psr) {
    TCalcFactors f;
    // The area text is scaled by 10000 into square metres: 0.25 gives Пд 2500.
    f.Pd = FactorValue(d.AreaText) * 10000;
    TKmcInputs in;
    for (const TCoefficientInfo& c : Coefficients()) {
        in.Values[c.Id] = FactorValue(b[c.Id].Value);
        // Every coefficient's value goes into the Кмц inputs; only those with a factor member are
        // also written into f.
        if (c.Factor) f.*c.Factor = in.Values[c.Id];
    }
    if (b[TCoefficient::Nrd].Appendix == kAppendix2) f.Nrd /= 10000; // the appendix-2 norms are per hectare
    if (Km4IsFixed(d.CategoryCode)) f.Km4 = 1.0;
    const QString psrRow = b[TCoefficient::Psr].Row.trimmed();
    // The district row is stored one-based, so "3" reads table row 2; text that is not an integer
    // gives Кпсгр 0.
    in.Kpsgr = IsIntegerText(psrRow)
                   ? KpsgrOf(psr, static_cast<int>(TextToIntOrZero(psrRow)) - 1, d.AgriLandType)
                   : 0;
    const TKmcRule kmc = KmcByCategory(d.CategoryCode, d.PurposeCode, d.LocationKind, d.WaterObjectType, in);
    // This overwrites whatever the loop put into Кмц, and the category rule decides it.
    f.Kmc = kmc.Kmc;
    f.KmcNote = kmc.Note;
    f.Kni = FactorValue(b.Kni.Value);
    f.KniText = FormatGeneral(f.Kni) + QStringLiteral(" (") + b.Kni.Factors + QLatin1Char(')');
    return f;
}

TCalcFactors PreviousFactors(const TGeneralData& d, const TValuationResults& b,
                             const TCoefficientTable& psrPrev, const TCalcFactors& current) {
    TCalcFactors f;
    f.Pd = current.Pd;
    TKmcInputs in;
    for (const TCoefficientInfo& c : Coefficients()) {
        in.Values[c.Id] = StrictValue(b[c.Id].Prev);
        // A coefficient the earlier valuation does not give (Кцп) keeps its current value.
        if (c.Factor) f.*c.Factor = c.HasPrevBox ? in.Values[c.Id] : current.*c.Factor;
    }
    // For example, a previous norm of 25000 becomes 2.5.
    if (f.Nrd > 2000) f.Nrd /= 10000; // a norm that large is per hectare
    if (Km4IsFixed(d.CategoryCode)) f.Km4 = 1.0;
    if (b[TCoefficient::Km4].Prev.contains(QLatin1Char(',')))
        f.Km4Note = QStringLiteral(" (більше 1го оц.района не підтримується оцінка)");
    // The earlier district table is read at its first row, whatever row the current result names.
    in.Kpsgr = KpsgrOf(psrPrev, 0, d.AgriLandType);
    // Only the number is taken, so the previous Кмц line carries no note.
    f.Kmc = KmcByCategory(d.CategoryCode, d.PurposeCode, d.LocationKind, d.WaterObjectType, in).Kmc;
    f.Kni = current.Kni;
    f.KniText = current.KniText;
    return f;
}

QString BuildCalculationText(const TGeneralData& d, const TValuationResults& b, const TCoefficientTable& psr,
                             const TCoefficientTable& psrPrev, TValuationMode mode) {
    // Lines go header, area, current factors, then (only in modes with a previous valuation) a
    // blank line, a title and the previous factors.
    const TCalcFactors current = CurrentFactors(d, b, psr);
    QStringList lines = CalculationHeaderLines();
    lines << AreaLine(current.Pd) << FactorLines(current, QStringLiteral("ОЦІНКА="));
    if (HasPreviousValuation(mode)) {
        lines << QString() << QStringLiteral("ПОПЕРЕДНІ КОЕФІЦІЄНТИ:");
        lines << FactorLines(PreviousFactors(d, b, psrPrev, current), QStringLiteral("ОЦІНКА БУЛА="));
    }
    return JoinCalculationLines(lines);
}
