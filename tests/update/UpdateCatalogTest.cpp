/*
 * Unit tests for the update helpers that need no server. They cover reading file names out of FTP
 * LIST lines, refusing remote names that could leave the folder, numeric version comparison, and
 * choosing installer candidates and the newest of them. They also cover signing and verifying a
 * file. Each test runs tables or sequences of inputs and checks exact outputs, including the error
 * texts carried by TResult.
 */
#include "update/UpdateCatalog.h"
#include "update/UpdateSignature.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Unix lines yield the field after the date, even with spaces, a trailing CR or no group column;
// DOS lines yield the name after the size; directories, links, totals, junk and empty lines yield
// an empty name.
TEST(UpdateListing, FileNamesOfUnixAndDosLines) {
    struct Case {
        const char* line;
        const char* name;
    } cases[] = {
        {"-rw-r--r--   1 ftp      ftp       1048576 Dec 13 10:22 zemlyar_1.1.260601_upd.run",
         "zemlyar_1.1.260601_upd.run"},
        {"-rw-r--r-- 1 owner group 12 Jan  5  2025 name with spaces.run\r", "name with spaces.run"},
        {"-rw-r--r-- 1 owner 12 Jan  5  2025 no-group.run", "no-group.run"},
        {"drwxr-xr-x   2 ftp      ftp          4096 Dec 13 10:22 zemlyar_9.9_upd.run", ""},
        {"lrwxrwxrwx   1 ftp      ftp            10 Dec 13 10:22 link -> target", ""},
        {"total 12", ""},
        {"12-13-26  10:22AM              1048576 zemlyar_1.1.260601_upd.run", "zemlyar_1.1.260601_upd.run"},
        {"12-13-2026  09:05PM       <DIR>          zemlyar_2.0_upd.run", ""},
        {"not a listing line", ""},
        {"", ""},
    };
    // Each mismatch prints the listing line that produced it.
    for (const Case& c : cases)
        EXPECT_EQ(ListingFileName(QString::fromUtf8(c.line)), QString::fromUtf8(c.name)) << c.line;
}

TEST(UpdateListing, RemoteNamesThatCouldLeaveTheFolderAreRefused) {
    // Every refused name is empty, a single dot, contains a double dot, a slash or backslash, or a
    // control character.
    for (const char* bad : {"../zemlyar_9_upd.run", "a/b", "a\\b", "..", "x..y", "", ".", "tab\there"})
        EXPECT_FALSE(IsSafeRemoteName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(IsSafeRemoteName(QStringLiteral("zemlyar_1.1.260601_upd.run")));
}

// CompareVersions compares dot-separated parts as numbers: leading zeros are ignored, missing
// trailing parts count as zero, and parts longer than 64 bits still compare.
TEST(UpdateVersions, NumericPartsDecide) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1.1.99", "1.1.260527", -1}, // as text "1.1.99" would win
        {"1.1.260527", "1.1.260527", 0},
        {"1.2", "1.1.999999", 1},
        {"1.1", "1.1.0", 0},
        {"1.1", "1.1.1", -1},
        {"01.02", "1.2", 0},
        {"2.0.123456789012345678901", "2.0.123456789012345678900", 1}, // beyond 64 bits
        {"1.10", "1.9", 1},
    };
    // Each pair is also checked reversed, expecting the negated result, e.g. 1.10 vs 1.9 gives 1
    // and 1.9 vs 1.10 gives -1.
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " " << c.b;
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.expected)
            << c.b << " " << c.a;
    }
    // When the first argument is ahead the outcome is Newer, when the second is ahead it is
    // Available, and equal versions give Latest.
    EXPECT_EQ(CompareWithCurrent("1.1.260527", "1.1.260527"), TVersionOutcome::Latest);
    EXPECT_EQ(CompareWithCurrent("1.1.260527", "1.1.99"), TVersionOutcome::Newer);
    EXPECT_EQ(CompareWithCurrent("1.1.99", "1.1.260527"), TVersionOutcome::Available);
}

