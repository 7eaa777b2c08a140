#pragma once
// The windows' last reported problem: a window operation that fails leaves its reason here for the window
// that called it, which shows it in its own message. The core returns its failures instead.
#include <QString>

extern QString LastErrorText;
