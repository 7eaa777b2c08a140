/*
 * Checks the map's label and query helpers through their public functions. The range checks either
 * refuse a value, giving a field index, title and message, or rewrite unused negative or blank
 * texts to "0" in place. The query builder turns a list entry into inserted text and a caret
 * position. The map tests build a TMap with one layer of typed fields and features, add computed
 * fields to the layer's dataset, and read them back by feature key, so every field needs a fresh
 * name. The spatial cases replace the layer's selection before each evaluation, and the last test
 * compares the information box lines of a plain layer and a raster layer.
 */
#include "map/LayerSettings.h"
#include "map/MapControl.h"

#include <map>

#include <gtest/gtest.h>

// A case has field -1 when it must be accepted; otherwise it names the field, title and text of
// the first refused value. Cases with two bad values show the checking order. Blank texts are read
// as 0 before any check, so four blanks fail on the maximum. In the last case a zoom minimum of -1
// is reported ahead of a maximum of 0 and an offset of 99.
TEST(LabelRanges, RefusedValuesInTheirOrder) {
    struct Case {
        const char* name;
        TLabelRangeTexts in;
        int field; // -1: accepted
        const char* title;
        const char* text;
    } cases[] = {
        {"defaults", {false, "0", "0", "100", "2"}, -1, "", ""},
        {"empty fields become 0, then the maximum 0 is refused",
         {false, "", "", "", ""},
         LabelFieldMax,
         "Попередження",
         "Значення не може бути меншим або рівним 0."},
        {"maximum 0",
         {false, "0", "0", "0", "0"},
         LabelFieldMax,
         "Попередження",
         "Значення не може бути меншим або рівним 0."},
        {"maximum 32767", {false, "0", "0", "32767", "0"}, -1, "", ""},
        {"maximum 32768",
         {false, "0", "0", "32768", "0"},
         LabelFieldMax,
         "Предупреждение",
         "Значение не может превышать 32767."},
        {"offset 50", {false, "0", "0", "5", "50"}, -1, "", ""},
        {"offset 51",
         {false, "0", "0", "5", "51"},
         LabelFieldOffset,
         "Попередження",
         "Значення не може перевищувати 50."},
        {"offset -1",
         {false, "0", "0", "5", "-1"},
         LabelFieldOffset,
         "Попередження",
         "Значення не може бути меншим за 0."},
        {"negative zoom in use",
         {true, "-1", "10", "5", "0"},
         LabelFieldZoomMin,
         "Попередження",
         "Значення не може бути меншим за 0."},
        {"negative zoom maximum in use",
         {true, "1", "-10", "5", "0"},
         LabelFieldZoomMax,
         "Попередження",
         "Значення не може бути меншим за 0."},
        {"negative zoom not in use is reset", {false, "-1", "-2", "5", "0"}, -1, "", ""},
        {"zoom before maximum",
         {true, "-1", "0", "0", "99"},
         LabelFieldZoomMin,
         "Попередження",
         "Значення не може бути меншим за 0."},
    };
    // The loop takes c by non-const reference because CheckLabelRanges may rewrite its argument,
    // as the reset check below shows.
    for (Case& c : cases) {
        const auto problem = CheckLabelRanges(c.in);
        if (c.field < 0) {
            // The streamed message is evaluated only when the expectation fails, that is when
            // problem holds a value, so the dereference is reached only then.
            EXPECT_FALSE(problem.has_value()) << c.name << ": " << problem->Text.toStdString();
            continue;
        }
        // This is an ASSERT and not an EXPECT because the lines below dereference problem, which
        // must not happen on an empty optional.
        ASSERT_TRUE(problem.has_value()) << c.name;
        EXPECT_EQ(problem->Field, c.field) << c.name;
        EXPECT_EQ(problem->Title, QString(c.title)) << c.name;
        EXPECT_EQ(problem->Text, QString(c.text)) << c.name;
    }
    // With the flag off, the check rewrites the texts in place. The negative zoom minimum, the
    // blank zoom maximum and the blank offset all become "0", and the result is still accepted.
    TLabelRangeTexts reset{false, "-1", "", "5", ""};
    EXPECT_FALSE(CheckLabelRanges(reset));
    EXPECT_EQ(reset.ZoomMin, "0");
    EXPECT_EQ(reset.ZoomMax, "0");
    EXPECT_EQ(reset.Offset, "0");
}

