#pragma once
// Line-oriented access to the valuation reference files beside the program (NGO.dat, YEARS.dat,
// YEARS_SH.dat, POPUL.dat, ADDR.dat, AGRO.dat): windows-1251 text, one record per line.
#include <QString>
#include <QStringList>

inline const QString kNgoFile = QStringLiteral("NGO.dat");
inline const QString kYearsFile = QStringLiteral("YEARS.dat");
inline const QString kYearsShFile = QStringLiteral("YEARS_SH.dat");
inline const QString kPopulFile = QStringLiteral("POPUL.dat");
inline const QString kAddrFile = QStringLiteral("ADDR.dat");
// The agro-production groups of soils offered on "Агро гр.": one group a line, its code, "-" and its name
// (or the code alone), in list order.
inline const QString kAgroFile = QStringLiteral("AGRO.dat");

// Where the reference files lie: the writable program folder (WritableProgramDir) of the run, set by whoever
// builds the session or the run; an empty folder leaves the bare file name.
struct TRefFiles {
    QString Folder;
    QString Path(const QString& name) const;
};

enum class TReadStatus { Ok, Missing, Unreadable };

struct TRefLines {
    TReadStatus Status = TReadStatus::Missing;
    QStringList Lines;  // non-empty lines in file order
    QList<int> Numbers; // the 1-based line number in the file of each of Lines
};

// Reads the file; CR LF, a lone LF and a lone CR each end a line; empty lines are skipped.
TRefLines ReadRefLines(const QString& path);
QStringList SplitRefLines(const QString& text, QList<int>* numbers = nullptr);

// Rewrites the whole file: every line ends with CR LF, windows-1251, through a temporary file and a rename.
// On failure the old file stays and *error holds the reason.
bool WriteRefLines(const QString& path, const QStringList& lines, QString* error = nullptr);
