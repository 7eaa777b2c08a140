/*
 * Maps a pugixml exchange document onto the rows of the XML editor's tree and supplies the
 * editor's commands. A row is a TRowRef, which is one of three things: an element, a text node
 * that is more than indentation, or the empty value of an element that has no child node at all
 * (EmptyValue set, Node being that element), where a value can be typed. FirstChildRow,
 * NextSiblingRow and ParentRow define the tree, and NextRowInOrder walks it depth-first; search,
 * positions and path lookups build on that walk. Descriptions from the names file supply captions,
 * value types and the mandatory flag. TXmlEditorModel presents the same rows to Qt views, building
 * each level only when a view first asks for it, and changes the DOM and its rows together so that
 * row positions stay equal to Qt rows.
 */
#include "exchange/XmlEditorRows.h"

#include "common/Dates.h"
#include "common/ProgramFiles.h"
#include "common/TextHelpers.h"
#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangePaths.h"
#include "exchange/NodeLibrary.h"

#include <QColor>
#include <QDate>

#include <cstring>
#include <functional>

// The description root stands for this element, so FindDescription steps over it instead of
// descending into it.
const char* const kExchangeRootName = "UkrainianCadastralExchangeFile";
const QString kNamesFileName = QStringLiteral("IN4XMLSchema.names");
const QString kNamesFileLandName = QStringLiteral("IN4XMLSchemaD.names");
// The type text the names file gives to date values; only values of exactly this type are
// converted between the stored and the displayed form.
const QString kDateType = QStringLiteral("Дата гггг-мм-дд");

namespace {

bool NameIs(pugi::xml_node node, const char* name) {
    return std::strcmp(node.name(), name) == 0;
}

bool NameIn(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

bool IsText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Indentation between elements (only whitespace with a tab or a line break) is no value.
bool IsIndentation(const char* text) {
    // A run of spaces alone is still a value; text counts as layout only with at least one tab or
    // line break, so "\n    " gives no row while "   " does.
    bool layout = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '\t' || *p == '\n' || *p == '\r')
            layout = true;
        else if (*p != ' ')
            return false;
    }
    return layout;
}

// Checks the node itself and each element above it, so Attachments and everything inside it give
// no row.
bool InsideAttachments(pugi::xml_node node) {
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        if (NameIs(n, "Attachments")) return true;
    return false;
}

} // namespace

// ---- Descriptions
// ------------------------------------------------------------------------------------------

TDescription FindDescription(pugi::xml_node descriptionRoot, pugi::xml_node element) {
    TDescription d;
    // A null description root, a null node or a non-element node gives a description that is not
    // found.
    if (!descriptionRoot || !element || element.type() != pugi::node_element) return d;
    // The chain holds the element and its element ancestors, the element first; read in reverse it
    // is the path from the document element down.
    std::vector<pugi::xml_node> chain;
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent())
        chain.push_back(n);
    const char* own = element.name();
    pugi::xml_node at = descriptionRoot;
    pugi::xml_node found;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The exchange root matches the description root itself, so it takes no step, unless it is
        // the element asked for.
        if (NameIs(*it, kExchangeRootName)) {
            if (std::strcmp(own, kExchangeRootName) == 0) {
                found = descriptionRoot;
                break;
            }
            continue;
        }
        // Each further name descends one level in the description tree; a name the descriptions
        // lack ends the search with nothing found. The walk stops at the first level named like
        // the element, e.g. InfoPart then MetricInfo for a MetricInfo inside InfoPart.
        at = at.child(it->name());
        if (!at) break;
        if (std::strcmp(at.name(), own) == 0) {
            found = at;
            break;
        }
    }
    if (!found) return d;
    d.Node = found;
    d.Rus = QString::fromUtf8(found.attribute("rus").value());
    d.Tip = QString::fromUtf8(found.attribute("tip").value());
    // "require" and "empty" count only when their text is exactly "true"; a missing attribute or
    // any other text gives false.
    d.Require = std::strcmp(found.attribute("require").value(), "true") == 0;
    d.Empty = std::strcmp(found.attribute("empty").value(), "true") == 0;
    return d;
}

QString ChooseDescriptionFile(const QString& given, const ExchangeDocument& document,
                              const TSettings& folders) {
    // A file given explicitly wins; otherwise a document with InfoPart/CadastralZoneInfo gets the
    // land names file and any other document the standard one, both looked up among the program
    // files.
    if (!given.isEmpty()) return given;
    const bool land = bool(document.DocumentElement().child("InfoPart").child("CadastralZoneInfo"));
    return ProgramFile(folders, land ? kNamesFileLandName : kNamesFileName);
}

