/*
 * Checks the rules that pick each valuation coefficient from parsed tables. It covers the search
 * texts cut from the general data, the population bands, and the outcomes one match, several, none
 * and not applicable. It also covers the hand choice of rows and cells and the row filter. The
 * Rules fixture parses one small set of tables before each test, and Data builds the general data
 * that the choosers read, which a test then changes one field at a time. Row texts in a choice are
 * 1-based, while TableRow and SearchTable rows are 0-based, so a missing row is -1.
 */
#include "valuation/CoefficientRules.h"
#include "valuation/CoefficientFilter.h"

#include <gtest/gtest.h>

namespace {

// A small set of tables with the cases the rules have to tell apart.
void Fill(TNgoTables& t) {
    // Each line is a prefix and tab-separated fields. The tests below show which table each prefix
    // feeds: dod1 the norms by population band, dod2 the norms by category (t.Nrd2), dod3 Km1,
    // dod4 Km2, dod5 Km3, dod8 Kcp, dod9 Psr, dod10 Kmc1, dod11 KmcI, dod12 KmcH, dod12i KmcN,
    // dod13 Klk and dod14 Kls. Rows that share a council, code, category or region let a search
    // find two matches.
    ParseNgoTables(
        t, {
               QStringLiteral("dod1=менше 0,2 тис. осіб\t95"),
               QStringLiteral("dod1=від 0,5 до 1 тис. осіб\t125"),
               QStringLiteral("dod1=від 1 до 5 тис. осіб\t140"),
               QStringLiteral("dod1=більше 1500 тис. осіб\t360"),
               QStringLiteral("dod2-100 землі с/г\t20000"),
               QStringLiteral("dod2-100 землі с/г (уточнено)\t27500"),
               QStringLiteral("dod2-300 землі природно-заповідні\tнема"),
               QStringLiteral("dod2-400 землі оздоровчі\t24=6"),
               QStringLiteral("dod3=м. Київ\tБроварська, Бориспільська\t1.2"),
               QStringLiteral("dod3=м. Київ (2)\tІрпінська, Броварська селищна\t1.1"),
               QStringLiteral("dod3=м. Львів\tПустомитівська\t1.15"),
               QStringLiteral("dod4=м. Трускавець\t1.2"),
               QStringLiteral("dod4=м. Моршин\t1.25"),
               QStringLiteral("dod5=зона посиленого контролю\t0.9"),
               QStringLiteral("dod8=02.01\tПрисадибна\t1.0"),
               QStringLiteral("dod8=02.02\tДачна\t1.1"),
               QStringLiteral("dod8=02.01\tПрисадибна (друга)\t1.3"),
               QStringLiteral(
                   "dod9=Київська область\t1\tБроварський (П-1)\t1.1\t1.2\t1.3\t1.4\t1.5\t40\t41\t42\t43"),
               QStringLiteral(
                   "dod9=Київська область\t2\tБориспільський (П-2)\t0.9\t0.8\t0.7\t0.6\t0.5\t30\t31\t32\t33"),
               QStringLiteral("dod9=Київська область\t3\tБориспільсько-Яготинський "
                              "(П-3)\t0.9\t0.8\t0.7\t0.6\t0.5\t20\t21\t22\t23"),
               QStringLiteral(
                   "dod10=Київська область\t0.8\t0.9\t1.0\t1.1\t1.2\t1.3\t1.4\t1.5\t1.6\t1.7\t1.8\t1.9"),
               QStringLiteral("dod10=Київська область (друга)\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2"),
               QStringLiteral("dod10=м. Київ\t3\t3\t3\t3\t3\t3\t3\t3\t3\t3\t3\t3.5"),
               QStringLiteral("dod11=Київська область\t1.4"),
               QStringLiteral("dod11=Львівська область\t1.3"),
               QStringLiteral("dod12=Київська область\t1.6"),
               QStringLiteral("dod12=Львівська область\t1.5"),
               QStringLiteral("dod12i=Київська область\t1.7"),
               QStringLiteral("dod14=Полісся, Броварський район\t1.1"),
               QStringLiteral("dod14=Лісостеп, Бориспільський район\t1.2"),
               QStringLiteral("dod13=Київська область\t1.6\t1.1"),
               QStringLiteral("dod13=Львівська область\t1.5\t1.0"),
           });
}

// With these defaults the council gives Km1 row 3 (1.15) and the settlement gives Km2 row 1.
// Purpose 02.01 matches two Kcp rows. Population 3000 falls in the band from 1 to 5 thousand,
// which is Nrd 140 and Kmc1 column 4.
TGeneralData Data(const char* category, const char* location = "В межах") {
    TGeneralData d;
    d.AreaText = QStringLiteral("0.25");
    d.CategoryCode = QString::fromUtf8(category);
    d.PurposeCode = QStringLiteral("02.01");
    d.RegionName = QStringLiteral("Київська область");
    d.DistrictName = QStringLiteral("Броварський район");
    d.CouncilName = QStringLiteral("Пустомитівська міська рада");
    d.SettlementName = QStringLiteral("(м. Трускавець, вул. Шевченка)");
    d.LocationKind = QString::fromUtf8(location);
    d.PopulationCount = 3000;
    d.YearOfValuation = 2026;
    d.ForestType = QStringLiteral("інші ліси");
    return d;
}

// gtest builds a new fixture for each test, so SetCell or AppendFields in one test never reaches
// another.
class Rules : public ::testing::Test {
protected:
    Rules() { Fill(t); }
    TNgoTables t;
};

} // namespace

