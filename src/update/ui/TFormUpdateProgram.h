#pragma once
// "Оновлення програми": checks the update server, downloads the newest installer and starts it. The work
// is TUpdateSession's; this window shows its gauge and buttons and stays responsive during a transfer.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class TMainWindowPort;
class TUpdateSession;

class TFormUpdateProgram : public QWidget {
    Q_OBJECT
public:
    // Create and initialise with the product's short name ("zemlyar").
    explicit TFormUpdateProgram(const QString& product, QWidget* parent = nullptr);
    ~TFormUpdateProgram() override;

    TUpdateSession& Session() { return *session_; }

    // Gauge colours: working, failure, up to date.
    static QColor WorkingColour();
    static QColor FailureColour();
    static QColor LatestColour();
    QColor GaugeColour() const { return gaugeColour_; }
    // Every status text the gauge can show (a version stands in for the offered one).
    static QStringList AllGaugeTexts();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Refresh();
    int TextWidthNeeded() const;

    TUpdateSession* session_;
    QProgressBar* gauge_;
    QPushButton* check_;
    QPushButton* stop_;
    QPushButton* close_;
    QColor gaugeColour_;
};

// ACT_UPDATE: the update window, created on first use and shown (not modally); a second use brings the
// open window to the front.
void UpdateProgramCommand(QWidget* owner);
void RegisterUpdateCommand(TMainWindowPort& main);
