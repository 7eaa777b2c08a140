/*
 * Values cadastral exchange files one after another without a window. TBatchValuation holds a
 * single valuation session, the run's options and settings read once. ValueFile takes each file
 * through loading, plot import, command-line overrides, validation, coefficient choice and
 * reporting. It then optionally checks and stores a plot row and writes a valuation file that is
 * checked against the structure schema. A step that cannot go on sets the outcome's status and
 * error and returns, so later steps see only plots that passed the earlier ones. PlotOutcomeText
 * and PlotOutcomeJson render an outcome, and SyncWrittenFiles flushes the folders the run wrote
 * to.
 */
#include "batch/BatchValuation.h"

#include "common/Files.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/ProgramFiles.h"
#include "common/Settings.h"
#include "data/TFormMain.h"
#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangePaths.h"
#include "exchange/OpenExchangeFile.h"
#include "exchange/OrganisationLookup.h"
#include "exchange/WriterTexts.h"
#include "map/MapControl.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/GeometryFromMap.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/ValuationFileWriter.h"
#include "plots/PlotFromWizard.h"
#include "valuation/Calculation.h"
#include "valuation/Coefficients.h"
#include "valuation/HandOver.h"
#include "valuation/LandCategory.h"
#include "valuation/RefFiles.h"
#include "valuation/Summary.h"
#include "valuation/TerritoryId.h"
#include "valuation/ValuationRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>

#include <cmath>
#include <stdexcept>

