// The values documents print and the choice of the calculation parts of the explanatory note.
#include "documents/DocumentValues.h"
#include "documents/CalculationParts.h"
#include "support/TestSupport.h"
#include "valuation/RefFiles.h"

#include <gtest/gtest.h>

namespace {

// Builds the tables once, on the first call, from the resources folder of the source tree; every
// later test in the process shares the same object. The pointer is never deleted, so the tables
// stay valid until the process ends.
const TNgoTables& Tables() {
    static TNgoTables* tables = [] {
        auto* t = new TNgoTables;
        LoadNgoTables(*t, QStringLiteral(ZEMLYAR_SOURCE_DIR "/resources/") + kNgoFile);
        return t;
    }();
    return *tables;
}

// Every Cyrillic literal in these tests passes through here, so the source bytes are read as
// UTF-8.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A plot of category 200 inside a settlement, with every row the documents read.
TPlotRecord Plot() {
    // Each pair names a member of TPlotRecord and its stored text. Some values are deliberately
    // untidy: Area has spaces around it, and Restrictions starts with a bell and a tab and ends
    // with CR LF. The placeholder test below expects them as "0,25" and as "Обмеження не
    // зареєстровані.", so the documents trim and clean what they print. Coefficients keep their
    // stored form "value, рядок в табл. № n", which NrdOf and the calculation parts take apart.
    return {
        {&TPlotRecord::Cadnum, S("0521010100:01:001:0123")},
        {&TPlotRecord::Area, S(" 0.25 ")},
        {&TPlotRecord::Category, S("200")},
        {&TPlotRecord::Purpose, S("02.01")},
        {&TPlotRecord::Function, S("Для будівництва і обслуговування житлового будинку")},
        {&TPlotRecord::Ownership, S("Приватна")},
        {&TPlotRecord::Right, S("Приватна")},
        {&TPlotRecord::Owner, S("Іваненко Петро Іванович")},
        {&TPlotRecord::OwnedBy, S("Іваненка Петра Івановича")},
        {&TPlotRecord::Council, S("Вінницька")},
        {&TPlotRecord::Location, S("В межах")},
        {&TPlotRecord::Address, S("м. Вінниця, вул. Соборна, 1")},
        {&TPlotRecord::Centre, S("м. Вінниця")},
        {&TPlotRecord::Population, S("370000")},
        {&TPlotRecord::ValuationYear, S("2026")},
        {&TPlotRecord::ValuationDate, S("2026-01-15")},
        {&TPlotRecord::Nrd, S("550, рядок в табл. № 12 (дод.1)")},
        {&TPlotRecord::Km1, S("1.0, рядок в табл. № 0")},
        {&TPlotRecord::Km2, S("1.20, рядок в табл. № 2")},
        {&TPlotRecord::Km3, S("1.0, рядок в табл. № 0")},
        {&TPlotRecord::Kcp, S("1.0, рядок в табл. № 6")},
        {&TPlotRecord::Kmc1, S("2.28, рядок в табл. № 1x12")},
        {&TPlotRecord::Km4, S("1.05")},
        {&TPlotRecord::DistrictNumber, S("7")},
        {&TPlotRecord::Kmc, S("2.28")},
        {&TPlotRecord::Kni, S("1.608 (1.0 x 1.152 x 1.396)")},
        {&TPlotRecord::Amount, S("1234567.89")},
        {&TPlotRecord::Organisation, S("ТОВ \"Земпроект\"")},
        {&TPlotRecord::OrganisationShort, S("ТОВ \"Земпроект\"")},
        {&TPlotRecord::Engineer, S("Петренко Олег Миколайович")},
        {&TPlotRecord::ContractDate, S("2025-12-01")},
        {&TPlotRecord::DocApprovedBy, S("Вінницькою міською радою")},
        {&TPlotRecord::Restrictions, S("\a\t Обмеження не зареєстровані.\r\n")},
    };
}

} // namespace

