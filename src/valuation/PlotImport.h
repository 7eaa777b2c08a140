#pragma once
// The import of a plot from an exchange file without windows: the general data, the end-page fields and the
// source-kind flags, read from a land-management file (the parcel block) or from an earlier valuation file
// (the valuation block). The wizard binds the result to its rows; the command-line valuation uses it as it
// is.
#include "data/PlotRows.h"
#include "valuation/GeneralData.h"
#include "valuation/LandCover.h"

#include <QString>

#include <functional>

#include <pugixml.hpp>

class TFormMain;

class ExchangeDocument;

enum class TSourceKind { LandManagement, Valuation };

struct TPlotImport {
    TSourceKind Kind = TSourceKind::LandManagement;
    // Only the rows the import fills are set; Centre stays empty for a valuation file (not touched).
    TGeneralDataInput Input;
    bool CentreTouched = false;
    // End page.
    QString TerrCode = QStringLiteral("021");
    QString TerrID; // emptied
    QString Cadnum; // land-management file only
    bool ApprovalFound = false;
    QString ApproveBy, ApproveDt /* dd.mm.yyyy */, ApproveNo;
    // The point and line tables are not empty.
    bool HasCoordinates = false;
    // Parcels of a land-management file (all quarters); the first one is the plot valued.
    int ParcelCount = 1;
    // A category code of the file that is none of the list's: the category is left empty and this says
    // which value the file had.
    QString CategoryNote;
    // The area (m²) the plot's boundary encloses; < 0 when the boundary cannot be closed.
    double BoundaryArea = -1;
    QString BoundaryFailure; // why the boundary cannot be closed (the wizard's message); "" when it can
    // The land cover of the parcel valued (land-management file) and the land type it gives.
    TLandCover LandCover;
    TLandTypeFromFile LandType;
    // The stored plot of the same cadastral number that completed the import (CompleteFromStoredPlot).
    TStoredPlotKinds Stored;
    // For the engineer: where the land type came from when not from the file, and, for a valuation file,
    // whether the kinds of land came from a stored plot or which rows must be filled. Empty: nothing to say.
    QString LandTypeNote;
    QString PrefillNote;
};

// The plot database as the import asks it: the newest stored plot of a cadastral number, and the cadastral
// number of the stored plot of a file. Empty functions: no database.
struct TStoredPlotLookup {
    std::function<TStoredPlotKinds(const QString& cadnum)> ByCadnum;
    std::function<QString(const QString& file)> CadnumOfFile;
};
// The lookup over the plot database of `data` (none when it is not open).
TStoredPlotLookup PlotDatabaseLookup(TFormMain* data);

// The cadastral number of a valuation file, which does not carry one: that of the land-management file it
// was made from when it lies beside it under its name (without " нго"), else that of a stored plot of the
// file itself; "" when neither is known.
QString CadnumOfValuationFile(const QString& file, const TStoredPlotLookup& lookup);

// Completes an import from the stored plot of the same cadastral number (the newest row): a valuation file
// takes its category, purpose, land type, water and forest kinds from it (PrefillNote says so, or names the
// rows to fill when there is none); a file without land cover takes the land type from it, else keeps the
// default (LandTypeNote says which). file: the imported file.
void CompleteFromStoredPlot(TPlotImport& import, const QString& file, const TStoredPlotLookup& lookup);

// Sets the land type of category 100 from the file's land cover: the one type it gives; blank when it gives
// several or a code without a type (LandTypeProblemText tells the engineer); the default when there is none.
void ApplyLandCover(TPlotImport& import, TGeneralDataInput& input);

// The import's texts.
inline const QString kImportNoRoot =
    QStringLiteral("Зчитування файлу: Відсутній блок Початку DocumentElement");
inline const QString kImportNoExecutor =
    QStringLiteral("Зчитування файлу: Відсутній блок Виконавця AdditionalPart/InfoLandWork/Executor");
inline const QString kImportNoMetric =
    QStringLiteral("Зчитування файлу: Відсутній блок Метричних InfoPart/MetricInfo");
inline const QString kImportNoParcel = QStringLiteral("Зчитування файлу: Відсутній блок Ділянки ParcelInfo");
inline const QString kImportNoValuation =
    QStringLiteral("Зчитування файлу: Відсутній блок НГО NormativValuation");
inline const QString kImportNoCoordinates = QStringLiteral("Зчитування файлу: Неможливо зчитати координати");
inline const QString kOutsideSettlementsPhrase = QStringLiteral("(за межами населених пунктів)");

// Council and settlement rows from a settlement text (the phrase "(за межами населених пунктів)" removed
// first): split at the first "(" (kept in front of the settlement) or else at the first ","; without either
// the council is the whole text and the settlement " ".
void SplitSettlementText(const QString& text, QString* council, QString* settlement);
// The area as "0.0000"; empty when the text is not a number with "." as separator.
QString ImportedAreaText(const QString& text);

// The notice that a land-management file holds several parcels and which one is valued; "" for one parcel.
QString SeveralParcelsNotice(const TPlotImport& import);

// Reads the plot from the parsed document. populFile: POPUL.dat, looked up by the council for a
// land-management file. Returns the message of the first failed block check ("" on success).
QString ImportPlot(const ExchangeDocument& document, TSourceKind kind, const QString& populFile,
                   TPlotImport* out);
// The same with the lines of POPUL.dat read before.
QString ImportPlot(const ExchangeDocument& document, TSourceKind kind, const QStringList& populLines,
                   TPlotImport* out);
