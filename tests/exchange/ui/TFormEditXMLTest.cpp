// The block editor on real files: opened from the navigator, a date and a coded value changed, a variant
// switched, a block added and one deleted, saved and read again; the structure check of its unsaved copy
// and the jump from a finding; view-only windows for other files.
#include "exchange/ui/TFormEditXML.h"
#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "common/ui/TFormDialog.h"
#include "common/ui/TFormLogDlg.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/ReferenceCache.h"
#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangePaths.h"
#include "exchange/ui/PickFromList.h"
#include "shell/TFormXMLMain.h"
#include "support/StatusAssert.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture for the editor tests. It copies the program's description, schema, reference database
// and the testerxml file into a scratch folder, then opens the database and loads one reference
// table. It wires the editor to the main window and its log, and swaps the list picker for a
// lambda that records each question and answers from a queue.
class EditorTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp stops the fixture there. Google Test then skips the test body, so
    // no test runs against a half-built fixture.
    void SetUp() override {
        // The failure message names the file that could not be copied, so a missing program file
        // is obvious.
        for (const char* name : {"IN4XMLSchema.xml", "IN4XMLSchema.xsd", "IN4XMLSchema.names",
                                 "IN4XMLSchemaD.names", "testerxml", "ref.db"})
            ASSERT_TRUE(dir.CopyFromProgram(QString::fromLatin1(name))) << name;
        // Adds owner execute permission to the copied testerxml, on top of whatever permissions
        // the copy already has.
        QFile::setPermissions(dir.File("testerxml"),
                              QFile::permissions(dir.File("testerxml")) | QFile::ExeOwner);
        // The reference database must open before the cache below can read from it. The ASSERT
        // ends SetUp if it fails.
        ASSERT_TRUE(Succeeded(connection.Open(QStringLiteral("Provider=QSQLITE;Data Source=ref.db"), true,
                                              GlobalVar().Settings)));
        TDataQuery query(connection);
        // Loads the table "техдокументація", keyed by code, ordered by id and titled by title. The
        // DocumentationType combo later draws its items as "code - title" from this cache.
        // ReferenceTitleOf reads from it too.
        ASSERT_TRUE(refs.LoadReference(query, QStringLiteral("техдокументація"), QStringLiteral("code"),
                                       QStringLiteral(" ORDER BY id"), QStringLiteral("title")));
        // The cache is handed over before any file is opened, so the first coded value the editor
        // shows can already be looked up.
        editor.SetReferenceCache(&refs);
        main.SetLogWindow(&log);
        // Links the main window's commands to this editor. After this, navigator double-clicks,
        // ShowInEditor, CheckCommand and GotoFindingLine act on the fixture's editor.
        RegisterEditorCommands(main, editor);
        // Each picker call is logged as "title|selected|items joined by ;". For example, a "Вибір"
        // question with the first item current logs "Вибір|0|SC42 - …". The next queued answer is
        // returned, or an empty QString once the queue is empty.
        SetListPicker([this](const QString& title, const QStringList& items, int selected) {
            asked << title + "|" + QString::number(selected) + "|" + items.join(";");
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    // The picker is restored first. Save is then switched off so that closing a changed editor
    // does not put the "Зберегти зміни?" question to a sink with no answers queued.
    void TearDown() override {
        SetListPicker({});
        editor.SetSaveEnabled(false);
        editor.close();
        main.close();
    }
    // Searches only the top-level navigator items, comparing column 0 exactly. It selects the
    // matching row before the double-click, because the double-click acts on the selected row. A
    // missing caption is a non-fatal failure, so the test goes on.
    void DoubleClickNavigator(const QString& caption) {
        for (int i = 0; i < main.Navigator()->topLevelItemCount(); ++i)
            if (main.Navigator()->topLevelItem(i)->text(0) == caption) {
                main.SelectNavigatorRow(i);
                main.NavigatorDoubleClick();
                return;
            }
        ADD_FAILURE() << "no navigator line " << caption.toStdString();
    }
    // Returns the selected node's element path with backslashes, e.g. "InfoPart\MetricInfo". It
    // returns an empty string when the selected index has no record.
    QString SelectedPath() const {
        const TNodeRec* rec = editor.Model()->Record(editor.SelectedIndex());
        return rec ? ElementPathOf(rec->Node).join('\\') : QString();
    }
    // Selects the value row of the element at the path.
    void SelectValueOf(const QString& path) {
        // The value row is taken to be child 0 of the element. The ASSERT_FALSE on IsElement
        // confirms that row 0 really is a value row and not a child element. A fatal failure
        // inside this helper returns only from the helper.
        ASSERT_TRUE(editor.SelectElementPath(SplitPath(path))) << path.toStdString();
        const QModelIndex element = editor.SelectedIndex();
        editor.SelectIndex(editor.Model()->index(0, 0, element), false);
        ASSERT_FALSE(editor.Model()->Record(editor.SelectedIndex())->IsElement);
    }

    // Every row's caption from the top, all rows built: the tree as the user would find it opened out.
    static void AllCaptions(TXmlEditorModel* model, const QModelIndex& at, int depth, QStringList& out) {
        // rowCount is called on every index it visits, so every row gets built. Each caption is
        // indented by one space per level: the root has none, its children have one, their
        // children two.
        for (int r = 0; r < model->rowCount(at); ++r) {
            const QModelIndex c = model->index(r, 0, at);
            out << QString(depth, QLatin1Char(' ')) + model->Caption(c);
            AllCaptions(model, c, depth + 1, out);
        }
    }
    // The rows the editor shows against rows built afresh over its document.
    void ExpectRowsFollowTheDocument() {
        // If undo or redo left a row stale, the captions would differ from a model reset over the
        // same document element and description root. Comparing the full opened-out lists finds
        // this.
        QStringList shown, fresh;
        AllCaptions(editor.Model(), {}, 0, shown);
        TXmlEditorModel rebuilt;
        rebuilt.Reset(editor.Document().DocumentElement(), editor.Model()->DescriptionRoot());
        AllCaptions(&rebuilt, {}, 0, fresh);
        EXPECT_EQ(shown, fresh);
    }

    // Members are built in declaration order. The folder and sink come first, the connection and
    // cache before SetUp uses them, and main before the log that takes it as parent.
    TTestProgramDir dir;
    TRecordingSink sink;
    // The connection carries its own name, "editor-test".
    TDataConnection connection{QStringLiteral("editor-test")};
    TReferenceCache refs;
    TFormXMLMain main;
    // The log is declared after main, so it is destroyed first and leaves main's child list before
    // main is destroyed.
    TFormLogDlg log{&main};
    TFormEditXML editor;
    // asked collects one line per picker question. answers holds the picker's replies, used in
    // order.
    QStringList asked;
    QStringList answers;
};

// One pass through editing: values, a variant, adding and deleting blocks, a structure check, a
// save, a reopen and jumps from findings, each checked against the written file.
TEST_F(EditorTest, EditSaveReopenAndJumpToAFinding) {
    main.File.OpenedFile = TestDataPath("shell/valuation-full.xml");
    // Opening the file alone does not show the editor. Only a navigator line or ShowInEditor does.
    ASSERT_TRUE(main.OpenChosenFile());
    EXPECT_FALSE(editor.isVisible());

    // "Редактор XML файлу" shows the working copy; a section line goes to its element.
    DoubleClickNavigator(QStringLiteral("Редактор XML файлу"));
    ASSERT_TRUE(editor.isVisible());
    // The editor edits the working copy, not the file the user opened. The description path comes
    // from the scratch program folder.
    EXPECT_EQ(editor.EditorFilePath, main.File.WorkingCopy);
    EXPECT_EQ(editor.EditorNamesPath, dir.File("IN4XMLSchema.names"));
    EXPECT_EQ(editor.Model()->Caption(editor.Model()->FirstRow()),
              QStringLiteral("UkrainianCadastralExchangeFile /Кореневий елемент"));
    // A section line selects its element and expands it, so the section's children are visible at
    // once.
    DoubleClickNavigator(QStringLiteral("Розділ: Метрична інформація"));
    EXPECT_EQ(SelectedPath(), QStringLiteral("InfoPart\\MetricInfo"));
    EXPECT_TRUE(editor.Tree()->isExpanded(editor.SelectedIndex()));

    // A date: shown dd.mm.yyyy, typed back and stored ISO.
    SelectValueOf(QStringLiteral("AdditionalPart\\ServiceInfo\\FileID\\FileDate"));
    EXPECT_TRUE(editor.ValueEdit()->isVisible());
    EXPECT_EQ(editor.TypeText()->text(), QStringLiteral("Дата гггг-мм-дд"));
    EXPECT_EQ(editor.ValueEdit()->text(), QStringLiteral("01.01.2000"));
    EXPECT_FALSE(editor.SaveEnabled());
    editor.ValueEdit()->setText(QStringLiteral("08.03.2024"));
    // A value change turns Save on but does not count as a structure change. The variant switch
    // below does.
    EXPECT_TRUE(editor.SaveEnabled());
    EXPECT_FALSE(editor.StructureChanged());

    // A coded value from the reference list, drawn "code - title".
    SelectValueOf(QStringLiteral("InfoPart\\TerritorialZoneInfo\\TechDocumentation\\DocumentationType"));
    // The combo opens with no current item (index -1). It holds more than two codes, each drawn as
    // its code, " - " and the title the cache gives for that code.
    ASSERT_TRUE(editor.ValueCombo()->isVisible());
    EXPECT_TRUE(editor.RefEditable()->isVisible());
    ASSERT_GT(editor.ValueCombo()->count(), 2);
    EXPECT_EQ(editor.ValueCombo()->currentIndex(), -1);
    EXPECT_EQ(editor.ValueCombo()->ItemDisplayText(1),
              editor.ValueCombo()->itemText(1) + " - " +
                  refs.ReferenceTitleOf("техдокументація", editor.ValueCombo()->itemText(1), true, false));
    const QString code = editor.ValueCombo()->itemText(1);
    editor.ValueCombo()->setCurrentIndex(1);
    // Once a code is chosen, the value row's caption becomes the bare code, not the "code - title"
    // text.
    EXPECT_EQ(editor.Model()->Caption(editor.SelectedIndex()), code);

    // The coordinate system from SC42 to SC63 "T".
    ASSERT_TRUE(editor.SelectElementPath({"InfoPart", "MetricInfo", "CoordinateSystem", "SC42"}));
    // The queued answer is the display text of the SC63 item, as the picker offers it.
    answers << QStringLiteral("SC63 \"T\" - Система координат 1963 року");
    editor.ChangeTypeCommand();
    ASSERT_EQ(asked.size(), 1);
    // The question's title is "Вибір" and its selected index is 0: SC42, the current variant, is
    // listed first and marked as chosen.
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Вибір|0|SC42 - ")));
    EXPECT_EQ(SelectedPath(), QStringLiteral("InfoPart\\MetricInfo\\CoordinateSystem\\SC63"));
    // Replacing an element with another variant counts as a structure change, unlike the value
    // edits above.
    EXPECT_TRUE(editor.StructureChanged());

    // A second Phone after the first; the Fax deleted.
    const QString contact = QStringLiteral("AdditionalPart\\InfoLandWork\\Executor\\Executor\\ContactInfo");
    ASSERT_TRUE(editor.SelectElementPath(SplitPath(contact)));
    // When the picker returns "Phone", the new Phone is inserted right after the existing one, at
    // row 1, and is left selected.
    answers << QStringLiteral("Phone");
    editor.AddBlockCommand();
    ASSERT_EQ(asked.size(), 2);
    // The add-block question has no preselected item (selected is -1), and its list starts with
    // Phone.
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("Додавання блоку|-1|Phone")));
    EXPECT_EQ(SelectedPath(), contact + "\\Phone");
    EXPECT_EQ(editor.SelectedIndex().row(), 1);
    ASSERT_TRUE(editor.SelectElementPath(SplitPath(contact + "\\Fax")));
    // If no question is asked, this Yes stays queued. The sink.Clear below drops it before the
    // root deletion.
    sink.answers << TMsgButton::Yes; // the Fax may be marked mandatory
    editor.DeleteBlockCommand();

    // The root stays: deleting it is refused and nothing is written empty.
    editor.SelectIndex(editor.Model()->FirstRow(), false);
    sink.Clear();
    editor.DeleteBlockCommand();
    EXPECT_EQ(sink.LastText(), QStringLiteral("Ці блоки є обов'язковими для ХМЛ."));
    EXPECT_TRUE(editor.Document().DocumentElement());

    // The check runs on the unsaved copy; the working copy stays as it was until "Зберегти".
    const QByteArray before = ReadBytes(main.File.WorkingCopy);
    main.CheckCommand();
    EXPECT_EQ(ReadBytes(main.File.WorkingCopy), before);
    // Running the check clears the structure-changed flag, even though nothing was saved.
    EXPECT_FALSE(editor.StructureChanged());
    const QStringList findings = log.Lines();
    ASSERT_GE(findings.size(), 1);
    // The log's first line opens with the count of errors found.
    EXPECT_TRUE(findings[0].startsWith(QStringLiteral("Знайдено помилок: ")));

    // Save writes the working copy. The file is then read back with a separate ExchangeDocument,
    // so the checks see what is on disk and not the editor's memory.
    editor.SaveCommand();
    EXPECT_FALSE(editor.SaveEnabled());
    ExchangeDocument saved;
    ASSERT_TRUE(saved.LoadFromFile(main.File.WorkingCopy));
    const pugi::xml_node root = saved.DocumentElement();
    EXPECT_EQ(
        ElementText(FindNodeAtPath(root, {}, SplitPath("AdditionalPart\\ServiceInfo\\FileID\\FileDate"))),
        QStringLiteral("2024-03-08"));
    EXPECT_EQ(
        ElementText(FindNodeAtPath(
            root, {}, SplitPath("InfoPart\\TerritorialZoneInfo\\TechDocumentation\\DocumentationType"))),
        code);
    const pugi::xml_node cs = FindNodeAtPath(root, {}, SplitPath("InfoPart\\MetricInfo\\CoordinateSystem"));
    EXPECT_FALSE(cs.child("SC42"));
    // SC63 is written together with its child T, the variant the picker's "SC63 \"T\"" answer
    // named.
    EXPECT_TRUE(cs.child("SC63").child("T"));
    const pugi::xml_node ci = FindNodeAtPath(root, {}, SplitPath(contact));
    // The original Phone plus the added one make two, and Fax is gone.
    EXPECT_EQ(CountChildrenNamed(ci, "Phone"), 2);
    EXPECT_FALSE(ci.child("Fax"));

    // Reopened, the editor shows the saved file; the jump from a finding selects its line or its path.
    editor.close();
    DoubleClickNavigator(QStringLiteral("Редактор XML файлу"));
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(ElementText(FindNodeAtPath(editor.Document().DocumentElement(), {},
                                         SplitPath("AdditionalPart\\ServiceInfo\\FileID\\FileDate"))),
              QStringLiteral("2024-03-08"));
    main.CheckCommand();
    // A finding given as "Стр№ 3: …" is resolved by its line number, here landing on
    // AdditionalPart. The second form below is resolved by the path before the colon.
    main.GotoFindingLine(QStringLiteral("Стр№ 3: Елемент 'AdditionalPart': тест"), 1);
    EXPECT_EQ(SelectedPath(), QStringLiteral("AdditionalPart"));
    main.GotoFindingLine(QStringLiteral("InfoPart\\MetricInfo\\PointInfo: тест"), 1);
    EXPECT_EQ(SelectedPath(), QStringLiteral("InfoPart\\MetricInfo\\PointInfo"));
    // A jump by path also expands the element it lands on.
    EXPECT_TRUE(editor.Tree()->isExpanded(editor.SelectedIndex()));
}

