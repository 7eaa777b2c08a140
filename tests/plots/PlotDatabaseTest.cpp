// The plot database without the window, on both engines: saving, copies, deletion, storing from the
// wizard, a change made meanwhile by another program copy, the remembered lists and the list's layout.
#include "plots/PlotEditor.h"
#include "plots/PlotFromWizard.h"
#include "plots/PlotList.h"

#include "common/CodePage.h"
#include "common/RecordingSink.h"
#include "data/DataConnection.h"
#include "data/EngineFixture.h"
#include "data/SqlHelpers.h"
#include "support/TestSupport.h"
#include "valuation/RefFiles.h"

#include <gtest/gtest.h>

namespace {

const QString kApostrophe = QStringLiteral("Кам'янець-Подільський, вул. Дев'ята");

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
    r.NrdValue = QStringLiteral("275000");
    r.NrdRow = QStringLiteral("5");
    r.NrdAppendix = QStringLiteral("дод.2");
    r.Km1Value = QStringLiteral("1.2");
    r.Km1Row = QStringLiteral("3");
    r.Km2Value = QStringLiteral("2.0");
    r.Km2Row = QStringLiteral("4");
    r.Km3Value = QStringLiteral("1.0");
    r.Km3Row = QStringLiteral("1");
    r.KcpValue = QStringLiteral("1.5");
    r.KcpRow = QStringLiteral("20");
    r.Kmc1Value = QStringLiteral("1.1");
    r.Kmc1Row = QStringLiteral("2x5");
    r.KmcIndustryValue = QStringLiteral("1.0");
    r.KmcIndustryRow = QStringLiteral("0");
    r.KmcHistoryValue = QStringLiteral("1.0");
    r.KmcHistoryRow = QStringLiteral("0");
    r.KmcHealthValue = QStringLiteral("1.0");
    r.KmcHealthRow = QStringLiteral("0");
    r.KlsValue = QStringLiteral("1.0");
    r.KlsRow = QStringLiteral("0");
    r.KlkValue = QStringLiteral("1.0");
    r.KlkRow = QStringLiteral("0");
    r.Km4Value = QStringLiteral("1.0");
    r.DistrictNumber = QStringLiteral("4");
    r.AgriDistrictNumber = QStringLiteral("12");
    r.AgriDistrictRow = QStringLiteral("12");
    r.AgriDistrictName = QStringLiteral("Кам'янець-Подільський");
    r.AgroGroupCode = QStringLiteral("53г");
    r.TerritorialZoneId = QStringLiteral("UA68040130010025603");
    r.TerritorialZoneCode = QStringLiteral("021");
    return p;
}

class PlotDatabaseTest : public TEngineFixture {
protected:
    void SetUp() override {
        OpenDatabases(true);
        if (IsSkipped() || HasFatalFailure()) return;
        BuildSmallReference();
        ASSERT_TRUE(module_->CreatePlotTableIfMissing()) << LastErrorText.toStdString();
    }
    TDataQuery& Main() { return module_->ADOQueryMain; }
    QString Column(qint64 id, const QString& column) {
        if (!RunSql(Main(), QStringLiteral("SELECT ") + column + QStringLiteral(" FROM dilanky WHERE id=") +
                                QString::number(id),
                    true, true))
            return QStringLiteral("(no row)");
        const QString v = Main().FieldText(0);
        Main().Close();
        return v;
    }
    int Count(const QString& where = QStringLiteral("1=1")) {
        if (!RunSql(Main(), QStringLiteral("SELECT COUNT(*) FROM dilanky WHERE ") + where, true, true)) return -1;
        const int n = Main().FieldText(0).toInt();
        Main().Close();
        return n;
    }
    TRecordingSink sink_;
};

} // namespace

