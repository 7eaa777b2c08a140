#pragma once

#include "exchange/ExchangeDocument.h"
#include "map/MapControl.h"
#include "mapexchange/ExchangeLayers.h"

#include <pugixml.hpp>

#include <functional>
#include <memory>

// Map objects from the metric block of an exchange file: the valued plot, its
// valuation districts, natural-agricultural districts with their agro groups, and
// the territorial zone, each a feature of its standard layer with the attributes
// uid (and parent for agro groups). Problems never stop the run: each becomes a line
// of the log, and the run goes on with the next object.

// Receives one log line (never an empty one).
using TMapLog = std::function<void(const QString&)>;

struct TMapObjectsResult {
    // False when a point or a line of the metric block could not be read: the
    // boundaries then stay placeholders and the geometry must not be saved back.
    bool CoordinatesLoaded = true;
    // Why they could not be read (also a line of the log).
    QString CoordinatesError;
    // Number of natural-agricultural districts found.
    int NaturalDistrictCount = 0;
};

// The points and lines of a metric block as the check of a plot's boundary read them, handed on to the build
// of the map objects of a file whose metric block is a copy of that one (the valuation file made from the
// source), which then need not read the copy again. Taken by the build that uses it.
struct TMetricTables {
    std::shared_ptr<void> Read; // what the reading gave; empty: nothing to hand on
};

// Builds the objects into the map's standard layers (emptied by the caller before).
// The document is the parsed exchange file.
TMapObjectsResult BuildMapObjectsFromExchangeFile(TMap& map, const pugi::xml_document& document,
                                                  const TMapLog& log);
TMapObjectsResult BuildMapObjectsFromExchangeFile(TMap& map, const pugi::xml_node& documentElement,
                                                  const TMapLog& log);
// The same with the points and lines of `metric` (taken, left empty) in place of the document's own metric
// block, which must be a copy of the one they were read from; without them the document's are read.
TMapObjectsResult BuildMapObjectsFromExchangeFile(TMap& map, const pugi::xml_node& documentElement,
                                                  const TMapLog& log, TMetricTables* metric);
// The opening hook (TOpenHooks::BuildMapObjects) returns CoordinatesLoaded of this form.
TMapObjectsResult BuildMapObjectsFromExchangeFile(TMap& map, const ExchangeDocument& document,
                                                  const TMapLog& log);

// The plot's boundary alone, for the valuation wizard's map page: the point and line tables of the metric
// block, then every Boundary of `externals` (outer rings) and of its Internals (inner rings) as one region
// feature of the layer. Unlike the full build the first failure stops, and rings of two points or fewer add
// nothing.
struct TPlotContourTexts {
    QString NoCoordinates; // either table is empty
    QString NoLines;       // a Boundary without Lines (outer or inner)
    QString Outer;         // an outer ring that could not be resolved
    QString Inner;         // an inner ring that could not be resolved
};
struct TPlotContourResult {
    bool Built = false; // the layer holds the plot's region feature
    QString Failure;    // the message that stopped the build: one of the texts, a line break and the reason
};
TPlotContourResult BuildPlotContour(TMapLayer& layer, TMap& map, const pugi::xml_node& documentElement,
                                    const pugi::xml_node& externals, const TPlotContourTexts& texts);
// The texts of the valuation wizard for its plot.
TPlotContourTexts WizardPlotContourTexts();
// The one check of a plot's boundary before a valuation file is made from it (the wizard's map page, the
// main window's "Створити XML" and zemlyar-ngo): every Line of every Boundary of `externals` and its
// Internals names a PL of the metric block, its FP and TP are the ends of that PL, the lines join one after
// the other and close the ring. Empty when the boundary can be closed; else the wizard's message (one of
// the texts, a line break and the reason, "...Не знайдено лінію ULID=44 у блоці Polyline").
// With `read`, the points and lines it read are left there.
// The area in square metres the plot's boundary encloses (its outer rings less its inner rings, as the
// map's plane coordinates give it); < 0 when the boundary cannot be closed, and then *failure says why as
// PlotBoundaryFailure does ("" when it can).
double PlotBoundaryArea(const pugi::xml_node& documentElement, const pugi::xml_node& externals,
                        QString* failure = nullptr);
QString PlotBoundaryFailure(const pugi::xml_node& documentElement, const pugi::xml_node& externals,
                            const TPlotContourTexts& texts = WizardPlotContourTexts(),
                            TMetricTables* read = nullptr);
