#pragma once
// The valuation as the plot database receives it from the wizard: every coefficient's value (from the
// summary of "Завершення") and the row of the table it was taken from (the result's source row: the 1-based
// row, "0" for a coefficient that does not apply, row "x" column for Кмц1 and Клк).
#include "valuation/CoefficientId.h"

#include <QString>

class TValuationSession;

// One coefficient of the record: its value and its table row ("" for Км4 and the district number, which
// are typed and not chosen from a table).
struct TRecordedCoefficient {
    QString Value, Row;
    bool operator==(const TRecordedCoefficient&) const = default;
};

struct TValuationRecord {
    TByCoefficient<TRecordedCoefficient> Coefficients; // the natural-agricultural district: its number
    QString NrdAppendix;
    QString AgriDistrictName;
    QString AgroGroupCode;
    QString TerritorialZoneId, TerritorialZoneCode;

    TRecordedCoefficient& operator[](TCoefficient id) { return Coefficients[id]; }
    const TRecordedCoefficient& operator[](TCoefficient id) const { return Coefficients[id]; }
};

extern const QString kRecordMissingData; // "Не визначені необхідні дані."
extern const QString kRecordMissingRow;  // "Не виставлено рядок у табл. для "

// The three checks in order over the session's summary (filled beforehand) and results: every required
// summary edit filled, Кцп a number >= 0, every coefficient pointing at a row. Returns the warning text of
// the first failure ("" when the record is complete); *record is filled as far as the checks got.
QString BuildValuationRecord(const TValuationSession& session, TValuationRecord* record);
