#pragma once
// The program's application object. Every event handler that calls core code guards itself (common/ui/
// EventGuard.h); this is the last net below them: an exception that still reaches the event loop is shown
// once the event is over, and the program goes on.
#include <QApplication>

class TZemlyarApplication : public QApplication {
public:
    TZemlyarApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