TEST(DocumentValues, TextRules) {
    struct TCase {
        QString got, expected;
    };
    // Lines have the form "name/ certificate". The first name is a prefix of the second, so only a
    // whole-name match picks the right line.
    const QStringList engineers = {S("Петренко Олег/ сертифікат №7 від 01.01.2019р."),
                                   S("Петренко Олег Миколайович/ Сертифікат №123 від 01.02.2020р."),
                                   S("Коваль Анна Ігорівна/ сертифікат №9 від 03.03.2021р.")};
    // Worked values: 0.25 ha × 10000 gives 2500 m². 0.00015 ha gives 1.5, printed with a comma as
    // "1,5". The appendix 2 Нрд 27500 is shown as 2.75 (divided by 10000), while the appendix 1
    // value 550 is left as it is. A Нрд text with no "(дод.n)" counts as appendix 1.
    const TCase cases[] = {
        {OrganisationFullName(S("ТОВ \"Земпроект\"")),
         S("ТОВАРИСТВО З ОБМЕЖЕНОЮ ВІДПОВІДАЛЬНІСТЮ\r\n\"Земпроект\"")},
        {OrganisationFullName(S("ФОП Коваль А.І.")), S("ФІЗИЧНА ОСОБА - ПІДПРИЄМЕЦЬ\r\nКоваль А.І.")},
        {OrganisationFullName(S("ПП \"Геодезист\"")), S("ПП \"Геодезист\"")},
        {OwnershipForm(S("Приватна"), S("ної")), S("приватної")},
        {OwnershipForm(S("Комунальна"), S("ній")), S("комунальній")},
        {OwnershipForm(S("Державна"), S("ної")), S("державної")},
        {CouncilDecisionGenitive(S("Вінницькою міською радою")), S("Вінницької міської ради")},
        {CouncilDecisionGenitive(S("Барською районною державною адміністрацією ")),
         S("Барської районної державної адміністрації")},
        {CouncilDecisionGenitive(S("Сокирянською селищною радою")), S("Сокирянської селищної ради")},
        // The certificate: the line of this engineer (not of one whose name begins the same way).
        {CertificateText(engineers, S("Петренко Олег Миколайович")), S("№123 від 01.02.2020р.")},
        {CertificateText(engineers, S("Петренко Олег")), S("№7 від 01.01.2019р.")},
        {CertificateText(engineers, S("Коваль")), QString()},
        // An empty name begins every line: it gives nothing, never another engineer's certificate.
        {CertificateText(engineers, QString()), QString()},
        {CertificateText(engineers, S("  ")), QString()},
        {CategoryTitle(DefaultDocumentLists().CategoryChoices, S("100")),
         S("землі сільськогосподарського призначення")},
        {CategoryTitle(DefaultDocumentLists().CategoryChoices, S("300")),
         S("землі природно-заповідного та іншого природоохоронного призначення")},
        {CategoryTitle(DefaultDocumentLists().CategoryChoices, QString()), QString()},
        {CategoryTitle(DefaultDocumentLists().CategoryChoices, S("10")), QString()},
        {AreaSquareMetres(S("0.25")), S("2500")},
        {AreaSquareMetres(S("1,2345")), S("12345")},
        {AreaSquareMetres(S("0.00015")), S("1,5")},
        {LocationSuffix(S("400"), S("В межах")), S(" (в межах населених пунктів)")},
        {LocationSuffix(S("400"), S("За межами")), S(" (за межами населених пунктів)")},
        {LocationSuffix(S("200"), S("За межами")), QString()},
        {SurnameWithInitials(S("Петренко Олег Миколайович")), S("Петренко О.М.")},
        {SurnameWithInitials(S("Петренко О.М.")), S("Петренко О.М.")},
        {NrdOf(S("27500, рядок в табл. № 1 (дод.2)")).Value, S("2.75")},
        {NrdOf(S("27500, рядок в табл. № 1 (дод.2)")).Row, S("1")},
        {NrdOf(S("550, рядок в табл. № 12 (дод.1)")).Value, S("550")},
        {NrdOf(S("550, рядок в табл. № 12")).Appendix, S("дод.1")},
    };
    // The cases were computed when the array was built; this loop only compares them.
    for (const TCase& c : cases)
        EXPECT_EQ(c.got, c.expected);

    // One record is reused for all rights. Each case overwrites Right, UsedBy and OwnedBy, so no
    // value carries over from the previous case.
    TPlotRecord rows = Plot();
    struct TRight {
        const char* right;
        const char* user;
        const char* owner;
        const char* with;
        const char* without;
    };
    // For lease or permanent use the user's name is printed. For private ownership the owner's
    // genitive name is printed. A lease with no user, or an empty right, gives an empty phrase
    // even when the other names are set. Each right has two forms, with and without "що".
    const TRight rights[] = {
        {"Оренди", "ТОВ \"Агро\"", "", ", що перебуває в оренді ТОВ \"Агро\"",
         ", перебуває в оренді ТОВ \"Агро\""},
        {"Постійного користування", "КП \"Водоканал\"", "", ", що перебуває в користуванні КП \"Водоканал\"",
         ", перебуває в користуванні КП \"Водоканал\""},
        {"Приватна", "", "Іваненка П.І.", ", що перебуває у власності Іваненка П.І.",
         ", перебуває у власності Іваненка П.І."},
        {"Оренди", "", "Іваненка П.І.", "", ""},
        {"", "x", "y", "", ""},
    };
    for (const TRight& r : rights) {
        rows.Right = S(r.right);
        rows.UsedBy = S(r.user);
        rows.OwnedBy = S(r.owner);
        // The second argument picks the form that starts with ", що" (true) or the one without it
        // (false).
        EXPECT_EQ(RightPhrase(rows, true), S(r.with)) << r.right;
        EXPECT_EQ(RightPhrase(rows, false), S(r.without)) << r.right;
    }
}

