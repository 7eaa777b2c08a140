// zemlyar-ngo over the reference files beside it: the indexation list chosen by land type, the base year and
// the factors checked for sense, a purpose code given twice, files missing or empty, and the mark of
// demonstration tables.
#include "common/CodePage.h"
#include "support/TestSupport.h"
#include "support/ToolFolder.h"
#include "valuation/RefFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const char* const kDemonstration = "Довідкові таблиці демонстраційні: суми не є нормативною грошовою оцінкою";

using TRun = TToolRun;

// A program folder of its own with the tool and the shipped reference files, which a case then changes.
struct TToolFolder {
    TTestProgramDir dir;
    TToolFolder() {
        EXPECT_EQ(
            CopyToolFiles(dir, {"zemlyar-ngo", "IN4XMLSchema.xml", "NGO.dat", "YEARS.dat", "YEARS_SH.dat"}),
            QStringList());
    }
    TRun Run(const QStringList& args) const { return RunTool(dir.File("zemlyar-ngo"), args); }
    // Replaces every line of the file starting with `from` by `to` (windows-1251 kept: ASCII only here).
    void Edit(const QString& name, const QByteArray& from, const QByteArray& to) const {
        QByteArray bytes = ReadBytes(dir.File(name));
        ASSERT_TRUE(bytes.contains(from)) << from.toStdString();
        bytes.replace(from, to);
        WriteBytes(dir.File(name), bytes);
    }
};

const QString kParcel = QStringLiteral("exchange/parcel-with-hole-cp1251.xml");

QStringList Valuation(const QString& landType, const QStringList& more = {}) {
    return QStringList{"--population", "800", "--year", "2026", "--land-type", landType} + more +
           QStringList{TestDataPath(kParcel)};
}

// Category 100, purpose 01.01, year 2026, base year 2020: Кні multiplies the coefficients of 2020 to 2025.
// The agricultural land types count 2021 and 2022 as 1.0 (YEARS_SH.dat); other land takes 1.1 and 1.15
// (YEARS.dat):
//   agricultural: 1.0 x 1.0 x 1.0 x 1.051 x 1.12 x 1.08 = 1.271 (rounded to 3 decimals)
//   other land:   1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08 = 1.608
// The plot: Пд 50 906 кв.м, Нрд 2.75 грн за кв.м, Км1..Кцп 1, Кмц = Кпсгр of its district in the land type's
// column: 0.87 for "рілля, перелоги", 1.07 for "несільськогосподарські угіддя".
//   рілля, перелоги:              50 906 x 2.75 x 0.87 x 1.271 = 154 798.40 грн (195 842.51 with Кні 1.608)
//   несільськогосподарські угіддя: 50 906 x 2.75 x 1.07 x 1.608 = 240 863.78 грн
TEST(ZemlyarNgoReferenceFiles, TheIndexationListFollowsTheLandType) {
    const struct {
        const char* landType;
        const char* kni;
        const char* list;
        const char* amount;
    } cases[] = {
        {"рілля, перелоги", "Кні=1.271 (1.0 x 1.0 x 1.0 x 1.051 x 1.12 x 1.08)",
         "Кні за списком YEARS_SH.dat", "ОЦІНКА=154 798.40 грн"},
        {"сіножаті", "Кні=1.271 (1.0 x 1.0 x 1.0 x 1.051 x 1.12 x 1.08)", "Кні за списком YEARS_SH.dat",
         nullptr},
        {"несільськогосподарські угіддя", "Кні=1.608 (1.0 x 1.1 x 1.15 x 1.051 x 1.12 x 1.08)",
         "Кні за списком YEARS.dat", "ОЦІНКА=240 863.78 грн"},
    };
    TToolFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.landType);
        const TRun run = folder.Run(Valuation(QString::fromUtf8(c.landType)));
        EXPECT_EQ(run.Status, 0) << run.Out.toStdString() << run.Err.toStdString();
        EXPECT_TRUE(run.Out.contains(QString::fromUtf8(c.kni))) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains(QString::fromUtf8(c.list))) << run.Out.toStdString();
        if (c.amount) {
            EXPECT_TRUE(run.Out.contains(QString::fromUtf8(c.amount))) << run.Out.toStdString();
        }
    }
}

