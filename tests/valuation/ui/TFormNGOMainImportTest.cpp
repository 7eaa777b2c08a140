// The wizard with real files: import from an exchange file, Apply, the council lookup and the modes.
#include "valuation/ui/TFormNGOMain.h"

#include "common/CodePage.h"
#include "common/RecordingSink.h"
#include "common/ui/PropertyInspector.h"
#include "data/PlotFiles.h"
#include "data/SqlHelpers.h"
#include "data/TFormMain.h"
#include "exchange/OpenExchangeFile.h"
#include "plots/PlotFromWizard.h"
#include "shell/TFormXMLMain.h"
#include "support/FakeEditorPort.h"
#include "support/TestSupport.h"
#include "valuation/ui/NgoCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "support/StatusAssert.h"
#include <gtest/gtest.h>

namespace {

const QString kBorova = QStringLiteral("Борівська сільська рада");

void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A valuation file as the compare mode loads it: two districts, the previous coefficients.
QString LoadedValuationXml() {
    return QString::fromUtf8(ReadBytes(TestDataPath("valuation/compare-two-districts.xml")));
}

class NgoWizardImport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.CopyFromProgram("NGO.dat"));
        WriteBytes(dir_.File("POPUL.dat"), ToCp1251(kBorova + "\t2140\tс. Борова\r\n"));
    }
    // A copy of a fixture with some texts replaced.
    QString Variant(const QString& fixture, const QList<QPair<QString, QString>>& replacements) {
        QString text = QString::fromUtf8(ReadBytes(TestDataPath("valuation/" + fixture)));
        for (const auto& [what, with] : replacements) {
            EXPECT_TRUE(text.contains(what)) << what.toStdString();
            text.replace(what, with);
        }
        const QString path = dir_.File("variant.xml");
        WriteBytes(path, text.toUtf8());
        return path;
    }
    // Every tab's caption colour is the one the session's boxes call for.
    void ExpectTabColoursFollowTheSession(const TFormNGOMain& w) {
        for (int i = 0; i < kNgoPageCount; ++i) {
            const auto page = static_cast<TNgoPage>(i);
            QStringList values;
            for (TCoefficient c : PageCoefficients(page, w.Session.Data.CategoryCode))
                values << w.Pages().ResultsOf(page)->Value(c)->text();
            EXPECT_EQ(w.PageCaptionColor(page) == QColor(Qt::red),
                      !values.isEmpty() && PageCaptionRed(values))
                << NgoPageInfo(page).Caption.toStdString();
        }
    }

    TTestProgramDir dir_;
    TRecordingSink sink_;
};

TEST_F(NgoWizardImport, GeneratedParcelIsImportedAppliedAndLandsOnNrd) {
    TFormNGOMain w;
    w.InitializeWizard();
    ASSERT_TRUE(
        w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")))
        << sink_.LastText().toStdString();
    EXPECT_TRUE(sink_.messages.isEmpty());
    const QList<QPair<QString, QString>> rows = {
        {"NxItemSQ", "0.1079"},
        {"NxItemKoatuu", "3224980400"},
        {"NxItemAddrObl", "Київська область"},
        {"NxItemAddrRaion", "Фастівський район"},
        {"NxItemAddrRada", kBorova},
        {"NxItemAddrNP", "(с. Борова)"},
        {"NxItemVMezhah", "В межах"},
        {"NxItemCenterTG", "с. Борова"},
        {"NxItemPopul", "2140"},
        {"NxItemCategory", "200"},
        {"NxItemCileve", "02.01"},
        {"NxItemYear", QString::number(QDate::currentDate().year())},
        {"NxItemVydSilhoz", "несільськогосподарські угіддя"},
        {"NxItemVydVodnogo", ""},
        {"NxItemVydLisnogo", ""},
    };
    for (const auto& [row, value] : rows)
        EXPECT_EQ(w.Pages().Start->RowValue(row), value) << row.toStdString();
    EXPECT_EQ(w.Pages().End->EFileCadnum->text(), "3224980400:05:017:0008");
    EXPECT_EQ(w.Pages().End->EFileApproveDt->text(), "20.05.2025");
    EXPECT_EQ(w.Pages().End->EFileTerrCode->text(), "021");
    EXPECT_TRUE(w.findChild<QCheckBox*>("CBSrcZemXML")->isChecked());

    // The plot's contour: one region of six corners on the map page's model.
    TMapLayer* plot = w.MapNgo.FindLayer("ДІЛЯНКА");
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->FeatureCount(), 1);
    EXPECT_TRUE(w.Pages().Start->BApplyZagalni->isEnabled());
    EXPECT_FALSE(w.PageShown(TNgoPage::Nrd));

    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    EXPECT_EQ(w.CurrentPage(), TNgoPage::Nrd);
    for (int i = 0; i < kNgoPageCount; ++i)
        EXPECT_TRUE(w.PageShown(static_cast<TNgoPage>(i))) << i;
    EXPECT_EQ(w.Session.Data.CategoryCode, "200");
    EXPECT_EQ(w.Session.Data.PopulationCount, 2140);
    // The page boxes show the session's choices, and the tabs are coloured by them.
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::Nrd)->Value(TCoefficient::Nrd)->text(),
              w.Session.Results[TCoefficient::Nrd].Value);
    EXPECT_FALSE(w.Pages().ResultsOf(TNgoPage::Nrd)->Value(TCoefficient::Nrd)->text().isEmpty());
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::Nrd)->ENrdDodatok->text(), "дод.1");
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::Km1)->Value(TCoefficient::Km1)->text(),
              w.Session.Results[TCoefficient::Km1].Value);
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::Kcp)->Value(TCoefficient::Kcp)->text(),
              w.Session.Results[TCoefficient::Kcp].Value);
    EXPECT_EQ(w.Pages().Kni->EKniValue->text(), w.Session.Results.Kni.Value);
    ExpectTabColoursFollowTheSession(w);

    // A typed value reaches the session and recolours its tab.
    QLineEdit* km2 = w.Pages().ResultsOf(TNgoPage::Km2)->Value(TCoefficient::Km2);
    km2->clear();
    emit km2->textEdited(QString());
    EXPECT_EQ(w.Session.Results[TCoefficient::Km2].Value, "");
    EXPECT_EQ(w.PageCaptionColor(TNgoPage::Km2), QColor(Qt::red));
    km2->setText("1,1");
    emit km2->textEdited("1,1");
    EXPECT_EQ(w.Session.Results[TCoefficient::Km2].Value, "1,1");
    EXPECT_NE(w.PageCaptionColor(TNgoPage::Km2), QColor(Qt::red));

    // Remembered for the next plot.
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(dir_.File("ADDR.dat"))).isEmpty() == false);
}

