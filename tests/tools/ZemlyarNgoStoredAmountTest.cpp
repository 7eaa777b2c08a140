// zemlyar-ngo --store as a program: the row it stores holds the inputs, coefficients and amount it printed
// and wrote, for a new row and over a row of the same file stored earlier with other inputs; an amount
// under one kopeck is neither printed, written nor stored.
#include "common/CodePage.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "data/ConnectionString.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/PlotFiles.h"
#include "data/SqlHelpers.h"
#include "plots/PlotEditor.h"
#include "support/TestSupport.h"
#include "support/ToolFolder.h"
#include "valuation/Calculation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "support/StatusAssert.h"
#include <gtest/gtest.h>

namespace {

// A program folder of its own: the tool, its reference files, an empty reference database, a SQLite plot
// database and one plot in "in".
class StoredAmount : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CopyToolFiles(dir_, {"zemlyar-ngo", "IN4XMLSchema.xml", "IN4XMLSchema.xsd", "NGO.dat",
                                       "YEARS.dat", "YEARS_SH.dat"}),
                  QStringList());
        WriteBytes(dir_.File("ref.db"), QByteArray());
        ASSERT_TRUE(WriteConnectionFile(dir_.File(kConnectionFileMain), kDefaultConnectionMain));
        ASSERT_TRUE(WriteConnectionFile(dir_.File(kConnectionFileRef), kDefaultConnectionRef));
        ASSERT_TRUE(QDir().mkpath(dir_.File("in")));
        ASSERT_TRUE(QDir().mkpath(dir_.File("out")));
        WriteBytes(Plot(), ReadBytes(TestDataPath(QStringLiteral("exchange/parcel-6-vertices.xml"))));
        ASSERT_FALSE(ReadBytes(Plot()).isEmpty());
    }

    QString Plot() const { return dir_.File("in/ділянка.xml"); }
    QString Written() const { return dir_.File("out/ділянка нго.xml"); }

    struct TRun {
        int Status = -1;
        QString Out;
    };
    // A run with --write and --store; the agro group chosen unless agroGroup is false.
    TRun Run(const QStringList& options, bool agroGroup = true) const {
        const TToolRun run = RunTool(dir_.File("zemlyar-ngo"),
                                     QStringList{"--zone-id", "123456", "--jobs", "1", "--out-dir",
                                                 dir_.File("out"), "--write", "--store"} +
                                         (agroGroup ? QStringList{"--agro-group", "53"} : QStringList()) +
                                         options + QStringList{"--", Plot()},
                                     dir_.Path());
        return {run.Status, run.Out + run.Err};
    }

    TDataQuery& Query() {
        if (!db_) {
            db_ = std::make_unique<TDataConnection>(QStringLiteral("check"));
            EXPECT_TRUE(Succeeded(db_->Open(kDefaultConnectionMain, true, GlobalVar().Settings)));
            query_ = std::make_unique<TDataQuery>(*db_);
        }
        return *query_;
    }
    int RowCount() {
        if (!QFile::exists(dir_.File("data.db"))) return 0;
        TDataQuery& q = Query();
        if (!RunSql(q, QStringLiteral("SELECT COUNT(*) FROM dilanky"), true, false)) return 0;
        const int n = q.FieldText(0).toInt();
        q.Close();
        return n;
    }
    // The plot of the file as stored.
    TPlotEditor Row() {
        TPlotEditor e;
        const qint64 id = FindPlotByFile(Query(), Plot());
        EXPECT_GT(id, 0);
        if (id > 0) {
            EXPECT_TRUE(e.Load(Query(), id));
        }
        return e;
    }

    TTestProgramDir dir_;
    std::unique_ptr<TDataConnection> db_;
    std::unique_ptr<TDataQuery> query_;
};

// The printed amount ("ОЦІНКА=223 038.66 грн") as the stored form ("223038.66"); empty when none.
QString PrintedAmount(const QString& out) {
    static const QRegularExpression re(QStringLiteral("^ОЦІНКА=([0-9 ]+\\.[0-9]{2}) грн$"),
                                       QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(out);
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char(' ')) : QString();
}

// The text of the first element of that name in the written file.
QString WrittenValue(const QByteArray& file, const QString& element) {
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(element));
    return re.match(QString::fromUtf8(file)).captured(1);
}