namespace {

// Collects what the writer shows while a plot is written.
class TCollectingSink final : public TMessageSink {
public:
    // The sink installs itself for its lifetime and puts the previous one back on destruction, so
    // scopes must nest. Every question is answered with its first button, or None when there are
    // none.
    explicit TCollectingSink(QStringList* lines) : lines_(lines), previous_(MessageSink()) {
        SetMessageSink(this);
    }
    ~TCollectingSink() override { SetMessageSink(previous_); }
    void ShowMessage(TMsgKind, const QString&, const QString& text) override { lines_->append(text); }
    TMsgButton Ask(const QString&, const QString&, const QList<TMsgButton>& buttons) override {
        return buttons.isEmpty() ? TMsgButton::None : buttons.first();
    }
    void ShowBalloon(const QString&, const QString&, int, QObject*) override {}
    void HideBalloon() override {}

private:
    // Not owned: the list must outlive the sink.
    QStringList* lines_;
    TMessageSink* previous_;
};

// Carriage returns and line feeds both become spaces, so "a\r\nb" becomes "a  b" and a message
// fits one report line.
QString OneLine(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The table a coefficient is chosen from (Нрд: the table of the appendix in force); nullptr for one that is
// typed.
TCoefficientTable* TableOf(TValuationSession& session, const TCoefficientInfo& c) {
    // A coefficient without a table has nothing to pick from. For the rest, c.Table points to a
    // member of TCoefficientTables and is applied to this session's tables; only Нрд switches to
    // Nrd2, when its result names appendix 2.
    if (!c.Table) return nullptr;
    if (c.Id == TCoefficient::Nrd && session.Results[TCoefficient::Nrd].Appendix == kAppendix2)
        return &session.Tables.Nrd2;
    return &(session.Tables.*c.Table);
}

// Only data columns are used and blank cells are skipped: cells "A", "", "B" read "A | B".
QString RowText(const TCoefficientTable& table, int row) {
    QStringList cells;
    for (int c = table.FirstDataColumn(); c < table.ColumnCount(); ++c) {
        const QString cell = table.Cell(row, c).trimmed();
        if (!cell.isEmpty()) cells << cell;
    }
    return cells.join(QStringLiteral(" | "));
}

// The rows a coefficient that stayed open could be: those whose filtered column holds the page's filter
// text, or every row when the filter finds none (at most 30).
QList<TCandidateRow> Candidates(const TCoefficientTable& table, const QString& filterText) {
    QList<int> rows;
    const int column = FilterColumn(table);
    const QString needle = NormaliseFilterText(filterText);
    // Matching runs both sides through NormaliseFilterText. A table with no filter column, or an
    // empty filter, goes straight to all rows.
    if (column >= 0 && !needle.isEmpty())
        for (int r = 0; r < table.RowCount(); ++r)
            if (NormaliseFilterText(table.Cell(r, column)).contains(needle)) rows << r;
    if (rows.isEmpty())
        for (int r = 0; r < table.RowCount(); ++r)
            rows << r;
    QList<TCandidateRow> out;
    for (int r : rows) {
        if (out.size() >= 30) break;
        // Row labels are 1-based, as --row takes them. A grid table adds the column range
        // ApplyChoices accepts: with the first data column at index 1 and 5 columns, row index 2
        // reads "3x2..4".
        QString row = QString::number(r + 1);
        if (!table.IsCheckBoxTable())
            row += QStringLiteral("x") + QString::number(table.FirstDataColumn() + 1) + QStringLiteral("..") +
                   QString::number(table.ColumnCount() - 1);
        out << TCandidateRow{row, RowText(table, r)};
    }
    return out;
}

// A file with a NormativValuation block under the territorial zone's lands counts as a valuation;
// any other file counts as land-management documentation.
TSourceKind KindOf(const ExchangeDocument& doc) {
    return FindNodeAtPath(
               doc.DocumentElement(), {},
               SplitPath(QStringLiteral("InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation")))
               ? TSourceKind::Valuation
               : TSourceKind::LandManagement;
}

// Only an option present in the map replaces the field, even when its value is empty; an absent
// option leaves the file's value in place.
void Override(QString& field, const QMap<QString, QString>& general, const char* option) {
    const auto it = general.constFind(QString::fromUtf8(option));
    if (it != general.constEnd()) field = it.value();
}

// The option a batch gets a value of "Завершення" from, for the message that the value is missing.
QString OptionForSummaryField(const TSummaryField& f) {
    static const QList<QPair<TSummaryMember, QString>> options{
        {&TSummary::FileSq, QStringLiteral("--area")},
        {&TSummary::FileObl, QStringLiteral("--region")},
        {&TSummary::FileRaion, QStringLiteral("--district")},
        {&TSummary::FileRada, QStringLiteral("--council")},
        {&TSummary::FileTerrID, QStringLiteral("--zone-id")},
        {&TSummary::FileKoatuu, QStringLiteral("--koatuu")},
        {&TSummary::FileYear, QStringLiteral("--year")},
        {&TSummary::FilePopul, QStringLiteral("--population")},
        {&TSummary::FilePsgNo, QStringLiteral("--row PSR=РЯДОК")},
        {&TSummary::FilePsgName, QStringLiteral("--row PSR=РЯДОК")},
        {&TSummary::FileAgroCod, QStringLiteral("--agro-group КОД")},
    };
    // Summary members are matched by member pointer. A field with no member but a coefficient maps
    // to --row for table coefficients and --set for typed ones. The empty result means no option
    // supplies the field, and callers then fall back to the field's hint or name nothing.
    for (const auto& [member, option] : options)
        if (f.Member && member == f.Member) return option;
    if (!f.Member && f.Coefficient != TCoefficient::Count) {
        const TCoefficientInfo& c = CoefficientInfo(f.Coefficient);
        if (!c.Name.isEmpty())
            return c.Table ? QStringLiteral("--row %1=РЯДОК").arg(c.Name)
                           : QStringLiteral("--set %1=ЗНАЧЕННЯ").arg(c.Name);
    }
    return {};
}

QString Absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// Ranks valued below needs-choice below structure findings below any other status, and keeps the
// higher-ranked one. On a tie the first argument wins. So (NgoNeedsChoice, NgoValued) gives
// NgoNeedsChoice, and an unlisted status such as NgoFileError outranks NgoStructureFindings.
int WorseNgoStatus(int a, int b) {
    auto rank = [](int status) {
        switch (status) {
        case NgoValued:
            return 0;
        case NgoNeedsChoice:
            return 1;
        case NgoStructureFindings:
            return 2;
        default:
            return 3;
        }
    };
    return rank(a) >= rank(b) ? a : b;
}

// Without an output folder, the file goes where ValuationFileNameFor puts it beside the input.
// With one, only that path's file name is kept and placed in the folder.
QString NgoOutputPath(const QString& file, const QString& outDir) {
    const QString beside = ValuationFileNameFor(file);
    if (outDir.isEmpty()) return beside;
    return QDir(outDir).filePath(QFileInfo(beside).fileName());
}

QStringList NgoRunInputs(const QStringList& arguments, const QString& outDir, bool write,
                         QStringList* skipped) {
    // Files are taken as named. Folders give their readable *.xml files in name order, without
    // descending into subfolders. Every path is made absolute and cleaned, so one file compares
    // equal however it was written.
    QStringList files;
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isDir()) {
            files << Absolute(argument);
            continue;
        }
        QDir folder(info.absoluteFilePath());
        for (const QString& name :
             folder.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name))
            files << Absolute(folder.filePath(name));
    }
    // Only a writing run filters out its own outputs; a run that only values keeps every input.
    if (!write) return files;
    // What this run writes: an input of that name is an output of an earlier run, not a plot to value.
    QSet<QString> outputs;
    for (const QString& f : std::as_const(files))
        outputs.insert(Absolute(NgoOutputPath(f, outDir)));
    QStringList taken;
    for (const QString& f : std::as_const(files)) {
        if (outputs.contains(f)) {
            // skipped is optional; when given, it receives each input that was left out.
            if (skipped) *skipped << f;
            continue;
        }
        taken << f;
    }
    return taken;
}

QString ZoneIdFromReferenceDatabase(TFormMain* data, const TGeneralData& d) {
    // Without program data or an open reference connection there is no lookup and the ID is empty.
    if (!data || !data->ADOConnectionRef.IsOpen()) return QString();
    return TerritoryIdFromAddress(
        data->ADOQueryRef, {d.RegionName, d.DistrictName, d.CouncilName, d.SettlementName, d.LocationKind});
}