// ---- Row identity
// ------------------------------------------------------------------------------------------

bool GivesRow(pugi::xml_node node) {
    // Attachments is never a row; comments, processing instructions and other node kinds give none
    // either.
    if (node.type() == pugi::node_element) return !NameIs(node, "Attachments");
    if (IsText(node)) return !IsIndentation(node.value());
    return false;
}

TRowRef ElementRowRef(pugi::xml_node element) {
    // Null for an element inside Attachments, so every lookup that lands there ends with no row.
    if (!element || element.type() != pugi::node_element || InsideAttachments(element)) return {};
    return {element, false};
}

TRowRef FirstChildRow(const TRowRef& row) {
    // Only element rows have child rows. An element with no child node at all gets its empty-value
    // row; one whose children are all indentation or Attachments gets no child row.
    if (!row.IsElementRow()) return {};
    const pugi::xml_node el = row.Node;
    if (!el.first_child()) return {el, true};
    for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling())
        if (GivesRow(c)) return {c, false};
    return {};
}

TRowRef NextSiblingRow(const TRowRef& row) {
    // An empty-value row is its element's only child row, so it has no siblings; neither does the
    // document element, whose parent is the document node.
    if (row.IsNull() || row.EmptyValue) return {};
    const pugi::xml_node parent = row.Node.parent();
    if (!parent || parent.type() != pugi::node_element) return {};
    for (pugi::xml_node c = row.Node.next_sibling(); c; c = c.next_sibling())
        if (GivesRow(c)) return {c, false};
    return {};
}

TRowRef ParentRow(const TRowRef& row) {
    if (row.IsNull()) return {};
    // The parent of an empty-value row is the element it belongs to, as an ordinary element row.
    if (row.EmptyValue) return {row.Node, false};
    const pugi::xml_node p = row.Node.parent();
    if (p && p.type() == pugi::node_element) return {p, false};
    return {};
}

TRowRef NextRowInOrder(const TRowRef& row) {
    // Depth-first order: the first child row if there is one, else the next sibling of this row or
    // of the nearest ancestor that has one; null after the last row.
    if (const TRowRef c = FirstChildRow(row); !c.IsNull()) return c;
    for (TRowRef r = row; !r.IsNull(); r = ParentRow(r))
        if (const TRowRef s = NextSiblingRow(r); !s.IsNull()) return s;
    return {};
}

bool HasChildRows(const TRowRef& row) {
    return !FirstChildRow(row).IsNull();
}

int ChildRowCount(const TRowRef& row) {
    int n = 0;
    for (TRowRef c = FirstChildRow(row); !c.IsNull(); c = NextSiblingRow(c))
        ++n;
    return n;
}

// Element rows show the name plus " /" and the description's rus text when described; text rows
// show their text; empty-value rows show nothing.
QString RowCaption(pugi::xml_node descriptionRoot, const TRowRef& row) {
    if (row.IsNull()) return {};
    if (row.IsElementRow()) {
        QString caption = QString::fromUtf8(row.Node.name());
        const TDescription d = FindDescription(descriptionRoot, row.Node);
        if (d.Found()) caption += QStringLiteral(" /") + d.Rus;
        return caption;
    }
    return row.EmptyValue ? QString() : QString::fromUtf8(row.Node.value());
}

QString CaptionName(const QString& caption) {
    // Reverses RowCaption: the part before the first " /", or the whole caption when there is
    // none.
    const int at = caption.indexOf(QStringLiteral(" /"));
    return at < 0 ? caption : caption.left(at);
}

bool ExpandedWhenBuilt(const TRowRef& row, const TDescription& description) {
    // Only element rows with child rows, and whose description does not mark them empty, are
    // expanded when built, and never those with the listed names.
    if (!row.IsElementRow() || !HasChildRows(row) || description.Empty) return false;
    return !NameIn(row.Node.name(), {"PointInfo", "Polyline", "ControlPoint", "Externals", "Internals",
                                     "Actions", "Kpsgr", "Bpsgr", "Bagr", "AdjacentUnitInfo"});
}

TRowRef RowAtWrittenLine(const TRowRef& first, int line) {
    int counter = 1; // the declaration
    TRowRef result;
    std::function<bool(const TRowRef&)> walk = [&](const TRowRef& row) {
        const TRowRef child = FirstChildRow(row);
        if (child.IsNull()) return false;
        if (++counter == line) {
            result = row;
            return true;
        }
        // Once the count passes the wanted line, the walk stops without a result.
        if (counter > line) return true;
        for (TRowRef c = child; !c.IsNull(); c = NextSiblingRow(c))
            if (walk(c)) return true;
        const bool oneLine = NextSiblingRow(child).IsNull() && !HasChildRows(child);
        if (!oneLine && ++counter >= line) return true; // an end tag: nothing to select there
        return false;
    };
    // A line of 1 or less names the declaration and gives null.
    if (!first.IsNull() && line > 1) walk(first);
    return result;
}

