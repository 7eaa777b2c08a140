/*
 * Tests for the main window TFormXMLMain. Each test first creates a TTestProgramDir, so GlobalVar
 * settings, the ini file and the temp folder point into a scratch program folder. It then builds a
 * fresh window and drives it through its actions, key presses and public helpers. A TRecordingSink
 * created before the window captures the messages the window would show, so tests compare texts
 * instead of popping up boxes. Shell opening is swapped with SetShellOpener and restored before
 * any assertion that can return early. PlaceClearOf is tested as a plain function with fixed
 * rectangles.
 */
#include "common/GlobalVar.h"
#include "common/Ini.h"
#include "common/RecordingSink.h"
#include "common/ShellOpener.h"
#include "common/ui/TFormLogDlg.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString IniValue(const QString& key) {
    return IniReadString(GlobalVar().Settings.IniFile, QStringLiteral("INTERFACE"), key,
                         QStringLiteral("<none>"));
}

// Expected texts for one action. An empty hint skips the tooltip check, and an empty toolbarText
// means the icon text must equal the caption.
struct ActionCase {
    const char* name;
    const char* caption;
    const char* hint;
    const char* toolbarText; // empty: the caption
};

TEST(MainWindow, ActionsCarryTheirCaptionsAndHints) {
    // The folder must exist before the window, because the window reads the ini while it is being
    // built (see IniValuesDecideTheOptionsAtCreation).
    TTestProgramDir dir;
    TFormXMLMain w;
    const QList<ActionCase> cases = {
        {"ACT_NEW_NGO", "НГО на ділянку з XML", "Створити НГО на ділянку (на основі XML)",
         "НГО на діл. з XML"},
        {"ACT_OPEN_FILE_NGO", "Відкрити XML з НГО", "Відкрити XML з НГО (дані+карта)", ""},
        {"ACT_SAVE_XML_NGO", "Зберегти як", "Зберегти XML (з НГО) як", ""},
        {"ACT_TEST_NGO", "Зробити оцінку", "Перевірити оцінку у відкритому XML", ""},
        {"ACT_CHECK", "Перевірити на структуру", "Перевірити XML структуру", "Перевірити"},
        {"ACT_OPEN_FILE_SIMPLE", "Відкрити ще XML", "Відкрити XML (перегляд, без карти, без редагування)",
         ""},
        {"ACT_DILDB", "База ділянок і ТД", "", "База діл.+ТД"},
        {"ACT_EXIT", "Вихід з програми", "", ""},
        {"ACT_KATOTTG", "КАТОТТГ", "Довідник КАТОТТГ", ""},
        {"ACT_CREATE_GUID", "Згенерувати GUID", "", ""},
        {"ACT_BLOCK_ADD_FPTP", "Додавати блоки FP і TP (блок Line)", "", ""},
        {"ACT_BLOCK_ADD_MXMY", "Додавати блоки MX і MY (блок Point)", "", ""},
        {"ACT_ORGAN", "Ліцензіати", "Довідник виконавців", ""},
        {"ACT_HELP", "Допомога", "Допомога", ""},
        {"ACT_UPDATE", "Оновити програму", "", ""},
        {"ACT_ABOUT", "Про програму", "", ""},
        {"ACT_COORD_TO2", "2 знака (вся Україна)", "", ""},
        {"ACT_COORD_TO3", "3 знака (радуіс 500 км від центра ділянки)", "", ""},
        {"ACT_COORD_TO4", "4 знака (радуіс 50 км від центра ділянки)", "", ""},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Actions are looked up by objectName, which is plain ASCII, so fromLatin1 is enough. The
        // captions are Cyrillic and go through fromUtf8.
        QAction* a = w.findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        if (*c.hint) {
            EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.hint));
        }
        // For example, ACT_NEW_NGO must show the shortened "НГО на діл. з XML" on the toolbar,
        // while ACT_EXIT must show its full caption.
        EXPECT_EQ(a->iconText(), QString::fromUtf8(*c.toolbarText ? c.toolbarText : c.caption));
    }
}

