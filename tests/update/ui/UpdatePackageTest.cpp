// The update package end to end: scripts/make-update builds a newer version of the built program, a real FTP
// server publishes it with its signature, the update window finds, downloads, verifies and starts it, and
// the installer replaces the program in a copy of the program folder while the user's data stay.
#include "update/ui/TFormUpdateProgram.h"

#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "support/TestSupport.h"
#include "update/FtpTestServer.h"
#include "update/UpdateSession.h"
#include "update/UpdateSignature.h"
#include "update/UpdateTexts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace UpdateTexts;

namespace {

const QString kVersion = QStringLiteral("1.1.260601");
const QString kPackage = QStringLiteral("zemlyar_1.1.260601_upd.run");

// Output and errors come back merged and trimmed. When rc is given, it receives the exit code
// after a normal exit and -1 after a crash.
QString RunTool(const QString& program, const QStringList& args, int* rc = nullptr, int timeoutMs = 120000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    if (rc) *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll()).trimmed();
}

// The trailing "/." makes cp copy what is inside from, hidden files included, rather than the
// folder itself. Because this helper returns void, a failed ASSERT ends only the helper, not the
// calling test.
void CopyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    int rc = -1;
    RunTool(QStringLiteral("cp"), {QStringLiteral("-a"), from + QStringLiteral("/."), to}, &rc);
    ASSERT_EQ(rc, 0);
}

// The package of a newer version, built once for the suite from the program folder plus two templates.
class UpdatePackage : public ::testing::Test {
protected:
    // Shared by every test in the suite: the folder that holds the key, the source copy and the
    // output. package stays empty when the build failed, so each test's first ASSERT stops it at
    // once.
    static inline QTemporaryDir* dir = nullptr;
    static inline TUpdateKeyPair key;
    static inline QString package;

    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        key = GenerateUpdateKeyPair();
        const QString secret = dir->filePath("maker.key");
        // make-update receives the secret key as hex text in a file named by --key.
        WriteBytes(secret, key.SecretKey.toHex());
        const QString from = dir->filePath("program");
        CopyTree(QStringLiteral(ZEMLYAR_PROGRAM_DIR), from);
        // The new template contents that the install test later expects to see.
        WriteBytes(from + "/Templ/a.odt", "shipped a, new");
        WriteBytes(from + "/Templ/b.odt", "shipped b, new");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // BUILD_DIR is set to the folder that contains the built program folder.
        env.insert("BUILD_DIR", QFileInfo(QStringLiteral(ZEMLYAR_PROGRAM_DIR)).absolutePath());
        QProcess make;
        make.setProcessEnvironment(env);
        make.setProcessChannelMode(QProcess::MergedChannels);
        make.start(QStringLiteral(ZEMLYAR_SOURCE_DIR) + "/scripts/make-update",
                   {"--key", secret, "--version", kVersion, "--from", from, "--out", dir->filePath("out")});
        // Up to 300 s for the build. A failed build is reported once here, rather than once in
        // every test.
        make.waitForFinished(300000);
        package = dir->filePath("out/" + kPackage);
        if (make.exitCode() != 0 || !QFileInfo::exists(package)) {
            ADD_FAILURE() << "make-update failed: " << make.readAll().toStdString();
            package.clear();
        }
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir removes the key, the copy and the built package.
        delete dir;
        dir = nullptr;
    }

    // A program folder as installed: the built program with the user's data.
    static void MakeInstalledFolder(const QString& folder) {
        CopyTree(QStringLiteral(ZEMLYAR_PROGRAM_DIR), folder);
        // The previous update recorded the templates it shipped; the user has changed b since.
        auto sum = [](const QByteArray& b) {
            return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
        };
        // Each manifest line is a SHA-256 hex sum, two spaces and a relative path. a's file
        // matches its recorded sum, while b's does not, which marks b as changed by the user.
        WriteBytes(folder + "/.update-manifest",
                   sum("shipped a, old") + "  Templ/a.odt\n" + sum("shipped b, old") + "  Templ/b.odt\n");
        WriteBytes(folder + "/Templ/a.odt", "shipped a, old");
        WriteBytes(folder + "/Templ/b.odt", "my own b");
    }

    // Polls update.log every 100 ms for up to 60 s, until it holds either the completion word or
    // the failure phrase. The log as last read is returned in both cases.
    static QString WaitForInstaller(const QString& folder) {
        for (int i = 0; i < 600; ++i) {
            const QString log = QString::fromUtf8(ReadBytes(folder + "/update.log"));
            if (log.contains("завершено") || log.contains("не вдалося")) return log;
            QTest::qWait(100);
        }
        return QString::fromUtf8(ReadBytes(folder + "/update.log"));
    }
};

