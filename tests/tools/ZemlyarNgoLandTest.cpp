// zemlyar-ngo on agricultural land: the land type taken from the parcel's land cover, the plots it refuses
// to guess, and the coefficients it asks for only where they count (population, Клс).
#include "common/CodePage.h"
#include "support/TestSupport.h"
#include "support/ToolFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A program folder of its own with the tool, its reference files and template. The indexation lists are
// fixed here, so that the amounts below do not follow the shipped lists.
struct TToolFolder {
    TTestProgramDir dir;
    TToolFolder() {
        EXPECT_EQ(CopyToolFiles(dir, {"zemlyar-ngo", "IN4XMLSchema.xml", "IN4XMLSchema.xsd", "NGO.dat"}),
                  QStringList());
        const QByteArray years =
            "2020=1.0\r\n2021=1.1\r\n2022=1.15\r\n2023=1.051\r\n2024=1.12\r\n2025=1.08\r\n";
        WriteBytes(dir.File("YEARS.dat"), years);
        WriteBytes(dir.File("YEARS_SH.dat"), years);
        QDir().mkpath(dir.File("out"));
    }
    TToolRun Run(const QStringList& args) const { return RunTool(dir.File("zemlyar-ngo"), args); }
};

const QString kHole = QStringLiteral("exchange/parcel-with-hole-cp1251.xml");

// One LandParcelInfo of the fixture's LandsParcel with its code and area replaced.
struct TPart {
    const char* code;
    const char* area;
};

// The fixture (windows-1251) with its LandsParcel made of these parts; no parts: without LandsParcel.
QString LandCoverVariant(const TToolFolder& folder, const QString& name, const QList<TPart>& parts) {
    const QByteArray source = ReadBytes(TestDataPath(kHole));
    const qsizetype open = source.indexOf("<LandsParcel>");
    const qsizetype close = source.indexOf("</LandsParcel>") + qsizetype(strlen("</LandsParcel>"));
    const qsizetype infoOpen = source.indexOf("<LandParcelInfo>", open);
    const qsizetype infoClose =
        source.indexOf("</LandParcelInfo>", infoOpen) + qsizetype(strlen("</LandParcelInfo>"));
    EXPECT_TRUE(open > 0 && close > open && infoOpen > open && infoClose < close);
    const QByteArray info = source.mid(infoOpen, infoClose - infoOpen);
    QByteArray lands;
    if (!parts.isEmpty()) {
        lands = "<LandsParcel>";
        for (const TPart& p : parts) {
            QByteArray one = info;
            one.replace("<LandCode>001.01</LandCode>", QByteArray("<LandCode>") + p.code + "</LandCode>");
            one.replace("<Size>5.0906</Size>", QByteArray("<Size>") + p.area + "</Size>");
            lands += one;
        }
        lands += "</LandsParcel>";
    }
    const QString path = folder.dir.File(name + ".xml");
    WriteBytes(path, source.left(open) + lands + source.mid(close));
    return path;
}

// The plot of the fixture: 5.0906 ha of arable land (LandCode 001.01), category 100, purpose 01.01, in the
// Самбірський district (natural-agricultural district row 69 of the shipped table), valued for 2026 with
// the indexation list 1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08 = 1.608 (shown and used rounded).
//   Пд = 50906 кв.м, Нрд = 27500 грн/га of appendix 2 = 2.75 грн/кв.м, Км1..Км4 = Кцп = 1 for category 100,
//   Кмц = Кпсгр of row 69: 0.87 for "рілля, перелоги", 1.07 for "несільськогосподарські угіддя".
//   рілля:  50906 x 2.75 x 0.87 x 1.608 = 195 842.51 (195842.509)
//   інші:   50906 x 2.75 x 1.07 x 1.608 = 240 863.78 (240863.775)
TEST(ZemlyarNgoLand, TheLandTypeOfAgriculturalLandComesFromTheFile) {
    TToolFolder folder;
    const QString file = TestDataPath(kHole);
    const auto arable = folder.Run({"--year", "2026", "--json", file});
    ASSERT_EQ(arable.Status, 0) << arable.Out.toStdString() << arable.Err.toStdString();
    EXPECT_EQ(arable.Json()["amountText"].toString().simplified(), "195 842.51") << arable.Out.toStdString();
    EXPECT_EQ(arable.Json()["kindsNote"].toString(),
              "Вид с/г угідь \"рілля, перелоги\" взято з угідь ділянки у файлі.");

    const auto other =
        folder.Run({"--year", "2026", "--land-type", "несільськогосподарські угіддя", "--json", file});
    ASSERT_EQ(other.Status, 0) << other.Out.toStdString();
    EXPECT_EQ(other.Json()["amountText"].toString().simplified(), "240 863.78") << other.Out.toStdString();
}

