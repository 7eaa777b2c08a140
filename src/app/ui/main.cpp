#include "app/Translations.h"
#include "app/ui/AppWindows.h"
#include "app/ui/Application.h"
#include "app/ui/Startup.h"
#include "common/GlobalVar.h"
#include "common/ui/EventGuard.h"
#include "shell/TFormXMLMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {
const char* const kUsage =
    "Використання: zemlyar [ФАЙЛ.xml]\n"
    "Zemlyar: нормативна грошова оцінка земельних ділянок за обмінним файлом кадастру (XML).\n"
    "\n"
    "ФАЙЛ.xml з нормативною грошовою оцінкою (блок NormativValuation) відкривається в головному вікні;\n"
    "для файлу землевпорядної документації програма пропонує почати з нього нову оцінку ділянки.\n"
    "\n"
    "  -h, --help     ця довідка\n"
    "  --version      версія програми\n"
    "\n"
    "Інструменти командного рядка: zemlyar-ngo, zemlyar-td, zemlyar-coord, zemlyar-dbtool, testerxml\n"
    "(кожен має --help). Керівництво користувача: F1 у головному вікні.\n";
} // namespace

int main(int argc, char** argv) {
    // --version (the bare version, for installers and scripts) and --help answer without starting the
    // program, so they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", kAppVersion.toLatin1().constData());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    TZemlyarApplication app(argc, argv);
    SetProcessDecimalSeparator();
    // Qt's standard dialogs and buttons speak Ukrainian like the rest of the program.
    TQtTranslations translations;
    translations.Install(QCoreApplication::applicationDirPath());
    // A file named on the command line (a file manager's "Open with") is opened as the open dialog would,
    // once the main window is up. A relative name is taken from the folder the program was started in,
    // before the start-up changes the current folder.
    QStringList files;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
        if (!args[i].startsWith('-')) files << QFileInfo(args[i]).absoluteFilePath();
    TAppWindows windows;
    if (!RunStartup(app, QCoreApplication::applicationFilePath(), windows)) {
        ShutdownWindows(windows);
        return 1;
    }
    if (!files.isEmpty())
        QTimer::singleShot(0, windows.FormXMLMain, [files, main = windows.FormXMLMain] {
            GuardEvent(QString(), [&files, main] { main->OpenDroppedFiles(files); });
        });
    const int rc = app.exec();
    ShutdownWindows(windows);
    return rc;
}
