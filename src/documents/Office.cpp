#include "documents/Office.h"

#include "common/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    // LibreOffice says nothing through its exit code when a conversion fails: it converts into a folder of
    // its own, and only a file that appears there counts. The folder is beside the target, so that the
    // result is put in place by a rename.
    QTemporaryDir work(QDir(outDir).filePath(QStringLiteral(".zemlyar-convert-XXXXXX")));
    if (!profile.isValid() || !work.isValid()) {
        LastErrorText =
            QStringLiteral("Не вдалося створити тимчасову папку для LibreOffice в \"%1\".").arg(outDir);
        return {};
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(office,
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
             QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
             format, QStringLiteral("--outdir"), work.path(), QFileInfo(document).absoluteFilePath()});
    if (!p.waitForStarted(30000) || !p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished(5000);
        LastErrorText =
            QStringLiteral("LibreOffice не завершив перетворення документа \"%1\".").arg(document);
        return {};
    }
    const QString words = QString::fromUtf8(p.readAll()).trimmed();
    const QString ext = format.section(QLatin1Char(':'), 0, 0);
    const QString name = QFileInfo(document).completeBaseName() + QLatin1Char('.') + ext;
    const QString made = QDir(work.path()).filePath(name);
    const QFileInfo madeInfo(made);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !madeInfo.isFile() ||
        madeInfo.size() == 0) {
        LastErrorText = QStringLiteral("LibreOffice не перетворив документ \"%1\": %2")
                            .arg(document, words.isEmpty() ? QStringLiteral("файл не створено.") : words);
        return {};
    }
    const QString target = QDir(outDir).filePath(name);
    if (std::rename(QFile::encodeName(made).constData(), QFile::encodeName(target).constData()) != 0) {
        LastErrorText = QStringLiteral("Не вдалося записати файл \"%1\": %2")
                            .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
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