TEST_P(PlotDatabaseTest, SaveCreatesOneRowThenUpdatesItWithTextAndDatesAsTyped) {
    TPlotEditor e;
    e.NewPlot();
    e.SetValue(QStringLiteral("NxItemNazva"), QStringLiteral("  Заправка дев'ять\r\n"));
    e.SetValue(QStringLiteral("NxItemAddrNP"), kApostrophe);
    e.SetValue(QStringLiteral("NxItemCategory"), QStringLiteral("200-землі житлової та громадської забудови"));
    e.SetValue(QStringLiteral("NxItemOrganInzhener"),
               QStringLiteral("Петренко Іван Іванович/ сертифікат №12 від 01.02.2020р."));
    e.SetValue(QStringLiteral("NxItemDogovirData"), QStringLiteral("Немає"));
    e.SetValue(QStringLiteral("NxItemOcDate"), QStringLiteral("05.03.2026"));
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved) << sink_.LastText().toStdString();
    const qint64 id = e.Id;
    ASSERT_GT(id, 0);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Column(id, QStringLiteral("назва")), QStringLiteral("Заправка дев'ять"));
    EXPECT_EQ(Column(id, QStringLiteral("діл_адреса_нп_вул")), kApostrophe);
    EXPECT_EQ(Column(id, QStringLiteral("діл_категорія")), QStringLiteral("200"));
    EXPECT_EQ(Column(id, QStringLiteral("організ_інженер_піб")), QStringLiteral("Петренко Іван Іванович"));
    EXPECT_EQ(Column(id, QStringLiteral("договір_дата")), QString());
    EXPECT_EQ(Column(id, QStringLiteral("оцінка_дата")), QStringLiteral("2026-03-05"));
    EXPECT_EQ(Column(id, QStringLiteral("uid")), QString());
    EXPECT_FALSE(e.Modified);

    // Saving again writes the same row.
    e.SetValue(QStringLiteral("NxItemZamovNazva"), QStringLiteral("ТОВ \"Дев'ятка\""));
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    EXPECT_EQ(e.Id, id);
    EXPECT_EQ(Count(), 1);

    TPlotEditor again;
    ASSERT_TRUE(again.Load(Main(), id));
    EXPECT_EQ(again.Value(QStringLiteral("NxItemZamovNazva")), QStringLiteral("ТОВ \"Дев'ятка\""));
    EXPECT_EQ(again.Value(QStringLiteral("NxItemAddrNP")), kApostrophe);
    EXPECT_EQ(again.Value(QStringLiteral("NxItemOcDate")), QStringLiteral("2026-03-05"));
    EXPECT_EQ(again.Value(QStringLiteral("NxItemTehdocKultura")), StandardMemoTexts().value(2));
}

TEST_P(PlotDatabaseTest, SaveAsCopyClearsTheFileOfTheCopyAndDeleteRemovesOneRow) {
    TPlotEditor e;
    e.NewPlot();
    e.SetValue(QStringLiteral("NxItemNazva"), kApostrophe);
    e.SetValue(QStringLiteral("NxItemFile"), QStringLiteral("/дані/Кам'янець.xml"));
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    const qint64 first = e.Id;
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Copy), TPlotSaveResult::Saved);
    const qint64 copy = e.Id;
    EXPECT_NE(copy, first);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Column(first, QStringLiteral("файл")), QStringLiteral("/дані/Кам'янець.xml"));
    EXPECT_EQ(Column(copy, QStringLiteral("файл")), QString());
    EXPECT_EQ(Column(copy, QStringLiteral("назва")), kApostrophe);
    // A copy of a plot whose file no row holds keeps the path.
    e.SetValue(QStringLiteral("NxItemFile"), QStringLiteral("/дані/інший.xml"));
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Copy), TPlotSaveResult::Saved);
    EXPECT_EQ(Column(e.Id, QStringLiteral("файл")), QStringLiteral("/дані/інший.xml"));

    ASSERT_TRUE(TPlotEditor::Delete(Main(), copy));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Column(copy, QStringLiteral("id")), QStringLiteral("(no row)"));
}

