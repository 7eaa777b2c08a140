#pragma once
// What the map view's source files share: the numbers of its own tools.

namespace mapview {

constexpr int kToolRuler = 52;
constexpr int kToolShiftImage = 3;

} // namespace mapview
