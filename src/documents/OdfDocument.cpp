/*
 * Loads, edits and writes OpenDocument text documents, either zip packages or flat XML, holding
 * content.xml, styles.xml and the manifest as pugixml trees and every other package file as bytes.
 * Reading passes through ReadZip and StrictXmlCheck, which bound names, sizes, nesting and text
 * before anything is parsed; flat XML is split into the same parts. Text edits work on a
 * paragraph's visible text, built by Collect with a reference from each character back to its
 * node, so that ReplaceRange changes only the runs a match touches. MergePart copies another
 * document's body in, renaming clashing automatic styles, ids and pictures. Dirty flags decide
 * which trees Save serializes afresh before it rebuilds, checks and writes the zip.
 */
#include "documents/OdfDocument.h"

#include "common/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

// Save writes the template type for a path ending in ".ott" and this type for any other path.
const QString kOdfTextMime = QStringLiteral("application/vnd.oasis.opendocument.text");
const QString kOdfTemplateMime = QStringLiteral("application/vnd.oasis.opendocument.text-template");

namespace {

// Package names of the three parts kept as trees and of the mimetype file; their bytes are
// produced from the trees or from mime_ on output.
const char* const kContent = "content.xml";
const char* const kStyles = "styles.xml";
const char* const kManifest = "META-INF/manifest.xml";
const char* const kMimetype = "mimetype";

// parse_ws_pcdata keeps text nodes made only of whitespace, which inside a paragraph are visible
// spaces; parse_declaration keeps the XML declaration so it is written back.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration;

// UTF-8 conversion between pugixml's char strings and QString, used for every node value and
// attribute.
QString Q(const char* s) {
    return QString::fromUtf8(s);
}
QByteArray U(const QString& s) {
    return s.toUtf8();
}

// The name is compared as written, prefix included, and only element nodes match.
bool Is(const pugi::xml_node& n, const char* name) {
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// format_raw adds no indentation, so serializing puts no new whitespace text between nodes, where
// inside a paragraph it would read as text.
QByteArray Serialize(const pugi::xml_document& doc) {
    struct TWriter : pugi::xml_writer {
        QByteArray bytes;
        void write(const void* data, size_t size) override {
            bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
        }
    } writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.bytes;
}

// True when pugixml parsed the whole buffer as UTF-8 with kParseFlags.
bool Parse(pugi::xml_document& doc, const QByteArray& bytes) {
    return doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kParseFlags,
                           pugi::encoding_utf8);
}

// Per-character lower case that keeps the length, so that positions in the lowered text are positions in
// the text itself.
QString Lower(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        c = c.toLower();
    return out;
}

// ---- the text of a paragraph as the reader sees it ----------------------------------------------------

struct TSeg {
    // Text is a pcdata or cdata node, Spaces a text:s element standing for count spaces, Single a
    // text:tab or text:line-break standing for one character.
    enum Kind { Text, Spaces, Single } kind;
    pugi::xml_node node;
    QString text;       // Text: the node's value (kept current while a paragraph is being changed)
    int count = 1;      // Spaces: the spaces the element stands for
    bool dirty = false; // Text: text differs from the node's value
    // Set when ReplaceRange takes the node out of the tree; FlushParagraph then leaves the segment
    // alone.
    bool removed = false;
};

// The origin of one character of the paragraph text: its segment and its place inside that
// segment.
struct TRef {
    int seg;
    int off; // Text: index in the value; Spaces: index of the space
};

// text and refs grow together and always have the same length, so refs[i] says where text[i] came
// from.
struct TParaText {
    QList<TSeg> segs;
    QList<TRef> refs;
    QString text;
};

// Elements whose content is not part of the paragraph's own running text: notes, comments, drawings and
// frames (their paragraphs are searched on their own), tracked deletions.
bool SkippedInline(const char* name) {
    // Nested paragraphs, lists and tables are listed because Paragraphs finds their paragraphs
    // separately; the prefix checks cover whole families of drawing, form and chart elements.
    static const char* const skipped[] = {
        "text:note",   "office:annotation", "text:tracked-changes", "text:p", "text:h", "text:list",
        "table:table", "text:ruby-text",    "office:binary-data"};
    for (const char* s : skipped)
        if (std::strcmp(name, s) == 0) return true;
    return std::strncmp(name, "draw:", 5) == 0 || std::strncmp(name, "dr3d:", 5) == 0 ||
           std::strncmp(name, "svg:", 4) == 0 || std::strncmp(name, "form:", 5) == 0 ||
           std::strncmp(name, "chart:", 6) == 0;
}

// A counted space stands for at most a page's worth of spaces, and one paragraph for at most
// kMaxParagraphSpaces of them: a template cannot make the generator expand text:c="2000000000".
constexpr int kMaxSpaceRun = 2000;
// Text beyond the budget still gets one space per text:s, so a paragraph's text never grows past
// this plus its own characters.
constexpr int kMaxParagraphSpaces = 100000;

// A missing or unreadable text:c counts as 1: "0" gives 1 and "5000" gives 2000.
int SpaceCount(const pugi::xml_node& n) {
    return std::clamp(n.attribute("text:c").as_int(1), 1, kMaxSpaceRun);
}

// The attribute is written only above 1, since an element without it stands for one space.
void SetSpaceCount(pugi::xml_node n, int count) {
    n.remove_attribute("text:c");
    if (count > 1) n.append_attribute("text:c") = count;
}

// Walks the paragraph's children in order, appending to p; elements not skipped are descended
// into, so text inside spans and links joins the paragraph's text.
void Collect(const pugi::xml_node& parent, TParaText& p, int& spaceBudget) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            const int si = static_cast<int>(p.segs.size());
            p.segs.append({TSeg::Text, c, Q(c.value()), 1});
            const QString& t = p.segs.last().text;
            for (int i = 0; i < t.size(); ++i) {
                QChar ch = t.at(i);
                // A soft hyphen gets no character and no ref, so a placeholder broken by one still
                // matches; ReplaceRange removes it with the match around it.
                if (ch == QChar(0x00AD)) continue; // soft hyphen: invisible, never part of a match
                // Line feeds, carriage returns and tabs inside a text node become one space each,
                // keeping one character per ref.
                if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QLatin1Char('\t'))
                    ch = QLatin1Char(' ');
                p.text.append(ch);
                p.refs.append({si, i});
            }
        } else if (c.type() == pugi::node_element) {
            const char* name = c.name();
            if (std::strcmp(name, "text:s") == 0) {
                // Each element takes what is left of the budget but at least one: once the budget
                // is 0 or below, min gives 0 or less and max makes it 1, so every further text:s
                // counts one space.
                const int count = std::max(1, std::min(SpaceCount(c), spaceBudget));
                spaceBudget -= count;
                const int si = static_cast<int>(p.segs.size());
                p.segs.append({TSeg::Spaces, c, {}, count});
                for (int k = 0; k < count; ++k) {
                    p.text.append(QLatin1Char(' '));
                    p.refs.append({si, k});
                }
            } else if (std::strcmp(name, "text:tab") == 0 || std::strcmp(name, "text:line-break") == 0) {
                const int si = static_cast<int>(p.segs.size());
                p.segs.append({TSeg::Single, c, {}});
                // Character 5 of "text:tab" is 't' and of "text:line-break" is 'l', which picks
                // the tab or the line feed.
                p.text.append(name[5] == 't' ? QLatin1Char('\t') : QLatin1Char('\n'));
                p.refs.append({si, 0});
            } else if (!SkippedInline(name)) {
                Collect(c, p, spaceBudget);
            }
        }
    }
}

// The space budget is per paragraph: each call starts again at kMaxParagraphSpaces.
TParaText ParagraphText(const pugi::xml_node& para) {
    TParaText p;
    int spaceBudget = kMaxParagraphSpaces;
    Collect(para, p, spaceBudget);
    return p;
}

// Every paragraph and heading under the node, in document order (nested ones too).
void Paragraphs(const pugi::xml_node& root, QList<pugi::xml_node>& out) {
    // Pre-order: a paragraph comes before the paragraphs nested in its frames or notes; embedded
    // binary data is not walked.
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (Is(c, "text:p") || Is(c, "text:h")) out.append(c);
        if (!Is(c, "office:binary-data")) Paragraphs(c, out);
    }
}

// ---- writing text as OpenDocument runs ---------------------------------------------------------------

struct TToken {
    // One piece of text to be written: a plain run, a line break, a tab, or count spaces written
    // as text:s.
    enum Kind { Text, LineBreak, Tab, Spaces } kind;
    QString text;
    int count = 0;
};

// Characters XML 1.0 allows in text: tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD and
// the characters beyond U+FFFF (a surrogate only as half of a pair).
bool XmlAllowed(const QString& s, int i) {
    const char16_t c = s.at(i).unicode();
    if (c == 0x9 || c == 0xA || c == 0xD) return true;
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) return false;
    // A high surrogate passes only when a low one follows, a low one only after a high one, so a
    // lone half is dropped from the output.
    if (QChar::isHighSurrogate(c)) return i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c)) return i > 0 && s.at(i - 1).isHighSurrogate();
    return true;
}

// The noncharacters U+FDD0..U+FDEF never come from a value: the generator wraps its markers in them
// (GuardedMarker), so that no stored text can be taken for a marker.
bool keepGuards = false; // set while GuardMarkers puts the guards in

// Outside GuardMarkers the guard range is refused like a character XML does not allow, so no
// written value can carry a guard.
bool IsGuard(QChar c) {
    return !keepGuards && c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF;
}

