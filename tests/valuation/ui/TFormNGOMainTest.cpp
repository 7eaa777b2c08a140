/*
 * Tests of the NGO valuation wizard window as it stands before any plot is loaded. They cover page
 * order and visibility, window size and placement, the general-data inspector rows, the buttons
 * each mode shows, red tab captions for missing values, and the object names of every page widget.
 * Each test builds its own TFormNGOMain. The geometry tests show it and run the event loop before
 * they measure. Expected values come from the shared tables (NgoPages(), SummaryFields(),
 * Coefficients(), NgoFormulaLines()), so the window is checked against them. The general-data row
 * names are the only expected list written out here.
 */
#include "valuation/ui/TFormNGOMain.h"

#include "common/ui/PropertyInspector.h"
#include "map/ui/TMapCanvas.h"
#include "support/TestSupport.h"
#include "valuation/Coefficients.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

TEST(NgoWizardWindow, HasItsPagesInOrderAndOnlyStartShownAtFirst) {
    TFormNGOMain w;
    EXPECT_EQ(w.windowTitle(), "НГО на ділянку");
    QTabWidget* tabs = w.PageControl();
    ASSERT_EQ(tabs->count(), kNgoPageCount);
    for (int i = 0; i < kNgoPageCount; ++i) {
        // Object names and captions must follow NgoPages() index by index, and only index 0 may be
        // visible, so the table's order is the tab order.
        EXPECT_EQ(tabs->widget(i)->objectName(), NgoPages()[i].Name);
        EXPECT_EQ(tabs->tabText(i), NgoPages()[i].Caption);
        EXPECT_EQ(tabs->isTabVisible(i), i == 0) << i;
    }
    // This pins index 14 to a fixed caption, so it fails if the table itself is reordered, which
    // the loop above would not catch.
    EXPECT_EQ(tabs->tabText(14), "Кні+Оцінка");
    // In a fresh window the apply button is shown but disabled, and the compare and again buttons
    // stay hidden until SetMode picks them.
    EXPECT_FALSE(w.Pages().Start->BApplyZagalni->isEnabled());
    EXPECT_FALSE(w.Pages().Start->BApplyZagalni->isHidden());
    EXPECT_TRUE(w.Pages().Start->BCompareZagalni->isHidden());
    EXPECT_TRUE(w.Pages().Start->BAgainZagalni->isHidden());

    const auto* memo = w.findChild<QPlainTextEdit*>("MemoFormula");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    // The memo must match NgoFormulaLines() line by line, and the two fragments keep a space
    // before a newline and a doubled space, so the formula text must not be trimmed or normalised.
    EXPECT_EQ(memo->toPlainText().split('\n'), NgoFormulaLines());
    EXPECT_TRUE(memo->toPlainText().contains("Кмц х Кні, де \n"));
    EXPECT_TRUE(memo->toPlainText().contains("земель  за період"));

    const auto* kmc = w.findChild<QCheckBox*>("CheckBoxKmcAlways");
    ASSERT_NE(kmc, nullptr);
    EXPECT_TRUE(kmc->isChecked());
    // The tooltip is compared exactly, including the space before the comma.
    EXPECT_EQ(kmc->toolTip(), "Визначати всі кмц , незважаючі на категорію");
}

// The wizard stands in the middle of the screen, also when the main window that owns it is elsewhere.
TEST(NgoWizardWindow, IsCentredOnTheScreen) {
    QWidget owner;
    // The owner sits at the top-left corner, so a wizard centred on its owner would miss the
    // screen middle and fail the check below.
    owner.setGeometry(0, 0, 300, 200);
    owner.show();
    TFormNGOMain w(&owner);
    // These sizes hold before show: 970x660 to start with, and it cannot shrink below 600x400.
    EXPECT_EQ(w.size(), QSize(970, 660));
    EXPECT_EQ(w.minimumSize(), QSize(600, 400));
    w.show();
    // Lets the show and any deferred move take effect before the geometry is read.
    QApplication::processEvents();
    // A few pixels of window frame aside, the middles meet.
    const QPoint middle = w.screen()->availableGeometry().center();
    // With a frame of a few pixels, a centre off by 4 horizontally and 3 vertically gives 7, which
    // is within 10.
    EXPECT_LE((w.geometry().center() - middle).manhattanLength(), 10);
}

