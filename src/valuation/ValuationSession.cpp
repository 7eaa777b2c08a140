/*
 * Runs one valuation without windows. Initialize loads the NGO tables, the address history and
 * KmcAlways once. Apply validates the general data, stores the remembered input, then loads the
 * indexation list, makes the automatic choices and computes Кні, and ties the zone ID to the
 * address rows. Results is written by the automatic choice, by hand choices (mapped from a table
 * to its coefficient by ResultOf) and by the previous-value loaders. Choices keeps the last
 * automatic choice, so a page can be compared with it or restored. The calculation text and the
 * fault texts read Data, Results and Tables together.
 */
#include "valuation/ValuationSession.h"
#include "common/ProgramFiles.h"

#include "common/Messages.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "data/PlotKeys.h"
#include "valuation/Calculation.h"
#include "valuation/CoefficientPages.h"
#include "valuation/Coefficients.h"
#include "valuation/ImportFromExchange.h"
#include "valuation/LandCategory.h"

#include <cmath>
#include <utility>

// PsrPrev is a check-box table, while Agro and AgroPrev are cell tables sharing the agro captions;
// only Agro is made editable.
TValuationSession::TValuationSession()
    : PsrPrev(TTableId::PsrPrev, TTableKind::CheckBox, PsrCaptions()),
      Agro(TTableId::Agro, TTableKind::Cell, AgroCaptions()),
      AgroPrev(TTableId::AgroPrev, TTableKind::Cell, AgroCaptions()) {
    Agro.SetEditable(true);
}

// Delegating builds the three tables before the folders are set.
TValuationSession::TValuationSession(const TSettings& folders) : TValuationSession() {
    Files.Folder = WritableProgramDir(folders);
    SettingsFile = folders.IniFile;
}

void TValuationSession::Initialize() {
    // The guard makes a second call a no-op, so the tables and the history are not reloaded.
    if (Initialized) return;
    LoadNgoTables(Tables, Files.Path(kNgoFile));
    History.Load(Files.Path(kAddrFile));
    // With no settings file, KmcAlways keeps its default of true.
    if (!SettingsFile.isEmpty()) KmcAlways = ReadKmcAlways(SettingsFile);
    Initialized = true;
}

bool TValuationSession::Apply(const TGeneralDataInput& input, TApplyButton button) {
    Q_UNUSED(button);
    // No valuation is made from a methodology file with a bad factor.
    if (!Tables.Fault.isEmpty()) {
        ShowWarning(kValuationStopped + Tables.Fault);
        return false;
    }
    TGeneralData data;
    // The base year is read from NGO.dat here even when KnownBaseYear is set.
    const QString failure = ValidateGeneralData(input, &data, ReadBaseYear(Files.Path(kNgoFile)));
    if (!failure.isEmpty()) {
        ShowWarning(failure);
        return false;
    }
    // Data is replaced only after validation succeeds, so a failed Apply leaves the earlier data
    // in place.
    Data = data;
    // Remembered input; a file that cannot be written is left as it is and not reported.
    (void)PopulationStore(Files.Path(kPopulFile), Data.CouncilName, Data.PopulationCount, Data.CentreName);
    // Builds a key-to-text map through the member pointers of AddressHistoryKeys, so a field
    // listed there is remembered with no further change here.
    QMap<QString, QString> remembered;
    for (const auto& [field, key] : AddressHistoryKeys())
        remembered.insert(key, input.*field);
    (void)History.Store(Files.Path(kAddrFile), remembered);
    if (!SettingsFile.isEmpty()) WriteKmcAlways(SettingsFile, KmcAlways);
    // LoadIndexation must run before ComputeKni, which reads IndexationList and IndexationSource.
    LoadIndexation();
    ChooseCoefficients();
    ComputeKni();
    // A Кні fault is only warned about and Apply still returns true; ReferenceFault later keeps
    // the valuation from being handed over.
    if (!Results.Kni.Fault.isEmpty()) ShowWarning(kValuationStopped + Results.Kni.Fault);
    // With no look-up set, FileTerrID and ZoneIdAddress stay as they were.
    if (TerritorialZoneId) {
        const QString found = TerritorialZoneId(Data);
        if (!found.isEmpty()) {
            NoteZoneId(found, input);
        } else if (!ZoneIdAddress || *ZoneIdAddress != AddressRowsOf(input)) {
            // The address is not the one the ID was set for: an ID of another place is worse than none.
            Summary.FileTerrID.clear();
            ZoneIdAddress.reset();
        }
    }
    return true;
}

