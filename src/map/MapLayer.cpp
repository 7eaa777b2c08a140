/*
 * Keeps a layer's features together with their attribute table. Entries sit in a vector sorted by
 * key. Keys come from a counter that grows with each AddFeature, so appending keeps the order, and
 * every look-up by key is a binary search through IndexOf. The dataset keeps its rows inside the
 * entries and evaluates computed fields through TMapExpression, reaching other fields of the same
 * feature and the selection of the map. The layer bounds and the spatial index are caches that are
 * rebuilt lazily once marked dirty. The selection is a sorted key vector, and each change to it
 * notifies the map.
 */
#include "map/MapLayer.h"

#include <QDate>

#include "map/MapControl.h"

#include "common/NumberFormat.h"

#include <algorithm>
#include <cmath>

// ---- dataset

int TMapDataset::FieldIndex(const QString& name) const {
    // Linear scan that ignores case and returns the first match; AddField refuses names equal up
    // to case, so at most one field can match.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

void TMapDataset::AddField(const TMapField& field) {
    // A name made only of whitespace is refused like an empty one.
    if (field.Name.trimmed().isEmpty()) throw TMapError(QStringLiteral("Порожня назва поля"));
    if (FieldIndex(field.Name) >= 0)
        throw TMapError(QStringLiteral("Поле \"%1\" вже є у наборі даних \"%2\"").arg(field.Name, name_));
    std::shared_ptr<const TMapExpression> expr;
    // The field is not yet in fields_ while its expression is parsed, so the resolver cannot find
    // the field's own name; if Parse throws, nothing is added.
    if (field.IsComputed())
        expr = TMapExpression::Parse(field.Expression, [this](const QString& n) { return FieldIndex(n); });
    fields_.push_back(field);
    // expressions_ stays parallel to fields_, holding a null pointer for each stored field.
    expressions_.push_back(expr);
}

void TMapDataset::AddTextField(const QString& name, int width) {
    TMapField f;
    f.Name = name;
    f.Type = TFieldType::String;
    f.Width = width;
    AddField(f);
}

void TMapDataset::AddComputedField(const QString& name, const QString& expression) {
    TMapField f;
    f.Name = name;
    f.Type = TFieldType::String;
    // IsComputed tests for non-empty text, so an empty expression is replaced by a single space to
    // keep the field computed.
    f.Expression = expression.isEmpty() ? QStringLiteral(" ") : expression;
    AddField(f);
}

// Converts a value to the field's type before it is kept; invalid and null values become a null
// QVariant. For example, "abcdefg" in a String field of width 5 becomes "abcde", and dates pass
// through unchanged.
QVariant TMapDataset::Stored(int field, const QVariant& value) const {
    const TMapField& f = fields_[static_cast<size_t>(field)];
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (f.Type) {
    case TFieldType::String: {
        QString t = value.toString();
        if (f.Width > 0 && t.size() > f.Width) t.truncate(f.Width);
        return t;
    }
    case TFieldType::Logical:
        return value.toBool();
    case TFieldType::Date:
        return value;
    case TFieldType::Integer:
    case TFieldType::SmallInt:
        // llround rounds half away from zero: 2.5 becomes 3 and -2.5 becomes -3; SmallInt has no
        // narrower range here.
        return static_cast<qlonglong>(std::llround(value.toDouble()));
    case TFieldType::Numeric:
    case TFieldType::Float:
        return value.toDouble();
    }
    return value;
}

QVariant TMapDataset::Value(TFeatureKey key, int field) const {
    const TMapLayer::Entry* e = layer_ ? layer_->FindEntry(key) : nullptr;
    if (!e) throw TMapError(QStringLiteral("Об'єкт %1 відсутній у наборі даних \"%2\"").arg(key).arg(name_));
    if (field < 0 || field >= FieldCount())
        throw TMapError(QStringLiteral("Поле %1 відсутнє у наборі даних \"%2\"").arg(field).arg(name_));
    // Computed fields are evaluated on every call, with nothing cached; the field callback
    // recurses into Value for the same key, so one computed field can read others.
    if (const auto& expr = expressions_[static_cast<size_t>(field)])
        return expr->Evaluate(
            e->feature, [this, key](int i) { return Value(key, i); }, [this] { return SelectedOnMap(); });
    // A row shorter than the field list, for example one written before a field was added, gives
    // null for the fields past its end.
    if (static_cast<size_t>(field) < e->row.size()) return e->row[static_cast<size_t>(field)];
    return QVariant();
}

std::vector<const TMapFeature*> TMapDataset::SelectedOnMap() const {
    std::vector<const TMapFeature*> out;
    const TMap* map = layer_ ? layer_->Map() : nullptr;
    // Without a map, the layer's own selection is used; DeleteFeature and DeleteAllFeatures drop
    // deleted keys from it, so FindFeature finds each key.
    if (!map) {
        if (layer_)
            for (TFeatureKey k : layer_->Selection())
                out.push_back(layer_->FindFeature(k));
        return out;
    }
    // References that resolve to no feature are skipped.
    for (const TMapFeatureRef& r : map->SelectedFeatures())
        if (const TMapFeature* f = r.Feature()) out.push_back(f);
    return out;
}

void TMapDataset::CheckExpression(const QString& expression) const {
    // A syntax error throws before anything is evaluated; without a layer, parsing is the only
    // check.
    const auto expr = TMapExpression::Parse(expression, [this](const QString& n) { return FieldIndex(n); });
    if (!layer_) return;
    for (int i = 0; i < layer_->FeatureCount(); ++i) {
        const TFeatureKey key = layer_->KeyAt(i);
        try {
            expr->Evaluate(
                layer_->FeatureAt(i), [this, key](int f) { return Value(key, f); },
                [this] { return SelectedOnMap(); });
        } catch (const TMapError& e) {
            // The object is named by its 1-based position in layer order, not by its key.
            throw TMapError(
                QStringLiteral("об'єкт %1 шару \"%2\": %3").arg(i + 1).arg(layer_->Name, e.Text()));
        }
    }
}

QVariant TMapDataset::Value(TFeatureKey key, const QString& field) const {
    const int i = FieldIndex(field);
    if (i < 0)
        throw TMapError(QStringLiteral("Поле \"%1\" відсутнє у наборі даних \"%2\"").arg(field, name_));
    return Value(key, i);
}

QString TMapDataset::Text(TFeatureKey key, const QString& field) const {
    const int i = FieldIndex(field);
    // An unknown field, a missing layer or an unknown feature gives empty text instead of an
    // exception.
    if (i < 0 || !layer_ || !layer_->FindEntry(key)) return QString();
    QVariant v;
    try {
        v = Value(key, i);
    } catch (const TMapError&) {
        return QString(); // a computed value that has none here (a division by zero)
    }
    // Doubles go through FormatGeneral, dates use the day.month.year pattern, booleans become "T"
    // or "F", and every other type uses QVariant's text conversion.
    if (v.typeId() == QMetaType::Double) return FormatGeneral(v.toDouble());
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    return v.toString();
}

void TMapDataset::SetValue(TFeatureKey key, int field, const QVariant& value) {
    TMapLayer::Entry* e = layer_ ? layer_->FindEntry(key) : nullptr;
    if (!e) throw TMapError(QStringLiteral("Об'єкт %1 відсутній у наборі даних \"%2\"").arg(key).arg(name_));
    if (field < 0 || field >= FieldCount())
        throw TMapError(QStringLiteral("Поле %1 відсутнє у наборі даних \"%2\"").arg(field).arg(name_));
    if (fields_[static_cast<size_t>(field)].IsComputed())
        throw TMapError(QStringLiteral("Поле \"%1\" обчислюється і не змінюється").arg(fields_[field].Name));
    // The row is extended to the current field count, so a field added after the feature was
    // created can still be set.
    if (e->row.size() < fields_.size()) e->row.resize(fields_.size());
    e->row[static_cast<size_t>(field)] = Stored(field, value);
}

void TMapDataset::SetValue(TFeatureKey key, const QString& field, const QVariant& value) {
    const int i = FieldIndex(field);
    if (i < 0)
        throw TMapError(QStringLiteral("Поле \"%1\" відсутнє у наборі даних \"%2\"").arg(field, name_));
    SetValue(key, i, value);
}

TMapRow TMapDataset::Row(TFeatureKey key) const {
    const TMapLayer::Entry* e = layer_ ? layer_->FindEntry(key) : nullptr;
    if (!e) return {};
    TMapRow row = e->row;
    // Padding with nulls, or cutting off values beyond the field list, makes the returned row
    // match the fields one to one.
    row.resize(fields_.size());
    return row;
}

// ---- layer

TMapLayer::TMapLayer(const TMapLayerInfo& info, TMap* map) : map_(map) {
    Name = info.Name;
    Kind = info.Kind;
    // Only a Normal layer stored as "memtable" (compared without case) loses its file name, which
    // makes IsMemoryTable true; any other storage or kind keeps the given name.
    FileName = info.TableStorageType.compare(QLatin1String("memtable"), Qt::CaseInsensitive) == 0 &&
                       info.Kind == TLayerKind::Normal
                   ? QString()
                   : info.FileName;
    CoordSys = info.CoordSys;
    Visible = info.Visible;
    // Only Normal layers start selectable.
    Selectable = info.Kind == TLayerKind::Normal;
    // The back pointer ties the dataset's rows to this layer's entries; copying the layer is
    // deleted, which also removes the implicit move, so the pointer cannot be left pointing at an
    // old object.
    dataset_.layer_ = this;
    dataset_.name_ = info.DatasetName.isEmpty() ? info.Name : info.DatasetName;
    // AddField throws on an empty or duplicate name or a bad expression, and that exception leaves
    // the constructor.
    if (info.AutoCreateDataset)
        for (const TMapField& f : info.Fields)
            dataset_.AddField(f);
}

bool TMapLayer::VisibleAtZoom(double zoom) const {
    if (!Visible) return false;
    if (!ZoomLayer) return true;
    // The range is inclusive at both ends; with ZoomMin and ZoomMax both 0, a zoom layer is drawn
    // only at zoom 0.
    return zoom >= ZoomMin && zoom <= ZoomMax;
}

std::vector<TFeatureKey> TMapLayer::FeatureKeys() const {
    std::vector<TFeatureKey> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_)
        keys.push_back(e.key);
    return keys;
}