// At its first size the wizard shows the caption of every page whole in one row (a tab row that scrolls
// puts the last tabs outside the bar), and it can be resized from there.
TEST(NgoWizardWindow, EveryPageCaptionIsReadableAtTheFirstSize) {
    TFormNGOMain w;
    QTabWidget* pages = w.PageControl();
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabVisible(i, true);
    w.show();
    // Its first size, whatever the test screen's size.
    w.resize(970, 660);
    QApplication::processEvents();
    QTabBar* bar = pages->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        // A tab rect outside the bar rect means the row scrolls, and a rect narrower than its
        // text's advance means the caption is elided.
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)));
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
    }
    // The layout must not demand more than the first width, and minimum below maximum means the
    // window can still be resized.
    EXPECT_LE(w.minimumSizeHint().width(), 970);
    EXPECT_LT(w.minimumSize().width(), w.maximumSize().width());
}

// Кцп and Кні are shown but not written: both pages say so beside their value boxes.
TEST(NgoWizardWindow, ValuesThatAreNotWrittenSaySoBesideTheirBoxes) {
    TFormNGOMain w;
    for (const TNgoPage page : {TNgoPage::Kcp, TNgoPage::Kni}) {
        QStringList labels;
        // findChildren searches all descendants, so the note may sit in any nested layout of the
        // page.
        for (const QLabel* l : w.Page(page)->findChildren<QLabel*>())
            labels << l->text();
        EXPECT_TRUE(labels.contains("(у файл не заноситься)")) << NgoPageInfo(page).Caption.toStdString();
    }
}

