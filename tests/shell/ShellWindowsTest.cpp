/*
 * Tests for the shell's smaller windows: the action log's copy and find on one selected line, the
 * wait window's gauge, counter, stop button and the message it gives after a job, and the
 * read-only file viewer's decoding, refused saves, remembered geometry, owner minimising and
 * search. Each test builds its window directly and checks it through its accessors and through
 * child actions, labels and buttons found by object name. Messages are read from a TRecordingSink
 * created in the test.
 */
#include "common/CodePage.h"
#include "common/RecordingSink.h"
#include "common/ui/TFormLogDlg.h"
#include "common/ui/TFormWait.h"
#include "shell/TFormFileEdit.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// ---- Action log ---------------------------------------------------------------------------------------

TEST(ActionLog, CopyAndFindWorkOnTheSelectedLineOnly) {
    // Default title and size of the log window.
    TFormLogDlg log;
    EXPECT_EQ(log.windowTitle(), "Лог дій:");
    EXPECT_EQ(log.size(), QSize(550, 200));
    QStringList found;
    log.SetFindingHandler([&](const QString& line, int) { found << line; });
    log.SetLines({"Знайдено помилок: 1", "Стр№ 5: Елемент 'X' ..."});
    QApplication::clipboard()->setText("раніше");
    log.CopySelectedLine();
    log.FindSelectedInEditor();
    EXPECT_EQ(QApplication::clipboard()->text(), "раніше"); // nothing selected: clipboard unchanged
    // With no row selected, find does not call the handler either.
    EXPECT_TRUE(found.isEmpty());

    // The popup actions, found by object name, act on the selected row.
    log.SelectRow(1);
    log.findChild<QAction*>("POPUP_COPY")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "Стр№ 5: Елемент 'X' ...");
    log.findChild<QAction*>("POPUP_FIND")->trigger();
    EXPECT_EQ(found, QStringList({"Стр№ 5: Елемент 'X' ..."}));
    // F5 runs "Знайти у редакторі".
    EXPECT_EQ(log.findChild<QAction*>("POPUP_FIND")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(log.findChild<QAction*>("POPUP_COPY")->text(), "Копіювати текст");
    EXPECT_EQ(log.findChild<QAction*>("POPUP_FIND")->text(), "Знайти у редакторі");
}

// ---- Wait window --------------------------------------------------------------------------------------

TEST(WaitWindow, PrepareResetsAndCounterFollowsTheGauge) {
    TFormWait wait;
    EXPECT_EQ(wait.size(), QSize(388, 83));
    EXPECT_EQ(wait.findChild<QLabel*>("LabelHead")->text(), "Зачекайте будь-ласка: ");
    // SetProgress(10, 3) shows "3 з 10".
    wait.SetProgress(10, 3);
    EXPECT_EQ(wait.CounterText(), "3 з 10");
    wait.SetProgress(10, 10);
    // A step from the last position wraps to 0: 10 of 10 becomes "0 з 10".
    wait.StepProgress();
    EXPECT_EQ(wait.Position(), 0);
    EXPECT_EQ(wait.CounterText(), "0 з 10");
    wait.SetWaitStatus("крок");
    wait.EnableStop(true);
    // PrepareWait resets the maximum to 100 and the position to 0, empties the status, disables
    // stop and clears the stop flag.
    wait.PrepareWait(false, "готово");
    EXPECT_EQ(wait.CounterText(), "0 з 100");
    EXPECT_EQ(wait.StatusText(), "");
    EXPECT_FALSE(wait.findChild<QPushButton*>("BStop")->isEnabled());
    EXPECT_FALSE(wait.StopRequested());
}

