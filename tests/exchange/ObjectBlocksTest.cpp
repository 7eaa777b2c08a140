// Changing blocks of the open file in place: adding, deleting, area updates and the wizard's write-back.
#include "mapexchange/ObjectBlocks.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/RecordingSink.h"
#include "exchange/ExchangePaths.h"
#include "exchange/NodeLibrary.h"
#include "exchange/StructureTester.h"
#include "mapexchange/ExchangeLayers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// One AgroGroup element holding the given code and area Size, built as raw bytes so it can be
// spliced into FileWith's text.
QByteArray Agro(const char* code, const char* size) {
    return QByteArray("<AgroGroup><CodeAgroGroup>") + code + "</CodeAgroGroup><AgroGroupArea><Size>" + size +
           "</Size></AgroGroupArea></AgroGroup>";
}

// A NaturalAgriculturalsDistrict numbered n with area Size 1, its AgroGroups container wrapping
// the given group elements (possibly none).
QByteArray Natural(int n, const QByteArray& groups) {
    return "<NaturalAgriculturalsDistrict><AgrDistrictNumber>" + QByteArray::number(n) +
           "</AgrDistrictNumber><AreaAgrDistrict><Size>1</Size></AreaAgrDistrict><AgroGroups>" + groups +
           "</AgroGroups></NaturalAgriculturalsDistrict>";
}

// districts: the ValuationDistrict elements; naturals: the NaturalAgriculturalsDistrict elements.
QByteArray FileWith(int districts, const QByteArray& naturals) {
    // District i carries DistrictNumber i, Size 10, Km4 and Klk 1.0, and a Rest leaf that lets the
    // add test see whether a copied block keeps its other children. Every other leaf holds OLD, so
    // a write is visible and an untouched leaf is recognisable.
    QByteArray d;
    for (int i = 1; i <= districts; ++i)
        d += "<ValuationDistrict><DistrictNumber>" + QByteArray::number(i) +
             "</DistrictNumber><DistrictArea><Size>10</Size></DistrictArea><Km4>1.0</Km4><Klk>1.0</Klk>"
             "<Rest>keep</Rest></ValuationDistrict>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><UkrainianCadastralExchangeFile><InfoPart>"
           "<TerritorialZoneInfo><TerritorialZoneNumber><TerritorialZoneID>OLD</TerritorialZoneID>"
           "<TerritorialZoneCode>OLD</TerritorialZoneCode></TerritorialZoneNumber><Externals/"
           "><Objects><Lands>"
           "<NormativValuation><DescriptionOfTerritory><Region><Name>OLD</Name><KOATUU>OLD</KOATUU></Region>"
           "<District>OLD</District><Rada>OLD</Rada></DescriptionOfTerritory><Population>OLD</Population>"
           "<ValuationYear>OLD</ValuationYear><Nrd>OLD</Nrd><Km1>OLD</Km1><Km2>OLD</Km2><Km3>OLD</Km3>"
           "<Kmc1>OLD</Kmc1><KmcIndustry>OLD</KmcIndustry><KmcHealth>OLD</KmcHealth>"
           "<KmcNatureReserve>OLD</KmcNatureReserve><Kls>OLD</Kls><AreaTerritory><Size>5</Size></"
           "AreaTerritory>"
           "<ValuationDistricts>" +
           d + "</ValuationDistricts>" + naturals +
           "</NormativValuation></Lands></Objects></TerritorialZoneInfo></InfoPart></"
           "UkrainianCadastralExchangeFile>";
}

// Three agricultural districts holding one, one and three agro groups; district 3 is the one used
// to check that a change reaches only the chosen district.
QByteArray ThreeNaturals() {
    return Natural(1, Agro("49", "1")) + Natural(2, Agro("50", "2")) +
           Natural(3, Agro("58", "3") + Agro("59", "4") + Agro("60", "5"));
}

// The trailing backslash lets child names be appended directly; chopped(1) gives the block
// element's own path.
const QString kBlock = QStringLiteral("InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation\\");