TEST_F(UpdatePackage, FoundDownloadedVerifiedStartedAndInstalled) {
    ASSERT_FALSE(package.isEmpty());
    TTestProgramDir program;
    MakeInstalledFolder(program.Path());
    // The user's settings and plot database, which must come through byte for byte.
    TFtpTestServer server;
    server.WriteSettings(GlobalVar().Settings.IniFile);
    // An extra setting that the update must carry through untouched.
    IniWriteString(GlobalVar().Settings.IniFile, "INTERFACE", "ACT_COORD_TO", "3");
    // The explicit length 16 keeps the NUL at the end of the SQLite header, and 4000 filler bytes
    // follow it.
    QByteArray plots("SQLite format 3\0", 16);
    plots += QByteArray(4000, '\x5a');
    WriteBytes(program.File("data.db"), plots);
    const QByteArray settings = ReadBytes(GlobalVar().Settings.IniFile);

    server.Publish(kPackage, ReadBytes(package));
    server.Publish(kPackage + ".sig", ReadBytes(package + ".sig"));
    // "1.1.99" sorts above "1.1.260601" as text ('9' > '2') but below it as numbers (99 < 260601).
    // The question must name kVersion, which shows that versions are compared as numbers.
    server.Publish("zemlyar_1.1.99_upd.run", "older by number, newer as text");

    TUpdateKeyOverride trust(key.PublicKey);
    TRecordingSink sink;
    sink.answers = {TMsgButton::Yes};
    auto* form = new TFormUpdateProgram(QStringLiteral("zemlyar"));
    form->show();
    auto* gauge = form->findChild<QProgressBar*>("ProgressBarFTP");
    auto* check = form->findChild<QPushButton*>("BCheck");
    auto* stop = form->findChild<QPushButton*>("BStop");
    ASSERT_TRUE(gauge && check && stop);
    EXPECT_EQ(gauge->format(), kNotChecked);
    EXPECT_TRUE(stop->isHidden());

    int largest = 0;
    bool stopShown = false, checkDisabled = false;
    // Counts only while the gauge shows the download percentage. It keeps the largest value and
    // whether Stop was ever visible and Check ever disabled during the download.
    QObject::connect(gauge, &QProgressBar::valueChanged, [&](int v) {
        if (gauge->format().startsWith("Завантаження: ") && gauge->format().endsWith("%...")) {
            largest = qMax(largest, v);
            stopShown = stopShown || stop->isVisible();
            checkDisabled = checkDisabled || !check->isEnabled();
        }
    });
    bool finished = false;
    QObject::connect(&form->Session(), &TUpdateSession::Finished, [&] { finished = true; });
    QTest::mouseClick(check, Qt::LeftButton);
    for (int i = 0; i < 600 && !finished; ++i)
        QTest::qWait(100);
    ASSERT_TRUE(finished);
    // Detail() is printed only when the gauge text differs, to show why the session ended
    // elsewhere.
    EXPECT_EQ(form->Session().Gauge().Text, kUpdWaiting) << form->Session().Detail().toStdString();
    EXPECT_EQ(sink.questions.value(0), kAskAvailable1 + "\"" + kVersion + "\"" + kAskAvailable2);
    EXPECT_EQ(largest, gauge->maximum());
    // The gauge's maximum is the package size in bytes, and the download reached it.
    EXPECT_EQ(gauge->maximum(), QFileInfo(package).size());
    EXPECT_TRUE(stopShown);
    EXPECT_TRUE(checkDisabled);
    EXPECT_TRUE(check->isEnabled());

    // The installer runs apart from the window, so its result is read from the log it writes in
    // the program folder.
    const QString log = WaitForInstaller(program.Path());
    EXPECT_TRUE(log.contains("Оновлення до версії 1.1.260601 завершено.")) << log.toStdString();
    // The program in the folder now reports the new version.
    EXPECT_EQ(RunTool(program.File("zemlyar"), {"--version"}), kVersion);
    EXPECT_EQ(ReadBytes(GlobalVar().Settings.IniFile), settings);
    EXPECT_EQ(ReadBytes(program.File("data.db")), plots);
    // Templates: the unchanged one is replaced, the user's own stays with the new one beside it.
    EXPECT_EQ(ReadBytes(program.File("Templ/a.odt")), "shipped a, new");
    EXPECT_EQ(ReadBytes(program.File("Templ/b.odt")), "my own b");
    EXPECT_EQ(ReadBytes(program.File("Templ/b.odt.new")), "shipped b, new");
    QTest::mouseClick(form->findChild<QPushButton*>("BClose"), Qt::LeftButton);
}

