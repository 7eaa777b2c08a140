// The update session against a real FTP server on the loopback address.
#include "update/UpdateSession.h"

#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "support/TestSupport.h"
#include "update/FtpTestServer.h"
#include "update/UpdateSignature.h"
#include "update/UpdateTexts.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

using namespace UpdateTexts;

namespace {

// One version above 1.1.260527, the current version Session() sets by default.
const QString kNew = QStringLiteral("zemlyar_1.1.260601_upd.run");

// Builds a shell script header padded with a seed-dependent pattern to exactly size bytes, so
// seeds 1 and 2 give different content of the same size, e.g. two 100000-byte installers;
// left(size) also trims the header when size is smaller.
QByteArray InstallerBytes(int size, char seed = 1) {
    QByteArray b = QByteArrayLiteral("#!/bin/sh\nexit 0\n");
    b.reserve(size);
    while (b.size() < size)
        b.append(char(b.size() * 31 + seed));
    return b.left(size);
}

// Each test gets a fresh program folder, a sink recording messages, questions and scripted
// answers, and a new key pair whose public half replaces the built-in key for the test's lifetime,
// so files signed with key.SecretKey verify; keyUse must stay declared after key because it is
// initialised from key.PublicKey.
class UpdateSessionTest : public ::testing::Test {
protected:
    TTestProgramDir program;
    TRecordingSink sink;
    TUpdateKeyPair key = GenerateUpdateKeyPair();
    TUpdateKeyOverride keyUse{key.PublicKey};
    QList<QStringList> started; // program, then its arguments

