#include "app/ui/Application.h"

#include "common/Messages.h"
#include "common/ui/EventGuard.h"

#include <QTimer>

bool TZemlyarApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The event may have been a paint or a drag: the box opens after it.
        const QString text = CurrentExceptionText();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        QTimer::singleShot(0, this, [text] { ShowError(text); });
        return false;
    }
}
