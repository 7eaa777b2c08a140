/*
 * Tests TFormDialog, which builds its fields at run time from AddField calls and reads them back
 * by name. Each test clears the fields, adds a set, optionally arranges and shows the dialog, then
 * drives it by mouse and keys. Messages and balloons go to the fixture's TRecordingSink, which the
 * tests inspect. The colour, file and font pickers are replaced by lambdas, so no system dialog
 * opens.
 */
#include "common/ui/TFormDialog.h"
#include "common/RecordingSink.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh program directory, sink and dialog. The dialog is declared last, so it is
// built after the sink and destroyed before it.
struct DialogFixture : ::testing::Test {
    TTestProgramDir dir;
    TRecordingSink sink;
    TFormDialog dialog;
};

TEST_F(DialogFixture, FieldsOfEveryKindAreBuiltAndReadBackByName) {
    dialog.ClearFields();
    dialog.SetDialogTitle(QStringLiteral("Додавання"));
    // The first argument picks the kind of control. Of the two flags before the initial text, the
    // first enables the field (B9 passes false and ends disabled) and the second makes it
    // required, as the save test shows.
    ASSERT_TRUE(
        dialog.AddField(-1, QStringLiteral("Пояснення до полів"), false, true, 200, true, false, "", "C"));
    ASSERT_TRUE(
        dialog.AddField(0, QStringLiteral("Назва"), false, false, 120, true, false, "Кам'янець", "B1"));
    ASSERT_TRUE(dialog.AddField(1, QStringLiteral("Вибір"), false, false, 120, true, false, "два", "B2"));
    ASSERT_TRUE(
        dialog.AddField(2, QStringLiteral("Дата"), false, false, 100, true, false, "2024-03-05", "B3"));
    ASSERT_TRUE(dialog.AddField(3, QStringLiteral("Так/ні"), false, false, 0, true, false, "True", "B4"));
    ASSERT_TRUE(dialog.AddField(4, QStringLiteral("Колір"), false, false, 0, true, false, "255", "B5"));
    ASSERT_TRUE(dialog.AddField(7, QStringLiteral("Шрифт"), false, false, 0, true, false, "", "B6"));
    ASSERT_TRUE(dialog.AddField(14, QStringLiteral("Файл"), false, false, 50, true, false, "/a.xml", "B7"));
    ASSERT_TRUE(dialog.AddField(16, QStringLiteral("Текст"), false, false, 200, true, false, "рядок", "B8"));
    ASSERT_TRUE(dialog.AddField(17, QStringLiteral("Список"), false, false, 200, false, false, "", "B9"));
    // List items are added after the field exists. B2's initial text "два" matches the second
    // item, so its combo ends on index 1.
    dialog.AddListItems("B2", {QStringLiteral("один"), QStringLiteral("два")});
    dialog.AddListItems("B9", {QStringLiteral("а"), QStringLiteral("б")});
    dialog.SelectListItem("B9", 1);
    dialog.ArrangeFields();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Додавання"));
    EXPECT_EQ(dialog.FieldCount(), 10);
    EXPECT_NE(dialog.findChild<QLabel*>("LABEL_B1"), nullptr);
    EXPECT_EQ(dialog.FieldControl("B1")->objectName(), "B1");
    EXPECT_EQ(dialog.FieldText("B1"), QStringLiteral("Кам'янець"));
    EXPECT_EQ(dialog.FieldText("B2"), QStringLiteral("два"));
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.FieldControl("B2"))->currentIndex(), 1);
    // The ISO date given at creation reads back in day.month.year form.
    EXPECT_EQ(dialog.FieldText("B3"), QStringLiteral("05.03.2024"));
    EXPECT_EQ(dialog.FieldText("B4"), QStringLiteral("True"));
    EXPECT_EQ(dialog.FieldText("B5"), QStringLiteral("255"));
    // The font field shows a fixed sample text rather than its empty initial value.
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.FieldControl("B6"))->text(), kFontSampleText);
    EXPECT_EQ(dialog.FieldText("B8"), QStringLiteral("рядок"));
    EXPECT_EQ(dialog.FieldText("B9"), QStringLiteral("б"));
    EXPECT_FALSE(dialog.FieldControl("B9")->isEnabled());
    // A colour field gets a picker button; a plain text field has none.
    EXPECT_NE(dialog.FieldPickerButton("B5"), nullptr);
    EXPECT_EQ(dialog.FieldPickerButton("B1"), nullptr);
    // One left edge for every control after arranging.
    const int left = dialog.FieldControl("B1")->x();
    for (const char* name : {"B2", "B3", "B5", "B7", "B9"})
        EXPECT_EQ(dialog.FieldControl(name)->x(), left) << name;
    // Arranging also sizes the dialog to at least 250 pixels wide.
    EXPECT_GE(dialog.width(), 250);

    // A date that does not parse shows today; a colour that does not, black.
    dialog.ClearFields();
    dialog.AddField(2, "Дата", false, false, 100, true, false, "колись", "D");
    dialog.AddField(4, "Колір", false, false, 0, true, false, "рожевий", "K");
    EXPECT_EQ(qobject_cast<QDateEdit*>(dialog.FieldControl("D"))->date(), QDate::currentDate());
    EXPECT_EQ(dialog.FieldText("K"), "0");
}

