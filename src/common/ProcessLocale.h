#pragma once
// Process-wide settings before anything is parsed or formatted: "." as the decimal separator for the
// C library and Qt. The program and every command-line tool call it first.
void SetProcessDecimalSeparator();
