// Block commands undone and redone: the working copy comes back byte for byte and the layers with their
// objects in their order (the objects' numbers tie them to the file's blocks), together; a file someone else
// wrote since is never overwritten, and the map then stays as it is.
#include "CanvasFixtures.h"

#include "map/MapEditing.h"
#include "map/MapUndo.h"
#include "mapexchange/BlockUndo.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct BlockUndo : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        WriteBytes(file, "<file><District>1</District><District>2</District></file>\n");
        // A third district on the layer, so that one may go.
        m.districts->AddFeature(
            TMapFeature::MakeRegion(Square(kX0 + 200, kY0, 100), Outline(MapRgb(0, 0, 255))),
            {QStringLiteral("3"), QString()});
    }
    // The layers built again, as reading the file does: every feature under a new key.
    void Rebuild(TMapLayer* layer) {
        std::vector<std::pair<TMapFeature, TMapRow>> kept;
        for (int i = 0; i < layer->FeatureCount(); ++i)
            kept.push_back({layer->FeatureAt(i), layer->Dataset().Row(layer->KeyAt(i))});
        layer->DeleteAllFeatures();
        for (const auto& [f, row] : kept)
            layer->AddFeature(f, row);
    }
    std::unique_ptr<TBlockEditCommand> Run(const char* what, const std::function<void()>& command) {
        const TBlockEditRecorder recorder(file, m.map, layers);
        EXPECT_TRUE(recorder.IsValid());
        command();
        TBlockEditHooks hooks;
        hooks.FileRestored = [this] { ++fileRestored; };
        hooks.MapRestored = [this] { ++mapRestored; };
        auto c = recorder.Finish(m.map, QString::fromLatin1(what), aliases, hooks);
        if (c) c->Failed = [this](const QString& why) { failures << why; };
        return c;
    }

    TTwoSquares m;
    QTemporaryDir dir;
    const QString file = dir.filePath("work.xml");
    const QStringList layers{kLayerOcRaion, kLayerOcDilanka};
    std::shared_ptr<TFeatureKeyAliases> aliases = std::make_shared<TFeatureKeyAliases>();
    QUndoStack stack;
    QStringList failures;
    int fileRestored = 0, mapRestored = 0;
};

} // namespace

