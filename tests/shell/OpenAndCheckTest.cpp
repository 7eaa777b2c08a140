// Opening valuation files the way the open dialog and a drop do, the navigator built from them, the
// structure check with its counted log, and the jumps from the navigator and from findings.
#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "common/Settings.h"
#include "common/ui/ShellPorts.h"
#include "common/ui/TFormLogDlg.h"
#include "exchange/ExchangeDocument.h"
#include "shell/TFormXMLMain.h"
#include "support/FakeEditorPort.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Map port whose flags choose each call's outcome: refuse makes PrepareMapForFile return false,
// throwOnPrepare and throwOnBuild make prepare and build throw, and failBuild makes
// BuildMapObjects return false. builds counts build calls and selected records each selection as
// "layer number district".
struct TFakeMap : TMapViewPort {
    TFormXMLMain* main = nullptr;
    bool visible = true;
    bool refuse = false;
    bool throwOnBuild = false;
    bool throwOnPrepare = false;
    bool failBuild = false;
    int builds = 0;
    QStringList selected;
    bool IsMapVisible() const override { return visible; }
    void ShowMap() override { visible = true; }
    void CloseMap() override {}
    bool PrepareMapForFile(const QString&) override {
        // The drop test expects this exception text to reach the message shown to the user.
        if (throwOnPrepare) throw std::runtime_error("Система координат не підтримується");
        return !refuse;
    }
    void ClearLayers() override {}
    void RefreshMap() override {}
    void SelectMapObject(const QString& layer, int number, int district) override {
        selected << QStringLiteral("%1 %2 %3").arg(layer).arg(number).arg(district);
        // The map reports its selection back, as the map view does on every selection change.
        if (main) main->SelectNavigatorObject(layer, number, district);
    }
    bool BuildMapObjects(ExchangeDocument&) override {
        ++builds;
        // A throw here must not stop the file from opening; the geometry test expects the file
        // open without coordinates.
        if (throwOnBuild) throw std::runtime_error("Не знайдено точку 7");
        return !failBuild;
    }
};

// Each test gets a program folder holding the schema, the template and the tester, a recording
// sink, and the main window with its action log attached; editor and map ports are attached only
// by the tests that need them.
class OpenAndCheck : public ::testing::Test {
protected:
    // The ASSERT ends SetUp at the first file that cannot be copied, and the streamed name says
    // which one.
    void SetUp() override {
        for (const char* name : {"IN4XMLSchema.xml", "IN4XMLSchema.xsd", "testerxml"})
            ASSERT_TRUE(dir.CopyFromProgram(QString::fromLatin1(name))) << name;
        // Adds the owner execute bit to the copied tester so the check can start it;
        // CheckWithoutFileOrTesterSaysSo deletes the file to get the other message.
        QFile::setPermissions(dir.File("testerxml"),
                              QFile::permissions(dir.File("testerxml")) | QFile::ExeOwner);
        // Findings of the automatic check go to this log, which the tests read with Lines().
        w.SetLogWindow(&log);
        // Lets the map hand its selection back to the window; with main null SelectMapObject would
        // only record it.
        map.main = &w;
    }
    void TearDown() override { w.close(); }

