/*
 * Builds map features from an exchange file's XML. It reads the point table (PointInfo) and the
 * polyline table (Polyline) of the metric block, then chains the polylines named by each
 * Boundary's Lines into a ring and puts the rings on features of named map layers. TBuilder holds
 * the tables, the current ring, a cache of resolved rings, and the target layer and feature;
 * ReadPoints must run before ReadLines, because lines find their points by UIDP. Run fills the
 * plot, district, agro group and territorial zone layers, while RunPlot, CheckPlot and PlotArea
 * walk only the plot's rings to build, check or measure it. CheckPlot can pass its tables on
 * through TMetricTables so that a later Run takes them over instead of reading again.
 */
#include "mapexchange/MapObjectsFromExchange.h"

#include "common/NumberFormat.h"
#include "exchange/ExchangePaths.h"
#include "mapexchange/ExchangeLayers.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

QString Text(const pugi::xml_node& n) {
    return ElementText(n);
}

// The element at a "\"-separated path below start; on failure *error says which path could not be read
// (else it is emptied).
pugi::xml_node FindNode(const pugi::xml_node& start, const QString& path, QString* error) {
    error->clear();
    return FindNodeAtPathText(start, path, error);
}

// The number of an element as ParseNumber(Text(n).trimmed(), ok, true) reads it; the usual single text of
// ASCII characters is read where it lies.
double ElementNumber(const pugi::xml_node& n, bool* ok) {
    // Fast path: exactly one text or CDATA child. Mixed content, comments or nested elements go
    // through Text and ParseNumber instead.
    const pugi::xml_node first = n.first_child();
    if (first && !first.next_sibling() &&
        (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
        const char* begin = first.value();
        const char* end = begin;
        // A byte at or above 0x80 belongs to a multibyte UTF-8 character, which the ASCII parser
        // is not given; such text takes the slow path, which decodes it first.
        bool ascii = true;
        for (; *end; ++end)
            if (static_cast<unsigned char>(*end) >= 0x80) ascii = false;
        if (ascii) {
            // Space, tab, newline, vertical tab, form feed and carriage return: for ASCII text
            // these are the characters trimmed() strips, so " 5432.10\n" is read as "5432.10" on
            // both paths.
            auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
            while (begin < end && space(*begin))
                ++begin;
            while (end > begin && space(end[-1]))
                --end;
            return ParseNumberAscii(begin, end - begin, ok, true);
        }
    }
    return ParseNumber(Text(n).trimmed(), ok, true);
}

// An exact, case-sensitive name match; text, comment and other non-element nodes never match.
bool ElementNamed(const pugi::xml_node& n, const char* name) {
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// One row of the point table: the coordinates as the file gives them, and the point's UIDP.
struct TPointEntry {
    double X = 0, Y = 0;
    QString UIDP;
};

// One polyline: its ULID and copies of its points, in the order its Points element lists them.
struct TLineEntry {
    QString ULID;
    std::vector<TPointEntry> Nodes;
};

// The tables of a metric block and what reading them said.
struct TMetricRead {
    std::vector<TPointEntry> Points;
    // Indices into Points for each UIDP; a UIDP the file repeats maps to several indices.
    QHash<QString, std::vector<int>> PointsByUidp;
    std::vector<TLineEntry> Lines;
    QHash<QString, int> LineByUlid;
    // True unless reading failed; the errors are what that reading reported, possibly a
    // missing-block message even when the flag is true.
    bool PointsRead = true, LinesRead = true;
    QString PointsError, LinesError;
};

// Messages for one kind of object.
struct TObjectKind {
    // outer is the log prefix for an outer ring that could not be built, inner the prefix for a
    // ring under Internals.
    QString outer, inner;
};

// Turns the metric tables of one document into rings and features. Every public method reads the
// tables itself, except Run when it is given tables that CheckPlot handed on.
class TBuilder {
public:
    TBuilder(TMap& map, const TMapLog& log) : map_(map), log_(log) {}

    TMapObjectsResult Run(const pugi::xml_node& root, TMetricTables* metric = nullptr);
    TPlotContourResult RunPlot(TMapLayer& layer, const pugi::xml_node& root, const pugi::xml_node& externals,
                               const TPlotContourTexts& texts);
    QString CheckPlot(const pugi::xml_node& root, const pugi::xml_node& externals,
                      const TPlotContourTexts& texts, TMetricTables* read = nullptr);
    // The area (m²) the plot's outer rings enclose less its inner rings; < 0 when the boundary cannot be
    // closed.
    double PlotArea(const pugi::xml_node& root, const pugi::xml_node& externals, QString* failure);

private:
    // Empty lines and an unset log are skipped, so callers can log error_ after every step whether
    // or not it failed.
    void Log(const QString& line) {
        if (!line.isEmpty() && log_) log_(line);
    }
    void LogLastError() { Log(error_); }

    // Both reading methods clear resolved_, so a cached ring never outlives the tables it was
    // built from.
    bool ReadPoints(const pugi::xml_node& root);
    bool ReadLines(const pugi::xml_node& root);
    void Boundaries(const pugi::xml_node& element, const TObjectKind& kind);
    void RingsOf(const pugi::xml_node& boundaries, const QString& failure);

    void SelectTargetLayer(const QString& name);
    void NewMapObject();
    void SetObjectAttribute(const QString& value, const QString& field);
    void ResolveBoundaryLines(const pugi::xml_node& lines);
    void ResolveBoundaryLinesOnce(const pugi::xml_node& lines);
    // Walks every Boundary of the plot's `externals`, then of its Internals, and hands each resolved ring
    // (ring_) to onRing. The first boundary that cannot be resolved stops the walk: its message is returned
    // (empty when every ring resolved).
    QString WalkPlotRings(const pugi::xml_node& externals, const TPlotContourTexts& texts,
                          const std::function<void()>& onRing);
    void AttachRing(bool closed);
    void ResetNodes(TMapFeature& feature, int part);

    TMap& map_;
    TMapLog log_;
    std::vector<TPointEntry> points_;
    QHash<QString, std::vector<int>> pointsByUidp_;
    std::vector<TLineEntry> lines_;
    QHash<QString, int> lineByUlid_; // first entry of each ULID
    // The ring the last resolution built, in map order: the file's Y as x and its X as y.
    TMapPoints ring_;
    bool ringInner_ = false; // the ring WalkPlotRings hands on is an inner one
    // Rings already resolved, by the texts of their lines (the blocks of a valuation file repeat the plot's
    // contour): the ring and the failure text.
    std::unordered_map<std::string, std::pair<TMapPoints, QString>> resolved_;

    // What the last step could not do (empty when it did it), for the log.
    QString error_;

    // Null after a failed SelectTargetLayer; NewMapObject, SetObjectAttribute and AttachRing then
    // add nothing until the next selection.
    TMapLayer* target_ = nullptr;
    // Copied at selection; the first ring of each object becomes a region in this style.
    TMapStyle targetStyle_;
    TFeatureKey current_ = kNoFeature;
    // current_ still holds the point placeholder from NewMapObject: the first ring replaces it,
    // and later rings are added as parts.
    bool currentIsPlaceholder_ = false;
};

// A Point that lacks UIDP, X or Y, or has a coordinate that is not a number, empties both tables
// and fails. A missing PointInfo is not a failure: it returns true with empty tables and
// FindNode's message in error_.
bool TBuilder::ReadPoints(const pugi::xml_node& root) {
    error_.clear();
    resolved_.clear();
    points_.clear();
    pointsByUidp_.clear();
    const pugi::xml_node info = FindNode(root, QStringLiteral("InfoPart\\MetricInfo\\PointInfo"), &error_);
    if (!info) return true;
    int position = 0;
    for (pugi::xml_node child : info.children()) {
        if (child.type() != pugi::node_element) continue;
        // Every element child is counted, whether or not it is a Point, so the third element in
        // PointInfo is reported as kMsgReadPoint followed by "3".
        ++position;
        if (!ElementNamed(child, "Point")) continue;
        const pugi::xml_node uidp = child.child("UIDP"), x = child.child("X"), y = child.child("Y");
        bool okX = false, okY = false;
        TPointEntry p;
        // okX and okY stay false unless all three children exist, so a missing child fails just as
        // a bad number does.
        if (uidp && x && y) {
            p.UIDP = Text(uidp);
            p.X = ElementNumber(x, &okX);
            p.Y = ElementNumber(y, &okY);
        }
        if (!okX || !okY) {
            error_ = kMsgReadPoint + QString::number(position);
            points_.clear();
            pointsByUidp_.clear();
            return false;
        }
        // A repeated UIDP keeps every point: each index is appended to that UIDP's list.
        pointsByUidp_[p.UIDP].push_back(static_cast<int>(points_.size()));
        points_.push_back(std::move(p));
    }
    return true;
}

// Needs the point table from ReadPoints, because lines reference points by UIDP. Only a PL without
// ULID or Points fails. A missing Polyline block returns true with empty tables.
bool TBuilder::ReadLines(const pugi::xml_node& root) {
    error_.clear();
    resolved_.clear();
    lines_.clear();
    lineByUlid_.clear();
    const pugi::xml_node info = FindNode(root, QStringLiteral("InfoPart\\MetricInfo\\Polyline"), &error_);
    if (!info) return true;
    int position = 0;
    for (pugi::xml_node child : info.children()) {
        if (child.type() != pugi::node_element) continue;
        ++position;
        if (!ElementNamed(child, "PL")) continue;
        const pugi::xml_node ulid = child.child("ULID"), pts = child.child("Points");
        if (!ulid || !pts) {
            error_ = kMsgReadLine + QString::number(position);
            lines_.clear();
            lineByUlid_.clear();
            return false;
        }
        TLineEntry line;
        line.ULID = Text(ulid);
        for (pugi::xml_node p : pts.children()) {
            if (p.type() != pugi::node_element) continue;
            // A reference is the text of an element child of Points; one whose UIDP is not in the
            // table is skipped without a message.
            auto it = pointsByUidp_.constFind(Text(p));
            if (it == pointsByUidp_.constEnd()) continue;
            // A UIDP shared by several points adds all of them, in file order.
            for (int index : *it)
                line.Nodes.push_back(points_[static_cast<size_t>(index)]);
        }
        // Lookup by ULID always finds the first PL with that ULID; later duplicates are stored but
        // never reached.
        if (!lineByUlid_.contains(line.ULID)) lineByUlid_.insert(line.ULID, static_cast<int>(lines_.size()));
        lines_.push_back(std::move(line));
    }
    return true;
}

// The layer and a dataset of the same name must both exist. Otherwise target_ stays null and the
// message is set once; the steps after it do nothing until the next selection.
void TBuilder::SelectTargetLayer(const QString& name) {
    error_.clear();
    target_ = map_.FindLayer(name);
    // No feature carries over from the previously selected layer.
    current_ = kNoFeature;
    currentIsPlaceholder_ = false;
    if (!target_ || !map_.FindDataset(name)) {
        target_ = nullptr;
        error_ = QStringLiteral("Шар \"%1\" відсутній на карті").arg(name);
        return;
    }
    targetStyle_ = target_->Style;
}

void TBuilder::NewMapObject() {
    error_.clear();
    current_ = kNoFeature;
    currentIsPlaceholder_ = false;
    if (!target_) return;
    try {
        // A point at (0, 0) in the placeholder style, so the object exists and takes attributes
        // before any ring is known.
        current_ = target_->AddFeature(TMapFeature::MakePoint(TMapPoint(0, 0), map_.PlaceholderStyle));
        currentIsPlaceholder_ = true;
    } catch (const TMapError& e) {
        error_ = kMsgCreateObject + e.Text();
    }
}

void TBuilder::SetObjectAttribute(const QString& value, const QString& field) {
    error_.clear();
    // Without a layer or an object this quietly does nothing; a field name that the dataset lacks
    // is ignored too.
    if (!target_ || current_ == kNoFeature) return;
    try {
        TMapDataset& ds = target_->Dataset();
        for (int i = 0; i < ds.FieldCount(); ++i) {
            if (ds.Fields()[static_cast<size_t>(i)].Name != field) continue;
            ds.SetValue(current_, i, value);
            break;
        }
    } catch (const TMapError& e) {
        error_ = kMsgUpdateObject + e.Text();
    }
}

namespace {

// The part of a line element that resolving it reads, for the key of a resolved ring: false when an element
// is more than one plain text (then the ring is resolved anew).
bool AppendLineKey(std::string& key, const pugi::xml_node& line) {
    // Each of ULID, FP and TP adds its text and \x01, or \x02 when the element is absent, and \x03
    // ends the line, so an empty element and a missing one give different keys.
    for (const char* name : {"ULID", "FP", "TP"}) {
        const pugi::xml_node e = line.child(name);
        if (!e) {
            key += '\x02';
            continue;
        }
        const pugi::xml_node text = e.first_child();
        // Only a single PCDATA child is keyed; CDATA, comments or several children make the caller
        // resolve without the cache.
        if (text && (text.next_sibling() || text.type() != pugi::node_pcdata)) return false;
        key += text ? text.value() : "";
        key += '\x01';
    }
    key += '\x03';
    return true;
}

} // namespace

// When this exact sequence of Line texts was resolved since the tables were last read, the cached
// ring and message are reused. resolved_ is cleared whenever the tables change, so these texts are
// enough for the key.
void TBuilder::ResolveBoundaryLines(const pugi::xml_node& lines) {
    std::string key;
    bool keyed = true;
    for (pugi::xml_node line : lines.children())
        if (ElementNamed(line, "Line") && !AppendLineKey(key, line)) {
            keyed = false;
            break;
        }
    if (keyed) {
        const auto known = resolved_.find(key);
        if (known != resolved_.end()) {
            ring_ = known->second.first;
            error_ = known->second.second;
            return;
        }
    }
    ResolveBoundaryLinesOnce(lines);
    // Failures are cached as well, with their message, so a repeated broken contour is reported
    // alike each time.
    if (keyed) resolved_.emplace(std::move(key), std::make_pair(ring_, error_));
}

// Chains the Line elements into ring_. Each ULID is looked up, its direction is taken from FP/TP
// or, lacking both, from which end meets the previous line's end, and its nodes are appended
// without repeating the shared node. Any failure clears ring_ and sets error_.
void TBuilder::ResolveBoundaryLinesOnce(const pugi::xml_node& lines) {
    error_.clear();
    ring_.clear();
    auto fail = [this](const QString& text) {
        error_ = text;
        ring_.clear();
    };
    // Two points are the same when they have an equal non-empty UIDP or exactly equal coordinates.
    auto same = [](const TPointEntry& a, const TPointEntry& b) {
        return (!a.UIDP.isEmpty() && a.UIDP == b.UIDP) || (a.X == b.X && a.Y == b.Y);
    };
    // The ends of the walk so far, and whether the first line's direction is still open (no FP, no TP):
    // each line must begin where the one before it ended.
    TPointEntry first, last;
    bool firstOpen = false;
    bool started = false;
    for (pugi::xml_node line : lines.children()) {
        if (!ElementNamed(line, "Line")) continue;
        const QString ulid = Text(line.child("ULID"));
        const pugi::xml_node fpNode = line.child("FP"), tpNode = line.child("TP");
        const QString fp = fpNode ? Text(fpNode).trimmed() : QString();
        const QString tp = tpNode ? Text(tpNode).trimmed() : QString();
        auto it = lineByUlid_.constFind(ulid);
        if (it == lineByUlid_.constEnd()) return fail(kMsgLineNotFound + ulid + kMsgLineNotFoundTail);
        const TLineEntry& entry = lines_[static_cast<size_t>(*it)];
        if (entry.Nodes.empty()) return fail(kMsgLineNoNodes + ulid + kMsgLineNoNodesTail);
        const TPointEntry& front = entry.Nodes.front();
        const TPointEntry& back = entry.Nodes.back();
        // FP and TP name the two ends of the line: they give its direction.
        if (!fp.isEmpty() && fp != front.UIDP && fp != back.UIDP)
            return fail(kMsgLineEndNotOnLine.arg(QStringLiteral("FP"), fp, ulid));
        if (!tp.isEmpty() && tp != front.UIDP && tp != back.UIDP)
            return fail(kMsgLineEndNotOnLine.arg(QStringLiteral("TP"), tp, ulid));
        bool reverse = false;
        bool open = false;
        // FP decides the direction: the line is reversed when FP is its back end. With only TP, it
        // is reversed when TP is the front and not also the back, as on a closed polyline. With
        // neither, the line follows on from the previous end; for a first line without either, the
        // direction stays open.
        if (!fp.isEmpty())
            reverse = fp != front.UIDP;
        else if (!tp.isEmpty())
            reverse = tp == front.UIDP && tp != back.UIDP;
        else if (!ring_.empty())
            reverse = !same(front, last) && same(back, last);
        else
            open = true;
        // With both FP and TP given, TP must be the end the walk leaves from: FP at the front
        // needs TP at the back.
        if (!tp.isEmpty() && !fp.isEmpty() && (reverse ? tp != front.UIDP : tp != back.UIDP))
            return fail(kMsgLineEndNotOnLine.arg(QStringLiteral("TP"), tp, ulid));
        // firstOpen can only be true while the second line is handled. For example, a first line
        // A-B walked as A, B and a second line that starts at A: the ring becomes B, A, so the
        // second line joins at A.
        if (!ring_.empty() && firstOpen && !same(reverse ? back : front, last)) {
            // The first line had no direction: it may have been walked the wrong way round.
            std::reverse(ring_.begin(), ring_.end());
            std::swap(first, last);
            // After the flip, the direction of an undirected line is decided again against the new
            // last point.
            if (fp.isEmpty() && tp.isEmpty()) reverse = !same(front, last) && same(back, last);
        }
        const TPointEntry& start = reverse ? back : front;
        const TPointEntry& end = reverse ? front : back;
        if (!ring_.empty() && !same(start, last)) return fail(kMsgLinesNotJoined.arg(ulid));
        const int n = static_cast<int>(entry.Nodes.size());
        for (int k = 0; k < n; ++k) {
            // Skips the first node of every line but the first, because it repeats the previous
            // line's last node.
            if (k == 0 && !ring_.empty()) continue; // the joining node is shared
            const TPointEntry& p = entry.Nodes[static_cast<size_t>(reverse ? n - 1 - k : k)];
            // The coordinates are swapped here: the file's Y becomes the map's x.
            ring_.push_back(TMapPoint(p.Y, p.X));
        }
        // Remains true only when the line just walked was the first one and had no direction.
        firstOpen = !started && open;
        if (!started) first = start;
        started = true;
        last = end;
    }
    // An open ring is closed by the caller, as the exchange file's rings always are.
}

void TBuilder::ResetNodes(TMapFeature& feature, int part) {
    // Every node is set once more inside a narrow plane system around it, rounded as the
    // coordinate setting says.
    TMapPoints& nodes = feature.Parts[static_cast<size_t>(part)];
    // map_.NumericCoordSys is changed for each node and left as set for the last one; AttachRing
    // and RunPlot save and restore it around this call.
    for (TMapPoint& p : nodes) {
        // For example, a node at (5432101.6, 1234567.4) gets the square from (5422102, 1224567) to
        // (5442102, 1244567).
        const double cx = std::nearbyint(p.x), cy = std::nearbyint(p.y);
        map_.NumericCoordSys =
            TMapCoordSys::NonEarth(TMapRect(cx - 10000, cy - 10000, cx + 10000, cy + 10000));
        p = TMapPoint(RoundCoordinate(p.x, -1, map_.Rounding), RoundCoordinate(p.y, -1, map_.Rounding));
    }
}

// Puts ring_ on current_: the first ring turns the placeholder into a region, and later rings are
// closed and added as parts. An empty ring does nothing, and failures go to error_ with
// kMsgBuildObject before them.
void TBuilder::AttachRing(bool closed) {
    error_.clear();
    const TMapCoordSys saved = map_.NumericCoordSys;
    try {
        if (ring_.empty()) return;
        if (!target_ || current_ == kNoFeature) throw TMapError(QStringLiteral("Немає об'єкта для межі"));
        if (closed) {
            // A closed ring of one or two points is padded to three by repeating the first: [A]
            // becomes [A, A, A] and [A, B] becomes [A, B, A].
            if (ring_.size() == 1) {
                ring_.push_back(ring_.front());
                ring_.push_back(ring_.front());
            } else if (ring_.size() == 2) {
                ring_.push_back(ring_.front());
            }
        }
        TMapFeature feature = target_->Feature(current_);
        if (currentIsPlaceholder_) {
            TMapPoints points = ring_;
            auto region = BuildFeatureFromPoints(ToolDrawRegion, points, targetStyle_);
            if (!region) throw TMapError(QStringLiteral("Полігон не побудовано"));
            feature = *region;
            ResetNodes(feature, 0);
        } else {
            TMapPoints points = ring_;
            // Only later parts are closed here; the first ring is handed to BuildFeatureFromPoints
            // as it is.
            CloseRing(points);
            feature.AddPart(points);
            ResetNodes(feature, feature.PartCount() - 1);
        }
        target_->UpdateFeature(current_, feature);
        // From here on, further rings of this object are added as parts.
        currentIsPlaceholder_ = false;
    } catch (const TMapError& e) {
        error_ = kMsgBuildObject + e.Text();
    }
    // Puts back the coordinate system that ResetNodes changed.
    map_.NumericCoordSys = saved;
}

// A Boundary without Lines logs FindNode's message and skips the rest of this list. A ring that
// does not resolve logs failure followed by the reason, and the walk goes on.
void TBuilder::RingsOf(const pugi::xml_node& boundaries, const QString& failure) {
    for (pugi::xml_node boundary : boundaries.children()) {
        if (!ElementNamed(boundary, "Boundary")) continue;
        error_.clear();
        const pugi::xml_node lines = FindNode(boundary, QStringLiteral("Lines"), &error_);
        if (!lines) {
            LogLastError();
            return;
        }
        ResolveBoundaryLines(lines);
        if (!ring_.empty()) {
            AttachRing(true);
            LogLastError();
        } else {
            Log(failure + error_);
        }
    }
}

void TBuilder::Boundaries(const pugi::xml_node& element, const TObjectKind& kind) {
    const pugi::xml_node externals = element.child("Externals");
    // Nothing is built without Externals or without either table; Internals is looked for inside
    // Externals.
    if (!externals || points_.empty() || lines_.empty()) return;
    RingsOf(externals, kind.outer);
    if (const pugi::xml_node internals = externals.child("Internals")) RingsOf(internals, kind.inner);
}

// Reads the tables, or takes over those that CheckPlot handed on, then fills five layers in order.
// For each layer it selects the layer, then for each object makes a placeholder, sets uid (and
// parent), and attaches its rings. The tables are emptied at the end.
TMapObjectsResult TBuilder::Run(const pugi::xml_node& root, TMetricTables* metric) {
    TMapObjectsResult result;
    ring_.clear();
    if (!root) return result;
    error_.clear();
    const pugi::xml_node plot = FindNode(
        root, QStringLiteral("InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation"), &error_);
    // Without a NormativValuation element nothing is read and the default result is returned.
    if (!plot) return result;

    if (metric && metric->Read) {
        // The tables of the block this one is a copy of, with what reading them said.
        TMetricRead& read = *std::static_pointer_cast<TMetricRead>(metric->Read);
        points_ = std::move(read.Points);
        pointsByUidp_ = std::move(read.PointsByUidp);
        lines_ = std::move(read.Lines);
        lineByUlid_ = std::move(read.LineByUlid);
        resolved_.clear();
        if (!read.PointsRead || !read.LinesRead) result.CoordinatesLoaded = false;
        // When both tables failed, the points' message wins.
        result.CoordinatesError = !read.PointsRead ? read.PointsError : read.LinesError;
        Log(read.PointsError);
        Log(read.LinesError);
        // Reset, so the tables are taken over only once.
        metric->Read.reset();
    } else {
        if (!ReadPoints(root)) {
            result.CoordinatesLoaded = false;
            result.CoordinatesError = error_;
        }
        LogLastError();
        // A lines failure is recorded only when the points were read, so a points failure keeps
        // its message.
        if (!ReadLines(root) && result.CoordinatesLoaded) {
            result.CoordinatesLoaded = false;
            result.CoordinatesError = error_;
        }
        LogLastError();
    }

    // Valued plot
    SelectTargetLayer(kLayerOcDilanka);
    NewMapObject();
    LogLastError();
    SetObjectAttribute(QStringLiteral("1"), QStringLiteral("uid"));
    LogLastError();
    Boundaries(plot, {kMsgOuterPlot, kMsgInnerPlot});

    // Valuation districts
    SelectTargetLayer(kLayerOcRaion);
    if (const pugi::xml_node districts = plot.child("ValuationDistricts")) {
        int i = 0;
        for (pugi::xml_node d : districts.children()) {
            if (d.type() != pugi::node_element) continue;
            if (ElementNamed(d, "ValuationDistrict")) {
                NewMapObject();
                LogLastError();
                SetObjectAttribute(QString::number(i + 1), QStringLiteral("uid"));
                LogLastError();
                Boundaries(d, {kMsgOuterRaion, kMsgInnerRaion});
            }
            // uid counts every element child of ValuationDistricts, so an element of another name
            // leaves a gap: District, Other, District gives uids 1 and 3.
            ++i;
        }
    }

    // Natural-agricultural districts
    SelectTargetLayer(kLayerSelhRaion);
    int k = 0;
    // children(name) visits only elements of that name, so these uids run 1, 2, 3 without gaps.
    for (pugi::xml_node d : plot.children("NaturalAgriculturalsDistrict")) {
        ++k;
        NewMapObject();
        LogLastError();
        SetObjectAttribute(QString::number(k), QStringLiteral("uid"));
        LogLastError();
        Boundaries(d, {kMsgOuterSelh, kMsgInnerSelh});
    }
    result.NaturalDistrictCount = k;

    // Agro groups: parent = ordinal of the district, uid = ordinal within it
    SelectTargetLayer(kLayerAgroGroup);
    k = 0;
    // k counts the same districts as the loop above, so each agro group's parent equals its
    // district's uid.
    for (pugi::xml_node d : plot.children("NaturalAgriculturalsDistrict")) {
        ++k;
        const pugi::xml_node groups = d.child("AgroGroups");
        if (!groups) continue;
        int j = 0;
        for (pugi::xml_node g : groups.children()) {
            if (g.type() != pugi::node_element) continue;
            if (ElementNamed(g, "AgroGroup")) {
                NewMapObject();
                LogLastError();
                SetObjectAttribute(QString::number(k), QStringLiteral("parent"));
                LogLastError();
                SetObjectAttribute(QString::number(j + 1), QStringLiteral("uid"));
                LogLastError();
                Boundaries(g, {kMsgOuterAgro, kMsgInnerAgro});
            }
            // Like the districts, j counts every element child, so an element of another name
            // leaves a gap in the uids.
            ++j;
        }
    }

    // Territorial zone
    SelectTargetLayer(kLayerTerrZone);
    // The zone is read from TerritorialZoneInfo itself, above the plot element.
    const pugi::xml_node zone = root.child("InfoPart").child("TerritorialZoneInfo");
    if (zone && zone.child("Externals")) {
        NewMapObject();
        LogLastError();
        SetObjectAttribute(QStringLiteral("1"), QStringLiteral("uid"));
        LogLastError();
        Boundaries(zone, {kMsgOuterTerr, kMsgInnerTerr});
    }

    points_.clear();
    pointsByUidp_.clear();
    lines_.clear();
    lineByUlid_.clear();
    ring_.clear();
    return result;
}

namespace {

// Why a ring closes no area: fewer than three different vertices (to the tenth of a millimetre), a vertex
// that is no number, or every vertex on one line. Empty for a ring that has an area.
QString FlatRingReason(const TMapPoints& ring) {
    // Vertices are compared after scaling by 10^4 and rounding, so points closer than about 0.0001
    // count as one; the scan stops at the third distinct vertex.
    std::vector<std::pair<double, double>> distinct;
    for (const TMapPoint& p : ring) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return QStringLiteral("Координата вершини межі не є числом.");
        const std::pair<double, double> key{std::round(p.x * 1e4), std::round(p.y * 1e4)};
        if (std::find(distinct.begin(), distinct.end(), key) == distinct.end()) distinct.push_back(key);
        if (distinct.size() >= 3) break;
    }
    if (distinct.size() < 3)
        return QStringLiteral("Межа має менше трьох різних вершин (%1).").arg(distinct.size());
    // Twice the area (shoelace), about the first vertex to keep the products small.
    double twice = 0;
    const TMapPoint& o = ring.front();
    // Fans out from the first vertex over each pair of following vertices; the closing edge back
    // to the first vertex adds nothing, because it runs from the origin.
    for (size_t i = 1; i + 1 < ring.size(); ++i)
        twice += (ring[i].x - o.x) * (ring[i + 1].y - o.y) - (ring[i + 1].x - o.x) * (ring[i].y - o.y);
    // Written as a negated test so that a NaN sum, from a non-finite vertex after the first three
    // distinct ones, is also rejected.
    if (!(std::fabs(twice) / 2 >= 1e-6)) return QStringLiteral("Межа не охоплює жодної площі.");
    return {};
}

} // namespace

QString TBuilder::WalkPlotRings(const pugi::xml_node& externals, const TPlotContourTexts& texts,
                                const std::function<void()>& onRing) {
    QString failure;
    // Returning false stops the walk, so Internals are visited only after every outer ring
    // succeeded.
    auto rings = [&](const pugi::xml_node& parent, const QString& emptyRing) {
        if (!parent) return true;
        for (pugi::xml_node boundary : parent.children()) {
            if (!ElementNamed(boundary, "Boundary")) continue;
            error_.clear();
            const pugi::xml_node lines = FindNode(boundary, QStringLiteral("Lines"), &error_);
            if (!lines) {
                // A failure is the caller's heading, a carriage return, then the reason.
                failure = texts.NoLines + QLatin1Char('\r') + error_;
                return false;
            }
            ResolveBoundaryLines(lines);
            if (ring_.empty()) {
                failure = emptyRing + QLatin1Char('\r') + error_;
                return false;
            }
            if (const QString flat = FlatRingReason(ring_); !flat.isEmpty()) {
                failure = emptyRing + QLatin1Char('\r') + flat;
                return false;
            }
            // Whether a ring is inner is told by which heading object was passed in, not by its
            // text, so it stays right even if Outer and Inner read alike.
            ringInner_ = &emptyRing == &texts.Inner;
            onRing();
        }
        return true;
    };
    if (rings(externals, texts.Outer)) rings(externals.child("Internals"), texts.Inner);
    return failure;
}

// Builds the plot directly onto layer. The first ring with more than two points becomes the region
// and later ones become parts; a ring that throws is dropped without a message.
TPlotContourResult TBuilder::RunPlot(TMapLayer& layer, const pugi::xml_node& root,
                                     const pugi::xml_node& externals, const TPlotContourTexts& texts) {
    TPlotContourResult result;
    // Read failures are not reported on their own; empty tables give NoCoordinates.
    ReadPoints(root);
    ReadLines(root);
    if (points_.empty() || lines_.empty()) {
        result.Failure = texts.NoCoordinates;
        return result;
    }
    target_ = &layer;
    targetStyle_ = layer.Style;
    current_ = kNoFeature;
    result.Failure = WalkPlotRings(externals, texts, [&] {
        // Rings of two or fewer points are skipped.
        if (ring_.size() <= 2) return;
        const TMapCoordSys saved = map_.NumericCoordSys;
        try {
            TMapPoints points = ring_;
            if (current_ == kNoFeature) {
                auto region = BuildFeatureFromPoints(ToolDrawRegion, points, targetStyle_);
                if (region) {
                    ResetNodes(*region, 0);
                    current_ = layer.AddFeature(*region);
                }
            } else {
                TMapFeature feature = layer.Feature(current_);
                CloseRing(points);
                feature.AddPart(points);
                ResetNodes(feature, feature.PartCount() - 1);
                layer.UpdateFeature(current_, feature);
            }
        } catch (const TMapError&) {
            // A ring that cannot become part of the feature adds nothing.
        }
        map_.NumericCoordSys = saved;
    });
    // Built only when a feature was added and the layer still holds it.
    result.Built = current_ != kNoFeature && layer.HasFeature(current_);
    error_.clear();
    return result;
}

} // namespace

