/*
 * Drives one check-and-download run as a chain of FTP requests. Check starts a listing, and each
 * Finished result of the client is routed by phase_ to a handler that either issues the next
 * request (size, signature, file) or ends the run. Handlers that stop the chain go through Fail or
 * End, which return phase_ to Idle, clear busy_ and emit Changed and Finished. Stop only sets
 * stop_ and aborts the client; the handler of the next result sees the flag and ends the run. The
 * installer is started only after its size and signature check out.
 */
#include "update/UpdateSession.h"

#include "common/Files.h"
#include "common/Messages.h"
#include "update/UpdateCatalog.h"
#include "update/UpdateSignature.h"
#include "update/UpdateTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace UpdateTexts;

namespace {

QString PercentText(qint64 done, qint64 total) {
    // Clamped to 0..100, and 0 when total is not positive: 512 of 2048 bytes gives 25.
    // kDlPercent's "%d" becomes the number and "%%" a single "%".
    const int percent = total > 0 ? int(qBound(qint64(0), done * 100 / total, qint64(100))) : 0;
    QString t = kDlPercent;
    t.replace(QLatin1String("%d"), QString::number(percent));
    t.replace(QLatin1String("%%"), QLatin1String("%"));
    return t;
}

QString SignatureName(const QString& file) {
    return file + QStringLiteral(".sig");
}

QString PartName(const QString& file) {
    return file + QStringLiteral(".part");
}

// The gauge text of a failed request: a server without TLS when TLS is required has its own text.
QString ConnectFailure(const TFtpResult& result, const QString& connectText, const QString& tlsText,
                       const QString& otherText) {
    // TlsRefused is tested first, so a Tls=required refusal is not reported as a plain connection
    // failure.
    if (result.Error == TFtpError::TlsRefused) return tlsText;
    return result.Error == TFtpError::Connect ? connectText : otherText;
}

} // namespace

TUpdateSession::TUpdateSession(const QString& product, const TUpdateContext& context, QObject* parent)
    : QObject(parent), product_(product), context_(context) {
    starter_ = [](const QString& program, const QStringList& arguments) {
        return RunProgram(program, arguments, false, false);
    };
    connect(&client_, &TFtpClient::Finished, this, &TUpdateSession::OnFtpFinished);
    connect(&client_, &TFtpClient::Progress, this, &TUpdateSession::OnProgress);
    Reset();
}

TUpdateSession::~TUpdateSession() {
    if (!busy_) return;
    client_.Abort();
    // The transfer's worker may still hold the file open: removing its name is enough on this platform,
    // and the client's destructor waits for the worker to end.
    RemoveTemporary();
}

void TUpdateSession::SetGauge(qint64 position, qint64 maximum, TGaugeColour colour, const QString& text) {
    gauge_ = {position, maximum, colour, text};
}

void TUpdateSession::Reset() {
    SetGauge(0, 100, TGaugeColour::Working, kNotChecked);
    emit Changed();
}

void TUpdateSession::End() {
    phase_ = TPhase::Idle;
    busy_ = false;
    stopVisible_ = false;
    checkEnabled_ = true;
    emit Changed();
    emit Finished();
}

void TUpdateSession::Fail(const QString& text, const QString& detail) {
    // The gauge is filled to its maximum in the failure colour, and the reason is kept for
    // Detail().
    SetGauge(gauge_.Maximum, gauge_.Maximum, TGaugeColour::Failure, text);
    detail_ = detail;
    End();
}

void TUpdateSession::RemoveTemporary() {
    // local_ stays empty until a download is prepared, so before that nothing is removed.
    if (!local_.isEmpty()) QFile::remove(PartName(local_));
}

void TUpdateSession::Check() {
    // A second Check while a request is pending does nothing.
    if (phase_ != TPhase::Idle) return;
    SetGauge(0, 100, TGaugeColour::Working, kChecking);
    stop_ = false;
    stopVisible_ = false;
    detail_.clear();
    // Settings are read afresh on each check, so changes to the file apply without a restart. A
    // missing host is reported before any other settings problem.
    settings_ = ReadUpdateSettings(context_.SettingsFile);
    if (!settings_.Server.Configured()) {
        Fail(kCheckNoServer);
        return;
    }
    if (!settings_.Problem.isEmpty()) {
        Fail(kCheckSettings + settings_.Problem);
        return;
    }
    client_.SetServer(settings_.Server); // a fresh connection for every check
    phase_ = TPhase::Listing;
    emit Changed();
    client_.StartList();
}

void TUpdateSession::Stop() {
    if (!busy_) return;
    // Only marks the stop: the aborted request still ends in OnFtpFinished, whose handler sees
    // stop_ and ends the run. End leaves the gauge alone, so the "stopped" text stays.
    stop_ = true;
    gauge_.Colour = TGaugeColour::Failure;
    gauge_.Text = kDlStopped;
    client_.Abort();
    emit Changed();
}

