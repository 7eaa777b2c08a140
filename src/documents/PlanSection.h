#pragma once
// The plot plan and the coordinate catalogue in the documentation: a section holding the marker
// "{ПЛАН_ДІЛЯНКИ}" gets the plan drawn from the plot's exchange file (SVG with a PNG fallback at print
// resolution, sized to the page's text area), and one holding "{КАТАЛОГ_КООРДИНАТ}" the table of the nodes
// (number, X, Y, side length, each ring's length). When the plan cannot be drawn (no file, a file that is
// gone or has no boundary), the markers give way to a sentence that says why.
#include "common/Result.h"
#include "data/PlotRecord.h"
#include "mapexchange/PlotPlan.h"

#include <QString>

#include <vector>

class TOdfDocument;

extern const QString kPlanMarker;      // "{ПЛАН_ДІЛЯНКИ}"
extern const QString kCatalogueMarker; // "{КАТАЛОГ_КООРДИНАТ}"

// The drawing on the page, in millimetres: the text width of the shipped templates, and a height that
// leaves room for the footer.
constexpr double kPlanPictureWidthMm = 170;
constexpr double kPlanPictureHeightMm = 240;
// The picture files inside the document.
extern const QString kPlanSvgEntry; // "Pictures/plan.svg"
extern const QString kPlanPngEntry; // "Pictures/plan.png"

// The plan of the plot's exchange file (the parcel with the plot's cadastral number, else the first one;
// the plot of a valuation file), drawn for the page. False with the reason (Ukrainian).
bool DrawPlanForPlot(const TPlotRecord& plot, TPlanImages* images, QString* error,
                     const TXmlStyles& styles = BuiltInXmlStyles());

// One table row of the catalogue as the document prints it (decimal comma, 2 decimals).
struct TCatalogueLine {
    enum Kind { TitleRow, NodeRow, LengthRow } kind = NodeRow;
    QString Title; // TitleRow: "Зовнішня межа", "Частина 2, зовнішня межа", "Внутрішня межа 1"; LengthRow
    QString Node;  // "1"
    QString X, Y;  // "5495967,04"
    QString Line;  // "1–2"
    QString Length; // "25,37"
};
std::vector<TCatalogueLine> CatalogueLines(const std::vector<TCatalogueRow>& rows);

// Plan and catalogue parts as documents to put in place of the markers.
TStatus PlanPart(const TPlanImages& images, TOdfDocument* part);
TStatus CataloguePart(const TPlanImages& images, TOdfDocument* part);

// Puts the plan and the catalogue into a section that holds their markers, as GuardMarkers left them
// (nothing is drawn for a section without them). Returns the reason when they could not be made; the markers
// then hold that sentence.
QString FillPlanSection(TOdfDocument& section, const TPlotRecord& plot,
                        const TXmlStyles& styles = BuiltInXmlStyles());
