#pragma once
// The rows of the XML block editor, without widgets: element descriptions, the row tree over an exchange
// document (built lazily, a row's children when they are first asked for), and the rules of the editor's
// commands (delete, add, change of variant, value texts, lines and paths, search).
//
// A row stands for one node of the document: an element row for an element, a value row for a text node
// of an element, or the single empty value row of an element without any child node (so that a value can
// be typed into it). `Attachments` and everything inside it give no rows; nor do comments, processing
// instructions and text that is only whitespace.
#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <memory>
#include <vector>

struct TSettings;
class ExchangeDocument;

// ---- Descriptions
// ------------------------------------------------------------------------------------------

struct TDescription {
    pugi::xml_node Node; // null when the element has no description
    QString Rus;         // "rus": shown after the element's name
    QString Tip;         // "tip": the type text of the element's value
    bool Require = false;
    bool Empty = false; // the row is not expanded when the tree is built
    bool Found() const { return bool(Node); }
};

// The description of an element: the walk goes down the description tree along the names of the element's
// ancestors (the exchange root's name is passed over) and the first description reached whose name equals
// the element's own name is the one; the exchange root itself is described by the description document's
// document element.
TDescription FindDescription(pugi::xml_node descriptionRoot, pugi::xml_node element);

extern const char* const kExchangeRootName; // "UkrainianCadastralExchangeFile"
extern const QString kNamesFileName;        // "IN4XMLSchema.names"
extern const QString kNamesFileLandName;    // "IN4XMLSchemaD.names"

// The description file for a document: the given one; without one, the land-management file in the
// program folder of `folders` when the document has InfoPart\CadastralZoneInfo, else the ordinary one.
QString ChooseDescriptionFile(const QString& given, const ExchangeDocument& document,
                              const TSettings& folders);

// ---- Row identity
// ------------------------------------------------------------------------------------------

// A row as the document sees it: the node and whether it is the empty value row of an element without
// child nodes. A null node is "no row".
struct TRowRef {
    pugi::xml_node Node;
    bool EmptyValue = false;
    bool IsNull() const { return !Node; }
    bool IsElementRow() const { return Node && !EmptyValue && Node.type() == pugi::node_element; }
    bool IsValueRow() const { return Node && !IsElementRow(); }
    bool operator==(const TRowRef& o) const { return Node == o.Node && EmptyValue == o.EmptyValue; }
};

// Whether a child node of an element stands for a row.
bool GivesRow(pugi::xml_node node);
// The row of an element (null for nodes that give no row and inside Attachments).
TRowRef ElementRowRef(pugi::xml_node element);
TRowRef FirstChildRow(const TRowRef& row);
TRowRef NextSiblingRow(const TRowRef& row);
TRowRef ParentRow(const TRowRef& row);
// The next row from top to bottom over all rows, collapsed ones included; null after the last.
TRowRef NextRowInOrder(const TRowRef& row);
bool HasChildRows(const TRowRef& row);
int ChildRowCount(const TRowRef& row);

// The caption of a row: an element's name, " /" and its description text when one is found; a value row's
// text.
QString RowCaption(pugi::xml_node descriptionRoot, const TRowRef& row);
// The element name before the first " /" of a caption.
QString CaptionName(const QString& caption);
// Whether a freshly built element row is expanded: it has child rows, its name is not one of the large
// lists (PointInfo, Polyline, ...) and its description does not say "empty".
bool ExpandedWhenBuilt(const TRowRef& row, const TDescription& description);

// The element row whose start tag stands on the line of a file written one element per line after a
// declaration on line 1 (an element with one value or none on one line); null when no start tag is there.
TRowRef RowAtWrittenLine(const TRowRef& first, int line);
// The first element whose start tag stands on that line of the loaded text (SourceLine); null when none.
TRowRef RowAtSourceLine(const ExchangeDocument& document, int line);
// The line of every element's start tag in the loaded text, the elements taken from the top (the document
// element first, Attachments included): the lines of a written file, kept after its document is gone.
std::vector<int> ElementStartLines(const ExchangeDocument& document);
// The element row of another document with the same elements in the same order (the one the lines were
// taken from, as it was written) whose start tag stands on the line; null when none does.
TRowRef RowAtElementLine(pugi::xml_node documentElement, const std::vector<int>& startLines, int line);
// The element row at a path below the first row: items are names, "Name#n" the n-th of that name (names
// compared without regard to letter case); null when an item is not found.
TRowRef RowAtPath(const TRowRef& first, const QStringList& path);
// Scans the rows after `after` (from the first row when it is null) for a caption containing the text
// (lower-cased on both sides); null when the end is reached.
TRowRef SearchRows(pugi::xml_node descriptionRoot, const TRowRef& first, const TRowRef& after,
                   const QString& text);
