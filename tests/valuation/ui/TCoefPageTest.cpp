// The coefficient and district pages after an Apply on a generated parcel: what the automatic choice shows,
// hand choices by row and by cell, show-all, the filter, the saved Клс choice and the agro row.
#include "valuation/ui/TCoefPage.h"

#include "common/CodePage.h"
#include "common/Ini.h"
#include "common/RecordingSink.h"
#include "common/ui/GridColumns.h"
#include "common/ui/PropertyInspector.h"
#include "common/ui/WrapHeaderView.h"
#include "support/TestSupport.h"
#include "valuation/CoefficientPages.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

void Settle() {
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

class CoefPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.CopyFromProgram("NGO.dat"));
        WriteBytes(dir_.File("POPUL.dat"),
                   ToCp1251(QStringLiteral("Борівська сільська рада\t2140\tс. Борова\r\n")));
        w_ = std::make_unique<TFormNGOMain>();
        w_->InitializeWizard();
        ASSERT_TRUE(w_->ImportChosenFile(TSourceKind::LandManagement,
                                         TestDataPath("valuation/parcel-6-vertices.xml")));
        w_->show();
        // The wizard's first size: a test screen smaller than it has the window shrunk to the screen.
        w_->resize(970, 660);
        Settle();
        Apply();
    }
    void Apply() {
        sink_.Clear();
        ASSERT_TRUE(w_->ApplyGeneralData()) << sink_.LastText().toStdString();
        Settle();
    }
    TCoefPage* Open(TNgoPage page) {
        w_->ShowPage(page);
        Settle();
        TCoefPage* p = w_->Pages().CoefOf(page);
        EXPECT_NE(p, nullptr);
        return p;
    }
    static QString Text(const QLineEdit* box) { return box->text(); }
    static void Click(QTableView* v, int row, int column) {
        const QModelIndex at = v->model()->index(row, column);
        v->scrollTo(at);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(at).center());
        Settle();
    }
    static TChoiceCheckLook* Look(QTableView* v) { return qobject_cast<TChoiceCheckLook*>(v->model()); }
    // The table rows whose check box the grid draws checked.
    static QList<int> CheckedRows(QTableView* v) {
        QList<int> rows;
        const TChoiceCheckLook* look = Look(v);
        for (int r = 0; r < look->rowCount(); ++r)
            if (look->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                rows << look->TableIndex(look->index(r, 0)).row();
        return rows;
    }
    static int VisibleRows(QTableView* v) {
        int n = 0;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            n += v->isRowHidden(r) ? 0 : 1;
        return n;
    }

    TTestProgramDir dir_;
    TRecordingSink sink_;
    std::unique_ptr<TFormNGOMain> w_;
};

