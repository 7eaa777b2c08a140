// zemlyar-ngo as a program: its files equal those the wizard writes for the same choices, and its exit
// status, JSON lines and help.
#include "common/GlobalVar.h"
#include "exchange/OpenExchangeFile.h"
#include "map/MapControl.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/GeometryFromMap.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/ValuationFileWriter.h"
#include "support/TestSupport.h"
#include "valuation/HandOver.h"
#include "valuation/PlotImport.h"
#include "valuation/ValuationSession.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A program folder of its own with the tool, its reference files and template.
struct TToolFolder {
    // Each TToolFolder owns a separate program folder, so cases and tests never see each other's
    // output files or changed reference files.
    TTestProgramDir dir;
    TToolFolder() {
        // EXPECT rather than ASSERT is used because an assertion cannot return from a constructor.
        // A file that fails to copy is reported, and the folder is still built.
        for (const char* name :
             {"zemlyar-ngo", "IN4XMLSchema.xml", "IN4XMLSchema.xsd", "NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
            EXPECT_TRUE(dir.CopyFromProgram(name)) << name;
        // The copied tool gets owner and user execute bits. Without them QProcess cannot start it,
        // and every Run comes back with Status -1.
        QFile::setPermissions(dir.File("zemlyar-ngo"), QFile::permissions(dir.File("zemlyar-ngo")) |
                                                           QFileDevice::ExeOwner | QFileDevice::ExeUser);
        // "out" is the folder the tests pass to --out-dir. The tool is given an existing folder.
        QDir().mkpath(dir.File("out"));
    }
    struct TRun {
        // -1 stays when the process does not finish in time or does not exit normally, so a hang
        // or a crash never reads as exit code 0.
        int Status = -1;
        QByteArray Out, Err;
    };
    // The tool starts in the test's own working directory, with no environment changes. After 120
    // s without finishing, the run returns Status -1 and empty output.
    TRun Run(const QStringList& args) const {
        QProcess p;
        p.start(dir.File("zemlyar-ngo"), args);
        TRun r;
        if (!p.waitForFinished(120000)) return r;
        // A crash maps to -1 instead of whatever exitCode() holds, so a crashed run cannot match
        // an expected status.
        r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Out = p.readAllStandardOutput();
        r.Err = p.readAllStandardError();
        return r;
    }
};

QByteArray WithoutDateAndGuid(QByteArray bytes) {
    // The backreference \1 makes the closing tag match the opening one. For example,
    // "<FileGUID>x</FileGUID>" is removed whole, while a FileDate opened and a FileGUID closed
    // would not match.
    static const QRegularExpression re(QStringLiteral("<(FileDate|FileGUID)>[^<]*</\\1>"));
    // Removing both elements with their text lets two files written at different moments, each
    // with its own GUID, compare equal byte for byte.
    return QString::fromUtf8(bytes).replace(re, QString()).toUtf8();
}

// What the wizard writes: import, Apply, the page "Завершення" with the zone ID typed in, "Створити XML"
// (CreateValuationFile over the map view's objects) and "Зберегти як".
QByteArray WizardFile(const TToolFolder& folder, const QString& source, const QString& population,
                      const QString& target) {
    ExchangeDocument doc;
    EXPECT_TRUE(doc.LoadFromFile(source));
    TPlotImport import;
    // ImportPlot returns an empty string when the import succeeds. Any text it returns fails the
    // case.
    EXPECT_EQ(ImportPlot(doc, TSourceKind::LandManagement, folder.dir.File("POPUL.dat"), &import), "");
    TGeneralDataInput input = import.Input;
    // The population is replaced by the case's value, just as the tool run receives it through
    // --population.
    input.Population = population;

    TValuationSession session{GlobalVar().Settings};
    session.Initialize();
    EXPECT_TRUE(session.Apply(input, TApplyButton::Apply));
    // Cell (0, 1) set to "53" matches "--agro-group 53" in the tool run. Without it the two files
    // would differ in their agro group.
    session.Agro.SetCell(0, 1, QStringLiteral("53")); // the agro group, as chosen on its page
    session.FillSummary();
    session.Summary.FileCadnum = import.Cadnum;
    // "123456" is the same zone ID the tool run gets through --zone-id.
    session.Summary.FileTerrID = "123456";
    session.Summary.ApproveBy = import.ApproveBy;
    session.Summary.ApproveDt = import.ApproveDt;
    session.Summary.ApproveNo = import.ApproveNo;
    // The summary must pass the same check that the "Створити XML" step makes before a file is
    // created.
    EXPECT_TRUE(CheckCreateXml(session.Summary));
    const TValuationHandOver handOver = HandOverOf(session, false);

    TOpenExchangeFile file(GlobalVar().Settings);
    TMap map;
    PrepareMapForFile(map, source, 4);
    TCreateHooks hooks;
    // The hook reports whether coordinates were loaded into the map from the exchange document.
    hooks.BuildMapObjects = [&map](ExchangeDocument& d) {
        return BuildMapObjectsFromExchangeFile(map, d.Dom(), {}).CoordinatesLoaded;
    };
    // The valuation file is first created in a working copy inside the file's temporary folder.
    // Only SaveValuationFileAs below writes the target.
    EXPECT_TRUE(CreateValuationFile(file, source, NewWorkingCopyPath(file.TempDir, source), handOver, hooks));
    file.SaveAsFile = target;
    EXPECT_TRUE(SaveValuationFileAs(file, GeometryFromMap(map), {}, {}).Written);
    // The working folder is closed before the target is read back.
    file.CloseWorkingFolder();
    return ReadBytes(target);
}

TEST(ZemlyarNgo, WritesTheFilesTheWizardWritesForTheSameChoices) {
    const struct {
        const char* file;
        const char* population;
    } cases[] = {
        {"parcel-6-vertices", "2400"}, {"parcel-with-hole-cp1251", "800"}, {"three-neighbours", "52000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh folder for each case keeps the tool's and the wizard's files from earlier cases
        // out of the comparison.
        TToolFolder folder;
        const QString source = TestDataPath(QStringLiteral("exchange/%1.xml").arg(c.file));
        const auto run = folder.Run({"--population", c.population, "--zone-id", "123456", "--agro-group",
                                     "53", "--out-dir", folder.dir.File("out"), source});
        ASSERT_EQ(run.Status, 0) << run.Out.toStdString() << run.Err.toStdString();
        const QByteArray tool = ReadBytes(folder.dir.File(QStringLiteral("out/%1 нго.xml").arg(c.file)));
        ASSERT_FALSE(tool.isEmpty());
        const QByteArray wizard = WizardFile(folder, source, c.population, folder.dir.File("wizard.xml"));
        // The tool's file and the wizard's file must be the same once the date and GUID are
        // removed.
        EXPECT_EQ(WithoutDateAndGuid(tool), WithoutDateAndGuid(wizard));
        // The raw bytes must still differ. This shows that each file gets a GUID of its own rather
        // than a fixed one.
        EXPECT_NE(tool, wizard) << "each file has its own GUID";
    }
}

TEST(ZemlyarNgo, ExitStatusJsonAndHelp) {
    TToolFolder folder;
    const QString good = TestDataPath("exchange/parcel-with-hole-cp1251.xml");
    // "broken.xml" holds only an unclosed root element, so it cannot be parsed as an exchange
    // file.
    WriteBytes(folder.dir.File("broken.xml"), "<UkrainianCadastralExchangeFile>");

    const auto help = folder.Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.startsWith(QString("Використання: zemlyar-ngo").toUtf8()));

    // The same file is given twice. With --json each file gives one line, so two lines are
    // expected, and each line carries the file path, status, amount text and coefficient rows.
    const auto valued = folder.Run({"--population", "800", "--json", good, good});
    EXPECT_EQ(valued.Status, 0) << valued.Err.toStdString();
    const QList<QByteArray> lines = valued.Out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject plot = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(plot["status"].toInt(), 0);
    EXPECT_EQ(plot["file"].toString(), good);
    EXPECT_FALSE(plot["amountText"].toString().isEmpty());
    EXPECT_EQ(plot["coefficients"]["PSR"]["row"].toString(), "69") << lines[0].toStdString();
    // Without --write nothing is placed beside the source file.
    EXPECT_FALSE(QFile::exists(QFileInfo(good).path() + "/parcel-with-hole-cp1251 нго.xml")) << "no --write";

    // The population is missing where the amount needs it (Нрд by population band): the line names the
    // option that gives it, and so does the JSON.
    const QStringList builtUp = {"--category", "200", "--purpose", "02.01"};
    const auto missing = folder.Run(builtUp + QStringList{good});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_TRUE(
        QString::fromUtf8(missing.Out).contains("\"Кількість нас.\" або некоректний: вкажіть --population"))
        << missing.Out.toStdString();
    const auto missingJson = folder.Run(builtUp + QStringList{"--json", good});
    // In JSON the same gap comes as a "missing" array that lists the option to give.
    EXPECT_EQ(QJsonDocument::fromJson(missingJson.Out.trimmed()).object()["missing"].toArray(),
              QJsonArray{"--population"})
        << missingJson.Out.toStdString();
    // "-h" is the help, not a file.
    const auto shortHelp = folder.Run({"-h"});
    EXPECT_EQ(shortHelp.Status, 0);
    EXPECT_EQ(shortHelp.Out, help.Out);
    // One parseable file followed by a broken one gives exit status 2, so a broken file fails the
    // whole batch.
    EXPECT_EQ(folder.Run({"--population", "800", good, folder.dir.File("broken.xml")}).Status, 2);
    const auto usage = folder.Run({"--nonsense"});
    EXPECT_EQ(usage.Status, 2);
    // An unknown option is a usage error. It gives status 2 with the message on stderr, not on
    // stdout.
    EXPECT_TRUE(usage.Err.startsWith(QString("Невідомий параметр").toUtf8())) << usage.Err.toStdString();
}

// Helper processes change nothing of what a batch gives: the same lines in the order of the files, the same
// exit status and the same files as one process writes (apart from their GUID and date).
TEST(ZemlyarNgo, SeveralJobsGiveWhatOneGives) {
    TToolFolder folder;
    WriteBytes(folder.dir.File("broken.xml"), "<UkrainianCadastralExchangeFile>");
    QStringList files;
    for (const char* name : {"parcel-6-vertices", "parcel-with-hole-cp1251", "three-neighbours",
                             "land-management-placeholders", "land-management-lease-sublease"})
        files << TestDataPath(QStringLiteral("exchange/%1.xml").arg(QString::fromUtf8(name)));
    // The broken file sits at index 2, in the middle of the five parcels. Order and status are
    // then checked across a failure, not only at the ends.
    files.insert(2, folder.dir.File("broken.xml"));
    QByteArray out1;
    int status1 = -1;
    // The run with one job is the reference. The runs with two and three jobs must match its
    // lines, status and file set.
    for (const char* jobs : {"1", "2", "3"}) {
        SCOPED_TRACE(jobs);
        // Each job count writes into its own folder, so the sets of written files can be compared.
        const QString out = folder.dir.File(QStringLiteral("out%1").arg(QString::fromUtf8(jobs)));
        QDir().mkpath(out);
        const auto run = folder.Run(QStringList{"--population", "2400", "--zone-id", "123456", "--jobs",
                                                QString::fromUtf8(jobs), "--out-dir", out} +
                                    files);
        // Each out folder path is replaced by "OUT". Lines that print output paths then compare
        // equal across the different folders.
        const QByteArray lines = QString::fromUtf8(run.Out).replace(out, QStringLiteral("OUT")).toUtf8();
        // A default QByteArray is null, so only the first iteration takes this branch and records
        // the reference.
        if (out1.isNull()) {
            out1 = lines;
            status1 = run.Status;
            EXPECT_EQ(status1, 2) << "the broken file";
            // One "== " header per input file, the broken one included. Count: 5 parcels + 1
            // broken = 6.
            EXPECT_EQ(lines.count("== "), files.size());
            continue;
        }
        EXPECT_EQ(run.Status, status1);
        EXPECT_EQ(lines, out1);
        // Both folders are listed sorted by name, so the same set of files must be written in
        // each.
        const QStringList written = QDir(folder.dir.File("out1")).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), written);
        for (const QString& name : written)
            EXPECT_EQ(WithoutDateAndGuid(ReadBytes(out + QLatin1Char('/') + name)),
                      WithoutDateAndGuid(ReadBytes(folder.dir.File("out1/") + name)))
                << name.toStdString();
    }
}

} // namespace