// Checks the plot boundary without building it. It returns NoCoordinates, kMsgPlotNotBuilt, the
// first walk failure, or empty on success. Only on success are the tables moved into read for a
// later Run.
QString TBuilder::CheckPlot(const pugi::xml_node& root, const pugi::xml_node& externals,
                            const TPlotContourTexts& texts, TMetricTables* read) {
    const bool pointsRead = ReadPoints(root);
    // Captured at once, because ReadLines clears error_.
    const QString pointsError = error_;
    const bool linesRead = ReadLines(root);
    const QString linesError = error_;
    // Handed on as read, once the walk below is done with them.
    auto handOn = [&] {
        if (!read) return;
        auto tables = std::make_shared<TMetricRead>();
        tables->Points = std::move(points_);
        tables->PointsByUidp = std::move(pointsByUidp_);
        tables->Lines = std::move(lines_);
        tables->LineByUlid = std::move(lineByUlid_);
        tables->PointsRead = pointsRead;
        tables->LinesRead = linesRead;
        tables->PointsError = pointsError;
        tables->LinesError = linesError;
        read->Read = std::move(tables);
    };
    // On these early returns the tables stay in the builder and are not handed on.
    if (points_.empty() || lines_.empty()) return texts.NoCoordinates;
    if (!externals) return kMsgPlotNotBuilt;
    int rings = 0;
    QString failure = WalkPlotRings(externals, texts, [&] {
        if (ring_.size() > 2) ++rings;
    });
    error_.clear();
    ring_.clear();
    // A walk that found no Boundary at all leaves rings at zero and counts as no plot.
    if (failure.isEmpty() && rings == 0) failure = kMsgPlotNotBuilt;
    if (failure.isEmpty()) handOn();
    return failure;
}

