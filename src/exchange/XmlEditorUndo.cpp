/*
 * Keeps one element's content so that an edit to it can be undone and redone. A snapshot copies
 * the element into a document of its own, and compact UTF-8 text of it is used for comparison. A
 * path of sibling positions below the document element finds the element again. TXmlEditCommand is
 * built after the edit is done: it stores the path, the earlier copy and a copy of the element as
 * it is now. Undo and redo look the element up by the path, pour the matching copy into it and
 * call back to the editor. Value commands on the same element merge into one.
 */
#include "exchange/XmlEditorUndo.h"

#include <algorithm>
#include <cstring>

namespace {

// The first element child of the root, which is the document element; null when there is none,
// including for a null node.
pugi::xml_node DocumentElementOf(pugi::xml_node node) {
    for (pugi::xml_node c = node.root().first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return c;
    return {};
}

// Appends pugixml's print output to a QByteArray it does not own, so the array must outlive the
// writer.
class TBytesWriter : public pugi::xml_writer {
public:
    explicit TBytesWriter(QByteArray* out) : out_(out) {}
    void write(const void* data, size_t size) override {
        out_->append(static_cast<const char*>(data), qsizetype(size));
    }

private:
    QByteArray* out_;
};

} // namespace

// Walks from the node up to the document element, counting every earlier sibling of each node
// (text and comments too), then reverses so the path reads top down. Example: the second child of
// the third child of the document element gives {2, 1}.
std::vector<int> NodeIndexPath(pugi::xml_node node) {
    std::vector<int> path;
    const pugi::xml_node top = DocumentElementOf(node);
    for (pugi::xml_node at = node; at && at != top; at = at.parent()) {
        int position = 0;
        for (pugi::xml_node s = at.previous_sibling(); s; s = s.previous_sibling())
            ++position;
        path.push_back(position);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// For each position, takes the first child and steps that many siblings; a position past the last
// child or a null start gives null. Because positions count every node type, a path only finds the
// same node while the ancestors' children are unchanged.
pugi::xml_node NodeAtIndexPath(pugi::xml_node anyNodeOfDocument, const std::vector<int>& path) {
    pugi::xml_node at = DocumentElementOf(anyNodeOfDocument);
    for (const int position : path) {
        if (!at) return {};
        at = at.first_child();
        for (int i = 0; i < position && at; ++i)
            at = at.next_sibling();
    }
    return at;
}

QByteArray ElementContent(pugi::xml_node element) {
    QByteArray out;
    TBytesWriter writer(&out);
    // No indentation and format_raw (no line breaks), so the bytes depend only on the element's
    // content and two equal texts mean an unchanged element.
    element.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return out;
}

// The copy lives in a new document, so it outlives later edits or the deletion of the original. A
// null element gives an empty document whose document_element is null, and RestoreElement refuses
// that copy.
TElementCopy CopyOfElement(pugi::xml_node element) {
    auto copy = std::make_shared<pugi::xml_document>();
    if (element) copy->append_copy(element);
    return copy;
}

bool RestoreElement(pugi::xml_node element, const TElementCopy& copy) {
    if (!element || element.type() != pugi::node_element || !copy) return false;
    const pugi::xml_node from = copy->document_element();
    // The name check keeps a copy from being poured into a different element when the path now
    // leads elsewhere.
    if (!from || std::strcmp(from.name(), element.name()) != 0) return false;
    // Everything is removed first, so the element becomes exactly the copy rather than a mix of
    // old and copied content.
    while (element.first_attribute())
        element.remove_attribute(element.first_attribute());
    while (element.first_child())
        element.remove_child(element.first_child());
    for (pugi::xml_attribute a = from.first_attribute(); a; a = a.next_attribute())
        element.append_copy(a);
    for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling())
        element.append_copy(c);
    return true;
}

// newName is used only for Variant; an unknown kind gives empty text.
QString XmlEditText(TXmlEditKind kind, const QString& name, const QString& newName) {
    switch (kind) {
    case TXmlEditKind::Value:
        return QStringLiteral("зміну значення ") + name;
    case TXmlEditKind::AddBlock:
        return QStringLiteral("додавання блоку ") + name;
    case TXmlEditKind::DeleteBlock:
        return QStringLiteral("видалення блоку ") + name;
    case TXmlEditKind::Variant:
        return QStringLiteral("зміну типу ") + name + QStringLiteral(" на ") + newName;
    }
    return {};
}

// The after copy and text are read from the element now, so the command must be built once the
// edit is done. element.root() keeps the document for later lookups, and a null before gives empty
// beforeText_.
TXmlEditCommand::TXmlEditCommand(TXmlEditKind kind, pugi::xml_node element, TElementCopy before,
                                 const QString& text, TApplied applied)
    : QUndoCommand(text), kind_(kind), document_(element.root()), path_(NodeIndexPath(element)),
      before_(std::move(before)), after_(CopyOfElement(element)),
      beforeText_(before_ ? ElementContent(before_->document_element()) : QByteArray()),
      afterText_(ElementContent(element)), applied_(std::move(applied)) {}

// The element is looked up afresh by path. When it is missing or has another name, nothing changes
// and the callback is not called.
void TXmlEditCommand::Apply(const TElementCopy& copy, bool undone) {
    const pugi::xml_node element = NodeAtIndexPath(document_, path_);
    if (!RestoreElement(element, copy)) return;
    if (applied_) applied_(element, kind_, undone);
}

void TXmlEditCommand::undo() {
    Apply(before_, true);
}

void TXmlEditCommand::redo() {
    // The change itself was done before the command was pushed.
    if (!pushed_) {
        // QUndoStack::push calls redo at once, and that first call must not reapply what is
        // already done; later redos restore after_.
        pushed_ = true;
        return;
    }
    Apply(after_, false);
}

// id() gives 1 only for Value, so QUndoStack offers merges only between value commands. Example: a
// value "" typed to "1" and then to "12" becomes one command with before "" and after "12". Typing
// back to "" makes the texts equal, and the obsolete command is dropped by the stack.
bool TXmlEditCommand::mergeWith(const QUndoCommand* other) {
    const auto* o = dynamic_cast<const TXmlEditCommand*>(other);
    if (!o || o->kind_ != TXmlEditKind::Value || kind_ != TXmlEditKind::Value || o->path_ != path_)
        return false;
    after_ = o->after_;
    afterText_ = o->afterText_;
    // Typed back to what it was: the change is gone.
    setObsolete(beforeText_ == afterText_);
    return true;
}
