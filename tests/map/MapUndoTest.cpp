// Edits of the map undone and redone: every feature of the layers is back exactly as it was, under its own
// key, and commands below a deletion on the stack still find the feature it brings back.
#include "CanvasFixtures.h"

#include "map/MapEditing.h"
#include "map/MapUndo.h"
#include "mapexchange/ExchangeLayers.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Each layer's features as text (kind, nodes, style, values), sorted: the state of the map whatever keys and
// order the features came back with.
using TLayerState = std::map<QString, QStringList>;

TLayerState StateOf(const TMap& map, const QStringList& layers) {
    TLayerState out;
    for (const QString& name : layers) {
        const TMapLayer* l = map.FindLayer(name);
        QStringList& features = out[name];
        for (int i = 0; i < l->FeatureCount(); ++i) {
            const TMapFeature& f = l->FeatureAt(i);
            QString text = QString::number(int(f.Type)) + "|" + f.Caption + "|" +
                           QString::number(f.Style.RegionBorderColor) + "|";
            for (const TMapPoints& part : f.Parts) {
                for (const TMapPoint& p : part)
                    text += QString::number(p.x, 'f', 6) + "," + QString::number(p.y, 'f', 6) + " ";
                text += ";";
            }
            for (const QVariant& v : l->Dataset().Row(l->KeyAt(i)))
                text += "|" + v.toString();
            features << text;
        }
        features.sort();
    }
    return out;
}

void ExpectSameState(const TLayerState& a, const TLayerState& b, const char* what) {
    EXPECT_EQ(a, b) << what;
}

} // namespace

TEST(MapUndo, EveryEditIsUndoneAndRedoneExactly) {
    TTwoSquares m;
    TMapLayer* temp = AddMemLayer(m.map, kLayerTemporary);
    const TFeatureKey tempLine = temp->AddFeature(TMapFeature::MakeLine(
        {{kX0, kY0 - 10}, {kX0 + 50, kY0 - 10}, {kX0 + 90, kY0 - 20}}, Outline(MapRgb(0, 0, 0))));
    const QStringList layers{kLayerOcRaion, kLayerOcDilanka, kLayerTemporary};
    struct TCase {
        const char* what;
        std::function<void()> edit;
        int changed; // features the command keeps
    };
    const std::vector<TCase> cases = {
        {"a shared node moved in three objects",
         [&] {
             ASSERT_TRUE(MoveSharedNode(m.map, {kLayerOcRaion, kLayerOcDilanka}, {kX0 + 100, kY0},
                                        {kX0 + 103, kY0 + 2})
                             .Ok);
         },
         3},
        {"a node of the temporary line deleted",
         [&] {
             ASSERT_TRUE(DeleteSharedNode(m.map, {kLayerTemporary}, {kX0 + 50, kY0 - 10}).Ok);
         },
         1},
        {"a temporary object added",
         [&] {
             temp->AddFeature(TMapFeature::MakePoint({kX0 + 5, kY0 + 5}, Outline(MapRgb(0, 0, 0))));
         },
         1},
        {"a temporary object deleted", [&] { temp->DeleteFeature(tempLine); }, 1},
        {"a region's geometry edited",
         [&] {
             TMapFeature f = m.districts->Feature(m.left);
             f.Parts.push_back(Square(kX0 + 10, kY0 + 10, 20));
             m.districts->UpdateFeature(m.left, f);
         },
         1},
        {"a shared node deleted from three objects",
         [&] {
             ASSERT_TRUE(DeleteSharedNode(m.map, {kLayerOcRaion, kLayerOcDilanka}, {kX0, kY0}).Ok);
         },
         2},
    };
    QUndoStack stack;
    auto aliases = std::make_shared<TFeatureKeyAliases>();
    std::vector<TLayerState> states{StateOf(m.map, layers)};
    int appliedCalls = 0;
    for (const TCase& c : cases) {
        const TLayerState before = StateOf(m.map, layers);
        TMapEditRecorder recorder(m.map, layers);
        c.edit();
        const TLayerState after = StateOf(m.map, layers);
        auto changes = recorder.Changes(m.map);
        EXPECT_EQ(int(changes.size()), c.changed) << c.what;
        stack.push(new TMapEditCommand(m.map, QString::fromLatin1(c.what), std::move(changes), aliases,
                                       [&](bool ok) {
                                           EXPECT_TRUE(ok);
                                           ++appliedCalls;
                                       }));
        ExpectSameState(StateOf(m.map, layers), after, c.what); // the push itself changes nothing
        stack.undo();
        ExpectSameState(StateOf(m.map, layers), before, c.what);
        stack.redo();
        ExpectSameState(StateOf(m.map, layers), after, c.what);
        states.push_back(after);
    }
    EXPECT_EQ(appliedCalls, 2 * int(cases.size()));
    // All the way back through the deletion and the edits made before it, and forward again.
    for (size_t i = states.size() - 1; i > 0; --i) {
        stack.undo();
        ExpectSameState(StateOf(m.map, layers), states[i - 1], cases[i - 1].what);
    }
    for (size_t i = 1; i < states.size(); ++i) {
        stack.redo();
        ExpectSameState(StateOf(m.map, layers), states[i], cases[i - 1].what);
    }
}

