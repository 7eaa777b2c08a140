// zemlyar-coord: coordinate files converted without a screen (see CoordToolHelpText).
#include "common/GlobalVar.h"
#include "common/ProcessLocale.h"
#include "common/ProgramFiles.h"
#include "mapexchange/CoordTool.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void Print(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv) {
    // The plan is drawn with fonts, which need the GUI application; no display is used.
    bool plan = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--plan") == 0) plan = true;
    if (plan && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform's start-up notes (such as a session without a runtime folder) are not the tool's
    // messages: its standard error keeps to them.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::unique_ptr<QCoreApplication> application =
        plan ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    qInstallMessageHandler(previous);
    QCoreApplication& app = *application;
    SetProcessDecimalSeparator();

    TCoordToolIo io;
    // The profiles of the program's folder (the user's folder for an installed program); only read here.
    InitGlobalVar(QCoreApplication::applicationFilePath(), false);
    io.ProfileFile = ProgramFile(QStringLiteral("googleprofile.dat"));
    io.ReadInput = [](QByteArray* bytes) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) return false;
        *bytes = in.readAll();
        return true;
    };
    const int status = RunCoordTool(app.arguments().mid(1), io);
    Print(stdout, io.Out);
    if (!io.Error.isEmpty())
        Print(stderr, QString(io.Error).replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8() + '\n');
    return status;
}