TEST(DocumentValues, CommonPlaceholdersInOrder) {
    TDocumentLists lists = DefaultDocumentLists();
    // Only this engineer's line is offered, so {СЕРТИФІКАТ} can come only from a line that matches
    // the plot's engineer.
    lists.EngineerChoices = {S("Петренко Олег Миколайович/ сертифікат №123 від 01.02.2020р.")};
    const TReplacements p = CommonPlaceholders(Plot(), lists);
    // The order and the count matter. The batches checked below are cumulative end positions in
    // this list.
    ASSERT_EQ(p.size(), 56);
    EXPECT_EQ(p.first().first, S("{ОРГАНІЗ_НАЗВА}"));
    EXPECT_EQ(p.at(18).first, S("{ЗАМОВНИК}"));
    EXPECT_EQ(p.at(32).first, S("{ВИТЯГ_КАДНОМЕР}"));
    EXPECT_EQ(p.at(46).first, S("{ОБМЕЖЕННЯ}"));
    EXPECT_EQ(p.last().first, S("{ОЦГРН}"));
    // Each number is one past the last index of a batch. Index 18 ({ЗАМОВНИК}) closes the first
    // batch of 19, index 32 closes the batch ending at 33, index 46 the one ending at 47, and the
    // last index 55 the one ending at 56.
    EXPECT_EQ(CommonPlaceholderBatches(), (QList<int>{19, 33, 47, 56}));
    struct TCase {
        const char* placeholder;
        const char* value;
    };
    // Values come from Plot(). Category 200 gives "несільськогосподарського" and the category
    // titles in two cases. The Кні text "1.608 (1.0 x 1.152 x 1.396)" keeps only its leading
    // number, "1,608". The ownership phrase uses the stored OwnedBy in full, not shortened to
    // initials. {ЗАМОВНИК} is empty because the record sets no customer.
    const TCase cases[] = {
        {"{ОРГАНІЗ_НАЗВА}", "ТОВАРИСТВО З ОБМЕЖЕНОЮ ВІДПОВІДАЛЬНІСТЮ\r\n\"Земпроект\""},
        {"{ОРГАНІЗ_КИМ}", "ТОВ \"Земпроект\""},
        {"{ВЛАСНОСТІ}", "приватної"},
        {"{УВЛАСНОСТІ}", "приватній"},
        {"{ВЛАСНОСТЬ}", "приватна"},
        {"{ПЛОЩА}", "0,25"},
        {"{ПЛОЩА_М2}", "2500"},
        {"{ПРИЗНАЧЕННЯ}", "несільськогосподарського"},
        {"{ЦІЛЬОВЕ}", "для будівництва і обслуговування житлового будинку"},
        {"{ЩО_В_ОР_АБО_КОР}", ", що перебуває у власності Іваненка Петра Івановича"},
        {"{В_ОР_АБО_КОР}", ", перебуває у власності Іваненка Петра Івановича"},
        {"{ВИКОНАВ_ПІДПИС}", "О.М. Петренко"},
        {"{ВИКОНАВ_ПІБ_КИМ}", "Петренко О.М."},
        {"{СЕРТИФІКАТ}", "№123 від 01.02.2020р."},
        {"{ДОГОВІР_ДАТА}", "01.12.2025"},
        {"{ОЦДАТА}", "15.01.2026"},
        {"{РІШЕННЯРАДИ}", "Вінницької міської ради"},
        {"{ЗАТВЕРДЖУЄТЬСЯ}", "Вінницькою міською радою"},
        {"{КАТЕГОРІЯ}", "землі житлової та громадської забудови"},
        {"{КАТЕГОРІЇ}", "земель житлової та громадської забудови"},
        {"{ЦІ_КОД}", "02.01"},
        {"{ОБМЕЖЕННЯ}", "Обмеження не зареєстровані."},
        {"{НРД}", "550"},
        {"{КМ1}", "1,0"},
        {"{КМ2}", "1,20"},
        {"{КМ4}", "1,05"},
        {"{КЦП}", "1,0"},
        {"{КМЦ}", "2,28"},
        {"{КНІ}", "1,608"},
        {"{ОЦГРН}", "1234567,89"},
        {"{ЗАМОВНИК}", ""},
    };
    // PlaceholderValue looks a name up in the ordered list; each name checked here must be present
    // with exactly this text.
    for (const TCase& c : cases)
        EXPECT_EQ(PlaceholderValue(p, S(c.placeholder)), S(c.value)) << c.placeholder;

    // Without the engineer or the category code nothing is borrowed from another line.
    TPlotRecord rows = Plot();
    // Clearing the engineer matters because an empty name is a prefix of every certificate line. A
    // prefix lookup would then hand over the only engineer's certificate.
    rows.Engineer = QString();
    // With no category code, the category titles must come out empty rather than take some other
    // line of the choices.
    rows.Category = QString();
    const TReplacements empty = CommonPlaceholders(rows, lists);
    for (const char* name :
         {"{СЕРТИФІКАТ}", "{КАТЕГОРІЯ}", "{КАТЕГОРІЇ}", "{ВИКОНАВ_ПІДПИС}", "{ВИКОНАВ_ПІБ_КИМ}"})
        EXPECT_EQ(PlaceholderValue(empty, S(name)), QString()) << name;
}

