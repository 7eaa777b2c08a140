#pragma once
// How the valuation wizard closed: its dialog result, named.

enum class TWizardResult {
    Closed = 0,   // QDialog::Rejected: closed without an output
    Stored = 2,   // the plot went to the plot database: nothing to write
    WriteFile = 6 // the caller writes the valuation exchange file
};

// The result of a finished wizard dialog (QDialog::exec, QDialog::result).
inline TWizardResult WizardResultOf(int dialogCode) {
    return static_cast<TWizardResult>(dialogCode);
}
