#pragma once
// What the map view's source files share: tool numbers and the names of the working layers.
#include "map/MapLayers.h"

#include <QString>
#include <QStringList>

namespace mapview {

constexpr int kToolRuler = 52;

inline const QString kLayerCheckResults = QStringLiteral("Р-ти перевірки");

// The layers the program keeps for itself: they can be emptied but never removed.
inline QStringList WorkingLayers() {
    QStringList names = ThematicLayerNames();
    names << kLayerInfoNumbering << kLayerInfoDistances << kLayerInfoNodes << kLayerCheckResults
          << kLayerTemporary << kLayerCosmetic;
    return names;
}

} // namespace mapview
