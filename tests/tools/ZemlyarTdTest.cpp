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
    // Turns a UTF-8 literal into a QString. The Cyrillic column names, file names and messages all
    // pass through it.
    return QString::fromUtf8(text);
}

// A plot of category 200 in a settlement, valued with appendix 1: everything its documentation needs.
TFieldValues ValuedPlotRow(const QString& cadnum) {
    // The row needs only these columns for a full set of documents. Нрд 550 is the figure the note
    // later shows as "Нрд = 550 грн/кв. м.".
    return {{S("діл_каднум"), cadnum},
            {S("діл_площа"), S("0.25")},
            {S("діл_категорія"), S("200")},
            {S("діл_цільове_код"), S("02.01")},
            {S("діл_адреса_вмежах"), S("В межах")},
            {S("оцінка_рік"), S("2026")},
            {S("оцінка_нрд"), S("550, рядок в табл. № 12 (дод.1)")},
            {S("оцінка_км4"), S("1.0")},
            {S("оцінка_км1"), S("1.0, рядок в табл. № 0")},
            {S("оцінка_км2"), S("1.0, рядок в табл. № 0")},
            {S("оцінка_км3"), S("1.0, рядок в табл. № 0")},
            {S("оцінка_кцп"), S("1.0, рядок в табл. № 0")},
            {S("оцінка_кмц1"), S("1.5, рядок в табл. № 1")}};
}

struct TRun {
    // Status stays -1 on a timeout or crash. Both streams are decoded as UTF-8, so the Ukrainian
    // messages can be searched as text.
    int Status = -1;
    QString Out, Err;
};