namespace {

// The part file chosen for each of the eight calculation steps, one field per step.
struct TChoice {
    QString Nrd, Km1, Km2, Km3, Km4, Kcp, Kmc, Kni;
};

// The fields are filled by position, so this relies on CalculationSteps returning the steps in the
// order Нрд, Км1, Км2, Км3, Км4, Кцп, Кмц, Кні. The bound i < 8 keeps a longer list from writing
// past the array; the EXPECT above reports the wrong count.
TChoice Choose(const TPlotRecord& rows) {
    const QList<TCalcStep> steps =
        CalculationSteps(rows, Tables(), CommonPlaceholders(rows, DefaultDocumentLists()));
    EXPECT_EQ(steps.size(), 8);
    TChoice c;
    QString* fields[] = {&c.Nrd, &c.Km1, &c.Km2, &c.Km3, &c.Km4, &c.Kcp, &c.Kmc, &c.Kni};
    for (int i = 0; i < steps.size() && i < 8; ++i)
        *fields[i] = steps.at(i).PartFile;
    return c;
}

// Finds a step by its factor name. When there is none, it returns a shared default step, so the
// test fails on empty fields instead of reading a missing element. A step that is found is
// referenced inside the list, so it is valid only while that list lives.
const TCalcStep& Step(const QList<TCalcStep>& steps, const char* factor) {
    for (const TCalcStep& s : steps)
        if (s.Factor == S(factor)) return s;
    static TCalcStep none;
    return none;
}

} // namespace

