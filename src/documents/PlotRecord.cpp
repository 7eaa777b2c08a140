/*
 * Turns a stored plot row into a TPlotRecord through the plot field spec table, and builds the
 * executor lines from the ліцензіати table without duplicates.
 */
#include "documents/PlotRecord.h"

#include "common/Dates.h"
#include "data/DataQuery.h"
#include "data/SqlHelpers.h"
#include "plots/PlotFields.h"

TPlotRecord PlotRecordFromFields(const TFieldValues& fields) {
    TPlotRecord plot;
    // Each spec's member is set from the field with the same column name. A later duplicate
    // overwrites an earlier one, and members with no matching field keep their defaults.
    for (const TPlotFieldSpec& s : PlotFieldSpecs())
        for (const auto& f : fields)
            if (f.first == s.Column) plot.*s.Member = f.second;
    return plot;
}

TStatus ReadPlotRecord(TDataQuery& query, qint64 id, TPlotRecord* plot) {
    // When the read fails, plot is left unchanged.
    if (TStatus read = ReadPlotRow(query, id); !read) return read;
    *plot = PlotRecordFromFields(CurrentRowValues(query));
    return {};
}

QStringList ExecutorLines(TDataQuery& refQuery) {
    QStringList lines;
    if (!RunSql(refQuery, QStringLiteral("SELECT * FROM ліцензіати ORDER BY id"), true, true)) return lines;
    while (!refQuery.Eof()) {
        const QString line =
            refQuery.FieldText(QStringLiteral("виконавець_прізвище")) + QLatin1Char(' ') +
            refQuery.FieldText(QStringLiteral("виконавець_імя")) + QLatin1Char(' ') +
            refQuery.FieldText(QStringLiteral("виконавець_побатькові")) + QStringLiteral("/ сертифікат №") +
            refQuery.FieldText(QStringLiteral("виконавець_сертиф_номер")) + QStringLiteral(" від ") +
            IsoDateToUa(refQuery.FieldText(QStringLiteral("виконавець_сертиф_дата"))) + QStringLiteral("р.");
        // Identical lines, such as two organisations with the same engineer and certificate,
        // appear only once, at the position of their first id.
        if (!lines.contains(line)) lines << line;
        refQuery.Next();
    }
    return lines;
}
