#include "documents/Office.h"

#include "common/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

QString FindOfficeProgram() {
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return {};
}

QString ConvertDocument(const QString& document, const QString& format, const QString& outDir) {
    const QString office = FindOfficeProgram();
    if (office.isEmpty()) {
        LastErrorText = QStringLiteral("LibreOffice не встановлено.");
        return {};
    }
    QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/zemlyar-office-XXXXXX"));
    if (!profile.isValid()) {
        LastErrorText = QStringLiteral("Не вдалося створити тимчасову папку для LibreOffice.");
        return {};
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                     QStringLiteral("--outdir"), outDir, document});
    if (!p.waitForStarted(30000) || !p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished(5000);
        LastErrorText = QStringLiteral("LibreOffice не завершив перетворення документа \"%1\".").arg(document);
        return {};
    }
    const QString ext = format.section(QLatin1Char(':'), 0, 0);
    const QString target = QDir(outDir).filePath(QFileInfo(document).completeBaseName() + QLatin1Char('.') + ext);
    if (p.exitCode() != 0 || !QFileInfo::exists(target)) {
        LastErrorText = QStringLiteral("LibreOffice не перетворив документ \"%1\": %2")
                            .arg(document, QString::fromUtf8(p.readAll()).trimmed());
        return {};
    }
    return target;
}

namespace {
std::function<TOpenedWith(const QString&)>& Opener() {
    static std::function<TOpenedWith(const QString&)> opener;
    return opener;
}
} // namespace

void SetDocumentOpener(std::function<TOpenedWith(const QString&)> opener) {
    Opener() = std::move(opener);
}

TOpenedWith OpenFinishedDocument(const QString& path) {
    if (Opener()) return Opener()(path);
    const QString office = FindOfficeProgram();
    if (!office.isEmpty() && QProcess::startDetached(office, {QStringLiteral("--norestore"), path}))
        return TOpenedWith::Office;
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return TOpenedWith::DefaultApp;
    return TOpenedWith::Nothing;
}

QString NoOpenerMessage(const QString& path) {
    return QStringLiteral("Документ записано, але програми, щоб його відкрити, не знайдено.\r") + path;
}