TEST_F(DialogFixture, TheFiftySecondFieldIsRefused) {
    dialog.ClearFields();
    // All kMaxDialogFields fields fit. FieldCount is 51 after the refusal, which shows that the
    // limit is 51 and that the refused field adds nothing.
    for (int i = 0; i < kMaxDialogFields; ++i)
        ASSERT_TRUE(
            dialog.AddField(0, "Поле", false, false, 50, true, false, "", QStringLiteral("B%1").arg(i)));
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_FALSE(dialog.AddField(0, "Поле", false, false, 50, true, false, "", "B51"));
    EXPECT_EQ(dialog.FieldCount(), 51);
    // The refusal is reported once through the sink, with its own caption and text, and no control
    // named B51 is created.
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].caption, kDialogCreateCaption);
    EXPECT_EQ(sink.messages[0].text, kDialogTooManyText);
    EXPECT_EQ(dialog.FieldControl("B51"), nullptr);
    // After clearing the dialog takes fields again.
    dialog.ClearFields();
    EXPECT_EQ(dialog.FieldCount(), 0);
    EXPECT_TRUE(dialog.AddField(0, "Поле", false, false, 50, true, false, "", "B0"));
}

TEST_F(DialogFixture, SaveChecksRequiredFieldsAndStaysOpenOnAFailure) {
    dialog.ClearFields();
    dialog.AddField(0, "Назва", false, false, 120, true, true, "", "B1");
    // Both fields are required. The combo's initial text is not a list item, which the save check
    // treats as no choice.
    dialog.AddField(1, "Вибір", false, false, 120, true, true, "три", "B0");
    dialog.AddListItems("B0", {"один", "два"});
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.FieldControl("B0"))->currentIndex(), -1)
        << "a text that is no item selects nothing";
    dialog.ArrangeFields();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // Saving with an empty required text keeps the dialog open and shows one balloon of kind 2.
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(sink.balloons.size(), 1);
    EXPECT_EQ(sink.balloons[0], kFieldCheckTitle + "|" + kFieldNeedsValueText);
    EXPECT_EQ(sink.lastBalloonKind, 2);

    qobject_cast<QLineEdit*>(dialog.FieldControl("B1"))->setText("x");
    QTest::keyClick(&dialog, Qt::Key_S, Qt::ControlModifier); // Ctrl+S saves as the button does
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(sink.balloons.size(), 2);
    EXPECT_EQ(sink.balloons[1], kFieldCheckTitle + "|" + kFieldNeedsChoiceText);
    // Fields are checked in order: with B1 filled, the combo fails next and focus moves to it.
    EXPECT_EQ(QApplication::focusWidget(), dialog.FieldControl("B0"));

    // Typing an item's text into the combo counts as a choice, so the third save accepts and
    // closes the dialog.
    qobject_cast<QComboBox*>(dialog.FieldControl("B0"))->setEditText("два");
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FieldText("B0"), "два");
}