// Only regular-file lines whose name matches the prefix and suffix, ignoring case, with a
// well-formed numeric version between them count. The .sig file, other prefixes and suffixes, a
// non-numeric or malformed version and the directory are dropped, and listing order is kept.
TEST(UpdateListing, CandidatesAndTheNewestByVersion) {
    const QString listing =
        QStringLiteral("-rw-r--r-- 1 ftp ftp 10 Dec 13 10:22 zemlyar_1.1.260527_upd.run\r\n"
                       "-rw-r--r-- 1 ftp ftp 10 Dec 13 10:22 zemlyar_1.1.260601_upd.run\r\n"
                       "-rw-r--r-- 1 ftp ftp 10 Dec 13 10:22 zemlyar_1.1.99_upd.run\r\n"
                       "-rw-r--r-- 1 ftp ftp 64 Dec 13 10:22 zemlyar_1.1.260601_upd.run.sig\r\n"
                       "-rw-r--r-- 1 ftp ftp 10 Dec 13 10:22 ZEMLYAR_1.1.260602_UPD.RUN\r\n"
                       "-rw-r--r-- 1 ftp ftp 10 Dec 13 10:22 other_9.9_upd.run\r\n"
                       "-rw-r--r-- 1 ftp ftp 10 Dec 13 10:22 zemlyar_9.9_upd.exe\r\n"
                       "-rw-r--r-- 1 ftp ftp 10 Dec 13 10:22 zemlyar_beta_upd.run\r\n"
                       "-rw-r--r-- 1 ftp ftp 10 Dec 13 10:22 zemlyar_..9_upd.run\r\n"
                       "drwxr-xr-x 2 ftp ftp 10 Dec 13 10:22 zemlyar_9.9.9_upd.run\r\n");
    const QString suffix = QStringLiteral("_upd.run");
    const QStringList c = InstallerCandidates(listing, "zemlyar", suffix);
    EXPECT_EQ(c, QStringList({"zemlyar_1.1.260527_upd.run", "zemlyar_1.1.260601_upd.run",
                              "zemlyar_1.1.99_upd.run", "ZEMLYAR_1.1.260602_UPD.RUN"}));
    // The newest is chosen by number: 260602 beats 260601, and 99 loses to both though it would
    // sort last as text.
    EXPECT_EQ(NewestCandidate(c, "zemlyar", suffix), "ZEMLYAR_1.1.260602_UPD.RUN");
    EXPECT_EQ(InstallerVersion("ZEMLYAR_1.1.260602_UPD.RUN", "zemlyar", suffix), "1.1.260602");
    // Without the upper-case file, the first three give 260601; an empty list gives an empty name.
    EXPECT_EQ(NewestCandidate(c.mid(0, 3), "zemlyar", suffix), "zemlyar_1.1.260601_upd.run");
    EXPECT_TRUE(NewestCandidate({}, "zemlyar", suffix).isEmpty());
    // The configured suffix decides which files count.
    EXPECT_EQ(InstallerCandidates(listing, "zemlyar", "_upd.exe"), QStringList({"zemlyar_9.9_upd.exe"}));
}

// The signature binds the file bytes to the remote name, so it fails under another name, with
// another key, after one flipped bit, or with a truncated signature or key, each with its own
// error text.
TEST(UpdateSignature, OnlyTheSignedFileUnderItsOwnNameVerifies) {
    QTemporaryDir dir;
    const QString file = dir.filePath("zemlyar_1.2_upd.run");
    QByteArray content(300000, 'x');
    // Fills the 300000 bytes with a pattern that changes from byte to byte, so flipping one bit
    // later really alters the content.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    WriteBytes(file, content);
    const TUpdateKeyPair key = GenerateUpdateKeyPair();
    const TUpdateKeyPair other = GenerateUpdateKeyPair();
    const TResult<QByteArray> signed_ = SignUpdateFile(key.SecretKey, file, "zemlyar_1.2_upd.run");
    ASSERT_TRUE(signed_) << signed_.Error().toStdString();
    const QByteArray sig = *signed_;
    ASSERT_EQ(sig.size(), kUpdateSignatureBytes);
    EXPECT_TRUE(VerifyUpdateFile(key.PublicKey, file, "zemlyar_1.2_upd.run", sig));
    const QString mismatch = "Підпис не відповідає файлу";
    EXPECT_EQ(VerifyUpdateFile(other.PublicKey, file, "zemlyar_1.2_upd.run", sig).Error(), mismatch);
    // The same bytes offered as another version.
    EXPECT_EQ(VerifyUpdateFile(key.PublicKey, file, "zemlyar_9.9_upd.run", sig).Error(), mismatch);
    EXPECT_EQ(VerifyUpdateFile(key.PublicKey, file, "zemlyar_1.2_upd.run", sig.left(63)).Error(),
              "Підпис має невірну довжину");
    EXPECT_EQ(VerifyUpdateFile(key.PublicKey.left(31), file, "zemlyar_1.2_upd.run", sig).Error(),
              "Відкритий ключ перевірки оновлень відсутній або невірний");
    // Flips the lowest bit of the byte at the midpoint and rewrites the file, keeping the same
    // size.
    content[150000] = char(content[150000] ^ 1);
    WriteBytes(file, content);
    EXPECT_EQ(VerifyUpdateFile(key.PublicKey, file, "zemlyar_1.2_upd.run", sig).Error(), mismatch);
    const QString missing = dir.filePath("missing");
    EXPECT_EQ(VerifyUpdateFile(key.PublicKey, missing, "missing", sig).Error(),
              "Не вдалося відкрити файл " + missing);
    // Signing fails the same way, with its reason.
    EXPECT_EQ(SignUpdateFile(key.SecretKey, missing, "missing").Error(),
              "Не вдалося відкрити файл " + missing);
    // A public key passed as the secret key is refused with the invalid-key text.
    EXPECT_EQ(SignUpdateFile(key.PublicKey, file, "x").Error(), "Невірний секретний ключ підпису");
    // The built-in key is a real key; a test key replaces it only while its scope lasts.
    const QByteArray builtIn = UpdatePublicKey();
    EXPECT_EQ(builtIn.size(), kUpdatePublicKeyBytes);
    {
        // The override lasts only until the closing brace, which the comparison with builtIn after
        // the block depends on.
        TUpdateKeyOverride use(key.PublicKey);
        EXPECT_EQ(UpdatePublicKey(), key.PublicKey);
    }
    EXPECT_EQ(UpdatePublicKey(), builtIn);
}

} // namespace
