/*
 * Checks the file helpers and input filters against real files in a temporary folder: name
 * splitting, listing, atomic replacement with and without a flush, folder deletion, text decoding,
 * starting a program, the message sink and number-field filtering. Each test builds its own files,
 * so no test depends on the order the tests run in. Message tests create a TRecordingSink, whose
 * messages list then holds each message posted while it exists, so texts, captions and queued
 * answers can be compared.
 */
#include "common/Files.h"
#include "common/InputFilters.h"
#include "common/Messages.h"
#include "common/RecordingSink.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs of either slash kind are stripped from the end. FileNameOnly drops the folder and the
// extension and lowercases the result unless its second argument is true. FileExtLower keeps only
// the last extension with its dot, so neither the dot in the folder "b.c" nor the ".TaR" part
// counts.
TEST(FileNames, Parts) {
    EXPECT_EQ(StripTrailingBackslashes("/opt/zemlyar///"), "/opt/zemlyar");
    EXPECT_EQ(StripTrailingBackslashes("C:\\Prog\\\\"), "C:\\Prog");
    EXPECT_EQ(FileNameOnly("/a/b/Ділянка.XML"), "ділянка");
    EXPECT_EQ(FileNameOnly("/a/b/Ділянка.XML", true), "Ділянка");
    EXPECT_EQ(FileExtLower("/a/b.c/file.TaR.GZ"), ".gz");
    EXPECT_EQ(FileExtLower("/a/b/file"), "");
    EXPECT_EQ(WithoutExtension("/a/b/file.xml"), "/a/b/file");
}

