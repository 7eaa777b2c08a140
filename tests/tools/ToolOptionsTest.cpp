// Every command-line tool answers -h and --version without needing anything else.
#include "common/GlobalVar.h"
#include "support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct TToolRun {
    int status = -1;
    QString out, err;
};

TToolRun RunTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ZEMLYAR_PROGRAM_DIR "/") + tool, args);
    TToolRun r;
    // A tool still running after 60 seconds yields the default result with a status of -1 and
    // empty streams, so the test fails instead of hanging.
    if (!p.waitForFinished(60000)) return r;
    // A crash counts as status -1 rather than its exit code, so it can never pass the zero-status
    // checks.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(ToolOptions, VersionAndHelpOfEveryTool) {
    for (const char* tool : {"zemlyar-ngo", "testerxml", "zemlyar-dbtool", "zemlyar-coord", "zemlyar-td"}) {
        SCOPED_TRACE(tool);
        const QString name = QString::fromLatin1(tool);
        const TToolRun version = RunTool(name, {QStringLiteral("--version")});
        EXPECT_EQ(version.status, 0);
        // The version line must match byte for byte: the tool's own name, one space, kAppVersion
        // and a single newline, for example "zemlyar-td " + kAppVersion + "\n".
        EXPECT_EQ(version.out, name + QLatin1Char(' ') + kAppVersion + QLatin1Char('\n'));
        EXPECT_EQ(version.err, QString());
        // Each help spelling is run on its own. The text must name the tool and mention --version,
        // and nothing may reach the error stream.
        for (const char* help : {"-h", "--help"}) {
            const TToolRun r = RunTool(name, {QString::fromLatin1(help)});
            EXPECT_EQ(r.status, 0) << help;
            EXPECT_TRUE(r.out.contains(name)) << help << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(QStringLiteral("--version"))) << help << r.out.toStdString();
            EXPECT_EQ(r.err, QString()) << help;
        }
    }
}

} // namespace