// Flattens a menu into objectNames with "-" for each separator, so item order and separator
// placement compare as one list.
QStringList MenuNames(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

TEST(MainWindow, MenusAndToolbarInTheirOrder) {
    TTestProgramDir dir;
    TFormXMLMain w;
    QStringList menus;
    QList<QStringList> items;
    // Each top-level menu-bar action gives the menu title through text() and the items of its
    // submenu through menu().
    for (QAction* top : w.menuBar()->actions()) {
        menus << top->text();
        items << MenuNames(top->menu());
    }
    EXPECT_EQ(menus, QStringList({"Файл", "Довідники", "Налаштування", "Допомога"}));
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0],
              QStringList({"MENU_NEW_NGO", "MENU_OPEN_FILE_NGO", "MENU_SAVE_XML_NGO", "-", "MENU_TEST_NGO",
                           "MENU_CHECK", "MENU_OPEN_FILE_SIMPLE", "MENU_DILDB", "-", "MENU_EXIT"}));
    EXPECT_EQ(items[1], QStringList({"MENU_KATOTTG", "MENU_CREATE_GUID"}));
    EXPECT_EQ(items[2], QStringList({"MENU_BLOCK_ADD_FPTP", "MENU_BLOCK_ADD_MXMY", "-", "MENU_ORGAN"}));
    EXPECT_EQ(items[3], QStringList({"MENU_HELP", "-", "MENU_UPDATE", "-", "MENU_ABOUT"}));

    // Menu items are their own MENU_* actions, separate from the ACT_* actions on the toolbar, and
    // they carry the keyboard shortcuts.
    auto* open = w.findChild<QAction*>("MENU_OPEN_FILE_NGO");
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(w.findChild<QAction*>("MENU_SAVE_XML_NGO")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));

    auto* bar = w.findChild<QToolBar*>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    QStringList tools;
    // The same flattening as MenuNames, applied to the toolbar's actions.
    for (QAction* a : bar->actions())
        tools << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(tools, QStringList({"ACT_NEW_NGO", "ACT_OPEN_FILE_NGO", "ACT_SAVE_XML_NGO", "ACT_TEST_NGO",
                                  "ACT_DILDB", "-", "ACT_OPEN_FILE_SIMPLE", "ACT_KATOTTG", "-", "ACT_CHECK",
                                  "ACT_COORD_LIMIT"}));
    EXPECT_NE(w.findChild<QToolButton*>("TOOL_CHECK"), nullptr);
    // InstantPopup makes a click on the precision button open PopupMenuCoord at once, instead of
    // firing an action first.
    auto* coord = w.findChild<QToolButton*>("TOOL_COORD_LIMIT");
    ASSERT_NE(coord, nullptr);
    EXPECT_EQ(coord->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(MenuNames(w.findChild<QMenu*>("PopupMenuCoord")),
              QStringList({"ACT_COORD_TO2", "ACT_COORD_TO3", "ACT_COORD_TO4"}));
}

TEST(MainWindow, MenuItemsFollowTheirActions) {
    TTestProgramDir dir;
    TFormXMLMain w;
    // The menu item and its ACT_ action stay in step in both directions. Triggering the menu item
    // turns the option on and checks the item, and triggering the ACT_ action afterwards unchecks
    // the item again.
    auto* item = w.findChild<QAction*>("MENU_BLOCK_ADD_FPTP");
    item->trigger();
    EXPECT_TRUE(w.BlockAddFptp());
    EXPECT_TRUE(item->isChecked());
    w.Action("ACT_BLOCK_ADD_FPTP")->trigger();
    EXPECT_FALSE(item->isChecked());
    int calls = 0;
    // A command with no handler leaves its menu item disabled. SetCommandHandler, given the ACT_
    // name, enables the MENU_ item, and one trigger of that item calls the handler exactly once.
    EXPECT_FALSE(w.findChild<QAction*>("MENU_DILDB")->isEnabled());
    w.SetCommandHandler("ACT_DILDB", [&] { ++calls; });
    EXPECT_TRUE(w.findChild<QAction*>("MENU_DILDB")->isEnabled());
    w.findChild<QAction*>("MENU_DILDB")->trigger();
    EXPECT_EQ(calls, 1);
}