TEST_F(NgoWizardImport, RealSampleFillsTheGeneralDataButCannotBeAppliedWithoutCoordinates) {
    TFormNGOMain w;
    w.InitializeWizard();
    EXPECT_FALSE(w.ImportChosenFile(TSourceKind::LandManagement,
                                    TestDataPath("valuation/land-management-urban-4624280900.xml")));
    EXPECT_EQ(sink_.Texts(), QStringList{"Зчитування файлу: Неможливо зчитати координати"});
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemAddrObl"), "Львівська область");
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemAddrRaion"), "Самбірський район");
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemAddrRada"), "с. Воля-Блажівська");
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemSQ"), "0.2500");
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemKoatuu"), "4624280900");
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemPopul"), "-");
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemCategory"), "200");
    EXPECT_FALSE(w.Pages().Start->BApplyZagalni->isEnabled());
    EXPECT_FALSE(w.ApplyGeneralData());
    EXPECT_FALSE(w.PageShown(TNgoPage::Nrd));
}

TEST_F(NgoWizardImport, ValidationMessagesAppearInOrderForAFileWithMissingData) {
    const QString file =
        Variant("parcel-6-vertices.xml",
                {{"<Category>200</Category>", "<Category></Category>"},
                 {"<Purpose>02.01</Purpose>", "<Purpose/>"},
                 {"<Region>Київська область</Region>\n                <Settlement>",
                  "<Region/>\n                <Settlement>"},
                 {"<District>Фастівський район</District>\n                <ParcelLocation>",
                  "<District/>\n                <ParcelLocation>"},
                 {"<Settlement>Борівська сільська рада (с. Борова)</Settlement>", "<Settlement/>"},
                 {"<CadastralZoneNumber>3224980400:05</CadastralZoneNumber>", ""},
                 {"<Urban/>", ""},
                 {"<Size>0.1079</Size>", "<Size>0,1079</Size>"}});
    TFormNGOMain w;
    w.InitializeWizard();
    ASSERT_TRUE(w.ImportChosenFile(TSourceKind::LandManagement, file)) << sink_.LastText().toStdString();
    // Each failing Apply names the first missing parameter; the engineer fills it and applies again.
    const QList<QPair<QString, QPair<QString, QString>>> steps = {
        {"Відсутній обов'язковий параметр \"Категорія земель\"",
         {"NxItemCategory", "100-землі сільськогосподарського призначення"}},
        {"Відсутній обов'язковий параметр \"Цільове призначення\"", {"NxItemCileve", "01.01-Для ведення"}},
        {"Відсутній обов'язковий параметр \"Область\"", {"NxItemAddrObl", "Київська область"}},
        {"Відсутній обов'язковий параметр \"Район\"", {"NxItemAddrRaion", "Фастівський район"}},
        {"Відсутній обов'язковий параметр \"Рада\"", {"NxItemAddrRada", kBorova}},
        {"Відсутній обов'язковий параметр \"КОАТУУ\"", {"NxItemKoatuu", "3224980400"}},
        {"Відсутній обов'язковий параметр \"В межах\"", {"NxItemVMezhah", "За межами"}},
        {"Відсутній обов'язковий параметр \"Площа\" або некоректний", {"NxItemSQ", "0,1079"}},
        {"Відсутній обов'язковий параметр \"Кількість нас.\" або некоректний", {"NxItemPopul", "2140"}},
        {"Невідповідний параметр \"Рік оцінки\"", {"NxItemYear", "2026"}},
        {"Відсутній обов'язковий параметр \"Вид угідь для с/г\"", {"NxItemVydSilhoz", "рілля, перелоги"}},
    };
    w.Pages().Start->SetRowValue("NxItemYear", "2019");
    w.Pages().Start->SetRowValue("NxItemVydSilhoz", " ");
    // Agricultural land goes without a population, but one typed must be a whole number.
    w.Pages().Start->SetRowValue("NxItemPopul", "12,5");
    for (const auto& [message, fill] : steps) {
        sink_.Clear();
        EXPECT_FALSE(w.ApplyGeneralData());
        ASSERT_EQ(sink_.messages.size(), 1);
        EXPECT_EQ(sink_.messages[0].text, message);
        EXPECT_EQ(sink_.messages[0].kind, TMsgKind::Warning);
        EXPECT_FALSE(w.PageShown(TNgoPage::Nrd));
        w.Pages().Start->SetRowValue(fill.first, fill.second);
    }
    sink_.Clear();
    EXPECT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    EXPECT_EQ(w.Session.Data.AreaText, "0.1079");
    EXPECT_EQ(w.CurrentPage(), TNgoPage::Nrd);
    ExpectTabColoursFollowTheSession(w);
}

