// The block editor's rows and rules without a window: descriptions, rows, values, lines and paths, search,
// delete/add/variant rules, and the shipped description files against the template.
#include "exchange/XmlEditorRows.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangePaths.h"
#include "exchange/NodeLibrary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstring>
#include <functional>

namespace {

// Builds a path inside the directory fixed at build time by ZEMLYAR_PROGRAM_DIR. The template
// fixture and the description-file check read the shipped files from there.
QString ShippedFile(const QString& name) {
    return QStringLiteral(ZEMLYAR_PROGRAM_DIR) + '/' + name;
}

// Wraps an ExchangeDocument loaded from a literal. A failed load is only an EXPECT failure, so the
// test goes on, and later lookups in the unloaded document come back null. The ASSERTs on those
// nodes then stop the test.
struct TDoc {
    ExchangeDocument doc;
    explicit TDoc(const char* xml) {
        const TStatus loaded = doc.LoadFromBytes(QByteArray(xml));
        EXPECT_TRUE(loaded) << loaded.Error().toStdString();
    }
    // Paths use backslashes between names, and "#n" picks the n-th child of that name (for example
    // "S#2" or "A#2\\Parcels" below). The lookup starts at the document element, so an empty path
    // is not used here; callers take Root() instead.
    pugi::xml_node At(const QString& path) const {
        return FindNodeAtPath(doc.DocumentElement(), {}, SplitPath(path));
    }
    pugi::xml_node Root() const { return doc.DocumentElement(); }
    // This is the row of the document element. Row walks, written-line counts, path lookups and
    // searches all start from it.
    TRowRef First() const { return ElementRowRef(doc.DocumentElement()); }
};

// The description tree mirrors the document's element names. The cases below show rus becoming
// Rus, tip becoming the value rows' TypeText, and require and empty becoming the flags. The inner
// A under B is there to check which of two same-named descriptions a lookup reaches.
const char* kDescriptions = R"(<?xml version="1.0" encoding="UTF-8"?>
<UkrainianCadastralExchangeFile rus="Корінь">
  <A rus="Блок А" tip="Текст" require="true">
    <B rus="Блок Б" empty="true">
      <A rus="Внутрішній А"/>
      <When rus="Дата" tip="Дата гггг-мм-дд"/>
    </B>
  </A>
  <C rus="Блок В" require="yes"/>
</UkrainianCadastralExchangeFile>)";