// Each test writes bytes to work.xml and points the open file at it. Read and Count load a fresh
// document from disk on every call, so they only see what the functions under test actually saved,
// not anything still held in memory.
class ObjectBlocks : public ::testing::Test {
protected:
    // Only writes the bytes and sets the path; nothing is loaded, so the looped tests can reopen
    // the same work.xml for each case.
    void Open(const QByteArray& bytes) {
        file.WorkingCopy = dir.path() + QStringLiteral("/work.xml");
        WriteBytes(file.WorkingCopy, bytes);
    }
    QString Read(const QString& path) {
        ExchangeDocument doc;
        EXPECT_TRUE(doc.LoadFromFile(file.WorkingCopy));
        const pugi::xml_node n = FindNodeAtPath(doc.DocumentElement(), {}, SplitPath(path));
        return n ? ElementText(n) : QStringLiteral("<none>");
    }
    int Count(const QString& parentPath, const QString& name) {
        ExchangeDocument doc;
        EXPECT_TRUE(doc.LoadFromFile(file.WorkingCopy));
        // Counts only children named name under the node at parentPath, e.g. the AgroGroup
        // elements of one district.
        return CountChildrenNamed(FindNodeAtPath(doc.DocumentElement(), {}, SplitPath(parentPath)), name);
    }
    // Declared before file so the temporary directory exists before any working copy path is taken
    // from it.
    QTemporaryDir dir;
    TOpenExchangeFile file{GlobalVar().Settings};
    // Collects the messages the functions report; tests clear it between cases and read LastText.
    TRecordingSink sink;
};

} // namespace

// With two districts present, the new one is a copy of the first, so Rest keeps "keep". Only the
// four given values are overwritten.
TEST_F(ObjectBlocks, AddDistrictCopiesTheFirstAndWritesFourValues) {
    Open(FileWith(2, ThreeNaturals()));
    int number = 0;
    int rebuilt = 0;
    TNewBlockValues v;
    v.Number = "7";
    v.Area = "123.4567";
    v.Km4 = "1.2";
    v.Klk = "0.9";
    ASSERT_TRUE(
        AddObjectBlock(file, kLayerOcRaion, 0, &number, v, [&](const ExchangeDocument&) { ++rebuilt; }));
    // number receives the new block's position, not its DistrictNumber: two existing districts
    // plus one gives 3, although the number written is "7".
    EXPECT_EQ(number, 3);
    // The rebuild callback runs exactly once with the changed document.
    EXPECT_EQ(rebuilt, 1);
    // The add saves the file and leaves no document active, unlike DeleteObjectBlock below.
    EXPECT_FALSE(file.Document().IsActive());
    const QString d3 = kBlock + "ValuationDistricts\\ValuationDistrict#3\\";
    EXPECT_EQ(Read(d3 + "DistrictNumber"), "7");
    EXPECT_EQ(Read(d3 + "DistrictArea\\Size"), "123.4567");
    EXPECT_EQ(Read(d3 + "Km4"), "1.2");
    EXPECT_EQ(Read(d3 + "Klk"), "0.9");
    EXPECT_EQ(Read(d3 + "Rest"), "keep");
    EXPECT_TRUE(sink.messages.isEmpty());
}

// With no district to copy, the block comes from the node library entry for
// ValuationDistricts/ValuationDistrict. The test only adds its own template when the library lacks
// one, so the Placeholder check applies only then.
TEST_F(ObjectBlocks, AddDistrictWithoutAnyUsesTheCatalogue) {
    Open(FileWith(0, ThreeNaturals()));
    pugi::xml_document templ;
    templ.load_string(
        "<ValuationDistrict><DistrictNumber>N</DistrictNumber><DistrictArea><Size>S</Size>"
        "</DistrictArea><Km4>K</Km4><Klk>L</Klk><Placeholder>P</Placeholder></ValuationDistrict>");
    const bool had = NodeLibraryFind("ValuationDistricts", "ValuationDistrict");
    if (!had) NodeLibraryAdd("ValuationDistricts", "ValuationDistrict", templ.first_child());
    int number = 0;
    TNewBlockValues v;
    v.Number = "1";
    v.Area = "2";
    v.Km4 = "3";
    v.Klk = "4";
    ASSERT_TRUE(AddObjectBlock(file, kLayerOcRaion, 0, &number, v, {}));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(Read(kBlock + "ValuationDistricts\\ValuationDistrict\\Klk"), "4");
    if (!had) {
        EXPECT_EQ(Read(kBlock + "ValuationDistricts\\ValuationDistrict\\Placeholder"), "P");
    }
}