TFeatureKey TMapLayer::KeyAt(int index) const {
    if (index < 0 || index >= FeatureCount()) return kNoFeature;
    return entries_[static_cast<size_t>(index)].key;
}

int TMapLayer::IndexOf(TFeatureKey key) const {
    // The binary search depends on entries_ staying sorted by key: AddFeature appends ever larger
    // keys, and erasing an entry keeps the order.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, TFeatureKey k) { return e.key < k; });
    if (it == entries_.end() || it->key != key) return -1;
    return static_cast<int>(it - entries_.begin());
}

TMapLayer::Entry* TMapLayer::FindEntry(TFeatureKey key) {
    const int i = IndexOf(key);
    return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)];
}

const TMapLayer::Entry* TMapLayer::FindEntry(TFeatureKey key) const {
    const int i = IndexOf(key);
    return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)];
}

const TMapFeature* TMapLayer::FindFeature(TFeatureKey key) const {
    const Entry* e = FindEntry(key);
    return e ? &e->feature : nullptr;
}

const TMapFeature& TMapLayer::Feature(TFeatureKey key) const {
    const Entry* e = FindEntry(key);
    if (!e) throw TMapError(QStringLiteral("Об'єкт %1 відсутній на шарі \"%2\"").arg(key).arg(Name));
    return e->feature;
}