class ZemlyarTd : public ::testing::Test {
protected:
    void SetUp() override {
        ZEMLYAR_REQUIRE_ENGINE(db_);
        const TTestProgramDir& dir = db_.ProgramDir();
        // The tool and its three tables go into the engine's program folder, the folder Run starts
        // in.
        for (const char* name : {"zemlyar-td", "NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
            ASSERT_TRUE(dir.CopyFromProgram(QString::fromUtf8(name))) << name;
        // The copy gets the owner execute bit. Without it QProcess cannot start the tool.
        QFile::setPermissions(Path("zemlyar-td"),
                              QFile::permissions(Path("zemlyar-td")) | QFileDevice::ExeOwner);
        QDir().mkpath(Path("Templ"));
        // All templates are copied, so a test can corrupt or add one without touching the
        // program's own Templ folder.
        const QDir templates(QStringLiteral(ZEMLYAR_PROGRAM_DIR "/Templ"));
        for (const QString& name : templates.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(templates.filePath(name), Path("Templ/") + name));
        TFormMain module{GlobalVar().Settings};
        ASSERT_TRUE(module.OpenPlotDatabase());
        ASSERT_TRUE(module.CreatePlotTableIfMissing());
        // An id of 0 asks WritePlotRow for a new row. In the freshly created table the new row
        // must get id 1, which every "--plot 1" below depends on.
        qint64 id = 0;
        ASSERT_TRUE(WritePlotRow(module.ADOQueryMain, id, ValuedPlotRow(S("0521010100:01:001:0123"))));
        ASSERT_EQ(id, 1);
    }
    QString Path(const char* name) const { return db_.ProgramDir().File(S(name)); }
    QString Path(const QString& name) const { return db_.ProgramDir().File(name); }
    // Runs start in the program folder, so relative paths such as "--out a.odt" land there. A null
    // pathVariable keeps the inherited PATH, while any other value replaces it. Extra variables
    // are inserted last and override inherited ones.
    TRun Run(const QStringList& args, const QString& pathVariable = QString(),
             const QList<QPair<QString, QString>>& environment = {}) const {
        QProcess p;
        p.setWorkingDirectory(db_.ProgramDir().Path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!pathVariable.isNull()) env.insert(S("PATH"), pathVariable);
        for (const auto& [name, value] : environment)
            env.insert(name, value);
        p.setProcessEnvironment(env);
        p.start(Path("zemlyar-td"), args);
        TRun r;
        // The limit is 180 s, longer than the tool folder's 120 s, since PDF conversion runs
        // inside these calls.
        if (!p.waitForFinished(180000)) return r;
        r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Out = QString::fromUtf8(p.readAllStandardOutput());
        r.Err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Stores these columns into plot 1.
    void SetColumns(const QList<QPair<QString, QString>>& values) const {
        TFormMain module{GlobalVar().Settings};
        ASSERT_TRUE(module.OpenPlotDatabase());
        // Passing id 1 writes into the existing plot 1, not into a new row as id 0 does in SetUp.
        qint64 id = 1;
        ASSERT_TRUE(WritePlotRow(module.ADOQueryMain, id, values));
    }

    // Every test here runs against SQLite.
    TTestDatabases db_{TEngine::Sqlite};
};

// A flat OpenDocument text whose one paragraph holds `inner` inside `depth` nested spans.
QByteArray FlatSection(int depth, const QByteArray& inner) {
    QByteArray body;
    // One level adds "<text:span>" (11 bytes) and "</text:span>" (12 bytes), 23 in total, so 25
    // per level covers both. For example, depth 900 reserves 22 500 bytes plus the inner text.
    body.reserve(depth * 25 + inner.size());
    for (int i = 0; i < depth; ++i)
        body += "<text:span>";
    body += inner;
    for (int i = 0; i < depth; ++i)
        body += "</text:span>";
    // The spans are wrapped in a flat OpenDocument text: a single XML file with the office and
    // text namespaces, not a zip package.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text><text:p>" +
           body + "</text:p></office:text></office:body></office:document>\n";
}

} // namespace

TEST_F(ZemlyarTd, WritesDocumentsAndChoosesSections) {
    const TRun help = Run({S("--help")});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.startsWith(S("zemlyar-td"))) << help.Out.toStdString();

    // With no --out or --out-dir the document goes into the program folder. Its name takes the
    // cadastral number with ':' turned into '-' plus the plot id, and its path is the only line on
    // stdout.
    const TRun all = Run({S("--plot"), S("1")});
    ASSERT_EQ(all.Status, 0) << all.Err.toStdString();
    const QString file = Path("ТД 0521010100-01-001-0123 (id 1).odt");
    EXPECT_EQ(all.Out.trimmed(), file);
    TOdfDocument doc;
    ASSERT_TRUE(doc.Load(file));
    EXPECT_TRUE(doc.PlainText().contains(S("ПОЯСНЮВАЛЬНА ЗАПИСКА")));

    QDir().mkpath(Path("вихід"));
    // The value is a comma-separated list of patterns with '*'. The document must hold the text of
    // both chosen sections and leave out the explanatory note.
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
    // The file written just above already holds the plain name. The two new runs therefore get "
    // (2)" and " (3)", one printed line each, in the order of the options.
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
    // Status 2 covers usage and file-writing problems. Status 1 covers a plot that is not found
    // and sections that match nothing.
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
    // PATH points at an empty folder, so no office program can be found. The ODT is still written,
    // but the run gives status 2 for the PDF.
    TRun r = Run({S("--plot"), S("1"), S("--out"), S("без.odt"), S("--pdf")}, Path("порожньо"));
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(r.Err.contains(S("PDF не створено: LibreOffice не встановлено"))) << r.Err.toStdString();
    EXPECT_TRUE(QFile::exists(Path("без.odt")));

    // The rest needs a real LibreOffice, so the test is skipped without one.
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
        TFormMain module{GlobalVar().Settings};
        ASSERT_TRUE(module.OpenPlotDatabase());
        qint64 id = 0;
        // A second plot with its own cadastral number. As the next row it must get id 2, which the
        // fake converter looks for in file names.
        ASSERT_TRUE(WritePlotRow(module.ADOQueryMain, id, ValuedPlotRow(S("0521010100:01:001:0777"))));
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
    // Each PDF comes right after its document. Plot 2 has no PDF line. The second run of plot 1
    // takes " (2)" because the first name is already taken in the same folder.
    EXPECT_EQ(r.Out.trimmed().split(QLatin1Char('\n')),
              (QStringList{one + S(".odt"), one + S(".pdf"), two + S(".odt"), one + S(" (2).odt"),
                           one + S(" (2).pdf")}));
    EXPECT_TRUE(
        r.Err.contains(S("PDF не створено: LibreOffice не перетворив документ \"") + two + S(".odt\"")))
        << r.Err.toStdString();
    EXPECT_EQ(ReadBytes(one + S(".pdf")), QByteArray("%PDF-1.7"));
    EXPECT_EQ(ReadBytes(one + S(" (2).pdf")), QByteArray("%PDF-1.7"));
    EXPECT_FALSE(QFile::exists(two + S(".pdf")));
    // A single "start" line shows that one converter start handled all three documents.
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
        // In the case with a source, the shipped [SOURCE] section, if present, is cut off and the
        // case's own is appended. In the empty case the shipped file is written back unchanged, so
        // that case expects the shipped tables to carry the mark.
        if (const int at = ngo.indexOf("[SOURCE]"); at >= 0 && !c.source.isEmpty()) ngo.truncate(at);
        WriteBytes(Path("NGO.dat"), ngo + c.source);
        // The folder is emptied for each case, so the document keeps its plain name rather than
        // taking " (2)".
        QDir(Path("out")).removeRecursively();
        QDir().mkpath(Path("out"));
        const TRun run = Run({S("--plot"), S("1"), S("--out-dir"), S("out")});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        TOdfDocument doc;
        ASSERT_TRUE(doc.Load(Path("out/ТД 0521010100-01-001-0123 (id 1).odt")));
        const QString text = doc.PlainText();
        const qsizetype note = text.indexOf(S("ПОЯСНЮВАЛЬНА ЗАПИСКА"));
        ASSERT_GE(note, 0);
        // The mark must fall after the note's heading. When the mark is missing, indexOf gives -1,
        // which is never greater than the heading's position.
        EXPECT_EQ(text.indexOf(demonstration) > note, c.marked) << text.toStdString();
        // When present, the mark appears exactly once in the whole document.
        EXPECT_EQ(text.count(demonstration), c.marked ? 1 : 0);
        EXPECT_TRUE(text.contains(S("Коефіцієнт індексації обчислено за списком YEARS.dat (землі, крім "
                                    "сільськогосподарських угідь).")))
            << text.toStdString();
    }
}