// Searching with an empty box, searching that wraps around the end, and closing with unsaved
// changes.
TEST_F(EditorTest, ClosingWithChangesAsksAndSearchWrapsAround) {
    main.File.OpenedFile = TestDataPath("shell/valuation-full.xml");
    ASSERT_TRUE(main.OpenChosenFile());
    // ShowInEditor opens the editor with MetricInfo selected, and the search starts from there.
    ASSERT_TRUE(main.ShowInEditor(QStringLiteral("InfoPart\\MetricInfo")));

    // Search: an empty text shows the balloon; the end of the file asks to start again.
    editor.SearchEdit()->clear();
    // An empty search box gives a balloon, not a question. The balloon ends with the "no value
    // entered" text.
    editor.SearchCommand();
    ASSERT_EQ(sink.balloons.size(), 1);
    EXPECT_TRUE(sink.balloons[0].endsWith(QStringLiteral("Не уведено значення.")));
    EXPECT_EQ(sink.lastBalloonKind, 2);
    editor.SearchEdit()->setText(QStringLiteral("FileGUID"));
    sink.answers << TMsgButton::Yes;
    // FileGUID does not lie after MetricInfo. The Yes answers the wrap-around question, and the
    // search then finds it from the top.
    editor.SearchCommand(); // from MetricInfo on: not found below, found from the top
    ASSERT_EQ(sink.questions.size(), 1);
    // The question quotes the search text in lower case: "FileGUID" appears as "fileguid".
    EXPECT_EQ(sink.questions[0], QStringLiteral("\"fileguid\" не знайдено. Почати з початку?"));
    EXPECT_EQ(SelectedPath(), QStringLiteral("AdditionalPart\\ServiceInfo\\FileID\\FileGUID"));

    SelectValueOf(QStringLiteral("AdditionalPart\\ServiceInfo\\Software"));
    editor.ValueEdit()->setText(QStringLiteral("Інша"));
    // Cancel on the save question keeps the window open with its changes.
    sink.answers << TMsgButton::Cancel;
    editor.close();
    EXPECT_TRUE(editor.isVisible());
    // No closes the window without saving. The working copy then does not contain the typed
    // "Інша".
    sink.answers << TMsgButton::No;
    editor.close();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(sink.questions.last(), QStringLiteral("Зберегти зміни?"));
    EXPECT_FALSE(ReadBytes(main.File.WorkingCopy).contains("Інша"));
}

