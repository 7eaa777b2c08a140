#pragma once
// The hand-over record of "Створити XML" from the page "Завершення": the summary, the chosen row of the
// district table, the rows of the agro-group table, the organisation choice, the approval fields and the
// choices of the blocks written.
// The wizard and the command-line valuation fill it the same way.
#include "exchange/ValuationHandOver.h"
#include "valuation/CoefficientTable.h"
#include "valuation/Summary.h"

class TValuationSession;

// psrRowText: the source row of the natural-agricultural district's result (1-based); sourceIsValuation:
// the plot was imported from an earlier valuation file, else from a land-management file.
TValuationHandOver HandOverFromSummary(const TSummary& summary, const TCoefficientTable& psr,
                                       const QString& psrRowText, const TCoefficientTable& agro,
                                       bool sourceIsValuation);
// The same from the session: its summary (filled beforehand), district table and result, and agro group.
TValuationHandOver HandOverOf(const TValuationSession& session, bool sourceIsValuation);
