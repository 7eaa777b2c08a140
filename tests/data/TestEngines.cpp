/*
 * Provides the test databases for each engine: for SQLite an empty reference file and the default
 * connection strings, for PostgreSQL fresh databases on one private server started the first time
 * one is needed. TPostgresServer is a process-wide single instance that runs initdb and pg_ctl
 * through RunAs in a temporary folder, keeps whether the start succeeded, and is stopped by a
 * gtest environment after all tests. NewPostgresDatabase starts the server, creates a uniquely
 * named database through RunAsAdmin (and, for the own-schema engine, also a role and a schema) and
 * returns a connection string. TTestDatabases holds a main and a reference string and writes both
 * as the program's connection files.
 */
#include "data/TestEngines.h"

#include "data/ConnectionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

const char* const kPgBin = "/usr/lib/postgresql/15/bin";

// Runs a program with its arguments (no shell), as the postgres user when this process is root; output
// goes to the log file. The exit code, or -1 when it could not start.
int RunAs(const std::vector<std::string>& args, const std::string& log) {
    // Under root the command is wrapped in runuser, because the PostgreSQL server tools refuse to
    // run as root; for example {initdb, -D, d} becomes {runuser, -u, postgres, --, initdb, -D, d}.
    std::vector<std::string> full;
    if (::geteuid() == 0) full = {"runuser", "-u", "postgres", "--"};
    full.insert(full.end(), args.begin(), args.end());
    // argv points into the strings held by full, so full must outlive the exec; the trailing null
    // ends the list as execvp requires.
    std::vector<char*> argv;
    for (auto& a : full)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    // In the child, execvp searches PATH, and _exit(127) is reached only when it fails, skipping
    // the exit handlers copied from the parent.
    if (pid == 0) {
        // The log is opened for appending so that every command of one server writes to one file;
        // when it cannot be opened, the output stays on the test's own streams.
        FILE* out = std::fopen(log.c_str(), "a");
        if (out) {
            ::dup2(::fileno(out), 1);
            ::dup2(::fileno(out), 2);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // waitpid blocks until the child ends; a child killed by a signal counts as -1, the same as
    // one that never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binding to port 0 lets the kernel choose a free loopback port. The socket is closed at once, so
// the port is free only at that moment, which is why DoStart retries with a new port. Returns 0
// when no socket can be made or bound.
int FreeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof(a);
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

class TPostgresServer {
public:
    static TPostgresServer& Instance() {
        if (!instance_) instance_ = new TPostgresServer(); // stopped by the environment below
        return *instance_;
    }
    // Stops the server and removes its folder when one was made.
    static void StopIfStarted() {
        if (instance_) instance_->Stop();
    }

    // The outcome of the first DoStart is kept. Later calls return at once, and after a failure
    // every caller gets the same reason, so each remaining PostgreSQL test skips without trying
    // again.
    bool Start(QString* reason) {
        if (started_) return true;
        if (failed_) {
            *reason = reason_;
            return false;
        }
        started_ = DoStart();
        failed_ = !started_;
        if (!started_) *reason = reason_;
        return started_;
    }

    // When the server was never started, only the folder is removed; otherwise pg_ctl waits for an
    // immediate stop before the data folder is removed.
    void Stop() {
        if (!started_) {
            dir_.remove();
            return;
        }
        RunAs({std::string(kPgBin) + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "stop"}, log_);
        started_ = false;
        dir_.remove();
    }

    int Port() const { return port_; }

private:
    bool DoStart() {
        if (!QFileInfo::exists(QString::fromUtf8(kPgBin) + QStringLiteral("/initdb"))) {
            reason_ = QStringLiteral("PostgreSQL 15 is not installed (scripts/setup installs it)");
            return false;
        }
        if (!dir_.isValid()) {
            reason_ = QStringLiteral("no temporary folder");
            return false;
        }
        // As root, initdb runs as the postgres user through RunAs, and that user must own the
        // folder it writes in.
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw || ::chown(QFile::encodeName(dir_.path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                reason_ = QStringLiteral("cannot hand the temporary folder to the postgres user");
                return false;
            }
        }
        const std::string base = QFile::encodeName(dir_.path()).toStdString();
        data_ = base + "/data";
        log_ = base + "/server.log";
        // The superuser is zemlyar with trust authentication, which is why the connection strings
        // carry an empty password; --no-sync and the C locale keep the cluster quick to make and
        // independent of the host's locales.
        if (RunAs({std::string(kPgBin) + "/initdb", "-D", data_, "-E", "UTF8", "--locale=C", "-U", "zemlyar",
                   "-A", "trust", "--no-sync"},
                  log_) != 0) {
            reason_ = QStringLiteral("initdb failed, see ") + QString::fromStdString(log_);
            return false;
        }
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreeLoopbackPort();
            const std::string options = "-p " + std::to_string(port_) + " -k " + base +
                                        " -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off"
                                        " -c synchronous_commit=off";
            if (RunAs({std::string(kPgBin) + "/pg_ctl", "-D", data_, "-o", options, "-l",
                       base + "/postgres.log", "-w", "-t", "60", "start"},
                      log_) == 0)
                return true;
        }
        reason_ = QStringLiteral("pg_ctl start failed, see ") + QString::fromStdString(log_);
        return false;
    }

    static inline TPostgresServer* instance_ = nullptr;
    // The folder is made when the object is constructed; QTemporaryDir fills in the six X
    // characters to give a unique name.
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/zemlyar-pg-XXXXXX")};
    std::string data_;
    std::string log_;
    int port_ = 0;
    bool started_ = false;
    bool failed_ = false;
    QString reason_;
};

class TPostgresEnvironment : public ::testing::Environment {
public:
    void TearDown() override { TPostgresServer::StopIfStarted(); }
};

// Registering at static initialisation makes gtest call TearDown once after all tests, which stops
// the server if any test started it.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new TPostgresEnvironment);

// Numbers the databases within this process; together with the process id in the name, it keeps
// names apart across test processes sharing the server.
std::atomic<int> g_databaseCounter{0};

} // namespace

namespace {

// Runs the statements on a database of the test server as the superuser; false with *reason on the first
// failure.
bool RunAsAdmin(int port, const QString& database, const QStringList& statements, QString* reason) {
    // The inner block ends the QSqlDatabase and QSqlQuery handles before removeDatabase, as Qt
    // expects no live handle to a connection being removed; ok carries the result out of the
    // block.
    bool ok;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg_admin"));
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(port);
        admin.setUserName(QStringLiteral("zemlyar"));
        admin.setDatabaseName(database);
        ok = admin.open();
        if (ok) {
            QSqlQuery q(admin);
            for (const QString& statement : statements) {
                // Statements run in order and stop at the first failure, whose error text becomes
                // the reason; statements already run stay applied.
                ok = q.exec(statement);
                if (!ok) {
                    *reason = q.lastError().text();
                    break;
                }
            }
        } else {
            *reason = admin.lastError().text();
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pg_admin"));
    return ok;
}

} // namespace

QString NewPostgresDatabase(QString* reason, bool ownSchema) {
    TPostgresServer& server = TPostgresServer::Instance();
    if (!server.Start(reason)) return {};
    // For example, process 4321 gets t4321_1 for its first database and t4321_2 for the next.
    const QString name = QStringLiteral("t%1_%2").arg(::getpid()).arg(++g_databaseCounter);
    // The database is created while connected to the postgres maintenance database; template0 lets
    // the encoding be given explicitly.
    if (!RunAsAdmin(server.Port(), QStringLiteral("postgres"),
                    {QStringLiteral("CREATE DATABASE ") + name +
                     QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0")},
                    reason))
        return {};
    QString user = QStringLiteral("zemlyar");
    if (ownSchema) {
        // Roles belong to the whole server: one per database keeps the tests apart.
        user = QStringLiteral("u_") + name;
        // These run inside the new database. PUBLIC loses its rights on schema public, and the
        // role gets a schema named after itself, which PostgreSQL's default search path puts
        // first, so the role's tables land there.
        if (!RunAsAdmin(server.Port(), name,
                        {QStringLiteral("CREATE ROLE ") + user + QStringLiteral(" LOGIN"),
                         QStringLiteral("REVOKE ALL ON SCHEMA public FROM PUBLIC"),
                         QStringLiteral("CREATE SCHEMA ") + user + QStringLiteral(" AUTHORIZATION ") + user},
                        reason))
            return {};
    }
    // The port fills %1, then the name and the user fill %2 and %3; on any failure above, the
    // result is empty with *reason set.
    return QStringLiteral("Provider=QPSQL;Host=127.0.0.1;Port=%1;Database=%2;User ID=%3;Password=")
        .arg(server.Port())
        .arg(name, user);
}

TTestDatabases::TTestDatabases(TEngine engine) : engine_(engine) {
    if (engine == TEngine::Sqlite) {
        // The reference database must exist; an empty SQLite file is an empty database.
        QFile f(programDir_.File(QStringLiteral("ref.db")));
        f.open(QIODevice::WriteOnly);
        f.close();
        main_ = kDefaultConnectionMain;
        ref_ = kDefaultConnectionRef;
        return;
    }
    const bool ownSchema = engine == TEngine::PostgresOwnSchema;
    // The reference database is made only when the main one succeeded, and reason_ keeps the
    // reason for the failure.
    main_ = NewPostgresDatabase(&reason_, ownSchema);
    if (!main_.isEmpty()) ref_ = NewPostgresDatabase(&reason_, ownSchema);
}

TTestDatabases::~TTestDatabases() = default;

// Ready only when both strings are set; a null reason drops the cause.
bool TTestDatabases::Ready(QString* reason) const {
    if (!main_.isEmpty() && !ref_.isEmpty()) return true;
    if (reason) *reason = reason_;
    return false;
}

// Both files go into the test program folder, so a module constructed afterwards reads these
// strings; TEngineFixture calls this before constructing TFormMain.
void TTestDatabases::WriteConnectionFiles() const {
    WriteConnectionFile(programDir_.File(kConnectionFileMain), main_);
    WriteConnectionFile(programDir_.File(kConnectionFileRef), ref_);
}
