#include "app/GlobalVar.h"
#include "app/Translations.h"
#include "app/ui/AppWindows.h"
#include "app/ui/Startup.h"
#include "shell/TFormXMLMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // --version (for installers and scripts) answers without starting the program.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", kAppVersion.toLatin1().constData());
        return 0;
    }
    QApplication app(argc, argv);
    SetProcessDecimalSeparator();
    // Qt's standard dialogs and buttons speak Ukrainian like the rest of the program.
    TQtTranslations translations;
    translations.Install(QCoreApplication::applicationDirPath());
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
        QTimer::singleShot(0, AppWindows().FormXMLMain,
                           [files] { AppWindows().FormXMLMain->OpenDroppedFiles(files); });
    const int rc = app.exec();
    ShutdownWindows();
    return rc;
}