TEST_F(CoefPages, TheAutomaticChoiceIsShownCheckedScrolledAndInTheBoxes) {
    // The generated parcel: category 200 in the settlement, Київська область, Фастівський район,
    // Борівська сільська рада, 2140 inhabitants, purpose 02.01.
    struct TCase {
        TNgoPage page;
        const char* grid;
        const char* value;
        TCoefficient id;
        const char* rowText;
        const char* filter; // nullptr: the page has no filter
    };
    const TCase cases[] = {
        {TNgoPage::Nrd, "NextGridNrd", "140", TCoefficient::Nrd, "4", nullptr},
        {TNgoPage::Km1, "NextGridKm1", "1,0", TCoefficient::Km1, "1", "борівська"},
        {TNgoPage::Km3, "NextGridKm3", "1,0", TCoefficient::Km3, "1", nullptr},
        {TNgoPage::Kcp, "NextGridKcp", "1.0", TCoefficient::Kcp, "20", "02.01"},
        {TNgoPage::Kmc1, "NextGridKmc1", "1.52", TCoefficient::Kmc1, "9x4", "київська"},
        {TNgoPage::KmcI, "NextGridKmcI", "1.41", TCoefficient::KmcI, "9", "київська"},
        {TNgoPage::OcRa, "NextGridKlk", "1.58", TCoefficient::Klk, "9x1", "київська"},
        {TNgoPage::Psr, "NextGridPSR", "Фастівський (П-7)", TCoefficient::Psr, "53", "фастівськ"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(NgoPageInfo(c.page).Caption.toStdString());
        TCoefPage* page = Open(c.page);
        ASSERT_NE(page, nullptr);
        QTableView* grid = page->Grid(QString::fromLatin1(c.grid));
        ASSERT_NE(grid, nullptr);
        const TChoiceCheckLook* look = Look(grid);
        ASSERT_NE(look, nullptr);
        const TCoefficientTable* table = look->Table();
        const TResultPanel* panel = w_->Pages().ResultsOf(c.page);
        EXPECT_EQ(Text(panel->Value(c.id)), QString::fromUtf8(c.value));
        const QString rowText = Text(panel->Row(c.id));
        if (*c.rowText) {
            EXPECT_EQ(rowText, QString::fromLatin1(c.rowText));
        }
        ASSERT_FALSE(rowText.isEmpty());
        // The chosen row (and cell) is marked, highlighted and scrolled into view.
        const QStringList parts = rowText.split('x');
        const int row = parts[0].toInt() - 1;
        QModelIndex chosen;
        if (table->IsCheckBoxTable()) {
            EXPECT_EQ(CheckedRows(grid), QList<int>{row});
            chosen = look->FromTable(table->index(row, 1));
        } else {
            ASSERT_EQ(parts.size(), 2);
            chosen = look->FromTable(table->index(row, parts[1].toInt()));
            EXPECT_EQ(chosen.data().toString(), Text(panel->Value(c.id)));
        }
        EXPECT_EQ(grid->currentIndex(), chosen);
        EXPECT_TRUE(grid->selectionModel()->isSelected(chosen));
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(chosen).center()));
        if (c.filter) {
            ASSERT_NE(page->FilterBox(), nullptr);
            EXPECT_EQ(page->FilterBox()->text(), QString::fromUtf8(c.filter));
            EXPECT_FALSE(page->FilterButton()->isChecked());
        } else {
            EXPECT_EQ(page->FilterBox(), nullptr);
        }
        if (page->ShowAllButton()) {
            EXPECT_TRUE(page->ShowAllButton()->isHidden());
        }
    }
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Nrd)->ENrdDodatok), "дод.1");
    EXPECT_TRUE(w_->Pages().CoefOf(TNgoPage::Nrd)->Nrd2Panel()->isHidden());
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
}

// Every caption fits its column (no word wider than the column, the header tall enough for the wrapped
// text) and no grid needs a horizontal scroll bar at the window's first size.
TEST_F(CoefPages, CaptionsFitAndTheGridsFitTheWindow) {
    for (const TPageLayout& layout : PageLayouts()) {
        TCoefPage* page = Open(layout.Page);
        ASSERT_NE(page, nullptr);
        for (int g = 0; g < layout.Grids.size(); ++g) {
            QTableView* grid = page->Grid(g);
            if (!grid->isVisible()) continue;
            SCOPED_TRACE(grid->objectName().toStdString());
            auto* header = qobject_cast<TWrapHeaderView*>(grid->horizontalHeader());
            ASSERT_NE(header, nullptr);
            const QFontMetrics fm = header->fontMetrics();
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
                for (const QString& word :
                     caption.split(QRegularExpression("\\s+|(?<=-)"), Qt::SkipEmptyParts))
                    EXPECT_LE(fm.horizontalAdvance(word) + 8, grid->columnWidth(c))
                        << c << " " << word.toStdString();
                EXPECT_GE(header->height(),
                          CaptionLines(fm, caption, grid->columnWidth(c)) * fm.lineSpacing())
                    << c;
            }
            EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        }
    }
}

// Each memo above a grid holds all its lines and is tall enough to show them at the window's first size.
TEST_F(CoefPages, EveryMemoShowsAllItsLines) {
    for (const TPageLayout& layout : PageLayouts()) {
        TCoefPage* page = Open(layout.Page);
        ASSERT_NE(page, nullptr);
        for (const TPageGrid& g : layout.Grids) {
            if (g.MemoLines.isEmpty()) continue;
            SCOPED_TRACE(g.TableName.toStdString());
            // Every memo says which appendix the table is and what it holds, or what the page forms.
            EXPECT_GE(g.MemoLines.size(), 2);
            auto* memo =
                page->findChild<QLabel*>("Memo" + g.TableName.mid(QStringLiteral("NextGrid").size()));
            ASSERT_NE(memo, nullptr);
            if (!memo->isVisible()) continue;
            EXPECT_EQ(memo->text(), g.MemoLines.join('\n'));
            EXPECT_GE(memo->height(), memo->heightForWidth(memo->width()));
        }
    }
    const QStringList psr = PageLayoutOf(TNgoPage::Psr)->Grids[0].MemoLines;
    EXPECT_EQ(psr.value(0), QStringLiteral("Додаток 9 до Методики КОЕФІЦІЄНТ,"));
    EXPECT_TRUE(psr.value(1).contains(QStringLiteral("(Кпсгр)"))) << psr.value(1).toStdString();
}

