/*
 * Checks ParseNgoCommandLine, which turns an argument list into a TNgoCommandLine and returns an
 * empty string on success or a Ukrainian message on the first problem, and NgoHelpText, whose
 * usage text must name every option the parser takes. An option's value may follow as the next
 * argument or after '='. Repeated --row and --set pairs keep their order. Everything after '--' is
 * a file even when it starts with dashes. Coefficient names are matched regardless of case.
 */
#include "valuation/NgoCommandLine.h"

#include <gtest/gtest.h>

namespace {

// One list mixes both value forms, puts a file before the options and ends with a '--' that turns
// '--b.xml' into a file; the parse must succeed with every field filled.
TEST(NgoCommandLine, OptionsAndFiles) {
    TNgoCommandLine c;
    ASSERT_EQ(ParseNgoCommandLine({"--population",
                                   "1500",
                                   "--location=За межами",
                                   "a.xml",
                                   "--row",
                                   "Km2=3",
                                   "--row=Kmc1=2x5",
                                   "--set",
                                   "Km4=1,1",
                                   "--set",
                                   "District=2",
                                   "--kmc-always",
                                   "off",
                                   "--out-dir",
                                   "/tmp/o",
                                   "--organisation",
                                   "Бюро",
                                   "--no-zone",
                                   "--no-approval",
                                   "--json",
                                   "--",
                                   "--b.xml"},
                                  &c),
              "");
    // Files keep their order: the file given before the options and the one after '--' both count.
    EXPECT_EQ(c.Files, (QStringList{"a.xml", "--b.xml"}));
    EXPECT_EQ(c.GeneralData.value("population"), "1500");
    EXPECT_EQ(c.GeneralData.value("location"), "За межами");
    EXPECT_EQ(c.Rows, (QList<QPair<QString, QString>>{{"Km2", "3"}, {"Kmc1", "2x5"}}));
    EXPECT_EQ(c.Sets, (QList<QPair<QString, QString>>{{"Km4", "1,1"}, {"District", "2"}}));
    // KmcAlways is an optional, and 'off' sets it to an explicit false rather than leaving it
    // unset.
    EXPECT_EQ(c.KmcAlways, std::optional<bool>(false));
    EXPECT_TRUE(c.Write) << "--out-dir writes";
    EXPECT_EQ(c.OutDir, "/tmp/o");
    EXPECT_EQ(c.Organisation, "Бюро");
    EXPECT_TRUE(c.NoZone && c.NoApproval && c.Json);
    EXPECT_FALSE(c.Help);
}

// Lower-case names in --row and --set are accepted and stored in their canonical spelling, e.g.
// 'psr' becomes 'PSR' and 'kmci' becomes 'KmcI'.
TEST(NgoCommandLine, CoefficientNamesIgnoreCase) {
    TNgoCommandLine c;
    ASSERT_EQ(ParseNgoCommandLine({"--row", "psr=4", "--set", "kmci=1.2", "f.xml"}, &c), "");
    EXPECT_EQ(c.Rows.first().first, "PSR");
    EXPECT_EQ(c.Sets.first().first, "KmcI");
}

// Only the start of each message is compared, so the parser may add more text after it. The cases
// cover no file, an unknown option, a value missing at the end, a value given to a flag, bad
// enumerated values, an unknown coefficient, a pair without '=', row 0, a cell table needing
// ROWxCOLUMN, a coefficient not chosen from a table, a non-numeric value, PSR given by --set and
// an empty value.
TEST(NgoCommandLine, ProblemsAreNamedInUkrainian) {
    const struct {
        QStringList args;
        const char* start;
    } cases[] = {
        {{}, "Не вказано жодного файлу."},
        {{"--bogus", "a.xml"}, "Невідомий параметр \"--bogus\"."},
        {{"a.xml", "--year"}, "Параметр --year потребує значення."},
        {{"--json=1", "a.xml"}, "Параметр --json не приймає значення."},
        {{"--location", "всередині", "a.xml"}, "--location: вкажіть \"В межах\" або \"За межами\"."},
        {{"--kmc-always", "так", "a.xml"}, "--kmc-always: вкажіть on або off."},
        {{"--row", "Km9=1", "a.xml"}, "--row: невідомий коефіцієнт \"Km9\""},
        {{"--row", "Km1", "a.xml"}, "--row: очікується НАЗВА=ЗНАЧЕННЯ"},
        {{"--row", "Km1=0", "a.xml"}, "--row: номер рядка для Km1 має бути цілим числом від 1"},
        {{"--row", "Kmc1=3", "a.xml"}, "--row: для Kmc1 вкажіть рядок і стовпець як РЯДОКxСТОВПЕЦЬ"},
        {{"--row", "Km4=1", "a.xml"}, "--row: Km4 не обирається з таблиці"},
        {{"--set", "Km1=багато", "a.xml"}, "--set: значення Km1 має бути числом"},
        {{"--set", "PSR=2", "a.xml"}, "--set: природно-сільськогосподарський район обирається рядком"},
        {{"--set", "Km1=", "a.xml"}, "--set: для Km1 не вказано значення."},
    };
    for (const auto& c : cases) {
        // A fresh result per case, so nothing parsed by an earlier case carries over.
        TNgoCommandLine out;
        const QString error = ParseNgoCommandLine(c.args, &out);
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.start)))
            << c.args.join(' ').toStdString() << " -> " << error.toStdString();
    }
}

// --help, -h and --version succeed without any file; -h after a file still sets Help and keeps
// that file in Files.
TEST(NgoCommandLine, HelpNeedsNoFileAndListsEveryOption) {
    const struct {
        QStringList args;
        bool help, version;
        QStringList files;
    } cases[] = {
        {{"--help"}, true, false, {}},
        {{"-h"}, true, false, {}},
        {{"--version"}, false, true, {}},
        {{"a.xml", "-h"}, true, false, {"a.xml"}},
        // After "--" everything is a file, "-h" too.
        {{"--", "-h"}, false, false, {"-h"}},
    };
    for (const auto& k : cases) {
        TNgoCommandLine c;
        ASSERT_EQ(ParseNgoCommandLine(k.args, &c), "") << k.args.join(' ').toStdString();
        EXPECT_EQ(c.Help, k.help) << k.args.join(' ').toStdString();
        EXPECT_EQ(c.Version, k.version) << k.args.join(' ').toStdString();
        EXPECT_EQ(c.Files, k.files) << k.args.join(' ').toStdString();
    }
    TNgoCommandLine c;
    // --version takes no value, so '--version=2' must be an error.
    EXPECT_NE(ParseNgoCommandLine({"--version=2"}, &c), "");
    const QString help = NgoHelpText();
    EXPECT_TRUE(help.startsWith("Використання: zemlyar-ngo [параметри] ФАЙЛ..."));
    // Each general-data option must appear as '--name ' with a trailing space, so a name that is
    // only the prefix of a longer option does not count as listed.
    for (const QString& option : NgoGeneralDataOptions())
        EXPECT_TRUE(help.contains("--" + option + " ")) << option.toStdString();
    for (const char* option : {"--kmc-always", "--row", "--set", "--write", "--out-dir", "--organisation",
                               "--no-zone", "--no-approval", "--json", "-h, --help", "--version"})
        EXPECT_TRUE(help.contains(option)) << option;
}

} // namespace
