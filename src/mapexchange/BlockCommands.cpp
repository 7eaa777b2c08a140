/*
 * Helpers behind the block commands on the exchange file's thematic layers: the area in hectares,
 * the geometry a new block takes, the rows of the copy/delete object tree and the check of a
 * choice made in it, and the check of the add-block form. Objects are addressed as a layer and a
 * 1-based number in the layer's key order. Agro groups are numbered within their district, which
 * is given by the text field "parent". BuildObjectTreeRows, ObjectOfTreeRow, FindObjectFeature and
 * ObjectOfFeature all count this way, so a row's caption number and the feature it names stay
 * matched.
 */
#include "mapexchange/BlockCommands.h"

#include "common/NumberFormat.h"
#include "map/MapGeometry.h"
#include "map/MapLayer.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/ObjectBlocks.h"

#include <cmath>

namespace {

const QString kNoPlot = QStringLiteral("Відсутній об'єкт ділянки.");

// A feature with no "parent" text counts as belonging to district 1.
QString ParentOf(const TMapLayer& layer, TFeatureKey key) {
    QString parent = layer.Dataset().Text(key, QStringLiteral("parent"));
    return parent.isEmpty() ? QStringLiteral("1") : parent;
}

const TMapFeature* FirstPlot(TMap& map) {
    TMapLayer* plot = map.FindLayer(kLayerOcDilanka);
    // The plot is the first feature in the layer's key order; the result is null when the layer is
    // missing or empty.
    return plot && plot->FeatureCount() > 0 ? plot->FindFeature(plot->KeyAt(0)) : nullptr;
}

// The hint of a disabled row: the only object of its layer stays in the file.
QString KeepOneNote(const QString& layer) {
    // A non-empty text from LastObjectRefusal takes precedence over the two fixed notes.
    const QString why = LastObjectRefusal(layer);
    if (!why.isEmpty()) return why;
    if (layer == kLayerOcDilanka) return QStringLiteral("Оціночна ділянка завжди залишається у файлі.");
    return QStringLiteral("Один об'єкт шару треба залишити і при необхідності оновити межу іншою.");
}

} // namespace

QString AreaHectaresText(double squareMetres) {
    // Far beyond any plot; keeps the whole square metres inside a 64-bit count.
    if (!std::isfinite(squareMetres) || squareMetres <= 0 || squareMetres > 1e15) return {};
    const qint64 whole = static_cast<qint64>(RoundDecimal(squareMetres, 0));
    // A positive area that rounds to zero whole square metres still gives no text. For whole =
    // 12346 the text is "1.2346": 12346 / 10000 gives 1, and the remainder 2346 is padded to four
    // digits, so 500 gives "0.0500".
    if (whole <= 0) return {};
    return QString::number(whole / 10000) + QLatin1Char('.') +
           QStringLiteral("%1").arg(whole % 10000, 4, 10, QLatin1Char('0'));
}

TBlockGeometry TakeBlockGeometry(TMap& map, TBlockGeometrySource source, const TMapFeatureRef& selected) {
    TBlockGeometry g;
    // Every path returns a copy of g. done fills the area and then either the feature with its
    // hectare text or the given zero-area message.
    auto done = [&map, &g](const TMapFeature& f, const QString& zeroArea) {
        g.Area = FeatureArea(map, f);
        // An area that the file would show as 0.0000 ha is no area either.
        const QString hectares = g.Area > 0 ? AreaHectaresText(g.Area) : QString();
        if (hectares.isEmpty()) {
            g.Error = zeroArea;
            return g;
        }
        g.Feature = f;
        g.AreaText = hectares;
        return g;
    };
    // Plot takes the first plot feature and Selected the selected one. Any other source takes the
    // overlap of the selected region with the plot region.
    if (source == TBlockGeometrySource::Plot) {
        const TMapFeature* plot = FirstPlot(map);
        if (!plot) {
            g.Error = kNoPlot;
            return g;
        }
        return done(*plot, QStringLiteral("Об'єкт ділянки не має площі."));
    }
    const TMapFeature* chosen = selected.IsValid() ? selected.Feature() : nullptr;
    if (!chosen) {
        g.Error = QStringLiteral("Відсутній виділений об'єкт.");
        return g;
    }
    if (source == TBlockGeometrySource::Selected)
        return done(*chosen, QStringLiteral("Виділений об'єкт не має площі."));
    const TMapFeature* plot = FirstPlot(map);
    if (!plot) {
        g.Error = kNoPlot;
        return g;
    }
    const QString notMade = QStringLiteral("Обрізаний об'єкт не створено.\r");
    std::optional<TMapFeature> part;
    try {
        // Only two regions that intersect are clipped; any other pair gets the not-intersecting
        // message at once. A TMapError from the geometry code, or an empty result, is reported as
        // a clipped object without area.
        if (chosen->Type == TFeatureType::Region && plot->Type == TFeatureType::Region &&
            RegionsIntersect(*chosen, *plot))
            part = RegionIntersection(*chosen, *plot);
        else {
            g.Error = notMade + QStringLiteral("Можливо виділений не пересікається з ділянкою.");
            return g;
        }
    } catch (const TMapError&) {
        part.reset();
    }
    if (!part) {
        g.Error = notMade + QStringLiteral("Отриманий об'єкт не має площі.");
        return g;
    }
    // The clipped piece takes the selected feature's style.
    part->Style = chosen->Style;
    return done(*part, notMade + QStringLiteral("Отриманий об'єкт не має площі."));
}