// The first element in document order whose recorded source line equals the line; elements inside
// Attachments are passed over, and a line where no element starts gives null.
TRowRef RowAtSourceLine(const ExchangeDocument& document, int line) {
    struct Walker : pugi::xml_tree_walker {
        const ExchangeDocument* doc = nullptr;
        int line = 0;
        pugi::xml_node found;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element) return true;
            if (doc->SourceLine(node) == line && !InsideAttachments(node)) {
                found = node;
                return false;
            }
            return true;
        }
    } walker;
    walker.doc = &document;
    walker.line = line;
    // traverse is not const in pugixml; this walker only reads.
    const_cast<pugi::xml_document&>(document.Dom()).traverse(walker);
    return ElementRowRef(walker.found);
}

// The start line of every element in document order, Attachments included, so index k belongs to
// the k-th element; the lines never decrease along that order, which RowAtElementLine's binary
// search relies on.
std::vector<int> ElementStartLines(const ExchangeDocument& document) {
    struct Walker : pugi::xml_tree_walker {
        const ExchangeDocument* doc = nullptr;
        std::vector<int> lines;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element) lines.push_back(doc->SourceLine(node));
            return true;
        }
    } walker;
    walker.doc = &document;
    const_cast<pugi::xml_document&>(document.Dom()).traverse(walker);
    return std::move(walker.lines);
}

TRowRef RowAtElementLine(pugi::xml_node documentElement, const std::vector<int>& startLines, int line) {
    // The first element starting on that line; null when no element starts there.
    const auto at = std::lower_bound(startLines.begin(), startLines.end(), line);
    if (!documentElement || at == startLines.end() || *at != line) return {};
    // The element at that position from the top, the document element being the first.
    size_t wanted = size_t(at - startLines.begin());
    pugi::xml_node node = documentElement;
    // A pre-order step over all node kinds that counts only elements; climbing back to the
    // document element means the tree is exhausted.
    while (node && wanted > 0) {
        if (node.first_child()) {
            node = node.first_child();
        } else {
            while (node && !node.next_sibling() && node != documentElement)
                node = node.parent();
            node = node == documentElement ? pugi::xml_node() : node.next_sibling();
        }
        if (node && node.type() == pugi::node_element) --wanted;
    }
    // An element inside Attachments still takes its place in the count but yields null here.
    return ElementRowRef(node);
}

// Follows names down from the first row, whose own name is not part of the path. "Name" takes the
// first child element with exactly that name; "Name#k" takes the k-th (counted from 1) with that
// name in any letter case, e.g. "ValuationDistrict#2" is the second ValuationDistrict. A missing
// step gives null.
TRowRef RowAtPath(const TRowRef& first, const QStringList& path) {
    TRowRef at = first;
    for (const QString& item : path) {
        const int hash = item.indexOf(QLatin1Char('#'));
        const QString name = hash < 0 ? item : item.left(hash);
        // A k that is not a number becomes 0, and a k of 0 or less skips the loop and gives null.
        const int wanted = hash < 0 ? 1 : int(TextToIntOrZero(item.mid(hash + 1)));
        TRowRef found;
        int seen = 0;
        for (TRowRef c = FirstChildRow(at); !c.IsNull() && wanted > 0; c = NextSiblingRow(c)) {
            if (!c.IsElementRow()) continue;
            const QString cname = QString::fromUtf8(c.Node.name());
            const bool same = hash < 0 ? cname == name : cname.compare(name, Qt::CaseInsensitive) == 0;
            if (same && ++seen == wanted) {
                found = c;
                break;
            }
        }
        if (found.IsNull()) return {};
        at = found;
    }
    return at;
}

TRowRef SearchRows(pugi::xml_node descriptionRoot, const TRowRef& first, const TRowRef& after,
                   const QString& text) {
    // Matching is a case-insensitive substring test on the caption. It starts at the row after
    // `after`, or at `first` when `after` is null, and runs to the end without wrapping round;
    // null when nothing matches.
    const QString wanted = text.toLower();
    for (TRowRef r = after.IsNull() ? first : NextRowInOrder(after); !r.IsNull(); r = NextRowInOrder(r))
        if (RowCaption(descriptionRoot, r).toLower().contains(wanted)) return r;
    return {};
}

