/*
 * Checks that ExchangeDocument loads XML from bytes or a file, takes its encoding from the
 * declaration, explains failures with a reason and a line, and saves in a chosen encoding. A
 * failed load returns a TStatus with a non-empty message and leaves the document inactive with no
 * root. After a success, SourceEncoding gives the declared encoding and SourceLine gives each
 * loaded element's line, or 0 when lines were not kept.
 */
#include "exchange/ExchangeDocument.h"
#include "common/CodePage.h"
#include "common/Messages.h"
#include "exchange/ExchangePaths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Holds №, « » and ґ besides Cyrillic, all of which windows-1251 has, so each case checks that the
// whole text survives either encoding.
const QString kText = QStringLiteral("Львівська область №1 «ґ»");

QByteArray Doc(const QByteArray& declaration, const QByteArray& body) {
    return declaration + body;
}
// The leading newline ends the declaration's line; cases without a declaration drop it with
// mid(1).
QByteArray Body(const QByteArray& value) {
    return "\n<R>\n\t<A>" + value + "</A>\n</R>\n";
}

TEST(ExchangeDocumentRead, EncodingsFromTheDeclaration) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
        TXmlEncoding encoding;
    };
    const QByteArray utf8 = kText.toUtf8();
    // Its Cyrillic bytes do not form valid UTF-8, which is what makes the UTF-8 cases with this
    // body fail.
    const QByteArray cp = ToCp1251(kText);
    // No declaration, or one with no encoding, means UTF-8; names ignore case and spacing around
    // '='; CP1251 means windows-1251. A body that breaks the declared or assumed encoding must
    // fail, and so must any other encoding or a UTF-8 byte order mark under a windows-1251
    // declaration.
    const Case cases[] = {
        {"utf-8", Doc(R"(<?xml version="1.0" encoding="UTF-8"?>)", Body(utf8)), true, TXmlEncoding::Utf8},
        {"utf-8 bom", Doc("\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>", Body(utf8)), true,
         TXmlEncoding::Utf8},
        {"no declaration", Body(utf8).mid(1), true, TXmlEncoding::Utf8},
        {"declaration without encoding", Doc(R"(<?xml version="1.0"?>)", Body(utf8)), true,
         TXmlEncoding::Utf8},
        {"windows-1251", Doc(R"(<?xml version="1.0" encoding="windows-1251"?>)", Body(cp)), true,
         TXmlEncoding::Cp1251},
        {"cp1251 alias, odd spacing", Doc(R"(<?xml version="1.0" encoding = 'CP1251' ?>)", Body(cp)), true,
         TXmlEncoding::Cp1251},
        // Declarations that lie about the text, and encodings the program does not read.
        {"utf-8 declared, cp1251 text",
         Doc(R"(<?xml version="1.0" encoding="UTF-8"?>)", Body(cp)),
         false,
         {}},
        {"no declaration, cp1251 text", Body(cp).mid(1), false, {}},
        {"cp1251 declared, utf-8 text",
         Doc(R"(<?xml version="1.0" encoding="windows-1251"?>)", Body(utf8)),
         false,
         {}},
        {"koi8-u", Doc(R"(<?xml version="1.0" encoding="KOI8-U"?>)", Body("x")), false, {}},
        {"bom and cp1251",
         Doc("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?>", Body(cp)),
         false,
         {}},
    };
    for (const Case& c : cases) {
        ExchangeDocument doc;
        const TStatus loaded = doc.LoadFromBytes(c.bytes);
        EXPECT_EQ(loaded.Ok(), c.ok) << c.name << ": " << loaded.Error().toStdString();
        EXPECT_EQ(doc.IsActive(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(loaded.Error().isEmpty()) << c.name;
            EXPECT_FALSE(doc.DocumentElement()) << c.name;
            continue;
        }
        EXPECT_EQ(doc.SourceEncoding(), c.encoding) << c.name;
        EXPECT_EQ(ElementText(doc.DocumentElement().child("A")), kText) << c.name;
    }
}

TEST(ExchangeDocumentRead, LyingDeclarationSaysWhyAndWhere) {
    ExchangeDocument doc;
    const QByteArray bytes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>\n<A>ok</A>\n<B>" + ToCp1251(kText) + "</B>\n</R>\n";
    const TStatus utf8 = doc.LoadFromBytes(bytes);
    EXPECT_FALSE(utf8);
    EXPECT_EQ(utf8.Error(),
              "Вміст файлу не відповідає кодуванню UTF-8, вказаному в заголовку XML (рядок 4).");
    const TStatus cp1251 =
        doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<R>" + kText.toUtf8() + "</R>");
    EXPECT_FALSE(cp1251);
    EXPECT_TRUE(cp1251.Error().contains("windows-1251")) << cp1251.Error().toStdString();
}

