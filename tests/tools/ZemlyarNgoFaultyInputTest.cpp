// zemlyar-ngo over inputs with faults: each run either writes a file that passes the structure check and
// ends with 0, or ends with another code and says why; nothing faulty is stored. And the command line as a
// user meets it: folders, a second run over its own outputs, --out-dir, the options named for missing
// values, the JSON numbers.
#include "data/ConnectionString.h"
#include "exchange/StructureTester.h"
#include "support/TestSupport.h"
#include "support/ToolFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A program folder with the tool, its reference files, template and structure schema, and a plot database.
struct TNgoFolder {
    TTestProgramDir dir;
    TNgoFolder() {
        EXPECT_EQ(CopyToolFiles(dir, {"zemlyar-ngo", "IN4XMLSchema.xml", "IN4XMLSchema.xsd", "NGO.dat",
                                      "YEARS.dat", "YEARS_SH.dat"}),
                  QStringList());
        WriteBytes(dir.File("ref.db"), QByteArray());
        EXPECT_TRUE(WriteConnectionFile(dir.File(kConnectionFileMain), kDefaultConnectionMain));
        EXPECT_TRUE(WriteConnectionFile(dir.File(kConnectionFileRef), kDefaultConnectionRef));
        QDir().mkpath(dir.File("in"));
    }
    TToolRun Run(const QStringList& args) const { return RunTool(dir.File("zemlyar-ngo"), args, dir.Path()); }
    // A copy of a generated file in "in" with every match of each pattern replaced.
    QString Variant(const QString& name, const QList<QPair<QString, QString>>& replacements) const {
        QString text = QString::fromUtf8(ReadBytes(TestDataPath("exchange/parcel-6-vertices.xml")));
        for (const auto& [pattern, with] : replacements) {
            const QRegularExpression re(pattern);
            EXPECT_TRUE(text.contains(re)) << pattern.toStdString();
            text.replace(re, with);
        }
        const QString path = dir.File("in/" + name + ".xml");
        WriteBytes(path, text.toUtf8());
        return path;
    }
    QString Written(const QString& name) const { return dir.File("out/" + name + " нго.xml"); }
};

const QStringList kArgs{"--population", "2400",   "--zone-id", "123456",    "--agro-group",
                        "53",           "--jobs", "1",         "--out-dir", "out"};

