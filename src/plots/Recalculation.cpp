#include "plots/Recalculation.h"

#include "common/NumberFormat.h"
#include "common/TextHelpers.h"
#include "valuation/Calculation.h"
#include "valuation/Coefficients.h"
#include "valuation/GeneralData.h"
#include "valuation/Indexation.h"
#include "valuation/NgoTables.h"
#include "valuation/ReferenceStores.h"

#include <cmath>

const QString kRecalcNoAmount =
    QStringLiteral("Оцінку не обчислено: за збереженими коефіцієнтами вона не є числом більше 0.");

QString RecalcIndexation(TPlotRecord& plot, const TRefFiles& files, QStringList* indexationList) {
    const QString category = CodeBeforeDash(plot.Category);
    QString source = IndexationFileName(category);
    if (!LoadIndexationList(files.Path(source), indexationList)) {
        *indexationList = BuiltInIndexationList();
        source.clear();
    }
    const int year = plot.ValuationYearNumber().value_or(2026);
    plot.ValuationYear = QString::number(year);
    const TKni kni = ComputeKni(*indexationList, ReadBaseYear(files.Path(kNgoFile)), year, source);
    if (!kni.Fault.isEmpty()) {
        plot.Kni.clear();
        return kni.Fault;
    }
    plot.Kni = kni.Value + QStringLiteral(" (") + kni.Factors + QLatin1Char(')');
    return {};
}

QString RecalcValuation(TPlotRecord& plot, const TCoefficientTable& psr, bool normaliseArea) {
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
    f.Pd = plot.AreaHa().value_or(0) * 10000;
    TKmcInputs in;
    for (const TCoefficientInfo& c : Coefficients()) {
        in.Values[c.Id] = StoredCoefficientNumber(plot.*c.Plot);
        if (c.Factor) f.*c.Factor = in.Values[c.Id];
    }
    if (plot.Nrd.contains(QStringLiteral("дод.2"))) f.Nrd /= 10000;
    if (Km4IsFixed(category)) {
        f.Km4 = 1;
        plot.Km4 = QStringLiteral("1.0");
    }
    if (category == QLatin1String("100")) {
        const QString psrRow = StoredCoefficientRow(plot.PsrNumber).trimmed();
        const int row = IsIntegerText(psrRow) ? static_cast<int>(TextToIntOrZero(psrRow)) - 1 : -1;
        const int column = KpsgrColumn(landType);
        if (row >= 0 && row < psr.RowCount() && column >= 0) in.Kpsgr = FactorValue(psr.Cell(row, column));
    }
    const TKmcRule kmc = KmcByCategory(category, purpose, location, water, in);
    f.Kmc = kmc.Kmc;
    f.KmcNote = kmc.Note;
    plot.Kpsgp = FormatFloatPattern(QStringLiteral("0.0####"), in.Kpsgr);
    plot.Kmc = FormatFloatPattern(QStringLiteral("0.0####"), f.Kmc);

    const QString kniText = plot.Kni;
    const int bracket = kniText.indexOf(QLatin1Char('('));
    f.Kni = FactorValue(bracket < 0 ? kniText : kniText.left(bracket));
    f.KniText = kniText;
    const double amount = ValuationAmount(f);
    plot.Amount =
        std::isfinite(amount) && amount > 0 ? FormatFloatPattern(QStringLiteral("0.00"), amount) : QString();

    QStringList lines = CalculationHeaderLines();
    lines << AreaLine(f.Pd) << FactorLines(f, QStringLiteral("ОЦІНКА="));
    return JoinCalculationLines(lines);
}

QString RecalcPlot(TPlotRecord& plot, const TRefFiles& files, const TCoefficientTable& psr,
                   QStringList* indexationList, QString* report, bool normaliseArea) {
    QString fault = RecalcIndexation(plot, files, indexationList);
    QString text = RecalcValuation(plot, psr, normaliseArea);
    if (fault.isEmpty() && plot.Amount.isEmpty()) fault = kRecalcNoAmount;
    if (!fault.isEmpty()) {
        // No amount: the line that would show one says why instead.
        QStringList lines = text.split(QStringLiteral("\r\n"));
        for (QString& line : lines)
            if (line.startsWith(QStringLiteral("ОЦІНКА="))) line = fault;
        text = lines.join(QStringLiteral("\r\n"));
    }
    if (report) *report = text;
    return fault;
}
