/*
 * Runs the update server's FTP requests through one libcurl easy handle and turns libcurl's codes
 * into TFtpError. TFtpConnection::Impl resets and configures the handle for each request, and
 * Finish turns the outcome into a TFtpResult. The write callback feeds a TSink that enforces the
 * byte cap, and the progress callback polls the abort flag. TFtpClient lazily creates one
 * TFtpConnection and runs each request on a fresh worker thread, one at a time. It hands the
 * result and throttled progress back to the owner's thread through queued calls, where busy_ is
 * cleared.
 */
#include "update/FtpClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QUrl>

#include <curl/curl.h>

namespace {

struct TCurlGlobal {
    TCurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The function-local static runs curl_global_init exactly once, even when several connections are
// built from different threads.
void EnsureCurl() {
    static TCurlGlobal once;
}

TFtpError ErrorKind(CURLcode rc) {
    switch (rc) {
    case CURLE_OK:
        return TFtpError::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return TFtpError::Connect;
    case CURLE_USE_SSL_FAILED: // only asked for with TUpdateTls::Required
        return TFtpError::TlsRefused;
    case CURLE_ABORTED_BY_CALLBACK:
        return TFtpError::Aborted;
    case CURLE_PARTIAL_FILE:
        return TFtpError::Incomplete;
    case CURLE_WRITE_ERROR:
        return TFtpError::LocalFile;
    default:
        return TFtpError::Request;
    }
}

// Takes every byte without storing it. Returning less than size * count would make libcurl fail
// the request.
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Per-request receiver: bytes go to file when it is set, else to bytes. A maxBytes of -1 means no
// cap.
struct TSink {
    QFile* file = nullptr;
    QByteArray* bytes = nullptr;
    qint64 maxBytes = -1; // more than this ends the transfer (over)
    qint64 written = 0;
    bool failed = false;
    bool over = false;
};

// Returning 0 instead of the chunk size makes libcurl stop the transfer with a write error.
// Example: maxBytes 100, written 90, a chunk of 20 gives 110 > 100, so over is set and none of
// that chunk is stored.
size_t WriteSink(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<TSink*>(user);
    const size_t bytes = size * count;
    const qint64 n = qint64(bytes);
    if (s->maxBytes >= 0 && s->written + n > s->maxBytes) {
        s->over = true;
        return 0;
    }
    if (s->file) {
        if (s->file->write(data, n) != n) {
            s->failed = true;
            return 0;
        }
    } else if (s->bytes) {
        s->bytes->append(data, n);
    }
    s->written += n;
    return size_t(n);
}

struct TProgressState {
    const TFtpConnection::TProgress* progress = nullptr;
    const std::atomic<bool>* abort = nullptr;
};

// A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK. The flag is
// read again after the report so an abort set during it takes effect at once.
int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* p = static_cast<TProgressState*>(user);
    if (p->abort && p->abort->load()) return 1;
    if (p->progress && *p->progress) (*p->progress)(qint64(dlnow), qint64(dltotal));
    return p->abort && p->abort->load() ? 1 : 0;
}

} // namespace

struct TFtpConnection::Impl {
    TUpdateServer server;
    CURL* curl = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // An empty name gives the path "/", which is what List fetches.
    QByteArray Url(const QString& name) const {
        QUrl url;
        url.setScheme(QStringLiteral("ftp"));
        url.setHost(server.Host.trimmed());
        url.setPort(server.Port);
        url.setPath('/' + name);
        return url.toEncoded();
    }