// The depth-first index with first at 0, or -1 when the row is never reached. RowAtPosition is its
// inverse and gives null past the end; both walk from the start on each call.
int RowPosition(const TRowRef& first, const TRowRef& row) {
    int k = 0;
    for (TRowRef r = first; !r.IsNull(); r = NextRowInOrder(r), ++k)
        if (r == row) return k;
    return -1;
}

TRowRef RowAtPosition(const TRowRef& first, int position) {
    if (position < 0) return {};
    TRowRef r = first;
    for (int k = 0; k < position && !r.IsNull(); ++k)
        r = NextRowInOrder(r);
    return r;
}

// ---- Values
// ------------------------------------------------------------------------------------------------

bool IsReferenceType(const QString& typeText) {
    // A type text naming a reference table ("Довідник") marks a value chosen from that table.
    return typeText.contains(QStringLiteral("Довідник"));
}

QString ReferenceSpec(const QString& typeText) {
    return SplitField(typeText, QStringLiteral(":"), QString(), 2).trimmed();
}

QString ValueForDisplay(const QString& typeText, const QString& value) {
    // Only date values convert: a stored yyyy-MM-dd is shown as dd.MM.yyyy, and a stored text that
    // is not an ISO date is shown unchanged.
    QDate d;
    if (typeText == kDateType && IsoTextToDate(value, &d)) return d.toString(QStringLiteral("dd.MM.yyyy"));
    return value;
}

QString ValueToStore(const QString& typeText, const QString& typed) {
    if (typeText != kDateType) return typed;
    const QString t = typed.trimmed();
    // Typed dates are trimmed and accepted as dd.MM.yyyy or with one-digit day and month
    // (d.M.yyyy), then stored as yyyy-MM-dd. Any other text is stored exactly as typed.
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : typed;
}

// ---- Commands
// ----------------------------------------------------------------------------------------------

TDeleteRule DeleteRuleFor(pugi::xml_node node, bool mandatory) {
    // The rules are checked in order, so the first that matches decides.
    const pugi::xml_node parent = node.parent();
    // The document element holds everything: without it the file would be empty.
    if (parent.type() != pugi::node_element) return TDeleteRule::Required;
    const char* n = node.name();
    // These three never go, whatever their parent, and this is tested before the system parents
    // below.
    if (NameIn(n, {"Externals", "Boundary", "Internals"})) return TDeleteRule::NotInEditor;
    // A child of a system choice is the chosen variant; it can only be replaced through
    // SwitchVariant.
    if (NameIn(parent.name(), {"SC63", "CoordinateSystem", "HeightSystem", "MeasurementUnit"}))
        return TDeleteRule::OnlyChangeType;
    if (NameIn(n, {"InfoPart", "TerritorialZoneInfo", "MetricInfo", "Objects", "Lands", "NormativValuation",
                   "ValuationDistricts", "NaturalAgriculturalsDistrict", "AgroGroups", "InfoLandWork"}))
        return TDeleteRule::Required;
    // Everything else is deleted, with a confirmation first when the description marks it
    // mandatory.
    return mandatory ? TDeleteRule::AskMandatory : TDeleteRule::Delete;
}

QString DeleteRuleText(TDeleteRule rule) {
    switch (rule) {
    case TDeleteRule::NotInEditor:
        return QStringLiteral("Ці блоки не видаляються у редакторі.");
    case TDeleteRule::OnlyChangeType:
        return QStringLiteral("Ці блоки є обов'язковими для ХМЛ. Ви можете тільки змінити їх тип.");
    case TDeleteRule::Required:
        return QStringLiteral("Ці блоки є обов'язковими для ХМЛ.");
    case TDeleteRule::AskMandatory:
        return QStringLiteral("Ви намагаєтесь видалити обов'язковий блок. Ви впевнені?");
    case TDeleteRule::Delete:
        break;
    }
    return {};
}