    // Mimics the open dialog: the chosen path is placed in File.OpenedFile before OpenChosenFile
    // runs. After a refusal the tests expect OpenedFile back at what was open before, e.g. empty
    // when nothing was.
    bool Open(const QString& path) {
        w.File.OpenedFile = path;
        return w.OpenChosenFile();
    }
    // Column 0 text of every top-level navigator row in row order; the row indexes used by the
    // tests index into this list.
    QStringList Captions() const {
        QStringList out;
        for (int i = 0; i < w.Navigator()->topLevelItemCount(); ++i)
            out << w.Navigator()->topLevelItem(i)->text(0);
        return out;
    }
    // Subfolders of the temporary directory; the tests expect one while a file is open and none
    // after a failed open.
    QStringList WorkingFolders() const {
        return QDir(GlobalVar().Settings.TempDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    TTestProgramDir dir;
    TRecordingSink sink;
    TFormXMLMain w;
    // log is created after w with w as its Qt parent, and being declared later it is destroyed
    // first, which takes it out of w's children; in the reverse order w would delete it and its
    // own destructor would then run a second time.
    TFormLogDlg log{&w};
    TFakeEditor editor;
    TFakeMap map;
};

// The six rows that both the full and the no-districts file show first, whatever sections they
// hold.
const QStringList kFixed = {"Редактор XML файлу",        "Мапа",
                            "Перегляд файлу у блокноті", "Розділ: Службові дані",
                            "Розділ: Ліцензіат",         "Розділ: Метрична інформація"};

// A land-management file is offered as the start of a new valuation; "Ні" leaves the file that is open as it
// is, "Так" hands the file to "НГО на діл. з XML". Any other file without a valuation block is refused.
TEST_F(OpenAndCheck, LandManagementFilesAreOfferedForANewValuation) {
    const QString offer =
        "Це файл землевпорядної документації. Почати нормативну грошову оцінку ділянки з цього файлу?";
    QStringList started;
    // The handler only records which file would be started, so the test can see whether "Так"
    // passed the file on.
    w.SetLandManagementHandler([&](const QString& file) { started << file; });
    const QString valuation = TestDataPath("shell/valuation-full.xml");
    ASSERT_TRUE(Open(valuation));
    // Snapshot of the open file's state, compared after every refused offer.
    const QString workingCopy = w.File.WorkingCopy;
    const int lines = w.Navigator()->topLevelItemCount();

    // Every sample land-management, parcel and three-* file; none may open, whatever the answer.
    const QStringList files =
        QDir(TestDataPath("exchange")).entryList({"land-management-*.xml", "parcel-*.xml", "three-*.xml"});
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        for (const TMsgButton answer : {TMsgButton::No, TMsgButton::Yes}) {
            SCOPED_TRACE(name.toStdString() + (answer == TMsgButton::Yes ? " Так" : " Ні"));
            sink.Clear();
            started.clear();
            // The sink answers the offer question with this button.
            sink.answers = {answer};
            const QString file = TestDataPath("exchange/" + name);
            // Open returns false for both answers: "Так" hands the file on instead of opening it.
            EXPECT_FALSE(Open(file));
            EXPECT_EQ(sink.questions, QStringList{offer});
            EXPECT_TRUE(sink.messages.isEmpty()) << sink.Texts().join('|').toStdString();
            // The handler call is only expected once pending events have run, so started is
            // checked after processEvents.
            QCoreApplication::processEvents();
            EXPECT_EQ(started, answer == TMsgButton::Yes ? QStringList{file} : QStringList());
            // The open file stays as it was.
            EXPECT_EQ(w.File.OpenedFile, valuation);
            EXPECT_EQ(w.File.WorkingCopy, workingCopy);
            EXPECT_TRUE(QFileInfo(workingCopy).isFile());
            EXPECT_EQ(w.Navigator()->topLevelItemCount(), lines);
            // No working folder is made for the offered file; the valuation's one stays.
            EXPECT_EQ(WorkingFolders().size(), 1);
        }
    }
}

TEST_F(OpenAndCheck, OtherFilesWithoutAValuationBlockAreRefused) {
    QStringList started;
    w.SetLandManagementHandler([&](const QString& file) { started << file; });
    QTemporaryDir tmp;
    // No root parcel, a ParcelInfo lacking ParcelMetricInfo, plain text and unclosed XML: none is
    // offered, each gets the same single warning.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"no parcel", "<?xml version=\"1.0\"?>\n<UkrainianCadastralExchangeFile><InfoPart><MetricInfo/>"
                      "</InfoPart></UkrainianCadastralExchangeFile>\n"},
        {"a parcel without its metric block",
         "<?xml version=\"1.0\"?>\n<UkrainianCadastralExchangeFile><InfoPart><CadastralZoneInfo>"
         "<CadastralQuarters><CadastralQuarterInfo><Parcels><ParcelInfo><ParcelLocationInfo/></ParcelInfo>"
         "</Parcels></CadastralQuarterInfo></CadastralQuarters></CadastralZoneInfo></InfoPart>"
         "</UkrainianCadastralExchangeFile>\n"},
        {"not XML", "ParcelInfo ParcelMetricInfo"},
        {"broken XML", "<UkrainianCadastralExchangeFile><InfoPart><CadastralZoneInfo>"},
    };
    // The plain-text case holds both element names as words yet is still refused without the
    // offer, so the land-management check needs parsed XML, not a text search.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        const QString file = tmp.filePath(QString::fromUtf8(c.name) + ".xml");
        WriteBytes(file, c.bytes);
        EXPECT_FALSE(Open(file));
        EXPECT_TRUE(sink.questions.isEmpty());
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].kind, TMsgKind::Warning);
        EXPECT_EQ(sink.messages[0].text, "У файлі відсутній блок NormativValuation");
        // Nothing was open before, so OpenedFile returns to empty and no navigator rows or working
        // folder remain.
        EXPECT_TRUE(w.File.OpenedFile.isEmpty());
        EXPECT_EQ(w.Navigator()->topLevelItemCount(), 0);
        EXPECT_TRUE(WorkingFolders().isEmpty());
    }
    // Pending events run once after all cases so that any queued handler call would show in
    // started.
    QCoreApplication::processEvents();
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(OpenAndCheck, AValuationFileFillsTheNavigatorAndIsCheckedAtOnce) {
    const QString path = TestDataPath("shell/valuation-full.xml");
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(w.FileCaption(), "  " + path);
    EXPECT_EQ(w.File.SaveAsFile, path);
    // The names file comes from the program folder, not from the folder of the opened file.
    EXPECT_EQ(w.File.NamesFile, GlobalVar().Settings.ProgramDir + "/IN4XMLSchema.names");
    EXPECT_TRUE(w.HasWorkingCopy(true));
    // The working copy keeps the file name, lies in the one working folder under TempDir and
    // starts byte for byte equal to the source.
    EXPECT_EQ(QFileInfo(w.File.WorkingCopy).fileName(), "valuation-full.xml");
    EXPECT_EQ(QFileInfo(w.File.WorkingCopy).absolutePath(),
              GlobalVar().Settings.TempDir + "/" + WorkingFolders().value(0));
    EXPECT_EQ(ReadBytes(w.File.WorkingCopy), ReadBytes(path));
    // The document is not left loaded after the navigator is built;
    // ReloadAfterMapEditNeverWritesAnEmptyDocument expects a reload to fail for that reason.
    EXPECT_FALSE(w.File.Document().IsActive());

    // Each section present gives one row, repeated elements give numbered "блок" rows and agro
    // groups follow the block that holds them: here valuation districts 1 and 2, and agricultural
    // districts 1 to 3 where 1 has one agro group, 2 none and 3 two.
    const QStringList expected = kFixed + QStringList{"Розділ: Опис території",
                                                      "Розділ: Об'єкт території",
                                                      "Розділ: НГО Оціночна ділянка",
                                                      "Розділ: НГО Місцерозташування",
                                                      "Розділ: НГО Коефіціенти",
                                                      "Розділ: НГО Оціночний район",
                                                      "    блок #1",
                                                      "    блок #2",
                                                      "Розділ: НГО ПСГ район",
                                                      "    блок #1",
                                                      "    блок #1 агрогрупа #1",
                                                      "    блок #2",
                                                      "    блок #3",
                                                      "    блок #3 агрогрупа #1",
                                                      "    блок #3 агрогрупа #2",
                                                      "Розділ: Виконавець техдок",
                                                      "Розділ: Відповідальний техдок",
                                                      "Розділ: Реквізити документації"};
    EXPECT_EQ(Captions(), expected);
    // Kind of each row in Captions() order, also stored as Qt::UserRole of column 0; e.g. row 12,
    // "    блок #1" of the valuation districts, has kind 12.
    const QList<int> kinds = {0,  2,  3,  1,  4,  5,  7,  8,  10, 6,  9,  11,
                              12, 12, 13, 14, 16, 14, 14, 16, 16, 17, 18, 19};
    QList<int> seen;
    for (const TNavigatorLine& l : w.NavigatorLines())
        seen << l.Kind;
    EXPECT_EQ(seen, kinds);
    for (int i = 0; i < w.Navigator()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w.Navigator()->topLevelItem(i);
        EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), kinds[i]);
        // Kinds 12, 14 and 16 are exactly the indented block and agro-group rows, and only they
        // carry a five-character text in column 1.
        const bool tagged = kinds[i] == 12 || kinds[i] == 14 || kinds[i] == 16;
        EXPECT_EQ(item->text(1).size(), tagged ? 5 : 0) << i;
    }
    // Row 20, "    блок #3 агрогрупа #2", holds its district number 3 in column 2; the
    // double-click test sees the same 3 reach the map.
    EXPECT_EQ(w.Navigator()->topLevelItem(20)->text(2), "3");
    // The region name is read from the file during the open.
    EXPECT_EQ(w.CurrentRegionName, "Київська");

    // The automatic check: the count first, then one line per finding.
    const QStringList lines = log.Lines();
    ASSERT_FALSE(lines.isEmpty());
    // With three log lines the first must read "Знайдено помилок: 2".
    EXPECT_EQ(lines[0], "Знайдено помилок: " + QString::number(lines.size() - 1));
    // The log window is shown after the automatic check.
    EXPECT_TRUE(log.isVisible());
}

