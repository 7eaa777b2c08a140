/*
 * Tests the map model. Features measure themselves and keep their coordinates. Layers keep feature
 * order, keys, rows and bounds and refuse bad geometry. Datasets cut text to width and evaluate
 * computed fields. Selection changes are signalled once each. Searches, coordinate systems, views
 * and the geometry helpers (area, containment, intersection, quick ring cover) give the expected
 * numbers. TSignalCount, Square and MemLayer are shared helpers: a counter on a TMap signal, a
 * closed square ring, and layer info with a 32-wide uid field and a float area field.
 */
#include "map/MapControl.h"
#include "map/MapGeometry.h"
#include "map/MapView.h"
#include "map/ViewTransform.h"

#include <gtest/gtest.h>

namespace {

// Counts the emissions of a signal.
struct TSignalCount {
    int n = 0;
    // The map is the context object of the connection, so the connection ends with the map. Each
    // emission adds one to n.
    template <typename Signal> TSignalCount(TMap* map, Signal signal) {
        QObject::connect(map, signal, map, [this] { ++n; });
    }
    int count() const { return n; }
};

// Five points with the first repeated at the end, walked anticlockwise with y pointing up.
TMapPoints Square(double x, double y, double size) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

// Row values passed to AddFeature follow this field order, uid first and area second.
TMapLayerInfo MemLayer(const QString& name) {
    TMapLayerInfo info;
    info.Name = name;
    TMapField uid;
    uid.Name = "uid";
    uid.Width = 32;
    TMapField area;
    area.Name = "area";
    area.Type = TFieldType::Float;
    info.Fields = {uid, area};
    return info;
}

TEST(MapFeature, MeasuresOfRegionsLinesAndPoints) {
    // A 10 x 10 square at plane coordinates of millions of metres with a 2 x 2 hole.
    TMapFeature region = TMapFeature::MakeRegion(Square(3300000.0, 5500000.0, 10), DefaultMapStyle());
    EXPECT_DOUBLE_EQ(region.Area(), 100.0);
    EXPECT_DOUBLE_EQ(region.Perimeter(), 40.0);
    // The hole takes its 4 square metres off the area and adds its 8 metres of sides to the
    // perimeter, giving 96 and 48.
    region.AddPart(Square(3300002.0, 5500002.0, 2));
    EXPECT_NEAR(region.Area(), 96.0, 1e-9);
    EXPECT_DOUBLE_EQ(region.Perimeter(), 48.0);
    EXPECT_FALSE(region.ContainsPoint({3300003.0, 5500003.0})) << "inside the hole";
    EXPECT_TRUE(region.ContainsPoint({3300001.0, 5500001.0}));
    EXPECT_EQ(region.Bounds(), TMapRect(3300000.0, 5500000.0, 3300010.0, 5500010.0));
    const TMapPoint c = region.Centroid();
    // The centroid is only required to fall inside the region, not at a given spot.
    EXPECT_TRUE(region.ContainsPoint(c));

    // An open ring measures as closed.
    TMapFeature open = TMapFeature::MakeRegion({{0, 0}, {4, 0}, {4, 3}}, DefaultMapStyle());
    // The missing closing side, from (4, 3) back to (0, 0) and 5 long, is counted. The perimeter
    // is 4 + 3 + 5 = 12 and the area is 4 × 3 / 2 = 6.
    EXPECT_DOUBLE_EQ(open.Area(), 6.0);
    EXPECT_DOUBLE_EQ(open.Perimeter(), 12.0);

    const TMapFeature line = TMapFeature::MakeLine({{0, 0}, {3, 4}, {3, 10}}, DefaultMapStyle());
    // The length is 5 + 6 = 11. A line has no area or perimeter, and (0, 7) lies 3 from its
    // vertical part at x = 3.
    EXPECT_DOUBLE_EQ(line.Length(), 11.0);
    EXPECT_DOUBLE_EQ(line.Area(), 0.0);
    EXPECT_DOUBLE_EQ(line.Perimeter(), 0.0);
    EXPECT_DOUBLE_EQ(line.DistanceTo({0, 7}), 3.0);

    const TMapFeature point = TMapFeature::MakePoint({7, 8}, DefaultMapStyle());
    EXPECT_EQ(point.Centroid(), TMapPoint(7, 8));
    EXPECT_EQ(point.Centre(), TMapPoint(7, 8));
}

TEST(MapFeature, CoordinatesAreKeptExactly) {
    // No quantisation by any coordinate system's bounds: what goes in comes out.
    TMap map;
    map.NumericCoordSys = TMapCoordSys::NonEarth(TMapRect(-10000000, -10000000, 10000000, 10000000));
    TMapLayer* layer = map.AddLayer(MemLayer("L"));
    const TMapPoints ring = {{3300000.123456789, 5500000.987654321},
                             {3300010.000000001, 5500000.5},
                             {3300005.1, 5500008.3},
                             {3300000.123456789, 5500000.987654321}};
    const TFeatureKey key = layer->AddFeature(TMapFeature::MakeRegion(ring, DefaultMapStyle()));
    // The stored ring equals the nine-decimal input, so neither adding nor storing rounds the
    // coordinates.
    EXPECT_EQ(layer->Feature(key).Parts[0], ring);
}

TEST(MapLayer, FeaturesKeepOrderKeysAndRowsAcrossUpdates) {
    TMap map;
    TMapLayer* layer = map.AddLayer(MemLayer("L"));
    const TFeatureKey a =
        layer->AddFeature(TMapFeature::MakePoint({0, 0}, DefaultMapStyle()), {QString("1")});
    const TFeatureKey b = layer->AddFeature(TMapFeature::MakePoint({1, 1}, DefaultMapStyle()));
    const TFeatureKey c = layer->AddFeature(TMapFeature::MakePoint({2, 2}, DefaultMapStyle()));
    layer->Dataset().SetValue(b, "uid", "2");
    // The geometry of a changes kind; its row survives.
    layer->UpdateFeature(a, TMapFeature::MakeRegion(Square(0, 0, 1), DefaultMapStyle()));
    EXPECT_EQ(layer->Feature(a).Type, TFeatureType::Region);
    EXPECT_EQ(layer->Dataset().Text(a, "uid"), "1");
    EXPECT_EQ(layer->Dataset().Text(a, "UID"), "1") << "field names are not case-sensitive";
    layer->DeleteFeature(b);
    EXPECT_EQ(layer->FeatureKeys(), (std::vector<TFeatureKey>{a, c}));
    EXPECT_EQ(layer->KeyAt(1), c);
    EXPECT_EQ(layer->IndexOf(b), -1);
    // A deleted key is unknown, so reading its feature or setting a value for it throws TMapError.
    // An unknown field name also throws on SetValue, yet Text of an unknown field returns an empty
    // string.
    EXPECT_THROW(layer->Feature(b), TMapError);
    EXPECT_THROW(layer->Dataset().SetValue(b, "uid", "x"), TMapError);
    EXPECT_THROW(layer->Dataset().SetValue(a, "nosuch", "x"), TMapError);
    EXPECT_EQ(layer->Dataset().Text(a, "nosuch"), "");
}

// The layer's bounds follow every change of its features (they are kept between changes).
TEST(MapLayer, BoundsFollowAddUpdateAndDelete) {
    TMap map;
    TMapLayer* layer = map.AddLayer(MemLayer("L"));
    EXPECT_TRUE(layer->Bounds().IsEmpty());
    const TFeatureKey a = layer->AddFeature(TMapFeature::MakeRegion(Square(0, 0, 10), DefaultMapStyle()));
    // Trace: the square gives 0,0–10,10, and the point at (20, −5) stretches this to 0,−5–20,10.
    // Moving the point to (5, 5) shrinks it back, so an update recomputes the bounds rather than
    // only growing them. Deleting the square leaves the point's zero-size box.
    EXPECT_EQ(layer->Bounds(), TMapRect(0, 0, 10, 10));
    const TFeatureKey b = layer->AddFeature(TMapFeature::MakePoint({20, -5}, DefaultMapStyle()));
    EXPECT_EQ(layer->Bounds(), TMapRect(0, -5, 20, 10));
    layer->UpdateFeature(b, TMapFeature::MakePoint({5, 5}, DefaultMapStyle()));
    EXPECT_EQ(layer->Bounds(), TMapRect(0, 0, 10, 10));
    layer->DeleteFeature(a);
    EXPECT_EQ(layer->Bounds(), TMapRect(5, 5, 5, 5));
    // FeatureAt by index and Feature by key return the same stored object.
    EXPECT_EQ(&layer->FeatureAt(0), &layer->Feature(b));
    layer->DeleteAllFeatures();
    EXPECT_TRUE(layer->Bounds().IsEmpty());
    layer->AddFeature(TMapFeature::MakePoint({7, 8}, DefaultMapStyle()));
    // After DeleteAllFeatures, the next feature alone sets the bounds.
    EXPECT_EQ(layer->Bounds(), TMapRect(7, 8, 7, 8));
}

TEST(MapLayer, RefusesFeaturesWithTooFewNodes) {
    TMap map;
    TMapLayer* layer = map.AddLayer(MemLayer("L"));
    struct Case {
        const char* what;
        TMapFeature feature;
    } cases[] = {
        {"region ring of two nodes", TMapFeature::MakeRegion({{0, 0}, {1, 1}}, DefaultMapStyle())},
        {"line of one node", TMapFeature::MakeLine({{0, 0}}, DefaultMapStyle())},
        {"point without nodes", TMapFeature{TFeatureType::Point, {}, {}, {}, 0, false}},
        {"unsupported kind", TMapFeature{TFeatureType::Collection, {{{0, 0}}}, {}, {}, 0, false}},
        {"not a number", TMapFeature::MakePoint({std::nan(""), 0}, DefaultMapStyle())},
    };
    // Two ring nodes are too few for a region, one node for a line and none for a point.
    // Collection is refused outright, and a NaN coordinate fails even on an otherwise valid point.
    for (const Case& c : cases)
        EXPECT_THROW(layer->AddFeature(c.feature), TMapError) << c.what;
    EXPECT_EQ(layer->FeatureCount(), 0);
    const TFeatureKey k = layer->AddFeature(TMapFeature::MakeRegion(Square(0, 0, 1), DefaultMapStyle()));
    TMapFeature broken = layer->Feature(k);
    broken.Parts[0].resize(2);
    // UpdateFeature applies the same node checks as AddFeature.
    EXPECT_THROW(layer->UpdateFeature(k, broken), TMapError);
    EXPECT_EQ(layer->Feature(k).Parts[0].size(), 5u) << "a refused update leaves the feature as it was";
}

TEST(MapDataset, TextFieldsAreCutToTheirWidthAndNumbersConvert) {
    TMap map;
    TMapLayer* layer = map.AddLayer(MemLayer("L"));
    // The width counts characters, not bytes, so five Cyrillic letters are cut to three.
    layer->Dataset().AddTextField("short", 3);
    const TFeatureKey k = layer->AddFeature(TMapFeature::MakePoint({0, 0}, DefaultMapStyle()));
    layer->Dataset().SetValue(k, "short", "абвгд");
    // The float field converts the text "12.5" to a number.
    layer->Dataset().SetValue(k, "area", "12.5");
    EXPECT_EQ(layer->Dataset().Text(k, "short"), "абв");
    EXPECT_DOUBLE_EQ(layer->Dataset().Value(k, "area").toDouble(), 12.5);
    EXPECT_THROW(layer->Dataset().AddTextField("SHORT", 5), TMapError) << "duplicate name";
    const TMapRow row = layer->Dataset().Row(k);
    // The row holds uid, area and short in field order. uid was never set, so it is null.
    ASSERT_EQ(row.size(), 3u);
    EXPECT_TRUE(row[0].isNull());
}

TEST(MapDataset, ComputedFieldsEvaluateTheirExpression) {
    TMap map;
    TMapLayer* layer = map.AddLayer(MemLayer("L"));
    TMapDataset& ds = layer->Dataset();
    // The row gives uid "Ділянка" and area 2.5. The feature is a 20 m square whose centroid is 3
    // 300 010, 5 500 010.
    const TFeatureKey k = layer->AddFeature(
        TMapFeature::MakeRegion(Square(3300000, 5500000, 20), DefaultMapStyle()), {QString("Ділянка"), 2.5});
    struct Case {
        const char* expression;
        QVariant expected;
    } cases[] = {
        {"uid + \" №\" + Str$(3)", QString("Ділянка №3")},
        {"area * 2 + 1 - 4 / 2", 4.0},
        {"-(area - 0.5)", -2.0},
        {"Area(obj, \"sq m\")", 400.0},
        {"Area(obj, \"hectare\")", 0.04},
        {"Perimeter(obj, \"m\")", 80.0},
        {"Perimeter(obj, \"km\")", 0.08},
        {"ObjectLen(obj, \"m\")", 0.0},
        {"CentroidX(obj)", 3300010.0},
        {"CentroidY(obj)", 5500010.0},
        {"Round(12.3456, 0.01)", 12.35},
        {"Round(area)", 3.0},
        {"Left$(uid, 3) + Right$(uid, 2) + Mid$(uid, 2, 3)", QString("Ділкаіля")},
        {"UCase$(uid) + LCase$(\"АБВ\")", QString("ДІЛЯНКАабв")},
        {"\"Площа: \" + Area(obj, \"sq m\") + Chr$(13)", QString("Площа: 400\r")},
        {"Chr$(185)", QString("№")},
        {"\"a\"\"b\"", QString("a\"b")},
        // Counts beyond any text are clamped, never cast out of range.
        {"Left$(uid, 99999999999999999999) + Right$(uid, 99999999999999999999 * 99999999999999999999)",
         QString("ДілянкаДілянка")},
        {"Mid$(uid, -99999999999999999999, 99999999999999999999) + \"|\" + Mid$(uid, 99999999999999999999, "
         "2) + "
         "Left$(uid, -99999999999999999999)",
         QString("Ділянка|")},
        {"Left$(uid, 2147483648) + Mid$(uid, 2, 4294967296)", QString("Ділянкаілянка")},
    };
    // Each expression becomes a new field, f1, f2 and so on. Doubles are compared within 1e-9 and
    // other values as text. Trace: area * 2 + 1 - 4 / 2 is 5 + 1 − 2 = 4, so * and / bind before +
    // and −. The square measures 400 m², 0.04 ha and 80 m round. ObjectLen of a region is 0, and
    // Round(area) takes 2.5 to 3.
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QString("f%1").arg(++n);
        ds.AddComputedField(name, c.expression);
        // String positions count from 1, so on "Ділянка" Mid$(uid, 2, 3) gives "іля", Left$ 3
        // gives "Діл" and Right$ 2 gives "ка". The number 400 joins text as "400", and a doubled
        // quote inside quotes stands for one. Counts past 2^31, past 2^32 or far beyond stop at
        // the text's ends. A start beyond the end, or a negative Left$ count, gives nothing.
        const QVariant v = ds.Value(k, name);
        if (c.expected.typeId() == QMetaType::Double) {
            EXPECT_NEAR(v.toDouble(), c.expected.toDouble(), 1e-9) << c.expression;
        } else {
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.expression;
        }
    }
    // The value follows the feature.
    ds.AddComputedField("sq", "Area(obj, \"sq m\")");
    layer->UpdateFeature(k, TMapFeature::MakeRegion(Square(0, 0, 3), DefaultMapStyle()));
    // The value is worked out from the updated 3 × 3 square, giving 9, and writing to a computed
    // field throws.
    EXPECT_DOUBLE_EQ(ds.Value(k, "sq").toDouble(), 9.0);
    EXPECT_THROW(ds.SetValue(k, "sq", 1), TMapError);
}

