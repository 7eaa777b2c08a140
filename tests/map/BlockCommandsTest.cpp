// The block commands' logic: geometry sources, the object tree, the new-block checks, objects at a point.
#include "mapexchange/BlockCommands.h"
#include "map/MapLayer.h"
#include "mapexchange/ExchangeLayers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

namespace {

// The same easting and northing that SetUp writes as the file's <X> and <Y>, so every square built
// from them sits at the file's own point.
constexpr double kX = 5500000, kY = 3324900;

// Builds a region from a closed ring of five points, counter-clockwise from the lower left corner.
// A side of 100 gives 10 000 m², which the tests expect as the area text "1.0000".
TMapFeature Square(double x, double y, double side) {
    return TMapFeature::MakeRegion({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}},
                                   DefaultMapStyle());
}

// Each test gets its own temporary directory and a map prepared from a minimal file written there.
class BlockMap : public ::testing::Test {
protected:
    void SetUp() override {
        const QString file = dir.path() + "/a.xml";
        WriteBytes(file, "<X>5500000.00</X>\n<Y>3324900.00</Y>\n<Polyline>\n");
        // An assertion in SetUp stops the test before its body runs if the map cannot be prepared
        // for the file.
        ASSERT_TRUE(PrepareMapForFile(map, file, 4));
    }
    // The layer is looked up without a null check, so it must be one that PrepareMapForFile
    // created. A non-empty parent is stored in the "parent" field; the tree test uses it to hang
    // agro groups under natural districts "1" and "2".
    TFeatureKey Add(const QString& layer, const TMapFeature& f, const QString& parent = {}) {
        TMapLayer* l = map.FindLayer(layer);
        const TFeatureKey k = l->AddFeature(f);
        if (!parent.isEmpty()) l->Dataset().SetValue(k, QStringLiteral("parent"), parent);
        return k;
    }
    // Declared before map, so the map is destroyed first and the directory with its file is
    // removed last.
    QTemporaryDir dir;
    TMap map;
};

} // namespace