TEST(XmlEditorDescriptions, LookupFollowsTheNamesAndTheFirstMatchWins) {
    TDoc desc(kDescriptions);
    TDoc doc("<UkrainianCadastralExchangeFile><A><B><A/><When>2024-03-07</When></B></A><C><X/></C><D/>"
             "</UkrainianCadastralExchangeFile>");
    // Each case gives an element path with the description fields expected for it. A case that is
    // not found expects an empty Rus and both flags false, so the lookup returns a blank
    // description rather than failing.
    struct TCase {
        const char* path;
        bool found;
        const char* rus;
        bool require;
        bool empty;
    } cases[] = {
        {"", true, "Корінь", false, false},
        {"A", true, "Блок А", true, false},
        {"A\\B", true, "Блок Б", false, true},
        // An ancestor with the element's own name is reached first: its description is the one.
        {"A\\B\\A", true, "Блок А", true, false},
        {"A\\B\\When", true, "Дата", false, false},
        {"C", true, "Блок В", false, false}, // "require" counts only as "true"
        {"C\\X", false, "", false, false},
        {"D", false, "", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty path stands for the document element itself.
        const pugi::xml_node el = *c.path ? doc.At(QString::fromUtf8(c.path)) : doc.Root();
        ASSERT_TRUE(el);
        const TDescription d = FindDescription(desc.Root(), el);
        EXPECT_EQ(d.Found(), c.found);
        EXPECT_EQ(d.Rus, QString::fromUtf8(c.rus));
        EXPECT_EQ(d.Require, c.require);
        EXPECT_EQ(d.Empty, c.empty);
    }
    // The caption is the element name, then " /", then the description's Rus. D has no
    // description, so its caption is the bare name.
    EXPECT_EQ(RowCaption(desc.Root(), ElementRowRef(doc.At("A\\B"))), QStringLiteral("B /Блок Б"));
    EXPECT_EQ(RowCaption(desc.Root(), ElementRowRef(doc.At("D"))), QStringLiteral("D"));
}

// With no file given, the document's content chooses the file. CadastralZoneInfo under InfoPart
// gives IN4XMLSchemaD.names, and TerritorialZoneInfo gives IN4XMLSchema.names, both in the
// directory that TTestProgramDir supplies.
TEST(XmlEditorDescriptions, LandManagementFilesUseTheirOwnFile) {
    TTestProgramDir program;
    TDoc land("<UkrainianCadastralExchangeFile><InfoPart><CadastralZoneInfo/></InfoPart>"
              "</UkrainianCadastralExchangeFile>");
    TDoc valuation("<UkrainianCadastralExchangeFile><InfoPart><TerritorialZoneInfo/></InfoPart>"
                   "</UkrainianCadastralExchangeFile>");
    EXPECT_EQ(ChooseDescriptionFile(QString(), land.doc, GlobalVar().Settings),
              program.File("IN4XMLSchemaD.names"));
    EXPECT_EQ(ChooseDescriptionFile(QString(), valuation.doc, GlobalVar().Settings),
              program.File("IN4XMLSchema.names"));
    // The caller's file wins whatever the content.
    EXPECT_EQ(ChooseDescriptionFile("/x/IN4XMLSchema.names", land.doc, GlobalVar().Settings),
              QStringLiteral("/x/IN4XMLSchema.names"));
}

TEST(XmlEditorRows, EmptyElementsAttachmentsAndCollapsedRows) {
    TDoc desc(kDescriptions);
    TDoc doc(
        "<UkrainianCadastralExchangeFile><A><B><When/></B></A><Local/><Attachments><F>x</F></Attachments>"
        "<PointInfo><Point>1</Point></PointInfo><E><!-- note --></E></UkrainianCadastralExchangeFile>");
    // Local has no content, so its one child row is a placeholder flagged EmptyValue. That row
    // counts as a value row and gives the user a place to type into.
    const TRowRef local = ElementRowRef(doc.At("Local"));
    const TRowRef value = FirstChildRow(local);
    EXPECT_TRUE(value.EmptyValue);
    EXPECT_TRUE(value.IsValueRow());
    EXPECT_EQ(ChildRowCount(local), 1);
    // Elements under Attachments get no row at all: ElementRowRef gives a null reference for them.
    EXPECT_TRUE(ElementRowRef(doc.At("Attachments\\F")).IsNull());
    // The root's rows: A, Local, PointInfo, E — no Attachments.
    QStringList names;
    // NextSiblingRow walks the row order, which skips Attachments but keeps the document order of
    // the other elements.
    for (TRowRef r = FirstChildRow(doc.First()); !r.IsNull(); r = NextSiblingRow(r))
        names << ElementName(r.Node);
    EXPECT_EQ(names, (QStringList{"A", "Local", "PointInfo", "E"}));
    // E holds only a comment, so it gets no placeholder: the EmptyValue row is kept for elements
    // with no content at all.
    EXPECT_FALSE(HasChildRows(ElementRowRef(doc.At("E")))); // a comment is no row, nor an empty value

    // Whether a row starts expanded depends both on its description (the empty attribute) and on
    // its content, so each call passes the element's own description.
    const auto expanded = [&](const char* path) {
        const TRowRef r = ElementRowRef(doc.At(QString::fromUtf8(path)));
        return ExpandedWhenBuilt(r, FindDescription(desc.Root(), r.Node));
    };
    EXPECT_TRUE(expanded("A"));
    EXPECT_FALSE(expanded("A\\B"));      // "empty" in its description
    EXPECT_FALSE(expanded("PointInfo")); // a large list
    EXPECT_TRUE(expanded("Local"));      // its empty value row

    // Typing into the empty element gives the element that text; the row stays where it was.
    TXmlEditorModel model;
    model.Reset(doc.Root(), desc.Root());
    const QModelIndex localIndex = model.IndexOf(local);
    ASSERT_TRUE(localIndex.isValid());
    const QModelIndex valueIndex = model.index(0, 0, localIndex);
    EXPECT_TRUE(model.Caption(valueIndex).isEmpty());
    // The first SetValue goes through the placeholder row and writes the text into Local. The
    // second replaces that text. The count stays 1, so the placeholder turns into the value row
    // instead of a second row being added.
    model.SetValue(valueIndex, QStringLiteral("Київ"));
    EXPECT_EQ(ElementText(doc.At("Local")), QStringLiteral("Київ"));
    EXPECT_EQ(model.Caption(valueIndex), QStringLiteral("Київ"));
    model.SetValue(valueIndex, QStringLiteral("Львів"));
    EXPECT_EQ(ElementText(doc.At("Local")), QStringLiteral("Львів"));
    EXPECT_EQ(model.rowCount(localIndex), 1);
}

TEST(XmlEditorRows, ValueRowsCarryTheirElementsTypeAndMandatoryFlag) {
    TDoc desc(kDescriptions);
    TDoc doc("<UkrainianCadastralExchangeFile><A>текст<B><When>2024-03-07</When></B></A>"
             "</UkrainianCadastralExchangeFile>");
    TXmlEditorModel model;
    model.Reset(doc.Root(), desc.Root());
    const QModelIndex a = model.IndexOf(ElementRowRef(doc.At("A")));
    // A's text "текст" comes before B, so row 0 under A is the value row.
    const QModelIndex text = model.index(0, 0, a);
    ASSERT_TRUE(model.Record(text));
    EXPECT_FALSE(model.Record(text)->IsElement);
    // The value row takes its type from the element's tip ("Текст"), and it is Mandatory because
    // A's description has require="true". The element row itself carries no type text.
    EXPECT_EQ(model.Record(text)->TypeText, QStringLiteral("Текст"));
    EXPECT_TRUE(model.Record(text)->Mandatory);
    EXPECT_TRUE(model.Record(a)->IsElement);
    EXPECT_TRUE(model.Record(a)->TypeText.isEmpty());
    const QModelIndex when = model.index(0, 0, model.IndexOf(ElementRowRef(doc.At("A\\B\\When"))));
    // The When value row's type text must equal kDateType, the type that ValueForDisplay and
    // ValueToStore below treat as a date.
    EXPECT_EQ(model.Record(when)->TypeText, kDateType);
    // The colours are pinned as exact RGB values for element foreground, date background and
    // element background. Changing the palette means changing these lines too.
    EXPECT_EQ(model.data(a, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
    EXPECT_EQ(model.data(when, Qt::BackgroundRole).value<QColor>(), QColor(215, 235, 255));
    EXPECT_EQ(model.data(a, Qt::BackgroundRole).value<QColor>(), QColor(254, 254, 254));
}

TEST(XmlEditorRows, RowsAreBuiltOnlyWhenAskedFor) {
    // This builds 5000 Points with three children each, 15000 grandchild elements in all, to show
    // that rows are built lazily.
    QByteArray xml = "<UkrainianCadastralExchangeFile><InfoPart><MetricInfo><PointInfo>";
    for (int i = 0; i < 5000; ++i)
        xml += "<Point><UIDP>" + QByteArray::number(i) + "</UIDP><X>1.0</X><Y>2.0</Y></Point>";
    xml += "</PointInfo></MetricInfo></InfoPart></UkrainianCadastralExchangeFile>";
    ExchangeDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(xml));
    TXmlEditorModel model;
    // An empty description node is allowed: the model builds its rows from the document alone.
    model.Reset(doc.DocumentElement(), {});
    const QModelIndex root = model.FirstRow();
    // After Reset only the root's single child, InfoPart, is counted, and fewer than 5 rows exist.
    EXPECT_EQ(model.rowCount(root), 1);
    EXPECT_LT(model.BuiltRowCount(), 5);
    // Reaching the last point builds its ancestors' rows and its own list, not every point's children.
    const TRowRef last =
        ElementRowRef(doc.DocumentElement().first_child().first_child().first_child().last_child());
    const QModelIndex index = model.IndexOf(last);
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(index.row(), 4999);
    // The 5100 bound allows the ancestors plus PointInfo's 5000 Point rows. It rules out the 15000
    // rows of UIDP, X and Y under those Points.
    EXPECT_LT(model.BuiltRowCount(), 5100);
    EXPECT_EQ(model.RefOf(index), last);
}

TEST(XmlEditorValues, DatesShownAndStoredBothWays) {
    struct TCase {
        QString type, stored, shown;
    } shown[] = {
        {kDateType, "2024-03-07", "07.03.2024"},
        {kDateType, "не дата", "не дата"},
        {kDateType, "", ""},
        {"Текст", "2024-03-07", "2024-03-07"},
    };
    // Only kDateType values are reformatted. A stored "yyyy-mm-dd" is shown as "dd.mm.yyyy". Text
    // that is not a date, and the empty string, pass through unchanged.
    for (const TCase& c : shown)
        EXPECT_EQ(ValueForDisplay(c.type, c.stored), c.shown) << c.stored.toStdString();
    struct TTyped {
        QString type, typed, stored;
    } typed[] = {
        {kDateType, "08.03.2024", "2024-03-08"}, {kDateType, "8.3.2024", "2024-03-08"},
        {kDateType, "31.02.2024", "31.02.2024"}, // no such day: kept as typed
        {kDateType, "2024-03-08", "2024-03-08"}, {"Текст", "08.03.2024", "08.03.2024"},
    };
    // Typed "dd.mm.yyyy" is stored as "yyyy-mm-dd", and single-digit parts are accepted:
    // "8.3.2024" becomes "2024-03-08". Input already in stored form is kept as it is.
    for (const TTyped& c : typed)
        EXPECT_EQ(ValueToStore(c.type, c.typed), c.stored) << c.typed.toStdString();
    EXPECT_TRUE(IsReferenceType("Довідник: категорія_земель"));
    // The spec is the text after "Довідник: " up to the next colon. So "*угіддя: назви" gives
    // "*угіддя".
    EXPECT_EQ(ReferenceSpec("Довідник: категорія_земель"), QStringLiteral("категорія_земель"));
    EXPECT_EQ(ReferenceSpec("Довідник: *угіддя: назви"), QStringLiteral("*угіддя"));
    EXPECT_FALSE(IsReferenceType("Текст"));
}

TEST(XmlEditorLines, LinesOfAFileWrittenOneElementPerLine) {
    // Line 1 the declaration; A on 2, B (with its value) on 3, the end tag of A on 4.
    TDoc small("<A><B>x</B></A>");
    struct TCase {
        int line;
        const char* element; // "" = nothing selected
    } cases[] = {{1, ""}, {2, "A"}, {3, "B"}, {4, ""}, {5, ""}};
    for (const TCase& c : cases) {
        const TRowRef r = RowAtWrittenLine(small.First(), c.line);
        EXPECT_EQ(r.IsNull() ? QString() : ElementName(r.Node), QString::fromUtf8(c.element)) << c.line;
    }
    // 2 <R>, 3 <S>, 4 <T/>, 5 <U>v</U>, 6 </S>, 7 <W>, 8 <Y>y</Y>, 9 </W>, 10 </R>
    TDoc nested("<R><S><T/><U>v</U></S><W><Y>y</Y></W></R>");
    struct TCase2 {
        int line;
        const char* path;
    } more[] = {{2, ""},  {3, "S"},    {4, "S\\T"},  {5, "S\\U"},  {6, nullptr},
                {7, "W"}, {8, "W\\Y"}, {9, nullptr}, {10, nullptr}};
    for (const TCase2& c : more) {
        const TRowRef r = RowAtWrittenLine(nested.First(), c.line);
        if (!c.path) {
            EXPECT_TRUE(r.IsNull()) << c.line;
            continue;
        }
        // An empty path expects the document element's row. A nullptr path expects no row.
        const pugi::xml_node want = *c.path ? nested.At(QString::fromUtf8(c.path)) : nested.Root();
        EXPECT_EQ(r.Node, want) << c.line;
    }
    // The same file as written by the document's own writer puts each element where the count says.
    const QByteArray written = nested.doc.SaveToBytes();
    ExchangeDocument reread;
    ASSERT_TRUE(reread.LoadFromBytes(written));
    for (int line = 2; line <= 10; ++line) {
        const TRowRef bySource = RowAtSourceLine(reread, line);
        const TRowRef byCount = RowAtWrittenLine(ElementRowRef(reread.DocumentElement()), line);
        EXPECT_EQ(bySource.Node, byCount.Node) << line;
    }
}

TEST(XmlEditorLines, LinesOfAFileReadInAnotherLayoutAreItsOwn) {
    TDoc doc("<?xml version=\"1.0\"?>\n<R><S>1</S><T>2</T>\n<U>\n<V>3</V></U></R>");
    struct TCase {
        int line;
        const char* path;
    } cases[] = {{1, nullptr}, {2, ""}, {3, "U"}, {4, "U\\V"}, {5, nullptr}};
    for (const TCase& c : cases) {
        const TRowRef r = RowAtSourceLine(doc.doc, c.line);
        if (!c.path) {
            EXPECT_TRUE(r.IsNull()) << c.line;
            continue;
        }
        EXPECT_EQ(r.Node, *c.path ? doc.At(QString::fromUtf8(c.path)) : doc.Root()) << c.line;
    }
}

// After a save the lines are those of the file written, read back: comments and Attachments take lines
// there, though they give no rows.
TEST(XmlEditorLines, LinesOfTheWrittenFileLandOnTheEditedElements) {
    // The edited tree holds comments and an Attachments block, neither of which gives rows. That
    // is why the written file's lines are read back rather than counted.
    TDoc edited("<R><!-- c --><S>1</S><Attachments><A/></Attachments><S><T/><!-- d --><U>2</U></S></R>");
    ExchangeDocument written;
    ASSERT_TRUE(written.LoadFromBytes(edited.doc.SaveToBytes()));
    const std::vector<int> lines = ElementStartLines(written);
    // 2 <R>, 3 comment, 4 <S>1</S>, 5 <Attachments>, 6 <A />, 7 </Attachments>, 8 <S>, 9 <T />, 10 comment,
    // 11 <U>2</U>, 12 </S>, 13 </R>
    EXPECT_EQ(lines, (std::vector<int>{2, 4, 5, 6, 8, 9, 11}));
    struct TCase {
        int line;
        const char* path; // nullptr = nothing
    } cases[] = {{1, nullptr},  {2, ""},       {3, nullptr},  {4, "S"},      {5, nullptr},
                 {6, nullptr},  {8, "S#2"},    {9, "S#2\\T"}, {10, nullptr}, {11, "S#2\\U"},
                 {12, nullptr}, {13, nullptr}, {14, nullptr}};
    for (const TCase& c : cases) {
        const TRowRef r = RowAtElementLine(edited.Root(), lines, c.line);
        if (!c.path) {
            EXPECT_TRUE(r.IsNull()) << c.line;
            continue;
        }
        EXPECT_EQ(r.Node, *c.path ? edited.At(QString::fromUtf8(c.path)) : edited.Root()) << c.line;
    }
    // The count from the rows alone misses the comment: it puts S#2 on line 6.
    EXPECT_NE(RowAtWrittenLine(edited.First(), 8).Node, edited.At("S#2"));
    // A null root gives a null row whatever the lines say.
    EXPECT_TRUE(RowAtElementLine(pugi::xml_node(), lines, 2).IsNull());
}

TEST(XmlEditorPaths, PathsSearchAndPositions) {
    TDoc desc(kDescriptions);
    TDoc doc("<UkrainianCadastralExchangeFile><InfoPart><MetricInfo><PointInfo><Point>1</Point></PointInfo>"
             "</MetricInfo></InfoPart><A><B><When>Parcel</When></B></A><A><Parcels/></A></"
             "UkrainianCadastralExchangeFile>");
    EXPECT_EQ(RowAtPath(doc.First(), {"InfoPart", "MetricInfo", "PointInfo"}).Node,
              doc.At("InfoPart\\MetricInfo\\PointInfo"));
    // Name matching in a path ignores case: "a#2" finds the second A. A "#n" beyond the count, or
    // a missing name, gives null, and an empty path gives the root.
    EXPECT_EQ(RowAtPath(doc.First(), {"a#2"}).Node, NthChildNamed(doc.Root(), "A", 2));
    EXPECT_TRUE(RowAtPath(doc.First(), {"A#3"}).IsNull());
    EXPECT_TRUE(RowAtPath(doc.First(), {"InfoPart", "Nothing"}).IsNull());
    EXPECT_EQ(RowAtPath(doc.First(), {}).Node, doc.Root());

    // Captions are searched in lower case: the value "Parcel", then the element "Parcels".
    const TRowRef first = SearchRows(desc.Root(), doc.First(), {}, "PARCEL");
    ASSERT_FALSE(first.IsNull());
    EXPECT_TRUE(first.IsValueRow());
    const TRowRef second = SearchRows(desc.Root(), doc.First(), first, "parcel");
    EXPECT_EQ(second.Node, doc.At("A#2\\Parcels"));
    EXPECT_TRUE(SearchRows(desc.Root(), doc.First(), second, "parcel").IsNull()); // the end: the caller asks
    // Descriptions are part of the caption.
    EXPECT_EQ(SearchRows(desc.Root(), doc.First(), {}, "блок б").Node, doc.At("A\\B"));

    const TRowRef parcels = ElementRowRef(doc.At("A#2\\Parcels"));
    // The position is a row ordinal from the first row, and RowAtPosition maps it back to the same
    // row. An ordinal past the last row gives null.
    const int position = RowPosition(doc.First(), parcels);
    EXPECT_GT(position, 0);
    EXPECT_EQ(RowAtPosition(doc.First(), position), parcels);
    EXPECT_TRUE(RowAtPosition(doc.First(), position + 100).IsNull());
}

TEST(XmlEditorCommands, DeleteRules) {
    TDoc doc(
        "<UkrainianCadastralExchangeFile><InfoPart><MetricInfo><CoordinateSystem><SC42/></CoordinateSystem>"
        "<SC63><X/></SC63></MetricInfo><TerritorialZoneInfo><Externals><Boundary/><Internals/></Externals>"
        "<Objects><Lands/></Objects><Executor/></TerritorialZoneInfo></InfoPart>"
        "<AdditionalPart><InfoLandWork/></AdditionalPart></UkrainianCadastralExchangeFile>");
    // Each case pairs an element and its mandatory flag with the rule expected. Boundary is
    // NotInEditor even when mandatory, so the fixed rules take precedence over the flag. The flag
    // decides between AskMandatory and Delete only for elements that no fixed rule covers, as the
    // two Executor cases show.
    struct TCase {
        const char* path;
        bool mandatory;
        TDeleteRule rule;
    } cases[] = {
        {"", false, TDeleteRule::Required}, // the document element: nothing would be left to save
        {"InfoPart\\TerritorialZoneInfo\\Externals", false, TDeleteRule::NotInEditor},
        {"InfoPart\\TerritorialZoneInfo\\Externals\\Boundary", true, TDeleteRule::NotInEditor},
        {"InfoPart\\TerritorialZoneInfo\\Externals\\Internals", false, TDeleteRule::NotInEditor},
        {"InfoPart\\MetricInfo\\CoordinateSystem\\SC42", false, TDeleteRule::OnlyChangeType},
        {"InfoPart\\MetricInfo\\SC63\\X", false, TDeleteRule::OnlyChangeType},
        {"InfoPart", false, TDeleteRule::Required},
        {"InfoPart\\MetricInfo", false, TDeleteRule::Required},
        {"InfoPart\\TerritorialZoneInfo\\Objects\\Lands", false, TDeleteRule::Required},
        {"AdditionalPart\\InfoLandWork", false, TDeleteRule::Required},
        {"InfoPart\\TerritorialZoneInfo\\Executor", true, TDeleteRule::AskMandatory},
        {"InfoPart\\TerritorialZoneInfo\\Executor", false, TDeleteRule::Delete},
        {"AdditionalPart", false, TDeleteRule::Delete},
    };
    for (const TCase& c : cases) {
        const pugi::xml_node node = *c.path ? doc.At(QString::fromUtf8(c.path)) : doc.Root();
        ASSERT_TRUE(node) << c.path;
        EXPECT_EQ(int(DeleteRuleFor(node, c.mandatory)), int(c.rule)) << c.path;
    }
    // These are the messages shown to the user, pinned word for word.
    EXPECT_EQ(DeleteRuleText(TDeleteRule::NotInEditor),
              QStringLiteral("Ці блоки не видаляються у редакторі."));
    EXPECT_EQ(DeleteRuleText(TDeleteRule::OnlyChangeType),
              QStringLiteral("Ці блоки є обов'язковими для ХМЛ. Ви можете тільки змінити їх тип."));
    EXPECT_EQ(DeleteRuleText(TDeleteRule::Required), QStringLiteral("Ці блоки є обов'язковими для ХМЛ."));
    EXPECT_EQ(DeleteRuleText(TDeleteRule::AskMandatory),
              QStringLiteral("Ви намагаєтесь видалити обов'язковий блок. Ви впевнені?"));

    // Deleting the last child of an element leaves its empty value row, as a fresh build would.
    TXmlEditorModel model;
    model.Reset(doc.Root(), {});
    const QModelIndex externals =
        model.IndexOf(ElementRowRef(doc.At("InfoPart\\TerritorialZoneInfo\\Objects")));
    // Row 0 under Objects is Lands, its only child. Deleting Lands empties Objects, so the model
    // must add the EmptyValue placeholder back, just as Reset would have built it.
    model.DeleteRow(model.index(0, 0, externals));
    EXPECT_FALSE(doc.At("InfoPart\\TerritorialZoneInfo\\Objects\\Lands"));
    ASSERT_EQ(model.rowCount(externals), 1);
    EXPECT_TRUE(model.RefOf(model.index(0, 0, externals)).EmptyValue);
}

TEST(XmlEditorCommands, AddRuleCandidatesAndPlace) {
    TDoc templ("<R><Executor><ContactInfo><Phone>0</Phone><Fax>0</Fax><Email>e</Email></ContactInfo>"
               "<Name/></Executor><ValuationDistricts><ValuationDistrict/></ValuationDistricts></R>");
    TDoc doc("<R><Executor><Name/><ContactInfo><Email>a</Email><Phone>1</Phone><Phone>2</Phone><Note/>"
             "</ContactInfo></Executor><ValuationDistricts><ValuationDistrict/></ValuationDistricts></R>");
    const pugi::xml_node contact = doc.At("Executor\\ContactInfo");
    const pugi::xml_node templContact = templ.At("Executor\\ContactInfo");
    // The candidates follow the template's order. Present children stay candidates here: Email and
    // two Phones exist. Under Executor, though, present ContactInfo and Name are not offered. So
    // presence alone does not decide.
    EXPECT_EQ(AddCandidates(contact, templContact, {}), (QStringList{"Phone", "Fax", "Email"}));
    EXPECT_EQ(AddCandidates(doc.At("Executor"), templ.At("Executor"), {}),
              QStringList{}); // both there, not repeatable
    EXPECT_EQ(AddCandidates(doc.At("ValuationDistricts"), templ.At("ValuationDistricts"), {}),
              QStringList{"ValuationDistrict"});
    EXPECT_TRUE(AddedOnMapOnly("ValuationDistrict"));
    EXPECT_TRUE(AddedOnMapOnly("AgroGroup"));
    EXPECT_FALSE(AddedOnMapOnly("Phone"));

    // A new Phone goes after the second Phone; a Fax after the last Phone too (no Fax yet).
    const pugi::xml_node phone = AddBlockFromTemplate(contact, templContact, "Phone");
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone.previous_sibling(), NthChildNamed(contact, "Phone", 2));
    EXPECT_EQ(ElementText(phone), QStringLiteral("0"));
    // There is no Fax yet, so Fax is placed after the last child whose name comes before Fax in
    // the template. That is the Phone just added, not Note.
    const pugi::xml_node fax = AddBlockFromTemplate(contact, templContact, "Fax");
    EXPECT_EQ(fax.previous_sibling(), phone);
    QStringList order;
    for (pugi::xml_node c : contact.children())
        order << ElementName(c);
    EXPECT_EQ(order, (QStringList{"Email", "Phone", "Phone", "Phone", "Fax", "Note"}));
    // Nothing of the names before it in the target: the copy becomes the first child.
    TDoc bare("<R><Executor><ContactInfo><Note/></ContactInfo></Executor></R>");
    // Email comes after Phone and Fax in the template, and bare has neither of them. So the copy
    // goes in first, ahead of Note.
    const pugi::xml_node first =
        AddBlockFromTemplate(bare.At("Executor\\ContactInfo"), templContact, "Email");
    EXPECT_EQ(first, bare.At("Executor\\ContactInfo").first_child());
    // A name the template lacks gives a null node and adds nothing.
    EXPECT_FALSE(AddBlockFromTemplate(contact, templContact, "Nothing"));
}

class XmlEditorTemplate : public ::testing::Test {
protected:
    // Each test reloads the shipped template. The process-wide NodeLibrary is built only once,
    // from the first template loaded, and is kept for all the tests that follow.
    void SetUp() override {
        const TStatus loaded = templ.LoadFromFile(ShippedFile("IN4XMLSchema.xml"));
        ASSERT_TRUE(loaded) << loaded.Error().toStdString();
        if (NodeLibrary().IsEmpty()) {
            ASSERT_TRUE(BuildNodeLibrary(NodeLibrary(), templ));
        }
    }
    pugi::xml_node T(const QString& path) {
        return FindNodeAtPath(templ.DocumentElement(), {}, SplitPath(path));
    }
    ExchangeDocument templ;
};

TEST_F(XmlEditorTemplate, VariantSwitchKeepsTheTaxNumberAndReplacesTheSystem) {
    TDoc doc(
        "<UkrainianCadastralExchangeFile><AdditionalPart><InfoLandWork><Executor><CompanyName>ТОВ</"
        "CompanyName>"
        "<TaxNumber>1234567890</TaxNumber><Address/></Executor></InfoLandWork></AdditionalPart><InfoPart>"
        "<MetricInfo><CoordinateSystem><SC42/></CoordinateSystem><HeightSystem><Baltic/></HeightSystem>"
        "</MetricInfo></InfoPart></UkrainianCadastralExchangeFile>");
    const pugi::xml_node tax = doc.At("AdditionalPart\\InfoLandWork\\Executor\\TaxNumber");
    // VariantsFor lists the alternatives for a child of the named parent as display strings.
    // VariantCode takes the code part of a string. Index 0 is the current element, TaxNumber.
    const QStringList variants = VariantsFor("Executor", "TaxNumber");
    ASSERT_EQ(variants.size(), 3);
    EXPECT_EQ(VariantIndexOf(variants, "TaxNumber"), 0);
    // Switching renames the element but keeps its text and its place in the parent, right after
    // CompanyName. The old TaxNumber is gone afterwards.
    const pugi::xml_node edrpou = SwitchVariant(tax, VariantCode(variants[1]));
    ASSERT_TRUE(edrpou);
    EXPECT_EQ(ElementName(edrpou), QStringLiteral("EDRPOU"));
    EXPECT_EQ(ElementText(edrpou), QStringLiteral("1234567890"));
    EXPECT_EQ(ElementName(edrpou.previous_sibling()), QStringLiteral("CompanyName")); // at the old place
    EXPECT_FALSE(doc.At("AdditionalPart\\InfoLandWork\\Executor\\TaxNumber"));

    const QStringList systems = VariantsFor("CoordinateSystem", "SC42");
    ASSERT_EQ(systems.size(), 9);
    // A code can carry a quoted part. "SC63 \"T\"" yields an SC63 element holding a T child, as
    // the next lines check.
    EXPECT_EQ(VariantCode(systems[8]), QStringLiteral("SC63 \"T\""));
    EXPECT_EQ(systems[8], QStringLiteral("SC63 \"T\" - Система координат 1963 року"));
    const pugi::xml_node sc63 =
        SwitchVariant(doc.At("InfoPart\\MetricInfo\\CoordinateSystem\\SC42"), VariantCode(systems[8]));
    ASSERT_TRUE(sc63);
    EXPECT_EQ(ElementName(sc63), QStringLiteral("SC63"));
    EXPECT_TRUE(sc63.child("T"));
    EXPECT_FALSE(doc.At("InfoPart\\MetricInfo\\CoordinateSystem\\SC42"));
    // The first HeightSystem entry is pinned exactly, double space included.
    EXPECT_EQ(VariantsFor("HeightSystem", "Baltic").first(),
              QStringLiteral("EVRS -  Європейська вертикальна референцна система"));
    EXPECT_EQ(VariantsFor("DeterminationMethod", "DocExch").size(), 3);
    // CompanyName has no alternatives, so its list is empty.
    EXPECT_TRUE(VariantsFor("Executor", "CompanyName").isEmpty());
    // A code the catalogue lacks changes nothing.
    EXPECT_FALSE(SwitchVariant(doc.At("InfoPart\\MetricInfo\\HeightSystem\\Baltic"), "Nothing"));
    EXPECT_TRUE(doc.At("InfoPart\\MetricInfo\\HeightSystem\\Baltic"));
}

TEST_F(XmlEditorTemplate, NewBlocksCarryOneVariantOfEachChoice) {
    TDoc doc("<UkrainianCadastralExchangeFile><InfoPart/></UkrainianCadastralExchangeFile>");
    // MetricInfo is copied from the shipped template. Each choice in it must come out with a
    // single variant rather than all the alternatives.
    const pugi::xml_node metric = AddBlockFromTemplate(doc.At("InfoPart"), T("InfoPart"), "MetricInfo");
    ASSERT_TRUE(metric);
    const auto names = [](pugi::xml_node n) {
        QStringList out;
        for (pugi::xml_node c : n.children())
            out << ElementName(c);
        return out;
    };
    // CoordinateSystem gets only SC63, with its X, and every copied Point gets Survey as its
    // DeterminationMethod.
    EXPECT_EQ(names(metric.child("CoordinateSystem")), QStringList{"SC63"});
    EXPECT_TRUE(metric.child("CoordinateSystem").child("SC63").child("X"));
    EXPECT_EQ(names(metric.child("HeightSystem")).size(), 1);
    EXPECT_EQ(names(metric.child("MeasurementUnit")).size(), 1);
    for (pugi::xml_node point : metric.child("PointInfo").children("Point"))
        EXPECT_EQ(names(point.child("DeterminationMethod")), QStringList{"Survey"});
}

TEST_F(XmlEditorTemplate, EveryTemplateElementHasADescription) {
    for (const char* file : {"IN4XMLSchema.names", "IN4XMLSchemaD.names"}) {
        SCOPED_TRACE(file);
        ExchangeDocument names;
        const TStatus loaded = names.LoadFromFile(ShippedFile(QString::fromUtf8(file)));
        ASSERT_TRUE(loaded) << loaded.Error().toStdString();
        const bool land = std::strcmp(file, "IN4XMLSchemaD.names") == 0;
        QStringList missing;
        // A std::function is used so the lambda can call itself. Every element of the template
        // must have a description with a non-empty Rus. Paths that lack one are collected, so one
        // failure reports all of them.
        std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
            // Text and comment nodes are skipped; only elements need descriptions.
            if (n.type() != pugi::node_element) return;
            // The land-management file has no valuation block.
            if (land && std::strcmp(n.name(), "TerritorialZoneInfo") == 0) return;
            const TDescription d = FindDescription(names.DocumentElement(), n);
            if (!d.Found() || d.Rus.isEmpty()) missing << ElementPathOf(n).join('\\');
            for (pugi::xml_node c : n.children())
                walk(c);
        };
        walk(templ.DocumentElement());
        EXPECT_EQ(missing, QStringList{});
    }
}

} // namespace