TEST(NgoWizardWindow, GeneralDataRowsWithTheirInitialValues) {
    TFormNGOMain w;
    TPropertyInspector* g = w.Pages().Start->NextGridZagalni;
    ASSERT_EQ(g->objectName(), "NextGridZagalni");
    // The inspector must hold exactly these rows in this order, with the header first.
    const QStringList names = {"NxItemZag",       "NxItemSQ",        "NxItemKoatuu",     "NxItemAddrObl",
                               "NxItemAddrRaion", "NxItemAddrRada",  "NxItemAddrNP",     "NxItemVMezhah",
                               "NxItemCenterTG",  "NxItemPopul",     "NxItemCategory",   "NxItemCileve",
                               "NxItemYear",      "NxItemVydSilhoz", "NxItemVydVodnogo", "NxItemVydLisnogo"};
    ASSERT_EQ(g->Rows().size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(g->Rows()[i]->objectName(), names[i]);
    EXPECT_EQ(g->Row("NxItemZag")->Kind(), TInspectorKind::Header);
    EXPECT_FALSE(g->Row("NxItemZag")->Item()->flags() & Qt::ItemIsEditable);
    // Every data row can be edited (the heading above them does not disable them).
    for (TInspectorRow* row : g->Rows().mid(1)) {
        EXPECT_TRUE(row->Item()->flags() & Qt::ItemIsEditable) << row->objectName().toStdString();
        EXPECT_FALSE(row->Item()->isDisabled()) << row->objectName().toStdString();
    }
    // The area starts as a single space, not an empty string.
    EXPECT_EQ(g->Value("NxItemSQ"), " ");
    // The year row's default must lie within its choice list, whose two ends are checked below.
    EXPECT_EQ(g->Value("NxItemYear"), "2026");
    EXPECT_EQ(g->Value("NxItemVydSilhoz"), "несільськогосподарські угіддя");
    EXPECT_EQ(g->Row("NxItemCategory")->Items().size(), 9);
    EXPECT_EQ(g->Row("NxItemYear")->Items().first(), "2022");
    EXPECT_EQ(g->Row("NxItemYear")->Items().last(), "2035");
    EXPECT_EQ(g->Row("NxItemVydVodnogo")->Caption(), "Вид водного об'єкта");
}

TEST(NgoWizardWindow, ModesPutTheirApplyButtonInPlace) {
    // Each mode gets a fresh window, so one SetMode call's visibility changes do not carry over to
    // the other check.
    TFormNGOMain compare;
    compare.SetMode(TValuationMode::Compare);
    EXPECT_TRUE(compare.Pages().Start->BApplyZagalni->isHidden());
    EXPECT_FALSE(compare.Pages().Start->BCompareZagalni->isHidden());
    TFormNGOMain again;
    again.SetMode(TValuationMode::Again);
    EXPECT_FALSE(again.Pages().Start->BAgainZagalni->isHidden());
    EXPECT_TRUE(again.Pages().Start->BCompareZagalni->isHidden());
}

TEST(NgoWizardWindow, TabCaptionTurnsRedWhileItsValueIsMissing) {
    TFormNGOMain w;
    const QColor red(Qt::red);
    EXPECT_EQ(w.PageCaptionColor(TNgoPage::Km1), red);
    EXPECT_NE(w.PageCaptionColor(TNgoPage::Start), red);
    // Both a comma decimal ("1,0") and a dot decimal ("1.2" below) count as values, while
    // "декілька" turns the caption red again, so the colour follows whether the text parses, not
    // whether it is empty.
    w.Pages().ResultsOf(TNgoPage::Km1)->Value(TCoefficient::Km1)->setText("1,0");
    EXPECT_NE(w.PageCaptionColor(TNgoPage::Km1), red);
    w.Pages().ResultsOf(TNgoPage::Km1)->Value(TCoefficient::Km1)->setText("декілька");
    EXPECT_EQ(w.PageCaptionColor(TNgoPage::Km1), red);
    // The district page needs all three values.
    w.Pages().ResultsOf(TNgoPage::OcRa)->Value(TCoefficient::Klk)->setText("1.2");
    w.Pages().ResultsOf(TNgoPage::OcRa)->Value(TCoefficient::Km4)->setText("1,0");
    // With Klk and Km4 set but District still empty, the page stays red; only when all three hold
    // numbers is it cleared.
    EXPECT_EQ(w.PageCaptionColor(TNgoPage::OcRa), red);
    w.Pages().ResultsOf(TNgoPage::OcRa)->Value(TCoefficient::District)->setText("1");
    EXPECT_NE(w.PageCaptionColor(TNgoPage::OcRa), red);
}

// No caption of the general data is cut off: the names column is as wide as its longest caption.
TEST(NgoWizardWindow, GeneralDataCaptionsAreShownInFull) {
    TFormNGOMain w;
    // Showing the window makes column widths and visual rects real; a hidden tree may report zero.
    w.show();
    TPropertyInspector* g = w.Pages().Start->NextGridZagalni;
    // This floor keeps the names column from collapsing even if no caption measures wider.
    EXPECT_GE(g->columnWidth(0), 150);
    for (TInspectorRow* row : g->Rows()) {
        QTreeWidgetItem* item = row->Item();
        const QRect rect = g->visualItemRect(item);
        QFont f = g->font();
        // Header captions are drawn bold, so they are measured in a bold font.
        if (row->Kind() == TInspectorKind::Header) f.setBold(true);
        // A spanned row may use its whole rect; otherwise the room runs from the item's indented
        // left edge to the end of column 0, so with a width of 200 and an indent of 20 the caption
        // must fit in 180.
        const int room = item->isFirstColumnSpanned() ? rect.width() : g->columnWidth(0) - rect.left();
        EXPECT_LE(QFontMetrics(f).horizontalAdvance(row->Caption()), room) << row->objectName().toStdString();
    }
}

// The code reaches the widgets through the pages' members: every member is built, under the object name
// the manual, the screenshots and the command walk use, and every text of the summary has its edit.
TEST(NgoWizardWindow, EveryWidgetOfThePagesIsBuiltUnderItsName) {
    TFormNGOMain w;
    const TStartPage& start = *w.Pages().Start;
    const TEndPage& end = *w.Pages().End;
    const TKniPage& kni = *w.Pages().Kni;
    // Some member names differ from their object names (NextButton is "BNext18Kni", PreviousGrid
    // is "NextGridPSRPrev"), and the object name is what the test requires.
    const QList<std::pair<const QObject*, const char*>> named = {
        {start.MemoFormula, "MemoFormula"},
        {start.LabelImportNote, "LabelImportNote"},
        {start.NextGridZagalni, "NextGridZagalni"},
        {start.BOpenZemXML, "BOpenZemXML"},
        {start.BOpenNGOXML, "BOpenNGOXML"},
        {start.BApplyZagalni, "BApplyZagalni"},
        {start.BCompareZagalni, "BCompareZagalni"},
        {start.BAgainZagalni, "BAgainZagalni"},
        {start.CheckBoxKmcAlways, "CheckBoxKmcAlways"},
        {end.PanelMetric, "PanelMetric"},
        {end.PanelOrgan, "PanelOrgan"},
        {end.PanelAddress, "PanelAddress"},
        {end.PanelCoef, "PanelCoef"},
        {end.PanelOcRa, "PanelOcRa"},
        {end.PanelPsg, "PanelPsg"},
        {end.PanelAgro, "PanelAgro"},
        {end.PanelAdditional, "PanelAdditional"},
        {end.PanelResult, "PanelResult"},
        {end.EFileSq, "EFileSq"},
        {end.EFileCadnum, "EFileCadnum"},
        {end.RBOrganFromXML, "RBOrganFromXML"},
        {end.RBOrganFromDB, "RBOrganFromDB"},
        {end.EDefLicenziat, "EDefLicenziat"},
        {end.BLicenziatEdit, "BLicenziatEdit"},
        {end.EFileTerrCode, "EFileTerrCode"},
        {end.EFileTerrID, "EFileTerrID"},
        {end.EFileTerrCodePrev, "EFileTerrCodePrev"},
        {end.EFileTerrIDPrev, "EFileTerrIDPrev"},
        {end.BKatottgAuto, "BKatottgAuto"},
        {end.BKatottgSelect, "BKatottgSelect"},
        {end.CBBlockCreateApprove, "CBBlockCreateApprove"},
        {end.EFileApproveBy, "EFileApproveBy"},
        {end.EFileApproveDt, "EFileApproveDt"},
        {end.EFileApproveNo, "EFileApproveNo"},
        {end.CBBlockCreateTerrZona, "CBBlockCreateTerrZona"},
        {end.CBSrcZemXML, "CBSrcZemXML"},
        {end.CBSrcNGOXML, "CBSrcNGOXML"},
        {end.ESumKmc, "ESumKmc"},
        {end.ESumAmount, "ESumAmount"},
        {end.BCreateFile, "BCreateFile"},
        {end.BUpdateFile, "BUpdateFile"},
        {end.BCreateDoc, "BCreateDoc"},
        {kni.ListYearsKni, "ListYearsKni"},
        {kni.BSaveYearsKni, "BSaveYearsKni"},
        {kni.BRecalcKni, "BRecalcKni"},
        {kni.MemoCalculation, "MemoCalculation"},
        {kni.EKniValue, "EKniValue"},
        {kni.EKniFormula, "EKniFormula"},
        {kni.BRefreshCalculation, "BRefreshCalculation"},
        {kni.NextButton, "BNext18Kni"},
        {w.Pages().Map->FMap, "FMap"},
        {w.Pages().Map->LabelMapStatus, "LabelMapStatus"},
        {w.Pages().ResultsOf(TNgoPage::Nrd)->ENrdDodatok, "ENrdDodatok"},
        {w.Pages().ResultsOf(TNgoPage::Psr)->EPSRValue2, "EPSRValue2"},
        {w.Pages().ResultsOf(TNgoPage::Psr)->PreviousGrid, "NextGridPSRPrev"},
        {w.Pages().ResultsOf(TNgoPage::Agro)->PreviousGrid, "NextGridAgroPrev"},
    };
    for (const auto& [widget, name] : named) {
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->objectName(), QLatin1String(name));
        // findChild returns the first match by name, so another child with the same name found
        // earlier would make this check fail; names must be unique in the window.
        EXPECT_EQ(w.findChild<QObject*>(QLatin1String(name)), widget) << name;
    }
    for (const TSummaryField& f : SummaryFields()) {
        if (f.Member == &TSummary::Organisation) continue; // the list, not an edit
        // Each summary field other than the organisation list must have an edit, named by
        // SummaryEditName.
        const QLineEdit* e = end.SummaryEdit(f.Item());
        ASSERT_NE(e, nullptr) << f.Hint.toStdString();
        EXPECT_EQ(e->objectName(), SummaryEditName(f));
    }
    // Every coefficient's boxes on its page's panel, under the names of the presentation table.
    for (const TCoefficientInfo& c : Coefficients()) {
        const TResultPanel* panel = w.Pages().ResultsOf(c.Page);
        ASSERT_NE(panel, nullptr) << ValueBoxName(c).toStdString();
        ASSERT_NE(panel->Value(c.Id), nullptr) << ValueBoxName(c).toStdString();
        EXPECT_EQ(panel->Value(c.Id)->objectName(), ValueBoxName(c));
        // Row and previous-value boxes may be absent, but only when the table gives an empty name
        // for them, so the panel and the table must agree on absence too.
        EXPECT_EQ(panel->Row(c.Id) ? panel->Row(c.Id)->objectName() : QString(), RowBoxName(c));
        EXPECT_EQ(panel->Prev(c.Id) ? panel->Prev(c.Id)->objectName() : QString(), PrevBoxName(c));
        // Only summarised coefficients need an edit on the end page, named as CoefficientView
        // gives.
        if (c.Summarised()) {
            ASSERT_NE(end.SummaryEdit(c.Id), nullptr) << CoefficientView(c.Id).SummaryEdit.toStdString();
            EXPECT_EQ(end.SummaryEdit(c.Id)->objectName(), CoefficientView(c.Id).SummaryEdit);
        }
    }
}

} // namespace