QString ObjectTreeTopCaption(TObjectTreeMode mode) {
    return mode == TObjectTreeMode::Copy ? QStringLiteral("Скопійювати об'єкт у")
                                         : QStringLiteral("Видалити об'єкт");
}

QList<TObjectTreeRow> BuildObjectTreeRows(TMap& map, TObjectTreeMode mode, const TObjectRef& source) {
    QList<TObjectTreeRow> rows;
    const bool del = mode == TObjectTreeMode::Delete;
    // Rows come in the fixed group order of the calls below, with each feature numbered from 1. In
    // Delete mode a row is enabled only when its layer has more than one feature, and its tick
    // starts from the map selection. In Copy mode every row but the source is enabled.
    auto plain = [&](const QString& layerName, const QString& group, const QString& word) {
        TMapLayer* layer = map.FindLayer(layerName);
        if (!layer) return;
        const std::vector<TFeatureKey> keys = layer->FeatureKeys();
        int n = 0;
        for (TFeatureKey k : keys) {
            TObjectTreeRow r;
            r.Group = group;
            r.Caption = word + QStringLiteral(" #") + QString::number(++n);
            r.Layer = layerName;
            r.Number = n;
            r.IsSource = source.Layer == layerName && source.Number == n;
            if (del) {
                r.Enabled = keys.size() > 1;
                r.Checked = r.Enabled && layer->IsSelected(k);
                if (!r.Enabled) r.Note = KeepOneNote(layerName);
            } else {
                r.Enabled = !r.IsSource;
            }
            rows << r;
            // Each agricultural district is followed by its agro groups, those whose parent equals
            // the district number, numbered from 1 within it. A district 2 with three groups lists
            // " - Агрогрупа #1" to "#3", each with District 2.
            if (layerName != kLayerSelhRaion) continue;
            TMapLayer* agro = map.FindLayer(kLayerAgroGroup);
            if (!agro) continue;
            std::vector<TFeatureKey> own;
            for (TFeatureKey a : agro->FeatureKeys())
                if (ParentOf(*agro, a) == QString::number(n)) own.push_back(a);
            int j = 0;
            for (TFeatureKey a : own) {
                TObjectTreeRow g;
                g.Group = group;
                g.Caption = QStringLiteral(" - Агрогрупа #") + QString::number(++j);
                g.Layer = kLayerAgroGroup;
                g.Number = j;
                g.District = n;
                g.IsSource = source.Layer == kLayerAgroGroup && source.Number == j && source.District == n;
                if (del) {
                    // The only agro group of a district cannot be deleted and carries the note
                    // instead.
                    g.Enabled = !(own.size() == 1 && j == 1);
                    if (!g.Enabled) g.Note = KeepOneNote(kLayerAgroGroup);
                    g.Checked = g.Enabled && own.size() > 1 && agro->IsSelected(a);
                } else {
                    g.Enabled = !g.IsSource;
                }
                rows << g;
            }
        }
    };
    plain(kLayerTerrZone, QStringLiteral("Територіальна зона:"), QStringLiteral("Зона"));
    plain(kLayerOcDilanka, QStringLiteral("Оціночна ділянка:"), QStringLiteral("Ділянка"));
    plain(kLayerOcRaion, QStringLiteral("Оціночні райони:"), QStringLiteral("Оц.район"));
    plain(kLayerSelhRaion, QStringLiteral("Природні c-г райони:"), QStringLiteral("Псг.район"));
    return rows;
}

