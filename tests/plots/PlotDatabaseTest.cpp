// The plot database without the window, on both engines: saving, copies, deletion, storing from the
// wizard, a change made meanwhile by another program copy, the remembered lists and the list's layout.
#include "plots/PlotEditor.h"
#include "plots/PlotFromWizard.h"
#include "plots/PlotList.h"

#include "common/CodePage.h"
#include "common/GlobalVar.h"
#include "common/ProgramFiles.h"
#include "common/RecordingSink.h"
#include "data/DataConnection.h"
#include "data/EngineFixture.h"
#include "data/PlotFiles.h"
#include "data/SqlHelpers.h"
#include "support/TestSupport.h"
#include "valuation/RefFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/StatusAssert.h"
#include <gtest/gtest.h>

namespace {

// Holds ASCII apostrophes, the SQL quote character, to check that such text is stored and read
// back unchanged.
const QString kApostrophe = QStringLiteral("Кам'янець-Подільський, вул. Дев'ята");

// A wizard result with two purposes, where PurposeCode chooses the second, and every coefficient
// given as a value with its table row. The tests read these back in the form "value, рядок в табл.
// № row".
TWizardPlot SamplePlot(const QString& file) {
    TWizardPlot p;
    p.SourceFileName = file;
    p.Cadnum = QStringLiteral("6810400000:01:002:0003");
    p.Purposes = {QStringLiteral("02.01-Для будівництва і обслуговування житлового будинку"),
                  QStringLiteral("03.07-Для будівництва та обслуговування будівель торгівлі")};
    TGeneralData& d = p.Data;
    d.AreaText = QStringLiteral("0.25");
    d.CategoryCode = QStringLiteral("200");
    d.PurposeCode = QStringLiteral("03.07");
    d.RegionName = QStringLiteral("Хмельницька");
    d.DistrictName = QStringLiteral("Кам’янець-Подільський");
    d.CouncilName = QStringLiteral("Кам’янець-Подільська міська рада");
    d.SettlementName = QStringLiteral("м. Кам’янець-Подільський");
    d.CentreName = QStringLiteral("м. Кам’янець-Подільський");
    d.KoatuuCode = QStringLiteral("6810400000");
    d.LocationKind = QStringLiteral("В межах");
    d.PopulationCount = 98000;
    d.YearOfValuation = 2026;
    TValuationRecord& r = p.Record;
    r[TCoefficient::Nrd].Value = QStringLiteral("275000");
    r[TCoefficient::Nrd].Row = QStringLiteral("5");
    // The appendix is added in brackets after the Nrd row when the value is stored.
    r.NrdAppendix = QStringLiteral("дод.2");
    r[TCoefficient::Km1].Value = QStringLiteral("1.2");
    r[TCoefficient::Km1].Row = QStringLiteral("3");
    r[TCoefficient::Km2].Value = QStringLiteral("2.0");
    r[TCoefficient::Km2].Row = QStringLiteral("4");
    r[TCoefficient::Km3].Value = QStringLiteral("1.0");
    r[TCoefficient::Km3].Row = QStringLiteral("1");
    r[TCoefficient::Kcp].Value = QStringLiteral("1.5");
    r[TCoefficient::Kcp].Row = QStringLiteral("20");
    r[TCoefficient::Kmc1].Value = QStringLiteral("1.1");
    r[TCoefficient::Kmc1].Row = QStringLiteral("2x5");
    r[TCoefficient::KmcI].Value = QStringLiteral("1.0");
    r[TCoefficient::KmcI].Row = QStringLiteral("0");
    r[TCoefficient::KmcN].Value = QStringLiteral("1.0");
    r[TCoefficient::KmcN].Row = QStringLiteral("0");
    r[TCoefficient::KmcH].Value = QStringLiteral("1.0");
    r[TCoefficient::KmcH].Row = QStringLiteral("0");
    r[TCoefficient::Kls].Value = QStringLiteral("1.0");
    r[TCoefficient::Kls].Row = QStringLiteral("0");
    r[TCoefficient::Klk].Value = QStringLiteral("1.0");
    r[TCoefficient::Klk].Row = QStringLiteral("0");
    r[TCoefficient::Km4].Value = QStringLiteral("1.0");
    r[TCoefficient::District].Value = QStringLiteral("4");
    r[TCoefficient::Psr].Value = QStringLiteral("12");
    r[TCoefficient::Psr].Row = QStringLiteral("12");
    r.AgriDistrictName = QStringLiteral("Кам'янець-Подільський");
    r.AgroGroupCode = QStringLiteral("53г");
    r.TerritorialZoneId = QStringLiteral("UA68040130010025603");
    r.TerritorialZoneCode = QStringLiteral("021");
    return p;
}

// Runs every TEST_P on each engine with an open database, a small reference and the plot table
// dilanky.
class PlotDatabaseTest : public TEngineFixture {
protected:
    void SetUp() override {
        OpenDatabases(true);
        // Skipped engines and failed opens stop here, so nothing below runs without a database.
        if (IsSkipped() || HasFatalFailure()) return;
        BuildSmallReference();
        ASSERT_TRUE(Succeeded(module_->CreatePlotTableIfMissing()));
    }
    TDataQuery& Main() { return module_->ADOQueryMain; }
    // Reads one column of a row as text. A deleted or unknown id gives "(no row)", so a missing
    // row never passes as an empty value.
    QString Column(qint64 id, const QString& column) {
        if (!RunSql(Main(),
                    QStringLiteral("SELECT ") + column + QStringLiteral(" FROM dilanky WHERE id=") +
                        QString::number(id),
                    true, true))
            return QStringLiteral("(no row)");
        const QString v = Main().FieldText(0);
        Main().Close();
        return v;
    }
    // Counts the rows matching a SQL condition; -1 on a failed query keeps a failure apart from a
    // real count.
    int Count(const QString& where = QStringLiteral("1=1")) {
        if (!RunSql(Main(), QStringLiteral("SELECT COUNT(*) FROM dilanky WHERE ") + where, true, true))
            return -1;
        const int n = Main().FieldText(0).toInt();
        Main().Close();
        return n;
    }
    // Collects the messages the code under test reports; failing assertions print the last one.
    TRecordingSink sink_;
};

} // namespace