// After a valued plot, a second file whose import fails must not leave the first plot's results reachable
// under the new file's name.
// Data of the file the tables cannot value right: an area the boundary does not enclose is shown beside the
// boundary's before Apply, a category outside the list is left empty (and Apply refuses it), a purpose code
// the table lacks chooses no Кцп.
TEST_F(NgoWizardImport, FaultyFileDataAreShownOrLeftEmptyNeverValuedAsSomethingElse) {
    const struct {
        const char* name;
        QList<QPair<QString, QString>> replacements;
        const char* importSays; // a message of the import ("" for none)
        bool applied;
        const char* applySays; // a message of Apply ("" for none)
        QString kcp;           // the Кцп chosen when applied
    } cases[] = {
        {"area",
         {{"<Size>0.1079</Size>", "<Size>100000</Size>"}},
         "",
         true,
         "Площа ділянки у файлі (100000.0000 га) відрізняється від площі за її межею (0.1079 га)",
         "1.0"},
        {"category",
         {{"<Category>200</Category>", "<Category>200.5</Category>"}},
         "\"200.5\"",
         false,
         "Категорія земель",
         ""},
        {"purpose", {{"<Purpose>02.01</Purpose>", "<Purpose>2.01</Purpose>"}}, "", true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink_.Clear();
        TFormNGOMain w;
        w.InitializeWizard();
        ASSERT_TRUE(
            w.ImportChosenFile(TSourceKind::LandManagement, Variant("parcel-6-vertices.xml", c.replacements)))
            << sink_.LastText().toStdString();
        if (*c.importSays) {
            ASSERT_EQ(sink_.messages.size(), 1);
            EXPECT_TRUE(sink_.LastText().contains(QString::fromUtf8(c.importSays)))
                << sink_.LastText().toStdString();
        } else {
            EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
        }
        sink_.Clear();
        EXPECT_EQ(w.ApplyGeneralData(), c.applied);
        if (*c.applySays) {
            ASSERT_FALSE(sink_.messages.isEmpty());
            EXPECT_TRUE(sink_.messages.first().text.contains(QString::fromUtf8(c.applySays)))
                << sink_.messages.first().text.toStdString();
        } else {
            EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
        }
        if (c.applied) {
            EXPECT_EQ(w.Session.Results[TCoefficient::Kcp].Value, c.kcp);
        }
    }
}

TEST_F(NgoWizardImport, AFailedSecondImportHidesTheFirstPlotsResults) {
    TFormNGOMain w;
    w.InitializeWizard();
    ASSERT_TRUE(
        w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")));
    ASSERT_TRUE(w.ApplyGeneralData());
    const QString broken =
        Variant("parcel-6-vertices.xml",
                {{"<ULID>3</ULID><FP>3</FP><TP>6</TP>", "<ULID>33</ULID><FP>3</FP><TP>6</TP>"}});
    sink_.Clear();
    EXPECT_FALSE(w.ImportChosenFile(TSourceKind::LandManagement, broken));
    EXPECT_EQ(sink_.Texts(), QStringList{"Зчитування файлу: Неможливо створити межі (Блок Ділянкa) \r"
                                         "Не знайдено лінію ULID=33 у блоці Polyline"});
    EXPECT_EQ(w.Session.SourceFileName, broken);
    EXPECT_FALSE(w.Pages().Start->BApplyZagalni->isEnabled());
    for (int i = 1; i < kNgoPageCount; ++i)
        EXPECT_FALSE(w.PageShown(static_cast<TNgoPage>(i))) << i;
    EXPECT_EQ(w.CurrentPage(), TNgoPage::Start);
    sink_.Clear();
    EXPECT_FALSE(w.ApplyGeneralData());
    EXPECT_TRUE(sink_.messages.isEmpty());
    // A good file makes it usable again.
    ASSERT_TRUE(
        w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")));
    EXPECT_TRUE(w.Pages().Start->BApplyZagalni->isEnabled());
}

// A file with several parcels: the first one is imported, and the engineer is told which.
TEST_F(NgoWizardImport, SeveralParcelsAreNamedAfterTheImport) {
    TFormNGOMain w;
    w.InitializeWizard();
    ASSERT_TRUE(
        w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("exchange/three-neighbours.xml")))
        << sink_.LastText().toStdString();
    ASSERT_EQ(sink_.messages.size(), 1);
    EXPECT_EQ(sink_.messages[0].kind, TMsgKind::Info);
    EXPECT_EQ(sink_.messages[0].text,
              "Файл містить декілька ділянок (3). Оцінюється лише перша з них: кадастровий номер " +
                  w.Pages().End->EFileCadnum->text() + ", площа " + w.Pages().Start->RowValue("NxItemSQ") +
                  " га.\rЩоб оцінити іншу ділянку, підготуйте для неї окремий файл.");
    EXPECT_EQ(w.MapNgo.FindLayer("ДІЛЯНКА")->FeatureCount(), 1);

    // One parcel: nothing to say.
    sink_.Clear();
    ASSERT_TRUE(
        w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")));
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
}

TEST_F(NgoWizardImport, ChoosingACouncilLooksUpPopulationAndCentreAfterAMoment) {
    TFormNGOMain w;
    w.InitializeWizard();
    TPropertyInspector* g = w.Pages().Start->NextGridZagalni;
    TInspectorRow* council = g->Row("NxItemAddrRada");
    council->SetValue(kBorova);
    emit g->ListClosed(council);
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemPopul"), " ");
    Wait(200);
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemPopul"), "2140");
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemCenterTG"), "с. Борова");
    // A council that is not remembered changes nothing.
    council->SetValue("Інша рада");
    emit g->ListClosed(council);
    Wait(200);
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemPopul"), "2140");
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemCenterTG"), "с. Борова");
}

// "Зробити оцінку" over a loaded file that cannot be read: the failure is shown and no empty wizard follows.
TEST_F(NgoWizardImport, CompareOfAnUnreadableFileShowsTheFailureAndNoWizard) {
    TFormXMLMain main;
    const QString path = dir_.File("broken нго.xml");
    WriteBytes(path, QByteArray("<UkrainianCadastralExchangeFile><InfoPart>"));
    main.File.WorkingCopy = path;
    bool wizardShown = false;
    QTimer::singleShot(0, &main, [&wizardShown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            wizardShown = true;
            modal->close();
        }
    });
    CompareValuationCommand(main);
    Wait(10);
    EXPECT_FALSE(wizardShown);
    ASSERT_EQ(sink_.messages.size(), 1);
    EXPECT_FALSE(sink_.LastText().isEmpty());
    main.File.WorkingCopy.clear();
}

TEST_F(NgoWizardImport, CompareModeShowsThePreviousValuesAndKeepsTheMapPageHidden) {
    const QString xml = LoadedValuationXml();
    const QString path = dir_.File("loaded нго.xml");
    WriteBytes(path, xml.toUtf8());

    TFormNGOMain w;
    ASSERT_TRUE(w.PrepareCompare(path)) << sink_.LastText().toStdString();
    EXPECT_FALSE(w.Pages().Start->BCompareZagalni->isHidden());
    EXPECT_TRUE(w.Pages().Start->BApplyZagalni->isHidden());
    EXPECT_TRUE(w.Pages().Start->BOpenZemXML->isHidden());
    EXPECT_TRUE(w.Pages().Start->BOpenNGOXML->isHidden());
    EXPECT_TRUE(w.Pages().End->BCreateFile->isHidden());
    EXPECT_FALSE(w.Pages().End->BUpdateFile->isHidden());
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemYear"), "2024");
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemAddrNP"), "(с. Борова)");
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::Km1)->Prev(TCoefficient::Km1)->text(), "1.2");
    EXPECT_FALSE(w.Pages().ResultsOf(TNgoPage::Km1)->Prev(TCoefficient::Km1)->isHidden());
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::OcRa)->Prev(TCoefficient::District)->text(), "1,2");
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::OcRa)->Prev(TCoefficient::Km4)->text(), "1.0,1.1");
    EXPECT_EQ(w.Pages().End->EFileTerrIDPrev->text(), "064411");
    EXPECT_FALSE(w.Pages().End->EFileTerrIDPrev->isHidden());
    EXPECT_TRUE(w.Pages().ResultsOf(TNgoPage::Km1)->Prev(TCoefficient::Km1)->toolTip() == "З файлу");
    EXPECT_FALSE(w.findChild<QTableView*>("NextGridPSRPrev")->isHidden());
    ASSERT_EQ(w.Session.PsrPrev.RowCount(), 1);
    EXPECT_EQ(w.findChild<QTableView*>("NextGridPSRPrev")->model()->index(0, 0).data(Qt::CheckStateRole),
              Qt::Checked);
    EXPECT_EQ(w.Session.AgroPrev.Cell(0, 1), "49");
    EXPECT_TRUE(w.findChild<QCheckBox*>("CBSrcNGOXML")->isChecked());

    w.Pages().Start->SetRowValue("NxItemCategory", "200-землі житлової та громадської забудови");
    w.Pages().Start->SetRowValue("NxItemCileve", "02.01");
    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    EXPECT_TRUE(w.PageShown(TNgoPage::End));
    EXPECT_FALSE(w.PageShown(TNgoPage::Map));
    EXPECT_EQ(w.CurrentPage(), TNgoPage::Nrd);
    // Two earlier districts: the district number comes from the previous box.
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::OcRa)->Value(TCoefficient::District)->text(), "1,2");
}

