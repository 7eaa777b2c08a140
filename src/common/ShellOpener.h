#pragma once
// What OpenWithShell uses to hand a file to the desktop. Tests replace it to see what would be opened
// without starting a viewer; an empty opener restores the desktop's own.
#include <QString>

#include <functional>

using TShellOpener = std::function<bool(const QString& absolutePath)>;
// Sets the opener and returns the previous one.
TShellOpener SetShellOpener(TShellOpener opener);
