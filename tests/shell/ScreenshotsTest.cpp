// Pictures for docs/screenshots: runs only when ZEMLYAR_SCREENSHOT_DIR names a folder and the tests run on a
// real (virtual) X display (scripts/screenshots).
#include "common/RecordingSink.h"
#include "common/ui/TFormWait.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(Screenshots, WaitWindowDuringAJob) {
    const QString dir = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    // Capturing the root window needs an X display, so the test also skips on other platforms, not
    // only without a target folder.
    if (dir.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "screenshots are taken by scripts/screenshots";
    TTestProgramDir program;
    TRecordingSink sink;
    TFormXMLMain main;
    main.showMaximized();
    TFormWait wait(&main);
    // No messages after the job, so no box covers the picture.
    wait.PrepareWait(false, QString());
    int rc = -1;
    wait.RunJob([&](TWaitProgress& p, TMessages&) {
        p.ShowProgress(true);
        p.EnableStop(true);
        p.SetProgress(10, 3);
        p.SetWaitStatus(QStringLiteral("Заповнення \"Розділ 2.odt\"..."));
        // Lets the window repaint with the new gauge, counter and status before the picture is
        // taken.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        // One pixel wider on each side so the frame edge is in the picture.
        const QRect r = wait.frameGeometry().adjusted(-1, -1, 1, 1);
        // ImageMagick's import crops the root window to that rectangle; it runs inside the job,
        // while the wait window is shown.
        rc = QProcess::execute(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
             QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
             QStringLiteral("+repage"), dir + QStringLiteral("/wait-window.png")});
    });
    // Exit code 0 means the picture was written.
    EXPECT_EQ(rc, 0);
}

} // namespace