// With the lists the program ships, the same plot as the tool meets it: no --land-type and no --population.
// The land type comes from the file (arable land), so Кні comes from the agricultural list, which counts
// 2021 and 2022 as 1.0: 1.0 x 1.0 x 1.0 x 1.051 x 1.12 x 1.08 = 1.271.
//   рілля:  50906 x 2.75 x 0.87 x 1.271 = 154 798.40 (154798.401)
//   інші:   50906 x 2.75 x 1.07 x 1.608 = 240 863.78 (the other list: 1.1 and 1.15 for 2021 and 2022)
TEST(ZemlyarNgoLand, ArableLandFromTheFileIsIndexedByTheAgriculturalList) {
    TToolFolder folder;
    for (const char* name : {"YEARS.dat", "YEARS_SH.dat"})
        ASSERT_TRUE(folder.dir.CopyFromProgram(name)) << name;
    const QString file = TestDataPath(kHole);
    const QString fromFile = "Вид с/г угідь \"рілля, перелоги\" взято з угідь ділянки у файлі.";
    const struct {
        QStringList options;
        const char *kni, *amount;
    } cases[] = {
        {{}, "Кні=1.271", "154 798.40"},
        {{"--land-type", "несільськогосподарські угіддя"}, "Кні=1.608", "240 863.78"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kni);
        const auto text = folder.Run(QStringList{"--year", "2026"} + c.options + QStringList{file});
        ASSERT_EQ(text.Status, 0) << text.Out.toStdString() << text.Err.toStdString();
        EXPECT_TRUE(text.Out.contains(QString::fromUtf8(c.kni))) << text.Out.toStdString();
        // The tool says where the land type came from (the command line names its own).
        EXPECT_EQ(text.Out.contains(fromFile), c.options.isEmpty()) << text.Out.toStdString();
        const auto json = folder.Run(QStringList{"--year", "2026", "--json"} + c.options + QStringList{file});
        EXPECT_EQ(json.Json()["amountText"].toString().simplified(), QString::fromUtf8(c.amount))
            << json.Out.toStdString();
    }
}

