/*
 * Records the features of named layers before an edit and compares them afterwards, giving a list
 * of added, changed and removed features that an undo command replays forwards or backwards.
 * Whole-layer snapshots offer a second way to put layers back. Re-adding a deleted feature gives
 * it a new key. A shared alias table therefore maps keys stored in changes and snapshots to the
 * keys the layers use now, and every apply step resolves keys through it.
 */
#include "map/MapUndo.h"

#include "map/MapLayer.h"

// Layer names are lowercased so aliases match whatever the case; a key with no alias is its own.
TFeatureKey TFeatureKeyAliases::Resolve(const QString& layer, TFeatureKey key) const {
    const auto it = keys_.find({layer.toLower(), key});
    return it == keys_.end() ? key : it->second;
}

// Example: a change recorded with key 5 re-adds the feature as 9, giving 5→9. A later re-add of it
// as 12 redirects every alias aimed at 9, so 5→12 and 9→12, and old records still reach the living
// feature.
void TFeatureKeyAliases::PutBack(const QString& layer, TFeatureKey recorded, TFeatureKey was,
                                 TFeatureKey now) {
    const QString l = layer.toLower();
    for (auto& [from, to] : keys_)
        if (from.first == l && to == was) to = now;
    keys_[{l, recorded}] = now;
    keys_[{l, was}] = now;
}

// Row values are not compared, so a change of attribute values alone does not count.
bool SameFeature(const TMapFeature& a, const TMapFeature& b) {
    return a.Type == b.Type && a.Parts == b.Parts && a.Style == b.Style && a.Caption == b.Caption &&
           a.TextAngle == b.TextAngle && a.Smooth == b.Smooth;
}

// Names with no layer, and repeated mentions of a layer, are skipped; states are kept under the
// layer's own name.
TMapEditRecorder::TMapEditRecorder(const TMap& map, const QStringList& layers) {
    for (const QString& name : layers) {
        const TMapLayer* layer = map.FindLayer(name);
        if (!layer || layers_.count(layer->Name)) continue;
        auto& features = layers_[layer->Name];
        for (int i = 0; i < layer->FeatureCount(); ++i) {
            const TFeatureKey key = layer->KeyAt(i);
            features.emplace(key, TFeatureState{layer->FeatureAt(i), layer->Dataset().Row(key)});
        }
    }
}

// A key present only now is an addition, and a key only in the record is a removal. A key in both
// whose feature differs is an update. Layers gone from the map give no changes.
std::vector<TFeatureChange> TMapEditRecorder::Changes(const TMap& map) const {
    std::vector<TFeatureChange> out;
    for (const auto& [name, before] : layers_) {
        const TMapLayer* layer = map.FindLayer(name);
        if (!layer) continue;
        std::map<TFeatureKey, bool> seen;
        for (int i = 0; i < layer->FeatureCount(); ++i) {
            const TFeatureKey key = layer->KeyAt(i);
            seen[key] = true;
            const TFeatureState now{layer->FeatureAt(i), layer->Dataset().Row(key)};
            const auto was = before.find(key);
            if (was == before.end())
                out.push_back({name, key, std::nullopt, now});
            else if (!SameFeature(was->second.Feature, now.Feature))
                out.push_back({name, key, was->second, now});
        }
        for (const auto& [key, state] : before)
            if (!seen.count(key)) out.push_back({name, key, state, std::nullopt});
    }
    return out;
}

bool ApplyFeatureChanges(TMap& map, const std::vector<TFeatureChange>& changes, bool undone,
                         TFeatureKeyAliases& aliases) {
    bool ok = true;
    // Undone from the last change back: the map goes through the same states in reverse.
    const int n = static_cast<int>(changes.size());
    for (int k = 0; k < n; ++k) {
        // Undoing n = 3 changes visits 2, 1, 0, with before and after swapped.
        const TFeatureChange& c = changes[static_cast<size_t>(undone ? n - 1 - k : k)];
        TMapLayer* layer = map.FindLayer(c.Layer);
        // A missing layer or a failing edit makes the result false, but the remaining changes are
        // still applied.
        if (!layer) {
            ok = false;
            continue;
        }
        const std::optional<TFeatureState>& to = undone ? c.Before : c.After;
        const std::optional<TFeatureState>& from = undone ? c.After : c.Before;
        // Keys go through the aliases because the feature may have been re-added under a new key
        // since the change was recorded.
        const TFeatureKey key = aliases.Resolve(c.Layer, c.Key);
        try {
            if (!to) {
                layer->DeleteFeature(key);
            } else if (from) {
                // Edits of the map change geometry; a feature's values stay.
                layer->UpdateFeature(key, to->Feature);
            } else {
                // The new key from adding is recorded against both the change's key and the key it
                // resolved to.
                aliases.PutBack(c.Layer, c.Key, key, layer->AddFeature(to->Feature, to->Row));
            }
        } catch (const TMapError&) {
            ok = false;
        }
    }
    return ok;
}