// Lists the variants a choice element can switch to, each as "code - label". For Executor and
// DeterminationMethod, only the group that holds the current node's name is offered; any other
// pair gives an empty list.
QStringList VariantsFor(const QString& parentName, const QString& nodeName) {
    if (parentName == QLatin1String("Executor") &&
        (nodeName == QLatin1String("TaxNumber") || nodeName == QLatin1String("EDRPOU") ||
         nodeName == QLatin1String("EDDRNumber")))
        return {QStringLiteral("TaxNumber - Ідентифікаційний номер"),
                QStringLiteral("EDRPOU - Ідентифікаційний код згідно з ЄДРПОУ"),
                QStringLiteral("EDDRNumber - Унікальний номер запису в ЄДДР")};
    if (parentName == QLatin1String("CoordinateSystem"))
        return {QStringLiteral("SC42 - Система координат “СК-42” (6 град – зона)"),
                QStringLiteral("SC42_3 - Система координат “СК-42” (3 град – зона)"),
                QStringLiteral("Local - Місцева система координат"),
                QStringLiteral("USC2000 - Система координат УСК2000"),
                QStringLiteral("WGS84 - Система координат WGS84"),
                QStringLiteral("SC63 \"X\" - Система координат 1963 року"),
                QStringLiteral("SC63 \"C\" - Система координат 1963 року"),
                QStringLiteral("SC63 \"P\" - Система координат 1963 року"),
                QStringLiteral("SC63 \"T\" - Система координат 1963 року")};
    if (parentName == QLatin1String("HeightSystem"))
        return {QStringLiteral("EVRS -  Європейська вертикальна референцна система"),
                QStringLiteral("Baltic -  Балтійська система"),
                QStringLiteral("Baltic77 - Балтійська 77 система висот"),
                QStringLiteral("Other - Інша система висот")};
    if (parentName == QLatin1String("MeasurementUnit"))
        return {QStringLiteral("M - Метри"), QStringLiteral("Km - Кілометри"),
                QStringLiteral("Other - Інші виміри (га)")};
    if (parentName == QLatin1String("DeterminationMethod")) {
        for (const char* n : {"Survey", "GPS", "Digitization", "Photogrammetry"})
            if (nodeName == QLatin1String(n))
                return {QStringLiteral("Survey - Геодезичні виміри"), QStringLiteral("GPS - GPS зйомка"),
                        QStringLiteral("Digitization - Дигіталізація картографічних матеріалів"),
                        QStringLiteral("Photogrammetry - Фотограмметричні виміри")};
        for (const char* n : {"ExhangeFileCoordinates", "DocExch", "Calculation"})
            if (nodeName == QLatin1String(n))
                return {QStringLiteral("ExhangeFileCoordinates - За координатами"),
                        QStringLiteral("DocExch - За документом"),
                        QStringLiteral("Calculation - Переобчислення")};
    }
    return {};
}

QString VariantCode(const QString& variant) {
    const int at = variant.indexOf(QStringLiteral(" - "));
    return at < 0 ? variant : variant.left(at);
}

// -1 when the node's name matches no variant's code.
int VariantIndexOf(const QStringList& variants, const QString& nodeName) {
    for (int i = 0; i < variants.size(); ++i)
        if (VariantCode(variants[i]) == nodeName) return i;
    return -1;
}

// Replaces node with a copy of the node library's entry for the parent's element and the code, at
// the same place, because the copy is inserted before the old node is removed. Identity numbers
// keep their text across kinds. Without a node, a parent or a library entry, nothing changes and
// null is returned.
pugi::xml_node SwitchVariant(pugi::xml_node node, const QString& code) {
    pugi::xml_node parent = node.parent();
    if (!node || !parent) return {};
    const pugi::xml_node entry = NodeLibraryFind(ElementName(parent), code);
    if (!entry) return {};
    pugi::xml_node copy = parent.insert_copy_before(entry, node);
    if (NameIn(node.name(), {"TaxNumber", "EDRPOU", "EDDRNumber"})) SetElementText(copy, ElementText(node));
    parent.remove_child(node);
    return copy;
}

namespace {

// The child elements that may occur more than once under a parent, so AddCandidates keeps offering
// them; a null parent in the table matches any parent.
bool Repeatable(const char* child, const char* parent) {
    struct Pair {
        const char* child;
        const char* parent; // null: any parent
    };
    static const Pair pairs[] = {{"License", "Executor"},
                                 {"Chief", "Executor"},
                                 {"Executor", "Executor"},
                                 {"Phone", "ContactInfo"},
                                 {"Fax", "ContactInfo"},
                                 {"Email", "ContactInfo"},
                                 {"TypeAction", "Actions"},
                                 {"Action", "TypeAction"},
                                 {"DocumentList", nullptr},
                                 {"Chief", "TerritorialZoneInfo"},
                                 {"Executor", "TerritorialZoneInfo"},
                                 {"ValuationDistrict", "ValuationDistricts"},
                                 {"AgroGroup", "AgroGroups"}};
    for (const Pair& p : pairs)
        if (std::strcmp(child, p.child) == 0 && (!p.parent || std::strcmp(parent, p.parent) == 0))
            return true;
    return false;
}

std::vector<pugi::xml_node> ElementChildren(pugi::xml_node parent) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) out.push_back(c);
    return out;
}

