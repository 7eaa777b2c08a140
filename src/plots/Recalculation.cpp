/*
 * Recomputes a stored plot valuation in two steps, both writing back into the plot record.
 * RecalcIndexation picks the yearly indexation list for the plot's category and land type, then
 * rewrites ValuationYear and Kni. RecalcValuation reads the stored coefficient texts into the
 * calculation factors, rewrites Km4, Kpsgp, Kmc and Amount, and builds the report text. RecalcPlot
 * runs them in that order, because the valuation reads the Kni text the indexation has just
 * written. It then edits the report lines: it puts the list line under "Кні=", may put a
 * demonstration mark on top, and replaces the amount line with any fault.
 */
#include "plots/Recalculation.h"

#include "common/NumberFormat.h"
#include "common/TextHelpers.h"
#include "valuation/Calculation.h"
#include "valuation/Coefficients.h"
#include "valuation/GeneralData.h"
#include "valuation/Indexation.h"
#include "valuation/LandCategory.h"
#include "valuation/NgoTables.h"
#include "valuation/ReferenceStores.h"

#include <cmath>

// The prefix is shared by the report line and by the reason returned when no amount is stored;
// RecalcPlot also finds lines by it so it can put the final reason in their place.
const QString kRecalcNoAmount = QStringLiteral("Оцінку не обчислено: ");

QString RecalcIndexation(TPlotRecord& plot, const TRefFiles& files, QStringList* indexationList,
                         QString* listLine) {
    // Only the code before the dash of the stored category text chooses the indexation file.
    const QString category = CodeBeforeDash(plot.Category);
    const QString fileName = IndexationFileName(category, plot.AgriLandType);
    const TIndexationLoad load = LoadIndexationFor(files, fileName);
    *indexationList = load.List;
    if (listLine) *listLine = IndexationListLine(fileName, load.Source, load.Missing);
    // A year that is not a whole number falls back to 2026, and the record is rewritten with the
    // year actually used, so the stored year matches the one Кні was computed for.
    const int year = plot.ValuationYearNumber().value_or(2026);
    plot.ValuationYear = QString::number(year);
    // This names the source in a fault message: the file that was read, or the built-in list
    // together with why the file was not used.
    const QString where =
        load.Missing.isEmpty() ? load.Source : QStringLiteral("вбудований список, бо ") + load.Missing;
    const TKni kni = ComputeKni(*indexationList, ReadBaseYear(files.Path(kNgoFile)), year, where);
    // Kni is cleared on failure, so no earlier Кні survives next to a list that gives none.
    if (!kni.Fault.isEmpty()) {
        plot.Kni.clear();
        return kni.Fault;
    }
    // Kni is stored as the value followed by its factors in brackets; RecalcValuation reads back
    // only the part before the bracket.
    plot.Kni = kni.Value + QStringLiteral(" (") + kni.Factors + QLatin1Char(')');
    return {};
}

