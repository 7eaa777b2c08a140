#pragma once
// Reading and writing rows of the plot table. Values are passed as they are: every statement quotes them
// exactly once. Register, write and delete show their failure themselves (their first line, "\r" and the
// reason) and return false.
#include "common/Result.h"

#include <QList>
#include <QPair>
#include <QString>

class TDataQuery;

using TFieldValues = QList<QPair<QString, QString>>; // column name, value

extern const QString kPlotRegisterFailed; // "Помилка реєстрації запису."
extern const QString kPlotSaveFailed;     // "Помилка збереження запису."
extern const QString kPlotDeleteFailed;   // "Помилка видалення."

// The listing of the plot window: every completed row in id order.
QString ListPlotsStatement();

// "SELECT * FROM dilanky WHERE id=" id with rows required; the query then stands on the row.
TStatus ReadPlotRow(TDataQuery& query, qint64 id);
// Every field of the current row of the query, in result order, as text.
TFieldValues CurrentRowValues(const TDataQuery& query);

extern const QString kPlotFileColumn; // "файл"

// A new row marked by a ten-digit token in uid; its id, or 0 on failure. The row stays hidden from the list
// until a write empties uid.
qint64 RegisterPlotRow(TDataQuery& query);

enum class TPlotInsert { Inserted, FileTaken, Failed };
// A new row with these values, registered and written in one transaction: a program stopped half-way leaves
// no row. FileTaken: another row holds the same file (another program copy stored it first); *takenBy gets
// its id and nothing was written. Nothing is shown; *error receives the reason.
TPlotInsert InsertPlotRow(TDataQuery& query, const TFieldValues& values, qint64* id,
                          qint64* takenBy = nullptr, QString* error = nullptr);
// Why a row with that file cannot be written: another row (that id) already points at it.
QString FileTakenText(const QString& file, qint64 id);

// One UPDATE that also empties uid; with id 0 a new row is inserted (InsertPlotRow) and id receives its key.
bool WritePlotRow(TDataQuery& query, qint64& id, const TFieldValues& values);
bool DeletePlotRow(TDataQuery& query, qint64 id);
// Outcome of an update that must find its row as it was read.
enum class TPlotUpdate { Written, Failed, Missing, Changed };
// One UPDATE of the row (also emptying uid) that only applies while the row still holds `expected` (its
// columns as read when the plot was opened; id and uid are not compared); with `expected` empty it applies
// to the row whatever it holds. An update that finds no row is Missing (the row was deleted meanwhile) or
// Changed (another program changed it); nothing is shown, *error receives the reason of anything but Written.
TPlotUpdate UpdatePlotRow(TDataQuery& query, qint64 id, const TFieldValues& values,
                          const TFieldValues& expected = {}, QString* error = nullptr);
// The id of the row of that exchange file (the path compared in its stored form, PlotFileKey; of several
// older rows of one file, the newest); 0 when none, or 0 with the reason in *error when the look-up failed.
qint64 FindPlotByFile(TDataQuery& query, const QString& file, QString* error = nullptr);

// What a stored plot says of its kinds of land (category and purpose codes, land type, water and forest
// kinds), for a new valuation of the same plot.
struct TStoredPlotKinds {
    qint64 Id = 0; // 0: no such plot
    QString Cadnum, Category, Purpose, AgriLandType, WaterObjectType, ForestType;
};
// The newest completed row with that cadastral number (exactly, trimmed); Id 0 when none or on failure.
TStoredPlotKinds FindStoredPlotKinds(TDataQuery& query, const QString& cadnum);
// The cadastral number of the newest completed row of that exchange file; "" when none.
QString FindStoredCadnumOfFile(TDataQuery& query, const QString& file);

// Whether the text can stand as a column name in a statement (letters, digits and "_").
bool IsPlainIdentifier(const QString& name);