// Splits text into runs for InsertRuns. A CR LF pair gives one line break, and a lone CR or LF
// also gives one; characters XML does not allow and guard characters are dropped.
QList<TToken> Tokens(const QString& s) {
    QList<TToken> out;
    QString run;
    auto flush = [&] {
        if (!run.isEmpty()) out.append({TToken::Text, run, 0});
        run.clear();
    };
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n')) ++i;
            flush();
            out.append({TToken::LineBreak, {}, 0});
        } else if (c == QLatin1Char('\t')) {
            flush();
            out.append({TToken::Tab, {}, 0});
        } else if (c == QLatin1Char(' ')) {
            // Example: "a   b" gives the run "a " (one space kept after the character), then
            // Spaces with count 2, then "b"; " x" gives Spaces 1 then "x", because the run is
            // empty before the space.
            int n = 0;
            while (i + n < s.size() && s.at(i + n) == QLatin1Char(' '))
                ++n;
            // One space after a character is written as it is; the others (and a space that starts a run)
            // as a counted space, which is never collapsed.
            const bool afterChar = !run.isEmpty();
            if (afterChar) run.append(QLatin1Char(' '));
            const int counted = afterChar ? n - 1 : n;
            if (counted > 0) {
                flush();
                out.append({TToken::Spaces, {}, counted});
            }
            // Skips the rest of the space run; the loop's own ++i then moves past its last space.
            i += n - 1;
        } else if (XmlAllowed(s, i) && !IsGuard(c)) {
            run.append(c);
        }
    }
    flush();
    return out;
}

// Inserts the runs after `after` (or as the first children of parent when after is empty); returns the
// last inserted node (or `after` when nothing was inserted).
pugi::xml_node InsertRuns(pugi::xml_node parent, pugi::xml_node after, const QString& text) {
    // With no `after`, the first node is prepended and each later one goes after the previous, so
    // the runs keep their order.
    pugi::xml_node prev = after;
    for (const TToken& t : Tokens(text)) {
        pugi::xml_node n;
        if (t.kind == TToken::Text) {
            n = prev ? parent.insert_child_after(pugi::node_pcdata, prev)
                     : parent.prepend_child(pugi::node_pcdata);
            n.set_value(U(t.text).constData());
        } else {
            const char* name = t.kind == TToken::LineBreak ? "text:line-break"
                               : t.kind == TToken::Tab     ? "text:tab"
                                                           : "text:s";
            n = prev ? parent.insert_child_after(name, prev) : parent.prepend_child(name);
            // text:c is written only for counts above 1, as SetSpaceCount does.
            if (t.kind == TToken::Spaces && t.count > 1) n.append_attribute("text:c") = t.count;
        }
        prev = n;
    }
    return prev;
}

// Climbs from a node that has just lost a child, removing spans, links and meta elements left
// empty, up to but not including `stop`; any other empty element is left in place.
void RemoveEmptyAncestors(pugi::xml_node node, const pugi::xml_node& stop) {
    while (node && node != stop && !node.first_child() &&
           (Is(node, "text:span") || Is(node, "text:a") || Is(node, "text:meta"))) {
        pugi::xml_node parent = node.parent();
        parent.remove_child(node);
        node = parent;
    }
}

// Replaces the characters [start, start + length) of the paragraph text by the replacement. The runs the
// match touches are changed in place; p stays valid for every character before the match, so the matches
// of a paragraph are replaced from the last to the first without reading the paragraph again. Text runs
// are given their new value by FlushParagraph.
void ReplaceRange(const pugi::xml_node& para, TParaText& p, int start, int length, const QString& with) {
    // For each segment the match touches: the lowest and highest offset it covers and how many of
    // its characters it covers.
    struct TCut {
        int minOff = INT_MAX, maxOff = -1, count = 0;
    };
    // order keeps the segments in the order the match first touches them, which is document order.
    QHash<int, TCut> cuts;
    QList<int> order;
    for (int i = start; i < start + length; ++i) {
        const TRef& r = p.refs.at(i);
        if (!cuts.contains(r.seg)) order.append(r.seg);
        TCut& c = cuts[r.seg];
        c.minOff = std::min(c.minOff, r.off);
        c.maxOff = std::max(c.maxOff, r.off);
        ++c.count;
    }
    // The replacement goes into or next to the segment holding the first matched character.
    const int first = p.refs.at(start).seg;
    QList<pugi::xml_node> emptied;
    // The parent is recorded so that an emptied span or link around the removed node can be
    // cleaned up once all cuts are done.
    auto removeNode = [&](TSeg& s) {
        pugi::xml_node parent = s.node.parent();
        emptied.append(parent);
        parent.remove_child(s.node);
        s.removed = true;
    };

    // The other runs lose their matched characters.
    for (int si : order) {
        TSeg& s = p.segs[si];
        // The first text segment is handled after this loop, since the replacement must follow the
        // head it keeps.
        if (si == first && s.kind == TSeg::Text) continue;
        const TCut& c = cuts.value(si);
        pugi::xml_node n = s.node;
        if (si == first && s.kind == TSeg::Spaces) {
            // A match that starts inside counted spaces: the spaces before it stay before the replacement,
            // the ones after it (when the match ends there too) after it.
            const int before = c.minOff;
            const int after = s.count - c.maxOff - 1;
            pugi::xml_node parent = n.parent();
            pugi::xml_node last = InsertRuns(parent, n, with);
            if (after > 0) SetSpaceCount(parent.insert_child_after("text:s", last), after);
            if (before == 0) {
                removeNode(s);
            } else {
                SetSpaceCount(n, before);
                s.count = before;
            }
            continue;
        }
        if (si == first) {
            // A match that starts on a tab or a line break: the replacement goes before that element.
            InsertRuns(n.parent(), n.previous_sibling(), with);
        }
        if (s.kind == TSeg::Text) {
            // Removes from the lowest to the highest offset, which also takes out soft hyphens
            // lying between matched characters.
            s.text.remove(c.minOff, c.maxOff + 1 - c.minOff);
            if (s.text.isEmpty())
                removeNode(s);
            else
                s.dirty = true;
        } else if (s.kind == TSeg::Spaces) {
            // A later Spaces segment is covered from its start, so it keeps only the spaces after
            // the match.
            const int left = s.count - c.count;
            if (left <= 0) {
                removeNode(s);
            } else {
                SetSpaceCount(n, left);
                s.count = left;
            }
        } else {
            removeNode(s);
        }
    }
    // Example: the value "ab{X}cd" with the match at offsets 2 to 4 leaves the node "ab", then the
    // replacement runs, then a new text node "cd". Offsets before the match stay as they were,
    // which is what lets the caller go on with earlier matches.
    TSeg& fs = p.segs[first];
    if (fs.kind == TSeg::Text) {
        const TCut& c = cuts.value(first);
        pugi::xml_node n = fs.node;
        pugi::xml_node parent = n.parent();
        const QString after = fs.text.mid(c.maxOff + 1);
        pugi::xml_node last = InsertRuns(parent, n, with);
        if (!after.isEmpty())
            parent.insert_child_after(pugi::node_pcdata, last).set_value(U(after).constData());
        fs.text.truncate(c.minOff);
        if (fs.text.isEmpty())
            removeNode(fs);
        else
            fs.dirty = true;
    }
    // Only after every node of the match is gone is it known which ancestors are left empty.
    for (const pugi::xml_node& e : emptied)
        RemoveEmptyAncestors(e, para);
}

// Writes each changed text once, after all of a paragraph's ranges are replaced, so ReplaceRange
// can keep cutting the same segment's text in memory.
void FlushParagraph(TParaText& p) {
    for (TSeg& s : p.segs) {
        if (s.kind != TSeg::Text || !s.dirty || s.removed) continue;
        s.node.set_value(U(s.text).constData());
        s.dirty = false;
    }
}

// Every occurrence of every text, found in one pass over the paragraph's own text and replaced from the
// last to the first: a replacement is never searched again, so a value that holds a placeholder goes in as
// it is. Where two texts would overlap, the one that starts first wins (at the same place, the earlier
// pair).
int ReplaceInParagraph(const pugi::xml_node& para, const QList<QPair<QString, QString>>& lowered) {
    // The caller passes no empty search text; an empty one would be found again at the same place
    // on every turn of the search loop below.
    TParaText p = ParagraphText(para);
    // Texts to find are lowered too, so the search ignores case while positions stay those of the
    // original text.
    const QString low = Lower(p.text);
    struct TMatch {
        int at, length, pair;
    };
    QList<TMatch> found;
    for (int k = 0; k < lowered.size(); ++k) {
        const QString& what = lowered.at(k).first;
        // Each text's occurrences are found without overlapping one another: the search resumes
        // after the end of the last find.
        for (int at = low.indexOf(what); at >= 0; at = low.indexOf(what, at + what.size()))
            found.append({at, static_cast<int>(what.size()), k});
    }
    if (found.isEmpty()) return 0;
    std::sort(found.begin(), found.end(),
              [](const TMatch& a, const TMatch& b) { return a.at != b.at ? a.at < b.at : a.pair < b.pair; });
    // Greedy choice over the sorted finds. Example: in "xabc", "abc" is found at 1 and "bc" at 2;
    // "abc" is chosen and sets free to 4, so "bc" at 2 is passed over.
    QList<TMatch> chosen;
    int free = 0;
    for (const TMatch& m : std::as_const(found)) {
        if (m.at < free) continue;
        chosen.append(m);
        free = m.at + m.length;
    }
    // From the last match to the first, so the refs each replacement reads are not yet disturbed.
    for (int i = static_cast<int>(chosen.size()) - 1; i >= 0; --i)
        ReplaceRange(para, p, chosen.at(i).at, chosen.at(i).length, lowered.at(chosen.at(i).pair).second);
    FlushParagraph(p);
    // The count of replacements made, not of texts that matched.
    return static_cast<int>(chosen.size());
}