TEST_F(OpenAndCheck, SectionsMissingFromTheFileGiveNoLines) {
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-no-districts-cp1251.xml")));
    // The cp1251 file lacks the territory, valuation district, contractor and requisites sections,
    // so those rows are absent; its region name still comes out decoded as "Львівська".
    const QStringList expected = kFixed + QStringList{"Розділ: НГО Оціночна ділянка",
                                                      "Розділ: НГО Місцерозташування",
                                                      "Розділ: НГО Коефіціенти",
                                                      "Розділ: НГО ПСГ район",
                                                      "    блок #1",
                                                      "    блок #1 агрогрупа #1"};
    EXPECT_EQ(Captions(), expected);
    EXPECT_EQ(w.CurrentRegionName, "Львівська");
}

TEST_F(OpenAndCheck, TheShippedTemplateOpensAsAValuationFile) {
    // The template copied in SetUp opens and gives rows beyond the fixed six.
    ASSERT_TRUE(Open(GlobalVar().Settings.ProgramDir + "/IN4XMLSchema.xml"));
    EXPECT_GT(w.NavigatorLines().size(), kFixed.size());
}

TEST_F(OpenAndCheck, AFileThatDoesNotParseLeavesNothingOpen) {
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    sink.Clear();
    // The broken file fails after a good one was open, and the earlier file is dropped as well.
    EXPECT_FALSE(Open(TestDataPath("shell/valuation-broken.xml")));
    EXPECT_TRUE(w.File.WorkingCopy.isEmpty());
    EXPECT_EQ(w.Navigator()->topLevelItemCount(), 0);
    EXPECT_TRUE(WorkingFolders().isEmpty()); // neither the old nor the new working folder stays
    ASSERT_FALSE(log.Lines().isEmpty());
    // The load error is written to the log as its first line.
    EXPECT_TRUE(log.Lines()[0].startsWith("Помилка завантаження файлу: "));
    // The check that follows a failed opening.
    EXPECT_EQ(sink.LastText(), "Файл ще не завантажений.");
}