// The row holds what the run printed and wrote: the amount, the population, the year, the area and every
// coefficient the file carries.
void ExpectRowAsPrintedAndWritten(const TPlotEditor& row, const QString& out, const QByteArray& written) {
    ASSERT_FALSE(written.isEmpty());
    const QString printed = PrintedAmount(out);
    ASSERT_FALSE(printed.isEmpty()) << out.toStdString();
    EXPECT_EQ(row.Value(&TPlotRecord::Amount), printed);
    EXPECT_EQ(row.Value(&TPlotRecord::Population), WrittenValue(written, "Population"));
    EXPECT_EQ(row.Value(&TPlotRecord::ValuationYear), WrittenValue(written, "ValuationYear"));
    const struct {
        TPlotMember member;
        const char* element;
    } coefficients[] = {{&TPlotRecord::Nrd, "Nrd"}, {&TPlotRecord::Km1, "Km1"},   {&TPlotRecord::Km2, "Km2"},
                        {&TPlotRecord::Km3, "Km3"}, {&TPlotRecord::Kmc1, "Kmc1"}, {&TPlotRecord::Kls, "Kls"}};
    for (const auto& c : coefficients) {
        const QString file = WrittenValue(written, QString::fromLatin1(c.element));
        EXPECT_FALSE(file.isEmpty()) << c.element;
        EXPECT_EQ(StoredCoefficientNumber(row.Value(c.member)), FactorValue(file))
            << c.element << " " << row.Value(c.member).toStdString() << " / " << file.toStdString();
    }
}

} // namespace

TEST_F(StoredAmount, TheRowHoldsWhatWasPrintedAndWrittenNewOrOverOtherInputs) {
    // A new row.
    const TRun first = Run({"--population", "800"});
    ASSERT_EQ(first.Status, 0) << first.Out.toStdString();
    ASSERT_TRUE(first.Out.contains("Збережено в базі ділянок: id ")) << first.Out.toStdString();
    ASSERT_NO_FATAL_FAILURE(ExpectRowAsPrintedAndWritten(Row(), first.Out, ReadBytes(Written())));

    // The engineer fills the customer and the contract, and the row's inputs change (as if valued in the
    // window as farmland of another council size and area).
    {
        TPlotEditor e = Row();
        e.SetValue(&TPlotRecord::Customer, QStringLiteral("Дев'ятко Марія"));
        e.SetValue(&TPlotRecord::ContractNumber, QStringLiteral("17/2026"));
        e.SetValue(&TPlotRecord::Ownership, QStringLiteral("Приватна"));
        e.SetValue(&TPlotRecord::Category, QStringLiteral("100"));
        e.SetValue(&TPlotRecord::Purpose, QStringLiteral("01.01"));
        e.SetValue(&TPlotRecord::AgriLandType, QStringLiteral("рілля, перелоги"));
        e.SetValue(&TPlotRecord::Location, QStringLiteral("За межами"));
        e.SetValue(&TPlotRecord::Area, QStringLiteral("2.5"));
        e.SetValue(&TPlotRecord::Population, QStringLiteral("5000"));
        e.SetValue(&TPlotRecord::ValuationYear, QStringLiteral("2024"));
        QString reason;
        ASSERT_EQ(e.Save(Query(), TPlotSaveMode::Update, &reason), TPlotSaveResult::Saved)
            << reason.toStdString();
    }

    // Valued again with another population: the inputs of the amount are the run's, the rest stays.
    const TRun again = Run({"--population", "1200", "--year", "2025"});
    ASSERT_EQ(again.Status, 0) << again.Out.toStdString();
    EXPECT_NE(PrintedAmount(again.Out), PrintedAmount(first.Out));
    const TPlotEditor row = Row();
    ASSERT_NO_FATAL_FAILURE(ExpectRowAsPrintedAndWritten(row, again.Out, ReadBytes(Written())));
    EXPECT_EQ(row.Value(&TPlotRecord::Population), QStringLiteral("1200"));
    EXPECT_EQ(row.Value(&TPlotRecord::ValuationYear), QStringLiteral("2025"));
    EXPECT_EQ(row.Value(&TPlotRecord::Category), QStringLiteral("200"));
    EXPECT_EQ(row.Value(&TPlotRecord::Purpose), QStringLiteral("02.01"));
    EXPECT_EQ(row.Value(&TPlotRecord::AgriLandType), QStringLiteral("несільськогосподарські угіддя"));
    EXPECT_EQ(row.Value(&TPlotRecord::Area), QStringLiteral("0.1079"));
    EXPECT_EQ(row.Value(&TPlotRecord::Customer), QStringLiteral("Дев'ятко Марія"));
    EXPECT_EQ(row.Value(&TPlotRecord::ContractNumber), QStringLiteral("17/2026"));
    EXPECT_EQ(row.Value(&TPlotRecord::Ownership), QStringLiteral("Приватна"));
    EXPECT_EQ(RowCount(), 1);
}

