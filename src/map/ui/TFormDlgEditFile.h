#pragma once
// A plain text viewer with printing: the text read-only, "Роздрукувати" (page setup, then the
// printer with the caption as the job title) and "Закрити".
#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPrinter;
class QPushButton;

class TFormDlgEditFile : public QDialog {
    Q_OBJECT
public:
    explicit TFormDlgEditFile(QWidget* parent = nullptr);

    // Shows the text (lines split at carriage returns) under the caption; wrap: word wrap with a
    // vertical scroll bar; smallFont: "Arial" 8 for this showing instead of "Courier New" 11.
    void SetText(const QString& caption, const QString& text, bool wrap, bool smallFont = false);
    QString Text() const;
    // "Роздрукувати": the page setup, then printing; false when cancelled.
    bool PrintCommand();
    // Prints the text on the printer (the caption as the job title).
    void PrintTo(QPrinter& printer) const;

    // The page setup and print dialogs (replaced by tests, which print to PDF): the printer
    // is set up; false when cancelled.
    using TPrinterSetup = std::function<bool(QWidget* parent, QPrinter& printer)>;
    static void SetPrinterSetup(TPrinterSetup setup); // empty: the standard dialogs

    QPlainTextEdit* Memo = nullptr;
    QPushButton* BPrint = nullptr;
    QPushButton* BSave = nullptr; // hidden
    QPushButton* BClose = nullptr;
};

// Shows the text in a viewer (modal).
void ShowTextViewer(QWidget* parent, const QString& caption, const QString& text, bool wrap,
                    bool smallFont = false);
