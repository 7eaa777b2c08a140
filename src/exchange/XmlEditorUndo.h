#pragma once
// Undo and redo of the XML block editor without widgets. Every change the editor makes touches one element:
// the element whose value was changed, or the element a block was added to, deleted from or switched to
// another variant in. A command keeps that element's content before and after the change, and finds the
// element again by its position below the document element, so that it still works after the rows of the
// tree were rebuilt.
#include <QByteArray>
#include <QString>
#include <QUndoCommand>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <vector>

enum class TXmlEditKind { Value, AddBlock, DeleteBlock, Variant };

// The positions of the node and its ancestors among their parents' child nodes, from the document element
// down (empty for the document element itself).
std::vector<int> NodeIndexPath(pugi::xml_node node);
// The node at such a path below the document element of the node's document; null when it is not there.
pugi::xml_node NodeAtIndexPath(pugi::xml_node anyNodeOfDocument, const std::vector<int>& path);
// The element as text (its attributes and child nodes, unformatted, UTF-8).
QByteArray ElementContent(pugi::xml_node element);
// A copy of the element in a document of its own (empty text nodes included, which the text loses).
using TElementCopy = std::shared_ptr<const pugi::xml_document>;
TElementCopy CopyOfElement(pugi::xml_node element);
// Gives the element the attributes and child nodes of the copy; false (nothing changed) when the copy is not
// of an element of the same name.
bool RestoreElement(pugi::xml_node element, const TElementCopy& copy);

// The command's name in the undo and redo entries ("зміну значення FileDate", "додавання блоку Phone", ...).
QString XmlEditText(TXmlEditKind kind, const QString& name, const QString& newName = QString());

// One change of the editor's document. It is made after the change was done: `before` is the element's
// content before it; the content after is read from the element now. The first redo (the one of the push)
// does nothing. `applied` is called after every undo and redo with the element so that the rows can follow.
class TXmlEditCommand : public QUndoCommand {
public:
    using TApplied = std::function<void(pugi::xml_node element, TXmlEditKind kind, bool undone)>;
    TXmlEditCommand(TXmlEditKind kind, pugi::xml_node element, TElementCopy before, const QString& text,
                    TApplied applied);

    void undo() override;
    void redo() override;
    // Successive changes of one value are one command.
    int id() const override { return kind_ == TXmlEditKind::Value ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override;

    TXmlEditKind Kind() const { return kind_; }
    bool Unchanged() const { return beforeText_ == afterText_; }

private:
    void Apply(const TElementCopy& copy, bool undone);

    TXmlEditKind kind_;
    pugi::xml_node document_;
    std::vector<int> path_;
    TElementCopy before_;
    TElementCopy after_;
    QByteArray beforeText_;
    QByteArray afterText_;
    TApplied applied_;
    bool pushed_ = false;
};