TEST_P(PlotDatabaseTest, SaveCreatesOneRowThenUpdatesItWithTextAndDatesAsTyped) {
    TPlotEditor e;
    e.NewPlot();
    // Text is stored in the cleaned form the editor keeps. The title is trimmed of spaces and the
    // line break, the category is cut to its code before the dash, and the engineer's line to the
    // name before the slash. Немає becomes an empty date, and dd.mm.yyyy becomes ISO.
    e.SetValue(&TPlotRecord::Title, QStringLiteral("  Заправка дев'ять\r\n"));
    e.SetValue(&TPlotRecord::Settlement, kApostrophe);
    e.SetValue(&TPlotRecord::Category, QStringLiteral("200-землі житлової та громадської забудови"));
    e.SetValue(&TPlotRecord::Engineer,
               QStringLiteral("Петренко Іван Іванович/ сертифікат №12 від 01.02.2020р."));
    e.SetValue(&TPlotRecord::ContractDate, QStringLiteral("Немає"));
    e.SetValue(&TPlotRecord::ValuationDate, QStringLiteral("05.03.2026"));
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved)
        << sink_.LastText().toStdString();
    const qint64 id = e.Id;
    // The first save inserts a row and gives the editor the new id.
    ASSERT_GT(id, 0);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Column(id, QStringLiteral("назва")), QStringLiteral("Заправка дев'ять"));
    EXPECT_EQ(Column(id, QStringLiteral("діл_адреса_нп_вул")), kApostrophe);
    EXPECT_EQ(Column(id, QStringLiteral("діл_категорія")), QStringLiteral("200"));
    EXPECT_EQ(Column(id, QStringLiteral("організ_інженер_піб")), QStringLiteral("Петренко Іван Іванович"));
    EXPECT_EQ(Column(id, QStringLiteral("договір_дата")), QString());
    EXPECT_EQ(Column(id, QStringLiteral("оцінка_дата")), QStringLiteral("2026-03-05"));
    // uid stays empty after a finished save; the list test shows that a row with a uid is not
    // listed.
    EXPECT_EQ(Column(id, QStringLiteral("uid")), QString());
    // Modified is cleared, so nothing is left to save.
    EXPECT_FALSE(e.Modified);

    // Saving again writes the same row.
    e.SetValue(&TPlotRecord::Customer, QStringLiteral("ТОВ \"Дев'ятка\""));
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    // With an id, the second save updates that row instead of inserting one.
    EXPECT_EQ(e.Id, id);
    EXPECT_EQ(Count(), 1);

    TPlotEditor again;
    ASSERT_TRUE(again.Load(Main(), id));
    EXPECT_EQ(again.Value(&TPlotRecord::Customer), QStringLiteral("ТОВ \"Дев'ятка\""));
    EXPECT_EQ(again.Value(&TPlotRecord::Settlement), kApostrophe);
    EXPECT_EQ(again.Value(&TPlotRecord::ValuationDate), QStringLiteral("2026-03-05"));
    // A memo field never set keeps its standard text after a round trip: item 2 for cultural
    // heritage.
    EXPECT_EQ(again.Value(&TPlotRecord::CulturalHeritage), StandardMemoTexts().value(2));
}

