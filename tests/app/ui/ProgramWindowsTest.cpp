// The program's windows with a file open, the XML editor, the map view, the update window and the action log:
// none of them stays above another; closing the main window ends the program (the XML editor's unsaved
// edits and the open file are asked about first, "Скасувати" keeps every window open), whatever windows
// were open.
#include "app/ui/AppWindows.h"
#include "app/ui/Startup.h"
#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "common/ui/ShellPorts.h"
#include "exchange/ui/TFormEditXML.h"
#include "map/ui/TFormCK63.h"
#include "map/ui/TFormMapView.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"
#include "update/ui/TFormUpdateProgram.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

std::string RectText(const QRectF& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

TFormUpdateProgram* OpenUpdateWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* u = qobject_cast<TFormUpdateProgram*>(w); u && u->isVisible()) return u;
    return nullptr;
}

class ProgramWindows : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"ref.db", "IN4XMLSchema.xml", "IN4XMLSchema.names"})
            ASSERT_TRUE(dir.CopyFromProgram(QString::fromLatin1(name))) << name;
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        ASSERT_TRUE(RunStartup(*app, dir.File("zemlyar"), windows));
        sink = std::make_unique<TRecordingSink>(); // after the start-up, which installs the message boxes
        main = windows.FormXMLMain;
        const QString file = dir.File("ділянка.xml");
        ASSERT_TRUE(QFile::copy(TestDataPath("shell/valuation-full.xml"), file));
        main->File.OpenedFile = file;
        ASSERT_TRUE(main->OpenChosenFile());
        // The editor with an unsaved edit, the map view and the update window.
        ASSERT_TRUE(main->ShowInEditor(QStringLiteral("InfoPart\\MetricInfo")));
        windows.FormEditXML->SetSaveEnabled(true);
        main->MapViewPort()->ShowMap();
        main->Action(QStringLiteral("ACT_UPDATE"))->trigger();
        update = OpenUpdateWindow();
        ASSERT_TRUE(update);
        sink->Clear();
    }
    void TearDown() override {
        sink.reset();
        ShutdownWindows(windows);
        delete update.data();
    }

    bool AllOpen() const {
        return main->isVisible() && windows.FormEditXML->isVisible() && windows.FormMapView->isVisible() &&
               update && update->isVisible();
    }

    TTestProgramDir dir;
    std::unique_ptr<TRecordingSink> sink;
    TAppWindows windows;
    TFormXMLMain* main = nullptr;
    QPointer<TFormUpdateProgram> update;
};

TEST_F(ProgramWindows, NoWindowStaysAboveAnother) {
    main->ShowActionLog();
    int checked = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isModal()) continue;
        SCOPED_TRACE(w->objectName().toStdString());
        ++checked;
        EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_NE(w->windowType(), Qt::Tool);
        ASSERT_TRUE(w->windowHandle());
        EXPECT_EQ(w->windowHandle()->transientParent(), nullptr);
    }
    EXPECT_EQ(checked, 5); // main window, editor, map view, update window, action log
}

// Every window opens inside the screen's available area, and a window with a toolbar is wide enough to show
// the whole toolbar (no "››") where the screen is wide enough for it; the map view also when it was sized
// wider than the screen before it was shown.
TEST_F(ProgramWindows, WindowsOpenInsideTheScreenWithTheirWholeToolbar) {
    main->ShowActionLog();
    windows.FormMapView->hide();
    windows.FormMapView->setGeometry(-300, -200, 4000, 3000);
    windows.FormMapView->show();
    windows.FormCK63->show();
    QApplication::processEvents();
    int checked = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        SCOPED_TRACE(w->objectName().toStdString());
        ++checked;
        const QRect area = w->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << RectText(w->frameGeometry()) << " " << RectText(area);
        for (QToolBar* bar : w->findChildren<QToolBar*>()) {
            if (!bar->isVisible() || bar->sizeHint().width() > area.width()) continue;
            SCOPED_TRACE(bar->objectName().toStdString());
            EXPECT_GE(bar->width(), bar->sizeHint().width());
            auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            EXPECT_TRUE(!more || !more->isVisible());
        }
    }
    EXPECT_GE(checked, 5);
}

TEST_F(ProgramWindows, CancelKeepsEveryWindowOpen) {
    const QString editorQuestion = "У вікні \"Редагування XML\" є незбережені зміни.\rЗберегти зміни?";
    // "Скасувати" to the editor's question; then "Ні" to it and "Скасувати" to the file's question (the
    // working copy was marked changed).
    sink->answers = {TMsgButton::Cancel};
    EXPECT_FALSE(main->close());
    EXPECT_EQ(sink->questions, QStringList{editorQuestion});
    EXPECT_TRUE(AllOpen());

    sink->Clear();
    main->MarkFileChanged();
    sink->answers = {TMsgButton::No, TMsgButton::Cancel};
    EXPECT_FALSE(main->close());
    ASSERT_EQ(sink->questions.size(), 2);
    EXPECT_EQ(sink->questions[0], editorQuestion);
    EXPECT_TRUE(sink->questions[1].contains("є незбережені зміни")) << sink->questions[1].toStdString();
    EXPECT_TRUE(AllOpen());
    EXPECT_TRUE(windows.FormEditXML->SaveEnabled()) << "the edits are kept while the program stays open";
    EXPECT_TRUE(main->HasWorkingCopy(true));
}

TEST_F(ProgramWindows, ClosingTheMainWindowEndsTheEventLoop) {
    const QString workingFolder = main->WorkingFolder();
    ASSERT_TRUE(QFileInfo(workingFolder).isDir());
    sink->answers = {TMsgButton::No};
    QTimer::singleShot(0, main, [this] { main->close(); });
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(99);
    });
    guard.start(30000);
    const int rc = QApplication::exec();
    // The toolkit's own "last window closed" quit may still wait in the queue: it is not left for the tests
    // that follow.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    EXPECT_FALSE(timedOut) << "the event loop went on after the main window was closed";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(sink->questions.size(), 1);
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(windows.FormEditXML->isVisible());
    EXPECT_FALSE(windows.FormMapView->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(update.isNull()) << "the update window closes with the program";
    EXPECT_FALSE(QFileInfo::exists(workingFolder));
}

} // namespace
