#pragma once
// The plan of a plot drawn from its exchange file by the map's own renderer: the boundary with node
// numbers and side lengths, the neighbours, the valuation districts, agro groups and zone the file holds,
// the cadastral number and area, a scale bar, a north arrow and the coordinate system; written to SVG,
// PDF or PNG. The coordinate catalogue (node, X, Y, side length) comes from the same geometry.
#include "map/MapTypes.h"
#include "map/ViewTransform.h"
#include "mapexchange/ExchangeLayers.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <optional>
#include <vector>

class TMap;

// One row of the coordinate catalogue. X is the northing and Y the easting, as in the exchange file.
struct TCatalogueRow {
    int Ring = 0; // 0 = the first outer ring, then the further rings in the order of the file
    bool Inner = false;
    int Node = 0; // the number the plan writes beside the node
    double X = 0, Y = 0;
    double Side = 0; // to the next node of the ring (the last node: to the first)
};

// A neighbour and the pieces of its common boundary (map coordinates).
struct TPlanNeighbour {
    QString Name; // the cadastral number, else the proprietor, else "Суміжник N"
    std::vector<TMapPoints> Lines;
};

// What the plan shows, read from an exchange file.
struct TPlotPlanData {
    QString CadastralNumber;
    QString AreaText;              // "0.1079 га"
    QString CoordSystemName;       // "СК-63, зона X"
    std::vector<TMapPoints> Rings; // map coordinates (x easting, y northing), open, first ring outer
    std::vector<bool> RingInner;
    std::vector<TPlanNeighbour> Neighbours;
    int UnlabelledSides = 0; // sides too short on paper for their length (set when the plan is laid out)
};

// The map of the plan: the standard layers filled from the file (the plot from the valuation block, or the
// parcel `parcelIndex` (0-based) of a land-management file). False with the reason (Ukrainian) when the
// plot's boundary cannot be built from the file. The layers are drawn in the styles given.
bool BuildPlanMap(TMap& map, const pugi::xml_node& root, int parcelIndex, TPlotPlanData* data, QString* error,
                  const TXmlStyles& styles = BuiltInXmlStyles());

// Node numbers as the plan writes them (one number per distinct point, running over the rings), and the
// sides to the next node. The plan shows every one of these numbers beside its node and the length of every
// side long enough on paper to carry it (2 decimals, decimal comma) beside its side; the catalogue has every
// length.
std::vector<TCatalogueRow> CoordinateCatalogue(const TPlotPlanData& data);
// A coordinate or a length as the catalogue and the plan print it: 2 decimals, a decimal comma, no "-0,00".
QString CatalogueNumber(double value);

// Round scales, smallest first: 500, 1000, 2000, 5000, 10000, 20000, ... up to 1:1 000 000.
const std::vector<int>& RoundPlanScales();
// The smallest round scale at which a width and height in metres fit into the space in millimetres; 0 when
// none does.
int ChoosePlanScale(double widthM, double heightM, const QSizeF& spaceMm);

// A ring too small on paper for its node numbers and side lengths (a small hole, a small part of the plot)
// drawn once more at a larger scale in a box of its own inside the frame. On the plan the ring is circled
// and marked; its numbers and lengths are written in the box only.
constexpr double kPlanInsetCaptionMm = 6; // the caption strip at the top of a box (one line)
struct TPlanInset {
    size_t Ring = 0;     // in TPlotPlanData::Rings
    QString Mark;        // "А", "Б", ...: beside the circled ring and in the box's caption
    int Scale = 0;       // 1:Scale
    QRectF BoxMm;        // in the frame, in millimetres from its top left corner
    TViewTransform View; // map to the box's drawing (under its caption), millimetres from its top left
    std::optional<TMapPoint> MarkAt; // the centre of the mark's text beside the circle (map), once placed
    // The neighbours inside the ring (a small hole), named under the box's caption instead of on the plan
    // (indexes into TPlotPlanData::Neighbours), and the height of the caption with them.
    std::vector<size_t> Neighbours;
    double CaptionMm = kPlanInsetCaptionMm;
};

