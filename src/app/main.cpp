#include "app/ui/AppWindows.h"
#include "app/ui/Startup.h"
#include "shell/TFormXMLMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetProcessDecimalSeparator();
    if (!RunStartup(app, QCoreApplication::applicationFilePath())) {
        ShutdownWindows();
        return 1;
    }
    // A file named on the command line (a file manager's "Open with") is opened as the open dialog would,
    // once the main window is up.
    QStringList files;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
        if (!args[i].startsWith('-')) files << QFileInfo(args[i]).absoluteFilePath();
    if (!files.isEmpty())
        QTimer::singleShot(0, AppWindows().FormXMLMain, [files] { AppWindows().FormXMLMain->OpenDroppedFiles(files); });
    const int rc = app.exec();
    ShutdownWindows();
    return rc;
}
