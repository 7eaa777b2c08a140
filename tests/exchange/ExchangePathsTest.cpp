/*
 * Exercises the helpers that find, read and write elements below a root along backslash paths,
 * where a name ending in #n picks the n-th sibling of that name. Each helper takes a prefix, used
 * only in error texts, and a path; SplitPath and JoinPath convert between text and lists. On
 * failure a helper returns a null node or empty text. When given an error string, it fills it with
 * the joined path and a reading or writing message.
 */
#include "exchange/ExchangePaths.h"
#include "common/Messages.h"
#include "exchange/ExchangeDocument.h"

#include <gtest/gtest.h>

namespace {

// A valuation block with a foreign child between the districts and two agro groups.
const char* kValuation = R"(<?xml version="1.0" encoding="UTF-8"?>
<R>
  <ValuationDistricts>
    <ValuationDistrict><DistrictNumber>1</DistrictNumber></ValuationDistrict>
    <Note>не район</Note>
    <ValuationDistrict><DistrictNumber>2</DistrictNumber></ValuationDistrict>
  </ValuationDistricts>
  <AgroGroups>
    <AgroGroup><Code>A1</Code><Area><Size>1.5</Size></Area></AgroGroup>
    <AgroGroup><Code>A2</Code><Area><Size>2.5</Size></Area></AgroGroup>
  </AgroGroups>
  <Leaves><C>c</C><E></E></Leaves>
</R>
)";

// SetUp runs before each test, so writes never carry over between tests; the ASSERT stops any test
// whose document failed to load.
class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        const TStatus loaded = doc.LoadFromBytes(kValuation);
        ASSERT_TRUE(loaded) << loaded.Error().toStdString();
    }
    pugi::xml_node Root() { return doc.DocumentElement(); }
    // Returns the codes of AgroGroups' children in document order, showing both the count and the
    // order of groups after a write.
    QStringList AgroCodes() {
        QStringList codes;
        for (pugi::xml_node g : Root().child("AgroGroups").children())
            codes << ReadValuesAtPath(g, {}, {}, {"Code"}, "", false);
        return codes;
    }
    ExchangeDocument doc;
};

TEST_F(Paths, FindWalksNamesAndNumbers) {
    struct Case {
        QString path;
        QString number; // DistrictNumber of the district found, "" for none
    };
    // Note sits between the districts, so #2 must count only siblings named ValuationDistrict. #0,
    // negatives, non-numbers and a bare # are rejected rather than read as the first.
    const Case cases[] = {
        {R"(ValuationDistricts\ValuationDistrict)", "1"},
        {R"(ValuationDistricts\ValuationDistrict#2)", "2"}, // the second district, not the second child
        {R"(ValuationDistricts\valuationdistrict#1)", "1"}, // numbered names ignore letter case
        {R"(ValuationDistricts\valuationdistrict)", ""},    // plain names do not
        {R"(ValuationDistricts\ValuationDistrict#3)", ""},
        {R"(ValuationDistricts\ValuationDistrict#0)", ""},
        {R"(ValuationDistricts\ValuationDistrict#-1)", ""},
        {R"(ValuationDistricts\ValuationDistrict#x)", ""},
        {R"(ValuationDistricts\ValuationDistrict#)", ""},
        {R"(Missing\ValuationDistrict)", ""},
    };
    for (const Case& c : cases) {
        QString error;
        const pugi::xml_node n = FindNodeAtPath(Root(), {}, SplitPath(c.path), &error);
        // A failed find gives a null node, whose child text compares as empty.
        EXPECT_EQ(ElementText(n.child("DistrictNumber")), c.number) << c.path.toStdString();
        // The error is filled exactly when nothing is found.
        EXPECT_EQ(error.isEmpty(), !c.number.isEmpty()) << c.path.toStdString();
    }
}

