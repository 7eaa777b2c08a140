/*
 * Checks the dialog-field helpers. TDialogLayout places labels, controls and picker buttons row by
 * row and then sizes the dialog. The tests also cover which kind codes map to a field kind, which
 * required fields block a save, and how initial yes/no, colour and date texts are read. Further
 * tests cover how file filters are converted and how the user colour file round-trips. The layout
 * tests call Clear before any Add, then Add once per field with the work-area height, and Arrange
 * last; LayoutOf wraps the first two steps. Most tests are table-driven, with SCOPED_TRACE naming
 * the failing case.
 */
#include "common/DialogFields.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Work-area height large enough that none of the few-field layouts built with LayoutOf reaches the
// height cap near its bottom.
constexpr int kTallScreen = 1000;

// Each tuple is kind, label size, requested control width and whether the field joins the previous
// row. DialogControlSize turns kind and width into the control size actually passed to Add, so a
// kind can override the width, as the yes/no box does.
TDialogLayout LayoutOf(std::initializer_list<std::tuple<TDialogFieldKind, QSize, int, bool>> fields,
                       int workArea = kTallScreen) {
    TDialogLayout layout;
    layout.Clear();
    for (const auto& [kind, label, width, sameRow] : fields)
        layout.Add(kind, label, DialogControlSize(kind, width), sameRow, workArea);
    return layout;
}

} // namespace

