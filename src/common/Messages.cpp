/*
 * Routes every message of the program through one replaceable sink, with a fallback that prints to
 * the standard error stream. The Show functions first check SilentMessages; while it is set, the
 * text goes to the innermost TSilentMessagesScope instead of the sink. Scopes are chained through
 * outer_, and each one restores the flag and the previous innermost scope when it is destroyed, so
 * they must be destroyed in reverse order of creation, as stack objects are. AskConfirm ignores
 * SilentMessages and always asks the sink.
 */
#include "common/Messages.h"

#include <cstdio>

bool SilentMessages = false;

const QString kCaptionError = QStringLiteral("Помилка");
const QString kCaptionWarning = QStringLiteral("Попередження");
const QString kCaptionInfo = QStringLiteral("Інформація");
const QString kCaptionConfirm = QStringLiteral("Підтвердження");

namespace {

class TStderrSink final : public TMessageSink {
public:
    // Parts separated by "\r", as CommandFailureText builds them, are printed on separate lines.
    void ShowMessage(TMsgKind, const QString& caption, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption),
                     qUtf8Printable(QString(text).replace('\r', '\n')));
    }
    // Answers at once without reading input: the first button offered, or None for an empty list.
    // With AskConfirm's default list this is Yes.
    TMsgButton Ask(const QString& caption, const QString& text, const QList<TMsgButton>& buttons) override {
        ShowMessage(TMsgKind::Info, caption, text);
        return buttons.isEmpty() ? TMsgButton::None : buttons.first();
    }
    void ShowBalloon(const QString& title, const QString& text, int, QObject*) override {
        ShowMessage(TMsgKind::Info, title, text);
    }
    void HideBalloon() override {}
};

TStderrSink& DefaultSink() {
    static TStderrSink sink;
    return sink;
}

TMessageSink* g_sink = nullptr;
TSilentMessagesScope* g_silentScope = nullptr;

} // namespace

// A message held back: the innermost scope keeps it.
void KeepSilentMessage(const QString& text) {
    // Each new text overwrites the one kept before, and outer scopes never see it. When
    // SilentMessages is set but no scope exists, the text is dropped.
    if (g_silentScope) g_silentScope->last_ = text;
}

void SetMessageSink(TMessageSink* sink) {
    g_sink = sink;
}
TMessageSink* MessageSink() {
    return g_sink ? g_sink : &DefaultSink();
}

QString ButtonText(TMsgButton b) {
    switch (b) {
    case TMsgButton::Yes:
        return QStringLiteral("Так");
    case TMsgButton::No:
        return QStringLiteral("Ні");
    case TMsgButton::Cancel:
        return QStringLiteral("Скасувати");
    case TMsgButton::Ok:
        return QStringLiteral("OK");
    case TMsgButton::None:
        break;
    }
    return {};
}

void ShowError(const QString& caption, const QString& text) {
    // Empty text shows nothing and is not kept, even while messages are silent.
    if (text.isEmpty()) return;
    if (SilentMessages) {
        KeepSilentMessage(text);
        return;
    }
    MessageSink()->ShowMessage(TMsgKind::Error, caption.isEmpty() ? kCaptionError : caption, text);
}

void ShowWarning(const QString& text) {
    if (SilentMessages) {
        KeepSilentMessage(text);
        return;
    }
    MessageSink()->ShowMessage(TMsgKind::Warning, kCaptionWarning, text);
}

void ShowInfo(const QString& text) {
    if (SilentMessages) {
        KeepSilentMessage(text);
        return;
    }
    MessageSink()->ShowMessage(TMsgKind::Info, kCaptionInfo, text);
}

TMsgButton AskConfirm(const QString& text, const QList<TMsgButton>& buttons) {
    return MessageSink()->Ask(kCaptionConfirm, text, buttons);
}

void ShowBalloon(const QString& title, const QString& text, int kind, QObject* control) {
    if (SilentMessages) {
        KeepSilentMessage(text);
        return;
    }
    // The sink is asked to hide any earlier balloon before it shows the new one.
    MessageSink()->HideBalloon();
    MessageSink()->ShowBalloon(title, text, kind, control);
}

void HideBalloon() {
    MessageSink()->HideBalloon();
}

QString CommandFailureText(const QString& context, const QString& error) {
    return context + QStringLiteral("\rПомилка: ") + error;
}

// previous_ records the flag as it was, so a scope nested inside a silent region leaves the flag
// set when it ends.
TSilentMessagesScope::TSilentMessagesScope() : previous_(SilentMessages), outer_(g_silentScope) {
    SilentMessages = true;
    g_silentScope = this;
}
TSilentMessagesScope::~TSilentMessagesScope() {
    SilentMessages = previous_;
    g_silentScope = outer_;
}