TEST(ZemlyarNgoFaultyInput, EachRunWritesACheckedFileOrRefusesAndStoresOnlyWhatPassed) {
    const struct {
        const char* name;
        QList<QPair<QString, QString>> replacements;
        int status;
        const char* says;     // in the output or the error stream
        bool written;         // a file was left in "out"
        QStringList moreArgs; // beyond kArgs
    } cases[] = {
        // The boundary has no area: refused with the wizard's boundary message, nothing written.
        {"one-point",
         {{"<X>[^<]*</X><Y>[^<]*</Y>", "<X>5508216.40</X><Y>2392995.38</Y>"}},
         2,
         "Неможливо створити межі",
         false,
         {}},
        {"on-one-line",
         {{"<X>[^<]*</X>", "<X>5508216.40</X>"}},
         2,
         "Межа не охоплює жодної площі",
         false,
         {}},
        {"vertex-not-a-number",
         {{"<X>5508222.11</X>", "<X>NaN</X>"}, {"<Y>2392995.38</Y>", "<Y>-inf</Y>"}},
         2,
         "Зчитування файлу: Неможливо",
         false,
         {}},
        // A character no XML reader accepts is left out, and the element is named.
        {"bell-in-a-name",
         {{"Умовне землевпорядне", "Умовне\x07 землевпорядне"}},
         0,
         "CompanyName",
         true,
         {}},
        // A value the structure does not allow is carried over: the file stays, the run says so, nothing is
        // stored.
        {"qualification-nan",
         {{"<QualificationNumber>16915</QualificationNumber>",
           "<QualificationNumber>NaN</QualificationNumber>"}},
         3,
         "Записано з помилками структури: ",
         true,
         {}},
        {"qualification-huge",
         {{"<QualificationNumber>16915</QualificationNumber>",
           "<QualificationNumber>1e308</QualificationNumber>"}},
         3,
         "QualificationNumber",
         true,
         {}},
        // An address element deleted: the run names the option that gives it.
        {"no-region",
         {{"<Region>Київська область</Region>\\s*<Settlement>Борівська", "<Settlement>Борівська"}},
         1,
         "вкажіть --region",
         false,
         {}},
        // The declared area is not the boundary's: both are printed; --accept-area values the file's.
        {"area-too-large",
         {{"<Size>0.1079</Size>", "<Size>100000</Size>"}},
         1,
         "(100000.0000 га)",
         false,
         {}},
        {"area-too-large-accepted",
         {{"<Size>0.1079</Size>", "<Size>100000</Size>"}},
         0,
         "(0.1079 га)",
         true,
         {"--accept-area"}},
        {"area-within-a-percent",
         {{"<Size>0.1079</Size>", "<Size>0.1085</Size>"}},
         0,
         "Записано: ",
         true,
         {}},
        // A file that does not read as XML: the reader's reason, with its line, reaches the run's message.
        {"malformed", {{"</Region>", "</Regio>"}}, 2, "Помилка розбору XML (рядок ", false, {}},
        {"unknown-encoding",
         {{"encoding=\"[^\"]*\"", "encoding=\"koi8-u\""}},
         2,
         "Непідтримуване кодування файлу: koi8-u.",
         false,
         {}},
        // A purpose code the table lacks chooses no row, even when another row's code contains it.
        {"purpose-typo",
         {{"<Purpose>02.01</Purpose>", "<Purpose>2.01</Purpose>"}},
         1,
         "Не визначено Kcp",
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TNgoFolder folder;
        const QString input = folder.Variant(c.name, c.replacements);
        const auto run = folder.Run(kArgs + c.moreArgs + QStringList{"--store", input});
        EXPECT_EQ(run.Status, c.status) << run.Out.toStdString() << run.Err.toStdString();
        EXPECT_TRUE((run.Out + run.Err).contains(QString::fromUtf8(c.says)))
            << run.Out.toStdString() << run.Err.toStdString();
        const QString written = folder.Written(c.name);
        EXPECT_EQ(QFile::exists(written), c.written);
        // Stored exactly when the run ended well.
        EXPECT_EQ(run.Out.contains("Збережено в базі ділянок: id"), c.status == 0) << run.Out.toStdString();
        if (c.status == 0) {
            const TTesterResult checked = ValidateStructure(written, folder.dir.File("IN4XMLSchema.xsd"));
            EXPECT_EQ(checked.Status, TesterValid) << checked.Lines.join('\n').toStdString();
        }
        EXPECT_FALSE(run.Out.contains(QRegularExpression("[A-Za-z]+ (file|directory|error)")));
    }
}

// A code that is none of the nine categories is not valued as some category: the line names the file's
// value, and --category supplies a valid one (an invalid one given there is refused as well).
TEST(ZemlyarNgoFaultyInput, CategoryOutsideTheListIsNeverValued) {
    TNgoFolder folder;
    for (const char* value : {"NaN", "abc", "999", "200.5", "0200", "2000"}) {
        SCOPED_TRACE(value);
        const QString input = folder.Variant(
            "category", {{"<Category>200</Category>",
                          QStringLiteral("<Category>%1</Category>").arg(QString::fromUtf8(value))}});
        const auto run = folder.Run(kArgs + QStringList{input});
        EXPECT_EQ(run.Status, 1) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(value))))
            << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains("вкажіть --category")) << run.Out.toStdString();
        EXPECT_FALSE(run.Out.contains("ОЦІНКА=")) << run.Out.toStdString();
        EXPECT_FALSE(QFile::exists(folder.Written("category")));
    }
    const QString input =
        folder.Variant("category", {{"<Category>200</Category>", "<Category>abc</Category>"}});
    const auto given = folder.Run(kArgs + QStringList{"--category", "200", input});
    EXPECT_EQ(given.Status, 0) << given.Out.toStdString();
    EXPECT_TRUE(given.Out.contains("ОЦІНКА=")) << given.Out.toStdString();
    const auto wrong = folder.Run(kArgs + QStringList{"--category", "999", input});
    EXPECT_EQ(wrong.Status, 1) << wrong.Out.toStdString();
    EXPECT_TRUE(wrong.Out.contains("\"Категорія земель\"")) << wrong.Out.toStdString();
}

