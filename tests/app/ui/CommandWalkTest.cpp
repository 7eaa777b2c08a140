// Every command a user can see does something: it has a receiver, opens its menu, or - when the module that
// does its work is not there - says so. Walks whatever the windows of a started program show, so that
// windows and commands added later are walked as well.
#include "app/ui/AppWindows.h"
#include "app/ui/Startup.h"
#include "common/RecordingSink.h"
#include "common/ui/CommandRegistry.h"
#include "map/ui/TFormMapView.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// QObject::receivers is protected: reached through a member pointer taken in a derived class, which calls it
// on the object as it is (no cast to a type the object does not have).
struct TReceiverCount : QObject {
    static int Of(const QObject* o, const char* signal) {
        int (QObject::*receiversOf)(const char*) const = &TReceiverCount::receivers;
        return (o->*receiversOf)(signal);
    }
};

bool IsInternal(const QObject* o) {
    const QString n = o->objectName();
    return n.startsWith(QLatin1String("qt_")) || n.startsWith(QLatin1String("_q_"));
}

// Triggers a command bound to a registry without a handler: it must say something.
bool SaysSomething(TRecordingSink& sink, const std::function<void()>& trigger) {
    sink.Clear();
    trigger();
    QApplication::processEvents();
    return !sink.messages.isEmpty();
}

// The names (and captions) of the commands of the window that would do nothing.
QStringList SilentCommands(QWidget* window, TRecordingSink& sink) {
    QStringList silent;
    const QString where = window->objectName().isEmpty()
                              ? QString::fromLatin1(window->metaObject()->className())
                              : window->objectName();
    auto name = [&where](const QObject* o, const QString& text) {
        return where + QLatin1Char('/') + QString::fromLatin1(o->metaObject()->className()) +
               QLatin1Char(' ') + o->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\" in ") +
               (o->parent() ? QString::fromLatin1(o->parent()->metaObject()->className()) + QLatin1Char(' ') +
                                  o->parent()->objectName()
                            : QString());
    };
    for (QAction* a : window->findChildren<QAction*>()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || IsInternal(a)) continue;
        if (a->associatedObjects().isEmpty() && a->shortcut().isEmpty()) continue; // shown nowhere
        if (a->menu() || qobject_cast<QWidgetAction*>(a)) continue; // a menu, or a widget walked itself
        if (a->property("command").isValid()) {
            if (!a->property("commandLive").toBool() && !SaysSomething(sink, [a] { a->trigger(); }))
                silent << name(a, a->text());
            continue;
        }
        if (TReceiverCount::Of(a, SIGNAL(triggered(bool))) + TReceiverCount::Of(a, SIGNAL(toggled(bool))) ==
            0)
            silent << name(a, a->text());
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
            continue; // check boxes hold state
        if (b->isHidden() || !b->isEnabled() || IsInternal(b)) continue;
        if (auto* t = qobject_cast<QToolButton*>(b); t && (t->defaultAction() || t->menu())) continue;
        if (auto* p = qobject_cast<QPushButton*>(b); p && p->menu()) continue;
        if (b->property("command").isValid()) {
            if (!b->property("commandLive").toBool() && !SaysSomething(sink, [b] { b->click(); }))
                silent << name(b, b->text());
            continue;
        }
        if (TReceiverCount::Of(b, SIGNAL(clicked(bool))) + TReceiverCount::Of(b, SIGNAL(toggled(bool))) +
                TReceiverCount::Of(b, SIGNAL(pressed())) + TReceiverCount::Of(b, SIGNAL(released())) ==
            0)
            silent << name(b, b->text());
    }
    return silent;
}

TEST(Commands, NoVisibleCommandOfTheProgramDoesNothing) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram("ref.db"));
    TRecordingSink sink;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    TAppWindows w;
    ASSERT_TRUE(RunStartup(*app, dir.File("zemlyar"), w));
    SetMessageSink(&sink); // start-up installs the box sink
    ASSERT_NE(w.FormXMLMain, nullptr);
    ASSERT_NE(w.FormMapView, nullptr);
    TFormNGOMain* wizard = SharedNgoWizard();
    ASSERT_NE(wizard, nullptr);
    wizard->InitializeWizard();
    for (QWidget* window : std::initializer_list<QWidget*>{w.FormXMLMain, w.FormMapView, wizard}) {
        const QStringList silent = SilentCommands(window, sink);
        EXPECT_TRUE(silent.isEmpty()) << silent.join('\n').toStdString();
    }
    ShutdownWindows(w);
}

TEST(Commands, ACommandWithoutItsHandlerSaysSoAndRunsOnceItIsThere) {
    TRecordingSink sink;
    TCommandRegistry registry;
    QAction action(QStringLiteral("&Геометрія об`єкту..."));
    registry.Bind(&action, QStringLiteral("cmdObjGeo"));
    EXPECT_FALSE(action.property("commandLive").toBool());
    action.trigger();
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral(
                                "Команда \"Геометрія об`єкту\" ще не доступна в цій версії програми.")});
    sink.Clear();
    QObject* sender = nullptr;
    registry.SetHandler(QStringLiteral("cmdObjGeo"), [&sender] { sender = CommandSender(); });
    EXPECT_TRUE(action.property("commandLive").toBool());
    action.trigger();
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(sender, &action);
    EXPECT_EQ(CommandSender(), nullptr);
}

} // namespace
