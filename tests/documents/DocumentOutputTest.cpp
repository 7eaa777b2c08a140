// What the generator writes and what it takes from a template: file names in the documentation folder,
// never over an existing file; values with characters XML cannot hold; every written package parses;
// templates that would hang the generator or take its memory are refused with their name; LibreOffice's
// conversion only counts when it made a file.
#include "OdfTestDocs.h"
#include "common/Files.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "documents/DocumentFolder.h"
#include "documents/OdfDocument.h"
#include "documents/Office.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A package from entries (name, bytes) written with libzip.
QByteArray Zip(const QList<QPair<QString, QByteArray>>& entries) {
    QTemporaryDir dir;
    const QString path = dir.filePath(S("t.zip"));
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(za);
    for (const auto& e : entries) {
        zip_source_t* s =
            zip_source_buffer(za, e.second.constData(), static_cast<zip_uint64_t>(e.second.size()), 0);
        EXPECT_GE(zip_file_add(za, e.first.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    EXPECT_EQ(zip_close(za), 0);
    return ReadBytes(path);
}

// The content.xml and styles.xml of a small document, and its package with other entries beside them.
QByteArray Content(const QString& body) {
    TOdfDocument doc;
    EXPECT_TRUE(doc.LoadBytes(FlatBody(body)));
    return doc.EntryBytes(S("content.xml"));
}

QByteArray Styles() {
    TOdfDocument doc;
    EXPECT_TRUE(doc.LoadBytes(FlatBody(S("<text:p/>"))));
    return doc.EntryBytes(S("styles.xml"));
}

QByteArray Package(const QByteArray& content, const QList<QPair<QString, QByteArray>>& more = {}) {
    QList<QPair<QString, QByteArray>> entries = {
        {S("mimetype"), kOdfTextMime.toUtf8()}, {S("content.xml"), content}, {S("styles.xml"), Styles()}};
    entries += more;
    return Zip(entries);
}

} // namespace

TEST(DocumentNames, PlotDocumentNames) {
    const struct {
        const char* number;
        qint64 id;
        const char* name;
    } cases[] = {
        {"0521010100:01:001:0123", 7, "ТД 0521010100-01-001-0123 (id 7)"},
        {"", 3, "ТД (id 3)"},
        {"  0521010100:01:001:0123 ", 0, "ТД 0521010100-01-001-0123"},
        {"a<b>c\"d/e\\f|g?h*i\x01j\tk", 12, "ТД a_b_c_d_e_f_g_h_i_j_k (id 12)"},
        {"номер.", 5, "ТД номер (id 5)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentBaseName(S(c.number), c.id), S(c.name)) << c.number;
    EXPECT_EQ(DocumentBaseName(QString(300, QLatin1Char('7')), 1).size(), QString("ТД  (id 1)").size() + 100);
}

TEST(DocumentNames, FolderIsZemlyarInTheDocumentsFolderUntilOneIsChosen) {
    TTestProgramDir dir;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(DefaultDocumentationFolder(), QDir(documents).filePath(S("Zemlyar")));
    EXPECT_EQ(DocumentationFolder(GlobalVar().Settings.IniFile), DefaultDocumentationFolder());
    const QString chosen = dir.File(S("Документація ділянок"));
    ASSERT_TRUE(SetDocumentationFolder(GlobalVar().Settings.IniFile, chosen));
    EXPECT_EQ(DocumentationFolder(GlobalVar().Settings.IniFile), chosen);
    EXPECT_EQ(
        DocumentWrittenText(S("Завершено підготовку."), S("/д/ТД.odt")),
        S("Завершено підготовку.\rДокумент записано у файл:\r/д/ТД.odt\r\rВідкрити папку з документом?"));
}

// A new document never takes a name that is there: " (2)", " (3)" ...; a name whose PDF is there is passed
// over when asked; Replace writes exactly the file named.
TEST(DocumentNames, NewDocumentsTakeTheNextFreeName) {
    QTemporaryDir dir;
    const QString first = dir.filePath(S("ТД 1-2 (id 1).odt"));
    WriteBytes(first, "документ, відкритий у LibreOffice");
    TOdfDocument doc;
    ASSERT_TRUE(doc.LoadBytes(FlatBody(S("<text:p>Новий</text:p>"))));
    QString written;
    const TStatus saved = doc.Save(first, TSaveMode::NextFree, &written);
    ASSERT_TRUE(saved) << saved.Error().toStdString();
    EXPECT_EQ(written, dir.filePath(S("ТД 1-2 (id 1) (2).odt")));
    EXPECT_EQ(ReadBytes(first), QByteArray("документ, відкритий у LibreOffice"));
    WriteBytes(dir.filePath(S("ТД 1-2 (id 1) (3).pdf")), "старий PDF");
    ASSERT_TRUE(doc.Save(first, TSaveMode::NextFree, &written, {S("pdf")}));
    EXPECT_EQ(written, dir.filePath(S("ТД 1-2 (id 1) (4).odt")));
    ASSERT_TRUE(doc.Save(first, TSaveMode::NextFree, &written));
    EXPECT_EQ(written, dir.filePath(S("ТД 1-2 (id 1) (3).odt")));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);

    ASSERT_TRUE(doc.Save(first, TSaveMode::Replace, &written));
    EXPECT_EQ(written, first);
    TOdfDocument back;
    ASSERT_TRUE(back.Load(first));
    EXPECT_EQ(back.PlainText(), S("Новий"));
}

// Every character U+0001..U+001F in a value: tab and line breaks become the document's own elements, the
// others are dropped; the package written parses as XML 1.0.
TEST(DocumentValuesXml, ControlCharactersInValues) {
    QString value = S("Початок");
    for (char16_t c = 1; c < 0x20; ++c)
        value += QChar(c);
    value += QChar(0xFFFE) + S("кінець") + QChar(0xD800) + S("!");
    TOdfDocument doc;
    ASSERT_TRUE(doc.LoadBytes(
        FlatBody(S("<text:p>{ЗНАЧЕННЯ}</text:p><table:table><table:table-row><table:table-cell><text:p/></"
                   "table:table-cell>"
                   "</table:table-row></table:table>"))));
    EXPECT_EQ(doc.ReplaceAll(S("{ЗНАЧЕННЯ}"), value), 1);
    EXPECT_TRUE(doc.SetCell(1, 1, value));
    QString reason;
    const QByteArray bytes = doc.PackageBytes(kOdfTextMime);
    EXPECT_TRUE(TOdfDocument::CheckPackage(bytes, &reason)) << reason.toStdString();
    const QString body = BodyXml(doc);
    EXPECT_EQ(body.count(S("<text:tab/>")), 2);
    EXPECT_EQ(body.count(S("<text:line-break/>")), 4); // LF and CR at each place (CR LF would be one)
    EXPECT_EQ(body.count(S("Початок<text:tab/><text:line-break/><text:line-break/>кінець!")), 2)
        << body.toStdString();
}

// A template whose XML the generator would carry into a document LibreOffice cannot open: refused when it
// is read, with the file's name; a document that does not parse is never written.
TEST(DocumentValuesXml, BrokenTemplateXmlIsRefused) {
    const QByteArray good = Content(S("<text:p>Текст</text:p>"));
    QByteArray charRef = good;
    charRef.replace("Текст", "Т&#11;екст");
    QByteArray badBytes = good;
    badBytes.replace("Текст", "Т\xff\xfe"
                              "екст");
    QByteArray cp1251 = good;
    cp1251.replace("encoding=\"UTF-8\"", "encoding=\"windows-1251\"");
    ASSERT_NE(cp1251, good);
    QByteArray unclosed = good;
    unclosed.replace("</text:p>", "");
    const struct {
        const char* label;
        QByteArray content;
        const char* reason;
    } cases[] = {{"character reference", charRef, "content.xml"},
                 {"bytes that are not UTF-8", badBytes, "UTF-8"},
                 {"declared windows-1251", cp1251, "windows-1251"},
                 {"unclosed element", unclosed, "content.xml"}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(S("Розділ 1 Титульний аркуш.odt"));
        WriteBytes(path, Package(c.content));
        TOdfDocument doc;
        const TStatus loaded = doc.Load(path);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(loaded.Error().contains(path)) << loaded.Error().toStdString();
        EXPECT_TRUE(loaded.Error().contains(S(c.reason))) << loaded.Error().toStdString();
        QString reason;
        EXPECT_FALSE(TOdfDocument::CheckPackage(Package(c.content), &reason));
    }
    QString reason;
    EXPECT_TRUE(TOdfDocument::CheckPackage(Package(good), &reason)) << reason.toStdString();
}

// Entries that unpack beyond a sane size, and names that leave the package, refuse the template by name
// before anything is unpacked.
TEST(TemplateBounds, OversizedAndEscapingEntriesAreRefused) {
    const QByteArray content = Content(S("<text:p>Текст</text:p>"));
    const QByteArray zeros41(41 * 1024 * 1024, '\0');
    const QByteArray zeros51(51 * 1024 * 1024, '\0');
    const struct {
        const char* label;
        QList<QPair<QString, QByteArray>> more;
        const char* reason;
    } cases[] = {
        {"one entry over 50 MB", {{S("Pictures/bomb.png"), zeros51}}, "більше ніж 50 МБ"},
        {"over 200 MB in all",
         {{S("a.bin"), zeros41},
          {S("b.bin"), zeros41},
          {S("c.bin"), zeros41},
          {S("d.bin"), zeros41},
          {S("e.bin"), zeros41}},
         "понад 200 МБ"},
        {"parent folder", {{S("Pictures/../../evil.png"), "x"}}, "../../evil.png"},
        {"absolute path", {{S("/etc/evil"), "x"}}, "/etc/evil"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(S("ТД.ott"));
        WriteBytes(path, Package(content, c.more));
        TOdfDocument doc;
        const TStatus loaded = doc.Load(path);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(loaded.Error().contains(path)) << loaded.Error().toStdString();
        EXPECT_TRUE(loaded.Error().contains(S(c.reason))) << loaded.Error().toStdString();
    }
}

// Counted spaces are bounded: a run of two billion spaces costs no more than a page of them.
TEST(TemplateBounds, HugeSpaceCountsAreCapped) {
    TOdfDocument doc;
    ASSERT_TRUE(doc.LoadBytes(FlatBody(
        S("<text:p>А<text:s text:c=\"2000000000\"/>{КАДНОМЕР}<text:s text:c=\"2000000000\"/>Б</text:p>"
          "<table:table><table:table-row table:number-rows-repeated=\"2147483647\"><table:table-cell "
          "table:number-columns-repeated=\"2147483647\"/></table:table-row></table:table>"))));
    EXPECT_EQ(doc.ReplaceAll(S("{КАДНОМЕР}"), S("1:2")), 1);
    const QString text = doc.PlainText();
    EXPECT_TRUE(text.startsWith(S("А ")));
    EXPECT_LE(text.size(), 10000);
    EXPECT_TRUE(text.contains(S(" 1:2 ")));
    EXPECT_TRUE(doc.SetCell(2000000000, 2000000000, S("x")));
}

// Every repeat of a placeholder in one paragraph is replaced, whatever runs the paragraph is made of.
TEST(TemplateBounds, RepeatedPlaceholderInOneParagraph) {
    QString body = S("<text:p>");
    for (int i = 0; i < 3000; ++i)
        body += i % 3 == 0   ? S("{ПЛОЩА}, ")
                : i % 3 == 1 ? S("<text:span>{ПЛО</text:span>ЩА} ")
                             : S("{ПЛОЩА}<text:s text:c=\"2\"/>");
    body += S("</text:p>");
    TOdfDocument doc;
    ASSERT_TRUE(doc.LoadBytes(FlatBody(body)));
    EXPECT_EQ(doc.ReplaceAll(S("{ПЛОЩА}"), S("0,25")), 3000);
    const QString text = doc.PlainText();
    EXPECT_FALSE(text.contains(QLatin1Char('{')));
    EXPECT_EQ(text.count(S("0,25")), 3000);
    EXPECT_TRUE(text.startsWith(S("0,25, 0,25 0,25  0,25, "))) << text.left(40).toStdString();
}

// LibreOffice exits 0 when it could not convert: only a file it made counts, an older file of that name
// stays as it was, and the failure carries LibreOffice's own words.
TEST(OfficeConversion, OnlyAFileMadeNowCounts) {
    QTemporaryDir bin;
    QTemporaryDir out;
    const QString fake = bin.filePath(S("soffice"));
    // Writes a PDF into --outdir only when the document's name says so; prints what it did.
    WriteBytes(fake, "#!/bin/sh\n"
                     "while [ $# -gt 0 ]; do case \"$1\" in --outdir) dir=\"$2\"; shift;; *) doc=\"$1\";; "
                     "esac; shift; done\n"
                     "case \"$doc\" in *good*) printf '%%PDF-1.7' > \"$dir/$(basename \"${doc%.*}\").pdf\"; "
                     "echo \"convert $doc\";; *) echo \"Error: source file could not be loaded\";; esac\n"
                     "exit 0\n");
    QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

    WriteBytes(out.filePath(S("bad.odt")), "x");
    WriteBytes(out.filePath(S("bad.pdf")), "PDF з 2020 року");
    QString error;
    EXPECT_EQ(ConvertDocument(out.filePath(S("bad.odt")), S("pdf"), out.path(), &error), QString());
    EXPECT_TRUE(error.contains(S("Error: source file could not be loaded"))) << error.toStdString();
    EXPECT_EQ(ReadBytes(out.filePath(S("bad.pdf"))), QByteArray("PDF з 2020 року"));

    WriteBytes(out.filePath(S("good.odt")), "x");
    WriteBytes(out.filePath(S("good.pdf")), "старий");
    EXPECT_EQ(ConvertDocument(out.filePath(S("good.odt")), S("pdf"), out.path()),
              out.filePath(S("good.pdf")));
    EXPECT_EQ(ReadBytes(out.filePath(S("good.pdf"))), QByteArray("%PDF-1.7"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4);
    qputenv("PATH", path);
}

// A fake LibreOffice that converts every document named on its command line: "good" ones into a PDF,
// "notpdf" ones into a text, "empty" ones into an empty file, others not at all (with LibreOffice's
// complaint). Each start is a line of the log: the number of documents it was given.
QString FakeBatchOffice(const QString& bin, const QString& log) {
    const QString fake = bin + S("/soffice");
    WriteBytes(fake, QStringLiteral("#!/bin/sh\n"
                                    "n=0; dir=.\n"
                                    "while [ $# -gt 0 ]; do case \"$1\" in\n"
                                    "  --outdir) dir=\"$2\"; shift;;\n"
                                    "  --convert-to) shift;;\n"
                                    "  -*) ;;\n"
                                    "  *) n=$((n+1)); f=\"$dir/$(basename \"${1%.*}\").pdf\"\n"
                                    "     case \"$1\" in\n"
                                    "       *good*) printf '%%PDF-1.7' > \"$f\"; echo \"convert $1\";;\n"
                                    "       *notpdf*) printf 'text' > \"$f\"; echo \"convert $1\";;\n"
                                    "       *empty*) : > \"$f\";;\n"
                                    "       *) echo \"Error: source file could not be loaded\";;\n"
                                    "     esac;;\n"
                                    "esac; shift; done\n"
                                    "echo $n >> '%1'\n"
                                    "exit 0\n")
                         .arg(log)
                         .toUtf8());
    QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
    return fake;
}

// Many documents, one start of LibreOffice a folder: each file is checked on its own, so a bad document
// fails alone and by name, an older file of its name stays, and the others are right.
TEST(OfficeConversion, ABatchStartsLibreOfficeOnceAFolderAndJudgesEachDocument) {
    QTemporaryDir bin, a, b;
    const QString log = bin.filePath(S("starts"));
    FakeBatchOffice(bin.path(), log);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

    struct TCase {
        QString document;
        const char* error; // "" when converted
    };
    const TCase cases[] = {
        {a.filePath(S("good 1.odt")), ""},
        {a.filePath(S("bad.odt")), "Error: source file could not be loaded"},
        {b.filePath(S("good 3.odt")), ""},
        {a.filePath(S("notpdf.odt")), "створений файл не є документом PDF."},
        {a.filePath(S("empty.odt")), "створений файл порожній."},
        {a.filePath(S("good 2.odt")), ""},
        // The same name of the PDF twice: the later document's, from a start of its own.
        {a.filePath(S("good dup.odt")), ""},
        {a.filePath(S("good dup.fodt")), ""},
    };
    QStringList documents;
    for (const TCase& c : cases) {
        WriteBytes(c.document, "x");
        documents << c.document;
    }
    WriteBytes(a.filePath(S("bad.pdf")), "PDF з 2020 року");
    const QList<TConversion> results = ConvertDocuments(documents, S("pdf"));
    ASSERT_EQ(results.size(), documents.size());
    for (qsizetype i = 0; i < results.size(); ++i) {
        const TCase& c = cases[i];
        const TConversion& r = results[i];
        EXPECT_EQ(r.Document, c.document);
        const QString pdf = QFileInfo(c.document).absolutePath() + QLatin1Char('/') +
                            QFileInfo(c.document).completeBaseName() + S(".pdf");
        if (*c.error == 0) {
            EXPECT_EQ(r.Made, pdf) << r.Error.toStdString();
            EXPECT_EQ(ReadBytes(pdf), QByteArray("%PDF-1.7"));
            EXPECT_TRUE(r.Error.isEmpty());
        } else {
            EXPECT_TRUE(r.Made.isEmpty()) << r.Made.toStdString();
            EXPECT_TRUE(r.Error.contains(S(c.error)) && r.Error.contains(c.document))
                << r.Error.toStdString();
        }
    }
    EXPECT_EQ(ReadBytes(a.filePath(S("bad.pdf"))), QByteArray("PDF з 2020 року"));
    EXPECT_FALSE(QFile::exists(a.filePath(S("notpdf.pdf"))));
    EXPECT_EQ(ReadBytes(log), QByteArray("6\n1\n1\n")) << "one start a folder, another for the same name";
    for (const QTemporaryDir* d : {&a, &b})
        EXPECT_TRUE(
            QDir(d->path()).entryList({S(".zemlyar-convert-*")}, QDir::Dirs | QDir::Hidden).isEmpty());

    // A long list goes in chunks.
    QFile::remove(log);
    documents.clear();
    for (int i = 0; i < kConvertChunk + 1; ++i) {
        documents << b.filePath(QStringLiteral("good %1.odt").arg(i));
        WriteBytes(documents.last(), "x");
    }
    for (const TConversion& r : ConvertDocuments(documents, S("pdf")))
        EXPECT_FALSE(r.Made.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(ReadBytes(log), QByteArray::number(kConvertChunk) + "\n1\n");

    // Without LibreOffice every document says so.
    qputenv("PATH", QFile::encodeName(a.path()));
    for (const TConversion& r : ConvertDocuments({a.filePath(S("good 1.odt"))}, S("pdf")))
        EXPECT_EQ(r.Error, S("LibreOffice не встановлено."));
    qputenv("PATH", path);
}
