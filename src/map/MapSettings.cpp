/*
 * Builds lists of layer names by the part each layer plays, and the built-in styles for label
 * text, node marks and placeholders. Each list reads the roles' name fields in a fixed order and
 * leaves out roles the map has not named. Each style is a copy of a base style with a few fields
 * changed.
 */
#include "map/MapSettings.h"

namespace {
// Only non-empty names are appended, so a role left unnamed adds nothing. The order of the
// pointers in each caller is the order of the result.
void AddNamed(QStringList& list, const QString& name) {
    if (!name.isEmpty()) list << name;
}
} // namespace

QStringList TMapLayerRoles::LabelLayers() const {
    QStringList names;
    for (const QString* n : {&Numbering, &Distances, &NodeMarks})
        AddNamed(names, *n);
    return names;
}

QStringList TMapLayerRoles::Working() const {
    // Starts from the linked layers exactly as listed, then appends the named single-layer roles
    // after them.
    QStringList names = Linked;
    for (const QString* n : {&Numbering, &Distances, &NodeMarks, &CheckResults, &Temporary, &Cosmetic})
        AddNamed(names, *n);
    return names;
}

QStringList TMapLayerRoles::SnapExcluded() const {
    QStringList names;
    for (const QString* n : {&Numbering, &Distances, &NodeMarks, &CheckResults, &Cosmetic})
        AddNamed(names, *n);
    return names;
}

QStringList TMapLayerRoles::NodesNotPicked() const {
    QStringList names;
    for (const QString* n : {&Numbering, &Distances, &NodeMarks, &Cosmetic})
        AddNamed(names, *n);
    return names;
}

QStringList TMapLayerRoles::KeptEditable() const {
    QStringList names;
    for (const QString* n : {&Distances, &Numbering, &CheckResults})
        AddNamed(names, *n);
    return names;
}

// Starts from the map-wide default, so every text field not set here keeps its default value. It
// gives the initial TextStyle of each new settings object.
TMapStyle TLabelLayerSettings::DefaultLabelTextStyle() {
    TMapStyle s = DefaultMapStyle();
    s.TextFontSize = 9;
    s.TextFontColor = MapRgb(0, 0, 128);
    s.TextFontHalo = true;
    return s;
}

TMapStyle DefaultNodeStyle(const TMapStyle& base) {
    TMapStyle s = base;
    s.SymbolType = SymbolVector;
    s.SymbolCharacter = 34;
    s.SymbolVectorSize = 4;
    s.SymbolVectorColor = MapRgb(255, 0, 0);
    return s;
}

TMapStyle DefaultPlaceholderStyle(const TMapStyle& base) {
    TMapStyle s = base;
    s.SymbolType = SymbolVector;
    s.SymbolCharacter = 1;
    return s;
}