// Keeps one variant of one choice element; false when the layout held no variant to keep.
bool PruneOne(pugi::xml_node copy) {
    std::vector<const char*> dropped;
    const char* keep = nullptr;
    // CoordinateSystem keeps its first SC63 child; the other choices keep their first child not on
    // the dropped list, e.g. HeightSystem with EVRS, Baltic, Baltic77 and Other keeps EVRS.
    // Elements with other names stay as they are and count as pruned.
    if (NameIs(copy, "CoordinateSystem")) {
        keep = "SC63";
    } else if (NameIs(copy, "HeightSystem")) {
        dropped = {"Baltic", "Baltic77"};
    } else if (NameIs(copy, "MeasurementUnit")) {
        dropped = {"M", "Km"};
    } else if (NameIs(copy, "DeterminationMethod")) {
        dropped = {"GPS", "Digitization", "Photogrammetry", "DocExch", "Calculation"};
    } else {
        return true;
    }
    pugi::xml_node kept;
    for (pugi::xml_node c : ElementChildren(copy)) {
        bool drop = false;
        for (const char* d : dropped)
            drop = drop || NameIs(c, d);
        if (!drop && !kept && (!keep || NameIs(c, keep))) kept = c;
    }
    if (!kept) return false;
    // Only element children are removed; text such as indentation stays.
    for (pugi::xml_node c : ElementChildren(copy))
        if (c != kept) copy.remove_child(c);
    return true;
}

} // namespace

bool PruneChoiceCopy(pugi::xml_node copy) {
    // The choice elements inside the copy (a Point's DeterminationMethod, MetricInfo's systems) are pruned
    // as well, so that a new block never carries several variants of one choice.
    std::vector<pugi::xml_node> choices;
    // Choices are collected first and pruned afterwards, so no node is removed while the recursion
    // is walking the tree.
    std::function<void(pugi::xml_node)> collect = [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element) return;
        if (NameIn(n.name(), {"CoordinateSystem", "HeightSystem", "MeasurementUnit", "DeterminationMethod"}))
            choices.push_back(n);
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            collect(c);
    };
    collect(copy);
    bool ok = true;
    for (pugi::xml_node n : choices)
        ok = PruneOne(n) && ok;
    return ok;
}

// Lists the template's children that can still be added to target. A name target already has is
// offered again only when Repeatable allows it under target. Entries take the caption form "Name
// /rus", and each appears once.
QStringList AddCandidates(pugi::xml_node target, pugi::xml_node templateElement,
                          pugi::xml_node descriptionRoot) {
    QStringList out;
    for (pugi::xml_node c : ElementChildren(templateElement)) {
        if (target.child(c.name()) && !Repeatable(c.name(), target.name())) continue;
        QString text = QString::fromUtf8(c.name());
        const TDescription d = FindDescription(descriptionRoot, c);
        if (d.Found()) text += QStringLiteral(" /") + d.Rus;
        if (!out.contains(text)) out << text;
    }
    return out;
}

bool AddedOnMapOnly(const QString& name) {
    return name == QLatin1String("ValuationDistrict") || name == QLatin1String("AgroGroup");
}

// Inserts a copy of the template child called name into target at its place in template order. It
// goes after target's last child with the same name, or else after the last child with the nearest
// earlier name; with none of these it becomes target's first child. Example: template A, B, C and
// target holding A and D; adding C puts it after A. A name not in the template gives null.
pugi::xml_node AddBlockFromTemplate(pugi::xml_node target, pugi::xml_node templateElement,
                                    const QString& name) {
    const std::vector<pugi::xml_node> templ = ElementChildren(templateElement);
    const QByteArray wanted = name.toUtf8();
    int p = -1;
    for (int i = 0; i < int(templ.size()) && p < 0; ++i)
        if (NameIs(templ[size_t(i)], wanted.constData())) p = i;
    if (p < 0) return {};
    pugi::xml_node copy;
    for (int q = p; q >= 0 && !copy; --q) {
        pugi::xml_node last;
        for (pugi::xml_node c = target.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && NameIs(c, templ[size_t(q)].name())) last = c;
        if (last) copy = target.insert_copy_after(templ[size_t(p)], last);
    }
    if (!copy) copy = target.prepend_copy(templ[size_t(p)]);
    PruneChoiceCopy(copy);
    return copy;
}

// ---- The row model
// -----------------------------------------------------------------------------------------

