#pragma once
// The valuation Цн = Пд х Нрд х Км1 х Км2 х Км3 х Км4 х Кцп х Кмц х Кні and its calculation text. The
// category rule for Кмц and the text lines are shared by the wizard and the plot database's recalculation.
#include "valuation/CoefficientId.h"
#include "valuation/CoefficientTable.h"
#include "valuation/GeneralData.h"
#include "valuation/ValuationMode.h"
#include "valuation/ValuationResults.h"

#include <QString>
#include <QStringList>

// The inputs of the Кмц rule; only the ones the category needs are read.
struct TKmcInputs {
    double Kpsgr = 0;              // category 100
    TByCoefficient<double> Values; // Клк x Клс, or the coefficient that is the category's Кмц
};

struct TKmcRule {
    double Kmc = 1.0;
    QString Note; // appended to the "Кмц=" line
};

// Кмц of a category and location as the land-category catalogue (valuation/LandCategory.h) gives it: Кпсгр,
// fixed values, Клк x Клс or a coefficient of its own table (1,0 and no note for an unknown category).
TKmcRule KmcByCategory(const QString& category, const QString& purposeCode, const QString& location,
                       const QString& waterObjectType, const TKmcInputs& inputs);
// Км4 is 1.0 for the category (TLandCategoryInfo::Km4Fixed).
bool Km4IsFixed(const QString& category);
// The column of the district table holding Кпсгр for the kind of agricultural land (4..8), -1 for another
// text.
int KpsgrColumn(const QString& agriLandType);
// A cell or value read as a number: trimmed, "," read as "."; 0 when it does not parse.
double FactorValue(const QString& text);

struct TCalcFactors {
    double Pd = 0;  // square metres
    double Nrd = 0; // UAH per square metre
    double Km1 = 0, Km2 = 0, Km3 = 0, Km4 = 0, Kcp = 0, Kmc = 0, Kni = 0;
    QString Km4Note;
    QString KmcNote;
    QString KniText; // everything after "Кні=" (the wizard: Кні, " (", factors, ")")
};

// Пд x Нрд x Км1 x Км2 x Км3 x Км4 x Кцп x Кмц x Кні, multiplied in this order.
double ValuationAmount(const TCalcFactors& f);
// "### ### ### ##0.00": digit groups of three separated by spaces, two decimals.
QString FormatAmount(double amount);
// The least amount that is a valuation: one kopeck.
inline constexpr double kLeastAmount = 0.01;
// Why the product of the factors is no valuation: not a number, not above 0, or below one kopeck (then the
// factor whose value made it so is named: the smallest one). Empty when it is a valuation. The wizard's
// calculation, zemlyar-ngo, the writer and the plot database all ask this one check.
QString AmountFault(const TCalcFactors& f);

// "Розрахунки по формулі: ..." and the empty line.
QStringList CalculationHeaderLines();
// "Пд=... кв.м".
QString AreaLine(double pd);
// "Нрд=" to the amount line ("ОЦІНКА=" or "ОЦІНКА БУЛА=").
QStringList FactorLines(const TCalcFactors& f, const QString& amountLabel);
// Lines each ended by CR LF.
QString JoinCalculationLines(const QStringList& lines);

// Stored coefficients (plot database, re-valuation): value, ", рядок в табл. № ", row.
// The value part of a stored coefficient ("1.2, рядок в табл. № 3" -> "1.2").
QString StoredCoefficientValue(const QString& rowText);
// The row part ("... № 3 (дод.2)" -> "3 (дод.2)"); empty when there is none.
QString StoredCoefficientRow(const QString& rowText);
// The value part with "," read as ".", trimmed, as a number; 0 when it does not parse.
double StoredCoefficientNumber(const QString& rowText);

// The factors of the valuation's results. psr is the district table (Кпсгр of the district result's row).
TCalcFactors CurrentFactors(const TGeneralData& data, const TValuationResults& results,
                            const TCoefficientTable& psr);
// The factors of the earlier valuation from the results' previous values; psrPrev is the earlier district.
TCalcFactors PreviousFactors(const TGeneralData& data, const TValuationResults& results,
                             const TCoefficientTable& psrPrev, const TCalcFactors& current);
// The calculation text of the page "Кні+Оцінка"; in the modes Compare and Again with the block of the
// previous coefficients.
QString BuildCalculationText(const TGeneralData& data, const TValuationResults& results,
                             const TCoefficientTable& psr, const TCoefficientTable& psrPrev,
                             TValuationMode mode);
