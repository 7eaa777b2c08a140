#pragma once
// Objects read from coordinate files or typed by the user go onto a map layer
// ("Тимчасовий"): all of them or, when one is refused, none.
#include "map/CoordinateFormats.h"
#include "map/MapControl.h"

#include <vector>

// The first node of the first object lies strictly inside the bounds of the map's
// numeric coordinate system (true when there are no bounds or no objects).
bool FirstPointInsideBounds(const TMap& map, const std::vector<TImportedObject>& objects);

// Adds the objects to the layer with the style and makes them the layer's selection.
// Values go to the layer's fields in order when the layer has at least as many fields as
// there are values (otherwise only the first value is written); named values go to the
// fields of those names that the layer has. With checkFirstPoint the objects are refused
// (kCoordMsgOutOfBounds) when FirstPointInsideBounds fails. On any refusal nothing stays
// added and *error holds the text to show.
bool AddImportedObjects(TMap& map, TMapLayer& layer, const std::vector<TImportedObject>& objects,
                        const TMapStyle& style, bool checkFirstPoint, std::vector<TFeatureKey>* added,
                        QString* error);

// The bounds of the layer's selected features (an empty rectangle without a selection).
TMapRect SelectionBounds(const TMapLayer& layer);
