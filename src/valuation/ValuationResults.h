#pragma once
// What a valuation holds for each coefficient: the value in force, the table row it came from, the Нрд
// appendix or district number, the earlier valuation's value; and Кні. The calculation, the summary, the
// hand-over and the plot record read these; the wizard shows them and writes what is typed into them.
#include "valuation/CoefficientId.h"

#include <QString>

// Why a coefficient has no value to value with.
enum class TResultFault {
    None,
    NotChosen, // nothing chosen or typed
    Several    // the search found more than one row and none was chosen
};

struct TCoefficientResult {
    // The value as chosen or typed: texts are kept as given (a typed "1,25" stays "1,25").
    QString Value;
    // The table row the value came from, as records keep it: "3" (1-based), "0" (does not apply), "" (typed
    // or nothing chosen), "2x5" (row x column of a cell table).
    QString Row;
    QString Appendix; // Нрд: the appendix of its row, "дод.1" or "дод.2"
    QString Number;   // the natural-agricultural district: its number
    // The earlier valuation's value; HasPrev while there is one (the modes Compare and Again).
    QString Prev;
    bool HasPrev = false;

    TResultFault Fault() const;
    bool Chosen() const { return Fault() == TResultFault::None; }
    bool operator==(const TCoefficientResult&) const = default;
};

// Кні: computed from the indexation list (Value and the Factors it is the product of) or typed (Value
// alone). Fault says why it could not be computed; typing a value clears it.
struct TKniResult {
    QString Value;
    QString Factors;
    QString Fault;
};

struct TValuationResults {
    TByCoefficient<TCoefficientResult> Coefficients;
    TKniResult Kni;

    TCoefficientResult& operator[](TCoefficient id) { return Coefficients[id]; }
    const TCoefficientResult& operator[](TCoefficient id) const { return Coefficients[id]; }
};
