/*
 * Maps command names to handlers and wires actions and buttons to them. Bind marks the object and
 * connects its signal to Run, which calls the handler with the object published through
 * CommandSender, or else shows the not-available message. SetHandler may come before or after
 * Bind, because it rewrites the live flag on every bound object of that name.
 */
#include "common/ui/CommandRegistry.h"

#include "common/Messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QtGlobal>

namespace {

// The caption without the accelerator marks and the trailing dots of a menu item.
QString PlainCaption(QString caption) {
    // Example: "&Open..." becomes "Open".
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QLatin1Char('.')))
        caption.chop(1);
    return caption.trimmed();
}

// A function-local static, so it exists before any registry runs; the QPointer turns null if the
// sender is destroyed while its handler still runs.
QPointer<QObject>& SenderSlot() {
    static QPointer<QObject> sender;
    return sender;
}

} // namespace

QObject* CommandSender() {
    return SenderSlot();
}

QString CommandNotAvailableText(const QString& caption) {
    return QStringLiteral("Команда \"") + PlainCaption(caption) +
           QStringLiteral("\" ще не доступна в цій версії програми.");
}

void TCommandRegistry::SetHandler(const QString& name, std::function<void()> handler) {
    const bool live = bool(handler);
    if (live)
        handlers_[name] = std::move(handler);
    else
        handlers_.remove(name);
    for (const QPointer<QObject>& o : bound_)
        if (o && o->property("command").toString() == name) o->setProperty("commandLive", live);
}

bool TCommandRegistry::HasHandler(const QString& name) const {
    return handlers_.contains(name);
}

void TCommandRegistry::Run(const QString& name, const QString& caption, QObject* sender) const {
    // value() hands back a copy, so a handler that replaces or removes itself through SetHandler
    // keeps running.
    if (const auto h = handlers_.value(name)) {
        // Saving and restoring the outer sender lets a handler run another command and still see
        // its own sender afterwards.
        const QPointer<QObject> outer = SenderSlot();
        SenderSlot() = sender;
        h();
        SenderSlot() = outer;
        return;
    }
#ifndef NDEBUG
    qDebug("command without a handler: %s", qUtf8Printable(name));
#endif
    ShowInfo(CommandNotAvailableText(caption.isEmpty() ? name : caption));
}

void TCommandRegistry::MarkBound(QObject* object, const QString& name) {
    object->setProperty("command", name);
    object->setProperty("commandLive", HasHandler(name));
    bound_.append(object);
}

void TCommandRegistry::Bind(QAction* action, const QString& name) {
    MarkBound(action, name);
    QObject::connect(action, &QAction::triggered, action,
                     [this, action, name] { Run(name, action->text(), action); });
}

void TCommandRegistry::Bind(QAbstractButton* button, const QString& name) {
    MarkBound(button, name);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [this, button, name] { Run(name, button->text(), button); });
}

TCommandRegistry& SharedCommands() {
    static TCommandRegistry registry;
    return registry;
}