// Typing on a row types its value; it never searches the tree for a row starting with that letter.
TEST_F(EditorTest, TypingOnARowTypesItsValueAndStaysOnTheRow) {
    main.File.OpenedFile = TestDataPath("shell/valuation-full.xml");
    ASSERT_TRUE(main.OpenChosenFile());
    ASSERT_TRUE(main.ShowInEditor(QStringLiteral("InfoPart\\MetricInfo")));
    const struct {
        const char* what;
        bool valueRow; // the value row under the element, or the element's own row
        const char* typed;
    } cases[] = {
        {"a value row", true, "Ab"},
        {"an element row, no value box", false, "Ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.valueRow)
            SelectValueOf(QStringLiteral("AdditionalPart\\ServiceInfo\\Software"));
        else
            ASSERT_TRUE(editor.SelectElementPath(SplitPath(QStringLiteral("AdditionalPart\\ServiceInfo"))));
        const QModelIndex before = editor.SelectedIndex();
        const QString valueBefore = editor.ValueEdit()->text();
        editor.Tree()->setFocus();
        QTest::keyClicks(editor.Tree(), QString::fromLatin1(c.typed));
        EXPECT_EQ(editor.SelectedIndex(), before);
        if (c.valueRow) {
            // On a value row, the letters are appended to the value box and the edit turns Save
            // on.
            EXPECT_EQ(editor.ValueEdit()->text(), valueBefore + QString::fromLatin1(c.typed));
            EXPECT_TRUE(editor.SaveEnabled());
        }
    }
}

// The editor comes back in front of the main window after its own messages and after a check of its copy,
// so that what the messages speak of can be seen.
TEST_F(EditorTest, TheEditorStaysInFrontAfterItsMessagesAndAfterACheck) {
    main.File.OpenedFile = TestDataPath("shell/valuation-full.xml");
    ASSERT_TRUE(main.OpenChosenFile());
    main.show();
    ASSERT_TRUE(main.ShowInEditor(QStringLiteral("InfoPart\\MetricInfo")));
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a refused deletion",
         [this] {
             editor.SelectIndex(editor.Model()->FirstRow(), false);
             editor.DeleteBlockCommand();
         }},
        {"a search not found, not started again",
         [this] {
             editor.SearchEdit()->setText(QStringLiteral("немає такого"));
             sink.answers << TMsgButton::No;
             editor.SearchCommand();
         }},
        {"the main window's structure check", [this] { main.Action("ACT_CHECK")->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        main.activateWindow();
        // Waits up to two seconds for main to be active, so the later check really shows the
        // editor being raised again.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &main; }, 2000));
        sink.Clear();
        c.run();
        // Passes only if the action put out a message, a question or a log line.
        EXPECT_FALSE(sink.messages.isEmpty() && sink.questions.isEmpty() && log.Lines().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &editor; }, 2000));
    }
}