TEST(RuleTexts, SearchTextsFromTheGeneralData) {
    // Council names lose their kind words and are lowercased. A genitive form, as in the next two
    // lines, is cut to its "ськ" stem so that it still matches the nominative name in the table.
    EXPECT_EQ(Km1SearchText(QStringLiteral("Броварська міська рада")), QStringLiteral("броварська"));
    EXPECT_EQ(Km1SearchText(QStringLiteral("на території Броварської міської ради")),
              QStringLiteral("броварськ"));
    EXPECT_EQ(Km1SearchText(QStringLiteral("Калинівського сільської")), QStringLiteral("калинівськ"));
    // Settlement texts lose the brackets, the kind prefix and the street part, and an empty text
    // gives an empty search text.
    EXPECT_EQ(Km2SearchText(QStringLiteral("(м. Трускавець, вул. Шевченка)")), QStringLiteral("трускавець"));
    EXPECT_EQ(Km2SearchText(QStringLiteral("с-ще Сходниця")), QStringLiteral("сходниця"));
    EXPECT_EQ(Km2SearchText(QString()), QString());
    // Region and district names drop "обл.", "область" or "район" and are lowercased. KmcH and Psr
    // cut the name to the "ськ" stem, while Kmc1, Kls and Klk keep the full adjective.
    EXPECT_EQ(Kmc1SearchText(QStringLiteral("Київська обл.")), QStringLiteral("київська"));
    EXPECT_EQ(KmcISearchText(QStringLiteral("м. Київ")), QStringLiteral("київ"));
    EXPECT_EQ(KmcHSearchText(QStringLiteral("Київська область")), QStringLiteral("київськ"));
    EXPECT_EQ(KlsSearchText(QStringLiteral("Броварський район")), QStringLiteral("броварський"));
    EXPECT_EQ(PsrSearchText(QStringLiteral("Броварський район")), QStringLiteral("броварськ"));
    EXPECT_EQ(KlkSearchText(QStringLiteral("Львівська обл.")), QStringLiteral("львівська"));
}