TEST(ExchangeDocumentRead, WhitespaceAndLinesAndParseErrors) {
    ExchangeDocument doc;
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<R>\r\n"
                            "  <A>  значення з пробілами  </A>\r\n"
                            "  <B\r\n"
                            "     k=\"v\">\r\n"
                            "    <C/>\r\n"
                            "  </B>\r\n"
                            "</R>\r\n";
    ASSERT_TRUE(doc.LoadFromBytes(text));
    pugi::xml_node r = doc.DocumentElement();
    // Whitespace-only text between elements is not content; other text is kept as written.
    int children = 0;
    for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling())
        ++children;
    EXPECT_EQ(children, 2);
    EXPECT_EQ(ElementText(r.child("A")), "  значення з пробілами  ");
    EXPECT_EQ(doc.SourceLine(r), 2);
    EXPECT_EQ(doc.SourceLine(r.child("A")), 3);
    EXPECT_EQ(doc.SourceLine(r.child("B")), 4);
    EXPECT_EQ(doc.SourceLine(r.child("B").child("C")), 6);
    EXPECT_EQ(doc.SourceLine(r.append_child("New")), 0);

    const struct {
        QByteArray bytes;
        const char* expected;
    } broken[] = {
        {"<R>\n<A>\n</B>\n</R>\n", "Помилка розбору XML (рядок 3): кінцевий тег не відповідає початковому."},
        {"", "Помилка розбору XML (рядок 1): документ не містить кореневого елемента."},
        {"<R>\n<A x=1/>\n</R>", "Помилка розбору XML (рядок 2): помилка в атрибуті елемента."},
    };
    // Loaded without its lines (a batch), a text says nothing of them, and a failure still names its line.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "lines kept" : "lines not kept");
        doc.SetKeepSourceLines(keep);
        for (const auto& b : broken) {
            const TStatus loaded = doc.LoadFromBytes(b.bytes);
            EXPECT_FALSE(loaded);
            EXPECT_EQ(loaded.Error(), b.expected);
            EXPECT_FALSE(doc.IsActive());
        }
    }
    ASSERT_TRUE(doc.LoadFromBytes(text));
    EXPECT_EQ(doc.SourceLine(doc.DocumentElement().child("A")), 0);
    doc.SetKeepSourceLines(true);
    ASSERT_TRUE(doc.LoadFromBytes(text));
    EXPECT_EQ(doc.SourceLine(doc.DocumentElement().child("A")), 3);
}

TEST(ExchangeDocumentSave, DeclarationIndentationAndEncoding) {
    QTemporaryDir tmp;
    ExchangeDocument doc;
    // The document is read as windows-1251 but saved as UTF-8, so the argument picks the output
    // encoding. The expected bytes show one tab per depth, a newline after each element and <E />
    // for an empty one.
    ASSERT_TRUE(doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"windows-1251\"?><R><A>" +
                                  ToCp1251(kText) + "</A><B><C>1</C></B><E/></R>"));
    const QByteArray utf8 = doc.SaveToBytes(TXmlEncoding::Utf8);
    EXPECT_EQ(utf8, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>\n\t<A>" + kText.toUtf8() +
                        "</A>\n\t<B>\n\t\t<C>1</C>\n\t</B>\n\t<E />\n</R>\n");

    // windows-1251: characters the code page lacks become references and read back the same.
    WriteValueAtPath(doc.DocumentElement(), {}, {"E"}, QStringLiteral("ℓ😀"));
    const QString path = tmp.filePath("out.xml");
    ASSERT_TRUE(doc.SaveToFile(path, TXmlEncoding::Cp1251));
    const QByteArray cp = ReadBytes(path);
    EXPECT_TRUE(
        cp.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<R>\n\t<A>" + ToCp1251(kText)));
    // ℓ is U+2113 and 😀 is U+1F600, so each code point gets one decimal reference, although 😀
    // takes two UTF-16 units.
    EXPECT_TRUE(cp.contains("<E>&#8467;&#128512;</E>"));
    ExchangeDocument again;
    // Reading the file back turns the references into the same characters.
    const TStatus loaded = again.LoadFromFile(path);
    ASSERT_TRUE(loaded) << loaded.Error().toStdString();
    EXPECT_EQ(again.SourceEncoding(), TXmlEncoding::Cp1251);
    EXPECT_EQ(ElementText(again.DocumentElement().child("E")), QStringLiteral("ℓ😀"));
    EXPECT_EQ(ElementText(again.DocumentElement().child("A")), kText);
    EXPECT_EQ(again.FileName(), path);

    // A failed save leaves the previous file as it was.
    const TStatus saved = doc.SaveToFile(tmp.filePath("missing/dir/out.xml"));
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.Error().isEmpty());
    EXPECT_EQ(ReadBytes(path), cp);
    // The failed save left no partial or temporary file beside out.xml.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"out.xml"}));
}

TEST(ExchangeDocumentRead, MissingFileAndClear) {
    ExchangeDocument doc;
    const TStatus loaded = doc.LoadFromFile("/no/such/file.xml");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(loaded.Error(), "Файл \"/no/such/file.xml\" не знайдено.");
    ASSERT_TRUE(doc.LoadFromFile(TestDataPath("exchange/parcel-6-vertices.xml")));
    EXPECT_TRUE(doc.IsActive());
    // Clear drops the tree, the active flag and the file name together.
    doc.Clear();
    EXPECT_FALSE(doc.IsActive());
    EXPECT_TRUE(doc.FileName().isEmpty());
    EXPECT_FALSE(doc.DocumentElement());
}

TEST(ExchangeDocumentRead, DeclaredEncodingName) {
    // The name comes back lowercased and only from the XML declaration; an encoding attribute on
    // an element, or no declaration at all, gives an empty string.
    EXPECT_EQ(DeclaredEncoding(R"(<?xml version="1.0" encoding="Windows-1251"?><a/>)"), "windows-1251");
    EXPECT_EQ(DeclaredEncoding(R"(<?xml version="1.0"?><a encoding="x"/>)"), "");
    EXPECT_EQ(DeclaredEncoding(R"(<a/>)"), "");
}

} // namespace
