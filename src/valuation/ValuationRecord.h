#pragma once
// The valuation as the plot database receives it from the wizard: every coefficient's value (from the
// summary of "Завершення") and the row of the table it was taken from (the page's row box: the 1-based row,
// "0" for a coefficient that does not apply, row "x" column for Кмц1 and Клк).
#include <QString>

class TValuationSession;

struct TValuationRecord {
    QString NrdValue, NrdRow, NrdAppendix;
    QString Km1Value, Km1Row;
    QString Km2Value, Km2Row;
    QString Km3Value, Km3Row;
    QString KcpValue, KcpRow;
    QString Kmc1Value, Kmc1Row;
    QString KmcIndustryValue, KmcIndustryRow;
    QString KmcHistoryValue, KmcHistoryRow;
    QString KmcHealthValue, KmcHealthRow;
    QString KlsValue, KlsRow;
    QString KlkValue, KlkRow;
    QString Km4Value;
    QString DistrictNumber;
    QString AgriDistrictNumber, AgriDistrictRow, AgriDistrictName;
    QString AgroGroupCode;
    QString TerritorialZoneId, TerritorialZoneCode;
};

extern const QString kRecordMissingData; // "Не визначені необхідні дані."
extern const QString kRecordMissingRow;  // "Не виставлено рядок у табл. для "

// The three checks in order over the session's summary (filled beforehand) and boxes: every required
// summary edit filled, Кцп a number >= 0, every coefficient pointing at a row. Returns the warning text of
// the first failure ("" when the record is complete); *record is filled as far as the checks got.
QString BuildValuationRecord(const TValuationSession& session, TValuationRecord* record);
