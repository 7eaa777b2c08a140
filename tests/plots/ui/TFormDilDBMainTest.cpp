// The plot database window as an engineer uses it: a plot valued in the wizard and stored, found in the list
// with its amount, edited, saved, reopened, re-valued with another Км2 and saved again; and the questions
// that keep unsaved edits and other copies' changes from being lost.
#include "plots/ui/TFormDilDBMain.h"
#include "common/GlobalVar.h"

#include "batch/BatchValuation.h"
#include "common/CodePage.h"
#include "common/NumberFormat.h"
#include "common/ProgramFiles.h"
#include "common/RecordingSink.h"
#include "common/TextHelpers.h"
#include "common/ui/PropertyInspector.h"
#include "data/DataConnection.h"
#include "data/PlotSchema.h"
#include "data/SqlHelpers.h"
#include "data/TFormMain.h"
#include "data/TableChanges.h"
#include "support/TestSupport.h"
#include "valuation/Calculation.h"
#include "valuation/CoefficientRules.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/TCoefPage.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "support/StatusAssert.h"
#include <gtest/gtest.h>

namespace {

void Settle() {
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

QString LineStartingWith(const QString& text, const QString& start) {
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(start)) return line.trimmed();
    return {};
}

// The amount of a report line "ОЦІНКА=1 234.56 грн".
double ReportAmount(const QString& report) {
    QString line = LineStartingWith(report, QStringLiteral("ОЦІНКА="));
    line = line.mid(7).remove(QStringLiteral(" грн")).remove(QLatin1Char(' '));
    return ParseNumber(line, nullptr);
}

class PlotWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"NGO.dat", "IN4XMLSchema.xml", "ref.db"})
            ASSERT_TRUE(dir_.CopyFromProgram(QString::fromLatin1(name))) << name;
        WriteBytes(dir_.File("POPUL.dat"), ToCp1251("Борівська сільська рада\t2140\tс. Борова\r\n"));
        data_ = std::make_unique<TFormMain>(GlobalVar().Settings);
        ASSERT_TRUE(data_->OpenDatabases()) << sink_.LastText().toStdString();
        wizard_ = std::make_unique<TFormNGOMain>();
        wizard_->InitializeWizard();
        window_ = std::make_unique<TFormDilDBMain>();
        window_->PrepareWindow(wizard_.get());
        // The window on its own: the documents' handler another test (or the start-up) registered is not
        // this window's.
        SetPrepareDocumentsHandler({});
        SetPlotDatabasePort({[this](TFormNGOMain& w) {
                                 return w.Session.Mode == TValuationMode::Again
                                            ? window_->UpdateValuationFromWizard(w)
                                            : window_->StorePlotFromWizard(w);
                             },
                             [this] { window_->show(); }});
    }
    void TearDown() override {
        SetPlotDatabasePort({});
        window_.reset();
        wizard_.reset();
        data_.reset();
    }

    // Values the sample file in the shared wizard up to "Завершення".
    void ValueInWizard() {
        TFormNGOMain& w = *wizard_;
        w.show();
        ASSERT_TRUE(w.ImportChosenFile(TSourceKind::LandManagement, File()))
            << sink_.LastText().toStdString();
        QTest::mouseClick(w.Pages().Start->BApplyZagalni, Qt::LeftButton);
        Settle();
        ASSERT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
        w.Session.Agro.SetCell(0, 1, QStringLiteral("49")); // the agro group, as chosen on its page
        w.PageControl()->setCurrentIndex(static_cast<int>(TNgoPage::End));
        Settle();
        if (w.Pages().End->EFileTerrID->text().isEmpty())
            w.Pages().End->EFileTerrID->setText("UA32060050000030591");
    }
    QString File() const { return TestDataPath("valuation/parcel-6-vertices.xml"); }
    QString Column(qint64 id, const QString& column) {
        TDataQuery& q = data_->ADOQueryMain;
        if (!RunSql(q, "SELECT " + column + " FROM dilanky WHERE id=" + QString::number(id), true, true))
            return "(no row)";
        const QString v = q.FieldText(0);
        q.Close();
        return v;
    }
    int ListRowOf(qint64 id) { return window_->ListModel()->RowOfId(id); }
    QString ListCell(int row, const QString& field) {
        const QList<TListColumn>& columns = window_->ListModel()->Columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].Field == field) return window_->ListModel()->CellText(row, c);
        return "(no column)";
    }
    void SetRow(const QString& row, const QString& value) {
        TInspectorRow* r = window_->Fields()->Row(row);
        ASSERT_NE(r, nullptr) << row.toStdString();
        r->SetValue(value);
    }
    void Click(const char* button) {
        QPushButton* b = window_->Button(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        Settle();
    }

    TTestProgramDir dir_;
    TRecordingSink sink_;
    std::unique_ptr<TFormMain> data_;
    std::unique_ptr<TFormNGOMain> wizard_;
    std::unique_ptr<TFormDilDBMain> window_;
};

