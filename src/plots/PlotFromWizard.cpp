#include "plots/PlotFromWizard.h"

#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Words.h"
#include "data/PlotFiles.h"
#include "data/PlotRows.h"
#include "plots/PlotEditor.h"
#include "valuation/Coefficients.h"
#include "valuation/ValuationSession.h"

#include <QFileInfo>

const QString kYearChangedText = QStringLiteral("Ви змінили рік оцінки. Перевірте інші дати проекту.");
const QString kPlotNotStoredText = QStringLiteral("Ділянку не збережено в базі.");

TWizardPlot WizardPlotOf(const TValuationSession& session, const TValuationRecord& record) {
    TWizardPlot p;
    p.Record = record;
    p.Data = session.Data;
    p.SourceFileName = session.PlotFileName.isEmpty() ? session.SourceFileName : session.PlotFileName;
    p.Cadnum = session.Summary.FileCadnum;
    p.Purposes = session.Tables.Purposes;
    if (session.ValuationFault().isEmpty())
        p.Amount = FormatFloatPattern(QStringLiteral("0.00"), session.Amount());
    return p;
}

QString StoredCoefficientText(const QString& value, const QString& row) {
    return value + QStringLiteral(", рядок в табл. № ") + row;
}

QString PlotLocationText(const TGeneralData& d) {
    QString text;
    if (!d.SettlementName.isEmpty()) text += d.SettlementName + QStringLiteral(", ");
    if (d.LocationKind == kOutsideSettlement)
        text += QStringLiteral("на території ") + DeclineCouncilName(d.CouncilName);
    else if (d.LocationKind == kInsideSettlement)
        text += d.CouncilName;
    text += QLatin1Char(' ') + DeclineCouncilName(d.DistrictName) + QLatin1Char(' ') +
            DeclineCouncilName(d.RegionName);
    return text;
}

QString PurposeTitle(const QStringList& purposes, const QString& code) {
    if (code.isEmpty()) return {};
    for (const QString& line : purposes) {
        if (!line.startsWith(code)) continue;
        QString rest = line.mid(code.size()).trimmed();
        if (rest.startsWith(QLatin1Char('-'))) rest = rest.mid(1);
        return rest.trimmed().toLower();
    }
    return {};
}

void FillValuationRows(TPlotEditor& e, const TWizardPlot& p, bool setYear) {
    const TValuationRecord& r = p.Record;
    e.SetValue(&TPlotRecord::Centre, p.Data.CentreName);
    // A population the amount did not need may be unknown: the row stays empty rather than "0".
    e.SetValue(&TPlotRecord::Population,
               p.Data.PopulationCount > 0 ? QString::number(p.Data.PopulationCount) : QString());
    if (setYear) e.SetValue(&TPlotRecord::ValuationYear, QString::number(p.Data.YearOfValuation));
    for (const TCoefficientInfo& c : Coefficients()) {
        const TRecordedCoefficient& recorded = r[c.Id];
        QString text = c.HasRowBox ? StoredCoefficientText(recorded.Value, recorded.Row) : recorded.Value;
        // Нрд names the appendix its table belongs to.
        if (c.Id == TCoefficient::Nrd) text += QStringLiteral(" (") + r.NrdAppendix + QLatin1Char(')');
        e.SetValue(c.Plot, text);
    }
    e.SetValue(&TPlotRecord::PsrName, r.AgriDistrictName);
    e.SetValue(&TPlotRecord::AgroGroup, r.AgroGroupCode);
    for (TPlotMember cleared :
         {&TPlotRecord::Kmc, &TPlotRecord::Kpsgp, &TPlotRecord::Kni, &TPlotRecord::Amount})
        e.SetValue(cleared, QString());
}

namespace {

// The particulars of the plot its amount is computed from (besides the centre, the population, the year and
// the coefficients, which the valuation rows carry): a stored plot takes them from the valuation too, so
// that the row holds the inputs of the amount that was shown, printed and written.
QList<QPair<TPlotMember, QString>> AmountInputRows(const TWizardPlot& p) {
    const TGeneralData& d = p.Data;
    return {
        {&TPlotRecord::Area, d.AreaText},
        {&TPlotRecord::Category, d.CategoryCode},
        {&TPlotRecord::Purpose, d.PurposeCode},
        {&TPlotRecord::Function, PurposeTitle(p.Purposes, d.PurposeCode)},
        {&TPlotRecord::AgriLandType, d.AgriLandType},
        {&TPlotRecord::WaterObjectType, d.WaterObjectType},
        {&TPlotRecord::ForestType, d.ForestType},
        {&TPlotRecord::Location, d.LocationKind},
    };
}

// The rows a plot new to the database takes from the wizard.
QList<QPair<TPlotMember, QString>> NewPlotRows(const TWizardPlot& p) {
    const TGeneralData& d = p.Data;
    return {
        {&TPlotRecord::File, PlotFileKey(p.SourceFileName)},
        {&TPlotRecord::Title, QFileInfo(p.SourceFileName).fileName()},
        {&TPlotRecord::Cadnum, p.Cadnum},
        {&TPlotRecord::ZoneId, p.Record.TerritorialZoneId},
        {&TPlotRecord::ZoneCode, p.Record.TerritorialZoneCode},
        {&TPlotRecord::Koatuu, d.KoatuuCode},
        {&TPlotRecord::Region, d.RegionName},
        {&TPlotRecord::District, d.DistrictName},
        {&TPlotRecord::Council, d.CouncilName},
        {&TPlotRecord::Settlement, d.SettlementName},
        {&TPlotRecord::DocYear, QString::number(d.YearOfValuation)},
        {&TPlotRecord::Address, PlotLocationText(d)},
    };
}

// A plot new to the database, with the rows it takes from the wizard.
void StartNewPlot(TPlotEditor& e, const TWizardPlot& p) {
    e.NewPlot();
    for (const auto& [field, value] : NewPlotRows(p))
        e.SetValue(field, value);
}

// The inputs of the amount and the valuation, over a new plot or a stored one.
void PutValuation(TPlotEditor& e, const TWizardPlot& p) {
    for (const auto& [field, value] : AmountInputRows(p))
        e.SetValue(field, value);
    FillValuationRows(e, p, true);
}

} // namespace

