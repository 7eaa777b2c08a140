/*
 * Presents the territorial codifier table as a lazily filled tree model for a Qt view. Fill loads
 * the top level (rows of cat O and K) and gives each expandable node one placeholder child.
 * ExpandNode replaces that placeholder with the node's children, read by the query that ChildQuery
 * picks for the node's cat, and again adds placeholders where further children exist. Each node
 * owns its children through unique_ptr and points back to its parent, and model indexes carry raw
 * node pointers. FindById searches for a six-digit ID and expands the path down to its node;
 * ChooseId turns a selection back into an ID.
 */
#include "valuation/KatottgTree.h"

#include "common/Messages.h"
#include "data/DataQuery.h"
#include "data/SqlHelpers.h"
#include "valuation/TerritoryId.h"

#include <QList>

// The text a placeholder child shows until its parent is expanded.
const QString kKatottgPlaceholder = QStringLiteral("завантаження...");

namespace {

// One child row read from the table: its cat, its own code from the level's code column, and its
// title.
struct TChildRow {
    QString Cat;
    QString Code;
    QString Title;
};

// Children of a node of that cat: the statement and the column of the children's own codes.
bool ChildQuery(const QString& cat, const QString& code, QString* statement, QString* childColumn) {
    const QString c = SqlQuote(code);
    // The hierarchy runs O to P (matched on code1, own code in code2), P to H (code2 to code3),
    // and H to C, X or M (code3 to code4). K and M lead to B, whose own code is in code5. K
    // matches on code1.
    if (cat == QLatin1String("O")) {
        *statement = QStringLiteral("SELECT * FROM кодифікатор WHERE code1='") + c +
                     QStringLiteral("' and (cat='P') ORDER BY id");
        *childColumn = QStringLiteral("code2");
    } else if (cat == QLatin1String("P")) {
        *statement = QStringLiteral("SELECT * FROM кодифікатор WHERE code2='") + c +
                     QStringLiteral("' and (cat='H') ORDER BY id");
        *childColumn = QStringLiteral("code3");
    } else if (cat == QLatin1String("H")) {
        *statement = QStringLiteral("SELECT * FROM кодифікатор WHERE code3='") + c +
                     QStringLiteral("' and (cat='C' or cat='X' or cat='M') ORDER BY id");
        *childColumn = QStringLiteral("code4");
    } else if (cat == QLatin1String("K")) {
        // A city with special status: its districts sit right under it.
        *statement = QStringLiteral("SELECT * FROM кодифікатор WHERE code1='") + c +
                     QStringLiteral("' and (cat='B') ORDER BY id");
        *childColumn = QStringLiteral("code5");
    } else if (cat == QLatin1String("M")) {
        *statement = QStringLiteral("SELECT * FROM кодифікатор WHERE code4='") + c +
                     QStringLiteral("' and (cat='B') ORDER BY id");
        *childColumn = QStringLiteral("code5");
    } else {
        // Any other cat, such as B, C or X, has no child query, so such nodes are leaves.
        return false;
    }
    return true;
}

// Appends to rows rather than replacing them, reading cat, the given code column and title of each
// row. A failed RunSql is returned before Close is reached.
TStatus ReadRows(TDataQuery& query, const QString& statement, const QString& codeColumn,
                 QList<TChildRow>* rows) {
    if (TStatus s = RunSql(query, statement, true, false); !s) return s;
    // Reads from the first row while Eof is false, then for as long as Next reports another row.
    for (bool row = !query.Eof(); row; row = query.Next())
        rows->append({query.FieldText(QStringLiteral("cat")), query.FieldText(codeColumn),
                      query.FieldText(QStringLiteral("title"))});
    query.Close();
    return {};
}

// Whether a node of that cat and code has children (one query); *status receives the query's failure.
bool HasChildRows(TDataQuery& query, const QString& cat, const QString& code, TStatus* status = nullptr) {
    // An unknown cat answers false without running a query and leaves *status untouched.
    QString statement, column;
    if (!ChildQuery(cat, code, &statement, &column)) return false;
    TStatus ran = RunSql(query, statement, true, false);
    // A failed query counts as having no children; the caller learns of the failure only through
    // status.
    const bool has = ran && !query.Eof();
    if (status) *status = std::move(ran);
    query.Close();
    return has;
}

} // namespace

