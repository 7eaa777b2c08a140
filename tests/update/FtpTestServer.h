#pragma once
// A real FTP server for the update tests: tests/update/ftp_server.py (pyftpdlib) on 127.0.0.1, serving a
// temporary folder; stopped when the object goes.
#include "common/Ini.h"
#include "update/UpdateSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TFtpTestServer {
public:
    static constexpr const char* kUser = "updater";
    static constexpr const char* kPassword = "Pa55word-12c";

    // options: further arguments of ftp_server.py ("--rate", "65536", "--tls", ...)
    explicit TFtpTestServer(const QStringList& options = {}) {
        // The script path is built from the source-directory macro, and the folder passed with
        // --root was already created by made_'s initialiser.
        QStringList args{QStringLiteral(ZEMLYAR_SOURCE_DIR) + QStringLiteral("/tests/update/ftp_server.py"),
                         QStringLiteral("--root"),
                         Root(),
                         QStringLiteral("--user"),
                         QString::fromLatin1(kUser),
                         QStringLiteral("--password"),
                         QString::fromLatin1(kPassword)};
        args << options;
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral("/usr/bin/python3"), args);
        // If Python cannot be started, the constructor returns here with port_ still 0.
        if (!process_.waitForStarted(10000)) return;
        QByteArray out;
        // Reads until a whole line has arrived or 20 s pass with no output; a first line of "PORT
        // 40123\n" gives port_ = 40123.
        while (!out.contains('\n') && process_.waitForReadyRead(20000))
            out += process_.readAllStandardOutput();
        if (out.startsWith("PORT ")) port_ = out.mid(5).trimmed().toInt();
        // A missing or unparsable port marks the current test failed but lets it go on, with the
        // script's stderr as the reason.
        if (port_ == 0)
            ADD_FAILURE() << "FTP server did not start: " << process_.readAllStandardError().toStdString();
    }
    ~TFtpTestServer() { Stop(); }

    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        // terminate asks the script to exit; kill follows only if it has not finished within 5 s.
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    int Port() const { return port_; }
    QString Root() const { return root_.path() + QStringLiteral("/srv"); }
    QString Scratch() const { return root_.path(); } // beside the served folder, not served

    void Publish(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(Root());
        QFile f(Root() + '/' + name);
        // Being an ASSERT inside a void member, a failed open returns from Publish only, not from
        // the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // The settings section the program reads, pointing at this server.
    void WriteSettings(const QString& iniFile, const QString& password = QString::fromLatin1(kPassword),
                       const QString& caFile = QString()) const {
        auto put = [&](const char* key, const QString& value) {
            IniWriteString(iniFile, kUpdateSection, QString::fromLatin1(key), value);
        };
        put("Host", QStringLiteral("127.0.0.1"));
        put("Port", QString::number(port_));
        put("User", QString::fromLatin1(kUser));
        put("Password", password);
        if (!caFile.isEmpty()) put("CaFile", caFile);
    }

private:
    QTemporaryDir root_;
    // Declared after root_ so it runs once the temporary directory exists and before the
    // constructor body starts the script on that folder.
    bool made_ = QDir().mkpath(root_.path() + QStringLiteral("/srv"));
    QProcess process_;
    int port_ = 0;
};