// Opens a file other than the working copy in a separate view-only window. That window uses its
// own description, so its path is left empty.
TEST_F(EditorTest, OtherFilesOpenInViewOnlyWindowsWithTheirOwnDescriptions) {
    TFormEditXML* view = OpenViewOnlyEditor(TestDataPath("exchange/land-management-urban-4624280900.xml"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->ViewOnly);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->EditorNamesPath.isEmpty());
    ASSERT_TRUE(view->SelectElementPath({"InfoPart", "CadastralZoneInfo"}));
    // The land-management description file: CadastralZoneInfo is described there.
    EXPECT_TRUE(
        view->Model()->Caption(view->SelectedIndex()).startsWith(QStringLiteral("CadastralZoneInfo /")));
    // In a view-only window the delete, add-block and change-type items are hidden from the tree
    // menu.
    EXPECT_FALSE(view->TreeAction(QStringLiteral("POPUP_DELETE"))->isVisible());
    EXPECT_FALSE(view->TreeAction(QStringLiteral("POPUP_ADD_BLOCK"))->isVisible());
    EXPECT_FALSE(view->TreeAction(QStringLiteral("POPUP_CHANGE_TYPE"))->isVisible());
    // Calling the delete command directly still removes nothing: CadastralZoneInfo can be selected
    // afterwards.
    view->DeleteBlockCommand();
    EXPECT_TRUE(view->SelectElementPath({"InfoPart", "CadastralZoneInfo"}));
    // Edits stay in memory: no save button, no question on closing.
    ASSERT_TRUE(view->SelectElementPath({"AdditionalPart", "ServiceInfo", "Software"}));
    view->SelectIndex(view->Model()->index(0, 0, view->SelectedIndex()), false);
    view->ValueEdit()->setText(QStringLiteral("x"));
    // Values can be edited in memory, but Save never turns on.
    EXPECT_FALSE(view->SaveEnabled());
    sink.Clear();
    QPointer<TFormEditXML> guard(view);
    view->close();
    // Closing the view-only window deletes it later. Posting DeferredDelete events here completes
    // the deletion, and the QPointer becomes null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(sink.questions.isEmpty());

    // An unreadable file: the message, and no window.
    const QString bad = dir.File("bad.xml");
    // The tags do not close in matching order, so the document cannot be parsed.
    WriteBytes(bad, "<A><B></A>");
    EXPECT_EQ(OpenViewOnlyEditor(bad), nullptr);
    // The message begins with the XML-loading caption, a carriage return, then "Помилка: ".
    EXPECT_TRUE(sink.LastText().startsWith(QStringLiteral("Завантаження файлу XML.\rПомилка: ")));
}