// ---- zip ----------------------------------------------------------------------------------------------

struct TEntry {
    // One package file as stored: its path in the zip and its unpacked bytes.
    QString name;
    QByteArray bytes;
};

// What a package may unpack to: a template is a few hundred kilobytes; these bounds leave room for
// pictures and refuse a zip bomb before it is unpacked.
constexpr zip_uint64_t kMaxEntryBytes = 50ull * 1024 * 1024;
// Checked against the sizes the zip directory announces, before any entry is unpacked.
constexpr zip_uint64_t kMaxPackageBytes = 200ull * 1024 * 1024;
constexpr zip_int64_t kMaxEntries = 10000;

// A document nests its elements a few dozen levels deep; a template nested deeper than this is refused
// before the tree is built. A section holds some pages of text; one above kMaxTemplateText characters is
// refused by name.
constexpr int kMaxElementDepth = 1000;
constexpr qint64 kMaxTemplateText = 2LL * 1024 * 1024;
// Load recognizes these two reasons by their endings to say the file was refused rather than that
// it is no OpenDocument file.
const QString kTooDeepText = QStringLiteral("елементи вкладені глибше ніж на 1000 рівнів.");
const QString kTooMuchTextText = QStringLiteral("у шаблоні понад 2 МБ тексту.");

// A name inside the package: relative, without "." or ".." steps, without a drive or a backslash.
bool SafeEntryName(const QString& name) {
    // A NUL or a colon refuses the name as well; an empty step, as in "a//b", passes.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    for (const QString& step : name.split(QLatin1Char('/')))
        if (step == QLatin1String("..") || step == QLatin1String(".")) return false;
    return true;
}

// The entries of a package.
TStatus ReadZip(const QByteArray& bytes, QList<TEntry>& out) {
    // Two passes over the package: the first checks every name and announced size, the second
    // unpacks only if nothing was found wrong.
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 the source reads the caller's bytes in place and does not free them; the
    // archive is discarded before return, so the bytes outlive it.
    zip_source_t* src =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!src) return Failed(QStringLiteral("пошкоджений архів."));
    // When opening fails the source is not taken over by an archive and is freed here.
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!za) {
        zip_source_free(src);
        zip_error_fini(&error);
        return Failed(QStringLiteral("пошкоджений архів."));
    }
    const zip_int64_t n = zip_get_num_entries(za, 0);
    QString problem = n > kMaxEntries
                          ? QStringLiteral("архів має %1 файлів, більше ніж %2.").arg(n).arg(kMaxEntries)
                          : QString();
    // Names and announced sizes first: nothing is unpacked from a package that is refused.
    zip_uint64_t total = 0;
    // Example: seven entries of 30 MB each pass the per-entry bound, but the running total reaches
    // 210 MB at the seventh and the package is refused.
    for (zip_int64_t i = 0; i < n && problem.isEmpty(); ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            problem = QStringLiteral("пошкоджений архів.");
            break;
        }
        const QString name = Q(st.name);
        if (!SafeEntryName(name)) {
            problem = QStringLiteral("недопустиме ім'я файлу в архіві \"%1\".").arg(name);
        } else if (st.size > kMaxEntryBytes) {
            problem = QStringLiteral("файл \"%1\" в архіві розпаковується у %2 МБ, більше ніж %3 МБ.")
                          .arg(name)
                          .arg(st.size / (1024ULL * 1024))
                          .arg(kMaxEntryBytes / (1024ULL * 1024));
        } else if ((total += st.size) > kMaxPackageBytes) {
            problem = QStringLiteral("архів розпаковується у понад %1 МБ.")
                          .arg(kMaxPackageBytes / (1024ULL * 1024));
        }
    }
    for (zip_int64_t i = 0; i < n && problem.isEmpty(); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        const QString name = Q(st.name);
        // Directory entries are skipped and do not appear among the entries returned.
        if (name.endsWith(QLatin1Char('/'))) continue;
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        if (!f) {
            problem = QStringLiteral("пошкоджений архів.");
            break;
        }
        // The buffer takes exactly the announced size; a read that returns a different count marks
        // the whole package as broken, and the loop ends at its next check.
        QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        const zip_int64_t got = st.size ? zip_fread(f, data.data(), st.size) : 0;
        zip_fclose(f);
        if (got != static_cast<zip_int64_t>(st.size)) problem = QStringLiteral("пошкоджений архів.");
        out.append({name, data});
    }
    // Closes the archive without writing anything back.
    zip_discard(za);
    if (!problem.isEmpty()) return Failed(problem);
    return {};
}

// Whether the bytes are a well-formed XML 1.0 document in UTF-8 (the parser the generator edits with
// accepts more than that: invalid bytes, character references to control characters, another declared
// encoding). False with the reason.
// The same check bounds the nesting of elements (the editing walks the tree, and a template of a few
// kilobytes can nest spans a hundred thousand deep) and, for a template, the text it holds (a section of
// megabytes of text gives a document the office suite does not convert in reasonable time).
bool StrictXmlCheck(const QByteArray& bytes, QString* reason, qint64 maxText = -1) {
    // The bytes are decoded once only to learn whether they are valid UTF-8; the decoded text is
    // thrown away.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    if (utf8.hasError()) {
        *reason = QStringLiteral("текст не в кодуванні UTF-8.");
        return false;
    }
    QXmlStreamReader reader(bytes);
    int depth = 0;
    // Records the depth of the outermost binary-data element, so characters inside it, such as a
    // flat document's base64 picture, are not counted as text.
    int binaryDepth = 0; // inside office:binary-data (an embedded picture is not text)
    qint64 text = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::StartElement) {
            if (++depth > kMaxElementDepth) {
                *reason = kTooDeepText;
                return false;
            }
            if (binaryDepth == 0 && reader.qualifiedName() == QLatin1String("office:binary-data"))
                binaryDepth = depth;
        }
        if (reader.tokenType() == QXmlStreamReader::EndElement) {
            if (binaryDepth == depth) binaryDepth = 0;
            --depth;
        }
        // A negative maxText, as CheckPackage passes, checks nesting and encoding but not the
        // amount of text.
        if (reader.tokenType() == QXmlStreamReader::Characters && maxText >= 0 && binaryDepth == 0 &&
            (text += reader.text().size()) > maxText) {
            *reason = kTooMuchTextText;
            return false;
        }
        if (reader.tokenType() == QXmlStreamReader::StartDocument) {
            const QString encoding = reader.documentEncoding().toString();
            // A document without an encoding declaration is accepted; a declared encoding must be
            // UTF-8, written either way.
            if (!encoding.isEmpty() && encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0 &&
                encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0) {
                *reason = QStringLiteral("оголошене кодування \"%1\", а не UTF-8.").arg(encoding);
                return false;
            }
        }
    }
    if (reader.hasError()) {
        *reason = QStringLiteral("рядок %1, позиція %2: %3")
                      .arg(reader.lineNumber())
                      .arg(reader.columnNumber())
                      .arg(reader.errorString());
        return false;
    }
    return true;
}

// Builds the zip in memory and returns its bytes, or an empty array on any failure, which callers
// take as a failed build.
QByteArray WriteZip(const QList<TEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!src) return {};
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
    if (!za) {
        zip_source_free(src);
        return {};
    }
    // zip_close releases the archive's hold on its source; the extra reference keeps the buffer
    // alive so the finished zip can be read from it afterwards.
    zip_source_keep(src);
    bool ok = true;
    for (const TEntry& e : entries) {
        // The entries' bytes are not copied here and are read only at zip_close, so entries must
        // stay alive until then.
        zip_source_t* s =
            zip_source_buffer(za, e.bytes.constData(), static_cast<zip_uint64_t>(e.bytes.size()), 0);
        const zip_int64_t idx =
            s ? zip_file_add(za, U(e.name).constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            // A source that zip_file_add did not accept still belongs to the caller and is freed
            // here.
            if (s) zip_source_free(s);
            ok = false;
            break;
        }
        // The ODF package format needs mimetype uncompressed, and PackageBytes puts it first; PNG
        // and JPEG pictures are stored too, since deflating them gains little.
        const bool store = e.name == QLatin1String(kMimetype) || e.name.endsWith(QLatin1String(".png")) ||
                           e.name.endsWith(QLatin1String(".jpg")) || e.name.endsWith(QLatin1String(".jpeg"));
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 0);
        // Every entry gets the same zero time, so the bytes of the package do not depend on when
        // it is built.
        zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), 0, 0);
    }
    if (!ok) {
        zip_discard(za);
        zip_source_free(src);
        return {};
    }
    // A failed close leaves the archive open; it is discarded and the source freed.
    if (zip_close(za) != 0) {
        zip_discard(za);
        zip_source_free(src);
        return {};
    }
    QByteArray out;
    // Reads the whole finished buffer back; a short read empties the result, which Save then
    // reports as a document it could not build.
    if (zip_source_open(src) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            out.resize(static_cast<qsizetype>(st.size));
            if (zip_source_read(src, out.data(), st.size) != static_cast<zip_int64_t>(st.size)) out.clear();
        }
        zip_source_close(src);
    }
    zip_source_free(src);
    return out;
}