// A plot whose amount the recalculation cannot give, or that holds a text longer than its field, gets no
// documentation: the reason is named and the exit status is 1; nothing is written.
TEST_F(ZemlyarTd, RefusesAPlotWithoutARightAmountOrWithTooLongTexts) {
    // Six years in YEARS.dat format, all with '.' decimals. The first case differs only by
    // "1,051", which is enough to stop Кні.
    const QString ok = S("2020=1.0\r\n2021=1.1\r\n2022=1.15\r\n2023=1.051\r\n2024=1.12\r\n2025=1.08\r\n");
    const struct {
        QString years;
        QList<QPair<QString, QString>> columns;
        const char *head, *reason;
    } cases[] = {
        {S("2020=1.0\r\n2021=1.1\r\n2022=1.15\r\n2023=1,051\r\n2024=1.12\r\n2025=1.08\r\n"),
         {},
         "Документацію не підготовлено: оцінку ділянки не обчислено.",
         "Кні не обчислено (YEARS.dat)"},
        {ok,
         {{S("оцінка_нрд"), S("0, рядок в табл. № 12 (дод.1)")}},
         "оцінку ділянки не обчислено",
         "не є числом більше 0"},
        {ok,
         {{S("оцінка_нрд"), S("550, рядок в табл. № 12 (дод.1)")},
          {S("діл_має_обмеження"), QString(10001, QLatin1Char('x'))}},
         "Документацію не підготовлено: дані ділянки задовгі.",
         "10001 символів, а можна щонайбільше 10000"},
        {ok,
         {{S("діл_має_обмеження"), S("")}, {S("замовник_назва"), QString(201, QLatin1Char('x'))}},
         "дані ділянки задовгі",
         "201 символів, а можна щонайбільше 200"},
    };
    // The cases share plot 1 and run in order, and each only sets its own columns. The third case
    // therefore restores Нрд 550 after the second set it to 0, and the fourth clears the
    // 10001-character text the third stored.
    for (const auto& c : cases) {
        WriteBytes(Path("YEARS.dat"), c.years.toUtf8());
        ASSERT_NO_FATAL_FAILURE(SetColumns(c.columns));
        const TRun r = Run({S("--plot"), S("1")});
        EXPECT_EQ(r.Status, 1) << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(S(c.head))) << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(S(c.reason))) << r.Err.toStdString();
        // A refused plot prints nothing on stdout and leaves no document behind.
        EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
        EXPECT_FALSE(QFile::exists(Path("ТД 0521010100-01-001-0123 (id 1).odt")));
    }
}