// Which part each step takes, by category, location, table rows and Км4.
TEST(CalculationParts, SelectionByCategoryLocationAndRows) {
    struct TCase {
        const char* category;
        const char* location;
        const char* km4;
        const char* km4Part;
        const char* kmcPart;
    };
    // Км4: for categories 200, 500 and 900, a value equal to one ("1", "1.0", "1.00") gives
    // Км4(=1) and any other value gives Км4(єоцра); every other category takes Км4(100). Кмц comes
    // from the table for 200, 400 inside settlements, 500, and 900 inside; other cases have a part
    // of their own, and 900 outside uses Кмц(900за). An empty category chooses neither part.
    const TCase cases[] = {
        {"100", "За межами", "1.0", "Км4(100)", "Кмц(100)"},
        {"200", "В межах", "1.0", "Км4(=1)", "Кмц(табл)"},
        {"200", "В межах", "1.05", "Км4(єоцра)", "Кмц(табл)"},
        {"300", "За межами", "1.0", "Км4(100)", "Кмц(300)"},
        {"400", "В межах", "1.0", "Км4(100)", "Кмц(табл)"},
        {"400", "За межами", "1.0", "Км4(100)", "Кмц(400)"},
        {"500", "За межами", "1", "Км4(=1)", "Кмц(табл)"},
        {"600", "В межах", "1.0", "Км4(100)", "Кмц(600)"},
        {"700", "За межами", "1.0", "Км4(100)", "Кмц(700)"},
        {"800", "В межах", "1.0", "Км4(100)", "Кмц(800)"},
        {"900", "В межах", "0.9", "Км4(єоцра)", "Кмц(табл)"},
        {"900", "За межами", "1.00", "Км4(=1)", "Кмц(900за)"},
        {"", "В межах", "1.0", "", ""},
    };
    for (const TCase& c : cases) {
        TPlotRecord rows = Plot();
        rows.Category = S(c.category);
        rows.Location = S(c.location);
        rows.Km4 = S(c.km4);
        const TChoice got = Choose(rows);
        // Turns a part name into its file name, "Розрахунок <part>.odt". An empty part stands for
        // "no file" and gives an empty string.
        auto file = [](const char* part) {
            return *part ? S("Розрахунок ") + S(part) + S(".odt") : QString();
        };
        EXPECT_EQ(got.Km4, file(c.km4Part)) << c.category << " " << c.location << " " << c.km4;
        EXPECT_EQ(got.Kmc, file(c.kmcPart)) << c.category << " " << c.location;
        // Кцп and Кні take the same part whatever the category, location or Км4.
        EXPECT_EQ(got.Kcp, S("Розрахунок Кцп.odt"));
        EXPECT_EQ(got.Kni, S("Розрахунок КніОцінка.odt"));
    }
}