TEST(MainWindow, WithoutIniPrecisionIsFourAndBlocksOff) {
    TTestProgramDir dir;
    TFormXMLMain w;
    // With no ini values the precision defaults to 4, and the toolbar caption shows it in
    // brackets.
    EXPECT_EQ(w.Action("ACT_COORD_LIMIT")->text(), "Точність коор-т (4)");
    EXPECT_TRUE(w.Action("ACT_COORD_TO4")->isChecked());
    EXPECT_FALSE(w.Action("ACT_COORD_TO2")->isChecked());
    EXPECT_FALSE(w.BlockAddFptp());
    EXPECT_FALSE(w.BlockAddMxmy());
}

TEST(MainWindow, IniValuesDecideTheOptionsAtCreation) {
    struct Case {
        QString coord, fptp, mxmy;
        QString caption, checked;
        bool fptpOn, mxmyOn;
    };
    // The flags are on for "1" and "01" and off for "2" and "x". A precision of "7" checks no
    // item, leaves CoordPrecision empty and drops the number from the caption, while "2" and "3"
    // are each shown and checked.
    const QList<Case> cases = {
        {"2", "1", "0", "Точність коор-т (2)", "2", true, false},
        {"3", "01", "2", "Точність коор-т (3)", "3", true, false},
        {"7", "x", "1", "Точність коор-т", "", false, true}, // no precision item checked, caption unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coord.toStdString());
        // A new program folder for each case, so each window reads only the values written for
        // that case.
        TTestProgramDir dir;
        const QString ini = GlobalVar().Settings.IniFile;
        IniWriteString(ini, "INTERFACE", "ACT_COORD_TO", c.coord);
        IniWriteString(ini, "INTERFACE", "ACT_BLOCK_ADD_FPTP", c.fptp);
        IniWriteString(ini, "INTERFACE", "ACT_BLOCK_ADD_MXMY", c.mxmy);
        TFormXMLMain w;
        EXPECT_EQ(w.Action("ACT_COORD_LIMIT")->text(), c.caption);
        EXPECT_EQ(w.CoordPrecision(), c.checked);
        EXPECT_EQ(w.BlockAddFptp(), c.fptpOn);
        EXPECT_EQ(w.BlockAddMxmy(), c.mxmyOn);
    }
}

TEST(MainWindow, PressingOptionsWritesTheIni) {
    TTestProgramDir dir;
    TRecordingSink sink;
    TFormXMLMain w;
    // Choosing a precision writes the ini at once, updates the caption and tells the user that the
    // file must be reopened for it to take effect.
    w.Action("ACT_COORD_TO2")->trigger();
    EXPECT_EQ(IniValue("ACT_COORD_TO"), "2");
    EXPECT_EQ(w.Action("ACT_COORD_LIMIT")->text(), "Точність коор-т (2)");
    EXPECT_TRUE(w.Action("ACT_COORD_TO2")->isChecked());
    EXPECT_FALSE(w.Action("ACT_COORD_TO4")->isChecked());
    EXPECT_EQ(sink.LastText(), "Відкрийте файл заново, щоб отримати вказану точність координат.");
    // Choosing the checked item again keeps it checked.
    w.Action("ACT_COORD_TO2")->trigger();
    EXPECT_TRUE(w.Action("ACT_COORD_TO2")->isChecked());
    // The precision items behave as a group: checking "3" unchecks "2".
    w.Action("ACT_COORD_TO3")->trigger();
    EXPECT_EQ(IniValue("ACT_COORD_TO"), "3");
    EXPECT_FALSE(w.Action("ACT_COORD_TO2")->isChecked());

    // Each toggle writes "1" or "0" straight away. Toggling MXMY leaves the stored FPTP value as
    // it was.
    w.Action("ACT_BLOCK_ADD_FPTP")->trigger();
    EXPECT_EQ(IniValue("ACT_BLOCK_ADD_FPTP"), "1");
    w.Action("ACT_BLOCK_ADD_FPTP")->trigger();
    EXPECT_EQ(IniValue("ACT_BLOCK_ADD_FPTP"), "0");
    w.Action("ACT_BLOCK_ADD_MXMY")->trigger();
    EXPECT_EQ(IniValue("ACT_BLOCK_ADD_MXMY"), "1");
    EXPECT_EQ(IniValue("ACT_BLOCK_ADD_FPTP"), "0");
}

