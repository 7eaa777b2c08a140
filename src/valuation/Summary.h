#pragma once
// The page "Завершення": the values the exchange-file writer puts into the valuation block, normalised
// from the coefficient pages, and the checks of the output buttons.
#include "valuation/CoefficientId.h"
#include "valuation/CoefficientTable.h"
#include "valuation/GeneralData.h"
#include "valuation/ValuationResults.h"

#include <QList>
#include <QString>

struct TSummary {
    QString FileSq, FileCadnum; // "Метрична інформація"
    bool OrganFromDB = false;   // the organisation from the reference table ліцензіати
    QString Organisation;       // EDefLicenziat selection
    QString FileObl, FileRaion, FileRada, FileTerrCode = QStringLiteral("021"), FileTerrID, FileKoatuu;
    QString FileYear, FilePopul; // "Коеф-ти"; FilePopul empty when the population is not known
    // The coefficients' values ("Коеф-ти", "Оціночний район"); empty for those not summarised.
    TByCoefficient<QString> Files;
    QString FilePsgNo, FilePsgName;          // "ПСГ район"
    QString FileAgroCod;                     // "Агро група"
    bool BlockCreateApprove = true;          // the approval block is written
    QString ApproveBy, ApproveDt, ApproveNo; // "dd.mm.yyyy" date
    bool BlockCreateTerrZona = true;         // the territorial zone block is written
    // Клс enters the amount of forest land (category 700) only; elsewhere its edit may stay empty.
    bool KlsNeeded = true;
    // The population counts for the amount (PopulationNeeded); elsewhere its edit may stay empty.
    bool PopulNeeded = true;
};

// How much the outputs need a summary edit filled, from least to most.
enum class TSummaryNeed {
    Optional,   // no output needs it
    ForNewFile, // "Створити XML" and the plot database need it, "Оновити XML (адреса+коеф.)" does not
    Always,     // every output needs it
};

// A text member of the summary.
using TSummaryMember = QString TSummary::*;

// One text of the summary: a member of TSummary, or a coefficient's value (TSummary::Files). The window
// maps each to its edit.
struct TSummaryItem {
    QString TSummary::*Member = nullptr;            // nullptr: a coefficient's value
    TCoefficient Coefficient = TCoefficient::Count; // that coefficient
    bool operator==(const TSummaryItem&) const = default;
};

// One required summary text: its hint (named by the messages) and how much the outputs need it.
struct TSummaryField {
    QString Hint;
    TSummaryNeed Need;
    QString TSummary::*Member;                      // nullptr: a coefficient's value
    TCoefficient Coefficient = TCoefficient::Count; // that coefficient
    TSummaryItem Item() const { return {Member, Coefficient}; }
};
// The text of a summary edit.
const QString& SummaryText(const TSummary& summary, const TSummaryField& field);
QString& SummaryText(TSummary& summary, const TSummaryField& field);
// The required edits in the order in which they stand on the page.
const QList<TSummaryField>& SummaryFields();

// A coefficient for the summary: "," read as ".", a number >= 0 written with the pattern ("0.0######",
// "0.#######" for Нрд); anything else (empty, "декілька", negative) gives an empty text.
QString NormaliseSummaryNumber(const QString& text, const QString& pattern = QStringLiteral("0.0######"));

// Rebuilds the summary edits from the general data and the pages; the typed fields (cadastral number,
// zone code and ID, approval, organisation) are left as they are.
void FillSummary(TSummary& summary, const TGeneralData& data, const TValuationResults& results,
                 const TCoefficientTable& agro);

// "-" in the agro-group edit: the agro grid's "nothing chosen yet", never an agro group. A new file and a
// stored plot need one chosen.
bool AgroGroupLeftOpen(const TSummary& summary);
// The agro group's field (its hint names it in the warnings).
const TSummaryField& AgroGroupField();

// The first empty edit needed at least as much as `least`; nullptr if none.
const TSummaryField* FirstMissingSummaryField(const TSummary& summary, TSummaryNeed least);

// "Створити XML": warns and returns false at the first failure; *focus gets the text to correct when given.
bool CheckCreateXml(const TSummary& summary, TSummaryItem* focus = nullptr);
// "Оновити XML (адреса+коеф.)": only the texts every output needs.
bool CheckUpdateXml(const TSummary& summary, TSummaryItem* focus = nullptr);
