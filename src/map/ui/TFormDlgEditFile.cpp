/*
 * A read-only text viewer that can print. SetText fills a plain-text memo and sets the caption,
 * font and wrap mode, and PrintCommand prints the memo's text after a printer setup step. That
 * step is a function kept in a function-local static that tests can set; when it is empty, Qt's
 * page setup and print dialogs are used. ShowTextViewer builds a viewer on the stack and runs it
 * through RunMapDialog, so tests can drive it without an event loop.
 */
#include "map/ui/TFormDlgEditFile.h"

#include "map/ui/MapStyleEditors.h"

#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Shared by every viewer and set through SetPrinterSetup.
TFormDlgEditFile::TPrinterSetup& PrinterSetup() {
    static TFormDlgEditFile::TPrinterSetup setup;
    return setup;
}

} // namespace

void TFormDlgEditFile::SetPrinterSetup(TPrinterSetup setup) {
    PrinterSetup() = std::move(setup);
}

TFormDlgEditFile::TFormDlgEditFile(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormDlgEditFile"));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    BPrint = new QPushButton(QStringLiteral("Роздрукувати"), this);
    BPrint->setObjectName(QStringLiteral("BPrint"));
    BSave = new QPushButton(QStringLiteral("Зберегти"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    // Created hidden; only Print and Close are connected below.
    BSave->hide();
    BClose = new QPushButton(QStringLiteral("Закрити"), this);
    BClose->setObjectName(QStringLiteral("BClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BPrint);
    buttons->addStretch(1);
    buttons->addWidget(BSave);
    buttons->addWidget(BClose);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Memo, 1);
    top->addLayout(buttons);
    connect(BPrint, &QPushButton::clicked, this, &TFormDlgEditFile::PrintCommand);
    connect(BClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(700, 520);
}

void TFormDlgEditFile::SetText(const QString& caption, const QString& text, bool wrap, bool smallFont) {
    setWindowTitle(caption);
    // The small font is Arial 8; otherwise Courier New 11 is used, with a monospace hint so that a
    // substitute font keeps the columns aligned.
    QFont font = smallFont ? QFont(QStringLiteral("Arial"), 8) : QFont(QStringLiteral("Courier New"), 11);
    if (!smallFont) font.setStyleHint(QFont::Monospace);
    Memo->setFont(font);
    Memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo->setWordWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    // Wrapped text always shows the vertical bar, so the wrap width does not change when the bar
    // would appear.
    Memo->setVerticalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    QString lines = text;
    // CRLF is replaced first and lone CR second, so "a\r\nb\rc" becomes three lines and the pair
    // never yields a blank line.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace('\r', '\n');
    Memo->setPlainText(lines);
}

QString TFormDlgEditFile::Text() const {
    return Memo->toPlainText();
}

void TFormDlgEditFile::PrintTo(QPrinter& printer) const {
    printer.setDocName(windowTitle());
    // A separate document with the memo's font prints the whole text, not only the part the widget
    // shows.
    QTextDocument doc;
    doc.setDefaultFont(Memo->font());
    doc.setPlainText(Memo->toPlainText());
    doc.print(&printer);
}

bool TFormDlgEditFile::PrintCommand() {
    // Every step must be accepted; a cancel in either standard dialog, or false from the
    // replacement setup, returns false without printing.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    if (PrinterSetup()) {
        if (!PrinterSetup()(this, printer)) return false;
    } else {
        QPageSetupDialog setup(&printer, this);
        if (setup.exec() != QDialog::Accepted) return false;
        QPrintDialog print(&printer, this);
        print.setWindowTitle(windowTitle());
        if (print.exec() != QDialog::Accepted) return false;
    }
    PrintTo(printer);
    return true;
}

void ShowTextViewer(QWidget* parent, const QString& caption, const QString& text, bool wrap, bool smallFont) {
    TFormDlgEditFile d(parent);
    d.SetText(caption, text, wrap, smallFont);
    // The result is ignored, since closing is the only way out of the viewer.
    RunMapDialog(d);
}