void TMapLayer::Validate(const TMapFeature& f) {
    // The first failed check throws, so only one reason is reported.
    auto fail = [](const QString& why) { throw TMapError(why); };
    switch (f.Type) {
    case TFeatureType::Point:
    case TFeatureType::Text:
        if (f.Parts.size() != 1 || f.Parts[0].size() != 1)
            fail(QStringLiteral("Точковий об'єкт має мати один вузол"));
        break;
    case TFeatureType::Multipoint:
        if (f.Parts.empty()) fail(QStringLiteral("Мультиточка не має вузлів"));
        for (const auto& part : f.Parts)
            if (part.size() != 1) fail(QStringLiteral("Точка мультиточки має мати один вузол"));
        break;
    case TFeatureType::Line:
        if (f.Parts.empty()) fail(QStringLiteral("Лінія не має вузлів"));
        for (const auto& part : f.Parts)
            if (part.size() < 2) fail(QStringLiteral("Частина лінії має менше 2 вузлів"));
        break;
    case TFeatureType::Region:
        if (f.Parts.empty()) fail(QStringLiteral("Полігон не має вузлів"));
        for (const auto& part : f.Parts)
            if (part.size() < 3) fail(QStringLiteral("Контур полігону має менше 3 вузлів"));
        break;
    default:
        // Any type outside the five listed kinds is refused.
        fail(QStringLiteral("Тип об'єкта %1 не підтримується").arg(static_cast<int>(f.Type)));
    }
    // Coordinates are checked only after the shape checks pass; a NaN or infinite value anywhere
    // refuses the feature.
    for (const auto& part : f.Parts)
        for (const auto& p : part)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) fail(QStringLiteral("Координата не є числом"));
}