TEST(MapDataset, ExpressionsOutsideTheLanguageAreRefused) {
    TMap map;
    TMapLayer* layer = map.AddLayer(MemLayer("L"));
    const char* refused[] = {
        "Buffer(obj, 32, 1, \"m\")",
        "nosuchfield + 1",
        "Left$(uid)",
        "Selection(obj)",
        "uid WITHIN obj",
        "area ** 2",
        "Area(uid, \"sq m\")",
        "Area(obj, \"parsec\")",
        "obj",
        "obj + 1",
        "\"open",
        "(area",
        "area area",
        "uid & 1",
    };
    // Each field name comes from the hash of its expression so that the names differ. The list
    // covers unknown functions and fields, wrong argument counts or kinds, an unknown unit, obj
    // used as a plain value, unsupported operators and broken syntax.
    for (const char* e : refused) {
        EXPECT_THROW(layer->Dataset().AddComputedField(QString("x%1").arg(qHash(QString(e))), e), TMapError)
            << e;
    }
    EXPECT_EQ(layer->Dataset().FieldCount(), 2) << "a refused field is not added";
}

TEST(MapSelection, EveryChangeNotifiesOnceProgrammaticOnesIncluded) {
    TMap map;
    TMapLayer* a = map.AddLayer(MemLayer("A"));
    TMapLayer* b = map.AddLayer(MemLayer("B"));
    const TFeatureKey a1 = a->AddFeature(TMapFeature::MakePoint({0, 0}, DefaultMapStyle()));
    const TFeatureKey a2 = a->AddFeature(TMapFeature::MakePoint({1, 0}, DefaultMapStyle()));
    const TFeatureKey b1 = b->AddFeature(TMapFeature::MakePoint({2, 0}, DefaultMapStyle()));
    TSignalCount spy(&map, &TMap::SelectionChanged);

    // The duplicate a2 is dropped and the selection holds a1, a2 in that order. One change gives
    // one signal.
    a->SelectionReplace({a2, a1, a2});
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(a->Selection(), (std::vector<TFeatureKey>{a1, a2}));
    a->SelectionReplace({a1, a2});
    EXPECT_EQ(spy.count(), 1) << "no change, no notification";
    b->SelectionAdd(b1);
    EXPECT_EQ(spy.count(), 2);
    a->DeleteFeature(a1);
    EXPECT_EQ(spy.count(), 3) << "deleting a selected feature changes the selection";
    EXPECT_EQ(a->Selection(), (std::vector<TFeatureKey>{a2}));
    ASSERT_EQ(map.SelectedFeatures().size(), 2u);
    EXPECT_EQ(map.SelectedFeatures()[0].Layer, b) << "layer order: B was added on top";
    {
        // TSelectionUpdate holds the signal back until it goes out of scope, then sends one for
        // every change made inside.
        TSelectionUpdate batch(map);
        map.ClearSelection();
        a->SelectionAdd(a2);
        EXPECT_EQ(spy.count(), 3);
    }
    EXPECT_EQ(spy.count(), 4) << "one notification for the batch";
    a->SelectionAdd(12345);
    EXPECT_EQ(spy.count(), 4) << "unknown features are not selected";
    // Removing the layer drops its selected feature a2 and signals once.
    map.RemoveLayer(a);
    EXPECT_EQ(spy.count(), 5);
    EXPECT_TRUE(map.SelectedFeatures().empty());
}

