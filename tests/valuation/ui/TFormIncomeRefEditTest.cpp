// The reference-table editor and the organisation form, from the main window's "Ліцензіати" to the wizard's
// "..." beside the organisation list.
#include "valuation/ui/TFormIncomeRefEdit.h"

#include "common/RecordingSink.h"
#include "common/ui/TFormDialog.h"
#include "data/SqlHelpers.h"
#include "data/TFormMain.h"
#include "data/TableChanges.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"
#include "valuation/LicenseeImport.h"
#include "valuation/ui/ModalScript.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/ReferenceCommands.h"
#include "valuation/ui/TFormEditLicensizat.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "support/StatusAssert.h"
#include <gtest/gtest.h>

namespace {

// Each test gets a program directory holding a copy of ref.db, the reference database opened
// through data_, and a recording sink that keeps the messages, questions and balloons the code
// under test shows; answers queued on the sink reply to its questions in order.
class RefEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database file must be in the program directory before OpenReferenceDatabase runs; an
        // ASSERT in SetUp ends the test if either step fails.
        ASSERT_TRUE(dir_.CopyFromProgram("ref.db"));
        ASSERT_TRUE(Succeeded(data_.OpenReferenceDatabase()));
    }
    // Passes an empty value to SetReferenceTableEditor after every test, whatever the test did.
    void TearDown() override { SetReferenceTableEditor({}); }
    // A cell of ліцензіати by name.
    QString Stored(const QString& name, const QString& column) {
        // When RunSql reports failure, a marker text is returned instead of a cell, so the
        // EXPECT_EQ that uses it prints the marker rather than an empty string.
        if (!RunSql(data_.ADOQueryRefGets, "SELECT * FROM ліцензіати WHERE назва=?", {name}, true, true))
            return QStringLiteral("<немає рядка>");
        return data_.ADOQueryRefGets.FieldText(column);
    }
    // EXPECT is used instead of ASSERT because a gtest ASSERT cannot sit in a function that
    // returns a value; the button's name is streamed into the failure text.
    static QPushButton* Button(QWidget* w, const char* name) {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    TTestProgramDir dir_;
    TRecordingSink sink_;
    // Built from the global settings after dir_ and sink_, since members are constructed in
    // declaration order.
    TFormMain data_{GlobalVar().Settings};
};

