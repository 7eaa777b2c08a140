/*
 * Writes the geometry block of a valuation file: PointInfo, Polyline and the Boundary elements of
 * each contour. Coordinates go through shared text numbers (TextOf), so vertices and segments are
 * matched by equal texts rather than by equal doubles. The order of calls matters: AddLayerPoints
 * for every layer, then AddLayerLines, then WriteContour. This is because each PL looks up the
 * UIDPs of its ends and each boundary Line looks up its ULID; without the earlier step these come
 * out empty. One writer serves one save: its lists only grow, and numbering runs on across all the
 * layers it is given.
 */
#include "mapexchange/GeometryWriter.h"

#include "common/NumberFormat.h"
#include "map/MapFeature.h"
#include "map/MapGeometry.h"
#include "mapexchange/ExchangeLayers.h"

#include <cmath>
#include <cstring>

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// The child element is always created; an empty text gives it no text node at all.
void AppendTextChild(pugi::xml_node parent, const char* name, const QString& text) {
    pugi::xml_node child = parent.append_child(name);
    if (text.isEmpty()) return;
    pugi::xml_node data = child.append_child(pugi::node_pcdata);
    // Coordinates, lengths and numbers are short Latin texts: they go in without a conversion buffer.
    char latin[64];
    const qsizetype n = text.size();
    // Only texts of at most 64 UTF-16 units are tried. A NUL or any code above 0x7F ends the scan
    // and falls back to the UTF-8 conversion below. The partly filled buffer is then ignored.
    if (n <= qsizetype(sizeof latin)) {
        bool plain = true;
        for (qsizetype i = 0; i < n && plain; ++i) {
            const char16_t c = text.at(i).unicode();
            plain = c != 0 && c < 0x80;
            latin[i] = char(c);
        }
        if (plain) {
            data.set_value(latin, size_t(n));
            return;
        }
    }
    data.set_value(Utf8(text).c_str());
}

// Packs two text numbers into one key, x in the high 32 bits. For example, x = 3 and y = 5 give
// 0x0000000300000005.
quint64 PointKey(int x, int y) {
    return (quint64(quint32(x)) << 32) | quint32(y);
}

} // namespace

// Every vertex, key and file X/Y text comes from this one function, so equal texts here mean one
// point.
QString CoordinateText(double value) {
    return FormatDecimals(RoundTo4(value), 4);
}

// Parses the four texts back to numbers and measures between them. Any text that fails to parse
// gives "0". For example, (0, 0) to (3, 4) gives 5 with two decimals.
QString SegmentLengthText(const QString& x1, const QString& y1, const QString& x2, const QString& y2) {
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    const double ax = ParseNumber(x1, &ok1), ay = ParseNumber(y1, &ok2);
    const double bx = ParseNumber(x2, &ok3), by = ParseNumber(y2, &ok4);
    if (!(ok1 && ok2 && ok3 && ok4)) return QStringLiteral("0");
    const double dx = bx - ax, dy = by - ay;
    if (std::fabs(dx) < 0.00001 && std::fabs(dy) < 0.00001) return QStringLiteral("0");
    return FormatDecimals(std::sqrt(dx * dx + dy * dy), 2);
}

// Counts only the objects that pass the parent filter. For example, with parents ["1", "2", "2"],
// parent "2" and objectNumber 2, the third object is returned. A number of zero or below never
// matches.
const TContourObject* FindContourObject(const TContourLayer& layer, int objectNumber, const QString& parent) {
    if (objectNumber < 1) return nullptr;
    int seen = 0;
    for (const TContourObject& object : layer) {
        if (!parent.isEmpty() && object.Parent != parent) continue;
        if (++seen == objectNumber) return &object;
    }
    return nullptr;
}

TGeometryWriter::TGeometryWriter(pugi::xml_node pointInfo, pugi::xml_node polyline,
                                 const TGeometryOptions& options)
    : pointInfo_(pointInfo), polyline_(polyline), options_(options) {}