struct TXmlEditorModel::TRow {
    TNodeRec Rec;
    TRowRef Ref;
    TRow* Parent = nullptr;
    // The row's index among its parent's Children, used as its Qt row; DeleteRow renumbers it.
    int Position = 0;
    // Whether Children have been made; the invisible top row's only child is the document element
    // row.
    bool Built = false;
    bool Expand = false;
    QString Caption;    // element rows
    QString ElementTip; // element rows: the type text of their values
    std::vector<std::unique_ptr<TRow>> Children;
};

// An empty model: the top row counts as built and has no children.
TXmlEditorModel::TXmlEditorModel(QObject* parent) : QAbstractItemModel(parent), top_(new TRow) {
    top_->Built = true;
}

TXmlEditorModel::~TXmlEditorModel() = default;

// The top row is left unbuilt, so the document element row is made when a view first asks; built_
// restarts from zero.
void TXmlEditorModel::Reset(pugi::xml_node documentElement, pugi::xml_node descriptionRoot) {
    beginResetModel();
    desc_ = descriptionRoot;
    top_.reset(new TRow);
    top_->Ref = ElementRowRef(documentElement);
    top_->Built = false;
    built_ = 0;
    endResetModel();
}

void TXmlEditorModel::Clear() {
    beginResetModel();
    desc_ = {};
    top_.reset(new TRow);
    top_->Built = true;
    built_ = 0;
    endResetModel();
}

// An invalid index stands for the invisible top row.
TXmlEditorModel::TRow* TXmlEditorModel::RowPtr(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TRow*>(index.internalPointer()) : top_.get();
}

std::unique_ptr<TXmlEditorModel::TRow> TXmlEditorModel::MakeRow(const TRowRef& ref, TRow* parent,
                                                                int position) const {
    auto row = std::make_unique<TRow>();
    row->Ref = ref;
    row->Parent = parent;
    row->Position = position;
    row->Rec.Node = ref.Node;
    if (ref.IsElementRow()) {
        const TDescription d = FindDescription(desc_, ref.Node);
        row->Rec.IsElement = true;
        row->Rec.Mandatory = d.Require;
        row->Rec.MayBeEmpty = d.Empty;
        row->Caption = QString::fromUtf8(ref.Node.name());
        if (d.Found()) row->Caption += QStringLiteral(" /") + d.Rus;
        row->ElementTip = d.Tip;
        row->Expand = ::ExpandedWhenBuilt(ref, d);
    } else if (parent) {
        // Text and empty-value rows take their type text and mandatory flag from their element, so
        // editing a value knows its type.
        row->Rec.TypeText = parent->ElementTip;
        row->Rec.Mandatory = parent->Rec.Mandatory;
    }
    ++built_;
    return row;
}

// Makes a row's children once; later calls return at once. The top row gets just the document
// element row, or nothing when there is no document.
void TXmlEditorModel::Build(TRow* row) const {
    if (row->Built) return;
    row->Built = true;
    if (row == top_.get()) {
        if (!row->Ref.IsNull()) row->Children.push_back(MakeRow(row->Ref, row, 0));
        return;
    }
    int k = 0;
    for (TRowRef c = FirstChildRow(row->Ref); !c.IsNull(); c = NextSiblingRow(c))
        row->Children.push_back(MakeRow(c, row, k++));
}

QModelIndex TXmlEditorModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    TRow* p = RowPtr(parent);
    Build(p);
    if (row >= int(p->Children.size())) return {};
    return createIndex(row, 0, p->Children[size_t(row)].get());
}

QModelIndex TXmlEditorModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    TRow* p = RowPtr(child)->Parent;
    // Rows directly below the invisible top row have the invalid index as parent.
    if (!p || p == top_.get()) return {};
    return createIndex(p->Position, 0, p);
}

int TXmlEditorModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    TRow* p = RowPtr(parent);
    Build(p);
    return int(p->Children.size());
}

int TXmlEditorModel::columnCount(const QModelIndex&) const {
    return 1;
}

// Answers without building: an unbuilt row asks the DOM through HasChildRows, so views can draw
// expanders without making every level.
bool TXmlEditorModel::hasChildren(const QModelIndex& parent) const {
    TRow* p = RowPtr(parent);
    if (p->Built) return !p->Children.empty();
    if (p == top_.get()) return !p->Ref.IsNull();
    return HasChildRows(p->Ref);
}

