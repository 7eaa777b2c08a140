/*
 * Validates an exchange file against the XSD schema with libxml2 and writes each problem as a
 * one-line "Стр№ N: Елемент '…'" finding. TStructureSchema parses the schema once. Validate
 * streams the file through a SAX parser with the validator plugged in, and TStreamCheck tracks
 * open elements to give validity errors a line and an element name. TStreamCheck also gathers the
 * Polyline and Lines ULIDs for the dangling-line check. Files whose names the stream cannot
 * resolve go to ValidateTree, which parses a tree. SchemaFindingLine turns libxml2's English
 * messages into Ukrainian through the Rules table, and RunStructureTester is the command-line
 * entry that writes the windows-1251 log and returns the status as its exit code.
 */
#include "exchange/StructureTester.h"

#include "common/CodePage.h"
#include "common/Files.h"
#include "common/GlobalVar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <functional>
#include <vector>

// With two positional arguments, RunStructureTester checks the file only when the first equals
// this; TesterArguments in StructureCheck puts it there.
const QString kTesterPassPhrase = QStringLiteral("tovm5276");
const QString kStructureSchemaName = QStringLiteral("IN4XMLSchema.xsd");

namespace {

// Same text as in StructureCheck.cpp: SchemaFindingLine adds one to the line of findings beginning
// with it, and ParseFinding there subtracts it again.
const QString kIncomplete = QStringLiteral("має неповне утримання. Перелік можливих елементів");

// The log is split on newlines when read back, so every finding must fit one line. A CRLF pair
// becomes one space, not two.
QString OneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    text.replace('\t', ' ');
    return text.trimmed();
}

const QString kWrongPassPhrase = QStringLiteral("невірний параметр запуску програми тестування.");

