/*
 * Exercises the reference files of the program folder: the NGO.dat tables and their settings
 * sections, the population and address stores, and the indexation lists YEARS.dat and
 * YEARS_SH.dat. Files are written in windows-1251 into the temporary folder of TTestProgramDir and
 * read back through ReadRefLines, while messages meant for the user are checked through the
 * fixture's TRecordingSink. The tests cover line-by-line parsing, saving that keeps lines it does
 * not own, refusing to replace files that cannot be read, and the start-up checks
 * ReferenceFileFaults and UpdateShippedAgriculturalIndexation.
 */
#include "common/CodePage.h"
#include "common/Ini.h"
#include "common/RecordingSink.h"
#include "support/TestSupport.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"
#include "valuation/ReferenceStores.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Writes lines in windows-1251 with the given line break.
void WriteLines(const QString& path, const QStringList& lines, const QByteArray& eol = "\r\n") {
    // The break is appended after every line, the last one included, so the file always ends with
    // eol; CRLF unless a caller passes another.
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += ToCp1251(l) + eol;
    WriteBytes(path, bytes);
}

QStringList FileLines(const QString& path) {
    // Keeps only the decoded lines and drops the read status.
    return ReadRefLines(path).Lines;
}

// Each test gets its own program folder and sink; Path names a file inside that folder.
class ReferenceFiles : public ::testing::Test {
protected:
    TTestProgramDir dir;
    TRecordingSink sink;
    QString Path(const QString& name) const { return dir.File(name); }
};

} // namespace

// Lines are routed by their 'dodN' prefix: 'dod12i' is a different table from 'dod12', and 'dod2-'
// uses a dash instead of '='. Section headers such as [YEAR] and [NGO DEFAUL] and their setting
// lines are not rows, yet table lines after them are still read. 'dod15' and the upper-case 'DOD1'
// are not taken as rows of the tables checked here.
TEST_F(ReferenceFiles, TableLinesGoToTheirTablesByPrefix) {
    TNgoTables t;
    ParseNgoTables(t, {
                          QStringLiteral("dod10=Київська область\t0.9\t1.0"),
                          QStringLiteral("dod1=від 0,5 до 1 тис. осіб\t125"),
                          QStringLiteral("dod12i=Львівська область\t1.4"),
                          QStringLiteral("dod12=Одеська область\t1.3"),
                          QStringLiteral("dod2-100 землі с/г\t27=5"),
                          QStringLiteral("dod3=м. Київ\tБроварська"),
                          QStringLiteral("[YEAR]"),
                          QStringLiteral("on=2021"),
                          QStringLiteral("dod3=м. Львів\tПустомитівська\t1.15\tзайве\tзайве"),
                          QStringLiteral("[NGO DEFAUL]"),
                          QStringLiteral("Kls=Полісся"),
                          QStringLiteral("dod8=02.01\tДля будівництва житлового будинку\t1.0"),
                          QStringLiteral("dod13=Київська область\t1.6\t1.1"),
                          QStringLiteral("dod15=невідома таблиця\t1"),
                          QStringLiteral("DOD1=велика літера\t1"),
                      });
    // The prefixes map as dod10 to Kmc1, dod1 to Nrd, dod12i to KmcN, dod12 to KmcH, dod13 to Klk
    // and dod3 to Km1; upper-case DOD1 adds no second Nrd row.
    ASSERT_EQ(t.Kmc1.RowCount(), 1);
    EXPECT_EQ(t.Nrd.RowCount(), 1);
    EXPECT_EQ(t.KmcN.RowCount(), 1);
    EXPECT_EQ(t.KmcH.RowCount(), 1);
    EXPECT_EQ(t.KmcN.Cell(0, 1), QStringLiteral("Львівська область"));
    // Cell tables start at column 0, check-box tables at column 1.
    EXPECT_EQ(t.Kmc1.Cell(0, 0), QStringLiteral("Київська область"));
    EXPECT_EQ(t.Kmc1.Cell(0, 2), QStringLiteral("1.0"));
    // Klk, like Kmc1, starts at column 0, so the second value of its dod13 line lands in column 2.
    EXPECT_EQ(t.Klk.Cell(0, 2), QStringLiteral("1.1"));
    // Nrd is a check-box table: column 0 stays empty and the name sits in column 1.
    EXPECT_EQ(t.Nrd.Cell(0, 0), QString());
    EXPECT_EQ(t.Nrd.Cell(0, 1), QStringLiteral("від 0,5 до 1 тис. осіб"));
    // "dod2-": prefix gone, "=" read as the decimal point.
    EXPECT_EQ(t.Nrd2.Cell(0, 1), QStringLiteral("100 землі с/г"));
    EXPECT_EQ(t.Nrd2.Cell(0, 2), QStringLiteral("27.5"));
    // Setting lines between table lines neither add rows nor shift row numbers.
    ASSERT_EQ(t.Km1.RowCount(), 2);
    // The first Km1 line had only two fields, so its value column is empty. The second had five,
    // but the table keeps four columns and the two extras are dropped.
    EXPECT_EQ(t.Km1.Cell(0, 3), QString());
    EXPECT_EQ(t.Km1.Cell(1, 1), QStringLiteral("м. Львів"));
    EXPECT_EQ(t.Km1.Cell(1, 3), QStringLiteral("1.15"));
    EXPECT_EQ(t.Km1.ColumnCount(), 4);
    // dod8 lines fill Purposes as code and name joined by '-', without the value field.
    EXPECT_EQ(t.Purposes, QStringList{QStringLiteral("02.01-Для будівництва житлового будинку")});
    // 'Kls=' under [NGO DEFAUL] is the saved default, not a row of the Kls table.
    EXPECT_EQ(t.Kls.RowCount(), 0);
}