TEST(ZemlyarNgoLand, LandCoverVariantsAreValuedOrRefusedNamingWhatIsWrong) {
    TToolFolder folder;
    const struct {
        const char* name;
        QList<TPart> parts;
        int status;
        QStringList said; // in the plot's text
    } cases[] = {
        // Arable land and fallow are one land type: valued as arable land.
        {"one-type", {{"001.01", "3.0000"}, {"001.02", "2.0906"}}, 0, {"ОЦІНКА=195 842.51"}},
        // Arable land and pasture: the tool values one land type and will not choose.
        {"two-types",
         {{"001.01", "3.0000"}, {"002.02", "1.5000"}, {"001.02", "0.5906"}},
         1,
         {"Ділянка має декілька видів угідь: \"рілля, перелоги\" 3.5906 га; \"пасовища\" 1.5000 га",
          "вкажіть --land-type"}},
        // Greenhouses give no land type of the methodology; neither does a code outside the classifier.
        {"greenhouse",
         {{"001.03", "5.0906"}},
         1,
         {"Код угідь 001.03 (Парники, оранжереї, теплиці) не визначає вид с/г угідь", "вкажіть --land-type"}},
        {"unknown-code", {{"003.99", "5.0906"}}, 1, {"003.99 (немає в класифікаторі угідь)"}},
        // Built-up land (group 007) is non-agricultural land.
        {"built-up", {{"007.01", "5.0906"}}, 0, {"ОЦІНКА=240 863.78"}},
        // No land cover, no plot database: the default, and the tool says so.
        {"none", {}, 0, {"Вид с/г угідь - типовий \"несільськогосподарські угіддя\"", "ОЦІНКА=240 863.78"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = LandCoverVariant(folder, QString::fromUtf8(c.name), c.parts);
        const auto run = folder.Run({"--year", "2026", file});
        EXPECT_EQ(run.Status, c.status) << run.Out.toStdString();
        for (const QString& text : c.said)
            EXPECT_TRUE(run.Out.contains(text)) << text.toStdString() << "\n" << run.Out.toStdString();
        if (c.status == 0) continue;
        // The engineer's choice values it.
        const auto chosen = folder.Run({"--year", "2026", "--land-type", "рілля, перелоги", "--json", file});
        EXPECT_EQ(chosen.Status, 0) << chosen.Out.toStdString();
        EXPECT_EQ(chosen.Json()["amountText"].toString().simplified(), "195 842.51");
        const auto json = folder.Run({"--year", "2026", "--json", file});
        EXPECT_EQ(json.Json()["missing"].toArray(), QJsonArray{"--land-type"}) << json.Out.toStdString();
    }
}

// The population is asked for only where the amount depends on it, and then taken from POPUL.dat by the
// council as the wizard's import does; Клс only for forest land. Values that are not known stay out of the
// written file.
TEST(ZemlyarNgoLand, PopulationAndKlsOnlyWhereTheyCount) {
    TToolFolder folder;
    // A table without Клс rows: no plot finds one.
    QByteArray ngo = ReadBytes(folder.dir.File("NGO.dat"));
    QList<QByteArray> kept;
    for (const QByteArray& line : ngo.split('\n'))
        if (!line.startsWith("dod14=")) kept << line;
    WriteBytes(folder.dir.File("NGO.dat"), kept.join('\n'));
    const QString file = TestDataPath(kHole);
    const QString council = QStringLiteral("Ралівська сільська рада");

    // Arable land: no population, and Клс does not apply (1.0 outside forest land); the file is written
    // without Population and with no empty element.
    const auto arable =
        folder.Run({"--zone-id", "123456", "--agro-group", "53", "--out-dir", folder.dir.File("out"), file});
    ASSERT_EQ(arable.Status, 0) << arable.Out.toStdString();
    const QString written =
        QString::fromUtf8(ReadBytes(folder.dir.File("out/parcel-with-hole-cp1251 нго.xml")));
    ASSERT_FALSE(written.isEmpty());
    EXPECT_FALSE(written.contains("<Population")) << "an empty Population fails the structure check";
    EXPECT_FALSE(written.contains("<Kls/>") || written.contains("<Kls></Kls>"));
    EXPECT_TRUE(written.contains("<Nrd>"));

    // Built-up land (Нрд of appendix 1 by population band): the population is needed and the council named.
    const QStringList builtUp = {"--category", "200", "--purpose", "02.01", "--location", "В межах"};
    const auto refused = folder.Run(builtUp + QStringList{file});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_TRUE(refused.Out.contains("вкажіть --population (для ради \"" + council +
                                     "\" кількості населення немає в POPUL.dat)"))
        << refused.Out.toStdString();
    // Remembered for the council: taken from POPUL.dat, with or without the apostrophe spelled alike.
    WriteBytes(folder.dir.File("POPUL.dat"), ToCp1251(council + "\t2140\tс. Ралівка\r\n"));
    const auto remembered = folder.Run(builtUp + QStringList{"--json", file});
    EXPECT_NE(remembered.Json()["missing"].toArray().contains("--population"), true)
        << remembered.Out.toStdString();
    EXPECT_FALSE(remembered.Out.contains("--population")) << remembered.Out.toStdString();

    // Forest land: Клс enters the amount and is named when it cannot be found.
    const auto forest = folder.Run(
        {"--category", "700", "--purpose", "09.01", "--forest-type", "експлуатаційні ліси", "--json", file});
    EXPECT_EQ(forest.Status, 1);
    EXPECT_TRUE(forest.Json()["missing"].toArray().contains("Kls")) << forest.Out.toStdString();
    const auto withKls = folder.Run({"--category", "700", "--purpose", "09.01", "--forest-type",
                                     "експлуатаційні ліси", "--set", "Kls=1.2", "--json", file});
    EXPECT_FALSE(withKls.Json()["missing"].toArray().contains("Kls")) << withKls.Out.toStdString();
}

} // namespace
