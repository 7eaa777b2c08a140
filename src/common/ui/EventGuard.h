#pragma once
// Event handlers (paint, drop, timers, model and view callbacks) call core code that may throw. An exception
// that escaped a handler into Qt's event loop would end the program, so every such boundary runs its work
// through these guards: the failure is shown through the message helpers and the window stays usable.
#include <QString>

#include <functional>

class QWidget;

// The text of the exception being handled (inside a catch block), in the user's words where it has them.
QString CurrentExceptionText();

// Runs work; an exception is shown as an error ("<what>:\r<reason>", or the reason alone without what) and
// swallowed. False when one was caught.
bool GuardEvent(const QString& what, const std::function<void()>& work);

// For paint events, where no box may open: the error is shown once the event is over, and one failure is
// shown once per widget until painting succeeds again. False when the work failed.
bool GuardPaint(QWidget* widget, const QString& what, const std::function<void()>& work);
