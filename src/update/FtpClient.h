#pragma once
// A small FTP client over libcurl for the update server: detailed listing, SIZE and binary RETR with
// progress and abort. Passive mode; TLS (explicit, AUTH TLS) whenever the server offers it, plain otherwise,
// or, with TUpdateTls::Required, TLS or no connection at all.
//
// TFtpConnection is blocking and owns one curl handle, so consecutive requests reuse the control connection.
// TFtpClient runs the requests of one connection on a worker thread and reports back on the thread that
// owns it through queued calls: the window that uses it keeps handling its events during a transfer.
#include "update/UpdateSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

enum class TFtpError {
    None,
    Connect,    // no connection, TLS failure or the login refused
    Request,    // the server refused the listing, SIZE or the transfer, or the connection broke
    Incomplete, // fewer or more bytes arrived than the server announced
    Oversize,   // the server sent more than the caller allowed: the transfer was cut there
    TlsRefused, // TLS is required and the server does not take it (nothing of the account was sent)
    Aborted,    // stopped by the caller
    LocalFile,  // the local file could not be written
};

struct TFtpResult {
    TFtpError Error = TFtpError::None;
    QString Detail;   // libcurl's or our own reason, for logs and tests
    QByteArray Data;  // listing text or the fetched bytes (FetchBytes)
    qint64 Size = -1; // SIZE's answer
    qint64 Bytes = 0; // bytes received by Fetch
    bool Ok() const { return Error == TFtpError::None; }
};

class TFtpConnection {
public:
    explicit TFtpConnection(const TUpdateServer& server);
    ~TFtpConnection();
    TFtpConnection(const TFtpConnection&) = delete;
    TFtpConnection& operator=(const TFtpConnection&) = delete;

    using TProgress = std::function<void(qint64 done, qint64 total)>;

    TFtpResult List();
    TFtpResult Size(const QString& name);
    // RETR into the local file (created or truncated). progress is called from this thread. The transfer
    // stops with Oversize as soon as more than maxBytes arrive (nothing beyond them is written).
    TFtpResult Fetch(const QString& name, const QString& localPath, qint64 maxBytes,
                     const TProgress& progress, const std::atomic<bool>* abort);
    // RETR of a small file into memory; more than maxBytes is a failure.
    TFtpResult FetchBytes(const QString& name, qint64 maxBytes);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

class TFtpClient : public QObject {
    Q_OBJECT
public:
    explicit TFtpClient(QObject* parent = nullptr);
    ~TFtpClient() override; // aborts a running request and waits for it

    // A new account drops the old connection.
    void SetServer(const TUpdateServer& server);
    void Disconnect();
    bool Busy() const { return busy_; }

    // Each starts one request and ends with Finished; false when a request is still running.
    bool StartList();
    bool StartSize(const QString& name);
    bool StartFetch(const QString& name, const QString& localPath, qint64 maxBytes);
    bool StartFetchBytes(const QString& name, qint64 maxBytes);
    void Abort(); // the running transfer stops at its next progress report

signals:
    void Progress(qint64 done, qint64 total);
    void Finished(const TFtpResult& result);

private:
    bool Start(std::function<TFtpResult(TFtpConnection&)> job);
    void Join();

    TUpdateServer server_;
    std::unique_ptr<TFtpConnection> connection_;
    std::thread worker_;
    std::atomic<bool> abort_{false};
    std::atomic<qint64> lastReport_{0};
    bool busy_ = false;
};

Q_DECLARE_METATYPE(TFtpResult)