// What stops a valuation in the files beside the tool is named with the value and the file; the run exits 2
// (the files are at fault, not the plot) and prints no amount.
TEST(ZemlyarNgoReferenceFiles, UnsoundReferenceDataStopsTheValuationNamingTheFile) {
    const struct {
        const char* what;
        const char* file;
        QByteArray from, to;
        const char* reason;
    } cases[] = {
        {"a base year after the year of valuation", "NGO.dat", "[YEAR]\r\non=2020", "[YEAR]\r\non=2030",
         "базовий рік 2030 (NGO.dat, [YEAR] on) пізніший за рік оцінки 2026"},
        {"a base year with a digit too many", "NGO.dat", "[YEAR]\r\non=2020", "[YEAR]\r\non=20200",
         "базовий рік 20200 (NGO.dat, [YEAR] on) пізніший за рік оцінки 2026"},
        {"a base year without a line", "NGO.dat", "[YEAR]\r\non=2020", "[YEAR]\r\non=2019",
         "базового року 2019 (NGO.dat, [YEAR] on) немає у списку"},
        {"a factor of a thousand", "YEARS.dat", "2023=1.051", "2023=1051",
         "неприпустимий коефіцієнт за 2023 рік: \"1051\""},
        {"a factor below one half", "YEARS.dat", "2024=1.12", "2024=0.112",
         "неприпустимий коефіцієнт за 2024 рік: \"0.112\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TToolFolder folder;
        folder.Edit(QString::fromUtf8(c.file), c.from, c.to);
        const TRun run = folder.Run(Valuation("несільськогосподарські угіддя"));
        EXPECT_EQ(run.Status, 2) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains(QString::fromUtf8(c.reason))) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains(QString::fromUtf8(c.file))) << run.Out.toStdString();
        EXPECT_FALSE(run.Out.contains("ОЦІНКА=")) << run.Out.toStdString();
    }
    // The base year equal to the year of valuation gives 1: 240 863.78 / 1.608 = 149 790.91 грн.
    TToolFolder same;
    same.Edit("NGO.dat", "[YEAR]\r\non=2020", "[YEAR]\r\non=2026");
    const TRun run = same.Run(Valuation("несільськогосподарські угіддя"));
    EXPECT_EQ(run.Status, 0) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("Кні=1 ()")) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("ОЦІНКА=149 790.91 грн")) << run.Out.toStdString();
}

// A purpose code on two lines of the Кцп table stops the plots of that code, naming both lines; a plot of
// another purpose is valued from the same file.
TEST(ZemlyarNgoReferenceFiles, APurposeCodeGivenTwiceStopsOnlyItsPlots) {
    TToolFolder folder;
    QByteArray ngo = ReadBytes(folder.dir.File("NGO.dat"));
    const int at = ngo.indexOf("dod8=01.01\t");
    ASSERT_GE(at, 0);
    const int lineNumber = ngo.left(at).count('\n') + 1;
    const int total = ngo.left(ngo.indexOf("[YEAR]")).count('\n') + 1;
    ngo.replace("[YEAR]", "dod8=01.01\t\t7\r\n[YEAR]");
    WriteBytes(folder.dir.File("NGO.dat"), ngo);

    const TRun twice = folder.Run(Valuation("несільськогосподарські угіддя"));
    EXPECT_EQ(twice.Status, 2) << twice.Out.toStdString();
    EXPECT_TRUE(
        twice.Out.contains(QStringLiteral("NGO.dat: код призначення 01.01 (Кцп) вказано у рядках %1 і %2")
                               .arg(lineNumber)
                               .arg(total)))
        << twice.Out.toStdString();
    EXPECT_FALSE(twice.Out.contains("ОЦІНКА=")) << twice.Out.toStdString();

    const TRun other = folder.Run(Valuation("несільськогосподарські угіддя", {"--purpose", "01.02"}));
    EXPECT_EQ(other.Status, 0) << other.Out.toStdString() << other.Err.toStdString();
    EXPECT_TRUE(other.Out.contains("ОЦІНКА=")) << other.Out.toStdString();
}

// An empty or missing reference file is named: NGO.dat stops every valuation (exit 2), a missing indexation
// list leaves its built-in values, and the memo says which file was missing.
TEST(ZemlyarNgoReferenceFiles, EmptyOrMissingFilesAreNamed) {
    {
        TToolFolder folder;
        WriteBytes(folder.dir.File("NGO.dat"), "");
        const TRun run = folder.Run(Valuation("рілля, перелоги"));
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.contains("файл NGO.dat порожній")) << run.Out.toStdString();
    }
    {
        TToolFolder folder;
        QFile::remove(folder.dir.File("NGO.dat"));
        const TRun run = folder.Run(Valuation("рілля, перелоги", {"--json"}));
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(QJsonDocument::fromJson(run.Out.trimmed().toUtf8())
                        .object()["error"]
                        .toString()
                        .contains("файл NGO.dat відсутній"))
            << run.Out.toStdString();
    }
    for (const char* name : {"YEARS_SH.dat", ""}) {
        SCOPED_TRACE(name);
        TToolFolder folder;
        if (*name)
            WriteBytes(folder.dir.File(QString::fromUtf8(name)), "");
        else
            QFile::remove(folder.dir.File("YEARS_SH.dat"));
        const TRun run = folder.Run(Valuation("рілля, перелоги"));
        EXPECT_EQ(run.Status, 0) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains("Кні=1.271"))
            << "the built-in agricultural list" << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains(*name
                                         ? "Кні за вбудованим списком для YEARS_SH.dat (сільськогосподарські "
                                           "угіддя): файл YEARS_SH.dat порожній"
                                         : "файл YEARS_SH.dat відсутній"))
            << run.Out.toStdString();
    }
}

