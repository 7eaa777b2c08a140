/*
 * Checks how a template becomes a node library and how a valuation exchange file is opened into a
 * temporary working copy. BuildNodeLibrary reads a loaded template and fills a TNodeLibrary with
 * deep copies of fragments, each keyed by parent and element name and looked up with Find. The
 * OpenValuation fixture points each TOpenHooks callback at its own fields, so a test can see what
 * OpenValuationFile did to the shared TOpenExchangeFile, the log and the temp folder.
 * NodeLibrary() is cleared in SetUp and TearDown, so no fixture test sees entries left by another.
 */
#include "exchange/OpenExchangeFile.h"
#include "common/CodePage.h"
#include "common/Files.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "exchange/ExchangePaths.h"
#include "exchange/NodeLibrary.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Reads the template straight from the build-time program directory, not from a copied test
// directory, so nothing a fixture deletes or replaces affects it.
QString TemplateInProgram() {
    return QStringLiteral(ZEMLYAR_PROGRAM_DIR) + "/IN4XMLSchema.xml";
}

// Keys are built as ParentName/ElementName in the order the library holds them. Duplicates are
// kept, which is why the same DeterminationMethod/ExhangeFileCoordinates key appears four times at
// the end.
TEST(NodeLibraryBuild, EntriesInOrderFromTheTemplate) {
    ExchangeDocument templ;
    const TStatus loaded = templ.LoadFromFile(TemplateInProgram());
    ASSERT_TRUE(loaded) << loaded.Error().toStdString();
    TNodeLibrary lib;
    ASSERT_TRUE(BuildNodeLibrary(lib, templ));
    QStringList keys;
    for (const TNodeLibItem& item : lib.Items())
        keys << item.ParentName + "/" + item.ElementName;
    const QStringList expected = {
        "Executor/TaxNumber", "Executor/EDRPOU", "Executor/EDDRNumber",
        // the template has no AdditionalPart\TerritorialZoneInfo, so these come from InfoLandWork only
        "ContactInfo/Phone", "ContactInfo/Fax", "ContactInfo/Email", "CoordinateSystem/SC42",
        "CoordinateSystem/SC42_3", "CoordinateSystem/Local", "CoordinateSystem/USC2000",
        "CoordinateSystem/WGS84", "CoordinateSystem/SC63 \"X\"", "CoordinateSystem/SC63 \"C\"",
        "CoordinateSystem/SC63 \"P\"", "CoordinateSystem/SC63 \"T\"", "HeightSystem/EVRS",
        "HeightSystem/Baltic", "HeightSystem/Baltic77", "HeightSystem/Other", "MeasurementUnit/M",
        "MeasurementUnit/Km", "MeasurementUnit/Other", "DeterminationMethod/Survey",
        "DeterminationMethod/GPS", "DeterminationMethod/Digitization", "DeterminationMethod/Photogrammetry",
        "PointInfo/Point", "Polyline/PL", "Externals/Boundary", "ValuationDistricts/ValuationDistrict",
        "NormativValuation/NaturalAgriculturalsDistrict", "AgroGroups/AgroGroup",
        "TechDocumentation/DocumentList", "DeterminationMethod/ExhangeFileCoordinates",
        "DeterminationMethod/ExhangeFileCoordinates", "DeterminationMethod/ExhangeFileCoordinates",
        "DeterminationMethod/ExhangeFileCoordinates"};
    // The whole list is compared at once, so a missing, extra or reordered entry fails here.
    EXPECT_EQ(keys, expected);

    // Each zone variant is its own SC63; the point fragment carries Survey only.
    for (const char* zone : {"X", "C", "P", "T"}) {
        // The library name carries the zone in quotes, but the stored node is still named SC63,
        // and its first child is named after the zone.
        const pugi::xml_node sc = lib.Find("CoordinateSystem", QStringLiteral("SC63 \"%1\"").arg(zone));
        ASSERT_TRUE(sc) << zone;
        EXPECT_STREQ(sc.name(), "SC63");
        EXPECT_STREQ(sc.first_child().name(), zone);
    }
    // The library's Point copy keeps only Survey under DeterminationMethod. The template path read
    // below still counts both gps and Survey, so the narrowing is done on the copy and the
    // template is left as it was.
    const pugi::xml_node point = lib.Find("PointInfo", "Point");
    QStringList methods;
    for (pugi::xml_node m : point.child("DeterminationMethod").children())
        methods << ElementName(m);
    EXPECT_EQ(methods, QStringList({"Survey"}));
    // SplitPath turns the backslash-separated path into element names for FindNodeAtPath, starting
    // from the document element.
    const pugi::xml_node templMethods = FindNodeAtPath(
        templ.DocumentElement(), {}, SplitPath(R"(InfoPart\MetricInfo\PointInfo\Point\DeterminationMethod)"));
    EXPECT_EQ(CountChildrenNamed(templMethods, "gps") + CountChildrenNamed(templMethods, "Survey"), 2)
        << "the template itself keeps every variant";
    // A pair that was never added gives a null node. Names are compared exactly, so a lower-case
    // parent does not match.
    EXPECT_FALSE(lib.Find("Executor", "Phone"));
    EXPECT_FALSE(lib.Find("executor", "TaxNumber")); // exact names
}