QString WizardPlotTooLong(const TWizardPlot& p, TDataQuery* reference, const TRefFiles& files,
                          const TNgoTables& tables) {
    TPlotEditor e;
    if (reference) e.LoadStoredDefaults(*reference);
    StartNewPlot(e, p);
    PutValuation(e, p);
    e.Recalculate(files, tables);
    return TooLongPlotValue(e.Values);
}

bool StorePlotFromWizard(TPlotEditor& e, TDataQuery& plots, const TWizardPlot& p) {
    // A working copy of the program is deleted when it ends: a plot never points at one.
    if (IsTemporaryPlotFile(p.SourceFileName, e.TemporaryFolders)) {
        ShowError(kPlotNotStoredText + QStringLiteral("\r") + TemporaryPlotFileText(p.SourceFileName));
        return false;
    }
    const qint64 existing = FindPlotByFile(plots, p.SourceFileName);
    if (existing > 0) {
        // The plot's owner, customer, organisation and documentation stay; the inputs of its amount and
        // the valuation are replaced.
        if (!e.Load(plots, existing)) return false;
    } else {
        StartNewPlot(e, p);
    }
    PutValuation(e, p);
    return true;
}

QString StoredAmountMismatch(const TPlotEditor& e, const TWizardPlot& p) {
    if (p.Amount.isEmpty() || e.Values.Amount == p.Amount) return {};
    return QStringLiteral(
               "Оцінка за збереженими коефіцієнтами (%1 грн) не збігається з розрахованою в майстрі "
               "(%2 грн): перевірте Кні і список коефіцієнтів індексації.")
        .arg(e.Values.Amount.isEmpty() ? QStringLiteral("не обчислено") : e.Values.Amount, p.Amount);
}

bool UpdateValuationFromWizard(TPlotEditor& e, const TWizardPlot& p) {
    FillValuationRows(e, p, false);
    const QString shown = e.Values.ValuationYear.trimmed();
    const QString wizard = QString::number(p.Data.YearOfValuation);
    const bool changed = shown != wizard;
    e.SetValue(&TPlotRecord::ValuationYear, wizard);
    return changed;
}

TResult<qint64> StoreValuedPlot(const TWizardPlot& plot, TDataQuery& plots, TDataQuery* reference,
                                const TRefFiles& files, const TNgoTables& tables,
                                const QStringList& temporaryFolders) {
    // Another program copy may store the same file, or change its row, between this copy's look-up and its
    // write: the write is then refused and the plot is looked up again, so that it lands in the row the other
    // copy made.
    constexpr int kAttempts = 20;
    QString reason;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        TPlotEditor editor;
        editor.TemporaryFolders = temporaryFolders;
        if (reference) {
            editor.LoadOrganisationLines(*reference);
            editor.LoadStoredDefaults(*reference);
        }
        // Shown already.
        if (!StorePlotFromWizard(editor, plots, plot)) return Failed(QString());
        editor.Recalculate(files, tables);
        // No row is stored without its amount, nor with another amount than the one printed.
        if (!editor.ValuationFault.isEmpty()) return Failed(editor.ValuationFault);
        if (const QString mismatch = StoredAmountMismatch(editor, plot); !mismatch.isEmpty())
            return Failed(kPlotNotStoredText + QLatin1Char(' ') + mismatch);
        // Saved like the window saves: a row another program copy changed since it was loaded is not
        // overwritten.
        switch (editor.Save(plots, TPlotSaveMode::Update, &reason)) {
        case TPlotSaveResult::Saved:
            return editor.Id;
        case TPlotSaveResult::Failed:
            return Failed(QString());
        case TPlotSaveResult::Missing:
        case TPlotSaveResult::Changed:
        case TPlotSaveResult::FileTaken:
            break;
        }
    }
    ShowError(kPlotSaveFailed + QStringLiteral("\r") + reason);
    return Failed(QString());
}