QVariant TXmlEditorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TRow* r = RowPtr(index);
    switch (role) {
    case Qt::DisplayRole:
        return Caption(index);
    case Qt::BackgroundRole:
        // The background separates rows with children from leaf and value rows; mandatory element
        // rows are drawn in navy.
        return hasChildren(index) ? QColor(254, 254, 254) : QColor(215, 235, 255);
    case Qt::ForegroundRole:
        if (r->Rec.IsElement && r->Rec.Mandatory) return QColor(0, 0, 128);
        return {};
    default:
        return {};
    }
}

const TNodeRec* TXmlEditorModel::Record(const QModelIndex& index) const {
    return index.isValid() ? &RowPtr(index)->Rec : nullptr;
}

TRowRef TXmlEditorModel::RefOf(const QModelIndex& index) const {
    return index.isValid() ? RowPtr(index)->Ref : TRowRef{};
}

QString TXmlEditorModel::Caption(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const TRow* r = RowPtr(index);
    if (r->Rec.IsElement) return r->Caption;
    return r->Ref.EmptyValue ? QString() : QString::fromUtf8(r->Ref.Node.value());
}

bool TXmlEditorModel::ExpandedWhenBuilt(const QModelIndex& index) const {
    return index.isValid() && RowPtr(index)->Expand;
}

TRowRef TXmlEditorModel::FirstRef() const {
    return top_->Ref;
}

// Collects the chain up to the document element through ParentRow, then descends from the top,
// building each level and matching refs. Null when some step has no matching row, e.g. a node
// inside Attachments.
QModelIndex TXmlEditorModel::IndexOf(const TRowRef& ref) {
    if (ref.IsNull()) return {};
    std::vector<TRowRef> chain;
    for (TRowRef r = ref; !r.IsNull(); r = ParentRow(r))
        chain.push_back(r);
    TRow* at = top_.get();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Build(at);
        TRow* next = nullptr;
        for (const auto& c : at->Children)
            if (c->Ref == *it) {
                next = c.get();
                break;
            }
        if (!next) return {};
        at = next;
    }
    return createIndex(at->Position, 0, at);
}

// Only value rows can be edited. Typing into an empty-value row appends a text node and turns the
// row into a text row for it; typing nothing there keeps the empty value. An existing text node
// takes any text, empty included, and stays a row.
void TXmlEditorModel::SetValue(const QModelIndex& index, const QString& text) {
    if (!index.isValid()) return;
    TRow* r = RowPtr(index);
    if (r->Rec.IsElement) return;
    const QByteArray utf8 = text.toUtf8();
    if (r->Ref.EmptyValue) {
        if (text.isEmpty()) return;
        pugi::xml_node t = r->Ref.Node.append_child(pugi::node_pcdata);
        t.set_value(utf8.constData());
        r->Ref = {t, false};
        r->Rec.Node = t;
    } else {
        r->Ref.Node.set_value(utf8.constData());
    }
    emit dataChanged(index, index);
}

void TXmlEditorModel::DeleteRow(const QModelIndex& index) {
    if (!index.isValid()) return;
    TRow* r = RowPtr(index);
    TRow* p = r->Parent;
    // Only element rows below the document element can be deleted. The DOM node and the row are
    // removed between the removal notifications, and later siblings are renumbered so that
    // Position keeps matching the Qt row.
    if (!p || p == top_.get() || !r->Rec.IsElement) return;
    const QModelIndex parentIndex = index.parent();
    const pugi::xml_node node = r->Ref.Node;
    const int pos = r->Position;
    beginRemoveRows(parentIndex, pos, pos);
    node.parent().remove_child(node);
    p->Children.erase(p->Children.begin() + pos);
    for (int i = pos; i < int(p->Children.size()); ++i)
        p->Children[size_t(i)]->Position = i;
    endRemoveRows();
    // An element left without any child node gets its empty value row.
    if (p->Children.empty() && !p->Ref.Node.first_child()) RebuildChildren(parentIndex);
}

// Replaces an element row's children with those the DOM now gives: all old rows are removed, then
// rebuilt between insertion notifications. ChildRowCount walks the same chain as Build, so the
// announced count equals the rows made; with none, the row is marked built and empty.
void TXmlEditorModel::RebuildChildren(const QModelIndex& index) {
    TRow* r = RowPtr(index);
    if (r == top_.get()) return;
    if (!r->Children.empty()) {
        beginRemoveRows(index, 0, int(r->Children.size()) - 1);
        r->Children.clear();
        endRemoveRows();
    }
    r->Built = false;
    const int count = ChildRowCount(r->Ref);
    if (count > 0) {
        beginInsertRows(index, 0, count - 1);
        Build(r);
        endInsertRows();
    } else {
        r->Built = true;
    }
}