// Stored texts go into the document exactly as they are, even when they spell a placeholder or the marker
// of a calculation part; the blank particulars are named.
TEST_F(ZemlyarTd, StoredTextsAreNeverReadAsPlaceholders) {
    // The stored text spells real placeholders. It must reach the document as written; the
    // cadastral number and area must not be substituted into it.
    const QString owner = S("Власник {КАДНОМЕР} та {ПЛОЩА} кінець");
    ASSERT_NO_FATAL_FAILURE(SetColumns({{S("діл_власник"), owner},
                                        {S("діл_має_обмеження"), S("Обмеження {ЧАСТИНА_НРД} {НРД_ЗГІДНО}")},
                                        {S("замовник_назва"), S("{ОРГАНІЗ_КОРОТКО}")}}));
    const TRun r = Run({S("--plot"), S("1"), S("--out"), S("ТД.odt")});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    // Blank particulars give a warning on stderr, yet the run still succeeds with status 0.
    EXPECT_TRUE(r.Err.contains(S("Ділянка 1: у документації порожні місця: не заповнено ")))
        << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(S("договір"))) << r.Err.toStdString();
    TOdfDocument doc;
    ASSERT_TRUE(doc.Load(Path("ТД.odt")));
    const QString text = doc.PlainText(true);
    EXPECT_TRUE(text.contains(owner)) << text.toStdString();
    EXPECT_FALSE(text.contains(S("Власник 0521010100"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("Обмеження {ЧАСТИНА_НРД} {НРД_ЗГІДНО}"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("{ОРГАНІЗ_КОРОТКО}"))) << text.toStdString();
    // The part of Нрд still stands in place of the note's own marker, once.
    EXPECT_EQ(text.count(S("Нрд = 550 грн/кв. м.")), 1) << text.toStdString();
}

// Hostile sections: nested far too deep or holding megabytes of text are refused by name, without a crash;
// a section nested within the bound is made as usual.
TEST_F(ZemlyarTd, HostileSectionsAreRefusedByName) {
    const struct {
        const char* name;
        QByteArray bytes;
        int status;
        const char* message;
    } cases[] = {
        {"Розділ 7 Глибокий.odt", FlatSection(100000, "x"), 1, "елементи вкладені глибше ніж на 1000 рівнів"},
        {"Розділ 7 Великий.odt", FlatSection(1, QByteArray(2 * 1024 * 1024 + 1, 'x')), 1,
         "у шаблоні понад 2 МБ тексту"},
        {"Розділ 7 Вкладений.odt", FlatSection(900, "{КАДНОМЕР}"), 0, ""},
    };
    for (const auto& c : cases) {
        WriteBytes(Path("Templ/") + S(c.name), c.bytes);
        const TRun r = Run({S("--plot"), S("1"), S("--sections"), S(c.name), S("--out"), S("глибина.odt")});
        EXPECT_EQ(r.Status, c.status) << c.name << "\n" << r.Err.toStdString();
        // The template is removed right after its run, before the next case writes its own under a
        // different name.
        QFile::remove(Path("Templ/") + S(c.name));
        if (c.status != 0) {
            EXPECT_TRUE(r.Err.contains(S("Помилка заповнення розділу \"") + S(c.name) + S("\".")))
                << r.Err.toStdString();
            EXPECT_TRUE(r.Err.contains(S(c.message))) << r.Err.toStdString();
            EXPECT_FALSE(QFile::exists(Path("глибина.odt")));
            continue;
        }
        TOdfDocument doc;
        ASSERT_TRUE(doc.Load(Path("глибина.odt")));
        EXPECT_TRUE(doc.PlainText().contains(S("0521010100:01:001:0123")));
    }
}

// A conversion LibreOffice does not finish is given up after its time with a message (the time is
// shortened here); the document itself stays written.
TEST_F(ZemlyarTd, PdfConversionIsGivenUpAfterItsTime) {
    QDir().mkpath(Path("bin"));
    // The fake converter never finishes within the test: it sleeps 60 s, far past the shortened
    // patience.
    WriteBytes(Path("bin/soffice"), "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(Path("bin/soffice"),
                          QFile::permissions(Path("bin/soffice")) | QFileDevice::ExeOwner);
    // The patience is set to 1500 ms, and the message reports it in whole seconds as "1 с".
    const TRun r = Run({S("--plot"), S("1"), S("--out"), S("повільно.odt"), S("--pdf")},
                       Path("bin") + QLatin1Char(':') + qEnvironmentVariable("PATH"),
                       {{S("ZEMLYAR_CONVERT_PATIENCE_MS"), S("1500")}});
    // Giving up on the conversion gives status 2. The ODT stays, and no PDF is written.
    EXPECT_EQ(r.Status, 2) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(S("перетворення не завершилося за 1 с і його зупинено")))
        << r.Err.toStdString();
    EXPECT_TRUE(QFile::exists(Path("повільно.odt")));
    EXPECT_FALSE(QFile::exists(Path("повільно.pdf")));
}