// ParseBandText reads a table cell and ParseBandCaption a column caption broken over lines. Both
// give bounds in persons, so "тис." multiplies by 1000 and the decimal comma is read as a point:
// "0,5" gives 500. The open band "більше" gets 99999999000 as its upper bound, the words are read
// without case, and "без меж" is not a band.
TEST(RuleTexts, PopulationBands) {
    const struct {
        const char* text;
        bool caption;
        bool ok;
        double lower, upper;
    } cases[] = {
        {"менше 0,2 тис. осіб", false, true, 0, 200},
        {"від 0,5 до 1 тис. осіб", false, true, 500, 1000},
        {"більше 1500 тис. осіб", false, true, 1500000, 99999999000.0},
        {"Від 1 до 5 тис. осіб ", false, true, 1000, 5000},
        {"без меж", false, false, 0, 0},
        {"менше \n0,2 \nтис. осіб", true, true, 0, 200},
        {"від 0,2 \nдо 0,5 \nтис. осіб", true, true, 200, 500},
        {"більше \n1500 \nтис. осіб", true, true, 1500000, 99999999000.0},
    };
    for (const auto& c : cases) {
        // -1 marks outputs that a failed parse may leave unset; they are compared only when
        // parsing succeeds.
        double lo = -1, up = -1;
        const QString text = QString::fromUtf8(c.text);
        const bool ok = c.caption ? ParseBandCaption(text, &lo, &up) : ParseBandText(text, &lo, &up);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_DOUBLE_EQ(lo, c.lower) << c.text;
        EXPECT_DOUBLE_EQ(up, c.upper) << c.text;
    }
    // Every standard caption of the Кмц1 table is understood.
    for (const QString& caption : Kmc1BandCaptions()) {
        double lo = 0, up = 0;
        EXPECT_TRUE(ParseBandCaption(caption, &lo, &up)) << caption.toStdString();
    }
}

TEST_F(Rules, Km1OneSeveralNoneAndNotApplicable) {
    TGeneralData d = Data("200");
    TChoice c = ChooseKm1(t.Km1, d);
    EXPECT_EQ(c.Value, QStringLiteral("1.15"));
    EXPECT_EQ(c.Row, QStringLiteral("3"));
    EXPECT_EQ(c.FilterText, QStringLiteral("пустомитівська"));

    // "броварська" is in row 1 (Броварська) and row 2 (Броварська селищна), so the result is
    // kSeveral with no row text and no table row.
    d.CouncilName = QStringLiteral("Броварська міська рада"); // in two rows
    c = ChooseKm1(t.Km1, d);
    EXPECT_EQ(c.Value, kSeveral);
    EXPECT_EQ(c.Row, QString());
    EXPECT_EQ(c.TableRow, -1);

    // With no match the choice falls back to "1,0" and points at the first row: Row "1", TableRow
    // 0.
    d.CouncilName = QStringLiteral("Яготинська міська рада");
    c = ChooseKm1(t.Km1, d);
    EXPECT_EQ(c.Value, QStringLiteral("1,0"));
    EXPECT_EQ(c.Row, QStringLiteral("1"));
    EXPECT_EQ(c.TableRow, 0);

    // Of the categories tried, Km1 applies only to 200 and 900. Any other category gets "1,0" with
    // Row "0", Applicable false and TableRow -1, which tells "not applicable" apart from "no
    // match".
    for (const char* category : {"100", "300", "400", "500", "600", "700", "800"}) {
        c = ChooseKm1(t.Km1, Data(category));
        EXPECT_EQ(c.Value, QStringLiteral("1,0")) << category;
        EXPECT_EQ(c.Row, QStringLiteral("0")) << category;
        EXPECT_FALSE(c.Applicable) << category;
        EXPECT_EQ(c.TableRow, -1) << category;
    }
    EXPECT_TRUE(ChooseKm1(t.Km1, Data("900")).Applicable);
}

TEST_F(Rules, EmptySearchTextMatchesNothing) {
    TGeneralData d = Data("200");
    d.SettlementName.clear();
    const TChoice km2 = ChooseKm2(t.Km2, d);
    EXPECT_EQ(km2.Value, QStringLiteral("1,0")); // not "декілька" from matching every row
    EXPECT_EQ(km2.Row, QStringLiteral("1"));
    // SearchTable returns -1 for an empty text in Last mode too.
    EXPECT_EQ(SearchTable(t.Km2, 1, QString(), TMatchMode::Last).Row, -1);
}

TEST_F(Rules, Km2AndKm3) {
    TChoice c = ChooseKm2(t.Km2, Data("200"));
    EXPECT_EQ(c.Value, QStringLiteral("1.2"));
    EXPECT_EQ(c.Row, QStringLiteral("1"));
    EXPECT_EQ(c.FilterText, QStringLiteral("трускавець"));
    // Km3 does not follow its dod5 row here: category 900 gets "1,0" and Row "1" although that row
    // holds 0.9.
    c = ChooseKm3(t.Km3, Data("900"));
    EXPECT_EQ(c.Value, QStringLiteral("1,0"));
    EXPECT_EQ(c.Row, QStringLiteral("1"));
    // An empty table still gives the "1,0" fallback, but with no row text and TableRow -1.
    TNgoTables empty;
    c = ChooseKm3(empty.Km3, Data("900"));
    EXPECT_EQ(c.Value, QStringLiteral("1,0"));
    EXPECT_EQ(c.Row, QString());
    EXPECT_EQ(c.TableRow, -1);
}