// Walks the licensee editor from the main window's ACT_ORGAN action through an add, two edits (the
// second with an XML import) and a choice, then opens the same editor from the wizard as a picker.
TEST_F(RefEditorTest, OrganisationFromTheMainWindowToTheWizard) {
    TFormXMLMain main;
    // ACT_ORGAN is looked up and triggered only after this registration.
    RegisterReferenceCommands(main);
    // Counts Changed signals over the whole script; the test expects three, matching the add and
    // the two saves, the first naming kLicenseeTable.
    QSignalSpy changes(&TableChanges(), &TTableChanges::Changed);
    // The apostrophe, and in shortName the guillemets, check that names survive the round trip
    // through SQL unchanged.
    const QString apostrophe = QStringLiteral("Кам'янець-Подільське бюро");
    const QString shortName = QStringLiteral("Самбірське бюро «Кам'янець»");

    // Handlers are registered in the order the modal windows are expected to open; the editor's
    // class appears several times because it comes back after each dialog closes.
    TModalScript script;
    script.On("TFormIncomeRefEdit", [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Довідник :: ліцензіати"));
        Later([w] { Button(w, "BAdd")->click(); });
    });
    script.On("TFormDialog", [](QWidget* w) {
        auto* d = static_cast<TFormDialog*>(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Додавання"));
        // Adding asks for field B1 only, limited to 150 characters.
        EXPECT_EQ(d->FieldCount(), 1) << "a new organisation asks for its short name only";
        EXPECT_EQ(d->FieldLabel("B1")->text(), QStringLiteral("назва"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(d->FieldControl("B1"))->maxLength(), 150);
        qobject_cast<QLineEdit*>(d->FieldControl("B1"))->setText(QStringLiteral("Нова організація"));
        Later([d] { d->SaveButton()->click(); });
    });
    script.On("TFormIncomeRefEdit", [](QWidget* w) {
        auto* e = static_cast<TFormIncomeRefEdit*>(w);
        EXPECT_EQ(e->Table().CellText(e->CurrentRow(), "назва"), QStringLiteral("Нова організація"))
            << "the editor stands on the new row";
        Later([w] { Button(w, "BEdit")->click(); });
    });
    script.On("TFormEditLicensizat", [&](QWidget* w) {
        auto* f = static_cast<TFormEditLicensizat*>(w);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Дані ліцензіата"));
        // The organisation form binds 28 columns of ліцензіати to its boxes.
        EXPECT_EQ(f->BoundColumns().size(), 28);
        EXPECT_EQ(f->BoxForColumn("назва")->text(), QStringLiteral("Нова організація"));
        f->BoxForColumn("назва")->setText(apostrophe);
        f->BoxForColumn("адреса_наспункт")->setText(QStringLiteral("Кам'янець-Подільський"));
        // This flat number is typed by hand; the next form checks that the import leaves it as it
        // is.
        f->BoxForColumn("адреса_квартира")->setText("12");
        Later([f] { f->findChild<QPushButton*>("BSave")->click(); });
    });
    // Captured by reference: the locals live until organ->trigger returns, which is after the last
    // handler has run.
    script.On("TFormIncomeRefEdit", [&](QWidget* w) {
        auto* e = static_cast<TFormIncomeRefEdit*>(w);
        EXPECT_EQ(e->Table().CellText(e->CurrentRow(), "назва"), apostrophe);
        Later([w] { Button(w, "BEdit")->click(); });
    });
    script.On("TFormEditLicensizat", [&](QWidget* w) {
        auto* f = static_cast<TFormEditLicensizat*>(w);
        QString dialogFolder;
        // Replacing ChooseFile keeps a file dialog from opening; the fixture path is returned as
        // the chosen file.
        f->ChooseFile = [&](const QString& folder, QWidget*) {
            dialogFolder = folder;
            return TestDataPath("exchange/land-management-lease-sublease.xml");
        };
        f->findChild<QToolButton*>("BLoadFromFile")->click();
        EXPECT_EQ(f->findChild<QToolButton*>("BLoadFromFile")->toolTip(), QStringLiteral("Імпорт з ХМЛ"));
        EXPECT_EQ(f->BoxForColumn("повна_назва")->text(), QStringLiteral("Самбірський РВ"));
        EXPECT_EQ(f->BoxForColumn("виконавець_прізвище")->text(), QStringLiteral("Остапенко"));
        EXPECT_EQ(f->BoxForColumn("адреса_квартира")->text(), "12") << "typed by hand, kept by the import";
        f->BoxForColumn("назва")->setText(shortName);
        Later([f] { f->findChild<QPushButton*>("BSave")->click(); });
    });
    script.On("TFormIncomeRefEdit", [&](QWidget* w) {
        auto* e = static_cast<TFormIncomeRefEdit*>(w);
        EXPECT_EQ(e->Table().CellText(e->CurrentRow(), "назва"), shortName);
        // BChoose ends the editor, the last window of the script.
        Later([w] { Button(w, "BChoose")->click(); });
    });
    // Start must come before trigger, because trigger does not return while the script's modal
    // windows are open.
    script.Start();
    QAction* organ = main.findChild<QAction*>("ACT_ORGAN");
    ASSERT_NE(organ, nullptr);
    ASSERT_TRUE(organ->isEnabled());
    organ->trigger();
    ASSERT_TRUE(script.Done());
    // No message was shown at any step of the script.
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();

    // The settlement from the import has replaced the hand-typed Кам'янець-Подільський, while the
    // flat number 12 typed by hand is still stored.
    EXPECT_EQ(Stored(shortName, "адреса_наспункт"), QStringLiteral("Самбір"));
    EXPECT_EQ(Stored(shortName, "адреса_квартира"), "12");
    EXPECT_EQ(Stored(shortName, "едрпо"), "12345678");
    EXPECT_EQ(Stored(shortName, "відповідальна_прізвище"), QStringLiteral("Іваненко"));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(changes.at(0).at(0).toString(), kLicenseeTable);
    EXPECT_TRUE(QFile::exists(dir_.File("columns_ліцензіати.dat"))) << "the column layout is kept on closing";

    // The wizard's "..." opens the same editor as a picker; the chosen organisation is selected.
    ASSERT_TRUE(RunSql(data_.ADOQueryRefGets, "INSERT INTO ліцензіати (назва) VALUES (?)",
                       {QStringLiteral("Інша фірма")}, false, false));
    // The organisation inserted just above must appear in the wizard's list, since findText is
    // used to select it.
    TFormNGOMain wizard;
    wizard.InitializeWizard();
    auto* list = wizard.findChild<QComboBox*>("EDefLicenziat");
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(list->findText(QStringLiteral("Інша фірма")));
    TModalScript pick;
    pick.On("TFormIncomeRefEdit", [&](QWidget* w) {
        auto* e = static_cast<TFormIncomeRefEdit*>(w);
        EXPECT_EQ(e->Table().CellText(e->CurrentRow(), "назва"), QStringLiteral("Інша фірма"))
            << "opened on the organisation chosen in the list";
        // The search ignores case: lower-case "самбірське" finds "Самбірське бюро «Кам'янець»".
        TypeText(e->SearchBox(), QStringLiteral("самбірське"));
        EXPECT_EQ(e->Table().CellText(e->CurrentRow(), "назва"), shortName);
        Later([w] { Button(w, "BChoose")->click(); });
    });
    // Before an import the end page is out of the flow; the editor behind its button is what is tested here.
    for (QWidget* p = wizard.Pages().End->BLicenziatEdit; p; p = p->parentWidget())
        p->setEnabled(true);
    pick.Start();
    wizard.Pages().End->BLicenziatEdit->click();
    ASSERT_TRUE(pick.Done());
    EXPECT_EQ(list->currentText(), shortName);
    // Choosing changes the current entry but keeps the other organisations in the list.
    EXPECT_GE(list->findText(QStringLiteral("Інша фірма")), 0);
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
}

// Runs every row command of the editor on the land-category code list and checks each message the
// user would see.
TEST_F(RefEditorTest, CommandsOnACodeListAndTheirMessages) {
    // OpenTable takes the table, its key column, the column to position on and the value to look
    // for.
    TFormIncomeRefEdit editor(nullptr, &data_.ADOConnectionRef, &data_.ADOQueryRef);
    ASSERT_TRUE(editor.OpenTable("категорія_земель", "id", "code", "200"));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The row count shown at opening is the baseline every later count is compared with.
    const int rows = editor.Table().RowCountShown();
    ASSERT_GT(rows, 3);
    EXPECT_EQ(editor.Table().CellText(editor.CurrentRow(), "code"), "200") << "positioned on the value";
    // The key column is 30 pixels wide; column 2 is 400 because it holds a memo.
    EXPECT_EQ(editor.Grid()->horizontalHeader()->sectionSize(0), 30);
    EXPECT_EQ(editor.Grid()->horizontalHeader()->sectionSize(2), 400) << "memo column";

    // Edit through the data-entry dialog: every column after the key, an apostrophe kept.
    const QString title = QStringLiteral("Землі під водою (в т.ч. \"ставки\") та ін'єкції");
    TModalScript script;
    script.On("TFormDialog", [&](QWidget* w) {
        auto* d = static_cast<TFormDialog*>(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Редагування"));
        // Two fields, code and title: every column after the key, with B1 holding the current
        // code.
        EXPECT_EQ(d->FieldCount(), 2);
        EXPECT_EQ(d->FieldText("B1"), "200");
        qobject_cast<QLineEdit*>(d->FieldControl("B2"))->setText(title);
        Later([d] { d->SaveButton()->click(); });
    });
    script.Start();
    editor.EditRecord();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(editor.Table().CellText(editor.CurrentRow(), "title"), title);
    EXPECT_EQ(editor.Table().CellText(editor.CurrentRow(), "code"), "200");

    // Add a copy under the next key.
    const qint64 before = editor.Table().KeyAt(editor.CurrentRow());
    // AddCopy duplicates the current row under a key greater than the old one and moves onto the
    // copy.
    editor.AddCopy();
    EXPECT_EQ(editor.Table().RowCountShown(), rows + 1);
    EXPECT_GT(editor.Table().KeyAt(editor.CurrentRow()), before);
    EXPECT_EQ(editor.Table().CellText(editor.CurrentRow(), "title"), title);

    // Delete asks first; "Скасувати" keeps the row.
    sink_.answers = {TMsgButton::Cancel};
    editor.DeleteRecord();
    EXPECT_EQ(sink_.questions, QStringList{"Видалити запис?"});
    EXPECT_EQ(editor.Table().RowCountShown(), rows + 1);
    sink_.answers = {TMsgButton::Yes};
    editor.DeleteRecord();
    EXPECT_EQ(editor.Table().RowCountShown(), rows);
    sink_.Clear();

    // Search while typing restarts from the top; nothing found shows the balloon.
    QTest::keyClicks(editor.SearchBox(), "zzz");
    EXPECT_EQ(sink_.balloons.value(0), QStringLiteral("Пошук|Не знайдено \"z\""));
    sink_.Clear();
    editor.SearchBox()->clear();
    TypeText(editor.SearchBox(), QStringLiteral("землі"));
    const int first = editor.CurrentRow();
    ASSERT_GE(first, 0);
    // A row matches when any of its cells contains the text, compared in lower case.
    EXPECT_TRUE(editor.Table().RowTexts(first).join(' ').toLower().contains(QStringLiteral("землі")));
    // The button goes on from the next row; at the end it asks whether to start again.
    int last = first;
    // At most one step per shown row; the loop ends as soon as the search asks to start again.
    for (int i = 0; i < rows && sink_.questions.isEmpty(); ++i) {
        sink_.answers = {TMsgButton::No};
        editor.SearchButton();
        if (sink_.questions.isEmpty()) {
            EXPECT_GT(editor.CurrentRow(), last);
            last = editor.CurrentRow();
        }
    }
    EXPECT_EQ(sink_.questions, QStringList{QStringLiteral("Не знайдено.\rЗ початку повторити?")});
    EXPECT_EQ(editor.CurrentRow(), last) << "declined: the row stays";
    // After a search that found nothing the next one starts at the current row itself.
    sink_.Clear();
    // The current row itself matches, so this search stays on it and asks nothing.
    editor.SearchButton();
    EXPECT_TRUE(sink_.questions.isEmpty());
    EXPECT_EQ(editor.CurrentRow(), last);
    sink_.answers = {TMsgButton::Yes};
    // From the last match nothing is found further down; answering Yes restarts from the top and
    // lands on the first match.
    editor.SearchButton();
    EXPECT_EQ(sink_.questions.size(), 1);
    EXPECT_EQ(editor.CurrentRow(), first) << "started again from the first row";
    sink_.Clear();

    // Filter: none found is a warning and changes nothing; an empty text shows all again.
    editor.SearchBox()->setText(QStringLiteral("нема такого"));
    // With no match the filter only warns: the shown rows and their count stay the same.
    editor.FilterButton();
    EXPECT_EQ(sink_.Texts(), QStringList{"Не знайдено записів."});
    EXPECT_EQ(editor.Table().RowCountShown(), rows);
    // Stands on the row with code 800 so the test can check that filtering keeps it current.
    editor.SetCurrentRow(editor.Table().RowOfValue("800", "code"));
    editor.SearchBox()->setText(QStringLiteral("фонд"));
    editor.FilterButton();
    // Only one category contains "фонд", so the filter leaves that single row.
    EXPECT_EQ(editor.Table().RowCountShown(), 1);
    EXPECT_EQ(editor.Table().CellText(editor.CurrentRow(), "code"), "800") << "the current row stays";
    EXPECT_LT(editor.Table().RowCountShown(), rows);
    editor.SearchBox()->clear();
    // An empty search text makes the filter show every row again.
    editor.FilterButton();
    EXPECT_EQ(editor.Table().RowCountShown(), rows);

    // Ctrl+C copies the current cell; the wheel moves one row.
    editor.Grid()->setFocus();
    editor.SetCurrentRow(1);
    editor.Grid()->setCurrentIndex(editor.Table().index(1, 1));
    QTest::keyClick(editor.Grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), editor.Table().CellText(1, 1));
    // An angle delta of -120 is one wheel notch down, which moves the current row from 1 to 2.
    QWheelEvent down(QPointF(5, 5), editor.Grid()->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor.Grid()->viewport(), &down);
    EXPECT_EQ(editor.CurrentRow(), 2);

    // Without a current row the row commands say so.
    sink_.Clear();
    // Row -1 means no current row; each of the two row commands then shows the same message.
    editor.SetCurrentRow(-1);
    editor.EditRecord();
    editor.AddCopy();
    EXPECT_EQ(sink_.Texts(), (QStringList{"Запис не виділен.", "Запис не виділен."}));

    // The column layout is kept per table and read back on the next opening.
    editor.Grid()->horizontalHeader()->resizeSection(1, 77);
    editor.reject();
    TFormIncomeRefEdit again(nullptr, &data_.ADOConnectionRef, &data_.ADOQueryRef);
    ASSERT_TRUE(again.OpenTable("категорія_земель", "id", "title", ""));
    EXPECT_EQ(again.Grid()->horizontalHeader()->sectionSize(1), 77);
}

TEST_F(RefEditorTest, ADatabaseFailureIsShownWithItsCaption) {
    TFormIncomeRefEdit editor(nullptr, &data_.ADOConnectionRef, &data_.ADOQueryRef);
    // Opening a table that does not exist returns false and shows one message captioned
    // Завантаження.
    EXPECT_FALSE(editor.OpenTable("немає_такої", "id", "title", ""));
    ASSERT_EQ(sink_.messages.size(), 1);
    EXPECT_EQ(sink_.messages[0].caption, QStringLiteral("Завантаження"));

    // The table dropped behind the editor's back: the copy fails with the engine's reason under its caption.
    sink_.Clear();
    ASSERT_TRUE(editor.OpenTable("категорія_земель", "id", "title", ""));
    // The table is dropped through the other query, so the open editor still shows its rows.
    ASSERT_TRUE(RunSql(data_.ADOQueryRefGets, "DROP TABLE категорія_земель", false, false));
    editor.AddCopy();
    ASSERT_EQ(sink_.messages.size(), 1);
    EXPECT_EQ(sink_.messages[0].caption, QStringLiteral("Додавання нового запису"));
}

} // namespace

namespace {

// Imports XML into the organisation form and then closes it without saving: the stored row and the
// change signal must stay untouched.
TEST_F(RefEditorTest, CancellingTheOrganisationFormAfterAnImportWritesNothing) {
    ASSERT_TRUE(RunSql(data_.ADOQueryRefGets, "INSERT INTO ліцензіати (назва, інн) VALUES (?, ?)",
                       {QStringLiteral("Стара назва"), QStringLiteral("111")}, false, false));
    TFormIncomeRefEdit editor(nullptr, &data_.ADOConnectionRef, &data_.ADOQueryRef);
    ASSERT_TRUE(editor.OpenTable(kLicenseeTable, "id", kLicenseeShortColumn, QStringLiteral("Стара назва")));
    // The spy starts after OpenTable, so only changes made by the form are counted.
    QSignalSpy changes(&TableChanges(), &TTableChanges::Changed);
    TModalScript script;
    script.On("TFormEditLicensizat", [](QWidget* w) {
        auto* f = static_cast<TFormEditLicensizat*>(w);
        EXPECT_EQ(f->BoxForColumn("інн")->text(), "111");
        // A good import replaces the stored INN of 111 in the box.
        EXPECT_TRUE(f->ImportFromFile(TestDataPath("plots/executor-without-chief.xml")));
        EXPECT_EQ(f->BoxForColumn("інн")->text(), "1234567890");
        // A file that is no XML leaves the boxes as they were.
        EXPECT_FALSE(f->ImportFromFile(TestDataPath("plots/not-xml.xml")));
        EXPECT_EQ(f->BoxForColumn("інн")->text(), "1234567890");
        // BClose rather than BSave, so the imported values are discarded.
        Later([f] { f->findChild<QPushButton*>("BClose")->click(); });
    });
    script.Start();
    editor.EditRecord();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(Stored(QStringLiteral("Стара назва"), "інн"), "111");
    EXPECT_EQ(changes.count(), 0);
    // The one message is the Info notice starting with kLoadFailurePrefix; the successful import
    // shows nothing.
    ASSERT_EQ(sink_.messages.size(), 1);
    EXPECT_EQ(sink_.messages[0].kind, TMsgKind::Info);
    EXPECT_TRUE(sink_.messages[0].text.startsWith(kLoadFailurePrefix));
}

} // namespace
