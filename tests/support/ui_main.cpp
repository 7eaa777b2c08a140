// Widget tests run on the offscreen platform.
#include "app/ui/Application.h"
#include "app/ui/Startup.h"
#include "common/GlobalVar.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// A modal window nobody answers would hold its test until the runner kills it, saying nothing of why. A
// window left on top for this long fails the test, naming the window, and is closed so that the test ends.
constexpr qint64 kUnansweredModalMs = 90000;

void WatchUnansweredModals(QApplication& app) {
    auto* timer = new QTimer(&app);
    // The watch's state lives as long as the timer's connection that owns it.
    auto since = std::make_shared<QElapsedTimer>();
    auto seen = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, &app, [since, seen] {
        QWidget* top = QApplication::activeModalWidget();
        if (top != seen->data()) {
            *seen = top;
            since->start();
            return;
        }
        if (!top || since->elapsed() < kUnansweredModalMs) return;
        QString what = QStringLiteral("%1 \"%2\" (%3)")
                           .arg(QString::fromLatin1(top->metaObject()->className()), top->objectName(),
                                top->windowTitle());
        if (auto* box = qobject_cast<QMessageBox*>(top)) what += QStringLiteral(": ") + box->text();
        std::fprintf(stderr, "Unanswered modal window closed: %s\n", what.toUtf8().constData());
        ADD_FAILURE() << "a modal window was left unanswered: " << what.toStdString();
        since->start();
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->done(QDialog::Rejected);
        else
            top->close();
    });
    timer->start(1000);
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform was asked for (screenshots under a virtual X server use xcb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TZemlyarApplication app(argc, argv);
    SetProcessDecimalSeparator();
    InitGlobalVar(QStringLiteral(ZEMLYAR_PROGRAM_DIR) + QStringLiteral("/zemlyar"), false);
    WatchUnansweredModals(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