TEST_F(DialogFixture, EscapeCancelsWithoutChecks) {
    dialog.ClearFields();
    dialog.AddField(0, "Назва", false, false, 120, true, true, "", "B1");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // When shown, the first field takes focus. Escape from it rejects at once, with the required
    // field still empty and no balloon.
    EXPECT_EQ(QApplication::focusWidget(), dialog.FieldControl("B1"));
    QTest::keyClick(dialog.FieldControl("B1"), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(sink.balloons.isEmpty());
}

TEST_F(DialogFixture, PickersFillTheirFieldsAndColoursAreKept) {
    dialog.ClearFields();
    // The colour "0" is black, the start colour the picker lambda checks for.
    dialog.AddField(4, "Колір", false, false, 0, true, false, "0", "K");
    dialog.AddField(14, "Відкрити", false, false, 200, true, false, "/x/one.xml;/x/two.xml", "O");
    dialog.AddField(15, "Зберегти", false, false, 200, true, false, "/x/out.txt", "S");
    dialog.AddField(7, "Шрифт", false, false, 0, true, false, "", "F");
    QString openStart, saveStart, filter;
    dialog.PickColour = [](const QColor& start, QWidget*) -> std::optional<QColor> {
        EXPECT_EQ(start, QColor(0, 0, 0));
        QColorDialog::setCustomColor(0, QColor(1, 2, 3));
        return QColor(0, 0, 255);
    };
    dialog.PickOpenFile = [&](const QString& start, const QString& f, bool, QWidget*) {
        openStart = start;
        filter = f;
        return QStringLiteral("/y/picked.xml");
    };
    dialog.PickSaveFile = [&](const QString& start, const QString&, const QString&, QWidget*) {
        saveStart = start;
        return QString();
    };
    QFont chosen;
    chosen.setPointSize(21);
    dialog.PickFont = [&](const QFont&, QWidget*) -> std::optional<QFont> { return chosen; };

    dialog.FieldPickerButton("K")->click();
    // The picked blue QColor(0, 0, 255) is stored as 255 << 16 = 16711680, with blue in the high
    // byte.
    EXPECT_EQ(dialog.FieldText("K"), QString::number(255 << 16));
    // The custom colour QColor(1, 2, 3) set while picking is written to the user colours file as
    // 0x030201, with red in the low byte.
    EXPECT_EQ(ReadUserColours(dir.File(kUserColoursFile)).value(0), 0x030201u);

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // F2 on a file field opens its picker. It starts from the first of the semicolon-separated
    // paths and uses the filter for all files.
    QTest::keyClick(dialog.FieldControl("O"), Qt::Key_F2);
    EXPECT_EQ(openStart, "/x/one.xml");
    EXPECT_EQ(filter, QStringLiteral("Усі файли (*.*)"));
    // The field may show the picked path with native separators, so it is converted back before
    // comparing.
    EXPECT_EQ(QDir::fromNativeSeparators(dialog.FieldText("O")), "/y/picked.xml");
    QTest::keyClick(dialog.FieldControl("S"), Qt::Key_F2);
    EXPECT_EQ(saveStart, "/x/out.txt");
    EXPECT_EQ(dialog.FieldText("S"), "/x/out.txt") << "a cancelled picker changes nothing";
    // Space on the font field opens the font picker, and the chosen 21-point font is applied to
    // the control itself.
    QTest::keyClick(dialog.FieldControl("F"), Qt::Key_Space);
    EXPECT_EQ(dialog.FieldControl("F")->font().pointSize(), 21);
    // Closes the dialog shown earlier in this test.
    dialog.reject();
}

} // namespace
