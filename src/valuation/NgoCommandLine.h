#pragma once
// The command line of zemlyar-ngo, the valuation of plots without a screen: long GNU-style options
// ("--name value" or "--name=value"), then the exchange files. Parsing only; the valuation itself is
// batch/BatchValuation.h.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The coefficient names of --row and --set, in the catalogue's command-line order (valuation/Coefficients.h).
const QStringList& NgoCoefficientNames();

struct TNgoCommandLine {
    QStringList Files;
    // General data the file lacks or that override it, by option name without "--" ("population", "year",
    // "location", "region", "district", "council", "settlement", "centre", "category", "purpose",
    // "land-type", "water-type", "forest-type", "koatuu", "area").
    QMap<QString, QString> GeneralData;
    std::optional<bool> KmcAlways;
    QList<QPair<QString, QString>> Rows; // --row NAME=ROW (ROWxCOL for Kmc1 and Klk), in order
    QList<QPair<QString, QString>> Sets; // --set NAME=VALUE, in order
    QString AgroGroup; // --agro-group: the code of the agro-production group of the plot's soils
    bool Write = false;
    bool Store = false; // into the plot database of the program folder
    QString OutDir;
    QString Organisation;
    QString ZoneId; // TerritorialZoneID as typed on "Завершення" (instead of the codifier's)
    bool NoZone = false;
    bool NoApproval = false;
    bool AcceptArea = false; // value the file's area even when the boundary encloses another
    bool Json = false;
    bool Help = false;    // --help or -h
    bool Version = false; // --version
    // --jobs N: how many processes value the files side by side; 0 = one per processor core.
    int Jobs = 0;
};

// The general-data options in the order --help lists them.
const QStringList& NgoGeneralDataOptions();

// Parses the arguments (without the program name). Returns the reason of the first problem, in the words
// the user sees; "" when the command line is valid.
QString ParseNgoCommandLine(const QStringList& arguments, TNgoCommandLine* out);

// The Ukrainian --help text (ends with a line break).
QString NgoHelpText();