TEST_F(CoefPages, ClickingARowOrACellChangesTheValue) {
    // Км1: another row by its check box, then the same row again clears the choice.
    TCoefPage* km1 = Open(TNgoPage::Km1);
    QTableView* grid = km1->Grid();
    const TCoefficientTable* table = km1->Table();
    // The grid highlights exactly the checked row: the new one, and none once it is unchecked.
    auto highlighted = [grid] {
        QList<int> rows;
        for (const QModelIndex& i : grid->selectionModel()->selectedRows())
            rows << i.row();
        return rows;
    };
    ASSERT_EQ(highlighted(), QList<int>{0}); // the automatic "1,0" row: the table's "none" row
    EXPECT_TRUE(table->Cell(0, 1).startsWith("не входить"));
    // The first real zone.
    Click(grid, 1, 0);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Km1)->Value(TCoefficient::Km1)), "1.20");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Km1)->Row(TCoefficient::Km1)), "2");
    EXPECT_EQ(CheckedRows(grid), QList<int>{1});
    EXPECT_EQ(w_->Session.Results[TCoefficient::Km1].Value, "1.20");
    EXPECT_EQ(highlighted(), QList<int>{1});
    Click(grid, 1, 0);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Km1)->Value(TCoefficient::Km1)), "");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Km1)->Row(TCoefficient::Km1)), "");
    EXPECT_TRUE(CheckedRows(grid).isEmpty());
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(w_->PageCaptionColor(TNgoPage::Km1), QColor(Qt::red));
    // A click on the text of a row chooses nothing.
    Click(grid, 2, 2);
    EXPECT_TRUE(CheckedRows(grid).isEmpty());

    // Кмц1: a cell; the name column does nothing.
    TCoefPage* kmc1 = Open(TNgoPage::Kmc1);
    Click(kmc1->Grid(), 2, 5);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kmc1)->Value(TCoefficient::Kmc1)), "1.67");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kmc1)->Row(TCoefficient::Kmc1)), "3x5");
    Click(kmc1->Grid(), 4, 0);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kmc1)->Value(TCoefficient::Kmc1)), "1.67");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kmc1)->Row(TCoefficient::Kmc1)), "3x5");

    // Клк on "Оц.р-ни": the exploitation-forest column.
    TCoefPage* ocRa = Open(TNgoPage::OcRa);
    Click(ocRa->Grid(), 0, 2);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::OcRa)->Value(TCoefficient::Klk)), "0.81");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::OcRa)->Row(TCoefficient::Klk)), "1x2");
}

// A hand choice on a filtered grid takes the table's row under the click: the result, the amount, the
// district the written file receives and the agro row all follow that row.
TEST_F(CoefPages, AChoiceOnAFilteredGridTakesTheRowUnderTheClick) {
    w_->Pages().Start->SetRowValue("NxItemCategory", "100-землі сільськогосподарського призначення");
    w_->Pages().Start->SetRowValue("NxItemCileve", "01.01");
    w_->Pages().Start->SetRowValue("NxItemVydSilhoz", "рілля, перелоги");
    Apply();
    TCoefPage* psr = Open(TNgoPage::Psr);
    const TCoefficientTable& table = w_->Session.Tables.Psr;
    int row = -1;
    for (int r = 0; r < table.RowCount() && row < 0; ++r)
        if (table.Cell(r, NgoColumns::kPsrName).startsWith("Кропивницький")) row = r;
    ASSERT_GT(row, 0);
    psr->FilterBox()->setText("кропивн");
    psr->FilterButton()->click();
    ASSERT_EQ(VisibleRows(psr->Grid()), 1);
    Click(psr->Grid(), 0, 0);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Psr)->Row(TCoefficient::Psr)), QString::number(row + 1));
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Psr)->Value(TCoefficient::Psr)),
              table.Cell(row, NgoColumns::kPsrName));
    EXPECT_EQ(CheckedRows(psr->Grid()), QList<int>{row});
    EXPECT_EQ(w_->HandOver().PsrRow, table.RowCells(row));
    EXPECT_EQ(w_->Session.Agro.Cell(0, 3), table.Cell(row, NgoColumns::kPsrBpsgrFirst));
    // The amount is that of the row, not of the first row of the table.
    const double amount = w_->Session.Amount();
    w_->Session.OnRowCheckChanged(table, 0, true);
    EXPECT_NE(w_->Session.Amount(), amount);
    w_->Session.OnRowCheckChanged(table, row, true);
    EXPECT_EQ(w_->Session.Amount(), amount);
}

