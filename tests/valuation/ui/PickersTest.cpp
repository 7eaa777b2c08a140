// The codifier picker on the shipped reference database, the territory ID of the end page, and the Клк
// picker.
#include "valuation/ui/TFormNGOMain.h"
#include "valuation/ui/TFormSelectCoefKlk.h"
#include "valuation/ui/TFormSelectKatottg.h"

#include "common/RecordingSink.h"
#include "data/TFormMain.h"
#include "support/TestSupport.h"
#include "valuation/KatottgTree.h"
#include "valuation/ui/NgoCommands.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include "support/StatusAssert.h"
#include <memory>

namespace {

// Each test gets a program folder holding copies of ref.db and NGO.dat, a recording sink whose
// messages the tests check, and a data module with the reference database opened. A failed ASSERT
// here stops the test before its body runs.
class CodifierPicker : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.CopyFromProgram("ref.db"));
        ASSERT_TRUE(dir_.CopyFromProgram("NGO.dat"));
        module_ = std::make_unique<TFormMain>(GlobalVar().Settings);
        ASSERT_TRUE(Succeeded(module_->OpenReferenceDatabase()));
    }
    // Types into the search box and presses "Знайти по ID".
    void Search(TFormSelectKatottg& picker, const QString& text) {
        // The text is set as given, spaces included, so a test can check that the search trims
        // them.
        picker.findChild<QLineEdit*>("ESearchText")->setText(text);
        picker.findChild<QPushButton*>("BSearchId")->click();
    }
    QString CurrentText(const TFormSelectKatottg& picker) const {
        return picker.Model()->NodeText(picker.Tree()->currentIndex());
    }
    // Presses "Обрати" while the picker runs modally; returns its result.
    int ChooseModally(TFormSelectKatottg& picker) {
        // exec() blocks in its own event loop, so the press on "Обрати" is queued by a zero-delay
        // timer that fires once that loop is running. The timer's context object is the picker, so
        // the call is dropped if the picker is destroyed first.
        QTimer::singleShot(0, &picker, [&picker] { picker.findChild<QPushButton*>("BSelect")->click(); });
        return picker.exec();
    }

    TTestProgramDir dir_;
    TRecordingSink sink_;
    // Members are destroyed in reverse order, so module_ and its open database go before the sink
    // and before the program folder it was opened from.
    std::unique_ptr<TFormMain> module_;
};

TEST_F(CodifierPicker, FindsASettlementByItsSixDigitIdAndChoosesIt) {
    TFormSelectKatottg picker;
    EXPECT_EQ(picker.windowTitle(), "КАТОТТГ");
    ASSERT_TRUE(picker.FillTree());
    EXPECT_GT(picker.Model()->rowCount(), 20);

    // Spaces around the six digits, and no message expected: the search trims them before checking
    // the length.
    Search(picker, " 084586 ");
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    EXPECT_TRUE(CurrentText(picker).contains("084586 - Бобровиця")) << CurrentText(picker).toStdString();
    EXPECT_TRUE(CurrentText(picker).startsWith("(M)")) << CurrentText(picker).toStdString();
    // Its community is open above it.
    EXPECT_TRUE(picker.Tree()->isExpanded(picker.Tree()->currentIndex().parent()));
    EXPECT_EQ(ChooseModally(picker), QDialog::Accepted);
    EXPECT_EQ(picker.ChosenId(), "084586");

    // The chosen ID stays while the next search fails.
    Search(picker, "08458");
    EXPECT_EQ(sink_.LastText(), "ID повинен мати 6 цифр");
    EXPECT_EQ(picker.ChosenId(), "084586");
}

TEST_F(CodifierPicker, RefusesAnOblastOrNothingSelected) {
    TFormSelectKatottg picker;
    ASSERT_TRUE(picker.FillTree());
    // An invalid index leaves no current item, the first case that Choose refuses.
    picker.Tree()->setCurrentIndex(QModelIndex());
    picker.Choose();
    EXPECT_EQ(sink_.LastText(), "Не обрано запис.");
    // Row 0 at the top level is an oblast node; choosing it is refused because the choice must be
    // a settlement or a community.
    picker.Tree()->setCurrentIndex(picker.Model()->index(0, 0));
    // Selecting the oblast loads its districts.
    EXPECT_FALSE(picker.Model()->HasPlaceholder(picker.Model()->index(0, 0)));
    picker.Choose();
    EXPECT_EQ(sink_.LastText(), "Деталізуйте вибір до НП або ТГ.");
    // A result of 0 is QDialog::Rejected: neither refusal accepts the dialog or sets an ID.
    EXPECT_EQ(picker.result(), 0);
    EXPECT_TRUE(picker.ChosenId().isEmpty());
}