// By the file extension, ignoring case; an unknown one gives application/octet-stream.
QString GuessMediaType(const QString& name) {
    const QString n = name.toLower();
    if (n.endsWith(QLatin1String(".png"))) return QStringLiteral("image/png");
    if (n.endsWith(QLatin1String(".jpg")) || n.endsWith(QLatin1String(".jpeg")))
        return QStringLiteral("image/jpeg");
    if (n.endsWith(QLatin1String(".gif"))) return QStringLiteral("image/gif");
    if (n.endsWith(QLatin1String(".svg"))) return QStringLiteral("image/svg+xml");
    if (n.endsWith(QLatin1String(".xml"))) return QStringLiteral("text/xml");
    return QStringLiteral("application/octet-stream");
}

// By the first bytes of the data: the PNG, JPEG and GIF signatures, or "<svg" anywhere in it for
// SVG; anything else is "bin".
QString ImageExtension(const QByteArray& b) {
    if (b.startsWith("\x89PNG")) return QStringLiteral("png");
    if (b.startsWith("\xFF\xD8")) return QStringLiteral("jpg");
    if (b.startsWith("GIF8")) return QStringLiteral("gif");
    if (b.contains("<svg")) return QStringLiteral("svg");
    return QStringLiteral("bin");
}

bool EndsWith(const char* s, const char* tail) {
    const size_t a = std::strlen(s), b = std::strlen(tail);
    return a >= b && std::strcmp(s + a - b, tail) == 0;
}

// Attributes that name a style of the same document (automatic or common).
bool IsStyleReference(const char* attr) {
    // Attributes such as text:style-name, table:style-name or style:parent-style-name count; any
    // attribute whose name ends in "style-name" counts, apart from the three listed.
    return EndsWith(attr, "style-name") && std::strcmp(attr, "style:master-page-name") != 0 &&
           std::strcmp(attr, "draw:master-page-name") != 0 &&
           std::strcmp(attr, "style:page-layout-name") != 0;
}

// Pre-order over element descendants only; root itself is not passed to fn.
void ForEachElement(pugi::xml_node root, const std::function<void(pugi::xml_node)>& fn) {
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        fn(c);
        ForEachElement(c, fn);
    }
}

// With first set, a new child is prepended, otherwise appended; an existing child is returned
// unchanged wherever it stands.
pugi::xml_node ChildOrNew(pugi::xml_node parent, const char* name, bool first = false) {
    pugi::xml_node n = parent.child(name);
    if (!n) n = first ? parent.prepend_child(name) : parent.append_child(name);
    return n;
}

// Overwrites the attribute when present, otherwise appends it last.
void SetAttr(pugi::xml_node n, const char* name, const QString& value) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) a = n.append_attribute(name);
    a.set_value(U(value).constData());
}

// Body children that belong to the document, not to its text flow.
bool IsBodyDeclaration(const pugi::xml_node& n) {
    // These body children are not copied when a part is merged and do not count as content when
    // deciding whether a document is blank.
    static const char* const decls[] = {
        "text:sequence-decls",        "text:variable-decls",
        "text:user-field-decls",      "text:dde-connection-decls",
        "text:tracked-changes",       "office:forms",
        "table:calculation-settings", "table:content-validations",
        "table:label-ranges",         "text:alphabetical-index-auto-mark-file"};
    for (const char* d : decls)
        if (Is(n, d)) return true;
    return false;
}

} // namespace

// ---- the document ------------------------------------------------------------------------------------

struct TOdfDocument::TImpl {
    QList<TEntry> entries; // package order; content, styles, manifest and mimetype are produced on output
    pugi::xml_document content, styles, manifest;
    // Set when a tree changes; EntryBytes then serializes the tree instead of returning the bytes
    // read from the package.
    bool contentDirty = false, stylesDirty = false, manifestDirty = false;

    pugi::xml_node Root(pugi::xml_document& doc) const { return doc.document_element(); }
    // A null node when the content has no office:text, since pugixml's child of a null node is
    // null.
    pugi::xml_node Body() const {
        return content.document_element().child("office:body").child("office:text");
    }
    // A missing automatic-styles element is put before master-styles or the body, so the root's
    // children keep their usual order.
    pugi::xml_node AutoStyles(pugi::xml_document& doc) {
        pugi::xml_node root = doc.document_element();
        pugi::xml_node a = root.child("office:automatic-styles");
        if (!a) {
            pugi::xml_node anchor = root.child("office:master-styles");
            if (!anchor) anchor = root.child("office:body");
            a = anchor ? root.insert_child_before("office:automatic-styles", anchor)
                       : root.append_child("office:automatic-styles");
        }
        return a;
    }
    // A missing font-face-decls element goes before office:styles or automatic-styles, or first
    // when neither exists.
    pugi::xml_node FontDecls(pugi::xml_document& doc) {
        pugi::xml_node root = doc.document_element();
        pugi::xml_node f = root.child("office:font-face-decls");
        if (!f) {
            pugi::xml_node anchor = root.child("office:styles");
            if (!anchor) anchor = root.child("office:automatic-styles");
            f = anchor ? root.insert_child_before("office:font-face-decls", anchor)
                       : root.prepend_child("office:font-face-decls");
        }
        return f;
    }
    // Linear search in package order; the first entry with the name wins, and -1 means none.
    int EntryIndex(const QString& name) const {
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i).name == name) return i;
        return -1;
    }
    // An existing entry gets the new bytes, but its manifest line, media type included, is kept; a
    // manifest line is added, and the manifest made dirty, only for a path it lacks.
    void AddEntry(const QString& name, const QByteArray& bytes, const QString& mediaType) {
        const int i = EntryIndex(name);
        if (i >= 0) {
            entries[i].bytes = bytes;
        } else {
            entries.append({name, bytes});
        }
        pugi::xml_node root = manifest.document_element();
        for (pugi::xml_node e = root.child("manifest:file-entry"); e;
             e = e.next_sibling("manifest:file-entry"))
            if (Q(e.attribute("manifest:full-path").value()) == name) return;
        pugi::xml_node e = root.append_child("manifest:file-entry");
        SetAttr(e, "manifest:full-path", name);
        SetAttr(e, "manifest:media-type", mediaType);
        manifestDirty = true;
    }
    // The manifest's media type for the path, or a guess from its extension when the manifest has
    // no line for it.
    QString ManifestType(const QString& name) const {
        for (pugi::xml_node e = manifest.document_element().child("manifest:file-entry"); e;
             e = e.next_sibling("manifest:file-entry"))
            if (Q(e.attribute("manifest:full-path").value()) == name)
                return Q(e.attribute("manifest:media-type").value());
        return GuessMediaType(name);
    }
};

TOdfDocument::TOdfDocument() : d(std::make_unique<TImpl>()) {}
TOdfDocument::~TOdfDocument() = default;

// A file that cannot be read and one that is not a usable document give different messages, both
// naming the path.
TStatus TOdfDocument::Load(const QString& path) {
    bool ok = false;
    const QByteArray bytes = ReadFileBytes(path, &ok);
    if (!ok) return Failed(QStringLiteral("Не вдалося прочитати файл \"%1\".").arg(path));
    if (const TStatus loaded = LoadBytes(bytes); !loaded) {
        const QString& reason = loaded.Error();
        // endsWith because the reason may carry a prefix naming the part, as in the content.xml
        // and styles.xml errors of LoadBytes.
        const bool bounds = reason.endsWith(kTooDeepText) || reason.endsWith(kTooMuchTextText);
        return Failed((bounds ? QStringLiteral("Файл \"%1\" відхилено: %2")
                              : QStringLiteral("Файл \"%1\" не є документом OpenDocument: %2"))
                          .arg(path, reason));
    }
    return {};
}