// "Оновити XML (адреса+коеф.)" through the commands the main window registers: the open file gets the edited
// coefficients and address, every other element stays; with the block editor open the wizard is refused.
TEST_F(NgoWizardImport, UpdateXmlRewritesTheOpenFileThroughTheMainWindow) {
    TFormXMLMain main;
    RegisterNgoCommands(main);
    main.File.WorkingCopy = dir_.File("loaded нго.xml");
    // The file has no KmcIndustry, KmcHealth or KmcNatureReserve: the schema lets it go without them, and
    // the update creates those it has values for.
    WriteBytes(main.File.WorkingCopy, LoadedValuationXml().toUtf8());
    ASSERT_FALSE(ReadBytes(main.File.WorkingCopy).contains("KmcIndustry"));
    const QString before = QString::fromUtf8(ReadBytes(main.File.WorkingCopy));

    TFormNGOMain w(&main);
    ASSERT_TRUE(w.PrepareCompare(main.File.WorkingCopy)) << sink_.LastText().toStdString();
    w.Pages().Start->SetRowValue("NxItemCategory", "200-землі житлової та громадської забудови");
    w.Pages().Start->SetRowValue("NxItemCileve", "02.01");
    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    sink_.Clear();
    w.Pages().End->EFileTerrID->setText("UA32060050000030591");
    w.ShowPage(TNgoPage::End);
    w.Pages().End->BUpdateFile->click();
    EXPECT_EQ(sink_.Texts(), QStringList{"Завершено оновлення коефіцієнтів."});
    SetUpdateFromWizardHandler({});
    SetNewValuationHandler({});

    const QString after = QString::fromUtf8(ReadBytes(main.File.WorkingCopy));
    EXPECT_TRUE(after.contains("<TerritorialZoneID>UA32060050000030591</TerritorialZoneID>"));
    // The coefficients are the ones the wizard chose for the new category, as its end page shows them.
    EXPECT_NE(w.Pages().End->SummaryEdit(TCoefficient::Nrd)->text(), "45.5");
    const TEndPage& end = *w.Pages().End;
    for (const auto& [element, box] :
         QList<QPair<QString, QLineEdit*>>{{"Nrd", end.SummaryEdit(TCoefficient::Nrd)},
                                           {"Km1", end.SummaryEdit(TCoefficient::Km1)},
                                           {"Km2", end.SummaryEdit(TCoefficient::Km2)},
                                           {"Kmc1", end.SummaryEdit(TCoefficient::Kmc1)},
                                           {"KmcIndustry", end.SummaryEdit(TCoefficient::KmcI)},
                                           {"Kls", end.SummaryEdit(TCoefficient::Kls)},
                                           {"Population", end.SummaryEdit(&TSummary::FilePopul)},
                                           {"District", end.SummaryEdit(&TSummary::FileRaion)}}) {
        const QString text = box->text();
        if (text.isEmpty()) {
            // An empty value is no element: an empty number would not be valid.
            EXPECT_FALSE(after.contains("<" + element + ">") || after.contains("<" + element + " />"))
                << element.toStdString();
            continue;
        }
        const QString written = "<" + element + ">" + text + "</" + element + ">";
        EXPECT_TRUE(after.contains(written)) << written.toStdString();
    }
    // The districts, the agro groups and the area are not the wizard's to change.
    for (const char* kept :
         {"<Km4>1.1</Km4>", "<Klk>1.3</Klk>", "<CodeAgroGroup>49</CodeAgroGroup>", "<Size>0.1079</Size>"})
        EXPECT_TRUE(after.contains(kept)) << kept;
    EXPECT_NE(after, before);

    TFakeEditor editor;
    editor.visible = true;
    main.SetEditorPort(&editor);
    sink_.Clear();
    CompareValuationCommand(main);
    main.SetEditorPort(nullptr);
    EXPECT_EQ(sink_.Texts(), QStringList{"Треба закрити вікно редактора XML."});
}

