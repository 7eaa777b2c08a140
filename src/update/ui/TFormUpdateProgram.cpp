/*
 * Shows an update session's state in a top-level window and passes the user's buttons to it. The
 * Check and Stop buttons call the session directly. Each Changed signal from the session runs
 * Refresh, which copies the gauge, its colour, the button states and the phase's cursor into the
 * widgets. UpdateProgramCommand keeps at most one window through a static guarded pointer, which
 * clears when the window deletes itself on close.
 */
#include "update/ui/TFormUpdateProgram.h"

#include "common/GlobalVar.h"
#include "common/ui/ShellPorts.h"
#include "update/UpdateSession.h"
#include "update/UpdateSettings.h"
#include "update/UpdateTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QVBoxLayout>

#include <limits>

using namespace UpdateTexts;

// TextWidthNeeded measures each of these texts to size the window; the available-update text is
// measured with a version number appended.
QStringList TFormUpdateProgram::AllGaugeTexts() {
    return {
        kNotChecked,     kChecking,      kCheckConnectFail, kCheckListFail,
        kCheckNone,      kCheckLatest,   kCheckNewer,       kCheckAvailable + QStringLiteral("1.1.260601"),
        kDlPrepare,      kDlStopped,     kDlConnectFail,    kDlTransferFail,
        kUpdCancelled,   kUpdWaiting,    kCheckNoServer,    kDlSizeFail,
        kDlSizeMismatch, kDlNoSignature, kDlBadSignature,   kDlFolderFail,
        kUpdStartFail};
}

QColor TFormUpdateProgram::WorkingColour() {
    return QColor(66, 160, 255);
}
QColor TFormUpdateProgram::FailureColour() {
    return QColor(255, 100, 100);
}
QColor TFormUpdateProgram::LatestColour() {
    return QColor(128, 255, 128);
}