double TBuilder::PlotArea(const pugi::xml_node& root, const pugi::xml_node& externals, QString* failure) {
    ReadPoints(root);
    ReadLines(root);
    QString why;
    double area = 0;
    int rings = 0;
    if (points_.empty() || lines_.empty()) {
        why = WizardPlotContourTexts().NoCoordinates;
    } else if (!externals) {
        why = kMsgPlotNotBuilt;
    } else {
        why = WalkPlotRings(externals, WizardPlotContourTexts(), [&] {
            double twice = 0;
            // The shoelace sum over every edge, including the one from the last vertex back to the
            // first, taken about the first vertex. For the square (0,0), (10,0), (10,10), (0,10)
            // it gives 0 + 100 + 100 + 0 = 200, so an area of 100.
            for (size_t i = 0; i < ring_.size(); ++i) {
                const TMapPoint& a = ring_[i];
                const TMapPoint& b = ring_[(i + 1) % ring_.size()];
                twice += (a.x - ring_.front().x) * (b.y - ring_.front().y) -
                         (b.x - ring_.front().x) * (a.y - ring_.front().y);
            }
            // The sign is dropped, so the orientation does not matter; inner rings subtract, so an
            // outer 100 m² with a 25 m² hole gives 75.
            area += (ringInner_ ? -1 : 1) * std::fabs(twice) / 2;
            if (!ringInner_) ++rings;
        });
        if (why.isEmpty() && rings == 0) why = kMsgPlotNotBuilt;
    }
    error_.clear();
    ring_.clear();
    if (failure) *failure = why;
    // Any failure gives -1, with the reason in *failure when one was asked for.
    return why.isEmpty() ? area : -1;
}