// Without a given alias table the command gets its own; sharing one lets several commands follow
// the same re-added keys.
TMapEditCommand::TMapEditCommand(TMap& map, const QString& text, std::vector<TFeatureChange> changes,
                                 std::shared_ptr<TFeatureKeyAliases> aliases,
                                 std::function<void(bool)> applied)
    : QUndoCommand(text), map_(map), changes_(std::move(changes)),
      aliases_(aliases ? std::move(aliases) : std::make_shared<TFeatureKeyAliases>()),
      applied_(std::move(applied)) {}

void TMapEditCommand::undo() {
    const bool ok = ApplyFeatureChanges(map_, changes_, true, *aliases_);
    if (applied_) applied_(ok);
}

void TMapEditCommand::redo() {
    // The first redo comes from QUndoStack::push while the edit is already on the map, so it is
    // skipped.
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    const bool ok = ApplyFeatureChanges(map_, changes_, false, *aliases_);
    if (applied_) applied_(ok);
}

// Keys and features are kept in the layer's order, at matching indexes.
TMapLayersSnapshot::TLayerContent TMapLayersSnapshot::ContentOf(const TMapLayer& layer) {
    TLayerContent c;
    c.Name = layer.Name;
    c.Keys.reserve(static_cast<size_t>(layer.FeatureCount()));
    c.Features.reserve(static_cast<size_t>(layer.FeatureCount()));
    for (int i = 0; i < layer.FeatureCount(); ++i) {
        const TFeatureKey key = layer.KeyAt(i);
        c.Keys.push_back(key);
        c.Features.push_back({layer.FeatureAt(i), layer.Dataset().Row(key)});
    }
    return c;
}

TMapLayersSnapshot::TMapLayersSnapshot(const TMap& map, const QStringList& layers) {
    for (const QString& name : layers) {
        const TMapLayer* layer = map.FindLayer(name);
        if (!layer) continue;
        bool taken = false;
        for (const TLayerContent& c : layers_)
            taken = taken || c.Name == layer->Name;
        if (!taken) layers_.push_back(ContentOf(*layer));
    }
}

// Features are compared by position, so the same features in another order differ; keys are
// compared only when asked.
bool TMapLayersSnapshot::SameContent(const TLayerContent& a, const TLayerContent& b, bool keys) {
    if (a.Features.size() != b.Features.size()) return false;
    if (keys && a.Keys != b.Keys) return false;
    for (size_t i = 0; i < a.Features.size(); ++i)
        if (!SameFeature(a.Features[i].Feature, b.Features[i].Feature) ||
            a.Features[i].Row != b.Features[i].Row)
            return false;
    return true;
}

// Keeps only layers that differ from other's layer of the same name, or that other lacks.
void TMapLayersSnapshot::DropSameAs(const TMapLayersSnapshot& other) {
    std::vector<TLayerContent> kept;
    for (TLayerContent& c : layers_) {
        bool same = false;
        for (const TLayerContent& o : other.layers_)
            if (o.Name == c.Name) same = SameContent(c, o, true);
        if (!same) kept.push_back(std::move(c));
    }
    layers_ = std::move(kept);
}

QStringList TMapLayersSnapshot::Layers() const {
    QStringList out;
    for (const TLayerContent& c : layers_)
        out << c.Name;
    return out;
}

bool TMapLayersSnapshot::CanRestore(const TMap& map) const {
    for (const TLayerContent& c : layers_)
        if (!map.FindLayer(c.Name)) return false;
    return true;
}

// Keys are ignored, so a layer rebuilt with the same features under new keys still matches.
bool TMapLayersSnapshot::Matches(const TMap& map) const {
    for (const TLayerContent& c : layers_) {
        const TMapLayer* layer = map.FindLayer(c.Name);
        if (!layer || !SameContent(c, ContentOf(*layer), false)) return false;
    }
    return true;
}

bool TMapLayersSnapshot::Restore(TMap& map, TFeatureKeyAliases& aliases) const {
    bool ok = true;
    for (const TLayerContent& c : layers_) {
        TMapLayer* layer = map.FindLayer(c.Name);
        if (!layer) {
            ok = false;
            continue;
        }
        const TLayerContent now = ContentOf(*layer);
        if (SameContent(c, now, false)) {
            // The same objects under other keys (built again from the file): only the keys are followed.
            for (size_t i = 0; i < c.Keys.size(); ++i)
                if (c.Keys[i] != now.Keys[i])
                    aliases.PutBack(c.Name, c.Keys[i], aliases.Resolve(c.Name, c.Keys[i]), now.Keys[i]);
            continue;
        }
        // Otherwise the layer is rebuilt from scratch. A feature that fails to add is skipped
        // without an alias and makes the result false.
        layer->DeleteAllFeatures();
        for (size_t i = 0; i < c.Features.size(); ++i) {
            try {
                const TFeatureKey added = layer->AddFeature(c.Features[i].Feature, c.Features[i].Row);
                aliases.PutBack(c.Name, c.Keys[i], aliases.Resolve(c.Name, c.Keys[i]), added);
            } catch (const TMapError&) {
                ok = false;
            }
        }
    }
    return ok;
}
