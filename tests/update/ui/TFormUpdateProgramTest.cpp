/*
 * Drives the update window through its own widgets against a local FTP test server and checks the
 * gauge text, the gauge colour and the state of the buttons after each step. Each test makes a
 * program folder, publishes files on the server, writes the server into the settings when the case
 * needs it, and clicks. TWindow owns one window and finds its gauge and buttons by object name.
 * CheckAndWait clicks the check button and runs the event loop until the session emits Finished.
 * The download tests slow the server with --rate, so a Stop click or a close can arrive while the
 * transfer is still running.
 */
#include "update/ui/TFormUpdateProgram.h"

#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"
#include "update/FtpTestServer.h"
#include "update/UpdateSession.h"
#include "update/UpdateSignature.h"
#include "update/UpdateTexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace UpdateTexts;

namespace {

// Name under which the download tests publish the newer package; PublishSigned puts its signature
// beside it as kNew + ".sig".
const QString kNew = QStringLiteral("zemlyar_1.1.260601_upd.run");

// Member initialisers run in declaration order, so form exists before the four findChild lookups
// read it. The destructor deletes form, so a test whose window has already destroyed itself must
// set form to nullptr first.
struct TWindow {
    TFormUpdateProgram* form = new TFormUpdateProgram(QStringLiteral("zemlyar"));
    QProgressBar* gauge = form->findChild<QProgressBar*>("ProgressBarFTP");
    QPushButton* check = form->findChild<QPushButton*>("BCheck");
    QPushButton* stop = form->findChild<QPushButton*>("BStop");
    QPushButton* close = form->findChild<QPushButton*>("BClose");
    ~TWindow() { delete form; }