// Trimmed, so blanks alone never make Apply treat the address as changed.
TAddressForId TValuationSession::AddressRowsOf(const TGeneralDataInput& rows) {
    return {rows.Region.trimmed(), rows.District.trimmed(), rows.Council.trimmed(), rows.Settlement.trimmed(),
            rows.Location.trimmed()};
}

void TValuationSession::NoteZoneId(const QString& id, const TGeneralDataInput& rows) {
    // An ID that trims to empty is no ID, so no address is tied to it.
    Summary.FileTerrID = id.trimmed();
    if (Summary.FileTerrID.isEmpty())
        ZoneIdAddress.reset();
    else
        ZoneIdAddress = AddressRowsOf(rows);
}

void TValuationSession::ChooseCoefficients() {
    TChoiceOptions options;
    options.KmcAlways = KmcAlways;
    // An outer value that is set means the default was read once; its inner optional is passed on
    // as it is, even when empty.
    options.KlsDefault = KnownKlsDefault ? *KnownKlsDefault : ReadKlsDefault(Files.Path(kNgoFile));
    options.PreviousDistrictNumber = Results[TCoefficient::District].Prev;
    options.PreviousDistrictVisible = Results[TCoefficient::District].HasPrev;
    // ChoicesMade lets HasAutomaticChoice tell stored choices from the default-constructed ones.
    Choices = ChooseAllCoefficients(Tables, Data, options);
    ChoicesMade = true;

    // Every value is overwritten and a row only where there is a row box; Prev and HasPrev are
    // left alone, so previous values survive an Apply.
    for (const TCoefficientInfo& c : Coefficients()) {
        TCoefficientResult& result = Results[c.Id];
        const TChoice& choice = Choices[c.Id];
        result.Value = choice.Value;
        if (c.HasRowBox) result.Row = choice.Row;
    }
    Results[TCoefficient::Nrd].Appendix = Choices[TCoefficient::Nrd].Appendix;
    Results[TCoefficient::Psr].Number = Choices[TCoefficient::Psr].Number;

    // The agro grid is rebuilt to hold only the automatically chosen row.
    Agro.Clear();
    Agro.AppendRow(Choices.AgroRow);
}

void TValuationSession::LoadIndexation() {
    const TIndexationLoad load = LoadIndexationFor(Files, IndexationFileName());
    IndexationList = load.List;
    IndexationSource = load.Source;
    IndexationMissing = load.Missing;
}

void TValuationSession::ComputeKni() {
    const int baseYear = KnownBaseYear ? *KnownBaseYear : ReadBaseYear(Files.Path(kNgoFile));
    // Uses the source name when there is one or nothing is reported missing; otherwise it names
    // the built-in list with its reason. For example, an empty source with the reason "X" gives
    // "вбудований список, бо X".
    const QString where = !IndexationSource.isEmpty() || IndexationMissing.isEmpty()
                              ? IndexationSource
                              : QStringLiteral("вбудований список, бо ") + IndexationMissing;
    // The scope operator calls the free function, not this member.
    const TKni kni = ::ComputeKni(IndexationList, baseYear, Data.YearOfValuation, where);
    Results.Kni.Value = kni.Value;
    Results.Kni.Factors = kni.Factors;
    Results.Kni.Fault = kni.Fault;
}

// Reads the current results, so hand choices made after Apply count.
double TValuationSession::Amount() const {
    return ValuationAmount(CurrentFactors(Data, Results, Tables.Psr));
}

// The first non-empty reason wins, in this order: a bad factor, missing tables, a fault recorded
// for the applied purpose code, then the Кні fault.
QString TValuationSession::ReferenceFault() const {
    if (!Tables.Fault.isEmpty()) return Tables.Fault;
    if (!Tables.Missing.isEmpty()) return Tables.Missing;
    if (const QString purpose = Tables.PurposeFaults.value(Data.PurposeCode.trimmed()); !purpose.isEmpty())
        return purpose;
    return Results.Kni.Fault;
}

