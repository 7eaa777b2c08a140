#pragma once
// The logic of the map view's block commands, without widgets: where the geometry of a new block comes
// from, the rows of the object tree and the checks of its choice, the checks of the new-block dialog, and
// the objects under a point that the object chooser lists.
#include "map/MapControl.h"
#include "map/MapFeature.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// ---- geometry of a new block

enum class TBlockGeometrySource { Plot = 0, Selected = 1, SelectedInPlot = 2 };

struct TBlockGeometry {
    std::optional<TMapFeature> Feature; // none: Error tells why
    double Area = 0;                    // square metres
    QString AreaText;                   // hectares, 4 decimals, as the file's Size holds areas
    QString Error;
};

// An area in square metres as the file's Size holds it: hectares with 4 decimals, from the area rounded
// half up to whole square metres. Empty when that leaves no area (below half a square metre, or not a
// finite number).
QString AreaHectaresText(double squareMetres);

// The geometry from the chosen source: the first plot feature, the selected feature, or the part of the
// selected feature inside the plot.
TBlockGeometry TakeBlockGeometry(TMap& map, TBlockGeometrySource source, const TMapFeatureRef& selected);

// ---- object tree

struct TObjectTreeRow {
    QString Group;   // the group row it stands under
    QString Caption; // "Оц.район #2", "Псг.район #1", " - Агрогрупа #3", ...
    QString Layer;
    int Number = 0;   // within the layer, or within the district for agro groups
    int District = 0; // agro groups: the number of their natural-agricultural district
    bool Enabled = true;
    bool Checked = false;
    bool IsSource = false;
    QString Note; // why a row of the mode "del" is disabled (the row's hint)
};

struct TObjectRef {
    QString Layer;
    int Number = 0;
    int District = 0;
};

enum class TObjectTreeMode { Delete, Copy };

// The top row's caption for the mode.
QString ObjectTreeTopCaption(TObjectTreeMode mode);
// The rows for the four thematic layers present on the map. In copy mode the source row is disabled; in
// delete mode the only object of a layer and the only agro group of a district are disabled, and the
// selected objects of a layer with several start checked.
QList<TObjectTreeRow> BuildObjectTreeRows(TMap& map, TObjectTreeMode mode, const TObjectRef& source = {});
// The refusal of a choice ("Обрати"), or an empty text when the checked rows may go.
QString CheckObjectTreeChoice(const QList<TObjectTreeRow>& rows, TObjectTreeMode mode);
// A checked entry read back from its caption ("Зона", "Ділянка", "Оц.район", "Псг.район", "Агрогрупа" and
// the number after "#"); nullopt for a caption that names no object.
std::optional<TObjectRef> ObjectOfTreeRow(const TObjectTreeRow& row);

// The feature of a thematic layer by its number (agro groups within their district); null ref when none.
TMapFeatureRef FindObjectFeature(TMap& map, const TObjectRef& object);
// The thematic object the feature stands for (number from 1 in layer order, agro groups within district).
std::optional<TObjectRef> ObjectOfFeature(const TMapFeatureRef& feature);

// ---- new-block dialog

enum class TAddBlockSection { None = -1, District = 0, AgroGroup = 1, TerrZone = 2 };

struct TAddBlockInput {
    QList<bool> Checked = {false, false, false}; // district, agro group, territorial zone
    bool TerrZoneAvailable = true;
    QString Number, Km4, Klk; // district
    QString District;         // agro group: "До ПСГ района №"
    QStringList Districts;    // the numbers offered
    QString AgroCode;         // as chosen or typed: "49-Черноземы ..." or "49"
};

struct TAddBlockChoice {
    TAddBlockSection Section = TAddBlockSection::None;
    QString Number, Km4, Klk, AgroCode;
    int District = 0;
    QString Error; // the warning; empty when the choice stands
};

TAddBlockChoice CheckAddBlockInput(const TAddBlockInput& input);

// ---- object chooser

struct TFoundObject {
    QString LayerName;
    TMapFeatureRef Feature;
};

// Every feature at the point on the visible and selectable layers, first layer to last.
std::vector<TFoundObject> ObjectsAtPoint(TMap& map, const TMapPoint& point, double tolerance = 0);