TEST_P(PlotDatabaseTest, SaveAsCopyClearsTheFileOfTheCopyAndDeleteRemovesOneRow) {
    TPlotEditor e;
    e.NewPlot();
    e.SetValue(&TPlotRecord::Title, kApostrophe);
    e.SetValue(&TPlotRecord::File, QStringLiteral("/дані/Кам'янець.xml"));
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    const qint64 first = e.Id;
    // Copy inserts a new row and moves the editor to it. The file is held by the first row, so the
    // copy is stored without it.
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Copy), TPlotSaveResult::Saved);
    const qint64 copy = e.Id;
    EXPECT_NE(copy, first);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Column(first, QStringLiteral("файл")), QStringLiteral("/дані/Кам'янець.xml"));
    EXPECT_EQ(Column(copy, QStringLiteral("файл")), QString());
    EXPECT_EQ(Column(copy, QStringLiteral("назва")), kApostrophe);
    // A copy of a plot whose file no row holds keeps the path.
    e.SetValue(&TPlotRecord::File, QStringLiteral("/дані/інший.xml"));
    // The editor is now on the copy; a file that no row holds stays with the new copy.
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Copy), TPlotSaveResult::Saved);
    EXPECT_EQ(Column(e.Id, QStringLiteral("файл")), QStringLiteral("/дані/інший.xml"));

    ASSERT_TRUE(TPlotEditor::Delete(Main(), copy));
    // Delete removes only that copy: the original and the latest copy remain.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Column(copy, QStringLiteral("id")), QStringLiteral("(no row)"));
}

TEST_P(PlotDatabaseTest, StoreFromWizardFillsANewPlotOrReplacesOnlyTheValuation) {
    const QString file = QStringLiteral("/плани/Кам'янець ділянка.xml");
    TWizardPlot p = SamplePlot(file);
    TPlotEditor e;
    // SetDefault fills a field of a new plot; the organisation check below shows that the value
    // survives the wizard's values.
    e.SetDefault(&TPlotRecord::Organisation, QStringLiteral("ТОВ \"Дев'ять\""));
    ASSERT_TRUE(StorePlotFromWizard(e, Main(), p));
    // StorePlotFromWizard only fills the editor; Id 0 means nothing is saved yet.
    EXPECT_EQ(e.Id, 0);
    // The title is the file name without its folders.
    EXPECT_EQ(e.Value(&TPlotRecord::Title), QStringLiteral("Кам'янець ділянка.xml"));
    // The purpose whose code matches PurposeCode is chosen, its code is dropped and its first
    // letter lowered.
    EXPECT_EQ(e.Value(&TPlotRecord::Function),
              QStringLiteral("для будівництва та обслуговування будівель торгівлі"));
    EXPECT_EQ(e.Value(&TPlotRecord::Organisation), QStringLiteral("ТОВ \"Дев'ять\""));
    EXPECT_EQ(e.Value(&TPlotRecord::Ownership), QStringLiteral("Комунальна"));
    // Each coefficient is written as value and table row, with the appendix after Nrd.
    EXPECT_EQ(e.Value(&TPlotRecord::Nrd), QStringLiteral("275000, рядок в табл. № 5 (дод.2)"));
    EXPECT_EQ(e.Value(&TPlotRecord::Kmc1), QStringLiteral("1.1, рядок в табл. № 2x5"));
    EXPECT_EQ(e.Value(&TPlotRecord::KmcI), QStringLiteral("1.0, рядок в табл. № 0"));
    EXPECT_EQ(e.Value(&TPlotRecord::PsrNumber), QStringLiteral("12, рядок в табл. № 12"));
    EXPECT_EQ(e.Value(&TPlotRecord::Restrictions), StandardMemoTexts().value(5));
    EXPECT_TRUE(
        e.Value(&TPlotRecord::Address)
            .startsWith(QStringLiteral("м. Кам’янець-Подільський, Кам’янець-Подільська міська рада ")));

    // Stored, recalculated and saved as the window does after "Зберегти".
    const TNgoTables tables;
    // Empty reference files and tables still produce an amount here.
    e.Recalculate(TRefFiles(), tables);
    // 2500 m² × 27.5 × 1.2 × 2.0 × 1.0 × 1.0 × 1.5 × 1.1 × Кні 1.608...
    EXPECT_FALSE(e.Value(&TPlotRecord::Amount).isEmpty());
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    const qint64 id = e.Id;

    // The engineer fills the customer; later the same file is valued again with another Км2.
    TPlotEditor edit;
    ASSERT_TRUE(edit.Load(Main(), id));
    edit.SetValue(&TPlotRecord::Customer, QStringLiteral("Дев'ятко Марія"));
    edit.SetValue(&TPlotRecord::Organisation, QStringLiteral("ФОП Кам'яний"));
    ASSERT_EQ(edit.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);

    // A second valuation of the same file, with a changed Km2.
    p.Record[TCoefficient::Km2].Value = QStringLiteral("1.8");
    p.Record[TCoefficient::Km2].Row = QStringLiteral("6");
    TPlotEditor again;
    ASSERT_TRUE(StorePlotFromWizard(again, Main(), p));
    // The file's row is found, so the editor gets its id and keeps the engineer's customer and
    // organisation.
    EXPECT_EQ(again.Id, id);
    EXPECT_EQ(again.Value(&TPlotRecord::Customer), QStringLiteral("Дев'ятко Марія"));
    EXPECT_EQ(again.Value(&TPlotRecord::Organisation), QStringLiteral("ФОП Кам'яний"));
    EXPECT_EQ(again.Value(&TPlotRecord::Km2), QStringLiteral("1.8, рядок в табл. № 6"));
    // Amount is cleared because the new valuation has not been recalculated.
    EXPECT_EQ(again.Value(&TPlotRecord::Amount), QString());

    // The same through the one call zemlyar-ngo --store makes.
    EXPECT_EQ(StoreValuedPlot(p, Main(), &module_->ADOQueryRef, TRefFiles(), tables,
                              TemporaryFolders(GlobalVar().Settings))
                  .ValueOr(0),
              id);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Column(id, QStringLiteral("оцінка_км2")), QStringLiteral("1.8, рядок в табл. № 6"));
    EXPECT_EQ(Column(id, QStringLiteral("замовник_назва")), QStringLiteral("Дев'ятко Марія"));
    // Unlike the plain store, this path leaves a computed amount in the row.
    EXPECT_FALSE(Column(id, QStringLiteral("оцінка_значення")).isEmpty());
}