TEST_F(UpdatePackage, KeepsTheUsersDataAndRollsBack) {
    ASSERT_FALSE(package.isEmpty());
    QTemporaryDir tmp;
    // A Cyrillic name with a space, which the installer's path handling must survive.
    const QString folder = tmp.filePath("Земляр програма");
    MakeInstalledFolder(folder);
    const QStringList userData{"zemlyar.ini",
                               "проекция.ini",
                               "data.db",
                               "ref.db",
                               "connection_db.string",
                               "connection_ref.string",
                               "columns_dilanky.dat",
                               "ADDR.dat",
                               "POPUL.dat",
                               "googleprofile.dat",
                               "usercolors.dat",
                               "AGRO.dat"};
    for (const QString& f : userData)
        WriteBytes(folder + '/' + f, "user's " + f.toUtf8());
    // A shipped file edited by hand. The update replaces it with the shipped copy, and the
    // rollback must bring the edit back.
    WriteBytes(folder + "/NGO.dat", "edited by hand");
    const QByteArray oldProgram = ReadBytes(folder + "/zemlyar");

    int rc = -1;
    // The path is passed in double quotes here and without them in the rollback run, so both forms
    // of /srcdir are exercised.
    const QString out = RunTool(package, {"/srcdir=\"" + folder + "\""}, &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
    EXPECT_EQ(RunTool(folder + "/zemlyar", {"--version"}), kVersion);
    for (const QString& f : userData)
        EXPECT_EQ(ReadBytes(folder + '/' + f), "user's " + f.toUtf8()) << f.toStdString();
    EXPECT_EQ(ReadBytes(folder + "/NGO.dat"), ReadBytes(QStringLiteral(ZEMLYAR_PROGRAM_DIR) + "/NGO.dat"));

    // The rollback puts back every replaced file and removes the added ones.
    RunTool(package, {"/srcdir=" + folder, "/rollback"}, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(ReadBytes(folder + "/zemlyar"), oldProgram);
    EXPECT_EQ(ReadBytes(folder + "/NGO.dat"), "edited by hand");
    EXPECT_FALSE(QFileInfo::exists(folder + "/Templ/b.odt.new"));
    // The rollback restores the manifest to what the installed folder had, which lists b.
    EXPECT_TRUE(ReadBytes(folder + "/.update-manifest").contains("  Templ/b.odt\n"));
    EXPECT_FALSE(ReadBytes(folder + "/.update-manifest").contains("zemlyar-ngo"));
    for (const QString& f : userData)
        EXPECT_EQ(ReadBytes(folder + '/' + f), "user's " + f.toUtf8()) << f.toStdString();
}

TEST_F(UpdatePackage, RefusesADamagedPackageAndWaitsForTheProgram) {
    ASSERT_FALSE(package.isEmpty());
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("program");
    MakeInstalledFolder(folder);
    const QByteArray oldProgram = ReadBytes(folder + "/zemlyar");

    // A package cut short does not touch the folder.
    const QString damaged = tmp.filePath(kPackage);
    // The last 5000 bytes are dropped. The installer must refuse the package with exit code 1 and
    // a message about damage, and leave the program untouched.
    WriteBytes(damaged, ReadBytes(package).chopped(5000));
    // A file written this way has no execute bit, so the owner gets it before the package is run.
    QFile::setPermissions(damaged, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    int rc = -1;
    const QString out = RunTool(damaged, {"/srcdir=" + folder}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(out.contains("пошкоджений")) << out.toStdString();
    EXPECT_EQ(ReadBytes(folder + "/zemlyar"), oldProgram);

    // While the program runs from the folder, nothing is replaced; once it ends, the installer goes on.
    QFile::remove(folder + "/zemlyar");
    // The program file becomes a copy of /bin/sleep. Run with 60, it keeps a process executing
    // from the folder.
    QFile::copy("/bin/sleep", folder + "/zemlyar");
    QProcess running;
    running.start(folder + "/zemlyar", {"60"});
    ASSERT_TRUE(running.waitForStarted());
    QProcess installer;
    installer.start(package, {"/srcdir=" + folder});
    ASSERT_TRUE(installer.waitForStarted());
    // After 1.5 s the installer must still be waiting, and the file must not yet be replaced.
    EXPECT_FALSE(installer.waitForFinished(1500));
    EXPECT_EQ(ReadBytes(folder + "/zemlyar"), ReadBytes("/bin/sleep"));
    running.kill();
    running.waitForFinished();
    // Once the running process is killed, the installer has up to 60 s to finish the update.
    ASSERT_TRUE(installer.waitForFinished(60000));
    EXPECT_EQ(installer.exitCode(), 0) << installer.readAll().toStdString();
    EXPECT_EQ(RunTool(folder + "/zemlyar", {"--version"}), kVersion);
}

} // namespace