// Purpose 02.01 matches rows 1 and 3, and the later one wins.
TEST_F(Rules, KcpTakesTheLastMatchingCode) {
    const TChoice c = ChooseKcp(t.Kcp, Data("200"));
    EXPECT_EQ(c.Value, QStringLiteral("1.3"));
    EXPECT_EQ(c.Row, QStringLiteral("3"));
    EXPECT_EQ(c.FilterText, QStringLiteral("02.01"));
    TGeneralData d = Data("200");
    // An unknown purpose code leaves both value and row empty, with no "1,0" fallback as in Km1.
    d.PurposeCode = QStringLiteral("99.99");
    EXPECT_EQ(ChooseKcp(t.Kcp, d).Value, QString());
    EXPECT_EQ(ChooseKcp(t.Kcp, d).Row, QString());
}

// Categories 100, 300 and 700, and 400 outside a settlement, take the norm from appendix 2 by
// category. The others tried take appendix 1 by population, where 3000 gives row 3 and 140.
TEST_F(Rules, NrdAppendixByCategoryAndLocation) {
    const struct {
        const char* category;
        const char* location;
        const char* appendix;
        const char* value;
        const char* row;
    } cases[] = {
        {"100", "В межах", "дод.2", "27500", "2"},  // the later of two matching rows
        {"300", "В межах", "дод.2", "", "3"},       // a norm that does not parse stays empty
        {"400", "За межами", "дод.2", "24.6", "4"}, // "=" in a "dod2-" line is the decimal point
        {"400", "В межах", "дод.1", "140", "3"},
        {"700", "В межах", "дод.2", "", ""}, // no row for the category
        {"200", "За межами", "дод.1", "140", "3"},
        {"900", "В межах", "дод.1", "140", "3"},
        {"950", "В межах", "дод.1", "140", "3"},
    };
    for (const auto& c : cases) {
        const TChoice choice = ChooseNrd(t, Data(c.category, c.location));
        EXPECT_EQ(choice.Appendix, QString::fromUtf8(c.appendix)) << c.category << c.location;
        EXPECT_EQ(choice.Value, QString::fromUtf8(c.value)) << c.category << c.location;
        EXPECT_EQ(choice.Row, QString::fromUtf8(c.row)) << c.category << c.location;
    }
    // 400 is the category tried here whose appendix depends on the location.
    EXPECT_TRUE(Nrd2PanelVisible(QStringLiteral("400")));
    EXPECT_FALSE(Nrd2PanelVisible(QStringLiteral("200")));
}

// Bands include both ends, and the later band wins a shared end: 1000 closes row 2 and opens row
// 3, so it gets 140. 200 closes row 1 and no band starts there, so it stays in row 1. 300 falls in
// the gap left by the missing 0.2 to 0.5 band and gets nothing.
TEST_F(Rules, NrdBandBoundaryBelongsToTheLaterBand) {
    TGeneralData d = Data("200");
    const struct {
        qint64 population;
        const char* value;
        const char* row;
    } cases[] = {
        {1000, "140", "3"}, {999, "125", "2"}, {200, "95", "1"}, {300, "", ""}, {2000000, "360", "4"}};
    for (const auto& c : cases) {
        d.PopulationCount = c.population;
        const TChoice choice = ChooseNrd(t, d);
        EXPECT_EQ(choice.Value, QString::fromUtf8(c.value)) << c.population;
        EXPECT_EQ(choice.Row, QString::fromUtf8(c.row)) << c.population;
        EXPECT_EQ(choice.Appendix, kAppendix1);
    }
    // Category 100 matches both dod2-100 rows, and TableRow 1 is the later one, counted from 0.
    const TChoice choice = ChooseNrd(t, Data("100"));
    EXPECT_EQ(choice.Appendix, kAppendix2);
    EXPECT_EQ(choice.TableRow, 1);
}