TEST_F(CodifierPicker, ApplyFindsTheZoneIdFromTheImportedAddressAndTheEndPageButtonsSetIt) {
    // A plot in Бобровиця (Ніжинський район), imported and applied as the engineer does it.
    QString text = QString::fromUtf8(ReadBytes(TestDataPath("valuation/parcel-6-vertices.xml")));
    // The three replacements move the sample parcel's address to Бобровиця in Чернігівська
    // область, so the automatic lookup on Apply resolves to 084586.
    text.replace("<Region>Київська область</Region>", "<Region>Чернігівська область</Region>");
    text.replace("<District>Фастівський район</District>", "<District>Ніжинський район</District>");
    text.replace("Борівська сільська рада (с. Борова)", "Бобровицька міська рада (м. Бобровиця)");
    const QString file = dir_.File("bobrovytsia.xml");
    WriteBytes(file, text.toUtf8());

    TFormSelectKatottg picker;
    // Registers this picker for the end page's manual-search button. It is unregistered at the end
    // of the test because the picker is a local that goes out of scope.
    SetKatottgPicker(&picker);
    TFormNGOMain w;
    w.InitializeWizard();
    ASSERT_TRUE(w.ImportChosenFile(TSourceKind::LandManagement, file)) << sink_.LastText().toStdString();
    w.Pages().Start->SetRowValue("NxItemPopul", "11000");
    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    EXPECT_EQ(w.Pages().End->EFileTerrID->text(), "084586");

    // Outside the settlement the community's ID, by the end-page button.
    w.Pages().Start->SetRowValue("NxItemVMezhah", "За межами");
    ASSERT_TRUE(w.ApplyGeneralData());
    // Cleared first, so the expected text shows the button wrote it and it was not left over from
    // the Apply.
    w.Pages().End->EFileTerrID->clear();
    w.Pages().End->BKatottgAuto->click();
    EXPECT_EQ(w.Pages().End->EFileTerrID->text(), "013413");

    // "Знайти КАТОТТГ вручну": the picker's choice goes into "ID зони".
    ASSERT_TRUE(picker.FillTree());
    Search(picker, "084586");
    // Queued before the end-page button opens the picker modally; the zero-delay timer fires
    // inside that modal loop and presses "Обрати".
    QTimer::singleShot(0, &picker, [&picker] { picker.findChild<QPushButton*>("BSelect")->click(); });
    w.Pages().End->BKatottgSelect->click();
    EXPECT_EQ(w.Pages().End->EFileTerrID->text(), "084586");
    SetKatottgPicker(nullptr);
}