TEST_F(ReferenceFiles, LinesEndWithAnyBreakAndEmptyLinesAreSkipped) {
    // CRLF, a lone LF and a lone CR each end a line, and the last line is read even without a
    // break; the two empty lines add no rows.
    WriteBytes(Path(kNgoFile), ToCp1251(QStringLiteral("dod4=м. Трускавець\t1.2\r\n\r\ndod4=м. Моршин\t1.2\n"
                                                       "\ndod4=м. Яремче\t1.2\rdod4=м. Миргород\t1.15")));
    TNgoTables t;
    EXPECT_TRUE(LoadNgoTables(t, Path(kNgoFile)));
    ASSERT_EQ(t.Km2.RowCount(), 4);
    EXPECT_EQ(t.Km2.Cell(3, 1), QStringLiteral("м. Миргород"));
    EXPECT_EQ(t.Km2.Cell(3, 2), QStringLiteral("1.15"));
}

// A missing NGO.dat is no failure: the load returns true with every table empty, the base year
// falls back to 2020, there is no Kls default and nothing is reported.
TEST_F(ReferenceFiles, MissingNgoFileLeavesEverythingEmptyWithDefaults) {
    TNgoTables t;
    EXPECT_TRUE(LoadNgoTables(t, Path(kNgoFile)));
    for (TCoefficientTable* table : t.All())
        EXPECT_EQ(table->RowCount(), 0) << static_cast<int>(table->Id());
    EXPECT_TRUE(t.Purposes.isEmpty());
    EXPECT_EQ(ReadBaseYear(Path(kNgoFile)), 2020);
    EXPECT_FALSE(ReadKlsDefault(Path(kNgoFile)).has_value());
    EXPECT_TRUE(sink.messages.isEmpty());
}

// The 'on=' value under [YEAR] counts only when it is a whole number; text, a fraction or an empty
// value fall back to 2020.
TEST_F(ReferenceFiles, BaseYearSetting) {
    const struct {
        const char* value;
        int year;
    } cases[] = {{"2021", 2021}, {"abc", 2020}, {"20.5", 2020}, {"", 2020}};
    for (const auto& c : cases) {
        WriteLines(Path(kNgoFile), {QStringLiteral("dod1=менше 0,2 тис. осіб\t95"), QStringLiteral("[YEAR]"),
                                    QStringLiteral("on=") + QString::fromUtf8(c.value)});
        EXPECT_EQ(ReadBaseYear(Path(kNgoFile)), c.year) << c.value;
    }
}

