// zemlyar-coord: coordinate files converted without a screen (see CoordToolHelpText).
#include "mapexchange/CoordTool.h"
#include "common/ProcessLocale.h"
#include "common/GlobalVar.h"
#include "common/ProgramFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <clocale>
#include <cstdio>

namespace {

void Print(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
    if (!io.Error.isEmpty()) Print(stderr, QString(io.Error).replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8() + '\n');
    return status;
}
