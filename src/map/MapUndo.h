#pragma once
// Undo and redo of edits on the map without widgets: the features of the layers an edit may touch are taken
// before it, compared after it, and a command keeps each feature that changed, appeared or went as it was
// before and after. A deleted feature put back gets a new key from its layer; the keys of one stack's
// commands go through TFeatureKeyAliases, so that the commands below it on the stack still find it.
#include "map/MapControl.h"

#include <QString>
#include <QStringList>
#include <QUndoCommand>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct TFeatureState {
    TMapFeature Feature;
    TMapRow Row;
};

struct TFeatureChange {
    QString Layer;
    TFeatureKey Key = kNoFeature;
    std::optional<TFeatureState> Before; // none: the edit added it
    std::optional<TFeatureState> After;  // none: the edit deleted it
};

// The key each feature put back by undo or redo has now, for every key it had before.
class TFeatureKeyAliases {
public:
    TFeatureKey Resolve(const QString& layer, TFeatureKey key) const;
    void PutBack(const QString& layer, TFeatureKey recorded, TFeatureKey was, TFeatureKey now);
    void Clear() { keys_.clear(); }

private:
    std::map<std::pair<QString, TFeatureKey>, TFeatureKey> keys_;
};

// Whether two features draw the same (kind, nodes, style, text).
bool SameFeature(const TMapFeature& a, const TMapFeature& b);

// The features of some layers before an edit; Changes() compares them with the layers now.
class TMapEditRecorder {
public:
    TMapEditRecorder(const TMap& map, const QStringList& layers);
    std::vector<TFeatureChange> Changes(const TMap& map) const;

private:
    std::map<QString, std::map<TFeatureKey, TFeatureState>> layers_;
};

// Puts every change's "before" (undone) or "after" (redone) state on the map; false when a layer or feature
// is not where the change expects it (the map was rebuilt in between): what could be done is done.
bool ApplyFeatureChanges(TMap& map, const std::vector<TFeatureChange>& changes, bool undone,
                         TFeatureKeyAliases& aliases);

// One edit of the map, pushed after it was done (the first redo does nothing). `applied` runs after every
// undo and redo (redraw, label layers); `failed` when the map no longer held what the command expected.
class TMapEditCommand : public QUndoCommand {
public:
    TMapEditCommand(TMap& map, const QString& text, std::vector<TFeatureChange> changes,
                    std::shared_ptr<TFeatureKeyAliases> aliases, std::function<void(bool ok)> applied);
    void undo() override;
    void redo() override;
    const std::vector<TFeatureChange>& Changes() const { return changes_; }

private:
    TMap& map_;
    std::vector<TFeatureChange> changes_;
    std::shared_ptr<TFeatureKeyAliases> aliases_;
    std::function<void(bool)> applied_;
    bool pushed_ = false;
};

// Whole layers as they stand: every feature in layer order with its key and values. A command that changes
// more than single features (a layer built again from a file) keeps the layers it changed before and after.
class TMapLayersSnapshot {
public:
    TMapLayersSnapshot() = default;
    TMapLayersSnapshot(const TMap& map, const QStringList& layers);
    // The layers this snapshot holds the same way as `other` (the same features under the same keys)
    // dropped: what is left is what changed between them.
    void DropSameAs(const TMapLayersSnapshot& other);
    bool IsEmpty() const { return layers_.empty(); }
    QStringList Layers() const;
    // Every layer of the snapshot is on the map.
    bool CanRestore(const TMap& map) const;
    // Whether the map's layers hold exactly what the snapshot holds (features, their order and values).
    bool Matches(const TMap& map) const;
    // Puts each layer that differs back as it was: its features are added anew in their order, so the
    // numbers of the objects stay; the keys they had resolve through the aliases to the new ones (also for a
    // layer that holds the same features under other keys, which stays as it is). False when a layer is
    // missing or refused a feature.
    bool Restore(TMap& map, TFeatureKeyAliases& aliases) const;

private:
    struct TLayerContent {
        QString Name;
        std::vector<TFeatureKey> Keys;
        std::vector<TFeatureState> Features;
    };
    // The same features in the same order with the same values (and, with keys, under the same keys).
    static bool SameContent(const TLayerContent& a, const TLayerContent& b, bool keys);
    static TLayerContent ContentOf(const TMapLayer& layer);
    std::vector<TLayerContent> layers_;
};

// An edit that changes more than the map (a file beside it) and may therefore be refused: the map view asks
// before it undoes or redoes one. A refusal inside undo() or redo() themselves (the stack has moved past the
// command by then) goes to Failed, which forgets the history.
class TCheckedMapCommand : public QUndoCommand {
public:
    using QUndoCommand::QUndoCommand;
    // Empty when the command may be undone (redone) now; else the reason. *forget is set when it never can
    // be again, so the history is to be forgotten.
    virtual QString Refusal(bool undo, bool* forget) const = 0;
    std::function<void(const QString& why)> Failed;
    // After each undo or redo that was done (redraw, label layers, grids).
    std::function<void()> Done;
};