// Reads what stays fixed for the whole run once: the base year and Клс default from the
// methodology file, KmcAlways (the command line wins over the setting), precision, block options,
// population lines and the stored-plot lookup.
TBatchValuation::TBatchValuation(const TNgoCommandLine& options, TFormMain* data, const TSettings& settings)
    : options_(options), data_(data), programDir_(settings.ProgramDir), templateFile_(TemplateFile(settings)),
      temporaryFolders_(TemporaryFolders(settings)) {
    session_.Files.Folder = WritableProgramDir(settings);
    session_.SettingsFile = settings.IniFile;
    session_.Initialize();
    baseYear_ = ReadBaseYear(session_.Files.Path(kNgoFile));
    session_.KnownBaseYear = baseYear_;
    session_.KnownKlsDefault = ReadKlsDefault(session_.Files.Path(kNgoFile));
    const QString& ini = settings.IniFile;
    kmcAlways_ = options_.KmcAlways.value_or(ReadKmcAlways(ini));
    // The main window's options, read once for the run.
    const int precision = ReadCoordPrecision(ini).toInt();
    // A setting outside 2..4, or one that is not a number (toInt gives 0), falls back to 4.
    precision_ = precision >= 2 && precision <= 4 ? precision : 4;
    geometryOptions_ = {ReadBlockOption(ini, IniKeys::kBlockAddFptp),
                        ReadBlockOption(ini, IniKeys::kBlockAddMxmy)};
    populLines_ = ReadRefLines(session_.Files.Path(kPopulFile)).Lines;
    StoredPlots = PlotDatabaseLookup(data_);
}

// Loads a list once per file name and returns the cached load for later plots that use the same
// name.
const TIndexationLoad& TBatchValuation::IndexationListFor(const QString& fileName) {
    auto it = indexationLists_.constFind(fileName);
    if (it == indexationLists_.constEnd())
        it = indexationLists_.insert(fileName, LoadIndexationFor(session_.Files, fileName));
    return it.value();
}

QString TBatchValuation::OutputPathFor(const QString& file) const {
    return NgoOutputPath(file, options_.OutDir);
}

// Stored absolute, so WriteValuation can refuse a target that is one of this run's inputs however
// its name was written.
void TBatchValuation::SetRunInputs(const QStringList& files) {
    runInputs_.clear();
    for (const QString& f : files)
        runInputs_.insert(Absolute(f));
}