    // Options shared by every request; the handle is reset first so nothing of the previous request stays,
    // while its connection cache (the open control connection) is kept.
    void Prepare(const QString& name) {
        curl_easy_reset(curl);
        errorBuffer[0] = 0;
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_URL, Url(name).constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Discard);
        if (!server.User.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, server.User.toUtf8().constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, server.Password.toUtf8().constData());
        }
        // Required: a server that refuses AUTH TLS (or a man in the middle who strips it) ends the connection
        // before the account is sent.
        curl_easy_setopt(curl, CURLOPT_USE_SSL,
                         long(server.Tls == TUpdateTls::Required ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        if (!server.CaFile.isEmpty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, server.CaFile.toLocal8Bit().constData());
        curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L); // passive (EPSV, then PASV)
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L); // binary
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
        curl_easy_setopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, 60L);
        // A server that stops sending for a minute ends the transfer instead of hanging it.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    }

    // An error the caller already set wins over the curl code. Detail prefers the handle's own
    // message, else libcurl's generic text for rc.
    TFtpResult Finish(CURLcode rc, TFtpResult r) {
        if (r.Error == TFtpError::None) r.Error = ErrorKind(rc);
        if (rc != CURLE_OK && r.Detail.isEmpty())
            r.Detail = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
        return r;
    }
};

TFtpConnection::TFtpConnection(const TUpdateServer& server) : d_(std::make_unique<Impl>()) {
    EnsureCurl();
    d_->server = server;
    d_->curl = curl_easy_init();
}

TFtpConnection::~TFtpConnection() {
    if (d_->curl) curl_easy_cleanup(d_->curl);
}