TEST_F(BlockUndo, EachKindComesBackInTheFileAndOnTheMapTogether) {
    // An edit of the map alone below the block commands: it still finds its feature after they put the
    // layers back under new keys.
    {
        TMapEditRecorder recorder(m.map, layers);
        ASSERT_TRUE(MoveSharedNode(m.map, layers, {kX0, kY0}, {kX0 - 2, kY0 - 1}).Ok);
        stack.push(new TMapEditCommand(m.map, "move", recorder.Changes(m.map), aliases,
                                       [](bool ok) { EXPECT_TRUE(ok); }));
    }
    struct TCase {
        const char* what;
        std::function<void()> command;
        QStringList changed;
    };
    const std::vector<TCase> cases = {
        {"a block added",
         [&] {
             WriteBytes(file, ReadBytes(file).replace("</file>", "<District>4</District></file>"));
             m.districts->AddFeature(
                 TMapFeature::MakeRegion(Square(kX0 + 300, kY0, 100), Outline(MapRgb(0, 0, 255))),
                 {QStringLiteral("4"), QString()});
         },
         {kLayerOcRaion}},
        {"the first block deleted, the objects built again from the file",
         [&] {
             WriteBytes(file, ReadBytes(file).replace("<District>1</District>", ""));
             m.districts->DeleteFeature(m.districts->KeyAt(0));
             Rebuild(m.districts);
             Rebuild(m.plot);
         },
         {kLayerOcRaion, kLayerOcDilanka}},
        {"a boundary copied with its area",
         [&] {
             WriteBytes(file, ReadBytes(file).replace("<District>2</District>", "<District>2.5</District>"));
             TMapFeature f = m.districts->FeatureAt(0);
             f.Parts = {Square(kX0 + 20, kY0 + 20, 30)};
             m.districts->UpdateFeature(m.districts->KeyAt(0), f);
         },
         {kLayerOcRaion}},
    };
    std::vector<std::pair<QByteArray, QStringList>> states{{ReadBytes(file), MapLayersState(m.map, layers)}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray fileBefore = ReadBytes(file);
        const QStringList mapBefore = MapLayersState(m.map, layers);
        auto command = Run(c.what, c.command);
        ASSERT_TRUE(command);
        EXPECT_EQ(command->ChangedLayers(), c.changed);
        const QByteArray fileAfter = ReadBytes(file);
        const QStringList mapAfter = MapLayersState(m.map, layers);
        stack.push(command.release());
        EXPECT_EQ(MapLayersState(m.map, layers), mapAfter) << "the push changes nothing";
        stack.undo();
        EXPECT_EQ(ReadBytes(file), fileBefore);
        EXPECT_EQ(MapLayersState(m.map, layers), mapBefore);
        stack.redo();
        EXPECT_EQ(ReadBytes(file), fileAfter);
        EXPECT_EQ(MapLayersState(m.map, layers), mapAfter);
        states.push_back({fileAfter, mapAfter});
    }
    EXPECT_EQ(fileRestored, 2 * int(cases.size()));
    EXPECT_EQ(mapRestored, 2 * int(cases.size()));
    // All the way back, through the edit of the map below them, and forward again.
    for (size_t i = states.size() - 1; i > 0; --i) {
        stack.undo();
        EXPECT_EQ(ReadBytes(file), states[i - 1].first) << i;
        EXPECT_EQ(MapLayersState(m.map, layers), states[i - 1].second) << i;
    }
    const QStringList moved = MapLayersState(m.map, layers);
    stack.undo();
    EXPECT_NE(MapLayersState(m.map, layers), moved) << "the node moved back";
    stack.redo();
    EXPECT_EQ(MapLayersState(m.map, layers), moved);
    for (size_t i = 1; i < states.size(); ++i) {
        stack.redo();
        EXPECT_EQ(ReadBytes(file), states[i].first) << i;
        EXPECT_EQ(MapLayersState(m.map, layers), states[i].second) << i;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join("|").toStdString();
}

// Written by someone else since: same size or not, the bytes differ, and neither side is touched.
TEST_F(BlockUndo, AFileWrittenSinceIsNeitherOverwrittenNorFollowedByTheMap) {
    const QByteArray before = ReadBytes(file);
    auto command = Run("add", [&] {
        WriteBytes(file, ReadBytes(file).replace("</file>", "<District>4</District></file>"));
        m.districts->AddFeature(
            TMapFeature::MakeRegion(Square(kX0 + 300, kY0, 100), Outline(MapRgb(0, 0, 255))),
            {QStringLiteral("4"), QString()});
    });
    ASSERT_TRUE(command);
    const QByteArray after = ReadBytes(file);
    QByteArray sameSize = after;
    sameSize.replace("<District>4<", "<District>5<");
    ASSERT_EQ(sameSize.size(), after.size());
    TBlockEditCommand* c = command.get();
    stack.push(command.release());
    const QStringList mapAfter = MapLayersState(m.map, layers);

    const QByteArray others[] = {sameSize, after + "\n", QByteArray()};
    for (const QByteArray& other : others) {
        WriteBytes(file, other);
        bool forget = false;
        EXPECT_EQ(c->Refusal(true, &forget), kBlockUndoFileChanged);
        EXPECT_TRUE(forget);
        EXPECT_EQ(c->Switch(true), kBlockUndoFileChanged);
        EXPECT_EQ(ReadBytes(file), other);
        EXPECT_EQ(MapLayersState(m.map, layers), mapAfter);
    }
    // Through the stack: the refusal is reported, nothing changes.
    stack.undo();
    ASSERT_EQ(failures, QStringList{kBlockUndoFileChanged});
    EXPECT_EQ(MapLayersState(m.map, layers), mapAfter);
    EXPECT_EQ(fileRestored + mapRestored, 0);

    // Undone while the file was its own, then changed: the redo is refused the same way.
    WriteBytes(file, after);
    ASSERT_EQ(c->Switch(true), QString());
    ASSERT_EQ(ReadBytes(file), before);
    const QStringList mapBefore = MapLayersState(m.map, layers);
    WriteBytes(file, before + " ");
    bool forget = false;
    EXPECT_EQ(c->Refusal(false, &forget), kBlockUndoFileChanged);
    EXPECT_EQ(c->Switch(false), kBlockUndoFileChanged);
    EXPECT_EQ(MapLayersState(m.map, layers), mapBefore);
    QFile::remove(file);
    EXPECT_EQ(c->Switch(false), kBlockUndoFileChanged) << "a file that is gone";
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(BlockUndo, ABlockedFileWaitsAndAMissingLayerIsRefused) {
    auto command = Run("copy", [&] {
        WriteBytes(file, ReadBytes(file) + "x");
        TMapFeature f = m.districts->FeatureAt(1);
        f.Parts = {Square(kX0 + 20, kY0 + 20, 30)};
        m.districts->UpdateFeature(m.districts->KeyAt(1), f);
    });
    ASSERT_TRUE(command);
    // Blocked (the block editor shows the file): refused for now, the history stays.
    TBlockEditHooks blocked;
    blocked.Blocked = [] { return QStringLiteral("Треба закрити вікно редактора XML."); };
    const TBlockEditRecorder recorder(file, m.map, layers);
    WriteBytes(file, ReadBytes(file) + "y");
    auto waiting = recorder.Finish(m.map, "append", aliases, blocked);
    ASSERT_TRUE(waiting);
    bool forget = true;
    EXPECT_EQ(waiting->Refusal(true, &forget), "Треба закрити вікно редактора XML.");
    EXPECT_FALSE(forget);
    const QByteArray now = ReadBytes(file);
    EXPECT_FALSE(waiting->Switch(true).isEmpty());
    EXPECT_EQ(ReadBytes(file), now);

    // The map was opened afresh without the layer: refused for good, the file untouched.
    m.map.RemoveLayer(m.districts);
    WriteBytes(file, ReadBytes(file).chopped(1));
    const QByteArray beforeRefusal = ReadBytes(file);
    EXPECT_EQ(command->Refusal(true, &forget), kBlockUndoMapGone);
    EXPECT_TRUE(forget);
    EXPECT_EQ(command->Switch(true), kBlockUndoMapGone);
    EXPECT_EQ(ReadBytes(file), beforeRefusal);

    // A command that changed nothing is not kept.
    const TBlockEditRecorder idle(file, m.map, {kLayerOcDilanka});
    EXPECT_FALSE(idle.Finish(m.map, "nothing", aliases, {}));
}
