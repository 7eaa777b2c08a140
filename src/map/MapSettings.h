#pragma once
// What a map carries besides its layers: the parts its layers play, the style of node marks, the rounding
// of coordinates taken from files and the label layers' settings. The map engine names no layer of its
// own; whoever lays a map out (the bridge to exchange files) fills these in.
#include "map/MapStyle.h"

#include <QString>
#include <QStringList>

// The layers of a map by the part they play (names as the layers have them; empty: no such layer).
struct TMapLayerRoles {
    // The layers whose objects share nodes: a node moves or goes in all of them together, and selecting
    // one of their objects is reported to the window that shows them.
    QStringList Linked;
    // Emptied before the objects are built again.
    QStringList Clearable;
    // Linked layers whose every object counts as the first one of its kind.
    QStringList WholeLayers;
    // The linked layer whose objects are numbered within their parent (the rest: within the layer).
    QString Nested;
    // The plot: the view fits it, the label layers are built from its first object.
    QString Plot;
    // The label layers built from the plot.
    QString Numbering, Distances, NodeMarks;
    // Results of checks drawn on the map.
    QString CheckResults;
    // Where the drawing tools put what they draw, and the marks of a drawing in progress.
    QString Temporary, Cosmetic;

    // Numbering, distances and node marks (those named).
    QStringList LabelLayers() const;
    // The layers the program keeps for itself: they can be emptied but never removed.
    QStringList Working() const;
    // Layers whose nodes are no snapping targets: the labels, the check results and the marks.
    QStringList SnapExcluded() const;
    // Layers whose nodes node editing does not pick: the labels and the marks.
    QStringList NodesNotPicked() const;
    // Built from other objects: stay editable when node editing ends.
    QStringList KeptEditable() const;
};

// Rounding of coordinates taken from files (RoundCoordinate with decimals -1).
struct TCoordRounding {
    bool PointCoordRoundToUse = false;
    int PointCoordRoundTo = 4;
};

// The label layers: the offset of node numbers, the decimals of side lengths and their font.
struct TLabelLayerSettings {
    double OffsetFactor = 2.5; // screen millimetres between a node and its number
    int DistanceDecimals = 2;
    TMapStyle TextStyle = DefaultLabelTextStyle();
    static TMapStyle DefaultLabelTextStyle();
};

// The built-in mark of a node (a small red vector symbol).
TMapStyle DefaultNodeStyle(const TMapStyle& base = DefaultMapStyle());
// The built-in point that stands for an object whose geometry is not read yet.
TMapStyle DefaultPlaceholderStyle(const TMapStyle& base = DefaultMapStyle());
