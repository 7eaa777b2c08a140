#include "app/GlobalVar.h"
#include "app/ui/Startup.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // The only command-line parameter is --version (for installers and scripts); others are not used.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", kAppVersion.toLatin1().constData());
        return 0;
    }
    QApplication app(argc, argv);
    SetProcessDecimalSeparator();
    if (!RunStartup(app, QCoreApplication::applicationFilePath())) {
        ShutdownWindows();
        return 1;
    }
    const int rc = app.exec();
    ShutdownWindows();
    return rc;
}