QString CheckObjectTreeChoice(const QList<TObjectTreeRow>& rows, TObjectTreeMode mode) {
    bool any = false;
    for (const TObjectTreeRow& r : rows)
        any = any || r.Checked;
    // Choosing nothing is refused in both modes; Copy needs no further check.
    if (!any) return QStringLiteral("Не обрано жодного об'єкту.");
    if (mode != TObjectTreeMode::Delete) return {};
    const QString keepOne = QStringLiteral(
        "Не дозвляється видаляти всі блоки групи. Один треба залишити і при необхідності оновити "
        "межу іншою.");
    // Whole groups (the objects of one layer, not their agro groups).
    QStringList groups;
    for (const TObjectTreeRow& r : rows)
        if (r.Layer != kLayerAgroGroup && !groups.contains(r.Group)) groups << r.Group;
    // A group whose non-agro rows are all ticked would lose every object, so the first such group
    // in row order is named in the refusal. For example, two zones both ticked give the zone group
    // caption followed by keepOne.
    for (const QString& group : groups) {
        bool all = true;
        for (const TObjectTreeRow& r : rows)
            if (r.Group == group && r.Layer != kLayerAgroGroup) all = all && r.Checked;
        if (all) return group + QLatin1Char('\r') + keepOne;
    }
    // For each agricultural district, ticking it together with any of its agro groups is refused,
    // since its groups go with it. Ticking all its agro groups without it is refused as emptying
    // the district.
    for (const TObjectTreeRow& d : rows) {
        if (d.Layer != kLayerSelhRaion) continue;
        bool all = true, some = false, hasAgro = false;
        for (const TObjectTreeRow& r : rows) {
            if (r.Layer != kLayerAgroGroup || r.District != d.Number) continue;
            hasAgro = true;
            all = all && r.Checked;
            some = some || r.Checked;
        }
        if (d.Checked && some)
            return d.Caption + QLatin1Char('\r') +
                   QStringLiteral(
                       "Немає сенсу виділяти псг район і вкладені в нього агрогрупи. Всі його агрогрупи "
                       "будуть автоматично видалені.");
        if (hasAgro && all)
            return QStringLiteral("Псг.район #") + QString::number(d.Number) + QLatin1Char('\r') + keepOne;
    }
    return {};
}

std::optional<TObjectRef> ObjectOfTreeRow(const TObjectTreeRow& row) {
    // The number is read after the first '#' and the layer from a word in the caption. So " -
    // Агрогрупа #3" on a row of district 2 gives agro group 3 of district 2, and "Ділянка #1"
    // gives plot 1 with district 0. A caption with no '#', no positive number or no known word
    // gives nothing.
    const int hash = row.Caption.indexOf(QLatin1Char('#'));
    if (hash < 0) return std::nullopt;
    bool ok = false;
    const int number = row.Caption.mid(hash + 1).trimmed().toInt(&ok);
    if (!ok || number < 1) return std::nullopt;
    const QList<QPair<QString, QString>> words = {{QStringLiteral("Агрогрупа"), kLayerAgroGroup},
                                                  {QStringLiteral("Псг.район"), kLayerSelhRaion},
                                                  {QStringLiteral("Оц.район"), kLayerOcRaion},
                                                  {QStringLiteral("Ділянка"), kLayerOcDilanka},
                                                  {QStringLiteral("Зона"), kLayerTerrZone}};
    for (const auto& [word, layer] : words)
        if (row.Caption.contains(word))
            return TObjectRef{layer, number, layer == kLayerAgroGroup ? row.District : 0};
    return std::nullopt;
}