    // Writes the bytes to a scratch file in the program folder and signs them under name; a
    // signing failure yields an empty signature instead of stopping the test.
    QByteArray Sign(const QByteArray& bytes, const QString& name, const QByteArray& secret) {
        const QString path = QDir(program.Path()).filePath(QStringLiteral("to-sign"));
        WriteBytes(path, bytes);
        return SignUpdateFile(secret, path, name).ValueOr({});
    }
    // Publishes the installer with its .sig beside it, signed with the fixture's secret key.
    void PublishSigned(TFtpTestServer& server, const QString& name, const QByteArray& bytes) {
        server.Publish(name, bytes);
        server.Publish(name + ".sig", Sign(bytes, name, key.SecretKey));
    }
    // The starter replaces launching a process: it records the program and arguments in started
    // and reports success, so tests can see what would have run.
    std::unique_ptr<TUpdateSession> Session(const QString& current = QStringLiteral("1.1.260527")) {
        auto s = std::make_unique<TUpdateSession>(QStringLiteral("zemlyar"), UpdateContextOf(GlobalVar()));
        s->SetCurrentVersion(current);
        s->SetSettleMilliseconds(0);
        s->SetStarter([this](const QString& p, const QStringList& a) {
            started << (QStringList{p} + a);
            return true;
        });
        return s;
    }
    // Starts a check and spins a local event loop until Finished, or quits after 60 s; onChange
    // runs on every Changed while the loop runs. Afterwards the session must be idle again, with
    // Check enabled and Stop hidden.
    static void Run(TUpdateSession& s, const std::function<void()>& onChange = {}) {
        bool done = false;
        QEventLoop loop;
        const auto c1 = QObject::connect(&s, &TUpdateSession::Finished, &loop, [&] {
            done = true;
            loop.quit();
        });
        // Stays a default connection when no onChange is given, so the disconnect below has
        // nothing to undo.
        QMetaObject::Connection c2;
        if (onChange) c2 = QObject::connect(&s, &TUpdateSession::Changed, &loop, onChange);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        s.Check();
        // Check may emit Finished before returning, so done is tested first; entering the loop
        // then would wait for the full timeout.
        if (!done) loop.exec();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        // These ASSERTs return from Run only; the calling test continues to its own expectations.
        ASSERT_TRUE(done) << "the check did not end";
        ASSERT_TRUE(s.CheckEnabled());
        ASSERT_FALSE(s.StopVisible());
    }
    // Hidden files are listed too, so a leftover .part or .sig makes the list non-empty.
    QStringList DownloadFolderFiles() const {
        return QDir(GlobalVar().Settings.TempDir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QString Local(const QString& name) const { return GlobalVar().Settings.TempDir + '/' + name; }
};

// Each published file holds a single byte and Cancel declines the download offer. Every case must
// end with a full gauge, nothing started and an empty download folder. Only the Available case
// asks a question, naming the found version in quotes.
TEST_F(UpdateSessionTest, CheckOutcomes) {
    struct Case {
        const char* title;
        QStringList files;
        QStringList serverOptions;
        bool wrongPassword;
        QString text;
        TGaugeColour colour;
    } cases[] = {
        {"available, download declined",
         {kNew, "zemlyar_1.1.260527_upd.run"},
         {},
         false,
         kCheckAvailable + "1.1.260601",
         TGaugeColour::Working},
        {"up to date", {"zemlyar_1.1.260527_upd.run"}, {}, false, kCheckLatest, TGaugeColour::Latest},
        {"newer here (numeric, not text order)",
         {"zemlyar_1.1.99_upd.run"},
         {},
         false,
         kCheckNewer,
         TGaugeColour::Latest},
        {"no candidate",
         {"readme.txt", "other_2.0_upd.run", "zemlyar_2.0_upd.exe"},
         {},
         false,
         kCheckNone,
         TGaugeColour::Working},
        {"login refused", {kNew}, {}, true, kCheckConnectFail, TGaugeColour::Failure},
        {"listing refused", {kNew}, {"--refuse-list"}, false, kCheckListFail, TGaugeColour::Failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A new server per case listens on a new port, which WriteSettings then records in the
        // settings file.
        TFtpTestServer server(c.serverOptions);
        for (const QString& f : c.files)
            server.Publish(f, "x");
        server.WriteSettings(GlobalVar().Settings.IniFile,
                             c.wrongPassword ? "wrong" : TFtpTestServer::kPassword);
        sink.Clear();
        sink.answers = {TMsgButton::Cancel};
        auto s = Session();
        Run(*s);
        EXPECT_EQ(s->Gauge().Text, c.text);
        EXPECT_EQ(s->Gauge().Colour, c.colour);
        EXPECT_EQ(s->Gauge().Position, s->Gauge().Maximum);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_TRUE(DownloadFolderFiles().isEmpty());
        if (c.text.startsWith(kCheckAvailable))
            EXPECT_EQ(sink.questions, QStringList({kAskAvailable1 + "\"1.1.260601\"" + kAskAvailable2}));
        else
            EXPECT_TRUE(sink.questions.isEmpty());
    }
}

TEST_F(UpdateSessionTest, AnInstalledProgramOnlyTellsOfTheUpdate) {
    TFtpTestServer server;
    PublishSigned(server, kNew, InstallerBytes(1000));
    server.WriteSettings(GlobalVar().Settings.IniFile);
    GlobalVar().Settings.UserDir = program.File("user"); // read-only install: data in the user's folder
    auto s = Session();
    Run(*s);
    EXPECT_EQ(s->Gauge().Text, kCheckAvailable + "1.1.260601");
    EXPECT_EQ(sink.Texts(), QStringList({kInstalledByPackage}));
    EXPECT_TRUE(sink.questions.isEmpty());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(DownloadFolderFiles().isEmpty());
}

// With no server in the settings the check fails at once with kCheckNoServer; then a port taken
// from a server that has already stopped gives a failed connection.
TEST_F(UpdateSessionTest, WithoutServerOrReachableServerTheCheckSaysSo) {
    auto s = Session();
    Run(*s);
    EXPECT_EQ(s->Gauge().Text, kCheckNoServer);
    EXPECT_EQ(s->Gauge().Colour, TGaugeColour::Failure);

    // A port where nothing listens.
    int port = 0;
    {
        // The server is destroyed at the closing brace, so nothing listens on its port when the
        // check runs.
        TFtpTestServer gone;
        port = gone.Port();
    }
    IniWriteString(GlobalVar().Settings.IniFile, kUpdateSection, "Host", "127.0.0.1");
    IniWriteString(GlobalVar().Settings.IniFile, kUpdateSection, "Port", QString::number(port));
    Run(*s);
    EXPECT_EQ(s->Gauge().Text, kCheckConnectFail);
    EXPECT_EQ(s->Gauge().Colour, TGaugeColour::Failure);
}

// On each Changed in the transfer phase the gauge must show the percentage text, with a maximum
// equal to the file size, Stop visible and Check disabled; the positions seen are kept for the
// order check.
TEST_F(UpdateSessionTest, DownloadsVerifiesAndStartsTheInstaller) {
    TFtpTestServer server;
    const QByteArray bytes = InstallerBytes(700000);
    PublishSigned(server, kNew, bytes);
    server.WriteSettings(GlobalVar().Settings.IniFile);
    sink.answers = {TMsgButton::Yes};
    auto s = Session();
    QList<qint64> positions;
    Run(*s, [&] {
        if (s->Phase() == TUpdateSession::TPhase::Transfer) {
            positions << s->Gauge().Position;
            EXPECT_EQ(s->Gauge().Maximum, bytes.size());
            EXPECT_TRUE(s->StopVisible());
            EXPECT_FALSE(s->CheckEnabled());
            EXPECT_TRUE(s->Gauge().Text.startsWith("Завантаження: ")) << s->Gauge().Text.toStdString();
            EXPECT_TRUE(s->Gauge().Text.endsWith("%...")) << s->Gauge().Text.toStdString();
        }
    });
    // A successful run ends waiting for the installer; Detail is printed if it does not.
    EXPECT_EQ(s->Gauge().Text, kUpdWaiting) << s->Detail().toStdString();
    ASSERT_EQ(started.size(), 1);
    // The downloaded file is started from the download folder, with /srcdir= naming the program
    // folder.
    EXPECT_EQ(started[0], QStringList({Local(kNew), "/srcdir=" + GlobalVar().Settings.ProgramDir}));
    EXPECT_EQ(ReadBytes(Local(kNew)), bytes);
    EXPECT_TRUE(QFileInfo(Local(kNew)).isExecutable());
    // The installer and its signature stay behind, and no .part file remains.
    EXPECT_EQ(DownloadFolderFiles(), QStringList({kNew, kNew + ".sig"}));
    EXPECT_FALSE(positions.isEmpty());
    // Progress must never go backwards.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(sink.Texts(), QStringList({kStartInfo1 + "zemlyar" + kStartInfo2}));
}

TEST_F(UpdateSessionTest, FailedDownloadsLeaveNothingToStart) {
    struct Case {
        const char* title;
        QStringList serverOptions;
        enum { Good, OtherKey, OtherFile, NoSignature } signature;
        QString text;
        QString detail; // the underlying reason, where the case decides it
    } cases[] = {
        {"transfer cut off half-way", {"--cut-after", "200000"}, Case::Good, kDlTransferFail, {}},
        {"SIZE smaller than the file", {"--size-offset", "-10"}, Case::Good, kDlSizeMismatch, {}},
        {"SIZE refused", {"--refuse-size"}, Case::Good, kDlSizeFail, {}},
        {"SIZE beyond 1 GB", {"--size-offset", "1073741824"}, Case::Good, kDlSizeBeyond, "1074241824"},
        {"signed with another key", {}, Case::OtherKey, kDlBadSignature, "Підпис не відповідає файлу"},
        {"signature of another file", {}, Case::OtherFile, kDlBadSignature, "Підпис не відповідає файлу"},
        {"no signature", {}, Case::NoSignature, kDlNoSignature, {}},
    };
    // 500000 bytes: with --size-offset 1073741824 the announced size is 1073741824 + 500000 =
    // 1074241824, the number the detail must show.
    const QByteArray bytes = InstallerBytes(500000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TFtpTestServer server(c.serverOptions);
        server.Publish(kNew, bytes);
        // Good, OtherKey and OtherFile publish a .sig and NoSignature publishes none; OtherFile
        // signs seed-2 bytes of the same size under the same name.
        if (c.signature == Case::Good) server.Publish(kNew + ".sig", Sign(bytes, kNew, key.SecretKey));
        if (c.signature == Case::OtherKey)
            server.Publish(kNew + ".sig", Sign(bytes, kNew, GenerateUpdateKeyPair().SecretKey));
        if (c.signature == Case::OtherFile)
            server.Publish(kNew + ".sig", Sign(InstallerBytes(500000, 2), kNew, key.SecretKey));
        server.WriteSettings(GlobalVar().Settings.IniFile);
        sink.answers = {TMsgButton::Yes};
        auto s = Session();
        Run(*s);
        EXPECT_EQ(s->Gauge().Text, c.text) << s->Detail().toStdString();
        // Only cases with a fixed underlying reason compare Detail.
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(s->Detail(), c.detail);
        }
        EXPECT_EQ(s->Gauge().Colour, TGaugeColour::Failure);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_TRUE(DownloadFolderFiles().isEmpty()) << DownloadFolderFiles().join(", ").toStdString();
    }
}

TEST_F(UpdateSessionTest, AServerSendingMoreThanItAnnouncedIsCutOffAtOnce) {
    // SIZE says 100 bytes, the server sends a mebibyte slowly: nothing beyond the 100 bytes reaches the disk.
    const QByteArray bytes = InstallerBytes(1 << 20);
    // The offset 100 - 1048576 = -1048476 makes SIZE announce 100 bytes while the full mebibyte is
    // sent at the limited rate; the .part size sampled on each transfer Changed must stay at or
    // below 100.
    TFtpTestServer server({"--size-offset", QString::number(100 - bytes.size()), "--rate", "131072"});
    PublishSigned(server, kNew, bytes);
    server.WriteSettings(GlobalVar().Settings.IniFile);
    sink.answers = {TMsgButton::Yes};
    auto s = Session();
    qint64 largestPart = 0;
    Run(*s, [&] {
        if (s->Phase() == TUpdateSession::TPhase::Transfer)
            largestPart = std::max(largestPart, QFileInfo(Local(kNew + ".part")).size());
    });
    EXPECT_EQ(s->Gauge().Text, kDlSizeMismatch) << s->Detail().toStdString();
    EXPECT_EQ(s->Gauge().Colour, TGaugeColour::Failure);
    EXPECT_LE(largestPart, 100);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(DownloadFolderFiles().isEmpty()) << DownloadFolderFiles().join(", ").toStdString();
}

// The server is throttled so Stop can be pressed once the first bytes arrive; Stop must show
// kDlStopped at once and, after the check ends, leave nothing in the download folder.
TEST_F(UpdateSessionTest, StopDuringASlowTransfer) {
    TFtpTestServer server({"--rate", "65536"});
    PublishSigned(server, kNew, InstallerBytes(1 << 20));
    server.WriteSettings(GlobalVar().Settings.IniFile);
    sink.answers = {TMsgButton::Yes};
    auto s = Session();
    bool stopped = false;
    Run(*s, [&] {
        // stopped keeps later Changed signals from calling Stop again.
        if (!stopped && s->Phase() == TUpdateSession::TPhase::Transfer && s->Gauge().Position > 0) {
            stopped = true;
            s->Stop();
            EXPECT_EQ(s->Gauge().Text, kDlStopped);
        }
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(s->Gauge().Text, kDlStopped);
    EXPECT_EQ(s->Gauge().Colour, TGaugeColour::Failure);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(DownloadFolderFiles().isEmpty()) << DownloadFolderFiles().join(", ").toStdString();

    // The next download starts afresh: nothing asks whether to download again.
    server.Stop();
    TFtpTestServer fast;
    PublishSigned(fast, kNew, InstallerBytes(1 << 20));
    fast.WriteSettings(GlobalVar().Settings.IniFile);
    sink.Clear();
    sink.answers = {TMsgButton::Yes};
    Run(*s);
    EXPECT_EQ(s->Gauge().Text, kUpdWaiting) << s->Detail().toStdString();
    EXPECT_EQ(sink.questions.size(), 1);
    EXPECT_EQ(started.size(), 1);
}

// After one full download, the installer and its .sig sit in the download folder while the server
// holds other bytes under the same name; in each case the second answer goes to the
// already-downloaded question kAskExists.
TEST_F(UpdateSessionTest, AnInstallerAlreadyDownloaded) {
    TFtpTestServer server;
    const QByteArray first = InstallerBytes(100000, 1);
    PublishSigned(server, kNew, first);
    server.WriteSettings(GlobalVar().Settings.IniFile);
    sink.answers = {TMsgButton::Yes};
    auto s = Session();
    Run(*s);
    ASSERT_EQ(started.size(), 1);
    // The server now holds other bytes under the same name.
    const QByteArray second = InstallerBytes(100000, 2);
    PublishSigned(server, kNew, second);

    struct Case {
        const char* title;
        TMsgButton answer;
        bool tamper;
        QString text;
        int starts;
        QByteArray local; // empty: no file left
    } cases[] = {
        {"Cancel", TMsgButton::Cancel, false, kUpdCancelled, 0, first},
        {"No starts the file there", TMsgButton::No, false, kUpdWaiting, 1, first},
        {"No over a changed file", TMsgButton::No, true, kDlBadSignature, 0, {}},
        {"Yes downloads again", TMsgButton::Yes, false, kUpdWaiting, 1, second},
    };
    // A case that removed the local installer gets the first bytes and their signature back, so
    // the next case starts from the same local file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (!QFileInfo::exists(Local(kNew))) {
            WriteBytes(Local(kNew), first);
            WriteBytes(Local(kNew + ".sig"), Sign(first, kNew, key.SecretKey));
        }
        // One changed byte at offset 5000 breaks the local signature, so No (use the local file)
        // ends in kDlBadSignature and leaves no file.
        if (c.tamper) {
            QByteArray changed = first;
            changed[5000] = 'Z';
            WriteBytes(Local(kNew), changed);
        }
        started.clear();
        sink.Clear();
        // The first Yes accepts the download offer; c.answer answers kAskExists.
        sink.answers = {TMsgButton::Yes, c.answer};
        Run(*s);
        EXPECT_EQ(sink.questions.value(1), kAskExists);
        EXPECT_EQ(s->Gauge().Text, c.text) << s->Detail().toStdString();
        EXPECT_EQ(started.size(), c.starts);
        EXPECT_EQ(ReadBytes(Local(kNew)), c.local);
        // No case may leave a partial download behind.
        EXPECT_FALSE(QFileInfo::exists(Local(kNew + ".part")));
    }
}

// The server requires TLS with a self-made certificate; without CaFile the client rejects the
// certificate and the check ends at connecting.
TEST_F(UpdateSessionTest, ExplicitTlsWhenTheServerOffersIt) {
    const QString cert = program.File("server.pem");
    TFtpTestServer server({"--tls", cert, program.File("server.key"), "--require-tls"});
    PublishSigned(server, kNew, InstallerBytes(50000));
    sink.answers = {TMsgButton::Yes};
    auto s = Session();

    // A certificate nobody vouches for ends at the connection.
    server.WriteSettings(GlobalVar().Settings.IniFile);
    Run(*s);
    EXPECT_EQ(s->Gauge().Text, kCheckConnectFail);

    // Trusted, the whole exchange runs over TLS (the server refuses anything else); so it does with
    // Tls=required.
    for (const char* tls : {"", "required"}) {
        SCOPED_TRACE(tls);
        // Adding the certificate as CaFile lets the client trust it; the Tls key is written
        // separately, where an empty value means the default.
        server.WriteSettings(GlobalVar().Settings.IniFile, TFtpTestServer::kPassword, cert);
        IniWriteString(GlobalVar().Settings.IniFile, kUpdateSection, "Tls", tls);
        // Removing the local files keeps the already-downloaded question away, which would
        // otherwise take a second answer.
        QFile::remove(Local(kNew));
        QFile::remove(Local(kNew + ".sig"));
        started.clear();
        sink.answers = {TMsgButton::Yes};
        Run(*s);
        EXPECT_EQ(s->Gauge().Text, kUpdWaiting) << s->Detail().toStdString();
        EXPECT_EQ(started.size(), 1);
    }
}

// The plain server writes each command it receives to the record file, so the presence of USER or
// PASS shows whether the account was sent.
TEST_F(UpdateSessionTest, TlsRequiredRefusesAServerWithoutIt) {
    const QString record = program.File("commands.txt");
    TFtpTestServer plain({"--record", record});
    PublishSigned(plain, kNew, InstallerBytes(50000));
    plain.WriteSettings(GlobalVar().Settings.IniFile);
    const struct {
        const char* tls;
        QString text;
        bool loggedIn;
    } cases[] = {
        // Today's default: plain FTP when the server has no TLS.
        {"", kCheckAvailable + "1.1.260601", true},
        {"Try", kCheckAvailable + "1.1.260601", true},
        // Required: refused before the account is sent, the cause and the setting named.
        {"required", kCheckTlsRefused, false},
        {"REQUIRED", kCheckTlsRefused, false},
        {"yes",
         kCheckSettings +
             "Невідоме значення Tls=yes у розділі UPDATE файлу налаштувань (можливі: try, required)",
         false},
    };
    // Tls values match regardless of case, so REQUIRED behaves as required; an unknown value stops
    // the check with a settings message naming the value and the allowed ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tls);
        // Removing the record before each case leaves only that case's commands in it.
        QFile::remove(record);
        IniWriteString(GlobalVar().Settings.IniFile, kUpdateSection, "Tls", c.tls);
        sink.Clear();
        sink.answers = {TMsgButton::Cancel};
        auto s = Session();
        Run(*s);
        EXPECT_EQ(s->Gauge().Text, c.text) << s->Detail().toStdString();
        // A check that logs in and finds the update stays Working because the offer is cancelled;
        // every refusal ends as Failure.
        EXPECT_EQ(s->Gauge().Colour, c.loggedIn ? TGaugeColour::Working : TGaugeColour::Failure);
        const QStringList commands = QString::fromLatin1(ReadBytes(record)).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(commands.contains("USER") || commands.contains("PASS"), c.loggedIn)
            << commands.join(' ').toStdString();
        EXPECT_TRUE(started.isEmpty());
    }
}

} // namespace