TFeatureKey TMapLayer::AddFeature(const TMapFeature& feature, const TMapRow& row) {
    // Copies both arguments and hands them to the moving overload, so both paths validate and
    // store in the same way.
    return AddFeature(TMapFeature(feature), TMapRow(row));
}

TFeatureKey TMapLayer::AddFeature(TMapFeature&& feature, TMapRow&& row) {
    // Validation runs before a key is taken, so a refused feature uses up no key.
    Validate(feature);
    const TMapRect bounds = feature.Bounds();
    Entry e{nextKey_++, std::move(feature), std::move(row), bounds};
    // Row values are converted to their field types and computed slots are set to null. Values
    // beyond the field count are kept unconverted, and a short row is not padded here.
    for (size_t i = 0; i < e.row.size() && i < dataset_.fields_.size(); ++i)
        e.row[i] =
            dataset_.fields_[i].IsComputed() ? QVariant() : dataset_.Stored(static_cast<int>(i), e.row[i]);
    entries_.push_back(std::move(e));
    const Entry& added = entries_.back();
    // While the cached bounds are valid they are extended in place; while dirty they are left for
    // Bounds() to recompute.
    if (!boundsDirty_) bounds_.Extend(added.bounds);
    // When insertion into the index fails, the index is marked dirty and is rebuilt on the next
    // indexed search.
    if (!indexDirty_ && !index_.Insert(added.key, added.bounds)) indexDirty_ = true;
    return added.key;
}

void TMapLayer::UpdateFeature(TFeatureKey key, const TMapFeature& feature) {
    Entry* e = FindEntry(key);
    if (!e) throw TMapError(QStringLiteral("Об'єкт %1 відсутній на шарі \"%2\"").arg(key).arg(Name));
    Validate(feature);
    // The old bounds are needed to remove the key, so removal happens before they are overwritten.
    if (!indexDirty_) index_.Remove(key, e->bounds);
    e->feature = feature;
    e->bounds = feature.Bounds();
    // The new bounds may be smaller than the old ones, so the layer bounds cannot simply be
    // extended and are recomputed later; the row and any hand-placed label position stay as they
    // were.
    boundsDirty_ = true;
    if (!indexDirty_ && !index_.Insert(key, e->bounds)) indexDirty_ = true;
}