// The row text is the table row and the band column, both 1-based. 200 starts the second band, so
// it gets "1x2", while 199 stays in "1x1". Every population from 1500000 up falls in the open
// twelfth band.
TEST_F(Rules, Kmc1CellByUnitRowAndPopulationBand) {
    TGeneralData d = Data("200");
    const struct {
        qint64 population;
        const char* value;
        const char* row;
    } cases[] = {{200, "0.9", "1x2"},  {199, "0.8", "1x1"},      {3000, "1.1", "1x4"},
                 {5000, "1.2", "1x5"}, {1500000, "1.9", "1x12"}, {9000000, "1.9", "1x12"}};
    for (const auto& c : cases) {
        d.PopulationCount = c.population;
        const TChoice choice = ChooseKmc1(t.Kmc1, d, false);
        EXPECT_EQ(choice.Value, QString::fromUtf8(c.value)) << c.population;
        EXPECT_EQ(choice.Row, QString::fromUtf8(c.row)) << c.population;
    }
    // м. Київ picks its own third row. TableColumn counts the region name as column 0, so band 12
    // is column 12.
    d.RegionName = QStringLiteral("м. Київ");
    d.PopulationCount = 3000000;
    TChoice choice = ChooseKmc1(t.Kmc1, d, false);
    EXPECT_EQ(choice.Value, QStringLiteral("3.5"));
    EXPECT_EQ(choice.Row, QStringLiteral("3x12"));
    EXPECT_EQ(choice.TableRow, 2);
    EXPECT_EQ(choice.TableColumn, 12);

    // A region with no row leaves value and row empty.
    d.RegionName = QStringLiteral("Волинська область");
    choice = ChooseKmc1(t.Kmc1, d, false);
    EXPECT_EQ(choice.Value, QString());
    EXPECT_EQ(choice.Row, QString());
}

// With the last argument false, Kmc1 applies to 200, 300, 400 inside a settlement, 500 and 900.
// KmcI applies only to 900 outside, KmcH only to 400 outside, KmcN only to 600, and none applies
// to 100, 700 or 800. With it true, every Kmc applies whatever the category and location.
TEST_F(Rules, KmcApplicabilityByCategoryLocationAndKmcAlways) {
    const struct {
        const char* category;
        const char* location;
        bool kmc1, kmcI, kmcH, kmcN;
    } cases[] = {
        {"100", "За межами", false, false, false, false}, {"200", "В межах", true, false, false, false},
        {"300", "За межами", true, false, false, false},  {"400", "В межах", true, false, false, false},
        {"400", "За межами", false, false, true, false},  {"500", "В межах", true, false, false, false},
        {"600", "В межах", false, false, false, true},    {"700", "В межах", false, false, false, false},
        {"800", "В межах", false, false, false, false},   {"900", "В межах", true, false, false, false},
        {"900", "За межами", true, true, false, false},
    };
    for (const auto& c : cases) {
        const TGeneralData d = Data(c.category, c.location);
        EXPECT_EQ(ChooseKmc1(t.Kmc1, d, false).Applicable, c.kmc1) << c.category << c.location;
        EXPECT_EQ(ChooseKmcI(t.KmcI, d, false).Applicable, c.kmcI) << c.category << c.location;
        EXPECT_EQ(ChooseKmcH(t.KmcH, d, false).Applicable, c.kmcH) << c.category << c.location;
        EXPECT_EQ(ChooseKmcN(t.KmcN, d, false).Applicable, c.kmcN) << c.category << c.location;
        for (const TChoice& k : {ChooseKmc1(t.Kmc1, d, true), ChooseKmcI(t.KmcI, d, true),
                                 ChooseKmcH(t.KmcH, d, true), ChooseKmcN(t.KmcN, d, true)})
            EXPECT_TRUE(k.Applicable) << c.category;
    }
    // 900 inside a settlement: Кмц(пром) does not apply unless every Кмц is taken from the tables.
    const TGeneralData d = Data("900", "В межах");
    // A Kmc that does not apply gets "1,0" with Row "0"; taken from the tables, KmcI is the
    // Київська область row of dod11.
    TChoice c = ChooseKmcI(t.KmcI, d, false);
    EXPECT_EQ(c.Value, QStringLiteral("1,0"));
    EXPECT_EQ(c.Row, QStringLiteral("0"));
    c = ChooseKmcI(t.KmcI, d, true);
    EXPECT_EQ(c.Value, QStringLiteral("1.4"));
    EXPECT_EQ(c.Row, QStringLiteral("1"));
    EXPECT_EQ(ChooseKmcH(t.KmcH, Data("400", "За межами"), false).Value, QStringLiteral("1.6"));
    EXPECT_EQ(ChooseKmcN(t.KmcN, Data("600"), false).Value, QStringLiteral("1.7"));
}

