#pragma once
#include "common/ProcessLocale.h"
#include <QString>

class QApplication;
struct TAppWindows;

// The start-up sequence after the application object exists: folders, splash, long-lived windows, references.
// Returns false when the program must end (the reason was shown).
bool RunStartup(QApplication& app, const QString& executablePath, TAppWindows& windows);
// Closing: deletes the windows in reverse order and empties the list.
void ShutdownWindows(TAppWindows& windows);