// The model does not own the query. A null query makes Fill and ExpandNode fail with the
// no-connection text.
TKatottgTreeModel::TKatottgTreeModel(TDataQuery* query, QObject* parent)
    : QAbstractItemModel(parent), query_(query) {
    setObjectName(QStringLiteral("TreeViewDistrModel"));
}

TKatottgTreeModel::~TKatottgTreeModel() = default;

// Cat "H", code "123" and title "X" give "(H)123 - X"; ParseNodeText reads this shape back.
QString TKatottgTreeModel::MakeNodeText(const QString& cat, const QString& code, const QString& title) {
    return QStringLiteral("(") + cat + QStringLiteral(")") + code + QStringLiteral(" - ") + title;
}

// Expects a one-letter cat in parentheses at the start, with the code running up to the first " -
// ". So "(H)123 - X" gives cat "H" and code "123". A head shorter than three characters or of
// another shape returns false and leaves both outputs unchanged.
bool TKatottgTreeModel::ParseNodeText(const QString& text, QString* cat, QString* code) {
    const qsizetype dash = text.indexOf(QStringLiteral(" - "));
    const QString head = dash < 0 ? text : text.left(dash);
    if (head.size() < 3 || head[0] != '(' || head[2] != ')') return false;
    if (cat) *cat = head.mid(1, 1);
    if (code) *code = head.mid(3);
    return true;
}

// A single placeholder child marks a node that has not yet been expanded; HasPlaceholder and
// ExpandNode recognise it.
void TKatottgTreeModel::AddPlaceholder(TNode* node) {
    auto p = std::make_unique<TNode>();
    p->Text = kKatottgPlaceholder;
    p->Placeholder = true;
    p->Parent = node;
    node->Children.push_back(std::move(p));
}

bool TKatottgTreeModel::Fill() {
    // The reset brackets the whole rebuild, so views drop every old index. On failure the tree
    // stays empty, and the error is shown only after the reset has ended.
    beginResetModel();
    root_.Children.clear();
    QList<TChildRow> rows;
    const TStatus ok =
        query_ ? ReadRows(*query_,
                          QStringLiteral("SELECT * FROM кодифікатор WHERE cat='O' or cat='K' ORDER BY id"),
                          QStringLiteral("code1"), &rows)
               : Failed(kNoConnectionText);
    if (ok) {
        for (const TChildRow& r : rows) {
            auto n = std::make_unique<TNode>();
            n->Cat = r.Cat;
            n->Code = r.Code;
            n->Text = MakeNodeText(r.Cat, r.Code, r.Title);
            n->Parent = &root_;
            // A city with special status has children only when its districts are listed.
            if (r.Cat != QLatin1String("K") || HasChildRows(*query_, r.Cat, r.Code)) AddPlaceholder(n.get());
            root_.Children.push_back(std::move(n));
        }
    }
    endResetModel();
    if (!ok) ShowError(CommandFailureText(QStringLiteral("Операція: Запит кодів"), ok.Error()));
    return ok.Ok();
}

bool TKatottgTreeModel::HasPlaceholder(const QModelIndex& index) const {
    const TNode* n = NodeOf(index);
    // True only when the node's sole child is a placeholder. After expansion a node has real
    // children or none.
    return n && n != &root_ && n->Children.size() == 1 && n->Children[0]->Placeholder;
}