// The position of a row among all rows from the top (collapsed ones included), and back.
int RowPosition(const TRowRef& first, const TRowRef& row);
TRowRef RowAtPosition(const TRowRef& first, int position);

// ---- Values
// ------------------------------------------------------------------------------------------------

extern const QString kDateType; // "Дата гггг-мм-дд"
bool IsReferenceType(const QString& typeText);
// The reference list named by the type text: its second ":"-separated field, trimmed.
QString ReferenceSpec(const QString& typeText);
// The value as the edit box shows it: a date "yyyy-mm-dd" of the date type as "dd.mm.yyyy".
QString ValueForDisplay(const QString& typeText, const QString& value);
// The text to store for what was typed: "dd.mm.yyyy" of the date type as "yyyy-mm-dd"; the rest as typed.
QString ValueToStore(const QString& typeText, const QString& typed);

// ---- Commands
// ----------------------------------------------------------------------------------------------

enum class TDeleteRule { NotInEditor, OnlyChangeType, Required, AskMandatory, Delete };
// The rule for deleting an element; the document element is always required.
TDeleteRule DeleteRuleFor(pugi::xml_node node, bool mandatory);
// The message of a refusing rule (or the question of AskMandatory).
QString DeleteRuleText(TDeleteRule rule);

// The variants of a choice element offered by "Змінити тип" (empty when the node is no such element).
QStringList VariantsFor(const QString& parentName, const QString& nodeName);
// A variant's code: its text before the first " - ".
QString VariantCode(const QString& variant);
// The first variant whose code equals the node's name; -1 when none.
int VariantIndexOf(const QStringList& variants, const QString& nodeName);
// Replaces the element by a deep copy of the catalogue's variant (the value of TaxNumber, EDRPOU and
// EDDRNumber carried over). Returns the new element; null when the catalogue has no entry (nothing changes).
pugi::xml_node SwitchVariant(pugi::xml_node node, const QString& code);

// The texts "Додати новий блок" offers for a target element, from its template element.
QStringList AddCandidates(pugi::xml_node target, pugi::xml_node templateElement,
                          pugi::xml_node descriptionRoot);
// Whether a chosen block is refused because the map creates it ("Ці блоки додаються в карті разом з
// межами.").
bool AddedOnMapOnly(const QString& name);
// Inserts a pruned deep copy of the template child named `name` into the target at its place; returns it
// (null when the template has no such child).
pugi::xml_node AddBlockFromTemplate(pugi::xml_node target, pugi::xml_node templateElement,
                                    const QString& name);
// Keeps one variant in a copied choice element; false when a position or name to remove did not exist (the
// pruning stopped there).
bool PruneChoiceCopy(pugi::xml_node copy);

// ---- The row model
// -----------------------------------------------------------------------------------------

struct TNodeRec {
    pugi::xml_node Node; // the text node of a value row, or the element (element rows, empty value rows)
    QString TypeText;    // the "tip" of the element the value belongs to (empty on element rows)
    bool IsElement = false;
    bool Mandatory = false;
    bool MayBeEmpty = false;
};

// The tree the editor shows: one column, rows built when first asked for. Roles: DisplayRole the caption,
// BackgroundRole and ForegroundRole the row colours.
class TXmlEditorModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TXmlEditorModel(QObject* parent = nullptr);
    ~TXmlEditorModel() override;

    // Shows the document (rows from its document element); null document or root: no rows.
    void Reset(pugi::xml_node documentElement, pugi::xml_node descriptionRoot);
    void Clear();
    pugi::xml_node DescriptionRoot() const { return desc_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const TNodeRec* Record(const QModelIndex& index) const;
    TRowRef RefOf(const QModelIndex& index) const;
    QString Caption(const QModelIndex& index) const;
    bool ExpandedWhenBuilt(const QModelIndex& index) const;
    // The index of a row, building the rows on its way down; invalid for a null ref.
    QModelIndex IndexOf(const TRowRef& ref);
    QModelIndex FirstRow() const { return index(0, 0); }
    TRowRef FirstRef() const;
    // Rows built so far (for checks of laziness).
    int BuiltRowCount() const { return built_; }

    // Stores a value into the row's node (a value row); an empty element gets a text node.
    void SetValue(const QModelIndex& index, const QString& text);
    // Removes the element of the row from the document and the row from the tree.
    void DeleteRow(const QModelIndex& index);
    // Drops and rebuilds the child rows of a row after its element's children changed.
    void RebuildChildren(const QModelIndex& index);

private:
    struct TRow;
    TRow* RowPtr(const QModelIndex& index) const;
    void Build(TRow* row) const;
    std::unique_ptr<TRow> MakeRow(const TRowRef& ref, TRow* parent, int position) const;

    std::unique_ptr<TRow> top_; // invisible: its one child is the document element's row
    pugi::xml_node desc_;
    mutable int built_ = 0;
};