// Клс enters forest land only, and its table's rows are zones that no district name matches: a forest plot
// takes the saved choice, and without one (or with one that matches no row) nothing, with a notice saying so.
TEST_F(Rules, KlsIsTheSavedZoneOfAForestPlot) {
    // A missing saved choice and a saved blank text both give the same empty result and notice.
    const std::optional<QString> none;
    const struct {
        const char* category;
        std::optional<QString> saved;
        const char* value;
        const char* row;
        const char* notice; // the start of KlsChoiceNotice; empty: none
    } cases[] = {
        {"100", none, "1,0", "0", ""},
        {"200", QStringLiteral("Лісостеп"), "1,0", "0", ""},
        {"700", none, "", "", "Клс визначається за природно-сільськогосподарською зоною"},
        {"700", QStringLiteral("  "), "", "", "Клс визначається за природно-сільськогосподарською зоною"},
        {"700", QStringLiteral("Лісостеп, Бориспільський район"), "1.2", "2", ""},
        {"700", QStringLiteral("Степова зона"), "", "",
         "Збережений вибір Клс \"Степова зона\" не відповідає жодному рядку"},
        {"700", QStringLiteral("район"), "декілька", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + c.saved.value_or("(none)").toStdString());
        const TGeneralData d = Data(c.category);
        // A saved text is searched in the zone rows: "район" is in both rows and gives "декілька"
        // with no row and no notice.
        const TChoice choice = ChooseKls(t.Kls, d, c.saved);
        EXPECT_EQ(choice.Value, QString::fromUtf8(c.value));
        EXPECT_EQ(choice.Row, QString::fromUtf8(c.row));
        EXPECT_EQ(choice.FilterText, QString()) << "no district filter over the zones";
        // KlsChoiceNotice reads the same inputs as ChooseKls, and only the start of its text is
        // compared.
        const QString notice = KlsChoiceNotice(t.Kls, d, c.saved);
        if (*c.notice) {
            EXPECT_TRUE(notice.startsWith(QString::fromUtf8(c.notice))) << notice.toStdString();
        } else {
            EXPECT_EQ(notice, QString());
        }
    }
}

