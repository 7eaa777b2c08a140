// zemlyar-dbtool: the reference database and the connection-string files.
//   zemlyar-dbtool build-ref SOURCES_DIR OUT_FILE    builds the SQLite reference database
//   zemlyar-dbtool write-connection FILE STRING      writes a scrambled connection-string file
//   zemlyar-dbtool read-connection FILE              prints the connection string of a file
//   zemlyar-dbtool export-plots OUT.gpkg [...]       writes the plot database as a GeoPackage layer
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/ProcessLocale.h"
#include "common/ProgramFiles.h"
#include "data/ConnectionString.h"
#include "data/ReferenceDatabase.h"
#include "data/TFormMain.h"
#include "map/CoordTransform.h"
#include "plots/PlotGisExport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

// Printed to stderr on a wrong command line and to stdout for -h or --help.
const char* const kUsage =
    "Використання:\n"
    "  zemlyar-dbtool build-ref ПАПКА_ДЖЕРЕЛ ФАЙЛ_БАЗИ      будує базу довідників SQLite\n"
    "  zemlyar-dbtool write-connection ФАЙЛ РЯДОК_ПІДКЛЮЧЕННЯ  записує файл підключення\n"
    "  zemlyar-dbtool read-connection ФАЙЛ                 друкує рядок підключення з файлу\n"
    "  zemlyar-dbtool export-plots ФАЙЛ.gpkg [--to-wgs84] [--profile НАЗВА] [--profiles ФАЙЛ]\n"
    "                                    база ділянок програми шаром GeoPackage: кожна ділянка\n"
    "                                    з межею з її обмінного файлу і всіма полями запису;\n"
    "                                    система координат - зона СК-63 за профілем\n"
    "                                    googleprofile.dat, з --to-wgs84 - WGS-84 (EPSG:4326)\n"
    "  zemlyar-dbtool -h | --help                          ця довідка\n"
    "  zemlyar-dbtool --version                            версія програми\n";

// Exit code 2 marks a wrong command line; Fail's code 1 marks a command that ran and failed.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Messages may break lines with '\r'; they are turned into '\n' for the terminal.
int Fail(const QString& text) {
    std::fprintf(stderr, "zemlyar-dbtool: %s\n", qUtf8Printable(QString(text).replace('\r', '\n')));
    return 1;
}

// export-plots OUT.gpkg [--to-wgs84] [--profile NAME] [--profiles FILE]
int ExportPlots(const QStringList& args) {
    QString out, profile, profiles;
    TGisCrs crs;
    // Starts at 1 because args[0] is "export-plots". --profile and --profiles take the next
    // argument only when there is one; otherwise, like an unknown option or a second file name,
    // they end in Usage. For example, "export-plots a.gpkg b.gpkg" returns 2.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--to-wgs84")) {
            crs.Wgs84 = true;
        } else if ((a == QLatin1String("--profile") || a == QLatin1String("--profiles")) &&
                   i + 1 < args.size()) {
            (a == QLatin1String("--profile") ? profile : profiles) = args[++i];
        } else if (!a.startsWith(QLatin1Char('-')) && out.isEmpty()) {
            // Made absolute so that a relative name refers to the folder the tool was started
            // from.
            out = QFileInfo(a).absoluteFilePath();
        } else {
            return Usage();
        }
    }
    TGisFormat format;
    if (out.isEmpty()) return Usage();
    // Only a name that GisFormatFor recognises as GeoPackage is accepted; any other name fails
    // before anything is opened.
    if (!GisFormatFor(out, &format) || format != TGisFormat::GeoPackage)
        return Fail(QStringLiteral("Файл бази ділянок записується лише у GeoPackage (.gpkg): %1").arg(out));
    // Must come before ProgramFile and GlobalVar().Settings, which the lines below use.
    InitGlobalVar(QCoreApplication::applicationFilePath());
    crs.Profile = DefaultSk63ProfileTexts();
    const QString file = profiles.isEmpty() ? ProgramFile(QStringLiteral("googleprofile.dat")) : profiles;
    // The defaults are set first and the named profile (kProfileSaved when none is named) is read
    // over them. A failed read is an error only when a name was given; otherwise the export goes
    // on with crs.Profile as it stands.
    if (!ReadSk63Profile(file, profile.isEmpty() ? kProfileSaved : profile, &crs.Profile) &&
        !profile.isEmpty())
        return Fail(QStringLiteral("Профіль \"%1\" відсутній у файлі \"%2\".").arg(profile, file));
    TFormMain data{GlobalVar().Settings};
    if (const TStatus opened = data.OpenPlotDatabase(); !opened)
        return Fail(QStringLiteral("Базу ділянок не відкрито: ") + opened.Error());
    TPlotGisResult result;
    QString why;
    // On failure, why holds the reason, which becomes the error message.
    if (!WritePlotDatabaseGis(data.ADOQueryMain, out, format, crs, &result, &why)) return Fail(why);
    std::printf("%s\n", qUtf8Printable(PlotGisResultText(out, result).replace('\r', '\n')));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Set after QCoreApplication exists, because Qt's application start-up on Unix sets the locale
    // from the environment.
    SetProcessDecimalSeparator();
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return Usage();
    const QString& command = args[0];
    // -h, --help and --version count only when they are the sole argument; with anything after
    // them they fall through to Usage.
    if (args.size() == 1 && (command == QLatin1String("-h") || command == QLatin1String("--help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 1 && command == QLatin1String("--version")) {
        std::printf("zemlyar-dbtool %s\n", qUtf8Printable(kAppVersion));
        return 0;
    }
    // Each command needs its exact argument count; a known command with the wrong count reaches
    // Usage at the end. build-ref passes its paths on as given, while the connection commands make
    // the file path absolute first.
    if (command == QLatin1String("build-ref") && args.size() == 3) {
        QString error;
        if (!BuildReferenceDatabaseFile(args[1], args[2], &error)) {
            std::fprintf(stderr, "zemlyar-dbtool: %s\n", qUtf8Printable(QString(error).replace('\r', '\n')));
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("write-connection") && args.size() == 3) {
        QString error;
        if (!WriteConnectionFile(QFileInfo(args[1]).absoluteFilePath(), args[2], &error)) {
            std::fprintf(stderr, "zemlyar-dbtool: %s\n", qUtf8Printable(error));
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("read-connection") && args.size() == 2) {
        const QString path = QFileInfo(args[1]).absoluteFilePath();
        // A missing file is reported here with exit code 1 rather than left to ReadConnectionFile.
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "zemlyar-dbtool: файл не знайдено: %s\n", qUtf8Printable(path));
            return 1;
        }
        std::printf("%s\n", qUtf8Printable(ReadConnectionFile(path)));
        return 0;
    }
    // export-plots accepts any argument count; ExportPlots checks its own arguments.
    if (command == QLatin1String("export-plots")) return ExportPlots(args);
    return Usage();
}
