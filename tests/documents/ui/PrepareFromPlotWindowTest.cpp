// "Підготувати ТД" in the plot database window: a plot valued in the wizard and stored, its documentation
// built from the window's rows and opened; the document holds the amount the window computed.
#include "app/GlobalVar.h"
#include "common/CodePage.h"
#include "common/RecordingSink.h"
#include "data/TFormMain.h"
#include "documents/OdfDocument.h"
#include "documents/Office.h"
#include "documents/ui/TFormPrintSelect.h"
#include "documents/ui/TechDocCommand.h"
#include "plots/ui/TFormDilDBMain.h"
#include "support/TestSupport.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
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

} // namespace

TEST(PrepareFromPlotWindow, TheOpenPlotsDocumentationIsBuiltAndOpened) {
    TTestProgramDir dir;
    TRecordingSink sink;
    for (const char* name : {"NGO.dat", "IN4XMLSchema.xml", "ref.db", "YEARS.dat", "YEARS_SH.dat"})
        ASSERT_TRUE(dir.CopyFromProgram(QString::fromLatin1(name))) << name;
    QDir().mkpath(dir.File("Templ"));
    const QDir templates(QStringLiteral(ZEMLYAR_PROGRAM_DIR "/Templ"));
    for (const QString& name : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(name), dir.File("Templ/" + name));
    WriteBytes(dir.File("POPUL.dat"), ToCp1251("Борівська сільська рада\t2140\tс. Борова\r\n"));
    TFormMain data;
    ASSERT_TRUE(data.OpenDatabases()) << sink.LastText().toStdString();
    TFormNGOMain wizard;
    wizard.InitializeWizard();
    TFormDilDBMain window;
    window.PrepareWindow(&wizard);
    SetPlotDatabasePort({[&window](TFormNGOMain& w) { return window.StorePlotFromWizard(w); }, [&window] { window.show(); }});
    RegisterDocumentCommands();
    QStringList opened;
    SetDocumentOpener([&opened](const QString& path) {
        opened << path;
        return TOpenedWith::Office;
    });

    wizard.show();
    ASSERT_TRUE(wizard.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")))
        << sink.LastText().toStdString();
    QTest::mouseClick(wizard.Button("BApplyZagalni"), Qt::LeftButton);
    Settle();
    wizard.PageControl()->setCurrentIndex(static_cast<int>(TNgoPage::End));
    Settle();
    if (wizard.Edit("EFileTerrID")->text().isEmpty()) wizard.Edit("EFileTerrID")->setText("UA32060050000030591");
    QTest::mouseClick(wizard.Button("BCreateDoc"), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(window.EditorOpen()) << sink.LastText().toStdString();
    sink.Clear();

    QTimer::singleShot(0, [] { SharedPrintSelect()->findChild<QPushButton*>("BOk")->click(); });
    QTest::mouseClick(window.Button("BPrepareTD"), Qt::LeftButton);
    Settle();
    ASSERT_EQ(opened.size(), 1) << sink.LastText().toStdString();
    EXPECT_EQ(sink.LastText(), QString::fromUtf8("Завершено підготовку."));
    const QString cadnum = window.Editor().Value("NxItemCadnum");
    EXPECT_EQ(opened.first(), QDir(GlobalVar().Settings.TempDir).filePath("ТД " + cadnum + ".odt"));
    TOdfDocument doc;
    ASSERT_TRUE(doc.Load(opened.first()));
    const QString text = doc.PlainText(true);
    EXPECT_FALSE(text.contains('{')) << text.toStdString();
    EXPECT_TRUE(text.contains(cadnum));
    const QString amount = window.Editor().Value("NxItemOcValue").replace('.', ',');
    EXPECT_FALSE(amount.isEmpty());
    EXPECT_TRUE(text.contains(amount)) << amount.toStdString();
    SetDocumentOpener({});
    SetPlotDatabasePort({});
}
