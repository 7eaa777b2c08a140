// The technical documentation of plots valued from exchange files: stored in the plot table, built in
// process (the plot window's entry point) and by zemlyar-td, opened by LibreOffice, checked for the plot's
// values and for placeholders left behind; the progress, stop and failure paths of the generation.
#include "common/Files.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/RecordingSink.h"
#include "data/PlotRows.h"
#include "data/TFormMain.h"
#include "data/TestEngines.h"
#include "documents/DocumentFolder.h"
#include "documents/Generation.h"
#include "documents/Office.h"
#include "documents/PlotRecord.h"
#include "exchange/ExchangeDocument.h"
#include "plots/Recalculation.h"
#include "support/TestSupport.h"
#include "valuation/Calculation.h"
#include "valuation/PlotImport.h"
#include "valuation/ValuationSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "support/StatusAssert.h"
#include <gtest/gtest.h>

namespace {

// Builds a QString from a UTF-8 literal, so the Cyrillic column names, file names and messages
// below compare exactly as written in the source.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The program folder zemlyar-td and the window need: the tool, the valuation tables, the templates.
void FillProgramFolder(const TTestProgramDir& dir) {
    // A file that fails to copy fails the test and names itself in the output, but the loop goes
    // on with the rest.
    for (const char* name : {"zemlyar-td", "NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
        EXPECT_TRUE(dir.CopyFromProgram(QString::fromUtf8(name))) << name;
    // The tool is started through QProcess below, so its owner and user execute bits are added to
    // whatever permissions the copy kept.
    QFile::setPermissions(dir.File(S("zemlyar-td")), QFile::permissions(dir.File(S("zemlyar-td"))) |
                                                         QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // QFile::copy creates no folders, so Templ must exist before the templates are copied into it.
    QDir().mkpath(dir.File(S("Templ")));
    // Only plain files of the program's Templ folder are copied (QDir::Files), so subfolders of it
    // are not brought along.
    const QDir templates(QStringLiteral(ZEMLYAR_PROGRAM_DIR "/Templ"));
    for (const QString& name : templates.entryList(QDir::Files))
        EXPECT_TRUE(QFile::copy(templates.filePath(name), dir.File(S("Templ/") + name)))
            << name.toStdString();
}

// Fields is the plot row as WritePlotRow stores it (column name, text); Expected is checked
// against the LibreOffice text of the finished document.
struct TValuedPlot {
    TFieldValues Fields;
    QStringList Expected; // texts the document must hold
};

// A plot valued by the wizard's session from an exchange file and stored as the plot window stores it.
TValuedPlot ValuePlot(const QString& source, const QString& population) {
    // The plot goes through the same path as in the wizard: load the exchange file, import it as
    // land management data with POPUL.dat, then apply it in a valuation session.
    ExchangeDocument doc;
    EXPECT_TRUE(doc.LoadFromFile(source));
    TPlotImport import;
    // ImportPlot answers with an error text, so a non-empty result shows why the import failed.
    EXPECT_EQ(ImportPlot(doc, TSourceKind::LandManagement, GlobalVar().Settings.ProgramDir + S("/POPUL.dat"),
                         &import),
              "");
    TGeneralDataInput input = import.Input;
    // The population given by the caller replaces the imported one, so each case is valued for its
    // own settlement size (2400, 800 and 52000 in the first test).
    input.Population = population;
    // Initialize comes before Apply, and FillSummary after it, because the Summary read below is
    // built from the applied data.
    TValuationSession session{GlobalVar().Settings};
    session.Initialize();
    EXPECT_TRUE(session.Apply(input, TApplyButton::Apply));
    session.FillSummary();
    const TGeneralData& d = session.Data;
    const TValuationResults& b = session.Results;
    const TSummary& s = session.Summary;
    // Turns a decimal comma into a point and appends the table row, e.g. value "1,2" and row "5"
    // give "1.2, рядок в табл. № 5".
    auto coefficient = [](const QString& value, const QString& row) {
        return QString(value).replace(QLatin1Char(','), QLatin1Char('.')) + S(", рядок в табл. № ") + row;
    };
    TValuedPlot plot;
    // Values the session computed come from d, b and s; the particulars the exchange file lacks
    // (owner, customer, contract, organisation, city) are fixed texts.
    plot.Fields = {
        {S("назва"), QFileInfo(source).fileName()},
        {S("файл"), source},
        {S("діл_каднум"), import.Cadnum},
        {S("діл_площа"), d.AreaText},
        {S("діл_категорія"), d.CategoryCode},
        {S("діл_цільове_код"), d.PurposeCode},
        {S("діл_функціональне"), S("для розміщення об'єкта")},
        {S("діл_власність"), S("Комунальна")},
        {S("діл_право"), S("Оренди")},
        {S("діл_у_землекористувача"), S("ТОВ \"Агроінвест\"")},
        {S("діл_тип_угіддя"), d.AgriLandType},
        {S("діл_тип_водного"), d.WaterObjectType},
        {S("діл_тип_лісного"), d.ForestType},
        {S("діл_адреса_обл"), d.RegionName},
        {S("діл_адреса_район"), d.DistrictName},
        {S("діл_адреса_рада"), d.CouncilName},
        {S("діл_адреса_вмежах"), d.LocationKind},
        {S("діл_адреса_розташована"), d.CouncilName + S(" ") + d.DistrictName},
        {S("оцінка_центр_тг"), d.CentreName},
        {S("оцінка_населення"), QString::number(d.PopulationCount)},
        {S("оцінка_рік"), QString::number(d.YearOfValuation)},
        {S("оцінка_дата"), S("2026-01-15")},
        {S("оцінка_нрд"), coefficient(s.Files[TCoefficient::Nrd], b[TCoefficient::Nrd].Row) + S(" (") +
                              b[TCoefficient::Nrd].Appendix + S(")")},
        {S("оцінка_км1"), coefficient(s.Files[TCoefficient::Km1], b[TCoefficient::Km1].Row)},
        {S("оцінка_км2"), coefficient(s.Files[TCoefficient::Km2], b[TCoefficient::Km2].Row)},
        {S("оцінка_км3"), coefficient(s.Files[TCoefficient::Km3], b[TCoefficient::Km3].Row)},
        {S("оцінка_кцп"), coefficient(b[TCoefficient::Kcp].Value, b[TCoefficient::Kcp].Row)},
        {S("оцінка_кмц1"), coefficient(s.Files[TCoefficient::Kmc1], b[TCoefficient::Kmc1].Row)},
        {S("оцінка_кмц_пром"), coefficient(s.Files[TCoefficient::KmcI], b[TCoefficient::KmcI].Row)},
        {S("оцінка_кмц_озд"), coefficient(s.Files[TCoefficient::KmcH], b[TCoefficient::KmcH].Row)},
        {S("оцінка_кмц_іст"), coefficient(s.Files[TCoefficient::KmcN], b[TCoefficient::KmcN].Row)},
        {S("оцінка_клс"), coefficient(s.Files[TCoefficient::Kls], b[TCoefficient::Kls].Row)},
        {S("оцінка_клк"), coefficient(s.Files[TCoefficient::Klk], b[TCoefficient::Klk].Row)},
        {S("оцінка_км4"), s.Files[TCoefficient::Km4]},
        {S("оцінка_оцра_номер"), s.Files[TCoefficient::District]},
        {S("оцінка_псг_номер"), coefficient(s.FilePsgNo, b[TCoefficient::Psr].Row)},
        {S("оцінка_псг_назва"), s.FilePsgName},
        {S("замовник_назва"), S("Вінницька міська рада")},
        {S("договір_номер"), S("15/26")},
        {S("договір_дата"), S("2026-01-10")},
        {S("організ_назва"), S("ТОВ \"Земпроект\"")},
        {S("організ_назва_коротко"), S("ТОВ \"Земпроект\"")},
        {S("організ_інженер_піб"), S("Петренко Олег Миколайович")},
        {S("тд_місто"), S("Вінниця")},
        {S("тд_рік"), S("2026")},
        {S("тд_на_затвердження"), S("Вінницькою міською радою")},
    };
    // What the wizard computed, as the documents print numbers.
    const TCalcFactors f = CurrentFactors(session.Data, session.Results, session.Tables.Psr);
    // The documents print decimal commas, so each expected number is trimmed and its point
    // replaced, e.g. " 12.50" becomes "12,50".
    auto comma = [](QString t) { return t.trimmed().replace(QLatin1Char('.'), QLatin1Char(',')); };
    // The cadastral number must stay first: the in-process test builds the expected file name from
    // Expected.first().
    plot.Expected = {import.Cadnum,
                     comma(d.AreaText),
                     comma(FormatGeneral(f.Pd)),
                     comma(s.Files[TCoefficient::Km1]),
                     comma(s.Files[TCoefficient::Km2]),
                     comma(s.Files[TCoefficient::Km3]),
                     comma(b[TCoefficient::Kcp].Value),
                     comma(FormatFloatPattern(S("0.0####"), f.Kmc)),
                     comma(FormatFloatPattern(S("0.00"), ValuationAmount(f)))};
    return plot;
}

// LibreOffice converts the document into a UTF-8 text file in outDir; a failed conversion reports
// its error and the test reads whatever path came back.
QString OfficeText(const QString& document, const QString& outDir) {
    QString error;
    const QString txt = ConvertDocument(document, S("txt:Text (encoded):UTF8"), outDir, &error);
    EXPECT_FALSE(txt.isEmpty()) << error.toStdString();
    return QString::fromUtf8(ReadBytes(txt));
}

} // namespace

TEST(TechnicalDocumentation, PlotsValuedFromExchangeFilesOpenInLibreOfficeWithTheirValues) {
    if (FindOfficeProgram().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    // Each case pairs an exchange file stem under the test data's exchange folder with the
    // population to value it for.
    const struct {
        const char* file;
        const char* population;
    } cases[] = {
        {"parcel-6-vertices", "2400"}, {"parcel-with-hole-cp1251", "800"}, {"three-neighbours", "52000"}};
    // The sink records the program's messages, so a failed write can show the last one.
    TRecordingSink sink;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets fresh databases and a fresh program folder, so one case's rows and files
        // never reach another.
        TTestDatabases databases(TEngine::Sqlite);
        ZEMLYAR_REQUIRE_ENGINE(databases);
        const TTestProgramDir& dir = databases.ProgramDir();
        FillProgramFolder(dir);
        const TValuedPlot plot =
            ValuePlot(TestDataPath(QStringLiteral("exchange/%1.xml").arg(S(c.file))), S(c.population));
        // WritePlotRow fills in the id of the new row; both the tool and the in-process path then
        // build from that same row.
        qint64 id = 0;
        {
            // The window's data module exists only within this block, which ends before zemlyar-td
            // is started on the same database.
            TFormMain module{GlobalVar().Settings};
            ASSERT_TRUE(Succeeded(module.OpenPlotDatabase()));
            ASSERT_TRUE(module.CreatePlotTableIfMissing());
            ASSERT_TRUE(WritePlotRow(module.ADOQueryMain, id, plot.Fields)) << sink.LastText().toStdString();
        }

        // zemlyar-td, as a program of the program folder.
        QProcess p;
        // With the program folder as working directory, the relative "tool.odt" lands there, and
        // the tool prints that full path.
        p.setWorkingDirectory(dir.Path());
        p.start(dir.File(S("zemlyar-td")), {S("--plot"), QString::number(id), S("--out"), S("tool.odt")});
        // Generation runs LibreOffice-free but still takes time, hence the two-minute limit before
        // the test gives up.
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), dir.File(S("tool.odt")));

        // The entry point the plot window calls, in process.
        TGenerationJob job;
        {
            // The in-process path reads the stored row back instead of reusing plot.Fields, so it
            // sees exactly what zemlyar-td read.
            TFormMain module{GlobalVar().Settings};
            ASSERT_TRUE(module.OpenPlotDatabase());
            ASSERT_TRUE(ReadPlotRecord(module.ADOQueryMain, id, &job.Plot));
        }
        // The steps the plot window takes before building: load the tables, recalculate
        // indexation, then the valuation that uses those tables.
        TNgoTables tables;
        ASSERT_TRUE(LoadNgoTables(tables, dir.File(S("NGO.dat"))));
        QStringList indexation;
        RecalcIndexation(job.Plot, TRefFiles{dir.Path()}, &indexation);
        RecalcValuation(job.Plot, tables);
        job.Lists = DefaultDocumentLists();
        // The job keeps a pointer to the local tables, so they must outlive the
        // BuildTechnicalDocumentation call.
        job.Tables = &tables;
        job.TemplatesDir = dir.File(S("Templ"));
        job.Sections = ListSectionFiles(job.TemplatesDir);
        job.JobParameter = kExplanatoryFlag;
        // The name the window would ask for; with NextFree the result may take a numbered name
        // when this one is taken.
        const QString wanted = QDir(dir.Path()).filePath(DocumentBaseName(job.Plot.Cadnum, id) + S(".odt"));
        TSilentProgress progress;
        const TGenerationResult r = BuildTechnicalDocumentation(job, wanted, progress, TSaveMode::NextFree);
        const QString windowFile = r.Path;
        ASSERT_EQ(r.kind, TGenerationResult::Done) << r.Message.toStdString();
        EXPECT_EQ(r.Message, S("Завершено підготовку."));
        // One gauge step per section, one more, and one per part: with the seven templated
        // sections and eight parts that is 7 + 1 + 8 = 16.
        EXPECT_EQ(progress.gauge.Maximum, job.Sections.size() + 1 + 8);
        EXPECT_EQ(r.Parts.size(), 8);
        // The file is named "ТД ", the cadastral number with colons as dashes and the id, e.g.
        // 0521010100:01:001:0123 with id 1 gives "ТД 0521010100-01-001-0123 (id 1).odt".
        EXPECT_EQ(QFileInfo(windowFile).fileName(),
                  S("ТД ") + QString(plot.Expected.first()).replace(QLatin1Char(':'), QLatin1Char('-')) +
                      QStringLiteral(" (id %1).odt").arg(id));

        // The tool's document and the window's document must be identical in body and drawings,
        // since both build from the same row and templates.
        TOdfDocument tool, window;
        ASSERT_TRUE(tool.Load(dir.File(S("tool.odt"))));
        ASSERT_TRUE(window.Load(windowFile));
        EXPECT_EQ(tool.EntryBytes(S("content.xml")), window.EntryBytes(S("content.xml")));
        // The plan section: the same drawing from the tool and the window.
        for (const char* picture : {"Pictures/plan.svg", "Pictures/plan.png"}) {
            // An empty plan picture would make the equality check pass on two missing drawings, so
            // each is first required to have content.
            EXPECT_FALSE(tool.EntryBytes(S(picture)).isEmpty()) << picture;
            EXPECT_EQ(tool.EntryBytes(S(picture)), window.EntryBytes(S(picture))) << picture;
        }

        // Placeholders in the templates are written in braces, so a "{" left in the text means a
        // value was not filled in.
        const QString text = OfficeText(dir.File(S("tool.odt")), dir.Path());
        EXPECT_FALSE(text.contains(QLatin1Char('{'))) << text.toStdString();
        for (const QString& value : plot.Expected)
            EXPECT_TRUE(text.contains(value)) << value.toStdString();
        // Fixed texts of the templates that show the explanatory note and the lease wording for
        // the stored owner came through.
        for (const char* expected :
             {"ТЕХНІЧНА ДОКУМЕНТАЦІЯ", "ПОЯСНЮВАЛЬНА ЗАПИСКА", "ТОВАРИСТВО З ОБМЕЖЕНОЮ ВІДПОВІДАЛЬНІСТЮ",
              "КАТАЛОГ КООРДИНАТ",
              "Методики проведення оцінки земель, затвердженої Постановою КМУ від 03.11.2021р. №1147",
              ", що перебуває в оренді ТОВ \"Агроінвест\""})
            EXPECT_TRUE(text.contains(S(expected))) << expected;
    }
}

// Every valued plot of the test data, a copy of one of them (the same cadastral number), a plot without a
// number and a plot whose text fields hold every control character: zemlyar-td --out-dir writes a document
// of its own for each, prints each path once, and LibreOffice opens each and converts it to PDF. Running it
// again writes new files beside the old ones.
TEST(TechnicalDocumentation, EveryPlotGetsADocumentOfItsOwnThatLibreOfficeConverts) {
    if (FindOfficeProgram().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    TRecordingSink sink;
    TTestDatabases databases(TEngine::Sqlite);
    ZEMLYAR_REQUIRE_ENGINE(databases);
    const TTestProgramDir& dir = databases.ProgramDir();
    FillProgramFolder(dir);
    // Sets a column of a stored row (adding it when the row has none).
    auto set = [](TFieldValues& fields, const QString& column, const QString& value) {
        // The first matching column is overwritten and the lambda returns, so a column is never
        // added twice.
        for (auto& f : fields)
            if (f.first == column) {
                f.second = value;
                return;
            }
        fields.append({column, value});
    };
    QList<TFieldValues> plots;
    for (const char* file : {"parcel-6-vertices", "parcel-with-hole-cp1251", "three-neighbours"})
        plots << ValuePlot(TestDataPath(QStringLiteral("exchange/%1.xml").arg(S(file))), S("2400")).Fields;
    // A copy: the same cadastral number (one file is stored in one row only, so the copies name none).
    TFieldValues copy = plots.first();
    set(copy, S("файл"), QString());
    // Index 3 of plots and ids: the copy of the first plot.
    plots << copy;
    // Index 4: the copy again with its cadastral number cleared, which gives a file name without a
    // number.
    TFieldValues noNumber = copy;
    set(noNumber, S("діл_каднум"), QString());
    plots << noNumber;
    // Code points 1 to 31, 31 characters, including the tab (9) and the bell (7) checked in the
    // output.
    QString controls;
    for (char16_t c = 1; c < 0x20; ++c)
        controls += QChar(c);
    // Index 5: built from the second plot, with the file column cleared for the same reason as the
    // copy.
    TFieldValues odd = plots.at(1);
    set(odd, S("файл"), QString());
    // Each of these text columns gets the control characters between two ordinary words, to see
    // what survives into the document.
    for (const char* column :
         {"назва", "діл_функціональне", "діл_у_землекористувача", "діл_адреса_розташована", "замовник_назва",
          "організ_назва", "організ_інженер_піб", "тд_місто", "тд_на_затвердження", "діл_має_обмеження",
          "діл_каднум_згідно"})
        set(odd, S(column), S("Текст") + controls + S("кінець"));
    // Within the column's 50 characters: a longer number is refused when stored and in the documents.
    set(odd, S("діл_каднум"), S("0521010100:01:001:0999") + controls.left(28));
    plots << odd;
    QStringList ids;
    {
        TFormMain module{GlobalVar().Settings};
        ASSERT_TRUE(Succeeded(module.OpenPlotDatabase()));
        ASSERT_TRUE(module.CreatePlotTableIfMissing());
        // Rows are written in the order of plots, so ids.at(i) is the id of plots.at(i).
        for (const TFieldValues& fields : plots) {
            qint64 id = 0;
            ASSERT_TRUE(WritePlotRow(module.ADOQueryMain, id, fields)) << sink.LastText().toStdString();
            ids << QString::number(id);
        }
    }
    const QString out = dir.File(S("Документи"));
    QDir().mkpath(out);
    // Builds one "--plot id" pair per id, adds --out-dir and optionally --pdf, and returns the
    // non-empty lines the tool prints.
    auto run = [&](const QStringList& plotIds, bool pdf) {
        QStringList args;
        for (const QString& id : plotIds)
            args << S("--plot") << id;
        args << S("--out-dir") << out;
        if (pdf) args << S("--pdf");
        QProcess p;
        p.setWorkingDirectory(dir.Path());
        p.start(dir.File(S("zemlyar-td")), args);
        // Six documents and their PDF conversions run in one process, hence the ten-minute limit.
        EXPECT_TRUE(p.waitForFinished(600000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const QStringList printed = run(ids, true);
    // With --pdf every plot prints two lines, the .odt path and then the .pdf path: six plots give
    // twelve lines.
    ASSERT_EQ(printed.size(), 2 * ids.size()) << printed.join(S("|")).toStdString();
    QStringList documents;
    for (int i = 0; i < ids.size(); ++i) {
        documents << printed.at(2 * i);
        EXPECT_TRUE(printed.at(2 * i).endsWith(S(" (id ") + ids.at(i) + S(").odt")))
            << printed.at(2 * i).toStdString();
        EXPECT_EQ(printed.at(2 * i + 1), QString(printed.at(2 * i)).replace(S(".odt"), S(".pdf")));
        EXPECT_TRUE(ReadBytes(printed.at(2 * i + 1)).startsWith("%PDF"))
            << printed.at(2 * i + 1).toStdString();
    }
    // The copy shares the first plot's cadastral number, so distinct names here come from the id
    // in each name.
    EXPECT_EQ(QSet<QString>(documents.begin(), documents.end()).size(), ids.size());
    // The plot without a number gets a name with the id alone.
    EXPECT_EQ(QFileInfo(documents.at(4)).fileName(), S("ТД (id ") + ids.at(4) + S(").odt"));
    // Colons become dashes and each of the 28 control characters becomes "_" in the file name.
    EXPECT_EQ(QFileInfo(documents.at(5)).fileName(), S("ТД 0521010100-01-001-0999") +
                                                         QString(28, QLatin1Char('_')) + S(" (id ") +
                                                         ids.at(5) + S(").odt"));
    // The odd plot's values came through as text, line breaks and tabs.
    const QString text = OfficeText(documents.at(5), dir.Path());
    // The tab of the odd text reaches the document as a tab, while the bell does not appear.
    EXPECT_TRUE(text.contains(S("Текст\t"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(7)));

    // Again: the documents of the first run stay, the new ones take the next names.
    const QByteArray first = ReadBytes(documents.at(0));
    // The same id twice, without PDF: two new documents beside the first, numbered " (2)" and "
    // (3)".
    const QStringList again = run({ids.at(0), ids.at(0)}, false);
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again.at(0), QString(documents.at(0)).replace(S(".odt"), S(" (2).odt")));
    EXPECT_EQ(again.at(1), QString(documents.at(0)).replace(S(".odt"), S(" (3).odt")));
    EXPECT_EQ(ReadBytes(documents.at(0)), first);
}

TEST(TechnicalDocumentation, SectionsWithoutTheNoteStopAndFailures) {
    // A program folder without databases: these checks build only from a plot record held in
    // memory.
    TTestProgramDir dir;
    FillProgramFolder(dir);
    TNgoTables tables;
    ASSERT_TRUE(LoadNgoTables(tables, dir.File(S("NGO.dat"))));
    TGenerationJob job;
    // The plot has only a cadastral number and a category, enough for the main template's footer.
    job.Plot = {{&TPlotRecord::Cadnum, S("0521010100:01:001:0123")}, {&TPlotRecord::Category, S("200")}};
    job.Tables = &tables;
    job.Lists = DefaultDocumentLists();
    job.TemplatesDir = dir.File(S("Templ"));
    // The templates hold seven section files, one of them with the explanatory note.
    const QStringList all = ListSectionFiles(job.TemplatesDir);
    ASSERT_EQ(all.size(), 7);
    EXPECT_TRUE(HasExplanatory(all));
    // Finds a section by the start of its file name; the trailing space in each prefix keeps
    // "Розділ 1 " from matching a name such as "Розділ 10". An empty string comes back when none
    // matches.
    auto section = [&](const char* start) {
        for (const QString& path : all)
            if (QFileInfo(path).fileName().startsWith(S(start))) return path;
        return QString();
    };

    // Sections without the explanatory note: no parts, statuses per section, no basis texts filled.
    job.Sections = {section("Розділ 1 "), section("Розділ 4 ")};
    // Without the explanatory flag no parts are inserted, as the empty Parts below shows.
    job.JobParameter.clear();
    EXPECT_FALSE(HasExplanatory(job.Sections));
    {
        TSilentProgress progress;
        TOdfDocument main;
        ASSERT_TRUE(main.Load(dir.File(S("Templ/ТД.ott"))));
        const TGenerationResult r = GenerateDocuments(main, job, progress);
        EXPECT_EQ(r.kind, TGenerationResult::Done);
        EXPECT_TRUE(r.Parts.isEmpty());
        // Three gauge steps here: reading the parameters and one per section, matching the three
        // statuses.
        EXPECT_EQ(progress.gauge.Maximum, 3);
        EXPECT_EQ(progress.gauge.Position, 3);
        EXPECT_EQ(
            progress.statuses,
            (QStringList{S("Зчитування параметрів..."), S("Заповнення \"Розділ 1 Титульний аркуш.odt\"..."),
                         S("Заповнення \"Розділ 4 Розрахунок нормативної грошової оцінки.odt\"...")}));
        EXPECT_TRUE(
            main.PlainText(true).contains(S("0521010100:01:001:0123"))); // the footer of the main template
    }

    // A stop ends the section loop; nothing is written.
    job.Sections = all;
    // All seven sections again, with the explanatory flag, for the stop and failure checks.
    job.JobParameter = kExplanatoryFlag;
    {
        TSilentProgress progress(2);
        const QString out = dir.File(S("зупинено.odt"));
        // A stopped build leaves nothing at the target path.
        const TGenerationResult r = BuildTechnicalDocumentation(job, out, progress);
        EXPECT_EQ(r.kind, TGenerationResult::Stopped);
        EXPECT_EQ(r.Message, S("Перервано користувачем."));
        EXPECT_FALSE(QFile::exists(out));
    }

    // A part that cannot be read: its name in the message, an earlier document stays as it was.
    WriteBytes(dir.File(S("Templ/Розрахунок Кцп.odt")), "зіпсовано");
    const QString out = dir.File(S("ТД.odt"));
    WriteBytes(out, "попередній документ");
    {
        TSilentProgress progress;
        const TGenerationResult r = BuildTechnicalDocumentation(job, out, progress);
        EXPECT_EQ(r.kind, TGenerationResult::Failed);
        EXPECT_EQ(r.FailedName, S("Розрахунок Кцп.odt"));
        // Messages separate their lines with "\r"; the first line names the part that failed.
        EXPECT_TRUE(r.Message.startsWith(S("Помилка заповнення розділу \"Розрахунок Кцп.odt\".\r")))
            << r.Message.toStdString();
        EXPECT_EQ(ReadBytes(out), QByteArray("попередній документ"));
        // Only the earlier ТД.odt lies in the program folder: neither the stopped build nor the
        // failed one left a file there.
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).filter(S(".odt")), QStringList{S("ТД.odt")});
    }
    // A section that cannot be read.
    QFile::remove(section("Розділ 2 "));
    {
        // The broken part is still in place, yet the first line of the message names the missing
        // section.
        TSilentProgress progress;
        const TGenerationResult r = BuildTechnicalDocumentation(job, out, progress);
        EXPECT_EQ(r.kind, TGenerationResult::Failed);
        EXPECT_EQ(r.Message.section(QLatin1Char('\r'), 0, 0),
                  S("Помилка заповнення розділу \"Розділ 2 Завдання на виконання робіт.odt\"."));
    }
    // Names beginning with "~" are a word processor's lock files, not sections.
    WriteBytes(dir.File(S("Templ/~Розділ 9.odt")), "x");
    // One section removed leaves six, and the "~" file does not count as a seventh.
    EXPECT_EQ(ListSectionFiles(job.TemplatesDir).size(), 6);
}

TEST(TechnicalDocumentation, APartWhoseMarkerTheNoteLacksIsNamedInTheFinalMessage) {
    TTestProgramDir dir;
    FillProgramFolder(dir);
    TNgoTables tables;
    ASSERT_TRUE(LoadNgoTables(tables, dir.File(S("NGO.dat"))));
    TGenerationJob job;
    job.Plot = {{&TPlotRecord::Cadnum, S("0521010100:01:001:0123")}, {&TPlotRecord::Category, S("200")}};
    job.Tables = &tables;
    job.Lists = DefaultDocumentLists();
    job.TemplatesDir = dir.File(S("Templ"));
    // Only the section that holds the explanatory note is kept; the templates have exactly one.
    for (const QString& path : ListSectionFiles(job.TemplatesDir))
        if (HasExplanatory({path})) job.Sections << path;
    ASSERT_EQ(job.Sections.size(), 1);
    job.JobParameter = kExplanatoryFlag;
    // Each call loads the main template afresh, so the two builds below start from the same
    // document.
    auto generate = [&] {
        TSilentProgress progress;
        TOdfDocument main;
        EXPECT_TRUE(main.Load(dir.File(S("Templ/ТД.ott"))));
        return GenerateDocuments(main, job, progress);
    };

    const TGenerationResult whole = generate();
    ASSERT_EQ(whole.kind, TGenerationResult::Done);
    EXPECT_EQ(whole.Message, S("Завершено підготовку."));
    EXPECT_TRUE(whole.Unplaced.isEmpty());
    ASSERT_TRUE(whole.Parts.contains(S("Розрахунок Кцп.odt")));

    // The note without the Кцп marker: that part is not listed as used, and the message names it.
    TOdfDocument note;
    // The marker is removed from the copied note and the note saved over it; at least one
    // replacement proves the marker was there.
    ASSERT_TRUE(note.Load(job.Sections.first()));
    ASSERT_GE(note.ReplaceAll(S("{ЧАСТИНА_КЦП}"), QString()), 1);
    ASSERT_TRUE(note.Save(job.Sections.first()));
    const TGenerationResult r = generate();
    EXPECT_EQ(r.kind, TGenerationResult::Done);
    // The parts of the whole build, less the Кцп part that now has nowhere to go.
    QStringList expectedParts = whole.Parts;
    expectedParts.removeAll(S("Розрахунок Кцп.odt"));
    EXPECT_EQ(r.Parts, expectedParts);
    // Each entry pairs a part's file name with the marker the note lacks.
    EXPECT_EQ(r.Unplaced, (QList<QPair<QString, QString>>{{S("Розрахунок Кцп.odt"), S("{ЧАСТИНА_КЦП}")}}));
    EXPECT_EQ(r.Message,
              S("Завершено підготовку.\rНе вставлено \"Розрахунок Кцп.odt\": у пояснювальній записці "
                "немає позначки {ЧАСТИНА_КЦП}."));
    // The reported information text is the same final message the generation returned.
    TMessages messages;
    ReportGeneration(r, messages);
    EXPECT_EQ(messages.InfoText, r.Message);
}