// The plot covers x from kX to kX+100. The square "half" covers kX+50 to kX+150, so as a selection
// it gives 10 000 m² ("1.0000"), and clipped to the plot it gives 50×100 = 5 000 m² ("0.5000").
// The square "away" does not touch the plot. The 0.6 m square has 0.36 m², which rounds to 0 m²
// and so counts as no area. A line has no area at all.
TEST_F(BlockMap, GeometrySourcesAndTheirRefusals) {
    const TFeatureKey plot = Add(kLayerOcDilanka, Square(kX, kY, 100));
    TMapLayer* temp = map.FindLayer(kLayerTemporary);
    const TFeatureKey half = temp->AddFeature(Square(kX + 50, kY, 100));
    const TFeatureKey away = temp->AddFeature(Square(kX + 500, kY, 10));
    const TFeatureKey line =
        temp->AddFeature(TMapFeature::MakeLine({{kX, kY}, {kX + 10, kY}}, DefaultMapStyle()));
    const TFeatureKey tiny = temp->AddFeature(Square(kX + 700, kY, 0.6));
    struct Case {
        const char* name;
        TBlockGeometrySource source;
        TMapFeatureRef selected;
        QString area, error;
    };
    const QList<Case> cases = {
        {"plot", TBlockGeometrySource::Plot, {}, "1.0000", ""},
        {"selected", TBlockGeometrySource::Selected, {temp, half}, "1.0000", ""},
        {"inside the plot", TBlockGeometrySource::SelectedInPlot, {temp, half}, "0.5000", ""},
        {"a square of 0.6 m: 0.36 m² is no area",
         TBlockGeometrySource::Selected,
         {temp, tiny},
         "",
         "Виділений об'єкт не має площі."},
        {"none selected", TBlockGeometrySource::Selected, {}, "", "Відсутній виділений об'єкт."},
        {"selected line", TBlockGeometrySource::Selected, {temp, line}, "", "Виділений об'єкт не має площі."},
        {"no overlap",
         TBlockGeometrySource::SelectedInPlot,
         {temp, away},
         "",
         "Обрізаний об'єкт не створено.\rМожливо виділений не пересікається з ділянкою."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same map, because TakeBlockGeometry does not alter the plot or
        // the temporary layer here.
        const TBlockGeometry g = TakeBlockGeometry(map, c.source, c.selected);
        EXPECT_EQ(g.Error, c.error);
        EXPECT_EQ(g.AreaText, c.area);
        // A feature is returned exactly when there is no error, whatever the source.
        EXPECT_EQ(g.Feature.has_value(), c.error.isEmpty());
    }
    // Without a plot feature, both plot-based sources fail with the missing-plot message, even
    // when the selection is valid.
    map.FindLayer(kLayerOcDilanka)->DeleteFeature(plot);
    EXPECT_EQ(TakeBlockGeometry(map, TBlockGeometrySource::Plot, {}).Error, "Відсутній об'єкт ділянки.");
    EXPECT_EQ(TakeBlockGeometry(map, TBlockGeometrySource::SelectedInPlot, {temp, half}).Error,
              "Відсутній об'єкт ділянки.");
}

// The file's Size holds hectares: whole square metres, rounded half up, over 10 000.
TEST(BlockAreas, HectaresFromSquareMetres) {
    // Worked cases: 13601.5 m² rounds up to 13602 and shows "1.3602", while 13601.4999 stays at
    // 13601. 0.5 m² becomes 1 m², shown as "0.0001". 0.49 m² becomes 0, and zero, negative and NaN
    // areas all give an empty text. 1234567890.4 m² keeps all of its digits as "123456.7890".
    const QList<QPair<double, QString>> cases = {
        {45000.0, "4.5000"},
        {13601.091, "1.3601"},
        {13601.5, "1.3602"},
        {13601.4999, "1.3601"},
        {0.5, "0.0001"},
        {0.49, ""},
        {0.0, ""},
        {-3.0, ""},
        {1234567890.4, "123456.7890"},
        {std::nan(""), ""},
    };
    for (const auto& [m2, text] : cases)
        EXPECT_EQ(AreaHectaresText(m2), text) << m2;
}

// The map gets one zone, one plot, two valuation districts and two natural districts. It also gets
// three agro groups: one whose parent is "1" and two whose parent is "2".
TEST_F(BlockMap, ObjectTreeRowsAndChoices) {
    Add(kLayerTerrZone, Square(kX, kY, 100));
    Add(kLayerOcDilanka, Square(kX, kY, 100));
    Add(kLayerOcRaion, Square(kX, kY, 50));
    const TFeatureKey d2 = Add(kLayerOcRaion, Square(kX + 50, kY, 50));
    Add(kLayerSelhRaion, Square(kX, kY, 50));
    Add(kLayerSelhRaion, Square(kX + 50, kY, 50));
    Add(kLayerAgroGroup, Square(kX, kY, 50), "1");
    Add(kLayerAgroGroup, Square(kX + 50, kY, 25), "2");
    Add(kLayerAgroGroup, Square(kX + 75, kY, 25), "2");
    // A selected feature comes out as a checked row when the tree is built.
    map.FindLayer(kLayerOcRaion)->SelectionAdd(d2);

    QList<TObjectTreeRow> rows = BuildObjectTreeRows(map, TObjectTreeMode::Delete);
    QStringList shown;
    for (const TObjectTreeRow& r : rows)
        shown << r.Caption + (r.Enabled ? "" : " off") + (r.Checked ? " on" : "");
    // In Delete mode, the zone and plot rows are disabled, and so is the single agro group under
    // natural district 1. Agro groups follow their parent district with a " - " prefix and are
    // numbered within that district.
    EXPECT_EQ(shown,
              QStringList({"Зона #1 off", "Ділянка #1 off", "Оц.район #1", "Оц.район #2 on", "Псг.район #1",
                           " - Агрогрупа #1 off", "Псг.район #2", " - Агрогрупа #1", " - Агрогрупа #2"}));
    EXPECT_EQ(rows[0].Group, "Територіальна зона:");
    EXPECT_EQ(rows[8].District, 2);
    // Row 8 is the second agro group of district 2, which is the third feature on its layer, hence
    // KeyAt(2). The next lines check that row, object reference and feature map onto each other in
    // both directions.
    const auto ref = ObjectOfTreeRow(rows[8]);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->Layer, kLayerAgroGroup);
    EXPECT_EQ(ref->Number, 2);
    EXPECT_EQ(ref->District, 2);
    EXPECT_EQ(FindObjectFeature(map, *ref).Key, map.FindLayer(kLayerAgroGroup)->KeyAt(2));
    EXPECT_EQ(
        ObjectOfFeature({map.FindLayer(kLayerAgroGroup), map.FindLayer(kLayerAgroGroup)->KeyAt(2)})->Number,
        2);

    const QString keepOne = "Не дозвляється видаляти всі блоки групи. Один треба залишити і при необхідності "
                            "оновити межу іншою.";
    struct Case {
        const char* name;
        QList<int> checked;
        QString error;
    };
    // The numbers are row indices in the list above: 2 and 3 are the valuation districts, 4 and 6
    // the natural districts, and 7 and 8 the agro groups of district 2. Checking every block of a
    // group is refused, and so is checking a district together with one of its own agro groups.
    const QList<Case> cases = {
        {"nothing", {}, "Не обрано жодного об'єкту."},
        {"one district", {2}, ""},
        {"both districts", {2, 3}, "Оціночні райони:\r" + keepOne},
        {"both natural districts", {4, 6}, "Природні c-г райони:\r" + keepOne},
        {"all agro groups of one", {7, 8}, "Псг.район #2\r" + keepOne},
        {"district with its agro group",
         {6, 8},
         "Псг.район #2\rНемає сенсу виділяти псг район і вкладені в нього агрогрупи. Всі його агрогрупи "
         "будуть "
         "автоматично видалені."},
        {"one agro group", {8}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row is reset for each case, including row 3, which was checked when the tree was
        // built, so no case inherits an earlier choice.
        for (int i = 0; i < rows.size(); ++i)
            rows[i].Checked = c.checked.contains(i);
        EXPECT_EQ(CheckObjectTreeChoice(rows, TObjectTreeMode::Delete), c.error);
    }

    // In Copy mode with a source object, only the source's row is disabled; the zone and plot rows
    // are enabled here.
    const QList<TObjectTreeRow> copy =
        BuildObjectTreeRows(map, TObjectTreeMode::Copy, TObjectRef{kLayerAgroGroup, 2, 2});
    for (const TObjectTreeRow& r : copy)
        EXPECT_EQ(r.Enabled, !(r.Layer == kLayerAgroGroup && r.Number == 2 && r.District == 2))
            << r.Caption.toStdString();
    EXPECT_EQ(ObjectTreeTopCaption(TObjectTreeMode::Copy), "Скопійювати об'єкт у");
    EXPECT_EQ(ObjectTreeTopCaption(TObjectTreeMode::Delete), "Видалити об'єкт");
}

// The three Checked flags pick the district, agro group and territorial zone sections, in that
// order. A checked zone counts for nothing when the zone is unavailable. A number error still
// reports the chosen section. The district must be one of the listed Districts. The agro code is
// the text before the first "-", and a bare "-" leaves it empty, which is an error.
TEST(AddBlockInput, ChecksInOrder) {
    struct Case {
        const char* name;
        QList<bool> checked;
        bool zone;
        QString km4, klk, district, code;
        QString error;
        TAddBlockSection section;
        QString outCode;
    };
    const QList<Case> cases = {
        {"none",
         {false, false, false},
         true,
         "1",
         "1",
         "",
         "",
         "Не обрано жодного розділу",
         TAddBlockSection::None,
         ""},
        {"zone unavailable",
         {false, false, true},
         false,
         "",
         "",
         "",
         "",
         "Не обрано жодного розділу",
         TAddBlockSection::None,
         ""},
        {"two",
         {true, true, false},
         true,
         "1",
         "1",
         "",
         "",
         "Треба обрати один розділ",
         TAddBlockSection::None,
         ""},
        {"km4 comma", {true, false, false}, true, " 1,2 ", "0.9", "", "", "", TAddBlockSection::District, ""},
        {"klk not a number",
         {true, false, false},
         true,
         "1",
         "x1",
         "",
         "",
         "Значення \"x1\" не є числом",
         TAddBlockSection::District,
         ""},
        {"district off list",
         {false, true, false},
         true,
         "",
         "",
         "4",
         "49",
         "№ району треба обрати зі списку",
         TAddBlockSection::AgroGroup,
         ""},
        {"code from list",
         {false, true, false},
         true,
         "",
         "",
         "2",
         "65.1-Описание",
         "",
         TAddBlockSection::AgroGroup,
         "65.1"},
        {"dash only",
         {false, true, false},
         true,
         "",
         "",
         "2",
         "-",
         "Не введений шифр агрогрупи",
         TAddBlockSection::AgroGroup,
         ""},
        {"zone", {false, false, true}, true, "", "", "", "", "", TAddBlockSection::TerrZone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAddBlockInput in;
        in.Checked = c.checked;
        in.TerrZoneAvailable = c.zone;
        in.Km4 = c.km4;
        in.Klk = c.klk;
        in.District = c.district;
        // The same list for every case, so "4" is off the list and "2" is on it.
        in.Districts = {"1", "2", "3"};
        in.AgroCode = c.code;
        const TAddBlockChoice r = CheckAddBlockInput(in);
        EXPECT_EQ(r.Error, c.error);
        EXPECT_EQ(r.Section, c.section);
        EXPECT_EQ(r.AgroCode, c.outCode);
    }
    // TerrZoneAvailable keeps its default here. The outputs show Km4 trimmed and decimal commas
    // turned into dots.
    TAddBlockInput in;
    in.Checked = {true, false, false};
    in.Km4 = " 1,2 ";
    in.Klk = "0,9";
    EXPECT_EQ(CheckAddBlockInput(in).Km4, "1.2");
    EXPECT_EQ(CheckAddBlockInput(in).Klk, "0.9");
}

// The zone layer is hidden, so only the plot and district come back, in that order. A point 1 km
// away hits nothing.
TEST_F(BlockMap, ObjectsAtPointOnVisibleSelectableLayers) {
    Add(kLayerOcDilanka, Square(kX, kY, 100));
    Add(kLayerOcRaion, Square(kX, kY, 50));
    Add(kLayerTerrZone, Square(kX, kY, 100));
    map.FindLayer(kLayerTerrZone)->Visible = false;
    QStringList names;
    for (const TFoundObject& f : ObjectsAtPoint(map, {kX + 10, kY + 10}))
        names << f.LayerName;
    EXPECT_EQ(names, QStringList({kLayerOcDilanka, kLayerOcRaion}));
    EXPECT_TRUE(ObjectsAtPoint(map, {kX + 1000, kY}).empty());
}
