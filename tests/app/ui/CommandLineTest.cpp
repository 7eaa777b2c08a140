// The program answers --help and --version and ends, even where there is no display to open a window on.
#include "common/GlobalVar.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, HelpAndVersionWithoutADisplay) {
    // With both display variables removed and the xcb platform forced, the program cannot connect
    // to any window system. It must therefore answer and exit before it opens one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const struct {
        const char* arg;
        const char* start; // of the standard output
    } cases[] = {
        {"--version", "1.1."},
        {"--help", "Використання: zemlyar [ФАЙЛ.xml]\n"},
        {"-h", "Використання: zemlyar [ФАЙЛ.xml]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZEMLYAR_PROGRAM_DIR "/zemlyar"), {QString::fromLatin1(c.arg)});
        // A program that hangs, for example waiting on a display, fails after 30 seconds instead
        // of blocking the run.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.start))) << out.toStdString();
        // Nothing may be printed to standard error, not even a platform warning.
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString());
    }
    QProcess version;
    version.setProcessEnvironment(env);
    // Beyond the prefix check above, the whole output of --version must equal kAppVersion followed
    // by a single newline.
    version.start(QStringLiteral(ZEMLYAR_PROGRAM_DIR "/zemlyar"), {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(version.readAllStandardOutput()), kAppVersion + "\n");
}

} // namespace