TEST(MainWindow, GuidGoesToTheClipboard) {
    TTestProgramDir dir;
    TRecordingSink sink;
    TFormXMLMain w;
    w.Action("ACT_CREATE_GUID")->trigger();
    const QString guid = QApplication::clipboard()->text();
    // Only the shape of the GUID is checked: 32 hex digits plus 4 dashes make 36 characters.
    EXPECT_EQ(guid.size(), 36);
    EXPECT_EQ(guid.count('-'), 4);
    EXPECT_EQ(sink.LastText(), "GUID в буфері обміну.");
}

TEST(MainWindow, HelpWithoutTheManualSaysItIsNotInstalled) {
    TTestProgramDir dir;
    TRecordingSink sink;
    TFormXMLMain w;
    w.Action("ACT_HELP")->trigger();
    // The message names the full path where the manual was expected inside the scratch folder.
    EXPECT_EQ(sink.Texts(), QStringList{"Керівництво користувача не встановлене: немає файлу \"" +
                                        dir.File("zemlyar, керівництво.pdf") + "\"."});
}

// Without a program that shows PDF files Help says so in Ukrainian and names the manual, instead of the
// general text of a failed hand-over.
TEST(MainWindow, HelpThatCannotShowTheManualNamesIt) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram("zemlyar, керівництво.pdf"));
    // The stub opener always fails. It is restored before the ASSERT below, so an early return
    // cannot leave it installed for later tests.
    const TShellOpener previous = SetShellOpener([](const QString&) { return false; });
    TRecordingSink sink;
    TFormXMLMain w;
    w.Action("ACT_HELP")->trigger();
    SetShellOpener(previous);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].kind, TMsgKind::Warning);
    EXPECT_EQ(sink.messages[0].text,
              "Не вдалося показати керівництво користувача: у системі немає програми для перегляду файлів "
              "PDF.\rФайл керівництва: " +
                  dir.File("zemlyar, керівництво.pdf") +
                  "\rВстановіть програму перегляду PDF (наприклад, пакети xdg-utils і evince) або відкрийте "
                  "цей файл іншою програмою.");
}

