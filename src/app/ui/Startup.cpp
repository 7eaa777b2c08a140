#include "app/ui/Startup.h"

#include "app/ui/AppWindows.h"
#include "app/ui/TFormSplash.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/ProgramFiles.h"
#include "common/TextHelpers.h"
#include "common/ui/MessageBoxSink.h"
#include "common/ui/ShellPorts.h"
#include "common/ui/TFormDialog.h"
#include "common/ui/TFormLogDlg.h"
#include "common/ui/TFormWait.h"
#include "data/TFormMain.h"
#include "documents/DocumentFolder.h"
#include "documents/ui/TechDocCommand.h"
#include "exchange/ui/TFormEditXML.h"
#include "map/ui/MapCoordCommands.h"
#include "map/ui/MapObjectCommands.h"
#include "map/ui/TFormCK63.h"
#include "map/ui/TFormMapView.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "plots/ui/TFormDilDBMain.h"
#include "shell/MapBlockCommands.h"
#include "shell/MapSaveCommands.h"
#include "shell/TFormXMLMain.h"
#include "update/ui/TFormUpdateProgram.h"
#include "valuation/RefFiles.h"
#include "valuation/ReferenceStores.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/ReferenceCommands.h"
#include "valuation/ui/TFormSelectKatottg.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QThread>

#include <clocale>

namespace {
constexpr int kSplashMinimumMs = 700;
}

bool RunStartup(QApplication& app, const QString& executablePath, TAppWindows& w) {
    static TMessageBoxSink sink;
    SetMessageSink(&sink);

    // Names, folders, settings file, cache folder (before the generator is seeded).
    InitGlobalVar(executablePath);
    // The name only, no display name: the window system would add a display name to every window's title.
    app.setApplicationName(GlobalVar().AppName);
    Randomize();
    SetProcessDecimalSeparator();
    // A read-only (installed) program folder keeps the shipped files; what the program writes lives in the
    // user's data folder, which InitGlobalVar has prepared.
    const QString writable = WritableProgramDir();
    QDir::setCurrent(writable);

    if (!FolderIsWritable(writable)) {
        ShowError(QString(),
                  QStringLiteral("Папка даних програми недоступна для запису:\r") + writable +
                      QStringLiteral("\rНалаштування, бази даних і робочі копії зберігаються в ній, тому "
                                     "програма не може працювати."));
        return false;
    }

    auto* splash = new TFormSplash();
    QElapsedTimer splashShown;
    splashShown.start();
    splash->show();
    splash->SetStatus(QStringLiteral("Ініціалізація..."));

    w.FormXMLMain = new TFormXMLMain();
    w.FormMain = new TFormMain(GlobalVar().Settings, &app);

    splash->SetStatus(QStringLiteral("Завантаження форм..."));
    w.FormDialog = new TFormDialog(w.FormXMLMain);
    w.FormWait = new TFormWait(w.FormXMLMain);
    SetSharedWindows({w.FormXMLMain, w.FormDialog, w.FormWait});
    // A window of its own, so that it never stays above another window of the program (the wizard).
    w.FormLogDlg = new TFormLogDlg();
    w.FormXMLMain->SetLogWindow(w.FormLogDlg);
    w.FormEditXML = new TFormEditXML();
    RegisterEditorCommands(*w.FormXMLMain, *w.FormEditXML);
    auto* fileView = new TFormMapFileView();
    // Plans are proposed beside the documentation.
    fileView->PlanFolder = [] { return DocumentationFolder(GlobalVar().Settings.IniFile); };
    w.FormMapView = fileView;
    w.FormXMLMain->SetMapViewPort(w.FormMapView);
    w.FormMapView->LogLine = [main = w.FormXMLMain](const QString& line) { main->LogLine(line); };
    w.FormMapView->NavigatorLink = [main = w.FormXMLMain](const QString& layer, int number, int parent) {
        main->SelectNavigatorObject(layer, number, parent);
    };
    w.FormCK63 = new TFormCK63(w.FormXMLMain);
    RegisterCoordinateCommands(*w.FormMapView, w.FormCK63);
    RegisterObjectCommands(*w.FormMapView);
    w.FormSelectKatottg = new TFormSelectKatottg(w.FormXMLMain);
    SetKatottgPicker(w.FormSelectKatottg);
    RegisterNgoCommands(*w.FormXMLMain);
    RegisterSaveCommands(*w.FormXMLMain, *w.FormMapView);
    RegisterBlockCommands(*w.FormXMLMain, *w.FormMapView);
    RegisterReferenceCommands(*w.FormXMLMain);
    RegisterUpdateCommand(*w.FormXMLMain);
    RegisterPlotCommands(*w.FormXMLMain);
    RegisterDocumentCommands();
    // The main window's keys work in the tool windows as well.
    w.FormXMLMain->PassShortcutsTo(w.FormMapView);
    w.FormXMLMain->PassShortcutsTo(w.FormCK63);

    splash->SetStatus(QStringLiteral("Завантаження довідників..."));
    // Both databases; a connection failure has been shown and ends the program.
    if (!w.FormMain->OpenDatabases()) {
        delete splash;
        return false;
    }
    // Map styles of exchange-file objects.
    fileView->LayerStyles = ReadXmlStyles(GlobalVar().Settings.IniFile);
    // The codifier's first level (a failure has been shown; the picker stays empty).
    w.FormSelectKatottg->FillTree();

    splash->SetStatus(QStringLiteral("Запуск програми..."));
    // Long enough to be read even when everything above was quick.
    while (splashShown.elapsed() < kSplashMinimumMs) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
    splash->hide();
    delete splash;

    // Without a window manager a maximise request does nothing: give the window the whole screen as well.
    if (QScreen* screen = QApplication::primaryScreen())
        w.FormXMLMain->setGeometry(screen->availableGeometry());
    w.FormXMLMain->showMaximized();
    // What the start-up maintenance could not do (an update list that failed stays in the folder and fails
    // again on the next start): the user sees the reason in the action log.
    // Likewise a reference file of the valuation with a bad number: no valuation is made from it.
    // A user's agricultural indexation list of an earlier version gets the values of the law, once.
    QStringList log = w.FormMain->StartupLog;
    if (const QString updated = UpdateShippedAgriculturalIndexation(TRefFiles{WritableProgramDir()});
        !updated.isEmpty())
        log << updated;
    log += ReferenceFileFaults(TRefFiles{WritableProgramDir()}, QDate::currentDate().year());
    if (!log.isEmpty()) {
        for (const QString& line : log)
            w.FormXMLMain->LogLine(line);
        w.FormXMLMain->ShowActionLog();
    }
    return true;
}

void ShutdownWindows(TAppWindows& w) {
    if (w.FormXMLMain) {
        w.FormXMLMain->SetMapViewPort(nullptr);
        w.FormXMLMain->SetEditorPort(nullptr);
    }
    if (w.FormXMLMain) w.FormXMLMain->SetLogWindow(nullptr);
    delete w.FormLogDlg;
    delete w.FormMapView;
    delete w.FormEditXML;
    ReleasePlotDatabaseWindow();
    ReleaseSharedNgoWizard();
    SetSharedWindows({});
    SetKatottgPicker(nullptr);
    delete w.FormXMLMain; // owns the dialogs
    w = TAppWindows{};
}