// The sheet: A4 upright, everything in millimetres.
struct TPlanSheet {
    QSizeF PageMm{210, 297};
    QRectF FrameMm{15, 27, 185, 218}; // the map frame
    double LabelRoomMm = 12;          // kept free around the plot inside the frame for its labels
    int Scale = 0;                    // 1:Scale
    TViewTransform View;              // map to frame, in millimetres from the frame's top left corner
    std::vector<TPlanInset> Insets;   // the boxes of the small rings (set when the plan is laid out)
    QPointF ToPageMm(const TMapPoint& p) const { return View.ToScreen(p) + FrameMm.topLeft(); }
    QPointF ToPageMm(const TPlanInset& inset, const TMapPoint& p) const {
        return inset.View.ToScreen(p) + inset.BoxMm.topLeft() + FrameMm.topLeft() +
               QPointF(0, inset.CaptionMm);
    }
};

// A sheet of that size (a drawing placed on a document's page): the title above the frame, the legend and
// the scale bar below it, the frame as wide as the sheet.
TPlanSheet PlanSheetForPage(const QSizeF& pageMm);

// Lays the plot out on the sheet at the scale (0: the fitted one), with the boxes of its small rings. False
// with the reason when the plot does not fit at that scale (or at any). Drawing the plan lays the boxes out
// once more, clear of the neighbours' names too, and places their marks: the sheet WritePlotPlan and
// DrawPlotPlanImages give back is the one drawn.
bool LayOutPlan(const TPlotPlanData& data, int scale, TPlanSheet* sheet, QString* error);

enum class TPlanFormat { Svg, Pdf, Png };
// The format by the file's extension (.svg, .pdf, .png, any case); false for another one.
bool PlanFormatFor(const QString& path, TPlanFormat* format);
constexpr int kPlanPngDpi = 300;

// Draws the plan of an exchange file and writes it (through a temporary file renamed at the end). False with
// the Ukrainian reason, leaving no file and an earlier file of that name as it was, when the file cannot be
// read, has no plot boundary, the plot does not fit at the scale or the output cannot be written.
bool WritePlotPlan(const QString& exchangeFile, const QString& out, int scale, QString* error,
                   TPlanSheet* sheet = nullptr, TPlotPlanData* data = nullptr);
// The same for a parsed document, its layers drawn in the styles given.
bool WritePlotPlan(const pugi::xml_node& root, const QString& out, int scale, QString* error,
                   TPlanSheet* sheet = nullptr, TPlotPlanData* data = nullptr,
                   const TXmlStyles& styles = BuiltInXmlStyles());

// The cadastral number the plan is titled with: the valuation block's, else the first parcel's (zone,
// quarter and parcel number); empty when the file names none.
QString PlanCadastralNumber(const pugi::xml_node& root);

// The index (as BuildPlanMap counts) of the land-management parcel with that cadastral number; 0 for a
// valuation file (its plot is its valuation block) and for a file of one parcel; -1 when the file has
// several parcels and none has that number, so that no other parcel's plan is drawn for the plot.
int PlanParcelIndex(const pugi::xml_node& root, const QString& cadastralNumber);

// The plan drawn in memory, as a picture for a document: SVG, and PNG at kPlanPngDpi.
struct TPlanImages {
    QByteArray Svg, Png;
    TPlanSheet Sheet; // the page and frame as asked, the scale and view as laid out
    TPlotPlanData Data;
};
// Draws the parcel's plan on the sheet (its page and frame; the scale 0: the fitted one). False with the
// Ukrainian reason as WritePlotPlan gives it.
bool DrawPlotPlanImages(const pugi::xml_node& root, int parcelIndex, const TPlanSheet& sheet, int scale,
                        TPlanImages* out, QString* error, const TXmlStyles& styles = BuiltInXmlStyles());
