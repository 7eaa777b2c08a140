#pragma once
// The plot database window's recomputation of a stored valuation: the indexation step (Кні from the yearly
// list) and the recalculation from the stored coefficient texts. Both work on the plot record and share the
// calculation rules and text of the valuation wizard.
#include "data/PlotRecord.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"

#include <QString>
#include <QStringList>

// Replaces *indexationList (the wizard's ListYearsKni) by the list IndexationFileName chooses for the plot's
// category and land type when the file exists, else by that file's built-in list (*listLine, when given,
// names the list for the memo); rewrites ValuationYear (2026 when it is not a whole number) and
// Kni ("1.608 (1.0 x 1.1 x ...)"). When the list gives no Кні (a year of the range missing, empty
// or not a coefficient) Kni is emptied and the reason returned; empty when Кні was computed.
QString RecalcIndexation(TPlotRecord& plot, const TRefFiles& files, QStringList* indexationList,
                         QString* listLine = nullptr);
// The beginning of the reason a recalculation left Amount empty when Кні was there ("Оцінку не обчислено: ").
extern const QString kRecalcNoAmount;

// Rewrites Km4 (categories with a fixed Км4), Kpsgp, Kmc and Amount (empty when the amount is no valuation,
// AmountFault of valuation/Calculation.h: no such amount is ever stored or shown; *amountFault gets the
// reason) and returns the report for MemoCalculation. tables are the wizard's (its NextGridPSR gives Кпсгр;
// on forest land a stored Клс row the Клс table does not have, from a table replaced since, is no choice and
// gives no amount). With normaliseArea ("Оновити оцінку") Area first gets "," replaced by "." and is trimmed.
QString RecalcValuation(TPlotRecord& plot, const TNgoTables& tables, bool normaliseArea = false,
                        QString* amountFault = nullptr);

// Both steps, as the plot window runs them before it shows a plot or makes its documents. Returns why the
// plot has no amount (the indexation's reason, else kRecalcNoAmount); empty when the amount is right.
// *report gets the report for MemoCalculation, whose last line gives that reason instead of an amount.
QString RecalcPlot(TPlotRecord& plot, const TRefFiles& files, const TNgoTables& tables,
                   QStringList* indexationList, QString* report, bool normaliseArea = false);
