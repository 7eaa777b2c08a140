#pragma once
// The remembered user input beside the program: population per council (POPUL.dat), the address history
// of the general data (ADDR.dat) and the yearly indexation lists (YEARS.dat, YEARS_SH.dat).
//
// Every store reads the file first and refuses to write when the file exists but cannot be read, so that
// the user's lines are never replaced by an empty list; writes go through a temporary file and a rename.
#include "common/Result.h"
#include "valuation/RefFiles.h"

#include <QMap>
#include <QString>
#include <QStringList>

// --- POPUL.dat: council name, TAB, population, TAB, centre settlement name.
struct TPopulationEntry {
    QString Population = QStringLiteral("-"); // "-" when not found
    QString Centre = QStringLiteral(" ");     // " " when not found
    bool Found() const { return Population != QLatin1String("-") || Centre != QLatin1String(" "); }
};
// The first line whose council field equals the name exactly.
TPopulationEntry PopulationLookup(const QString& path, const QString& councilName);
// The same look-up in the lines of the file read before (a batch reads it once).
TPopulationEntry PopulationLookupInLines(const QStringList& lines, const QString& councilName);
// Replaces the council's first line or appends one. Fails when the file could not be read or written.
TStatus PopulationStore(const QString& path, const QString& councilName, qint64 population,
                        const QString& centreName);

// --- ADDR.dat: key, "=", value. The history only grows.
class TAddressHistory {
public:
    // The stored keys (PlotKeys) of КОАТУУ, region, district, council, settlement, centre and population
    static const QStringList& RowNames();

    // The drop-down list of a history row (empty for other names).
    QStringList List(const QString& rowName) const { return lists_.value(rowName); }
    void Add(const QString& rowName, const QString& value); // ignored for empty values and other names
    void Clear() { lists_.clear(); }

    // Adds every value of the file to its row's list.
    void Load(const QString& path);
    // Adds the rows' current values to their lists, then adds every list entry to the file. Fails when the
    // file could not be read or written.
    TStatus Store(const QString& path, const QMap<QString, QString>& currentValues);

private:
    QMap<QString, QStringList> lists_;
};

// --- YEARS.dat / YEARS_SH.dat: year, "=", coefficient; the lines of the list editor ListYearsKni.
// "2020=1.0" .. "2025=1.08", then "2026=" .. "2035=". The agricultural list (YEARS_SH.dat) counts 2021 and
// 2022 as 1.0: for рілля, перелоги, сіножаті, пасовища and багаторічні насадження the price index of those
// years counts as 100 % (Tax Code, section XX, subsection 6, item 9, as amended by Law 1914-IX).
QStringList BuiltInIndexationList(const QString& fileName = kYearsFile);
// One of the five agricultural land types of "Вид с/г угідь" (not "несільськогосподарські угіддя").
bool IsAgriculturalLandType(const QString& landType);
// The one choice of the indexation list: YEARS_SH.dat for agricultural land with an agricultural land
// type, YEARS.dat for every other plot (agricultural land with "несільськогосподарські угіддя" included). The
// wizard's Apply and "Зберегти", the batch, the plot window and the recalculation all ask here.
QString IndexationFileName(const QString& categoryCode, const QString& landType);
// When the file exists and can be read, its lines replace *list; otherwise *list stays as it is.
// Returns true when the list was replaced.
bool LoadIndexationList(const QString& path, QStringList* list);
// The list of the file for a valuation: its lines, or the built-in list of that file when the file is
// missing, empty or unreadable; Missing then says why, naming the file, for the log and the memo.
struct TIndexationLoad {
    QStringList List;
    QString Source;  // the file name when the list came from the file; empty otherwise
    QString Missing; // "файл YEARS.dat відсутній (шлях)" and the like; empty when read
};
TIndexationLoad LoadIndexationFor(const TRefFiles& files, const QString& fileName);
// The memo's line under "Кні=": the list Кні was computed from (fileName: the list chosen for the plot;
// source and missing as TIndexationLoad gave them, both empty for the list as edited on the page).
QString IndexationListLine(const QString& fileName, const QString& source, const QString& missing);
// A user's YEARS_SH.dat copied before the agricultural values were shipped: "2021=1.1" and "2022=1.15",
// exactly as they were shipped, become 1.0. Returns the line for the action log: what was replaced, or a
// warning when 2021 or 2022 hold other values than either; empty when there is nothing to say.
QString UpdateShippedAgriculturalIndexation(const TRefFiles& files);
// "Зберегти": writes the lines; shows "Список збережено." after a successful write, an error otherwise.
bool SaveIndexationList(const QString& path, const QStringList& list);

// What is wrong in the reference files the valuation is made from (NGO.dat, YEARS.dat, YEARS_SH.dat), one
// line per fault naming the file, the line and the value: a bad number, a purpose code given twice, a file
// missing or empty, a coefficient of the year before currentYear not yet entered; empty when all is sound.
QStringList ReferenceFileFaults(const TRefFiles& files, int currentYear);
