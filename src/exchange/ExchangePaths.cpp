/*
 * Resolves backslash-separated element paths over a pugixml tree, then reads, writes and cleans
 * element text. SplitPath splits a path text, ParseStep turns each item into a TPathStep, and
 * FindSteps or WalkForWrite walks those steps from a start element. The *Text variants take the
 * split and parsed steps from a per-thread cache through CompiledPath. A walk ends with a null
 * node at the first step that finds nothing, and the public functions turn that into an empty
 * result plus a failure text. DropForbiddenXmlCharacters works apart from the paths: it walks a
 * whole subtree and strips the bytes XML 1.0 rejects.
 */
#include "exchange/ExchangePaths.h"

#include "common/Memo.h"
#include "common/TextHelpers.h"

#include <QHash>

#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// These suffixes follow the joined path when a read or a write finds no element; the header lists
// the full texts.
const QString kReadFailure = QStringLiteral(": Неможливо считування блоку");
const QString kWriteFailure = QStringLiteral(": Помилка запису блоку");

// Only ASCII letters compare without case; every other byte, including each byte of a multi-byte
// UTF-8 name, must match exactly. The length check comes first so the loop stays inside both
// names.
bool SameNameNoCase(const char* a, const QByteArray& b) {
    const size_t n = std::strlen(a);
    if (n != size_t(b.size())) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[qsizetype(i)];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// One parsed path item. valid is false when the item's "#" suffix is not a positive integer, and
// any walk through such a step yields null.
struct TPathStep {
    QByteArray name;
    int number = 0; // 0: plain name
    bool valid = true;
};

// Splits at the first "#": "ValuationDistrict#2" gives name "ValuationDistrict" and number 2,
// while "Name" gives number 0 and a plain lookup. The step is left invalid when IsIntegerText or
// toInt rejects the suffix, and also for "#0" or "#-1".
TPathStep ParseStep(const QString& item) {
    TPathStep step;
    const qsizetype hash = item.indexOf('#');
    if (hash < 0) {
        step.name = item.toUtf8();
        return step;
    }
    step.name = item.left(hash).toUtf8();
    const QString digits = item.mid(hash + 1);
    bool ok = false;
    // ok stays false when IsIntegerText refuses the digits, so toInt is not consulted at all.
    const int n = IsIntegerText(digits) ? digits.toInt(&ok) : 0;
    step.valid = ok;
    step.number = ok ? n : 0;
    if (ok && n < 1) step.valid = false; // there is no 0th or negative element
    return step;
}

// Only element children whose names match without case are counted, so text and comment nodes
// between them do not move n. Returns null when fewer than n match.
pugi::xml_node NthNamed(pugi::xml_node parent, const QByteArray& name, int n) {
    int seen = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && SameNameNoCase(c.name(), name) && ++seen == n) return c;
    }
    return pugi::xml_node();
}

// A plain step uses pugixml's child(), which matches the name exactly, case included; only
// numbered steps compare without case. So "point" and "Point#1" can reach different elements.
pugi::xml_node StepInto(pugi::xml_node node, const TPathStep& step) {
    if (!step.valid) return pugi::xml_node();
    if (step.number == 0) return node.child(step.name.constData());
    return NthNamed(node, step.name, step.number);
}

// Once a step yields null the walk stops advancing, so the result is null whenever any step
// misses.
pugi::xml_node FindSteps(pugi::xml_node start, const std::vector<TPathStep>& steps) {
    pugi::xml_node node = start;
    for (const TPathStep& step : steps) {
        if (!node) break;
        node = StepInto(node, step);
    }
    return node;
}

// The element a write walks to: "E#n" with fewer than n elements E gets one copy of the first E after the
// last E.
pugi::xml_node WalkForWrite(pugi::xml_node start, const std::vector<TPathStep>& steps) {
    pugi::xml_node node = start;
    for (const TPathStep& step : steps) {
        if (!node) break;
        // Plain and invalid steps never create anything: a missing plain element ends the walk
        // with null.
        if (step.number == 0 || !step.valid) {
            node = StepInto(node, step);
            continue;
        }
        pugi::xml_node first, last;
        int count = 0;
        // The scan runs at most up to the n-th match, remembering the first match and the latest
        // one seen.
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || !SameNameNoCase(c.name(), step.name)) continue;
            if (!first) first = c;
            last = c;
            if (++count == step.number) break;
        }
        // With no element of that name there is nothing to copy from, so the write fails.
        if (count == 0) {
            node = pugi::xml_node();
        } else if (count < step.number) {
            // Worked case: two E children and the step "E#4" give count 2. A copy of the first E
            // goes after the second and becomes the third E, so the write lands there, not at
            // position 4.
            node = node.insert_copy_after(first, last);
        } else {
            node = last;
        }
    }
    return node;
}

std::vector<TPathStep> StepsOf(const QStringList& path) {
    std::vector<TPathStep> steps;
    steps.reserve(size_t(path.size()));
    for (const QString& item : path)
        steps.push_back(ParseStep(item));
    return steps;
}