TPlotOutcome TBatchValuation::ValueFile(const QString& file) {
    TPlotOutcome out;
    out.File = file;
    // Nothing is valued from a methodology file with a bad factor.
    if (!session_.Tables.Fault.isEmpty() || !session_.Tables.Missing.isEmpty()) {
        // A bad factor is reported in preference to a missing one.
        out.Status = NgoFileError;
        out.Error = kValuationStopped +
                    (session_.Tables.Fault.isEmpty() ? session_.Tables.Missing : session_.Tables.Fault);
        return out;
    }
    ExchangeDocument doc;
    doc.SetKeepSourceLines(false); // nothing here asks for the line of an element
    QByteArray bytes;              // the file as read, for the extent of the map
    if (const TStatus loaded = doc.LoadFromFile(file, &bytes); !loaded) {
        out.Status = NgoFileError;
        out.Error = kMsgLoadFile + loaded.Error();
        return out;
    }
    TPlotImport import;
    const TSourceKind kind = KindOf(doc);
    const QString failure = ImportPlot(doc, kind, populLines_, &import);
    // Parcel count and notices are kept even when the import fails, so the report shows them
    // beside the error.
    out.ParcelCount = import.ParcelCount;
    out.Notice = SeveralParcelsNotice(import);
    if (!import.CategoryNote.isEmpty())
        out.Notice =
            out.Notice.isEmpty() ? import.CategoryNote : out.Notice + QLatin1Char('\r') + import.CategoryNote;
    // A plot without coordinates is refused even when the import reported no failure, using the
    // standard no-coordinates text.
    if (!failure.isEmpty() || !import.HasCoordinates) {
        out.Status = NgoFileError;
        out.Error = failure.isEmpty() ? kImportNoCoordinates : failure;
        return out;
    }
    // A plot that is written or stored needs a boundary that closes around an area, as the wizard's import
    // does.
    if ((options_.Write || options_.Store) && !import.BoundaryFailure.isEmpty()) {
        out.Status = NgoFileError;
        out.Error = OneLine(import.BoundaryFailure);
        return out;
    }

    // This runs before the overrides, so a command-line option has the last word over anything it
    // filled in.
    CompleteFromStoredPlot(import, file, StoredPlots);
    TGeneralDataInput input = import.Input;
    const QMap<QString, QString>& g = options_.GeneralData;
    Override(input.Population, g, "population");
    Override(input.Year, g, "year");
    Override(input.Location, g, "location");
    Override(input.Region, g, "region");
    Override(input.District, g, "district");
    Override(input.Council, g, "council");
    Override(input.Settlement, g, "settlement");
    Override(input.Centre, g, "centre");
    Override(input.Category, g, "category");
    Override(input.Purpose, g, "purpose");
    Override(input.AgriLandType, g, "land-type");
    Override(input.WaterObjectType, g, "water-type");
    Override(input.ForestType, g, "forest-type");
    Override(input.Koatuu, g, "koatuu");
    Override(input.Area, g, "area");

    // The land type of agricultural land comes from the file's land cover unless the command line names it;
    // a file whose parts give several types, or a code without one, is not valued on a guess.
    const bool agricultural = IsLandCategory(CodeBeforeDash(input.Category), TLandCategory::Agricultural);
    if (agricultural && !g.contains(QStringLiteral("land-type"))) {
        const TLandTypeFromFile& found = import.LandType;
        if (found.Source == TLandTypeSource::Several || found.Source == TLandTypeSource::Unmapped) {
            out.Status = NgoNeedsChoice;
            out.Error = (found.Source == TLandTypeSource::Several
                             ? QStringLiteral("Ділянка має декілька видів угідь: ") + found.Detail
                             : QStringLiteral("Код угідь ") + found.Detail +
                                   QStringLiteral(" не визначає вид с/г угідь")) +
                        QStringLiteral(": вкажіть --land-type");
            out.Missing << QStringLiteral("--land-type");
            return out;
        }
        // Only a type read from the file replaces the input; other sources leave the import's
        // value.
        if (found.Source == TLandTypeSource::File) input.AgriLandType = found.LandType;
    }
    QStringList kindsNote;
    if (!import.PrefillNote.isEmpty()) kindsNote << import.PrefillNote;
    // The land type the parcel's land cover gave: it chooses Кпсгр's column and the indexation list.
    if (agricultural && !g.contains(QStringLiteral("land-type")) &&
        import.LandType.Source == TLandTypeSource::File)
        kindsNote << QStringLiteral("Вид с/г угідь \"") + input.AgriLandType +
                         QStringLiteral("\" взято з угідь ділянки у файлі.");
    if (agricultural && !g.contains(QStringLiteral("land-type")) && !import.LandTypeNote.isEmpty())
        kindsNote << import.LandTypeNote;
    out.KindsNote = kindsNote.join(QLatin1Char(' '));

    // Apply, as "2) Застосувати і розрахувати" does, without its stores: a batch leaves the population
    // list, the address history and the "KmcAlways" setting as they are.
    TGeneralData data;
    QString failedField;
    // The option is built from the failing field's name, so a failure in "year" asks for --year.
    const QString invalid = ValidateGeneralData(input, &data, baseYear_, &failedField);
    if (!invalid.isEmpty()) {
        // The message names the option that supplies the missing value.
        const QString option = QStringLiteral("--") + failedField;
        out.Status = NgoNeedsChoice;
        out.Error = OneLine(invalid) + QStringLiteral(": вкажіть ") + option;
        // The population is looked up by the council: say which council has none remembered.
        if (failedField == QLatin1String("population") && !g.contains(QStringLiteral("population")))
            out.Error += QStringLiteral(" (для ради \"%1\" кількості населення немає в POPUL.dat)")
                             .arg(input.Council.trimmed());
        out.Missing << option;
        return out;
    }
    // A purpose code given twice in the Кцп table stops the plots of that purpose only.
    if (const QString fault = session_.Tables.PurposeFaults.value(data.PurposeCode.trimmed());
        !fault.isEmpty()) {
        out.Status = NgoFileError;
        out.Error = kValuationStopped + fault;
        return out;
    }
    // The registered area is the one valued; a boundary that encloses another area is said, and stops the
    // plot unless the run accepts it. An area given by --area is the user's own choice.
    if (const QString mismatch = g.contains(QStringLiteral("area"))
                                     ? QString()
                                     : AreaMismatchWarning(input.Area, import.BoundaryArea);
        !mismatch.isEmpty()) {
        if (!options_.AcceptArea) {
            out.Status = NgoNeedsChoice;
            out.Error = mismatch + QStringLiteral(" Щоб оцінити площу з файлу, вкажіть --accept-area");
            out.Missing << QStringLiteral("--accept-area");
            return out;
        }
        const QString valued = mismatch + QStringLiteral(" Оцінюється площа з файлу.");
        out.Notice = out.Notice.isEmpty() ? valued : out.Notice + QLatin1Char('\r') + valued;
    }
    // The session is reused for every file, so its summary and results are reset here and nothing
    // from the previous plot carries over. The order matters: ChooseCoefficients and ComputeKni
    // run after Data and the indexation list are set.
    session_.SourceFileName = file;
    session_.Summary = TSummary();
    session_.Results = TValuationResults();
    session_.KmcAlways = kmcAlways_;
    session_.Data = data;
    const TIndexationLoad& indexation = IndexationListFor(session_.IndexationFileName());
    session_.IndexationList = indexation.List;
    session_.IndexationSource = indexation.Source;
    session_.IndexationMissing = indexation.Missing;
    session_.ChooseCoefficients();
    session_.ComputeKni();
    // A zone ID given on the command line is the one written: no look-up in the codifier for it.
    session_.Summary.FileTerrID =
        !options_.ZoneId.isEmpty()
            ? options_.ZoneId
            : (TerritorialZoneId ? TerritorialZoneId(data) : ZoneIdFromReferenceDatabase(data_, data));
    // Command-line rows and values are applied after the automatic choice and so override it. A
    // bad --row stops the plot here, before any report.
    if (!ApplyChoices(out)) return out;
    // The agro group the command line names is the one of the agro grid's row.
    if (!options_.AgroGroup.isEmpty() && session_.Agro.RowCount() > 0)
        session_.Agro.SetCell(0, 1, options_.AgroGroup);
    // Report sets the final status. Storing and writing go on only for a plot that came out
    // valued.
    Report(out);
    if (out.Status != NgoValued) return out;
    // A row that could not be stored refuses the plot before its file is written.
    TValuationRecord record;
    // The record is built and checked before the file is written, and stored only after a
    // successful write. A refused or failed file therefore leaves no row in the database.
    if (options_.Store && !CheckStore(out, import, &record)) return out;
    if (options_.Write && !WriteValuation(out, import, doc, bytes)) return out;
    if (options_.Store) StorePlot(out, record);
    return out;
}