TEST_F(CoefPages, ShowAllBringsBackTheRowsOfACoefficientThatDoesNotApply) {
    w_->Pages().Start->SetRowValue("NxItemCategory", "100-землі сільськогосподарського призначення");
    w_->Pages().Start->SetRowValue("NxItemCileve", "01.01");
    w_->Pages().Start->CheckBoxKmcAlways->setChecked(false);
    Apply();
    TCoefPage* km2 = Open(TNgoPage::Km2);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Km2)->Value(TCoefficient::Km2)), "1,0");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Km2)->Row(TCoefficient::Km2)), "0");
    EXPECT_EQ(VisibleRows(km2->Grid()), 0);
    ASSERT_FALSE(km2->ShowAllButton()->isHidden());
    km2->FilterButton()->setChecked(true); // "ско" is not in the filter box; the text there is short
    km2->ShowAllButton()->click();
    EXPECT_EQ(VisibleRows(km2->Grid()), km2->Grid()->model()->rowCount());
    EXPECT_FALSE(km2->FilterButton()->isChecked());

    TCoefPage* kmcI = Open(TNgoPage::KmcI);
    EXPECT_FALSE(kmcI->NotApplicableLabel()->isHidden());
    EXPECT_EQ(kmcI->NotApplicableLabel()->text(), "Не застосовується згідно категорії");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::KmcI)->Row(TCoefficient::KmcI)), "0");
    // Appendix 2 for agricultural land, in its panel.
    TCoefPage* nrd = Open(TNgoPage::Nrd);
    EXPECT_FALSE(nrd->Nrd2Panel()->isHidden());
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Nrd)->ENrdDodatok), "дод.2");
    EXPECT_EQ(nrd->Grid(1)->currentIndex().row(), 0);
}

TEST_F(CoefPages, TheFilterNarrowsTheRowsAndReleasingItBringsThemBack) {
    // The districts of one cipher letter ("(П-": Полісся) among all natural-agricultural districts.
    TCoefPage* psr = Open(TNgoPage::Psr);
    QTableView* grid = psr->Grid();
    const TCoefficientTable* table = psr->Table();
    const int all = grid->model()->rowCount();
    int polissia = 0;
    for (int r = 0; r < table->RowCount(); ++r)
        polissia += table->Cell(r, FilterColumn(*table)).contains("(П-") ? 1 : 0;
    ASSERT_GT(polissia, 1);
    ASSERT_LT(polissia, all);
    psr->FilterBox()->setText("(П-");
    psr->FilterButton()->click();
    EXPECT_TRUE(psr->FilterButton()->isChecked());
    EXPECT_EQ(VisibleRows(grid), polissia);
    // Two letters do not filter: the toggle stays released and the rows stay as they are.
    psr->FilterButton()->click();
    EXPECT_EQ(VisibleRows(grid), all);
    psr->FilterBox()->setText("фа");
    psr->FilterButton()->click();
    EXPECT_FALSE(psr->FilterButton()->isChecked());
    EXPECT_EQ(VisibleRows(grid), all);
    // Released, the grid is back at its chosen row.
    const QModelIndex chosen = grid->currentIndex();
    ASSERT_TRUE(chosen.isValid());
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(chosen).center()));
}