TFtpResult TFtpConnection::List() {
    TFtpResult r;
    d_->Prepare(QString());
    QByteArray listing;
    TSink sink;
    sink.bytes = &listing;
    // 16 << 20 is 16 MiB; a longer listing ends the transfer.
    sink.maxBytes = 16 << 20;
    curl_easy_setopt(d_->curl, CURLOPT_WRITEFUNCTION, WriteSink);
    curl_easy_setopt(d_->curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(d_->curl);
    r.Data = listing;
    return d_->Finish(rc, r);
}

TFtpResult TFtpConnection::Size(const QString& name) {
    TFtpResult r;
    d_->Prepare(name);
    // With no body requested, libcurl only asks for the file's size. CONTENT_LENGTH_DOWNLOAD_T
    // stays -1 when the server gives none, which becomes a Request error even though rc is OK.
    curl_easy_setopt(d_->curl, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(d_->curl);
    if (rc == CURLE_OK) {
        curl_off_t size = -1;
        curl_easy_getinfo(d_->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        r.Size = qint64(size);
        if (r.Size < 0) {
            r.Error = TFtpError::Request;
            r.Detail = QStringLiteral("Сервер не повідомив розмір файлу");
        }
    }
    return d_->Finish(rc, r);
}

TFtpResult TFtpConnection::Fetch(const QString& name, const QString& localPath, qint64 maxBytes,
                                 const TProgress& progress, const std::atomic<bool>* abort) {
    TFtpResult r;
    QFile file(localPath);
    // The local file is opened before any network request, so a bad local path costs no
    // connection.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        r.Error = TFtpError::LocalFile;
        r.Detail = file.errorString();
        return r;
    }
    d_->Prepare(name);
    TSink sink;
    sink.file = &file;
    sink.maxBytes = maxBytes;
    TProgressState ps{&progress, abort};
    curl_easy_setopt(d_->curl, CURLOPT_WRITEFUNCTION, WriteSink);
    curl_easy_setopt(d_->curl, CURLOPT_WRITEDATA, &sink);
    // The size is checked by the caller against its own SIZE request; the bytes the server sends are kept up
    // to maxBytes, and the first byte beyond ends the transfer.
    curl_easy_setopt(d_->curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(d_->curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(d_->curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(d_->curl, CURLOPT_XFERINFODATA, &ps);
    const CURLcode rc = curl_easy_perform(d_->curl);
    // A failed flush counts as a local write failure, just like a short write in WriteSink.
    if (!file.flush()) sink.failed = true;
    file.close();
    r.Bytes = sink.written;
    if (sink.over) {
        r.Error = TFtpError::Oversize;
        r.Detail = QStringLiteral("Сервер надсилає більше, ніж %1 байт").arg(maxBytes);
    } else if (sink.failed && rc != CURLE_ABORTED_BY_CALLBACK) {
        r.Error = TFtpError::LocalFile;
        r.Detail = file.errorString();
    }
    // An abort that arrives after the last byte still reports Aborted, so the caller never keeps a
    // file it asked to stop.
    if (abort && abort->load() && rc == CURLE_OK) r.Error = TFtpError::Aborted;
    return d_->Finish(rc, r);
}

TFtpResult TFtpConnection::FetchBytes(const QString& name, qint64 maxBytes) {
    TFtpResult r;
    d_->Prepare(name);
    QByteArray bytes;
    TSink sink;
    sink.bytes = &bytes;
    sink.maxBytes = maxBytes;
    curl_easy_setopt(d_->curl, CURLOPT_WRITEFUNCTION, WriteSink);
    curl_easy_setopt(d_->curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(d_->curl);
    r.Data = bytes;
    r.Bytes = sink.written;
    if (sink.over) {
        r.Error = TFtpError::Request;
        r.Detail = QStringLiteral("Файл більший, ніж очікувалось");
    }
    return d_->Finish(rc, r);
}

// ---- TFtpClient -------------------------------------------------------------------------------------------

TFtpClient::TFtpClient(QObject* parent) : QObject(parent) {
    // Registration is needed because Finished carries TFtpResult across threads through queued
    // calls.
    qRegisterMetaType<TFtpResult>();
}

// Setting the flag lets a running Fetch stop at its next progress callback. The other requests do
// not read it, so join waits for them to end.
TFtpClient::~TFtpClient() {
    abort_ = true;
    Join();
}

void TFtpClient::Join() {
    if (worker_.joinable()) worker_.join();
}

void TFtpClient::SetServer(const TUpdateServer& server) {
    server_ = server;
    Disconnect();
}

void TFtpClient::Disconnect() {
    if (busy_) return;
    Join();
    connection_.reset();
}

void TFtpClient::Abort() {
    abort_ = true;
}

// At most one request runs; busy_ is only read and written on the owner's thread.
bool TFtpClient::Start(std::function<TFtpResult(TFtpConnection&)> job) {
    if (busy_) return false;
    // Assigning to a std::thread that is still joinable terminates the program, so any finished
    // worker is joined first.
    Join();
    // The connection is created lazily and then reused by later requests until Disconnect or
    // SetServer drops it.
    if (!connection_) connection_ = std::make_unique<TFtpConnection>(server_);
    busy_ = true;
    abort_ = false;
    // The worker gets the raw pointer so it never touches connection_ itself.
    TFtpConnection* connection = connection_.get();
    worker_ = std::thread([this, connection, job = std::move(job)] {
        const TFtpResult result = job(*connection);
        // The result is handed to this object's thread. There busy_ is cleared and the worker,
        // which is ending right after this call, is joined before Finished is emitted.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                busy_ = false;
                Join();
                emit Finished(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool TFtpClient::StartList() {
    return Start([](TFtpConnection& c) { return c.List(); });
}

bool TFtpClient::StartSize(const QString& name) {
    return Start([name](TFtpConnection& c) { return c.Size(name); });
}

bool TFtpClient::StartFetchBytes(const QString& name, qint64 maxBytes) {
    return Start([name, maxBytes](TFtpConnection& c) { return c.FetchBytes(name, maxBytes); });
}

bool TFtpClient::StartFetch(const QString& name, const QString& localPath, qint64 maxBytes) {
    // The throttle restarts for each transfer.
    lastReport_ = 0;
    return Start([this, name, localPath, maxBytes](TFtpConnection& c) {
        QElapsedTimer clock;
        clock.start();
        const TFtpConnection::TProgress progress = [this, &clock](qint64 done, qint64 total) {
            // At most twenty reports a second reach the owner's thread.
            const qint64 now = clock.elapsed();
            // The first report (done 0) always passes. After it, reports come at least 50 ms
            // apart, for example at 0, 50 and 100 ms. Calls in between are dropped.
            if (done != 0 && now - lastReport_ < 50) return;
            lastReport_ = now;
            QMetaObject::invokeMethod(
                this, [this, done, total] { emit Progress(done, total); }, Qt::QueuedConnection);
        };
        // clock is captured by reference and lives in this lambda, which outlasts every progress
        // call made inside Fetch.
        return c.Fetch(name, localPath, maxBytes, progress, &abort_);
    });
}
