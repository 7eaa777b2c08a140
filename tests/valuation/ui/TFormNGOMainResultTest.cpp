// The last two pages of the wizard: "Кні+Оцінка" (indexation list, Кні, calculation text) and "Завершення"
// (summary, checks of the output buttons), and the hand-over of "Створити XML" to the writer.
#include "valuation/ui/TFormNGOMain.h"

#include "common/CodePage.h"
#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "common/ui/LastError.h"
#include "common/ui/TFormLogDlg.h"
#include "data/SqlHelpers.h"
#include "data/TFormMain.h"
#include "exchange/ExchangePaths.h"
#include "exchange/OpenExchangeFile.h"
#include "map/ui/TFormMapView.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/ValuationFileWriter.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"
#include "valuation/CalculationFixtures.h"
#include "valuation/ui/NgoCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/StatusAssert.h"
#include <functional>

namespace {

// Every wizard in this file gets this zone ID typed on the end page, and the written file is
// expected to carry it back as TerritorialZoneID.
const QString kZoneId = QStringLiteral("UA32060050000030591");

// Each test runs in its own program folder holding NGO.dat, the schema IN4XMLSchema.xml and a
// one-line POPUL.dat, while the sink records every message the wizard shows instead of opening a
// box.
class NgoWizardResult : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy that fails names the file in the assertion message.
        for (const char* name : {"NGO.dat", "IN4XMLSchema.xml"})
            ASSERT_TRUE(dir_.CopyFromProgram(QString::fromLatin1(name))) << name;
        // The line is tab-separated in CP1251: rada, population, settlement. The summary later
        // shows "Борівська сільська рада (с. Борова)" and the written file's Population is 2140.
        WriteBytes(dir_.File("POPUL.dat"), ToCp1251("Борівська сільська рада\t2140\tс. Борова\r\n"));
    }
    void TearDown() override {
        // The registered writer refers to a main window of the test.
        SetNewValuationHandler({});
    }
    // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand. Handlers of
    // the wizard connected to textEdited then react as if the engineer had typed the text.
    static void Type(QLineEdit* e, const QString& text) {
        // An ASSERT in a void helper only returns from the helper; the calling test goes on.
        ASSERT_NE(e, nullptr);
        e->setText(text);
        emit e->textEdited(text);
    }
    // The generated parcel imported and applied as it comes (category 200), the zone ID typed.
    void ImportAndApply(TFormNGOMain& w) {
        w.InitializeWizard();
        ASSERT_TRUE(
            w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")))
            << sink_.LastText().toStdString();
        ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
        Type(w.Pages().End->EFileTerrID, kZoneId);
        // Row 0, column 1 of the session's agro table is the cell the Create XML check reads;
        // cases below clear it or set it to the placeholder "-".
        w.Session.Agro.SetCell(0, 1, QStringLiteral("49")); // the agro group, as chosen on its page
        // Messages raised by import and apply are dropped, so each test counts only its own.
        sink_.Clear();
    }
    TTestProgramDir dir_;
    TRecordingSink sink_;
};