// The Клс table holds zones, not districts: a plot of another category has no Клс, and a forest plot
// without a saved zone gets none, with the page saying what to do; the zone picked and saved serves the
// next plots, and the calculation names it.
TEST_F(CoefPages, AForestPlotTakesTheSavedZone) {
    TCoefPage* kls = Open(TNgoPage::Kls);
    QLabel* notice = kls->findChild<QLabel*>("LabelKlsZone");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kls)->Value(TCoefficient::Kls)), "1,0") << "category 200";
    EXPECT_TRUE(notice->isHidden());
    // Клс is needed on forest land alone: emptied on another category, its page is not red.
    QLineEdit* value = w_->Pages().ResultsOf(TNgoPage::Kls)->Value(TCoefficient::Kls);
    value->selectAll();
    QTest::keyClick(value, Qt::Key_Delete);
    Settle();
    ASSERT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kls)->Value(TCoefficient::Kls)), "");
    EXPECT_NE(w_->PageCaptionColor(TNgoPage::Kls), QColor(Qt::red));

    w_->Pages().Start->SetRowValue("NxItemCategory", "700-землі лісового фонду");
    w_->Pages().Start->SetRowValue("NxItemVydLisnogo", "інші ліси");
    Apply();
    kls = Open(TNgoPage::Kls);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kls)->Value(TCoefficient::Kls)), "");
    EXPECT_EQ(w_->PageCaptionColor(TNgoPage::Kls), QColor(Qt::red));
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().contains("\"Зберегти вибір\"")) << notice->text().toStdString();

    QTableView* grid = kls->Grid();
    const TCoefficientTable* table = kls->Table();
    ASSERT_EQ(table->RowCount(), 5);
    Click(grid, 1, 0);
    ASSERT_EQ(CheckedRows(grid), QList<int>{1});
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kls)->Value(TCoefficient::Kls)), "1,4");
    const QString unit = table->Cell(1, 1);
    EXPECT_EQ(unit, "Зона Лісостепу");
    sink_.Clear();
    ASSERT_NE(kls->SaveKlsButton(), nullptr);
    EXPECT_EQ(kls->SaveKlsButton()->toolTip(), "Зберегти значення як за замовчування");
    kls->SaveKlsButton()->click();
    EXPECT_EQ(sink_.Texts(), QStringList{"Збережено \"" + unit + "\""});
    EXPECT_EQ(ReadKlsDefault(dir_.File("NGO.dat")), std::optional<QString>(unit));
    EXPECT_TRUE(notice->isHidden());
    Apply();
    Open(TNgoPage::Kls);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kls)->Row(TCoefficient::Kls)), "2");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kls)->Value(TCoefficient::Kls)), "1,4");
    EXPECT_EQ(CheckedRows(grid), QList<int>{1});
    EXPECT_TRUE(notice->isHidden());
    EXPECT_TRUE(w_->Session.CalculationText().contains("Клс за зоною: Зона Лісостепу (рядок 2)"))
        << w_->Session.CalculationText().toStdString();

    // A saved zone that the table no longer has chooses nothing and is named.
    ASSERT_TRUE(IniWriteString(dir_.File("NGO.dat"), "NGO DEFAUL", "Kls", "Лісостеп, Фастівський район"));
    Apply();
    Open(TNgoPage::Kls);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Kls)->Value(TCoefficient::Kls)), "");
    EXPECT_TRUE(notice->text().startsWith("Збережений вибір Клс \"Лісостеп, Фастівський район\""))
        << notice->text().toStdString();
}

TEST_F(CoefPages, AddressDropDownsOfferWhatEachApplyRemembered) {
    // The wizard was built before ADDR.dat existed; the Apply of the fixture remembered the address.
    const QStringList rows = {"NxItemAddrObl", "NxItemAddrRaion", "NxItemAddrRada",
                              "NxItemAddrNP",  "NxItemCenterTG",  "NxItemPopul"};
    for (const QString& row : rows) {
        const QString value = w_->Pages().Start->RowValue(row);
        ASSERT_FALSE(value.isEmpty()) << row.toStdString();
        EXPECT_TRUE(w_->Pages().Start->NextGridZagalni->Row(row)->Items().contains(value))
            << row.toStdString();
    }
    // A second address within the same run joins the first one.
    const QString first = w_->Pages().Start->RowValue("NxItemAddrNP");
    w_->Pages().Start->SetRowValue("NxItemAddrNP", "с. Нове Життя");
    Apply();
    const QStringList settlements = w_->Pages().Start->NextGridZagalni->Row("NxItemAddrNP")->Items();
    EXPECT_TRUE(settlements.contains("с. Нове Життя")) << settlements.join('|').toStdString();
    EXPECT_TRUE(settlements.contains(first)) << settlements.join('|').toStdString();
}

