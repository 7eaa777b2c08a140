#pragma once
// The wizard's import of a plot: the rows of the general data and the end-page fields that a loaded
// exchange file gives (read by ImportPlot, valuation/PlotImport.h), adjusted to the wizard's mode, and in the
// mode Compare the earlier valuation's values. Nothing here touches a widget or shows a message: a
// failure is returned as the message text.
#include "valuation/Coefficients.h"
#include "valuation/GeneralData.h"
#include "valuation/PlotImport.h"
#include "valuation/Summary.h"
#include "valuation/ValuationMode.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

class ExchangeDocument;

// The earlier valuation's values (mode "compare").
struct TPreviousValues {
    // The text of every coefficient with an element; those of the valuation districts (the number, Км4,
    // Клк) of every district joined by ",".
    QMap<TCoefficient, QString> Values;
    QString Value(TCoefficient c) const { return Values.value(c); }
    // Rows of the previous district table (each shown checked): column 0 empty (the check box), 1 to 12 as
    // the district table.
    QList<QStringList> PsrRows;
    // Rows of the previous agro-group table: column 0 the district's count from 1, then code, area and four
    // scores.
    QList<QStringList> AgroRows;
    QString TerritorialZoneId;
    QString TerritorialZoneCode;
};

struct TImportResult {
    bool Ok = false;
    QString Message; // the failure's message; empty on success
    // General-data rows and the texts they receive, in the order they are set. Rows the import does not
    // touch are not listed (they keep what the engineer typed).
    QList<QPair<TGeneralDataMember, QString>> Rows;
    // Texts of "Завершення" (cadastral number, zone ID and code, the approval) the file gives.
    QList<QPair<TSummaryMember, QString>> Fields;
    bool HasPrevious = false;
    TPreviousValues Previous;
    // For the engineer after a successful import (several parcels in the file); empty when nothing to say.
    QString Notice;
    // The area (m²) the plot's boundary encloses; < 0 when it cannot be closed.
    double BoundaryArea = -1;
    // A warning after a successful import: the file's land cover gives several land types or a code
    // without one, and the engineer must choose "Вид с/г угідь". Empty when nothing to choose.
    QString LandTypeWarning;
    // The start page's line: where the kinds of land came from, or which rows must be filled.
    QString StartNote;

    QString Row(TGeneralDataMember row) const; // the text given to a row, "" when not listed
    QString Field(TSummaryMember field) const; // the same for the texts of "Завершення"
    bool HasRow(TGeneralDataMember row) const;
};

struct TImportOptions {
    TSourceKind Kind = TSourceKind::LandManagement;
    // Compare: the previous values and their year; only Normal takes the approval fields.
    TValuationMode Mode = TValuationMode::Normal;
    QString PopulPath;        // POPUL.dat for the council lookup of a land-management file
    QString SourceFile;       // the file imported (a valuation file's cadastral number is found by it)
    TStoredPlotLookup Stored; // the stored plots that complete the import (none: empty functions)
    QStringList Purposes;     // the purpose list ("code-title"): a stored purpose code shows as its entry
};

// "Помилка завантаження файлу: " and the reason, or "" when the file was loaded into the document.
QString LoadSourceDocument(ExchangeDocument& document, const QString& path);

// The block checks and the general data of the loaded document.
TImportResult ImportGeneralData(const ExchangeDocument& document, const TImportOptions& options);

// The plot node: the parcel block or the valuation block (null when missing).
pugi::xml_node PlotNode(const pugi::xml_node& documentElement, TSourceKind kind);

// The earlier valuation's coefficients, districts and territorial zone of a valuation file.
TPreviousValues ReadPreviousValues(const pugi::xml_node& documentElement);
