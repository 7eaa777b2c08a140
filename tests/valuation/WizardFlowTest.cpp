/*
 * Checks TWizardFlow, the page and button state of the valuation wizard: Initialize shows only the
 * start page, ImportSucceeded enables Apply, Applied reveals the pages of the mode, and FileChosen
 * takes the wizard back to the start page. The free functions giving the Apply button of a mode,
 * the caption colour and a page's coefficients are checked alongside.
 */
#include "valuation/WizardFlow.h"

#include <gtest/gtest.h>

namespace {

// Lists the visible pages in enumeration order, from 0 to kNgoPageCount - 1.
QList<TNgoPage> Shown(const TWizardFlow& flow) {
    QList<TNgoPage> shown;
    for (int i = 0; i < kNgoPageCount; ++i)
        if (flow.PageVisible(static_cast<TNgoPage>(i))) shown << static_cast<TNgoPage>(i);
    return shown;
}

TEST(WizardFlow, StartsWithOnlyTheStartPageAndApplyDisabled) {
    TWizardFlow flow;
    flow.Initialize();
    EXPECT_EQ(Shown(flow), QList<TNgoPage>{TNgoPage::Start});
    EXPECT_FALSE(flow.ApplyEnabled());
    // A successful import enables Apply but shows no further page.
    flow.ImportSucceeded();
    EXPECT_TRUE(flow.ApplyEnabled());
    EXPECT_EQ(Shown(flow).size(), 1);
}

TEST(WizardFlow, ApplyShowsThePagesOfTheMode) {
    struct Case {
        TValuationMode mode;
        TApplyButton button;
        bool mapShown;
    };
    // Only Normal mode, with its Apply button, shows the map page; the other modes hide that one
    // page alone.
    for (const Case& c : {Case{TValuationMode::Normal, TApplyButton::Apply, true},
                          Case{TValuationMode::Compare, TApplyButton::Compare, false},
                          Case{TValuationMode::Again, TApplyButton::Again, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TWizardFlow flow;
        flow.Initialize();
        flow.Applied(ApplyButtonOfMode(c.mode));
        EXPECT_EQ(ApplyButtonOfMode(c.mode), c.button);
        EXPECT_EQ(flow.PageVisible(TNgoPage::Map), c.mapShown);
        EXPECT_EQ(Shown(flow).size(), c.mapShown ? kNgoPageCount : kNgoPageCount - 1);
        // "Далі" on "Кні+Оцінка" goes to "Карта" or, when it is hidden, straight to "Завершення".
        EXPECT_EQ(flow.NextVisiblePage(TNgoPage::Kni), c.mapShown ? TNgoPage::Map : TNgoPage::End);
        EXPECT_EQ(flow.NextVisiblePage(TNgoPage::End), TNgoPage::End);
    }
}

// A second file chosen after a valued plot must not leave the first plot's results reachable.
TEST(WizardFlow, ChoosingAnotherFileHidesTheResultsUntilItsImportSucceeds) {
    TWizardFlow flow;
    flow.Initialize();
    flow.ImportSucceeded();
    flow.Applied(TApplyButton::Apply);
    // Choosing a file resets the wizard to the start page with Apply disabled.
    flow.FileChosen();
    EXPECT_FALSE(flow.ApplyEnabled());
    EXPECT_EQ(Shown(flow), QList<TNgoPage>{TNgoPage::Start});
    // With no other page visible, "Далі" stays on the start page.
    EXPECT_EQ(flow.NextVisiblePage(TNgoPage::Start), TNgoPage::Start);
    flow.ImportSucceeded();
    EXPECT_TRUE(flow.ApplyEnabled());
}

TEST(WizardFlow, PageCaptionIsRedWhileAValueIsMissingOrSeveral) {
    struct Case {
        QStringList values;
        bool red;
    };
    // Only an empty value or the exact lower-case "декілька" turns the caption red; "Декілька"
    // with a capital does not, and one such value among several is enough.
    for (const Case& c : {Case{{"1,0"}, false}, Case{{""}, true}, Case{{"декілька"}, true},
                          Case{{"Декілька"}, false}, Case{{"1.5", "1,0", "1"}, false},
                          Case{{"1.5", "", "1"}, true}, Case{{"1.5", "1,0", "декілька"}, true}}) {
        SCOPED_TRACE(c.values.join('|').toStdString());
        EXPECT_EQ(PageCaptionRed(c.values), c.red);
    }
    // The OcRa page lists three coefficients, and the start and end pages list none.
    EXPECT_EQ(PageCoefficients(TNgoPage::OcRa),
              (QList<TCoefficient>{TCoefficient::Klk, TCoefficient::Km4, TCoefficient::District}));
    EXPECT_TRUE(PageCoefficients(TNgoPage::Start).isEmpty());
    EXPECT_TRUE(PageCoefficients(TNgoPage::End).isEmpty());
    // Клс colours its page for forest land only.
    EXPECT_EQ(PageCoefficients(TNgoPage::Kls, QStringLiteral("700")), QList<TCoefficient>{TCoefficient::Kls});
    EXPECT_TRUE(PageCoefficients(TNgoPage::Kls, QStringLiteral("200")).isEmpty());
}

} // namespace
