// Handing a file to the desktop (OpenWithShell). Kept apart from the rest of the file helpers: it is the one
// part that needs Qt Gui (the wait cursor, the desktop services), and the tools without a window are linked
// without it, which shortens their start.
#include "common/Files.h"
#include "common/Messages.h"
#include "common/ShellOpener.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
TShellOpener& ShellOpener() {
    static TShellOpener opener;
    return opener;
}

// The desktop's own opener. On Linux the hand-over goes through xdg-open, which reports a missing viewer
// only after it has been started: without xdg-open, or without a program registered for the file's type,
// the file counts as not opened here, so that the caller can say so.
bool OpenWithDesktop(const QString& absolutePath) {
#if defined(Q_OS_LINUX)
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) return false;
    // xdg-open starts detached and its failure never comes back: ask first whether anything is registered
    // for the type (a folder is "inode/directory", which needs a file manager).
    {
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        const QString type = QFileInfo(absolutePath).isDir()
                                 ? QStringLiteral("inode/directory")
                                 : QMimeDatabase().mimeTypeForFile(absolutePath).name();
        if (!xdgMime.isEmpty() && !type.isEmpty()) {
            QProcess query;
            query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
            if (query.waitForFinished(10000) && query.exitStatus() == QProcess::NormalExit &&
                query.readAllStandardOutput().trimmed().isEmpty())
                return false;
        }
    }
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
}
} // namespace

TShellOpener SetShellOpener(TShellOpener opener) {
    TShellOpener previous = std::move(ShellOpener());
    ShellOpener() = std::move(opener);
    return previous;
}

int OpenWithShell(const QString& path) {
    int code = 33;
    const QFileInfo fi(path);
    if (!fi.exists()) {
        code = QFileInfo::exists(fi.absolutePath()) ? 2 : 3;
    } else {
        const bool haveGui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        if (haveGui) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        const bool ok =
            ShellOpener() ? ShellOpener()(fi.absoluteFilePath()) : OpenWithDesktop(fi.absoluteFilePath());
        if (haveGui) QGuiApplication::restoreOverrideCursor();
        if (!ok) code = 31;
    }
    if (code <= 32) {
        const QString reason = ShellErrorText(code);
        if (!reason.isEmpty()) ShowError(QStringLiteral("Запуск"), path + '\r' + reason);
    }
    return code;
}

bool OpenWithShellQuietly(const QString& path) {
    const TSilentMessagesScope silent;
    return OpenWithShell(path) == 33;
}