// SaveKlsDefault stores the name of row 1 as the default and reports it. The two table lines stay
// at the top of the file, so reloading still finds both Kls rows.
TEST_F(ReferenceFiles, SavedKlsDefaultIsWrittenWithoutDisturbingTables) {
    const QStringList table{QStringLiteral("dod14=Полісся, Броварський район\t1.1"),
                            QStringLiteral("dod14=Лісостеп, Бориспільський район\t1.2")};
    WriteLines(Path(kNgoFile), table);
    TNgoTables t;
    LoadNgoTables(t, Path(kNgoFile));
    ASSERT_TRUE(SaveKlsDefault(Path(kNgoFile), t.Kls, 1));
    EXPECT_EQ(sink.LastText(), QStringLiteral("Збережено \"Лісостеп, Бориспільський район\""));
    EXPECT_EQ(ReadKlsDefault(Path(kNgoFile)), QStringLiteral("Лісостеп, Бориспільський район"));
    EXPECT_EQ(FileLines(Path(kNgoFile)).mid(0, 2), table);
    TNgoTables again;
    LoadNgoTables(again, Path(kNgoFile));
    EXPECT_EQ(again.Kls.RowCount(), 2);

    // Nothing chosen: nothing is saved, the earlier default stays, and the user is told why.
    const QByteArray before = ReadBytes(Path(kNgoFile));
    // -1 is the index for no checked row.
    EXPECT_FALSE(SaveKlsDefault(Path(kNgoFile), t.Kls, -1));
    EXPECT_EQ(sink.LastText(), kKlsNothingCheckedText);
    EXPECT_EQ(ReadBytes(Path(kNgoFile)), before);
    EXPECT_EQ(ReadKlsDefault(Path(kNgoFile)), QStringLiteral("Лісостеп, Бориспільський район"));
}

// A value of only spaces counts the same as no value at all.
TEST_F(ReferenceFiles, AnEmptySavedKlsDefaultIsNoDefault) {
    for (const char* saved : {"Kls=", "Kls=   "}) {
        WriteLines(Path(kNgoFile), {QStringLiteral("dod14=Полісся, Броварський район\t1.1"),
                                    QStringLiteral("[NGO DEFAUL]"), QString::fromUtf8(saved)});
        EXPECT_FALSE(ReadKlsDefault(Path(kNgoFile)).has_value()) << saved;
    }
}

// With nothing checked the save fails without creating a missing NGO.dat.
TEST_F(ReferenceFiles, KlsDefaultWithNothingCheckedCreatesNoNgoFile) {
    TNgoTables t;
    EXPECT_FALSE(SaveKlsDefault(Path(kNgoFile), t.Kls, -1));
    EXPECT_FALSE(QFile::exists(Path(kNgoFile)));
}

// Without a population file a lookup finds nothing and returns '-' for Population and a single
// space for Centre, the same placeholders used below for an empty field.
TEST_F(ReferenceFiles, PopulationLookupAndStore) {
    const QString popul = Path(kPopulFile);
    EXPECT_FALSE(PopulationLookup(popul, QStringLiteral("Броварська")).Found());
    EXPECT_EQ(PopulationLookup(popul, QStringLiteral("Броварська")).Population, QStringLiteral("-"));
    EXPECT_EQ(PopulationLookup(popul, QStringLiteral("Броварська")).Centre, QStringLiteral(" "));

    // Lines are name, population and centre separated by tabs.
    ASSERT_TRUE(PopulationStore(popul, QStringLiteral("Кам’янська"), 5400, QStringLiteral("с. Кам’янка")));
    ASSERT_TRUE(PopulationStore(popul, QStringLiteral("Броварська"), 110000, QStringLiteral("м. Бровари")));
    // Storing a council already in the file replaces its line in place: it stays first, ahead of
    // the council added after it.
    ASSERT_TRUE(PopulationStore(popul, QStringLiteral("Кам’янська"), 5500, QStringLiteral("с. Кам’янка")));
    EXPECT_EQ(FileLines(popul), (QStringList{QStringLiteral("Кам’янська\t5500\tс. Кам’янка"),
                                             QStringLiteral("Броварська\t110000\tм. Бровари")}));
    // The last line also ends with CRLF.
    EXPECT_EQ(ReadBytes(popul).right(2), QByteArray("\r\n"));

    const TPopulationEntry found = PopulationLookup(popul, QStringLiteral("Кам’янська"));
    EXPECT_EQ(found.Population, QStringLiteral("5500"));
    EXPECT_EQ(found.Centre, QStringLiteral("с. Кам’янка"));
    // Apostrophes are one character on both sides: ' and ` find the name stored with ’ and the other way
    // round; letter case still counts.
    EXPECT_EQ(PopulationLookup(popul, QStringLiteral("Кам'янська")).Population, QStringLiteral("5500"));
    EXPECT_EQ(PopulationLookup(popul, QStringLiteral("Кам`янська")).Population, QStringLiteral("5500"));
    EXPECT_FALSE(PopulationLookup(popul, QStringLiteral("броварська")).Found());
    WriteLines(popul, {QStringLiteral("Під'язька\t800\tс. Під'язьке")});
    EXPECT_EQ(PopulationLookup(popul, QStringLiteral("Під’язька")).Population, QStringLiteral("800"));
    // A store under the other spelling replaces that line instead of adding a second one.
    ASSERT_TRUE(PopulationStore(popul, QStringLiteral("Під’язька"), 810, QStringLiteral("с. Під’язьке")));
    // The replacing line takes the spelling of the new call, not the one in the file.
    EXPECT_EQ(FileLines(popul), QStringList{QStringLiteral("Під’язька\t810\tс. Під’язьке")});

    // An empty field reads as not found for that field.
    WriteLines(popul, {QStringLiteral("Ірпінська\t\tм. Ірпінь")});
    // Only the empty population field reads as '-'; the centre of the same line is still returned.
    EXPECT_EQ(PopulationLookup(popul, QStringLiteral("Ірпінська")).Population, QStringLiteral("-"));
    EXPECT_EQ(PopulationLookup(popul, QStringLiteral("Ірпінська")).Centre, QStringLiteral("м. Ірпінь"));
}

