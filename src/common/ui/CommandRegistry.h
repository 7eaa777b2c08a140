#pragma once
// Commands whose work another module supplies. A window binds its actions and buttons to a registry by
// name; the module that builds the work sets the handler. A command without a handler is never silent:
// triggered, it says in Ukrainian that it is not available yet, and a debug build names it in the debug
// log. Bound objects carry the dynamic properties "command" (the name) and "commandLive" (whether a handler
// is set), so that tests can walk a window and find a command that would do nothing.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QObject;

// "Команда "<caption>" ще не доступна в цій версії програми."
QString CommandNotAvailableText(const QString& caption);

class TCommandRegistry {
public:
    void SetHandler(const QString& name, std::function<void()> handler);
    bool HasHandler(const QString& name) const;
    // Runs the handler, or says that the command (its caption as the user sees it) is not available yet.
    // sender: the action or button that was used (CommandSender() while the handler runs).
    void Run(const QString& name, const QString& caption, QObject* sender = nullptr) const;

    // triggered / clicked -> Run(name, caption shown on the object).
    void Bind(QAction* action, const QString& name);
    void Bind(QAbstractButton* button, const QString& name);

private:
    void MarkBound(QObject* object, const QString& name);
    QHash<QString, std::function<void()>> handlers_;
    QList<QPointer<QObject>> bound_;
};

// While a handler runs: the action or button that started it (its window() is the window of the command,
// for handlers registered once for every instance of a window); null otherwise.
QObject* CommandSender();

// The registry of commands shared by every instance of a window (the wizard's end-page commands).
TCommandRegistry& SharedCommands();
