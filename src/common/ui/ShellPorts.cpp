/*
 * One function-local static holds the shared windows; SetSharedWindows overwrites it,
 * SharedWindows reads it.
 */
#include "common/ui/ShellPorts.h"

namespace {
TSharedWindows& Shared() {
    static TSharedWindows windows;
    return windows;
}
} // namespace

const TSharedWindows& SharedWindows() {
    return Shared();
}

void SetSharedWindows(const TSharedWindows& windows) {
    Shared() = windows;
}