TEST_F(CodifierPicker, KyivIsInTheTreeAndAKyivPlotGetsItsId) {
    TFormSelectKatottg picker;
    ASSERT_TRUE(picker.FillTree());
    // Collects the display texts of the top-level rows: the two cities sit at the root beside the
    // oblasts.
    QStringList roots;
    for (int i = 0; i < picker.Model()->rowCount(); ++i)
        roots << picker.Model()->NodeText(picker.Model()->index(i, 0));
    EXPECT_TRUE(roots.contains("(K)UA80000000000093317 - Київ")) << roots.join('\n').toStdString();
    EXPECT_TRUE(roots.contains("(K)UA85000000000065278 - Севастополь")) << roots.join('\n').toStdString();
    Search(picker, "093317");
    EXPECT_EQ(CurrentText(picker), "(K)UA80000000000093317 - Київ");
    EXPECT_EQ(ChooseModally(picker), QDialog::Accepted);
    EXPECT_EQ(picker.ChosenId(), "093317");
    // A district of the city, under the city.
    Search(picker, "126643");
    EXPECT_EQ(CurrentText(picker), "(B)UA80000000000126643 - Голосіївський");
    EXPECT_EQ(picker.Model()->NodeText(picker.Tree()->currentIndex().parent()),
              "(K)UA80000000000093317 - Київ");
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();

    // A plot in Kyiv, applied in the wizard, gets the city's ID; an address that resolves to nothing says so
    // and leaves "ID зони" as it was.
    QString text = QString::fromUtf8(ReadBytes(TestDataPath("valuation/parcel-6-vertices.xml")));
    text.replace("<Region>Київська область</Region>", "<Region>м. Київ</Region>");
    text.replace("<District>Фастівський район</District>", "<District>Голосіївський район</District>");
    text.replace("Борівська сільська рада (с. Борова)", "Київська міська рада (м. Київ)");
    const QString file = dir_.File("kyiv.xml");
    WriteBytes(file, text.toUtf8());
    TFormNGOMain w;
    w.InitializeWizard();
    ASSERT_TRUE(w.ImportChosenFile(TSourceKind::LandManagement, file)) << sink_.LastText().toStdString();
    w.Pages().Start->SetRowValue("NxItemPopul", "2950000");
    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    EXPECT_EQ(w.Pages().End->EFileTerrID->text(), "093317");

    // The oblast and district change while the Kyiv council and settlement stay, so the address
    // resolves to nothing.
    w.Pages().Start->SetRowValue("NxItemAddrObl", "Чернігівська область");
    w.Pages().Start->SetRowValue("NxItemAddrRaion", "Ніжинський район");
    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    // A recognisable value, so the test can show that a failed lookup leaves the field unchanged.
    w.Pages().End->EFileTerrID->setText("123456");
    sink_.Clear();
    w.Pages().End->BKatottgAuto->click();
    EXPECT_EQ(w.Pages().End->EFileTerrID->text(), "123456");
    ASSERT_EQ(sink_.messages.size(), 1);
    EXPECT_EQ(sink_.messages[0].kind, TMsgKind::Warning);
    const QString said = sink_.messages[0].text;
    // The single warning must name every address part, the reason the lookup failed and that the
    // field was kept.
    for (const char* part : {"ID КАТОТТГ за адресою не знайдено.", "Область: Чернігівська",
                             "Район: Ніжинський", "Рада/ОТГ: Київська", "Населений пункт: Київ",
                             "громаду \"Київська\" не знайдено в районі \"Ніжинський\"", "залишено без змін"})
        EXPECT_TRUE(said.contains(QString::fromUtf8(part))) << part << "\n" << said.toStdString();
}

TEST(KlkPicker, FiltersPicksACellAndChecksTheValue) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram("NGO.dat"));
    TRecordingSink sink;
    TFormSelectCoefKlk picker;
    EXPECT_EQ(picker.windowTitle(), "Довідник Клк");
    ASSERT_GT(picker.RowCount(), 5);
    const QAbstractItemModel* model = picker.Grid()->model();
    int kyiv = -1;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString().toLower().contains("київ")) kyiv = r;
    ASSERT_GE(kyiv, 0);

    // Two letters do not filter; the region name does.
    picker.SetFilterText("ки");
    picker.ToggleFilter(true);
    EXPECT_TRUE(picker.RowShown(0));
    picker.SetFilterText("Київська");
    picker.ToggleFilter(true);
    EXPECT_TRUE(picker.RowShown(kyiv));
    int shown = 0;
    for (int r = 0; r < picker.RowCount(); ++r)
        shown += picker.RowShown(r) ? 1 : 0;
    // Fewer rows shown than the table holds proves the region name hid some rows.
    EXPECT_LT(shown, picker.RowCount());
    picker.ToggleFilter(false);
    EXPECT_TRUE(picker.RowShown(0));

    // Column 0 holds the name, not a coefficient, so the value stays empty and Choose refuses.
    picker.CellClicked(kyiv, 0);
    EXPECT_EQ(picker.Value(), "");
    picker.Choose();
    EXPECT_EQ(sink.LastText(), "Значення не обрано.");
    picker.CellClicked(kyiv, 2);
    EXPECT_EQ(picker.Value(), model->index(kyiv, 2).data().toString());
    // "0" is refused as a coefficient; "1,25", written with a decimal comma, is accepted and the
    // dialog closes as Accepted.
    picker.SetValue("0");
    picker.Choose();
    EXPECT_EQ(sink.LastText(), "Значення не є дійсним коефіцієнтом.");
    picker.SetValue("1,25");
    sink.Clear();
    picker.Choose();
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
}

} // namespace