QString RecalcValuation(TPlotRecord& plot, const TNgoTables& tables, bool normaliseArea,
                        QString* amountFault) {
    if (normaliseArea) {
        QString area = plot.Area;
        area.replace(QLatin1Char(','), QLatin1Char('.'));
        plot.Area = area.trimmed();
    }
    const QString category = CodeBeforeDash(plot.Category);
    const QString purpose = CodeBeforeDash(plot.Purpose);
    const QString landType = plot.AgriLandType.trimmed();
    const QString water = plot.WaterObjectType.trimmed();
    const QString location = plot.Location.trimmed();

    TCalcFactors f;
    // The area in hectares becomes square metres; an area that cannot be read counts as 0.
    f.Pd = plot.AreaHa().value_or(0) * 10000;
    TKmcInputs in;
    // Each coefficient's stored text goes into the rule inputs under its id. It also goes into its
    // calculation factor when the coefficient has one; a coefficient without a Factor member only
    // feeds KmcByCategory.
    for (const TCoefficientInfo& c : Coefficients()) {
        in.Values[c.Id] = StoredCoefficientNumber(plot.*c.Plot);
        if (c.Factor) f.*c.Factor = in.Values[c.Id];
    }
    // An Nrd text mentioning "дод.2" is scaled down by 10000 before it is used.
    if (plot.Nrd.contains(QStringLiteral("дод.2"))) f.Nrd /= 10000;
    // For categories with a fixed Км4, the factor is forced to 1 and the stored text rewritten,
    // whatever the record held.
    if (Km4IsFixed(category)) {
        f.Km4 = 1;
        plot.Km4 = QStringLiteral("1.0");
    }
    // Forest land: a stored Клс row the table does not have (a table of districts replaced by the zones)
    // is no choice of a zone.
    QString klsFault;
    if (IsLandCategory(category, TLandCategory::Forest)) {
        const QString klsRow = StoredCoefficientRow(plot.Kls).trimmed();
        // Only a whole-number row beyond the table counts. For example, row 12 with a 9-row table
        // zeroes Клс and records the reason; an in-range or non-integer row is left as it was
        // read.
        if (IsIntegerText(klsRow) && TextToIntOrZero(klsRow) > tables.Kls.RowCount()) {
            in.Values[TCoefficient::Kls] = 0;
            klsFault =
                QStringLiteral("Клс не обрано: рядка %1 немає в таблиці Клс (рядків у ній: %2). Оцініть "
                               "ділянку заново, вибравши природно-сільськогосподарську зону.")
                    .arg(klsRow)
                    .arg(tables.Kls.RowCount());
        }
    }
    const TCoefficientTable& psr = tables.Psr;
    if (IsLandCategory(category, TLandCategory::Agricultural)) {
        const QString psrRow = StoredCoefficientRow(plot.PsrNumber).trimmed();
        // Stored rows count from 1, so the text "3" reads table row index 2; empty or non-integer
        // text gives -1, and in.Kpsgr keeps whatever it held.
        const int row = IsIntegerText(psrRow) ? static_cast<int>(TextToIntOrZero(psrRow)) - 1 : -1;
        const int column = KpsgrColumn(landType);
        if (row >= 0 && row < psr.RowCount() && column >= 0) in.Kpsgr = FactorValue(psr.Cell(row, column));
    }
    const TKmcRule kmc = KmcByCategory(category, purpose, location, water, in);
    f.Kmc = kmc.Kmc;
    f.KmcNote = kmc.Note;
    // Kpsgp is written from in.Kpsgr for every category, not only the agricultural one that sets
    // it above.
    plot.Kpsgp = FormatFloatPattern(QStringLiteral("0.0####"), in.Kpsgr);
    plot.Kmc = FormatFloatPattern(QStringLiteral("0.0####"), f.Kmc);

    const QString kniText = plot.Kni;
    // The factor is only the number before the first bracket: "1.608 (1.0 x 1.1)" gives 1.608, and
    // text without a bracket is read whole.
    const int bracket = kniText.indexOf(QLatin1Char('('));
    f.Kni = FactorValue(bracket < 0 ? kniText : kniText.left(bracket));
    f.KniText = kniText;
    const double amount = ValuationAmount(f);
    // The Клс reason takes precedence over AmountFault's. With any fault, Amount is stored empty
    // rather than as a number.
    const QString fault = !klsFault.isEmpty() ? klsFault : AmountFault(f);
    plot.Amount = fault.isEmpty() ? FormatFloatPattern(QStringLiteral("0.00"), amount) : QString();
    if (amountFault) *amountFault = fault;

    QStringList lines = CalculationHeaderLines();
    lines << AreaLine(f.Pd) << FactorLines(f, QStringLiteral("ОЦІНКА="));
    // An amount that is no valuation is not shown as one: the reason stands in its place.
    if (!fault.isEmpty()) lines.last() = kRecalcNoAmount + fault;
    return JoinCalculationLines(lines);
}

QString RecalcPlot(TPlotRecord& plot, const TRefFiles& files, const TNgoTables& tables,
                   QStringList* indexationList, QString* report, bool normaliseArea) {
    QString listLine;
    // Indexation runs first because the valuation reads the Kni it writes; its fault is kept even
    // when the valuation still runs.
    QString fault = RecalcIndexation(plot, files, indexationList, &listLine);
    QString amountFault;
    const QString text = RecalcValuation(plot, tables, normaliseArea, &amountFault);
    // An indexation fault wins. Otherwise, an empty Amount becomes a reason starting with
    // kRecalcNoAmount.
    if (fault.isEmpty() && plot.Amount.isEmpty()) fault = kRecalcNoAmount + amountFault;
    // The report is split at CR LF and joined back with the same separator at the end.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The list Кні came from under the "Кні=" line; the mark of demonstration tables on top.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("Кні="))) {
            // Only the first "Кні=" line gets the list line beneath it.
            lines.insert(i + 1, listLine);
            break;
        }
    if (!ReadNgoSource(files.Path(kNgoFile)).IsReal()) lines.prepend(kDemonstrationTablesText);
    // No amount: the line that would show one says why instead.
    if (!fault.isEmpty())
        for (QString& line : lines)
            if (line.startsWith(QStringLiteral("ОЦІНКА=")) || line.startsWith(kRecalcNoAmount)) line = fault;
    if (report) *report = lines.join(QStringLiteral("\r\n"));
    return fault;
}