// The same answers with and without the spatial index.
TEST(MapSearch, PointRectangleAndDistanceWithAndWithoutIndex) {
    for (int count : {10, 2000}) {
        TMap map;
        TMapLayer* layer = map.AddLayer(MemLayer("L"));
        std::vector<TFeatureKey> keys;
        // A row of 10 x 10 squares every 20 m, a line and a point.
        for (int i = 0; i < count; ++i)
            keys.push_back(layer->AddFeature(
                TMapFeature::MakeRegion(Square(3300000 + 20.0 * i, 5500000, 10), DefaultMapStyle())));
        const TFeatureKey line = layer->AddFeature(
            TMapFeature::MakeLine({{3300000, 5499990}, {3300100, 5499990}}, DefaultMapStyle()));
        const TFeatureKey point =
            layer->AddFeature(TMapFeature::MakePoint({3300015, 5500005}, DefaultMapStyle()));
        SCOPED_TRACE(count);

        // Square i spans x from 3 300 000 + 20i to 10 beyond, so x 3 300 045 is in square 2. x 3
        // 300 015 lies in the gap between squares 0 and 1, 1 below the point feature at y 5 500
        // 005, and is found only with tolerance 1.5.
        EXPECT_EQ(layer->SearchAtPoint({3300045, 5500005}), (std::vector<TFeatureKey>{keys[2]}));
        EXPECT_TRUE(layer->SearchAtPoint({3300015, 5500004}).empty()) << "between squares, tolerance 0";
        EXPECT_EQ(layer->SearchAtPoint({3300015, 5500004}, 1.5), (std::vector<TFeatureKey>{point}));
        // y 5 499 991 is 1 above the line at 5 499 990 and 9 below the squares. x 3 300 011 is 1
        // right of square 0 and 4 from the point, so tolerance 1 picks square 0 alone.
        EXPECT_EQ(layer->SearchAtPoint({3300050, 5499991}, 1.0), (std::vector<TFeatureKey>{line}));
        EXPECT_EQ(layer->SearchAtPoint({3300011, 5500005}, 1.0), (std::vector<TFeatureKey>{keys[0]}));

        // A rectangle over the second and third square.
        const TMapRect r(3300025, 5500002, 3300045, 5500008);
        // PartiallyWithin takes squares 1 and 2, which overlap x 3 300 025–3 300 045.
        // EntirelyWithin needs a whole square inside, which the wider box gives for squares 1 and
        // 2. CentroidWithin's small box holds the centroid 3 300 025, 5 500 005 of square 1 only.
        EXPECT_EQ(layer->SearchWithinRectangle(r, TSearchType::PartiallyWithin),
                  (std::vector<TFeatureKey>{keys[1], keys[2]}));
        EXPECT_EQ(layer->SearchWithinRectangle(TMapRect(3300019, 5499999, 3300051, 5500011),
                                               TSearchType::EntirelyWithin),
                  (std::vector<TFeatureKey>{keys[1], keys[2]}));
        EXPECT_EQ(layer->SearchWithinRectangle(TMapRect(3300024, 5500004, 3300026, 5500006),
                                               TSearchType::CentroidWithin),
                  (std::vector<TFeatureKey>{keys[1]}));
        EXPECT_EQ(layer->SearchWithinRectangle(TMapRect(3300002, 5500002, 3300003, 5500003)),
                  (std::vector<TFeatureKey>{keys[0]}))
            << "a rectangle inside a region touches it";

        // Circle touching square 0 and the point only.
        EXPECT_EQ(layer->SearchWithinDistance({3300014, 5500005}, 4.5),
                  (std::vector<TFeatureKey>{keys[0], point}));

        // Moves and deletions reach the index.
        layer->UpdateFeature(keys[2],
                             TMapFeature::MakeRegion(Square(3400000, 5600000, 10), DefaultMapStyle()));
        EXPECT_TRUE(layer->SearchAtPoint({3300045, 5500005}).empty());
        EXPECT_EQ(layer->SearchAtPoint({3400005, 5600005}), (std::vector<TFeatureKey>{keys[2]}));
        layer->DeleteFeature(keys[2]);
        EXPECT_TRUE(layer->SearchAtPoint({3400005, 5600005}).empty());
        // A new square placed where square 2 was is found there, so features added later reach the
        // index too.
        const TFeatureKey added =
            layer->AddFeature(TMapFeature::MakeRegion(Square(3300040, 5500000, 10), DefaultMapStyle()));
        EXPECT_EQ(layer->SearchAtPoint({3300045, 5500005}), (std::vector<TFeatureKey>{added}));
    }
}