// Each --row must name a table coefficient. A check-box table takes a 1-based row and ticks it. A
// grid takes ROWxCOLUMN: "3x2" is row index 2 and column 2, and the column must lie from the first
// data column + 1 to the last column. The first bad option refuses the whole plot.
bool TBatchValuation::ApplyChoices(TPlotOutcome& out) {
    auto refuse = [&out](const QString& text) {
        out.Status = NgoNeedsChoice;
        out.Error = text;
        return false;
    };
    for (const auto& [name, value] : options_.Rows) {
        const TCoefficientInfo* coefficient = CoefficientByName(name);
        TCoefficientTable* table = coefficient ? TableOf(session_, *coefficient) : nullptr;
        if (!table) return refuse(QStringLiteral("--row: %1 не обирається з таблиці.").arg(name));
        if (table->IsCheckBoxTable()) {
            const int row = value.toInt() - 1;
            if (row < 0 || row >= table->RowCount())
                return refuse(QStringLiteral("--row %1=%2: у таблиці %3 рядків.")
                                  .arg(name, value)
                                  .arg(table->RowCount()));
            session_.OnRowCheckChanged(*table, row, true);
        } else {
            // "X" works as well as "x". A missing or non-numeric part gives 0, which always fails
            // the range check: row 0 becomes -1, and column 0 is below any first data column + 1.
            const QStringList parts = value.toLower().split(QLatin1Char('x'));
            const int row = parts.value(0).toInt() - 1, column = parts.value(1).toInt();
            if (row < 0 || row >= table->RowCount() || column < table->FirstDataColumn() + 1 ||
                column >= table->ColumnCount())
                return refuse(QStringLiteral("--row %1=%2: у таблиці %3 рядків і стовпці від 1 до %4.")
                                  .arg(name, value)
                                  .arg(table->RowCount())
                                  .arg(table->ColumnCount() - 1));
            session_.OnCellClicked(*table, row, column);
        }
    }
    // --set writes the value directly and clears the row, so it overrides any table choice. An
    // unknown name is skipped rather than refusing the plot.
    for (const auto& [name, value] : options_.Sets) {
        const TCoefficientInfo* coefficient = CoefficientByName(name);
        if (!coefficient) continue;
        TCoefficientResult& result = session_.Results[coefficient->Id];
        result.Value = value;
        result.Row.clear();
    }
    return true;
}

// Goes through the command-line coefficients in order and records each one's value, row and
// choice. An open coefficient that counts is added to Missing, with candidate rows when it has a
// table. Missing coefficients decide the status before any valuation fault is looked at.
void TBatchValuation::Report(TPlotOutcome& out) {
    const TValuationResults& b = session_.Results;
    for (const TCoefficientInfo* coefficient : CommandLineCoefficients()) {
        const TCoefficientResult& result = b[coefficient->Id];
        TCoefficientOutcome c;
        c.Name = coefficient->Name;
        c.Value = result.Value;
        c.Row = result.Row;
        c.Chosen = result.Chosen();
        // Клс counts only for forest land: elsewhere it may stay open.
        const bool needed = coefficient->Id != TCoefficient::Kls ||
                            IsLandCategory(session_.Data.CategoryCode, TLandCategory::Forest);
        if (!c.Chosen && needed) {
            if (TCoefficientTable* table = TableOf(session_, *coefficient))
                c.Candidates = Candidates(*table, session_.Choices[coefficient->Id].FilterText);
            out.Missing << c.Name;
        }
        out.Coefficients << c;
    }
    out.Calculation = session_.CalculationText();
    if (session_.Tables.Demonstration) out.Demonstration = kDemonstrationTablesText;
    out.Amount = session_.Amount();
    out.AmountText = FormatAmount(out.Amount);
    if (!out.Missing.isEmpty()) {
        out.Status = NgoNeedsChoice;
        out.Error = QStringLiteral("Не визначено: ") + out.Missing.join(QStringLiteral(", "));
    } else if (const QString fault = session_.ValuationFault(); !fault.isEmpty()) {
        // Bad reference data is a fault of the files; a bad amount otherwise comes from the values given.
        out.Status = session_.ReferenceFault().isEmpty() ? NgoNeedsChoice : NgoFileError;
        out.Error = fault;
    }
    // An amount that is no valuation is never printed as one.
    if (out.Status != NgoValued) {
        // The text is split on CRLF and rejoined the same way, so only the removed lines change.
        QStringList lines = out.Calculation.split(QStringLiteral("\r\n"));
        // Nor is the reason given twice: it is the plot's error.
        lines.removeIf([](const QString& line) {
            return line.startsWith(QStringLiteral("ОЦІНКА=")) || line.startsWith(kValuationStopped);
        });
        out.Calculation = lines.join(QStringLiteral("\r\n"));
        out.Amount = 0;
        out.AmountText.clear();
    }
}