TEST_F(Paths, FailureTextsNamePrefixAndPath) {
    QString error;
    // The text is the prefix and then the path, joined by backslashes, followed by ': ' and the
    // reading message.
    EXPECT_FALSE(FindNodeAtPath(Root(), {"InfoPart", "X"}, {"A", "B#2"}, &error));
    EXPECT_EQ(error, R"(InfoPart\X\A\B#2: Неможливо считування блоку)");
    EXPECT_FALSE(FindNodeAtPath(Root(), {}, {"A"}, &error));
    EXPECT_EQ(error, R"(A: Неможливо считування блоку)");
    // A null root fails at once, and an empty path leaves a trailing backslash after the prefix.
    EXPECT_FALSE(FindNodeAtPath(pugi::xml_node(), {"P"}, {}, &error));
    EXPECT_EQ(error, R"(P\: Неможливо считування блоку)");
    EXPECT_FALSE(FindNodeAtPathText(Root(), R"(InfoPart\X)", &error));
    EXPECT_EQ(error, R"(InfoPart\X: Неможливо считування блоку)");

    // A missing path returns empty text, and the error joins the leaf names with '+'.
    EXPECT_EQ(ReadValuesAtPath(Root(), {"P"}, {"No", "Where"}, {"A", "B"}, ", ", false, &error), "");
    EXPECT_EQ(error, R"(P\No\Where\A+B: Неможливо считування блоку)");

    // A plain name that is absent is not created, so this write fails.
    EXPECT_FALSE(WriteValueAtPath(Root(), {"P"}, {"Leaves", "Z"}, "v", &error));
    EXPECT_EQ(error, R"(P\Leaves\Z: Помилка запису блоку)");
    EXPECT_FALSE(
        WriteValueAtPath(Root(), {}, {"Leaves", "Z#2"}, "v", &error)); // no Z at all: nothing to copy
    EXPECT_EQ(error, R"(Leaves\Z#2: Помилка запису блоку)");
    EXPECT_FALSE(WriteValueAtPathText(Root(), R"(Leaves\Z)", "v", &error));
    EXPECT_EQ(error, R"(Leaves\Z: Помилка запису блоку)");
    // #0 is rejected for writing too, and the error pointer may be left out.
    EXPECT_FALSE(WriteValueAtPath(Root(), {}, {"Leaves", "C#0"}, "v"));

    // A success says nothing.
    QString none;
    EXPECT_TRUE(FindNodeAtPath(Root(), {}, {"Leaves"}, &none));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(Paths, ReadValuesSkipsAndSeparates) {
    struct Case {
        QStringList leaves;
        bool skipEmpty;
        QString expected;
    };
    // With ', ': A adds nothing, -B adds an empty value after ', ', and C adds ', c'. With
    // skipEmpty the empty value goes but C keeps its separator, giving ', c', so a separator
    // follows a leaf's position rather than the text already written.
    const Case cases[] = {
        {{"A", "-B", "C"}, false, ", , c"}, // A skipped, B empty after a separator, C after a separator
        {{"A", "-B", "C"}, true, ", c"},
        {{"C", "E", "-F"}, false, "c, , "},
        {{"C", "E", "-F"}, true, "c"},
        {{"C#1", "c#1"}, false, "c, c"},
        {{}, false, ""},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(ReadValuesAtPath(Root(), {}, {"Leaves"}, c.leaves, ", ", c.skipEmpty, &error), c.expected)
            << c.leaves.join('|').toStdString() << " skipEmpty=" << c.skipEmpty;
        // Missing leaves never set the error; only a missing path does.
        EXPECT_TRUE(error.isEmpty());
    }
    // Area's value is the text of the Size element inside it.
    EXPECT_EQ(ReadValuesAtPath(Root(), {}, {"AgroGroups", "AgroGroup#2"}, {"Code", "Area"}, "/", false),
              "A2/2.5");
}

TEST_F(Paths, WriteNumberedAddsOneCopyAfterTheLast) {
    // Third of two: a copy of the first, after the second, with the new text.
    pugi::xml_node n = WriteValueAtPath(Root(), {}, {"AgroGroups", "AgroGroup#3", "Code"}, "A3");
    ASSERT_TRUE(n);
    EXPECT_EQ(AgroCodes(), QStringList({"A1", "A2", "A3"}));
    // The copy is of the first group, so its Area still holds 1.5 from A1.
    EXPECT_EQ(ReadValuesAtPath(Root(), {}, {"AgroGroups", "AgroGroup#3", "Area"}, {"Size"}, "", false),
              "1.5");

    // Fifth of three: still only one copy, written into.
    ASSERT_TRUE(WriteValueAtPath(Root(), {}, {"AgroGroups", "AgroGroup#5", "Code"}, "A5"));
    EXPECT_EQ(AgroCodes(), QStringList({"A1", "A2", "A3", "A5"}));

    // An existing one is written in place; the copy lands after the last, not after a foreign sibling.
    ASSERT_TRUE(WriteValueAtPath(Root(), {}, {"AgroGroups", "agrogroup#2", "Code"}, "B2"));
    EXPECT_EQ(AgroCodes(), QStringList({"A1", "B2", "A3", "A5"}));
    ASSERT_TRUE(
        WriteValueAtPath(Root(), {}, {"ValuationDistricts", "ValuationDistrict#3", "DistrictNumber"}, "3"));
    // The new district follows the last one, and Note keeps its place between the first two.
    QStringList order;
    for (pugi::xml_node c : Root().child("ValuationDistricts").children())
        order << ElementName(c);
    EXPECT_EQ(order, QStringList({"ValuationDistrict", "Note", "ValuationDistrict", "ValuationDistrict"}));
}

TEST_F(Paths, WriteAgroGroupFiveWithTwoPresent) {
    // #5 with two groups present adds one copy as the third child, not empty groups for 3 and 4.
    ASSERT_TRUE(WriteValueAtPath(Root(), {}, {"AgroGroups", "AgroGroup#5", "Code"}, "A5"));
    EXPECT_EQ(AgroCodes(), QStringList({"A1", "A2", "A5"}));
}

TEST_F(Paths, WriteReplacesContentAndReturnsTheElement) {
    pugi::xml_node n = WriteValueAtPath(Root(), {}, {"Leaves", "E"}, "нове & <значення>");
    ASSERT_TRUE(n);
    EXPECT_STREQ(n.name(), "E");
    EXPECT_EQ(ElementText(n), "нове & <значення>");
    // A plain name picks the first AgroGroup, and writing it replaces Code and Area with one text
    // node.
    n = WriteValueAtPath(Root(), {}, {"AgroGroups", "AgroGroup"}, "x");
    EXPECT_EQ(ElementText(n), "x");
    EXPECT_FALSE(n.first_child().next_sibling()); // the children were replaced
    EXPECT_TRUE(WriteValueAtPath(Root(), {}, {"Leaves", "C"}, ""));
    // An empty value leaves the element with no children at all.
    EXPECT_FALSE(Root().child("Leaves").child("C").first_child());
}

TEST(PathsNumbers, ElementDouble) {
    ExchangeDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes("<R><a> 5432101.1234 </a><b>-0.5</b><c>1,5</c><d>1e3</d><e/><f>12x</f>"
                                  "<g><h>1</h></g><i>+1</i><j>.5</j></R>"));
    // Surrounding spaces, a leading minus and a leading point pass. A comma, an exponent, a plus
    // sign, trailing letters, nested elements and an empty element fail.
    const struct {
        const char* name;
        bool ok;
        double value;
    } cases[] = {{"a", true, 5432101.1234}, {"b", true, -0.5}, {"c", false, 0},
                 {"d", false, 0},           {"e", false, 0},   {"f", false, 0},
                 {"g", false, 0},           {"i", false, 0},   {"j", true, 0.5}};
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(ElementDouble(doc.DocumentElement().child(c.name), &v), c.ok) << c.name;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.name;
        }
    }
}

TEST_F(Paths, ElementPathOfAndJoin) {
    const pugi::xml_node size = FindNodeAtPath(Root(), {}, {"AgroGroups", "AgroGroup#2", "Area", "Size"});
    // The #2 index is dropped and the root's own name is left out, so the root and a null node
    // both give an empty list.
    EXPECT_EQ(ElementPathOf(size), QStringList({"AgroGroups", "AgroGroup", "Area", "Size"}));
    EXPECT_TRUE(ElementPathOf(Root()).isEmpty());
    EXPECT_TRUE(ElementPathOf(pugi::xml_node()).isEmpty());
    // Empty parts from doubled and trailing backslashes are dropped.
    EXPECT_EQ(SplitPath(R"(InfoPart\MetricInfo\\PointInfo\)"),
              QStringList({"InfoPart", "MetricInfo", "PointInfo"}));
    EXPECT_EQ(JoinPath({}, {"A", "B"}), R"(A\B)");
    EXPECT_EQ(JoinPath({"P"}, {"A"}), R"(P\A)");
}

} // namespace
