#pragma once
// Undo and redo of the map view's block commands, which change the open file's working copy and the map
// together. The command keeps the working copy's bytes and the changed layers as they were before and after;
// undo puts both back as they were before, redo as they were after. The file is checked first: when it no
// longer holds what the command left there (someone else wrote it since), nothing is touched and the history
// is forgotten. The file is written through a temporary name and a rename, and the map is changed only once
// the file was; a failure leaves both as they were.
#include "map/MapUndo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the command asks of the windows around it.
struct TBlockEditHooks {
    // Why the file may not be rewritten now (the block editor shows it); empty when it may.
    std::function<QString()> Blocked;
    // The working copy now holds the bytes put back: the navigator and whatever shows the file follow it.
    std::function<void()> FileRestored;
    // The layers were put back (label layers, redraw).
    std::function<void()> MapRestored;
};

// The state of the file and the map on one side of a block command.
struct TBlockEditSide {
    QByteArray File;
    TMapLayersSnapshot Layers;
};

class TBlockEditCommand : public TCheckedMapCommand {
public:
    TBlockEditCommand(TMap& map, const QString& text, const QString& file, TBlockEditSide before,
                      TBlockEditSide after, std::shared_ptr<TFeatureKeyAliases> aliases,
                      TBlockEditHooks hooks);

    QString Refusal(bool undo, bool* forget) const override;
    void undo() override;
    void redo() override;

    // One side put back (the before side when undone): the checks, the file, then the map. Empty when done;
    // else why nothing was changed.
    QString Switch(bool undone);

    const QString& FilePath() const { return file_; }
    QStringList ChangedLayers() const { return before_.Layers.Layers(); }

private:
    TMap& map_;
    QString file_;
    TBlockEditSide before_, after_;
    std::shared_ptr<TFeatureKeyAliases> aliases_;
    TBlockEditHooks hooks_;
    bool pushed_ = false;
};

// Takes the working copy and the layers a block command may change before it runs; Finish makes the command
// once it has run (null when it changed neither the file nor the map).
class TBlockEditRecorder {
public:
    TBlockEditRecorder(const QString& file, const TMap& map, const QStringList& layers);
    // The working copy could be read: without it nothing could be put back.
    bool IsValid() const { return valid_; }
    const QByteArray& FileBefore() const { return before_.File; }
    std::unique_ptr<TBlockEditCommand> Finish(TMap& map, const QString& text,
                                              std::shared_ptr<TFeatureKeyAliases> aliases,
                                              TBlockEditHooks hooks) const;

private:
    QString file_;
    QStringList layers_;
    TBlockEditSide before_;
    bool valid_ = false;
};

// The texts of the refusals.
extern const QString kBlockUndoFileChanged;
extern const QString kBlockUndoWriteFailed;
extern const QString kBlockUndoMapGone;
