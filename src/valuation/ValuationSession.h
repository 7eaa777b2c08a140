#pragma once
#include <optional>
// The valuation wizard without its windows: the loaded tables, the applied general data, every
// coefficient's result, the indexation list, the agro-group grid and the summary. TFormNGOMain owns one
// session and binds its widgets to it; the command-line valuation and the tests drive it directly.
#include "common/GlobalVar.h"
#include "data/PlotRecord.h"
#include "valuation/CoefficientRules.h"
#include "valuation/CoefficientTable.h"
#include "valuation/GeneralData.h"
#include "valuation/Indexation.h"
#include "valuation/NgoPage.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"
#include "valuation/ReferenceStores.h"
#include "valuation/Summary.h"
#include "valuation/TerritoryId.h"
#include "valuation/ValuationMode.h"
#include "valuation/ValuationResults.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// A cell of a table: its row (0-based) and column (-1 for the row of a check-box table).
struct TTableCell {
    int Row = -1;
    int Column = -1;
    bool operator==(const TTableCell&) const = default;
};

// Which of the three apply buttons ran Apply.
enum class TApplyButton {
    Apply,   // the mode Normal
    Compare, // the mode Compare
    Again    // the mode Again
};
// The head of every message that stops a valuation because of its reference data or its amount.
inline const QString kValuationStopped = QStringLiteral("Оцінку зупинено: ");

struct TPreviousValues;

class TValuationSession {
public:
    // The folders are set by the owner (Files, SettingsFile), or taken from a run's settings: the reference
    // files of its writable folder and its settings file.
    TValuationSession();
    explicit TValuationSession(const TSettings& folders);
    TValuationSession(const TValuationSession&) = delete;
    TValuationSession& operator=(const TValuationSession&) = delete;

    // --- State
    TValuationMode Mode = TValuationMode::Normal;
    bool Initialized = false;
    QString SourceFileName;
    // The area (m²) the boundary of the imported plot encloses; < 0 when unknown.
    double BoundaryArea = -1;
    // The exchange file a plot stored from this valuation points at when that is not SourceFileName: the
    // file on disk of the document whose working copy the wizard checks.
    QString PlotFileName;
    TRefFiles Files;
    QString SettingsFile; // where "KmcAlways" is kept; empty: not kept
    // The base year of NGO.dat when the caller has read it once for many plots (a batch); otherwise read
    // from the file on every use.
    std::optional<int> KnownBaseYear;
    // Likewise the default Клс row of NGO.dat (the outer optional: read once; the inner: the file's value).
    std::optional<std::optional<QString>> KnownKlsDefault;
    TNgoTables Tables;
    TCoefficientTable PsrPrev;  // the district of the earlier valuation
    TCoefficientTable Agro;     // the agro group
    TCoefficientTable AgroPrev; // the agro group of the earlier valuation
    TAddressHistory History;
    bool KmcAlways = true;                                // Кмц counts whatever the category
    QStringList IndexationList = BuiltInIndexationList(); // the indexation list, "year=coefficient"
    // Where IndexationList came from, for messages: the file name, or empty for the list as edited.
    QString IndexationSource;
    // Why the list of the applied plot is the built-in one: its file is missing or empty (named); empty
    // when the list came from the file or was edited.
    QString IndexationMissing;
    TGeneralData Data; // the applied general data
    // Every coefficient's value and where it came from, and Кні: what the pages show and the outputs read.
    TValuationResults Results;
    TAutoChoices Choices;     // the last automatic choices (filter texts, applicability for the pages)
    bool ChoicesMade = false; // Choices hold an Apply's choices
    TSummary Summary;
    // The territorial zone ID (KATOTTG code) of the address; set by the wizard, empty result = unknown.
    std::function<QString(const TGeneralData&)> TerritorialZoneId;
    // The address rows (as typed, trimmed) that Summary.FileTerrID was set for: by the look-up of an Apply,
    // an import, the stored plot of a re-valuation or by hand. None: the ID is not tied to an address.
    std::optional<TAddressForId> ZoneIdAddress;

    // --- Operations
    // Loads the tables and the address history, reads "KmcAlways"; once per session.
    void Initialize();
    // "2) Застосувати і розрахувати" (any of the three buttons): validates (a warning and false at the
    // first failure, nothing changes), stores population and address history, saves "KmcAlways", loads
    // the indexation list, chooses every coefficient and Кні, and asks for the territorial zone ID. An ID
    // found wins; when none is found, the ID there is kept while the address rows are those it was set for,
    // and cleared when they changed.
    bool Apply(const TGeneralDataInput& input, TApplyButton button);
    // The page "Карта" is shown after an apply with this button.
    static bool MapPageVisibleAfter(TApplyButton button) { return button == TApplyButton::Apply; }

