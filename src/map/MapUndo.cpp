#include "map/MapUndo.h"

#include "map/MapLayer.h"

bool SameFeature(const TMapFeature& a, const TMapFeature& b) {
    return a.Type == b.Type && a.Parts == b.Parts && a.Style == b.Style && a.Caption == b.Caption &&
           a.TextAngle == b.TextAngle && a.Smooth == b.Smooth;
}

TMapEditRecorder::TMapEditRecorder(const TMap& map, const QStringList& layers) {
    for (const QString& name : layers) {
        const TMapLayer* layer = map.FindLayer(name);
        if (!layer || layers_.count(layer->Name)) continue;
        auto& features = layers_[layer->Name];
        for (int i = 0; i < layer->FeatureCount(); ++i) {
            const TFeatureKey key = layer->KeyAt(i);
            features.emplace(key, TFeatureState{layer->FeatureAt(i), layer->Row(key)});
        }
    }
}

std::vector<TFeatureChange> TMapEditRecorder::Changes(const TMap& map) const {
    std::vector<TFeatureChange> out;
    for (const auto& [name, before] : layers_) {
        const TMapLayer* layer = map.FindLayer(name);
        if (!layer) continue;
        std::map<TFeatureKey, bool> seen;
        for (int i = 0; i < layer->FeatureCount(); ++i) {
            const TFeatureKey key = layer->KeyAt(i);
            seen[key] = true;
            const TFeatureState now{layer->FeatureAt(i), layer->Row(key)};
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

bool ApplyFeatureChanges(TMap& map, const std::vector<TFeatureChange>& changes, bool undone) {
    bool ok = true;
    // Undone from the last change back: the map goes through the same states in reverse.
    const int n = static_cast<int>(changes.size());
    for (int k = 0; k < n; ++k) {
        const TFeatureChange& c = changes[static_cast<size_t>(undone ? n - 1 - k : k)];
        TMapLayer* layer = map.FindLayer(c.Layer);
        if (!layer) {
            ok = false;
            continue;
        }
        const std::optional<TFeatureState>& to = undone ? c.Before : c.After;
        try {
            if (!to) {
                layer->DeleteFeature(c.Key);
            } else if (layer->HasFeature(c.Key)) {
                // Edits of the map change geometry; a feature's values stay.
                layer->UpdateFeature(c.Key, to->Feature);
            } else {
                layer->RestoreFeature(c.Key, to->Feature, to->Row);
            }
        } catch (const TMapError&) {
            ok = false;
        }
    }
    return ok;
}

TMapEditCommand::TMapEditCommand(TMap& map, const QString& text, std::vector<TFeatureChange> changes,
                                 std::function<void(bool)> applied)
    : QUndoCommand(text), map_(map), changes_(std::move(changes)), applied_(std::move(applied)) {}

void TMapEditCommand::undo() {
    const bool ok = ApplyFeatureChanges(map_, changes_, true);
    if (applied_) applied_(ok);
}

void TMapEditCommand::redo() {
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    const bool ok = ApplyFeatureChanges(map_, changes_, false);
    if (applied_) applied_(ok);
}