TEST(ZemlyarNgoCommandLine, FoldersOwnOutputsAndTheOutputFolder) {
    TNgoFolder folder;
    const QString a = folder.Variant("a", {});
    const QString b = folder.Variant("b", {});
    WriteBytes(folder.dir.File("in/notes.txt"), "not a plot");
    QDir().mkpath(folder.dir.File("in/deeper"));
    WriteBytes(folder.dir.File("in/deeper/c.xml"), "<UkrainianCadastralExchangeFile>");
    const QStringList args{"--population", "2400",   "--zone-id", "123456", "--agro-group",
                           "53",           "--jobs", "1",         "--write"};

    // A folder stands for its *.xml files in name order, not those of its subfolders.
    const auto first = folder.Run(args + QStringList{"in"});
    EXPECT_EQ(first.Status, 0) << first.Out.toStdString() << first.Err.toStdString();
    EXPECT_EQ(first.Out.count("== "), 2);
    EXPECT_LT(first.Out.indexOf(a), first.Out.indexOf(b));
    EXPECT_TRUE(QFile::exists(folder.dir.File("in/a нго.xml")));
    EXPECT_FALSE(first.Out.contains("deeper"));

    // Run again: the outputs of the first run are not inputs, and said once.
    const QByteArray before = ReadBytes(folder.dir.File("in/a нго.xml"));
    const auto again = folder.Run(args + QStringList{"in"});
    EXPECT_EQ(again.Status, 0) << again.Out.toStdString() << again.Err.toStdString();
    EXPECT_EQ(again.Out.count("== "), 2) << again.Out.toStdString();
    EXPECT_EQ(again.Err.count("Пропущено"), 1) << again.Err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.dir.File("in/a нго нго.xml")));
    EXPECT_NE(ReadBytes(folder.dir.File("in/a нго.xml")), before) << "written anew (its own GUID)";

    // An output folder that is not there is made.
    const auto made = folder.Run(args + QStringList{"--out-dir", "new/deep", a});
    EXPECT_EQ(made.Status, 0) << made.Err.toStdString();
    EXPECT_TRUE(QFile::exists(folder.dir.File("new/deep/a нго.xml")));
    // One that cannot be made is refused once, in Ukrainian, naming it.
    const auto refused = folder.Run(args + QStringList{"--out-dir", "in/notes.txt/sub", a, b});
    EXPECT_EQ(refused.Status, 2);
    EXPECT_EQ(refused.Err.count("in/notes.txt/sub"), 1) << refused.Err.toStdString();
    EXPECT_FALSE(refused.Err.contains("No such") || refused.Err.contains("Not a directory"))
        << refused.Err.toStdString();
    EXPECT_TRUE(refused.Out.isEmpty());
}

TEST(ZemlyarNgoCommandLine, MissingValuesNameTheirOptionAndJsonNumbersUseAPoint) {
    TNgoFolder folder;
    const QString plot = folder.Variant("plot", {});
    // The zone ID a batch can only get from --zone-id (the codifier here is empty).
    const auto noZone = folder.Run({"--population", "2400", "--write", plot});
    EXPECT_EQ(noZone.Status, 1);
    EXPECT_TRUE(noZone.Out.contains("Поле: ID зони: вкажіть --zone-id")) << noZone.Out.toStdString();
    const auto noZoneJson = folder.Run({"--population", "2400", "--write", "--json", plot});
    EXPECT_EQ(
        QJsonDocument::fromJson(noZoneJson.Out.toUtf8()).object()["missing"].toArray().first().toString(),
        "--zone-id");

    const auto json = folder.Run({"--population", "2400", "--json", plot});
    ASSERT_EQ(json.Status, 0) << json.Out.toStdString();
    const QJsonObject line = QJsonDocument::fromJson(json.Out.toUtf8()).object();
    const QJsonObject coefficients = line["coefficients"].toObject();
    ASSERT_FALSE(coefficients.isEmpty());
    for (auto it = coefficients.begin(); it != coefficients.end(); ++it)
        EXPECT_FALSE(it.value().toObject()["value"].toString().contains(',')) << it.key().toStdString();
    // The amount to the kopeck, the same as its text.
    static const QRegularExpression amount(QStringLiteral("\"amount\":(\\d+(\\.\\d{1,2})?)[,}]"));
    const QRegularExpressionMatch m = amount.match(json.Out);
    ASSERT_TRUE(m.hasMatch()) << json.Out.toStdString();
    EXPECT_EQ(m.captured(1), line["amountText"].toString().remove(' ').remove(QRegularExpression("\\.?0+$")))
        << json.Out.toStdString();
}

} // namespace