TEST(Files, ListDeleteAtomicWrite) {
    QTemporaryDir tmp;
    const QString d = tmp.path();
    WriteBytes(d + "/b.xml", "1");
    WriteBytes(d + "/a.XML", "1");
    WriteBytes(d + "/c.txt", "1");
    QDir().mkpath(d + "/sub.xml");
    // Both patterns apply, and the folder sub.xml is left out although its name matches. The
    // result is sorted by name, so a.XML comes before b.xml. A missing folder yields an empty list
    // rather than a failure.
    EXPECT_EQ(ListFiles(d, "*.xml;*.XML", false), QStringList({"a.XML", "b.xml"}));
    EXPECT_TRUE(ListFiles(d + "/missing", "*", false).isEmpty());

    ASSERT_TRUE(WriteFileAtomic(d + "/out.txt", "new"));
    EXPECT_EQ(ReadBytes(d + "/out.txt"), "new");
    QString err;
    // When the target folder does not exist, the write fails and the optional reason text is
    // filled in.
    EXPECT_FALSE(WriteFileAtomic(d + "/no/such/folder/out.txt", "x", &err));
    EXPECT_FALSE(err.isEmpty());

    // Without the flush to disk (a batch): the same guarantees, and the mode of the file replaced is kept.
    for (const TFileSync sync : {TFileSync::Sync, TFileSync::NoSync}) {
        SCOPED_TRACE(sync == TFileSync::Sync ? "sync" : "no sync");
        const QString file = d + "/kept.txt";
        WriteBytes(file, "old");
        QFile::setPermissions(file,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        ASSERT_TRUE(WriteFileAtomic(file, "replaced", nullptr, sync));
        EXPECT_EQ(ReadBytes(file), "replaced");
        // Qt's user permission bits follow whoever runs the test, so the mask keeps only the
        // owner, group and other bits, which must still equal the mode set before the replacement.
        EXPECT_EQ(QFile::permissions(file) & 0x7077, // owner, group and others
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        ASSERT_TRUE(WriteFileAtomic(d + "/fresh.txt", "fresh", nullptr, sync));
        EXPECT_EQ(ReadBytes(d + "/fresh.txt"), "fresh");
        QFile::remove(d + "/fresh.txt");
        // A folder that cannot take the temporary file: the old file stays as it was, no temporary is left.
        QDir().mkpath(d + "/locked");
        WriteBytes(d + "/locked/out.txt", "old");
        // The folder stays readable and enterable but not writable, so no new file can be made in
        // it, while the existing out.txt can still be read for the later check.
        QFile::setPermissions(d + "/locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QString reason;
        if (::geteuid() != 0) { // root writes into any folder
            EXPECT_FALSE(WriteFileAtomic(d + "/locked/out.txt", "new", &reason, sync));
            EXPECT_FALSE(reason.isEmpty());
        }
        // Write access is given back before cleanup, because entries cannot be deleted from a
        // folder without it.
        QFile::setPermissions(d + "/locked",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(WriteFileAtomic(d + "/no/such/folder/out.txt", "x", &reason, sync));
        // A target that is a folder cannot be replaced by a file.
        QDir().mkpath(d + "/folder.txt");
        EXPECT_FALSE(WriteFileAtomic(d + "/folder.txt", "x", &reason, sync));
        EXPECT_TRUE(QFileInfo(d + "/folder.txt").isDir());
        // The old content is checked only for a non-root user, since root's write above may have
        // succeeded.
        if (::geteuid() != 0) {
            EXPECT_EQ(ReadBytes(d + "/locked/out.txt"), "old");
        }
        QDir(d + "/locked").removeRecursively();
        QDir(d + "/folder.txt").removeRecursively();
        QDir().rmdir(d + "/folder.txt");
        // The trailing star also matches names that continue past ".txt", so anything left beside
        // the three expected files in either sync mode would change the list.
        EXPECT_EQ(ListFiles(d, "*.txt*", false), QStringList({"c.txt", "kept.txt", "out.txt"}))
            << "no temporary file left";
        QFile::remove(file);
    }
    // SyncFileSystem reports success for an existing folder and failure for a missing one.
    EXPECT_TRUE(SyncFileSystem(d));
    EXPECT_FALSE(SyncFileSystem(d + "/missing"));

    WriteBytes(d + "/tree/x/y/z.txt", "1");
    // A read-only file deep in the tree must not stop DeleteFolderTree. A missing folder and an
    // empty path both count as already deleted and return true.
    QFile::setPermissions(d + "/tree/x/y/z.txt", QFileDevice::ReadOwner);
    EXPECT_TRUE(DeleteFolderTree(d + "/tree"));
    EXPECT_FALSE(QFileInfo::exists(d + "/tree"));
    EXPECT_TRUE(DeleteFolderTree(d + "/missing"));
    EXPECT_TRUE(DeleteFolderTree(""));
}

TEST(Files, ReadTextFileUtf8AndCp1251) {
    QTemporaryDir tmp;
    WriteBytes(tmp.path() + "/u.txt", QString::fromUtf8("Ділянка").toUtf8());
    // The same word is stored once as UTF-8 and once as single-byte code-page bytes. Both files
    // must read back as identical text, and a missing file reads as empty text.
    WriteBytes(tmp.path() + "/w.txt", "\xC4\xB3\xEB\xFF\xED\xEA\xE0");
    EXPECT_EQ(ReadTextFile(tmp.path() + "/u.txt"), QString::fromUtf8("Ділянка"));
    EXPECT_EQ(ReadTextFile(tmp.path() + "/w.txt"), QString::fromUtf8("Ділянка"));
    EXPECT_EQ(ReadTextFile(tmp.path() + "/none.txt"), "");
}

TEST(RunProgram, ArgumentListNeverThroughAShell) {
    QTemporaryDir tmp;
    // The marker holds a semicolon and a second command, so it stays one file name only if the
    // argument list reaches the program without a shell splitting it.
    const QString marker = tmp.path() + "/x; touch injected";
    int code = -1;
    // The exit code is written through the pointer. An empty program path, or a path with no
    // program behind it, makes the call return false.
    ASSERT_TRUE(RunProgram("/usr/bin/touch", {marker}, false, true, &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/injected"));
    EXPECT_FALSE(QFileInfo::exists("injected"));
    EXPECT_FALSE(RunProgram("", {}, false, true));
    EXPECT_FALSE(RunProgram(tmp.path() + "/no-such-program", {}, false, true));
}

TEST(OpenWithShell, MissingFileShowsTheReason) {
    TRecordingSink sink;
    // For a missing path the call returns 3 and posts exactly one message, whose text is the path,
    // a carriage return and the reason.
    EXPECT_EQ(OpenWithShell("/no/such/folder/file.pdf"), 3);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].caption, "Запуск");
    EXPECT_EQ(sink.messages[0].text, "/no/such/folder/file.pdf\rThe specified path was not found.");
}

TEST(Messages, SilentModeStoresTheTextAndEmptyErrorsShowNothing) {
    TRecordingSink sink;
    // An empty text shows nothing. A non-empty text with an empty caption gets the default caption
    // checked below.
    ShowError("", "");
    EXPECT_TRUE(sink.messages.isEmpty());
    ShowError("", "збій");
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].caption, "Помилка");
    {
        // While the scope lives, messages reach no sink and the scope keeps only the last text.
        // After it ends, the sink count is unchanged and SilentMessages is false again.
        TSilentMessagesScope silent;
        ShowWarning("перше");
        ShowInfo("друге");
        EXPECT_EQ(silent.LastMessage(), "друге");
    }
    EXPECT_EQ(sink.messages.size(), 1);
    EXPECT_FALSE(SilentMessages);
    // AskConfirm returns the answer queued in the sink.
    sink.answers = {TMsgButton::No};
    EXPECT_EQ(AskConfirm("?", {TMsgButton::Yes, TMsgButton::No}), TMsgButton::No);
    // The command name and the reason are joined by a carriage return, and the reason gets the
    // "Помилка: " prefix.
    EXPECT_EQ(CommandFailureText("Відкриття файлу", "немає доступу"),
              "Відкриття файлу\rПомилка: немає доступу");
}

TEST(InputFilters, NumberEdit) {
    const struct {
        const char* text;
        int caret, maxInt, maxFrac;
        const char* expected;
        int caretAfter;
        bool rejected;
    } cases[] = {
        {"12,5", 4, 5, 2, "12.5", 4, false}, {"1a2", 3, 5, 2, "12", 2, true},
        {"1-2", 3, 5, 2, "12", 2, true},     {"-1.2.3", 6, 5, 2, "-1.23", 5, true},
        {"12345", 5, 3, 2, "123", 3, true},  {"1.2345", 6, 3, 2, "1.23", 4, true},
        {"x12", 1, 5, 2, "12", 0, true},
    };
    // Each row traces one rule. A comma becomes a point without counting as a rejection. Letters,
    // a minus after the start and a second point are dropped, and digits past maxInt or maxFrac
    // are cut. The caret moves left by the characters removed before it: "-1.2.3" with caret 6
    // loses one point and ends at 5, and "x12" with caret 1 ends at 0.
    for (const auto& c : cases) {
        const TFilterResult r = FilterNumberText(c.text, c.caret, c.maxInt, c.maxFrac);
        EXPECT_EQ(r.text, QString(c.expected)) << c.text;
        EXPECT_EQ(r.caret, c.caretAfter) << c.text;
        EXPECT_EQ(r.rejected, c.rejected) << c.text;
    }
    // Only characters from the allowed set are kept. The caret at 4 loses the two letters before
    // it and ends at 2.
    const TFilterResult r = FilterChars("a1b2", 4, "0123456789");
    EXPECT_EQ(r.text, "12");
    EXPECT_EQ(r.caret, 2);
}

} // namespace