// Starts from an empty document and a zero merge counter, so a failed load never leaves parts of
// an earlier one. Data starting with "PK", the zip signature, is read as a package; anything else
// as flat XML.
TStatus TOdfDocument::LoadBytes(const QByteArray& bytes) {
    d = std::make_unique<TImpl>();
    merged_ = 0;
    if (bytes.startsWith("PK")) {
        QList<TEntry> entries;
        if (TStatus read = ReadZip(bytes, entries); !read) return read;
        bool haveContent = false;
        for (const TEntry& e : entries) {
            QString reason;
            // content.xml and styles.xml must pass the strict check, with the template text bound,
            // before they are parsed.
            if (e.name == QLatin1String(kContent)) {
                if (!StrictXmlCheck(e.bytes, &reason, kMaxTemplateText) || !Parse(d->content, e.bytes))
                    return Failed(QStringLiteral("помилка в content.xml: ") + reason);
                haveContent = true;
            } else if (e.name == QLatin1String(kStyles)) {
                if (!StrictXmlCheck(e.bytes, &reason, kMaxTemplateText) || !Parse(d->styles, e.bytes))
                    return Failed(QStringLiteral("помилка в styles.xml: ") + reason);
            } else if (e.name == QLatin1String(kManifest)) {
                // The manifest is parsed without the strict check; when parsing gives no root, a
                // new empty manifest replaces it below.
                Parse(d->manifest, e.bytes);
            } else if (e.name == QLatin1String(kMimetype)) {
                // Whitespace around the stored mimetype is dropped; a missing or empty one falls
                // back to the text type below.
                mime_ = QString::fromLatin1(e.bytes).trimmed();
            }
        }
        // A package without content.xml, or whose content has no text body, as a spreadsheet's has
        // not, is refused.
        if (!haveContent || !d->Body()) return Failed(QStringLiteral("немає текстового вмісту."));
        // The stored bytes of content, styles and the manifest stay in entries but are used only
        // while their trees are not dirty.
        d->entries = entries;
        // A package without styles.xml gets a minimal one, marked dirty and listed as an entry
        // with no bytes, so EntryBytes serializes the tree on output.
        if (!d->styles.document_element()) {
            d->styles.load_string("<office:document-styles "
                                  "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                  "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"/>");
            d->stylesDirty = true;
            d->entries.append({Q(kStyles), {}});
        }
        if (!d->manifest.document_element()) {
            d->manifest.load_string(
                "<manifest:manifest "
                "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>");
            d->manifestDirty = true;
            d->entries.append({Q(kManifest), {}});
        }
        if (mime_.isEmpty()) mime_ = kOdfTextMime;
        return {};
    }

    // Flat XML: one office:document split into the package's parts.
    pugi::xml_document flat;
    // The flat file gets the same strict check as a package's parts, with the template text bound,
    // before it is parsed.
    QString reason;
    if (!StrictXmlCheck(bytes, &reason, kMaxTemplateText)) return Failed(reason);
    if (!Parse(flat, bytes) || !Is(flat.document_element(), "office:document"))
        return Failed(QStringLiteral("це не документ OpenDocument."));
    pugi::xml_node root = flat.document_element();
    if (!root.child("office:body").child("office:text"))
        return Failed(QStringLiteral("немає текстового вмісту."));
    // The flat root's office:mimetype attribute, with the text type when it is absent.
    mime_ = Q(root.attribute("office:mimetype").value());
    if (mime_.isEmpty()) mime_ = kOdfTextMime;
    // Each part gets an XML declaration and a root carrying the flat root's namespace declarations
    // and office:version, so copied elements keep their prefixes.
    auto makeRoot = [&](pugi::xml_document& doc, const char* name) {
        doc.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
        doc.child("xml").append_attribute("encoding") = "UTF-8";
        pugi::xml_node r = doc.append_child(name);
        for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
            if (std::strncmp(a.name(), "xmlns", 5) == 0 || std::strcmp(a.name(), "office:version") == 0)
                r.append_attribute(a.name()) = a.value();
        return r;
    };
    pugi::xml_node c = makeRoot(d->content, "office:document-content");
    // Parts are copied in this order, and only those present in the flat file.
    for (const char* part :
         {"office:scripts", "office:font-face-decls", "office:automatic-styles", "office:body"})
        if (pugi::xml_node n = root.child(part)) c.append_copy(n);
    // The flat file's automatic styles go into both parts; page layouts are removed from the
    // content copy and kept in styles.xml, beside the master pages that name them.
    for (pugi::xml_node pl = c.child("office:automatic-styles").child("style:page-layout"); pl;) {
        pugi::xml_node next = pl.next_sibling("style:page-layout");
        pl.parent().remove_child(pl);
        pl = next;
    }
    pugi::xml_node s = makeRoot(d->styles, "office:document-styles");
    for (const char* part :
         {"office:font-face-decls", "office:styles", "office:automatic-styles", "office:master-styles"})
        if (pugi::xml_node n = root.child(part)) s.append_copy(n);
    // Meta and settings become plain entries serialized at once; settings.xml is added only when
    // the flat file has settings.
    pugi::xml_document meta, settings;
    pugi::xml_node m = makeRoot(meta, "office:document-meta");
    if (pugi::xml_node n = root.child("office:meta")) m.append_copy(n);
    pugi::xml_node st = makeRoot(settings, "office:document-settings");
    if (pugi::xml_node n = root.child("office:settings")) st.append_copy(n);

    const QString version = Q(root.attribute("office:version").value());
    // The manifest is built from scratch: a "/" line with the document type and version, then a
    // line for each part.
    d->manifest.load_string("<manifest:manifest "
                            "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>");
    pugi::xml_node mr = d->manifest.document_element();
    if (!version.isEmpty()) SetAttr(mr, "manifest:version", version);
    pugi::xml_node top = mr.append_child("manifest:file-entry");
    SetAttr(top, "manifest:full-path", QStringLiteral("/"));
    if (!version.isEmpty()) SetAttr(top, "manifest:version", version);
    SetAttr(top, "manifest:media-type", mime_);
    // These four entries start with no bytes; their content comes from the trees and mime_ on
    // output.
    d->entries = {{Q(kMimetype), {}}, {Q(kContent), {}}, {Q(kStyles), {}}, {Q(kManifest), {}}};
    for (const char* name : {kContent, kStyles}) {
        pugi::xml_node e = mr.append_child("manifest:file-entry");
        SetAttr(e, "manifest:full-path", Q(name));
        SetAttr(e, "manifest:media-type", QStringLiteral("text/xml"));
    }
    d->AddEntry(QStringLiteral("meta.xml"), Serialize(meta), QStringLiteral("text/xml"));
    if (root.child("office:settings"))
        d->AddEntry(QStringLiteral("settings.xml"), Serialize(settings), QStringLiteral("text/xml"));

    // Embedded pictures become package files.
    int picture = 0;
    // Pictures are numbered from 1 across content and styles, with the extension read from the
    // decoded bytes: a first PNG becomes "Pictures/image1.png".
    for (pugi::xml_document* doc : {&d->content, &d->styles}) {
        ForEachElement(doc->document_element(), [&](pugi::xml_node n) {
            if (!Is(n, "draw:image")) return;
            pugi::xml_node data = n.child("office:binary-data");
            if (!data) return;
            const QByteArray bin = QByteArray::fromBase64(QByteArray(data.text().get()));
            const QString name =
                QStringLiteral("Pictures/image%1.%2").arg(++picture).arg(ImageExtension(bin));
            // The base64 element is removed and the picture is linked by path, as a package
            // expects.
            n.remove_child(data);
            SetAttr(n, "xlink:href", name);
            SetAttr(n, "xlink:type", QStringLiteral("simple"));
            SetAttr(n, "xlink:show", QStringLiteral("embed"));
            SetAttr(n, "xlink:actuate", QStringLiteral("onLoad"));
            d->AddEntry(name, bin, GuessMediaType(name));
        });
    }
    // Every tree was built here, so none has stored bytes to fall back on.
    d->contentDirty = d->stylesDirty = d->manifestDirty = true;
    return {};
}

// Empty for a name not in the package; the parts kept as trees are serialized when dirty, mimetype
// always comes from mime_, and every other name gives its stored bytes.
QByteArray TOdfDocument::EntryBytes(const QString& name) const {
    const int i = d->EntryIndex(name);
    if (i < 0) return {};
    if (name == QLatin1String(kContent) && d->contentDirty) return Serialize(d->content);
    if (name == QLatin1String(kStyles) && d->stylesDirty) return Serialize(d->styles);
    if (name == QLatin1String(kManifest) && d->manifestDirty) return Serialize(d->manifest);
    if (name == QLatin1String(kMimetype)) return U(mime_);
    return d->entries.at(i).bytes;
}

// In package order, including entries whose bytes are produced on output.
QStringList TOdfDocument::EntryNames() const {
    QStringList out;
    for (const TEntry& e : d->entries)
        out << e.name;
    return out;
}

// Asking for a new type also rewrites the media type of the manifest's "/" line. mimetype is
// written first, then every other entry in package order.
QByteArray TOdfDocument::PackageBytes(const QString& mimeType) {
    if (mimeType != mime_) {
        mime_ = mimeType;
        for (pugi::xml_node e = d->manifest.document_element().child("manifest:file-entry"); e;
             e = e.next_sibling("manifest:file-entry"))
            if (std::strcmp(e.attribute("manifest:full-path").value(), "/") == 0)
                SetAttr(e, "manifest:media-type", mime_);
        d->manifestDirty = true;
    }
    QList<TEntry> out;
    out.append({Q(kMimetype), U(mime_)});
    for (const TEntry& e : d->entries)
        if (e.name != QLatin1String(kMimetype)) out.append({e.name, EntryBytes(e.name)});
    return WriteZip(out);
}

// Reads the bytes back with the same zip bounds and checks content.xml and styles.xml strictly,
// with no text bound; a count of those two other than two fails.
bool TOdfDocument::CheckPackage(const QByteArray& bytes, QString* reason) {
    QList<TEntry> entries;
    if (const TStatus read = ReadZip(bytes, entries); !read) {
        *reason = read.Error();
        return false;
    }
    int parts = 0;
    for (const TEntry& e : entries) {
        if (e.name != QLatin1String(kContent) && e.name != QLatin1String(kStyles)) continue;
        ++parts;
        QString why;
        if (!StrictXmlCheck(e.bytes, &why)) {
            *reason = e.name + QStringLiteral(": ") + why;
            return false;
        }
    }
    if (parts != 2) {
        *reason = QStringLiteral("у документі немає content.xml або styles.xml.");
        return false;
    }
    return true;
}