// The layer check keeps the same rule. Unused values are normalised to "0" in place, while in use
// a negative zoom maximum is refused with field index 1, the second of the two texts.
TEST(LayerZoomRange, NegativeOnlyWhileUsed) {
    QString a = "-5", b = "";
    EXPECT_FALSE(CheckLayerZoomRange(false, a, b));
    EXPECT_EQ(a, "0");
    EXPECT_EQ(b, "0");
    a = "1";
    b = "-2";
    const auto p = CheckLayerZoomRange(true, a, b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Field, 1);
}

// The part of an entry after " - " is dropped. Parameter names become sample arguments or blanks
// between commas, and Caret is the cursor offset in the inserted text. For example,
// "Perimeter(obj, \"m\")" has 19 characters, so the caret lands at its end. "Abs()" gets caret 4
// and "CurDate()" caret 8, just inside the parentheses, and "()" puts it between the pair.
TEST(QueryBuilder, InsertionRules) {
    struct Case {
        QString entry, text;
        int caret;
    } cases[] = {
        {"Perimeter(объект, ед.изм.) - периметр", "Perimeter(obj, \"m\")", 19},
        {"Area(объект, ед.изм.) - площадь", "Area(obj, \"sq m\")", 17},
        {"CentroidX(объект) - X центроида", "CentroidX(obj)", 14},
        {"Mid$(строка, начало, кол-во) - подстрока", "Mid$(,,)", 5},
        {"Abs(число) - абсолютное значение", "Abs()", 4},
        {"CurDate() - текущая дата", "CurDate()", 8},
        {"НОВАЯ_СТРОКА", "Chr$(13)", 8},
        {"НОВИЙ_РЯДОК", "Chr$(13)", 8},
        {"AND - и", "AND", 3},
        {"<=", "<=", 2},
        {"()", "()", 1},
        {"\"sq m\"", "\"sq m\"", 6},
        {"FIO", "FIO", 3},
    };
    for (const Case& c : cases) {
        const TQueryInsertion ins = QueryInsertion(c.entry);
        EXPECT_EQ(ins.Text, c.text) << c.entry.toStdString();
        EXPECT_EQ(ins.Caret, c.caret) << c.entry.toStdString();
    }
    // CR LF line breaks are folded to a single LF in the expression text, and the quotes pass
    // through unchanged.
    EXPECT_EQ(QueryExpressionText("\"a\"+\r\nb"), "\"a\"+\nb");
}

