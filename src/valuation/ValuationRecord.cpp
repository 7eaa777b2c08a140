#include "valuation/ValuationRecord.h"

#include "common/NumberFormat.h"
#include "valuation/ValuationSession.h"

const QString kRecordMissingData = QStringLiteral("Не визначені необхідні дані.");
const QString kRecordMissingRow = QStringLiteral("Не виставлено рядок у табл. для ");

QString BuildValuationRecord(const TValuationSession& session, TValuationRecord* record) {
    TValuationRecord& r = *record;
    r = TValuationRecord();
    const TSummary& s = session.Summary;
    const TValuationBoxes& b = session.Boxes;
    if (const TSummaryField* missing = FirstMissingSummaryField(s, 98))
        return kRecordMissingData + QStringLiteral("\rПоле: ") + missing->Hint;

    QString kcp = b.Kcp.Value.trimmed();
    kcp.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double kcpValue = ParseNumber(kcp, &ok);
    if (!ok || kcpValue < 0) return kRecordMissingData + QStringLiteral("\rПоле: Кцп");

    r.NrdValue = s.FileNrd;
    r.NrdRow = b.Nrd.Row;
    r.NrdAppendix = b.NrdAppendix;
    r.Km1Value = s.FileKm1;
    r.Km1Row = b.Km1.Row;
    r.Km2Value = s.FileKm2;
    r.Km2Row = b.Km2.Row;
    r.Km3Value = s.FileKm3;
    r.Km3Row = b.Km3.Row;
    r.KcpValue = kcp;
    r.KcpRow = b.Kcp.Row;
    r.Kmc1Value = s.FileKmc1;
    r.Kmc1Row = b.Kmc1.Row;
    r.KmcIndustryValue = s.FileKmcI;
    r.KmcIndustryRow = b.KmcI.Row;
    r.KmcHistoryValue = s.FileKmcN;
    r.KmcHistoryRow = b.KmcN.Row;
    r.KmcHealthValue = s.FileKmcH;
    r.KmcHealthRow = b.KmcH.Row;
    r.KlsValue = s.FileKls;
    r.KlsRow = b.Kls.Row;
    r.KlkValue = s.FileRaKlk;
    r.KlkRow = b.Klk.Row;
    r.Km4Value = s.FileRaKm4;
    r.DistrictNumber = s.FileRaNo;
    r.AgriDistrictNumber = s.FilePsgNo;
    r.AgriDistrictRow = b.Psr.Row;
    r.AgriDistrictName = s.FilePsgName;
    r.AgroGroupCode = s.FileAgroCod;
    r.TerritorialZoneId = s.FileTerrID;
    r.TerritorialZoneCode = s.FileTerrCode;

    const struct {
        const QString* Row;
        const char* Name;
    } rows[] = {{&r.NrdRow, "Нрд"},
                {&r.Km1Row, "Км1"},
                {&r.Km2Row, "Км2"},
                {&r.Km3Row, "Км3"},
                {&r.KcpRow, "Кцп"},
                {&r.Kmc1Row, "Кмц1"},
                {&r.KmcIndustryRow, "Кмц Пром."},
                {&r.KmcHistoryRow, "Кмц Іст."},
                {&r.KmcHealthRow, "Кмц Озд."},
                {&r.KlsRow, "Клс"},
                {&r.KlkRow, "Клк"}};
    for (const auto& row : rows)
        if (row.Row->trimmed().isEmpty()) return kRecordMissingRow + QString::fromUtf8(row.Name);
    // No record of a valuation made from bad reference data or of an amount that is no valuation.
    return session.ValuationFault();
}
