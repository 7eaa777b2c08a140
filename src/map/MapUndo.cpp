#include "map/MapUndo.h"

#include "map/MapLayer.h"

TFeatureKey TFeatureKeyAliases::Resolve(const QString& layer, TFeatureKey key) const {
    const auto it = keys_.find({layer.toLower(), key});
    return it == keys_.end() ? key : it->second;
}

void TFeatureKeyAliases::PutBack(const QString& layer, TFeatureKey recorded, TFeatureKey was,
                                 TFeatureKey now) {
    const QString l = layer.toLower();
    for (auto& [from, to] : keys_)
        if (from.first == l && to == was) to = now;
    keys_[{l, recorded}] = now;
    keys_[{l, was}] = now;
}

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
            features.emplace(key, TFeatureState{layer->FeatureAt(i), layer->Dataset().Row(key)});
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
        const TFeatureChange& c = changes[static_cast<size_t>(undone ? n - 1 - k : k)];
        TMapLayer* layer = map.FindLayer(c.Layer);
        if (!layer) {
            ok = false;
            continue;
        }
        const std::optional<TFeatureState>& to = undone ? c.Before : c.After;
        const std::optional<TFeatureState>& from = undone ? c.After : c.Before;
        const TFeatureKey key = aliases.Resolve(c.Layer, c.Key);
        try {
            if (!to) {
                layer->DeleteFeature(key);
            } else if (from) {
                // Edits of the map change geometry; a feature's values stay.
                layer->UpdateFeature(key, to->Feature);
            } else {
                aliases.PutBack(c.Layer, c.Key, key, layer->AddFeature(to->Feature, to->Row));
            }
        } catch (const TMapError&) {
            ok = false;
        }
    }
    return ok;
}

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
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    const bool ok = ApplyFeatureChanges(map_, changes_, false, *aliases_);
    if (applied_) applied_(ok);
}