TEST_F(PlotWindowTest, FromTheWizardThroughEditingToARevaluation) {
    ASSERT_NO_FATAL_FAILURE(ValueInWizard());
    TFormNGOMain& w = *wizard_;
    const double wizardAmount =
        ValuationAmount(CurrentFactors(w.Session.Data, w.Session.Results, w.Session.Tables.Psr));
    ASSERT_GT(wizardAmount, 0);

    // "Зберегти діл. і підготувати ТД": the wizard closes with Cancel, the window shows the new plot.
    QTest::mouseClick(w.Pages().End->BCreateDoc, Qt::LeftButton);
    Settle();
    ASSERT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    EXPECT_EQ(WizardResultOf(w.result()), TWizardResult::Stored);
    EXPECT_TRUE(window_->isVisible());
    ASSERT_TRUE(window_->EditorOpen());
    EXPECT_TRUE(window_->Modified());
    EXPECT_EQ(window_->PageControl()->currentWidget()->objectName(), "NxTabSheet2Edit");
    EXPECT_EQ(window_->Fields()->Value("NxItemFile"), File());
    EXPECT_NEAR(ReportAmount(window_->CalculationMemo()->toPlainText()), wizardAmount, 0.005);
    Click("BDilSave");
    ASSERT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    EXPECT_FALSE(window_->EditorOpen());
    const qint64 id = window_->CurrentId();
    ASSERT_GT(id, 0);

    // In the list with its amount.
    const int row = ListRowOf(id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(ListCell(row, "назва"), "parcel-6-vertices.xml");
    EXPECT_NEAR(ParseNumber(ListCell(row, "оцінка_значення"), nullptr), wizardAmount, 0.005);

    // zemlyar-ngo --store on the same file gives the same valuation columns of the same row.
    QStringList valuation;
    for (const TColumnSpec& c : PlotColumns())
        if (c.Name.startsWith("оцінка_")) valuation << c.Name;
    QStringList before;
    for (const QString& c : valuation)
        before << Column(id, c);
    {
        TNgoCommandLine options;
        options.Store = true;
        options.Files = {File()};
        options.KmcAlways = w.Pages().Start->CheckBoxKmcAlways->isChecked();
        options.ZoneId = w.Pages().End->EFileTerrID->text();
        options.AgroGroup = w.Session.Agro.Cell(0, 1);
        TBatchValuation batch(options, data_.get(), GlobalVar().Settings);
        const TPlotOutcome outcome = batch.ValueFile(File());
        ASSERT_EQ(outcome.Status, NgoValued) << outcome.Error.toStdString();
        EXPECT_EQ(outcome.StoredId, id);
        EXPECT_TRUE(PlotOutcomeJson(outcome).contains("\"id\":" + QByteArray::number(id)));
    }
    QStringList after;
    for (const QString& c : valuation)
        after << Column(id, c);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(window_->ListPlots(id));

    // Opened from the list, customer and contract date edited and saved.
    window_->Grid()->setCurrentIndex(window_->ListModel()->index(ListRowOf(id), 0));
    Click("BDilEdit");
    ASSERT_TRUE(window_->EditorOpen());
    EXPECT_FALSE(window_->Modified());
    SetRow("NxItemZamovNazva", "Кам'янецька дев'ята громада");
    SetRow("NxItemDogovirData", "05.03.2026");
    EXPECT_TRUE(window_->Modified());
    Click("BDilSave");
    ASSERT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    EXPECT_EQ(Column(id, "замовник_назва"), "Кам'янецька дев'ята громада");
    EXPECT_EQ(Column(id, "договір_дата"), "2026-03-05");
    EXPECT_EQ(ListCell(ListRowOf(id), "замовник_назва"), "Кам'янецька дев'ята громада");
    ASSERT_TRUE(window_->OpenPlot(id));
    EXPECT_EQ(window_->Fields()->Value("NxItemZamovNazva"), "Кам'янецька дев'ята громада");
    EXPECT_EQ(window_->Fields()->Value("NxItemDogovirData"), "05.03.2026");
    EXPECT_EQ(window_->Fields()->Value("NxItemID"), QString::number(id));

    // "Переоцінити": another Км2 row in the wizard, "Оновити діл. у базі".
    QString km2Chosen;
    window_->RunWizard = [&](TFormNGOMain& again) {
        EXPECT_EQ(again.Session.Mode, TValuationMode::Again);
        EXPECT_EQ(again.Pages().End->BCreateDoc->text(), "Оновити діл. у базі");
        EXPECT_TRUE(again.Pages().Start->NextGridZagalni->Row("NxItemAddrRada")->ReadOnly());
        EXPECT_FALSE(again.Pages().Start->NextGridZagalni->Row("NxItemPopul")->ReadOnly());
        again.show();
        Settle();
        QTest::mouseClick(again.Pages().Start->BAgainZagalni, Qt::LeftButton);
        Settle();
        EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
        again.PageControl()->setCurrentIndex(static_cast<int>(TNgoPage::Km2));
        Settle();
        TCoefPage* km2 = again.Pages().CoefOf(TNgoPage::Km2);
        QTableView* grid = km2->Grid();
        const TCoefficientTable& table = *km2->Table();
        const std::optional<TTableCell> chosenCell = again.Session.ChosenCell(table);
        const int chosen = chosenCell ? chosenCell->Row : -1;
        const int valueColumn = ValueColumn(table);
        int other = -1;
        for (int r = 0; r < table.RowCount() && other < 0; ++r)
            if (r != chosen && km2->Filter()->IsRowShown(r) && IsNumberText(table.Cell(r, valueColumn)) &&
                table.Cell(r, valueColumn) != table.Cell(chosen, valueColumn))
                other = r;
        EXPECT_GE(other, 0);
        if (other < 0) return TWizardResult::Closed;
        const QModelIndex box =
            qobject_cast<TChoiceCheckLook*>(grid->model())->FromTable(table.index(other, 0));
        grid->scrollTo(box);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(box).center());
        Settle();
        km2Chosen = again.Pages().ResultsOf(TNgoPage::Km2)->Value(TCoefficient::Km2)->text() +
                    ", рядок в табл. № " + QString::number(other + 1);
        again.Session.Agro.SetCell(0, 1, QStringLiteral("49")); // the agro group, as chosen on its page
        again.PageControl()->setCurrentIndex(static_cast<int>(TNgoPage::End));
        Settle();
        if (again.Pages().End->EFileTerrID->text().isEmpty())
            again.Pages().End->EFileTerrID->setText("UA32060050000030591");
        QTest::mouseClick(again.Pages().End->BCreateDoc, Qt::LeftButton);
        Settle();
        EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
        return WizardResultOf(again.result());
    };
    const QString amountBefore = window_->Fields()->Value("NxItemOcValue");
    Click("BDilLoadOcinka");
    ASSERT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    ASSERT_FALSE(km2Chosen.isEmpty());
    EXPECT_TRUE(window_->Modified());
    // The stored Км2 is the chosen value (however many decimals it is written with) and its row.
    const QString storedKm2 = window_->Fields()->Value("NxItemOcKm2");
    const QString rowPart = ", рядок в табл. № ";
    ASSERT_TRUE(storedKm2.contains(rowPart)) << storedKm2.toStdString();
    EXPECT_EQ(ParseNumber(storedKm2.section(rowPart, 0, 0).replace(',', '.'), nullptr),
              ParseNumber(km2Chosen.section(rowPart, 0, 0).replace(',', '.'), nullptr));
    EXPECT_EQ(storedKm2.section(rowPart, 1), km2Chosen.section(rowPart, 1));
    const QString amountAfter = window_->Fields()->Value("NxItemOcValue");
    EXPECT_NE(amountAfter, amountBefore);
    const QString report = window_->CalculationMemo()->toPlainText();
    EXPECT_EQ(ReportAmount(report), ParseNumber(amountAfter, nullptr));
    EXPECT_EQ(Column(id, "замовник_назва"), "Кам'янецька дев'ята громада");
    Click("BDilSave");
    ASSERT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    EXPECT_EQ(ListCell(ListRowOf(id), "оцінка_значення"), amountAfter);
    EXPECT_EQ(Column(id, "замовник_назва"), "Кам'янецька дев'ята громада");
    EXPECT_EQ(Column(id, "оцінка_км2"), window_->Editor().Value(&TPlotRecord::Km2));
}

