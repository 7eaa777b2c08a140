/*
 * Runs event-handler work inside try/catch and turns any exception into a user message, either at
 * once (GuardEvent) or deferred and shown once per widget (GuardPaint).
 */
#include "common/ui/EventGuard.h"

#include "common/Messages.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <exception>

namespace {

QString Joined(const QString& what, const QString& reason) {
    return what.isEmpty() ? reason : what + QStringLiteral(":\r") + reason;
}

} // namespace

QString CurrentExceptionText() {
    try {
        // Rethrows the exception being handled, so this must be called from a catch block;
        // bad_alloc is caught before std::exception, which it derives from.
        throw;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Недостатньо пам'яті.");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Невідома помилка.");
    }
}

bool GuardEvent(const QString& what, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        ShowError(Joined(what, CurrentExceptionText()));
        return false;
    }
}

bool GuardPaint(QWidget* widget, const QString& what, const std::function<void()>& work) {
    static const char* const kShown = "paintFailureShown";
    try {
        work();
        if (widget) widget->setProperty(kShown, QVariant());
        return true;
    } catch (...) {
        const QString text = Joined(what, CurrentExceptionText());
        // The widget property remembers the text last shown, so a paint that fails the same way on
        // every repaint shows one box; a success clears it.
        if (widget && widget->property(kShown).toString() == text) return false;
        if (widget) widget->setProperty(kShown, text);
        QPointer<QWidget> alive(widget);
        QTimer::singleShot(0, widget, [alive, text] {
            if (alive) ShowError(text);
        });
        return false;
    }
}