// The UTF-8 bytes are written unconverted and flushed after each text, so nothing waits in the
// stream buffer when the tester returns.
void PrintUtf8(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The leading "0" fills the line-number place, so a not-checked reason has the shape of a finding.
// RunStructureCheck keeps only the text after the prefix.
QString NotCheckedLine(const QString& reason) {
    return QStringLiteral("0: Перевірку не виконано: ") + reason;
}

// A libxml2 validity-message pattern and the text built from its captures; SchemaFindingLine uses
// the first rule whose pattern matches.
struct TRule {
    QRegularExpression pattern;
    std::function<QString(const QRegularExpressionMatch&)> text;
};

// The shared start of the facet messages: capture 1 is the facet name and capture 2 the optional
// quoted value, so the rules built on it number their own captures from 3.
const QString kFacetValue = QStringLiteral(R"(^\[facet '(\w+)'\] The value(?: '(.*)')? )");

const std::vector<TRule>& Rules() {
    // Built on the first call and kept for the rest of the process; the rules are tried in this
    // order.
    static const std::vector<TRule> rules = [] {
        using M = QRegularExpressionMatch;
        // Lets ".*" cross line breaks, so a value holding a newline still matches up to the
        // anchored end of the message.
        const auto opts = QRegularExpression::DotMatchesEverythingOption;
        auto rx = [&](const QString& p) { return QRegularExpression(p, opts); };
        auto value = [](const M& m, int i) { return QStringLiteral("значення '%1'").arg(m.captured(i)); };
        std::vector<TRule> r;
        r.push_back(
            {rx(R"(^This element is not expected\. Expected is(?: one of)? \( (.*) \)\.$)"), [](const M& m) {
                 return QStringLiteral("не очікується в цьому місці. Перелік можливих елементів: %1.")
                     .arg(m.captured(1));
             }});
        r.push_back({rx(R"(^This element is not expected\.$)"),
                     [](const M&) { return QStringLiteral("не очікується в цьому місці."); }});
        r.push_back({rx(R"(^Missing child element\(s\)\.(?: Expected is(?: one of)? \( (.*) \)\.)?$)"),
                     [](const M& m) {
                         return QStringLiteral("має неповне утримання. Перелік можливих елементів: %1.")
                             .arg(m.captured(1));
                     }});
        // Capture 3 is the type name; when the message names no type, the text speaks of a local
        // type instead.
        r.push_back(
            {rx(R"(^'(.*)' is not a valid value of the (?:local )?(atomic|list|union) type(?: '(.*)')?\.$)"),
             [value](const M& m) {
                 const QString type = m.captured(3).isEmpty()
                                          ? QStringLiteral("місцевого типу")
                                          : QStringLiteral("типу '%1'").arg(m.captured(3));
                 return QStringLiteral(": %1 не відповідає %2.").arg(value(m, 1), type);
             }});
        r.push_back(
            {rx(kFacetValue + R"(is not accepted by the pattern '(.*)'\.$)"), [value](const M& m) {
                 return QStringLiteral(": %1 не відповідає шаблону '%2'.").arg(value(m, 2), m.captured(3));
             }});
        r.push_back({rx(kFacetValue + R"(is not an element of the set \{(.*)\}\.$)"), [value](const M& m) {
                         return QStringLiteral(": %1 не входить до переліку допустимих значень {%2}.")
                             .arg(value(m, 2), m.captured(3));
                     }});
        r.push_back({rx(kFacetValue +
                        R"(has a length of '(\d+)'; this differs from the allowed length of '(\d+)'\.$)"),
                     [](const M& m) {
                         return QStringLiteral(": значення '%1' має довжину %2, а дозволена довжина %3.")
                             .arg(m.captured(2), m.captured(3), m.captured(4));
                     }});
        r.push_back(
            {rx(kFacetValue +
                R"(has a length of '(\d+)'; this underruns the allowed minimum length of '(\d+)'\.$)"),
             [](const M& m) {
                 return QStringLiteral(": значення '%1' має довжину %2, менше за найменшу дозволену %3.")
                     .arg(m.captured(2), m.captured(3), m.captured(4));
             }});
        r.push_back({rx(kFacetValue +
                        R"(has a length of '(\d+)'; this exceeds the allowed maximum length of '(\d+)'\.$)"),
                     [](const M& m) {
                         return QStringLiteral(
                                    ": значення '%1' має довжину %2, більше за найбільшу дозволену %3.")
                             .arg(m.captured(2), m.captured(3), m.captured(4));
                     }});
        // The bound facets share one shape: the facet prefix, an English tail whose limit is
        // capture 3, and a phrase with %1 for that limit.
        const struct {
            const char* english;
            const char* ukrainian;
        } bounds[] = {
            {R"(is less than the minimum value allowed \('(.*)'\)\.$)",
             "менше за найменше дозволене значення '%1'"},
            {R"(is greater than the maximum value allowed \('(.*)'\)\.$)",
             "більше за найбільше дозволене значення '%1'"},
            {R"(must be greater than '(.*)'\.$)", "має бути більшим за '%1'"},
            {R"(must be less than '(.*)'\.$)", "має бути меншим за '%1'"},
            {R"(has more digits than are allowed \('(.*)'\)\.$)", "має більше цифр, ніж дозволено (%1)"},
            {R"(has more fractional digits than are allowed \('(.*)'\)\.$)",
             "має більше цифр після крапки, ніж дозволено (%1)"},
        };
        for (const auto& b : bounds) {
            const QString uk = QString::fromUtf8(b.ukrainian);
            // uk is captured by value, so each rule keeps its own phrase after the loop ends. For
            // example, "[facet 'minInclusive'] The value '3' is less than the minimum value
            // allowed ('5')." gives ": значення '3' менше за найменше дозволене значення '5'."
            r.push_back({rx(kFacetValue + QString::fromUtf8(b.english)), [value, uk](const M& m) {
                             return QStringLiteral(": %1 ").arg(value(m, 2)) + uk.arg(m.captured(3)) + '.';
                         }});
        }
        r.push_back(
            {rx(R"(^The (?:initial|actual) value '(.*)' does not match the fixed value constraint '(.*)'\.$)"),
             [value](const M& m) {
                 return QStringLiteral(": %1 не збігається з фіксованим значенням '%2'.")
                     .arg(value(m, 1), m.captured(2));
             }});
        r.push_back(
            {rx(R"(^Character content other than whitespace is not allowed because the content type is 'element-only'\.$)"),
             [](const M&) { return QStringLiteral("не може містити текст, лише вкладені елементи."); }});
        r.push_back(
            {rx(R"(^Element content is not allowed, because the (?:content type is a simple type definition|type definition is simple)\.$)"),
             [](const M&) { return QStringLiteral("не може містити вкладених елементів."); }});
        r.push_back(
            {rx(R"(^(?:Character|Element) content is not allowed, because the content type is empty\.$)"),
             [](const M&) { return QStringLiteral("має бути порожнім."); }});
        r.push_back({rx(R"(^The attribute '(.*)' is not allowed\.$)"), [](const M& m) {
                         return QStringLiteral(": атрибут '%1' не допускається.").arg(m.captured(1));
                     }});
        r.push_back({rx(R"(^The attribute '(.*)' is required but missing\.$)"), [](const M& m) {
                         return QStringLiteral(": відсутній обов'язковий атрибут '%1'.").arg(m.captured(1));
                     }});
        r.push_back({rx(R"(^No matching global declaration available for the validation root\.$)"),
                     [](const M&) { return QStringLiteral("не є кореневим елементом обмінного файлу."); }});
        return r;
    }();
    return rules;
}

// Parser errors keep libxml2's line; the common ones get Ukrainian words.
QString ParserMessage(const xmlError* e) {
    // As these messages read them, str1 is the open element, int1 the line of its start tag and
    // str2 the closing tag.
    const QString s1 = e->str1 ? QString::fromUtf8(e->str1) : QString();
    const QString s2 = e->str2 ? QString::fromUtf8(e->str2) : QString();
    switch (e->code) {
    case XML_ERR_TAG_NAME_MISMATCH:
        return QStringLiteral("Елемент '%1' (рядок %2) закрито тегом '%3'.").arg(s1).arg(e->int1).arg(s2);
    case XML_ERR_TAG_NOT_FINISHED:
        return QStringLiteral("Елемент '%1' (рядок %2) не закрито до кінця файлу.").arg(s1).arg(e->int1);
    case XML_ERR_DOCUMENT_END:
        return QStringLiteral("Зайвий вміст після кінця документа.");
    case XML_ERR_DOCUMENT_EMPTY:
        return QStringLiteral("Документ порожній.");
    case XML_ERR_INVALID_CHAR:
        return QStringLiteral("Вміст не відповідає кодуванню файлу або містить недопустимий символ.");
    case XML_ERR_UNDECLARED_ENTITY:
        return QStringLiteral("Невідоме посилання на символ '%1'.").arg(s1);
    default:
        // Other parser errors keep libxml2's own English message, flattened to one line.
        return QStringLiteral("Помилка розбору XML: ") +
               OneLine(QString::fromUtf8(e->message ? e->message : ""));
    }
}

// Gathers what libxml2's error callbacks report. The parser and the tree validator add finding
// lines; schema loading keeps only a count and the first message.
struct TCollector {
    QStringList lines;
    int schemaProblems = 0;
    QString schemaText;
};

// A file that is not well-formed XML: the parser's findings alone, or why it could not be read at all.
TTesterResult ParserFindingsOnly(const TCollector& collector, const QString& xmlPath) {
    TTesterResult result;
    // No parser line at all means the file could not be read, which becomes a not-checked line
    // rather than zero findings.
    if (collector.lines.isEmpty()) {
        result.Lines << NotCheckedLine(QStringLiteral("не вдалося прочитати файл \"%1\".").arg(xmlPath));
        return result;
    }
    result.Status = TesterFindings;
    result.Lines = collector.lines;
    return result;
}

void OnParserError(void* ctx, xmlErrorPtr e) {
    // Warnings are dropped; errors and fatal errors each become a finding at the parser's line.
    if (!e || e->level < XML_ERR_ERROR) return;
    auto* c = static_cast<TCollector*>(ctx);
    c->lines << QStringLiteral("Стр№ %1: %2").arg(e->line).arg(ParserMessage(e));
}

void OnSchemaLoadError(void* ctx, xmlErrorPtr e) {
    if (!e || e->level < XML_ERR_ERROR) return;
    auto* c = static_cast<TCollector*>(ctx);
    // Only the first schema-loading error keeps its message; later ones only raise the count.
    if (c->schemaProblems++ == 0) c->schemaText = OneLine(QString::fromUtf8(e->message ? e->message : ""));
}

// One pass over the file: the parser's events go to the schema validator and to the few things the tester
// notes itself; no tree is built, so a large file checks in the parser's own time and a few kilobytes of
// memory beyond its open elements.
struct TStreamCheck {
    struct TOpen {
        const xmlChar* name; // the parser's dictionary keeps it while the file is read
        int line;            // where its start tag ends, as a tree would give the element
        bool ulidSeen;       // a ULID child started (only the first one names the line)
    };
    // Captures form a stack, and each text chunk is appended to every capture on it until that
    // ULID's end tag.
    struct TCapture {
        size_t depth; // open elements while the ULID is open
        int line;
        bool known; // a ULID of the Polyline block; else a boundary's reference
        QByteArray text;
    };
    std::vector<TOpen> open;
    std::vector<TCapture> captures;
    // The element the validator looks at now (its own on its start and end, its parent's on text) and
    // the line of its start tag.
    const xmlChar* name = nullptr;
    int line = 0;
    QStringList schemaLines;
    QSet<QString> known;                             // ULIDs of Polyline\PL
    std::vector<std::pair<QString, int>> references; // Lines\Line\ULID and its line, in document order
    // Set for any entity reference the parser passes on; Validate then reports the file as not
    // checked.
    bool entityReference = false;
};

bool Named(const xmlChar* name, const char* wanted) {
    return xmlStrcmp(name, reinterpret_cast<const xmlChar*>(wanted)) == 0;
}

TStreamCheck* StateOf(void* ctx) {
    // Validate points the parser context's _private at its TStreamCheck before parsing, and every
    // SAX callback here reaches the state through it.
    return static_cast<TStreamCheck*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**,
                    int, int, const xmlChar**) {
    const auto ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    TStreamCheck* s = StateOf(ctx);
    const int line = ctxt->input ? ctxt->input->line : 0;
    // A ULID counts only as a direct child of PL under Polyline or of Line under Lines, and only
    // the first one per parent is captured. ulidSeen is set for any ULID, so a second one is
    // ignored. With n elements open, the capture depth is n+1, the count once this ULID is pushed.
    if (s->open.size() >= 2 && Named(localname, "ULID")) {
        TStreamCheck::TOpen& parent = s->open.back();
        const TStreamCheck::TOpen& grand = s->open[s->open.size() - 2];
        if (!parent.ulidSeen) {
            if (Named(parent.name, "PL") && Named(grand.name, "Polyline"))
                s->captures.push_back({s->open.size() + 1, line, true, {}});
            else if (Named(parent.name, "Line") && Named(grand.name, "Lines"))
                s->captures.push_back({s->open.size() + 1, line, false, {}});
        }
        parent.ulidSeen = true;
    }
    s->open.push_back({localname, line, false});
    s->name = localname;
    s->line = line;
}

void OnEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    TStreamCheck* s = StateOf(ctx);
    if (s->open.empty()) return;
    // The capture closes while the ULID is still counted, before the pop below. Its trimmed text
    // becomes a known id or a reference with the ULID's start line.
    if (!s->captures.empty() && s->captures.back().depth == s->open.size()) {
        TStreamCheck::TCapture& c = s->captures.back();
        const QString id = QString::fromUtf8(c.text).trimmed();
        if (c.known)
            s->known.insert(id);
        else
            s->references.emplace_back(id, c.line);
        s->captures.pop_back();
    }
    // The validator checks an element's content at its end tag, so the closing element's name and
    // start line are made current before it is popped.
    s->name = s->open.back().name;
    s->line = s->open.back().line;
    s->open.pop_back();
}