// A store never replaces a known field with an unknown one: an empty or blank centre keeps the old
// centre, a population of 0 keeps the old population, and when both are unknown the line is
// unchanged.
TEST_F(ReferenceFiles, PopulationStoreNeverForgetsAKnownValue) {
    const QString popul = Path(kPopulFile);
    WriteLines(popul, {QStringLiteral("Броварська\t110000\tм. Бровари")});
    struct TCase {
        const char* what;
        qint64 population;
        QString centre;
        QString line;
    };
    const TCase cases[] = {
        {"empty centre", 110500, QString(), QStringLiteral("Броварська\t110500\tм. Бровари")},
        {"blank centre", 111000, QStringLiteral(" "), QStringLiteral("Броварська\t111000\tм. Бровари")},
        {"no population", 0, QStringLiteral("с. Требухів"),
         QStringLiteral("Броварська\t111000\tс. Требухів")},
        {"nothing known", 0, QString(), QStringLiteral("Броварська\t111000\tс. Требухів")},
    };
    // The cases run in order on the same file, so each expected line builds on the one before it.
    for (const TCase& c : cases) {
        ASSERT_TRUE(PopulationStore(popul, QStringLiteral("Броварська"), c.population, c.centre)) << c.what;
        EXPECT_EQ(FileLines(popul), QStringList{c.line}) << c.what;
    }
    // A council with nothing to remember adds no line.
    ASSERT_TRUE(PopulationStore(popul, QStringLiteral("Ірпінська"), 0, QStringLiteral(" ")));
    EXPECT_EQ(FileLines(popul).size(), 1);
}

// Load keeps one entry per value for each known key and drops empty values, lines without a key
// and unknown keys. Store appends only values not yet in the history, so storing twice adds
// nothing and a blank value is never written.
TEST_F(ReferenceFiles, AddressHistoryOnlyGrowsAndKeepsOneLinePerValue) {
    const QString addr = Path(kAddrFile);
    WriteLines(addr, {QStringLiteral("NxItemAddrObl=Київська область"), QStringLiteral("NxItemAddrObl="),
                      QStringLiteral("=без імені"), QStringLiteral("NxItemUnknown=значення"),
                      QStringLiteral("NxItemAddrObl=Київська область")});
    TAddressHistory history;
    history.Load(addr);
    EXPECT_EQ(history.List(QStringLiteral("NxItemAddrObl")), QStringList{QStringLiteral("Київська область")});
    EXPECT_TRUE(history.List(QStringLiteral("NxItemUnknown")).isEmpty());

    const QMap<QString, QString> current{
        {QStringLiteral("NxItemAddrObl"), QStringLiteral("Львівська область")},
        {QStringLiteral("NxItemAddrRada"), QStringLiteral("Броварська")},
        {QStringLiteral("NxItemAddrNP"), QStringLiteral(" ")}};
    ASSERT_TRUE(history.Store(addr, current));
    // The second Store with the same values must add nothing to the file.
    ASSERT_TRUE(history.Store(addr, current));
    const QStringList lines = FileLines(addr);
    EXPECT_EQ(lines.count(QStringLiteral("NxItemAddrRada=Броварська")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("NxItemAddrObl=Львівська область")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("NxItemAddrObl=Київська область")),
              2); // earlier lines stay as they were
    // Store leaves lines it does not use in the file instead of rewriting the file from the
    // history.
    EXPECT_TRUE(lines.contains(QStringLiteral("=без імені")));
    EXPECT_FALSE(lines.contains(QStringLiteral("NxItemAddrNP= ")));
    EXPECT_EQ(history.List(QStringLiteral("NxItemAddrObl")),
              (QStringList{QStringLiteral("Київська область"), QStringLiteral("Львівська область")}));
}

