#pragma once
// zemlyar-coord: coordinate files converted without a screen. Reads any of the import
// formats (or the points of an exchange file), writes any export layout or GeoJSON, or
// converts SK-63 zone coordinates to WGS-84 with the profiles of googleprofile.dat.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

enum TCoordToolStatus : int { CoordToolOk = 0, CoordToolNotUnderstood = 1, CoordToolFileError = 2 };

QString CoordToolHelpText();

struct TCoordToolIo {
    // Reads the standard input ("-" as the file); false when it cannot be read.
    std::function<bool(QByteArray*)> ReadInput;
    QByteArray Out;      // what goes to the standard output
    QString Error;       // the message for the standard error stream ("\r" is a line break)
    QString ProfileFile; // googleprofile.dat of the program folder
};

// Runs the tool with the arguments (without the program name). Relative paths are taken
// from the current folder.
int RunCoordTool(const QStringList& arguments, TCoordToolIo& io);
// The plan of an exchange file (--plan): drawing needs a QGuiApplication (the offscreen platform will do).
bool IsPlanCommand(const QStringList& arguments);