// A feature deleted, put back, edited, and all of it undone and redone twice: each command finds the feature
// under the key it has at the time; a map rebuilt in between is reported, not edited at random.
TEST(MapUndo, APutBackFeatureIsFoundByTheCommandsBelowAndAbove) {
    TTwoSquares m;
    const QStringList layers{kLayerOcDilanka};
    QUndoStack stack;
    auto aliases = std::make_shared<TFeatureKeyAliases>();
    auto record = [&](const char* what, const std::function<void()>& edit) {
        TMapEditRecorder recorder(m.map, layers);
        edit();
        stack.push(new TMapEditCommand(m.map, QString::fromLatin1(what), recorder.Changes(m.map), aliases,
                                       [](bool ok) { EXPECT_TRUE(ok); }));
        return StateOf(m.map, layers);
    };
    const TLayerState s0 = StateOf(m.map, layers);
    const TLayerState s1 = record("move", [&] {
        ASSERT_TRUE(MoveSharedNode(m.map, layers, {kX0, kY0}, {kX0 - 1, kY0 - 1}).Ok);
    });
    record("delete", [&] { m.plot->DeleteFeature(m.plotKey); });
    stack.undo(); // back under a new key
    ASSERT_EQ(m.plot->FeatureCount(), 1);
    const TFeatureKey back = m.plot->KeyAt(0);
    EXPECT_NE(back, m.plotKey);
    EXPECT_EQ(StateOf(m.map, layers), s1);
    const TLayerState s3 = record("move again", [&] {
        ASSERT_TRUE(MoveSharedNode(m.map, layers, {kX0 + 100, kY0}, {kX0 + 101, kY0}).Ok);
    });
    for (int round = 0; round < 2; ++round) {
        stack.undo();
        EXPECT_EQ(StateOf(m.map, layers), s1);
        stack.undo();
        EXPECT_EQ(StateOf(m.map, layers), s0);
        stack.redo();
        EXPECT_EQ(StateOf(m.map, layers), s1);
        stack.redo();
        EXPECT_EQ(StateOf(m.map, layers), s3);
    }
    // A map rebuilt in between: the command says it could not put things back.
    TMapEditRecorder recorder(m.map, layers);
    m.plot->DeleteFeature(m.plot->KeyAt(0));
    const std::vector<TFeatureChange> gone = recorder.Changes(m.map);
    m.plot->DeleteAllFeatures();
    TFeatureKeyAliases none;
    EXPECT_FALSE(ApplyFeatureChanges(m.map, gone, false, none));
}
