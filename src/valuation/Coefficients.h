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
// descriptors below hold the domain of each coefficient; the session, the summary, the calculation and the
// plot database's recalculation, the plot window's rows, the exchange file's import, the command line and
// the batch valuation loop over them. How the wizard shows a coefficient (page, boxes, grid, memo, widths)
// is its presentation entry in valuation/ui/CoefficientViews.h. A new coefficient is one descriptor here (an
// entry of TCoefficient first), its presentation entry, its table in NGO.dat (NgoTables) and its rule
// (CoefficientRules).
#include "data/PlotRecord.h"
#include "valuation/Calculation.h"
#include "valuation/CoefficientId.h"
#include "valuation/CoefficientRules.h"
#include "valuation/NgoPage.h"
#include "valuation/Summary.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// Every member has the value most coefficients take, so that a descriptor lists what differs.
struct TCoefficientInfo {
    TCoefficient Id = TCoefficient::Count;
    // The name zemlyar-ngo knows it by (--row, --set, the report and its JSON keys).
    QString Name{};
    // Its place in zemlyar-ngo's list (--help, the report, the missing ones), 0 first.
    int CommandPlace = 0;

    // --- The wizard (its widgets: valuation/ui/CoefficientViews.h)
    TNgoPage Page = TNgoPage::Start; // the page that chooses it ("Оц.р-ни": Клк, Км4, the district number)
    int PagePlace = 0;               // its place among the result boxes of that page, 0 first
    bool HasRowBox = true;           // the table row it came from is kept with it ("3", "2x5")
    bool HasPrevBox = true;          // the earlier valuation's value is kept (modes "compare" and "again")

    // --- The table it is chosen from (NGO.dat)
    // nullptr: typed, never chosen from a table (Км4, the district number).
    TCoefficientTable TNgoTables::*Table = nullptr;
    // A second table chosen by the category (Нрд of appendix 2, TNgoTables::Nrd2); nullptr: none.
    TCoefficientTable TNgoTables::*SecondTable = nullptr;
    bool CellTable =
        false; // the value is a cell: row "x" column (Кмц1 by population band, Клк by forest kind)
    int ValueColumn = -1;  // the column a checked row's value is taken from
    int FilterColumn = -1; // the column the page's filter searches; -1: no filter
    // The rule of that choice (CoefficientRules): from the general data, the tables and the options.
    TChoice (*Choose)(const TNgoTables& tables, const TGeneralData& data,
                      const TChoiceOptions& options) = nullptr;

    // --- The exchange file
    // The element of the valuation block (NormativValuation) it is written to; empty: not written (Кцп,
    // and the natural-agricultural district, which is a block of its own). InDistrict: the element stands
    // in each valuation district (ValuationDistricts\ValuationDistrict) instead. Which elements the block
    // must have is the exchange file's business (exchange/ValuationHandOver.h).
    QString Element{};
    bool InDistrict = false;

    // --- The page "Завершення": every coefficient written to the file is summarised there (its text in
    // TSummary::Files).
    QString SummaryHint{};                             // how the messages about a missing value name it
    TSummaryNeed SummaryNeed = TSummaryNeed::Optional; // how much the outputs need it
    QString SummaryPattern{}; // the number pattern of the summary; empty: the value as it stands
    bool Summarised() const { return !Element.isEmpty(); }

    // --- The calculation
    double TCalcFactors::*Factor = nullptr; // the factor of the formula it gives; nullptr: it is none itself
    // Which categories take it as their Кмц is the land-category catalogue's (valuation/LandCategory.h).

    // --- The plot database
    QString PlotColumn{}; // the column of the table ділянки holding value, ", рядок в табл. № ", row
    TPlotMember Plot = nullptr; // the plot record's member for that column
    QString PlotCaption{};      // the caption of its row in the plot window and the plot list
    int PlotPlace = 0; // the place of that row among the valuation's rows, 0 first (10: the Кмц calculated)

    // --- The record the plot database receives (ValuationRecord)
    // Its place in the check that every coefficient points at a table row, 0 first; -1: not checked.
    int RowCheckPlace = -1;
    QString RowCheckName{}; // how the warning of a missing row names it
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
// The coefficient chosen from that table (its second table too: Nrd2 gives Нрд); nullptr for the session's
// own tables.
const TCoefficientInfo* CoefficientOfTable(TTableId table);
// The coefficients of the valuation block itself (with an element, not in the valuation district): their
// texts by element, as the exchange file's writer and its update from the wizard take them.
QMap<QString, QString> BlockCoefficientTexts(const std::function<QString(const TCoefficientInfo&)>& text);