TEST_F(OpenAndCheck, GeometryThatCannotBeReadStillOpensWithoutCoordinates) {
    w.SetMapViewPort(&map);
    // A thrown build error is caught: the file opens without coordinates.
    map.throwOnBuild = true;
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    EXPECT_FALSE(w.File.CoordinatesLoaded);
    map.throwOnBuild = false;
    // A build that returns false gives the same result.
    map.failBuild = true;
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    EXPECT_FALSE(w.File.CoordinatesLoaded);
    map.failBuild = false;
    // With a normal build the coordinates count as loaded.
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    EXPECT_TRUE(w.File.CoordinatesLoaded);
    // Only a refusal to prepare the map makes the open fail, and that clears the working copy and
    // its folder.
    map.refuse = true;
    sink.Clear();
    EXPECT_FALSE(Open(TestDataPath("shell/valuation-full.xml")));
    EXPECT_TRUE(w.File.WorkingCopy.isEmpty());
    EXPECT_TRUE(WorkingFolders().isEmpty());
}

TEST_F(OpenAndCheck, AFailureWhileOpeningADroppedFileIsShownAndTheWindowStaysUsable) {
    w.SetMapViewPort(&map);
    // The prepare call throws from inside the window's drop handling.
    map.throwOnPrepare = true;
    // A drag enter is sent before the drop because Qt delivers a drop only to a widget that
    // accepted the drag's enter event.
    auto drop = [this] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(TestDataPath("shell/valuation-full.xml"))});
        // As a drag from a file manager arrives: it enters the window, then drops.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    sink.Clear();
    // The exception must not leave the event handler; its text is shown as a message instead.
    EXPECT_NO_THROW(drop());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_TRUE(sink.LastText().contains("Система координат не підтримується"))
        << sink.LastText().toStdString();
    // No override cursor is left set after the failure.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The next drop opens the file.
    map.throwOnPrepare = false;
    drop();
    EXPECT_FALSE(w.File.WorkingCopy.isEmpty());
    EXPECT_TRUE(w.File.CoordinatesLoaded);
}