// Each refusal must set number to 0 (it starts at -1), report the listed message, leave the file
// bytes unchanged and leave no active document.
TEST_F(ObjectBlocks, AddRefusalsLeaveTheFileAsItWas) {
    struct Case {
        const char* name;
        QByteArray file;
        QString layer;
        int district;
        QString message;
    };
    const QList<Case> cases = {
        {"no districts block", FileWith(1, ThreeNaturals()).replace("ValuationDistricts>", "Other>"),
         kLayerOcRaion, 0, "Втрачено блок ValuationDistricts."},
        {"no such natural district", FileWith(1, ThreeNaturals()), kLayerAgroGroup, 4,
         "Втрачено блок NaturalAgriculturalsDistrict."},
        {"no agro groups", FileWith(1, ThreeNaturals()).replace("AgroGroups>", "Other>"), kLayerAgroGroup, 1,
         "Втрачено блок AgroGroups."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.messages.clear();
        Open(c.file);
        int number = -1;
        EXPECT_FALSE(AddObjectBlock(file, c.layer, c.district, &number, {}, {}));
        EXPECT_EQ(number, 0);
        EXPECT_EQ(sink.LastText(), c.message);
        EXPECT_EQ(ReadBytes(file.WorkingCopy), c.file);
        EXPECT_FALSE(file.Document().IsActive());
    }
    sink.messages.clear();
    // A file that cannot be loaded is refused with the load-error message; a null number pointer
    // is accepted.
    file.WorkingCopy = dir.path() + "/missing.xml";
    EXPECT_FALSE(AddObjectBlock(file, kLayerOcRaion, 0, nullptr, {}, {}));
    EXPECT_TRUE(sink.LastText().startsWith("Помилка завантаження файлу: "));
}

// Adding to district 2, which had one group, makes AgroGroup#2 there and returns 2. District 3
// keeps its three groups, so only the addressed district changed.
TEST_F(ObjectBlocks, AddAgroGroupToItsDistrict) {
    Open(FileWith(1, ThreeNaturals()));
    int number = 0;
    TNewBlockValues v;
    v.AgroCode = "65.1";
    v.AgroArea = "0.5";
    ASSERT_TRUE(AddObjectBlock(file, kLayerAgroGroup, 2, &number, v, {}));
    EXPECT_EQ(number, 2);
    const QString g = kBlock + "NaturalAgriculturalsDistrict#2\\AgroGroups\\AgroGroup#2\\";
    EXPECT_EQ(Read(g + "CodeAgroGroup"), "65.1");
    EXPECT_EQ(Read(g + "AgroGroupArea\\Size"), "0.5");
    EXPECT_EQ(Count(kBlock + "NaturalAgriculturalsDistrict#3\\AgroGroups", "AgroGroup"), 3);
}

// The last block of a kind is refused with LastObjectRefusal(layer), while a number that does not
// exist (district 5 of 2) still succeeds and removes nothing. Deleting the plot succeeds but keeps
// AreaTerritory. Deleting the zone removes its Externals.
TEST_F(ObjectBlocks, DeleteRefusesTheLastOfEachKind) {
    struct Case {
        const char* name;
        QByteArray file;
        QString layer;
        int number, district;
        bool result;
        QString countPath, countName;
        int countAfter;
    };
    const QList<Case> cases = {
        {"district 1 of 1", FileWith(1, ThreeNaturals()), kLayerOcRaion, 1, 0, false,
         kBlock + "ValuationDistricts", "ValuationDistrict", 1},
        {"district 2 of 2", FileWith(2, ThreeNaturals()), kLayerOcRaion, 2, 0, true,
         kBlock + "ValuationDistricts", "ValuationDistrict", 1},
        {"district not there", FileWith(2, ThreeNaturals()), kLayerOcRaion, 5, 0, true,
         kBlock + "ValuationDistricts", "ValuationDistrict", 2},
        {"agro group 1 of 1", FileWith(1, ThreeNaturals()), kLayerAgroGroup, 1, 1, false,
         kBlock + "NaturalAgriculturalsDistrict#1\\AgroGroups", "AgroGroup", 1},
        {"agro group 2 of 3", FileWith(1, ThreeNaturals()), kLayerAgroGroup, 2, 3, true,
         kBlock + "NaturalAgriculturalsDistrict#3\\AgroGroups", "AgroGroup", 2},
        {"last natural district", FileWith(1, Natural(1, Agro("49", "1"))), kLayerSelhRaion, 1, 0, false,
         kBlock.chopped(1), "NaturalAgriculturalsDistrict", 1},
        {"natural district 2 of 3", FileWith(1, ThreeNaturals()), kLayerSelhRaion, 2, 0, true,
         kBlock.chopped(1), "NaturalAgriculturalsDistrict", 2},
        {"plot stays", FileWith(1, ThreeNaturals()), kLayerOcDilanka, 1, 0, true, kBlock + "AreaTerritory",
         "Size", 1},
        {"zone loses its externals", FileWith(1, ThreeNaturals()), kLayerTerrZone, 1, 0, true,
         "InfoPart\\TerritorialZoneInfo", "Externals", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.file);
        const TStatus deleted = DeleteObjectBlock(file, c.layer, c.number, c.district);
        EXPECT_EQ(deleted.Ok(), c.result);
        // On success Error() is empty; on refusal it equals the per-layer refusal text.
        EXPECT_EQ(deleted.Error(), c.result ? QString() : LastObjectRefusal(c.layer));
        // The deletion is made in memory; the caller writes the document.
        ASSERT_TRUE(file.Document().IsActive());
        ASSERT_TRUE(file.Document().SaveToFile(file.WorkingCopy));
        // Clearing is required before the next case, since Open only rewrites the file and would
        // leave this document active.
        file.Document().Clear();
        EXPECT_EQ(Count(c.countPath, c.countName), c.countAfter);
    }
}

// Each layer's area lives at its own path; the agro group needs its district (3) as well as its
// number (2), while the other layers ignore district 0.
TEST_F(ObjectBlocks, AreaWritesExactlyItsPath) {
    struct Case {
        QString layer;
        int number, district;
        QString path;
    };
    const QList<Case> cases = {
        {kLayerOcDilanka, 1, 0, kBlock + "AreaTerritory\\Size"},
        {kLayerOcRaion, 2, 0, kBlock + "ValuationDistricts\\ValuationDistrict#2\\DistrictArea\\Size"},
        {kLayerSelhRaion, 3, 0, kBlock + "NaturalAgriculturalsDistrict#3\\AreaAgrDistrict\\Size"},
        {kLayerAgroGroup, 2, 3,
         kBlock + "NaturalAgriculturalsDistrict#3\\AgroGroups\\AgroGroup#2\\AgroGroupArea\\Size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray before = FileWith(2, ThreeNaturals());
        Open(before);
        // ObjectAreaPath must give the same path that UpdateObjectArea then writes to disk.
        EXPECT_EQ(ObjectAreaPath(c.layer, c.number, c.district), c.path.chopped(0));
        ASSERT_TRUE(UpdateObjectArea(file, c.layer, c.number, "99.1234", c.district));
        EXPECT_EQ(Read(c.path), "99.1234");
        // Nothing else changed: putting the old text back gives the old document.
        ExchangeDocument a, b;
        ASSERT_TRUE(a.LoadFromFile(file.WorkingCopy));
        ASSERT_TRUE(b.LoadFromBytes(before));
        SetElementText(FindNodeAtPath(a.DocumentElement(), {}, SplitPath(c.path)),
                       ElementText(FindNodeAtPath(b.DocumentElement(), {}, SplitPath(c.path))));
        EXPECT_EQ(a.SaveToBytes(), b.SaveToBytes());
    }
    // The zone has no area; a missing object is reported and the file stays.
    const QByteArray before = FileWith(2, ThreeNaturals());
    Open(before);
    // The zone has no area path, so the update succeeds without writing. Agro group 4 of district
    // 3 and district 3 of 2 do not exist and fail. The file bytes stay as they were across all
    // three calls.
    EXPECT_TRUE(UpdateObjectArea(file, kLayerTerrZone, 1, "1", 0));
    EXPECT_FALSE(UpdateObjectArea(file, kLayerAgroGroup, 4, "1", 3));
    EXPECT_FALSE(UpdateObjectArea(file, kLayerOcRaion, 3, "1", 0));
    EXPECT_EQ(ReadBytes(file.WorkingCopy), before);
}

// An empty optional value (KOATUU) leaves no element, while an empty required one (Nrd) stays in
// place with empty text. The rebuild callback runs once.
TEST_F(ObjectBlocks, WizardWritesEveryTextEmptyOptionalOnesLeftOut) {
    Open(FileWith(1, ThreeNaturals()));
    TWizardFileTexts t;
    t.TerrID = "ID";
    t.TerrCode = "CODE";
    t.Obl = "Область";
    t.Koatuu = "";
    t.Raion = "Район";
    t.Rada = "Рада";
    t.Popul = "100";
    t.Year = "2024";
    t.Coefficients = {
        {"Nrd", ""},     {"Km1", "1.1"},         {"Km2", "1.2"},       {"Km3", "1.3"},
        {"Kmc1", "2.1"}, {"KmcIndustry", "2.2"}, {"KmcHealth", "2.3"}, {"KmcNatureReserve", "2.4"},
        {"Kls", "3"}};
    int rebuilt = 0;
    ASSERT_TRUE(UpdateFromWizard(file, t, [&](const ExchangeDocument&) { ++rebuilt; }));
    EXPECT_EQ(rebuilt, 1);
    const QList<QPair<QString, QString>> expected = {
        {"InfoPart\\TerritorialZoneInfo\\TerritorialZoneNumber\\TerritorialZoneID", "ID"},
        {"InfoPart\\TerritorialZoneInfo\\TerritorialZoneNumber\\TerritorialZoneCode", "CODE"},
        {kBlock + "DescriptionOfTerritory\\Region\\Name", "Область"},
        {kBlock + "DescriptionOfTerritory\\Region\\KOATUU", "<none>"},
        {kBlock + "DescriptionOfTerritory\\District", "Район"},
        {kBlock + "DescriptionOfTerritory\\Rada", "Рада"},
        {kBlock + "Population", "100"},
        {kBlock + "ValuationYear", "2024"},
        {kBlock + "Nrd", ""},
        {kBlock + "Km1", "1.1"},
        {kBlock + "Km3", "1.3"},
        {kBlock + "KmcIndustry", "2.2"},
        {kBlock + "KmcHealth", "2.3"},
        {kBlock + "KmcNatureReserve", "2.4"},
        {kBlock + "Kls", "3"},
    };
    for (const auto& [path, value] : expected)
        EXPECT_EQ(Read(path), value) << path.toStdString();
}

// Kls is the only value set; each file lacks a node the wizard needs. The message must name that
// node, e.g. DescriptionOfTerritory\Region\Name when the address block is renamed. The report must
// not contain the save text, the bytes must be unchanged and no document may be left active.
TEST_F(ObjectBlocks, WizardFailureIsReportedAndChangesNothing) {
    struct Case {
        const char* name;
        QByteArray file;
        QString message;
    };
    const QList<Case> cases = {
        {"required element removed meanwhile", FileWith(1, ThreeNaturals()).replace("<Nrd>OLD</Nrd>", ""),
         "Втрата вузла Nrd."},
        {"address gone", FileWith(1, ThreeNaturals()).replace("DescriptionOfTerritory>", "Other>"),
         "Втрата вузла DescriptionOfTerritory\\Region\\Name."},
        {"no zone info", FileWith(1, ThreeNaturals()).replace("TerritorialZoneInfo>", "Other>"),
         "Втрата вузла TerritorialZoneInfo."},
        {"no valuation block", FileWith(1, ThreeNaturals()).replace("NormativValuation>", "Other>"),
         "Втрата вузла NormativValuation."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.messages.clear();
        Open(c.file);
        TWizardFileTexts t;
        t.Coefficients["Kls"] = "NEW";
        EXPECT_FALSE(UpdateFromWizard(file, t, {}));
        EXPECT_TRUE(sink.LastText().startsWith(c.message)) << sink.LastText().toStdString();
        EXPECT_FALSE(sink.LastText().contains("Збереження файлу XML.")) << sink.LastText().toStdString();
        EXPECT_EQ(ReadBytes(file.WorkingCopy), c.file);
        EXPECT_FALSE(file.Document().IsActive());
    }
}

// A valuation file without the optional leaves (no Kmc, no Kls, no population, a bare address), as the
// schema allows: the wizard's values are written into new elements, each in the place the schema gives it,
// so that the file stays valid; an empty value makes no element and removes one that was there.
TEST_F(ObjectBlocks, WizardCreatesMissingOptionalElementsInSchemaOrder) {
    // The schema is copied into a test program directory so ValidateStructure can check the file
    // before and after the wizard writes.
    TTestProgramDir program;
    ASSERT_TRUE(program.CopyFromProgram(QStringLiteral("IN4XMLSchema.xsd")));
    QByteArray bytes = ReadBytes(TestDataPath(QStringLiteral("map/canvas/three-neighbours-valuation.xml")));
    const QByteArray address =
        "<DescriptionOfTerritory><Region><Name>Київська область</Name><KOATUU>3224980400</KOATUU>"
        "</Region><District>Фастівський район</District><Rada>Борівська сільська рада</Rada>"
        "</DescriptionOfTerritory>";
    // Each edit is first checked to match exactly once, so a change in the data file cannot make
    // the test pass on a file that was never stripped.
    ASSERT_EQ(bytes.count(address), 1);
    bytes.replace(
        address,
        "<DescriptionOfTerritory><Region><Name>Київська область</Name></Region></DescriptionOfTerritory>");
    ASSERT_EQ(bytes.count("<Population>2140</Population>"), 1);
    bytes.replace("<Population>2140</Population>", "");
    // Kls must be absent from the start, so the wizard has to create it rather than overwrite it.
    ASSERT_FALSE(bytes.contains("<Kls>"));
    Open(bytes);
    const TTesterResult before = ValidateStructure(file.WorkingCopy, program.File("IN4XMLSchema.xsd"));
    ASSERT_TRUE(before.Lines.isEmpty()) << before.Lines.join("\n").toStdString();

    TWizardFileTexts t;
    t.TerrID = "3222";
    t.TerrCode = "01";
    t.Obl = "Київська область";
    t.Koatuu = "3224980400";
    t.Raion = "Фастівський район";
    t.Rada = "Борівська сільська рада";
    t.Popul = "2140";
    t.Year = "2026";
    t.Coefficients = {{"Nrd", "140"},       {"Km1", "1.0"},           {"Km2", "1.0"},
                      {"Km3", "1.0"},       {"Kmc1", "1.2"},          {"KmcIndustry", ""},
                      {"KmcHealth", "0.5"}, {"KmcNatureReserve", ""}, {"Kls", "1.1"}};
    ASSERT_TRUE(UpdateFromWizard(file, t, {})) << sink.LastText().toStdString();
    auto children = [this](const QString& path) {
        ExchangeDocument doc;
        EXPECT_TRUE(doc.LoadFromFile(file.WorkingCopy));
        QStringList names;
        // Only element nodes are listed, so whitespace text between elements does not affect the
        // order comparison.
        for (pugi::xml_node c : FindNodeAtPath(doc.DocumentElement(), {}, SplitPath(path)).children())
            if (c.type() == pugi::node_element) names << QString::fromUtf8(c.name());
        return names;
    };
    EXPECT_EQ(children(kBlock + "DescriptionOfTerritory"), QStringList({"Region", "District", "Rada"}));
    EXPECT_EQ(children(kBlock + "DescriptionOfTerritory\\Region"), QStringList({"Name", "KOATUU"}));
    QStringList block = children(kBlock);
    // The agricultural districts are dropped from the list so the comparison covers only the
    // leaves the wizard may add, and their positions.
    block.removeAll("NaturalAgriculturalsDistrict");
    // Population lands between DescriptionOfTerritory and AreaTerritory. Kmc1, KmcHealth and Kls
    // land after Km3 and before ValuationDistricts. The two coefficients given as empty strings
    // are not created.
    EXPECT_EQ(block, QStringList({"Externals", "DescriptionOfTerritory", "Population", "AreaTerritory",
                                  "ValuationYear", "Nrd", "Km1", "Km2", "Km3", "Kmc1", "KmcHealth", "Kls",
                                  "ValuationDistricts"}));
    EXPECT_EQ(Read(kBlock + "Kls"), "1.1");
    EXPECT_EQ(Read(kBlock + "DescriptionOfTerritory\\Rada"), "Борівська сільська рада");
    const TTesterResult after = ValidateStructure(file.WorkingCopy, program.File("IN4XMLSchema.xsd"));
    EXPECT_EQ(after.Status, TesterValid) << after.Lines.join("\n").toStdString();
    EXPECT_TRUE(after.Lines.isEmpty()) << after.Lines.join("\n").toStdString();

    // Emptied again: the optional elements go, the file stays valid.
    t.Koatuu = t.Popul = t.Coefficients["Kmc1"] = t.Coefficients["KmcHealth"] = t.Coefficients["Kls"] = "";
    ASSERT_TRUE(UpdateFromWizard(file, t, {})) << sink.LastText().toStdString();
    block = children(kBlock);
    block.removeAll("NaturalAgriculturalsDistrict");
    // The emptied optional elements are removed, while the required ones remain in schema order.
    EXPECT_EQ(block, QStringList({"Externals", "DescriptionOfTerritory", "AreaTerritory", "ValuationYear",
                                  "Nrd", "Km1", "Km2", "Km3", "ValuationDistricts"}));
    EXPECT_EQ(children(kBlock + "DescriptionOfTerritory\\Region"), QStringList({"Name"}));
    const TTesterResult emptied = ValidateStructure(file.WorkingCopy, program.File("IN4XMLSchema.xsd"));
    EXPECT_TRUE(emptied.Lines.isEmpty()) << emptied.Lines.join("\n").toStdString();
}
