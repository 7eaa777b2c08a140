#pragma once
// The thirteen methodology tables of NGO.dat, the purpose list, and the two settings kept in the same file
// (the saved Клс default and the base year of the rent-income norms).
#include "valuation/CoefficientTable.h"

#include <QMap>
#include <QStringList>

#include <optional>

// Column layout of the tables (0-based model columns).
namespace NgoColumns {
// Check-box tables: column 0 is the check box.
constexpr int kNrdBand = 1, kNrdValue = 2;
constexpr int kNrd2Category = 1, kNrd2Value = 2;
constexpr int kKm1City = 1, kKm1Communities = 2, kKm1Value = 3;
constexpr int kKm2Name = 1, kKm2Value = 2;
constexpr int kKm3Name = 1, kKm3Value = 2;
constexpr int kKcpCode = 1, kKcpName = 2, kKcpValue = 3;
constexpr int kPsrRegion = 1, kPsrNumber = 2, kPsrName = 3, kPsrKpsgrFirst = 4, kPsrBpsgrFirst = 9;
constexpr int kUnitName = 1, kUnitValue = 2;
// Cell tables.
constexpr int kKmc1Name = 0, kKmc1FirstBand = 1; // bands 1..12
constexpr int kKlkName = 0, kKlkProtective = 1, kKlkExploitation = 2;
} // namespace NgoColumns

class TNgoTables {
public:
    TNgoTables();
    TNgoTables(const TNgoTables&) = delete;
    TNgoTables& operator=(const TNgoTables&) = delete;

    TCoefficientTable Nrd;  // "dod1=": population band, Нрд per square metre
    TCoefficientTable Nrd2; // "dod2-": category text, Нрд per hectare
    TCoefficientTable Km1;  // "dod3="
    TCoefficientTable Km2;  // "dod4="
    TCoefficientTable Km3;  // "dod5="
    TCoefficientTable Kcp;  // "dod8="
    TCoefficientTable Psr;  // "dod9="
    TCoefficientTable Kmc1; // "dod10=" (cell table)
    TCoefficientTable KmcI; // "dod11="
    TCoefficientTable KmcH; // "dod12="
    TCoefficientTable KmcN; // "dod12i="
    TCoefficientTable Kls;  // "dod14="
    TCoefficientTable Klk;  // "dod13=" (cell table)
    // The drop-down list of "Цільове призначення": code, "-", name of every "dod8=" line in file order.
    QStringList Purposes;
    // Why no valuation may be made from the loaded file: the first cell holding a factor of the formula
    // that is not a number above 0, with the file, its line and the value; empty when the file is sound.
    QString Fault;
    // Why there are no tables at all: the file missing, empty or unreadable, named with its path. The
    // wizard still applies (the pages stay empty), but no amount is given from it.
    QString Missing;
    // Purpose codes given on more than one "dod8=" line: code -> the fault naming the lines. Plots of
    // such a purpose are not valued; the others are.
    QMap<QString, QString> PurposeFaults;
    // The tables' source ([SOURCE] name= and date=); without a real one they count as demonstration
    // values, and every amount shown from them says so (kDemonstrationTablesText).
    QString SourceName, SourceDate;
    bool Demonstration = true;

    void Clear();
    QList<TCoefficientTable*> All();
    TCoefficientTable* ById(TTableId id);
};

// Column captions, also used by the grids that copy a table's columns (the previous-value grids).
QStringList PsrCaptions();  // columns 1..12 of the Psr table
QStringList AgroCaptions(); // columns 0..6 of the agro-group table
QStringList Kmc1BandCaptions();

// Fills the tables from the lines of NGO.dat (setting lines and unknown lines are ignored).
void ParseNgoTables(TNgoTables& tables, const QStringList& lines);
// The first table line whose factor cells (Нрд, Км1, Км2, Км3, Кцп, Кпсгр, Кмц, Клс, Клк) are not empty
// and not a complete number above 0 ("," is read as "."), as "<file>, рядок N: ..."; empty when all are
// sound. The other cells (names, district numbers, Бпсгр) are not looked at. numbers: the line numbers in
// the file (empty: the position in lines).
QString NgoTablesFault(const QStringList& lines, const QString& fileName, const QList<int>& numbers = {});
// One line per purpose code given on more than one "dod8=" line (codes compared trimmed), naming the file
// and every line: "<file>: код призначення 02.01 вказано у рядках 12 і 40".
QStringList PurposeCodeFaults(const QStringList& lines, const QString& fileName,
                              const QList<int>& numbers = {});
// Reads NGO.dat; a missing or unreadable file leaves every table empty. Returns false only when the file
// exists but could not be read. tables.Fault tells whether the factors of the file are sound, tables.Missing
// whether there was a file with lines at all.
bool LoadNgoTables(TNgoTables& tables, const QString& path);

// The mark of every amount computed from demonstration tables.
extern const QString kDemonstrationTablesText;
// Section "SOURCE" of NGO.dat: name= and date= of the official tables the file holds. The tables count as
// demonstration unless both are given and the name does not itself say "демонстрац...".
struct TNgoSource {
    QString Name, Date;
    bool IsReal() const;
};
TNgoSource ReadNgoSource(const QString& ngoPath);

// Section "YEAR", key "on": the base year; 2020 when missing or not an integer.
int ReadBaseYear(const QString& ngoPath);
// Section "NGO DEFAUL", key "Kls": the saved Клс choice; nullopt when the key is not there or empty.
std::optional<QString> ReadKlsDefault(const QString& ngoPath);
// What "Зберегти вибір" says when no row of the Клс table is checked.
extern const QString kKlsNothingCheckedText;
// "Зберегти вибір": column 1 of the chosen Клс row (0-based, -1 none) written as the default; shows
// "Збережено "<text>"" on success and an error when NGO.dat could not be written. With no row chosen it saves
// nothing, says so (kKlsNothingCheckedText) and returns false.
bool SaveKlsDefault(const QString& ngoPath, const TCoefficientTable& kls, int row);