QString TValuationSession::ValuationFault() const {
    if (const QString fault = ReferenceFault(); !fault.isEmpty()) return kValuationStopped + fault;
    // The amount is judged only when the reference data raise no fault.
    const QString fault = AmountFault(CurrentFactors(Data, Results, Tables.Psr));
    return fault.isEmpty() ? QString() : kValuationStopped + fault;
}

QString TValuationSession::CalculationText() const {
    if (!Initialized) return {};
    const QString text = BuildCalculationText(Data, Results, Tables.Psr, PsrPrev, Mode);
    // The text is split on "\r\n" so that lines can be inserted, then joined back the same way.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The list Кні came from, under the first "Кні=" line.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("Кні="))) {
            lines.insert(i + 1,
                         IndexationListLine(IndexationFileName(), IndexationSource, IndexationMissing));
            // Only the first "Кні=" line gets the list line.
            break;
        }
    // Forest land: the zone whose Клс entered Кмц.
    if (IsLandCategory(Data.CategoryCode, TLandCategory::Forest)) {
        const QString row = Results[TCoefficient::Kls].Row.trimmed();
        // A row of "3" becomes index 2. Non-integer or out-of-range text gives no zone line.
        const int r = IsIntegerText(row) ? static_cast<int>(TextToIntOrZero(row)) - 1 : -1;
        if (r >= 0 && r < Tables.Kls.RowCount())
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].startsWith(QStringLiteral("Кмц="))) {
                    lines.insert(i + 1, QStringLiteral("Клс за зоною: ") +
                                            Tables.Kls.Cell(r, NgoColumns::kUnitName) +
                                            QStringLiteral(" (рядок ") + row + QLatin1Char(')'));
                    break;
                }
    }
    if (Tables.Demonstration) lines.prepend(kDemonstrationTablesText);
    // Without sound reference data, or with an amount under one kopeck, there is no amount to show: the
    // reason stands in its place.
    const QString referenceFault = ReferenceFault();
    const QString fault =
        !referenceFault.isEmpty() ? referenceFault : AmountFault(CurrentFactors(Data, Results, Tables.Psr));
    // Every "ОЦІНКА=" line gives way to the reason. "ОЦІНКА БУЛА=" does so only on a reference
    // fault, so an amount fault of the new results leaves the earlier amount shown.
    if (!fault.isEmpty())
        for (QString& line : lines)
            if (line.startsWith(QStringLiteral("ОЦІНКА=")) ||
                (line.startsWith(QStringLiteral("ОЦІНКА БУЛА=")) && !referenceFault.isEmpty()))
                line = kValuationStopped + fault;
    return lines.join(QStringLiteral("\r\n"));
}

void TValuationSession::FillSummary() {
    // No summary is filled before Initialize.
    if (!Initialized) return;
    ::FillSummary(Summary, Data, Results, Agro);
}

const QList<QPair<TGeneralDataMember, QString>>& TValuationSession::AddressHistoryKeys() {
    // The static is built on the first call; keys come from PlotKeyOf, so history keys match the
    // plot record's keys.
    static const QList<QPair<TGeneralDataMember, QString>> keys = {
        {&TGeneralDataInput::Koatuu, PlotKeyOf(&TPlotRecord::Koatuu)},
        {&TGeneralDataInput::Region, PlotKeyOf(&TPlotRecord::Region)},
        {&TGeneralDataInput::District, PlotKeyOf(&TPlotRecord::District)},
        {&TGeneralDataInput::Council, PlotKeyOf(&TPlotRecord::Council)},
        {&TGeneralDataInput::Settlement, PlotKeyOf(&TPlotRecord::Settlement)},
        {&TGeneralDataInput::Centre, PlotKeyOf(&TPlotRecord::Centre)},
        {&TGeneralDataInput::Population, PlotKeyOf(&TPlotRecord::Population)},
    };
    return keys;
}

