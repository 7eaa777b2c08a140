/*
 * Implements the block-edit undo command and the recorder that builds it. The recorder takes the
 * working copy's bytes and a snapshot of the named layers before a block command runs. Finish
 * takes them again afterwards, keeps only the layers that differ, and returns null when nothing
 * changed. The command's first redo only marks it as pushed. Every later undo or redo goes through
 * Switch, which asks Refusal first, then writes the file, then restores the layers, and rolls back
 * to the other side when a layer refuses.
 */
#include "mapexchange/BlockUndo.h"

#include "common/Files.h"

const QString kBlockUndoFileChanged = QStringLiteral(
    "Робочу копію файлу обміну змінено після цієї зміни блоків, тож скасувати або повторити її вже не можна. "
    "Файл і карта залишились без змін; історію змін на карті очищено.");
const QString kBlockUndoWriteFailed =
    QStringLiteral("Файл обміну не відновлено, файл і карта залишились без змін.\rПомилка: ");
const QString kBlockUndoMapGone = QStringLiteral(
    "На карті вже немає шарів, які змінила ця зміна блоків: скасувати або повторити її не можна. Історію "
    "змін на карті очищено.");

// A null alias set becomes a fresh empty one, so Switch can always dereference aliases_.
TBlockEditCommand::TBlockEditCommand(TMap& map, const QString& text, const QString& file,
                                     TBlockEditSide before, TBlockEditSide after,
                                     std::shared_ptr<TFeatureKeyAliases> aliases, TBlockEditHooks hooks)
    : TCheckedMapCommand(text), map_(map), file_(file), before_(std::move(before)), after_(std::move(after)),
      aliases_(aliases ? std::move(aliases) : std::make_shared<TFeatureKeyAliases>()),
      hooks_(std::move(hooks)) {}

// Undo compares the file with after_ and restores before_; redo does the reverse. forget is set
// only by the file and map checks, so a refusal from hooks_.Blocked leaves the history in place.
QString TBlockEditCommand::Refusal(bool undo, bool* forget) const {
    bool never = false;
    QString why;
    if (hooks_.Blocked) why = hooks_.Blocked();
    if (why.isEmpty()) {
        // The file must hold exactly what this side of the command left in it.
        bool read = false;
        const QByteArray now = ReadFileBytes(file_, &read);
        // An unreadable file counts as changed.
        if (!read || now != (undo ? after_ : before_).File) {
            why = kBlockUndoFileChanged;
            never = true;
        } else if (!(undo ? before_ : after_).Layers.CanRestore(map_)) {
            why = kBlockUndoMapGone;
            never = true;
        }
    }
    if (forget) *forget = never;
    return why;
}

QString TBlockEditCommand::Switch(bool undone) {
    const QString why = Refusal(undone, nullptr);
    if (!why.isEmpty()) return why;
    const TBlockEditSide& to = undone ? before_ : after_;
    const TBlockEditSide& from = undone ? after_ : before_;
    // When only the map changed, the file is neither rewritten nor reported through FileRestored.
    const bool fileChanges = to.File != from.File;
    if (fileChanges) {
        QString error;
        if (!WriteFileAtomic(file_, to.File, &error)) return kBlockUndoWriteFailed + error;
        if (hooks_.FileRestored) hooks_.FileRestored();
    }
    if (!to.Layers.Restore(map_, *aliases_)) {
        // A layer refused its features: the other side goes back on both, so that they agree.
        from.Layers.Restore(map_, *aliases_);
        // The file is written back only if it was changed, and FileRestored fires only when that
        // write succeeds. MapRestored still fires because the other side's layers were just put
        // back.
        if (fileChanges && WriteFileAtomic(file_, from.File) && hooks_.FileRestored) hooks_.FileRestored();
        if (hooks_.MapRestored) hooks_.MapRestored();
        return kBlockUndoMapGone;
    }
    if (hooks_.MapRestored) hooks_.MapRestored();
    return {};
}

void TBlockEditCommand::undo() {
    const QString why = Switch(true);
    if (!why.isEmpty()) {
        if (Failed) Failed(why);
    } else if (Done) {
        Done();
    }
}

void TBlockEditCommand::redo() {
    // The command is made after the change already ran, so the first redo touches nothing.
    if (!pushed_) {
        // Pushed after the command ran: both sides are as it left them.
        pushed_ = true;
        return;
    }
    const QString why = Switch(false);
    if (!why.isEmpty()) {
        if (Failed) Failed(why);
    } else if (Done) {
        Done();
    }
}

TBlockEditRecorder::TBlockEditRecorder(const QString& file, const TMap& map, const QStringList& layers)
    : file_(file), layers_(layers) {
    // valid_ comes from this read; when it fails, Finish returns null.
    before_.File = ReadFileBytes(file, &valid_);
    before_.Layers = TMapLayersSnapshot(map, layers);
}

std::unique_ptr<TBlockEditCommand> TBlockEditRecorder::Finish(TMap& map, const QString& text,
                                                              std::shared_ptr<TFeatureKeyAliases> aliases,
                                                              TBlockEditHooks hooks) const {
    if (!valid_) return nullptr;
    TBlockEditSide after;
    bool read = false;
    after.File = ReadFileBytes(file_, &read);
    if (!read) return nullptr;
    after.Layers = TMapLayersSnapshot(map, layers_);
    // A copy of before_ is used so that after's layers can still be compared with the full before
    // snapshot. Comparing them with the already reduced copy would keep unchanged layers in after.
    TBlockEditSide before = before_;
    // Only the layers the command changed are kept, and put back.
    before.Layers.DropSameAs(after.Layers);
    after.Layers.DropSameAs(before_.Layers);
    // With no change at all there is nothing to undo, so no command is made.
    if (before.File == after.File && before.Layers.IsEmpty() && after.Layers.IsEmpty()) return nullptr;
    return std::make_unique<TBlockEditCommand>(map, text, file_, std::move(before), std::move(after),
                                               std::move(aliases), std::move(hooks));
}
