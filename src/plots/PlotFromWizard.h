#pragma once
// A valued plot arriving from the valuation wizard (or from zemlyar-ngo --store, which values it the same
// way): storing it as a new plot or over the plot of the same exchange file, and updating the valuation of
// the open plot after a re-valuation. Both fill the editor's record; neither saves.
#include "common/Result.h"
#include "valuation/GeneralData.h"
#include "valuation/ValuationRecord.h"

#include <QString>
#include <QStringList>

class TNgoTables;
class TDataQuery;
struct TRefFiles;
class TPlotEditor;
class TValuationSession;

struct TWizardPlot {
    TValuationRecord Record;
    TGeneralData Data;
    QString SourceFileName; // the plot's exchange file (the session's PlotFileName, else its SourceFileName)
    QString Cadnum;         // EFileCadnum
    QStringList Purposes;   // the wizard's purpose list ("code-title")
    QString Amount;         // the amount the wizard computed, "0.00" (empty: not known, or no valuation)
};

// The wizard's plot from its session (the summary filled) and the record built from it.
TWizardPlot WizardPlotOf(const TValuationSession& session, const TValuationRecord& record);

// The coefficient text of a row: value, ", рядок в табл. № ", row.
QString StoredCoefficientText(const QString& value, const QString& row);
// The address (TPlotRecord::Address) of a new plot.
QString PlotLocationText(const TGeneralData& data);
// The function (TPlotRecord::Function) of a new plot: the title of the purpose line that begins with the
// code, lower case.
QString PurposeTitle(const QStringList& purposes, const QString& code);

// Steps of storing (organisation lines, ADDR.dat lists and stored defaults are the caller's): the plot of
// the same exchange file is loaded (its owner, customer, organisation and documentation stay), or a new
// plot is filled from the wizard (its file in the stored form, PlotFileKey); then the inputs of the amount
// (area, category, purpose and function, land, water and forest kinds, location) and the valuation rows,
// so that the recalculation gives the amount the wizard computed. False when the existing plot of that file
// could not be loaded, or when the file lies in the editor's TemporaryFolders (their messages have been
// shown).
bool StorePlotFromWizard(TPlotEditor& editor, TDataQuery& plots, const TWizardPlot& plot);
// The valuation rows of the open plot (the year of valuation stays); true when the year shown differs from
// the wizard's, which the caller reports before the wizard's year is set.
bool UpdateValuationFromWizard(TPlotEditor& editor, const TWizardPlot& plot);
// The valuation rows from the wizard (step shared by both).
void FillValuationRows(TPlotEditor& editor, const TWizardPlot& plot, bool setYear);

// After the recalculation: why the plot's amount is not the one the wizard computed (TWizardPlot::Amount);
// empty when they agree or the wizard's is not known.
QString StoredAmountMismatch(const TPlotEditor& editor, const TWizardPlot& plot);

// "Зберегти діл. і підготувати ТД" followed by "Зберегти", without the window (zemlyar-ngo --store): the
// organisation lines and stored defaults of the reference database (when given), storing, the
// recalculation (a plot whose amount is not the one the wizard computed is refused) and the save. A save
// refused because another program copy stored the same file or changed its row meanwhile is done again
// from the look-up. The id of the row written, or the failure: its reason, or an empty text where its message
// has been shown.
TResult<qint64> StoreValuedPlot(const TWizardPlot& plot, TDataQuery& plots, TDataQuery* reference,
                                const TRefFiles& files, const TNgoTables& tables,
                                const QStringList& temporaryFolders);

// Before anything of the plot is written (zemlyar-ngo writes its valuation file first): the first value of
// the plot as a new row would hold (stored defaults of the reference database when given, the rows from the
// wizard, the recalculation) that is longer than its column (TooLongPlotValue), or "".
QString WizardPlotTooLong(const TWizardPlot& plot, TDataQuery* reference, const TRefFiles& files,
                          const TNgoTables& tables);

extern const QString kYearChangedText; // "Ви змінили рік оцінки. Перевірте інші дати проекту."
extern const QString kPlotNotStoredText; // "Ділянку не збережено в базі."
