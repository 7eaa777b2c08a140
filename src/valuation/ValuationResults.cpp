/*
 * Classifies a result's value as not chosen (empty), ambiguous (kSeveral) or usable.
 */
#include "valuation/ValuationResults.h"

#include "valuation/CoefficientRules.h"

TResultFault TCoefficientResult::Fault() const {
    if (Value.isEmpty()) return TResultFault::NotChosen;
    if (Value == kSeveral) return TResultFault::Several;
    return TResultFault::None;
}
