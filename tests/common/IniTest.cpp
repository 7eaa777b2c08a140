/*
 * Exercises the INI helpers on files in a test program folder: reading with defaults, writing that
 * touches only one key's line, storing values outside the single-byte code page, listing and
 * erasing sections, and refusing to write over something unreadable. Files are kept in
 * windows-1251 with CRLF line ends, so expected bytes are built with ToCp1251.
 */
#include "common/Ini.h"
#include "common/CodePage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(Ini, MissingFileGivesDefaultsAndWritingCreatesIt) {
    TTestProgramDir dir;
    EXPECT_EQ(IniReadString(dir.File("a.ini"), "S", "K", "def"), "def");
    ASSERT_TRUE(IniWriteString(dir.File("a.ini"), "Секція", "Ключ", "значення"));
    EXPECT_EQ(ReadBytes(dir.File("a.ini")), ToCp1251("[Секція]\r\nКлюч=значення\r\n"));
    EXPECT_EQ(IniReadString(dir.File("a.ini"), "Секція", "Ключ", ""), "значення");
    EXPECT_EQ(IniReadString(dir.File("a.ini"), "секція", "ключ", ""), "значення")
        << "names compare without case";
}

TEST(Ini, ValuesBeyondTheCodePageRoundTrip) {
    TTestProgramDir dir;
    const struct {
        const char* value;
        bool plain; // written as windows-1251 text, readable by any older reader
    } cases[] = {
        {"/home/інженер/Łódź/óbuda", false},
        {"C:\\Документи\\ділянки\\", true},
        {"/srv/Zürich 100%", false}, // "ü" is not in windows-1251
        {"/data/№ 5 «Дніпро»", true},
        {"{utf8}/not/escaped", false}, // the marker itself is escaped, so it reads back as it was
        {"два\nрядки", false},
        {"日本/файл.xml", false},
    };
    // A value that fits the code page and holds no line break must appear as plain text. Any other
    // value is stored in a form that is not its plain bytes, yet reads back unchanged through both
    // IniReadString and IniReadSection.
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(IniWriteString(dir.File("u.ini"), "Dlgs", "Initial3", value));
        EXPECT_EQ(IniReadString(dir.File("u.ini"), "Dlgs", "Initial3", ""), value);
        const auto section = IniReadSection(dir.File("u.ini"), "Dlgs");
        ASSERT_EQ(section.size(), 1);
        EXPECT_EQ(section[0].second, value);
        const QByteArray bytes = ReadBytes(dir.File("u.ini"));
        EXPECT_EQ(bytes.contains("Initial3=" + ToCp1251(value) + "\r\n"), c.plain) << bytes.toStdString();
        // One line per key: nothing the value holds breaks the file's structure.
        EXPECT_EQ(bytes.count('\n'), 2) << bytes.toStdString();
    }
}

TEST(Ini, WritingKeepsEveryOtherLineByteForByte) {
    TTestProgramDir dir;
    const QByteArray original = ToCp1251("; коментар\n[A]\r\nx = 1 \r\n\r\n[B]\ny=2\nz=3");
    WriteBytes(dir.File("k.ini"), original);
    // Replacing a key rewrites only its line, as key=value without the old spaces, and keeps that
    // line's own line end. A new key goes after the section's last key, before the blank line. The
    // unterminated last line gets CRLF, and a missing section is appended.
    ASSERT_TRUE(IniWriteString(dir.File("k.ini"), "A", "x", "10"));
    ASSERT_TRUE(IniWriteString(dir.File("k.ini"), "A", "new", "н"));
    ASSERT_TRUE(IniWriteString(dir.File("k.ini"), "B", "y", "20"));
    ASSERT_TRUE(IniWriteString(dir.File("k.ini"), "C", "w", "4"));
    EXPECT_EQ(ReadBytes(dir.File("k.ini")),
              ToCp1251("; коментар\n[A]\r\nx=10\r\nnew=н\r\n\r\n[B]\ny=20\nz=3\r\n[C]\r\nw=4\r\n"));
    EXPECT_EQ(IniReadString(dir.File("k.ini"), "A", "x", ""), "10");
    EXPECT_EQ(IniReadString(dir.File("k.ini"), "B", "z", ""), "3");
}

TEST(Ini, EraseSectionAndReadSection) {
    TTestProgramDir dir;
    WriteBytes(dir.File("r.ini"), "[RecentFiles]\r\nFile0=a\r\nFile1=b\r\n[Other]\r\nk=v\r\n");
    // Pairs come back in file order, so index 1 is File1. Erasing drops the header together with
    // its keys and leaves the other section byte for byte.
    const auto items = IniReadSection(dir.File("r.ini"), "RecentFiles");
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].second, "b");
    ASSERT_TRUE(IniEraseSection(dir.File("r.ini"), "RecentFiles"));
    EXPECT_EQ(ReadBytes(dir.File("r.ini")), "[Other]\r\nk=v\r\n");
    EXPECT_EQ(IniReadSections(dir.File("r.ini")), QStringList({"Other"}));
}

TEST(Ini, UnreadableFileIsNeverOverwritten) {
    TTestProgramDir dir;
    // Something that exists under the name but cannot be read as a file (also for root).
    QDir().mkpath(dir.File("locked.ini") + "/keep");
    // Both changes fail and the folder stays, so a name that cannot be read is never replaced.
    // Reading falls back to the default.
    EXPECT_FALSE(IniWriteString(dir.File("locked.ini"), "A", "y", "2"));
    EXPECT_FALSE(IniEraseSection(dir.File("locked.ini"), "A"));
    EXPECT_TRUE(QFileInfo(dir.File("locked.ini") + "/keep").isDir());
    EXPECT_EQ(IniReadString(dir.File("locked.ini"), "A", "y", "def"), "def");
}

TEST(CodePage, RoundTripOfUkrainianLetters) {
    const QString text = QString::fromUtf8("Ґґ Єє Іі Її ’ № – «»");
    // Each letter maps to one byte, so the sizes match. lossy starts true so that clearing it
    // shows nothing was lost.
    bool lossy = true;
    const QByteArray bytes = ToCp1251(text, &lossy);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(FromCp1251(bytes), text);
    EXPECT_FALSE(FitsCp1251(QString::fromUtf8("日本")));
}

} // namespace