TEST_P(PlotDatabaseTest, UpdateFromWizardKeepsTheYearAndSaysWhenItDiffers) {
    TPlotEditor e;
    ASSERT_TRUE(StorePlotFromWizard(e, Main(), SamplePlot(QStringLiteral("/a.xml"))));
    // The stored year now differs from the wizard's 2026.
    e.SetValue(&TPlotRecord::ValuationYear, QStringLiteral("2025"));
    TWizardPlot p = SamplePlot(QStringLiteral("/a.xml"));
    // True here because the year differed, and the wizard's year is set; once the two agree it
    // returns false.
    EXPECT_TRUE(UpdateValuationFromWizard(e, p));
    EXPECT_EQ(e.Value(&TPlotRecord::ValuationYear), QStringLiteral("2026"));
    EXPECT_FALSE(UpdateValuationFromWizard(e, p));
}

// Two program copies on one database: the second changes or deletes the plot the first has open.
TEST_P(PlotDatabaseTest, ChangeByAnotherCopyIsNeverOverwrittenSilently) {
    TPlotEditor first;
    first.NewPlot();
    first.SetValue(&TPlotRecord::Title, QStringLiteral("Ділянка"));
    ASSERT_EQ(first.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    const qint64 id = first.Id;

    // A second connection to the same database plays the other program copy.
    TDataConnection other(QStringLiteral("other-copy"));
    ASSERT_TRUE(Succeeded(other.Open(db_->MainConnectionString(), true, GlobalVar().Settings)));
    TDataQuery otherQuery(other);
    TPlotEditor second;
    ASSERT_TRUE(second.Load(otherQuery, id));
    second.SetValue(&TPlotRecord::Customer, QStringLiteral("Сусідня копія"));
    // The other copy loads and saves the row while first still holds its older reading.
    ASSERT_EQ(second.Save(otherQuery, TPlotSaveMode::Update), TPlotSaveResult::Saved);

    first.SetValue(&TPlotRecord::Title, QStringLiteral("Моя назва"));
    // first's reading no longer matches the row, so Update writes nothing and reports Changed; the
    // title and the other copy's customer stay as they are.
    EXPECT_EQ(first.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Changed);
    EXPECT_EQ(Column(id, QStringLiteral("назва")), QStringLiteral("Ділянка"));
    EXPECT_EQ(Column(id, QStringLiteral("замовник_назва")), QStringLiteral("Сусідня копія"));
    // The user chose to overwrite.
    EXPECT_EQ(first.Save(Main(), TPlotSaveMode::Overwrite), TPlotSaveResult::Saved);
    EXPECT_EQ(Column(id, QStringLiteral("назва")), QStringLiteral("Моя назва"));
    // An unchanged row is saved without a question.
    EXPECT_EQ(first.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);

    // The other copy deletes it: no save of either kind reports success.
    ASSERT_TRUE(TPlotEditor::Delete(otherQuery, id));
    EXPECT_EQ(first.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Missing);
    // Even the user's choice to overwrite cannot bring back a deleted row, and the table stays
    // empty.
    EXPECT_EQ(first.Save(Main(), TPlotSaveMode::Overwrite), TPlotSaveResult::Missing);
    EXPECT_EQ(Count(), 0);
    // Saved as a new plot instead.
    first.Id = 0;
    // Clearing both the id and the reading kept in Read makes the next save insert a fresh row.
    first.Read.clear();
    EXPECT_EQ(first.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    EXPECT_EQ(Count(QStringLiteral("назва='Моя назва'")), 1);
}

// One exchange file is one row however its path is written; a working copy of the program is never stored.
TEST_P(PlotDatabaseTest, OneFileIsOneRowWhateverItsPathAndNeverAWorkingCopy) {
    // The canonical path resolves any links in the temporary program folder, so the expected value
    // matches the stored form.
    const QString base = QFileInfo(db_->ProgramDir().Path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/in")));
    WriteBytes(base + QStringLiteral("/in/p.xml"), "<x/>");
    // A symlink to the folder gives a spelling of the file that only link resolution can match.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/in"), base + QStringLiteral("/link")));
    // Restores the working directory when the test ends, also when a failed ASSERT returns early.
    struct TCurrentDir {
        QString kept = QDir::currentPath();
        ~TCurrentDir() { QDir::setCurrent(kept); }
    } restore;
    // The relative names below resolve against this folder.
    ASSERT_TRUE(QDir::setCurrent(base + QStringLiteral("/in")));
    const TNgoTables psr;

    qint64 id = 0;
    // Relative, dotted, parent, double-slash and linked spellings of one file.
    for (const QString& name :
         {QStringLiteral("p.xml"), QStringLiteral("./p.xml"), QStringLiteral("../in/p.xml"),
          base + QStringLiteral("/in//p.xml"), base + QStringLiteral("/link/p.xml")}) {
        SCOPED_TRACE(name.toStdString());
        const qint64 stored = StoreValuedPlot(SamplePlot(name), Main(), nullptr, TRefFiles(), psr,
                                              TemporaryFolders(GlobalVar().Settings))
                                  .ValueOr(0);
        ASSERT_GT(stored, 0) << sink_.LastText().toStdString();
        // The first store sets the id that every later spelling must land in.
        if (id == 0) id = stored;
        EXPECT_EQ(stored, id);
    }
    EXPECT_EQ(Count(), 1);
    // The file is stored as its canonical absolute path.
    EXPECT_EQ(Column(id, QStringLiteral("файл")), base + QStringLiteral("/in/p.xml"));
    // A missing file is compared by its cleaned absolute path.
    const qint64 missing = StoreValuedPlot(SamplePlot(QStringLiteral("/нема/./тут/../q.xml")), Main(),
                                           nullptr, TRefFiles(), psr, TemporaryFolders(GlobalVar().Settings))
                               .ValueOr(0);
    // Links of a file that does not exist cannot be resolved. Dot segments and doubled slashes are
    // still removed, so both names become /нема/q.xml.
    ASSERT_GT(missing, 0);
    EXPECT_EQ(StoreValuedPlot(SamplePlot(QStringLiteral("/нема//q.xml")), Main(), nullptr, TRefFiles(), psr,
                              TemporaryFolders(GlobalVar().Settings))
                  .ValueOr(0),
              missing);
    EXPECT_EQ(Column(missing, QStringLiteral("файл")), QStringLiteral("/нема/q.xml"));
    EXPECT_EQ(Count(), 2);

    // The working copy of an open file (it goes when the program ends): refused with the reason, nothing
    // stored, from the wizard as from the file row of the editor.
    const QString working = GlobalVar().Settings.TempDir + QStringLiteral("/1234567890/p.xml");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(working).absolutePath()));
    WriteBytes(working, "<x/>");
    sink_.Clear();
    // Refused: 0 is returned, and the message joins kPlotNotStoredText and the reason with a
    // carriage return.
    EXPECT_EQ(StoreValuedPlot(SamplePlot(working), Main(), nullptr, TRefFiles(), psr,
                              TemporaryFolders(GlobalVar().Settings))
                  .ValueOr(0),
              0);
    EXPECT_EQ(sink_.LastText(), kPlotNotStoredText + QStringLiteral("\r") + TemporaryPlotFileText(working));
    TPlotEditor e;
    // The editor recognises working copies only through the folders set here.
    e.TemporaryFolders = TemporaryFolders(GlobalVar().Settings);
    ASSERT_TRUE(e.Load(Main(), id));
    e.SetValue(&TPlotRecord::File, working);
    // The save fails with the same reason, and the row keeps its earlier file.
    EXPECT_EQ(e.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Failed);
    EXPECT_EQ(sink_.LastText(), kPlotSaveFailed + QStringLiteral("\r") + TemporaryPlotFileText(working));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Column(id, QStringLiteral("файл")), base + QStringLiteral("/in/p.xml"));
}