TEST_P(PlotDatabaseTest, StoreFromWizardFillsANewPlotOrReplacesOnlyTheValuation) {
    const QString file = QStringLiteral("/плани/Кам'янець ділянка.xml");
    TWizardPlot p = SamplePlot(file);
    TPlotEditor e;
    e.SetDefault(QStringLiteral("NxItemOrganNazva"), QStringLiteral("ТОВ \"Дев'ять\""));
    ASSERT_TRUE(StorePlotFromWizard(e, Main(), p));
    EXPECT_EQ(e.Id, 0);
    EXPECT_EQ(e.Value(QStringLiteral("NxItemNazva")), QStringLiteral("Кам'янець ділянка.xml"));
    EXPECT_EQ(e.Value(QStringLiteral("NxItemFunk")), QStringLiteral("для будівництва та обслуговування будівель торгівлі"));
    EXPECT_EQ(e.Value(QStringLiteral("NxItemOrganNazva")), QStringLiteral("ТОВ \"Дев'ять\""));
    EXPECT_EQ(e.Value(QStringLiteral("NxItemVlasnist")), QStringLiteral("Комунальна"));
    EXPECT_EQ(e.Value(QStringLiteral("NxItemOcNdr")), QStringLiteral("275000, рядок в табл. № 5 (дод.2)"));
    EXPECT_EQ(e.Value(QStringLiteral("NxItemOcKmc1")), QStringLiteral("1.1, рядок в табл. № 2x5"));
    EXPECT_EQ(e.Value(QStringLiteral("NxItemOcKmcI")), QStringLiteral("1.0, рядок в табл. № 0"));
    EXPECT_EQ(e.Value(QStringLiteral("NxItemOcPsrNo")), QStringLiteral("12, рядок в табл. № 12"));
    EXPECT_EQ(e.Value(QStringLiteral("NxItemTehdocObmezhenia")), StandardMemoTexts().value(5));
    EXPECT_TRUE(e.Value(QStringLiteral("NxItemRoztashovana")).startsWith(QStringLiteral("м. Кам’янець-Подільський, Кам’янець-Подільська міська рада ")));

    // Stored, recalculated and saved as the window does after "Зберегти".
    TCoefficientTable psr(QStringLiteral("NextGridPSR"), TTableKind::CheckBox, {});
    e.Recalculate(TRefFiles(), psr);
    // 2500 m² × 27.5 × 1.2 × 2.0 × 1.0 × 1.0 × 1.5 × 1.1 × Кні 1.608...
    EXPECT_FALSE(e.Value(QStringLiteral("NxItemOcValue")).isEmpty());
    ASSERT_EQ(e.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    const qint64 id = e.Id;

    // The engineer fills the customer; later the same file is valued again with another Км2.
    TPlotEditor edit;
    ASSERT_TRUE(edit.Load(Main(), id));
    edit.SetValue(QStringLiteral("NxItemZamovNazva"), QStringLiteral("Дев'ятко Марія"));
    edit.SetValue(QStringLiteral("NxItemOrganNazva"), QStringLiteral("ФОП Кам'яний"));
    ASSERT_EQ(edit.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);

    p.Record.Km2Value = QStringLiteral("1.8");
    p.Record.Km2Row = QStringLiteral("6");
    TPlotEditor again;
    ASSERT_TRUE(StorePlotFromWizard(again, Main(), p));
    EXPECT_EQ(again.Id, id);
    EXPECT_EQ(again.Value(QStringLiteral("NxItemZamovNazva")), QStringLiteral("Дев'ятко Марія"));
    EXPECT_EQ(again.Value(QStringLiteral("NxItemOrganNazva")), QStringLiteral("ФОП Кам'яний"));
    EXPECT_EQ(again.Value(QStringLiteral("NxItemOcKm2")), QStringLiteral("1.8, рядок в табл. № 6"));
    EXPECT_EQ(again.Value(QStringLiteral("NxItemOcValue")), QString());

    // The same through the one call zemlyar-ngo --store makes.
    EXPECT_EQ(StoreValuedPlot(p, Main(), &module_->ADOQueryRef, TRefFiles(), psr), id);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Column(id, QStringLiteral("оцінка_км2")), QStringLiteral("1.8, рядок в табл. № 6"));
    EXPECT_EQ(Column(id, QStringLiteral("замовник_назва")), QStringLiteral("Дев'ятко Марія"));
    EXPECT_FALSE(Column(id, QStringLiteral("оцінка_значення")).isEmpty());
}