void TUpdateSession::OnFtpFinished(const TFtpResult& result) {
    // Results are routed by phase, and those arriving in Idle or Settling are dropped.
    switch (phase_) {
    case TPhase::Listing:
        OnListing(result);
        break;
    case TPhase::Size:
        if (!result.Ok()) {
            Fail(ConnectFailure(result, kDlConnectFail, kDlTlsRefused, kDlSizeFail), result.Detail);
            return;
        }
        // Accepts only 0 < SIZE <= 1073741824 bytes; a zero or negative SIZE also fails here.
        if (result.Size <= 0 || result.Size > kUpdateMaxInstallerBytes) {
            Fail(kDlSizeBeyond, QString::number(result.Size));
            return;
        }
        remoteSize_ = result.Size;
        BeginDownload();
        break;
    case TPhase::Signature:
        OnSignature(result);
        break;
    case TPhase::Transfer:
        OnTransfer(result);
        break;
    default:
        break;
    }
}

void TUpdateSession::OnListing(const TFtpResult& result) {
    if (!result.Ok()) {
        Fail(ConnectFailure(result, kCheckConnectFail, kCheckTlsRefused, kCheckListFail), result.Detail);
        return;
    }
    const QString listing = QString::fromUtf8(result.Data);
    const QStringList candidates = InstallerCandidates(listing, product_, settings_.Suffix);
    if (candidates.isEmpty()) {
        SetGauge(100, 100, TGaugeColour::Working, kCheckNone);
        End();
        return;
    }
    const QString newest = NewestCandidate(candidates, product_, settings_.Suffix);
    const QString version = InstallerVersion(newest, product_, settings_.Suffix);
    // The running version is compared with the newest offered one. Current "1.1.99" and offered
    // "1.1.260527" give Available, and only that case goes on to the download question.
    switch (CompareWithCurrent(context_.CurrentVersion, version)) {
    case TVersionOutcome::Latest:
        SetGauge(100, 100, TGaugeColour::Latest, kCheckLatest);
        End();
        return;
    case TVersionOutcome::Newer:
        SetGauge(100, 100, TGaugeColour::Latest, kCheckNewer);
        End();
        return;
    case TVersionOutcome::Available:
        break;
    }
    SetGauge(100, 100, TGaugeColour::Working, kCheckAvailable + version);
    // The phase is Idle during the questions below, so a request result arriving meanwhile is
    // dropped by OnFtpFinished.
    phase_ = TPhase::Idle;
    emit Changed();
    if (context_.Installed) {
        // An installed (read-only) program folder is updated by the system's package manager.
        ShowInfo(kInstalledByPackage);
        End();
        return;
    }
    const QString question = kAskAvailable1 + '"' + version + '"' + kAskAvailable2;
    if (AskConfirm(question, {TMsgButton::Yes, TMsgButton::Cancel}) != TMsgButton::Yes) {
        End();
        return;
    }
    remoteFile_ = newest;
    phase_ = TPhase::Size;
    emit Changed();
    client_.StartSize(remoteFile_);
}

void TUpdateSession::BeginDownload() {
    SetGauge(0, 100, TGaugeColour::Working, kDlPrepare);
    phase_ = TPhase::Idle;
    stop_ = false;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(context_.DownloadFolder)) {
        Fail(kDlFolderFail, context_.DownloadFolder);
        return;
    }
    local_ = context_.DownloadFolder + '/' + remoteFile_;
    // busy_ is set before the question, so from here on Stop and the destructor treat the run as a
    // download.
    checkEnabled_ = false;
    busy_ = true;
    emit Changed();
    // For an installer already present: No reuses it after verifying its .sig, and Yes deletes
    // both files and downloads again. Cancel, or a file that would not go away, ends the run as
    // cancelled.
    if (QFileInfo::exists(local_)) {
        const TMsgButton answer =
            AskConfirm(kAskExists, {TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel});
        if (answer == TMsgButton::No) {
            VerifyExistingAndStart();
            return;
        }
        if (answer == TMsgButton::Yes) {
            QFile::remove(local_);
            QFile::remove(SignatureName(local_));
            if (QFileInfo::exists(local_)) ShowError(kDeleteFailed);
        }
        if (answer != TMsgButton::Yes || QFileInfo::exists(local_)) {
            Fail(kUpdCancelled);
            return;
        }
    }
    stopVisible_ = true;
    phase_ = TPhase::Signature;
    emit Changed();
    // The signature is fetched before the installer, so a server without one fails before the
    // large transfer begins.
    client_.StartFetchBytes(SignatureName(remoteFile_), 4096);
}