double PlotBoundaryArea(const pugi::xml_node& documentElement, const pugi::xml_node& externals,
                        QString* failure) {
    // An empty map and no log: only the builder's own tables are used.
    TMap map;
    TBuilder builder(map, TMapLog());
    return builder.PlotArea(documentElement, externals, failure);
}

// The headings of plot-contour failures, as PlotArea uses them for its walk.
TPlotContourTexts WizardPlotContourTexts() {
    TPlotContourTexts texts;
    texts.NoCoordinates = QStringLiteral("Зчитування файлу: Неможливо зчитати координати");
    texts.NoLines = QStringLiteral("Зчитування файлу: Неможливо створити межі (Блок Ділянкa)");
    texts.Outer = QStringLiteral("Зчитування файлу: Неможливо створити межі (Блок Ділянкa) ");
    texts.Inner = QStringLiteral("Зчитування файлу: Неможливо створити межі внутр. (Блок Ділянкa)");
    return texts;
}

QString PlotBoundaryFailure(const pugi::xml_node& documentElement, const pugi::xml_node& externals,
                            const TPlotContourTexts& texts, TMetricTables* read) {
    // An empty map and no log: checking reads only the document.
    TMap map;
    TBuilder builder(map, TMapLog());
    return builder.CheckPlot(documentElement, externals, texts, read);
}