void OnCharacters(void* ctx, const xmlChar* text, int length) {
    TStreamCheck* s = StateOf(ctx);
    // Text belongs to the innermost open element, so an error about it takes that element's name
    // and start line.
    if (!s->open.empty()) {
        s->name = s->open.back().name;
        s->line = s->open.back().line;
    }
    // A ULID's text can arrive in several chunks, so each chunk is appended.
    for (TStreamCheck::TCapture& c : s->captures)
        c.text.append(reinterpret_cast<const char*>(text), length);
}

// A tree keeps a reference to an entity of the file's own DTD as such, and the validator cannot check it.
void OnReference(void* ctx, const xmlChar*) {
    StateOf(ctx)->entityReference = true;
}

// The validator's errors carry no line of their own when it follows the parser: the line is the one of the
// element it looks at (its start tag, for the content checked at its end too).
// A validity error's element (from its "Element '…': " prefix, else none) and the rest of its message.
void SplitValidityMessage(const xmlError& e, QString* element, QString* rest) {
    // Matches "Element 'X': rest" and "Element 'X', attribute 'a': rest"; the attribute name is
    // dropped, leaving X and the rest for the rules.
    static const QRegularExpression prefix(
        QStringLiteral(R"(^Element '([^']*)'(?:, attribute '[^']*')?: (.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QString message = QString::fromUtf8(e.message ? e.message : "").trimmed();
    const QRegularExpressionMatch m = prefix.match(message);
    if (m.hasMatch()) {
        *element = m.captured(1);
        *rest = m.captured(2).trimmed();
    } else {
        element->clear();
        *rest = message;
    }
}

void OnValidityError(void* ctx, xmlErrorPtr e) {
    if (!e || e->level < XML_ERR_ERROR) return;
    auto* s = static_cast<TStreamCheck*>(ctx);
    QString element, rest;
    SplitValidityMessage(*e, &element, &rest);
    // A message without the element prefix takes the element the stream is at; the line comes from
    // the stream in every case.
    if (element.isEmpty() && s->name) element = QString::fromUtf8(reinterpret_cast<const char*>(s->name));
    s->schemaLines << SchemaFindingLine(s->line, element, rest);
}

// Lines of a boundary (Lines\Line\ULID) whose ULID no line of the Polyline block has: the map cannot draw
// that boundary, and the schema cannot tell.
QStringList DanglingLineFindings(const TStreamCheck& s) {
    QStringList findings;
    // References are compared only after the whole file is read, so a Polyline block after the
    // Lines block still counts. Each unknown reference gives its own finding.
    for (const auto& [id, line] : s.references)
        if (!s.known.contains(id))
            findings << OneLine(QStringLiteral("Стр№ %1: Елемент 'ULID': лінію ULID=%2 не знайдено у блоці "
                                               "Polyline.")
                                    .arg(line)
                                    .arg(id));
    return findings;
}

void OnTreeValidityError(void* ctx, xmlErrorPtr e) {
    if (!e || e->level < XML_ERR_ERROR) return;
    auto* c = static_cast<TCollector*>(ctx);
    QString element, rest;
    SplitValidityMessage(*e, &element, &rest);
    // In a tree the error carries its node, so the node's name fills a missing element and its
    // line fills a missing line.
    if (element.isEmpty() && e->node && static_cast<xmlNodePtr>(e->node)->type == XML_ELEMENT_NODE)
        element = QString::fromUtf8(reinterpret_cast<const char*>(static_cast<xmlNodePtr>(e->node)->name));
    int line = e->line;
    if (line <= 0 && e->node) line = int(xmlGetLineNo(static_cast<xmlNodePtr>(e->node)));
    c->lines << SchemaFindingLine(line, element, rest);
}

bool NodeNamed(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE &&
           xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

const xmlNode* ChildNamed(const xmlNode* n, const char* name) {
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (NodeNamed(c, name)) return c;
    return nullptr;
}

QString NodeText(const xmlNode* n) {
    if (!n) return {};
    // xmlNodeGetContent joins all descendant text into an allocated copy, which is freed after the
    // conversion.
    xmlChar* text = xmlNodeGetContent(n);
    const QString out = QString::fromUtf8(reinterpret_cast<const char*>(text)).trimmed();
    xmlFree(text);
    return out;
}

// The element tree in document order, without recursion (a deeply nested file cannot exhaust the stack).
template <typename Visit> void WalkElements(const xmlNode* root, Visit visit) {
    const xmlNode* n = root;
    // Goes to the first child if there is one, else to the next sibling, else climbs until an
    // ancestor has one. Reaching root ends the walk, so siblings of root are never visited.
    while (n) {
        if (n->type == XML_ELEMENT_NODE) visit(n);
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n && n != root && !n->next)
            n = n->parent;
        if (!n || n == root) break;
        n = n->next;
    }
}

// The same over a tree.
QStringList TreeDanglingLineFindings(const xmlDoc* doc) {
    const xmlNode* root = xmlDocGetRootElement(doc);
    QSet<QString> known;
    // All Polyline\PL ids are gathered before the second walk compares, so, as in the stream
    // check, order in the file does not matter. Only the first ULID child of each PL counts.
    WalkElements(root, [&](const xmlNode* n) {
        if (NodeNamed(n, "PL") && NodeNamed(n->parent, "Polyline"))
            if (const xmlNode* ulid = ChildNamed(n, "ULID")) known.insert(NodeText(ulid));
    });
    QStringList findings;
    WalkElements(root, [&](const xmlNode* n) {
        if (!NodeNamed(n, "Line") || !NodeNamed(n->parent, "Lines")) return;
        const xmlNode* ulid = ChildNamed(n, "ULID");
        if (!ulid) return;
        const QString id = NodeText(ulid);
        if (known.contains(id)) return;
        findings << OneLine(
            QStringLiteral("Стр№ %1: Елемент 'ULID': лінію ULID=%2 не знайдено у блоці Polyline.")
                .arg(xmlGetLineNo(ulid))
                .arg(id));
    });
    return findings;
}

// The check over a tree, for a file whose element names the parser could not resolve (a prefix without its
// namespace): the tree keeps such a name whole, as other validators see it.
TTesterResult ValidateTree(xmlSchemaPtr schema, const QString& xmlPath) {
    TTesterResult result;
    TCollector collector;
    const QByteArray fileName = QFile::encodeName(xmlPath);
    // The global handler feeds the collector only during xmlReadFile and is reset right after, so
    // later libxml2 calls never write into this local object.
    xmlSetStructuredErrorFunc(&collector, OnParserError);
    // XML_PARSE_BIG_LINES keeps line numbers above 65535 for xmlGetLineNo, and XML_PARSE_NONET
    // forbids network fetches.
    xmlDocPtr doc =
        xmlReadFile(fileName.constData(), nullptr, XML_PARSE_BIG_LINES | XML_PARSE_COMPACT | XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // No tree means the parse could not go on. With a tree, recovered errors are kept and
    // validation continues.
    if (!doc) return ParserFindingsOnly(collector, xmlPath);
    // Errors the parser recovered from are findings too.
    QStringList parserLines = collector.lines;
    // The collector is emptied so it can take the validator's lines, which go after the parser's
    // in the result.
    collector.lines.clear();

    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(valid, OnTreeValidityError, &collector);
    const int rc = xmlSchemaValidateDoc(valid, doc);
    xmlSchemaFreeValidCtxt(valid);
    // A negative rc is an internal validator failure, not a finding, so the dangling check is
    // skipped and a not-checked line is returned.
    const QStringList dangling = rc < 0 ? QStringList() : TreeDanglingLineFindings(doc);
    xmlFreeDoc(doc);

    if (rc < 0) {
        result.Lines << NotCheckedLine(QStringLiteral("внутрішня помилка перевірки (%1).").arg(rc));
        return result;
    }
    // Parser errors come first, then schema findings, then dangling references; any line makes the
    // status findings.
    result.Lines = parserLines + collector.lines + dangling;
    result.Status = result.Lines.isEmpty() ? TesterValid : TesterFindings;
    return result;
}

} // namespace

// Tries the rules in order and uses the first match; an unmatched message keeps libxml2's English
// text after ": ".
QString SchemaFindingLine(int line, const QString& element, const QString& message) {
    QString text;
    for (const TRule& rule : Rules()) {
        const QRegularExpressionMatch m = rule.pattern.match(message);
        if (!m.hasMatch()) continue;
        text = rule.text(m);
        break;
    }
    if (text.isEmpty()) text = QStringLiteral(": ") + message;
    if (text.startsWith(kIncomplete)) ++line; // the program's jump takes it back to the element
    // Texts starting with ":" follow the quoted element directly, as in "Стр№ 7: Елемент 'X':
    // атрибут 'a' не допускається."; any other text gets a space first.
    const QString sep = text.startsWith(':') ? QString() : QStringLiteral(" ");
    return OneLine(QStringLiteral("Стр№ %1: Елемент '%2'").arg(line).arg(element) + sep + text);
}

TStructureSchema::TStructureSchema(const QString& schemaPath) {
    // Called before any other libxml2 use here; ValidateStructure calls it too, and it may run
    // more than once.
    xmlInitParser();
    if (!QFileInfo(schemaPath).isFile()) {
        loadFailure_ = NotCheckedLine(QStringLiteral("не знайдено схему структури \"%1\".").arg(schemaPath));
        return;
    }
    TCollector collector;
    const QByteArray schemaName = QFile::encodeName(schemaPath);
    xmlSchemaParserCtxtPtr parserCtxt = xmlSchemaNewParserCtxt(schemaName.constData());
    xmlSchemaSetParserStructuredErrors(parserCtxt, OnSchemaLoadError, &collector);
    // Schema-loading errors are taken from both the schema parser context and the global handler;
    // the global one is reset once parsing ends.
    xmlSetStructuredErrorFunc(&collector, OnSchemaLoadError);
    schema_ = xmlSchemaParse(parserCtxt);
    xmlSchemaFreeParserCtxt(parserCtxt);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // A failed load is kept as a not-checked line that Validate returns for every file.
    if (!schema_)
        loadFailure_ = NotCheckedLine(QStringLiteral("не вдалося завантажити схему структури \"%1\": %2")
                                          .arg(schemaPath, collector.schemaText));
}

TStructureSchema::~TStructureSchema() {
    if (schema_) xmlSchemaFree(static_cast<xmlSchemaPtr>(schema_));
}

TTesterResult TStructureSchema::Validate(const QString& xmlPath) const {
    TTesterResult result;
    if (!schema_) {
        result.Lines << loadFailure_;
        return result;
    }
    if (!QFileInfo(xmlPath).isFile()) {
        result.Lines << NotCheckedLine(QStringLiteral("не знайдено файл \"%1\".").arg(xmlPath));
        return result;
    }

    TCollector collector;
    const QByteArray fileName = QFile::encodeName(xmlPath);
    const int options = XML_PARSE_BIG_LINES | XML_PARSE_NONET;
    xmlSetStructuredErrorFunc(&collector, OnParserError);
    // A parser context rather than a one-call parse, so its SAX table can be changed before
    // xmlParseDocument runs.
    xmlParserCtxtPtr parser = xmlCreateURLParserCtxt(fileName.constData(), options);
    if (!parser) {
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        result.Lines << NotCheckedLine(QStringLiteral("не вдалося прочитати файл \"%1\".").arg(xmlPath));
        return result;
    }
    TStreamCheck stream;
    // stream must outlive xmlParseDocument, since every callback reaches it through this pointer.
    parser->_private = &stream;
    // The document's own declarations (its DTD and entities) still go to the standard handlers; elements and
    // text come here and to the validator, and nothing is kept of them.
    xmlSAXHandler* sax = parser->sax;
    sax->startElementNs = OnStartElement;
    sax->endElementNs = OnEndElement;
    sax->characters = OnCharacters;
    // Ignorable whitespace and CDATA are handled as text, so they reach ULID captures and move the
    // current element like other text.
    sax->ignorableWhitespace = OnCharacters;
    sax->cdataBlock = OnCharacters;
    sax->reference = OnReference;
    // Comments and processing instructions get no handler.
    sax->comment = nullptr;
    sax->processingInstruction = nullptr;
    xmlCtxtUseOptions(parser, options);
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(static_cast<xmlSchemaPtr>(schema_));
    xmlSchemaSetValidStructuredErrors(valid, OnValidityError, &stream);
    // Plugged after the handlers above are set, so they are the ones the validator passes events
    // on to. Without a plug, nothing is parsed.
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(valid, &parser->sax, &parser->userData);
    if (plug) xmlParseDocument(parser);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // Both flags are read before the context is freed. Unresolved prefixes leave the file
    // well-formed but send it to ValidateTree.
    const bool wellFormed = parser->wellFormed != 0;
    const bool namesResolved = parser->nsWellFormed != 0;
    // The plug is removed before its validation context is freed.
    if (plug) xmlSchemaSAXUnplug(plug);
    xmlSchemaFreeValidCtxt(valid);
    // Any document the standard handlers built, such as for a DTD, is freed and the pointer
    // cleared before the context goes.
    if (parser->myDoc) xmlFreeDoc(parser->myDoc);
    parser->myDoc = nullptr;
    xmlFreeParserCtxt(parser);

    if (!plug) {
        result.Lines << NotCheckedLine(QStringLiteral("внутрішня помилка перевірки (%1).").arg(-1));
        return result;
    }
    // A file that is not well-formed XML gets the parser's findings alone.
    if (!wellFormed) return ParserFindingsOnly(collector, xmlPath);
    // An unresolved prefix sends the whole file through ValidateTree, a second full parse, and the
    // stream's findings are dropped.
    if (!namesResolved) return ValidateTree(static_cast<xmlSchemaPtr>(schema_), xmlPath);
    // A file with an entity reference gets no findings, only a not-checked line, because its
    // referenced content went unvalidated.
    if (stream.entityReference) {
        result.Lines << NotCheckedLine(QStringLiteral("внутрішня помилка перевірки (%1).").arg(-1));
        return result;
    }
    // Errors the parser recovered from come first, as they are found before the content is checked.
    result.Lines = collector.lines + stream.schemaLines + DanglingLineFindings(stream);
    result.Status = result.Lines.isEmpty() ? TesterValid : TesterFindings;
    return result;
}

TTesterResult ValidateStructure(const QString& xmlPath, const QString& schemaPath) {
    // The file is looked for before the schema is parsed: a missing file is said at once.
    xmlInitParser();
    // When both files are missing, the missing schema is what gets reported, through
    // TStructureSchema.
    if (QFileInfo(schemaPath).isFile() && !QFileInfo(xmlPath).isFile()) {
        TTesterResult result;
        result.Lines << NotCheckedLine(QStringLiteral("не знайдено файл \"%1\".").arg(xmlPath));
        return result;
    }
    return TStructureSchema(schemaPath).Validate(xmlPath);
}

int RunStructureTester(const QStringList& arguments, const QString& programDir) {
    const QString usage = QStringLiteral(
        "Використання: testerxml [--print] [--log ЖУРНАЛ] ФАЙЛ.xml\n"
        "Перевіряє структуру обмінного файлу за схемою IN4XMLSchema.xsd з папки програми і записує журнал\n"
        "(windows-1251, по одній помилці в рядку) у нову тимчасову папку або у файл, названий --log, тож\n"
        "папка файлу може бути недоступною для запису. Друкує кількість знайдених помилок і шлях до "
        "журналу.\n"
        "Код завершення: 0 - помилок немає, 1 - є помилки, 2 - перевірку не виконано.\n"
        "  --print        надрукувати також самі помилки (UTF-8, по одній у рядку)\n"
        "  --log ЖУРНАЛ   записати журнал у цей файл\n"
        "  -h, --help     ця довідка\n"
        "  --version      версія програми\n"
        "Програма Zemlyar запускає тестер зі своїм службовим параметром перед файлом і читає журнал\n"
        "ФАЙЛ.xml.log поруч із файлом; людині цей параметр не потрібен.\n");
    bool print = false;
    QString logOption;
    QStringList positional;
    // --log takes the next argument or the text after "--log="; --help and --version return at
    // once, wherever they stand.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--log") || a.startsWith(QLatin1String("--log="))) {
            // A trailing "--log" with nothing after it gives an empty name, which is refused
            // below.
            logOption = a == QLatin1String("--log") ? (i + 1 < arguments.size() ? arguments[++i] : QString())
                                                    : a.mid(6);
            if (logOption.isEmpty()) {
                PrintUtf8(stderr,
                          QStringLiteral("testerxml: після --log потрібна назва файлу журналу.\n") + usage);
                return TesterNotChecked;
            }
            continue;
        }
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            PrintUtf8(stdout, usage);
            return TesterValid;
        }
        if (a == QLatin1String("--version")) {
            PrintUtf8(stdout, QStringLiteral("testerxml ") + kAppVersion + QLatin1Char('\n'));
            return TesterValid;
        }
        if (a == QLatin1String("--print")) {
            print = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // Any other argument starting with "-" is refused; a lone "-" is one character long
            // and goes to the positional list.
            PrintUtf8(stderr, QStringLiteral("testerxml: невідомий параметр \"%1\".\n").arg(a) + usage);
            return TesterNotChecked;
        } else {
            positional << a;
        }
    }
    // A person names the file; the program puts its pass phrase before it.
    if (positional.isEmpty() || positional.size() > 2) {
        PrintUtf8(stderr, usage);
        return TesterNotChecked;
    }
    // One positional is the file; with two, the first is the pass phrase and the second the file.
    const QString file = positional.last();
    TTesterResult result;
    // A wrong pass phrase skips validation, but its not-checked line is still written to the log.
    const bool passed = positional.size() == 1 || positional.first() == kTesterPassPhrase;
    if (!passed) {
        result.Lines << NotCheckedLine(kWrongPassPhrase);
    } else {
        result = ValidateStructure(file, programDir + '/' + kStructureSchemaName);
    }
    QByteArray bytes;
    // Each line becomes windows-1251 text ended by CRLF, the form RunStructureCheck decodes and
    // splits.
    for (const QString& line : result.Lines)
        bytes += ToCp1251(line) + "\r\n";
    // The program's call reads "<file>.log" beside the file (its working copy); a person's call leaves
    // nothing beside the checked file: the log goes where --log says or into a new temporary folder.
    QString log = file + QStringLiteral(".log");
    if (positional.size() == 1) {
        if (!logOption.isEmpty()) {
            log = logOption;
        } else {
            QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/testerxml-XXXXXX"));
            // Auto-removal is off so the folder and the log in it remain after this function
            // returns.
            folder.setAutoRemove(false);
            if (!folder.isValid()) {
                PrintUtf8(stderr,
                          QStringLiteral("testerxml: не вдалося створити тимчасову папку для журналу в \"") +
                              QDir::tempPath() + QStringLiteral("\".\n"));
                return TesterNotChecked;
            }
            log = folder.filePath(QFileInfo(file).fileName() + QStringLiteral(".log"));
        }
    }
    QString error;
    if (!WriteFileAtomic(log, bytes, &error)) {
        const QFileInfo folder(QFileInfo(log).absolutePath());
        // The reason comes from the folder: missing, not writable, or otherwise a write error.
        const QString why = !folder.isDir() ? QStringLiteral("папки не існує")
                            : !folder.isWritable() ? QStringLiteral("папка недоступна для запису")
                                                   : QStringLiteral("помилка запису");
        PrintUtf8(stderr, QStringLiteral("testerxml: не вдалося записати журнал \"%1\": %2.\n")
                              .arg(QFileInfo(log).absoluteFilePath(), why));
        return TesterNotChecked;
    }
    // A wrong pass phrase or a check that did not run reports on stderr; only a completed check
    // prints its count on stdout.
    if (!passed) {
        PrintUtf8(stderr, QStringLiteral("testerxml: ") + kWrongPassPhrase + QLatin1Char('\n') + usage);
    } else if (result.Status == TesterNotChecked) {
        // A check that did not run is never reported as 0 findings.
        for (const QString& line : result.Lines)
            PrintUtf8(stderr, QStringLiteral("testerxml: ") + line + QLatin1Char('\n'));
    } else {
        if (print)
            for (const QString& line : result.Lines)
                PrintUtf8(stdout, line + QLatin1Char('\n'));
        // The count is the number of log lines, one per finding; for example, three lines print
        // "Знайдено помилок: 3".
        PrintUtf8(stdout, QStringLiteral("Знайдено помилок: %1\n").arg(result.Lines.size()));
    }
    PrintUtf8(stdout, QStringLiteral("Журнал: ") + QFileInfo(log).absoluteFilePath() + QLatin1Char('\n'));
    // The status is the exit code; option and usage errors return TesterNotChecked earlier, before
    // any log is written.
    return result.Status;
}