// "Зберегти діл." of the check of the open file: the plot points at the file on disk the document was opened
// from or saved to, never at its working copy; a new file never saved is saved first, after a question.
TEST_F(NgoWizardImport, StoringFromTheCheckOfTheOpenFileNamesTheFileOnDisk) {
    TFormXMLMain main;
    const QString opened = dir_.File("opened нго.xml");
    WriteBytes(opened, LoadedValuationXml().toUtf8());
    main.File.OpenedFile = opened;
    main.File.SaveAsFile = opened;
    main.File.WorkingCopy = NewWorkingCopyPath(main.File.TempDir, opened);
    ASSERT_FALSE(main.File.WorkingCopy.isEmpty());
    WriteBytes(main.File.WorkingCopy, LoadedValuationXml().toUtf8());
    main.MarkFileSaved();

    QStringList stored;
    SetPlotDatabasePort({[&stored](TFormNGOMain& w) {
                             stored << WizardPlotOf(w.Session, w.ValuationRecord).SourceFileName;
                             return false; // the wizard stays open
                         },
                         {}});
    struct TResetPort {
        ~TResetPort() { SetPlotDatabasePort({}); }
    } reset;

    TFormNGOMain w(&main);
    ASSERT_TRUE(PrepareCompareOnOpenFile(main, w)) << sink_.LastText().toStdString();
    w.Pages().Start->SetRowValue("NxItemCategory", "200-землі житлової та громадської забудови");
    w.Pages().Start->SetRowValue("NxItemCileve", "02.01");
    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    w.Pages().End->EFileTerrID->setText("UA32060050000030591");
    if (w.Session.Agro.RowCount() > 0 && w.Session.Agro.Cell(0, 1).trimmed() == "-")
        w.Session.Agro.SetCell(0, 1, QStringLiteral("49")); // the agro group, as chosen on its page
    w.ShowPage(TNgoPage::End);
    // The record needs every value of the end page; the districts of a check come from the file.
    const TEndPage& end = *w.Pages().End;
    for (QLineEdit* e : {end.SummaryEdit(TCoefficient::District), end.SummaryEdit(TCoefficient::Km4),
                         end.SummaryEdit(TCoefficient::Klk), end.SummaryEdit(&TSummary::FilePsgNo),
                         end.SummaryEdit(&TSummary::FilePsgName), end.SummaryEdit(&TSummary::FileAgroCod)})
        if (e->text().isEmpty()) e->setText("1");
    sink_.Clear();
    w.CreateDocCommand();
    ASSERT_EQ(stored, QStringList{opened}) << sink_.LastText().toStdString();

    // A new file that was never saved: "Скасувати" stores nothing; "Так" saves it first.
    const QString saved = dir_.File("saved нго.xml");
    main.SetSaveAsOperation([&main, &saved] {
        main.File.SaveAsFile = saved;
        WriteBytes(saved, LoadedValuationXml().toUtf8());
        return true;
    });
    main.File.SaveAsFile = dir_.File("proposed нго.xml");
    main.MarkNewFile();
    stored.clear();
    sink_.Clear();
    sink_.answers = {TMsgButton::Cancel};
    w.CreateDocCommand();
    EXPECT_EQ(sink_.questions, QStringList{kAskSaveBeforeStore});
    EXPECT_TRUE(stored.isEmpty());
    sink_.answers = {TMsgButton::Yes};
    w.CreateDocCommand();
    EXPECT_EQ(stored, QStringList{saved});
    EXPECT_TRUE(QFile::exists(saved));
}