TEST(CalculationParts, RowsAppendicesAndTableValues) {
    struct TCase {
        const char* row;  // the stored coefficient text
        const char* part; // Км1 part chosen
        int cells;
    };
    // Row 0, row 1 (the table's "none" row) or no row at all all choose Км1(ні) with no table
    // cells. Row 2 chooses Км1(є) and copies three cells of that row.
    const TCase km1[] = {
        {"1.0, рядок в табл. № 1", "Розрахунок Км1(ні).odt", 0},
        {"1.0, рядок в табл. № 0", "Розрахунок Км1(ні).odt", 0},
        {"1.0", "Розрахунок Км1(ні).odt", 0},
        {"1.15, рядок в табл. № 2", "Розрахунок Км1(є).odt", 3},
    };
    for (const TCase& c : km1) {
        TPlotRecord rows = Plot();
        rows.Km1 = S(c.row);
        const QList<TCalcStep> steps =
            CalculationSteps(rows, Tables(), CommonPlaceholders(rows, DefaultDocumentLists()));
        const TCalcStep& s = Step(steps, "Км1");
        EXPECT_EQ(s.PartFile, S(c.part)) << c.row;
        EXPECT_EQ(s.Cells.size(), c.cells) << c.row;
        EXPECT_EQ(s.Marker, S("{ЧАСТИНА_КМ1}"));
        if (c.cells == 3) {
            // Row 2 of the part's table from the stored row of the Км1 table (row 1 is the none row).
            EXPECT_EQ(s.Cells.at(0).Row, 2);
            EXPECT_EQ(s.Cells.at(0).Text, S("м. Київ"));
            // A decimal number of the table is shown with the comma; the table keeps its point.
            EXPECT_EQ(s.Cells.at(2).Text, S("1,20"));
            // A stored row n is read at Cell(n - 1, ...). Here row 2 is Cell(1, 3); in the same
            // way Нрд row 12 is Cell(11, 2) and Кцп row 40 is Cell(39, 2).
            EXPECT_EQ(Tables().Km1.Cell(1, 3), S("1.20"));
            // {РАДА} is the record's Council, taken unchanged.
            EXPECT_EQ(PlaceholderValue(s.Placeholders, S("{РАДА}")), S("Вінницька"));
            EXPECT_TRUE(s.Basis.startsWith(S("Згідно з додатком 3 ")));
        } else {
            EXPECT_TRUE(s.Basis.startsWith(S("Відповідно пункту 6 ")));
        }
    }

    // Нрд from appendix 1 and appendix 2 (per hectare, the category text without its code).
    TPlotRecord rows = Plot();
    QList<TCalcStep> steps =
        CalculationSteps(rows, Tables(), CommonPlaceholders(rows, DefaultDocumentLists()));
    // Plot() stores "550, рядок в табл. № 12 (дод.1)", so appendix 1 is chosen and {Value2} is row
    // 12 of the Нрд table.
    const TCalcStep& nrd1 = Step(steps, "Нрд");
    EXPECT_EQ(nrd1.PartFile, S("Розрахунок Нрд(дод1).odt"));
    EXPECT_EQ(PlaceholderValue(nrd1.Placeholders, S("{Value2}")), Tables().Nrd.Cell(11, 2));
    EXPECT_EQ(PlaceholderValue(nrd1.Placeholders, S("{КАТЕГОРІЇ}")),
              S("земель житлової та громадської забудови"));
    // Category 100 is given an appendix 2 text. The step must switch to the дод2 part and to the
    // per-hectare value.
    rows.Category = S("100");
    rows.Nrd = S("27500, рядок в табл. № 1 (дод.2)");
    steps = CalculationSteps(rows, Tables(), CommonPlaceholders(rows, DefaultDocumentLists()));
    const TCalcStep& nrd2 = Step(steps, "Нрд");
    EXPECT_EQ(nrd2.PartFile, S("Розрахунок Нрд(дод2).odt"));
    // 27500 / 10000 = 2.75, printed with a comma. {Value2} below keeps the stored 27500.
    EXPECT_EQ(PlaceholderValue(nrd2.Placeholders, S("{НРД}")), S("2,75"));
    EXPECT_EQ(PlaceholderValue(nrd2.Placeholders, S("{Value1}")),
              S("землі сільськогосподарського призначення"));
    EXPECT_EQ(PlaceholderValue(nrd2.Placeholders, S("{Value2}")), S("27500"));
    EXPECT_TRUE(nrd2.Basis.startsWith(S("Згідно з додатком 2 ")));

    // Кмц from appendix 10: row 1, column 12 of the table and that column's caption on one line.
    rows = Plot();
    // Plot()'s Кмц1 is "2.28, рядок в табл. № 1x12": row 1, column 12 of the appendix 10 table.
    steps = CalculationSteps(rows, Tables(), CommonPlaceholders(rows, DefaultDocumentLists()));
    const TCalcStep& kmc = Step(steps, "Кмц");
    EXPECT_EQ(PlaceholderValue(kmc.Placeholders, S("{Value1}")), S("Вінницька область"));
    EXPECT_EQ(PlaceholderValue(kmc.Placeholders, S("{Value2}")), S("2,28"));
    EXPECT_FALSE(PlaceholderValue(kmc.Placeholders, S("{Value3}")).isEmpty());
    // The column caption may span lines in the table; here it must come out on a single line.
    EXPECT_FALSE(PlaceholderValue(kmc.Placeholders, S("{Value3}")).contains(QLatin1Char('\n')));
}