TGeneralDataInput TValuationSession::PrefillFromPlot(const TPlotRecord& plot) {
    // Sets the source file and the cadastral number as a side effect; the caller gets back only
    // the general-data texts.
    SourceFileName = plot.File;
    Summary.FileCadnum = plot.Cadnum;
    TGeneralDataInput in;
    in.Area = plot.Area;
    in.Koatuu = plot.Koatuu;
    in.Region = plot.Region;
    in.District = plot.District;
    in.Council = plot.Council;
    in.Settlement = plot.Settlement;
    in.Location = plot.Location;
    in.Category = plot.Category;
    in.Purpose = plot.Purpose;
    in.Centre = plot.Centre;
    in.Population = plot.Population;
    in.Year = plot.ValuationYear;
    in.AgriLandType = plot.AgriLandType;
    in.WaterObjectType = plot.WaterObjectType;
    in.ForestType = plot.ForestType;

    // Each coefficient with a previous-value box takes its stored value through its Plot member
    // pointer, and HasPrev is set even when that value is empty.
    for (const TCoefficientInfo& c : Coefficients()) {
        if (!c.HasPrevBox) continue;
        TCoefficientResult& result = Results[c.Id];
        result.Prev = StoredCoefficientValue(plot.*c.Plot).trimmed();
        result.HasPrev = true;
    }
    // A stored Клс row the table does not have (old district rows meeting the zone table in a shared
    // database) is no choice of a zone.
    const QString klsRow = StoredCoefficientRow(plot.Kls).trimmed();
    // For example, a stored row "12" against a five-row Клс table clears Prev, while HasPrev stays
    // true.
    if (IsIntegerText(klsRow) && TextToIntOrZero(klsRow) > Tables.Kls.RowCount())
        Results[TCoefficient::Kls].Prev.clear();
    PsrPrev.Clear();
    // The stored plot's zone ID belongs to the stored address.
    NoteZoneId(plot.ZoneId, in);
    const QString psrRow = StoredCoefficientRow(plot.PsrNumber).trimmed();
    // A stored row "4" copies row index 3 of the district table; out-of-range or non-integer text
    // leaves PsrPrev empty.
    const int r = IsIntegerText(psrRow) ? static_cast<int>(TextToIntOrZero(psrRow)) - 1 : -1;
    if (r >= 0 && r < Tables.Psr.RowCount()) PsrPrev.AppendRow(Tables.Psr.RowCells(r));
    return in;
}

void TValuationSession::TakePreviousValues(const TPreviousValues& previous) {
    for (const TCoefficientInfo& c : Coefficients()) {
        // Coefficients without an element keep whatever Prev and HasPrev they had.
        if (c.Element.isEmpty()) continue;
        TCoefficientResult& result = Results[c.Id];
        result.Prev = previous.Value(c.Id);
        result.HasPrev = true;
    }
    // Both earlier grids are cleared first, so rows from an earlier file do not accumulate.
    PsrPrev.Clear();
    for (const QStringList& cells : previous.PsrRows)
        PsrPrev.AppendRow(cells);
    AgroPrev.Clear();
    for (const QStringList& cells : previous.AgroRows)
        AgroPrev.AppendRow(cells);
}

// Only the flag is cleared; the Prev texts, PsrPrev and AgroPrev are left as they are.
void TValuationSession::ForgetPreviousValues() {
    for (const TCoefficientInfo& c : Coefficients())
        Results[c.Id].HasPrev = false;
}

const TCoefficientResult* TValuationSession::ResultOf(const TCoefficientTable& t) const {
    // The match is on object identity: Nrd2 maps to Нрд's result explicitly, and every other table
    // to the coefficient whose Table member pointer names it. A copy of a table matches nothing.
    if (&t == &Tables.Nrd2) return &Results[TCoefficient::Nrd];
    for (const TCoefficientInfo& c : Coefficients())
        if (c.Table && &t == &(Tables.*c.Table)) return &Results[c.Id];
    return nullptr;
}

TCoefficientResult* TValuationSession::ResultOf(const TCoefficientTable& t) {
    // Casting away const is sound here because *this is non-const.
    return const_cast<TCoefficientResult*>(std::as_const(*this).ResultOf(t));
}