TEST_F(CoefPages, ADistrictCheckedByHandFillsTheAgroRow) {
    TCoefPage* psr = Open(TNgoPage::Psr);
    QTableView* grid = psr->Grid();
    const QAbstractItemModel* agro = w_->Pages().CoefOf(TNgoPage::Agro)->Grid()->model();
    auto agroScores = [agro] {
        QStringList s;
        for (int c = 3; c <= 6; ++c)
            s << agro->index(0, c).data().toString();
        return s;
    };
    EXPECT_EQ(agroScores(), (QStringList{"36", "21", "49", "47"}));
    Click(grid, 0, 0);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Psr)->Value(TCoefficient::Psr)), "Вінницький (П-1)");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Psr)->EPSRValue2), "1");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Psr)->Row(TCoefficient::Psr)), "1");
    EXPECT_EQ(agroScores(), (QStringList{"29", "44", "42", "51"}));
    Click(grid, 0, 0);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Psr)->Value(TCoefficient::Psr)), "");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Psr)->EPSRValue2), "");
    EXPECT_EQ(agroScores(), (QStringList{"", "", "", ""}));

    // The agro group's code column keeps the code of the chosen entry.
    TCoefPage* agroPage = Open(TNgoPage::Agro);
    QTableView* agroGrid = agroPage->Grid();
    const QModelIndex code = agroGrid->model()->index(0, 1);
    agroGrid->setCurrentIndex(code);
    agroGrid->edit(code);
    Settle();
    auto* combo = agroGrid->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 85);
    EXPECT_EQ(combo->currentText(), "-");
    combo->setCurrentIndex(1);
    EXPECT_EQ(combo->currentText(), "49-Черноземы оподзоленные и реградированные слабосмытые");
    emit combo->activated(1);
    Settle();
    EXPECT_EQ(code.data().toString(), "49");
    EXPECT_EQ(w_->Session.Agro.Cell(0, 1), "49");
}