// Both stores read the existing file before writing. When that read fails they return a failed
// TStatus naming the path, and the folder standing in for the file is left in place.
TEST_F(ReferenceFiles, StoresNeverReplaceAFileTheyCouldNotRead) {
    // A folder in the place of the file exists but cannot be read as a file.
    for (const QString& name : {kPopulFile, kAddrFile})
        ASSERT_TRUE(QDir().mkpath(Path(name)));
    // A directory at the path gives status Unreadable rather than the status of a missing file.
    EXPECT_EQ(ReadRefLines(Path(kPopulFile)).Status, TReadStatus::Unreadable);
    const TStatus population =
        PopulationStore(Path(kPopulFile), QStringLiteral("Броварська"), 1, QStringLiteral("м. Бровари"));
    EXPECT_FALSE(population);
    EXPECT_EQ(population.Error(), "Файл " + Path(kPopulFile) + " неможливо прочитати");
    TAddressHistory history;
    const TStatus addresses =
        history.Store(Path(kAddrFile), {{QStringLiteral("NxItemAddrObl"), QStringLiteral("Київська")}});
    EXPECT_FALSE(addresses);
    EXPECT_EQ(addresses.Error(), "Файл " + Path(kAddrFile) + " неможливо прочитати");
    EXPECT_TRUE(QFileInfo(Path(kPopulFile)).isDir());
}

TEST_F(ReferenceFiles, IndexationListLoadAndSave) {
    QStringList list = BuiltInIndexationList();
    // Sixteen entries, 2020 to 2035, the last with no value yet.
    EXPECT_EQ(list.size(), 16);
    EXPECT_EQ(list.first(), QStringLiteral("2020=1.0"));
    EXPECT_EQ(list[5], QStringLiteral("2025=1.08"));
    EXPECT_EQ(list.last(), QStringLiteral("2035="));
    // The agricultural land types of category 100 take the agricultural list; everything else the other.
    const struct {
        const char* category;
        const char* landType;
        QString file;
    } choices[] = {
        {"100", "рілля, перелоги", kYearsShFile},
        {"100", "багаторічні насадження", kYearsShFile},
        {"100", "сіножаті", kYearsShFile},
        {"100", "пасовища", kYearsShFile},
        {"100", "несільськогосподарські угіддя", kYearsFile},
        {"100", "", kYearsFile},
        {"200", "рілля, перелоги", kYearsFile},
        {"700", "пасовища", kYearsFile},
    };
    for (const auto& c : choices)
        EXPECT_EQ(IndexationFileName(QString::fromUtf8(c.category), QString::fromUtf8(c.landType)), c.file)
            << c.category << " " << c.landType;

    // Loading a missing file returns false and the list still equals the built-in one.
    EXPECT_FALSE(LoadIndexationList(Path(kYearsFile), &list));
    EXPECT_EQ(list, BuiltInIndexationList());

    const QStringList edited{QStringLiteral("2020=1.0"), QStringLiteral("2021=1.2")};
    // Saving writes every entry followed by CRLF, the last included, and reports success.
    ASSERT_TRUE(SaveIndexationList(Path(kYearsShFile), edited));
    EXPECT_EQ(sink.LastText(), QStringLiteral("Список збережено."));
    EXPECT_EQ(ReadBytes(Path(kYearsShFile)), QByteArray("2020=1.0\r\n2021=1.2\r\n"));
    EXPECT_TRUE(LoadIndexationList(Path(kYearsShFile), &list));
    EXPECT_EQ(list, edited);
}

TEST_F(ReferenceFiles, IndexationListSaveFailureIsReportedAsAnError) {
    // A directory at the path makes the save fail with exactly one message, of kind Error, and no
    // success text.
    ASSERT_TRUE(QDir().mkpath(Path(kYearsFile)));
    EXPECT_FALSE(SaveIndexationList(Path(kYearsFile), BuiltInIndexationList()));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].kind, TMsgKind::Error);
    EXPECT_FALSE(sink.Texts().contains(QStringLiteral("Список збережено.")));
}