TPlotContourResult BuildPlotContour(TMapLayer& layer, TMap& map, const pugi::xml_node& documentElement,
                                    const pugi::xml_node& externals, const TPlotContourTexts& texts) {
    // Builds with no log; failures come back in the result only.
    TBuilder builder(map, TMapLog());
    return builder.RunPlot(layer, documentElement, externals, texts);
}

TMapObjectsResult BuildMapObjectsFromExchangeFile(TMap& map, const pugi::xml_node& documentElement,
                                                  const TMapLog& log) {
    TBuilder builder(map, log);
    // Reads the tables itself, with no metric tables handed on.
    return builder.Run(documentElement);
}

TMapObjectsResult BuildMapObjectsFromExchangeFile(TMap& map, const pugi::xml_node& documentElement,
                                                  const TMapLog& log, TMetricTables* metric) {
    TBuilder builder(map, log);
    // With metric tables from an earlier PlotBoundaryFailure, Run takes them over instead of
    // reading the document again.
    return builder.Run(documentElement, metric);
}

TMapObjectsResult BuildMapObjectsFromExchangeFile(TMap& map, const pugi::xml_document& document,
                                                  const TMapLog& log) {
    return BuildMapObjectsFromExchangeFile(map, document.document_element(), log);
}

TMapObjectsResult BuildMapObjectsFromExchangeFile(TMap& map, const ExchangeDocument& document,
                                                  const TMapLog& log) {
    return BuildMapObjectsFromExchangeFile(map, document.DocumentElement(), log);
}