std::optional<TTableCell> TValuationSession::ChosenCell(const TCoefficientTable& table) const {
    const TCoefficientResult* result = ResultOf(table);
    if (!result) return std::nullopt;
    // Нрд's row belongs to the table of its appendix.
    if (result == &Results[TCoefficient::Nrd] && (&table == &Tables.Nrd2) != (result->Appendix == kAppendix2))
        return std::nullopt;
    // "3" names a row of a check-box table, "2x5" a cell of a cell table.
    const QStringList parts = result->Row.trimmed().split(QLatin1Char('x'));
    // "2x5" splits into two parts, which a cell table needs; a check-box table needs a single
    // part.
    if (parts.size() != (table.IsCheckBoxTable() ? 1 : 2)) return std::nullopt;
    for (const QString& part : parts)
        if (!IsIntegerText(part)) return std::nullopt;
    // For "2x5" the row becomes index 1, while the column 5 is kept as written and must lie after
    // FirstDataColumn and before ColumnCount.
    const int row = static_cast<int>(TextToIntOrZero(parts[0])) - 1;
    const int column = parts.size() == 2 ? static_cast<int>(TextToIntOrZero(parts[1])) : -1;
    if (row < 0 || row >= table.RowCount()) return std::nullopt;
    if (!table.IsCheckBoxTable() && (column < table.FirstDataColumn() + 1 || column >= table.ColumnCount()))
        return std::nullopt;
    return TTableCell{row, column};
}

void TValuationSession::OnRowCheckChanged(const TCoefficientTable& table, int row, bool checked) {
    TCoefficientResult* result = ResultOf(table);
    if (!result) return;
    // No choice from the row change leaves the result untouched.
    const auto choice = RowCheckChanged(table, row, checked);
    if (!choice) return;
    result->Value = choice->Value;
    result->Row = choice->Row;
    if (result == &Results[TCoefficient::Nrd]) {
        Results[TCoefficient::Nrd].Appendix = choice->Appendix;
    }
    if (result == &Results[TCoefficient::Psr]) {
        Results[TCoefficient::Psr].Number = choice->Number;
        // Clearing the district's check box passes -1, so the agro row takes no district scores.
        UpdateAgroFromPsr(Agro, Tables.Psr, checked ? row : -1);
    }
}

void TValuationSession::OnCellClicked(const TCoefficientTable& table, int row, int column) {
    TCoefficientResult* result = ResultOf(table);
    if (!result) return;
    // A cell choice carries no appendix or district number, so only the value and the row are
    // taken.
    const auto choice = CellClicked(table, row, column);
    if (!choice) return;
    result->Value = choice->Value;
    result->Row = choice->Row;
}

bool TValuationSession::HasAutomaticChoice(TNgoPage page) const {
    // This needs both a completed Apply and a choice stored for this page.
    return ChoicesMade && PageChoiceOf(Choices, page) != nullptr;
}

bool TValuationSession::ShowsAutomaticChoice(TNgoPage page) const {
    // A page with nothing to restore counts as showing its automatic choice.
    if (!HasAutomaticChoice(page)) return true;
    for (const TCoefficientInfo* c : CoefficientsOnPage(page)) {
        const TCoefficientResult& result = Results[c->Id];
        const TChoice& choice = Choices[c->Id];
        if (result.Value != choice.Value) return false;
        if (c->HasRowBox && result.Row != choice.Row) return false;
    }
    // The appendix and the district number are compared as well, because they can differ while the
    // value and the row match.
    if (page == TNgoPage::Nrd && Results[TCoefficient::Nrd].Appendix != Choices[TCoefficient::Nrd].Appendix)
        return false;
    if (page == TNgoPage::Psr && Results[TCoefficient::Psr].Number != Choices[TCoefficient::Psr].Number)
        return false;
    return true;
}

bool TValuationSession::RestoreAutomaticChoice(TNgoPage page) {
    if (!HasAutomaticChoice(page)) return false;
    for (const TCoefficientInfo* c : CoefficientsOnPage(page)) {
        TCoefficientResult& result = Results[c->Id];
        const TChoice& choice = Choices[c->Id];
        result.Value = choice.Value;
        if (c->HasRowBox) result.Row = choice.Row;
        if (c->Id == TCoefficient::Nrd) result.Appendix = choice.Appendix;
        if (c->Id == TCoefficient::Psr) {
            result.Number = choice.Number;
            // The agro row is reset from the district only when the choice applies and its row
            // lies inside the district table; otherwise it passes -1.
            const bool chosen =
                choice.Applicable && choice.TableRow >= 0 && choice.TableRow < Tables.Psr.RowCount();
            UpdateAgroFromPsr(Agro, Tables.Psr, chosen ? choice.TableRow : -1);
        }
    }
    return true;
}
