// The presentation table of the wizard against the catalogue: every coefficient, page, table and summary
// text the core knows has the widgets' names and captions it needs, each name once.
#include "valuation/ui/CoefficientViews.h"

#include "valuation/CoefficientRules.h"
#include "valuation/Coefficients.h"
#include "valuation/WizardFlow.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(CoefficientViews, EveryCoefficientHasItsPresentationEntry) {
    QSet<QString> boxes, summaryEdits;
    for (const TCoefficientInfo& c : Coefficients()) {
        SCOPED_TRACE(c.Name.toStdString());
        const TCoefficientView& v = CoefficientView(c.Id);
        EXPECT_EQ(v.Id, c.Id) << "in the order of the enumeration";
        EXPECT_FALSE(v.Label.isEmpty());
        EXPECT_FALSE(v.BoxStem.isEmpty());
        for (const QString& box : {ValueBoxName(c), RowBoxName(c), PrevBoxName(c)}) {
            if (box.isEmpty()) continue;
            EXPECT_FALSE(boxes.contains(box)) << box.toStdString();
            boxes.insert(box);
        }
        EXPECT_EQ(v.PageName.isEmpty(), c.PagePlace != 0) << "the first coefficient of a page names it";
        EXPECT_EQ(v.PageCaption.isEmpty(), v.PageName.isEmpty());
        EXPECT_TRUE(NgoPageInfo(c.Page).Name.startsWith(QStringLiteral("NxTabSheet")));
        // A table's page shows its memo; a second table its own.
        if (c.Table && c.PagePlace == 0) {
            EXPECT_FALSE(v.Memo.isEmpty());
        }
        EXPECT_EQ(v.SecondMemo.isEmpty(), c.SecondTable == nullptr);
        // On "Завершення" exactly when the file holds it, under a name of its own.
        EXPECT_EQ(v.SummaryEdit.isEmpty(), !c.Summarised());
        EXPECT_EQ(v.SummaryCaption.isEmpty(), !c.Summarised());
        if (c.Summarised()) {
            EXPECT_FALSE(summaryEdits.contains(v.SummaryEdit));
            summaryEdits.insert(v.SummaryEdit);
            EXPECT_EQ(SummaryEditName(TSummaryItem{nullptr, c.Id}), v.SummaryEdit);
        }
    }
}

TEST(CoefficientViews, EveryPageAndTableHasItsName) {
    QSet<QString> pages;
    for (const TNgoPageInfo& p : NgoPages()) {
        EXPECT_TRUE(p.Name.startsWith(QStringLiteral("NxTabSheet"))) << p.Name.toStdString();
        EXPECT_FALSE(p.Caption.isEmpty()) << p.Name.toStdString();
        pages.insert(p.Name);
    }
    EXPECT_EQ(pages.size(), kNgoPageCount);
    TNgoTables tables;
    QSet<QString> grids;
    for (TCoefficientTable* t : tables.All())
        grids.insert(GridName(t->Id()));
    for (TTableId own : {TTableId::PsrPrev, TTableId::Agro, TTableId::AgroPrev})
        grids.insert(GridName(own));
    EXPECT_EQ(grids.size(), tables.All().size() + 3);
    EXPECT_FALSE(grids.contains(QString()));
}

// Every text of the summary that a message or the import points at has its edit.
TEST(CoefficientViews, EverySummaryTextHasItsEdit) {
    QSet<QString> edits;
    for (const TSummaryField& f : SummaryFields()) {
        const QString edit = SummaryEditName(f);
        EXPECT_TRUE(edit.startsWith(QStringLiteral("EFile"))) << f.Hint.toStdString();
        EXPECT_FALSE(edits.contains(edit)) << edit.toStdString();
        edits.insert(edit);
    }
    for (TSummaryMember m : {&TSummary::FileCadnum, &TSummary::ApproveBy, &TSummary::ApproveDt,
                             &TSummary::ApproveNo, &TSummary::Organisation})
        EXPECT_FALSE(SummaryEditName(TSummaryItem{m}).isEmpty());
    EXPECT_TRUE(SummaryEditName(TSummaryItem{}).isEmpty());
}

TEST(CoefficientViews, EveryPageWithTablesShowsTablesOfTheSession) {
    TNgoTables tables;
    ASSERT_EQ(PageLayouts().size(), 13);
    for (const TPageLayout& l : PageLayouts()) {
        ASSERT_FALSE(l.Grids.isEmpty());
        for (const TPageGrid& g : l.Grids) {
            EXPECT_TRUE(tables.ById(g.Table) || g.Table == TTableId::Agro) << g.TableName.toStdString();
            EXPECT_EQ(g.TableName, GridName(g.Table));
        }
        // A page's filter works on a column of its first table.
        if (!l.FilterLabel.isEmpty()) {
            ASSERT_NE(tables.ById(l.Grids[0].Table), nullptr);
            EXPECT_GE(FilterColumn(*tables.ById(l.Grids[0].Table)), 0) << l.Stem.toStdString();
        }
    }
    EXPECT_EQ(PageLayoutOf(TNgoPage::Kcp)->FilterLabel, "Введіть код");
    EXPECT_EQ(PageLayoutOf(TNgoPage::Nrd)->Grids[1].MemoLines.value(0), "Додаток 2 до Методики НОРМАТИВИ ");
    EXPECT_EQ(PageLayoutOf(TNgoPage::Kni), nullptr);
}

} // namespace