TMapFeatureRef FindObjectFeature(TMap& map, const TObjectRef& object) {
    TMapLayer* layer = map.FindLayer(object.Layer);
    if (!layer) return {};
    int n = 0;
    // Counting skips agro groups of other districts, so Number is the position within the
    // district, as the tree rows number them. A missing layer or a number past the end gives an
    // empty reference.
    for (TFeatureKey k : layer->FeatureKeys()) {
        if (object.Layer == kLayerAgroGroup && ParentOf(*layer, k) != QString::number(object.District))
            continue;
        if (++n == object.Number) return {layer, k};
    }
    return {};
}

std::optional<TObjectRef> ObjectOfFeature(const TMapFeatureRef& feature) {
    if (!feature.IsValid() || !ThematicLayerNames().contains(feature.Layer->Name)) return std::nullopt;
    TMapLayer& layer = *feature.Layer;
    const bool agro = layer.Name == kLayerAgroGroup;
    const QString parent = ParentOf(layer, feature.Key);
    int n = 0;
    // Keys are counted as in FindObjectFeature, within the feature's own district for agro groups.
    // Only features of thematic layers get a reference.
    for (TFeatureKey k : layer.FeatureKeys()) {
        if (agro && ParentOf(layer, k) != parent) continue;
        ++n;
        if (k == feature.Key) return TObjectRef{layer.Name, n, agro ? parent.toInt() : 0};
    }
    return std::nullopt;
}

TAddBlockChoice CheckAddBlockInput(const TAddBlockInput& in) {
    TAddBlockChoice c;
    int count = 0;
    // Sections 0 to 2 map onto TAddBlockSection by index. Section 2 counts only when
    // TerrZoneAvailable, so a tick on it is otherwise ignored, and exactly one counted tick is
    // accepted.
    for (int i = 0; i < 3; ++i) {
        const bool available = i != 2 || in.TerrZoneAvailable;
        if (available && in.Checked.value(i)) {
            ++count;
            c.Section = static_cast<TAddBlockSection>(i);
        }
    }
    if (count == 0) {
        c.Section = TAddBlockSection::None;
        c.Error = QStringLiteral("Не обрано жодного розділу");
        return c;
    }
    if (count > 1) {
        c.Section = TAddBlockSection::None;
        c.Error = QStringLiteral("Треба обрати один розділ");
        return c;
    }
    if (c.Section == TAddBlockSection::District) {
        c.Number = in.Number.trimmed();
        // Decimal commas become points before ParseNumber, so "1,25" is checked as "1.25". The
        // first value that does not parse is named in the error; Number is only trimmed.
        c.Km4 = QString(in.Km4).replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
        c.Klk = QString(in.Klk).replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
        for (const QString& v : {c.Km4, c.Klk}) {
            bool ok = false;
            ParseNumber(v, &ok);
            if (!ok) {
                c.Error = QStringLiteral("Значення \"") + v + QStringLiteral("\" не є числом");
                return c;
            }
        }
    } else if (c.Section == TAddBlockSection::AgroGroup) {
        // The district must be one of the offered numbers, and an empty one is refused too.
        if (!in.Districts.contains(in.District.trimmed()) || in.District.trimmed().isEmpty()) {
            c.Error = QStringLiteral("№ району треба обрати зі списку");
            return c;
        }
        c.District = in.District.trimmed().toInt();
        // Only the text before the first '-' is the code, so "12 - description" gives "12".
        c.AgroCode = in.AgroCode.section(QLatin1Char('-'), 0, 0).trimmed();
        if (c.AgroCode.isEmpty()) {
            c.Error = QStringLiteral("Не введений шифр агрогрупи");
            return c;
        }
    }
    return c;
}

std::vector<TFoundObject> ObjectsAtPoint(TMap& map, const TMapPoint& point, double tolerance) {
    std::vector<TFoundObject> found;
    for (int i = 0; i < map.LayerCount(); ++i) {
        TMapLayer* l = map.LayerAt(i);
        // Only normal, visible, selectable layers are searched, in the map's layer order, and each
        // hit is paired with its layer's name.
        if (l->Kind != TLayerKind::Normal || !l->Visible || !l->Selectable) continue;
        for (TFeatureKey k : l->SearchAtPoint(point, tolerance))
            found.push_back({l->Name, {l, k}});
    }
    return found;
}