// A reference cell of 0.0000000001 makes the amount a fraction of a kopeck: the run names the coefficient,
// prints no amount, writes no file, stores no row, and exits non-zero.
TEST_F(StoredAmount, AnAmountUnderOneKopeckIsNeverPrintedWrittenOrStored) {
    const struct {
        const char* lines; // the NGO.dat lines whose values become 0.0000000001
        const char* named; // the coefficient the reason names
    } cases[] = {
        {"dod8=02.01\t", "Кцп=1E-10"},
        {"dod1=", "Нрд=1E-10 грн за кв.м."},
        {"dod10=", "Кмц=1E-10 (по п.13 =Кмц1)"},
    };
    const QByteArray shipped = ReadBytes(dir_.File("NGO.dat"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        QStringList lines = FromCp1251(shipped).split(QStringLiteral("\r\n"));
        for (QString& line : lines) {
            if (!line.startsWith(QString::fromUtf8(c.lines))) continue;
            QStringList fields = line.split(QLatin1Char('\t'));
            for (int i = 1; i < fields.size(); ++i)
                if (FactorValue(fields[i]) > 0) fields[i] = QStringLiteral("0.0000000001");
            line = fields.join(QLatin1Char('\t'));
        }
        WriteBytes(dir_.File("NGO.dat"), ToCp1251(lines.join(QStringLiteral("\r\n"))));

        const TRun run = Run({"--population", "800"});
        EXPECT_NE(run.Status, 0) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains(QStringLiteral("Оцінку зупинено: оцінка менша за 0.01 грн через ") +
                                     QString::fromUtf8(c.named)))
            << run.Out.toStdString();
        EXPECT_FALSE(run.Out.contains(QStringLiteral("ОЦІНКА="))) << run.Out.toStdString();
        EXPECT_FALSE(run.Out.contains(QStringLiteral("Записано"))) << run.Out.toStdString();
        EXPECT_FALSE(QFile::exists(Written()));
        EXPECT_EQ(RowCount(), 0);
    }
}

// The agro grid's "-" is no agro group: without --agro-group the run names the option, writes no file and
// stores no row; with it, the file and the row hold the group given.
TEST_F(StoredAmount, AnAgroGroupIsChosenNeverThePlaceholder) {
    const TRun none = Run({"--population", "800"}, false);
    EXPECT_EQ(none.Status, 1) << none.Out.toStdString();
    EXPECT_TRUE(none.Out.contains(QStringLiteral("Код агрогрупи: вкажіть --agro-group КОД")))
        << none.Out.toStdString();
    EXPECT_FALSE(QFile::exists(Written()));
    EXPECT_EQ(RowCount(), 0);

    const TRun dash = Run({"--population", "800", "--agro-group", "-"}, false);
    EXPECT_NE(dash.Status, 0) << dash.Out.toStdString();
    EXPECT_TRUE(dash.Out.contains(QStringLiteral("--agro-group: вкажіть код"))) << dash.Out.toStdString();
    EXPECT_FALSE(QFile::exists(Written()));
    EXPECT_EQ(RowCount(), 0);

    const TRun chosen = Run({"--population", "800"});
    ASSERT_EQ(chosen.Status, 0) << chosen.Out.toStdString();
    EXPECT_EQ(WrittenValue(ReadBytes(Written()), QStringLiteral("CodeAgroGroup")), QStringLiteral("53"));
    EXPECT_EQ(Row().Value(&TPlotRecord::AgroGroup), QStringLiteral("53"));
}

// A value the plot's row cannot hold (a centre longer than its column) refuses the plot before anything is
// written: no valuation file beside a row that was never stored, and an earlier file stays as it was.
TEST_F(StoredAmount, AValueTooLongForTheRowRefusesThePlotBeforeItsFile) {
    const QString centre(60, QChar(0x0426)); // "Ц" x 60; the column holds 50
    const TRun refused = Run({"--population", "800", "--centre", centre});
    EXPECT_EQ(refused.Status, 1) << refused.Out.toStdString();
    EXPECT_TRUE(
        refused.Out.contains(QStringLiteral("довше, ніж дозволено: 60 символів, а можна щонайбільше 50")))
        << refused.Out.toStdString();
    EXPECT_FALSE(refused.Out.contains(QStringLiteral("Записано"))) << refused.Out.toStdString();
    EXPECT_FALSE(QFile::exists(Written()));
    EXPECT_EQ(RowCount(), 0);

    const TRun stored = Run({"--population", "800"});
    ASSERT_EQ(stored.Status, 0) << stored.Out.toStdString();
    const QByteArray before = ReadBytes(Written());
    ASSERT_FALSE(before.isEmpty());
    const TRun again = Run({"--population", "900", "--centre", centre});
    EXPECT_EQ(again.Status, 1) << again.Out.toStdString();
    EXPECT_EQ(ReadBytes(Written()), before);
    EXPECT_EQ(Row().Value(&TPlotRecord::Population), QStringLiteral("800"));
}

TEST_F(StoredAmount, ARowTheEngineRefusesStaysAndTheToolSaysWhy) {
    const TRun stored = Run({"--population", "800"});
    ASSERT_EQ(stored.Status, 0) << stored.Out.toStdString();
    ASSERT_TRUE(Succeeded(RunSql(Query(),
                                 QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE ON dilanky "
                                                "BEGIN SELECT RAISE(ABORT, 'рядок заблоковано'); END"),
                                 false, false)));

    const TRun refused = Run({"--population", "900"});
    EXPECT_NE(refused.Status, 0) << refused.Out.toStdString();
    EXPECT_TRUE(refused.Out.contains(QStringLiteral("Помилка збереження запису.")) &&
                refused.Out.contains(QStringLiteral("рядок заблоковано")))
        << refused.Out.toStdString();
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Row().Value(&TPlotRecord::Population), QStringLiteral("800"));
}