// F1 opens the manual and Ctrl+Q leaves the program, from anywhere in the main window.
TEST(MainWindow, F1AndCtrlQ) {
    TTestProgramDir dir;
    TRecordingSink sink;
    TFormXMLMain w;
    EXPECT_EQ(w.findChild<QAction*>("MENU_HELP")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(w.findChild<QAction*>("MENU_EXIT")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    w.show();
    w.activateWindow();
    // Shortcuts only resolve in an active window, so the test waits for activation before sending
    // keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Keys go to the navigator, a child widget, to show that the shortcuts work from inside the
    // window and not only on the window itself.
    QTest::keyClick(w.Navigator(), Qt::Key_F1);
    EXPECT_TRUE(sink.LastText().startsWith("Керівництво користувача не встановлене"))
        << sink.LastText().toStdString();
    EXPECT_TRUE(w.isVisible());
    // Ctrl+Q runs the exit command, which hides the window.
    QTest::keyClick(w.Navigator(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
}

// The main window's keys go on working while the action log has the focus; the log's own Ctrl+C stays its
// own.
TEST(MainWindow, ItsKeysWorkInTheActionLog) {
    TTestProgramDir dir;
    TRecordingSink sink;
    TFormXMLMain w;
    // This log has no parent, so it is a separate top-level window that takes the focus away from
    // the main window.
    TFormLogDlg log;
    w.SetLogWindow(&log);
    int saves = 0;
    w.SetCommandHandler(QStringLiteral("ACT_SAVE_XML_NGO"), [&saves] { ++saves; });
    w.show();
    w.LogLine(QStringLiteral("рядок логу"));
    w.ShowActionLog();
    log.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&log));
    auto* list = log.findChild<QWidget*>("ListBoxLog");
    ASSERT_NE(list, nullptr);
    list->setFocus();
    // Each case pairs a key with a check of its effect. The cases run in order, so saves == 1 also
    // proves that Ctrl+S fired only once.
    const struct {
        QKeyCombination key;
        std::function<bool()> done;
        const char* what;
    } cases[] = {
        {Qt::CTRL | Qt::Key_S, [&saves] { return saves == 1; }, "Ctrl+S saves the file"},
        {QKeyCombination(Qt::Key_F1),
         [&sink] { return sink.LastText().startsWith("Керівництво користувача не встановлене"); }, "F1 help"},
        {Qt::CTRL | Qt::Key_C,
         [] { return QApplication::clipboard()->text() == QStringLiteral("рядок логу"); }, "Ctrl+C copies"},
    };
    // The clipboard is cleared first, so a match after Ctrl+C can only come from the log's own
    // copy of the selected line.
    QApplication::clipboard()->clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::keyClick(list, c.key.key(), c.key.keyboardModifiers());
        EXPECT_TRUE(c.done());
    }
    log.hide();
    w.close();
}

TEST(MainWindow, HelpOpensTheShippedManual) {
    // The build makes the manual from its source with LibreOffice and puts it into the program folder.
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram("zemlyar, керівництво.pdf")) << "the build did not make the user manual";
    // The check on the "%PDF" header makes sure the copied manual is a real PDF and not an empty
    // placeholder.
    EXPECT_TRUE(ReadBytes(dir.File("zemlyar, керівництво.pdf")).startsWith("%PDF"));
    QStringList opened;
    // This stub records the path and reports success, so the window must open exactly that one
    // file and report nothing.
    const TShellOpener previous = SetShellOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    TRecordingSink sink;
    TFormXMLMain w;
    w.Action("ACT_HELP")->trigger();
    SetShellOpener(previous);
    EXPECT_EQ(opened, QStringList{dir.File("zemlyar, керівництво.pdf")});
    EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join('|').toStdString();
}

TEST(MainWindow, CaptionOnFirstShowAndFilePanel) {
    TTestProgramDir dir;
    TFormXMLMain w;
    // Before any file is open, the file panel shows only its label.
    EXPECT_EQ(w.FileCaption(), " Файл:");
    w.show();
    // The title is set once the window is shown, and it combines the app name and version from
    // GlobalVar.
    EXPECT_EQ(w.windowTitle(), GlobalVar().AppName + " v" + GlobalVar().AppVersion);
    w.close();
}

TEST(MainWindow, DroppedFilesOpenTheFirstXmlWhateverItsCase) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram("IN4XMLSchema.xml"));
    TRecordingSink sink;
    TFormXMLMain w;
    const QString upper = dir.File("Ділянка.XML");
    ASSERT_TRUE(QFile::copy(TestDataPath("shell/valuation-full.xml"), upper));
    // The first name ending in .xml in any letter case is opened, here the upper-case one. a.txt
    // is skipped and c.xml, which comes later, is ignored. The path returned is the file that was
    // opened.
    EXPECT_EQ(w.OpenDroppedFiles({dir.File("a.txt"), upper, dir.File("c.xml")}), upper);
    EXPECT_EQ(w.File.OpenedFile, upper);
    EXPECT_TRUE(w.HasWorkingCopy(true));
    // The working copy keeps the file's name in lower case.
    EXPECT_TRUE(w.File.WorkingCopy.endsWith("/ділянка.xml"));
    // A list with no XML file returns an empty string and leaves the file already open as it was.
    EXPECT_EQ(w.OpenDroppedFiles({dir.File("a.txt"), dir.File("d.doc")}), "");
    EXPECT_EQ(w.File.OpenedFile, upper);
    w.close();
}

