// zemlyar-ngo --store as two program copies run it over one plot database at the same time, and as a copy
// killed in the middle of a write: one row per file, nothing lost, nothing half-made.
#include "common/Messages.h"
#include "data/ConnectionString.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/PlotFiles.h"
#include "data/SqlHelpers.h"
#include "data/TFormMain.h"
#include "data/TestEngines.h"
#include "support/TestSupport.h"
#include "support/ToolFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QThread>

#include <gtest/gtest.h>

#include "support/StatusAssert.h"
#include <memory>

namespace {

constexpr int kFiles = 30;

// A program folder with the tool, its reference files, an empty reference database and the plot database
// of the engine; kFiles copies of one plot under different names in "in".
class ZemlyarNgoStore : public ::testing::TestWithParam<TEngine> {
protected:
    void SetUp() override {
        ASSERT_EQ(CopyToolFiles(dir_, {"zemlyar-ngo", "IN4XMLSchema.xml", "IN4XMLSchema.xsd", "NGO.dat",
                                       "YEARS.dat", "YEARS_SH.dat"}),
                  QStringList());
        main_ = kDefaultConnectionMain;
        if (GetParam() != TEngine::Sqlite) {
            QString reason;
            main_ = NewPostgresDatabase(&reason);
            if (main_.isEmpty()) {
                if (qEnvironmentVariableIsSet("CI")) FAIL() << reason.toStdString();
                GTEST_SKIP() << reason.toStdString();
            }
        }
        WriteBytes(dir_.File("ref.db"), QByteArray());
        ASSERT_TRUE(WriteConnectionFile(dir_.File(kConnectionFileMain), main_));
        ASSERT_TRUE(WriteConnectionFile(dir_.File(kConnectionFileRef), kDefaultConnectionRef));
        ASSERT_TRUE(QDir().mkpath(dir_.File("in")));
        const QByteArray plot = ReadBytes(TestDataPath(QStringLiteral("exchange/parcel-6-vertices.xml")));
        ASSERT_FALSE(plot.isEmpty());
        for (int i = 1; i <= kFiles; ++i) {
            const QString file =
                dir_.File(QStringLiteral("in/ділянка %1.xml").arg(i, 2, 10, QLatin1Char('0')));
            WriteBytes(file, plot);
            files_ << file;
        }
        db_ = std::make_unique<TDataConnection>(QStringLiteral("check"));
    }

    QProcess* Start(const QStringList& files) {
        auto* p = new QProcess();
        p->setWorkingDirectory(dir_.Path());
        p->start(dir_.File("zemlyar-ngo"), QStringList{"--population", "800", "--zone-id", "123456",
                                                       "--agro-group", "53", "--jobs", "1", "--store", "--"} +
                                               files);
        return p;
    }

    // The rows of the plot table: file -> how many rows, and how many are unfinished or without an amount.
    struct TRows {
        QMap<QString, int> PerFile;
        int Total = 0, Hidden = 0, WithoutAmount = 0;
    };
    TRows Rows() {
        TRows r;
        if (!db_->IsOpen()) {
            EXPECT_TRUE(Succeeded(db_->Open(main_, true, GlobalVar().Settings)));
        }
        TDataQuery q(*db_);
        EXPECT_TRUE(Succeeded(
            RunSql(q, QStringLiteral("SELECT файл, uid, оцінка_значення FROM dilanky"), true, false)));
        for (bool row = q.Active() && !q.Eof(); row; row = q.Next()) {
            ++r.Total;
            ++r.PerFile[q.FieldText(0)];
            if (!q.FieldText(1).isEmpty()) ++r.Hidden;
            if (q.FieldText(2).trimmed().isEmpty()) ++r.WithoutAmount;
        }
        q.Close();
        return r;
    }

    TTestProgramDir dir_;
    QString main_;
    QStringList files_;
    std::unique_ptr<TDataConnection> db_;
};

} // namespace

// Two batches over the same files at once, twenty rounds; every other round starts from an empty table, so
// that both copies race to insert as well as to update.
TEST_P(ZemlyarNgoStore, TwoBatchesAtOnceMakeOneRowPerFile) {
    QStringList expected;
    for (const QString& f : files_)
        expected << PlotFileKey(f);
    expected.sort();
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        if (round % 2 == 1 && db_->IsOpen()) {
            TDataQuery q(*db_);
            ASSERT_TRUE(Succeeded(RunSql(q, QStringLiteral("DELETE FROM dilanky"), false, false)));
        }
        std::unique_ptr<QProcess> a(Start(files_)), b(Start(files_));
        for (QProcess* p : {a.get(), b.get()}) {
            ASSERT_TRUE(p->waitForFinished(300000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0)
                << p->readAllStandardOutput().toStdString() << p->readAllStandardError().toStdString();
        }
        const TRows rows = Rows();
        EXPECT_EQ(rows.Total, kFiles);
        EXPECT_EQ(rows.Hidden, 0);
        EXPECT_EQ(rows.WithoutAmount, 0);
        QStringList stored = rows.PerFile.keys();
        stored.sort();
        EXPECT_EQ(stored, expected);
        for (auto it = rows.PerFile.cbegin(); it != rows.PerFile.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        if (HasFailure()) break;
    }
}

// A copy killed while its write waits (here: for another copy's uncommitted row of the same file) leaves no
// row of its own, not even a hidden one.
TEST_P(ZemlyarNgoStore, ACopyKilledInTheMiddleOfAWriteLeavesNoRow) {
    if (GetParam() == TEngine::Sqlite)
        GTEST_SKIP() << "SQLite lets one writer in at a time: nothing to wait in";
    {
        TFormMain module{GlobalVar().Settings};
        ASSERT_TRUE(Succeeded(module.OpenPlotDatabase()));
        ASSERT_TRUE(Succeeded(module.CreatePlotTableIfMissing()));
    }
    // The other copy: its row of the file is written but not yet committed.
    bool waited = false;
    {
        TDataConnection blocker(QStringLiteral("blocker"));
        ASSERT_TRUE(Succeeded(blocker.Open(main_, true, GlobalVar().Settings)));
        TDataQuery held(blocker);
        ASSERT_TRUE(blocker.Database().transaction());
        ASSERT_TRUE(Succeeded(RunSql(held, QStringLiteral("INSERT INTO dilanky (файл, uid) VALUES (?, '')"),
                                     {PlotFileKey(files_.first())}, false, false)));
        std::unique_ptr<QProcess> copy(Start({files_.first()}));
        ASSERT_TRUE(copy->waitForStarted());
        ASSERT_TRUE(Succeeded(db_->Open(main_, true, GlobalVar().Settings)));
        TDataQuery q(*db_);
        QElapsedTimer t;
        t.start();
        while (!waited && t.elapsed() < 60000 && copy->state() != QProcess::NotRunning) {
            ASSERT_TRUE(Succeeded(
                RunSql(q,
                       QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type='Lock' "
                                      "AND datname=current_database()"),
                       true, true)));
            waited = q.FieldText(0).toInt() > 0;
            q.Close();
            if (!waited) QThread::msleep(20);
        }
        copy->kill();
        copy->waitForFinished();
        held.Close();
        blocker.Database().rollback();
    }
    EXPECT_TRUE(waited) << "the copy never waited for the other copy's row of its file";
    const TRows rows = Rows();
    EXPECT_EQ(rows.Total, 0);
    EXPECT_EQ(rows.Hidden, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ZemlyarNgoStore, ::testing::Values(TEngine::Sqlite, TEngine::Postgres),
                         [](const auto& p) { return EngineName(p.param); });