// The shipped tables are demonstration values: the text and the JSON say so, until NGO.dat names a source.
TEST(ZemlyarNgoReferenceFiles, DemonstrationTablesAreMarkedUntilASourceIsNamed) {
    const struct {
        const char* source;
        bool demonstration;
    } cases[] = {
        {nullptr, true},
        {"[SOURCE]\r\nname=\r\ndate=\r\n", true},
        {"[SOURCE]\r\nname=Demo tables, демонстраційні\r\ndate=2024-01-26\r\n", true},
        {"[SOURCE]\r\nname=Official tables of resolution 1147\r\ndate=2024-01-26\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source ? c.source : "no section");
        TToolFolder folder;
        QByteArray ngo = ReadBytes(folder.dir.File("NGO.dat"));
        if (const int at = ngo.indexOf("[SOURCE]"); at >= 0) ngo.truncate(at);
        if (c.source) ngo += ToCp1251(QString::fromUtf8(c.source));
        WriteBytes(folder.dir.File("NGO.dat"), ngo);
        const TRun text = folder.Run(Valuation("рілля, перелоги"));
        EXPECT_EQ(text.Status, 0) << text.Out.toStdString();
        EXPECT_EQ(text.Out.contains(QString::fromUtf8(kDemonstration)), c.demonstration)
            << text.Out.toStdString();
        const TRun json = folder.Run(Valuation("рілля, перелоги", {"--json"}));
        const QJsonObject plot = QJsonDocument::fromJson(json.Out.trimmed().toUtf8()).object();
        EXPECT_EQ(plot["demonstration"].toString(), c.demonstration ? QString::fromUtf8(kDemonstration) : "")
            << json.Out.toStdString();
    }
}

// The shipped Клс table holds the five natural-agricultural zones: a forest plot names its zone by row, and
// Кмц is Клк x Клс of that zone (row 2, "Зона Лісостепу", 1,4). Without a zone the plot is not valued, and
// the five zones are offered.
TEST(ZemlyarNgoReferenceFiles, AForestPlotIsValuedWithTheZoneItNames) {
    TToolFolder folder;
    const QStringList forest{"--population", "800", "--year",        "2026",
                             "--category",   "700", "--forest-type", "інші ліси"};
    const TRun zone = folder.Run(forest + QStringList{"--row", "Kls=2", TestDataPath(kParcel)});
    ASSERT_EQ(zone.Status, 0) << zone.Out.toStdString() << zone.Err.toStdString();
    static const QRegularExpression kmc(
        QStringLiteral("Кмц=([0-9.]+) \\(по п.16 Клк=([0-9.]+) x Клс=([0-9.]+)\\)"));
    const QRegularExpressionMatch m = kmc.match(zone.Out);
    ASSERT_TRUE(m.hasMatch()) << zone.Out.toStdString();
    EXPECT_EQ(m.captured(3), "1.4");
    EXPECT_NEAR(m.captured(1).toDouble(), m.captured(2).toDouble() * 1.4, 1e-9);
    EXPECT_TRUE(zone.Out.contains("Клс за зоною: Зона Лісостепу (рядок 2)")) << zone.Out.toStdString();

    const TRun none = folder.Run(forest + QStringList{TestDataPath(kParcel)});
    EXPECT_EQ(none.Status, 1) << none.Out.toStdString();
    EXPECT_TRUE(none.Out.contains("Не визначено Kls")) << none.Out.toStdString();
    for (const char* name : {"Зона Полісся", "Зона Лісостепу", "Карпатська гірська"})
        EXPECT_TRUE(none.Out.contains(QString::fromUtf8(name))) << name << none.Out.toStdString();
    EXPECT_FALSE(none.Out.contains("ОЦІНКА=")) << none.Out.toStdString();
}

} // namespace