TEST(MapCoordSys, EqualityAndBounds) {
    // Corners given in reverse give the same normalised bounds. The unit also takes part in
    // equality.
    const TMapCoordSys a = TMapCoordSys::NonEarth(TMapRect(10, 20, 0, 0));
    const TMapCoordSys b = TMapCoordSys::NonEarth(TMapRect(0, 0, 10, 20));
    EXPECT_EQ(a, b) << "bounds compare normalised";
    EXPECT_NE(a, TMapCoordSys::NonEarth(TMapRect(0, 0, 10, 21)));
    EXPECT_NE(a, TMapCoordSys::NonEarth(TMapRect(0, 0, 10, 20), TMapUnit::Kilometre));
    // Contains includes the boundary: (10, 20) is in, while x 10.0001 is out.
    EXPECT_TRUE(a.Contains({10, 20}));
    EXPECT_FALSE(a.Contains({10.0001, 20}));

    TMapDatum krassovsky;
    krassovsky.Ellipsoid = 3;
    krassovsky.ShiftX = 25;
    // Earth systems compare their datum down to a rotation of 0.1, and never equal a non-earth
    // system.
    TMapCoordSys e1 = TMapCoordSys::Earth(8, krassovsky, TMapUnit::Metre);
    e1.OriginLongitude = 24;
    TMapCoordSys e2 = e1;
    EXPECT_EQ(e1, e2);
    e2.Datum.RotateZ = 0.1;
    EXPECT_NE(e1, e2);
    EXPECT_NE(e1, a);
    EXPECT_TRUE(e1.Contains({1e9, 1e9})) << "an earth system has no bounds";
}