// The agro-group drop-down lists the groups of AGRO.dat, where an organisation completes the names; without
// a usable file it offers the built-in list, which the shipped file repeats.
TEST_F(CoefPages, TheAgroGroupListComesFromItsReferenceFile) {
    auto entries = [this] {
        QTableView* grid = Open(TNgoPage::Agro)->Grid();
        const QModelIndex code = grid->model()->index(0, 1);
        grid->setCurrentIndex(code);
        grid->edit(code);
        Settle();
        auto* combo = grid->findChild<QComboBox*>();
        QStringList items;
        if (!combo) return items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QTest::keyClick(combo, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the next edit finds its own
        Settle();
        return items;
    };
    const QString black = QStringLiteral("49-Черноземы оподзоленные и реградированные слабосмытые");
    const struct {
        const char* what;
        const char* file; // nullptr: no AGRO.dat
        QStringList expected;
    } cases[] = {
        {"an organisation's names, a repeated code, a line without a code",
         "49-Черноземы оподзоленные и реградированные слабосмытые\r\n50-Чорноземи типові\r\n50-ще "
         "раз\r\n-\r\n"
         "\r\n 58 \n143.4-Лугово-болотные солончаковатые неосушенные почвы\r\n",
         {"-", black, "50-Чорноземи типові", "58", "143.4-Лугово-болотные солончаковатые неосушенные почвы"}},
        {"nothing usable", "-\r\n \r\n", BuiltInAgroGroupEntries()},
        {"no file", nullptr, BuiltInAgroGroupEntries()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir_.File("AGRO.dat"));
        if (c.file) WriteBytes(dir_.File("AGRO.dat"), ToCp1251(QString::fromUtf8(c.file)));
        EXPECT_EQ(entries(), c.expected);
    }
    // The shipped file holds the 84 groups in list order, "-" first.
    ASSERT_TRUE(dir_.CopyFromProgram("AGRO.dat"));
    const QStringList shipped = entries();
    EXPECT_EQ(shipped, BuiltInAgroGroupEntries());
    ASSERT_EQ(shipped.size(), 85);
    EXPECT_EQ(shipped[1], black);
    EXPECT_EQ(shipped[79], "218");
    EXPECT_EQ(shipped.last(), "222-Пассивные оползни");
}

// The wizard has no undo: each page with an automatic choice has a button that brings it back after a
// hand choice (a row, a cell, a typed value, a filter), and the calculation and the end page use it again.
TEST_F(CoefPages, TheAutomaticChoiceComesBackByThePagesButton) {
    // What the wizard hands on: the calculation, the end page's amount and what "Створити XML" writes.
    auto output = [this] {
        w_->ShowPage(TNgoPage::Kni);
        Settle();
        QStringList out{w_->Pages().Kni->MemoCalculation->toPlainText()};
        w_->ShowPage(TNgoPage::End);
        Settle();
        out << Text(w_->Pages().End->ESumAmount);
        const TValuationHandOver h = w_->HandOver();
        for (auto it = h.Coefficients.cbegin(); it != h.Coefficients.cend(); ++it)
            out << it.key() + "=" + it.value();
        out << h.EFileRaKlk << h.EFileRaKm4 << h.EFileRaNo << h.PsrRow.join(';');
        for (const QStringList& row : h.AgroRows)
            out << row.join(';');
        return out;
    };
    const QStringList automaticOutput = output();
    ASSERT_FALSE(automaticOutput[1].isEmpty());
    const QModelIndex agroScore = w_->Session.Agro.index(0, 3);
    const QString automaticScore = agroScore.data().toString();

    struct TCase {
        TNgoPage page;
        TCoefficient id;
        const char* grid;   // the grid the hand choice is made in; nullptr: the value is typed
        int row, column;    // the clicked cell (column 0: the check box)
        const char* typed;  // the value typed instead
        const char* filter; // pressed before the choice; nullptr: none
    };
    const TCase cases[] = {
        {TNgoPage::Nrd, TCoefficient::Nrd, "NextGridNrd", 0, 0, nullptr, nullptr},
        {TNgoPage::Km1, TCoefficient::Km1, "NextGridKm1", 1, 0, nullptr, nullptr},
        {TNgoPage::Kcp, TCoefficient::Kcp, nullptr, 0, 0, "2,5", nullptr},
        {TNgoPage::Kmc1, TCoefficient::Kmc1, "NextGridKmc1", 2, 5, nullptr, nullptr},
        {TNgoPage::OcRa, TCoefficient::Klk, "NextGridKlk", 0, 2, nullptr, nullptr},
        {TNgoPage::Psr, TCoefficient::Psr, "NextGridPSR", 0, 0, nullptr, "(П-"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(NgoPageInfo(c.page).Caption.toStdString());
        TCoefPage* page = Open(c.page);
        ASSERT_NE(page, nullptr);
        const TResultPanel* panel = w_->Pages().ResultsOf(c.page);
        QLineEdit* valueBox = panel->Value(c.id);
        const QLineEdit* rowBox = panel->Row(c.id);
        QPushButton* automatic = panel->AutoChoiceButton;
        ASSERT_NE(automatic, nullptr);
        EXPECT_EQ(automatic->objectName(), AutoChoiceButtonName(c.page));
        EXPECT_EQ(automatic->text(), "Повернути автоматичний вибір");
        EXPECT_TRUE(automatic->isVisible());
        EXPECT_FALSE(automatic->isEnabled()) << "nothing was chosen by hand yet";
        const QString value = Text(valueBox), row = Text(rowBox);
        const TCoefficientTable* table = page->Table();
        const std::optional<TTableCell> checked = w_->Session.ChosenCell(*table);
        ASSERT_TRUE(checked);

        if (c.filter) {
            page->FilterBox()->setText(QString::fromUtf8(c.filter));
            page->FilterButton()->click();
            ASSERT_LT(VisibleRows(page->Grid()), table->RowCount());
        }
        if (c.grid) {
            Click(page->Grid(QString::fromLatin1(c.grid)), c.row, c.column);
        } else {
            valueBox->selectAll();
            QTest::keyClicks(valueBox, QString::fromUtf8(c.typed));
            Settle();
        }
        ASSERT_NE(Text(valueBox), value);
        EXPECT_TRUE(automatic->isEnabled());
        EXPECT_NE(output(), automaticOutput);

        Open(c.page);
        automatic->click();
        Settle();
        EXPECT_EQ(Text(valueBox), value);
        EXPECT_EQ(Text(rowBox), row);
        EXPECT_FALSE(automatic->isEnabled());
        EXPECT_EQ(w_->Session.ChosenCell(*table), checked);
        const QModelIndex current = Look(page->Grid())->TableIndex(page->Grid()->currentIndex());
        EXPECT_EQ(current.row(), checked->Row);
        if (table->IsCheckBoxTable()) {
            EXPECT_EQ(CheckedRows(page->Grid()), QList<int>{checked->Row});
        } else {
            EXPECT_EQ(current.column(), checked->Column);
        }
        EXPECT_EQ(VisibleRows(page->Grid()), table->RowCount());
        if (page->FilterButton()) {
            EXPECT_FALSE(page->FilterButton()->isChecked());
        }
        EXPECT_EQ(output(), automaticOutput);
    }
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Nrd)->ENrdDodatok), "дод.1");
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Psr)->EPSRValue2),
              w_->Session.Choices[TCoefficient::Psr].Number);
    EXPECT_EQ(agroScore.data().toString(), automaticScore);
    // The agro page has no automatic choice of its own to go back to.
    EXPECT_EQ(w_->Pages().ResultsOf(TNgoPage::Agro)->AutoChoiceButton, nullptr);
    EXPECT_EQ(w_->findChild<QPushButton*>(AutoChoiceButtonName(TNgoPage::Agro)), nullptr);
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
}