void TMapLayer::DeleteFeature(TFeatureKey key) {
    const int i = IndexOf(key);
    if (i < 0) throw TMapError(QStringLiteral("Об'єкт %1 відсутній на шарі \"%2\"").arg(key).arg(Name));
    // The label position and the index entry go first, the index entry by its stored bounds,
    // before the entry is erased.
    labelPositions_.erase(key);
    if (!indexDirty_) index_.Remove(key, entries_[static_cast<size_t>(i)].bounds);
    entries_.erase(entries_.begin() + i);
    boundsDirty_ = true;
    auto s = std::lower_bound(selection_.begin(), selection_.end(), key);
    // The map is notified only when the deleted feature was selected.
    if (s != selection_.end() && *s == key) {
        selection_.erase(s);
        NotifySelection();
    }
}

void TMapLayer::DeleteAllFeatures() {
    entries_.clear();
    labelPositions_.clear();
    boundsDirty_ = true;
    // The cleared index is marked dirty, so the next indexed search rebuilds it from the entries.
    index_.Clear();
    indexDirty_ = true;
    if (!selection_.empty()) {
        selection_.clear();
        NotifySelection();
    }
}

TMapRect TMapLayer::Bounds() const {
    // The cache fields are mutable so that this const method can refresh them; a layer without
    // features gives TMapRect::Empty().
    if (boundsDirty_) {
        bounds_ = TMapRect::Empty();
        for (const Entry& e : entries_)
            bounds_.Extend(e.bounds);
        boundsDirty_ = false;
    }
    return bounds_;
}

// ---- labels moved by hand

void TMapLayer::SetLabelPosition(TFeatureKey key, const TMapPoint& centre) {
    // A position is kept only for an existing feature and replaces any earlier one for the same
    // key.
    if (!HasFeature(key))
        throw TMapError(QStringLiteral("Об'єкт %1 відсутній на шарі \"%2\"").arg(key).arg(Name));
    labelPositions_[key] = centre;
}

const TMapPoint* TMapLayer::LabelPosition(TFeatureKey key) const {
    const auto it = labelPositions_.find(key);
    // The pointer refers into labelPositions_ and stays valid until that key is erased or the
    // positions are cleared.
    return it == labelPositions_.end() ? nullptr : &it->second;
}

// ---- selection

void TMapLayer::NotifySelection() {
    // A layer without a map notifies nobody.
    if (map_) map_->NotifySelectionChanged();
}

std::vector<TFeatureKey> TMapLayer::Selection() const {
    return selection_;
}

bool TMapLayer::IsSelected(TFeatureKey key) const {
    return std::binary_search(selection_.begin(), selection_.end(), key);
}

void TMapLayer::SelectionReplace(const std::vector<TFeatureKey>& keys) {
    std::vector<TFeatureKey> next;
    // Unknown keys are dropped, and duplicates are removed after sorting. For example, {5, 3, 5,
    // 99} with only 3 and 5 present becomes {3, 5}, and nothing is notified when that equals the
    // current selection.
    for (TFeatureKey k : keys)
        if (HasFeature(k)) next.push_back(k);
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    if (next == selection_) return;
    selection_ = std::move(next);
    NotifySelection();
}

void TMapLayer::SelectionAdd(TFeatureKey key) {
    if (!HasFeature(key) || IsSelected(key)) return;
    // Inserting at the lower bound keeps selection_ sorted for the binary searches.
    selection_.insert(std::lower_bound(selection_.begin(), selection_.end(), key), key);
    NotifySelection();
}

void TMapLayer::SelectionRemove(TFeatureKey key) {
    auto s = std::lower_bound(selection_.begin(), selection_.end(), key);
    if (s == selection_.end() || *s != key) return;
    selection_.erase(s);
    NotifySelection();
}

void TMapLayer::SelectionClear() {
    if (selection_.empty()) return;
    selection_.clear();
    NotifySelection();
}

// ---- search