// The cache is keyed by the exact bit pattern of the double, so a repeated value skips formatting.
// Two different doubles that format to the same text still share one number through textIds_.
// Numbers are handed out from 0 in order of first text.
int TGeometryWriter::TextOf(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto known = textOfValue_.find(bits);
    if (known != textOfValue_.end()) return known->second;
    QString text = CoordinateText(value);
    auto it = textIds_.constFind(text);
    if (it == textIds_.constEnd()) {
        it = textIds_.insert(text, static_cast<int>(texts_.size()));
        texts_.push_back(std::move(text));
    }
    textOfValue_.emplace(bits, it.value());
    return it.value();
}

// Works on text numbers, so vertices that differ only beyond four decimals count as equal here.
// For example, a ring A, B, B, C, A becomes A, B, C.
TGeometryWriter::TRingText TGeometryWriter::RingTexts(const TMapPoints& ring) {
    TRingText texts;
    texts.xs.reserve(ring.size());
    texts.ys.reserve(ring.size());
    for (const TMapPoint& p : ring) {
        const int x = TextOf(p.x), y = TextOf(p.y);
        // A vertex equal to the one before it adds no segment.
        if (!texts.xs.empty() && texts.xs.back() == x && texts.ys.back() == y) continue;
        texts.xs.push_back(x);
        texts.ys.push_back(y);
    }
    // The closing vertex of a closed ring is the first one again.
    if (texts.xs.size() >= 2 && texts.xs.back() == texts.xs.front() && texts.ys.back() == texts.ys.front()) {
        texts.xs.pop_back();
        texts.ys.pop_back();
    }
    return texts;
}

int TGeometryWriter::FindPoint(int x, int y) const {
    const auto it = pointIndex_.find(PointKey(x, y));
    return it == pointIndex_.end() ? -1 : it->second;
}

int TGeometryWriter::FindLine(int x1, int y1, int x2, int y2) const {
    const auto it = lineIndex_.find(TLineKey{x1, y1, x2, y2});
    return it == lineIndex_.end() ? -1 : it->second;
}

// Points are numbered from 1 in the order their vertices are first met, across every layer given
// to this writer. A vertex shared by several objects or layers stays one Point. Every vertex
// counts, including a closing one, but that one is already known from the first vertex.
void TGeometryWriter::AddLayerPoints(const TContourLayer& layer) {
    for (const TContourObject& object : layer) {
        for (const TMapPoints& part : object.Parts) {
            for (const TMapPoint& p : part) {
                const int x = TextOf(p.x), y = TextOf(p.y);
                const quint64 key = PointKey(x, y);
                if (pointIndex_.count(key)) continue;
                TNamedPoint named;
                // Swapping here puts the northing text into the file's X, as the header's
                // convention requires.
                named.X = Text(y); // the file's X is the northing
                named.Y = Text(x);
                named.UIDP = QString::number(points_.size() + 1);
                pointIndex_.emplace(key, static_cast<int>(points_.size()));
                points_.push_back(named);

                pugi::xml_node point = pointInfo_.append_child("Point");
                AppendTextChild(point, "UIDP", named.UIDP);
                AppendTextChild(point, "PN", named.UIDP);
                point.append_child("DeterminationMethod").append_child("Survey");
                AppendTextChild(point, "X", named.X);
                AppendTextChild(point, "Y", named.Y);
                if (options_.AddMxMy) {
                    AppendTextChild(point, "MX", QStringLiteral("0.05"));
                    AppendTextChild(point, "MY", QStringLiteral("0.05"));
                }
            }
        }
    }
}

// Segments come from the distinct cycle of each ring, the closing segment included (last vertex to
// first). The key is directional, so a two-vertex ring gives two lines, A→B and B→A, and a
// neighbour that walks a shared edge the other way adds its own line.
void TGeometryWriter::AddLayerLines(const TContourLayer& layer) {
    for (const TContourObject& object : layer) {
        for (const TMapPoints& part : object.Parts) {
            const TRingText ring = RingTexts(part);
            const size_t n = ring.xs.size();
            if (n < 2) continue;
            for (size_t i = 0; i < n; ++i) {
                const size_t j = (i + 1) % n;
                const TLineKey key{ring.xs[i], ring.ys[i], ring.xs[j], ring.ys[j]};
                if (lineIndex_.count(key)) continue;
                const QString &x1 = Text(key.x1), &y1 = Text(key.y1), &x2 = Text(key.x2), &y2 = Text(key.y2);
                // An end missing from the points list, because AddLayerPoints was not called for
                // this layer, leaves that P element empty.
                const int start = FindPoint(key.x1, key.y1), end = FindPoint(key.x2, key.y2);
                TNamedPline line{x1,
                                 y1,
                                 x2,
                                 y2,
                                 start >= 0 ? points_[start].UIDP : QString(),
                                 end >= 0 ? points_[end].UIDP : QString(),
                                 QString::number(lines_.size() + 1)};
                lineIndex_.emplace(key, static_cast<int>(lines_.size()));
                lines_.push_back(line);

                pugi::xml_node pl = polyline_.append_child("PL");
                AppendTextChild(pl, "ULID", line.ULID);
                pugi::xml_node pts = pl.append_child("Points");
                AppendTextChild(pts, "P", line.StartUIDP);
                AppendTextChild(pts, "P", line.EndUIDP);
                AppendTextChild(pl, "Length", SegmentLengthText(x1, y1, x2, y2));
            }
        }
    }
}