// Status tips of the recent-file entries in the File menu, top to bottom, each holding the full
// path; separators sharing the MENU_RECENT_ prefix are skipped.
QStringList RecentFilesListed(const TFormXMLMain& main) {
    QStringList out;
    for (const QAction* a : main.findChild<QMenu*>(QStringLiteral("MENU_FILE"))->actions())
        if (a->objectName().startsWith(QStringLiteral("MENU_RECENT_")) && !a->isSeparator())
            out << a->statusTip();
    return out;
}

// "Файл" lists the files last opened, the latest first and ten at most, also after a new start; an entry
// opens its file, one that is gone is said and leaves the list. A file dialog that never chose a folder
// starts where the last one chose.
TEST_F(OpenAndCheck, TheFileMenuListsTheFilesLastOpened) {
    QTemporaryDir folder;
    QStringList paths;
    // Eleven copies, one more than the list keeps.
    for (int i = 0; i < 11; ++i) {
        paths << folder.filePath(QStringLiteral("ділянка %1.xml").arg(i));
        ASSERT_TRUE(QFile::copy(TestDataPath("shell/valuation-full.xml"), paths.last()));
    }
    EXPECT_EQ(RecentFilesListed(w), QStringList());
    ASSERT_TRUE(Open(paths[0]));
    ASSERT_TRUE(Open(paths[1]));
    EXPECT_EQ(RecentFilesListed(w), QStringList({paths[1], paths[0]}));
    ASSERT_TRUE(Open(paths[0])); // once, at the top
    EXPECT_EQ(RecentFilesListed(w), QStringList({paths[0], paths[1]}));
    // After opening 2 to 10 the list holds 10 down to 2, then 0: ten entries, and paths[1], the
    // oldest, has dropped out.
    for (int i = 2; i < 11; ++i)
        ASSERT_TRUE(Open(paths[i]));
    QStringList expected;
    for (int i = 10; i >= 2; --i)
        expected << paths[i];
    expected << paths[0];
    EXPECT_EQ(RecentFilesListed(w), expected);

    // A new window reads the same list, so it is kept beyond the window that made it.
    TFormXMLMain again;
    EXPECT_EQ(RecentFilesListed(again), expected);
    // Entries are numbered from 1, so MENU_RECENT_3 is the third entry, expected[2]; opening it
    // moves it to the top.
    again.findChild<QAction*>(QStringLiteral("MENU_RECENT_3"))->trigger();
    EXPECT_EQ(again.File.OpenedFile, expected[2]);
    EXPECT_TRUE(QFileInfo::exists(again.File.WorkingCopy));
    EXPECT_EQ(RecentFilesListed(again).first(), expected[2]);

    // Triggering a deleted file's entry gives a message with its native-separator path, takes it
    // off the list and leaves the open file as it was.
    ASSERT_TRUE(QFile::remove(paths[5]));
    sink.Clear();
    const int gone = RecentFilesListed(again).indexOf(paths[5]);
    ASSERT_GE(gone, 0);
    // gone + 1 turns the list index into the entry's 1-based number.
    again.findChild<QAction*>(QStringLiteral("MENU_RECENT_%1").arg(gone + 1))->trigger();
    EXPECT_EQ(sink.LastText(), "Файл не знайдено:\r" + QDir::toNativeSeparators(paths[5]));
    EXPECT_FALSE(RecentFilesListed(again).contains(paths[5]));
    EXPECT_EQ(again.File.OpenedFile, expected[2]);
    again.close();

    // Dialog 77 never stored a folder, so it is expected to start in the folder dialog 1 stored
    // last.
    ASSERT_TRUE(WriteDialogFolder(1, folder.path()));
    EXPECT_EQ(ReadDialogFolder(77), folder.path());
}

