/*
 * Puts imported objects onto a layer as features in one all-or-nothing step, then makes them the
 * layer's selection. FirstPointInsideBounds can gate the whole batch on a single node.
 * AddImportedObjects builds each feature with FeatureOf and writes its values. If the map raises
 * an error, it deletes every feature this call added. SelectionBounds measures whatever is
 * selected afterwards.
 */
#include "map/CoordinateImport.h"

#include "common/Messages.h"
#include "map/MapLayer.h"

bool FirstPointInsideBounds(const TMap& map, const std::vector<TImportedObject>& objects) {
    if (objects.empty() || objects.front().Parts.empty() || objects.front().Parts.front().empty())
        return true;
    const TMapCoordSys& cs = map.NumericCoordSys;
    if (!cs.HasBounds) return true;
    const TMapRect b = cs.Bounds.Normalised();
    const TMapPoint& p = objects.front().Parts.front().front();
    // The comparisons are strict, so a first node lying exactly on a bound edge counts as outside
    // and refuses the batch.
    return p.x > b.x1 && p.x < b.x2 && p.y > b.y1 && p.y < b.y2;
}

namespace {

TMapFeature FeatureOf(const TImportedObject& o, const TMapStyle& style) {
    TMapFeature f;
    f.Type = o.Type;
    f.Parts = o.Parts;
    f.Style = style;
    return f;
}

} // namespace

bool AddImportedObjects(TMap& map, TMapLayer& layer, const std::vector<TImportedObject>& objects,
                        const TMapStyle& style, bool checkFirstPoint, std::vector<TFeatureKey>* added,
                        QString* error) {
    // Cleared first, so a refused call leaves an empty list and the rollback below deletes only
    // features from this call.
    added->clear();
    if (checkFirstPoint && !FirstPointInsideBounds(map, objects)) {
        *error = kCoordMsgOutOfBounds;
        return false;
    }
    TMapDataset& data = layer.Dataset();
    try {
        for (const TImportedObject& o : objects) {
            const TFeatureKey key = layer.AddFeature(FeatureOf(o, style));
            added->push_back(key);
            if (!o.Values.isEmpty()) {
                // Values are positional. With 3 values and 5 fields, values 0-2 go to fields 0-2.
                // With 6 values and 5 fields, only value 0 is written, to field 0.
                const int count =
                    static_cast<int>(o.Values.size()) <= data.FieldCount() ? o.Values.size() : 1;
                for (int i = 0; i < count && i < data.FieldCount(); ++i)
                    data.SetValue(key, i, o.Values[i]);
            }
            // Named values are written after the positional ones, so a name matching an already
            // filled field overwrites it; names the layer lacks are skipped.
            for (const auto& v : o.NamedValues)
                if (data.FieldIndex(v.first) >= 0) data.SetValue(key, v.first, v.second);
        }
    } catch (const TMapError& e) {
        for (TFeatureKey key : *added)
            layer.DeleteFeature(key);
        added->clear();
        *error = CommandFailureText(kCoordMsgNewObject, e.Text());
        return false;
    }
    // The batch object is created before the selection changes and lives until the function
    // returns.
    TSelectionUpdate batch(map);
    layer.SelectionReplace(*added);
    return true;
}

TMapRect SelectionBounds(const TMapLayer& layer) {
    TMapRect r = TMapRect::Empty();
    for (TFeatureKey key : layer.Selection())
        r.Extend(layer.Feature(key).Bounds());
    return r;
}
