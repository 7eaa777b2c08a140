/*
 * Runs the batch valuation on exchange files from the test data and checks what ValueFile returns:
 * status, error text, missing options, coefficient choices, the written file, and the text and
 * JSON forms of the outcome. Each test makes a fresh program folder with the shipped reference
 * files and schema, builds the options with Options, and values one source at a time. The first
 * test also reads the written file back into map layers and through the open and save-as path.
 * There it compares vertices, holes, area and bytes with a JSON manifest stored beside each
 * source. The failure tests alter a source or a reference file first and check that the output
 * folder stays empty.
 */
#include "batch/BatchValuation.h"
#include "common/GlobalVar.h"

#include "exchange/ExchangePaths.h"
#include "exchange/OpenExchangeFile.h"
#include "exchange/StructureTester.h"
#include "map/MapControl.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/GeometryFromMap.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/ValuationFileWriter.h"
#include "support/TestSupport.h"
#include "valuation/RefFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A program folder with the shipped reference files and template.
struct TProgramFolder {
    TTestProgramDir dir;
    // Each file is checked and named separately, so one missing file does not hide the others. The
    // out folder is made here because several tests check that it stays empty.
    TProgramFolder() {
        for (const char* name :
             {"IN4XMLSchema.xml", "IN4XMLSchema.xsd", "NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
            EXPECT_TRUE(dir.CopyFromProgram(name)) << name;
        QDir().mkpath(dir.File("out"));
    }
};

struct TGeneratedCase {
    const char* file;
    QStringList args; // the options the file's data need
};

// file is a base name used both for the .xml source and for its .json manifest; args carries what
// that source's data lack.
const TGeneratedCase kGenerated[] = {
    {"parcel-6-vertices", {"--population", "2400"}},
    {"parcel-with-hole-cp1251", {"--population", "800"}},
    {"three-neighbours", {"--population", "52000"}},
};

// args is taken by value and extended with a zone id, an agro group, the output folder and a file
// name that completes the command line. The file actually valued is the one given to ValueFile. An
// empty string from the parser means the options were accepted.
TNgoCommandLine Options(QStringList args, const QString& outDir) {
    args << "--zone-id"
         << "123456"
         << "--agro-group"
         << "53"
         << "--out-dir" << outDir << "x.xml";
    TNgoCommandLine options;
    EXPECT_EQ(ParseNgoCommandLine(args, &options), "");
    return options;
}

// Prints without indentation or line breaks, so two nodes compare equal only when their markup
// text is identical.
QString Xml(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// Paths are backslash-separated names below the document element. Callers test the result with
// empty() or bool to tell an absent block.
pugi::xml_node At(const ExchangeDocument& doc, const QString& path) {
    return FindNodeAtPath(doc.DocumentElement(), {}, SplitPath(path));
}

// "northing easting" texts of a ring, closing vertex dropped.
QSet<QString> VertexSet(const TMapPoints& ring) {
    QSet<QString> set;
    for (const TMapPoint& p : ring)
        set << QString::number(p.y, 'f', 2) + ' ' + QString::number(p.x, 'f', 2);
    return set;
}
// Reads each manifest vertex as [northing, easting], the same order as the ring overload, so the
// two sets can be compared.
QSet<QString> VertexSet(const QJsonArray& vertices) {
    QSet<QString> set;
    for (const QJsonValue& v : vertices)
        set << QString::number(v[0].toDouble(), 'f', 2) + ' ' + QString::number(v[1].toDouble(), 'f', 2);
    return set;
}

// The map objects of a valuation file, as the main window builds them.
void BuildMap(TMap& map, const QString& path) {
    ExchangeDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(path));
    PrepareMapForFile(map, path, 4);
    BuildMapObjectsFromExchangeFile(map, doc.Dom(),
                                    [](const QString& line) { ADD_FAILURE() << line.toStdString(); });
}

TEST(BatchValuation, GeneratedFilesAreValuedWrittenAndGiveBackTheirPolygons) {
    for (const TGeneratedCase& c : kGenerated) {
        SCOPED_TRACE(c.file);
        TProgramFolder folder;
        const QString source = TestDataPath(QStringLiteral("exchange/%1.xml").arg(c.file));
        TBatchValuation batch(Options(c.args, folder.dir.File("out")), nullptr, GlobalVar().Settings);
        const TPlotOutcome o = batch.ValueFile(source);
        // On failure, the message also prints the outcome's log joined with "; ".
        ASSERT_EQ(o.Status, NgoValued) << o.Error.toStdString() << " " << o.Log.join("; ").toStdString();
        // The written name is the source's base name plus " нго.xml", placed in the out folder.
        ASSERT_EQ(o.Written, folder.dir.File(QStringLiteral("out/%1 нго.xml").arg(c.file)));
        EXPECT_TRUE(o.Log.contains("Закінчено.")) << o.Log.join("; ").toStdString();
        EXPECT_TRUE(o.Calculation.contains("ОЦІНКА=")) << o.Calculation.toStdString();

        // The structure tester finds nothing: a valuation file names no receiver, and the shipped schema
        // describes the files this program writes.
        const TTesterResult tested = ValidateStructure(o.Written, folder.dir.File("IN4XMLSchema.xsd"));
        EXPECT_EQ(tested.Status, TesterValid) << tested.Lines.join("\n").toStdString();
        EXPECT_TRUE(tested.Lines.isEmpty()) << tested.Lines.join("\n").toStdString();

        // The source's other blocks are carried over unchanged.
        ExchangeDocument out, src;
        ASSERT_TRUE(out.LoadFromFile(o.Written));
        ASSERT_TRUE(src.LoadFromFile(source));
        // Blocks the valuation does not produce, compared as raw markup with the source.
        for (const char* path :
             {"InfoPart\\MetricInfo\\CoordinateSystem", "InfoPart\\MetricInfo\\HeightSystem",
              "InfoPart\\MetricInfo\\MeasurementUnit", "AdditionalPart\\InfoLandWork\\Executor\\CompanyName",
              "AdditionalPart\\InfoLandWork\\Executor\\Chief",
              "AdditionalPart\\InfoLandWork\\Executor\\Executor",
              "AdditionalPart\\InfoLandWork\\Executor\\Address"})
            EXPECT_EQ(Xml(At(out, path)), Xml(At(src, path))) << path;

        // The plot's contour gives back the source parcel: same vertices, holes and area.
        const QJsonObject manifest =
            QJsonDocument::fromJson(ReadBytes(TestDataPath(QStringLiteral("exchange/%1.json").arg(c.file))))
                .object();
        // Only the first parcel is compared, since only the first parcel of a file is valued.
        const QJsonObject parcel = manifest["parcels"].toArray().first().toObject();
        TMap map;
        BuildMap(map, o.Written);
        for (const QString& layerName :
             {kLayerOcDilanka, kLayerOcRaion, kLayerSelhRaion, kLayerAgroGroup, kLayerTerrZone}) {
            SCOPED_TRACE(layerName.toStdString());
            const TMapLayer* layer = map.FindLayer(layerName);
            ASSERT_TRUE(layer);
            // Each of these five layers holds exactly one region, built from the same plot
            // contour.
            ASSERT_EQ(layer->FeatureCount(), 1);
            const TMapFeature& plot = layer->Feature(layer->KeyAt(0));
            ASSERT_EQ(plot.Type, TFeatureType::Region);
            const QJsonArray holes = parcel["holes"].toArray();
            // Part 0 is the outer ring, and each hole follows it in manifest order.
            ASSERT_EQ(plot.PartCount(), 1 + holes.size());
            EXPECT_EQ(VertexSet(plot.Parts[0]), VertexSet(parcel["vertices"].toArray()));
            // The ring is closed by repeating its first point once, so 6 vertices give 7 points.
            EXPECT_EQ(static_cast<int>(plot.Parts[0].size()), parcel["vertex_count"].toInt() + 1)
                << "closed once";
            for (int h = 0; h < holes.size(); ++h)
                EXPECT_EQ(VertexSet(plot.Parts[1 + h]), VertexSet(holes[h].toObject()["vertices"].toArray()));
            // The area must agree with the manifest to within 0.01.
            EXPECT_NEAR(plot.Area(), parcel["area_m2"].toDouble(), 0.01);
        }
        // The Internals block exists exactly when the manifest lists holes.
        EXPECT_EQ(
            At(out, "InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\Externals\\Internals")
                .empty(),
            parcel["holes"].toArray().isEmpty());

        // "Зберегти як" after reopening writes the same file again.
        TOpenExchangeFile reopened(GlobalVar().Settings);
        TOpenHooks hooks;
        TMap map2;
        // Rebuilds the map from the reopened document the same way BuildMap does. It reports
        // whether coordinates were loaded, which OpenValuationFile uses.
        hooks.BuildMapObjects = [&](ExchangeDocument& d) {
            PrepareMapForFile(map2, o.Written, 4);
            return BuildMapObjectsFromExchangeFile(map2, d.Dom(), {}).CoordinatesLoaded;
        };
        ASSERT_TRUE(
            OpenValuationFile(reopened, o.Written, NewWorkingCopyPath(reopened.TempDir, o.Written), hooks));
        reopened.SaveAsFile = folder.dir.File("again.xml");
        const TSaveResult again = SaveValuationFileAs(reopened, GeometryFromMap(map2), {}, {});
        ASSERT_TRUE(again.Written) << again.Error.toStdString();
        // Byte equality shows that the open and save-as path reproduces the batch writer's output
        // exactly.
        EXPECT_EQ(ReadBytes(folder.dir.File("again.xml")), ReadBytes(o.Written));
        // Removes the working copy made by OpenValuationFile.
        reopened.CloseWorkingFolder();
    }
}

// A source without approval particulars gives a file without the approval block (its date is required), so
// the file still passes the structure check; a source with them carries them over.
// A run reads the reference files, the template and the structure schema of the folders it is given, not
// those of the running program.
TEST(BatchValuation, TheRunTakesTheFoldersItIsGiven) {
    TProgramFolder given;
    // Copied while GlobalVar().Settings still names given's folder. Creating running afterwards
    // points it at an empty folder.
    const TSettings settings = GlobalVar().Settings;
    TTestProgramDir running; // the running program's folder holds none of the files
    const QString source = TestDataPath(QStringLiteral("exchange/parcel-6-vertices.xml"));
    const TNgoCommandLine options = Options({"--population", "2400"}, given.dir.File("out"));

    // Valued with the copied settings, so the files are read from given's folder.
    TBatchValuation batch(options, nullptr, settings);
    const TPlotOutcome o = batch.ValueFile(source);
    EXPECT_EQ(o.Status, NgoValued) << o.Error.toStdString() << " " << o.Log.join("; ").toStdString();
    EXPECT_EQ(o.Written, given.dir.File("out/parcel-6-vertices нго.xml"));

    // Same options, but with settings naming the empty folder, so the valuation cannot succeed.
    TBatchValuation without(options, nullptr, GlobalVar().Settings);
    EXPECT_NE(without.ValueFile(source).Status, NgoValued);
}

TEST(BatchValuation, ApprovalBlockOnlyWithItsDate) {
    TProgramFolder folder;
    const QString withApproval = TestDataPath(QStringLiteral("exchange/parcel-6-vertices.xml"));
    QString text = QString::fromUtf8(ReadBytes(withApproval));
    const int from = text.indexOf("<ApprovalInfo>");
    const int to = text.indexOf("</ApprovalInfo>");
    ASSERT_TRUE(from > 0 && to > from);
    // Cuts from the opening tag through the closing tag. With from = 100 and to = 500, this
    // removes 500 + 15 − 100 = 415 characters, since the closing tag is 15 characters long.
    text.remove(from, to + int(strlen("</ApprovalInfo>")) - from);
    const QString without = folder.dir.File("without approval.xml");
    WriteBytes(without, text.toUtf8());
    const QString block = QStringLiteral("InfoPart\\TerritorialZoneInfo\\DocumentationApproval");
    for (const auto& [source, date] :
         QList<QPair<QString, QString>>{{withApproval, "2025-05-20"}, {without, ""}}) {
        SCOPED_TRACE(source.toStdString());
        TBatchValuation batch(
            Options({"--population", "2400", "--zone-id", "064411"}, folder.dir.File("out")), nullptr,
            GlobalVar().Settings);
        const TPlotOutcome o = batch.ValueFile(source);
        ASSERT_EQ(o.Status, NgoValued) << o.Error.toStdString();
        ExchangeDocument out;
        ASSERT_TRUE(out.LoadFromFile(o.Written));
        EXPECT_EQ(bool(At(out, block)), !date.isEmpty());
        if (!date.isEmpty()) {
            EXPECT_EQ(ElementText(At(out, block + "\\ApprovalDate")), date);
        }
        const TTesterResult tested = ValidateStructure(o.Written, folder.dir.File("IN4XMLSchema.xsd"));
        // Both outputs must pass the schema check, with or without the approval block.
        EXPECT_TRUE(tested.Lines.isEmpty()) << tested.Lines.join("\n").toStdString();
    }
}

TEST(BatchValuation, MissingDataAndChoicesAreReported) {
    TProgramFolder folder;
    const QString source = TestDataPath("exchange/parcel-with-hole-cp1251.xml");
    {
        // General data the file lacks: the message and the JSON name the field and the option that gives it.
        const struct {
            QStringList args;
            const char* field;
            const char* option;
        } cases[] = {
            // Built-up land needs the population (Нрд by its band); the council is not in POPUL.dat.
            {{"--category", "200", "--purpose", "02.01"}, "Кількість нас.", "--population"},
            {{"--population", "800", "--category", " "}, "Категорія земель", "--category"},
            {{"--population", "800", "--area", "0"}, "Площа", "--area"},
            {{"--population", "800", "--year", "1999"}, "Рік оцінки", "--year"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.option);
            TBatchValuation batch(Options(c.args, folder.dir.File("out")), nullptr, GlobalVar().Settings);
            const TPlotOutcome o = batch.ValueFile(source);
            EXPECT_EQ(o.Status, NgoNeedsChoice);
            EXPECT_TRUE(o.Error.contains(QString::fromUtf8(c.field))) << o.Error.toStdString();
            EXPECT_TRUE(o.Error.contains(QStringLiteral(": вкажіть ") + c.option)) << o.Error.toStdString();
            // Exactly the one option that gives the lacking field, in the outcome and in the JSON.
            EXPECT_EQ(o.Missing, QStringList{c.option});
            const QJsonObject json = QJsonDocument::fromJson(PlotOutcomeJson(o)).object();
            EXPECT_EQ(json["missing"].toArray(), QJsonArray{c.option});
            EXPECT_TRUE(o.Written.isEmpty());
        }
    }
    {
        TBatchValuation batch(
            Options({"--population", "800", "--district", "Невідомий район"}, folder.dir.File("out")),
            nullptr, GlobalVar().Settings);
        const TPlotOutcome o = batch.ValueFile(source);
        EXPECT_EQ(o.Status, NgoNeedsChoice);
        EXPECT_TRUE(o.Missing.contains("PSR")) << o.Missing.join(",").toStdString();
        const auto psr = std::find_if(o.Coefficients.begin(), o.Coefficients.end(),
                                      [](const TCoefficientOutcome& c) { return c.Name == "PSR"; });
        ASSERT_NE(psr, o.Coefficients.end());
        EXPECT_FALSE(psr->Chosen);
        EXPECT_FALSE(psr->Candidates.isEmpty());
        EXPECT_TRUE(o.Written.isEmpty());
        // OutputPathFor gives the path a write would use; no file must exist there.
        EXPECT_FALSE(QFile::exists(batch.OutputPathFor(source)));
        const QJsonObject json = QJsonDocument::fromJson(PlotOutcomeJson(o)).object();
        EXPECT_EQ(json["status"].toInt(), 1);
        EXPECT_TRUE(json["missing"].toArray().contains(QJsonValue("PSR")));
        EXPECT_FALSE(json["coefficients"]["PSR"]["chosen"].toBool());
        EXPECT_TRUE(
            PlotOutcomeText(o).contains("Не визначено PSR (порожньо), можливі рядки (--row PSR=РЯДОК):"));

        // A district that no row names: reported with the rows it could be, and nothing is written.
        // Choosing the row by hand values the plot.
        TBatchValuation chosen(Options({"--population", "800", "--district", "Невідомий район", "--row",
                                        "PSR=" + psr->Candidates.first().Row},
                                       folder.dir.File("out")),
                               nullptr, GlobalVar().Settings);
        const TPlotOutcome o2 = chosen.ValueFile(source);
        EXPECT_FALSE(o2.Missing.contains("PSR")) << o2.Error.toStdString();
    }
    // What the options give is taken.
    TBatchValuation given(Options({"--population", "800", "--area", "0.5000", "--koatuu", "3211900000"},
                                  folder.dir.File("out")),
                          nullptr, GlobalVar().Settings);
    EXPECT_EQ(given.ValueFile(source).Status, NgoValued);
}

// Only the first parcel of a file is valued; the text and the JSON say so.
TEST(BatchValuation, SeveralParcelsAreNamed) {
    TProgramFolder folder;
    TBatchValuation batch(Options({"--population", "800"}, folder.dir.File("out")), nullptr,
                          GlobalVar().Settings);
    const TPlotOutcome one = batch.ValueFile(TestDataPath("exchange/parcel-with-hole-cp1251.xml"));
    // For a one-parcel file there is no notice, and the JSON has no "parcels" key.
    EXPECT_EQ(one.ParcelCount, 1);
    EXPECT_EQ(one.Notice, QString());
    EXPECT_FALSE(QJsonDocument::fromJson(PlotOutcomeJson(one)).object().contains("parcels"));

    const TPlotOutcome three = batch.ValueFile(TestDataPath("exchange/three-neighbours.xml"));
    EXPECT_EQ(three.ParcelCount, 3);
    EXPECT_TRUE(three.Notice.startsWith("Файл містить декілька ділянок (3). Оцінюється лише перша з них: "
                                        "кадастровий номер "))
        << three.Notice.toStdString();
    EXPECT_TRUE(PlotOutcomeText(three).contains("Файл містить декілька ділянок (3)."));
    const QJsonObject json = QJsonDocument::fromJson(PlotOutcomeJson(three)).object();
    EXPECT_EQ(json["parcels"].toInt(), 3);
    EXPECT_TRUE(json["notice"].toString().contains("кадастровий номер"));
}

TEST(BatchValuation, RowAndValueChoicesOverrideTheAutomaticOnes) {
    TProgramFolder folder;
    const QString source = TestDataPath("exchange/parcel-with-hole-cp1251.xml");
    // --row names a table row for a coefficient, and --set gives a value directly. Both come back
    // in Coefficients as given, the value as the text "1,2".
    TBatchValuation batch(
        Options({"--population", "800", "--row", "Kls=2", "--set", "Km4=1,2"}, folder.dir.File("out")),
        nullptr, GlobalVar().Settings);
    const TPlotOutcome o = batch.ValueFile(source);
    ASSERT_EQ(o.Status, NgoValued) << o.Error.toStdString();
    for (const TCoefficientOutcome& c : o.Coefficients) {
        if (c.Name == "Kls") {
            EXPECT_EQ(c.Row, "2");
        }
        if (c.Name == "Km4") {
            EXPECT_EQ(c.Value, "1,2");
        }
    }
    // A row outside the table is reported as a choice still needed, not as a file error.
    TBatchValuation bad(Options({"--population", "800", "--row", "Kls=99999"}, folder.dir.File("out")),
                        nullptr, GlobalVar().Settings);
    const TPlotOutcome o2 = bad.ValueFile(source);
    EXPECT_EQ(o2.Status, NgoNeedsChoice);
    EXPECT_TRUE(o2.Error.startsWith("--row Kls=99999: у таблиці")) << o2.Error.toStdString();
}

TEST(BatchValuation, UnreadableFilesAreFileErrors) {
    TProgramFolder folder;
    // Cut off mid-tag, so the XML cannot be parsed at all.
    WriteBytes(folder.dir.File("broken.xml"), "<UkrainianCadastralExchangeFile><");
    // Well-formed, but with nothing inside the root element.
    WriteBytes(folder.dir.File("empty.xml"), "<UkrainianCadastralExchangeFile/>");
    TBatchValuation batch(Options({"--population", "800"}, folder.dir.File("out")), nullptr,
                          GlobalVar().Settings);
    const TPlotOutcome broken = batch.ValueFile(folder.dir.File("broken.xml"));
    EXPECT_EQ(broken.Status, NgoFileError);
    EXPECT_TRUE(broken.Error.startsWith("Помилка завантаження файлу: ")) << broken.Error.toStdString();
    const TPlotOutcome empty = batch.ValueFile(folder.dir.File("empty.xml"));
    EXPECT_EQ(empty.Status, NgoFileError);
    EXPECT_EQ(empty.Error, kImportNoExecutor);
    // A path that does not exist.
    const TPlotOutcome missing = batch.ValueFile(folder.dir.File("nothing.xml"));
    EXPECT_EQ(missing.Status, NgoFileError);
}

// Replaces the first line of a reference file that starts with `start` (windows-1251, CR LF).
void ReplaceRefLine(const QString& path, const QString& start, const QString& line) {
    // Only the first matching line is changed. If no line starts with start, the file is written
    // back unchanged.
    TRefLines read = ReadRefLines(path);
    for (QString& l : read.Lines)
        if (l.startsWith(start)) {
            l = line;
            break;
        }
    ASSERT_TRUE(WriteRefLines(path, read.Lines));
}

// A typo in a reference file never changes the amount: the plot is refused, naming the file and the value,
// in a run that only prints as well as in one that writes; nothing is written and no amount is printed.
TEST(BatchValuation, TyposInReferenceFilesStopTheValuation) {
    const QString source = TestDataPath("exchange/parcel-6-vertices.xml");
    {
        TProgramFolder folder;
        TBatchValuation batch(Options({"--population", "2400"}, folder.dir.File("out")), nullptr,
                              GlobalVar().Settings);
        const TPlotOutcome o = batch.ValueFile(source);
        ASSERT_EQ(o.Status, NgoValued) << o.Error.toStdString();
        // The amount from the untouched shipped files, for comparison with the altered runs below.
        EXPECT_EQ(o.AmountText, "369 214.81");
    }
    // The first field, up to the first tab, of the first line starting with dod1= in the shipped
    // NGO.dat. Each NGO.dat case replaces that line with its key followed by one bad field.
    const QString nrdLine = [] {
        TProgramFolder shipped;
        for (const QString& l : ReadRefLines(shipped.dir.File("NGO.dat")).Lines)
            if (l.startsWith("dod1=")) return l.section('\t', 0, 0);
        return QString();
    }();
    ASSERT_FALSE(nrdLine.isEmpty());
    const struct {
        const char* file;
        QString start, line;
        const char* named; // what the message must name
    } cases[] = {
        {"YEARS.dat", "2023=", "2023=1,051", "YEARS.dat): неприпустимий коефіцієнт за 2023 рік: \"1,051\""},
        {"YEARS.dat", "2023=", "2023=1.O51", "за 2023 рік: \"1.O51\""},
        {"YEARS.dat", "2023=", "2023=1.051;", "за 2023 рік: \"1.051;\""},
        {"YEARS.dat", "2023=", "2023=-1.051", "за 2023 рік: \"-1.051\""},
        {"YEARS.dat", "2023=", "2023=", "YEARS.dat): порожній коефіцієнт за 2023 рік"},
        {"YEARS.dat", "2023=", "", "YEARS.dat): немає коефіцієнта за 2023 рік"}, // a truncated file
        {"NGO.dat", nrdLine, nrdLine + "\tabc", "NGO.dat, рядок "},
        {"NGO.dat", nrdLine, nrdLine + "\tNaN", "(Нрд): \"NaN\""},
        {"NGO.dat", nrdLine, nrdLine + "\tinf", "(Нрд): \"inf\""},
        {"NGO.dat", nrdLine, nrdLine + "\t1e400", "(Нрд): \"1e400\""},
        {"NGO.dat", nrdLine, nrdLine + "\t-140", "(Нрд): \"-140\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        TProgramFolder folder;
        const QString path = folder.dir.File(c.file);
        if (c.line.isEmpty()) {
            // Cut off from the year on.
            QStringList lines = ReadRefLines(path).Lines;
            lines = lines.mid(0, static_cast<int>(lines.indexOf(QRegularExpression("2023=.*"))));
            ASSERT_TRUE(WriteRefLines(path, lines));
        } else {
            ReplaceRefLine(path, c.start, c.line);
        }
        // Each damaged file is tried in a run that only prints and in one that writes, and both
        // must refuse it.
        for (const bool write : {false, true}) {
            SCOPED_TRACE(write ? "--write" : "print only");
            // Built by hand rather than with Options, so that the print-only run has no --out-dir.
            QStringList args{"--population", "2400", "--zone-id", "123456"};
            if (write) args << "--out-dir" << folder.dir.File("out");
            args << "x.xml";
            TNgoCommandLine options;
            ASSERT_EQ(ParseNgoCommandLine(args, &options), "");
            TBatchValuation batch(options, nullptr, GlobalVar().Settings);
            const TPlotOutcome o = batch.ValueFile(source);
            EXPECT_EQ(o.Status, NgoFileError);
            EXPECT_TRUE(o.Error.startsWith("Оцінку зупинено: ")) << o.Error.toStdString();
            EXPECT_TRUE(o.Error.contains(QString::fromUtf8(c.named))) << o.Error.toStdString();
            EXPECT_TRUE(o.Written.isEmpty());
            // Holds for the print-only run too, since no output folder was given there.
            EXPECT_TRUE(QDir(folder.dir.File("out")).isEmpty());
            const QString text = PlotOutcomeText(o);
            EXPECT_FALSE(text.contains("ОЦІНКА=")) << text.toStdString();
            EXPECT_TRUE(text.contains(o.Error));
            EXPECT_FALSE(QJsonDocument::fromJson(PlotOutcomeJson(o)).object().contains("amount"));
        }
    }
}

// A value given on the command line that makes the amount zero or negative is refused as well.
TEST(BatchValuation, AnAmountThatIsNoValuationIsNeverPrinted) {
    TProgramFolder folder;
    TBatchValuation batch(Options({"--population", "2400", "--set", "Km1=-1"}, folder.dir.File("out")),
                          nullptr, GlobalVar().Settings);
    const TPlotOutcome o = batch.ValueFile(TestDataPath("exchange/parcel-6-vertices.xml"));
    // A command-line value is at fault here, so the plot is reported as needing a choice, unlike
    // the reference-file cases, which are file errors.
    EXPECT_EQ(o.Status, NgoNeedsChoice);
    EXPECT_TRUE(o.Error.startsWith("Оцінку зупинено: оцінка за цими коефіцієнтами не є числом більше 0"))
        << o.Error.toStdString();
    EXPECT_TRUE(o.AmountText.isEmpty());
    EXPECT_FALSE(PlotOutcomeText(o).contains("ОЦІНКА="));
    EXPECT_TRUE(QDir(folder.dir.File("out")).isEmpty());
}

// A plot whose boundary cannot be walked from its lines and points is refused with the wizard's message
// and nothing is written (before, the file went out with empty PointInfo, Polyline and Externals, or with
// a ring that walked back over itself).
TEST(BatchValuation, PlotsWhoseBoundaryCannotBeWalkedAreRefused) {
    const QByteArray original = ReadBytes(TestDataPath("exchange/parcel-6-vertices.xml"));
    // The ring's closing line from point 6 back to point 1, together with the whitespace before
    // </Lines>, so the replacement hits only this one place.
    const QByteArray line4 = "<Line><ULID>4</ULID><FP>6</FP><TP>1</TP></Line>\n                    </Lines>";
    ASSERT_TRUE(original.contains(line4));
    const struct {
        const char* replacement;
        const char* message;
    } cases[] = {
        {"<Line><ULID>44</ULID><FP>6</FP><TP>1</TP></Line>\n                    </Lines>",
         "Зчитування файлу: Неможливо створити межі (Блок Ділянкa)  Не знайдено лінію ULID=44 у блоці "
         "Polyline"},
        {"<Line><ULID>4</ULID><FP>3</FP><TP>1</TP></Line>\n                    </Lines>",
         "Точка FP=3 не є кінцем лінії ULID=4 у блоці Polyline"},
        {"<Line><ULID>4</ULID><FP>6</FP><TP>5</TP></Line>\n                    </Lines>",
         "Точка TP=5 не є кінцем лінії ULID=4 у блоці Polyline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replacement);
        TProgramFolder folder;
        QByteArray xml = original;
        // The altered source is written into the fresh folder, so each case starts from the
        // untouched original.
        xml.replace(line4, c.replacement);
        const QString source = folder.dir.File("plot.xml");
        WriteBytes(source, xml);
        TBatchValuation batch(Options({"--population", "2400"}, folder.dir.File("out")), nullptr,
                              GlobalVar().Settings);
        const TPlotOutcome o = batch.ValueFile(source);
        EXPECT_EQ(o.Status, NgoFileError);
        EXPECT_TRUE(o.Error.contains(QString::fromUtf8(c.message))) << o.Error.toStdString();
        EXPECT_TRUE(o.Written.isEmpty());
        EXPECT_TRUE(QDir(folder.dir.File("out")).isEmpty());
    }
}

} // namespace