// Two program copies store the same new file at once: the second write is refused, not doubled, and a
// store through zemlyar-ngo's call lands in the row the first copy made.
TEST_P(PlotDatabaseTest, TwoCopiesStoringOneNewFileMakeOneRow) {
    TDataConnection other(QStringLiteral("other-copy"));
    ASSERT_TRUE(Succeeded(other.Open(db_->MainConnectionString(), true, GlobalVar().Settings)));
    TDataQuery otherQuery(other);
    const TWizardPlot plot = SamplePlot(QStringLiteral("/плани/спільна.xml"));

    TPlotEditor first, second;
    ASSERT_TRUE(StorePlotFromWizard(first, Main(), plot));
    // Both editors prepare the same new file before either saves, so each has Id 0.
    ASSERT_TRUE(StorePlotFromWizard(second, otherQuery, plot));
    ASSERT_EQ(first.Id, 0);
    ASSERT_EQ(second.Id, 0);
    ASSERT_EQ(first.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    QString reason;
    // The second insert meets the first copy's row: FileTaken is returned, TakenBy holds the first
    // id, and the reason names the file and that id.
    EXPECT_EQ(second.Save(otherQuery, TPlotSaveMode::Update, &reason), TPlotSaveResult::FileTaken);
    EXPECT_EQ(second.TakenBy, first.Id);
    EXPECT_EQ(reason, FileTakenText(QStringLiteral("/плани/спільна.xml"), first.Id));
    EXPECT_EQ(Count(), 1);
    // Not even hidden: no registration is left behind.
    EXPECT_EQ(Count(QStringLiteral("uid<>''")), 0);
    const TNgoTables psr;
    // The other copy's one-call store finds the first copy's row instead of adding one.
    EXPECT_EQ(
        StoreValuedPlot(plot, otherQuery, nullptr, TRefFiles(), psr, TemporaryFolders(GlobalVar().Settings))
            .ValueOr(0),
        first.Id);
    EXPECT_EQ(Count(), 1);
    // A copy saved with the file of another row keeps its own row and loses the path.
    ASSERT_EQ(second.Save(otherQuery, TPlotSaveMode::Copy), TPlotSaveResult::Saved);
    EXPECT_EQ(Column(second.Id, QStringLiteral("файл")), QString());
}

// A database written by earlier versions: several rows of one file and paths in several forms. Nothing is
// deleted, paths are rewritten to their stored form, the newest row of a file is its row, the older rows
// are counted once, and rows stored from now on are unique.
TEST_P(PlotDatabaseTest, EarlierDuplicatesAreKeptAndNewRowsAreUnique) {
    const QString base = QFileInfo(db_->ProgramDir().Path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/in")));
    WriteBytes(base + QStringLiteral("/in/p.xml"), "<x/>");
    WriteBytes(base + QStringLiteral("/in/r.xml"), "<x/>");
    // Dropping the file index lets the test insert duplicates of the kind an older database could
    // hold.
    ASSERT_TRUE(Succeeded(RunSql(Main(), QStringLiteral("DROP INDEX ") + kPlotFileIndex, false, false)));
    // Ids follow the insert order. Rows 1 to 3 are spellings of p.xml, 4 and 7 of /gone/q.xml, 5 a
    // Windows path and 6 the real r.xml.
    const QStringList stored = {base + QStringLiteral("/in/./p.xml"),
                                base + QStringLiteral("/in/p.xml"),
                                base + QStringLiteral("/in/../in/p.xml"),
                                QStringLiteral("/gone/./q.xml"),
                                QStringLiteral("C:\\Плани\\r.xml"),
                                base + QStringLiteral("/in/r.xml"),
                                QStringLiteral("/gone/q.xml")};
    for (const QString& file : stored)
        ASSERT_TRUE(Succeeded(RunSql(Main(), QStringLiteral("INSERT INTO dilanky (файл, uid) VALUES (?, '')"),
                                     {file}, false, false)));
    module_->StartupLog.clear();
    // Opening the table again rewrites the paths and rebuilds the index. It logs rows 1, 2 and 4
    // as older duplicates, giving 3.
    ASSERT_TRUE(module_->CreatePlotTableIfMissing());
    // Rows 1 and 2 are older than row 3 of the same file; row 4 is older than row 7.
    EXPECT_EQ(module_->StartupLog, QStringList{OlderDuplicatesText(3)});
    EXPECT_EQ(Count(), 7);
    EXPECT_EQ(Column(1, QStringLiteral("файл")), base + QStringLiteral("/in/p.xml"));
    EXPECT_EQ(Column(3, QStringLiteral("файл")), base + QStringLiteral("/in/p.xml"));
    EXPECT_EQ(Column(4, QStringLiteral("файл")), QStringLiteral("/gone/q.xml"));
    // The Windows path is kept as written.
    EXPECT_EQ(Column(5, QStringLiteral("файл")), QStringLiteral("C:\\Плани\\r.xml"));
    // FindPlotByFile returns the newest row of a file: 3, not 1 or 2.
    EXPECT_EQ(FindPlotByFile(Main(), base + QStringLiteral("/in/p.xml")), 3);
    EXPECT_EQ(FindPlotByFile(Main(), QStringLiteral("/gone/q.xml")), 7);
    // Said once: the next start finds the index built.
    module_->StartupLog.clear();
    ASSERT_TRUE(module_->CreatePlotTableIfMissing());
    EXPECT_TRUE(module_->StartupLog.isEmpty());
    // The rows stored from now on are unique, even written past the program.
    const QString fresh = base + QStringLiteral("/in/fresh.xml");
    // A raw insert of a new path passes once; the same path again is rejected by the rebuilt
    // index.
    ASSERT_TRUE(RunSql(Main(), QStringLiteral("INSERT INTO dilanky (файл, uid) VALUES (?, '')"), {fresh},
                       false, false));
    EXPECT_FALSE(RunSql(Main(), QStringLiteral("INSERT INTO dilanky (файл, uid) VALUES (?, '')"), {fresh},
                        false, false));
    qint64 newId = 0;
    // r.xml is held by row 6, so InsertPlotRow reports FileTaken and adds nothing: 7 old rows plus
    // the fresh one make 8.
    EXPECT_EQ(InsertPlotRow(Main(), {{QStringLiteral("файл"), base + QStringLiteral("/in/r.xml")}}, &newId),
              TPlotInsert::FileTaken);
    EXPECT_EQ(Count(), 8);
    // Rows without a file are not held by the index.
    TPlotEditor a, b;
    a.NewPlot();
    b.NewPlot();
    EXPECT_EQ(a.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    EXPECT_EQ(b.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
}

TEST_P(PlotDatabaseTest, ListReadsRowsAsTheyAreShown) {
    ASSERT_TRUE(Succeeded(RunInTransaction(Main(), [this] {
        // Row 7 gets a uid, which marks it unfinished. The functional text holds a backslash
        // followed by n, not a line break.
        for (int i = 1; i <= 250; ++i)
            if (TStatus s = RunSql(
                    Main(),
                    QStringLiteral("INSERT INTO dilanky (назва, діл_категорія, діл_функціональне, uid) "
                                   "VALUES (?, '100', ?, ?)"),
                    {QStringLiteral("Ділянка дев'ять %1").arg(i), QStringLiteral("рядок\\nдругий"),
                     i == 7 ? QStringLiteral("1234567890") : QStringLiteral("")},
                    false, false);
                !s)
                return s;
        // A default TStatus counts as success and lets the transaction commit.
        return TStatus();
    })));
    // The cache is filled before the model uses it for category titles.
    module_->FillReferenceCache();
    TPlotListModel model(module_->ADOConnectionMain);
    model.SetReferenceCache(&module_->ReferenceCache);
    // Reload reads only the first kBatch rows, and each fetchMore adds one more batch.
    ASSERT_TRUE(Succeeded(model.Reload()));
    EXPECT_EQ(model.rowCount(), TPlotListModel::kBatch);
    EXPECT_TRUE(model.canFetchMore());
    EXPECT_EQ(model.FieldAt(6, QStringLiteral("назва")),
              QStringLiteral("Ділянка дев'ять 8")); // 7 is unfinished
    model.fetchMore();
    EXPECT_EQ(model.rowCount(), 2 * TPlotListModel::kBatch);
    // RowOfId finds a loaded row by id and gives -1 for a row not listed, such as the unfinished
    // row 7.
    const int row = model.RowOfId(240);
    ASSERT_GE(row, 0);
    EXPECT_EQ(model.IdAt(row), 240);
    EXPECT_EQ(model.RowOfId(7), -1);
    while (model.canFetchMore())
        model.fetchMore();
    // Every row but the unfinished one: 250 - 1.
    EXPECT_EQ(model.rowCount(), 249);
    QList<TListColumn> columns = DefaultPlotListColumns();
    // A prepended column shifts the default ones right by one, so the category, default column 4,
    // becomes column 5.
    columns.prepend({QStringLiteral("діл_функціональне"), QStringLiteral("Функц."), 80, true});
    model.SetColumns(columns);
    // The stored backslash-n is shown as a space.
    EXPECT_EQ(model.CellText(0, 0), QStringLiteral("рядок другий"));
    // The category is shown with its title.
    EXPECT_EQ(model.CellText(0, 5), QStringLiteral("100 ") + module_->ReferenceCache.ReferenceTitleOf(
                                                                 QStringLiteral("категорія_земель"),
                                                                 QStringLiteral("100"), true, false));
    // More than the 4 characters of "100 " means the title part is not empty.
    EXPECT_GT(model.CellText(0, 5).size(), 4);
}

// Each TEST_P runs once on SQLite and once on PostgreSQL, and the test names carry the engine.
INSTANTIATE_TEST_SUITE_P(Engines, PlotDatabaseTest, ::testing::Values(TEngine::Sqlite, TEngine::Postgres),
                         [](const auto& p) { return EngineName(p.param); });

TEST(PlotLists, RememberedListsAreMergedIntoAddrDat) {
    TTestProgramDir dir;
    const QString path = dir.File(QStringLiteral("ADDR.dat"));
    // ADDR.dat is CP1251 text of NxItem key=value lines; keys the editor does not know stay in the
    // file.
    WriteBytes(path, ToCp1251(QStringLiteral("NxItemAddrRada=Борівська сільська рада\r\n"
                                             "NxItemKoatuu=3221200000\r\n"
                                             "NxItemNoSuchRow=x\r\n"
                                             "NxItemSQ=0.25\r\n")));
    TPlotEditor e;
    e.LoadRememberedLists(path);
    // NxItemAddrRada lines feed the council choices.
    EXPECT_EQ(e.Choices(&TPlotRecord::Council), QStringList{QStringLiteral("Борівська сільська рада")});
    EXPECT_TRUE(e.Choices(&TPlotRecord::Area).isEmpty()); // not a list row
    e.SetValue(&TPlotRecord::Council, QStringLiteral(" Кам’янська міська рада "));
    e.SetValue(&TPlotRecord::Customer, QStringLiteral("Дев'ятко"));
    e.SetValue(&TPlotRecord::Category, QStringLiteral("100")); // not remembered
    // Saving appends only values the file lacks: the trimmed council, the customer and two
    // representative entries. The old lines stay in place and in order, unknown ones included.
    e.SaveRememberedLists(path);
    e.SaveRememberedLists(path); // nothing twice
    EXPECT_EQ(FromCp1251(ReadBytes(path)), QStringLiteral("NxItemAddrRada=Борівська сільська рада\r\n"
                                                          "NxItemKoatuu=3221200000\r\n"
                                                          "NxItemNoSuchRow=x\r\n"
                                                          "NxItemSQ=0.25\r\n"
                                                          "NxItemAddrRada=Кам’янська міська рада\r\n"
                                                          "NxItemZamovNazva=Дев'ятко\r\n"
                                                          "NxItemZamovPrepstavnyk=Міський голова\r\n"
                                                          "NxItemZamovPrepstavnyk=Сільський голова\r\n"));
}

TEST(PlotLists, ColumnLayoutRoundTripsAndSurvivesABrokenFile) {
    TTestProgramDir dir;
    const QString path = dir.File(kColumnLayoutFile);
    // A file that does not exist gives the default columns.
    EXPECT_EQ(ReadPlotListLayout(path).size(), DefaultPlotListColumns().size());
    QList<TListColumn> columns = DefaultPlotListColumns();
    // Column 6, the valuation amount, moves first, so column 1 is now the former first column, the
    // title.
    columns.move(6, 0);
    columns[0].Width = 111;
    columns[1].Visible = false;
    ASSERT_TRUE(WritePlotListLayout(path, columns));
    const QList<TListColumn> read = ReadPlotListLayout(path);
    ASSERT_EQ(read.size(), columns.size());
    EXPECT_EQ(read[0].Field, QStringLiteral("оцінка_значення"));
    EXPECT_EQ(read[0].Width, 111);
    EXPECT_FALSE(read[1].Visible);
    EXPECT_EQ(read[1].Title, QStringLiteral("Назва об'єкта"));

    // Garbage lines, an unknown field and bytes that are not text fall back to a layout whose
    // first column is the visible назва.
    WriteBytes(path, "garbage\nno_such_field\tX\t10\t1\n\xff\xfe\n");
    const QList<TListColumn> fallback = ReadPlotListLayout(path);
    EXPECT_EQ(fallback.first().Field, QStringLiteral("назва"));
    EXPECT_TRUE(fallback.first().Visible);
}

TEST(PlotLists, ExecutorLineIsFoundByTheWholeNameOnly) {
    // ExecutorLine joins the full name with "/ сертифікат №" and the number, then "від" and the
    // ISO date rewritten as dd.mm.yyyy followed by р.
    const QStringList lines = {ExecutorLine(QStringLiteral("Іванов"), QStringLiteral("Петро"),
                                            QStringLiteral("Ілліч"), QStringLiteral("12"),
                                            QStringLiteral("2020-02-01")),
                               QStringLiteral("Іван Петрович/ сертифікат №3 від 01.01.2021р.")};
    EXPECT_EQ(lines[0], QStringLiteral("Іванов Петро Ілліч/ сертифікат №12 від 01.02.2020р."));
    // ExecutorLineOf returns the line whose name part equals the given name after trimming. Part
    // of a name, an empty name or a blank name gives an empty result.
    const struct {
        QString Name;
        QString Line;
    } cases[] = {{QStringLiteral("Іванов Петро Ілліч"), lines[0]},
                 {QStringLiteral(" Іван Петрович "), lines[1]},
                 {QStringLiteral("Іван"), QString()},
                 {QString(), QString()},
                 {QStringLiteral("   "), QString()}};
    for (const auto& c : cases)
        EXPECT_EQ(ExecutorLineOf(c.Name, lines), c.Line) << c.Name.toStdString();
}
