#pragma once
// The plot database window's recomputation of a stored valuation: the indexation step (Кні from the yearly
// list) and the recalculation from the stored coefficient texts. Both work on the plot record and share the
// calculation rules and text of the valuation wizard.
#include "data/PlotRecord.h"
#include "valuation/CoefficientTable.h"
#include "valuation/RefFiles.h"

#include <QString>
#include <QStringList>

// Replaces *indexationList (the wizard's ListYearsKni) by YEARS_SH.dat (category 100) or YEARS.dat when the
// file exists, else by the built-in list; rewrites ValuationYear (2026 when it is not a whole number) and
// Kni ("1.608 (1.0 x 1.1 x ...)"). When the list gives no Кні (a year of the range missing, empty
// or not a coefficient) Kni is emptied and the reason returned; empty when Кні was computed.
QString RecalcIndexation(TPlotRecord& plot, const TRefFiles& files, QStringList* indexationList);
// Why a recalculation left Amount empty when Кні was there.
extern const QString kRecalcNoAmount;

// Rewrites Km4 (categories with a fixed Км4), Kpsgp, Kmc and Amount (empty
// when the amount is not a finite number above 0: no such amount is ever stored) and
// returns the report for MemoCalculation. psr is the wizard's NextGridPSR. With normaliseArea ("Оновити
// оцінку") Area first gets "," replaced by "." and is trimmed.
QString RecalcValuation(TPlotRecord& plot, const TCoefficientTable& psr, bool normaliseArea = false);

// Both steps, as the plot window runs them before it shows a plot or makes its documents. Returns why the
// plot has no amount (the indexation's reason, else kRecalcNoAmount); empty when the amount is right.
// *report gets the report for MemoCalculation, whose last line gives that reason instead of an amount.
QString RecalcPlot(TPlotRecord& plot, const TRefFiles& files, const TCoefficientTable& psr,
                   QStringList* indexationList, QString* report, bool normaliseArea = false);
