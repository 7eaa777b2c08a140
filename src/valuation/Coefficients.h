#pragma once
// The coefficients of the normative monetary valuation of a plot, in one catalogue.
//
// The valuation of a plot is
//
//     Цн = Пд х Нрд х Км1 х Км2 х Км3 х Км4 х Кцп х Кмц х Кні
//
// Пд is the plot's area in square metres; Нрд the norm of capitalised rent income per unit of area
// (appendix 1 of the methodology by the population of the community, per square metre; appendix 2 by the
// land category, per hectare); Км1, Км2 and Км3 the location of the community (zone of influence of a big
// city, resort value, zone of radioactive contamination); Км4 the zonal factors, given by the valuation
// district (1,0 for most categories); Кцп the purpose of the plot; Кні the product of the yearly
// indexation factors. Кмц has no table of its own: the land category chooses which of the coefficients
// below stands for it (calculation: KmcByCategory) - Кпсгр of the natural-agricultural district (ПСГ р-н)
// for agricultural land, Кмц1 of the population band for land of settlements and industry, Кмц пром.,
// Кмц озд., Кмц іст. of the region outside settlements, Клк x Клс for forests, fixed values for the rest.
//
// Every coefficient is chosen from a table of NGO.dat (CoefficientRules: the automatic choice on Apply,
// a checked row or clicked cell by hand), shown on a page of the wizard in a value box and a row box,
// written into the valuation block of the exchange file, summarised on the page "Завершення", stored
// with its table row in the plot database and offered to zemlyar-ngo by a short Latin name. The
// descriptors below hold everything that differs between the coefficients; the session, the wizard's
// pages and tabs, the summary, the calculation and the plot database's recalculation, the plot window's
// rows, the documents' Кмц part, the exchange file's import, the command line and the batch valuation loop
// over them. A new coefficient is one descriptor here (an entry of TCoefficient first), its table in
// NGO.dat (NgoTables) and its rule (CoefficientRules).
#include "data/PlotRecord.h"
#include "valuation/Calculation.h"
#include "valuation/CoefficientId.h"
#include "valuation/CoefficientRules.h"
#include "valuation/NgoPage.h"
#include "valuation/Summary.h"
#include "valuation/ValuationBoxes.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// A category (and where the plot lies) whose Кмц is a coefficient's value.
struct TKmcUse {
    QString Category; // "200"
    QString Location; // kInsideSettlement, kOutsideSettlement; empty: either
    QString Note;     // appended to the "Кмц=" line of the calculation
};

struct TCoefficientInfo {
    TCoefficient Id;
    // The name zemlyar-ngo knows it by (--row, --set, the report and its JSON keys).
    QString Name;
    // Its place in zemlyar-ngo's list (--help, the report, the missing ones), 0 first.
    int CommandPlace;

    // --- The wizard
    TNgoPage Page; // the page that chooses it ("Оц.р-ни" holds Клк, Км4 and the district number)
    int PagePlace; // its place among the result boxes of that page, 0 first
    // The page's object name and tab caption, held by the first coefficient of the page; empty for the
    // others.
    QString PageName;
    QString PageCaption;
    QString Label; // the text before the value box ("Кмц=")
    QString After; // the text after the value box (a unit, or the element it goes to)
    // The result boxes are "E" + BoxStem + "Value", "Ndx" (the table row) and "ValuePrev" (the earlier
    // valuation's value in the modes "compare" and "again").
    QString BoxStem;
    bool HasRowBox;
    bool HasPrevBox;