// The memo joins lines with '\n' and ends with one, so a plain split leaves an empty last element;
// dropping it lets whole lists be compared.
QStringList MemoLines(const TFormNGOMain& w) {
    QStringList lines = w.Pages().Kni->MemoCalculation->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

const QString kDemonstration =
    QStringLiteral("Довідкові таблиці демонстраційні: суми не є нормативною грошовою оцінкою");

// The worked example as the wizard shows it: under the mark of the demonstration tables, and for arable land
// with the agricultural list, built in here (no YEARS_SH.dat beside the program), where 2021 and 2022 count
// 1.0: Кні = 1.0 x 1.0 x 1.0 x 1.051 x 1.12 x 1.08 = 1.271, Цн = 20000 x 2.75 x 1.1 x 1.271 = 76 895.50 грн.
QStringList WizardWorkedExampleLines(const QString& folder) {
    QStringList lines = WorkedExampleLines();
    lines[10] = QStringLiteral("Кні=1.271 (1.0 x 1.0 x 1.0 x 1.051 x 1.12 x 1.08)");
    lines[11] = QStringLiteral("ОЦІНКА=76 895.50 грн");
    // The note names the full path where YEARS_SH.dat was looked for, which is why the folder is a
    // parameter.
    lines.insert(
        11, QStringLiteral("Кні за вбудованим списком для YEARS_SH.dat (сільськогосподарські угіддя): файл "
                           "YEARS_SH.dat відсутній (") +
                folder + QStringLiteral("/YEARS_SH.dat)"));
    lines.prepend(kDemonstration);
    return lines;
}

TEST_F(NgoWizardResult, WorkedExampleEnteredThroughThePagesAppearsInTheCalculation) {
    // NGO.dat with the example's one natural-agricultural district.
    QStringList ngo = FromCp1251(ReadBytes(dir_.File("NGO.dat"))).split(QStringLiteral("\r\n"));
    // Every "dod9=" line is removed and the example's district line put first, so only that
    // natural-agricultural district can match. The file is written back in CP1251 with CRLF as it
    // was read.
    ngo.erase(std::remove_if(ngo.begin(), ngo.end(), [](const QString& l) { return l.startsWith("dod9="); }),
              ngo.end());
    ngo.prepend(WorkedExamplePsrLine());
    WriteBytes(dir_.File("NGO.dat"), ToCp1251(ngo.join(QStringLiteral("\r\n"))));

    TFormNGOMain w;
    w.InitializeWizard();
    ASSERT_TRUE(
        w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")));
    // The start page gets the example's area of 2 ha, the district, category 100, purpose 01.01,
    // arable land and the year 2026.
    w.Pages().Start->SetRowValue("NxItemSQ", "2");
    w.Pages().Start->SetRowValue("NxItemAddrRaion", "Броварський район");
    w.Pages().Start->SetRowValue("NxItemCategory", "100-землі сільськогосподарського призначення");
    w.Pages().Start->SetRowValue("NxItemCileve", "01.01");
    w.Pages().Start->SetRowValue("NxItemVydSilhoz", "рілля, перелоги");
    w.Pages().Start->SetRowValue("NxItemYear", "2026");
    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::Nrd)->ENrdDodatok->text(), "дод.2");
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::Psr)->Value(TCoefficient::Psr)->text(), "Броварський (П-1)");
    // Кні is already computed by ApplyGeneralData, before the Кні page is ever shown.
    EXPECT_EQ(w.Pages().Kni->EKniValue->text(), "1.271");
    Type(w.Pages().ResultsOf(TNgoPage::Nrd)->Value(TCoefficient::Nrd), "27500");
    // The four factors are set to 1 so that they leave the product unchanged.
    for (TCoefficient c : {TCoefficient::Km1, TCoefficient::Km2, TCoefficient::Km3, TCoefficient::Kcp})
        Type(w.Pages().ResultsOf(CoefficientInfo(c).Page)->Value(c), "1");

    // Showing the page builds the text.
    w.ShowPage(TNgoPage::Kni);
    const QStringList expected = WizardWorkedExampleLines(dir_.Path());
    EXPECT_EQ(MemoLines(w), expected);
    // The session's text is the same lines joined with CRLF and ending with CRLF, while the memo
    // uses '\n'.
    EXPECT_EQ(w.Session.CalculationText(), expected.join("\r\n") + "\r\n");
    EXPECT_TRUE(w.Pages().Kni->MemoCalculation->isReadOnly());
    EXPECT_EQ(w.Pages().Kni->MemoCalculation->font().family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

    // A changed factor reaches the text on "Оновити розрахунок" (and not before).
    Type(w.Pages().ResultsOf(TNgoPage::Km2)->Value(TCoefficient::Km2), "2");
    EXPECT_EQ(MemoLines(w), expected);
    w.Pages().Kni->BRefreshCalculation->click();
    EXPECT_EQ(MemoLines(w).value(6), "Км2=2");
    EXPECT_EQ(MemoLines(w).last(), "ОЦІНКА=153 791.00 грн");
    // The only message: the example's 2 ha are not the area the file's boundary encloses.
    ASSERT_EQ(sink_.messages.size(), 1) << sink_.LastText().toStdString();
    EXPECT_TRUE(sink_.LastText().startsWith("Площа ділянки у файлі (2.0000 га)"))
        << sink_.LastText().toStdString();

    // "Завершення" shows the Кмц the category takes (here Кпсгр, not Кмц1) and the amount.
    w.ShowPage(TNgoPage::End);
    // The edit is read-only and shows the value with the rule it came from, not a bare number.
    EXPECT_EQ(w.Pages().End->ESumKmc->text(), "1.1 (по п.12 =Кпсгр)");
    EXPECT_EQ(w.Pages().End->ESumAmount->text(), "153 791.00");
    EXPECT_TRUE(w.Pages().End->ESumKmc->isReadOnly() && w.Pages().End->ESumAmount->isReadOnly());
    // A valuation that is none shows no amount.
    Type(w.Pages().ResultsOf(TNgoPage::Nrd)->Value(TCoefficient::Nrd), "0");
    // The wizard passes through the Кні page before the end page is shown again, so the amount is
    // computed with Нрд 0. The message count stays at 1, so an amount of zero raises no new
    // message.
    w.ShowPage(TNgoPage::Kni);
    w.ShowPage(TNgoPage::End);
    EXPECT_EQ(w.Pages().End->ESumAmount->text(), "");
    EXPECT_EQ(sink_.messages.size(), 1) << sink_.LastText().toStdString();
}

