/*
 * Runs one job at a time inside a frameless modal dialog and reports its progress through the
 * TWaitProgress calls it overrides. A caller prepares a run with PrepareWait and, if needed,
 * SetJobTexts; RunJob then stores the job, centres the window and enters exec(). showEvent arms a
 * 10 ms single-shot timer, so the job starts only after the window is on screen. RunPreparedJob
 * runs the job in that timer's slot and turns any exception into an error title, and a 1 ms timer
 * then calls ShowResult, which may show a message box and then closes the dialog. Until ShowResult
 * sets closing_, closing by the user is refused.
 */
#include "common/ui/TFormWait.h"

#include "common/Messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

TFormWait::TFormWait(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TFormWait"));
    setModal(true);
    setFixedSize(388, 83);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("PanelWait"));
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet(QStringLiteral("#PanelWait{border:1px solid #5a7fa8;background:#f4f7fb;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* lay = new QVBoxLayout(frame);
    lay->setContentsMargins(10, 6, 10, 8);
    lay->setSpacing(4);
    auto* top = new QHBoxLayout();
    head_ = new QLabel(QStringLiteral("Зачекайте будь-ласка: "), frame);
    head_->setObjectName(QStringLiteral("LabelHead"));
    QFont bold = head_->font();
    bold.setBold(true);
    head_->setFont(bold);
    status_ = new QLabel(frame);
    status_->setObjectName(QStringLiteral("LabelStatus"));
    status_->setMinimumWidth(60);
    top->addWidget(head_);
    top->addWidget(status_, 1);
    lay->addLayout(top);

    auto* row = new QHBoxLayout();
    bar_ = new QProgressBar(frame);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(16);
    counter_ = new QLabel(frame);
    counter_->setObjectName(QStringLiteral("LabelCounter"));
    counter_->setMinimumWidth(70);
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stop_ = new QPushButton(QStringLiteral("Стоп"), frame);
    stop_->setObjectName(QStringLiteral("BStop"));
    // Without this, Enter pressed in the dialog would press "Стоп", because dialog buttons are
    // auto-default.
    stop_->setAutoDefault(false);
    row->addWidget(bar_, 1);
    row->addWidget(counter_);
    row->addWidget(stop_);
    lay->addLayout(row);

    jobTimer_ = new QTimer(this);
    jobTimer_->setSingleShot(true);
    jobTimer_->setInterval(10);
    connect(jobTimer_, &QTimer::timeout, this, &TFormWait::RunPreparedJob);
    resultTimer_ = new QTimer(this);
    resultTimer_->setSingleShot(true);
    resultTimer_->setInterval(1);
    connect(resultTimer_, &QTimer::timeout, this, &TFormWait::ShowResult);

    // The job sees the flag only when it next calls StopRequested, so stopping takes effect
    // between the job's own steps.
    connect(stop_, &QPushButton::clicked, this, [this] {
        stopRequested_ = true;
        QApplication::processEvents();
    });

    // Starting in the prepared state gives a RunJob without an earlier PrepareWait the default
    // texts and a 0 of 100 gauge.
    PrepareWait(true, QString());
}

void TFormWait::PrepareWait(bool showMessages, const QString& infoText) {
    result_ = TMessages{};
    resultCaption_.clear();
    jobCaption_ = QStringLiteral("Word");
    jobStartStatus_ = QStringLiteral("Запуск Word...");
    showMessages_ = showMessages;
    infoText_ = infoText;
    gauge_.Set(100, 0);
    UpdateGauge();
    ShowProgress(true);
    // Stopping both timers drops a start or a result still pending from an earlier run.
    jobTimer_->stop();
    resultTimer_->stop();
    status_->clear();
    stopRequested_ = false;
    // "Стоп" stays disabled until the job calls EnableStop(true).
    stop_->setEnabled(false);
}

void TFormWait::SetJobTexts(const QString& resultCaption, const QString& startStatus) {
    jobCaption_ = resultCaption;
    jobStartStatus_ = startStatus;
}

int TFormWait::RunJob(const TWaitJob& job) {
    SetJob(job);
    // rect() is in the window's own coordinates, so subtracting its centre from the screen centre
    // gives the top-left corner that centres the window.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // ShowResult ends every run with done(QDialog::Rejected), so a finished job returns Rejected
    // here; the outcome is read from Result().
    return exec();
}

void TFormWait::SetProgress(int maximum, int position) {
    gauge_.Set(maximum, position);
    UpdateGauge();
}

void TFormWait::StepProgress() {
    gauge_.Step();
    UpdateGauge();
}

void TFormWait::ShowProgress(bool on) {
    bar_->setVisible(on);
    counter_->setVisible(on);
}

void TFormWait::SetWaitStatus(const QString& text) {
    status_->setText(text);
    // The job blocks the event loop, so the label is painted at once and pending events are
    // handled here.
    status_->repaint();
    QApplication::processEvents();
}

void TFormWait::EnableStop(bool on) {
    stop_->setEnabled(on);
}

QString TFormWait::CounterText() const {
    return counter_->text();
}
QString TFormWait::StatusText() const {
    return status_->text();
}

void TFormWait::UpdateGauge() {
    // A maximum below the position would clamp the position; keep the bar sensible for any values.
    bar_->setRange(0, qMax(gauge_.Maximum, 0));
    // With maximum 100 and position 130 the bar shows 100; a negative maximum gives an empty 0..0
    // bar at 0.
    bar_->setValue(qBound(0, gauge_.Position, qMax(gauge_.Maximum, 0)));
    counter_->setText(gauge_.CounterText());
}

void TFormWait::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Each showing starts as a run the user cannot close.
    closing_ = false;
    // Starting through the timer lets showEvent return and the window paint before the job takes
    // over the thread.
    if (job_) jobTimer_->start();
}

