/*
 * Wraps one named Qt SQL connection. Open parses the connection string, maps its provider to a Qt
 * driver, registers the connection under this object's name and opens it; Close removes that
 * registration. Every failing step after the registration removes it again, so after a failure
 * IsOpen reports false. SQLite connections resolve a relative file against the program folder and
 * are checked with a catalogue query; the other driver takes host, port, database and credentials
 * from the string.
 */
#include "data/DataConnection.h"
#include "common/ProgramFiles.h"

#include "common/Messages.h"
#include "data/ConnectionString.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

// A shared atomic count keeps names distinct even for equal stems: two connections with stem
// "main" become "zemlyar_main_1" and "zemlyar_main_2".
std::atomic<int> g_connectionCounter{0};

QString EngineText(const QSqlError& e) {
    const QString db = e.databaseText().trimmed();
    // The engine's own message is preferred; Qt's text is used only when the engine gives none.
    return db.isEmpty() ? e.text().trimmed() : db;
}

// The Qt driver for a provider name; "" for providers this build cannot open.
QString DriverOf(const QString& provider) {
    // The match is a case-insensitive substring test, so "QSQLITE" and "SQLite3" both map to
    // QSQLITE; SQLite is checked first.
    if (provider.contains(QStringLiteral("SQLITE"), Qt::CaseInsensitive)) return QStringLiteral("QSQLITE");
    if (provider.contains(QStringLiteral("PSQL"), Qt::CaseInsensitive) ||
        provider.contains(QStringLiteral("Postgre"), Qt::CaseInsensitive))
        return QStringLiteral("QPSQL");
    return {};
}

} // namespace

TDataConnection::TDataConnection(const QString& stem)
    : name_(QStringLiteral("zemlyar_%1_%2").arg(stem).arg(++g_connectionCounter)) {}

TDataConnection::~TDataConnection() {
    Close();
}

QSqlDatabase TDataConnection::Database() const {
    // Passing false means asking for the handle never opens the connection.
    return QSqlDatabase::database(name_, false);
}

bool TDataConnection::IsOpen() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

void TDataConnection::Close() {
    if (!QSqlDatabase::contains(name_)) return;
    {
        // The handle must be gone before removeDatabase, which Qt reports as still in use while
        // any handle to the connection exists.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

TStatus TDataConnection::Open(const QString& connectionString, bool mustExist, const TSettings& folders) {
    // Closing first frees the name, since addDatabase with a name already in use replaces the old
    // connection.
    Close();
    connectionString_ = connectionString;
    filePath_.clear();
    const TConnectionParams params(connectionString);
    provider_ = params.Provider();
    // The dialect is set even when the provider turns out empty or unsupported.
    dialect_ = DialectOfProvider(provider_);
    if (provider_.isEmpty()) {
        return Failed(QStringLiteral("У рядку підключення не задано провайдера (Provider=...)."));
    }
    const QString driver = DriverOf(provider_);
    if (driver.isEmpty()) {
        return Failed(QStringLiteral("Провайдер бази даних не підтримується: ") + provider_);
    }
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        return Failed(QStringLiteral("Драйвер бази даних недоступний: ") + driver);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name_);
    if (driver == QLatin1String("QSQLITE")) {
        QString file = params.Value({"Data Source", "Database", "DBQ"});
        if (file.isEmpty()) {
            // Drops the local handle before the name is removed, for the same reason as in Close.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            return Failed(QStringLiteral("У рядку підключення не задано файл бази даних (Data Source=...)."));
        }
        file = QDir::fromNativeSeparators(file);
        if (QFileInfo(file).isRelative()) file = ProgramFile(folders, file);
        filePath_ = QFileInfo(file).absoluteFilePath();
        // Without mustExist, opening a missing SQLite file creates a new empty database.
        if (mustExist && !QFileInfo(filePath_).isFile()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            return Failed(QStringLiteral("Файл бази даних не знайдено: ") +
                          QDir::toNativeSeparators(filePath_));
        }
        db.setDatabaseName(filePath_);
        // Other programs may use the same file; wait for their locks as long as a command may take.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=300000"));
    } else {
        // "Data Source" also names the host, as in ADO-style server strings.
        db.setHostName(params.Value({"Host", "Server", "Data Source"}));
        const QString port = params.Value({"Port"});
        // A port that is not a number becomes 0.
        if (!port.isEmpty()) db.setPort(port.toInt());
        db.setDatabaseName(params.Value({"Database", "Initial Catalog"}));
        db.setUserName(params.Value({"User ID", "UID", "User", "User Name"}));
        db.setPassword(params.Value({"Password", "PWD"}));
    }
    if (!db.open()) {
        const QString reason = EngineText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        return Failed(reason);
    }
    if (driver == QLatin1String("QSQLITE")) {
        // SQLite opens any file lazily; reading its catalogue shows at once whether it is a database.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            // The file path follows the engine's message after a "\r".
            const QString reason =
                EngineText(probe.lastError()) + QStringLiteral("\r") + QDir::toNativeSeparators(filePath_);
            // The query and the handle are released before the name is removed.
            probe = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            return Failed(reason);
        }
    }
    // A default TStatus is success.
    return {};
}