// The land cover of the parcel chooses "Вид с/г угідь": one land type is taken, several or a code without
// one are shown to the engineer, who must choose before Apply; without land cover the start page says where
// the land type came from.
TEST_F(NgoWizardImport, LandCoverOfTheParcelGivesTheLandTypeOrAsksForIt) {
    const QByteArray source = ReadBytes(TestDataPath("exchange/parcel-with-hole-cp1251.xml"));
    const qsizetype open = source.indexOf("<LandsParcel>");
    const qsizetype close = source.indexOf("</LandsParcel>") + qsizetype(strlen("</LandsParcel>"));
    const qsizetype infoOpen = source.indexOf("<LandParcelInfo>", open);
    const qsizetype infoClose =
        source.indexOf("</LandParcelInfo>", infoOpen) + qsizetype(strlen("</LandParcelInfo>"));
    ASSERT_TRUE(open > 0 && infoOpen > open && infoClose < close);
    const QByteArray info = source.mid(infoOpen, infoClose - infoOpen);
    auto variant = [&](const QList<QPair<QByteArray, QByteArray>>& parts) {
        QByteArray lands;
        if (!parts.isEmpty()) {
            lands = "<LandsParcel>";
            for (const auto& [code, area] : parts)
                lands += QByteArray(info)
                             .replace("<LandCode>001.01</LandCode>", "<LandCode>" + code + "</LandCode>")
                             .replace("<Size>5.0906</Size>", "<Size>" + area + "</Size>");
            lands += "</LandsParcel>";
        }
        const QString path = dir_.File("land-cover.xml");
        WriteBytes(path, source.left(open) + lands + source.mid(close));
        return path;
    };
    const struct {
        const char* what;
        QList<QPair<QByteArray, QByteArray>> parts;
        QString landType; // the row after the import
        QString warning;  // empty: none
        QString note;     // the start page's line
    } cases[] = {
        {"the generated file", {{"001.01", "5.0906"}}, "рілля, перелоги", {}, {}},
        {"meadow and pasture",
         {{"002.01", "2.0000"}, {"002.02", "3.0906"}},
         " ",
         "Ділянка має декілька видів угідь: \"сіножаті\" 2.0000 га; \"пасовища\" 3.0906 га. Оцінюється один "
         "вид угідь: оберіть \"Вид с/г угідь\".",
         {}},
        {"greenhouses",
         {{"001.03", "5.0906"}},
         " ",
         "Код угідь 001.03 (Парники, оранжереї, теплиці) не визначає вид с/г угідь: оберіть \"Вид с/г "
         "угідь\".",
         {}},
        {"no land cover",
         {},
         "несільськогосподарські угіддя",
         {},
         "Вид с/г угідь - типовий \"несільськогосподарські угіддя\": у файлі немає відомостей про угіддя, а "
         "в базі "
         "ділянок немає ділянки з тим самим кадастровим номером."},
    };
    TFormNGOMain w;
    w.InitializeWizard();
    auto* note = w.findChild<QLabel*>("LabelImportNote");
    ASSERT_NE(note, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink_.Clear();
        const QString file = c.parts.size() == 1 && c.parts[0].first == "001.01"
                                 ? TestDataPath("exchange/parcel-with-hole-cp1251.xml")
                                 : variant(c.parts);
        ASSERT_TRUE(w.ImportChosenFile(TSourceKind::LandManagement, file)) << sink_.LastText().toStdString();
        EXPECT_EQ(w.Pages().Start->RowValue("NxItemVydSilhoz"), c.landType);
        EXPECT_EQ(sink_.Texts(), c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
        EXPECT_EQ(note->text(), c.note);
        EXPECT_EQ(note->isHidden(), c.note.isEmpty());
        w.Pages().Start->SetRowValue("NxItemPopul", "-");
        if (c.landType.trimmed().isEmpty()) {
            // Apply asks for the land type until the engineer chooses one.
            sink_.Clear();
            EXPECT_FALSE(w.ApplyGeneralData());
            EXPECT_EQ(sink_.LastText(), "Відсутній обов'язковий параметр \"Вид угідь для с/г\"");
            w.Pages().Start->SetRowValue("NxItemVydSilhoz", "пасовища");
        }
        // Agricultural land needs no population: "-" of an unknown council applies.
        sink_.Clear();
        EXPECT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    }
}

// "Зробити оцінку" on a valuation file: its category, purpose and kinds of land come from the newest stored
// plot of the same cadastral number, found through the land-management file beside it or through the stored
// plot of the file itself; without one the start page names the rows to fill.
TEST_F(NgoWizardImport, CheckOfAValuationFileTakesTheKindsOfLandFromTheStoredPlot) {
    TFormMain data{GlobalVar().Settings};
    ASSERT_TRUE(Succeeded(data.OpenPlotDatabase()));
    ASSERT_TRUE(Succeeded(data.CreatePlotTableIfMissing()));
    const QString valuation = dir_.File("ділянка нго.xml");
    WriteBytes(valuation, LoadedValuationXml().toUtf8());
    auto store = [&data](const QString& file, const QString& cadnum, const QString& category,
                         const QString& purpose, const QString& landType, const QString& forest) {
        ASSERT_TRUE(Succeeded(
            RunSql(data.ADOQueryMain,
                   "INSERT INTO dilanky (uid, файл, діл_каднум, діл_категорія, діл_цільове_код, "
                   "діл_тип_угіддя, діл_тип_водного, діл_тип_лісного) VALUES ('', ?, ?, ?, ?, ?, '', ?)",
                   QVariantList{file, cadnum, category, purpose, landType, forest}, false, false)));
    };

    // No stored plot: the rows to fill are named, and Apply asks for the category as before.
    {
        TFormNGOMain w;
        ASSERT_TRUE(w.PrepareCompare(valuation)) << sink_.LastText().toStdString();
        const QString note = w.findChild<QLabel*>("LabelImportNote")->text();
        EXPECT_TRUE(note.startsWith("У файлі оцінки немає категорії, цільового призначення та видів угідь"))
            << note.toStdString();
        EXPECT_TRUE(note.contains("\"Категорія земель\", \"Цільове призначення\""));
        EXPECT_EQ(w.Pages().Start->RowValue("NxItemCategory"), " ");
    }

    // The plot stored from this very file, and a newer one of the same number from another file: the newer
    // wins.
    store(PlotFileKey(valuation), "3224980400:05:001:0017", "100", "01.01", "пасовища", "");
    store(dir_.File("інший.xml"), "3224980400:05:001:0017", "700", "09.01", "", "експлуатаційні ліси");
    {
        TFormNGOMain w;
        ASSERT_TRUE(w.PrepareCompare(valuation)) << sink_.LastText().toStdString();
        EXPECT_EQ(w.Pages().Start->RowValue("NxItemCategory"), "700-землі лісового фонду");
        EXPECT_TRUE(w.Pages().Start->RowValue("NxItemCileve").startsWith("09.01"))
            << w.Pages().Start->RowValue("NxItemCileve").toStdString();
        EXPECT_EQ(w.Pages().Start->RowValue("NxItemVydLisnogo"), "експлуатаційні ліси");
        const QString note = w.findChild<QLabel*>("LabelImportNote")->text();
        EXPECT_TRUE(note.contains("id 2, кадастровий номер 3224980400:05:001:0017")) << note.toStdString();
    }

    // The land-management file beside the valuation file names the number (the usual case: the plot was
    // stored from it).
    const QString besideValuation = dir_.File("parcel нго.xml");
    WriteBytes(besideValuation, LoadedValuationXml().toUtf8());
    const QString beside = dir_.File("parcel.xml");
    WriteBytes(beside, ReadBytes(TestDataPath("exchange/parcel-with-hole-cp1251.xml")));
    TPlotImport landFile;
    {
        ExchangeDocument doc;
        ASSERT_TRUE(doc.LoadFromFile(beside));
        ASSERT_EQ(ImportPlot(doc, TSourceKind::LandManagement, QStringList(), &landFile), "");
    }
    store(beside, landFile.Cadnum, "100", "01.01", "багаторічні насадження", "");
    TFormNGOMain w;
    ASSERT_TRUE(w.PrepareCompare(besideValuation)) << sink_.LastText().toStdString();
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemCategory"), "100-землі сільськогосподарського призначення");
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemVydSilhoz"), "багаторічні насадження");
    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
}

// The council's population is found whichever apostrophe was typed, and a check of a valuation file (whose
// centre row stays empty) never forgets the remembered centre.
TEST_F(NgoWizardImport, CouncilLookupIgnoresTheApostropheAndAnEmptyCentreIsNotStored) {
    WriteBytes(dir_.File("POPUL.dat"),
               ToCp1251(kBorova + "\t2140\tс. Борова\r\nКам’янська сільська рада\t5400\tс. Кам’янка\r\n"));
    {
        TFormNGOMain w;
        w.InitializeWizard();
        TPropertyInspector* g = w.Pages().Start->NextGridZagalni;
        TInspectorRow* council = g->Row("NxItemAddrRada");
        council->SetValue("Кам'янська сільська рада");
        emit g->ListClosed(council);
        Wait(200);
        EXPECT_EQ(w.Pages().Start->RowValue("NxItemPopul"), "5400");
        EXPECT_EQ(w.Pages().Start->RowValue("NxItemCenterTG"), "с. Кам’янка");
    }
    const QString path = dir_.File("loaded нго.xml");
    WriteBytes(path, LoadedValuationXml().toUtf8());
    TFormNGOMain w;
    ASSERT_TRUE(w.PrepareCompare(path)) << sink_.LastText().toStdString();
    EXPECT_EQ(w.Pages().Start->RowValue("NxItemCenterTG").trimmed(), "");
    w.Pages().Start->SetRowValue("NxItemCategory", "200-землі житлової та громадської забудови");
    w.Pages().Start->SetRowValue("NxItemCileve", "02.01");
    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    EXPECT_TRUE(FromCp1251(ReadBytes(dir_.File("POPUL.dat"))).contains(kBorova + "\t2140\tс. Борова"))
        << FromCp1251(ReadBytes(dir_.File("POPUL.dat"))).toStdString();
}

} // namespace