TEST_F(NgoWizardResult, IndexationListIsEditedSavedAndRecomputesKni) {
    TFormNGOMain w;
    ImportAndApply(w);
    w.ShowPage(TNgoPage::Kni);
    QTableWidget* list = w.Pages().Kni->ListYearsKni;
    ASSERT_NE(list, nullptr);
    // The built-in list (no YEARS.dat yet) and one empty row for a new year.
    ASSERT_EQ(list->rowCount(), 17);
    EXPECT_EQ(list->item(5, 0)->text(), "2025");
    EXPECT_EQ(list->item(5, 1)->text(), "1.08");
    // For this category the factors from 2020 to 2025 multiply to 1.0 x 1.1 x 1.15 x 1.051 x 1.12
    // x 1.08 = 1.608.
    EXPECT_EQ(w.Pages().Kni->EKniValue->text(), "1.608");

    // An edited value counts only after "Перерах. Кні".
    list->item(5, 1)->setText("1,1");
    EXPECT_EQ(w.Pages().Kni->EKniValue->text(), "1.608");
    list->item(5, 1)->setText("1.1");
    w.Pages().Kni->BRecalcKni->click();
    // With 2025 at 1.1: 1.1 x 1.15 = 1.265, x 1.051 = 1.3295, x 1.12 = 1.4891, x 1.1 = 1.638.
    EXPECT_EQ(w.Pages().Kni->EKniValue->text(), "1.638");
    EXPECT_EQ(w.Session.Results.Kni.Factors, "1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.1");
    w.Pages().Kni->BRefreshCalculation->click();
    EXPECT_EQ(MemoLines(w).value(11), "Кні=1.638 (1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.1)");
    EXPECT_EQ(
        MemoLines(w).value(12),
        "Кні за списком сторінки \"Кні+Оцінка\" (для YEARS.dat, землі, крім сільськогосподарських угідь)");

    // A value typed into Кні is used as typed until Кні is recomputed.
    Type(w.Pages().Kni->EKniValue, "2,5");
    w.Pages().Kni->BRefreshCalculation->click();
    EXPECT_EQ(MemoLines(w).value(11), "Кні=2.5 (1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.1)");

    // The empty last row takes a new year, and a new empty row appears.
    list->item(16, 0)->setText("2036");
    list->item(16, 1)->setText("1.2");
    EXPECT_EQ(list->rowCount(), 18);
    // The list is written as "year=value" lines. Years whose value is empty are kept with nothing
    // after "=", for example "2026=".
    w.Pages().Kni->BSaveYearsKni->click();
    EXPECT_EQ(sink_.LastText(), "Список збережено.");
    const QStringList saved = FromCp1251(ReadBytes(dir_.File("YEARS.dat"))).split("\r\n");
    EXPECT_TRUE(saved.contains("2025=1.1"));
    EXPECT_TRUE(saved.contains("2026="));
    EXPECT_TRUE(saved.contains("2036=1.2"));

    // "Перерах. Кні" re-reads the base year: from 2021 on the 2020 factor drops out.
    QString ngo = FromCp1251(ReadBytes(dir_.File("NGO.dat")));
    ASSERT_TRUE(ngo.contains("on=2020"));
    // The base year is read from NGO.dat's "on=" value when Кні is recalculated, not only when the
    // wizard opens.
    WriteBytes(dir_.File("NGO.dat"), ToCp1251(ngo.replace("on=2020", "on=2021")));
    w.Pages().Kni->BRecalcKni->click();
    // The dropped 2020 factor is 1.0, so the product stays 1.638 and only the factor list shows
    // the change.
    EXPECT_EQ(w.Pages().Kni->EKniValue->text(), "1.638");
    EXPECT_EQ(w.Session.Results.Kni.Factors, "1.1 x 1.15 x 1.051 x 1.12 x 1.1");
}