// ChooseAllCoefficients runs every chooser on one data set. The agro row holds the Psr number, the
// "-" entry, the area and the last four fields of the chosen Psr row, here 40 to 43.
TEST_F(Rules, DistrictKlkKm4AndAgroGroup) {
    TGeneralData d = Data("100");
    TAutoChoices c = ChooseAllCoefficients(t, d, {});
    EXPECT_EQ(c[TCoefficient::Psr].Value, QStringLiteral("Броварський (П-1)"));
    EXPECT_EQ(c[TCoefficient::Psr].Number, QStringLiteral("1"));
    EXPECT_EQ(c[TCoefficient::Psr].Row, QStringLiteral("1"));
    EXPECT_EQ(c.AgroRow, (QStringList{QStringLiteral("1"), QStringLiteral("-"), QStringLiteral("0.25"),
                                      QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("42"),
                                      QStringLiteral("43")}));
    // Klk takes its column by forest type: "інші ліси" is column 1, so the choice is "1x1".
    EXPECT_EQ(c[TCoefficient::Klk].Value, QStringLiteral("1.6"));
    EXPECT_EQ(c[TCoefficient::Klk].Row, QStringLiteral("1x1"));
    EXPECT_EQ(c[TCoefficient::Km4].Value, QStringLiteral("1,0"));
    EXPECT_EQ(c[TCoefficient::District].Value, QStringLiteral("1"));

    // "експлуатаційні ліси" takes Klk column 2. "бориспільськ" is in both the П-2 and П-3 rows, so
    // Psr is kSeveral with no number or row, and the agro row's four values become "0".
    d.ForestType = QStringLiteral("експлуатаційні ліси");
    d.DistrictName = QStringLiteral("Бориспільський район"); // in two district names
    // District takes the previous number while PreviousDistrictVisible is set, and "1" once it is
    // cleared.
    TChoiceOptions again;
    again.PreviousDistrictNumber = QStringLiteral("3");
    again.PreviousDistrictVisible = true;
    c = ChooseAllCoefficients(t, d, again);
    EXPECT_EQ(c[TCoefficient::Klk].Value, QStringLiteral("1.1"));
    EXPECT_EQ(c[TCoefficient::Klk].Row, QStringLiteral("1x2"));
    EXPECT_EQ(c[TCoefficient::Psr].Value, kSeveral);
    EXPECT_EQ(c[TCoefficient::Psr].Number, QString());
    EXPECT_EQ(c[TCoefficient::Psr].Row, QString());
    EXPECT_EQ(c.AgroRow.mid(3), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                             QStringLiteral("0")}));
    EXPECT_EQ(c[TCoefficient::District].Value, QStringLiteral("3"));
    again.PreviousDistrictVisible = false;
    EXPECT_EQ(ChooseAllCoefficients(t, d, again)[TCoefficient::District].Value, QStringLiteral("1"));
    // Without the kind word nothing remains to search for, and an empty search text leaves Klk
    // empty.
    d.RegionName = QStringLiteral("область"); // nothing left to search for
    EXPECT_EQ(ChooseKlk(t.Klk, d).Value, QString());
}

TEST_F(Rules, HandChoiceOfRowsAndCells) {
    // Checking a row takes its value; unchecking clears.
    auto c = RowCheckChanged(t.Km1, 1, true);
    // The row argument is 0-based and the Row text 1-based. Checking another row replaces the
    // choice, and unchecking gives a choice with empty value and row. A row past the end, or a
    // cell table, gives no choice at all.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Value, QStringLiteral("1.1"));
    EXPECT_EQ(c->Row, QStringLiteral("2"));
    c = RowCheckChanged(t.Km1, 2, true);
    EXPECT_EQ(c->Row, QStringLiteral("3"));
    c = RowCheckChanged(t.Km1, 2, false);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Value, QString());
    EXPECT_EQ(c->Row, QString());
    EXPECT_FALSE(RowCheckChanged(t.Km1, 7, true));
    EXPECT_FALSE(RowCheckChanged(t.Klk, 0, true)); // a cell table has no check boxes

    // An Nrd2 row carries appendix 2, and a Psr row gives the district name as the value together
    // with its number.
    c = RowCheckChanged(t.Nrd2, 0, true);
    EXPECT_EQ(c->Appendix, kAppendix2);
    EXPECT_EQ(c->Value, QStringLiteral("20000"));
    c = RowCheckChanged(t.Psr, 1, true);
    EXPECT_EQ(c->Value, QStringLiteral("Бориспільський (П-2)"));
    EXPECT_EQ(c->Number, QStringLiteral("2"));

    // Column 0 holds the row's name, so clicking it gives nothing. Klk cell (1, 2) is the second
    // region's second value, named "2x2".
    EXPECT_FALSE(CellClicked(t.Kmc1, 0, 0));
    const auto cell = CellClicked(t.Klk, 1, 2);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->Value, QStringLiteral("1.0"));
    EXPECT_EQ(cell->Row, QStringLiteral("2x2"));
}