bool TKatottgTreeModel::ExpandNode(const QModelIndex& index) {
    TNode* node = NodeOf(index);
    // Nothing is done, and true is returned, for the root, an invalid index or a node already
    // expanded.
    if (!node || node == &root_ || !HasPlaceholder(index)) return true;
    QString statement, childColumn;
    QList<TChildRow> rows;
    // Read every child before asking which M children have children of their own: the same query serves
    // both.
    TStatus ok = !query_ ? Failed(kNoConnectionText)
                 : !ChildQuery(node->Cat, node->Code, &statement, &childColumn)
                     ? Failed(QString())
                     : ReadRows(*query_, statement, childColumn, &rows);
    QList<bool> expandable;
    for (int i = 0; ok && i < rows.size(); ++i) {
        const QString& cat = rows[i].Cat;
        // P and H children are taken to have children and get placeholders without a query. M
        // children are checked with one query each; C, X and B children get no placeholder.
        bool has = cat == QLatin1String("P") || cat == QLatin1String("H");
        if (cat == QLatin1String("M")) {
            // A failed check overwrites ok, which ends the loop and abandons the expansion before
            // the tree is touched.
            has = HasChildRows(*query_, cat, rows[i].Code, &ok);
        }
        expandable << has;
    }
    if (!ok) {
        ShowError(CommandFailureText(QStringLiteral("Операція: Запит кодів коатуу"), ok.Error()));
        return false;
    }
    // The placeholder is removed as row 0 before the real children are inserted, and each change
    // is signalled to views in its own begin/end pair.
    beginRemoveRows(index, 0, 0);
    node->Children.clear();
    endRemoveRows();
    // A node whose query found no children ends up with none, so it shows as a leaf.
    if (rows.isEmpty()) return true;
    beginInsertRows(index, 0, int(rows.size()) - 1);
    for (int i = 0; i < rows.size(); ++i) {
        auto n = std::make_unique<TNode>();
        n->Cat = rows[i].Cat;
        n->Code = rows[i].Code;
        n->Text = MakeNodeText(rows[i].Cat, rows[i].Code, rows[i].Title);
        n->Parent = node;
        if (expandable[i]) AddPlaceholder(n.get());
        node->Children.push_back(std::move(n));
    }
    endInsertRows();
    return true;
}

QString TKatottgTreeModel::NodeText(const QModelIndex& index) const {
    const TNode* n = NodeOf(index);
    return n && n != &root_ ? n->Text : QString();
}

QString TKatottgTreeModel::NodeCat(const QModelIndex& index) const {
    const TNode* n = NodeOf(index);
    return n && n != &root_ ? n->Cat : QString();
}

QString TKatottgTreeModel::NodeCode(const QModelIndex& index) const {
    const TNode* n = NodeOf(index);
    return n && n != &root_ ? n->Code : QString();
}

// Rejects an empty selection, a placeholder, and O and P nodes. Any other node gives the ID that
// TerritoryIdOfCode derives from its code.
QString TKatottgTreeModel::ChooseId(const QModelIndex& selected) const {
    const TNode* n = NodeOf(selected);
    if (!selected.isValid() || !n || n == &root_ || n->Placeholder) {
        ShowWarning(QStringLiteral("Не обрано запис."));
        return {};
    }
    if (n->Cat == QLatin1String("O") || n->Cat == QLatin1String("P")) {
        ShowWarning(QStringLiteral("Деталізуйте вибір до НП або ТГ."));
        return {};
    }
    return TerritoryIdOfCode(n->Code);
}