// Fills the summary from the session, then lays over it the file's cadastral number, territory
// code and approval and the command-line zone ID. CheckStore and WriteValuation both call it
// before reading the summary.
void TBatchValuation::PrepareSummary(const TPlotImport& import) {
    TSummary& s = session_.Summary;
    session_.FillSummary();
    s.FileCadnum = import.Cadnum;
    s.FileTerrCode = import.TerrCode;
    if (!options_.ZoneId.isEmpty()) s.FileTerrID = options_.ZoneId;
    if (import.ApprovalFound) {
        s.ApproveBy = import.ApproveBy;
        s.ApproveDt = import.ApproveDt;
        s.ApproveNo = import.ApproveNo;
    }
    // The approval block needs its date: without one in the file there is nothing to approve with, and an
    // empty date would make the written file fail its own structure check.
    s.BlockCreateApprove = !options_.NoApproval && !s.ApproveDt.trimmed().isEmpty();
    s.BlockCreateTerrZona = !options_.NoZone;
    // OrganFromDB is on exactly when --organisation names an organisation.
    s.OrganFromDB = !options_.Organisation.isEmpty();
    s.Organisation = options_.Organisation;
}

// Three checks, each with its own outcome: a record that cannot be built needs a choice, a closed
// plot database is a file error, and a plot that does not fit the database needs a choice. The
// record is filled for StorePlot.
bool TBatchValuation::CheckStore(TPlotOutcome& out, const TPlotImport& import, TValuationRecord* record) {
    PrepareSummary(import);
    if (const QString problem = BuildValuationRecord(session_, record); !problem.isEmpty()) {
        out.Status = NgoNeedsChoice;
        out.Error = OneLine(problem);
        // The message names the option that gives the value.
        const TSummaryField* f = FirstMissingSummaryField(session_.Summary, TSummaryNeed::ForNewFile);
        // When no summary field is missing, the open agro group is the one named.
        if (!f && AgroGroupLeftOpen(session_.Summary)) f = &AgroGroupField();
        if (f) {
            const QString option = OptionForSummaryField(*f);
            if (!option.isEmpty()) {
                out.Error += QStringLiteral(": вкажіть ") + option;
                out.Missing << option;
            }
        }
        return false;
    }
    TFormMain* data = data_;
    if (!data || !data->ADOConnectionMain.IsOpen()) {
        out.Status = NgoFileError;
        out.Error = QStringLiteral("Базу ділянок не відкрито.");
        return false;
    }
    // The reference query is passed only while its connection is open; otherwise nullptr.
    if (const QString tooLong = WizardPlotTooLong(
            WizardPlotOf(session_, *record), data->ADOConnectionRef.IsOpen() ? &data->ADOQueryRef : nullptr,
            session_.Files, session_.Tables);
        !tooLong.isEmpty()) {
        out.Status = NgoNeedsChoice;
        out.Error = kPlotNotStoredText + QLatin1Char(' ') + OneLine(tooLong);
        return false;
    }
    return true;
}

// Relies on CheckStore having found the plot database open. Messages shown during the store are
// collected instead of displayed, and the inner scope restores the previous sink before the result
// is read.
bool TBatchValuation::StorePlot(TPlotOutcome& out, const TValuationRecord& record) {
    TFormMain* data = data_;
    QStringList messages;
    TResult<qint64> id = Failed(QString());
    {
        TCollectingSink sink(&messages);
        id = StoreValuedPlot(WizardPlotOf(session_, record), data->ADOQueryMain,
                             data->ADOConnectionRef.IsOpen() ? &data->ADOQueryRef : nullptr, session_.Files,
                             session_.Tables, temporaryFolders_);
    }
    if (!id) {
        out.Status = NgoFileError;
        // The collected messages, joined with "; ", are preferred over the result's own error.
        out.Error = OneLine(messages.isEmpty() ? id.Error() : messages.join(QStringLiteral("; ")));
        return false;
    }
    out.StoredId = *id;
    return true;
}