// Numbers 1 and below give the path itself; "a/b.odt" with 3 gives "a/b (3).odt", "a/x.tar.odt"
// gives "a/x.tar (3).odt", and "a/b" gives "a/b (3)".
QString NumberedPath(const QString& path, int number) {
    if (number <= 1) return path;
    const QFileInfo fi(path);
    const QString suffix = fi.suffix();
    const QString base = suffix.isEmpty() ? fi.fileName() : fi.completeBaseName();
    return fi.dir().filePath(base + QStringLiteral(" (%1)").arg(number) +
                             (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

namespace {

bool PathTaken(const QString& path, const QStringList& siblingExtensions) {
    // exists follows links, so a link to nothing would pass as free; isSymLink catches that case.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return true;
    const QFileInfo fi(path);
    // A file with the same base name and one of the given extensions also makes the name taken:
    // "doc.odt" with "pdf" is taken when "doc.pdf" exists.
    for (const QString& ext : siblingExtensions) {
        const QString sibling = fi.dir().filePath(fi.completeBaseName() + QLatin1Char('.') + ext);
        if (QFileInfo::exists(sibling) || QFileInfo(sibling).isSymLink()) return true;
    }
    return false;
}

} // namespace

// The package is built and checked before anything touches the disk, and written is set only after
// the file on disk has been read back and matched.
TStatus TOdfDocument::Save(const QString& path, TSaveMode mode, QString* written,
                           const QStringList& siblingExtensions) {
    const QByteArray bytes = PackageBytes(
        path.endsWith(QLatin1String(".ott"), Qt::CaseInsensitive) ? kOdfTemplateMime : kOdfTextMime);
    if (bytes.isEmpty()) return Failed(QStringLiteral("Не вдалося скласти документ \"%1\".").arg(path));
    QString reason;
    if (!CheckPackage(bytes, &reason))
        return Failed(QStringLiteral("Документ \"%1\" складено з помилкою, його не записано: %2")
                          .arg(QFileInfo(path).fileName(), reason));
    if (mode == TSaveMode::Replace) {
        QString error;
        if (!WriteFileAtomic(path, bytes, &error))
            return Failed(QStringLiteral("Не вдалося записати файл \"%1\": %2").arg(path, error));
        // A file that reads back different from the bytes written counts as a failed save.
        if (ReadFileBytes(path) != bytes)
            return Failed(QStringLiteral("Файл \"%1\" після запису не збігається з документом.").arg(path));
        if (written) *written = path;
        return {};
    }

    // A new name: written under a temporary name in the same folder, checked, and renamed to the first free
    // name (a rename that never replaces a file, so a name taken meanwhile is passed over).
    const QFileInfo target(path);
    // The temporary file sits in the target folder so the final rename stays within one file
    // system; its XXXXXX is filled in by QTemporaryFile.
    QTemporaryFile tmp(target.dir().filePath(QStringLiteral(".~zemlyar-XXXXXX.part")));
    // The file must outlive tmp.close(), since it is renamed into place later.
    tmp.setAutoRemove(false);
    // The bytes are flushed and synced to disk before any rename, so the final name never points
    // at data not yet stored.
    if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush() || ::fsync(tmp.handle()) != 0) {
        const QString failure =
            QStringLiteral("Не вдалося записати файл у папку \"%1\": %2")
                .arg(QDir::toNativeSeparators(target.absolutePath()), FileErrorText(tmp, errno));
        // A partly written temporary file is not left behind.
        if (!tmp.fileName().isEmpty()) QFile::remove(tmp.fileName());
        return Failed(failure);
    }
    // A temporary file is made for its owner alone; the document gets the mode any new file of the user
    // gets (the umask decides), so that it can be shared like the other files of the folder.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(tmp.handle(), 0666 & ~mask);
    // The name is taken before close, and the file is read back under it.
    const QString tmpName = tmp.fileName();
    tmp.close();
    if (ReadFileBytes(tmpName) != bytes) {
        QFile::remove(tmpName);
        return Failed(QStringLiteral("Файл \"%1\" після запису не збігається з документом.").arg(tmpName));
    }
    // Number 1 is the path as given, then "(2)", "(3)" and on, up to the bound.
    for (int number = 1; number <= 100000; ++number) {
        const QString candidate = NumberedPath(target.absoluteFilePath(), number);
        if (PathTaken(candidate, siblingExtensions)) continue;
        QFile file(tmpName);
        // QFile::rename does not overwrite an existing file, so a name taken between the check and
        // the rename makes it fail rather than replace that file.
        if (file.rename(candidate)) {
            if (written) *written = candidate;
            return {};
        }
        // A name that came into existence meanwhile is passed over; any other rename failure ends
        // the save and removes the temporary file.
        if (QFileInfo::exists(candidate)) continue;
        const QString failure =
            QStringLiteral("Не вдалося записати файл \"%1\": %2").arg(candidate, FileErrorText(file, errno));
        QFile::remove(tmpName);
        return Failed(failure);
    }
    QFile::remove(tmpName);
    return Failed(QStringLiteral("Немає вільного імені для файлу \"%1\".").arg(path));
}

// Wraps the marker between U+FDD0 and U+FDD1, from the range that written text has removed outside
// GuardMarkers.
QString GuardedMarker(const QString& marker) {
    return QChar(0xFDD0) + marker + QChar(0xFDD1);
}

// Replaces each marker by its guarded form and returns the count; the guards survive only because
// keepGuards is set for this one call and cleared right after.
int TOdfDocument::GuardMarkers(const QStringList& markers) {
    TReplacements pairs;
    for (const QString& m : markers)
        pairs.append({m, GuardedMarker(m)});
    keepGuards = true;
    const int n = ReplaceAll(pairs);
    keepGuards = false;
    return n;
}

// Single-pair form of the ReplaceAll below.
int TOdfDocument::ReplaceAll(const QString& what, const QString& with) {
    return ReplaceAll(TReplacements{{what, with}});
}

// Empty search texts are dropped; search texts are lowered once, while the replacements go in as
// given.
int TOdfDocument::ReplaceAll(const TReplacements& pairs) {
    QList<QPair<QString, QString>> lowered;
    for (const auto& p : pairs)
        if (!p.first.isEmpty()) lowered.append({Lower(p.first), p.second});
    int total = 0;
    // Only the content's body and the master styles, which hold headers and footers, are searched;
    // style definitions are left alone.
    for (int part = 0; part < 2; ++part) {
        pugi::xml_document& doc = part == 0 ? d->content : d->styles;
        pugi::xml_node scope = part == 0 ? doc.document_element().child("office:body")
                                         : doc.document_element().child("office:master-styles");
        if (!scope) continue;
        QList<pugi::xml_node> paras;
        Paragraphs(scope, paras);
        int count = 0;
        for (const pugi::xml_node& para : paras)
            count += ReplaceInParagraph(para, lowered);
        // A tree is made dirty only when something in it was replaced.
        if (count > 0) (part == 0 ? d->contentDirty : d->stylesDirty) = true;
        total += count;
    }
    return total;
}

namespace {

// The rows of a table (not of tables inside it), in order.
void TableRows(const pugi::xml_node& n, QList<pugi::xml_node>& rows) {
    // Header rows, row groups and row containers are descended into; rows of nested tables are not
    // reached.
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (Is(c, "table:table-row"))
            rows.append(c);
        else if (Is(c, "table:table-header-rows") || Is(c, "table:table-rows") ||
                 Is(c, "table:table-row-group"))
            TableRows(c, rows);
    }
}

// Splits a repeated element so that the copy at `index` (0-based within the repetition) stands alone.
pugi::xml_node Unrepeat(pugi::xml_node n, const char* attr, int index) {
    // Example: count 5 and index 2 leave a copy before with attribute 2, n standing alone, and a
    // copy after with attribute 2; index 0 gives no copy before and one after with 4.
    const int count = std::max(1, n.attribute(attr).as_int(1));
    if (count == 1) return n;
    pugi::xml_node parent = n.parent();
    n.remove_attribute(attr);
    if (index > 0) {
        // The copies are taken after the attribute was removed, so each gets its own count only
        // when that count is above 1.
        pugi::xml_node before = parent.insert_copy_before(n, n);
        if (index > 1) before.append_attribute(attr) = index;
    }
    const int after = count - index - 1;
    if (after > 0) {
        pugi::xml_node rest = parent.insert_copy_after(n, n);
        if (after > 1) rest.append_attribute(attr) = after;
    }
    return n;
}

// Depth-first: a table nested inside an earlier element is found before a later sibling table.
pugi::xml_node FirstTable(const pugi::xml_node& root) {
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (Is(c, "table:table")) return c;
        if (pugi::xml_node t = FirstTable(c)) return t;
    }
    return {};
}

} // namespace

