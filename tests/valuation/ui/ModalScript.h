#pragma once
// Drives nested modal windows in widget tests: each step waits until the top modal window has the given
// object name, then runs. A step that opens another modal window must do it through Later(), so that the
// script keeps running inside the new window's event loop.
#include <QApplication>
#include <QHash>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

class TModalScript {
public:
    using TStep = std::function<void(QWidget*)>;
    TModalScript() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    }
    ~TModalScript() {
        timer_.stop();
        EXPECT_EQ(next_, steps_.size()) << "script stopped before step " << next_;
    }
    void On(const char* window, TStep step) {
        steps_.push_back({QString::fromLatin1(window), std::move(step)});
    }
    void Start() { timer_.start(); }
    bool Done() const { return next_ == steps_.size(); }

private:
    void Poll() {
        if (next_ >= steps_.size()) {
            timer_.stop();
            return;
        }
        QWidget* top = QApplication::activeModalWidget();
        if (!top || !top->isVisible() || top->objectName() != steps_[next_].window) return;
        // A window closed a moment ago may still be unwinding its own event loop above the one of the
        // window now on top: wait until the code after its exec() has run.
        const int level = QThread::currentThread()->loopLevel();
        const auto seen = levels_.constFind(top);
        if (seen == levels_.cend()) {
            levels_.insert(top, level);
        } else if (*seen != level) {
            return;
        }
        TStep step = steps_[next_++].step;
        step(top);
    }
    struct TEntry {
        QString window;
        TStep step;
    };
    std::vector<TEntry> steps_;
    size_t next_ = 0;
    QHash<QWidget*, int> levels_;
    QTimer timer_;
};

// Types the text into the widget key by key (QTest::keyClicks takes Latin letters only).
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_A, ch, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_A, ch, Qt::NoModifier);
    }
}

inline void Later(std::function<void()> fn) {
    QTimer::singleShot(0, std::move(fn));
}
