// zemlyar-td as a program: documents of stored plots, the sections option, PDF through LibreOffice, and
// the exit status with its message for plot, template and file problems.
#include "data/PlotRows.h"
#include "data/TFormMain.h"
#include "data/TestEngines.h"
#include "documents/OdfDocument.h"
#include "documents/Office.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

struct TRun {
    int Status = -1;
    QString Out, Err;
};

class ZemlyarTd : public ::testing::Test {
protected:
    void SetUp() override {
        ZEMLYAR_REQUIRE_ENGINE(db_);
        const TTestProgramDir& dir = db_.ProgramDir();
        for (const char* name : {"zemlyar-td", "NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
            ASSERT_TRUE(dir.CopyFromProgram(QString::fromUtf8(name))) << name;
        QFile::setPermissions(Path("zemlyar-td"),
                              QFile::permissions(Path("zemlyar-td")) | QFileDevice::ExeOwner);
        QDir().mkpath(Path("Templ"));
        const QDir templates(QStringLiteral(ZEMLYAR_PROGRAM_DIR "/Templ"));
        for (const QString& name : templates.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(templates.filePath(name), Path("Templ/") + name));
        TFormMain module;
        ASSERT_TRUE(module.OpenPlotDatabase());
        ASSERT_TRUE(module.CreatePlotTableIfMissing());
        qint64 id = 0;
        ASSERT_TRUE(WritePlotRow(module.ADOQueryMain, id,
                                 {{S("діл_каднум"), S("0521010100:01:001:0123")},
                                  {S("діл_площа"), S("0.25")},
                                  {S("діл_категорія"), S("200")},
                                  {S("діл_цільове_код"), S("02.01")},
                                  {S("діл_адреса_вмежах"), S("В межах")},
                                  {S("оцінка_рік"), S("2026")},
                                  {S("оцінка_нрд"), S("550, рядок в табл. № 12 (дод.1)")},
                                  {S("оцінка_км4"), S("1.0")}}));
        ASSERT_EQ(id, 1);
    }
    QString Path(const char* name) const { return db_.ProgramDir().File(S(name)); }
    QString Path(const QString& name) const { return db_.ProgramDir().File(name); }
    TRun Run(const QStringList& args, const QString& pathVariable = QString()) const {
        QProcess p;
        p.setWorkingDirectory(db_.ProgramDir().Path());
        if (!pathVariable.isNull()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(S("PATH"), pathVariable);
            p.setProcessEnvironment(env);
        }
        p.start(Path("zemlyar-td"), args);
        TRun r;
        if (!p.waitForFinished(180000)) return r;
        r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Out = QString::fromUtf8(p.readAllStandardOutput());
        r.Err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    TTestDatabases db_{TEngine::Sqlite};
};

} // namespace

TEST_F(ZemlyarTd, WritesDocumentsAndChoosesSections) {
    const TRun help = Run({S("--help")});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.startsWith(S("zemlyar-td"))) << help.Out.toStdString();

    const TRun all = Run({S("--plot"), S("1")});
    ASSERT_EQ(all.Status, 0) << all.Err.toStdString();
    const QString file = Path("ТД 0521010100-01-001-0123 (id 1).odt");
    EXPECT_EQ(all.Out.trimmed(), file);
    TOdfDocument doc;
    ASSERT_TRUE(doc.Load(file));
    EXPECT_TRUE(doc.PlainText().contains(S("ПОЯСНЮВАЛЬНА ЗАПИСКА")));

    QDir().mkpath(Path("вихід"));
    const TRun title = Run({S("--plot"), S("1"), S("--sections"), S("розділ 1*, Розділ 4 Розрахунок*"),
                            S("--out-dir"), S("вихід")});
    ASSERT_EQ(title.Status, 0) << title.Err.toStdString();
    TOdfDocument two;
    ASSERT_TRUE(two.Load(Path("вихід/ТД 0521010100-01-001-0123 (id 1).odt")));
    EXPECT_TRUE(two.PlainText().contains(S("ТЕХНІЧНА ДОКУМЕНТАЦІЯ")));
    EXPECT_TRUE(two.PlainText().contains(S("РОЗРАХУНОК")));
    EXPECT_FALSE(two.PlainText().contains(S("ПОЯСНЮВАЛЬНА ЗАПИСКА")));

    // The same plot twice into the same folder: each run of it gets a file of its own, printed once; the
    // documents already there stay as they were.
    const QByteArray before = ReadBytes(Path("вихід/ТД 0521010100-01-001-0123 (id 1).odt"));
    const TRun twice = Run({S("--plot"), S("1"), S("--plot"), S("1"), S("--out-dir"), S("вихід")});
    ASSERT_EQ(twice.Status, 0) << twice.Err.toStdString();
    EXPECT_EQ(twice.Out.trimmed().split(QLatin1Char('\n')),
              (QStringList{Path("вихід/ТД 0521010100-01-001-0123 (id 1) (2).odt"),
                           Path("вихід/ТД 0521010100-01-001-0123 (id 1) (3).odt")}));
    EXPECT_EQ(ReadBytes(Path("вихід/ТД 0521010100-01-001-0123 (id 1).odt")), before);
}

TEST_F(ZemlyarTd, ExitStatusAndMessages) {
    struct TCase {
        QStringList args;
        int status;
        const char* message;
    };
    const TCase cases[] = {
        {{}, 2, "Не вказано жодної ділянки"},
        {{S("--plot"), S("x")}, 2, "--plot: ID ділянки має бути цілим числом"},
        {{S("--plot"), S("1"), S("--plot"), S("1"), S("--out"), S("a.odt")},
         2,
         "--out можна вказати лише для однієї ділянки"},
        {{S("--plot"), S("7")}, 1, "Ділянку 7 не знайдено"},
        {{S("--plot"), S("1"), S("--sections"), S("Розділ 9*")}, 1, "Розділи не знайдені."},
        {{S("--plot"), S("1"), S("--out"), S("немає/такої/папки/ТД.odt")}, 2, "Не вдалося записати файл"},
    };
    for (const TCase& c : cases) {
        const TRun r = Run(c.args);
        EXPECT_EQ(r.Status, c.status) << c.args.join(' ').toStdString() << "\n" << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(S(c.message))) << r.Err.toStdString();
    }
    // A part that cannot be read: a template problem, named.
    WriteBytes(Path("Templ/Розрахунок Кцп.odt"), "зіпсовано");
    TRun r = Run({S("--plot"), S("1"), S("--out"), S("зламаний.odt")});
    EXPECT_EQ(r.Status, 1);
    EXPECT_TRUE(r.Err.contains(S("Помилка заповнення розділу \"Розрахунок Кцп.odt\".")))
        << r.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("зламаний.odt")));
    // The valuation tables cannot be read.
    QFile::remove(Path("NGO.dat"));
    r = Run({S("--plot"), S("1")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(r.Err.contains(S("Не вдалося прочитати таблиці оцінки"))) << r.Err.toStdString();
}

TEST_F(ZemlyarTd, PdfThroughLibreOfficeOrAClearMessage) {
    // Without LibreOffice on the search path: the document is written, the PDF is refused by name.
    QDir().mkpath(Path("порожньо"));
    TRun r = Run({S("--plot"), S("1"), S("--out"), S("без.odt"), S("--pdf")}, Path("порожньо"));
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(r.Err.contains(S("PDF не створено: LibreOffice не встановлено"))) << r.Err.toStdString();
    EXPECT_TRUE(QFile::exists(Path("без.odt")));

    if (FindOfficeProgram().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    r = Run({S("--plot"), S("1"), S("--out"), S("з.odt"), S("--pdf")});
    EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains(Path("з.pdf")));
    EXPECT_TRUE(ReadBytes(Path("з.pdf")).startsWith("%PDF"));
}

// PDFs of several plots come from one start of LibreOffice; a document it cannot convert is named and
// fails the run, the PDFs of the others are written, each printed after its document.
TEST_F(ZemlyarTd, PdfsOfABatchFromOneStartEachChecked) {
    {
        TFormMain module;
        ASSERT_TRUE(module.OpenPlotDatabase());
        qint64 id = 0;
        ASSERT_TRUE(WritePlotRow(module.ADOQueryMain, id,
                                 {{S("діл_каднум"), S("0521010100:01:001:0777")},
                                  {S("діл_площа"), S("0.25")},
                                  {S("діл_категорія"), S("200")},
                                  {S("діл_цільове_код"), S("02.01")},
                                  {S("діл_адреса_вмежах"), S("В межах")},
                                  {S("оцінка_рік"), S("2026")},
                                  {S("оцінка_нрд"), S("550, рядок в табл. № 12 (дод.1)")},
                                  {S("оцінка_км4"), S("1.0")}}));
        ASSERT_EQ(id, 2);
    }
    QDir().mkpath(Path("bin"));
    QDir().mkpath(Path("pdf"));
    // Converts each document on its command line except the one of plot 2; logs its starts.
    WriteBytes(Path("bin/soffice"),
               QStringLiteral("#!/bin/sh\n"
                              "while [ $# -gt 0 ]; do case \"$1\" in\n"
                              "  --outdir) dir=\"$2\"; shift;;\n"
                              "  --convert-to) shift;;\n"
                              "  -*) ;;\n"
                              "  *\"(id 2)\"*) echo 'Error: source file could not be loaded';;\n"
                              "  *) printf '%%PDF-1.7' > \"$dir/$(basename \"${1%.*}\").pdf\";;\n"
                              "esac; shift; done\n"
                              "echo start >> '%1'\n")
                   .arg(Path("starts"))
                   .toUtf8());
    QFile::setPermissions(Path("bin/soffice"),
                          QFile::permissions(Path("bin/soffice")) | QFileDevice::ExeOwner);
    const TRun r = Run(
        {S("--plot"), S("1"), S("--plot"), S("2"), S("--plot"), S("1"), S("--out-dir"), S("pdf"), S("--pdf")},
        Path("bin") + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    EXPECT_EQ(r.Status, 2) << r.Err.toStdString();
    const QString one = Path("pdf/ТД 0521010100-01-001-0123 (id 1)");
    const QString two = Path("pdf/ТД 0521010100-01-001-0777 (id 2)");
    EXPECT_EQ(r.Out.trimmed().split(QLatin1Char('\n')),
              (QStringList{one + S(".odt"), one + S(".pdf"), two + S(".odt"), one + S(" (2).odt"),
                           one + S(" (2).pdf")}));
    EXPECT_TRUE(
        r.Err.contains(S("PDF не створено: LibreOffice не перетворив документ \"") + two + S(".odt\"")))
        << r.Err.toStdString();
    EXPECT_EQ(ReadBytes(one + S(".pdf")), QByteArray("%PDF-1.7"));
    EXPECT_EQ(ReadBytes(one + S(" (2).pdf")), QByteArray("%PDF-1.7"));
    EXPECT_FALSE(QFile::exists(two + S(".pdf")));
    EXPECT_EQ(ReadBytes(Path("starts")), QByteArray("start\n"));
}

// The calculation of the explanatory note starts with the mark of demonstration tables while NGO.dat names
// no source, and its Кні part names the indexation list of the plot (category 200: YEARS.dat).
TEST_F(ZemlyarTd, TheCalculationSaysWhenItsTablesAreDemonstrationAndNamesTheIndexationList) {
    const QString demonstration =
        S("Довідкові таблиці демонстраційні: суми не є нормативною грошовою оцінкою");
    const QByteArray shipped = ReadBytes(Path("NGO.dat"));
    const struct {
        QByteArray source;
        bool marked;
    } cases[] = {
        {QByteArray(), true},
        {"[SOURCE]\r\nname=Official tables\r\ndate=2024-01-26\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        QByteArray ngo = shipped;
        if (const int at = ngo.indexOf("[SOURCE]"); at >= 0 && !c.source.isEmpty()) ngo.truncate(at);
        WriteBytes(Path("NGO.dat"), ngo + c.source);
        QDir(Path("out")).removeRecursively();
        QDir().mkpath(Path("out"));
        const TRun run = Run({S("--plot"), S("1"), S("--out-dir"), S("out")});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        TOdfDocument doc;
        ASSERT_TRUE(doc.Load(Path("out/ТД 0521010100-01-001-0123 (id 1).odt")));
        const QString text = doc.PlainText();
        const qsizetype note = text.indexOf(S("ПОЯСНЮВАЛЬНА ЗАПИСКА"));
        ASSERT_GE(note, 0);
        EXPECT_EQ(text.indexOf(demonstration) > note, c.marked) << text.toStdString();
        EXPECT_EQ(text.count(demonstration), c.marked ? 1 : 0);
        EXPECT_TRUE(text.contains(S("Коефіцієнт індексації обчислено за списком YEARS.dat (землі, крім "
                                    "сільськогосподарських угідь).")))
            << text.toStdString();
    }
}