// With the shipped files every table has rows, Nrd has 12 and there are 148 purposes. The shipped
// indexation files must equal the built-in list for the same file name.
TEST_F(ReferenceFiles, ShippedFilesFillEveryTable) {
    ASSERT_TRUE(dir.CopyFromProgram(kNgoFile));
    ASSERT_TRUE(dir.CopyFromProgram(kYearsFile));
    ASSERT_TRUE(dir.CopyFromProgram(kYearsShFile));
    TNgoTables t;
    ASSERT_TRUE(LoadNgoTables(t, Path(kNgoFile)));
    for (TCoefficientTable* table : t.All())
        EXPECT_GT(table->RowCount(), 0) << static_cast<int>(table->Id());
    EXPECT_EQ(t.Purposes.size(), 148);
    EXPECT_TRUE(
        t.Purposes.contains(QStringLiteral("02.01-Для будівництва і обслуговування житлового будинку, "
                                           "господарських будівель і споруд (присадибна ділянка)")));
    EXPECT_EQ(t.Nrd.RowCount(), 12);
    EXPECT_EQ(ReadBaseYear(Path(kNgoFile)), 2020);
    for (const QString& name : {kYearsFile, kYearsShFile}) {
        QStringList list;
        ASSERT_TRUE(LoadIndexationList(Path(name), &list));
        EXPECT_EQ(list, BuiltInIndexationList(name));
    }
    // The agricultural list counts the price index of 2021 and 2022 as 100 %.
    EXPECT_EQ(BuiltInIndexationList(kYearsShFile).mid(0, 6),
              (QStringList{"2020=1.0", "2021=1.0", "2022=1.0", "2023=1.051", "2024=1.12", "2025=1.08"}));
    // The general list has its own values for 2021 and 2022, unlike the agricultural one.
    EXPECT_EQ(BuiltInIndexationList(kYearsFile).mid(1, 2), (QStringList{"2021=1.1", "2022=1.15"}));
}