// Checks the summary without showing messages and refuses an open agro group. It then builds the
// file from the template and the map, refuses to overwrite a run input, and validates what was
// written. Missing data and objects without a contour need a choice, schema findings give
// structure findings, and any other failure is a file error.
bool TBatchValuation::WriteValuation(TPlotOutcome& out, const TPlotImport& import,
                                     const ExchangeDocument& source, const QByteArray& sourceBytes) {
    PrepareSummary(import);
    TSummary& s = session_.Summary;
    {
        TSilentMessagesScope silent;
        if (!CheckCreateXml(s)) {
            out.Status = NgoNeedsChoice;
            out.Error = OneLine(silent.LastMessage());
            // The message names the option that gives the value.
            if (const TSummaryField* f = FirstMissingSummaryField(s, TSummaryNeed::ForNewFile)) {
                const QString option = OptionForSummaryField(*f);
                // A field with no option is named by its hint instead.
                out.Error += QStringLiteral(": вкажіть ") + (option.isEmpty() ? f->Hint : option);
                out.Missing << (option.isEmpty() ? f->Hint : option);
            } else if (s.OrganFromDB && s.Organisation.trimmed().isEmpty()) {
                out.Missing << QStringLiteral("--organisation");
            }
            return false;
        }
    }
    if (AgroGroupLeftOpen(s)) {
        const QString option = OptionForSummaryField(AgroGroupField());
        out.Status = NgoNeedsChoice;
        out.Error = QStringLiteral("Не визначені необхідні дані. Поле: ") + AgroGroupField().Hint +
                    QStringLiteral(": вкажіть ") + option;
        out.Missing << option;
        return false;
    }
    const TValuationHandOver handOver = HandOverOf(session_, import.Kind == TSourceKind::Valuation);

    auto fail = [&out](const QString& text) {
        out.Status = NgoFileError;
        out.Error = text;
        return false;
    };
    // From here on, everything the writer shows goes into the outcome's log.
    TCollectingSink sink(&out.Log);
    // The template is read once for the batch (again after a failure).
    if (!template_.IsActive()) {
        if (const TStatus loaded = template_.LoadFromFile(templateFile_); !loaded) {
            out.Log << kMsgLoadFile + loaded.Error();
            return fail(out.Log.join(QStringLiteral("; ")));
        }
    }
    TMap map;
    bool ok = false;
    // Map preparation and file creation may throw. A std::exception goes into the log, and the
    // plot fails with the error already set or else the joined log.
    try {
        PrepareMapForFile(map, out.File, precision_, &sourceBytes);
        TCreateHooks hooks;
        hooks.LogLine = [&out](const QString& line) { out.Log << line; };
        // The map objects take the points and lines the check of the source read.
        TMetricTables sourceMetric;
        hooks.SourceMetric = &sourceMetric;
        hooks.BuildMapObjects = [&map, &out, &sourceMetric](ExchangeDocument& document) {
            return BuildMapObjectsFromExchangeFile(
                       map, document.DocumentElement(), [&out](const QString& line) { out.Log << line; },
                       &sourceMetric)
                .CoordinatesLoaded;
        };
        hooks.FindOrganisation = FindOrganisation;
        // The program-wide organisation finder takes precedence; without one, the licensee lookup
        // in the plot database is used.
        if (!hooks.FindOrganisation)
            hooks.FindOrganisation = [this](const QString& name, TOrganisationRow* row) {
                return FindLicensee(data_, name, row);
            };
        TSaveHooks saveHooks;
        saveHooks.LogLine = hooks.LogLine;
        // Files are not synced one by one here; the folders written are collected in
        // writtenFolders_ for SyncWrittenFiles.
        saveHooks.SyncToDisk = false;
        const QString target = OutputPathFor(out.File);
        // An input of the run is never written over.
        if (runInputs_.contains(Absolute(target)))
            return fail(QStringLiteral("Файл \"%1\" є вхідним файлом цього запуску: його не перезаписано.")
                            .arg(target));
        const TSaveResult saved = CreateAndSaveValuationFile(
            template_, source, handOver, hooks, [&map] { return GeometryFromMap(map); }, geometryOptions_,
            target, saveHooks);
        // A file written with an error still counts as a failure. Dropped items become notices
        // whether or not the file was written.
        ok = saved.Written && saved.Error.isEmpty();
        for (const QString& line : saved.Dropped)
            out.Notice = out.Notice.isEmpty() ? line : out.Notice + QLatin1Char('\r') + line;
        if (ok) {
            out.Written = target;
            // Every file of a run with --out-dir goes to the one folder: its absolute path is worked out
            // once.
            if (options_.OutDir.isEmpty() || writtenFolders_.isEmpty())
                writtenFolders_.insert(QFileInfo(target).absolutePath());
            // Objects saved without their contour: the file stays, the run says so and is not done.
            if (!saved.Notes.isEmpty()) {
                out.Status = NgoNeedsChoice;
                out.Error = OneLine(saved.Notes.join(QStringLiteral("; ")));
                return false;
            }
            // What was written is checked as the structure check checks it: a file with findings stays
            // for the engineer to see, but the run says so and stores nothing.
            if (!schema_)
                schema_ =
                    std::make_unique<TStructureSchema>(QDir(programDir_).filePath(kStructureSchemaName));
            const TTesterResult checked = schema_->Validate(target);
            if (checked.Status != TesterValid) {
                // A failed check without lines is still reported, as a single generic finding. The
                // error gives the count and at most the first five findings.
                const QStringList findings = checked.Lines.isEmpty()
                                                 ? QStringList{QStringLiteral("0: Перевірку не виконано.")}
                                                 : checked.Lines;
                out.Status = NgoStructureFindings;
                out.Error = QStringLiteral("Записано з помилками структури: %1").arg(findings.size());
                for (const QString& line : findings.mid(0, 5))
                    out.Error += QStringLiteral("\n  ") + OneLine(line);
                return false;
            }
        } else {
            out.Error = saved.Error;
        }
    } catch (const std::exception& e) {
        out.Log << QString::fromUtf8(e.what());
        ok = false;
    }
    if (!ok) return fail(out.Error.isEmpty() ? out.Log.join(QStringLiteral("; ")) : out.Error);
    return true;
}

