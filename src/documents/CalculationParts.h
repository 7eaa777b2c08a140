#pragma once
// The calculation parts of the explanatory note: for each factor of the formula the part document chosen
// by the plot's category, location and table rows, its placeholders, the cells of its first table, the
// marker paragraph it replaces and the basis text that goes into the note.
#include "documents/DocumentValues.h"
#include "valuation/NgoTables.h"

struct TPartCell {
    int Row;    // 1-based row of the part's first table
    int Column; // 1-based cell
    QString Text;
};

struct TCalcStep {
    QString Factor;   // "Нрд", "Км1", ... "Кні"
    QString PartFile; // file name in the templates folder; empty when the step chooses no part
    QString Marker;   // "{ЧАСТИНА_НРД}", ...
    QString Basis;    // the basis text ("" for none)
    TReplacements Placeholders;
    QList<TPartCell> Cells;
};

// The eight steps in order: Нрд, Км1, Км2, Км3, Км4, Кцп, Кмц, Кні and result. common is the result of
// CommonPlaceholders for the same rows.
QList<TCalcStep> CalculationSteps(const TPlotRecord& plot, const TNgoTables& tables,
                                  const TReplacements& common);

// "{НРД_ЗГІДНО}" ... "{КМЦ_ЗГІДНО}" with the basis texts of the steps.
TReplacements BasisPlaceholders(const QList<TCalcStep>& steps);

// "Секція A" ... and the group title by the first two digits of the purpose code.
QPair<QString, QString> PurposeSection(const QString& twoDigits);

// A cell of a table at the stored 1-based row (the text before any "x" or " "); empty when that row is not
// a positive number or the cell is not there.
QString StoredTableCell(const TCoefficientTable& table, const QString& storedRow, int column);