TEST(MainWindow, ActionLogLinesAndPlace) {
    TTestProgramDir dir;
    TFormXMLMain w;
    TFormLogDlg log(&w);
    w.SetLogWindow(&log);
    w.LogLine("перший");
    // The empty line is not added, and the last line added becomes the selected one.
    w.LogLine("");
    w.LogLine("другий");
    EXPECT_EQ(log.Lines(), QStringList({"перший", "другий"}));
    EXPECT_EQ(log.SelectedLine(), "другий");
    w.resize(1000, 700);
    w.show();
    w.ShowActionLog();
    EXPECT_TRUE(log.isVisible());
    // The log opens at a fixed horizontal offset from the main window's left frame edge.
    EXPECT_EQ(log.frameGeometry().left(), w.frameGeometry().left() + 227);
    w.close();
}

// The log is a window of its own that never stays above another one; it opens beside the navigator unless a
// window of the program (the wizard) is there, and then beside that window instead of over its buttons.
TEST(MainWindow, ActionLogIsNotOverTheWizard) {
    TTestProgramDir dir;
    TFormXMLMain w;
    TFormLogDlg log;
    w.SetLogWindow(&log);
    // The log is an ordinary top-level window without the stays-on-top flag, so other windows can
    // cover it.
    EXPECT_FALSE(log.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(log.windowType(), Qt::Window);
    const QRect screen = w.screen()->availableGeometry();
    w.setGeometry(screen);
    w.show();
    QDialog wizard(&w);
    // Where the log would go: the bottom left of the main window, beside the navigator; there is room above.
    wizard.setGeometry(screen.left() + 100, screen.top() + screen.height() / 2 - 50, screen.width() - 300,
                       screen.height() / 3);
    wizard.show();
    w.ShowActionLog();
    EXPECT_TRUE(log.isVisible());
    const QRect l = log.frameGeometry();
    // The log must avoid the wizard entirely. On failure, its position and size are printed.
    EXPECT_FALSE(l.intersects(wizard.frameGeometry()))
        << l.x() << "," << l.y() << " " << l.width() << "x" << l.height();
    // While avoiding the wizard, the log must also stay fully on the available screen.
    EXPECT_TRUE(screen.contains(log.frameGeometry()));
    wizard.hide();
    log.hide();
    w.close();
}

// Rectangles are compared exactly. Wanted is (200,650) 300x100. A window spanning y 300..699 moves
// it just below, to y 700, which ends at the area's bottom of 800. A window reaching y 749 leaves
// no room below, so it moves right of that window, to x 700, which ends at 1000. When the whole
// area is covered, no place is clear and the wanted place is kept.
TEST(MainWindow, PlaceClearOfOtherWindows) {
    const QRect area(0, 0, 1000, 800);
    const QSize size(300, 100);
    const struct {
        const char* name;
        QRect wanted;
        QList<QRect> others;
        QRect expected;
    } cases[] = {
        {"nothing in the way", QRect(QPoint(200, 650), size), {}, QRect(QPoint(200, 650), size)},
        {"a window in the way: below it",
         QRect(QPoint(200, 650), size),
         {QRect(100, 300, 600, 400)},
         QRect(QPoint(200, 700), size)},
        {"no room below: to its right",
         QRect(QPoint(200, 650), size),
         {QRect(100, 300, 600, 450)},
         QRect(QPoint(700, 650), size)},
        {"the whole screen covered: the wanted place",
         QRect(QPoint(200, 650), size),
         {area},
         QRect(QPoint(200, 650), size)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceClearOf(c.wanted, c.others, area), c.expected);
    }
}

TEST(MainWindow, ClosingDeletesTheWorkingFolder) {
    TTestProgramDir dir;
    TFormXMLMain w;
    // The working copy is placed in a subfolder of TempDir. Closing the window must remove that
    // subfolder while keeping TempDir itself.
    const QString folder = GlobalVar().Settings.TempDir + "/0123456789";
    QDir().mkpath(folder);
    WriteBytes(folder + "/a.xml", "<a/>");
    w.File.WorkingCopy = folder + "/a.xml";
    w.show();
    w.close();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(GlobalVar().Settings.TempDir));
}

} // namespace