// A path text split and read once: the writers go through the same few paths for every file of a batch.
struct TCompiledPath {
    QStringList Parts;
    std::vector<TPathStep> Steps;
};

// The cache is thread_local, so threads neither share nor lock it; the lambda is the builder
// handed to Memoised for a text. Returning a shared_ptr keeps the compiled path alive for the
// caller's walk, whatever later happens to the cache entry.
std::shared_ptr<const TCompiledPath> CompiledPath(const QString& text) {
    thread_local QHash<QString, std::shared_ptr<const TCompiledPath>> known;
    return Memoised(known, text, [&text] {
        auto compiled = std::make_shared<TCompiledPath>();
        compiled->Parts = SplitPath(text);
        compiled->Steps = StepsOf(compiled->Parts);
        return std::shared_ptr<const TCompiledPath>(std::move(compiled));
    });
}

// The walk is depth-first, so text from nested elements comes out in document order; comments and
// processing instructions add nothing.
void AppendText(pugi::xml_node node, QByteArray* out) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            out->append(c.value());
            break;
        case pugi::node_element:
            AppendText(c, out);
            break;
        default:
            break;
        }
    }
}

} // namespace

QStringList SplitPath(const QString& text) {
    // The same few paths are split over and over (a batch writes every file through them): the lists are
    // kept, a bounded number per thread.
    thread_local QHash<QString, QStringList> known;
    return Memoised(known, text, [&text] { return text.split('\\', Qt::SkipEmptyParts); });
}

// The prefix {"A","B"} and the path {"C"} give "A\B\C"; an empty prefix gives "C" with no leading
// backslash.
QString JoinPath(const QStringList& prefix, const QStringList& path) {
    QString text = prefix.join('\\');
    if (!prefix.isEmpty()) text += '\\';
    return text + path.join('\\');
}

pugi::xml_node FindNodeAtPath(pugi::xml_node start, const QStringList& prefix, const QStringList& path,
                              QString* error) {
    // The steps are parsed anew on each call; FindNodeAtPathText is the cached form.
    const pugi::xml_node node = FindSteps(start, StepsOf(path));
    if (!node && error) *error = JoinPath(prefix, path) + kReadFailure;
    return node;
}

pugi::xml_node FindNodeAtPathText(pugi::xml_node start, const QString& path, QString* error) {
    const std::shared_ptr<const TCompiledPath> compiled = CompiledPath(path);
    const pugi::xml_node node = FindSteps(start, compiled->Steps);
    if (!node && error) *error = JoinPath({}, compiled->Parts) + kReadFailure;
    return node;
}

QString ReadValuesAtPath(pugi::xml_node start, const QStringList& prefix, const QStringList& path,
                         const QStringList& leaves, const QString& separator, bool skipEmpty,
                         QString* error) {
    pugi::xml_node node = FindNodeAtPath(start, prefix, path);
    if (!node) {
        if (error) {
            QString text = JoinPath(prefix, path);
            // The extra backslash separates the path from the leaf list, as in "P\Q\Leaf1+Leaf2"
            // followed by the read-failure suffix.
            if (!path.isEmpty()) text += '\\';
            *error = text + leaves.join('+') + kReadFailure;
        }
        return QString();
    }
    QString result;
    // The separator goes in by position, not by what was taken. With leaves {A, B}, where A is
    // missing and not marked, the result starts with the separator before B's text.
    for (qsizetype i = 0; i < leaves.size(); ++i) {
        QString leaf = leaves.at(i);
        // A leading "-" is stripped before the name is parsed, so "-Leaf#2" still selects the
        // second Leaf.
        const bool emptyWhenMissing = leaf.startsWith('-');
        if (emptyWhenMissing) leaf.remove(0, 1);
        const pugi::xml_node child = StepInto(node, ParseStep(leaf));
        QString value;
        if (child) {
            value = ElementText(child);
        } else if (!emptyWhenMissing) {
            continue;
        }
        if (skipEmpty && value.isEmpty()) continue;
        if (i > 0) result += separator;
        result += value;
    }
    return result;
}

pugi::xml_node WriteValueAtPath(pugi::xml_node start, const QStringList& prefix, const QStringList& path,
                                const QString& value, QString* error) {
    // No element is created for a missing plain name; only "#n" steps can add one, one copy each.
    const pugi::xml_node node = WalkForWrite(start, StepsOf(path));
    if (!node) {
        if (error) *error = JoinPath(prefix, path) + kWriteFailure;
        return pugi::xml_node();
    }
    SetElementText(node, value);
    return node;
}

pugi::xml_node WriteValueAtPathText(pugi::xml_node start, const QString& path, const QString& value,
                                    QString* error) {
    const std::shared_ptr<const TCompiledPath> compiled = CompiledPath(path);
    const pugi::xml_node node = WalkForWrite(start, compiled->Steps);
    if (!node) {
        if (error) *error = JoinPath({}, compiled->Parts) + kWriteFailure;
        return pugi::xml_node();
    }
    SetElementText(node, value);
    return node;
}

