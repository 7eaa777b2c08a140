/*
 * Checks CreateValuationFile, which fills the program's template from a source exchange file and a
 * TValuationHandOver of form texts, and the save functions that write geometry regenerated from a
 * TValuationGeometry. TWriterFixture copies the template into a test program directory and counts
 * hook calls. TSaveFixture builds on it by creating a file first, so each save test starts from a
 * fresh working copy. Element paths are backslash-separated and read with FindNodeAtPath. A #n
 * suffix picks a numbered occurrence, so PL#4 exists for a four-sided square and PL#5 does not.
 */
#include "mapexchange/ValuationFileWriter.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/RecordingSink.h"
#include "exchange/ExchangePaths.h"
#include "exchange/WriterTexts.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

namespace {

// Path of the NormativValuation block, which most valuation checks below extend.
const QString kNv = QStringLiteral("InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation");

// Decimal commas in the hand-over come out as points in the written file. For example, EFileRaKlk
// "1,5" is read back as Klk "1.5", and "1,1" at position 4 of PsrRow is read back as Kpsgr/Arable
// "1.1".
TValuationHandOver SampleHandOver() {
    TValuationHandOver h;
    h.EFileTerrCode = "021";
    h.EFileTerrID = "123456";
    h.EFileObl = "Київська область";
    h.EFileKoatuu = "3224980400";
    h.EFileRaion = "Фастівський район";
    h.EFileRada = "Борівська сільська рада, с. Борова";
    h.EFileSq = "0.1079";
    h.EFileYear = "2026";
    h.EFilePopul = "1500";
    h.Coefficients = {
        {"Nrd", "1125"}, {"Km1", "1.2"},         {"Km2", "1.0"},       {"Km3", "1.05"},
        {"Kmc1", "1.1"}, {"KmcIndustry", "1.0"}, {"KmcHealth", "1.0"}, {"KmcNatureReserve", "1.0"},
        {"Kls", "1.0"}};
    h.EFileRaNo = "1";
    h.EFileRaKm4 = "1,0";
    h.EFileRaKlk = "1,5";
    h.EFileApproveBy = "Борівська сільська рада";
    h.EFileApproveDt = "20.05.2025";
    h.EFileApproveNo = "838-55-VIII";
    h.EPSRNdx = "2";
    h.PsrRow = {"", "Київська", "27", "Лісостеп", "1,1", "1,2", "0,9", "0,8", "1,0", "45", "-", "30", "-"};
    h.AgroRows = {{"1", "53г", "0,1079", "40", "-", "38", "-"}};
    return h;
}

// Returns "<missing>" for an absent path, so a missing element cannot pass a check that expects an
// empty text.
QString Text(pugi::xml_node root, const QString& path) {
    pugi::xml_node n = FindNodeAtPath(root, {}, SplitPath(path));
    return n ? ElementText(n) : QStringLiteral("<missing>");
}

bool Has(pugi::xml_node root, const QString& path) {
    return FindNodeAtPath(root, {}, SplitPath(path));
}

// Prints without indentation, so two subtrees compare by content whatever the layout of the files
// they came from.
QString Xml(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// The constructor copies the template and points LogLine, BuildMapObjects and RebuildNavigator at
// the counters. BuildMapObjects always reports success. Tests change source, hooks or the
// working-copy path before calling Create, which passes this fixture's file and hooks.
struct TWriterFixture {
    TTestProgramDir dir;
    TRecordingSink sink;
    TOpenExchangeFile file{GlobalVar().Settings};
    QStringList log;
    int mapBuilds = 0, navigatorBuilds = 0;
    TCreateHooks hooks;
    QString source = TestDataPath("exchange/parcel-6-vertices.xml");

    TWriterFixture() {
        EXPECT_TRUE(dir.CopyFromProgram("IN4XMLSchema.xml"));
        hooks.LogLine = [this](const QString& line) { log << line; };
        hooks.BuildMapObjects = [this](ExchangeDocument&) {
            ++mapBuilds;
            return true;
        };
        hooks.RebuildNavigator = [this](ExchangeDocument&) { ++navigatorBuilds; };
    }
    QString NewWorkingCopy() { return NewWorkingCopyPath(file.TempDir, source); }
    bool Create(const TValuationHandOver& h, const QString& workingCopy) {
        return CreateValuationFile(file, source, workingCopy, h, hooks);
    }
};

TEST(CreateValuationFile, FillsTheTemplateFromTheSourceAndTheHandOver) {
    TWriterFixture f;
    const QString wc = f.NewWorkingCopy();
    ASSERT_TRUE(f.Create(SampleHandOver(), wc)) << f.log.join("\n").toStdString();
    EXPECT_EQ(f.file.WorkingCopy, wc);
    EXPECT_TRUE(f.file.CoordinatesLoaded);
    EXPECT_EQ(f.mapBuilds, 1);
    EXPECT_EQ(f.navigatorBuilds, 1);
    // After creating, the filled source document is emptied and the template is loaded again for
    // the next use.
    EXPECT_FALSE(f.file.XMLDocument_XML.IsActive()) << "the source is emptied";
    EXPECT_TRUE(f.file.XMLDocument_TEMPL.IsActive()) << "the template is loaded again";

    ExchangeDocument out, src;
    ASSERT_TRUE(out.LoadFromFile(wc));
    ASSERT_TRUE(src.LoadFromFile(f.source));
    const pugi::xml_node r = out.DocumentElement(), s = src.DocumentElement();

    // Service block.
    EXPECT_EQ(Text(r, "AdditionalPart\\ServiceInfo\\FileID\\FileDate"),
              QDate::currentDate().toString("yyyy-MM-dd"));
    // 36 characters is the hyphenated GUID form, and the next check rules out the all-zero value.
    EXPECT_EQ(Text(r, "AdditionalPart\\ServiceInfo\\FileID\\FileGUID").size(), 36);
    EXPECT_NE(Text(r, "AdditionalPart\\ServiceInfo\\FileID\\FileGUID"),
              "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Text(r, "AdditionalPart\\ServiceInfo\\FormatVersion"), "0.12");
    EXPECT_EQ(Text(r, "AdditionalPart\\ServiceInfo\\Software"), GlobalVar().AppName);
    // The receiver elements in the template are removed rather than left empty.
    EXPECT_FALSE(Has(r, "AdditionalPart\\ServiceInfo\\ReceiverName"));
    EXPECT_FALSE(Has(r, "AdditionalPart\\ServiceInfo\\ReceiverIdentifier"));

    // The organisation and the metric block as in the source (without the licence).
    EXPECT_EQ(Text(r, "AdditionalPart\\InfoLandWork\\Executor\\CompanyName"),
              "ТОВ «Умовне землевпорядне бюро»");
    EXPECT_FALSE(Has(r, "AdditionalPart\\InfoLandWork\\Executor\\License"));
    EXPECT_FALSE(Has(r, "AdditionalPart\\InfoLandWork\\Executor\\TaxNumber")) << "all children replaced";
    // MetricInfo is copied from the source unchanged, which is why raw printing of both subtrees
    // must match.
    EXPECT_EQ(Xml(FindNodeAtPath(r, {}, SplitPath("InfoPart\\MetricInfo"))),
              Xml(FindNodeAtPath(s, {}, SplitPath("InfoPart\\MetricInfo"))));

    // Documentation: DraftingDate into DateDrafted, the lists with the second and later reversed.
    const QString doc = "InfoPart\\TerritorialZoneInfo\\TechDocumentation";
    EXPECT_EQ(Text(r, doc + "\\DocumentationType"), "006");
    EXPECT_EQ(Text(r, doc + "\\DateDrafted"), "2025-05-20");
    EXPECT_FALSE(Has(r, doc + "\\BookNumber"));
    EXPECT_FALSE(Has(r, doc + "\\DateSigned"));
    QStringList lists;
    for (pugi::xml_node n : FindNodeAtPath(r, {}, SplitPath(doc)).children("DocumentList"))
        lists << ElementText(n);
    EXPECT_EQ(lists, (QStringList{"001", "042", "041", "040", "036", "022", "021", "014", "013", "008", "007",
                                  "002"}));

    // Approval and zone.
    EXPECT_EQ(Text(r, "InfoPart\\TerritorialZoneInfo\\DocumentationApproval\\ApprovalDate"), "2025-05-20");
    EXPECT_EQ(Text(r, "InfoPart\\TerritorialZoneInfo\\DocumentationApproval\\ApprovedBy"),
              "Борівська сільська рада");
    // TerritorialZoneID takes EFileTerrID. The short number and the zone name are not written at
    // all.
    EXPECT_EQ(Text(r, "InfoPart\\TerritorialZoneInfo\\TerritorialZoneNumber\\TerritorialZoneID"), "123456");
    EXPECT_FALSE(Has(r, "InfoPart\\TerritorialZoneInfo\\TerritorialZoneNumber\\TerritorialZoneShortNumber"));
    EXPECT_FALSE(Has(r, "InfoPart\\TerritorialZoneInfo\\TerritorialZoneName"));

    // The valuation block.
    EXPECT_EQ(Text(r, kNv + "\\DescriptionOfTerritory\\Rada"), "Борівська сільська рада, с. Борова");
    EXPECT_EQ(Text(r, kNv + "\\Nrd"), "1125");
    EXPECT_EQ(Text(r, kNv + "\\KmcIndustry"), "1.0");
    EXPECT_EQ(Text(r, kNv + "\\AreaTerritory\\Size"), "0.1079");
    EXPECT_EQ(Text(r, kNv + "\\ValuationDistricts\\ValuationDistrict\\Klk"), "1.5");
    EXPECT_EQ(Text(r, kNv + "\\ValuationDistricts\\ValuationDistrict\\DistrictArea\\Size"), "0.1079");
    const QString nad = kNv + "\\NaturalAgriculturalsDistrict";
    // Number and name are positions 2 and 3 of PsrRow, and Arable is position 4 with its comma
    // turned into a point.
    EXPECT_EQ(Text(r, nad + "\\AgrDistrictNumber"), "27");
    EXPECT_EQ(Text(r, nad + "\\AgrDistrictName"), "Лісостеп");
    EXPECT_EQ(Text(r, nad + "\\Kpsgr\\Arable"), "1.1");
    EXPECT_EQ(Text(r, nad + "\\Kpsgr\\Nsg"), "1.0");
    EXPECT_EQ(Text(r, nad + "\\Bpsgr\\PerennialPlants"), "0");
    EXPECT_EQ(Text(r, nad + "\\AgroGroups\\AgroGroup\\CodeAgroGroup"), "53г");
    EXPECT_EQ(Text(r, nad + "\\AgroGroups\\AgroGroup\\AgroGroupArea\\Size"), "0.1079");
    EXPECT_EQ(Text(r, nad + "\\AgroGroups\\AgroGroup\\Bagr\\Pasture"), "0");

    // Every object starts with the parcel's contour.
    const QString parcel = Xml(FindNodeAtPath(
        s, {},
        SplitPath(
            "InfoPart\\CadastralZoneInfo\\CadastralQuarters\\CadastralQuarterInfo\\Parcels\\ParcelInfo\\"
            "ParcelMetricInfo\\Externals")));
    for (const QString& path : {QString("InfoPart\\TerritorialZoneInfo\\Externals"), kNv + "\\Externals",
                                kNv + "\\ValuationDistricts\\ValuationDistrict\\Externals",
                                nad + "\\Externals", nad + "\\AgroGroups\\AgroGroup\\Externals"})
        EXPECT_EQ(Xml(FindNodeAtPath(r, {}, SplitPath(path))), parcel) << path.toStdString();

    // The documentation's executor and chief come from the organisation.
    EXPECT_EQ(Text(r, "InfoPart\\TerritorialZoneInfo\\Executor\\ExecutorName\\LastName"), "Гончаренко");
    EXPECT_EQ(Text(r, "InfoPart\\TerritorialZoneInfo\\Chief\\ChiefName\\LastName"), "Дяченко");
    EXPECT_TRUE(f.log.isEmpty()) << f.log.join("\n").toStdString();
}

// The working copy is written as filled: even with a place for the check's points and lines, its metric
// block is the source's whole.
TEST(CreateValuationFile, TheWorkingCopyKeepsTheWholeMetricBlock) {
    TWriterFixture f;
    TMetricTables metric;
    // Giving the hooks a metric table to fill must not shorten the MetricInfo written to the
    // working copy.
    f.hooks.SourceMetric = &metric;
    const QString wc = f.NewWorkingCopy();
    ASSERT_TRUE(f.Create(SampleHandOver(), wc)) << f.log.join("\n").toStdString();
    ExchangeDocument out, src;
    ASSERT_TRUE(out.LoadFromFile(wc));
    ASSERT_TRUE(src.LoadFromFile(f.source));
    EXPECT_EQ(Xml(FindNodeAtPath(out.DocumentElement(), {}, SplitPath("InfoPart\\MetricInfo"))),
              Xml(FindNodeAtPath(src.DocumentElement(), {}, SplitPath("InfoPart\\MetricInfo"))));
}

// With both flags off, DocumentationApproval and the zone's own Externals are removed, but
// NormativValuation keeps its Boundary.
TEST(CreateValuationFile, CheckBoxesOffRemoveApprovalAndZoneContour) {
    TWriterFixture f;
    TValuationHandOver h = SampleHandOver();
    h.CBBlockCreateApprove = false;
    h.CBBlockCreateTerrZona = false;
    const QString wc = f.NewWorkingCopy();
    ASSERT_TRUE(f.Create(h, wc));
    ExchangeDocument out;
    ASSERT_TRUE(out.LoadFromFile(wc));
    EXPECT_FALSE(Has(out.DocumentElement(), "InfoPart\\TerritorialZoneInfo\\DocumentationApproval"));
    EXPECT_FALSE(Has(out.DocumentElement(), "InfoPart\\TerritorialZoneInfo\\Externals"));
    EXPECT_TRUE(Has(out.DocumentElement(), kNv + "\\Externals\\Boundary"));
}

// With RBOrganFromDB set, Create asks FindOrganisation for EDefLicenziat and fills Executor from
// the returned columns. Elements whose column is absent from the row, such as Fax, Email,
// Address/Block and the chief's Qualification, are removed, and an EDRPOU value removes TaxNumber.
TEST(CreateValuationFile, OrganisationFromTheReferenceTable) {
    TWriterFixture f;
    TValuationHandOver h = SampleHandOver();
    h.RBOrganFromDB = true;
    h.EDefLicenziat = "Бюро";
    QString asked;
    f.hooks.FindOrganisation = [&asked](const QString& name, TOrganisationRow* row) {
        asked = name;
        row->insert("повна_назва", "ТОВ \"Бюро\"");
        row->insert("едрпо", "12345678");
        row->insert("відповідальна_прізвище", "Коваль");
        row->insert("виконавець_сертиф_номер", "777");
        row->insert("телефон1", "0441234567");
        row->insert("адреса_область", "Київська область");
        return TStatus();
    };
    const QString wc = f.NewWorkingCopy();
    ASSERT_TRUE(f.Create(h, wc));
    EXPECT_EQ(asked, "Бюро");
    ExchangeDocument out;
    ASSERT_TRUE(out.LoadFromFile(wc));
    const pugi::xml_node r = out.DocumentElement();
    const QString ex = "AdditionalPart\\InfoLandWork\\Executor";
    EXPECT_EQ(Text(r, ex + "\\CompanyName"), "ТОВ \"Бюро\"");
    EXPECT_EQ(Text(r, ex + "\\EDRPOU"), "12345678");
    EXPECT_FALSE(Has(r, ex + "\\TaxNumber")) << "a company code removes the tax number";
    EXPECT_FALSE(Has(r, ex + "\\Chief\\Qualification")) << "no certificate of the responsible person";
    EXPECT_EQ(Text(r, ex + "\\Executor\\Qualification\\QualificationNumber"), "777");
    EXPECT_FALSE(Has(r, ex + "\\Executor\\ContactInfo\\Fax"));
    EXPECT_FALSE(Has(r, ex + "\\Executor\\ContactInfo\\Email"));
    EXPECT_FALSE(Has(r, ex + "\\Address\\Block"));
    EXPECT_EQ(Text(r, "InfoPart\\TerritorialZoneInfo\\Chief\\ChiefName\\LastName"), "Коваль");
}

// Each case uses a fresh fixture with WorkingCopy set to "previous.xml". Every failure must log a
// first line with the expected start, keep that path, and build neither the map nor the navigator.
TEST(CreateValuationFile, FailuresAreLoggedAndLeaveThePreviousDocument) {
    struct TCase {
        const char* name;
        std::function<void(TWriterFixture&, TValuationHandOver&, QString&)> setUp;
        QString logStart;
    };
    const TCase cases[] = {
        {"unreadable source",
         [](TWriterFixture& f, TValuationHandOver&, QString&) { f.source = f.dir.File("missing.xml"); },
         kMsgLoadFile},
        {"missing template",
         [](TWriterFixture& f, TValuationHandOver&, QString&) {
             QFile::remove(f.dir.File("IN4XMLSchema.xml"));
         },
         kMsgLoadFile},
        {"organisation not found",
         [](TWriterFixture& f, TValuationHandOver& h, QString&) {
             h.RBOrganFromDB = true;
             f.hooks.FindOrganisation = [](const QString&, TOrganisationRow*) {
                 return Failed("Відсутні записи.");
             };
         },
         "Відсутні записи."},
        {"working copy cannot be written",
         [](TWriterFixture& f, TValuationHandOver&, QString& wc) { wc = f.dir.File("no-such-folder/x.xml"); },
         kMsgSaveWorkingCopy + "\""},
    };
    // The case's setUp runs after the working-copy path is made, so it can replace the source, the
    // template, the hook or the path itself.
    for (const TCase& c : cases) {
        TWriterFixture f;
        f.file.WorkingCopy = "previous.xml";
        TValuationHandOver h = SampleHandOver();
        QString wc = f.NewWorkingCopy();
        c.setUp(f, h, wc);
        EXPECT_FALSE(f.Create(h, wc)) << c.name;
        ASSERT_FALSE(f.log.isEmpty()) << c.name;
        EXPECT_TRUE(f.log.first().startsWith(c.logStart)) << c.name << ": " << f.log.first().toStdString();
        EXPECT_EQ(f.file.WorkingCopy, "previous.xml") << c.name;
        EXPECT_EQ(f.mapBuilds, 0) << c.name << ": the map keeps the previous document";
        EXPECT_EQ(f.navigatorBuilds, 0) << c.name;
    }
}

// An empty, out-of-range or non-numeric EPSRNdx with no PsrRow still creates the file, logs one
// line, and leaves the district number and coefficients empty. AreaAgrDistrict/Size still takes
// EFileSq.
TEST(CreateValuationFile, NoDistrictRowLeavesItsValuesEmpty) {
    for (const char* ndx : {"", "99", "x"}) {
        TWriterFixture f;
        TValuationHandOver h = SampleHandOver();
        h.EPSRNdx = ndx;
        h.PsrRow.clear();
        const QString wc = f.NewWorkingCopy();
        ASSERT_TRUE(f.Create(h, wc)) << ndx;
        ASSERT_EQ(f.log.size(), 1) << ndx;
        ExchangeDocument out;
        ASSERT_TRUE(out.LoadFromFile(wc));
        const QString nad = kNv + "\\NaturalAgriculturalsDistrict";
        EXPECT_EQ(Text(out.DocumentElement(), nad + "\\AgrDistrictNumber"), "") << ndx;
        EXPECT_EQ(Text(out.DocumentElement(), nad + "\\Kpsgr\\Arable"), "") << ndx;
        EXPECT_EQ(Text(out.DocumentElement(), nad + "\\AreaAgrDistrict\\Size"), "0.1079") << ndx;
    }
}

// A throwing geometry hook is logged with kMsgParseFile and the exception text, and the file is
// still created. A false return also leaves CoordinatesLoaded false.
TEST(CreateValuationFile, UnreadableGeometryStillCreatesTheFile) {
    TWriterFixture f;
    f.hooks.BuildMapObjects = [](ExchangeDocument&) -> bool { throw std::runtime_error("точка 3"); };
    ASSERT_TRUE(f.Create(SampleHandOver(), f.NewWorkingCopy()));
    EXPECT_FALSE(f.file.CoordinatesLoaded);
    EXPECT_EQ(f.log, QStringList{kMsgParseFile + "точка 3"});

    f.log.clear();
    f.hooks.BuildMapObjects = [](ExchangeDocument&) { return false; };
    ASSERT_TRUE(f.Create(SampleHandOver(), f.NewWorkingCopy()));
    EXPECT_FALSE(f.file.CoordinatesLoaded) << "a point or a line could not be read";
}

// The number is 1-based text: "2" gives the second row. "0", a number past the end, an empty text
// and a partly numeric text all give an empty row.
TEST(RowByNumberText, NamesOnlyExistingRows) {
    const QList<QStringList> rows{{"a"}, {"b"}};
    EXPECT_EQ(RowByNumberText(rows, "2"), QStringList{"b"});
    EXPECT_TRUE(RowByNumberText(rows, "0").isEmpty());
    EXPECT_TRUE(RowByNumberText(rows, "3").isEmpty());
    EXPECT_TRUE(RowByNumberText(rows, "").isEmpty());
    EXPECT_TRUE(RowByNumberText(rows, "1x2").isEmpty());
}

// --- Saving

TMapPoints Ring(std::initializer_list<TMapPoint> points) {
    // Closes the ring by repeating the first point, so four corners become five points.
    TMapPoints ring(points);
    ring.push_back(ring.front());
    return ring;
}

// A square with 10-unit sides. Every object gets the same single ring, and the agro group is keyed
// "1".
TValuationGeometry SquareGeometry() {
    const TMapPoints square =
        Ring({{2393000, 5508000}, {2393010, 5508000}, {2393010, 5508010}, {2393000, 5508010}});
    TValuationGeometry g;
    g.TerrZone = {{"", {square}}};
    g.Plot = {{"", {square}}};
    g.Districts = {{"", {square}}};
    g.NaturalDistricts = {{"", {square}}};
    g.AgroGroups = {{"1", {square}}};
    return g;
}

// Creates a file first, then sets SaveAsFile to a target whose name contains a space and non-ASCII
// letters. The sink is cleared so that only the save's messages are checked.
struct TSaveFixture : TWriterFixture {
    QString target;
    TSaveHooks saveHooks;
    QStringList saveLog;
    TSaveFixture() {
        EXPECT_TRUE(Create(SampleHandOver(), NewWorkingCopy()));
        target = dir.File("out нго.xml");
        file.SaveAsFile = target;
        saveHooks.LogLine = [this](const QString& line) { saveLog << line; };
        sink.Clear();
    }
};

// SaveValuationFileAs offers SaveAsFile to ChooseTarget and writes to the path it returns. The
// output is UTF-8 with two-space indentation and no tabs, and the working copy is left
// byte-for-byte as it was.
TEST(SaveValuationFileAs, WritesTheRegeneratedGeometryReformattedInUtf8) {
    TSaveFixture f;
    const QByteArray workingBefore = ReadBytes(f.file.WorkingCopy);
    QString proposed;
    f.saveHooks.ChooseTarget = [&](const QString& p) {
        proposed = p;
        return p;
    };
    const TSaveResult r = SaveValuationFileAs(f.file, SquareGeometry(), {true, false}, f.saveHooks);
    ASSERT_TRUE(r.Written) << r.Error.toStdString();
    EXPECT_EQ(proposed, f.target);
    EXPECT_EQ(f.sink.Texts(), QStringList{kMsgFinished});
    EXPECT_TRUE(f.saveLog.isEmpty());
    EXPECT_EQ(ReadBytes(f.file.WorkingCopy), workingBefore) << "the working copy is not changed";

    const QByteArray bytes = ReadBytes(f.target);
    EXPECT_TRUE(
        bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UkrainianCadastralExchangeFile>\n"
                         "  <AdditionalPart>\n    <ServiceInfo>\n"));
    EXPECT_FALSE(bytes.contains('\t'));
    ExchangeDocument out;
    ASSERT_TRUE(out.LoadFromFile(f.target));
    const pugi::xml_node r0 = out.DocumentElement();
    pugi::xml_node points = FindNodeAtPath(r0, {}, SplitPath("InfoPart\\MetricInfo\\PointInfo"));
    // The closing point of the ring is not written twice, so the square gives four Point elements.
    EXPECT_EQ(std::distance(points.children().begin(), points.children().end()), 4);
    EXPECT_EQ(Text(r0, "InfoPart\\MetricInfo\\PointInfo\\Point\\X"), "5508000.0000");
    // Each side of the square is 10 units long, so each of the four polylines has Length "10.00"
    // and there is no fifth one.
    EXPECT_EQ(Text(r0, "InfoPart\\MetricInfo\\Polyline\\PL#4\\Length"), "10.00");
    EXPECT_FALSE(Has(r0, "InfoPart\\MetricInfo\\Polyline\\PL#5"));
    EXPECT_EQ(Text(r0, kNv + "\\Externals\\Boundary\\Lines\\Line#4\\TP"), "1");
    EXPECT_EQ(Text(r0, kNv + "\\NaturalAgriculturalsDistrict\\AgroGroups\\AgroGroup\\Externals\\Boundary\\Lin"
                             "es\\Line#2\\ULID"),
              "2");
    EXPECT_EQ(Text(r0, "InfoPart\\TerritorialZoneInfo\\Externals\\Boundary\\Closed"), "true");
    // The regenerated Externals is put first among NormativValuation's children.
    EXPECT_STREQ(FindNodeAtPath(r0, {}, SplitPath(kNv)).first_child().name(), "Externals");
}

// The plot has an empty contour, there are no districts, the agro group is keyed "2" and there is
// no zone. Each gap yields a note: the district note names "1." and the agro note "1-1.". The
// notes are returned and logged, and the file is still written.
TEST(SaveValuationFileAs, ObjectsWithoutContourAreNotedAndTheFileIsWritten) {
    TSaveFixture f;
    TValuationGeometry g = SquareGeometry();
    g.Plot = {{"", {}}};
    g.Districts.clear();
    g.AgroGroups = {{"2", g.AgroGroups[0].Parts}};
    g.TerrZone.clear();
    const TSaveResult r = SaveValuationFileAs(f.file, g, {}, f.saveHooks);
    ASSERT_TRUE(r.Written);
    const QStringList notes{kMsgNoPlotContour, kMsgNoDistrictContour + "1.", kMsgNoAgroContour + "1-1."};
    EXPECT_EQ(r.Notes, notes);
    EXPECT_EQ(f.saveLog, notes);
    ExchangeDocument out;
    ASSERT_TRUE(out.LoadFromFile(f.target));
    EXPECT_FALSE(Has(out.DocumentElement(), "InfoPart\\TerritorialZoneInfo\\Externals")) << "no zone object";
    EXPECT_TRUE(Has(out.DocumentElement(), kNv + "\\Externals")) << "kept, empty";
    EXPECT_FALSE(Has(out.DocumentElement(), kNv + "\\Externals\\Boundary"));
}

// Every refusal returns Written false with its text, creates no target file and sends no
// kMsgFinished.
TEST(SaveValuationFileAs, RefusalsWriteNothing) {
    struct TCase {
        const char* name;
        std::function<void(TSaveFixture&)> setUp;
        QString text;
    };
    // Builds a setUp that loads the working copy, deletes the element at the given path and saves
    // it back, so the save finds that block missing.
    auto removeBlock = [](const char* path) {
        return [path](TSaveFixture& f) {
            ExchangeDocument d;
            ASSERT_TRUE(d.LoadFromFile(f.file.WorkingCopy));
            pugi::xml_node n = FindNodeAtPath(d.DocumentElement(), {}, SplitPath(QString::fromUtf8(path)));
            n.parent().remove_child(n);
            ASSERT_TRUE(d.SaveToFile(f.file.WorkingCopy));
        };
    };
    const TCase cases[] = {
        {"no working copy", [](TSaveFixture& f) { f.file.WorkingCopy.clear(); }, kMsgNotLoaded},
        {"working copy deleted", [](TSaveFixture& f) { QFile::remove(f.file.WorkingCopy); }, kMsgNotLoaded},
        {"loaded without coordinates", [](TSaveFixture& f) { f.file.CoordinatesLoaded = false; },
         kMsgNoCoordinates},
        {"PointInfo", removeBlock("InfoPart\\MetricInfo\\PointInfo"),
         "У файлі відсутній блок PointInfo. Збереження неможливе."},
        {"Polyline", removeBlock("InfoPart\\MetricInfo\\Polyline"),
         "У файлі відсутній блок Polyline. Збереження неможливе."},
        {"NormativValuation", removeBlock("InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation"),
         "У файлі відсутній блок NormativValuation. Збереження неможливе."},
        {"ValuationDistricts",
         removeBlock("InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\ValuationDistricts"),
         "У файлі відсутній блок ValuationDistricts. Збереження неможливе."},
        {"NaturalAgriculturalsDistrict",
         removeBlock("InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\NaturalAgriculturalsD"
                     "istrict"),
         "У файлі відсутній блок NaturalAgriculturalsDistrict. Збереження неможливе."},
    };
    for (const TCase& c : cases) {
        TSaveFixture f;
        c.setUp(f);
        const TSaveResult r = SaveValuationFileAs(f.file, SquareGeometry(), {}, f.saveHooks);
        EXPECT_FALSE(r.Written) << c.name;
        EXPECT_EQ(r.Error, c.text) << c.name;
        EXPECT_FALSE(QFile::exists(f.target)) << c.name;
        EXPECT_FALSE(f.sink.Texts().contains(kMsgFinished)) << c.name;
    }
}

// An empty string from ChooseTarget means cancelled: nothing is written, no error is set, and
// SaveAsFile keeps its previous value.
TEST(SaveValuationFileAs, CancelledDialogWritesNothing) {
    TSaveFixture f;
    f.saveHooks.ChooseTarget = [](const QString&) { return QString(); };
    const TSaveResult r = SaveValuationFileAs(f.file, SquareGeometry(), {}, f.saveHooks);
    EXPECT_FALSE(r.Written);
    EXPECT_TRUE(r.Error.isEmpty());
    EXPECT_FALSE(QFile::exists(f.target));
    EXPECT_EQ(f.file.SaveAsFile, f.target);
}

// SaveWorkingCopy writes the geometry into the working copy itself. Notes do not count as errors,
// no messages reach the sink, and SilentMessages is false again afterwards.
TEST(SaveWorkingCopy, WritesTheWorkingCopyAndReportsOnlyRealFailures) {
    TSaveFixture f;
    TValuationGeometry g = SquareGeometry();
    g.Plot = {{"", {}}}; // a note, not a failure
    const TSaveResult r = SaveWorkingCopy(f.file, g, {});
    ASSERT_TRUE(r.Written);
    EXPECT_EQ(r.Notes, QStringList{kMsgNoPlotContour});
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_FALSE(SilentMessages) << "restored";
    EXPECT_TRUE(f.sink.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(f.target));
    const QByteArray bytes = ReadBytes(f.file.WorkingCopy);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_TRUE(bytes.contains("<X>5508010.0000</X>"));

    // A real failure stays reported.
    f.file.CoordinatesLoaded = false;
    const TSaveResult failed = SaveWorkingCopy(f.file, g, {});
    EXPECT_FALSE(failed.Written);
    EXPECT_EQ(failed.Error, kMsgNoCoordinates);
}

} // namespace

// Whatever the texts handed over, the file written is what a parse of it written again gives: texts with
// line breaks, white space only or nothing, and a template whose attributes hold white space.
TEST(CreateAndSaveValuationFile, WritesWhatAParseOfItGivesBack) {
    // CreateAndSaveValuationFile takes the template and source documents directly, gets geometry
    // through the lambda, and writes the target. The written bytes are parsed and formatted again,
    // and the result must equal them exactly.
    struct TCase {
        const char* name;
        std::function<void(TValuationHandOver&, ExchangeDocument&)> change;
        const char* path; // a text to read back ("" none)
        const char* expected;
    };
    const TCase cases[] = {
        {"plain", [](TValuationHandOver&, ExchangeDocument&) {}, "", ""},
        {"line breaks",
         [](TValuationHandOver& h, ExchangeDocument&) {
             // CR LF inside a text is read back as a single LF.
             h.EFileRada = "Борівська сільська рада,\r\nс. Борова";
             h.EFileObl = "Київська\rобласть";
         },
         "InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\DescriptionOfTerritory\\Rada",
         "Борівська сільська рада,\nс. Борова"},
        {"white space only",
         [](TValuationHandOver& h, ExchangeDocument&) {
             // Texts made only of white space read back as empty, while the markup case keeps its
             // leading and trailing spaces around other text.
             h.EFileTerrCode = " \t ";
             h.EFileTerrID = "\r\n";
             h.EFilePopul = "";
         },
         "InfoPart\\TerritorialZoneInfo\\TerritorialZoneNumber\\TerritorialZoneCode", ""},
        {"markup characters",
         [](TValuationHandOver& h, ExchangeDocument&) { h.EFileRada = " <рада> & \"с. Борова\" "; },
         "InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\DescriptionOfTerritory\\Rada",
         " <рада> & \"с. Борова\" "},
        {"a template attribute holding a tab",
         [](TValuationHandOver& h, ExchangeDocument& templ) {
             h.EFileRada = "рада\r\nселища";
             // Adds a tab inside an attribute of the template's root; the round trip below must
             // still match byte for byte.
             templ.DocumentElement().append_attribute("note").set_value("a\tb");
         },
         "InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\DescriptionOfTerritory\\Rada",
         "рада\nселища"},
    };
    for (const TCase& c : cases) {
        TWriterFixture f;
        ExchangeDocument templ, source;
        ASSERT_TRUE(templ.LoadFromFile(f.dir.File("IN4XMLSchema.xml")));
        ASSERT_TRUE(source.LoadFromFile(f.source));
        TValuationHandOver h = SampleHandOver();
        c.change(h, templ);
        const QString target = f.dir.File("out нго.xml");
        const TSaveResult r = CreateAndSaveValuationFile(templ, source, h, f.hooks,
                                                         [] { return SquareGeometry(); }, {}, target, {});
        ASSERT_TRUE(r.Written) << c.name << ": " << r.Error.toStdString();
        const QByteArray bytes = ReadBytes(target);
        ExchangeDocument again;
        ASSERT_TRUE(again.LoadFromBytes(bytes)) << c.name;
        // FormatUtf8TwoSpaces applied to a fresh parse must give the same bytes that were written.
        EXPECT_EQ(FormatUtf8TwoSpaces(again.Dom()), bytes) << c.name;
        // An empty path marks a case that only needs the round-trip check.
        if (*c.path) {
            EXPECT_EQ(Text(again.DocumentElement(), QString::fromUtf8(c.path)), QString::fromUtf8(c.expected))
                << c.name;
        }
    }
}
