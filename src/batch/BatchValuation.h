#pragma once
// The valuation of plots without a screen (zemlyar-ngo): each exchange file is imported as the wizard's
// import does, the general data are applied (with the command line's overrides), every automatic choice is
// made, the command line's row and value choices are put on top, and the calculation text is built; with
// --write the valuation file is created and saved exactly as "Створити XML" and "Зберегти як" do.
#include "exchange/ExchangeDocument.h"
#include "exchange/StructureTester.h"
#include "mapexchange/GeometryWriter.h"
#include "valuation/NgoCommandLine.h"
#include "valuation/PlotImport.h"
#include "valuation/ValuationRecord.h"
#include "valuation/ValuationSession.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TFormMain;
struct TSettings;

// Exit status of a plot and of the whole run (the worst of the plots, WorseNgoStatus).
// NgoStructureFindings: the file was written but its structure check found faults (it is kept, not stored).
enum TNgoStatus : int { NgoValued = 0, NgoNeedsChoice = 1, NgoFileError = 2, NgoStructureFindings = 3 };
// The worse of two statuses: a file not read or not written (2) outweighs one written with findings (3),
// which outweighs a choice still to make (1).
int WorseNgoStatus(int a, int b);

// Where --write puts the valuation file of a source: beside it, or in outDir when that is given.
QString NgoOutputPath(const QString& file, const QString& outDir);

// The inputs of a run as it takes them: a folder stands for its *.xml files (not those of its subfolders) in
// name order, and with --write an input that is the output of another input of the same run is left out
// (*skipped names them). Paths are absolute.
QStringList NgoRunInputs(const QStringList& arguments, const QString& outDir, bool write,
                         QStringList* skipped);

struct TCandidateRow {
    QString Row;  // as --row takes it ("3", "2x5")
    QString Text; // what the row says
};

struct TCoefficientOutcome {
    QString Name;  // Nrd, Km1, ... as the command line names them
    QString Value; // the value box
    QString Row;   // the row box
    bool Chosen = true;
    QList<TCandidateRow> Candidates; // when not chosen: the rows it could be
};

struct TPlotOutcome {
    QString File;
    int Status = NgoValued;
    QString Error;       // why the file could not be read or written, or which data are missing
    QString Calculation; // the calculation text, lines ended by CR LF
    // kDemonstrationTablesText when the amount comes from demonstration tables; empty otherwise.
    QString Demonstration;
    double Amount = 0;
    QString AmountText; // "### ### ### ##0.00"
    QList<TCoefficientOutcome> Coefficients;
    // Names of the coefficients (and summary fields) still to choose; for general data the file lacks, the
    // option that supplies it ("--population").
    QStringList Missing;
    int ParcelCount = 1; // parcels in the file; only the first is valued
    QString Notice;      // that the file holds several parcels and which one is valued
    // Where the kinds of land came from when the file does not give them (a stored plot or the default).
    QString KindsNote;
    QString Written;     // path of the valuation file written
    qint64 StoredId = 0; // id of the plot database row (--store)
    QStringList Log;     // the action-log lines of creating and saving
};

// The valuation run: one session (tables loaded once) for every plot.
class TBatchValuation {
public:
    // `data`: the reference and plot databases (null: none, so no zone IDs from the codifier, no stored
    // plots, and --store is refused). `settings`: the program's folders (the reference files, the structure
    // schema) and its settings file (the main window's options the run follows).
    TBatchValuation(const TNgoCommandLine& options, TFormMain* data, const TSettings& settings);

    // The territorial zone ID of an address (empty result: none found); empty hook:
    // ZoneIdFromReferenceDatabase.
    std::function<QString(const TGeneralData&)> TerritorialZoneId;
    // The organisation look-up of --organisation; empty: the reference database of `data`.
    std::function<TStatus(const QString&, QMap<QString, QString>*)> FindOrganisation;
    // The stored plots that complete a file without land cover or a valuation file; set by the constructor
    // over the open plot database.
    TStoredPlotLookup StoredPlots;

    TPlotOutcome ValueFile(const QString& file);
    // Where --write puts the valuation file of a source.
    QString OutputPathFor(const QString& file) const;
    // The inputs of the run: no output is written over one of them.
    void SetRunInputs(const QStringList& files);
    // Files are written without a flush to disk each: this puts every file written so far on the disk (one
    // sync of each output folder's file system). False with the reason when that fails.
    bool SyncWrittenFiles(QString* error);

private:
    bool ApplyChoices(TPlotOutcome& out);
    void Report(TPlotOutcome& out);
    bool WriteValuation(TPlotOutcome& out, const TPlotImport& import, const ExchangeDocument& source,
                        const QByteArray& sourceBytes);
    // The indexation list of a file (the built-in list when the file cannot be read), read once a batch.
    const TIndexationLoad& IndexationListFor(const QString& fileName);
    // What --store needs, checked before anything is written: the record (every edit of "Завершення",
    // an agro group, the rows), the open plot database, and values that fit their columns.
    bool CheckStore(TPlotOutcome& out, const TPlotImport& import, TValuationRecord* record);
    bool StorePlot(TPlotOutcome& out, const TValuationRecord& record);
    // The summary of "Завершення" as the wizard has it when the plot is written or stored.
    void PrepareSummary(const TPlotImport& import);

    TNgoCommandLine options_;
    TFormMain* data_;
    QString programDir_;           // the structure schema lies there
    QString templateFile_;         // the valuation file's template
    QStringList temporaryFolders_; // a plot whose file lies there is not stored
    TValuationSession session_;
    int baseYear_ = 2020;
    bool kmcAlways_ = true;
    int precision_ = 4;
    TGeometryOptions geometryOptions_;
    ExchangeDocument template_; // the valuation file template, parsed once
    QHash<QString, TIndexationLoad> indexationLists_;
    QSet<QString> writtenFolders_;
    QStringList populLines_; // POPUL.dat, read once: a batch never changes it
    QSet<QString> runInputs_;
    std::unique_ptr<TStructureSchema> schema_; // the structure schema, parsed at the first file written
};

// The territorial zone ID from the codifier of the reference database of `module`; "" when there is no open
// reference database or the address is not found.
QString ZoneIdFromReferenceDatabase(TFormMain* module, const TGeneralData& data);

// The plot as text: the calculation, the missing coefficients with their candidate rows, the file written.
QString PlotOutcomeText(const TPlotOutcome& outcome);
// One line of JSON (without the line break).
QByteArray PlotOutcomeJson(const TPlotOutcome& outcome);