// Every function and operator the builder offers makes an expression the map accepts and
// evaluates; the values of a few are checked.
TEST(QueryBuilder, EveryOfferedFunctionEvaluatesOnTheMap) {
    TMap map;
    TMapLayerInfo info;
    info.Name = "L";
    TMapField fio;
    fio.Name = "FIO";
    fio.Width = 40;
    TMapField num;
    num.Name = "n";
    num.Type = TFieldType::Float;
    info.Fields = {fio, num};
    TMapLayer* layer = map.AddLayer(info);
    // The region is a 20 by 10 rectangle, so its area is 200. FIO has two leading spaces and one
    // trailing space, and n is 0. The checked values below depend on these numbers.
    const TFeatureKey k = layer->AddFeature(
        TMapFeature::MakeRegion({{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}, DefaultMapStyle()),
        {QString("  іван петренко "), 0.0});
    // An argument list for each kind of parameter name in the entries.
    auto argFor = [](const QString& p) -> QString {
        if (p == "объект") return "obj";
        if (p == "ед.изм.") return "\"m\"";
        if (p == "строка") return "FIO";
        if (p == "дата") return "\"13.12.2026\"";
        if (p == "шаблон") return "\"#,##0.00\"";
        if (p == "код") return "65";
        // Any other parameter name gets a number, so numeric functions receive 0.5.
        return "0.5";
    };
    int i = 0;
    for (const QString& entry : QueryFunctionEntries()) {
        // Only the call before the description is kept. For entries with parentheses, chopped(1)
        // drops the closing parenthesis and each parameter name is replaced by an argument. For
        // example, "Mid$(строка, начало, кол-во)" becomes Mid$(FIO, 0.5, 0.5).
        QString call = entry.section(" - ", 0, 0);
        if (call.contains('(')) {
            const QString name = call.left(call.indexOf('('));
            const QStringList params =
                call.mid(call.indexOf('(') + 1).chopped(1).split(", ", Qt::SkipEmptyParts);
            QStringList args;
            for (const QString& p : params)
                args << (name == "Area" && p == "ед.изм." ? QString("\"sq m\"") : argFor(p));
            // InStr and StringToDate get whole argument lists of their own, replacing what the
            // parameter names produced.
            if (name == "InStr") args = {"1", "FIO", "\"п\""};
            if (name == "StringToDate") args = {"\"13.12.2026\""};
            call = name + "(" + args.join(", ") + ")";
        } else {
            // Entries without parentheses go through the same insertion rule the builder uses.
            call = QueryInsertion(entry).Text;
            // The object operands stand beside a spatial comparison.
            if (call == "Selection") call = "obj WITHIN Selection";
            if (call == "Obj") call = "Obj CONTAINS obj";
        }
        // The counter i is shared by every loop in this test, so each computed field gets a
        // distinct name.
        const QString field = QString("f%1").arg(++i);
        // A thrown TMapError becomes a test failure carrying both the expression and the map's own
        // message.
        try {
            layer->Dataset().AddComputedField(field, call);
        } catch (const TMapError& e) {
            FAIL() << call.toStdString() << ": " << e.Text().toStdString();
        }
        // Evaluation for feature k must succeed as well, not just the adding of the field.
        EXPECT_NO_THROW(layer->Dataset().Value(k, field)) << call.toStdString();
    }
    for (const QString& op : QueryOperatorEntries()) {
        const QString o = QueryInsertion(op).Text;
        // Spatial operators get object operands on both sides. The grouping pair wraps an
        // arithmetic term, NOT takes a comparison and the line break constant stands alone. Every
        // other operator is placed between two numeric terms.
        const bool spatial = o.contains("CONTAINS") || o.contains("WITHIN") || o == "INTERSECTS";
        const QString expr = o == "()"         ? "(n + 1)"
                             : o == "NOT"      ? "NOT n > 1"
                             : o == "Chr$(13)" ? o
                             : spatial         ? "obj " + o + " Selection"
                                               : "n + 1 " + o + " 2";
        ASSERT_NO_THROW(layer->Dataset().AddComputedField(QString("f%1").arg(++i), expr))
            << expr.toStdString();
    }
    for (const QString& unit : QueryUnitEntries()) {
        if (unit.isEmpty()) continue;
        // Units with the sq prefix and the named land measures go to Area; all other non-empty
        // units go to Perimeter.
        const QString expr = unit.startsWith("\"sq") || unit == "\"acre\"" || unit == "\"hectare\"" ||
                                     unit == "\"perch\"" || unit == "\"rood\""
                                 ? "Area(obj, " + unit + ")"
                                 : "Perimeter(obj, " + unit + ")";
        ASSERT_NO_THROW(layer->Dataset().AddComputedField(QString("f%1").arg(++i), expr))
            << expr.toStdString();
    }

    struct Value {
        const char* expression;
        QVariant expected;
    } values[] = {
        {"Abs(-2.5)", 2.5},
        {"Int(-2.5) + Fix(-2.5)", -5.0},
        {"Sgn(-3) * 10 + Sgn(0)", -10.0},
        {"Sqr(16) + Exp(0) + Log(1)", 5.0},
        {"Maximum(3, 7) - Minimum(3, 7)", 4.0},
        {"7 \\ 2 + 2 ^ 3", 11.0},
        {"InStr(1, FIO, \"пет\")", 8.0},
        {"Proper$(LTrim$(RTrim$(FIO)))", QString("Іван Петренко")},
        {"\"[\" + Space$(2) + \"]\"", QString("[  ]")},
        {"StringCompare(\"a\", \"b\")", -1.0},
        {"Format$(1234.5, \"#,##0.00\")", QString("1,234.50")},
        {"FormatNumber$(1234567.25)", QString("1,234,567.25")},
        {"FormatDate$(StringToDate(\"2026-12-13\"))", QString("13.12.2026")},
        {"Day(\"13.12.2026\") + Month(\"13.12.2026\") * 100 + Year(\"13.12.2026\") * 10000", 20261213.0},
        {"Weekday(\"13.12.2026\")", 1.0}, // a Sunday
        {"ObjectType(obj)", QString("region")},
        {"Area(obj, \"sq m\") = 200 AND NOT (n > 0) OR 1 = 2", true},
        {"FIO LIKE \"%петр%\"", true},
        {"\"ПІБ: \" + LTrim$(FIO) + Chr$(13) + \"Площа: \" + Area(obj, \"sq m\")",
         QString("іван петренко \rПлоща: 200").prepend("ПІБ: ")},
    };
    for (const Value& v : values) {
        const QString field = QString("v%1").arg(++i);
        ASSERT_NO_THROW(layer->Dataset().AddComputedField(field, v.expression)) << v.expression;
        const QVariant got = layer->Dataset().Value(k, field);
        // Numbers are compared within 1e-9, so floating results need not match exactly; other
        // values are compared by their bool or string form.
        if (v.expected.typeId() == QMetaType::Double)
            EXPECT_NEAR(got.toDouble(), v.expected.toDouble(), 1e-9) << v.expression;
        else if (v.expected.typeId() == QMetaType::Bool)
            EXPECT_EQ(got.toBool(), v.expected.toBool()) << v.expression;
        else
            EXPECT_EQ(got.toString(), v.expected.toString()) << v.expression;
    }
}

// The spatial comparisons on a table of shapes: each case selects one object on the map and
// asks the comparison of another object with the selection.
TEST(QueryBuilder, SpatialOperatorsOnATableOfShapes) {
    TMap map;
    TMapLayerInfo info;
    info.Name = "Фігури";
    TMapField name;
    name.Name = "name";
    name.Width = 10;
    info.Fields = {name};
    TMapLayer* layer = map.AddLayer(info);
    const TMapStyle s = DefaultMapStyle();
    // The first corner is repeated as the last point to close the ring.
    auto square = [](double x1, double y1, double x2, double y2) {
        return TMapPoints{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    };
    // The donut is a 100 by 100 square with a 40 by 40 hole added as a second part. "hole" lies in
    // the hole and "ring" in the solid band, so the cases show that the hole counts as outside.
    TMapFeature donut = TMapFeature::MakeRegion(square(300, 0, 400, 100), s);
    donut.AddPart(square(330, 30, 370, 70));
    const std::vector<std::pair<QString, TMapFeature>> shapes{
        {"big", TMapFeature::MakeRegion(square(0, 0, 100, 100), s)},
        {"inner", TMapFeature::MakeRegion(square(10, 10, 20, 20), s)},
        {"corner", TMapFeature::MakeRegion(square(80, 80, 110, 110), s)},  // centroid inside big
        {"outside", TMapFeature::MakeRegion(square(90, 40, 120, 60), s)},  // centroid outside big
        {"touching", TMapFeature::MakeRegion(square(100, 0, 110, 10), s)}, // shares an edge with big
        {"far", TMapFeature::MakeRegion(square(200, 200, 210, 210), s)},
        {"line", TMapFeature::MakeLine({{30, 30}, {150, 30}}, s)}, // centroid (90, 30) inside big
        {"point", TMapFeature::MakePoint({50, 50}, s)},
        {"donut", donut},
        {"hole", TMapFeature::MakePoint({350, 50}, s)},
        {"ring", TMapFeature::MakePoint({310, 10}, s)},
    };
    // Cases refer to features by name; at() throws on an unknown name instead of inserting one.
    std::map<QString, TFeatureKey> keys;
    for (const auto& [n, f] : shapes)
        keys[n] = layer->AddFeature(f, {n});

    // Going by the centroid notes on the shapes, WITHIN and CONTAINS follow the centroid of the
    // object. The ENTIRELY and ENTIRE forms need the whole shape, while the PARTLY and PART forms
    // and INTERSECTS accept any overlap. Sharing an edge counts as intersecting but not as within.
    struct Case {
        const char* object;
        const char* op;
        std::vector<const char*> selected;
        bool expected;
    } cases[] = {
        {"inner", "WITHIN", {"big"}, true},
        {"inner", "ENTIRELY WITHIN", {"big"}, true},
        {"big", "CONTAINS", {"inner"}, true},
        {"big", "CONTAINS ENTIRE", {"inner"}, true},
        {"inner", "CONTAINS", {"big"}, false},
        {"corner", "WITHIN", {"big"}, true},
        {"corner", "ENTIRELY WITHIN", {"big"}, false},
        {"corner", "PARTLY WITHIN", {"big"}, true},
        {"big", "CONTAINS", {"corner"}, true},
        {"big", "CONTAINS ENTIRE", {"corner"}, false},
        {"big", "CONTAINS PART", {"corner"}, true},
        {"outside", "WITHIN", {"big"}, false},
        {"outside", "PARTLY WITHIN", {"big"}, true},
        {"big", "CONTAINS", {"outside"}, false},
        {"outside", "INTERSECTS", {"big"}, true},
        {"touching", "INTERSECTS", {"big"}, true},
        {"touching", "WITHIN", {"big"}, false},
        {"far", "INTERSECTS", {"big"}, false},
        {"far", "PARTLY WITHIN", {"big"}, false},
        {"big", "CONTAINS PART", {"far"}, false},
        {"line", "WITHIN", {"big"}, true},
        {"line", "ENTIRELY WITHIN", {"big"}, false},
        {"line", "INTERSECTS", {"big"}, true},
        {"big", "CONTAINS ENTIRE", {"line"}, false},
        {"point", "WITHIN", {"big"}, true},
        {"point", "ENTIRELY WITHIN", {"big"}, true},
        {"big", "CONTAINS", {"point"}, true},
        {"point", "WITHIN", {"inner"}, false},
        {"hole", "WITHIN", {"donut"}, false},
        {"hole", "INTERSECTS", {"donut"}, false},
        {"ring", "WITHIN", {"donut"}, true},
        {"point", "WITHIN", {"far", "big"}, true}, // any selected object answers
        {"point", "WITHIN", {"far", "inner"}, false},
        {"point", "WITHIN", {}, false}, // nothing selected
    };
    int i = 0;
    for (const Case& c : cases) {
        std::vector<TFeatureKey> selected;
        for (const char* n : c.selected)
            selected.push_back(keys.at(n));
        // Clearing and then replacing keeps the previous case's selection out of this evaluation.
        map.ClearSelection();
        layer->SelectionReplace(selected);
        const QString field = QString("s%1").arg(++i);
        const QString expression = QString("obj %1 Selection").arg(c.op);
        ASSERT_NO_THROW(layer->Dataset().AddComputedField(field, expression)) << expression.toStdString();
        const QVariant value = layer->Dataset().Value(keys.at(c.object), field);
        // The result must be a real boolean, not just a value that converts to true.
        EXPECT_EQ(value.typeId(), QMetaType::Bool);
        EXPECT_EQ(value.toBool(), c.expected) << c.object << " " << c.op << " " << c.selected.size();
        // The selection on either side gives the mirrored answer.
        if (c.selected.size() == 1 && QString(c.op) == "WITHIN") {
            const QString mirrored = QString("m%1").arg(i);
            layer->Dataset().AddComputedField(mirrored, "Selection CONTAINS obj");
            EXPECT_EQ(layer->Dataset().Value(keys.at(c.object), mirrored).toBool(), c.expected) << c.object;
        }
    }

    // Obj is the object itself, in any letter case, and the comparisons join the other operators.
    map.ClearSelection();
    layer->SelectionReplace({keys.at("big")});
    // Here "Obj", "within" and "selection" are written in mixed case. For "point" with big
    // selected, the object is within the selection and the name matches, so the result is true.
    // For "inner" the name differs, and NOT obj INTERSECTS obj is false because the object
    // intersects itself, so the result is false.
    layer->Dataset().AddComputedField("joined",
                                      "Obj within selection AND name = \"point\" OR NOT obj INTERSECTS obj");
    EXPECT_TRUE(layer->Dataset().Value(keys.at("point"), "joined").toBool());
    EXPECT_FALSE(layer->Dataset().Value(keys.at("inner"), "joined").toBool());
    // The text form of a true result is "T".
    EXPECT_EQ(layer->Dataset().Text(keys.at("point"), "joined"), "T");

    // Only objects are compared, and the objects stand only where they mean something.
    for (const char* refused : {"name CONTAINS obj", "obj WITHIN 1", "obj ENTIRELY obj", "Selection", "obj",
                                "Area(Selection)", "Str$(Selection)", "obj WITHIN Selection + 1"}) {
        try {
            layer->Dataset().CheckExpression(refused);
            ADD_FAILURE() << refused << " was taken";
        } catch (const TMapError& e) {
            EXPECT_TRUE(e.Text().startsWith(QString("Вираз \"%1\" не підтримується: ").arg(refused)))
                << e.Text().toStdString();
        }
    }
}

// n is 0 on the only feature, so these expressions fail only when evaluated. They cover division
// and integer division by zero, 0 to a negative power, Log of 0, the square root of -1, Acos of 2,
// unreadable or impossible dates, a refused format pattern, a negative character code and an
// exponent beyond the double range. Adding each field succeeds, reading the value throws a
// TMapError with a message, and Text returns an empty string.
TEST(QueryBuilder, ValuesThatDoNotExistGiveAMessageNeverACrash) {
    TMap map;
    TMapLayerInfo info;
    info.Name = "L";
    TMapField num;
    num.Name = "n";
    num.Type = TFieldType::Float;
    info.Fields = {num};
    TMapLayer* layer = map.AddLayer(info);
    const TFeatureKey k = layer->AddFeature(TMapFeature::MakePoint({1, 2}, DefaultMapStyle()), {0.0});
    const char* expressions[] = {
        "1 / n",
        "1 \\ n",
        "n ^ -1",
        "Log(n)",
        "Sqr(n - 1)",
        "Acos(n + 2)",
        "StringToDate(\"вчора\")",
        "Day(\"31.02.2026\")",
        "Format$(1, \"abc\")",
        "Chr$(-1)",
        "Exp(1000)",
    };
    int i = 0;
    for (const char* e : expressions) {
        const QString field = QString("e%1").arg(++i);
        ASSERT_NO_THROW(layer->Dataset().AddComputedField(field, e)) << e;
        try {
            layer->Dataset().Value(k, field);
            ADD_FAILURE() << e << " gave a value";
        } catch (const TMapError& error) {
            EXPECT_FALSE(error.Text().isEmpty()) << e;
        }
        EXPECT_EQ(layer->Dataset().Text(k, field), "") << e << ": the grid and the labels show nothing";
    }
    // The builder's check finds such an expression before it becomes a field, naming the object.
    layer->AddFeature(TMapFeature::MakePoint({3, 4}, DefaultMapStyle()), {2.0});
    try {
        layer->Dataset().CheckExpression("1 / (n - 2)");
        ADD_FAILURE() << "a division by zero was taken";
    } catch (const TMapError& e) {
        EXPECT_EQ(e.Text(), "об'єкт 2 шару \"L\": Ділення на нуль у виразі");
    }
    EXPECT_NO_THROW(layer->Dataset().CheckExpression("1 / (n + 1)"));
}

// A plain layer lists its name, table type, the projection text passed in, the object count, and a
// marker in place of a missing file. A raster layer drops the count line and shows its file name.
TEST(LayerInfo, LinesOfTheInformationBox) {
    TMap map;
    TMapLayerInfo info;
    info.Name = "Ділянка";
    TMapLayer* layer = map.AddLayer(info);
    layer->AddFeature(TMapFeature::MakePoint({1, 2}, DefaultMapStyle()));
    const QStringList expected{"Ім'я: Ділянка", "Тип таблиці: Звичайна", "Проекція: План",
                               "Кіл-ть об'єктів: 1", "Файл: (ТИМЧАСОВИЙ)"};
    EXPECT_EQ(LayerInfoLines(*layer, "План"), expected);
    layer->Kind = TLayerKind::Raster;
    layer->FileName = "/tmp/a.tif";
    const QStringList raster{"Ім'я: Ділянка", "Тип таблиці: Растр", "Проекція: План", "Файл: /tmp/a.tif"};
    EXPECT_EQ(LayerInfoLines(*layer, "План"), raster);
}