QStringList ElementPathOf(pugi::xml_node element) {
    QStringList path;
    // The loop stops at the document element, whose parent is the document node and not an
    // element. For root R > A > B the result is {A, B}.
    for (pugi::xml_node n = element; n && n.parent() && n.parent().type() == pugi::node_element;
         n = n.parent())
        path.prepend(ElementName(n));
    return path;
}

pugi::xml_node NthChildNamed(pugi::xml_node parent, const QString& name, int n) {
    // An n below 1 gives null at once, keeping the "#n" rule that counting starts at 1.
    return n < 1 ? pugi::xml_node() : NthNamed(parent, name.toUtf8(), n);
}

int CountChildrenNamed(pugi::xml_node parent, const QString& name) {
    const QByteArray n = name.toUtf8();
    int count = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && SameNameNoCase(c.name(), n)) ++count;
    return count;
}

QString ElementText(pugi::xml_node element) {
    if (!element) return QString();
    // A single text or CDATA child, the usual leaf, is converted directly without the
    // concatenation buffer.
    const pugi::xml_node first = element.first_child();
    if (first && !first.next_sibling() &&
        (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return QString::fromUtf8(first.value());
    QByteArray text;
    AppendText(element, &text);
    return QString::fromUtf8(text);
}

// A null element has no first child, so the function returns false without touching value.
bool ElementDouble(pugi::xml_node element, double* value) {
    const pugi::xml_node first = element.first_child();
    if (!first || first.next_sibling() ||
        (first.type() != pugi::node_pcdata && first.type() != pugi::node_cdata))
        return false;
    const char* begin = first.value();
    const char* end = begin + std::strlen(begin);
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (begin < end && space(*begin))
        ++begin;
    while (end > begin && space(end[-1]))
        --end;
    // A leading plus sign is rejected here; a leading minus is left to from_chars.
    if (begin < end && *begin == '+') return false;
    double v = 0;
    // The fixed format has no exponent, so " 12.5\n" gives 12.5. "1e3" stops after "1", leaving
    // ptr short of end, and fails, and "1,5" fails the same way. Whitespace only leaves begin ==
    // end and fails.
    const auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || begin == end) return false;
    *value = v;
    return true;
}

void SetElementText(pugi::xml_node element, const QString& text) {
    if (!element) return;
    // Every child is removed, nested elements included, before the new text goes in.
    while (pugi::xml_node c = element.first_child())
        element.remove_child(c);
    if (!text.isEmpty()) element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}

QString ElementName(pugi::xml_node element) {
    return QString::fromUtf8(element.name());
}

namespace {

// The length of the UTF-8 sequence at p that XML 1.0 allows, 0 when the bytes there are not allowed.
size_t AllowedSequence(const unsigned char* p, const unsigned char* end) {
    // For ASCII, only tab, line feed, carriage return and the bytes from 0x20 upward pass.
    const unsigned char c = p[0];
    if (c < 0x80) return c >= 0x20 || c == 0x9 || c == 0xA || c == 0xD ? 1 : 0;
    size_t n = 0;
    char32_t code = 0;
    // The lead byte fixes the sequence length and supplies its payload bits. A continuation byte
    // (10xxxxxx), or 0xF8 and above, in lead position gives 0.
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (size_t(end - p) < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms are rejected: C0 80 decodes to 0, below the two-byte minimum of 0x80. C3 A9
    // decodes to 0xE9 and passes with length 2.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF) return 0;
    // Surrogate halves and the non-characters U+FFFE and U+FFFF are not XML characters.
    if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return 0;
    return n;
}

// The text without what XML forbids; false when nothing had to go.
bool Cleaned(const char* text, std::string* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + std::strlen(text);
    bool dropped = false;
    out->clear();
    while (p < end) {
        const size_t n = AllowedSequence(p, end);
        // Only one byte is dropped per failure, so the bytes after a bad lead byte are judged
        // again on their own, and stray continuation bytes are then dropped one by one.
        if (n == 0) {
            dropped = true;
            ++p;
            continue;
        }
        out->append(reinterpret_cast<const char*>(p), n);
        p += n;
    }
    return dropped;
}

} // namespace

QStringList DropForbiddenXmlCharacters(pugi::xml_node root) {
    QStringList paths;
    std::string clean;
    // Each element is reported once; the list is searched linearly and keeps first-seen order.
    auto report = [&paths](pugi::xml_node element) {
        const QString path = ElementPathOf(element).join(QLatin1Char('\\'));
        // The document element has an empty path, so its own name is shown instead.
        const QString shown = path.isEmpty() ? ElementName(element) : path;
        if (!paths.contains(shown)) paths << shown;
    };
    std::vector<pugi::xml_node> stack{root};
    while (!stack.empty()) {
        pugi::xml_node node = stack.back();
        stack.pop_back();
        // A changed text node is reported through its parent, the element that lost characters.
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            if (Cleaned(node.value(), &clean)) {
                node.set_value(clean.c_str());
                report(node.parent());
            }
            continue;
        }
        if (node.type() != pugi::node_element) continue;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            if (Cleaned(a.value(), &clean)) {
                a.set_value(clean.c_str());
                report(node);
            }
        // Children in reverse so that they are taken in document order.
        for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling())
            stack.push_back(c);
    }
    return paths;
}