TEST(DialogLayout, RowsGrowByTheirHeightAndTheGap) {
    struct Case {
        const char* name;
        TDialogFieldKind kind;
        QSize label;
        // Height the first row takes for that kind and label: a 30-high label gives 34 instead of
        // the 25 of a 16-high one, and a caption with no control takes only 18.
        int rowHeight;
    };
    const Case cases[] = {
        {"text", TDialogFieldKind::Text, {40, 16}, 25},
        {"tall label", TDialogFieldKind::Text, {40, 30}, 34},
        {"caption only", TDialogFieldKind::Caption, {200, 16}, 18},
        {"long text", TDialogFieldKind::LongText, {40, 16}, 100},
        {"list", TDialogFieldKind::List, {40, 16}, 104},
        {"yes/no", TDialogFieldKind::YesNo, {40, 16}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDialogLayout l =
            LayoutOf({{c.kind, c.label, 150, false}, {TDialogFieldKind::Text, {40, 16}, 100, false}});
        EXPECT_EQ(l.Fields[0].Label.topLeft(), QPoint(8, 10));
        // The second row starts after the first row and the 8-pixel gap; for plain text, 10 + 25 +
        // 8 = 43.
        EXPECT_EQ(l.Fields[1].Label.top(), 10 + c.rowHeight + 8);
        // After two rows of plain text: 10 + 25 + 8 + 25 + 8 = 76.
        EXPECT_EQ(l.NextRowTop, 10 + c.rowHeight + 8 + 25 + 8);
        // Dialog height is the next free row top plus the button row plus 35 more.
        EXPECT_EQ(l.Height, l.NextRowTop + l.ButtonRowHeight + 35);
    }
}

TEST(DialogLayout, ControlsStandRightOfTheLabelAndPickersRightOfTheControl) {
    const TDialogLayout l = LayoutOf({{TDialogFieldKind::Colour, {60, 16}, 0, false},
                                      {TDialogFieldKind::OpenFile, {30, 16}, 120, false},
                                      {TDialogFieldKind::YesNo, {30, 16}, 300, false}});
    const TFieldGeometry& colour = l.Fields[0];
    // The control starts 8 px after the 60-wide label, at x 76, and sits at y 8, two above the
    // label's top of 10; colour controls are 130 × 21.
    EXPECT_EQ(colour.Control, QRect(8 + 60 + 8, 8, 130, 21));
    // The picker button starts where the control ends, at 76 + 130 = 206, and is 25 wide.
    EXPECT_EQ(colour.Button, QRect(76 + 130, 8, 25, 21));
    EXPECT_EQ(l.Fields[1].Control.width(), 200) << "file names get at least 200";
    // The yes/no box is 20 × 17 whatever width was asked for, and it gets no picker button.
    EXPECT_EQ(l.Fields[2].Control.size(), QSize(20, 17));
    EXPECT_TRUE(l.Fields[2].Button.isNull());
}

TEST(DialogLayout, SameRowFollowsThePreviousField) {
    const TDialogLayout l = LayoutOf({{TDialogFieldKind::Colour, {60, 16}, 0, false},
                                      {TDialogFieldKind::Text, {30, 16}, 50, true},
                                      {TDialogFieldKind::Caption, {80, 16}, 80, true}});
    // QRect::right is the last pixel, so right() + 1 is the first free column. A same-row label
    // begins 10 px after it, on the row's top of 10: the colour picker ends at 230, so the label
    // is at 241.
    EXPECT_EQ(l.Fields[1].Label.topLeft(), QPoint(l.Fields[0].Button.right() + 1 + 10, 10));
    EXPECT_EQ(l.Fields[2].Label.left(), l.Fields[1].Control.right() + 1 + 10);
    EXPECT_EQ(l.NextRowTop, 10 + 25 + 8) << "one row only";
    // The first field cannot share a row with nothing.
    const TDialogLayout first = LayoutOf({{TDialogFieldKind::Text, {30, 16}, 50, true}});
    // A leading field that asks for SameRow is stored as starting a new row, so NextRowTop is 10 +
    // 25 + 8 = 43.
    EXPECT_FALSE(first.Fields[0].SameRow);
    EXPECT_EQ(first.NextRowTop, 43);
}

TEST(DialogLayout, HeightStopsGrowingNearTheBottomOfTheWorkArea) {
    TDialogLayout l;
    l.Clear();
    int lastHeight = 0;
    // Thirty 25-high rows in a 500-high work area. Height may not pass 500 - 100 + 35 = 435 and
    // never shrinks. NextRowTop keeps advancing past the work area, so fields are still placed
    // below it.
    for (int i = 0; i < 30; ++i) {
        l.Add(TDialogFieldKind::Text, {40, 16}, DialogControlSize(TDialogFieldKind::Text, 100), false, 500);
        EXPECT_LE(l.Height, 500 - 100 + 35);
        EXPECT_GE(l.Height, lastHeight);
        lastHeight = l.Height;
    }
    EXPECT_GT(l.NextRowTop, 500);
}

TEST(DialogLayout, ArrangeLinesControlsUpAndFixesTheSize) {
    // A longer caption pushes every control right; a same-row field moves with its row.
    TDialogLayout l = LayoutOf({{TDialogFieldKind::Text, {30, 16}, 100, false},
                                {TDialogFieldKind::Text, {20, 16}, 40, true},
                                {TDialogFieldKind::Font, {150, 16}, 0, false},
                                {TDialogFieldKind::Caption, {100, 16}, 100, false}});
    // Gap between the row's first control and its same-row follower before Arrange; the shift must
    // keep it.
    const int rowOneGap = l.Fields[1].Label.left() - l.Fields[0].Control.right();
    l.Arrange();
    // The widest label, the 150 of the font caption, sets one control column for all rows: 8 + 150
    // + 8 = 166.
    const int left = 8 + 150 + 8;
    EXPECT_EQ(l.Fields[0].Control.left(), left);
    EXPECT_EQ(l.Fields[2].Control.left(), left);
    EXPECT_EQ(l.Fields[2].Button.left(), left + 200);
    EXPECT_EQ(l.Fields[1].Label.left() - l.Fields[0].Control.right(), rowOneGap);
    // A caption-only field has no control to align and keeps its label at the margin.
    EXPECT_EQ(l.Fields[3].Label.left(), 8);
    // Width ends 30 px past the font picker: 166 + 200 + 25 + 30 = 421.
    EXPECT_EQ(l.Width, left + 200 + 25 + 30);

    // Never narrower than 250, never taller than 600.
    TDialogLayout small = LayoutOf({{TDialogFieldKind::YesNo, {10, 16}, 0, false}});
    small.Arrange();
    // A single tiny field is widened to the 250 minimum.
    EXPECT_EQ(small.Width, 250);
    TDialogLayout tall;
    tall.Clear();
    // A 5000-high work area lets all forty rows grow the height in Add, so only Arrange's limit of
    // 600 holds it.
    for (int i = 0; i < 40; ++i)
        tall.Add(TDialogFieldKind::Text, {10, 16}, {50, 21}, false, 5000);
    tall.Arrange();
    EXPECT_EQ(tall.Height, 600);
}

TEST(DialogLayout, ClearStartsOver) {
    TDialogLayout l = LayoutOf({{TDialogFieldKind::LongText, {10, 16}, 600, false}});
    l.RowGap = 2;
    // Clear restores the defaults after a field and a changed RowGap: first row top 10, gap 8,
    // size 350 × 90, and no fields.
    l.Clear();
    EXPECT_EQ(l.NextRowTop, 10);
    EXPECT_EQ(l.RowGap, 8);
    EXPECT_EQ(l.Width, 350);
    EXPECT_EQ(l.Height, 90);
    EXPECT_TRUE(l.Fields.isEmpty());
}

TEST(DialogFields, KindCodes) {
    // The accepted codes are not one run: 5, 6, 8, 13 and 18, next to accepted codes, map to no
    // kind, and neither does -2.
    for (int code : {-1, 0, 1, 2, 3, 4, 7, 14, 15, 16, 17})
        EXPECT_TRUE(DialogFieldKindOf(code).has_value()) << code;
    for (int code : {-2, 5, 6, 8, 13, 18})
        EXPECT_FALSE(DialogFieldKindOf(code).has_value()) << code;
}

TEST(DialogFields, RequiredFieldsOnSave) {
    using K = TDialogFieldKind;
    const QStringList items = {QStringLiteral("один"), QStringLiteral("два")};
    struct Case {
        const char* name;
        // Fields in order: kind, required, enabled, current text, list items and selected index,
        // with -1 for none.
        TFieldCheck field;
        QString message; // empty: passes
    };
    // Only an enabled, required field is checked. A drop-down needs text equal to one of its
    // items, a list needs a selected index rather than text, and the yes/no case passes even with
    // empty text.
    const Case cases[] = {
        {"empty text", {K::Text, true, true, "", {}, -1}, kFieldNeedsValueText},
        {"filled text", {K::Text, true, true, "x", {}, -1}, ""},
        {"empty but optional", {K::Text, false, true, "", {}, -1}, ""},
        {"empty long text", {K::LongText, true, true, "", {}, -1}, kFieldNeedsValueText},
        {"empty file name", {K::SaveFile, true, true, "", {}, -1}, kFieldNeedsValueText},
        {"drop-down with an item", {K::DropDown, true, true, QStringLiteral("два"), items, -1}, ""},
        {"drop-down typed text not in the list",
         {K::DropDown, true, true, QStringLiteral("три"), items, -1},
         kFieldNeedsChoiceText},
        {"drop-down empty", {K::DropDown, true, true, "", items, -1}, kFieldNeedsChoiceText},
        {"list without selection", {K::List, true, true, "", items, -1}, kFieldNeedsChoiceText},
        {"list with selection", {K::List, true, true, "", items, 1}, ""},
        {"disabled empty text", {K::Text, true, false, "", {}, -1}, ""},
        {"yes/no", {K::YesNo, true, true, "", {}, -1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = CheckRequiredFields({c.field});
        if (c.message.isEmpty()) {
            EXPECT_FALSE(failure.has_value());
        } else {
            ASSERT_TRUE(failure.has_value());
            // The failure carries the text to show and, as checked below, the index of the field.
            EXPECT_EQ(failure->Message, c.message);
        }
    }
    // The first failing field in order is the one reported.
    const auto failure = CheckRequiredFields({{K::Text, true, true, "a", {}, -1},
                                              {K::DropDown, true, true, "x", items, -1},
                                              {K::Text, true, true, "", {}, -1}});
    ASSERT_TRUE(failure.has_value());
    // Index 1 is reported: the drop-down's "x" is not an item, so the empty text at index 2 is
    // never reached.
    EXPECT_EQ(failure->Index, 1);
}

TEST(DialogFields, InitialValues) {
    // Only 1, -1, True, true and Так read as yes; anything else, an empty text included, is no.
    for (const char* yes : {"1", "-1", "True", "true", "Так"})
        EXPECT_TRUE(ReadYesNoValue(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"0", "", "False", "ні", "maybe"})
        EXPECT_FALSE(ReadYesNoValue(QString::fromUtf8(no))) << no;

    struct Colour {
        const char* text;
        unsigned value;
    };
    // Decimal text is taken as is. #rrggbb is stored with red in the low byte, so #0000ff gives
    // 0xFF0000 and #102030 gives 0x302010. $ hex is taken unswapped. Words, negatives and
    // 16777216, one past 0xFFFFFF, all give 0.
    for (const Colour& c :
         {Colour{"255", 255u}, Colour{"#0000ff", 0xFF0000u}, Colour{"#102030", 0x302010u},
          Colour{"$00FF00", 0xFF00u}, Colour{"червоний", 0u}, Colour{"-5", 0u}, Colour{"16777216", 0u}})
        EXPECT_EQ(ReadColourValue(QString::fromUtf8(c.text)), c.value) << c.text;
    // ColourValueText writes a form that ReadColourValue reads back to the same number.
    EXPECT_EQ(ReadColourValue(ColourValueText(0x123456)), 0x123456u);

    const auto iso = ReadDateValue(QStringLiteral("2024-02-29"));
    ASSERT_TRUE(iso);
    EXPECT_EQ(iso->Day, 29);
    const auto ua = ReadDateValue(QStringLiteral("05.11.2023"));
    ASSERT_TRUE(ua);
    EXPECT_EQ(ua->Month, 11);
    // Dates must exist: 2023 is not a leap year, April has 30 days, and there is no month 13.
    for (const char* bad : {"2023-02-29", "31.04.2023", "сьогодні", "", "2023-13-01"})
        EXPECT_FALSE(ReadDateValue(QString::fromUtf8(bad))) << bad;
}

TEST(DialogFields, FileDialogTexts) {
    EXPECT_EQ(FileDialogFilter(kAllFilesFilter), QStringLiteral("Усі файли (*.*)"));
    // Pipe-separated name and pattern pairs become Qt filters. Semicolons between patterns turn
    // into spaces, and the pairs are joined by ";;".
    EXPECT_EQ(FileDialogFilter(QStringLiteral("XML|*.xml;*.XML|Текст|*.txt")),
              QStringLiteral("XML (*.xml *.XML);;Текст (*.txt)"));
    // Of several names separated by semicolons, only the first is kept.
    EXPECT_EQ(FirstFileName(QStringLiteral("/a/b.xml;/a/c.xml")), QStringLiteral("/a/b.xml"));
}

TEST(DialogFields, UserColoursRoundTripAndBadFilesAreQuiet) {
    TTestProgramDir dir;
    const QString path = dir.File(kUserColoursFile);
    // A file that does not exist reads as an empty list.
    EXPECT_TRUE(ReadUserColours(path).isEmpty());
    const QList<unsigned> colours = {0x0000FFu, 0xFFFFFFu, 0x102030u};
    ASSERT_TRUE(WriteUserColours(path, colours));
    EXPECT_EQ(ReadUserColours(path), colours);
    // Unreadable lines are skipped without an error, and the one valid entry, #00ff00, reads as
    // 0xFF00.
    WriteBytes(path, "#zzzzzz\nrubbish\n#00ff00\n");
    EXPECT_EQ(ReadUserColours(path), QList<unsigned>{0xFF00u});
}