TEST_F(EditorTest, AMissingDescriptionFileIsNamed) {
    QFile::remove(dir.File("IN4XMLSchema.names"));
    // With an empty description path, the editor falls back to IN4XMLSchema.names in the program
    // folder. Since that file was just removed, the load fails.
    EXPECT_FALSE(editor.LoadEditorDocument(QString(), TestDataPath("shell/valuation-full.xml")));
    // The message names the full path of the missing file. No rows are left in the model.
    EXPECT_EQ(sink.LastText(), QStringLiteral("Завантаження бібліотеки XML.Помилка: Відсутній шаблон \"") +
                                   dir.File("IN4XMLSchema.names") + "\".");
    EXPECT_EQ(editor.Model()->rowCount(), 0);
}

// A file laid out by hand: several elements on a line, a comment, and Attachments (which give no rows).
const char* const kHandLaidOut =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<UkrainianCadastralExchangeFile><!-- зведено вручну -->\n"
    "  <AdditionalPart><ServiceInfo><FileID><FileDate>2000-01-01</FileDate></FileID>\n"
    "  <Software>Zemlyar</Software></ServiceInfo></AdditionalPart>\n"
    "  <InfoPart>\n"
    "    <Attachments><Attachment><Name>план.pdf</Name></Attachment></Attachments>\n"
    "    <MetricInfo><!-- точки -->\n"
    "      <PointInfo><Point><UIDP>1</UIDP></Point></PointInfo></MetricInfo>\n"
    "  </InfoPart>\n"
    "</UkrainianCadastralExchangeFile>\n";

// The 1-based line of the first start tag of the element in the file's text; 0 when none.
int LineOfStartTag(const QString& file, const QString& name) {
    const QStringList lines = QString::fromUtf8(ReadBytes(file)).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains("<" + name + ">") || lines[i].contains("<" + name + " ")) return i + 1;
    return 0;
}

// Go-to-line checked on a hand-laid-out file, then after a save, then after an unsaved edit. Each
// time the expected line is recomputed from the file on disk.
TEST_F(EditorTest, GoToLineLandsOnTheElementBeforeAndAfterASave) {
    const QString file = dir.File("hand.xml");
    WriteBytes(file, kHandLaidOut);
    ASSERT_TRUE(editor.LoadEditorDocument(dir.File("IN4XMLSchema.names"), file));
    const QStringList paths = {
        "AdditionalPart",       "AdditionalPart\\ServiceInfo\\Software", "InfoPart",
        "InfoPart\\MetricInfo", "InfoPart\\MetricInfo\\PointInfo",
    };
    auto checkLines = [&](const char* when) {
        for (const QString& path : paths) {
            const int line = LineOfStartTag(file, path.section('\\', -1));
            ASSERT_GT(line, 0) << when << " " << path.toStdString();
            // Going back to the first row before each jump makes sure a selection left over from
            // an earlier path cannot pass.
            editor.SelectIndex(editor.Model()->FirstRow(), false);
            EXPECT_TRUE(editor.SelectLine(line)) << when << " " << path.toStdString();
            EXPECT_EQ(SelectedPath(), path) << when << " line " << line;
        }
        // A line inside Attachments selects nothing.
        EXPECT_FALSE(editor.SelectLine(LineOfStartTag(file, "Name"))) << when;
    };
    checkLines("as read");

    SelectValueOf(QStringLiteral("AdditionalPart\\ServiceInfo\\FileID\\FileDate"));
    editor.ValueEdit()->setText(QStringLiteral("08.03.2024"));
    editor.SaveCommand();
    ASSERT_FALSE(editor.SaveEnabled());
    const QByteArray saved = ReadBytes(file);
    // The save keeps the comment and the Attachments block. The lines are found again in the text
    // as saved.
    ASSERT_TRUE(saved.contains("<!-- зведено вручну -->"));
    ASSERT_TRUE(saved.contains("<Attachments>"));
    checkLines("after the save");

    // A value edited after the save moves no line; the jump still lands.
    SelectValueOf(QStringLiteral("AdditionalPart\\ServiceInfo\\Software"));
    // Typing without saving leaves the file unchanged. The lines read from it must still match the
    // rows.
    editor.ValueEdit()->setText(QStringLiteral("Інша"));
    checkLines("edited after the save");
}

