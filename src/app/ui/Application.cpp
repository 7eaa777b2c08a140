#include "app/ui/Application.h"

#include "app/ui/FileDialogColumns.h"
#include "app/ui/WindowPlacement.h"

#include "common/Messages.h"
#include "common/ui/EventGuard.h"

#include <QFileDialog>
#include <QPointer>
#include <QTimer>

bool TZemlyarApplication::notify(QObject* receiver, QEvent* event) {
    // Every file dialog of the program gets its Ukrainian columns before it is first shown.
    if (event->type() == QEvent::Polish)
        if (auto* dialog = qobject_cast<QFileDialog*>(receiver)) UseUkrainianFileColumns(*dialog);
    const bool shows = event->type() == QEvent::Show && !event->spontaneous() && receiver->isWidgetType();
    const QPointer<QWidget> shown = shows ? static_cast<QWidget*>(receiver) : nullptr;
    try {
        const bool done = QApplication::notify(receiver, event);
        // A window opens inside its screen, wide enough for its toolbar (after the window placed itself).
        if (shown && shown->isWindow()) FitWindowToScreen(*shown);
        return done;
    } catch (...) {
        // The event may have been a paint or a drag: the box opens after it.
        const QString text = CurrentExceptionText();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        QTimer::singleShot(0, this, [text] { ShowError(text); });
        return false;
    }
}
