// The tables that bind the rows of the windows to the plot record and to the general data: every name they
// hold is a row of the window, every field has exactly one row, and a name no row has finds nothing.
#include "plots/ui/PlotWindowRows.h"

#include "common/ui/PropertyInspector.h"
#include "plots/ui/TFormDilDBMain.h"
#include "valuation/ui/GeneralDataRows.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(PlotWindowRows, EveryFieldHasOneRowOfThePlotWindow) {
    TFormDilDBMain window;
    QSet<QString> names;
    for (const TPlotWindowRow& r : PlotWindowRows()) {
        EXPECT_NE(window.Fields()->Row(r.Name), nullptr) << r.Name.toStdString();
        EXPECT_FALSE(names.contains(r.Name)) << r.Name.toStdString();
        names.insert(r.Name);
    }
    for (const TPlotFieldSpec& f : PlotFieldSpecs()) {
        int rows = 0;
        for (const TPlotWindowRow& r : PlotWindowRows())
            rows += r.Field == f.Member;
        EXPECT_EQ(rows, 1) << f.Column.toStdString();
        const TPlotWindowRow* named = PlotWindowRowNamed(PlotWindowRowOf(f.Member).Name);
        ASSERT_NE(named, nullptr) << f.Column.toStdString();
        EXPECT_EQ(named->Field, f.Member);
        EXPECT_EQ(window.Fields()->Row(named->Name)->Caption(), f.Caption);
    }
    EXPECT_EQ(PlotWindowRowNamed(QStringLiteral("NxItemNazvaa")), nullptr);
}

TEST(PlotWindowRows, GeneralDataRowsAreRowsOfTheWizard) {
    TFormNGOMain wizard;
    QSet<QString> names;
    for (const TGeneralDataRow& r : GeneralDataRows()) {
        EXPECT_NE(wizard.Pages().Start->NextGridZagalni->Row(r.Name), nullptr) << r.Name.toStdString();
        EXPECT_EQ(GeneralDataRowName(r.Field), r.Name);
        names.insert(r.Name);
    }
    // Every text of the general data has its own row.
    EXPECT_EQ(names.size(), GeneralDataRows().size());
    EXPECT_EQ(GeneralDataRows().size() * sizeof(QString), sizeof(TGeneralDataInput));
}