TEST(WaitWindow, JobRunsInsideTheModalLoopAndReportsAfterwards) {
    // boxes is how many messages the sink must hold after the job; caption and text are checked
    // for the first.
    struct Case {
        const char* what;
        bool showMessages;
        TWaitJob job;
        int boxes;
        QString caption, text;
    };
    const QList<Case> cases = {
        {"error without details", true,
         [](TWaitProgress&, TMessages& m) { m.ErrorTitle = "Файл не знайдено."; }, 1, "Word",
         "Файл не знайдено.\r"},
        {"warning", true, [](TWaitProgress&, TMessages& m) { m.WarningText = "Обережно"; }, 1, "Попередження",
         "Обережно"},
        {"information", true, [](TWaitProgress&, TMessages&) {}, 1, "Інформація", "Документи створено."},
        {"exception", true, [](TWaitProgress&, TMessages&) { throw std::runtime_error("Збій шаблону"); }, 1,
         "Word", "Збій шаблону\r"},
        {"messages off", false, [](TWaitProgress&, TMessages& m) { m.ErrorTitle = "Файл не знайдено."; }, 0,
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordingSink sink;
        TFormWait wait;
        wait.PrepareWait(c.showMessages, "Документи створено.");
        QString statusSeen;
        // RunJob returns after the job ends with the window hidden and the result Rejected; during
        // the job the status reads "Запуск Word...".
        const int result = wait.RunJob([&](TWaitProgress& p, TMessages& m) {
            statusSeen = wait.StatusText();
            p.SetProgress(4, 1);
            p.StepProgress();
            c.job(p, m);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_FALSE(wait.isVisible());
        EXPECT_EQ(statusSeen, "Запуск Word...");
        // SetProgress(4, 1) then one step leaves position 2.
        EXPECT_EQ(wait.Position(), 2);
        ASSERT_EQ(sink.messages.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(sink.messages[0].caption, c.caption);
            EXPECT_EQ(sink.messages[0].text, c.text);
        }
    }
}

TEST(WaitWindow, StopSetsTheFlagTheJobPolls) {
    TRecordingSink sink;
    TFormWait wait;
    wait.PrepareWait(false, QString());
    int steps = 0;
    wait.RunJob([&](TWaitProgress& p, TMessages&) {
        p.EnableStop(true);
        auto* stop = wait.findChild<QPushButton*>("BStop");
        // Clicking stop on the third step ends the loop at once, so StopRequested is true during
        // the job; the 100 limit keeps a failed click from looping forever.
        while (!p.StopRequested() && steps < 100) {
            if (++steps == 3) QTest::mouseClick(stop, Qt::LeftButton);
            p.SetWaitStatus(QString::number(steps));
        }
    });
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(wait.StopRequested());
}

// ---- File viewer --------------------------------------------------------------------------------------

TEST(FileViewer, TextOfXmlFilesFollowsTheirBytes) {
    // One-line UTF-8 and UTF-8 with a BOM decode as UTF-8 and the BOM is dropped; windows-1251 XML
    // and a non-XML windows-1251 file come back as the same Cyrillic text.
    const QString cyr = QStringLiteral("Київська область");
    struct Case {
        const char* what;
        QByteArray bytes;
        bool xml;
        QString shown;
    };
    const QList<Case> cases = {
        {"one-line UTF-8", QByteArray("<a>") + cyr.toUtf8() + "</a>", true, "<a>" + cyr + "</a>"},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF<a>") + cyr.toUtf8() + "</a>\n<b/>", true,
         "<a>" + cyr + "</a>\n<b/>"},
        {"windows-1251 xml", QByteArray("<a>") + ToCp1251(cyr) + "</a>\n<b/>", true,
         "<a>" + cyr + "</a>\n<b/>"},
        {"text file", ToCp1251(cyr), false, cyr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ViewerTextFromBytes(c.bytes, c.xml), c.shown);
    }
}

TEST(FileViewer, ShowsTheFileReadOnlyAndRemembersWhereItWasClosed) {
    TRecordingSink sink;
    QTemporaryDir dir;
    const QString path = dir.filePath("copy.xml");
    WriteBytes(path,
               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Назва>Ділянка</Назва>").toUtf8());
    // Clears the remembered place so earlier tests do not set this viewer's geometry.
    TFormFileEdit::LastPlace() = {};

    TFormFileEdit* first = ShowFileViewer(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Перегляд файлу");
    EXPECT_EQ(first->size(), QSize(720, 500));
    EXPECT_TRUE(first->Editor()->toPlainText().contains("<Назва>Ділянка</Назва>"));
    EXPECT_FALSE(first->Editor()->document()->isModified());
    // An edit then "FileSave" is refused with the policy message, and the file keeps its bytes.
    first->Editor()->insertPlainText("зміна");
    first->findChild<QAction*>("FileSave")->trigger();
    EXPECT_EQ(sink.LastText(), "Дія заборонена політикою прав користувача програми.");
    EXPECT_EQ(ReadBytes(path),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Назва>Ділянка</Назва>").toUtf8());

    first->setGeometry(40, 60, 500, 300);
    const QRect closedAt = first->geometry();
    first->close(); // deletes itself
    // Lets the closed viewer's pending events run before the next one is made.
    QApplication::processEvents();
    TFormFileEdit* second = ShowFileViewer(path);
    ASSERT_NE(second, nullptr);
    // The next viewer opens where the previous one was closed.
    EXPECT_EQ(second->geometry(), closedAt);
    second->close();

    sink.Clear();
    // A missing file gives no viewer and one message.
    EXPECT_EQ(ShowFileViewer(dir.filePath("missing.xml")), nullptr);
    EXPECT_EQ(sink.messages.size(), 1);
}

// Ctrl+S refuses like the hidden "Зберегти"; minimising the viewer takes its owner (the main window) down
// with it and restoring the viewer brings the owner back.
TEST(FileViewer, SaveKeyIsRefusedAndMinimisingTakesTheOwnerAlong) {
    TRecordingSink sink;
    QTemporaryDir dir;
    const QString path = dir.filePath("copy.xml");
    WriteBytes(path, QByteArray("<a>1</a>"));
    TFormFileEdit::LastPlace() = {};
    QMainWindow owner;
    owner.show();
    TFormFileEdit* viewer = ShowFileViewer(path, &owner);
    ASSERT_NE(viewer, nullptr);
    // The viewer has no transient parent, so it is a top-level window of its own.
    EXPECT_EQ(viewer->windowHandle()->transientParent(), nullptr);
    viewer->activateWindow();
    // Waits until the viewer is active so the key click reaches its editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    QTest::keyClick(viewer->Editor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(sink.LastText(), "Дія заборонена політикою прав користувача програми.");
    EXPECT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(ReadBytes(path), QByteArray("<a>1</a>"));

    viewer->showMinimized();
    // Minimising the viewer minimises its owner; restoring it brings the owner back shown.
    EXPECT_TRUE(owner.isMinimized());
    viewer->showNormal();
    EXPECT_FALSE(owner.isMinimized());
    EXPECT_TRUE(owner.isVisible());
    viewer->close();
}

TEST(FileViewer, FindAndReplaceInTheShownText) {
    TRecordingSink sink;
    TFormFileEdit viewer;
    viewer.Editor()->setPlainText("Point\nPoint\nLine");
    // "point" finds "Point": the first call lands in block 0 and the second in block 1.
    EXPECT_TRUE(viewer.FindText("point", true, false));
    EXPECT_EQ(viewer.Editor()->textCursor().blockNumber(), 0);
    EXPECT_TRUE(viewer.FindText("point", false, false));
    EXPECT_EQ(viewer.Editor()->textCursor().blockNumber(), 1);
    // A failing search returns false and shows one message.
    EXPECT_FALSE(viewer.FindText("point", false, true));
    EXPECT_EQ(sink.messages.size(), 1);
    // Both "Point" are replaced, so 2 is returned.
    EXPECT_EQ(viewer.ReplaceText("Point", "PL", true, true), 2);
    EXPECT_EQ(viewer.Editor()->toPlainText(), "PL\nPL\nLine");
}

} // namespace
