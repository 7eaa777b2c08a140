#include "app/ui/Startup.h"
#include "app/ui/AppWindows.h"
#include "app/ui/Application.h"
#include "app/ui/TFormSplash.h"
#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "common/ui/TFormLogDlg.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

TEST(Splash, ShowsNameAndVersion) {
    TFormSplash splash;
    EXPECT_EQ(splash.ProgramNameText(), "Zemlyar\n v1.1.260527");
    splash.SetStatus("Ініціалізація...");
    EXPECT_EQ(splash.findChild<QLabel*>("Status")->text(), "Ініціалізація...");
}

TEST(Startup, CreatesTheWindowsAndShowsTheMainWindow) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram("ref.db")); // the shipped reference database must be there
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    TAppWindows w;
    ASSERT_TRUE(RunStartup(*app, dir.File("zemlyar"), w));
    ASSERT_NE(w.FormXMLMain, nullptr);
    EXPECT_NE(w.FormMain, nullptr);
    EXPECT_NE(w.FormWait, nullptr);
    EXPECT_NE(w.FormSelectKatottg, nullptr);
    EXPECT_TRUE(w.FormXMLMain->isVisible());
    EXPECT_TRUE(w.FormXMLMain->windowTitle().startsWith("Zemlyar"));
    EXPECT_EQ(QDir::currentPath(), GlobalVar().Settings.ProgramDir);
    ShutdownWindows(w);
    EXPECT_EQ(w.FormXMLMain, nullptr);
}

// The window system appends a display name, when one is set, to every title ("Інформація — Zemlyar"): the
// program sets none, so titles are its own texts.
TEST(Startup, TitlesAreTheWindowsOwnTexts) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram("ref.db"));
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    TAppWindows w;
    ASSERT_TRUE(RunStartup(*app, dir.File("zemlyar"), w));
    EXPECT_EQ(w.FormXMLMain->windowTitle(), "Zemlyar v1.1.260527");
    EXPECT_EQ(QCoreApplication::applicationName(), "Zemlyar");
    // Without a display name of its own the application's display name follows its name.
    QCoreApplication::setApplicationName(QStringLiteral("Інша"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Інша");
    QCoreApplication::setApplicationName(QStringLiteral("Zemlyar"));
    ShutdownWindows(w);
}

// Whatever still escapes an event handler is shown after the event, and the program goes on.
TEST(Application, AnExceptionReachingTheEventLoopIsShown) {
    struct TThrowing : QObject {
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw std::runtime_error("Збій обробника");
            return QObject::event(e);
        }
    } target;
    ASSERT_NE(dynamic_cast<TZemlyarApplication*>(QCoreApplication::instance()), nullptr);
    TRecordingSink sink;
    QEvent e(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&target, &e));
    QApplication::processEvents();
    EXPECT_EQ(sink.Texts(), QStringList{"Збій обробника"});
}

TEST(Startup, AFailedReferenceUpdateListIsShownInTheActionLog) {
    TTestProgramDir dir;
    for (const char* name : {"ref.db", "NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
        ASSERT_TRUE(dir.CopyFromProgram(name)) << name;
    // A list that cannot be read: a folder under the list's name.
    ASSERT_TRUE(QDir().mkpath(dir.File("update_цільове_використання.txt")));
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    TAppWindows w;
    ASSERT_TRUE(RunStartup(*app, dir.File("zemlyar"), w));
    ASSERT_NE(w.FormLogDlg, nullptr);
    const QStringList lines = w.FormLogDlg->Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("Оновлення довідника цільове_використання: файл не читається: "))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.last().endsWith("update_цільове_використання.txt")) << lines.last().toStdString();
    EXPECT_TRUE(w.FormLogDlg->isVisible());
    ShutdownWindows(w);
}

// The reference files of the valuation are looked at on every start: a user's agricultural indexation list
// of an earlier version gets the values of the law (said in the action log), and an empty methodology file
// is named there.
TEST(Startup, TheValuationReferenceFilesAreReportedInTheActionLog) {
    TTestProgramDir dir;
    for (const char* name : {"ref.db", "YEARS.dat"})
        ASSERT_TRUE(dir.CopyFromProgram(name)) << name;
    WriteBytes(dir.File("NGO.dat"), "");
    const QByteArray tail = "2023=1.051\r\n2024=1.12\r\n2025=1.08\r\n2026=\r\n";
    WriteBytes(dir.File("YEARS_SH.dat"), "2020=1.0\r\n2021=1.1\r\n2022=1.15\r\n" + tail);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    TAppWindows w;
    ASSERT_TRUE(RunStartup(*app, dir.File("zemlyar"), w));
    ASSERT_NE(w.FormLogDlg, nullptr);
    const QString log = w.FormLogDlg->Lines().join('\n');
    EXPECT_TRUE(
        log.contains("У файлі YEARS_SH.dat коефіцієнти індексації за 2021 і 2022 роки замінено з 1.1 і "
                     "1.15 на 1.0"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Довідник оцінки недоступний, оцінку не буде зроблено: файл NGO.dat порожній (" +
                             dir.File("NGO.dat") + ")"))
        << log.toStdString();
    EXPECT_EQ(ReadBytes(dir.File("YEARS_SH.dat")), "2020=1.0\r\n2021=1.0\r\n2022=1.0\r\n" + tail);
    EXPECT_TRUE(w.FormLogDlg->isVisible());
    ShutdownWindows(w);
}

} // namespace