void TFormWait::RunPreparedJob() {
    // The caption is taken when the job starts, so a SetJobTexts call made during the job does not
    // change this run's error box.
    resultCaption_ = jobCaption_;
    ShowProgress(false);
    SetWaitStatus(jobStartStatus_);
    TMessages messages;
    const TWaitJob job = job_;
    // Clearing job_ before the run means a later showing does not run the same job again.
    job_ = nullptr;
    try {
        if (job) job(*this, messages);
    } catch (const std::exception& ex) {
        // An exception replaces only the error title; any warning or details the job wrote before
        // throwing are kept.
        messages.ErrorTitle = QString::fromUtf8(ex.what());
    } catch (...) {
        messages.ErrorTitle = QStringLiteral("Невідома помилка.");
    }
    // Only these three message fields carry over into the result.
    result_.WarningText = messages.WarningText;
    result_.ErrorTitle = messages.ErrorTitle;
    result_.ErrorDetails = messages.ErrorDetails;
    // The result box and the closing happen in a later timer event, after this slot has returned.
    resultTimer_->start();
}

void TFormWait::ShowResult() {
    if (showMessages_) {
        const TWaitResultBox box = WaitResultBox(result_, resultCaption_, infoText_);
        switch (box.kind) {
        case TWaitResultBox::Error:
            ShowError(box.caption, box.text);
            break;
        case TWaitResultBox::Warning:
            ShowWarning(box.text);
            break;
        case TWaitResultBox::Info:
            ShowInfo(box.text);
            break;
        case TWaitResultBox::None:
            break;
        }
    }
    // Set before done() so that the close and reject paths no longer refuse.
    closing_ = true;
    done(QDialog::Rejected);
}

void TFormWait::closeEvent(QCloseEvent* e) {
    // The user cannot close the window; it closes itself after the job.
    if (!closing_) e->ignore();
}

void TFormWait::keyPressEvent(QKeyEvent* e) {
    // Escape is swallowed, because QDialog would otherwise turn it into reject().
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void TFormWait::reject() {
    // Outside ShowResult's closing, reject is a no-op.
    if (closing_) QDialog::reject();
}
