#pragma once
// The two grids under a map's layer list, shared by the map view and the wizard's map page:
// "Координати" (GridCords: "№", "Таблиця", "X", "Y" and the hidden ring and node numbers) and
// "Семантика" (GridFields: "№", "Поле", "Значення") of the one selected object.
#include "map/MapControl.h"

class QTableWidget;
class QWidget;

// With editableCoordinates the cells "X" and "Y" take typed coordinates (at most 15
// characters); otherwise the grid is read-only.
QTableWidget* CreateGridCords(QWidget* parent, bool editableCoordinates);
QTableWidget* CreateGridFields(QWidget* parent);

// The one plain object selected on a visible, selectable ordinary layer; invalid when none
// or several are selected.
TMapFeatureRef SingleSelectedFeature(const TMap& map);

// The nodes of the object (per ring p and node n: "№" is n for the first ring and "p-n" for
// the others; the coordinates with the pattern "0.####"; a region's closing node is not
// listed) and its attribute values. An invalid object empties both grids.
void FillFeatureGrids(QTableWidget* cords, QTableWidget* fields, const TMapFeatureRef& feature);
