/*
 * Builds the plot database's valuation record from a session. It clears the record, checks the
 * summary's required fields and Кцп, and copies every summarised coefficient's value and every row
 * box. It then checks the rows in RowCheckPlace order, then the session's valuation fault, then
 * the agro group. It returns the warning text of the first failure, or an empty text when the
 * record is complete.
 */
#include "valuation/ValuationRecord.h"

#include "common/NumberFormat.h"
#include "valuation/Coefficients.h"
#include "valuation/ValuationSession.h"

#include <algorithm>

const QString kRecordMissingData = QStringLiteral("Не визначені необхідні дані.");
const QString kRecordMissingRow = QStringLiteral("Не виставлено рядок у табл. для ");

QString BuildValuationRecord(const TValuationSession& session, TValuationRecord* record) {
    TValuationRecord& r = *record;
    // Resetting first means a failure at the summary or Кцп check leaves an empty record rather
    // than a stale one.
    r = TValuationRecord();
    const TSummary& s = session.Summary;
    const TValuationResults& b = session.Results;
    if (const TSummaryField* missing = FirstMissingSummaryField(s, TSummaryNeed::ForNewFile))
        return kRecordMissingData + QStringLiteral("\rПоле: ") + missing->Hint;

    // A decimal comma becomes a dot before parsing, so a typed "1,25" is parsed and stored as
    // "1.25".
    QString kcp = b[TCoefficient::Kcp].Value.trimmed();
    kcp.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double kcpValue = ParseNumber(kcp, &ok);
    // An unparseable or negative Кцп stops here, before anything is copied into the record.
    if (!ok || kcpValue < 0) return kRecordMissingData + QStringLiteral("\rПоле: Кцп");

    for (const TCoefficientInfo& c : Coefficients()) {
        TRecordedCoefficient& recorded = r[c.Id];
        // Values come from the summary's file texts, not from the results; Кцп and the district
        // number are overwritten just below.
        if (c.Summarised()) recorded.Value = s.Files[c.Id];
        if (c.HasRowBox) recorded.Row = b[c.Id].Row;
    }
    r[TCoefficient::Kcp].Value = kcp;
    r[TCoefficient::Psr].Value = s.FilePsgNo;
    r.NrdAppendix = b[TCoefficient::Nrd].Appendix;
    r.AgriDistrictName = s.FilePsgName;
    r.AgroGroupCode = s.FileAgroCod;
    r.TerritorialZoneId = s.FileTerrID;
    r.TerritorialZoneCode = s.FileTerrCode;

    // Only coefficients with a RowCheckPlace of at least 0 are checked. They are sorted so that
    // the missing row reported is the first in that order, not in Coefficients() order.
    QList<const TCoefficientInfo*> checked;
    for (const TCoefficientInfo& c : Coefficients())
        if (c.RowCheckPlace >= 0) checked.append(&c);
    std::sort(checked.begin(), checked.end(), [](const TCoefficientInfo* x, const TCoefficientInfo* y) {
        return x->RowCheckPlace < y->RowCheckPlace;
    });
    for (const TCoefficientInfo* c : checked) {
        // Клс outside forest land enters no amount: no row of it is needed.
        if (c->Id == TCoefficient::Kls && !s.KlsNeeded && r[c->Id].Value.isEmpty()) continue;
        // A row of blanks counts as missing, while "0" (does not apply) passes.
        if (r[c->Id].Row.trimmed().isEmpty()) return kRecordMissingRow + c->RowCheckName;
    }
    // No record of a valuation made from bad reference data or of an amount that is no valuation.
    if (const QString fault = session.ValuationFault(); !fault.isEmpty()) return fault;
    // Nor one whose agro group was never chosen.
    if (AgroGroupLeftOpen(s)) return kRecordMissingData + QStringLiteral("\rПоле: ") + AgroGroupField().Hint;
    return {};
}