// Row 13, the second valuation district block, stays selected when the same file is opened again.
TEST_F(OpenAndCheck, ReopeningKeepsTheSelectedLine) {
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    w.SelectNavigatorRow(13);
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    EXPECT_EQ(w.SelectedNavigatorRow(), 13);
}

TEST_F(OpenAndCheck, DoubleClickOpensTheEditorAtTheBlockAndSelectsTheMapObject) {
    w.SetEditorPort(&editor);
    w.SetMapViewPort(&map);
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    // The second agro group of agricultural district 3.
    const int row = Captions().indexOf("    блок #3 агрогрупа #2");
    ASSERT_GE(row, 0);
    w.SelectNavigatorRow(row);
    w.NavigatorDoubleClick();
    ASSERT_EQ(editor.loaded.size(), 1);
    // The editor receives the names file and the working copy joined by '|'.
    EXPECT_EQ(editor.loaded[0], w.File.NamesFile + "|" + w.File.WorkingCopy);
    ASSERT_EQ(editor.paths.size(), 1);
    // The navigator row becomes an element path with 1-based "#n" indices on the repeated
    // elements, here district #3 and agro group #2.
    EXPECT_EQ(editor.paths[0].join('\\'), "InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\"
                                          "NaturalAgriculturalsDistrict#3\\AgroGroups\\AgroGroup#2");
    // The map gets the agro-group layer, number 2 and district 3, and its selection reported back
    // leaves the same row selected.
    EXPECT_EQ(map.selected, QStringList({"Агрогрупа грунтів 2 3"}));
    EXPECT_EQ(w.SelectedNavigatorRow(), row);

    // A second double-click finds the editor visible and does not load it again.
    w.NavigatorDoubleClick();
    EXPECT_EQ(editor.loaded.size(), 1);

    // The map's own selection moves the navigator.
    w.SelectNavigatorObject("Оціночний район", 2, 1);
    EXPECT_EQ(Captions()[w.SelectedNavigatorRow()], "    блок #2");
    EXPECT_EQ(w.NavigatorLines()[w.SelectedNavigatorRow()].Kind, 12);
    // A layer the navigator does not know leaves the previous selection in place.
    w.SelectNavigatorObject("Шар користувача", 1, 1);
    EXPECT_EQ(w.NavigatorLines()[w.SelectedNavigatorRow()].Kind, 12);
}