TEST_F(Rules, AgroRowFollowsTheHandChosenDistrict) {
    // The agro row is first built for district "2" with no Psr row. Choosing Psr row 1 by hand
    // copies that row's last four fields, 30 to 33. Choosing -1 blanks them to empty strings
    // rather than the "0" that several matching districts give.
    TCoefficientTable agro(TTableId::Agro, TTableKind::Cell, AgroCaptions());
    agro.AppendRow(AgroRowFor(QStringLiteral("2"), t.Psr, -1));
    UpdateAgroFromPsr(agro, t.Psr, 1);
    EXPECT_EQ(agro.RowCells(0).mid(3), (QStringList{QStringLiteral("30"), QStringLiteral("31"),
                                                    QStringLiteral("32"), QStringLiteral("33")}));
    UpdateAgroFromPsr(agro, t.Psr, -1);
    EXPECT_EQ(agro.RowCells(0).mid(3), QStringList(4, QString()));
    // The code is the text before the first hyphen, so "143.4" keeps its point, and the lone "-"
    // stays as it is.
    EXPECT_EQ(AgroCodeFromChoice(QStringLiteral("49-Черноземы оподзоленные и реградированные слабосмытые")),
              QStringLiteral("49"));
    EXPECT_EQ(AgroCodeFromChoice(QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(AgroCodeFromChoice(QStringLiteral("143.4-Лугово-болотные")), QStringLiteral("143.4"));
}

TEST_F(Rules, FilterNeedsThreeCharactersAndNormalisesApostrophes) {
    TCoefficientFilter kls(&t.Kls);
    // Apply trims the text and needs at least three characters. With fewer it returns false and
    // shows every row; matching ignores case.
    EXPECT_FALSE(kls.Apply(QStringLiteral(" Бр ")));
    EXPECT_EQ(kls.ShownRowCount(), 2);
    EXPECT_TRUE(kls.Apply(QStringLiteral(" БРОВ")));
    EXPECT_TRUE(kls.IsRowShown(0));
    EXPECT_FALSE(kls.IsRowShown(1));
    // Shown row 0 maps back to the same source row and column.
    EXPECT_EQ(kls.mapToSource(kls.index(0, 1)), t.Kls.index(0, 1));
    // Release shows every row again and HideAll hides them all; neither changes the source table.
    kls.Release();
    EXPECT_EQ(kls.ShownRowCount(), 2);
    kls.HideAll();
    EXPECT_EQ(kls.ShownRowCount(), 0);
    EXPECT_EQ(t.Kls.RowCount(), 2); // the table keeps every row

    // The typographic apostrophe in the table and a typed straight one are treated alike.
    TNgoTables named;
    ParseNgoTables(named, {QStringLiteral("dod3=м. Харків\tМереф’янська\t1.1"),
                           QStringLiteral("dod3=м. Київ\tІрпінська\t1.2")});
    TCoefficientFilter km1(&named.Km1);
    EXPECT_TRUE(km1.Apply(QStringLiteral("мереф'ян")));
    EXPECT_EQ(km1.ShownRowCount(), 1);
    EXPECT_TRUE(km1.IsRowShown(0));
    // FilterColumn is the column that the filter searches. Km3 has none (-1), so Apply returns
    // false and every row stays shown.
    EXPECT_EQ(FilterColumn(t.Kcp), 1);
    EXPECT_EQ(FilterColumn(t.Km3), -1);
    TCoefficientFilter km3(&t.Km3);
    EXPECT_FALSE(km3.Apply(QStringLiteral("зона")));
    EXPECT_EQ(km3.ShownRowCount(), t.Km3.RowCount());
}

// SearchTable reads the current cells, trimmed and lowercased, so an edit or an appended row
// counts at once; Моршин starts as row 1, counted from 0.
TEST_F(Rules, SearchSeesChangedCells) {
    EXPECT_EQ(SearchTable(t.Km2, 1, QStringLiteral("моршин"), TMatchMode::OneOrMany).Row, 1);
    t.Km2.SetCell(1, 1, QStringLiteral(" М. Яремче "));
    EXPECT_EQ(SearchTable(t.Km2, 1, QStringLiteral("моршин"), TMatchMode::OneOrMany).Row, -1);
    EXPECT_EQ(SearchTable(t.Km2, 1, QStringLiteral("м. яремче"), TMatchMode::OneOrMany).Row, 1);
    // The appended row is row 2, the only row still holding Моршин after the edit.
    t.Km2.AppendFields({QStringLiteral("м. Моршин"), QStringLiteral("1.3")});
    EXPECT_EQ(SearchTable(t.Km2, 1, QStringLiteral("моршин"), TMatchMode::OneOrMany).Row, 2);
}