// 1-based row and column in the first table of the body, with repeated rows and cells counted by
// their repetition; false when out of range or when the target is a covered cell.
bool TOdfDocument::SetCell(int row, int column, const QString& text) {
    if (row < 1 || column < 1) return false;
    pugi::xml_node table = FirstTable(d->Body());
    if (!table) return false;
    QList<pugi::xml_node> rows;
    TableRows(table, rows);
    pugi::xml_node target;
    qint64 r = 0;
    for (pugi::xml_node rowNode : rows) {
        const qint64 rep = std::max(1, rowNode.attribute("table:number-rows-repeated").as_int(1));
        // Example: a first row element repeated 4 times with row 3 asked gives r 0 and rep 4, so
        // Unrepeat splits out the copy at index 2.
        if (row <= r + rep) {
            target = Unrepeat(rowNode, "table:number-rows-repeated", static_cast<int>(row - r - 1));
            break;
        }
        r += rep;
    }
    if (!target) return false;
    qint64 c = 0;
    for (pugi::xml_node cell = target.first_child(); cell; cell = cell.next_sibling()) {
        if (!Is(cell, "table:table-cell") && !Is(cell, "table:covered-table-cell")) continue;
        const qint64 rep = std::max(1, cell.attribute("table:number-columns-repeated").as_int(1));
        if (column <= c + rep) {
            pugi::xml_node tc =
                Unrepeat(cell, "table:number-columns-repeated", static_cast<int>(column - c - 1));
            if (!Is(tc, "table:table-cell")) return false;
            // The value attributes go, so the cell shows the new text instead of a stored number
            // or date.
            for (const char* a :
                 {"office:value-type", "office:value", "calcext:value-type", "office:date-value",
                  "office:string-value", "office:boolean-value", "office:time-value"})
                tc.remove_attribute(a);
            // The first paragraph's style is kept; all other content is removed, and the text goes
            // in as runs of a single new paragraph.
            pugi::xml_node firstPara = tc.child("text:p");
            const QString style = firstPara ? Q(firstPara.attribute("text:style-name").value()) : QString();
            while (tc.first_child())
                tc.remove_child(tc.first_child());
            pugi::xml_node p = tc.append_child("text:p");
            if (!style.isEmpty()) SetAttr(p, "text:style-name", style);
            InsertRuns(p, {}, text);
            d->contentDirty = true;
            return true;
        }
        c += rep;
    }
    return false;
}

bool TOdfDocument::MergePart(const TOdfDocument& part, QList<pugi::xml_node>* blocks, pugi::xml_node parent,
                             pugi::xml_node before) {
    // Each merge gets its own suffix, "_z1", "_z2" and on, so names from two merges of the same
    // part do not clash.
    ++merged_;
    const QString suffix = QStringLiteral("_z%1").arg(merged_);
    // The part's nodes keep their prefixes: every namespace the part declares is declared here too.
    const std::pair<pugi::xml_node, pugi::xml_node> roots[] = {
        {part.d->content.document_element(), d->content.document_element()},
        {part.d->styles.document_element(), d->styles.document_element()}};
    // Namespace declarations the target lacks are copied onto its roots; one it already has, even
    // with another value, is left as it is.
    for (auto [from, to] : roots) {
        for (pugi::xml_attribute a = from.first_attribute(); a; a = a.next_attribute()) {
            if (std::strncmp(a.name(), "xmlns", 5) != 0 || to.attribute(a.name())) continue;
            to.append_attribute(a.name()) = a.value();
            (to == d->content.document_element() ? d->contentDirty : d->stylesDirty) = true;
        }
    }
    pugi::xml_document tmp;
    // Works on a copy of the part's content, since renaming must not change the const part.
    tmp.reset(part.d->content);
    pugi::xml_node tmpRoot = tmp.document_element();
    pugi::xml_node tmpAuto = tmpRoot.child("office:automatic-styles");
    pugi::xml_node tmpBody = tmpRoot.child("office:body").child("office:text");

    // Names already used by this document's automatic styles.
    QSet<QString> used;
    // Names used by the target's automatic styles, so a renamed style cannot take one of them.
    pugi::xml_node mainAuto = d->AutoStyles(d->content);
    for (pugi::xml_node s = mainAuto.first_child(); s; s = s.next_sibling())
        if (s.attribute("style:name")) used.insert(Q(s.attribute("style:name").value()));

    QHash<QString, QString> renamed;
    // Example: in the second merge "P1" becomes "P1_z2", or "P1_z2x" when that name is taken; the
    // old-to-new map drives the reference fixes below.
    for (pugi::xml_node s = tmpAuto.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || !s.attribute("style:name")) continue;
        const QString old = Q(s.attribute("style:name").value());
        QString name = old + suffix;
        while (used.contains(name))
            name += QLatin1Char('x');
        used.insert(name);
        renamed.insert(old, name);
        s.attribute("style:name").set_value(U(name).constData());
        // A master page on a part's paragraph would start a new page in the middle of the document.
        s.remove_attribute("style:master-page-name");
    }

    QSet<QString> commonRefs;
    QHash<QString, QString> pictures;
    // References to renamed automatic styles follow the new names, and other non-empty ones are
    // gathered as common styles to copy. Ids and object names get the merge suffix. A picture path
    // found in the part's package is copied once per merge.
    auto fixAttributes = [&](pugi::xml_node n) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const char* an = a.name();
            const QString v = Q(a.value());
            if (IsStyleReference(an)) {
                if (renamed.contains(v))
                    a.set_value(U(renamed.value(v)).constData());
                else if (!v.isEmpty())
                    commonRefs.insert(v);
            } else if (std::strcmp(an, "xml:id") == 0 || std::strcmp(an, "text:continue-list") == 0 ||
                       std::strcmp(an, "table:name") == 0 || std::strcmp(an, "draw:name") == 0 ||
                       (std::strcmp(an, "text:id") == 0 && Is(n, "text:note")) ||
                       (std::strcmp(an, "text:ref-name") == 0 && Is(n, "text:note-ref"))) {
                if (!v.isEmpty()) a.set_value(U(v + suffix).constData());
            } else if (std::strcmp(an, "xlink:href") == 0) {
                const QString path = v.startsWith(QLatin1String("./")) ? v.mid(2) : v;
                const int pi = part.d->EntryIndex(path);
                if (pi < 0 || path.endsWith(QLatin1Char('/'))) continue;
                if (!pictures.contains(path)) {
                    const QByteArray& bytes = part.d->entries.at(pi).bytes;
                    QString target = path;
                    const int mi = d->EntryIndex(target);
                    // A picture that clashes with a different file of the same path gets
                    // "z<merge>_" before its file name, with more 'z' while taken:
                    // "Pictures/a.png" in merge 3 becomes "Pictures/z3_a.png"; identical bytes
                    // share the target's file.
                    if (mi >= 0 && d->entries.at(mi).bytes != bytes) {
                        const int slash = path.lastIndexOf(QLatin1Char('/'));
                        target =
                            path.left(slash + 1) + QStringLiteral("z%1_").arg(merged_) + path.mid(slash + 1);
                        while (d->EntryIndex(target) >= 0)
                            target.insert(slash + 1, QLatin1Char('z'));
                    }
                    if (d->EntryIndex(target) < 0) d->AddEntry(target, bytes, part.d->ManifestType(path));
                    pictures.insert(path, target);
                }
                a.set_value(U(pictures.value(path)).constData());
            }
        }
    };
    // Only the part's automatic styles and body are fixed; its other content is not copied.
    ForEachElement(tmpAuto, fixAttributes);
    ForEachElement(tmpBody, fixAttributes);

    // Common styles the part uses and this document lacks, with the styles they name in turn.
    pugi::xml_node mainStyles = d->styles.document_element().child("office:styles");
    // A target without office:styles gets one, placed before its automatic styles.
    if (!mainStyles) {
        pugi::xml_node root = d->styles.document_element();
        pugi::xml_node anchor = root.child("office:automatic-styles");
        mainStyles =
            anchor ? root.insert_child_before("office:styles", anchor) : root.append_child("office:styles");
    }
    pugi::xml_node partStyles = part.d->styles.document_element().child("office:styles");
    auto findNamed = [](const pugi::xml_node& holder, const QString& name) {
        const QByteArray n = U(name);
        for (pugi::xml_node s = holder.first_child(); s; s = s.next_sibling())
            if (s.type() == pugi::node_element &&
                std::strcmp(s.attribute("style:name").value(), n.constData()) == 0)
                return s;
        return pugi::xml_node();
    };
    // Breadth-first over the common style names: a style the target already has keeps the target's
    // definition, and a copied style's own references, such as its parent, are queued in turn;
    // seen stops loops.
    QList<QString> queue(commonRefs.begin(), commonRefs.end());
    QSet<QString> seen;
    while (!queue.isEmpty()) {
        const QString name = queue.takeFirst();
        if (seen.contains(name)) continue;
        seen.insert(name);
        if (findNamed(mainStyles, name)) continue;
        pugi::xml_node src = findNamed(partStyles, name);
        if (!src) continue;
        pugi::xml_node copy = mainStyles.append_copy(src);
        d->stylesDirty = true;
        auto scan = [&](pugi::xml_node n) {
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                if (IsStyleReference(a.name()) && *a.value()) queue.append(Q(a.value()));
        };
        scan(copy);
        ForEachElement(copy, scan);
    }

    // Font faces.
    for (pugi::xml_document* doc : {&d->content, &d->styles}) {
        // Font faces of the part's content and styles are added to both trees of the target
        // wherever a face of that name is missing.
        pugi::xml_node decls = d->FontDecls(*doc);
        bool added = false;
        for (const pugi::xml_node& src :
             {tmpRoot.child("office:font-face-decls"),
              part.d->styles.document_element().child("office:font-face-decls")}) {
            for (pugi::xml_node f = src.child("style:font-face"); f; f = f.next_sibling("style:font-face")) {
                if (findNamed(decls, Q(f.attribute("style:name").value()))) continue;
                decls.append_copy(f);
                added = true;
            }
        }
        if (added) (doc == &d->content ? d->contentDirty : d->stylesDirty) = true;
    }

    // The renamed automatic styles join the target's content, after the target's own.
    for (pugi::xml_node s = tmpAuto.first_child(); s; s = s.next_sibling())
        if (s.type() == pugi::node_element) mainAuto.append_copy(s);

    // Body children are copied before `before`, or at the end without it; declarations are
    // skipped, and blocks receives each copy in order.
    for (pugi::xml_node b = tmpBody.first_child(); b; b = b.next_sibling()) {
        if (b.type() != pugi::node_element || IsBodyDeclaration(b)) continue;
        pugi::xml_node copy = before ? parent.insert_copy_before(b, before) : parent.append_copy(b);
        if (blocks) blocks->append(copy);
    }
    d->contentDirty = true;
    return true;
}