// "Зберегти діл." then "Зберегти": the row holds the amount the wizard's calculation showed, for a file new
// to the database and for one whose row was stored earlier with other inputs (farmland of another area and
// population), whose inputs give way to the valuation's while its customer and contract stay.
TEST_F(PlotWindowTest, TheStoredPlotHoldsTheAmountTheWizardShowed) {
    auto valueAndStore = [this]() -> QString {
        ValueInWizard();
        TFormNGOMain& w = *wizard_;
        w.ShowPage(TNgoPage::Kni);
        const QString shown =
            LineStartingWith(w.Pages().Kni->MemoCalculation->toPlainText(), QStringLiteral("ОЦІНКА=")).mid(7);
        EXPECT_FALSE(shown.isEmpty()) << w.Pages().Kni->MemoCalculation->toPlainText().toStdString();
        w.ShowPage(TNgoPage::End);
        QTest::mouseClick(w.Pages().End->BCreateDoc, Qt::LeftButton);
        Settle();
        EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
        EXPECT_TRUE(window_->EditorOpen());
        Click("BDilSave");
        EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
        return QString(shown).remove(QStringLiteral(" грн")).remove(QLatin1Char(' '));
    };

    const QString first = valueAndStore();
    const qint64 id = window_->CurrentId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Column(id, "оцінка_значення"), first);

    // The row as an earlier valuation with other inputs left it, with the customer and contract filled.
    ASSERT_TRUE(
        Succeeded(RunSql(data_->ADOQueryMain,
                         "UPDATE dilanky SET діл_категорія='100', діл_цільове_код='01.01', "
                         "діл_тип_угіддя='рілля, перелоги', діл_площа='2.5', оцінка_населення='5000', "
                         "замовник_назва='Дев''ятко Марія', договір_номер='17/2026' WHERE id=" +
                             QString::number(id),
                         false, false)));

    const QString again = valueAndStore();
    EXPECT_EQ(window_->CurrentId(), id);
    EXPECT_EQ(again, first);
    EXPECT_EQ(Column(id, "оцінка_значення"), again);
    EXPECT_EQ(Column(id, "діл_категорія"), "200");
    EXPECT_EQ(Column(id, "діл_цільове_код"), "02.01");
    EXPECT_EQ(Column(id, "діл_площа"), wizard_->Session.Data.AreaText);
    EXPECT_EQ(Column(id, "оцінка_населення"), QString::number(wizard_->Session.Data.PopulationCount));
    EXPECT_EQ(Column(id, "діл_тип_угіддя"), wizard_->Session.Data.AgriLandType);
    EXPECT_EQ(Column(id, "замовник_назва"), "Дев'ятко Марія");
    EXPECT_EQ(Column(id, "договір_номер"), "17/2026");
}