// Category 300 with purpose 04.02: Км4(100), Кцп section C, Кмц(300); 400 outside: the location suffix.
TEST(CalculationParts, NatureReserveAndOutsideSettlement) {
    TPlotRecord rows = Plot();
    rows.Category = S("300");
    rows.Purpose = S("04.02");
    // Row 40 of the Кцп table is read at index 39 (see {Value5} and {Value6} below).
    rows.Kcp = S("0.5, рядок в табл. № 40");
    QList<TCalcStep> steps =
        CalculationSteps(rows, Tables(), CommonPlaceholders(rows, DefaultDocumentLists()));
    EXPECT_EQ(Step(steps, "Км4").PartFile, S("Розрахунок Км4(100).odt"));
    EXPECT_EQ(Step(steps, "Кмц").PartFile, S("Розрахунок Кмц(300).odt"));
    const TCalcStep& kcp = Step(steps, "Кцп");
    EXPECT_EQ(PlaceholderValue(kcp.Placeholders, S("{Value1}")), S("Секція C"));
    // In "Секція C" the letters С,е,к,ц,і,я and the space take indices 0 to 6, so index 7 is the
    // section letter. It must be the Latin C, not the Cyrillic С that looks the same. Index 1 of
    // the list is the pair checked as {Value1} above.
    EXPECT_EQ(kcp.Placeholders.at(1).second.at(7), QLatin1Char('C')); // a Latin letter
    EXPECT_EQ(PlaceholderValue(kcp.Placeholders, S("{Value2}")), S("Землі природно-заповідного фонду"));
    // {Value3} is the first two digits of the purpose 04.02; {Value4} is the whole code.
    EXPECT_EQ(PlaceholderValue(kcp.Placeholders, S("{Value3}")), S("04"));
    EXPECT_EQ(PlaceholderValue(kcp.Placeholders, S("{Value4}")), S("04.02"));
    EXPECT_EQ(PlaceholderValue(kcp.Placeholders, S("{Value5}")), Tables().Kcp.Cell(39, 2));
    // The purpose code stays a code; the coefficient of the table is shown with the comma.
    EXPECT_EQ(Tables().Kcp.Cell(39, 3), S("1.5"));
    EXPECT_EQ(PlaceholderValue(kcp.Placeholders, S("{Value6}")), S("1,5"));

    rows = Plot();
    rows.Category = S("400");
    rows.Location = S("За межами");
    // Category 400 outside settlements reads its Кмц from KmcH, not from Kmc1.
    rows.KmcH = S("1.48, рядок в табл. № 1");
    steps = CalculationSteps(rows, Tables(), CommonPlaceholders(rows, DefaultDocumentLists()));
    EXPECT_EQ(Step(steps, "Кмц").PartFile, S("Розрахунок Кмц(400).odt"));
    EXPECT_EQ(PlaceholderValue(Step(steps, "Кмц").Placeholders, S("{Value1}")), S("Вінницька область"));
    // The suffix is the one LocationSuffix gives for category 400 outside settlements, appended to
    // the genitive category title.
    EXPECT_TRUE(PlaceholderValue(Step(steps, "Нрд").Placeholders, S("{КАТЕГОРІЇ}"))
                    .endsWith(S(" (за межами населених пунктів)")));

    // Each two-digit purpose prefix maps to a section letter and a title: 01 to A, 05 to C, 08 to
    // G, 16 to K. The same Latin-letter rule applies as for Кцп.
    const QPair<QString, QString> sections[] = {PurposeSection(S("01")), PurposeSection(S("03")),
                                                PurposeSection(S("05")), PurposeSection(S("08")),
                                                PurposeSection(S("15")), PurposeSection(S("16"))};
    EXPECT_EQ(sections[0].first, S("Секція A"));
    EXPECT_EQ(sections[1].second, S("Землі громадської забудови"));
    EXPECT_EQ(sections[2].first, S("Секція C"));
    EXPECT_EQ(sections[3].first, S("Секція G"));
    EXPECT_EQ(sections[4].second, S("Землі оборони"));
    EXPECT_EQ(sections[5].first, S("Секція K"));

    // The basis placeholders take the texts of the chosen parts; a step without a part leaves its empty.
    rows.Category = QString();
    // This keeps the 400/outside record of the previous block, with only the category cleared.
    // With no category, Км4 and Кмц have no part.
    steps = CalculationSteps(rows, Tables(), CommonPlaceholders(rows, DefaultDocumentLists()));
    const TReplacements basis = BasisPlaceholders(steps);
    // There are seven basis placeholders for the eight steps, starting with Нрд. A step with no
    // part gives an empty text, not a text borrowed from another step.
    ASSERT_EQ(basis.size(), 7);
    EXPECT_EQ(basis.at(0).first, S("{НРД_ЗГІДНО}"));
    EXPECT_EQ(PlaceholderValue(basis, S("{КМ4_ЗГІДНО}")), QString());
    EXPECT_EQ(PlaceholderValue(basis, S("{КМЦ_ЗГІДНО}")), QString());
    // Кцп still takes its part with no category, so its basis text is printed in full.
    EXPECT_EQ(PlaceholderValue(basis, S("{КЦП_ЗГІДНО}")),
              S("Згідно з додатком 11 Методики проведення оцінки земель, затвердженої Постановою КМУ від "
                "03.11.2021р. №1147"));
}