namespace {

// Empty means no child nodes at all; a paragraph holding only spaces is not empty.
bool IsEmptyParagraph(const pugi::xml_node& n) {
    return (Is(n, "text:p") || Is(n, "text:h")) && !n.first_child();
}

} // namespace

// Merges the part at the end of the body, optionally starting it on a new page; false only when
// the document has no text body.
bool TOdfDocument::AppendPart(const TOdfDocument& part, bool pageBreak) {
    pugi::xml_node body = d->Body();
    if (!body) return false;
    // A new document holds at most empty paragraphs: the first part takes their place.
    bool blank = true;
    // Blank when the body holds only declarations and empty paragraphs, as a new document from a
    // template does; those paragraphs are then removed so the first part starts at the top.
    for (pugi::xml_node b = body.first_child(); b && blank; b = b.next_sibling())
        if (b.type() == pugi::node_element && !IsBodyDeclaration(b) && !IsEmptyParagraph(b)) blank = false;
    if (blank) {
        for (pugi::xml_node b = body.first_child(); b;) {
            pugi::xml_node next = b.next_sibling();
            if (IsEmptyParagraph(b)) body.remove_child(b);
            b = next;
        }
    }
    QList<pugi::xml_node> blocks;
    if (!MergePart(part, &blocks, body, {})) return false;
    // Without a page break, or when the part gave no blocks, nothing more is done.
    if (!pageBreak || blocks.isEmpty()) return true;

    // The page break: the first paragraph (or table) of the part gets a style that starts a new page.
    pugi::xml_node target = blocks.first();
    // When the first block is neither a paragraph nor a table, its first paragraph takes the
    // break; when it has none, a new empty paragraph is put before it.
    if (!Is(target, "text:p") && !Is(target, "text:h") && !Is(target, "table:table")) {
        pugi::xml_node found;
        ForEachElement(target, [&](pugi::xml_node n) {
            if (!found && (Is(n, "text:p") || Is(n, "text:h"))) found = n;
        });
        if (found) {
            target = found;
        } else {
            target = body.insert_child_before("text:p", blocks.first());
        }
    }
    const bool isTable = Is(target, "table:table");
    const char* styleAttr = isTable ? "table:style-name" : "text:style-name";
    const char* props = isTable ? "style:table-properties" : "style:paragraph-properties";
    const QString current = Q(target.attribute(styleAttr).value());
    pugi::xml_node mainAuto = d->AutoStyles(d->content);
    pugi::xml_node own;
    // When the target's style is one of the content's automatic styles, a copy named zBreak<merge>
    // carries the break; otherwise a new automatic style is made on the current common style, or
    // "Standard" when there is none.
    for (pugi::xml_node s = mainAuto.child("style:style"); s; s = s.next_sibling("style:style"))
        if (Q(s.attribute("style:name").value()) == current) own = s;
    QString name = QStringLiteral("zBreak%1").arg(merged_);
    pugi::xml_node style;
    if (own) {
        style = mainAuto.append_copy(own);
        style.attribute("style:name").set_value(U(name).constData());
    } else {
        style = mainAuto.append_child("style:style");
        SetAttr(style, "style:name", name);
        SetAttr(style, "style:family", isTable ? QStringLiteral("table") : QStringLiteral("paragraph"));
        if (!isTable)
            SetAttr(style, "style:parent-style-name",
                    current.isEmpty() ? QStringLiteral("Standard") : current);
    }
    pugi::xml_node pp = ChildOrNew(style, props, true);
    SetAttr(pp, "fo:break-before", QStringLiteral("page"));
    if (isTable && !pp.attribute("table:align")) SetAttr(pp, "table:align", QStringLiteral("margins"));
    SetAttr(target, styleAttr, name);
    return true;
}

// The new paragraph goes before the first body block or after the last, or at the end of an empty
// body. The text goes in as a single text node, not through the run tokens.
bool TOdfDocument::AddParagraph(const QString& text, bool atStart) {
    pugi::xml_node body = d->Body();
    if (!body) return false;
    pugi::xml_node first, last, style;
    for (pugi::xml_node b = body.first_child(); b; b = b.next_sibling()) {
        if (b.type() != pugi::node_element || IsBodyDeclaration(b)) continue;
        if (!first) first = b;
        last = b;
        // With atStart, style is taken once and stays on the first text:p; otherwise it keeps
        // moving and ends on the last one.
        if (Is(b, "text:p") && (!style || !atStart)) style = b;
    }
    pugi::xml_node p = atStart && first   ? body.insert_child_before("text:p", first)
                       : !atStart && last ? body.insert_child_after("text:p", last)
                                          : body.append_child("text:p");
    if (style && style.attribute("text:style-name"))
        SetAttr(p, "text:style-name", Q(style.attribute("text:style-name").value()));
    p.append_child(pugi::node_pcdata).set_value(U(text).constData());
    d->contentDirty = true;
    return true;
}

// Only the first paragraph, in document order, holding the marker is used, searched without regard
// to case. A paragraph that is nothing but the marker is replaced by the part; otherwise the
// marker is cut out and the part follows the paragraph, in the same parent, such as a table cell.
bool TOdfDocument::InsertPartAtMarker(const TOdfDocument& part, const QString& marker) {
    if (marker.isEmpty()) return false;
    const QString low = Lower(marker);
    QList<pugi::xml_node> paras;
    Paragraphs(d->Body(), paras);
    for (const pugi::xml_node& para : paras) {
        TParaText text = ParagraphText(para);
        const QString lowText = Lower(text.text);
        const int at = lowText.indexOf(low);
        if (at < 0) continue;
        pugi::xml_node parent = para.parent();
        if (lowText.trimmed() == low) {
            MergePart(part, nullptr, parent, para);
            parent.remove_child(para);
        } else {
            ReplaceRange(para, text, at, static_cast<int>(low.size()), QString());
            FlushParagraph(text);
            MergePart(part, nullptr, parent, para.next_sibling());
        }
        d->contentDirty = true;
        return true;
    }
    return false;
}

// Refuses unsafe names, directory names and the four files produced on output; anything else goes
// through the internal AddEntry.
bool TOdfDocument::AddEntry(const QString& name, const QByteArray& bytes, const QString& mediaType) {
    if (!SafeEntryName(name) || name == QLatin1String(kContent) || name == QLatin1String(kStyles) ||
        name == QLatin1String(kManifest) || name == QLatin1String(kMimetype) ||
        name.endsWith(QLatin1Char('/')))
        return false;
    d->AddEntry(name, bytes, mediaType);
    return true;
}

// Declares the font in both trees when missing and rewrites every style:font-name and
// fo:font-family of text properties to it, then names it in the default paragraph style, so text
// with no font of its own gets it too.
void TOdfDocument::SetDocumentFont(const QString& fontName) {
    const QByteArray font = U(fontName);
    for (pugi::xml_document* doc : {&d->content, &d->styles}) {
        pugi::xml_node decls = d->FontDecls(*doc);
        bool have = false;
        for (pugi::xml_node f = decls.child("style:font-face"); f; f = f.next_sibling("style:font-face"))
            if (std::strcmp(f.attribute("style:name").value(), font.constData()) == 0) have = true;
        if (!have) {
            pugi::xml_node f = decls.append_child("style:font-face");
            SetAttr(f, "style:name", fontName);
            SetAttr(f, "svg:font-family", QLatin1Char('\'') + fontName + QLatin1Char('\''));
            SetAttr(f, "style:font-family-generic", QStringLiteral("roman"));
            SetAttr(f, "style:font-pitch", QStringLiteral("variable"));
        }
        ForEachElement(doc->document_element(), [&](pugi::xml_node n) {
            if (!Is(n, "style:text-properties")) return;
            if (n.attribute("style:font-name")) n.attribute("style:font-name").set_value(font.constData());
            if (n.attribute("fo:font-family")) n.attribute("fo:font-family").set_value(font.constData());
        });
    }
    // The default paragraph style names the font for every style that does not name its own.
    pugi::xml_node styles = d->styles.document_element().child("office:styles");
    if (!styles) styles = d->styles.document_element().prepend_child("office:styles");
    pugi::xml_node def;
    for (pugi::xml_node s = styles.child("style:default-style"); s; s = s.next_sibling("style:default-style"))
        if (std::strcmp(s.attribute("style:family").value(), "paragraph") == 0) def = s;
    if (!def) {
        def = styles.prepend_child("style:default-style");
        SetAttr(def, "style:family", QStringLiteral("paragraph"));
    }
    SetAttr(ChildOrNew(def, "style:text-properties"), "style:font-name", fontName);
    d->contentDirty = d->stylesDirty = true;
}

// Body paragraphs in document order, then the header and footer paragraphs when asked, one line
// each; nested paragraphs appear only as their own lines, and soft hyphens are left out.
QString TOdfDocument::PlainText(bool withHeadersFooters) const {
    QList<pugi::xml_node> paras;
    Paragraphs(d->content.document_element().child("office:body"), paras);
    if (withHeadersFooters) Paragraphs(d->styles.document_element().child("office:master-styles"), paras);
    QStringList lines;
    for (const pugi::xml_node& p : paras)
        lines << ParagraphText(p).text;
    return lines.join(QLatin1Char('\n'));
}
