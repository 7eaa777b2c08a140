#include "app/Translations.h"
#include "app/ui/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Command-line parameters are not used by the program.
    QApplication app(argc, argv);
    SetProcessDecimalSeparator();
    // Qt's standard dialogs and buttons speak Ukrainian like the rest of the program.
    TQtTranslations translations;
    translations.Install(QCoreApplication::applicationDirPath());
    if (!RunStartup(app, QCoreApplication::applicationFilePath())) {
        ShutdownWindows();
        return 1;
    }
    const int rc = app.exec();
    ShutdownWindows();
    return rc;
}