    // Clicks "Перевірити оновлення"; onChange runs on every change of the window's state.
    void CheckAndWait(const std::function<void()>& onChange = {}) {
        // finished is a variable on this stack frame, and the lambda captures it by reference; it
        // becomes true only through the session's Finished signal.
        bool finished = false;
        auto c1 = QObject::connect(&form->Session(), &TUpdateSession::Finished, [&] { finished = true; });
        QMetaObject::Connection c2;
        // c2 stays a default Connection when no callback is given, and disconnecting it later does
        // nothing.
        if (onChange) c2 = QObject::connect(&form->Session(), &TUpdateSession::Changed, onChange);
        QTest::mouseClick(check, Qt::LeftButton);
        // Waits at most 600 × 50 ms = 30 s. qWait keeps the event loop running, so session signals
        // and queued clicks are delivered during the wait.
        for (int i = 0; i < 600 && !finished; ++i)
            QTest::qWait(50);
        // Both connections are dropped before returning, because their lambdas refer to this frame
        // and to the caller's locals.
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        ASSERT_TRUE(finished);
    }
};

// Builds a shell script that exits 0 and pads it one letter at a time up to size. For example, the
// first padding byte sits at index 17 and is 'a' + 17 % 26 = 'r'. For 1 << 20 the result is
// exactly 1 048 576 bytes.
QByteArray Installer(int size) {
    QByteArray b("#!/bin/sh\nexit 0\n");
    while (b.size() < size)
        b.append(char('a' + b.size() % 26));
    return b;
}

// SignUpdateFile signs a file on disk, so the bytes are first written to a scratch file and the
// signature is published next to the package.
void PublishSigned(TFtpTestServer& server, const TUpdateKeyPair& key, const QString& name,
                   const QByteArray& bytes) {
    server.Publish(name, bytes);
    const QString path = server.Scratch() + "/sign-me";
    WriteBytes(path, bytes);
    server.Publish(name + ".sig", SignUpdateFile(key.SecretKey, path, name).Value());
}

TEST(UpdateWindow, LayoutTextsAndClosing) {
    TTestProgramDir program;
    TWindow w;
    w.form->show();
    EXPECT_EQ(w.form->windowTitle(), kCaptionUpdate);
    const QString text = w.form->findChild<QLabel*>("LabelInstructions")->text();
    // The label holds seven lines joined by '\n'. The first numbered line embeds the check
    // button's word in quotes.
    EXPECT_EQ(text.split('\n'), QStringList({kInstrHead, kInstr1 + "\"Перевірити\"", kInstr2, kInstr3,
                                             kInstr4, kInstr5, kInstr5More}));
    EXPECT_EQ(w.check->text(), kBCheck);
    EXPECT_EQ(w.close->text(), kBClose);
    EXPECT_EQ(w.stop->text(), kBStop);
    EXPECT_TRUE(w.stop->isHidden());
    EXPECT_EQ(w.gauge->format(), kNotChecked);
    EXPECT_EQ(w.gauge->value(), 0);
    // Wide enough for every text it shows.
    const QFontMetrics fm(w.gauge->font());
    // Strictly wider for the gauge, so every text it can show fits with room to spare. The window
    // only has to be at least as wide as each instruction line.
    for (const QString& t : TFormUpdateProgram::AllGaugeTexts())
        EXPECT_GT(w.gauge->width(), fm.horizontalAdvance(t)) << t.toStdString();
    for (const QString& line : text.split('\n'))
        EXPECT_GE(w.form->width(), fm.horizontalAdvance(line)) << line.toStdString();
    // "Закрити" and the title bar's close alike close and destroy it.
    EXPECT_TRUE(w.form->windowFlags() & Qt::WindowCloseButtonHint);
    QPointer<TFormUpdateProgram> alive(w.form);
    QTest::mouseClick(w.close, Qt::LeftButton);
    // Destruction on close goes through posted DeferredDelete events. They are flushed here so
    // that the QPointer shows whether the window was really deleted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // A second window covers the title-bar path; close() returns true when the close event is
    // accepted.
    w.form = new TFormUpdateProgram(QStringLiteral("zemlyar"));
    w.form->show();
    alive = w.form;
    EXPECT_TRUE(w.form->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // The window has already deleted itself, so form is cleared to keep TWindow's destructor from
    // deleting it a second time.
    w.form = nullptr;
}

TEST(UpdateWindow, FailureAndUpToDateColours) {
    TTestProgramDir program;
    TRecordingSink sink;
    TFtpTestServer server;
    // The only file on the server carries the running version, so once a check connects it finds
    // nothing newer. No server is in the settings yet.
    server.Publish("zemlyar_" + GlobalVar().AppVersion + "_upd.run", "x");
    TWindow w;
    w.form->show();

    w.CheckAndWait();
    EXPECT_EQ(w.gauge->format(), kCheckNoServer);
    EXPECT_EQ(w.form->GaugeColour(), TFormUpdateProgram::FailureColour());
    EXPECT_TRUE(w.check->isEnabled());

    // The settings now name the server but give a wrong password. The check fails to connect, and
    // the gauge ends full and in the failure colour.
    server.WriteSettings(GlobalVar().Settings.IniFile, "not the password");
    w.CheckAndWait();
    EXPECT_EQ(w.gauge->format(), kCheckConnectFail);
    EXPECT_EQ(w.form->GaugeColour(), TFormUpdateProgram::FailureColour());
    EXPECT_EQ(w.gauge->value(), w.gauge->maximum());

    // With the right password the check ends up to date, and no question is put to the user.
    server.WriteSettings(GlobalVar().Settings.IniFile);
    w.CheckAndWait();
    EXPECT_EQ(w.gauge->format(), kCheckLatest);
    EXPECT_EQ(w.form->GaugeColour(), TFormUpdateProgram::LatestColour());
    EXPECT_TRUE(w.check->isEnabled());
    EXPECT_TRUE(sink.questions.isEmpty());
}

TEST(UpdateWindow, StopDuringASlowDownloadKeepsTheWindowResponsive) {
    TTestProgramDir program;
    TRecordingSink sink;
    sink.answers = {TMsgButton::Yes};
    const TUpdateKeyPair key = GenerateUpdateKeyPair();
    TUpdateKeyOverride trust(key.PublicKey);
    // The rate limit keeps the 1 MiB transfer running long enough for the click below to land
    // mid-download.
    TFtpTestServer server({"--rate", "65536"});
    PublishSigned(server, key, kNew, Installer(1 << 20));
    server.WriteSettings(GlobalVar().Settings.IniFile);
    TWindow w;
    w.form->show();
    bool clicked = false;
    // Changed fires on every state change. The click is scheduled only once, on the first change
    // in the Transfer phase after the gauge has moved above 0.
    w.CheckAndWait([&] {
        if (!clicked && w.form->Session().Phase() == TUpdateSession::TPhase::Transfer &&
            w.gauge->value() > 0) {
            clicked = true;
            EXPECT_TRUE(w.stop->isVisible());
            EXPECT_FALSE(w.check->isEnabled());
            EXPECT_EQ(w.form->GaugeColour(), TFormUpdateProgram::WorkingColour());
            // A click on "Стоп" arrives through the event loop while the transfer runs.
            QTimer::singleShot(0, w.stop, [&] { QTest::mouseClick(w.stop, Qt::LeftButton); });
        }
    });
    EXPECT_TRUE(clicked);
    EXPECT_EQ(w.gauge->format(), kDlStopped);
    EXPECT_EQ(w.form->GaugeColour(), TFormUpdateProgram::FailureColour());
    EXPECT_TRUE(w.stop->isHidden());
    EXPECT_TRUE(w.check->isEnabled());
    // Lists hidden files as well, so partial or temporary download files count too.
    EXPECT_TRUE(QDir(GlobalVar().Settings.TempDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Closing the window during a download stops the transfer as "Стоп" does; nothing of it is left behind.
TEST(UpdateWindow, ClosingDuringADownloadStopsIt) {
    TTestProgramDir program;
    TRecordingSink sink;
    sink.answers = {TMsgButton::Yes};
    const TUpdateKeyPair key = GenerateUpdateKeyPair();
    TUpdateKeyOverride trust(key.PublicKey);
    TFtpTestServer server({"--rate", "65536"});
    PublishSigned(server, key, kNew, Installer(1 << 20));
    server.WriteSettings(GlobalVar().Settings.IniFile);
    TWindow w;
    w.form->show();
    QPointer<TFormUpdateProgram> alive(w.form);
    bool started = false;
    bool installerStarted = false;
    // Replaces the real installer launch. The lambda records any attempt and returns true, so the
    // check after the pause shows that no start was tried.
    w.form->Session().SetStarter([&](const QString&, const QStringList&) { return installerStarted = true; });
    const auto c = QObject::connect(&w.form->Session(), &TUpdateSession::Changed, [&] {
        if (!started && w.form->Session().Phase() == TUpdateSession::TPhase::Transfer &&
            w.gauge->value() > 0) {
            started = true;
            // Queued rather than called inside the Changed handler, so the close runs from the
            // event loop after the session's signal has returned.
            QTimer::singleShot(0, w.form, [&] { w.form->close(); });
        }
    });
    QTest::mouseClick(w.check, Qt::LeftButton);
    // Waits up to 30 s for the window to destroy itself; alive becomes null then.
    for (int i = 0; i < 600 && alive; ++i)
        QTest::qWait(50);
    QObject::disconnect(c);
    EXPECT_TRUE(started);
    EXPECT_TRUE(alive.isNull()) << "the window closed";
    // The window deleted itself, so form is cleared before TWindow's destructor runs.
    w.form = nullptr;
    QTest::qWait(700); // longer than the pause before an installer would start
    EXPECT_FALSE(installerStarted);
    EXPECT_TRUE(QDir(GlobalVar().Settings.TempDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(UpdateWindow, TheMainWindowsCommandOpensOneWindow) {
    TTestProgramDir program;
    TRecordingSink sink;
    TFormXMLMain main;
    QAction* act = main.findChild<QAction*>("ACT_UPDATE");
    ASSERT_TRUE(act);
    EXPECT_FALSE(act->isEnabled());
    RegisterUpdateCommand(main);
    EXPECT_TRUE(act->isEnabled());
    // A second trigger must bring up the same window, so exactly one TFormUpdateProgram should be
    // found among the top-level widgets.
    act->trigger();
    act->trigger();
    QList<TFormUpdateProgram*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* u = qobject_cast<TFormUpdateProgram*>(w)) windows << u;
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(windows[0]->findChild<QProgressBar*>("ProgressBarFTP")->format(), kNotChecked);
    // A window of its own: it does not stay above the main window.
    EXPECT_EQ(windows[0]->parentWidget(), nullptr);
    // The window has no parent, so nothing else deletes it.
    delete windows[0];
}

// Pictures for docs/screenshots: the gauge in its three colours. Runs only when ZEMLYAR_SCREENSHOT_DIR names
// a folder and the tests run on a real X display (xvfb-run with QT_QPA_PLATFORM=xcb).
TEST(UpdateWindow, Screenshots) {
    const QString dir = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    if (dir.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "screenshots are taken under xvfb-run with QT_QPA_PLATFORM=xcb";
    TTestProgramDir program;
    TRecordingSink sink;
    const TUpdateKeyPair key = GenerateUpdateKeyPair();
    TUpdateKeyOverride trust(key.PublicKey);
    TFtpTestServer server({"--rate", "65536"});
    PublishSigned(server, key, kNew, Installer(1 << 20));
    TWindow w;
    w.form->move(40, 40);
    w.form->show();
    auto shoot = [&](const QString& name) {
        // Lets pending paint events run and waits 300 ms before capturing the screen.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        QTest::qWait(300);
        // Takes the frame plus one pixel on every side. For example, a 400×300 frame at (40,40)
        // gives the crop string 402x302+39+39.
        const QRect r = w.form->frameGeometry().adjusted(-1, -1, 1, 1);
        const int rc = QProcess::execute(
            "import", {"-window", "root", "-crop",
                       QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                       "+repage", dir + '/' + name});
        EXPECT_EQ(rc, 0);
    };
    // A wrong password gives the failure colour for the first picture.
    server.WriteSettings(GlobalVar().Settings.IniFile, "not the password");
    w.CheckAndWait();
    shoot("update-failure.png");

    server.WriteSettings(GlobalVar().Settings.IniFile);
    sink.answers = {TMsgButton::Yes};
    bool shot = false;
    w.CheckAndWait([&] {
        if (!shot && w.form->Session().Phase() == TUpdateSession::TPhase::Transfer &&
            w.gauge->value() > w.gauge->maximum() / 3) {
            shot = true;
            shoot("update-downloading.png");
            // Stopping right after the picture ends the slow download, so CheckAndWait returns
            // without waiting out the whole transfer.
            w.form->Session().Stop();
        }
    });

    // The running version's file is published and the newer package is removed, so the last check
    // finds nothing newer and shows the up-to-date colour.
    server.Publish("zemlyar_" + GlobalVar().AppVersion + "_upd.run", "x");
    QFile::remove(server.Root() + '/' + kNew);
    w.CheckAndWait();
    shoot("update-latest.png");
}

} // namespace
