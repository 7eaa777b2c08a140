#pragma once
// The label layers of the plot: node numbers, side lengths and node markers.
class TMap;

// Fills the visible, empty label layers from the plot of the assessed-plot layer (emptied first when
// rebuild). A label that cannot be built throws TMapError naming the operation; the layers built before it
// stay.
void BuildLabelLayers(TMap& map, double screenWidthCm, bool rebuild);