QModelIndex TKatottgTreeModel::FindById(const QString& searchText) {
    const QString id = searchText.trimmed();
    // Only exactly six characters, each an ASCII digit, pass.
    bool digits = id.size() == 6;
    for (const QChar c : id)
        if (c < '0' || c > '9') digits = false;
    if (!digits) {
        ShowWarning(QStringLiteral("ID повинен мати 6 цифр"));
        return {};
    }
    if (!query_) return {};
    const QString like = SqlQuote(id);
    // The pattern matches a row where any of the five code columns ends with the ID. Only the
    // codes of the row the query stands on after it runs are used.
    const QString statement =
        QStringLiteral("SELECT * from кодифікатор where (code1 like '%") + like +
        QStringLiteral("') or (code2 like '%") + like + QStringLiteral("') or (code3 like '%") + like +
        QStringLiteral("') or (code4 like '%") + like + QStringLiteral("') or (code5 like '%") + like +
        QStringLiteral("') order by id");
    if (const TStatus found = RunSql(*query_, statement, true, true); !found) {
        // No matching row gives a warning; any other failure is shown as a command failure.
        if (found.Error() == kNoRecordsText)
            ShowWarning(QStringLiteral("ID \"") + id + QStringLiteral("\" не знайдено."));
        else
            ShowError(CommandFailureText(QStringLiteral("Операція: Запит кодів коатуу"), found.Error()));
        return {};
    }
    QString codes[5];
    for (int i = 0; i < 5; ++i)
        codes[i] = query_->FieldText(QStringLiteral("code%1").arg(i + 1));
    query_->Close();

    // Walks down from the root one level per code, expanding each hit so that its children exist
    // for the next level. It returns as soon as a node's ID equals the searched one. It returns an
    // empty index when a level has no match, an expansion fails, or all five levels pass without a
    // match.
    TNode* level = &root_;
    for (int i = 0; i < 5; ++i) {
        // A city with special status repeats its own code on the levels it skips (its districts carry it
        // in code1 to code4).
        if (level != &root_ && codes[i] == level->Code) continue;
        TNode* hit = nullptr;
        for (const auto& child : level->Children) {
            // The test is containment, not equality: the first non-placeholder child whose code
            // contains codes[i] is taken.
            if (!child->Placeholder && child->Code.contains(codes[i])) {
                hit = child.get();
                break;
            }
        }
        if (!hit) return {};
        const QModelIndex idx = IndexOf(hit);
        if (TerritoryIdOfCode(hit->Code) == id) return idx;
        if (!ExpandNode(idx)) return {};
        level = hit;
    }
    return {};
}

TKatottgTreeModel::TNode* TKatottgTreeModel::NodeOf(const QModelIndex& index) const {
    // An invalid index stands for the invisible root; a valid one carries its node pointer.
    if (!index.isValid()) return const_cast<TNode*>(&root_);
    return static_cast<TNode*>(index.internalPointer());
}

// Finds the node's row by scanning its parent's children; the root and a node without a parent
// give an invalid index.
QModelIndex TKatottgTreeModel::IndexOf(const TNode* node) const {
    if (!node || node == &root_ || !node->Parent) return {};
    const auto& siblings = node->Parent->Children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node) return createIndex(int(i), 0, const_cast<TNode*>(node));
    return {};
}

QModelIndex TKatottgTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TNode* p = NodeOf(parent);
    // The model has a single column, so any other column, or a row out of range, gives an invalid
    // index.
    if (!p || column != 0 || row < 0 || row >= int(p->Children.size())) return {};
    return createIndex(row, 0, p->Children[size_t(row)].get());
}

QModelIndex TKatottgTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const TNode* n = NodeOf(child);
    // A top-level node's parent is the root, for which IndexOf returns an invalid index.
    return IndexOf(n->Parent);
}

int TKatottgTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children.
    if (parent.isValid() && parent.column() != 0) return 0;
    const TNode* p = NodeOf(parent);
    return p ? int(p->Children.size()) : 0;
}

int TKatottgTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TKatottgTreeModel::data(const QModelIndex& index, int role) const {
    // Only the display role is served; a placeholder shows its loading text.
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return NodeOf(index)->Text;
}

Qt::ItemFlags TKatottgTreeModel::flags(const QModelIndex& index) const {
    // Every real node is enabled and selectable, placeholders included; ChooseId rejects a chosen
    // placeholder.
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
