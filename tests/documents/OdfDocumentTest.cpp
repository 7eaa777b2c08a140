// The OpenDocument engine: placeholders split by an editor, text layout of replacements, tables, headers,
// frames and lists, untouched documents, parts appended or put in place of a marker, the document font.
#include "documents/OdfDocument.h"
#include "OdfTestDocs.h"
#include "common/Messages.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kCadnum = QStringLiteral("{КАДНОМЕР}");
const QString kNumber = QStringLiteral("0521010100:01:001:0123");

// Uses EXPECT rather than ASSERT, so a failed load is reported but the caller keeps running;
// returning the same document lets a test load and use it in one expression.
TOdfDocument& Load(TOdfDocument& doc, const QByteArray& bytes) {
    const TStatus loaded = doc.LoadBytes(bytes);
    EXPECT_TRUE(loaded) << loaded.Error().toStdString();
    return doc;
}

} // namespace

// A template saved by LibreOffice after its placeholders were typed letter by letter: each letter run is a
// span of its own (bold, italic, revision marks), one has a soft hyphen inside; the placeholders stand in the
// body, a list, a table cell, a frame, the header and the footer.
TEST(OdfReplace, PlaceholdersSplitByTheEditorAreFoundEverywhere) {
    TOdfDocument doc;
    const TStatus loaded = doc.Load(TestDataPath(QStringLiteral("documents/split-by-letters.odt")));
    ASSERT_TRUE(loaded) << loaded.Error().toStdString();
    // Four matches of the cadastral placeholder: body, table cell, frame and header, even though
    // each is cut into several spans by the editor.
    EXPECT_EQ(doc.ReplaceAll(kCadnum, kNumber), 4); // body, table, frame, header
    // The body match has a soft hyphen inside it and still counts, so the search has to see past
    // that character.
    EXPECT_EQ(doc.ReplaceAll(QStringLiteral("{площа}"), QStringLiteral("0,25")),
              2);                                                                  // body (soft hyphen), list
    EXPECT_EQ(doc.ReplaceAll(QStringLiteral("{РІК}"), QStringLiteral("2026")), 1); // footer

    // The checks below include the header and footer values as well as the body, frame, list and
    // table text.
    const QString text = doc.PlainText(true);
    // Any leftover brace would mean a placeholder piece was left behind in some span.
    EXPECT_FALSE(text.contains(QLatin1Char('{'))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Номер: ") + kNumber + QStringLiteral(" кінець.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Площа 0,25 га")));
    EXPECT_TRUE(text.contains(QStringLiteral("Пункт 0,25")));
    EXPECT_TRUE(text.contains(QStringLiteral("У рамці ") + kNumber));
    EXPECT_TRUE(text.contains(QStringLiteral("Під рамкою")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ділянка ") + kNumber));
    EXPECT_TRUE(text.contains(QStringLiteral("Рік 2026")));

    // The value takes the style of the run where the placeholder starts (bold "{"); the emptied runs go.
    const QString body = BodyXml(doc);
    // The bold span T3 held the opening "{", so it now carries the whole value, followed directly
    // by the unchanged tail " кінець.".
    EXPECT_TRUE(body.contains(QStringLiteral("<text:span text:style-name=\"T3\">") + kNumber +
                              QStringLiteral("</text:span> кінець.")))
        << body.toStdString();
    // T1 spans that held only placeholder letters must be removed, not left empty.
    EXPECT_FALSE(body.contains(QStringLiteral("<text:span text:style-name=\"T1\"></text:span>")));
    // The soft hyphen U+00AD sat inside the replaced placeholder, so it goes along with it.
    EXPECT_FALSE(body.contains(QChar(0x00AD)));
}

// How a replacement text is laid out: line breaks, tabs and repeated spaces become their elements.
TEST(OdfReplace, ReplacementLayout) {
    // Each case pairs a replacement value with the exact body XML expected after replacing "{X}"
    // in "{X} кінець".
    struct TCase {
        const char* with;
        const char* xml;
    };
    // Leading spaces all become one counted element, while between words the first space stays
    // literal. For example, "a    b" keeps one space and writes the other three as text:c="3". An
    // empty value leaves only " кінець". Only <, & and > are escaped in text content.
    const TCase cases[] = {
        {"ТОВАРИСТВО\r\nЗемля", "<text:p>ТОВАРИСТВО<text:line-break/>Земля кінець</text:p>"},
        {"a\nb\rc", "<text:p>a<text:line-break/>b<text:line-break/>c кінець</text:p>"},
        {"a\tb", "<text:p>a<text:tab/>b кінець</text:p>"},
        {"a  b", "<text:p>a <text:s/>b кінець</text:p>"},
        {"a    b", "<text:p>a <text:s text:c=\"3\"/>b кінець</text:p>"},
        {"  a", "<text:p><text:s text:c=\"2\"/>a кінець</text:p>"},
        {"", "<text:p> кінець</text:p>"},
        {"<&>\"", "<text:p>&lt;&amp;&gt;\" кінець</text:p>"},
    };
    for (const TCase& c : cases) {
        TOdfDocument doc;
        // Each case starts from a fresh document, so an earlier replacement cannot affect the next
        // one.
        Load(doc, FlatBody(QStringLiteral("<text:p>{X} кінець</text:p>")));
        EXPECT_EQ(doc.ReplaceAll(QStringLiteral("{X}"), QString::fromUtf8(c.with)), 1);
        // The whole office:text content is compared, so stray spans or elements also make the case
        // fail.
        EXPECT_EQ(BodyXml(doc), QStringLiteral("<office:text>") + QString::fromUtf8(c.xml) +
                                    QStringLiteral("</office:text>"))
            << c.with;
    }
}

TEST(OdfReplace, CaseSpacesAndRepeats) {
    // Each case gives a body, what to look for, the value, the expected match count and the
    // expected plain text afterwards.
    struct TCase {
        const char* body;
        const char* what;
        const char* with;
        int count;
        const char* text;
    };
    // In the counted-space case, "x" followed by three spaces and "y" reads as "x   y". The match
    // " y" takes the last space, so two spaces stay before "!". In the note case, the placeholder
    // "{A}" occurs twice: once inside the note, and once split around the note in the outer
    // paragraph.
    const TCase cases[] = {
        // Not case-sensitive, in both directions.
        {"<text:p>{кадномер} і {КадНомер}</text:p>", "{КАДНОМЕР}", "1", 2, "1 і 1"},
        // A value holding its own placeholder is not replaced again.
        {"<text:p>{X}-{X}</text:p>", "{X}", "{X}{X}", 2, "{X}{X}-{X}{X}"},
        // The placeholder across a counted space and a tab.
        {"<text:p>a<text:s text:c=\"2\"/>b<text:tab/>c</text:p>", "a  b\tc", "z", 1, "z"},
        // A match that starts on a counted space keeps the spaces before it.
        {"<text:p>x<text:s text:c=\"3\"/>y</text:p>", " y", "!", 1, "x  !"},
        // Notes keep their own text; the paragraph around them is searched without it.
        {"<text:p>{A<text:note "
         "text:id=\"n1\"><text:note-body><text:p>{A}</text:p></text:note-body></text:note>}</text:p>",
         "{A}", "1", 2, "1\n1"},
        // Nothing found: nothing changes.
        {"<text:p>без полів</text:p>", "{X}", "1", 0, "без полів"},
    };
    for (const TCase& c : cases) {
        TOdfDocument doc;
        Load(doc, FlatBody(QString::fromUtf8(c.body)));
        // The count must match exactly. In the repeat case that is 2, not more, which shows the
        // inserted "{X}{X}" is not searched again.
        EXPECT_EQ(doc.ReplaceAll(QString::fromUtf8(c.what), QString::fromUtf8(c.with)), c.count) << c.body;
        // PlainText() with no argument is what these cases compare against the expected text.
        EXPECT_EQ(doc.PlainText(), QString::fromUtf8(c.text)) << c.body;
    }
}

// A document without placeholders comes out with the same content, styles and manifest, byte for byte.
TEST(OdfPackage, UntouchedEntriesStayByteForByte) {
    TOdfDocument doc;
    // The same file as the split-placeholder test, so it has content, styles, meta, settings, a
    // manifest and a thumbnail to compare.
    const QString path = TestDataPath(QStringLiteral("documents/split-by-letters.odt"));
    ASSERT_TRUE(doc.Load(path));
    // Uses the overload that takes several placeholder/value pairs at once; none of them occurs,
    // so 0 replacements and the file should come out unchanged.
    EXPECT_EQ(doc.ReplaceAll(
                  {{QStringLiteral("{НЕМАЄ}"), QStringLiteral("x")}, {QStringLiteral("{ІНШЕ}"), QString()}}),
              0);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("копія.odt"));
    const TStatus saved = doc.Save(out);
    ASSERT_TRUE(saved) << saved.Error().toStdString();

    // Both files are reloaded from disk, so the comparison is of what was actually written.
    TOdfDocument original, copy;
    ASSERT_TRUE(original.Load(path));
    ASSERT_TRUE(copy.Load(out));
    // Each listed entry must be byte-identical, including the binary thumbnail.
    for (const QString& name :
         {QStringLiteral("content.xml"), QStringLiteral("styles.xml"), QStringLiteral("meta.xml"),
          QStringLiteral("settings.xml"), QStringLiteral("META-INF/manifest.xml"),
          QStringLiteral("Thumbnails/thumbnail.png")})
        EXPECT_EQ(copy.EntryBytes(name), original.EntryBytes(name)) << name.toStdString();
    // The media type comes first and uncompressed, as readers expect.
    const QByteArray bytes = ReadBytes(out);
    // A ZIP local file header has 30 fixed bytes before the file name, so "mimetype" (8 bytes) at
    // offset 30 means it is the first entry. Its data at offset 38 means it has no extra field.
    // Reading it there as plain text also means it is stored uncompressed.
    EXPECT_EQ(bytes.mid(30, 8), QByteArray("mimetype"));
    // 39 is the length of the text media type string.
    EXPECT_EQ(bytes.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
}

TEST(OdfPackage, TemplateNameGivesTemplateTypeAndBadInputIsNamed) {
    TOdfDocument doc;
    Load(doc, FlatBody(QStringLiteral("<text:p>т</text:p>")));
    QTemporaryDir dir;
    // Only the .ott extension of the target name differs from a normal save. The checks below show
    // that this alone selects the template media type.
    ASSERT_TRUE(doc.Save(dir.filePath(QStringLiteral("ТД.ott"))));
    TOdfDocument again;
    ASSERT_TRUE(again.Load(dir.filePath(QStringLiteral("ТД.ott"))));
    EXPECT_EQ(again.MimeType(), kOdfTemplateMime);
    // The manifest must also declare the template type, not only the mimetype entry.
    EXPECT_TRUE(again.EntryBytes(QStringLiteral("META-INF/manifest.xml")).contains("text-template"));

    struct TCase {
        QByteArray bytes;
        const char* reason;
    };
    // The three cases are a ZIP signature with a broken archive after it, XML that is not
    // OpenDocument, and an OpenDocument root with no text body. Each must fail with its own
    // reason.
    const TCase bad[] = {
        {QByteArray("PK\x03\x04 broken"), "пошкоджений архів"},
        {QByteArray("<html/>"), "не документ OpenDocument"},
        {QByteArray("<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"),
         "немає текстового вмісту"},
    };
    for (const TCase& c : bad) {
        // The same path is overwritten for every case, so the file name checked in the error is
        // always "поганий.odt".
        const QString path = dir.filePath(QStringLiteral("поганий.odt"));
        WriteBytes(path, c.bytes);
        TOdfDocument d;
        const TStatus loaded = d.Load(path);
        EXPECT_FALSE(loaded);
        // The error must name the file as well as the reason.
        EXPECT_TRUE(loaded.Error().contains(QStringLiteral("поганий.odt"))) << loaded.Error().toStdString();
        EXPECT_TRUE(loaded.Error().contains(QString::fromUtf8(c.reason))) << loaded.Error().toStdString();
    }
    TOdfDocument missing;
    // A file that does not exist must also fail, with an error naming it.
    const TStatus loaded = missing.Load(dir.filePath(QStringLiteral("немає.odt")));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(loaded.Error().contains(QStringLiteral("немає.odt")));
}

TEST(OdfTable, SetCellOfTheFirstTable) {
    // The first table has a header row of 3 columns ("Місто" plus a cell repeated twice) and one
    // body row repeated twice, so 3 rows by 3 columns. The second table T2 must not be touched by
    // SetCell.
    const QString table = QStringLiteral(
        "<text:p>до</text:p>"
        "<table:table table:name=\"T1\"><table:table-column table:number-columns-repeated=\"3\"/>"
        "<table:table-header-rows><table:table-row>"
        "<table:table-cell><text:p text:style-name=\"H\">Місто</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-repeated=\"2\"><text:p "
        "text:style-name=\"H\"/></table:table-cell>"
        "</table:table-row></table:table-header-rows>"
        "<table:table-row table:number-rows-repeated=\"2\">"
        "<table:table-cell office:value-type=\"float\" office:value=\"1\"><text:p "
        "text:style-name=\"C\">1</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-repeated=\"2\"><text:p "
        "text:style-name=\"C\"/></table:table-cell>"
        "</table:table-row></table:table>"
        "<table:table "
        "table:name=\"T2\"><table:table-row><table:table-cell><text:p/></table:table-cell></"
        "table:table-row></table:table>");
    struct TCase {
        int row, column;
        bool ok;
    };
    // Rows and columns are 1-based and count the header row. {2,3} and {3,2} fall inside repeated
    // rows and cells, so these must be split out. Row 4, column 4 and row 0 are out of range and
    // must fail.
    const TCase cases[] = {{2, 1, true},  {2, 3, true},  {3, 2, true}, {1, 2, true},
                           {4, 1, false}, {2, 4, false}, {0, 1, false}};
    for (const TCase& c : cases) {
        TOdfDocument doc;
        Load(doc, FlatBody(table));
        // The value has a line break, so the written cell should hold "Київ", then a line-break
        // element, then "місто".
        EXPECT_EQ(doc.SetCell(c.row, c.column, QStringLiteral("Київ\r\nмісто")), c.ok)
            << c.row << "," << c.column;
        if (!c.ok) continue;
        // The rows and cells around keep their places: read the table back row by row.
        pugi::xml_document x = ParseEntry(doc, QStringLiteral("content.xml"));
        pugi::xml_node t =
            x.document_element().child("office:body").child("office:text").child("table:table");
        int r = 0;
        QString found;
        int cells = 0;
        for (pugi::xpath_node rn : t.select_nodes(".//table:table-row")) {
            pugi::xml_node row = rn.node();
            ++r;
            // A missing repeat attribute reads as 1, and std::max keeps a zero or negative value
            // from breaking the counting.
            const int rowRep = std::max(1, row.attribute("table:number-rows-repeated").as_int(1));
            int col = 0;
            for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
                const int rep = std::max(1, cell.attribute("table:number-columns-repeated").as_int(1));
                col += rep;
                // The cell total counts every expanded cell: 3 in the header row and 3×2 in the
                // repeated row, which gives the 9 expected below.
                cells += rep * rowRep;
                // rep == 1 requires that the target cell stand alone after the write, not remain
                // part of a repeated group.
                if (r == c.row && col == c.column && rep == 1) {
                    found = QString::fromUtf8(cell.child("text:p").child_value());
                    // The original body cell was a float with value 1. After text is written, no
                    // value type may stay behind.
                    EXPECT_FALSE(cell.attribute("office:value-type"));
                    EXPECT_TRUE(cell.child("text:p").child("text:line-break"));
                    // The paragraph style of the cell is kept: H in the header row, C in body
                    // rows.
                    EXPECT_STREQ(cell.child("text:p").attribute("text:style-name").value(),
                                 r == 1 ? "H" : "C");
                }
            }
            // Advances r past the extra copies of a repeated row, so a row repeated twice counts
            // as rows 2 and 3.
            r += rowRep - 1;
        }
        // If the table was split correctly, it still has 3 rows and 9 cells, so no neighbours were
        // lost or duplicated.
        EXPECT_EQ(r, 3);
        EXPECT_EQ(cells, 9);
        EXPECT_EQ(found, QStringLiteral("Київ")) << c.row << "," << c.column;
    }
    TOdfDocument none;
    Load(none, FlatBody(QStringLiteral("<text:p>без таблиці</text:p>")));
    // A document with no table at all makes SetCell fail.
    EXPECT_FALSE(none.SetCell(1, 1, QStringLiteral("x")));
}

namespace {

// A main document and a part that both use the same automatic style names, list ids, table and frame names
// and picture name, each with its own fonts and styles.
const char* const kPng1 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
// A second one-pixel picture with bytes different from kPng1, so each merged picture can be traced
// to its source.
const char* const kPng2 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// Uses the same P1, L1, list1, Image1 and Table1 names as PartDoc, so merging must rename one
// side. Its body also holds the {ЧАСТИНА} and {ВСТАВКА} markers used by the insertion test.
QByteArray MainDoc() {
    TFlatParts p;
    p.Fonts = QStringLiteral("<style:font-face style:name=\"Arial\" svg:font-family=\"Arial\"/>");
    p.AutoStyles = QStringLiteral(
        "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
        "<style:text-properties fo:font-weight=\"bold\" style:font-name=\"Arial\"/></style:style>"
        "<text:list-style style:name=\"L1\"><text:list-level-style-bullet text:level=\"1\" "
        "text:bullet-char=\"•\"/></text:list-style>");
    p.Body = QStringLiteral(
                 "<text:p text:style-name=\"P1\">Головний</text:p>"
                 "<text:list xml:id=\"list1\" "
                 "text:style-name=\"L1\"><text:list-item><text:p>пункт</text:p></text:list-item></text:list>"
                 "<text:p>{ЧАСТИНА}</text:p>"
                 "<text:p>Перед {ВСТАВКА} після</text:p>"
                 "<text:p><draw:frame "
                 "draw:name=\"Image1\"><draw:image><office:binary-data>%1</office:binary-data></draw:image></"
                 "draw:frame></text:p>"
                 "<table:table "
                 "table:name=\"Table1\"><table:table-row><table:table-cell><text:p>к</text:p></"
                 "table:table-cell></table:table-row></table:table>")
                 .arg(QString::fromLatin1(kPng1));
    return FlatDocument(p);
}

// Differs from MainDoc in its font (Georgia), a common style, a numbered list continued by a
// second list, a P1 that names a master page, and a sequence declaration block.
QByteArray PartDoc() {
    TFlatParts p;
    p.Fonts = QStringLiteral("<style:font-face style:name=\"Georgia\" svg:font-family=\"Georgia\"/>");
    p.Styles = QStringLiteral("<style:style style:name=\"Part_20_Text\" style:family=\"paragraph\" "
                              "style:parent-style-name=\"Standard\">"
                              "<style:text-properties style:font-name=\"Georgia\"/></style:style>");
    p.AutoStyles = QStringLiteral(
        "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Part_20_Text\" "
        "style:master-page-name=\"Standard\"><style:text-properties fo:font-style=\"italic\"/></style:style>"
        "<text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" "
        "style:num-format=\"1\"/></text:list-style>");
    p.Body = QStringLiteral(
                 "<text:sequence-decls><text:sequence-decl text:name=\"Table\"/></text:sequence-decls>"
                 "<text:p text:style-name=\"P1\">Частина</text:p>"
                 "<text:list xml:id=\"list1\" "
                 "text:style-name=\"L1\"><text:list-item><text:p>перший</text:p></text:list-item></text:list>"
                 "<text:list text:continue-list=\"list1\" "
                 "text:style-name=\"L1\"><text:list-item><text:p>другий</text:p></text:list-item></text:list>"
                 "<text:p><draw:frame "
                 "draw:name=\"Image1\"><draw:image><office:binary-data>%1</office:binary-data></draw:image></"
                 "draw:frame></text:p>"
                 "<table:table "
                 "table:name=\"Table1\"><table:table-row><table:table-cell><text:p>ч</text:p></"
                 "table:table-cell></table:table-row></table:table>")
                 .arg(QString::fromLatin1(kPng2));
    return FlatDocument(p);
}

// Looks up an automatic style by name in content.xml. If none exists, it returns an empty node,
// which tests check before using.
pugi::xml_node AutoStyle(const pugi::xml_document& content, const char* name) {
    return content.document_element()
        .child("office:automatic-styles")
        .find_child_by_attribute("style:name", name);
}

} // namespace

TEST(OdfMerge, AppendedPartBringsItsStylesFontsListsAndPicturesWithoutClashes) {
    // The same merge is checked without and with a page break before the part.
    for (bool pageBreak : {false, true}) {
        TOdfDocument main, part;
        Load(main, MainDoc());
        Load(part, PartDoc());
        // Saved so the check after the merge can show AppendPart reads the part without modifying
        // it.
        const QByteArray partBefore = part.EntryBytes(QStringLiteral("content.xml"));
        ASSERT_TRUE(main.AppendPart(part, pageBreak));
        EXPECT_EQ(part.EntryBytes(QStringLiteral("content.xml")),
                  partBefore); // the part itself is not changed

        pugi::xml_document content = ParseEntry(main, QStringLiteral("content.xml"));
        pugi::xml_document styles = ParseEntry(main, QStringLiteral("styles.xml"));
        pugi::xml_node body = content.document_element().child("office:body").child("office:text");
        // The main document's own paragraph keeps its bold style; the part's paragraph gets its italic one
        // under a new name, without the master page that would break the page.
        pugi::xml_node first = body.child("text:p");
        EXPECT_STREQ(first.attribute("text:style-name").value(), "P1");
        EXPECT_STREQ(
            AutoStyle(content, "P1").child("style:text-properties").attribute("fo:font-weight").value(),
            "bold");
        // Finds the part's first paragraph by its text, since its style name after the merge is
        // not known in advance.
        pugi::xml_node partPara = body.find_child([](pugi::xml_node n) {
            return std::string(n.name()) == "text:p" && std::string(n.child_value()) == "Частина";
        });
        ASSERT_TRUE(partPara);
        const std::string partStyle = partPara.attribute("text:style-name").value();
        EXPECT_NE(partStyle, "P1");
        pugi::xml_node ps = AutoStyle(content, partStyle.c_str());
        ASSERT_TRUE(ps) << partStyle;
        // The part's P1 named a master page; the copy must drop it so no page change comes in with
        // it.
        EXPECT_FALSE(ps.attribute("style:master-page-name"));
        // The break-before property appears only when a page break was asked for, and is empty
        // otherwise.
        EXPECT_EQ(
            QString::fromUtf8(ps.child("style:paragraph-properties").attribute("fo:break-before").value()),
            pageBreak ? QStringLiteral("page") : QString());
        // Its italic comes along (a page-break copy keeps the part's own properties).
        EXPECT_STREQ(ps.child("style:text-properties").attribute("fo:font-style").value(), "italic");
        // The part's common style, its font, and the sequence declarations that belong to the part's body
        // only.
        EXPECT_TRUE(styles.document_element()
                        .child("office:styles")
                        .find_child_by_attribute("style:name", "Part_20_Text"));
        // Georgia must be declared in both content.xml and styles.xml, since styles in either file
        // may refer to it.
        EXPECT_TRUE(content.document_element()
                        .child("office:font-face-decls")
                        .find_child_by_attribute("style:name", "Georgia"));
        EXPECT_TRUE(styles.document_element()
                        .child("office:font-face-decls")
                        .find_child_by_attribute("style:name", "Georgia"));
        // The part's sequence declarations must not be copied into the main body.
        EXPECT_FALSE(body.child("text:sequence-decls"));

        // Lists: numbered part list under its own list style; ids stay unique and the continuation follows.
        QSet<QString> ids, tableNames, frameNames;
        QString continued;
        int lists = 0;
        // One XPath pass collects every element that carries an id, table name, frame name or list
        // continuation, so clashes can be counted.
        for (pugi::xpath_node n :
             body.select_nodes(".//*[@xml:id or @table:name or @draw:name or @text:continue-list]")) {
            pugi::xml_node e = n.node();
            if (e.attribute("xml:id")) {
                EXPECT_FALSE(ids.contains(QString::fromUtf8(e.attribute("xml:id").value())));
                ids.insert(QString::fromUtf8(e.attribute("xml:id").value()));
            }
            if (e.attribute("table:name"))
                tableNames.insert(QString::fromUtf8(e.attribute("table:name").value()));
            if (e.attribute("draw:name"))
                frameNames.insert(QString::fromUtf8(e.attribute("draw:name").value()));
            if (e.attribute("text:continue-list"))
                continued = QString::fromUtf8(e.attribute("text:continue-list").value());
            if (std::string(e.name()) == "text:list") ++lists;
        }
        // Two ids: main's list1 and the part's renamed list. The continuation must point to the
        // renamed one, never back to main's list.
        EXPECT_EQ(ids.size(), 2);
        EXPECT_TRUE(ids.contains(continued)) << continued.toStdString();
        EXPECT_NE(continued, QStringLiteral("list1"));
        EXPECT_EQ(tableNames.size(), 2);
        EXPECT_EQ(frameNames.size(), 2);
        // Three lists: main's bullet list and the part's two numbered lists.
        EXPECT_EQ(lists, 3);
        for (pugi::xpath_node n : body.select_nodes(".//text:list[@text:continue-list]")) {
            const char* listStyle = n.node().attribute("text:style-name").value();
            // The continued list must use a renamed copy of the part's numbered L1, not main's
            // bullet L1.
            EXPECT_STRNE(listStyle, "L1");
            EXPECT_TRUE(AutoStyle(content, listStyle).child("text:list-level-style-number"));
        }

        // Two different pictures of the same name: both kept, each paragraph shows its own.
        QStringList hrefs;
        for (pugi::xpath_node n : body.select_nodes(".//draw:image"))
            hrefs << QString::fromUtf8(n.node().attribute("xlink:href").value());
        ASSERT_EQ(hrefs.size(), 2);
        // Both frames were named Image1, yet each must point to its own stored picture, with bytes
        // matching its source.
        EXPECT_NE(hrefs.at(0), hrefs.at(1));
        EXPECT_EQ(main.EntryBytes(hrefs.at(0)), QByteArray::fromBase64(kPng1));
        EXPECT_EQ(main.EntryBytes(hrefs.at(1)), QByteArray::fromBase64(kPng2));
        // The second picture, which came from the part, must also be listed in the manifest.
        EXPECT_TRUE(main.EntryBytes(QStringLiteral("META-INF/manifest.xml")).contains(hrefs.at(1).toUtf8()));
    }
}

TEST(OdfMerge, AppendingToABlankDocumentDropsItsEmptyParagraph) {
    TOdfDocument main, part;
    // A blank document is just one empty paragraph, which appending must drop so the text does not
    // start with an empty line.
    Load(main, FlatBody(QStringLiteral("<text:p text:style-name=\"Standard\"/>")));
    Load(part, FlatBody(QStringLiteral("<text:p>перший</text:p>")));
    ASSERT_TRUE(main.AppendPart(part, false));
    // The second append asks for a page break but adds no text line, so plain text is
    // "перший\nперший".
    ASSERT_TRUE(main.AppendPart(part, true));
    EXPECT_EQ(main.PlainText(), QStringLiteral("перший\nперший"));
    // A part that starts with a table gets the page break on the table.
    TOdfDocument table;
    Load(table,
         FlatBody(QStringLiteral("<table:table table:name=\"T\"><table:table-row><table:table-cell>"
                                 "<text:p>к</text:p></table:table-cell></table:table-row></table:table>")));
    // The part opens with a table, so the page break must go on the table's style.
    ASSERT_TRUE(main.AppendPart(table, true));
    pugi::xml_document content = ParseEntry(main, QStringLiteral("content.xml"));
    pugi::xml_node t =
        content.document_element().child("office:body").child("office:text").child("table:table");
    // The table gets an automatic style whose table-properties carry fo:break-before="page".
    pugi::xml_node ts = AutoStyle(content, t.attribute("table:style-name").value());
    EXPECT_STREQ(ts.child("style:table-properties").attribute("fo:break-before").value(), "page");
}

TEST(OdfMerge, PartInPlaceOfTheMarker) {
    struct TCase {
        const char* marker;
        bool found;
        const char* text;
    };
    // The part's text is "Частина", "перший", "другий", an empty line for the picture paragraph,
    // then "ч". The first marker is lowercase while the body has "{ЧАСТИНА}", so matching ignores
    // case. When nothing is found, the document stays as it was.
    const TCase cases[] = {
        // A paragraph that holds only the marker is replaced by the part.
        {"{частина}", true, "Головний\nпункт\nЧастина\nперший\nдругий\n\nч\nПеред {ВСТАВКА} після"},
        // A marker inside other text: the marker goes, the part follows that paragraph.
        {"{ВСТАВКА}", true, "Головний\nпункт\n{ЧАСТИНА}\nПеред  після\nЧастина\nперший\nдругий\n\nч"},
        {"{НЕМАЄ}", false, "Головний\nпункт\n{ЧАСТИНА}\nПеред {ВСТАВКА} після"},
    };
    for (const TCase& c : cases) {
        TOdfDocument main, part;
        Load(main, MainDoc());
        Load(part, PartDoc());
        EXPECT_EQ(main.InsertPartAtMarker(part, QString::fromUtf8(c.marker)), c.found) << c.marker;
        // startsWith is used because main's own picture and table paragraphs still follow.
        EXPECT_TRUE(main.PlainText().startsWith(QString::fromUtf8(c.text))) << main.PlainText().toStdString();
        if (!c.found) continue;
        pugi::xml_document content = ParseEntry(main, QStringLiteral("content.xml"));
        // Inserting at a marker must add no page break to any automatic style.
        for (pugi::xml_node s = content.document_element().child("office:automatic-styles").first_child(); s;
             s = s.next_sibling())
            EXPECT_FALSE(s.attribute("fo:break-before")) << s.attribute("style:name").value();
    }
}

TEST(OdfFont, EveryStyleTakesTheDocumentFont) {
    TOdfDocument main, part;
    Load(main, MainDoc());
    Load(part, PartDoc());
    // Appending first means the part's Georgia styles must also be switched to the new font.
    ASSERT_TRUE(main.AppendPart(part, true));
    main.SetDocumentFont(QStringLiteral("Times New Roman"));
    int named = 0;
    // Both files must declare the new font face, since styles in each of them use it.
    for (const QString& entry : {QStringLiteral("content.xml"), QStringLiteral("styles.xml")}) {
        pugi::xml_document x = ParseEntry(main, entry);
        EXPECT_TRUE(x.document_element()
                        .child("office:font-face-decls")
                        .find_child_by_attribute("style:name", "Times New Roman"));
        // Every text property that names a font must now name the document font.
        for (pugi::xpath_node n : x.select_nodes("//style:text-properties[@style:font-name]")) {
            EXPECT_STREQ(n.node().attribute("style:font-name").value(), "Times New Roman");
            ++named;
        }
    }
    // At least the default paragraph style, main's P1 and the part's Part_20_Text named a font, so
    // at least three are counted.
    EXPECT_GE(named, 3); // the default style, the main's bold style, the part's common style
    pugi::xml_document styles = ParseEntry(main, QStringLiteral("styles.xml"));
    // The default paragraph style must carry the font too, so text without its own font also uses
    // it.
    EXPECT_STREQ(styles.select_node("//style:default-style[@style:family='paragraph']/style:text-properties")
                     .node()
                     .attribute("style:font-name")
                     .value(),
                 "Times New Roman");
}