TEST_P(PlotDatabaseTest, UpdateFromWizardKeepsTheYearAndSaysWhenItDiffers) {
    TPlotEditor e;
    ASSERT_TRUE(StorePlotFromWizard(e, Main(), SamplePlot(QStringLiteral("/a.xml"))));
    e.SetValue(QStringLiteral("NxItemOcYear"), QStringLiteral("2025"));
    TWizardPlot p = SamplePlot(QStringLiteral("/a.xml"));
    EXPECT_TRUE(UpdateValuationFromWizard(e, p));
    EXPECT_EQ(e.Value(QStringLiteral("NxItemOcYear")), QStringLiteral("2026"));
    EXPECT_FALSE(UpdateValuationFromWizard(e, p));
}

// Two program copies on one database: the second changes or deletes the plot the first has open.
TEST_P(PlotDatabaseTest, ChangeByAnotherCopyIsNeverOverwrittenSilently) {
    TPlotEditor first;
    first.NewPlot();
    first.SetValue(QStringLiteral("NxItemNazva"), QStringLiteral("Ділянка"));
    ASSERT_EQ(first.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    const qint64 id = first.Id;

    TDataConnection other(QStringLiteral("other-copy"));
    ASSERT_TRUE(other.Open(db_->MainConnectionString(), true)) << LastErrorText.toStdString();
    TDataQuery otherQuery(other);
    TPlotEditor second;
    ASSERT_TRUE(second.Load(otherQuery, id));
    second.SetValue(QStringLiteral("NxItemZamovNazva"), QStringLiteral("Сусідня копія"));
    ASSERT_EQ(second.Save(otherQuery, TPlotSaveMode::Update), TPlotSaveResult::Saved);

    first.SetValue(QStringLiteral("NxItemNazva"), QStringLiteral("Моя назва"));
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
    EXPECT_EQ(first.Save(Main(), TPlotSaveMode::Overwrite), TPlotSaveResult::Missing);
    EXPECT_EQ(Count(), 0);
    // Saved as a new plot instead.
    first.Id = 0;
    first.Read.clear();
    EXPECT_EQ(first.Save(Main(), TPlotSaveMode::Update), TPlotSaveResult::Saved);
    EXPECT_EQ(Count(QStringLiteral("назва='Моя назва'")), 1);
}

TEST_P(PlotDatabaseTest, ListReadsRowsAsTheyAreShown) {
    ASSERT_TRUE(RunInTransaction(Main(), [this] {
        for (int i = 1; i <= 250; ++i)
            if (!RunSql(Main(),
                        QStringLiteral("INSERT INTO dilanky (назва, діл_категорія, діл_функціональне, uid) VALUES (?, '100', ?, ?)"),
                        {QStringLiteral("Ділянка дев'ять %1").arg(i), QStringLiteral("рядок\\nдругий"),
                         i == 7 ? QStringLiteral("1234567890") : QStringLiteral("")},
                        false, false))
                return false;
        return true;
    })) << LastErrorText.toStdString();
    TPlotListModel model(module_->ADOConnectionMain);
    model.SetReferenceCache(&module_->ReferenceCache);
    ASSERT_TRUE(model.Reload()) << LastErrorText.toStdString();
    EXPECT_EQ(model.rowCount(), TPlotListModel::kBatch);
    EXPECT_TRUE(model.canFetchMore());
    EXPECT_EQ(model.FieldAt(6, QStringLiteral("назва")), QStringLiteral("Ділянка дев'ять 8")); // 7 is unfinished
    model.fetchMore();
    EXPECT_EQ(model.rowCount(), 2 * TPlotListModel::kBatch);
    const int row = model.RowOfId(240);
    ASSERT_GE(row, 0);
    EXPECT_EQ(model.IdAt(row), 240);
    EXPECT_EQ(model.RowOfId(7), -1);
    while (model.canFetchMore())
        model.fetchMore();
    EXPECT_EQ(model.rowCount(), 249);
    QList<TListColumn> columns = DefaultPlotListColumns();
    columns.prepend({QStringLiteral("діл_функціональне"), QStringLiteral("Функц."), 80, true});
    model.SetColumns(columns);
    EXPECT_EQ(model.CellText(0, 0), QStringLiteral("рядок другий"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PlotDatabaseTest, ::testing::Values(TEngine::Sqlite, TEngine::Postgres),
                         [](const auto& info) { return EngineName(info.param); });

TEST(PlotLists, RememberedListsAreMergedIntoAddrDat) {
    TTestProgramDir dir;
    const QString path = dir.File(QStringLiteral("ADDR.dat"));
    WriteBytes(path, ToCp1251(QStringLiteral("NxItemAddrRada=Борівська сільська рада\r\n"
                                             "NxItemKoatuu=3221200000\r\n"
                                             "NxItemNoSuchRow=x\r\n"
                                             "NxItemSQ=0.25\r\n")));
    TPlotEditor e;
    e.LoadRememberedLists(path);
    EXPECT_EQ(e.Choices(QStringLiteral("NxItemAddrRada")), QStringList{QStringLiteral("Борівська сільська рада")});
    EXPECT_TRUE(e.Choices(QStringLiteral("NxItemSQ")).isEmpty()); // not a list row
    e.SetValue(QStringLiteral("NxItemAddrRada"), QStringLiteral(" Кам’янська міська рада "));
    e.SetValue(QStringLiteral("NxItemZamovNazva"), QStringLiteral("Дев'ятко"));
    e.SetValue(QStringLiteral("NxItemCategory"), QStringLiteral("100")); // not remembered
    e.SaveRememberedLists(path);
    e.SaveRememberedLists(path); // nothing twice
    EXPECT_EQ(FromCp1251(ReadBytes(path)),
              QStringLiteral("NxItemAddrRada=Борівська сільська рада\r\n"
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
    EXPECT_EQ(ReadColumnLayout(path).size(), DefaultPlotListColumns().size());
    QList<TListColumn> columns = DefaultPlotListColumns();
    columns.move(6, 0);
    columns[0].Width = 111;
    columns[1].Visible = false;
    ASSERT_TRUE(WriteColumnLayout(path, columns));
    const QList<TListColumn> read = ReadColumnLayout(path);
    ASSERT_EQ(read.size(), columns.size());
    EXPECT_EQ(read[0].Field, QStringLiteral("оцінка_значення"));
    EXPECT_EQ(read[0].Width, 111);
    EXPECT_FALSE(read[1].Visible);
    EXPECT_EQ(read[1].Title, QStringLiteral("Назва об'єкта"));

    WriteBytes(path, "garbage\nno_such_field\tX\t10\t1\n\xff\xfe\n");
    const QList<TListColumn> fallback = ReadColumnLayout(path);
    EXPECT_EQ(fallback.first().Field, QStringLiteral("назва"));
    EXPECT_TRUE(fallback.first().Visible);
}

TEST(PlotLists, ExecutorLineIsFoundByTheWholeNameOnly) {
    const QStringList lines = {ExecutorLine(QStringLiteral("Іванов"), QStringLiteral("Петро"), QStringLiteral("Ілліч"),
                                            QStringLiteral("12"), QStringLiteral("2020-02-01")),
                               QStringLiteral("Іван Петрович/ сертифікат №3 від 01.01.2021р.")};
    EXPECT_EQ(lines[0], QStringLiteral("Іванов Петро Ілліч/ сертифікат №12 від 01.02.2020р."));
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