TEST(NodeLibraryBuild, AbsentPathsAreSkippedAndCopiesAreDeep) {
    ExchangeDocument templ;
    // The only template path present is Polyline/PL. Every other path the builder looks for is
    // absent and is skipped without failing the build, so exactly one item results.
    ASSERT_TRUE(templ.LoadFromBytes(R"(<UkrainianCadastralExchangeFile><InfoPart><MetricInfo><Polyline>
        <PL><ULID>7</ULID></PL></Polyline></MetricInfo></InfoPart></UkrainianCadastralExchangeFile>)"));
    TNodeLibrary lib;
    ASSERT_TRUE(BuildNodeLibrary(lib, templ));
    ASSERT_EQ(lib.Items().size(), 1u);
    // Clearing the source document before the read below shows that the library holds its own deep
    // copy: ULID still reads "7".
    templ.Clear(); // the copy outlives its source
    EXPECT_EQ(ReadValuesAtPath(lib.Find("Polyline", "PL"), {}, {}, {"ULID"}, "", false), "7");

    // Add accepts a duplicate key. Find returns the first entry for a key, so the null node added
    // first hides the valid PL copy added after it.
    lib.Add("A", "B", pugi::xml_node());
    lib.Add("A", "B", lib.Find("Polyline", "PL"));
    EXPECT_FALSE(lib.Find("A", "B")); // the first match wins, even an empty one

    ExchangeDocument other;
    ASSERT_TRUE(other.LoadFromBytes("<Other/>"));
    // A root other than UkrainianCadastralExchangeFile fails with a message that names the root,
    // and an empty, never-loaded document also fails.
    const TStatus built = BuildNodeLibrary(lib, other);
    EXPECT_FALSE(built);
    EXPECT_EQ(built.Error(), "Шаблон не є обмінним файлом: кореневий елемент \"Other\".");
    EXPECT_FALSE(BuildNodeLibrary(lib, ExchangeDocument()));
}

// LogLine collects text in log. BuildMapObjects increments built, counts the Point elements, and
// then throws or returns coordinatesRead. RebuildNavigator stores the root element's name.
// throwOnBuild and coordinatesRead let a test choose how geometry building ends.
class OpenValuation : public ::testing::Test {
protected:
    void SetUp() override {
        NodeLibrary().Clear();
        // Puts the template into the test program directory where OpenValuationFile looks for it.
        // Failure cases delete or replace this copy, not the program's own.
        ASSERT_TRUE(program.CopyFromProgram("IN4XMLSchema.xml"));
        hooks.LogLine = [this](const QString& t) { log << t; };
        hooks.BuildMapObjects = [this](ExchangeDocument& d) {
            ++built;
            // Points are counted inside the hook because the opened document is emptied once
            // OpenValuationFile returns, so it cannot be counted afterwards.
            points = CountChildrenNamed(
                FindNodeAtPath(d.DocumentElement(), {}, {"InfoPart", "MetricInfo", "PointInfo"}), "Point");
            if (throwOnBuild) throw std::runtime_error("зламана геометрія");
            // The returned value ends up in file.CoordinatesLoaded, as the
            // UnreadableCoordinatesStillOpen test shows.
            return coordinatesRead;
        };
        hooks.RebuildNavigator = [this](ExchangeDocument& d) {
            navigatorRoot = ElementName(d.DocumentElement());
        };
    }
    void TearDown() override { NodeLibrary().Clear(); }
    // Lists everything in the settings' temp directory except . and .., so a test can check for
    // one working folder or for none.
    QStringList TempEntries() const {
        return QDir(GlobalVar().Settings.TempDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    TTestProgramDir program;
    // Built from the shared GlobalVar settings, so its temp directory and template location follow
    // those settings.
    TOpenExchangeFile file{GlobalVar().Settings};
    TOpenHooks hooks;
    QStringList log;
    int built = 0;
    // Starts at -1 so that a hook never called is not mistaken for a file with zero points.
    int points = -1;
    bool throwOnBuild = false;
    bool coordinatesRead = true;
    QString navigatorRoot;
};

TEST_F(OpenValuation, EveryRealAndGeneratedFileOpens) {
    const char* names[] = {"land-management-lease-sublease.xml",
                           "land-management-placeholders-points.xml",
                           "land-management-placeholders.xml",
                           "land-management-urban-4624280900.xml",
                           "parcel-6-vertices.xml",
                           "parcel-with-hole-cp1251.xml",
                           "three-neighbours.xml"};
    for (const char* name : names) {
        const QString source = TestDataPath(QStringLiteral("exchange/") + name);
        // Closing before each file removes the previous working folder, which keeps the one-entry
        // check below true across the loop.
        file.CloseWorkingFolder();
        // The working copy goes into a new folder under TempDir and keeps the source's base name
        // with a .xml extension.
        const QString wc = NewWorkingCopyPath(file.TempDir, source);
        ASSERT_FALSE(wc.isEmpty());
        EXPECT_TRUE(wc.startsWith(GlobalVar().Settings.TempDir + "/"));
        EXPECT_EQ(QFileInfo(wc).fileName(), FileNameOnly(name) + ".xml");
        log.clear();
        ASSERT_TRUE(OpenValuationFile(file, source, wc, hooks))
            << name << ": " << log.join('|').toStdString();
        EXPECT_TRUE(log.isEmpty()) << name;
        EXPECT_EQ(file.WorkingCopy, wc);
        EXPECT_TRUE(file.CoordinatesLoaded);
        // The working copy is a byte-for-byte copy of the source, including the cp1251 file;
        // opening does not rewrite it.
        EXPECT_EQ(ReadBytes(wc), ReadBytes(source)) << name;
        EXPECT_EQ(navigatorRoot, "UkrainianCadastralExchangeFile");
        // The raw "<Point>" count in the source has to equal the Point elements the hook saw in
        // the parsed document.
        EXPECT_EQ(points, ReadBytes(source).count("<Point>")) << name;
        EXPECT_FALSE(file.Document().IsActive()) << "emptied after opening";
        EXPECT_TRUE(file.XMLDocument_TEMPL.IsActive());
        EXPECT_EQ(TempEntries().size(), 1) << "only the current working folder";
    }
    // The library built on the first open stays filled across the loop, because the fixture clears
    // it only in SetUp and TearDown.
    EXPECT_FALSE(NodeLibrary().IsEmpty());
    file.CloseWorkingFolder();
    EXPECT_TRUE(TempEntries().isEmpty());
    EXPECT_TRUE(file.WorkingCopy.isEmpty());
}

// An exception from BuildMapObjects is caught and logged with the "Помилка парсингу файлу: "
// prefix. Opening still succeeds and the navigator is still rebuilt, but CoordinatesLoaded stays
// false.
TEST_F(OpenValuation, GeometryFailureStillOpens) {
    throwOnBuild = true;
    const QString wc = NewWorkingCopyPath(file.TempDir, "Ділянка.XML");
    // The file name is lower-cased, extension included: "Ділянка.XML" becomes ".../ділянка.xml".
    EXPECT_TRUE(wc.endsWith("/ділянка.xml"));
    ASSERT_TRUE(OpenValuationFile(file, TestDataPath("exchange/parcel-6-vertices.xml"), wc, hooks));
    EXPECT_EQ(log, QStringList({"Помилка парсингу файлу: зламана геометрія"}));
    EXPECT_FALSE(file.CoordinatesLoaded);
    EXPECT_EQ(file.WorkingCopy, wc);
    EXPECT_EQ(navigatorRoot, "UkrainianCadastralExchangeFile");
}

// A false return from BuildMapObjects is a quiet outcome. Nothing is logged, the file counts as
// open, and only CoordinatesLoaded records the problem.
TEST_F(OpenValuation, UnreadableCoordinatesStillOpen) {
    coordinatesRead = false;
    const QString wc = NewWorkingCopyPath(file.TempDir, "x.xml");
    ASSERT_TRUE(OpenValuationFile(file, TestDataPath("exchange/parcel-6-vertices.xml"), wc, hooks));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(file.CoordinatesLoaded);
    EXPECT_EQ(file.WorkingCopy, wc);
}

// Each failure must log exactly one line, return false and clear WorkingCopy and CoordinatesLoaded
// even though both are set beforehand. It must also delete the new working folder and never reach
// BuildMapObjects.
TEST_F(OpenValuation, FailuresLogTheirTextAndLeaveNoWorkingFolder) {
    const QString good = TestDataPath("exchange/parcel-6-vertices.xml");
    const QString lying = program.File("lying.xml");
    // The header declares UTF-8 while the body holds cp1251 bytes, so loading reports the mismatch
    // on the second line.
    WriteBytes(lying, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UkrainianCadastralExchangeFile>" +
                          ToCp1251("Київ") + "</UkrainianCadastralExchangeFile>\n");
    const QString badTemplate = program.File("bad-template.xml");
    WriteBytes(badTemplate, "<NotAnExchangeFile/>");

    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString source;
        QString expected;
    };
    const Case cases[] = {
        {"template missing", [&] { QFile::remove(TemplateFile(GlobalVar().Settings)); }, good,
         "Помилка завантаження файлу: Файл \"" + TemplateFile(GlobalVar().Settings) + "\" не знайдено."},
        {"catalogue",
         [&] {
             QFile::remove(TemplateFile(GlobalVar().Settings));
             QFile::copy(badTemplate, TemplateFile(GlobalVar().Settings));
         },
         good,
         "Помилка завантаження бібліотек XSD схеми: Шаблон не є обмінним файлом: кореневий елемент "
         "\"NotAnExchangeFile\"."},
        {"source missing", [&] {}, program.File("немає.xml"),
         "Помилка завантаження файлу: Не вдалось скопіювати файл \"" + program.File("немає.xml") + "\""},
        {"lying declaration", [&] {}, lying,
         "Помилка завантаження файлу: Вміст файлу не відповідає кодуванню UTF-8, вказаному в заголовку XML "
         "(рядок 2)."},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty library and a fresh template, since the previous case may
        // have deleted or replaced the template. The catalogue case also needs the library empty
        // so that it is built again from the bad template.
        NodeLibrary().Clear();
        ASSERT_TRUE(program.CopyFromProgram("IN4XMLSchema.xml"));
        c.arrange();
        log.clear();
        const QString wc = NewWorkingCopyPath(file.TempDir, c.source);
        // Both are set to non-default values so that the checks below prove the failure cleared
        // them.
        file.WorkingCopy = wc;
        file.CoordinatesLoaded = true;
        EXPECT_FALSE(OpenValuationFile(file, c.source, wc, hooks)) << c.name;
        EXPECT_EQ(log, QStringList({c.expected})) << c.name;
        EXPECT_TRUE(file.WorkingCopy.isEmpty()) << c.name;
        EXPECT_FALSE(file.CoordinatesLoaded) << c.name;
        EXPECT_TRUE(TempEntries().isEmpty()) << c.name << ": the new working folder is gone";
        EXPECT_FALSE(file.Document().IsActive()) << c.name;
    }
    // None of the cases gets as far as building map objects.
    EXPECT_EQ(built, 0);
}

// PrepareWorkingCopy creates the folder and records the path and NamesFile, the template's base
// name with .names in ProgramDir. A second call deletes the old folder, resets CoordinatesLoaded
// and empties both documents.
TEST_F(OpenValuation, PrepareWorkingCopyReplacesTheOldFolder) {
    const QString first = PrepareWorkingCopy(file, "/a/Перша.XML");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.endsWith("/перша.xml"));
    EXPECT_EQ(file.WorkingCopy, first);
    EXPECT_EQ(file.NamesFile, GlobalVar().Settings.ProgramDir + "/IN4XMLSchema.names");
    ASSERT_TRUE(OpenValuationFile(file, TestDataPath("exchange/parcel-6-vertices.xml"), first, hooks));
    // The XML document is loaded here only so that the next PrepareWorkingCopy can be seen
    // emptying it.
    ASSERT_TRUE(file.XMLDocument_XML.LoadFromFile(first));

    const QString second = PrepareWorkingCopy(file, "/b/друга.xml");
    EXPECT_NE(QFileInfo(second).absolutePath(), QFileInfo(first).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath())) << "the old working folder is deleted";
    EXPECT_TRUE(QFileInfo(QFileInfo(second).absolutePath()).isDir());
    EXPECT_FALSE(file.CoordinatesLoaded);
    EXPECT_FALSE(file.XMLDocument_XML.IsActive());
    EXPECT_FALSE(file.XMLDocument_TEMPL.IsActive());
    EXPECT_EQ(TempEntries().size(), 1);

    // A later refusal (the map view, say) takes the new folder away again.
    file.CloseWorkingFolder();
    EXPECT_TRUE(TempEntries().isEmpty());
}

// A missing file gives false rather than an error, the same answer as a file without the tag.
TEST(OpenPrecheck, NormativValuationTag) {
    EXPECT_TRUE(HasNormativValuationTag(TemplateInProgram()));
    EXPECT_FALSE(HasNormativValuationTag(TestDataPath("exchange/parcel-6-vertices.xml")));
    EXPECT_FALSE(HasNormativValuationTag("/no/such/file.xml"));
}

} // namespace
