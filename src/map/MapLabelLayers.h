#pragma once
// The label layers of the plot: node numbers, side lengths and node markers.
class TMap;
class TMapView;

// Fills the visible, empty label layers from the plot of the assessed-plot layer (emptied first when
// rebuild); offsets are measured in screen millimetres of the view. A label that cannot be built throws
// TMapError naming the operation; the layers built before it stay.
void BuildLabelLayers(TMap& map, const TMapView& view, double screenWidthCm, bool rebuild);