// One list per kind of land: arable land of category 100 takes YEARS_SH.dat, the same plot as
// non-agricultural land and every other category YEARS.dat. "Зберегти" writes the list shown into the file it
// came from and leaves the other file byte for byte.
TEST_F(NgoWizardResult, TheIndexationListIsChosenByLandTypeAndSavedIntoItsOwnFile) {
    // The two lists differ only in 2021 and 2022 (1.1 and 1.15 against 1.0 and 1.0). Кні 1.608
    // therefore means YEARS.dat was used, and 1.271 means YEARS_SH.dat.
    const QByteArray years = "2020=1.0\r\n2021=1.1\r\n2022=1.15\r\n2023=1.051\r\n2024=1.12\r\n2025=1.08\r\n";
    const QByteArray yearsSh = "2020=1.0\r\n2021=1.0\r\n2022=1.0\r\n2023=1.051\r\n2024=1.12\r\n2025=1.08\r\n";
    const struct {
        const char* category;
        const char* landType;
        const char* file;
        const char* other;
        const char* kni;
    } cases[] = {
        {"100-землі сільськогосподарського призначення", "рілля, перелоги", "YEARS_SH.dat", "YEARS.dat",
         "1.271"},
        {"100-землі сільськогосподарського призначення", "пасовища", "YEARS_SH.dat", "YEARS.dat", "1.271"},
        {"100-землі сільськогосподарського призначення", "несільськогосподарські угіддя", "YEARS.dat",
         "YEARS_SH.dat", "1.608"},
        {nullptr, nullptr, "YEARS.dat", "YEARS_SH.dat", "1.608"},
    };
    for (const auto& c : cases) {
        // The case without a category keeps the imported file's category 200.
        SCOPED_TRACE(c.landType ? c.landType : "category 200");
        // Both files are rewritten on each pass because the previous pass's save changed one of
        // them.
        WriteBytes(dir_.File("YEARS.dat"), years);
        WriteBytes(dir_.File("YEARS_SH.dat"), yearsSh);
        TFormNGOMain w;
        w.InitializeWizard();
        ASSERT_TRUE(
            w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")));
        // Only category 100 cases set the purpose and kind of land; the last case leaves the
        // imported values.
        if (c.category) {
            w.Pages().Start->SetRowValue("NxItemCategory", QString::fromUtf8(c.category));
            w.Pages().Start->SetRowValue("NxItemCileve", "01.01");
            w.Pages().Start->SetRowValue("NxItemVydSilhoz", QString::fromUtf8(c.landType));
        }
        w.Pages().Start->SetRowValue("NxItemYear", "2026");
        ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
        w.ShowPage(TNgoPage::Kni);
        EXPECT_EQ(w.Pages().Kni->EKniValue->text(), QString::fromUtf8(c.kni));
        EXPECT_TRUE(
            MemoLines(w).contains(QStringLiteral("Кні за списком ") + QString::fromUtf8(c.file) +
                                  (QString::fromUtf8(c.file) == "YEARS_SH.dat"
                                       ? QStringLiteral(" (сільськогосподарські угіддя)")
                                       : QStringLiteral(" (землі, крім сільськогосподарських угідь)"))))
            << MemoLines(w).join('\n').toStdString();
        EXPECT_EQ(MemoLines(w).value(0), kDemonstration);

        // Row 5 is 2025 in both lists.
        w.Pages().Kni->ListYearsKni->item(5, 1)->setText("1.09");
        w.Pages().Kni->BSaveYearsKni->click();
        EXPECT_EQ(sink_.LastText(), "Список збережено.");
        const QByteArray before = QString::fromUtf8(c.file) == "YEARS.dat" ? years : yearsSh;
        // Only the chosen file changes, and only the 2025 line; the other file must match the
        // bytes written at the start of the pass.
        EXPECT_EQ(ReadBytes(dir_.File(QString::fromUtf8(c.file))),
                  QByteArray(before).replace("2025=1.08", "2025=1.09"));
        EXPECT_EQ(ReadBytes(dir_.File(QString::fromUtf8(c.other))),
                  QString::fromUtf8(c.other) == "YEARS.dat" ? years : yearsSh);
    }
}

TEST_F(NgoWizardResult, SummaryIsRebuiltWhenThePageIsShownAndKeepsTypedFields) {
    TFormNGOMain w;
    ImportAndApply(w);
    // The cadastral number is typed before the page is shown, to prove the rebuild keeps typed
    // fields.
    Type(w.Pages().End->EFileCadnum, "3224980400:05:017:0009");
    w.ShowPage(TNgoPage::End);
    // The area comes from the imported file (0.1079 ha), not from a typed value.
    EXPECT_EQ(w.Pages().End->EFileSq->text(), "0.1079");
    EXPECT_EQ(w.Pages().End->SummaryEdit(&TSummary::FileRada)->text(), "Борівська сільська рада (с. Борова)");
    EXPECT_EQ(w.Pages().End->SummaryEdit(TCoefficient::Nrd)->text(), "140");
    EXPECT_EQ(w.Pages().End->SummaryEdit(TCoefficient::Km1)->text(), "1.0");
    EXPECT_EQ(w.Pages().End->EFileTerrID->text(), kZoneId);
    EXPECT_EQ(w.Pages().End->EFileCadnum->text(), "3224980400:05:017:0009");
    // Each summary edit carries its check rule in the dynamic property "SummaryNeed": Klk is
    // required only for a new file, Kls for both new and updated files.
    EXPECT_EQ(w.Pages().End->SummaryEdit(TCoefficient::Klk)->property("SummaryNeed").toInt(),
              static_cast<int>(TSummaryNeed::ForNewFile));
    EXPECT_EQ(w.Pages().End->SummaryEdit(TCoefficient::Kls)->property("SummaryNeed").toInt(),
              static_cast<int>(TSummaryNeed::Always));
    EXPECT_TRUE(w.Pages().End->SummaryEdit(TCoefficient::Km1)->isReadOnly());
    EXPECT_FALSE(w.Pages().End->EFileTerrCode->isReadOnly());

    // A change on a coefficient page reaches the summary when the page is shown again.
    w.ShowPage(TNgoPage::Km1);
    // The comma is turned into a point both in the summary edit and in the session's summary.
    Type(w.Pages().ResultsOf(TNgoPage::Km1)->Value(TCoefficient::Km1), "1,25");
    w.ShowPage(TNgoPage::End);
    EXPECT_EQ(w.Pages().End->SummaryEdit(TCoefficient::Km1)->text(), "1.25");
    EXPECT_EQ(w.Session.Summary.Files[TCoefficient::Km1], "1.25");
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
}

TEST_F(NgoWizardResult, CreateXmlStopsAtTheFirstMissingFieldAndStaysOpen) {
    const struct {
        const char* what;
        std::function<void(TFormNGOMain&)> change;
        const char* message;
    } cases[] = {
        {"zone ID cleared", [](TFormNGOMain& w) { Type(w.Pages().End->EFileTerrID, ""); },
         "Не визначені необхідні дані.\rПоле: ID зони"},
        {"Км1 of several rows",
         [](TFormNGOMain& w) {
             Type(w.Pages().ResultsOf(TNgoPage::Km1)->Value(TCoefficient::Km1), "декілька");
         },
         "Не визначені необхідні дані.\rПоле: Км1"},
        {"the earlier of two fields",
         [](TFormNGOMain& w) {
             Type(w.Pages().ResultsOf(TNgoPage::KmcI)->Value(TCoefficient::KmcI), "");
             Type(w.Pages().End->EFileTerrCode, " ");
         },
         "Не визначені необхідні дані.\rПоле: Код зони"},
        {"Кмц(пром) empty",
         [](TFormNGOMain& w) { Type(w.Pages().ResultsOf(TNgoPage::KmcI)->Value(TCoefficient::KmcI), ""); },
         "Не визначені необхідні дані.\rПоле: Кмц Пр."},
        {"no district number",
         [](TFormNGOMain& w) {
             Type(w.Pages().ResultsOf(TNgoPage::OcRa)->Value(TCoefficient::District), "");
         },
         "Не визначені необхідні дані.\rПоле: № оц.района"},
        // The agro page's grid is the session's table.
        {"no agro group", [](TFormNGOMain& w) { w.Session.Agro.Clear(); },
         "Не визначені необхідні дані.\rПоле: Код агрогрупи"},
        // "-" is the grid's placeholder, no agro group.
        {"agro group left at \"-\"",
         [](TFormNGOMain& w) { w.Session.Agro.SetCell(0, 1, QStringLiteral("-")); },
         "Не визначені необхідні дані.\rПоле: Код агрогрупи"},
        {"organisation from the database, none chosen",
         [](TFormNGOMain& w) { w.findChild<QRadioButton*>("RBOrganFromDB")->setChecked(true); },
         "Не обрано організацію."},
        {"approval date that does not exist",
         [](TFormNGOMain& w) { Type(w.Pages().End->EFileApproveDt, "31.02.2025"); },
         "Вказана некоректна дата затв.док."},
    };
    // Each case gets a fresh wizard so the changes of earlier cases do not add up.
    for (const auto& c : cases) {
        TFormNGOMain w;
        ImportAndApply(w);
        c.change(w);
        w.ShowPage(TNgoPage::End);
        // The result is reset so that a stale value cannot pass for the outcome of the click.
        w.setResult(0);
        w.Pages().End->BCreateFile->click();
        // A single message shows that the check stops at the first field it finds missing.
        ASSERT_EQ(sink_.messages.size(), 1) << c.what;
        EXPECT_EQ(sink_.messages[0].text, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(sink_.messages[0].kind, TMsgKind::Warning) << c.what;
        // The wizard must not end with WriteFile, so it stays open for the engineer to fix the
        // field.
        EXPECT_NE(WizardResultOf(w.result()), TWizardResult::WriteFile) << c.what;
        sink_.Clear();
    }
}

TEST_F(NgoWizardResult, UpdateXmlChecksOnlyTheCommonFieldsAndSaysTheUpdateIsNotAvailable) {
    // An updater left by a test that started the whole program would run on its main window, long gone.
    SetUpdateFromWizardHandler({});
    TFormNGOMain w;
    ImportAndApply(w);
    w.Session.Agro.Clear(); // a Tag 98 field does not stop the update
    Type(w.Pages().End->EFileTerrID, "");
    w.ShowPage(TNgoPage::End);
    w.Pages().End->BUpdateFile->click();
    // The update's message starts with "Відсутні", not the create check's "Не визначені".
    EXPECT_EQ(sink_.Texts(), QStringList{"Відсутні необхідні дані.\rПоле: ID зони"});
    sink_.Clear();
    Type(w.Pages().End->EFileTerrID, kZoneId);
    // Without a registered updater the command returns false and shows one warning.
    EXPECT_FALSE(w.UpdateFileCommand());
    ASSERT_EQ(sink_.messages.size(), 1);
    EXPECT_EQ(sink_.messages[0].kind, TMsgKind::Warning);
    EXPECT_TRUE(sink_.messages[0].text.contains("ще не доступне")) << sink_.LastText().toStdString();
    sink_.Clear();

    // With an updater registered it runs and the success is reported.
    int runs = 0;
    // The handler counts its runs and reports success. It is removed right after the call so that
    // no later test reaches a lambda that captures this local.
    SetUpdateFromWizardHandler([&runs](TFormNGOMain&) { return ++runs > 0; });
    EXPECT_TRUE(w.UpdateFileCommand());
    SetUpdateFromWizardHandler({});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sink_.Texts(), QStringList{"Завершено оновлення коефіцієнтів."});
}

TEST_F(NgoWizardResult, OrganisationButtonOpensTheEditorAndRefillsTheList) {
    ASSERT_TRUE(dir_.CopyFromProgram("ref.db"));
    // The data form opens ref.db, giving the editor's insert and the list refill a database.
    TFormMain data{GlobalVar().Settings};
    ASSERT_TRUE(Succeeded(data.OpenReferenceDatabase()));
    TFormNGOMain w;
    w.InitializeWizard();
    auto* list = w.findChild<QComboBox*>("EDefLicenziat");
    ASSERT_NE(list, nullptr);
    const int before = list->count();
    // Before an import the end page is out of the flow; the editor behind its button is what is tested here.
    for (QWidget* p = w.Pages().End->BLicenziatEdit; p; p = p->parentWidget())
        p->setEnabled(true);

    // The editor adds an organisation and returns it; the list shows it chosen.
    QStringList asked;
    // The editor stub records its four arguments, inserts the organisation with a direct SQL
    // statement and returns its name as the chosen value.
    SetReferenceTableEditor(
        [&](const QString& table, const QString& key, const QString& result, const QString& current) {
            asked << table << key << result << current;
            EXPECT_TRUE(Succeeded(RunSql(
                data.ADOQueryRefGets,
                "INSERT INTO ліцензіати (id, назва) VALUES (9001, 'ТОВ \"Земля-Сервіс\"')", false, false)));
            return QStringLiteral("ТОВ \"Земля-Сервіс\"");
        });
    w.Pages().End->BLicenziatEdit->click();
    SetReferenceTableEditor({});
    // Table, key column, shown column and the current choice, which is empty before anything is
    // picked.
    EXPECT_EQ(asked, (QStringList{"ліцензіати", "id", "назва", ""}));
    EXPECT_EQ(list->count(), before + 1);
    EXPECT_EQ(list->currentText(), "ТОВ \"Земля-Сервіс\"");
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();

    // Without the editor the list is refilled, the choice kept, and the engineer told why nothing opened.
    w.Pages().End->BLicenziatEdit->click();
    EXPECT_EQ(list->currentText(), "ТОВ \"Земля-Сервіс\"");
    ASSERT_EQ(sink_.messages.size(), 1);
    EXPECT_EQ(sink_.messages[0].kind, TMsgKind::Warning);

    // "З бази" hands the chosen organisation to the writer.
    w.findChild<QRadioButton*>("RBOrganFromDB")->setChecked(true);
    // The summary edits are read back first so that the hand-over reflects what the widgets show.
    w.Pages().End->ReadSummaryEdits();
    const TValuationHandOver h = w.HandOver();
    EXPECT_TRUE(h.RBOrganFromDB);
    EXPECT_EQ(h.EDefLicenziat, "ТОВ \"Земля-Сервіс\"");
}

TEST_F(NgoWizardResult, CreateXmlClosesWithYesAndTheMainWindowWritesAndOpensTheValuationFile) {
    TFormXMLMain main;
    TFormMapFileView view;
    view.PrecisionClass = [] { return 4; };
    // The map view is given to the main window so the new file's objects can be shown.
    main.SetMapViewPort(&view);
    // The valuation writer registered here is removed again in TearDown.
    RegisterNgoCommands(main);
    TFormNGOMain w;
    ImportAndApply(w);
    Type(w.Pages().End->EFileApproveBy, "Фастівська районна рада");
    Type(w.Pages().End->EFileApproveNo, "17");
    // With this box cleared, no territorial-zone contour is written; the check below finds no
    // zone-level Externals.
    w.findChild<QCheckBox*>("CBBlockCreateTerrZona")->setChecked(false);

    // A zero-delay timer runs once exec has started its loop, so the click happens inside the
    // modal dialog and can close it with a result.
    QTimer::singleShot(0, &w, [&w] {
        w.ShowPage(TNgoPage::End);
        w.Pages().End->BCreateFile->click();
    });
    ASSERT_EQ(WizardResultOf(w.exec()), TWizardResult::WriteFile) << sink_.LastText().toStdString();
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    // The wizard only closes; the XML document stays empty, and the writing is done by
    // NewValuationCommand.
    EXPECT_FALSE(w.XMLDocument_XML.DocumentElement());

    // The wizard's values go to the writer registered by RegisterNgoCommands.
    ASSERT_EQ(NewValuationCommand(&w), TWizardResult::WriteFile);
    EXPECT_EQ(sink_.Texts(), QStringList{"Завершено.\rФайл завантажений у головне вікно.\rЗберегти файл "
                                         "кнопкою \"Зберегти як\""});
    const QString source = TestDataPath("valuation/parcel-6-vertices.xml");
    // The new file is not saved yet: a save-as name is taken from the source file, no opened file
    // is set, and only the working copy exists on disk.
    EXPECT_EQ(main.File.SaveAsFile, ValuationFileNameFor(source));
    EXPECT_TRUE(main.File.OpenedFile.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(main.File.WorkingCopy));
    EXPECT_EQ(main.FileCaption(), "  Новий файл (не збережений)");
    EXPECT_FALSE(main.NavigatorLines().isEmpty());
    // The map view shows the new file's objects: the plot has the source parcel's contour.
    EXPECT_TRUE(main.File.CoordinatesLoaded);
    ASSERT_NE(view.FindLayer(kLayerOcDilanka), nullptr);
    EXPECT_EQ(view.FindLayer(kLayerOcDilanka)->FeatureCount(), 1);

    // The file reads back as a valuation file with the wizard's values.
    TOpenExchangeFile reread(GlobalVar().Settings);
    // The working copy is opened again through a second exchange file with its own temporary
    // folder, so the main window's copy is not touched.
    const QString copy = NewWorkingCopyPath(reread.TempDir, main.File.WorkingCopy);
    ASSERT_TRUE(OpenValuationFile(reread, main.File.WorkingCopy, copy, {})) << LastErrorText.toStdString();
    ExchangeDocument document;
    const TStatus loaded = document.LoadFromFile(reread.WorkingCopy);
    ASSERT_TRUE(loaded) << loaded.Error().toStdString();
    const pugi::xml_node root = document.DocumentElement();
    // Paths use backslashes between elements and are split by SplitPath.
    const QString zone = "InfoPart\\TerritorialZoneInfo\\";
    const QString nv = zone + "Objects\\Lands\\NormativValuation\\";
    const QList<QPair<QString, QString>> expected = {
        {zone + "TerritorialZoneNumber\\TerritorialZoneID", kZoneId},
        {zone + "TerritorialZoneNumber\\TerritorialZoneCode", w.Pages().End->EFileTerrCode->text()},
        {zone + "DocumentationApproval\\ApprovedBy", "Фастівська районна рада"},
        {zone + "DocumentationApproval\\ApprovalDate", "2025-05-20"},
        {zone + "DocumentationApproval\\ApprovalNumber", "17"},
        {nv + "DescriptionOfTerritory\\Region\\Name", w.Pages().End->SummaryEdit(&TSummary::FileObl)->text()},
        {nv + "DescriptionOfTerritory\\Region\\KOATUU",
         w.Pages().End->SummaryEdit(&TSummary::FileKoatuu)->text()},
        {nv + "DescriptionOfTerritory\\District", w.Pages().End->SummaryEdit(&TSummary::FileRaion)->text()},
        {nv + "DescriptionOfTerritory\\Rada", w.Pages().End->SummaryEdit(&TSummary::FileRada)->text()},
        {nv + "Population", "2140"},
        {nv + "AreaTerritory\\Size", "0.1079"},
        {nv + "ValuationYear", w.Pages().End->SummaryEdit(&TSummary::FileYear)->text()},
        {nv + "Nrd", "140"},
        {nv + "Km1", w.Pages().End->SummaryEdit(TCoefficient::Km1)->text()},
        {nv + "Kmc1", "1.52"},
        {nv + "KmcIndustry", w.Pages().End->SummaryEdit(TCoefficient::KmcI)->text()},
        {nv + "KmcHealth", w.Pages().End->SummaryEdit(TCoefficient::KmcH)->text()},
        {nv + "KmcNatureReserve", w.Pages().End->SummaryEdit(TCoefficient::KmcN)->text()},
        {nv + "Kls", w.Pages().End->SummaryEdit(TCoefficient::Kls)->text()},
        {nv + "ValuationDistricts\\ValuationDistrict\\DistrictNumber",
         w.Pages().End->SummaryEdit(TCoefficient::District)->text()},
        {nv + "ValuationDistricts\\ValuationDistrict\\Klk", "1.58"},
        {nv + "NaturalAgriculturalsDistrict\\AgrDistrictNumber", "7"},
        {nv + "NaturalAgriculturalsDistrict\\AgrDistrictName", "Фастівський (П-7)"},
    };
    // Every listed node must exist and hold exactly the expected text.
    for (const auto& [path, value] : expected) {
        const pugi::xml_node node = FindNodeAtPath(root, {}, SplitPath(path));
        ASSERT_TRUE(node) << path.toStdString();
        EXPECT_EQ(ElementText(node), value) << path.toStdString();
    }
    // "Створити контур територіальної зони" was cleared.
    EXPECT_FALSE(FindNodeAtPath(root, {}, SplitPath(zone + "Externals")));
    // The valuation part's Externals is still written while the zone's is not.
    EXPECT_TRUE(FindNodeAtPath(root, {}, SplitPath(nv + "Externals")));
    // Both working folders are closed, so the temporary folder is left empty for later tests.
    reread.CloseWorkingFolder();
    main.File.CloseWorkingFolder();
}

TEST_F(NgoWizardResult, AFailedCreationIsLoggedAndLeavesNoWorkingCopy) {
    TFormXMLMain main;
    // A log window is given to the main window so that load errors go to the log rather than to
    // the sink.
    std::unique_ptr<TFormLogDlg> log = std::make_unique<TFormLogDlg>(&main);
    main.SetLogWindow(log.get());
    RegisterNgoCommands(main);
    TFormNGOMain w;
    ImportAndApply(w);
    // The wizard's checks pass first; only then is the schema removed, so the failure happens
    // during loading.
    ASSERT_TRUE(w.CreateFileCommand());
    ASSERT_TRUE(QFile::remove(dir_.File("IN4XMLSchema.xml")));

    // The command still reports WriteFile, the wizard's result; the failure shows only in the log
    // and in the empty working copy.
    EXPECT_EQ(NewValuationCommand(&w), TWizardResult::WriteFile);
    EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    EXPECT_TRUE(main.File.WorkingCopy.isEmpty());
    EXPECT_TRUE(main.NavigatorLines().isEmpty());
    ASSERT_FALSE(log->Lines().isEmpty());
    EXPECT_TRUE(log->Lines().last().startsWith("Помилка завантаження файлу: "))
        << log->Lines().last().toStdString();
    // No working folder stays behind.
    EXPECT_TRUE(QDir(GlobalVar().Settings.TempDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