    // The zone ID was set (found, imported or chosen by hand) while the address rows read as given.
    void NoteZoneId(const QString& id, const TGeneralDataInput& rows);
    // The address rows of the input as the zone ID is tied to them.
    static TAddressForId AddressRowsOf(const TGeneralDataInput& rows);

    // Step 6 of Apply on the applied data: every automatic choice into the results.
    void ChooseCoefficients();
    // Кні from the list as it is now and the base year in NGO.dat ("Перерах. Кні").
    void ComputeKni();
    // The calculation text ("Оновити розрахунок", page shown); empty before initialisation.
    QString CalculationText() const;
    // Why no valuation may be handed over (file, record, printed result): NGO.dat with a bad factor, an
    // indexation list that gives no Кні, or an amount that is no valuation (AmountFault: not a finite
    // number of at least one kopeck). Empty when the valuation is sound.
    QString ValuationFault() const;
    // The reference data's part of it, without the amount: NGO.dat at fault, missing or empty, the applied
    // purpose code given twice in the Кцп table, or Кні not computed.
    QString ReferenceFault() const;
    // The amount Цн of the current results.
    double Amount() const;
    // The page "Завершення" shown.
    void FillSummary();
    // The indexation list's file for the applied category and land type.
    QString IndexationFileName() const { return ::IndexationFileName(Data.CategoryCode, Data.AgriLandType); }
    QString IndexationFile() const { return Files.Path(IndexationFileName()); }
    // Loads the list of the applied plot (IndexationList, IndexationSource, IndexationMissing).
    void LoadIndexation();
    // "Зберегти" on the page "Кні+Оцінка".
    bool SaveIndexation() const { return SaveIndexationList(IndexationFile(), IndexationList); }
    // "Зберегти вибір" on the page "Клс".
    bool SaveKls() const {
        const std::optional<TTableCell> zone = ChosenCell(Tables.Kls);
        return SaveKlsDefault(Files.Path(kNgoFile), Tables.Kls, zone ? zone->Row : -1);
    }
    // The council chosen in "Рада/ОТГ": the remembered population and centre ("-" and " " when unknown).
    TPopulationEntry LookupPopulation(const QString& councilName) const {
        return PopulationLookup(Files.Path(kPopulFile), councilName);
    }

    // Re-valuation ("again"): takes the source file, the cadastral number and every stored coefficient of
    // the stored plot as previous values (not a Клс whose stored row the Клс table does not have), copies
    // the stored district row into PsrPrev, and returns the
    // general-data texts to show (the caller makes the address rows read-only).
    TGeneralDataInput PrefillFromPlot(const TPlotRecord& plot);
    // The earlier valuation an imported valuation file holds: every coefficient with an element shows the
    // file's value as the previous one; the file's district and agro rows fill PsrPrev and AgroPrev.
    void TakePreviousValues(const TPreviousValues& previous);
    // No coefficient shows a previous value.
    void ForgetPreviousValues();
    // The general-data texts the address history (ADDR.dat) remembers, each with its stored key.
    static const QList<QPair<TGeneralDataMember, QString>>& AddressHistoryKeys();

    // --- Hand choices on the pages (into the results)
    // The check box of a row of a check-box table was set or cleared.
    void OnRowCheckChanged(const TCoefficientTable& table, int row, bool checked);
    // A click on a cell of a cell table (Кмц1, Клк).
    void OnCellClicked(const TCoefficientTable& table, int row, int column);
    // The row (check-box table) or cell (cell table) of the table that the coefficient's result was taken
    // from; none when its result names no cell of this table (nothing chosen, typed, not applicable, or
    // Нрд of the other appendix).
    std::optional<TTableCell> ChosenCell(const TCoefficientTable& table) const;

    // --- Back to the automatic choice (the wizard keeps no undo)
    // The page has an automatic choice to go back to: a coefficient or district page after Apply.
    bool HasAutomaticChoice(TNgoPage page) const;
    // Every result of the page is what the last Apply chose (value, row, appendix, district number).
    bool ShowsAutomaticChoice(TNgoPage page) const;
    // The results of the page as the last Apply left them; a hand choice or a typed value on the page is
    // undone. The natural-agricultural district also gives the agro row
    // its scores again. False (nothing changes) for a page without an automatic choice.
    bool RestoreAutomaticChoice(TNgoPage page);

private:
    TCoefficientResult* ResultOf(const TCoefficientTable& table);
    const TCoefficientResult* ResultOf(const TCoefficientTable& table) const;
};