    // --- The table it is chosen from (NGO.dat)
    // nullptr: typed, never chosen from a table (Км4, the district number). Нрд has a second table for
    // appendix 2 (TNgoTables::Nrd2), chosen by the category.
    TCoefficientTable TNgoTables::*Table;
    QString TableName; // the grid's (and the table's) object name
    bool CellTable; // the value is a cell: row "x" column (Кмц1 by population band, Клк by forest kind)
    int ValueColumn;  // the column a checked row's value is taken from
    int FilterColumn; // the column the page's filter searches; -1: no filter
    // The rule of that choice (CoefficientRules): from the general data, the tables and the options.
    TChoice (*Choose)(const TNgoTables& tables, const TGeneralData& data, const TChoiceOptions& options);
    // What its page shows with the table (valuation/CoefficientPages.h): the memo above it (the
    // methodology's appendix and what the table holds), the text column that takes the width the others
    // leave (-1: none) and its least width, the filter panel's label (empty: no filter), "Показати всі
    // значення  (інші категорії)", the warning that it does not apply to the category, "Зберегти вибір".
    QStringList Memo;
    int WideColumn;
    int WideMinimum;
    QString FilterLabel;
    bool ShowAll;
    bool NotApplicableLabel;
    bool SaveChoice;
    // A second table on the same page (Нрд of appendix 2, TNgoTables::Nrd2, in the panel PanelNrd2) and
    // its memo; empty: none.
    QString SecondTableName;
    QStringList SecondMemo;

    // --- The exchange file
    // The element of the valuation block (NormativValuation) it is written to; empty: not written (Кцп,
    // and the natural-agricultural district, which is a block of its own). InDistrict: the element stands
    // in each valuation district (ValuationDistricts\ValuationDistrict) instead. Which elements the block
    // must have is the exchange file's business (exchange/ValuationHandOver.h).
    QString Element;
    bool InDistrict;

    // --- The page "Завершення"
    QString SummaryField;     // the edit ("EFileKmcH"), its text TSummary::Files; empty: not summarised here
    QString SummaryCaption;   // its caption on the page
    QString SummaryHint;      // how the messages about a missing value name it
    TSummaryNeed SummaryNeed; // how much the outputs need it
    QString SummaryPattern;   // the number pattern of the summary; empty: the value as it stands

    // --- The calculation
    double TCalcFactors::*Factor; // the factor of the formula it gives; nullptr: it is none itself
    QList<TKmcUse> KmcFor;        // the categories whose Кмц it is (KmcByCategory)
    // The part of the technical documentation that explains Кмц from one row of its table (file and
    // basis); empty: none of that kind.
    QString KmcPartFile;
    QString KmcPartBasis;

    // --- The plot database
    QString PlotColumn; // the column of the table ділянки holding value, ", рядок в табл. № ", row
    TPlotMember Plot;    // the plot record's member for that column
    QString PlotCaption; // the caption of its row in the plot window and the plot list
    int PlotPlace; // the place of that row among the valuation's rows, 0 first (10: the Кмц calculated)

    // --- The record the plot database receives (ValuationRecord)
    // Its place in the check that every coefficient points at a table row, 0 first; -1: not checked.
    int RowCheckPlace;
    QString RowCheckName; // how the warning of a missing row names it
};

// Every coefficient, in the order of TCoefficient.
const std::array<TCoefficientInfo, kCoefficientCount>& Coefficients();
const TCoefficientInfo& CoefficientInfo(TCoefficient id);
// The coefficient of a command-line name (case-insensitive); nullptr for another name.
const TCoefficientInfo* CoefficientByName(const QString& name);
// In zemlyar-ngo's order.
QList<const TCoefficientInfo*> CommandLineCoefficients();
// The coefficients a page chooses, in the order of their result boxes.
QList<const TCoefficientInfo*> CoefficientsOnPage(TNgoPage page);
// The coefficient whose table (or second table: NextGridNrd2 gives Нрд) has that object name; nullptr
// for another table.
const TCoefficientInfo* CoefficientOfTable(const QString& tableName);
// The coefficients of the valuation block itself (with an element, not in the valuation district): their
// texts by element, as the exchange file's writer and its update from the wizard take them.
QMap<QString, QString> BlockCoefficientTexts(const std::function<QString(const TCoefficientInfo&)>& text);
// The coefficient that is Кмц for a category and location, with the note of its "Кмц=" line; nullptr
// when the category's Кмц is Кпсгр, fixed or Клк x Клс.
const TCoefficientInfo* KmcCoefficient(const QString& category, const QString& location,
                                       QString* note = nullptr);
// The value box, row box and previous-value box of a coefficient ("" for a box it has not).
QString ValueBoxName(const TCoefficientInfo& c);
QString RowBoxName(const TCoefficientInfo& c);
QString PrevBoxName(const TCoefficientInfo& c);
