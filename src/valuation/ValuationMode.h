#pragma once
// What a valuation session is for: a new valuation, the check of an earlier valuation file against a new
// calculation, or the re-valuation of a stored plot. The last two show the earlier valuation's values beside
// the new ones.
enum class TValuationMode {
    Normal,  // a new valuation from a land-management or valuation file
    Compare, // an earlier valuation file checked: its values are the previous ones
    Again    // a stored plot valued again: its stored values are the previous ones
};

// The modes that keep an earlier valuation's values.
constexpr bool HasPreviousValuation(TValuationMode mode) {
    return mode != TValuationMode::Normal;
}