// Folders on a file system already synced are skipped by their root path; an empty root is never
// counted as synced. The first failure stops and keeps the set, so a later call retries every
// folder, while success empties it.
bool TBatchValuation::SyncWrittenFiles(QString* error) {
    // One sync for each file system the files went to.
    QSet<QString> synced;
    for (const QString& folder : std::as_const(writtenFolders_)) {
        const QString root = QStorageInfo(folder).rootPath();
        if (!root.isEmpty() && synced.contains(root)) continue;
        QString reason;
        if (!SyncFileSystem(folder, &reason)) {
            if (error)
                *error = QStringLiteral("Записані файли в папці \"%1\" не збережено на диск: %2")
                             .arg(folder, reason);
            return false;
        }
        synced.insert(root);
    }
    writtenFolders_.clear();
    return true;
}

// Lists only coefficients left open, each with its candidate rows when there are any. The error is
// printed unless it is the "Не визначено: " summary of missing items, which those lines already
// spell out.
QString PlotOutcomeText(const TPlotOutcome& o) {
    QString text = QStringLiteral("== ") + o.File + QLatin1Char('\n');
    if (!o.Notice.isEmpty()) text += OneLine(o.Notice) + QLatin1Char('\n');
    if (!o.KindsNote.isEmpty()) text += OneLine(o.KindsNote) + QLatin1Char('\n');
    // Only CR is removed, so CRLF lines end in LF like the rest of the text.
    if (!o.Calculation.isEmpty()) text += QString(o.Calculation).remove(QLatin1Char('\r'));
    for (const TCoefficientOutcome& c : o.Coefficients) {
        if (c.Chosen) continue;
        text += QStringLiteral("Не визначено %1 (%2)")
                    .arg(c.Name, c.Value.isEmpty() ? QStringLiteral("порожньо") : c.Value);
        if (c.Candidates.isEmpty()) {
            text += QLatin1Char('\n');
            continue;
        }
        text += QStringLiteral(", можливі рядки (--row %1=РЯДОК):\n").arg(c.Name);
        for (const TCandidateRow& r : c.Candidates)
            text += QStringLiteral("  %1: %2\n").arg(r.Row, r.Text);
    }
    if (!o.Error.isEmpty() && o.Missing.isEmpty())
        text += o.Error + QLatin1Char('\n');
    else if (!o.Error.isEmpty() && !o.Error.startsWith(QStringLiteral("Не визначено: ")))
        text += o.Error + QLatin1Char('\n');
    if (!o.Written.isEmpty()) text += QStringLiteral("Записано: ") + o.Written + QLatin1Char('\n');
    if (o.StoredId > 0)
        text +=
            QStringLiteral("Збережено в базі ділянок: id ") + QString::number(o.StoredId) + QLatin1Char('\n');
    return text;
}

// Optional keys appear only when they have content: amount only with coefficients and an amount
// text, parcels only above one, and id only when it is positive.
QByteArray PlotOutcomeJson(const TPlotOutcome& o) {
    QJsonObject coefficients;
    for (const TCoefficientOutcome& c : o.Coefficients) {
        // Numbers with "." only, whatever the table or the engineer wrote ("1,0").
        QJsonObject entry{{"value", QString(c.Value).replace(QLatin1Char(','), QLatin1Char('.'))},
                          {"row", c.Row},
                          {"chosen", c.Chosen}};
        if (!c.Candidates.isEmpty()) {
            QJsonArray candidates;
            for (const TCandidateRow& r : c.Candidates)
                candidates.append(QJsonObject{{"row", r.Row}, {"text", r.Text}});
            entry.insert("candidates", candidates);
        }
        coefficients.insert(c.Name, entry);
    }
    QJsonObject root{{"file", o.File},
                     {"status", o.Status},
                     {"coefficients", coefficients},
                     {"missing", QJsonArray::fromStringList(o.Missing)}};
    if (!o.Coefficients.isEmpty() && !o.AmountText.isEmpty()) {
        // The amount to the kopeck, as amountText rounds it.
        root.insert("amount", FormatDecimals(o.Amount, 2).toDouble());
        root.insert("amountText", o.AmountText);
    }
    if (!o.Error.isEmpty()) root.insert("error", o.Error);
    if (!o.Demonstration.isEmpty()) root.insert("demonstration", o.Demonstration);
    if (o.ParcelCount > 1) root.insert("parcels", o.ParcelCount);
    if (!o.Notice.isEmpty()) root.insert("notice", OneLine(o.Notice));
    if (!o.KindsNote.isEmpty()) root.insert("kindsNote", OneLine(o.KindsNote));
    if (!o.Written.isEmpty()) root.insert("written", o.Written);
    if (o.StoredId > 0) root.insert("id", o.StoredId);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