// The session is parented to this window, and WA_DeleteOnClose makes each close delete the window
// and its session together.
TFormUpdateProgram::TFormUpdateProgram(const QString& product, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      session_(new TUpdateSession(product, UpdateContextOf(GlobalVar()), this)) {
    setObjectName(QStringLiteral("TFormUpdateProgram"));
    setWindowTitle(kCaptionUpdate);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    // Only the first word of the Check button's caption is quoted in the first instruction line.
    const QString checkWord = kBCheck.section(' ', 0, 0);
    const QStringList lines{kInstrHead, kInstr1 + '"' + checkWord + '"', kInstr2, kInstr3, kInstr4, kInstr5,
                            kInstr5More};
    auto* instructions = new QLabel(lines.join('\n'), this);
    instructions->setObjectName(QStringLiteral("LabelInstructions"));
    layout->addWidget(instructions);

    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("ProgressBarFTP"));
    gauge_->setTextVisible(true);
    gauge_->setAlignment(Qt::AlignCenter);
    gauge_->setMinimumHeight(24);
    layout->addWidget(gauge_);

    auto* buttons = new QHBoxLayout;
    check_ = new QPushButton(kBCheck, this);
    check_->setObjectName(QStringLiteral("BCheck"));
    stop_ = new QPushButton(kBStop, this);
    stop_->setObjectName(QStringLiteral("BStop"));
    close_ = new QPushButton(kBClose, this);
    close_->setObjectName(QStringLiteral("BClose"));
    buttons->addWidget(check_);
    buttons->addWidget(stop_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    connect(check_, &QPushButton::clicked, session_, &TUpdateSession::Check);
    connect(stop_, &QPushButton::clicked, session_, &TUpdateSession::Stop);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(session_, &TUpdateSession::Changed, this, &TFormUpdateProgram::Refresh);
    Refresh();
    // Wide enough for the instructions and for the longest text the gauge can show.
    setMinimumWidth(qMax(520, TextWidthNeeded()));
}

// Takes the larger of the instruction label's preferred width and the widest gauge text plus 40
// pixels, then adds the layout's side margins. For example, texts up to 450 px, a 480 px label and
// margins of 9 give 490 + 18 = 508, which the constructor raises to 520.
int TFormUpdateProgram::TextWidthNeeded() const {
    const QFontMetrics fm(gauge_->font());
    int widest = 0;
    for (const QString& t : AllGaugeTexts())
        widest = qMax(widest, fm.horizontalAdvance(t));
    const QMargins m = layout()->contentsMargins();
    const int label = findChild<QLabel*>(QStringLiteral("LabelInstructions"))->sizeHint().width();
    return qMax(label, widest + 40) + m.left() + m.right();
}

TFormUpdateProgram::~TFormUpdateProgram() = default;

void TFormUpdateProgram::Refresh() {
    const TGaugeState& g = session_->Gauge();
    // The gauge counts in ints; large files are shown in kilobytes.
    const qint64 scale = g.Maximum > std::numeric_limits<int>::max() ? 1024 : 1;
    // A maximum of 0 still gives a range of 0..1, and the position is clamped into the range. For
    // example, a 3,000,000,000-byte maximum is scaled by 1024 to a range of 0..2,929,687.
    gauge_->setRange(0, int(qMax<qint64>(1, g.Maximum / scale)));
    gauge_->setValue(int(qBound<qint64>(0, g.Position / scale, g.Maximum / scale)));
    // No status text holds %p, %v or %m, so the gauge shows it as it is.
    gauge_->setFormat(g.Text);
    gaugeColour_ = g.Colour == TGaugeColour::Failure  ? FailureColour()
                   : g.Colour == TGaugeColour::Latest ? LatestColour()
                                                      : WorkingColour();
    // The style sheet is rebuilt on each refresh so that the chunk colour follows the state; the
    // colour goes in as its #rrggbb name.
    gauge_->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; text-align: center; }"
                                         "QProgressBar::chunk { background-color: %1; }")
                              .arg(gaugeColour_.name()));
    check_->setEnabled(session_->CheckEnabled());
    stop_->setVisible(session_->StopVisible());
    // Only the Listing and Size phases show a wait cursor; every other phase restores the normal
    // one.
    const auto phase = session_->Phase();
    if (phase == TUpdateSession::TPhase::Listing || phase == TUpdateSession::TPhase::Size)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// Only a show the program asks for (not one the window system reports) resets an idle session with
// no download running, and it puts the focus on Check. A window reopened during a transfer keeps
// its state.
void TFormUpdateProgram::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && session_->Phase() == TUpdateSession::TPhase::Idle &&
        !session_->Downloading()) {
        session_->Reset();
        check_->setFocus();
    }
}

void TFormUpdateProgram::closeEvent(QCloseEvent* event) {
    // The title bar's close (and Alt+F4, and the end of the program) closes the window like "Закрити"; a
    // download that is running is stopped first, as "Стоп" stops it, so that no transfer outlives the window.
    if (session_->Downloading()) session_->Stop();
    QWidget::closeEvent(event);
}

void TFormUpdateProgram::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // After minimising the visible main windows the window hides itself; the next
    // UpdateProgramCommand brings it back with showNormal.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        // Minimising this window minimises the whole program.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w) && w->isVisible()) w->showMinimized();
        hide();
    }
}

void UpdateProgramCommand(QWidget* owner) {
    // The guarded pointer becomes null once the window deletes itself on close, so the next
    // command builds a new window and session.
    static QPointer<TFormUpdateProgram> open;
    if (open) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    // A window of its own (it does not stay above the main window); it is placed over its owner.
    open = new TFormUpdateProgram(kUpdateProduct);
    if (owner) {
        open->adjustSize();
        QRect g = open->frameGeometry();
        g.moveCenter(owner->window()->frameGeometry().center());
        open->move(g.topLeft());
    }
    open->show();
}

// main is captured by reference, so it must outlive the registered handler.
void RegisterUpdateCommand(TMainWindowPort& main) {
    main.SetCommandHandler(QStringLiteral("ACT_UPDATE"),
                           [&main] { UpdateProgramCommand(main.MainWidget()); });
}