void TUpdateSession::OnSignature(const TFtpResult& result) {
    if (stop_) {
        End();
        return;
    }
    if (!result.Ok()) {
        Fail(ConnectFailure(result, kDlConnectFail, kDlTlsRefused, kDlNoSignature), result.Detail);
        return;
    }
    // The signature must be exactly kUpdateSignatureBytes (64) long; anything else is refused
    // before the transfer.
    if (result.Data.size() != kUpdateSignatureBytes) {
        Fail(kDlBadSignature, QStringLiteral("Підпис має невірну довжину"));
        return;
    }
    signature_ = result.Data;
    SetGauge(0, remoteSize_, TGaugeColour::Working, PercentText(0, remoteSize_));
    phase_ = TPhase::Transfer;
    emit Changed();
    client_.StartFetch(remoteFile_, PartName(local_), remoteSize_);
}

void TUpdateSession::OnProgress(qint64 done, qint64) {
    if (phase_ != TPhase::Transfer || stop_) return;
    // Clamped to the gauge maximum, which is the server's SIZE, so a server sending more cannot
    // push the gauge past full.
    gauge_.Position = qMin(done, gauge_.Maximum);
    gauge_.Text = PercentText(done, remoteSize_);
    emit Changed();
}

void TUpdateSession::OnTransfer(const TFtpResult& result) {
    if (stop_) {
        RemoveTemporary();
        End();
        return;
    }
    // Oversize is checked before the general failure, so a transfer cut at the SIZE limit reports
    // a size mismatch rather than a transfer error.
    if (result.Error == TFtpError::Oversize) {
        RemoveTemporary();
        Fail(kDlSizeMismatch, result.Detail);
        return;
    }
    if (!result.Ok()) {
        RemoveTemporary();
        Fail(ConnectFailure(result, kDlConnectFail, kDlTlsRefused, kDlTransferFail), result.Detail);
        return;
    }
    const QString part = PartName(local_);
    // Both the byte count the client reported and the size of the .part file on disk must equal
    // the SIZE.
    if (result.Bytes != remoteSize_ || QFileInfo(part).size() != remoteSize_) {
        RemoveTemporary();
        Fail(kDlSizeMismatch, QStringLiteral("%1 / %2").arg(result.Bytes).arg(remoteSize_));
        return;
    }
    if (const TStatus verified = VerifyUpdateFile(UpdatePublicKey(), part, remoteFile_, signature_);
        !verified) {
        RemoveTemporary();
        Fail(kDlBadSignature, verified.Error());
        return;
    }
    QString error;
    // The .sig is written before the rename, so the installer gets its final name only once its
    // signature is stored; if either step fails, both files are removed.
    if (!WriteFileAtomic(SignatureName(local_), signature_, &error) || !QFile::rename(part, local_)) {
        RemoveTemporary();
        QFile::remove(SignatureName(local_));
        Fail(kDlTransferFail, error.isEmpty() ? QStringLiteral("Не вдалося перейменувати ") + part : error);
        return;
    }
    // The execute bits let the starter run the file directly.
    QFile::setPermissions(local_, QFile::permissions(local_) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    gauge_.Position = gauge_.Maximum;
    gauge_.Text = PercentText(remoteSize_, remoteSize_);
    phase_ = TPhase::Settling;
    emit Changed();
    // stop_ is checked again when the pause ends, since busy_ is still set during Settling and
    // Stop may have been pressed meanwhile.
    QTimer::singleShot(settleMs_, this, [this] {
        if (stop_) {
            End();
            return;
        }
        StartInstaller();
    });
}

void TUpdateSession::VerifyExistingAndStart() {
    const QByteArray signature = ReadFileBytes(SignatureName(local_));
    const TStatus verified = VerifyUpdateFile(UpdatePublicKey(), local_, remoteFile_, signature);
    if (!verified) {
        QFile::remove(local_);
        QFile::remove(SignatureName(local_));
        // An empty signature is reported as missing rather than wrong. In both cases the installer
        // and its .sig are deleted, so the next try downloads afresh.
        Fail(signature.isEmpty() ? kDlNoSignature : kDlBadSignature, verified.Error());
        return;
    }
    QFile::setPermissions(local_, QFile::permissions(local_) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    StartInstaller();
}

void TUpdateSession::StartInstaller() {
    gauge_.Colour = TGaugeColour::Working;
    gauge_.Text = kUpdWaiting;
    // busy_ and the stop button are cleared before the message box, since the download is over and
    // nothing is left to stop.
    busy_ = false;
    stopVisible_ = false;
    phase_ = TPhase::Idle;
    emit Changed();
    ShowInfo(kStartInfo1 + product_ + kStartInfo2);
    // kSrcDir is trimmed, so the installer gets a single argument: "/srcdir=" followed by the
    // program folder.
    const QStringList arguments{kSrcDir.trimmed() + context_.ProgramDir};
    if (!starter_(local_, arguments)) {
        Fail(kUpdStartFail, local_);
        return;
    }
    End();
}
