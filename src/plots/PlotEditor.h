#pragma once
// The plot being edited in the plot database window, without the window: the plot record (dates as
// "yyyy-mm-dd"), the choices of the list rows, the defaults, the id, the modified flag and the
// row as it was read (so that a save notices a change made meanwhile by another program copy). The window
// shows this state in its property list; zemlyar-ngo --store drives it directly.
#include "data/PlotRecord.h"
#include "data/PlotRows.h"
#include "plots/PlotFields.h"
#include "plots/Recalculation.h"

#include <QMap>
#include <QString>
#include <QStringList>

class TDataQuery;
class TNgoTables;
struct TRefFiles;

enum class TPlotSaveMode {
    Update,    // "Зберегти": the open row, only while it is as it was read (a new plot is registered)
    Overwrite, // the open row whatever it holds now
    Copy,      // "Зберегти як копію": always a new row
};

enum class TPlotSaveResult {
    Saved,
    Failed,  // shown already
    Missing, // the open row is no longer in the database; nothing was written
    Changed, // another program changed the row since it was read; nothing was written
    // another row already points at the plot's exchange file (TakenBy); nothing was written
    FileTaken,
};

extern const QString kPlotLoadFailed; // "Помилка отримання даних."

// The first value longer than its column allows (a text column its size, a memo column kMaxMemoLength
// characters), named as the window names its row; empty when every value fits. A plot with such a value is
// neither stored nor made into documents.
inline constexpr int kMaxMemoLength = 10000;
QString TooLongPlotValue(const TFieldValues& values);
QString TooLongPlotValue(const TPlotRecord& plot);

class TPlotEditor {
public:
    TPlotEditor();

    // ---- State
    TPlotRecord Values;
    qint64 Id = 0; // 0: a new plot
    bool Modified = false;
    QString Calculation;        // the report of the last recalculation (MemoCalculation)
    QStringList IndexationList; // ListYearsKni
    QString ValuationFault;     // why the last recalculation gave no amount (empty: it gave one)
    TFieldValues Read;          // the row as read from the database (empty for a new plot)
    qint64 TakenBy = 0;         // after a save refused as FileTaken: the row that holds the file
    // The running program's temporary folders (TemporaryFolders): a plot whose file lies in one of them is
    // never stored, since the file goes when the program ends.
    QStringList TemporaryFolders;

    QString Value(TPlotMember field) const { return Values.*field; }
    void SetValue(TPlotMember field, const QString& value) { Values.*field = value; }
    QStringList Choices(TPlotMember field) const;
    // Adds a non-empty value to the field's choices unless it is there already.
    void AddChoice(TPlotMember field, const QString& value);
    QString DefaultOf(TPlotMember field) const;
    void SetDefault(TPlotMember field, const QString& value);

    // Every value empty, id 0, nothing read.
    void ClearValues();
    // A new plot: cleared, then the default rows and the six memo texts.
    void NewPlot();
    // Reads the row of that id into the rows; a failure shows "Помилка отримання даних.\r" + reason.
    bool Load(TDataQuery& query, qint64 id);
    // The values a save writes: every value trimmed of space, tab, line breaks and bell; category and
    // purpose only their code, the engineer only the part before "/", dates "yyyy-mm-dd" or empty.
    TFieldValues ValuesForSave() const;
    // Writes the plot. Saved: Id holds the row's id, the row is read again and Modified is cleared. The file
    // is stored in its one form (PlotFileKey); a new path inside the program's temporary folders is refused.
    // Missing, Changed and FileTaken leave the reason, unshown, in *error.
    TPlotSaveResult Save(TDataQuery& query, TPlotSaveMode mode, QString* error = nullptr);
    // Deletes the row of that id ("Помилка видалення." shown on failure).
    static bool Delete(TDataQuery& query, qint64 id);

    // ---- Lists and defaults
    // The organisations of the reference database: full names into the choices of Organisation, executor
    // lines into those of Engineer. Each call replaces both lists.
    void LoadOrganisationLines(TDataQuery& reference);
    // ADDR.dat: each "key=value" line of a list field (PlotKeys) adds its value to the field's choices.
    void LoadRememberedLists(const QString& path);
    // After a save: each remembered row's value joins its choices, and every choice not yet in the file is
    // appended as "key=value" (the other lines stay as they are). Read and write failures are ignored.
    void SaveRememberedLists(const QString& path);
    // Every умолчания row whose code is the key of a field (PlotKeys) sets the default of that field.
    void LoadStoredDefaults(TDataQuery& reference);
    // The current values of the sixteen stored-default fields into умолчания under their keys (and into the
    // defaults).
    void StoreDefaults(TDataQuery& reference);

    // ---- Recalculation
    // The indexation step and the recalculation on the rows; the report goes into Calculation.
    void Recalculate(const TRefFiles& files, const TNgoTables& tables, bool normaliseArea = false);

private:
    TPlotSaveResult SaveRow(TDataQuery& query, TPlotSaveMode mode, QString* error);

    // By the field's index in PlotFieldSpecs.
    QMap<int, QStringList> choices_;
    QMap<int, QString> defaults_;
};

// The executor line of an organisation: surname, name, patronymic, "/ сертифікат №", number, " від ",
// date and "р.".
QString ExecutorLine(const QString& surname, const QString& name, const QString& patronymic,
                     const QString& certificate, const QString& isoDate);
// The executor line of the engineer among the choices: the first line whose part before "/" is the name;
// an empty name finds none.
QString ExecutorLineOf(const QString& engineer, const QStringList& lines);
// What the list shows for a stored value: memo line breaks (also a written "\n") as spaces.
QString ListCellText(const QString& value);
