// "Підготувати ТД" in the plot database window: a plot valued in the wizard and stored, its documentation
// built from the window's rows and opened; the document holds the amount the window computed.
#include "common/CodePage.h"
#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "data/TFormMain.h"
#include "documents/DocumentFolder.h"
#include "documents/OdfDocument.h"
#include "documents/Office.h"
#include "documents/ui/TFormPrintSelect.h"
#include "documents/ui/TechDocCommand.h"
#include "plots/ui/TFormDilDBMain.h"
#include "support/TestSupport.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void Settle() {
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// A plot valued in the wizard and handed to the plot window, whose "Підготувати ТД" is live; finished
// documents are recorded instead of opened.
class PrepareFromPlotWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"NGO.dat", "IN4XMLSchema.xml", "ref.db", "YEARS.dat", "YEARS_SH.dat"})
            ASSERT_TRUE(dir.CopyFromProgram(QString::fromLatin1(name))) << name;
        QDir().mkpath(dir.File("Templ"));
        const QDir templates(QStringLiteral(ZEMLYAR_PROGRAM_DIR "/Templ"));
        for (const QString& name : templates.entryList(QDir::Files))
            QFile::copy(templates.filePath(name), dir.File("Templ/" + name));
        WriteBytes(dir.File("POPUL.dat"), ToCp1251("Борівська сільська рада\t2140\tс. Борова\r\n"));
        ASSERT_TRUE(data.OpenDatabases()) << sink.LastText().toStdString();
        wizard.InitializeWizard();
        window.PrepareWindow(&wizard);
        SetPlotDatabasePort(
            {[this](TFormNGOMain& w) { return window.StorePlotFromWizard(w); }, [this] { window.show(); }});
        RegisterDocumentCommands();
        ASSERT_TRUE(SetDocumentationFolder(GlobalVar().Settings.IniFile, dir.File("Документи")));
        SetDocumentOpener([this](const QString& path) {
            opened << path;
            return TOpenedWith::Office;
        });

        wizard.show();
        ASSERT_TRUE(wizard.ImportChosenFile(TSourceKind::LandManagement,
                                            TestDataPath("valuation/parcel-6-vertices.xml")))
            << sink.LastText().toStdString();
        QTest::mouseClick(wizard.Pages().Start->BApplyZagalni, Qt::LeftButton);
        Settle();
        wizard.Session.Agro.SetCell(0, 1, QStringLiteral("49")); // the agro group, as chosen on its page
        wizard.PageControl()->setCurrentIndex(static_cast<int>(TNgoPage::End));
        Settle();
        if (wizard.Pages().End->EFileTerrID->text().isEmpty())
            wizard.Pages().End->EFileTerrID->setText("UA32060050000030591");
        QTest::mouseClick(wizard.Pages().End->BCreateDoc, Qt::LeftButton);
        Settle();
        ASSERT_TRUE(window.EditorOpen()) << sink.LastText().toStdString();
        sink.Clear();
    }
    void TearDown() override {
        SetDocumentOpener({});
        SetPlotDatabasePort({});
    }

    TTestProgramDir dir;
    TRecordingSink sink;
    TFormMain data{GlobalVar().Settings};
    TFormNGOMain wizard;
    TFormDilDBMain window;
    QStringList opened;
};

} // namespace

TEST_F(PrepareFromPlotWindow, TheOpenPlotsDocumentationIsBuiltAndOpened) {
    // Documents are built without a word processor: there is no office suite to prefer.
    EXPECT_FALSE(window.findChild<QCheckBox*>("CheckBoxOOPrimary")->isVisible());
    EXPECT_TRUE(window.Button("BPrepareTD")->isVisible());
    // The plot has no engineer, customer or contract yet: the user is asked, and has the executor taken
    // from the plot's exchange file.
    sink.answers = {TMsgButton::Yes, TMsgButton::No};

    QTimer::singleShot(0, [] { SharedPrintSelect()->findChild<QPushButton*>("BOk")->click(); });
    QTest::mouseClick(window.Button("BPrepareTD"), Qt::LeftButton);
    Settle();
    ASSERT_EQ(opened.size(), 1) << sink.LastText().toStdString();
    ASSERT_EQ(sink.questions.size(), 2);
    EXPECT_TRUE(
        sink.questions.at(0).contains(QString::fromUtf8("інженер, сертифікат інженера, замовник, договір.")))
        << sink.questions.at(0).toStdString();
    EXPECT_EQ(window.Editor().Value(&TPlotRecord::Engineer),
              QString::fromUtf8("Гончаренко Тетяна Григорівна"));
    EXPECT_TRUE(window.Modified());
    EXPECT_TRUE(
        window.Editor()
            .Choices(&TPlotRecord::Engineer)
            .contains(QString::fromUtf8("Гончаренко Тетяна Григорівна/ сертифікат №16915 від 10.04.2013р.")));
    const QString cadnum = window.Editor().Value(&TPlotRecord::Cadnum);
    // A plot not saved yet has no id for the name.
    const QString expected =
        QDir(dir.File("Документи")).filePath("ТД " + QString(cadnum).replace(':', '-') + ".odt");
    EXPECT_EQ(opened.first(), expected);
    EXPECT_EQ(sink.questions.at(1),
              DocumentWrittenText(QString::fromUtf8("Завершено підготовку."), expected));
    TOdfDocument doc;
    ASSERT_TRUE(doc.Load(opened.first()));
    const QString text = doc.PlainText(true);
    EXPECT_FALSE(text.contains('{')) << text.toStdString();
    EXPECT_TRUE(text.contains(cadnum));
    EXPECT_TRUE(text.contains(QString::fromUtf8("№16915 від 10.04.2013р."))) << text.toStdString();
    const QString amount = window.Editor().Value(&TPlotRecord::Amount).replace('.', ',');
    EXPECT_FALSE(amount.isEmpty());
    EXPECT_TRUE(text.contains(amount)) << amount.toStdString();
}

// A plot whose amount the recalculation cannot give gets no documentation: the window says why, and the
// recalculation report names the reason where the amount would stand.
TEST_F(PrepareFromPlotWindow, APlotWithoutARightAmountGetsNoDocumentation) {
    WriteBytes(dir.File("YEARS.dat"), "2020=1.0\r\n2021=1.1\r\n2022=1.15\r\n2023=1,051\r\n2024=1.12\r\n");
    QTimer::singleShot(0, [] { SharedPrintSelect()->findChild<QPushButton*>("BOk")->click(); });
    sink.answers = {TMsgButton::No, TMsgButton::No};
    QTest::mouseClick(window.Button("BPrepareTD"), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(dir.File("Документи")).entryList(QDir::Files).isEmpty());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().kind, TMsgKind::Error);
    EXPECT_TRUE(sink.LastText().startsWith(
        QString::fromUtf8("Документацію не підготовлено: оцінку ділянки не обчислено.")))
        << sink.LastText().toStdString();
    EXPECT_TRUE(sink.LastText().contains(QString::fromUtf8("Кні не обчислено (YEARS.dat)")))
        << sink.LastText().toStdString();
    EXPECT_TRUE(sink.questions.isEmpty());
    const QString report = window.CalculationMemo()->toPlainText();
    EXPECT_FALSE(report.contains(QString::fromUtf8("ОЦІНКА="))) << report.toStdString();
    EXPECT_TRUE(report.contains(QString::fromUtf8("Кні не обчислено (YEARS.dat)"))) << report.toStdString();
}