TEST(MapControl, LayerOrderViewAndUnits) {
    TMap map;
    TSignalCount layers(&map, &TMap::LayersChanged);
    // A layer added without a position goes on top, position 1 also goes on top, and 99 lands at
    // the bottom, giving top, bottom, last. Each add sends LayersChanged once.
    map.AddLayer(MemLayer("bottom"));
    map.AddLayer(MemLayer("top"), 1);
    map.AddLayer(MemLayer("last"), 99);
    ASSERT_EQ(map.LayerCount(), 3);
    EXPECT_EQ(map.LayerAt(0)->Name, "top");
    EXPECT_EQ(map.LayerAt(2)->Name, "last");
    // FindLayer ignores case, and FindDataset returns the layer's own dataset.
    EXPECT_EQ(map.FindLayer("BOTTOM"), map.LayerAt(1));
    EXPECT_EQ(map.FindDataset("top"), &map.LayerAt(0)->Dataset());
    EXPECT_EQ(layers.count(), 3);
    EXPECT_THROW(map.AddLayer(MemLayer(" ")), TMapError);

    TMapView view;
    view.SetScreenSize(1000, 500);
    // A 1000 × 500 screen at zoom 200 shows 200 map units across and, keeping the ratio, 100 up.
    // That gives 3 299 900–3 300 100 by 5 499 950–5 500 050.
    view.ZoomTo(200, 3300000, 5500000);
    EXPECT_EQ(view.Bounds(), TMapRect(3299900, 5499950, 3300100, 5500050));
    // Trace: x is (3 300 050 − 3 299 900) / 200 × 1000 = 750. y counts down from the top, (5 500
    // 050 − 5 500 025) / 100 × 500 = 125.
    const QPointF px = view.MapToScreen({3300050, 5500025});
    EXPECT_DOUBLE_EQ(px.x(), 750);
    EXPECT_DOUBLE_EQ(px.y(), 125);
    const TMapPoint back = view.ScreenToMap(px);
    EXPECT_NEAR(back.x, 3300050, 1e-6);
    EXPECT_NEAR(back.y, 5500025, 1e-6);
    EXPECT_NEAR(view.MapToScreenTransform().map(QPointF(3300050, 5500025)).y(), 125, 1e-6);
    // A 100 × 100 box on a 2:1 screen needs 100 units of height, hence 200 across.
    view.SetBounds(TMapRect(0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(view.Zoom(), 200) << "the taller side decides";
    map.MapUnit = TMapUnit::Kilometre;
    // 3000 by 4000 plane units is 5000 m, or 5 km. The 100 m square is 10 000 m², or 1 ha.
    EXPECT_DOUBLE_EQ(map.Distance(0, 0, 3000, 4000), 5.0);
    map.AreaUnit = TAreaUnit::Hectare;
    EXPECT_DOUBLE_EQ(map.FeatureAreaInUnits(TMapFeature::MakeRegion(Square(0, 0, 100), DefaultMapStyle())),
                     1.0);
    // The view measures its zoom in the map's unit.
    FollowMapUnits(view, map);
    EXPECT_DOUBLE_EQ(view.Zoom(), 200);
    EXPECT_DOUBLE_EQ(view.Bounds().Width(), 200000);
    view.SetBounds(TMapRect(0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(view.Zoom(), 0.2);
    EXPECT_THROW(view.SetZoom(0), TMapError);
}

TEST(MapGeometry, OneRuleForAreaAndContainmentWhateverTheRings) {
    const TMapPoints bowtie = {
        {3300000, 5500000}, {3300010, 5500010}, {3300010, 5500000}, {3300000, 5500010}, {3300000, 5500000}};
    const TMapPoints far = Square(3300100, 5500000, 10);
    // The bowtie's edges cross at 3 300 005, 5 500 005, leaving a left and a right triangle, each
    // 10 × 5 / 2 = 25. The area is their sum, 50, and the far square adds its 100.
    const TMapFeature alone = TMapFeature::MakeRegion(bowtie, DefaultMapStyle());
    TMapFeature beside = alone;
    beside.AddPart(far);
    // A self-intersecting ring measures the same alone and beside another ring: its two lobes.
    EXPECT_NEAR(alone.Area(), 50.0, 1e-9);
    EXPECT_NEAR(beside.Area(), alone.Area() + 100.0, 1e-9);
    EXPECT_NEAR(alone.Area(), RegionArea(alone), 1e-9);

    TMapFeature square = TMapFeature::MakeRegion(Square(3300000, 5500000, 10), DefaultMapStyle());
    const struct {
        const TMapFeature* region;
        TMapPoint p;
        bool inside;
    } cases[] = {
        {&square, {3300005, 5500005}, true},  {&square, {3300000, 5500005}, true}, // left edge
        {&square, {3300010, 5500005}, true},                                       // right edge
        {&square, {3300005, 5500010}, true},  {&square, {3300010, 5500010}, true}, // top edge, corner
        {&square, {3300011, 5500005}, false}, {&alone, {3300008, 5500005}, true},  // a lobe
        {&alone, {3300005, 5500002}, false},  {&beside, {3300105, 5500005}, true},
    };
    // Edges and corners count as inside for both ContainsPoint and PointInRegion. 3 300 008, 5 500
    // 005 lies in the bowtie's right lobe. 3 300 005, 5 500 002 is below the crossing, between the
    // lobes, so it is outside.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p.x << " " << c.p.y);
        EXPECT_EQ(c.region->ContainsPoint(c.p), c.inside);
        EXPECT_EQ(PointInRegion(*c.region, c.p), c.inside);
    }
}

TEST(MapGeometry, IntersectionPointInRegionAndArea) {
    const TMapFeature a = TMapFeature::MakeRegion(Square(3300000, 5500000, 10), DefaultMapStyle());
    const TMapFeature b = TMapFeature::MakeRegion(Square(3300005, 5500005, 10), DefaultMapStyle());
    // The squares overlap in 3 300 005–3 300 010 by 5 500 005–5 500 010, which is 5 × 5 = 25.
    auto x = RegionIntersection(a, b);
    ASSERT_TRUE(x.has_value());
    EXPECT_NEAR(x->Area(), 25.0, 1e-9);
    EXPECT_EQ(x->Bounds(), TMapRect(3300005, 5500005, 3300010, 5500010))
        << "exact vertices come back exactly";
    // Regions that lie apart, or only share an edge, give an empty optional.
    EXPECT_FALSE(
        RegionIntersection(a, TMapFeature::MakeRegion(Square(3300020, 5500000, 5), DefaultMapStyle())));
    EXPECT_FALSE(
        RegionIntersection(a, TMapFeature::MakeRegion(Square(3300010, 5500000, 5), DefaultMapStyle())))
        << "touching along an edge has no area";
    EXPECT_TRUE(RegionsIntersect(a, b));

    TMapFeature holed = a;
    holed.AddPart(Square(3300002, 5500002, 2));
    EXPECT_NEAR(RegionArea(holed), 96.0, 1e-9);
    EXPECT_TRUE(PointInRegion(holed, {3300001, 5500001}));
    EXPECT_TRUE(PointInRegion(holed, {3300000, 5500005})) << "the boundary counts";
    EXPECT_FALSE(PointInRegion(holed, {3300003, 5500003}));
    // The hole stays a hole in the intersection.
    auto hx =
        RegionIntersection(holed, TMapFeature::MakeRegion(Square(3300001, 5500001, 4), DefaultMapStyle()));
    // The 4 × 4 square from 3 300 001 holds the whole 2 × 2 hole, so the area is 16 − 4 = 12. It
    // comes back as an outer ring and the hole, two parts.
    ASSERT_TRUE(hx.has_value());
    EXPECT_NEAR(hx->Area(), 12.0, 1e-9);
    EXPECT_EQ(hx->PartCount(), 2);

    // Two separate outer rings.
    TMapFeature two = a;
    // A ring lying apart from the first adds its area rather than being taken as a hole, giving
    // 100 + 100.
    two.AddPart(Square(3300100, 5500000, 10));
    EXPECT_NEAR(two.Area(), 200.0, 1e-9);
}

} // namespace

// The quick answer for two rings is GEOS's whenever it gives one, and it gives one for a plain hole and a
// plain ring outside; rings that touch, cross or are not simple are left to GEOS.
TEST(MapGeometry, RingsCoverQuicklyAsGeosSays) {
    const TMapPoints outer = Square(3300000, 5500000, 10);
    const TMapPoints bowtie = {
        {3300000, 5500000}, {3300010, 5500010}, {3300010, 5500000}, {3300000, 5500010}, {3300000, 5500000}};
    const struct {
        const char* name;
        TMapPoints outer, inner;
        std::optional<bool> quick;
    } cases[] = {
        {"a hole", outer, Square(3300002, 5500002, 3), true},
        {"apart", outer, Square(3300020, 5500020, 3), false},
        {"around", Square(3300002, 5500002, 3), outer, false},
        {"touching inside", outer, Square(3300000, 5500002, 3), std::nullopt},
        {"crossing", outer, Square(3300008, 5500008, 5), std::nullopt},
        {"not simple", bowtie, Square(3300004, 5500001, 1), std::nullopt},
        {"too few points", outer, {{3300002, 5500002}, {3300003, 5500003}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The plain hole, apart and around cases get a value. Touching, crossing, the
        // self-crossing outer ring and a two-point inner ring get none.
        EXPECT_EQ(RingCoversRingQuickly(c.outer, c.inner), c.quick);
    }
    // Random star-shaped rings around nearby centres, now and then folded over themselves.
    std::uint32_t seed = 7;
    auto next = [&seed](double range) {
        // A linear congruential step modulo 2^32. The top 24 bits, divided by 2^24, scale range
        // into [0, range).
        seed = seed * 1664525u + 1013904223u;
        return range * double(seed >> 8) / double(1u << 24);
    };
    auto star = [&](double cx, double cy, double radius) {
        TMapPoints ring;
        // 3 to 11 nodes. Each angle stays within 0.8 of its own step, so the nodes go round once
        // in order. Each radius is 0.3 to 1 times the one given, and coordinates are rounded to
        // 0.01.
        const int n = 3 + int(next(9));
        for (int k = 0; k < n; ++k) {
            const double angle = 2 * M_PI * (k + next(0.8)) / n;
            const double r = radius * (0.3 + next(0.7));
            ring.push_back({std::round((cx + r * std::cos(angle)) * 100) / 100,
                            std::round((cy + r * std::sin(angle)) * 100) / 100});
        }
        // About one ring in ten swaps its first node with the middle one, which can fold the ring
        // over itself.
        if (next(1) < 0.1) std::swap(ring[0], ring[ring.size() / 2]);
        ring.push_back(ring.front());
        return ring;
    };
    // Outer rings have a radius of 5 to 35 and inner ones 1 to 11, with centres drawn in the same
    // 20 × 20 box. Only rounds where the quick test gives an answer are compared with
    // RegionCovers.
    for (int round = 0; round < 2000; ++round) {
        const TMapPoints a = star(3300000 + next(20), 5500000 + next(20), 5 + next(30));
        const TMapPoints b = star(3300000 + next(20), 5500000 + next(20), 1 + next(10));
        const std::optional<bool> quick = RingCoversRingQuickly(a, b);
        if (!quick) continue;
        const bool geos = RegionCovers(TMapFeature::MakeRegion(a, DefaultMapStyle()),
                                       TMapFeature::MakeRegion(b, DefaultMapStyle()));
        EXPECT_EQ(*quick, geos) << round;
    }
}
