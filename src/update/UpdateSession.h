#pragma once
// The update window's work without the window: check the server, download the newest installer with its
// signature, verify it and start it. The state a window shows (gauge, buttons) is published through
// Changed(); questions and messages go through the message helpers.
//
// Downloads go to "<name>.part" and get their final name only once their size equals the server's SIZE and
// their signature verifies; a transfer stops as soon as it passes that SIZE, and a SIZE above
// kUpdateMaxInstallerBytes is refused; the signature is kept beside as "<name>.sig", and an installer found
// already downloaded is verified again before it is started.
#include "update/FtpClient.h"
#include "update/UpdateSettings.h"

#include <QObject>
#include <QStringList>

#include <functional>

enum class TGaugeColour { Working, Failure, Latest };

struct TGaugeState {
    qint64 Position = 0;
    qint64 Maximum = 100;
    TGaugeColour Colour = TGaugeColour::Working;
    QString Text;
};

// The largest installer the session downloads: a larger SIZE is refused before the transfer.
constexpr qint64 kUpdateMaxInstallerBytes = qint64(1) << 30;

class TUpdateSession : public QObject {
    Q_OBJECT
public:
    enum class TPhase { Idle, Listing, Size, Signature, Transfer, Settling };
    using TStarter = std::function<bool(const QString& program, const QStringList& arguments)>;

    // The product name and what the session needs of the running program (UpdateContextOf).
    TUpdateSession(const QString& product, const TUpdateContext& context, QObject* parent = nullptr);
    // A download still running is stopped, and its partial file does not stay behind.
    ~TUpdateSession() override;

    void Reset(); // "Не перевірялось..."
    void Check();
    void Stop();

    const TGaugeState& Gauge() const { return gauge_; }
    bool CheckEnabled() const { return checkEnabled_; }
    bool StopVisible() const { return stopVisible_; }
    bool Downloading() const { return busy_; }
    TPhase Phase() const { return phase_; }
    QString LocalFile() const { return local_; }
    QString Detail() const { return detail_; } // the underlying reason of the last failure

    // How the installer is started (RunProgram without waiting by default).
    void SetStarter(TStarter starter) { starter_ = std::move(starter); }
    // The current version (tests).
    void SetCurrentVersion(const QString& version) { context_.CurrentVersion = version; }
    // The pause between a finished download and the start of the installer.
    void SetSettleMilliseconds(int ms) { settleMs_ = ms; }

signals:
    void Changed();
    void Finished(); // a check or download came to its end (any outcome)

private:
    void OnFtpFinished(const TFtpResult& result);
    void OnProgress(qint64 done, qint64 total);
    void OnListing(const TFtpResult& result);
    void BeginDownload();
    void OnSignature(const TFtpResult& result);
    void OnTransfer(const TFtpResult& result);
    void StartInstaller();
    void VerifyExistingAndStart();
    void SetGauge(qint64 position, qint64 maximum, TGaugeColour colour, const QString& text);
    void Fail(const QString& text, const QString& detail = QString());
    void End();
    void RemoveTemporary();

    QString product_;
    TUpdateContext context_;
    TUpdateSettings settings_;
    TFtpClient client_;
    TStarter starter_;
    TGaugeState gauge_;
    TPhase phase_ = TPhase::Idle;
    bool checkEnabled_ = true;
    bool stopVisible_ = false;
    bool busy_ = false;
    bool stop_ = false;
    int settleMs_ = 500;
    QString remoteFile_;
    qint64 remoteSize_ = -1;
    QByteArray signature_;
    QString local_;
    QString detail_;
};