// A factor of the formula in NGO.dat that is not a complete number above 0 makes the whole file unusable
// for a valuation, named by file, line and value; the cells that may be empty or "-" stay allowed.
TEST_F(ReferenceFiles, BadFactorCellsOfTheMethodologyFileAreNamed) {
    // The shipped indexation files are sound, so NGO.dat is the only source of faults and
    // ReferenceFileFaults must return either nothing or exactly that one.
    ASSERT_TRUE(dir.CopyFromProgram(kYearsFile));
    ASSERT_TRUE(dir.CopyFromProgram(kYearsShFile));
    const QString psr =
        QStringLiteral("dod9=Вінницька область\t1\tВінницький (П-1)\t0.90\t1.08\t1.08\t1.24\t0.90");
    // Each case is a single table line. A sound line gives no fault; a bad one names the field
    // number, its coefficient and the quoted cell. ',' is accepted as the decimal point, and for
    // dod2- lines '=' is too. Text, NaN, inf, an overflowing 1e400, zero, negatives, partial
    // numbers and stray spaces or characters are rejected.
    const struct {
        QString line;
        const char* fault; // empty: the line is sound
    } cases[] = {
        {QStringLiteral("dod1=від 1 до 5 тис. осіб\t2.5"), ""},
        {QStringLiteral("dod1=від 1 до 5 тис. осіб\t2,5"), ""},
        {QStringLiteral("dod1=від 1 до 5 тис. осіб"), ""}, // no value in the row
        {QStringLiteral("dod2-100 - землі сільськогосподарського призначення\t27=5"), ""},
        {psr + QStringLiteral("\t29\t-\t\t51"), ""}, // Бпсгр may be "-" or empty
        {QStringLiteral("dod1=від 1 до 5 тис. осіб\tabc"), "поле 2 (Нрд): \"abc\""},
        {QStringLiteral("dod1=від 1 до 5 тис. осіб\tNaN"), "поле 2 (Нрд): \"NaN\""},
        {QStringLiteral("dod1=від 1 до 5 тис. осіб\tinf"), "поле 2 (Нрд): \"inf\""},
        {QStringLiteral("dod1=від 1 до 5 тис. осіб\t1e400"), "поле 2 (Нрд): \"1e400\""},
        {QStringLiteral("dod1=від 1 до 5 тис. осіб\t-140"), "поле 2 (Нрд): \"-140\""},
        {QStringLiteral("dod1=від 1 до 5 тис. осіб\t0"), "поле 2 (Нрд): \"0\""},
        {QStringLiteral("dod1=від 1 до 5 тис. осіб\t1.2.3"), "поле 2 (Нрд): \"1.2.3\""},
        {QStringLiteral("dod2-100 - землі\t27500x"), "поле 2 (Нрд): \"27500x\""},
        {QStringLiteral("dod3=Київ\tгромади\t1..2"), "поле 3 (Км1): \"1..2\""},
        {QStringLiteral("dod8=02.01\tназва\t-"), "поле 3 (Кцп): \"-\""},
        {QStringLiteral("dod9=Вінницька область\t1\tВінницький (П-1)\t0.90\t1.08\tx\t1.24\t0.90"),
         "поле 6 (Кпсгр): \"x\""},
        {QStringLiteral("dod10=Київська\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t-3"), "поле 13 (Кмц1): \"-3\""},
        {QStringLiteral("dod12i=Київська\t1;"), "поле 2 (Кмц): \"1;\""},
        {QStringLiteral("dod14=Полісся\t1 .1"), "поле 2 (Клс): \"1 .1\""},
        {QStringLiteral("dod13=Київська\t1.1\t0"), "поле 3 (Клк): \"0\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Written after a setting and an empty line: the line number is the one in the file.
        WriteLines(Path(kNgoFile), {QStringLiteral("[YEAR]"), QStringLiteral("on=2020"), QString(), c.line});
        TNgoTables t;
        ASSERT_TRUE(LoadNgoTables(t, Path(kNgoFile)));
        if (QString::fromUtf8(c.fault).isEmpty()) {
            EXPECT_EQ(t.Fault, QString());
            EXPECT_TRUE(ReferenceFileFaults(TRefFiles{dir.Path()}, 2026).isEmpty());
            continue;
        }
        EXPECT_TRUE(t.Fault.startsWith(QStringLiteral("NGO.dat, рядок 4, "))) << t.Fault.toStdString();
        EXPECT_TRUE(t.Fault.contains(QString::fromUtf8(c.fault))) << t.Fault.toStdString();
        const QStringList faults = ReferenceFileFaults(TRefFiles{dir.Path()}, 2026);
        ASSERT_EQ(faults.size(), 1);
        // The start-up fault list carries the same text after a prefix of its own.
        EXPECT_TRUE(faults[0].endsWith(t.Fault)) << faults[0].toStdString();
        // The tables are read all the same, so that the pages show what the file holds.
        EXPECT_EQ(t.All().size(), 13);
    }
}

TEST_F(ReferenceFiles, ReferenceFaultsOfTheIndexationFilesNameFileLineAndValue) {
    ASSERT_TRUE(dir.CopyFromProgram(kNgoFile));
    ASSERT_TRUE(dir.CopyFromProgram(kYearsFile));
    ASSERT_TRUE(dir.CopyFromProgram(kYearsShFile));
    // The shipped files give no fault at all.
    EXPECT_EQ(ReferenceFileFaults(TRefFiles{dir.Path()}, 2026), QStringList());
    // Unlike NGO.dat cells, the indexation list does not accept ',' as the decimal point. The
    // reported line number, 3, counts the empty line.
    WriteLines(Path(kYearsShFile), {QStringLiteral("2020=1.0"), QString(), QStringLiteral("2021=1,1")});
    EXPECT_EQ(ReferenceFileFaults(TRefFiles{dir.Path()}, 2026),
              QStringList{QStringLiteral("Список коефіцієнтів індексації з помилкою: YEARS_SH.dat, рядок 3: "
                                         "\"2021=1,1\" - коефіцієнт має бути числом від 0.5 до 2.0 з крапкою "
                                         "(наприклад, 1.051)")});
}

// What start-up writes into the action log about the reference files: a file missing or empty, a purpose
// code given twice, and a coefficient of the year just ended not yet entered.
TEST_F(ReferenceFiles, StartUpNamesMissingFilesRepeatedPurposesAndTheCoefficientNotYetEntered) {
    // Restores the three shipped files before each case, so the change of one case cannot reach
    // the next.
    const auto fresh = [this] {
        for (const QString& name : {kNgoFile, kYearsFile, kYearsShFile}) {
            QFile::remove(Path(name));
            ASSERT_TRUE(dir.CopyFromProgram(name));
        }
    };
    // year is the current year given to ReferenceFileFaults: with 2027 the coefficient for 2026 is
    // reported missing in each list, with 2026 nothing is.
    const struct {
        const char* what;
        std::function<void()> change;
        int year;
        QStringList faults;
    } cases[] = {
        {"shipped files", [] {}, 2026, {}},
        {"no YEARS_SH.dat",
         [this] { QFile::remove(Path(kYearsShFile)); },
         2026,
         {QStringLiteral("Список коефіцієнтів індексації недоступний: файл YEARS_SH.dat відсутній (") +
          Path(kYearsShFile) + ')'}},
        {"empty YEARS.dat",
         [this] { WriteBytes(Path(kYearsFile), "\r\n"); },
         2026,
         {QStringLiteral("Список коефіцієнтів індексації недоступний: файл YEARS.dat порожній (") +
          Path(kYearsFile) + ')'}},
        {"empty NGO.dat",
         [this] { WriteBytes(Path(kNgoFile), ""); },
         2026,
         {QStringLiteral("Довідник оцінки недоступний, оцінку не буде зроблено: файл NGO.dat порожній (") +
          Path(kNgoFile) + ')'}},
        {"a purpose twice",
         [this] {
             WriteLines(Path(kNgoFile),
                        {QStringLiteral("dod8=02.01\tА\t1"), QStringLiteral("dod8=03.01\tБ\t1"),
                         QStringLiteral("dod8= 02.01\tВ\t7")});
         },
         2026,
         {QStringLiteral(
             "Довідник оцінки з помилкою, ділянки цього призначення не буде оцінено: NGO.dat: код "
             "призначення 02.01 (Кцп) вказано у рядках 1 і 3")}},
        {"January 2027",
         [] {},
         2027,
         {QStringLiteral("Коефіцієнт індексації за 2026 рік ще не внесено до YEARS.dat"),
          QStringLiteral("Коефіцієнт індексації за 2026 рік ще не внесено до YEARS_SH.dat")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.change();
        EXPECT_EQ(ReferenceFileFaults(TRefFiles{dir.Path()}, c.year), c.faults);
    }
}

// A user's YEARS_SH.dat of an earlier version holds the values of other land for 2021 and 2022: they are
// replaced only while exactly as shipped then; values the user changed are left, with a warning.
TEST_F(ReferenceFiles, AUsersAgriculturalListGetsTheValuesOfTheLawOnlyWhileAsShipped) {
    // The cases differ only in their 2021 and 2022 lines; the later years are shared.
    const QByteArray tail = "2023=1.051\r\n2024=1.12\r\n2025=1.08\r\n2026=\r\n";
    // Values are replaced only when 2021 and 2022 read exactly '1.1' and '1.15'. Lines already at
    // '1.0' give no message, and any other text, even '1.10', which is the same number, is kept
    // with a warning.
    const struct {
        QByteArray before, after;
        const char* log; // the start of the line, empty: nothing said
    } cases[] = {
        {"2020=1.0\r\n2021=1.1\r\n2022=1.15\r\n" + tail, "2020=1.0\r\n2021=1.0\r\n2022=1.0\r\n" + tail,
         "У файлі YEARS_SH.dat коефіцієнти індексації за 2021 і 2022 роки замінено з 1.1 і 1.15 на 1.0"},
        {"2020=1.0\r\n2021=1.0\r\n2022=1.0\r\n" + tail, "2020=1.0\r\n2021=1.0\r\n2022=1.0\r\n" + tail, ""},
        {"2020=1.0\r\n2021=1.1\r\n2022=1.2\r\n" + tail, "2020=1.0\r\n2021=1.1\r\n2022=1.2\r\n" + tail,
         "Увага: у файлі "},
        {"2020=1.0\r\n2021=1.10\r\n2022=1.15\r\n" + tail, "2020=1.0\r\n2021=1.10\r\n2022=1.15\r\n" + tail,
         "Увага: у файлі "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        WriteBytes(Path(kYearsShFile), c.before);
        const QString log = UpdateShippedAgriculturalIndexation(TRefFiles{dir.Path()});
        EXPECT_EQ(ReadBytes(Path(kYearsShFile)), c.after);
        if (*c.log) {
            EXPECT_TRUE(log.startsWith(QString::fromUtf8(c.log))) << log.toStdString();
        } else {
            EXPECT_EQ(log, QString());
        }
        // Once replaced, a second start says nothing.
        if (c.before != c.after) {
            EXPECT_EQ(UpdateShippedAgriculturalIndexation(TRefFiles{dir.Path()}), QString());
        }
    }
    QFile::remove(Path(kYearsShFile));
    // Without YEARS_SH.dat the update returns an empty log.
    EXPECT_EQ(UpdateShippedAgriculturalIndexation(TRefFiles{dir.Path()}), QString());
}
