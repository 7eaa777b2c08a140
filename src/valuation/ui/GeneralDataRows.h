#pragma once
// The rows of the wizard's general-data list (NextGridZagalni) bound to the members of TGeneralDataInput:
// the one place that names them for reading, filling and importing the general data.
#include "valuation/GeneralData.h"

#include <QList>
#include <QString>

struct TGeneralDataRow {
    TGeneralDataMember Field;
    QString Name; // the row's object name
};

// Every bound row, in the order of the list.
const QList<TGeneralDataRow>& GeneralDataRows();
// The row name of a member; a member without a row is a programming error (asserted; the window's test
// checks every row).
QString GeneralDataRowName(TGeneralDataMember field);
