// testerxml [--print] [--log LOG] <file.xml> writes its log (windows-1251, one finding per line) into a new
// temporary folder or LOG; the program calls it as testerxml <pass phrase> <file.xml> and reads
// <file.xml>.log beside the file. Exits with 0 (valid), 1 (findings) or 2 (the file
// could not be checked).
#include "exchange/StructureTester.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return RunStructureTester(arguments, QCoreApplication::applicationDirPath());
}