// The card the wizard fills is not in the database until "Зберегти": a line above its rows says so, from
// "Зберегти діл. і підготувати ТД" and from "Оновити діл. у базі" until the card is saved or closed, and
// never on a plot opened from the list.
TEST_F(PlotWindowTest, TheCardFromTheWizardSaysThatSaveStoresIt) {
    auto* note = window_->findChild<QLabel*>("LabelFromWizard");
    ASSERT_NE(note, nullptr);
    auto plotCount = [this] {
        TDataQuery& q = data_->ADOQueryMain;
        if (!RunSql(q, "SELECT COUNT(*) FROM dilanky", true, true)) return -1;
        const int n = q.FieldText(0).toInt();
        q.Close();
        return n;
    };
    auto noteShown = [&] { return note->isVisibleTo(window_.get()) && !note->isHidden(); };

    ASSERT_NO_FATAL_FAILURE(ValueInWizard());
    QTest::mouseClick(wizard_->Pages().End->BCreateDoc, Qt::LeftButton);
    Settle();
    ASSERT_TRUE(window_->EditorOpen());
    EXPECT_TRUE(noteShown());
    EXPECT_EQ(note->text(), kFilledFromWizardNote);
    EXPECT_TRUE(note->text().contains("\"Зберегти\""));
    EXPECT_EQ(plotCount(), 0);

    // Closed without saving: nothing stored, and the line goes with the card.
    sink_.answers = {TMsgButton::Yes};
    Click("BDilEditClose");
    EXPECT_FALSE(window_->EditorOpen());
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(plotCount(), 0);

    // Filled again and saved: the row is there, the line is gone.
    QTest::mouseClick(wizard_->Pages().End->BCreateDoc, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(noteShown());
    Click("BDilSave");
    ASSERT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    EXPECT_EQ(plotCount(), 1);
    EXPECT_TRUE(note->isHidden());
    const qint64 id = window_->CurrentId();
    ASSERT_TRUE(window_->OpenPlot(id));
    EXPECT_TRUE(note->isHidden());

    // "Переоцінити" and "Оновити діл. у базі": the new valuation waits for "Зберегти" too.
    window_->RunWizard = [&](TFormNGOMain& again) {
        again.show();
        Settle();
        QTest::mouseClick(again.Pages().Start->BAgainZagalni, Qt::LeftButton);
        Settle();
        again.PageControl()->setCurrentIndex(static_cast<int>(TNgoPage::End));
        Settle();
        if (again.Pages().End->EFileTerrID->text().isEmpty())
            again.Pages().End->EFileTerrID->setText("UA32060050000030591");
        again.Session.Agro.SetCell(0, 1, QStringLiteral("49")); // the agro group, as chosen on its page
        QTest::mouseClick(again.Pages().End->BCreateDoc, Qt::LeftButton);
        Settle();
        return WizardResultOf(again.result());
    };
    Click("BDilLoadOcinka");
    ASSERT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    EXPECT_TRUE(noteShown());
    EXPECT_EQ(note->text(), kUpdatedFromWizardNote);
    Click("BDilSave");
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(plotCount(), 1);
}

// A forest plot stored against the old Клс table of districts (row 57) meets the table of five zones: the
// window gives it no amount and says why, and "Переоцінити" shows no previous Клс; a stored row the table
// has keeps its amount.
TEST_F(PlotWindowTest, AStoredKlsRowTheTableDoesNotHaveIsNoChoice) {
    ASSERT_NO_FATAL_FAILURE(ValueInWizard());
    QTest::mouseClick(wizard_->Pages().End->BCreateDoc, Qt::LeftButton);
    Settle();
    Click("BDilSave");
    ASSERT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    const qint64 id = window_->CurrentId();
    ASSERT_GT(id, 0);
    ASSERT_EQ(wizard_->Session.Tables.Kls.RowCount(), 5);

    const struct {
        const char* kls;
        bool amount;
    } cases[] = {{"1,2, рядок в табл. № 57", false}, {"1,4, рядок в табл. № 2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kls);
        ASSERT_TRUE(Succeeded(
            RunSql(data_->ADOQueryMain,
                   QStringLiteral("UPDATE dilanky SET діл_категорія='700', діл_цільове_код='09.01', "
                                  "оцінка_клк='1.5, рядок в табл. № 1x2', оцінка_клс='%1' WHERE id=%2")
                       .arg(QString::fromUtf8(c.kls))
                       .arg(id),
                   false, false)));
        ASSERT_TRUE(window_->OpenPlot(id));
        const QString report = window_->CalculationMemo()->toPlainText();
        if (c.amount) {
            EXPECT_FALSE(window_->Fields()->Value("NxItemOcValue").isEmpty()) << report.toStdString();
            EXPECT_TRUE(report.contains("Кмц=2.1 (по п.16 Клк=1.5 x Клс=1.4)")) << report.toStdString();
            continue;
        }
        EXPECT_EQ(window_->Fields()->Value("NxItemOcValue"), "") << report.toStdString();
        EXPECT_TRUE(report.contains("Клс не обрано: рядка 57 немає в таблиці Клс (рядків у ній: 5)"))
            << report.toStdString();
        EXPECT_FALSE(report.contains("ОЦІНКА=")) << report.toStdString();

        // Valued again from the window: no previous Клс from a row the table does not have.
        QString previousKls = "(not shown)";
        window_->RunWizard = [&](TFormNGOMain& again) {
            previousKls = again.Session.Results[TCoefficient::Kls].Prev;
            return TWizardResult::Stored;
        };
        Click("BDilLoadOcinka");
        EXPECT_EQ(previousKls, "");
    }
}

TEST_F(PlotWindowTest, UnsavedEditsAndOtherCopiesAreAskedAbout) {
    ASSERT_NO_FATAL_FAILURE(ValueInWizard());
    QTest::mouseClick(wizard_->Pages().End->BCreateDoc, Qt::LeftButton);
    Settle();
    Click("BDilSave");
    const qint64 id = window_->CurrentId();
    ASSERT_GT(id, 0);

    // An edited plot is not dropped by opening another one or by a plot arriving from the wizard.
    ASSERT_TRUE(window_->OpenPlot(id));
    SetRow("NxItemNazva", "Змінена назва");
    sink_.answers = {TMsgButton::Cancel};
    EXPECT_FALSE(window_->OpenPlot(id));
    EXPECT_EQ(window_->Fields()->Value("NxItemNazva"), "Змінена назва");
    sink_.answers = {TMsgButton::Cancel};
    EXPECT_FALSE(window_->StorePlotFromWizard(*wizard_));
    EXPECT_EQ(window_->Fields()->Value("NxItemNazva"), "Змінена назва");
    ASSERT_EQ(sink_.questions, (QStringList{"Вийти без збереження?", "Вийти без збереження?"}));

    // Another program copy changes the plot: the save says so; "Ні" loads the stored plot.
    TDataConnection other("other-copy");
    ASSERT_TRUE(
        Succeeded(other.Open(data_->ADOConnectionMain.ConnectionString(), true, GlobalVar().Settings)));
    TDataQuery q(other);
    ASSERT_TRUE(RunSql(q, "UPDATE dilanky SET замовник_назва='Інша копія' WHERE id=" + QString::number(id),
                       false, false));
    sink_.Clear();
    sink_.answers = {TMsgButton::No};
    EXPECT_FALSE(window_->SaveCommand());
    ASSERT_EQ(sink_.questions.size(), 1);
    EXPECT_TRUE(sink_.questions[0].startsWith("Ділянку змінено в базі"));
    EXPECT_EQ(window_->Fields()->Value("NxItemZamovNazva"), "Інша копія");
    EXPECT_EQ(window_->Fields()->Value("NxItemNazva"), "parcel-6-vertices.xml");
    EXPECT_FALSE(window_->Modified());

    // Deleted by the other copy: never "saved"; the plot can be kept as a new one.
    SetRow("NxItemNazva", "Після видалення");
    ASSERT_TRUE(RunSql(q, "DELETE FROM dilanky WHERE id=" + QString::number(id), false, false));
    sink_.Clear();
    sink_.answers = {TMsgButton::Cancel};
    EXPECT_FALSE(window_->SaveCommand());
    EXPECT_TRUE(window_->EditorOpen());
    sink_.answers = {TMsgButton::Yes};
    EXPECT_TRUE(window_->SaveCommand());
    const qint64 fresh = window_->CurrentId();
    EXPECT_NE(fresh, id);
    EXPECT_EQ(Column(fresh, "назва"), "Після видалення");

    // Deleting asks with the plot's name.
    sink_.Clear();
    sink_.answers = {TMsgButton::Yes};
    EXPECT_TRUE(window_->DeleteCommand());
    EXPECT_EQ(sink_.questions, QStringList{"Видалити запис \"Після видалення\"?"});
    EXPECT_EQ(ListRowOf(fresh), -1);
}

TEST_F(PlotWindowTest, DocumentsAreNotAvailableYetAndRevaluationNeedsAFile) {
    ASSERT_NO_FATAL_FAILURE(ValueInWizard());
    QTest::mouseClick(wizard_->Pages().End->BCreateDoc, Qt::LeftButton);
    Settle();
    sink_.Clear();
    Click("BPrepareTD");
    ASSERT_EQ(sink_.messages.size(), 1);
    EXPECT_EQ(sink_.messages[0].kind, TMsgKind::Warning);
    EXPECT_TRUE(sink_.messages[0].text.contains("документ")) << sink_.messages[0].text.toStdString();

    SetRow("NxItemFile", "");
    sink_.Clear();
    Click("BDilLoadOcinka");
    EXPECT_EQ(sink_.LastText(), "Файл з координатами не вказаний.");
}

// A value longer than its field is refused when the plot is saved, naming the row, and the stored row stays
// as it was: one typed in the window, and one an older row already held (never cut without a word).
TEST_F(PlotWindowTest, ValuesLongerThanTheirFieldsAreRefusedWhenSaved) {
    const struct {
        const char *column, *row;
        int length;
        bool typed; // typed into the window, else already in the row
        const char* message;
    } cases[] = {
        {"діл_каднум", "NxItemCadnum", 51, false,
         "Поле \"Кадастровий номер\" довше, ніж дозволено: 51 символів, а можна щонайбільше 50."},
        {"діл_власник", "NxItemVlasnyk", 10001, true,
         "Поле \"Власник\" довше, ніж дозволено: 10001 символів, а можна щонайбільше 10000."},
        {"діл_має_обмеження", "NxItemTehdocObmezhenia", 10001, false, "довше, ніж дозволено: 10001 символів"},
    };
    // On the screen, as the engineer works: a hidden window lays out none of its buttons.
    window_->show();
    Settle();
    for (const auto& c : cases) {
        TPlotEditor e;
        e.NewPlot();
        e.SetValue(&TPlotRecord::Title, "Кам'янець, вул. Дев'ята, 9");
        e.SetValue(&TPlotRecord::Customer, "Громада");
        ASSERT_EQ(e.Save(data_->ADOQueryMain, TPlotSaveMode::Update), TPlotSaveResult::Saved);
        const QString column = QString::fromUtf8(c.column);
        const QString longText(c.length, QLatin1Char('x'));
        if (!c.typed) {
            qint64 id = e.Id;
            ASSERT_TRUE(WritePlotRow(data_->ADOQueryMain, id, {{column, longText}}));
        }
        ASSERT_TRUE(window_->ListPlots(e.Id));
        window_->Grid()->setCurrentIndex(window_->ListModel()->index(ListRowOf(e.Id), 0));
        Click("BDilEdit");
        ASSERT_TRUE(window_->EditorOpen()) << c.column;
        SetRow("NxItemZamovNazva", "Кам'янецька громада");
        if (c.typed) SetRow(QString::fromLatin1(c.row), longText);
        sink_.Clear();
        Click("BDilSave");
        ASSERT_FALSE(sink_.messages.isEmpty()) << c.column;
        EXPECT_EQ(sink_.messages.last().kind, TMsgKind::Error);
        EXPECT_TRUE(sink_.LastText().startsWith(QString::fromUtf8("Помилка збереження запису.")))
            << sink_.LastText().toStdString();
        EXPECT_TRUE(sink_.LastText().contains(QString::fromUtf8(c.message)))
            << sink_.LastText().toStdString();
        EXPECT_TRUE(window_->EditorOpen());
        EXPECT_EQ(Column(e.Id, "замовник_назва"), "Громада");
        EXPECT_EQ(Column(e.Id, column).size(), c.typed ? 0 : c.length);
        // Cut to its size, it is stored.
        SetRow(QString::fromLatin1(c.row), "коротко");
        sink_.Clear();
        Click("BDilSave");
        EXPECT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
        EXPECT_EQ(Column(e.Id, "замовник_назва"), "Кам'янецька громада");
    }
}

// With no plots there is no row to open or delete: both buttons are off; with plots the list stands on a row.
TEST_F(PlotWindowTest, OpenAndDeleteNeedARow) {
    window_->ListPlots();
    EXPECT_FALSE(window_->Button("BDilEdit")->isEnabled());
    EXPECT_FALSE(window_->Button("BDilDel")->isEnabled());
    TPlotEditor e;
    e.NewPlot();
    e.SetValue(&TPlotRecord::Title, "Кам'янець, вул. Дев'ята, 9");
    ASSERT_EQ(e.Save(data_->ADOQueryMain, TPlotSaveMode::Update), TPlotSaveResult::Saved);
    window_->ListPlots();
    EXPECT_TRUE(window_->Button("BDilEdit")->isEnabled());
    EXPECT_TRUE(window_->Button("BDilDel")->isEnabled());
    EXPECT_EQ(window_->CurrentId(), e.Id);
    Click("BDilEdit");
    EXPECT_EQ(window_->Fields()->Value("NxItemNazva"), "Кам'янець, вул. Дев'ята, 9");
}

// An organisation added in the reference editor is offered in the organisation rows without reopening.
TEST_F(PlotWindowTest, OrganisationRowsFollowTheOrganisationTable) {
    TDataQuery& ref = data_->ADOQueryRef;
    ASSERT_TRUE(
        Succeeded(RunSql(ref,
                         "INSERT INTO ліцензіати (повна_назва, виконавець_прізвище, виконавець_імя) VALUES "
                         "('ТОВ \"Кам''янець-Геодезія\"', 'Дев''ятко', 'Іван')",
                         false, false)));
    const auto items = [this](const char* row) { return window_->Fields()->Row(row)->Items(); };
    EXPECT_FALSE(items("NxItemOrganNazva").contains("ТОВ \"Кам'янець-Геодезія\""));
    NotifyTableChanged("ліцензіати");
    EXPECT_TRUE(items("NxItemOrganNazva").contains("ТОВ \"Кам'янець-Геодезія\""));
    EXPECT_EQ(items("NxItemOrganInzhener").filter("Дев'ятко").size(), 1);
    // Read again, not added again.
    NotifyTableChanged("ліцензіати");
    EXPECT_EQ(items("NxItemOrganNazva").count("ТОВ \"Кам'янець-Геодезія\""), 1);
}

// The list's column layout is written when the window closes and read by the next window.
// At the first start (no column layout kept yet) the amount shows whole ("195842.…" was cut) and the
// category column shows its caption.
TEST_F(PlotWindowTest, FirstStartColumnsShowTheAmountAndTheCategory) {
    ASSERT_FALSE(QFileInfo::exists(ProgramFile(kColumnLayoutFile)));
    QHeaderView* h = window_->Grid()->horizontalHeader();
    const QFontMetrics fm(window_->Grid()->font());
    const QList<TListColumn>& columns = window_->ListModel()->Columns();
    const struct {
        const char* field;
        int least;
    } cases[] = {
        {"оцінка_значення", fm.horizontalAdvance(QStringLiteral("1958420.37")) + 8},
        {"діл_категорія", fm.horizontalAdvance(QStringLiteral("Категорія землі"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        int column = -1;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].Field == QString::fromUtf8(c.field)) column = i;
        ASSERT_GE(column, 0);
        EXPECT_GE(h->sectionSize(column), c.least);
        EXPECT_GE(h->sectionSize(column), h->sectionSizeHint(column));
    }
}

TEST_F(PlotWindowTest, ColumnLayoutIsKeptAcrossWindows) {
    QHeaderView* h = window_->Grid()->horizontalHeader();
    h->moveSection(6, 0);
    h->resizeSection(1, 77);
    h->setSectionHidden(2, true);
    window_->show();
    window_->close();
    EXPECT_FALSE(window_->isVisible());
    TFormDilDBMain next;
    next.PrepareWindow(wizard_.get());
    const QList<TListColumn> layout = next.ColumnLayout();
    ASSERT_FALSE(layout.isEmpty());
    EXPECT_EQ(layout[0].Field, "оцінка_значення");
    EXPECT_EQ(layout[1].Field, "назва");
    EXPECT_EQ(layout[2].Field, "замовник_назва");
    EXPECT_EQ(layout[2].Width, 77);
    EXPECT_FALSE(layout[3].Visible);
}

// Pictures for docs/screenshots: only when ZEMLYAR_SCREENSHOT_DIR names a folder and the tests run on a
// real (virtual) X display.
TEST_F(PlotWindowTest, Screenshots) {
    const QString shots = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    if (shots.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "pictures are taken on an X display with ZEMLYAR_SCREENSHOT_DIR";
    ASSERT_NO_FATAL_FAILURE(ValueInWizard());
    QTest::mouseClick(wizard_->Pages().End->BCreateDoc, Qt::LeftButton);
    Settle();
    SetRow("NxItemZamovNazva", "Борівська сільська рада");
    SetRow("NxItemDogovirNom", "17/26");
    SetRow("NxItemDogovirData", "05.03.2026");
    // The card as the wizard filled it, before "Зберегти" stores it.
    window_->resize(1150, 700);
    Settle();
    EXPECT_TRUE(window_->grab().save(shots + "/plots-from-wizard.png"));
    Click("BDilSave");
    // A few more plots so that the list looks like one.
    for (const char* name : {"Заправка, оренда", "Кам'янець, вул. Дев'ята, 9", "Комунальна, без орендаря"}) {
        TPlotEditor e;
        ASSERT_TRUE(e.Load(data_->ADOQueryMain, window_->CurrentId()));
        e.SetValue(&TPlotRecord::Title, QString::fromUtf8(name));
        e.SetValue(&TPlotRecord::File, QString());
        ASSERT_EQ(e.Save(data_->ADOQueryMain, TPlotSaveMode::Copy), TPlotSaveResult::Saved);
    }
    window_->resize(1150, 700);
    window_->ListPlots(1);
    window_->show();
    Settle();
    EXPECT_TRUE(window_->grab().save(shots + "/plots-list.png"));
    ASSERT_TRUE(window_->OpenPlot(window_->CurrentId()));
    Settle();
    EXPECT_TRUE(window_->grab().save(shots + "/plots-edit.png"));
    window_->PageControl()->setCurrentIndex(2);
    Settle();
    EXPECT_TRUE(window_->grab().save(shots + "/plots-calculation.png"));
}

} // namespace