// With the working copy deleted, a double-click neither loads the editor nor reports anything.
TEST_F(OpenAndCheck, DoubleClickWithoutWorkingCopyDoesNothing) {
    w.SetEditorPort(&editor);
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    w.SelectNavigatorRow(0);
    QFile::remove(w.File.WorkingCopy);
    sink.Clear();
    w.NavigatorDoubleClick();
    EXPECT_TRUE(editor.loaded.isEmpty());
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(OpenAndCheck, CheckWithoutFileOrTesterSaysSo) {
    // Before any open the check only says that no file is loaded.
    w.CheckCommand();
    EXPECT_EQ(sink.LastText(), "Файл ще не завантажений.");
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    // Removing the tester copied in SetUp gives the not-found message, which names testerxml.exe.
    QFile::remove(dir.File("testerxml"));
    w.CheckCommand();
    EXPECT_EQ(sink.LastText(), "Не знайдена програма тестування xml \"testerxml.exe\"");
}

TEST_F(OpenAndCheck, UnsavedEditorChangesAreCheckedInsteadOfTheWorkingCopy) {
    w.SetEditorPort(&editor);
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    // Compared afterwards to show the check of the editor's text leaves the working copy
    // untouched.
    const QByteArray before = ReadBytes(w.File.WorkingCopy);
    editor.visible = true;
    editor.saveEnabled = true; // the editor's copy is the broken file: the check reports on it
    w.CheckCommand();
    ASSERT_GE(log.Lines().size(), 2);
    EXPECT_NE(log.Lines()[0], "Знайдено помилок: 0");
    EXPECT_EQ(ReadBytes(w.File.WorkingCopy), before);
    // The check clears the editor's structure-changed flag, so jumps from its findings are not
    // warned about.
    EXPECT_FALSE(editor.structureChanged);
}

TEST_F(OpenAndCheck, FindingsJumpToTheEditor) {
    w.SetEditorPort(&editor);
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    // The count line, a finding with a line number and a finding with a backslash path.
    log.SetLines(
        {"Знайдено помилок: 2",
         "Стр№ 120: Елемент 'AgroGroup' має неповне утримання. Перелік можливих елементів: CodeAgroGroup",
         "InfoPart\\MetricInfo\\PointInfo: Елемент 'PointInfo' не очікується."});
    editor.structureChanged = false;
    // The count line gives no jump.
    log.SelectRow(0);
    log.FindSelectedInEditor();
    EXPECT_TRUE(editor.lines.isEmpty());
    log.SelectRow(1);
    log.FindSelectedInEditor();
    // "Стр№ 120" moves the editor to 119, one less than the number in the line.
    EXPECT_EQ(editor.lines, QList<int>({119}));
    log.SelectRow(2);
    log.FindSelectedInEditor();
    ASSERT_FALSE(editor.paths.isEmpty());
    // A path finding is split at backslashes into element names.
    EXPECT_EQ(editor.paths.last(), QStringList({"InfoPart", "MetricInfo", "PointInfo"}));
    EXPECT_TRUE(sink.messages.isEmpty() || sink.messages.last().kind != TMsgKind::Warning);

    // Once the structure changed after the check, each jump warns that the line may be wrong.
    editor.structureChanged = true;
    log.FindSelectedInEditor();
    EXPECT_EQ(sink.LastText(),
              "Була змінена структура файлу. Можливий перехід на неправильний рядок.\rНатисніть "
              "\"Перевірка\" ще раз і повторіть перехід.");
}

TEST_F(OpenAndCheck, WithoutTheEditorAFindingSelectsTheNavigatorLineOfItsSection) {
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    // A path inside the second valuation district.
    w.ShowInEditor("InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\ValuationDistricts\\Val"
                   "uationDistrict#2\\Km4");
    // Without an editor the path goes to the navigator: ValuationDistrict#2 selects that
    // district's block row.
    EXPECT_EQ(Captions()[w.SelectedNavigatorRow()], "    блок #2");
    EXPECT_EQ(w.NavigatorLines()[w.SelectedNavigatorRow()].Kind, 12);
    // A line number: the line of the first agro group's start tag of district 3.
    const QStringList text = QString::fromUtf8(ReadBytes(w.File.WorkingCopy)).split('\n');
    int agroLine = 0, districts = 0;
    for (int i = 0; i < text.size() && !agroLine; ++i) {
        if (text[i].contains("<NaturalAgriculturalsDistrict>")) ++districts;
        if (districts == 3 && text[i].contains("<Bagr>")) agroLine = i + 1;
    }
    ASSERT_GT(agroLine, 0);
    // A bare number is read as a line number, which lands inside the first agro group of district
    // 3.
    w.ShowInEditor(QString::number(agroLine));
    EXPECT_EQ(Captions()[w.SelectedNavigatorRow()], "    блок #3 агрогрупа #1");
}

TEST_F(OpenAndCheck, ReloadAfterMapEditNeverWritesAnEmptyDocument) {
    w.SetMapViewPort(&map);
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    const QByteArray before = ReadBytes(w.File.WorkingCopy);
    sink.Clear();
    EXPECT_FALSE(w.ReloadAfterMapEdit()); // nothing loaded into the document
    EXPECT_EQ(ReadBytes(w.File.WorkingCopy), before);
    // The failure is reported once, with the temporary-save prefix.
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages[0].text.startsWith("Отримана помилка тимчасового збереження:\r"));

    // An edit: the second valuation district goes; the navigator follows the saved copy.
    ExchangeDocument& doc = w.File.Document();
    ASSERT_TRUE(doc.LoadFromFile(w.File.WorkingCopy));
    pugi::xml_node districts = doc.DocumentElement()
                                   .child("InfoPart")
                                   .child("TerritorialZoneInfo")
                                   .child("Objects")
                                   .child("Lands")
                                   .child("NormativValuation")
                                   .child("ValuationDistricts");
    // Removes the last child of ValuationDistricts, the second district in the full file.
    districts.remove_child(districts.last_child());
    const int builds = map.builds;
    EXPECT_TRUE(w.ReloadAfterMapEdit());
    // The map objects are rebuilt once from the edited document.
    EXPECT_EQ(map.builds, builds + 1);
    // Kind-12 rows are the valuation district blocks: two before the edit, one after.
    int districtLines = 0;
    for (const TNavigatorLine& l : w.NavigatorLines())
        districtLines += l.Kind == 12;
    EXPECT_EQ(districtLines, 1);
    ExchangeDocument saved;
    ASSERT_TRUE(saved.LoadFromFile(w.File.WorkingCopy));
    // The saved copy is UTF-8 and the document is released again afterwards.
    EXPECT_EQ(saved.SourceEncoding(), TXmlEncoding::Utf8);
    EXPECT_FALSE(doc.IsActive());
}

TEST_F(OpenAndCheck, SaveWorkingCopyReportsTheSilentSavesProblem) {
    ASSERT_TRUE(Open(TestDataPath("shell/valuation-full.xml")));
    // A saver that shows a note and returns an empty string counts as failed: the note is caught
    // and shown only inside the error message.
    w.SetWorkingCopySaver([] {
        ShowInfo("Збережено без межі ділянки.");
        return QString();
    });
    sink.Clear();
    EXPECT_FALSE(w.SaveWorkingCopy());
    ASSERT_EQ(sink.messages.size(), 1); // the silenced note is not shown itself
    EXPECT_EQ(sink.messages[0].text, "Отримана помилка тимчасового збереження:\rЗбережено без межі ділянки.");
    // An empty string with no note means success, and nothing is shown.
    w.SetWorkingCopySaver([] { return QString(); });
    sink.Clear();
    EXPECT_TRUE(w.SaveWorkingCopy());
    EXPECT_TRUE(sink.messages.isEmpty());
}

} // namespace
