// Edits of the map undone and redone: every feature of the layers is back exactly as it was, under its own
// key, and commands below a deletion on the stack still find the feature it brings back.
#include "CanvasFixtures.h"

#include "map/MapEditing.h"
#include "map/MapTexts.h"
#include "map/MapUndo.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using TLayerState = std::map<QString, std::map<TFeatureKey, std::pair<TMapFeature, TMapRow>>>;

TLayerState StateOf(const TMap& map, const QStringList& layers) {
    TLayerState out;
    for (const QString& name : layers) {
        const TMapLayer* l = map.FindLayer(name);
        auto& features = out[name];
        for (int i = 0; i < l->FeatureCount(); ++i)
            features.emplace(l->KeyAt(i), std::make_pair(l->FeatureAt(i), l->Row(l->KeyAt(i))));
    }
    return out;
}

void ExpectSameState(const TLayerState& a, const TLayerState& b, const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (const auto& [name, features] : a) {
        const auto& other = b.at(name);
        ASSERT_EQ(features.size(), other.size()) << what << " " << name.toStdString();
        for (const auto& [key, fr] : features) {
            ASSERT_TRUE(other.count(key)) << what << " key " << key;
            EXPECT_TRUE(SameFeature(fr.first, other.at(key).first)) << what << " key " << key;
            EXPECT_EQ(fr.second, other.at(key).second) << what << " key " << key;
        }
    }
}

} // namespace

TEST(MapUndo, EveryEditIsUndoneAndRedoneExactly) {
    TTwoSquares m;
    TMapLayer* temp = AddMemLayer(m.map, kLayerTemporary);
    const TFeatureKey tempLine = temp->AddFeature(
        TMapFeature::MakeLine({{kX0, kY0 - 10}, {kX0 + 50, kY0 - 10}, {kX0 + 90, kY0 - 20}}, Outline(MapRgb(0, 0, 0))));
    const QStringList layers{kLayerOcRaion, kLayerOcDilanka, kLayerTemporary};
    struct TCase {
        const char* what;
        std::function<void()> edit;
        int changed; // features the command keeps
    };
    const std::vector<TCase> cases = {
        {"a shared node moved in three objects",
         [&] { ASSERT_TRUE(MoveSharedNode(m.map, {kLayerOcRaion, kLayerOcDilanka}, {kX0 + 100, kY0}, {kX0 + 103, kY0 + 2}).Ok); },
         3},
        {"a node of the temporary line deleted",
         [&] { ASSERT_TRUE(DeleteSharedNode(m.map, {kLayerTemporary}, {kX0 + 50, kY0 - 10}).Ok); }, 1},
        {"a temporary object added",
         [&] { temp->AddFeature(TMapFeature::MakePoint({kX0 + 5, kY0 + 5}, Outline(MapRgb(0, 0, 0)))); }, 1},
        {"a temporary object deleted", [&] { temp->DeleteFeature(tempLine); }, 1},
        {"a region's geometry edited",
         [&] {
             TMapFeature f = m.districts->Feature(m.left);
             f.Parts.push_back(Square(kX0 + 10, kY0 + 10, 20));
             m.districts->UpdateFeature(m.left, f);
         },
         1},
        {"a shared node deleted from three objects",
         [&] { ASSERT_TRUE(DeleteSharedNode(m.map, {kLayerOcRaion, kLayerOcDilanka}, {kX0, kY0}).Ok); }, 2},
    };
    QUndoStack stack;
    std::vector<TLayerState> states{StateOf(m.map, layers)};
    int appliedCalls = 0;
    for (const TCase& c : cases) {
        const TLayerState before = StateOf(m.map, layers);
        TMapEditRecorder recorder(m.map, layers);
        c.edit();
        const TLayerState after = StateOf(m.map, layers);
        auto changes = recorder.Changes(m.map);
        EXPECT_EQ(int(changes.size()), c.changed) << c.what;
        stack.push(new TMapEditCommand(m.map, QString::fromLatin1(c.what), std::move(changes), [&](bool ok) {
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

TEST(MapUndo, AFeatureComesBackOnlyUnderAKeyOnceGivenAndFree) {
    TTwoSquares m;
    const TMapFeature f = m.plot->Feature(m.plotKey);
    const TMapRow row = m.plot->Row(m.plotKey);
    EXPECT_THROW(m.plot->RestoreFeature(m.plotKey, f, row), TMapError);     // in use
    EXPECT_THROW(m.plot->RestoreFeature(m.plotKey + 5, f, row), TMapError); // never given
    m.plot->DeleteFeature(m.plotKey);
    const TFeatureKey later = m.plot->AddFeature(f, row);
    m.plot->RestoreFeature(m.plotKey, f, row);
    ASSERT_EQ(m.plot->FeatureCount(), 2);
    EXPECT_EQ(m.plot->KeyAt(0), m.plotKey); // layer order is key order
    EXPECT_EQ(m.plot->KeyAt(1), later);
    EXPECT_EQ(m.plot->SearchAtPoint({kX0 + 50, kY0 + 50}).size(), 2u);
    // A map rebuilt in between: the command says it could not put things back.
    TMapEditRecorder recorder(m.map, {kLayerOcDilanka});
    m.plot->DeleteFeature(later);
    TMapEditCommand command(m.map, QStringLiteral("x"), recorder.Changes(m.map), {});
    m.plot->DeleteAllFeatures();
    m.plot->AddFeature(f, row);
    EXPECT_FALSE(ApplyFeatureChanges(m.map, command.Changes(), false));
}