// A right-click selects the row under the pointer. The value panel then follows that row, and it
// only accepts typing when that row is a value row.
TEST_F(EditorTest, TheValuePanelFollowsTheRowARightClickHighlights) {
    const QString file = dir.File("hand.xml");
    WriteBytes(file, kHandLaidOut);
    ASSERT_TRUE(editor.LoadEditorDocument(dir.File("IN4XMLSchema.names"), file));
    editor.ShowEditor();
    // Clicks need the window on screen, so the test waits until it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    const QString fileDate = QStringLiteral("AdditionalPart\\ServiceInfo\\FileID\\FileDate");
    const QString software = QStringLiteral("AdditionalPart\\ServiceInfo\\Software");
    struct TCase {
        bool valueRow;    // right-click the value row of Software, else its element row
        bool editVisible; // the edit box shows afterwards
    };
    // The element row first: Software keeps its value for the second case.
    for (const TCase& c : {TCase{false, false}, TCase{true, true}}) {
        SCOPED_TRACE(c.valueRow ? "value row" : "element row");
        // FileDate's value row is selected first, so the value box is visible and bound to
        // FileDate.
        SelectValueOf(fileDate);
        ASSERT_TRUE(editor.ValueEdit()->isVisible());
        ASSERT_TRUE(editor.SelectElementPath(SplitPath(software)));
        // Software's row is found by path. Reselecting FileDate afterwards leaves the panel
        // editing FileDate when the right-click arrives.
        QModelIndex target = editor.SelectedIndex();
        if (c.valueRow) target = editor.Model()->index(0, 0, target);
        SelectValueOf(fileDate); // back: the panel edits FileDate
        editor.Tree()->scrollTo(target);
        const QPoint at = editor.Tree()->visualRect(target).center();
        // Whether the mouse press opens the menu depends on the platform. If it did not open, a
        // context-menu event at the same point is sent instead.
        QTest::mousePress(editor.Tree()->viewport(), Qt::RightButton, {}, at);
        if (!editor.TreeMenu()->isVisible()) { // the platform opens it on the press or on the release
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, editor.Tree()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(editor.Tree()->viewport(), &menu);
        }
        EXPECT_TRUE(editor.TreeMenu()->isVisible());
        // Escape closes the menu without choosing anything. Processing events lets it hide.
        if (editor.TreeMenu()->isVisible()) QTest::keyClick(editor.TreeMenu(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(editor.TreeMenu()->isVisible());
        EXPECT_EQ(editor.SelectedIndex(), target);
        // The value box is visible only after clicking the value row. After the element row it is
        // hidden.
        EXPECT_EQ(editor.ValueEdit()->isVisible(), c.editVisible);
        if (c.editVisible) {
            EXPECT_EQ(editor.ValueEdit()->text(), QStringLiteral("Zemlyar"));
        }
        // Typing goes to the highlighted row or nowhere, never to FileDate.
        editor.ValueEdit()->setText(QStringLiteral("2030-01-01"));
        const pugi::xml_node root = editor.Document().DocumentElement();
        EXPECT_EQ(ElementText(FindNodeAtPath(root, {}, SplitPath(fileDate))), QStringLiteral("2000-01-01"));
        EXPECT_EQ(ElementText(FindNodeAtPath(root, {}, SplitPath(software))),
                  c.valueRow ? QStringLiteral("2030-01-01") : QStringLiteral("Zemlyar"));
    }
}

} // namespace

// Pictures for docs/screenshots (only when ZEMLYAR_SCREENSHOT_DIR names a folder).
TEST_F(EditorTest, Screenshots) {
    // Pictures are made only when ZEMLYAR_SCREENSHOT_DIR is set. Otherwise the test is skipped.
    const QString out = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "pictures only on request";
    TFormEditXML* view = OpenViewOnlyEditor(TestDataPath("exchange/land-management-urban-4624280900.xml"));
    ASSERT_TRUE(view);
    TDataQuery query(connection);
    // The Purpose value in the land-management file is drawn from the "цільове_використання"
    // reference, which SetUp does not load.
    ASSERT_TRUE(refs.LoadReference(query, QStringLiteral("цільове_використання"), QStringLiteral("code"),
                                   QStringLiteral(" ORDER BY id"), QStringLiteral("title")));
    view->SetReferenceCache(&refs);
    // The window has a fixed size, and events are processed after each step, so layout and
    // scrolling are done before grab renders the widget.
    view->resize(900, 760);
    QApplication::processEvents();
    ASSERT_TRUE(
        view->SelectElementPath({"InfoPart", "CadastralZoneInfo", "CadastralQuarters", "CadastralQuarterInfo",
                                 "Parcels", "ParcelInfo", "CategoryPurposeInfo", "Purpose"}));
    view->SelectIndex(view->Model()->index(0, 0, view->SelectedIndex()), false);
    QApplication::processEvents();
    view->Tree()->scrollTo(view->SelectedIndex(), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    EXPECT_TRUE(view->grab().save(out + "/xml-editor-land-management.png"));
    view->close();

    main.File.OpenedFile = TestDataPath("shell/valuation-full.xml");
    ASSERT_TRUE(main.OpenChosenFile());
    log.hide();
    ASSERT_TRUE(main.ShowInEditor(QStringLiteral("InfoPart\\TerritorialZoneInfo\\TechDocumentation")));
    editor.resize(900, 760);
    QApplication::processEvents();
    SelectValueOf(QStringLiteral("InfoPart\\TerritorialZoneInfo\\TechDocumentation\\DocumentationType"));
    // Choosing item 2 puts a code and its title in the combo for the second picture.
    editor.ValueCombo()->setCurrentIndex(2);
    QApplication::processEvents();
    editor.Tree()->scrollTo(editor.SelectedIndex(), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    EXPECT_TRUE(editor.grab().save(out + "/xml-editor-valuation-reference.png"));
}

TEST_F(EditorTest, TheVariantIsChosenInTheDataEntryDialog) {
    // With no list picker set, ChangeTypeCommand shows a modal TFormDialog instead.
    SetListPicker({});
    main.File.OpenedFile = TestDataPath("shell/valuation-full.xml");
    ASSERT_TRUE(main.OpenChosenFile());
    ASSERT_TRUE(main.ShowInEditor(QStringLiteral("AdditionalPart\\InfoLandWork\\Executor\\TaxNumber")));
    QString title, shown;
    // The timer fires once the modal loop is running. It reads the active modal dialog, picks item
    // 2 of field B0, and saves to close the dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFormDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        title = dialog->windowTitle();
        shown = dialog->FieldText(QStringLiteral("B0"));
        auto* combo = qobject_cast<QComboBox*>(dialog->FieldControl(QStringLiteral("B0")));
        ASSERT_TRUE(combo);
        combo->setCurrentIndex(2);
        dialog->Save();
    });
    editor.ChangeTypeCommand();
    EXPECT_EQ(title, QStringLiteral("Вибір"));
    // The dialog shows the current variant as "TaxNumber - " followed by its title.
    EXPECT_EQ(shown, QStringLiteral("TaxNumber - Ідентифікаційний номер"));
    EXPECT_EQ(SelectedPath(), QStringLiteral("AdditionalPart\\InfoLandWork\\Executor\\EDDRNumber"));
    const TNodeRec* rec = editor.Model()->Record(editor.SelectedIndex());
    ASSERT_TRUE(rec);
    // After the switch to EDDRNumber, the new element keeps the old TaxNumber's text.
    EXPECT_EQ(ElementText(rec->Node), QStringLiteral("0000000000")); // the TaxNumber's value carried over
}

// Each kind of change undone and redone: the document text is exactly what it was, the rows follow, the
// entries name the change, and "Зберегти" follows the way back to the state last saved.
TEST_F(EditorTest, EveryChangeIsUndoneAndRedone) {
    main.File.OpenedFile = TestDataPath("shell/valuation-full.xml");
    ASSERT_TRUE(main.OpenChosenFile());
    DoubleClickNavigator(QStringLiteral("Редактор XML файлу"));
    ASSERT_TRUE(editor.isVisible());
    QUndoStack* stack = editor.UndoStack();
    ASSERT_TRUE(stack && editor.UndoAction() && editor.RedoAction());
    EXPECT_FALSE(editor.UndoAction()->isEnabled());
    // Compares the whole serialized document, so any leftover change in any part of the text shows
    // up.
    auto text = [this] { return editor.Document().SaveToBytes(); };
    const QByteArray original = text();

    const QString date = QStringLiteral("AdditionalPart\\ServiceInfo\\FileID\\FileDate");
    const QString docType =
        QStringLiteral("InfoPart\\TerritorialZoneInfo\\TechDocumentation\\DocumentationType");
    const QString contact = QStringLiteral("AdditionalPart\\InfoLandWork\\Executor\\Executor\\ContactInfo");
    struct TCase {
        const char* what;
        std::function<void()> change;
        QString entry;
    };
    // Two changes of one value in a row would be one command: the cases alternate.
    const std::vector<TCase> cases = {
        {"a date typed",
         [&] {
             SelectValueOf(date);
             editor.ValueEdit()->setText(QStringLiteral("08.03.2024"));
         },
         QStringLiteral("зміну значення FileDate")},
        {"a coded value chosen",
         [&] {
             SelectValueOf(docType);
             editor.ValueCombo()->setCurrentIndex(1);
         },
         QStringLiteral("зміну значення DocumentationType")},
        {"a variant switched",
         [&] {
             ASSERT_TRUE(editor.SelectElementPath({"InfoPart", "MetricInfo", "CoordinateSystem", "SC42"}));
             answers << QStringLiteral("SC63 \"T\" - Система координат 1963 року");
             editor.ChangeTypeCommand();
         },
         QStringLiteral("зміну типу SC42 на SC63")},
        {"a value typed key by key is one change",
         [&] {
             SelectValueOf(date);
             // Three setText calls on the same value make one undo entry: the stack count grows by
             // one for this case.
             for (const char* typed : {"1", "12.", "12.12.2012"})
                 editor.ValueEdit()->setText(QString::fromLatin1(typed));
         },
         QStringLiteral("зміну значення FileDate")},
        {"a block added",
         [&] {
             ASSERT_TRUE(editor.SelectElementPath(SplitPath(contact)));
             answers << QStringLiteral("Phone");
             editor.AddBlockCommand();
         },
         QStringLiteral("додавання блоку Phone")},
        {"a block deleted",
         [&] {
             ASSERT_TRUE(editor.SelectElementPath(SplitPath(contact + "\\Fax")));
             sink.answers << TMsgButton::Yes; // the Fax may be marked mandatory
             editor.DeleteBlockCommand();
         },
         QStringLiteral("видалення блоку Fax")},
        {"a coded value cleared",
         [&] {
             SelectValueOf(docType);
             // The third action of the combo's menu clears the coded value.
             editor.ComboMenu()->actions().at(2)->trigger(); // "Очистити"
         },
         QStringLiteral("зміну значення DocumentationType")},
    };
    // states[0] is the original text. Each case appends the text after its change, so states[i]
    // follows cases[i - 1].
    std::vector<QByteArray> states{original};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = text();
        const int count = stack->count();
        c.change();
        const QByteArray after = text();
        ASSERT_NE(after, before);
        // Each change adds exactly one entry, and the undo text is "Скасувати " plus the entry
        // name.
        EXPECT_EQ(stack->count(), count + 1);
        EXPECT_EQ(editor.UndoAction()->text(), QStringLiteral("Скасувати ") + c.entry);
        EXPECT_TRUE(editor.SaveEnabled());

        editor.UndoAction()->trigger();
        EXPECT_EQ(text(), before);
        EXPECT_EQ(editor.RedoAction()->text(), QStringLiteral("Повторити ") + c.entry);
        // Save stays on after an undo unless the undo returned to the state last saved. For the
        // first case, before equals original, so Save is off.
        EXPECT_EQ(editor.SaveEnabled(), before != original);
        ExpectRowsFollowTheDocument();

        editor.RedoAction()->trigger();
        EXPECT_EQ(text(), after);
        EXPECT_TRUE(editor.SaveEnabled());
        ExpectRowsFollowTheDocument();
        states.push_back(after);
    }

    // All the way back, then forward again; the value panel shows the value undone.
    for (size_t i = states.size() - 1; i > 0; --i)
        stack->undo();
    EXPECT_EQ(text(), original);
    EXPECT_FALSE(editor.SaveEnabled());
    SelectValueOf(date);
    // The value panel shows the undone date, 01.01.2000, not the last text typed.
    EXPECT_EQ(editor.ValueEdit()->text(), QStringLiteral("01.01.2000"));
    for (size_t i = 1; i < states.size(); ++i) {
        stack->redo();
        EXPECT_EQ(text(), states[i]) << cases[i - 1].what;
    }

    // Saving keeps the history; undone after the save there is something to save again, redone there is not.
    editor.SaveCommand();
    EXPECT_FALSE(editor.SaveEnabled());
    const QByteArray saved = ReadBytes(main.File.WorkingCopy);
    EXPECT_TRUE(editor.UndoAction()->isEnabled());
    stack->undo();
    EXPECT_TRUE(editor.SaveEnabled());
    // An undo changes only the document in memory, never the working copy.
    EXPECT_EQ(ReadBytes(main.File.WorkingCopy), saved);
    stack->redo();
    // The redo returns to the state just saved, so Save turns off again.
    EXPECT_FALSE(editor.SaveEnabled());

    // Ctrl+Z in the value box undoes the document's change, not the box's typing.
    SelectValueOf(date);
    editor.activateWindow();
    editor.ValueEdit()->setFocus();
    QApplication::processEvents();
    editor.ValueEdit()->setText(QStringLiteral("05.05.2005"));
    EXPECT_EQ(editor.UndoAction()->text(), QStringLiteral("Скасувати зміну значення FileDate"));
    // With focus in the value box, Ctrl+Z undoes the document's last change. The box goes back to
    // 12.12.2012, the value the redone key-by-key case set, and not to a partly typed text.
    QTest::keyClick(editor.ValueEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.ValueEdit()->text(), QStringLiteral("12.12.2012"));
    EXPECT_FALSE(editor.SaveEnabled());
    QTest::keyClick(editor.ValueEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.ValueEdit()->text(), QStringLiteral("05.05.2005"));
    // This undo returns to the saved state, so the close below asks no question.
    stack->undo();

    // The file read again starts a new history.
    editor.close();
    DoubleClickNavigator(QStringLiteral("Редактор XML файлу"));
    ASSERT_TRUE(editor.isVisible());
    // The same stack object is reused, and it is empty after the file is read again.
    EXPECT_EQ(stack->count(), 0);
    EXPECT_FALSE(editor.UndoAction()->isEnabled());
    EXPECT_FALSE(editor.SaveEnabled());
}
