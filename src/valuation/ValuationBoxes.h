#pragma once
// The result boxes of the coefficient pages: what the wizard shows and the calculation, the summary and the
// valuation record read. Plain texts, exactly as the boxes hold them (a typed "1,25" stays "1,25").
#include "valuation/CoefficientId.h"

#include <QString>

struct TCoefficientBox {
    QString Value;            // E...Value
    QString Row;              // E...Ndx: "3", "0", "", "2x5"
    QString Prev;             // E...ValuePrev: the value of the earlier valuation
    bool PrevVisible = false; // the previous-value box is shown (modes "compare" and "again")
};

struct TValuationBoxes {
    // Every coefficient's boxes: "E" + its box stem + "Value", "Ndx" and "ValuePrev"
    // (valuation/Coefficients.h); the natural-agricultural district's value is its name and cipher
    // (EPSRValue).
    TByCoefficient<TCoefficientBox> Coefficients;
    QString NrdAppendix; // ENrdDodatok: "дод.1" or "дод.2"
    QString PsrNumber;   // EPSRValue2
    QString KniValue;    // EKniValue
    QString KniFormula;  // EKniFormula

    TCoefficientBox& operator[](TCoefficient id) { return Coefficients[id]; }
    const TCoefficientBox& operator[](TCoefficient id) const { return Coefficients[id]; }
};
