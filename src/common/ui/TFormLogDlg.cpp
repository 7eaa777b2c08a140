/*
 * Shows the action log as a single-selection list in a resizable top-level window whose title bar
 * keeps only the title and the close button. Lines come in through Clear, AddLine and SetLines,
 * and go out through Lines and SelectedLine. The copy and find actions sit on the list as its
 * context menu and answer Ctrl+C and F5 only while the list or one of its children has focus.
 * Copying and finding both start from SelectedLine, so neither does anything without a selected
 * row, and finding also needs a handler set through SetFindingHandler.
 */
#include "common/ui/TFormLogDlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QVBoxLayout>

TFormLogDlg::TFormLogDlg(QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TFormLogDlg"));
    setWindowTitle(QStringLiteral("Лог дій:"));
    setSizeGripEnabled(true);
    resize(550, 200);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBoxLog"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Equal row heights let the list skip measuring every line, which keeps a long log quick to
    // fill and scroll.
    list_->setUniformItemSizes(true);
    lay->addWidget(list_);

    copy_ = new QAction(QStringLiteral("Копіювати текст"), this);
    copy_->setObjectName(QStringLiteral("POPUP_COPY"));
    copy_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    find_ = new QAction(QStringLiteral("Знайти у редакторі"), this);
    find_->setObjectName(QStringLiteral("POPUP_FIND"));
    find_->setShortcut(QKeySequence(Qt::Key_F5));
    find_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    list_->addAction(copy_);
    list_->addAction(find_);
    connect(copy_, &QAction::triggered, this, &TFormLogDlg::CopySelectedLine);
    connect(find_, &QAction::triggered, this, &TFormLogDlg::FindSelectedInEditor);
    // The double-click goes through the current selection rather than the clicked item it is
    // given.
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { FindSelectedInEditor(); });
}

void TFormLogDlg::Clear() {
    list_->clear();
}

void TFormLogDlg::AddLine(const QString& text) {
    list_->addItem(text);
    // Selecting the new last row also scrolls to it, so the newest line stays in view; with 3
    // lines already present, the added line is row 3.
    SelectRow(list_->count() - 1);
}

void TFormLogDlg::SetLines(const QStringList& lines) {
    list_->clear();
    // Unlike AddLine, no row is selected or scrolled to afterwards.
    list_->addItems(lines);
}

QStringList TFormLogDlg::Lines() const {
    QStringList out;
    out.reserve(list_->count());
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->text();
    return out;
}

QString TFormLogDlg::SelectedLine(int* row) const {
    const QList<QListWidgetItem*> sel = list_->selectedItems();
    if (sel.isEmpty()) {
        if (row) *row = -1;
        return QString();
    }
    // Single selection leaves at most one selected item, so the first one is the selection.
    if (row) *row = list_->row(sel.first());
    return sel.first()->text();
}

void TFormLogDlg::SelectRow(int row) {
    // Out-of-range rows are ignored, including -1 from an empty list.
    if (row < 0 || row >= list_->count()) return;
    list_->setCurrentRow(row);
    list_->scrollToItem(list_->item(row));
}

void TFormLogDlg::CopySelectedLine() {
    int row = -1;
    const QString line = SelectedLine(&row);
    // The row, not the text, tells "nothing selected" apart from a selected empty line.
    if (row < 0) return;
    QApplication::clipboard()->setText(line);
}

void TFormLogDlg::FindSelectedInEditor() {
    int row = -1;
    const QString line = SelectedLine(&row);
    // Nothing happens until the main window has set a handler.
    if (row < 0 || !onFinding_) return;
    onFinding_(line, row);
}