// The earlier valuation's district grid is only looked at: its check box does not toggle.
TEST_F(CoefPages, PreviousDistrictGridIsReadOnlyWithWrappedCaptions) {
    w_->Session.PsrPrev.AppendRow(w_->Session.Tables.Psr.RowCells(52));
    auto* prev = w_->findChild<QTableView*>("NextGridPSRPrev");
    ASSERT_NE(prev, nullptr);
    prev->setVisible(true);
    Open(TNgoPage::Psr);
    EXPECT_NE(qobject_cast<TWrapHeaderView*>(prev->horizontalHeader()), nullptr);
    EXPECT_EQ(prev->model()->index(0, 0).data(Qt::CheckStateRole), Qt::Checked);
    Click(prev, 0, 0);
    EXPECT_EQ(prev->model()->index(0, 0).data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(Text(w_->Pages().ResultsOf(TNgoPage::Psr)->Value(TCoefficient::Psr)), "Фастівський (П-7)");
    for (int c = 0; c < prev->model()->columnCount(); ++c)
        EXPECT_EQ(prev->columnWidth(c), Open(TNgoPage::Psr)->Grid()->columnWidth(c)) << c;
}

// The grid's check boxes show the chosen row through the filter; setting one asks for the choice and changes
// no model until the session takes it.
TEST(ChoiceCheckLook, DrawsTheChosenRowAndAsksForAToggle) {
    TCoefficientTable t(TTableId::Km2, TTableKind::CheckBox, {"name", "value"});
    t.AppendFields({"alpha", "1"});
    t.AppendFields({"beta", "2"});
    t.AppendFields({"betamax", "3"});
    TCoefficientFilter filter(&t);
    int chosen = 2;
    TChoiceCheckLook look(&t, &filter, [&chosen](int row) { return row == chosen; });
    ASSERT_TRUE(filter.Apply("betam"));
    ASSERT_EQ(look.rowCount(), 1);
    const QModelIndex box = look.index(0, 0);
    EXPECT_EQ(look.TableIndex(box), t.index(2, 0));
    EXPECT_EQ(look.FromTable(t.index(2, 1)), look.index(0, 1));
    EXPECT_FALSE(look.FromTable(t.index(1, 1)).isValid());
    EXPECT_TRUE(look.flags(box) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(look.flags(look.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(box.data(Qt::CheckStateRole), Qt::Checked);
    QList<QPair<int, bool>> toggled;
    QObject::connect(&look, &TChoiceCheckLook::Toggled, [&](const QModelIndex& index, bool checked) {
        toggled.append({look.TableIndex(index).row(), checked});
    });
    look.Refresh();
    EXPECT_TRUE(toggled.isEmpty());
    ASSERT_TRUE(look.setData(box, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(toggled, (QList<QPair<int, bool>>{{2, false}}));
    EXPECT_EQ(box.data(Qt::CheckStateRole), Qt::Checked); // until the session takes the choice
    chosen = -1;
    EXPECT_EQ(box.data(Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_FALSE(t.data(t.index(2, 0), Qt::CheckStateRole).isValid()); // the table holds no check mark
}

} // namespace