std::vector<TFeatureKey> TMapLayer::Candidates(const TMapRect& area) const {
    const TMapRect r = area.Normalised();
    // Below kIndexThreshold (64) features, a linear scan of the bounding boxes is used and the
    // index is not built at all.
    if (FeatureCount() < kIndexThreshold) {
        std::vector<TFeatureKey> out;
        for (const Entry& e : entries_)
            if (e.bounds.Intersects(r)) out.push_back(e.key);
        return out;
    }
    // A dirty index is rebuilt from every entry in one go, instead of through separate inserts.
    if (indexDirty_) {
        std::vector<TMapSpatialIndex::Item> items;
        items.reserve(entries_.size());
        for (const Entry& e : entries_)
            items.emplace_back(e.key, e.bounds);
        index_.Build(items);
        indexDirty_ = false;
    }
    std::vector<TFeatureKey> out;
    for (TFeatureKey k : index_.Query(r)) {
        const Entry* e = FindEntry(k);
        // Each key from the index is checked against its entry's current bounds; keys whose entry
        // is gone are dropped.
        if (e && e->bounds.Intersects(r)) out.push_back(k);
    }
    return out;
}

std::vector<TFeatureKey> TMapLayer::SearchAtPoint(const TMapPoint& p, double tolerance) const {
    // A negative tolerance counts as zero.
    const double tol = std::max(0.0, tolerance);
    std::vector<TFeatureKey> out;
    for (TFeatureKey k : Candidates(TMapRect(p.x, p.y, p.x, p.y).Inflated(tol))) {
        const TMapFeature& f = FindEntry(k)->feature;
        // A region is hit when the point is inside it or within the tolerance of its outline;
        // other kinds are hit only by distance.
        const bool hit = f.Type == TFeatureType::Region ? (f.ContainsPoint(p) || f.DistanceTo(p) <= tol)
                                                        : f.DistanceTo(p) <= tol;
        if (hit) out.push_back(k);
    }
    return out;
}

std::vector<TFeatureKey> TMapLayer::SearchWithinRectangle(const TMapRect& rect, TSearchType type) const {
    const TMapRect r = rect.Normalised();
    std::vector<TFeatureKey> out;
    for (TFeatureKey k : Candidates(r)) {
        const Entry& e = *FindEntry(k);
        bool hit = false;
        switch (type) {
        case TSearchType::CentroidWithin:
            // CentroidWithin tests one point. EntirelyWithin compares bounding boxes, which is
            // exact because a box inside the rectangle keeps every node inside. PartiallyWithin
            // tests the real geometry.
            hit = r.Contains(e.feature.Centroid());
            break;
        case TSearchType::EntirelyWithin:
            hit = r.Contains(e.bounds);
            break;
        case TSearchType::PartiallyWithin:
            hit = e.feature.IntersectsRect(r);
            break;
        }
        if (hit) out.push_back(k);
    }
    return out;
}

std::vector<TFeatureKey> TMapLayer::SearchWithinDistance(const TMapPoint& c, double radius,
                                                         TSearchType type) const {
    std::vector<TFeatureKey> out;
    // A point exactly at the radius counts as within.
    auto within = [&](const TMapPoint& p) { return std::hypot(p.x - c.x, p.y - c.y) <= radius; };
    for (TFeatureKey k : Candidates(TMapRect(c.x, c.y, c.x, c.y).Inflated(radius))) {
        const TMapFeature& f = FindEntry(k)->feature;
        bool hit = false;
        switch (type) {
        case TSearchType::CentroidWithin:
            hit = within(f.Centroid());
            break;
        case TSearchType::EntirelyWithin:
            // Every node must lie in the circle; because a disc is convex, straight edges between
            // nodes inside it also stay inside.
            hit = true;
            for (const auto& part : f.Parts)
                for (const auto& p : part)
                    hit = hit && within(p);
            break;
        case TSearchType::PartiallyWithin:
            // The feature counts when its nearest point is within the radius of the centre.
            hit = f.DistanceTo(c) <= radius;
            break;
        }
        if (hit) out.push_back(k);
    }
    return out;
}