// Every segment of the cycle gets a Line, even when no PL matches it; then its ULID (and FP, TP)
// are empty. A ring of fewer than two distinct vertices gets an empty Lines element but still its
// Closed.
void TGeometryWriter::WriteBoundary(pugi::xml_node boundary, const TRingText& ring, const QString& closed) {
    pugi::xml_node lines = boundary.append_child("Lines");
    const size_t n = ring.xs.size();
    if (n >= 2) {
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            const int found = FindLine(ring.xs[i], ring.ys[i], ring.xs[j], ring.ys[j]);
            pugi::xml_node line = lines.append_child("Line");
            const TNamedPline* pl = found >= 0 ? &lines_[static_cast<size_t>(found)] : nullptr;
            AppendTextChild(line, "ULID", pl ? pl->ULID : QString());
            if (options_.AddFpTp) {
                AppendTextChild(line, "FP", pl ? pl->StartUIDP : QString());
                AppendTextChild(line, "TP", pl ? pl->EndUIDP : QString());
            }
        }
    }
    AppendTextChild(boundary, "Closed", closed);
}

// The cache compares whole point lists by value, scanning linearly. A contour repeated in several
// layers is therefore tested once.
bool TGeometryWriter::Covers(const TMapPoints& outer, const TMapPoints& ring) {
    for (const TCovers& c : covers_)
        if (c.Outer == outer && c.Ring == ring) return c.Covers;
    // Most holes lie plainly inside their ring: GEOS is asked only when they do not.
    const std::optional<bool> quick = RingCoversRingQuickly(outer, ring);
    const bool covers =
        quick ? *quick : RegionCovers(TMapFeature::MakeRegion(outer, {}), TMapFeature::MakeRegion(ring, {}));
    covers_.push_back({outer, ring, covers});
    return covers;
}

// The first part is always an outer ring. A later non-empty part is a hole when some outer ring
// already written covers it. Holes are never tested as outers for later parts. Each new outer
// Boundary goes before Internals, so Internals stays the last child of externals whatever the
// order of the parts.
TContourResult TGeometryWriter::WriteContour(pugi::xml_node externals, const TContourLayer& layer,
                                             int objectNumber, const QString& parent, const QString& closed) {
    const TContourObject* object = FindContourObject(layer, objectNumber, parent);
    if (!object) return TContourResult::NoObject;
    if (object->Parts.empty()) return TContourResult::Empty;

    pugi::xml_node internals;
    std::vector<const TMapPoints*> outers;
    for (size_t k = 0; k < object->Parts.size(); ++k) {
        const TMapPoints& part = object->Parts[k];
        bool hole = false;
        if (k > 0 && !part.empty()) {
            // A ring lying within an earlier outer ring is its hole.
            for (const TMapPoints* outer : outers) {
                if (Covers(*outer, part)) {
                    hole = true;
                    break;
                }
            }
        }
        pugi::xml_node boundary;
        if (hole) {
            if (!internals) internals = externals.append_child("Internals");
            boundary = internals.append_child("Boundary");
        } else {
            boundary = internals ? externals.insert_child_before("Boundary", internals)
                                 : externals.append_child("Boundary");
            outers.push_back(&part);
        }
        WriteBoundary(boundary, RingTexts(part), closed);
    }
    return TContourResult::Written;
}
