/*
 * Implements the file viewer window. It holds a monospaced, non-wrapping text pane whose text can
 * be changed, but its save command only shows a warning. LoadFile decodes the file's bytes through
 * ViewerTextFromBytes. FindText and ReplaceText do the searching and remember the last text and
 * case flag, which "find next" and "find first" reuse. The static LastPlace is written by
 * closeEvent and read by ShowFileViewer, so a new viewer opens where the last one was closed.
 * SetOwner ties the viewer to the owner's window: the viewer closes when that window is destroyed,
 * and changeEvent minimises and restores the owner together with the viewer.
 */
#include "shell/TFormFileEdit.h"

#include "common/CodePage.h"
#include "common/Files.h"
#include "common/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QWindowStateChangeEvent>

#include <utility>

// The decoder is stateless, so the whole buffer is judged in one pass. Any invalid sequence, for
// example a lone 0xC0 byte, makes the whole file fall back to the code page instead of showing
// replacement characters. A leading U+FEFF left by the decoder is removed, so the text starts with
// the document's first character.
QString ViewerTextFromBytes(const QByteArray& bytes, bool isXml) {
    if (!isXml) return FromCp1251(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return FromCp1251(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

TFormFileEdit::TPlace& TFormFileEdit::LastPlace() {
    static TPlace place;
    return place;
}

// WA_DeleteOnClose makes closing the window destroy it. Each viewer lives from ShowFileViewer
// until it is closed.
TFormFileEdit::TFormFileEdit(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName(QStringLiteral("TFormFileEdit"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Перегляд файлу"));
    resize(720, 500);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("MemoFile"));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    // When the requested face does not resolve to a fixed-pitch font, the system's fixed font at
    // the same pixel size is used, so columns in the file stay aligned.
    if (!QFontInfo(font).fixedPitch()) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPixelSize(13);
        font = fixed;
    }
    text_->setFont(font);
    setCentralWidget(text_);
    BuildCommands();
}

void TFormFileEdit::BuildCommands() {
    // Creates an action owned by the window, names it for lookup, gives it a shortcut only when
    // one is passed, and appends it to the menu.
    auto add = [this](QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        menu->addAction(a);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    QAction* save =
        add(file, QStringLiteral("FileSave"), QStringLiteral("Зберегти"), QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setVisible(false);
    // Hidden from the menu, the short-cut still answers: a hidden action's short-cut is off, so the key is
    // a visible action of the window (not shown anywhere) that does the same.
    save->setShortcut(QKeySequence());
    auto* saveKey = new QAction(QStringLiteral("Зберегти"), this);
    saveKey->setObjectName(QStringLiteral("FileSaveKey"));
    saveKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveKey->setShortcutContext(Qt::WindowShortcut);
    addAction(saveKey);
    // The key action fires the hidden menu action, so one handler serves both the menu and Ctrl+S.
    connect(saveKey, &QAction::triggered, save, &QAction::trigger);
    QAction* exitA =
        add(file, QStringLiteral("FileExit"), QStringLiteral("Вихід"), QKeySequence(Qt::ALT | Qt::Key_F4));
    // Nothing is ever written from this window: the save command only shows the warning.
    connect(save, &QAction::triggered, this,
            [] { ShowWarning(QStringLiteral("Дія заборонена політикою прав користувача програми.")); });
    connect(exitA, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Правка"));
    QAction* undo = add(edit, QStringLiteral("EditUndo"), QStringLiteral("Повернути"),
                        QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addSeparator();
    QAction* cut =
        add(edit, QStringLiteral("EditCut"), QStringLiteral("Вирізати"), QKeySequence(Qt::CTRL | Qt::Key_X));
    QAction* copy = add(edit, QStringLiteral("EditCopy"), QStringLiteral("Копіювати"),
                        QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste = add(edit, QStringLiteral("EditPaste"), QStringLiteral("Вставити"),
                         QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* del =
        add(edit, QStringLiteral("EditDelete"), QStringLiteral("Видалити"), QKeySequence(Qt::Key_Delete));
    edit->addSeparator();
    QAction* all = add(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Виділити все"),
                       QKeySequence(Qt::CTRL | Qt::Key_A));
    // These shortcuts are scoped to the widgets the actions are added to and their children, not
    // to the whole window.
    for (QAction* a : {undo, cut, copy, paste, del, all})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QAction::triggered, text_, &QPlainTextEdit::undo);
    connect(cut, &QAction::triggered, text_, &QPlainTextEdit::cut);
    connect(copy, &QAction::triggered, text_, &QPlainTextEdit::copy);
    connect(paste, &QAction::triggered, text_, &QPlainTextEdit::paste);
    // With a selection, Delete removes it; without one, it removes the character after the cursor.
    // The cursor is copied, so it is set back on the editor to move the visible cursor.
    connect(del, &QAction::triggered, text_, [this] {
        QTextCursor c = text_->textCursor();
        if (c.hasSelection())
            c.removeSelectedText();
        else
            c.deleteChar();
        text_->setTextCursor(c);
    });
    connect(all, &QAction::triggered, text_, &QPlainTextEdit::selectAll);

    QMenu* search = menuBar()->addMenu(QStringLiteral("Пошук"));
    QAction* find = add(search, QStringLiteral("SearchFind"), QStringLiteral("Знайти"),
                        QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* next = add(search, QStringLiteral("SearchFindNext"), QStringLiteral("Шукати далі"),
                        QKeySequence(Qt::Key_F3));
    QAction* first =
        add(search, QStringLiteral("SearchFindFirst"), QStringLiteral("Знайти перше"), QKeySequence());
    QAction* replace =
        add(search, QStringLiteral("SearchReplace"), QStringLiteral("Замінити"), QKeySequence());
    connect(find, &QAction::triggered, this, [this] { ShowFindDialog(false); });
    connect(replace, &QAction::triggered, this, [this] { ShowFindDialog(true); });
    // With nothing searched yet, F3 opens the find dialog instead of searching for empty text.
    connect(next, &QAction::triggered, this, [this] {
        if (lastFind_.isEmpty())
            ShowFindDialog(false);
        else
            FindText(lastFind_, false, lastCase_);
    });
    // The same as "find next", but the search starts at the top of the document.
    connect(first, &QAction::triggered, this, [this] {
        if (lastFind_.isEmpty())
            ShowFindDialog(false);
        else
            FindText(lastFind_, true, lastCase_);
    });

    // The toolbar shares the menu's actions, so icons set here also show beside the menu items.
    QToolBar* bar = addToolBar(QStringLiteral("Правка"));
    bar->setObjectName(QStringLiteral("ToolBarEdit"));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    QStyle* st = style();
    cut->setIcon(st->standardIcon(QStyle::SP_DialogDiscardButton));
    copy->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    paste->setIcon(st->standardIcon(QStyle::SP_DialogApplyButton));
    del->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    find->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    for (QAction* a : {cut, copy, paste, del, find})
        bar->addAction(a);
}

// On a read failure, path_ and the shown text stay as they were and only the error text is filled.
// On success the document is marked unmodified.
bool TFormFileEdit::LoadFile(const QString& path, QString* error) {
    bool ok = false;
    const QByteArray bytes = ReadFileBytes(path, &ok);
    if (!ok) {
        if (error) *error = QStringLiteral("Не вдалось прочитати файл \"") + path + QStringLiteral("\"");
        return false;
    }
    path_ = path;
    // The extension decides the decoding: only a file whose extension is ".xml" gets the UTF-8
    // attempt.
    text_->setPlainText(ViewerTextFromBytes(bytes, FileExtLower(path) == QLatin1String(".xml")));
    text_->document()->setModified(false);
    return true;
}

// The text and case flag are remembered even when empty or not found, so F3 repeats exactly this
// search. QTextDocument::find starts after the cursor's selection, so repeated calls move on: in
// "ab ab" with the first "ab" selected, the next call selects the second one. The search does not
// wrap around; a miss shows a note and leaves the cursor where it was.
bool TFormFileEdit::FindText(const QString& what, bool fromStart, bool caseSensitive) {
    lastFind_ = what;
    lastCase_ = caseSensitive;
    if (what.isEmpty()) return false;
    QTextDocument::FindFlags flags;
    if (caseSensitive) flags |= QTextDocument::FindCaseSensitively;
    QTextCursor from = text_->textCursor();
    if (fromStart) from.movePosition(QTextCursor::Start);
    const QTextCursor found = text_->document()->find(what, from, flags);
    if (found.isNull()) {
        ShowInfo(QStringLiteral("Текст \"") + what + QStringLiteral("\" не знайдено."));
        return false;
    }
    text_->setTextCursor(found);
    text_->ensureCursorVisible();
    return true;
}

// Returns how many matches were replaced, and 0 for empty search text.
int TFormFileEdit::ReplaceText(const QString& what, const QString& with, bool all, bool caseSensitive) {
    if (what.isEmpty()) return 0;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QTextDocument::FindFlags flags;
    if (caseSensitive) flags |= QTextDocument::FindCaseSensitively;
    int count = 0;
    if (all) {
        // Replace-all is one edit block, so a single undo reverts every replacement.
        QTextCursor c(text_->document());
        c.beginEditBlock();
        QTextCursor found = text_->document()->find(what, 0, flags);
        while (!found.isNull()) {
            found.insertText(with);
            ++count;
            // Searching again from the cursor left after the inserted text skips the replacement
            // itself. Replacing "a" with "aa" in "aaa" therefore makes 3 replacements and ends as
            // "aaaaaa", instead of looping forever.
            found = text_->document()->find(what, found, flags);
        }
        c.endEditBlock();
        return count;
    }
    QTextCursor cur = text_->textCursor();
    // A single replace acts only when the current selection already equals the search text under
    // the chosen case rule. Otherwise it just finds the next match, and the count stays 0.
    if (cur.hasSelection() && QString::compare(cur.selectedText(), what, cs) == 0) {
        cur.insertText(with);
        text_->setTextCursor(cur);
        count = 1;
    }
    FindText(what, false, caseSensitive);
    return count;
}

// Deleting the previous dialog keeps at most one open. A new one is built each time, prefilled
// with the last search text and case flag, and shown without blocking the viewer.
void TFormFileEdit::ShowFindDialog(bool replace) {
    delete findDialog_;
    auto* dlg = new QDialog(this);
    findDialog_ = dlg;
    dlg->setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    dlg->setWindowTitle(replace ? QStringLiteral("Замінити") : QStringLiteral("Знайти"));
    auto* grid = new QGridLayout(dlg);
    auto* what = new QLineEdit(lastFind_, dlg);
    what->setObjectName(QStringLiteral("EFindText"));
    what->setMinimumWidth(240);
    grid->addWidget(new QLabel(QStringLiteral("Знайти:"), dlg), 0, 0);
    grid->addWidget(what, 0, 1);
    QLineEdit* with = nullptr;
    if (replace) {
        with = new QLineEdit(dlg);
        with->setObjectName(QStringLiteral("EReplaceText"));
        grid->addWidget(new QLabel(QStringLiteral("Замінити на:"), dlg), 1, 0);
        grid->addWidget(with, 1, 1);
    }
    auto* cs = new QCheckBox(QStringLiteral("З урахуванням регістру"), dlg);
    cs->setChecked(lastCase_);
    grid->addWidget(cs, 2, 1);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, dlg);
    QPushButton* next = buttons->addButton(QStringLiteral("Знайти далі"), QDialogButtonBox::ActionRole);
    next->setDefault(true);
    if (replace) {
        QPushButton* one = buttons->addButton(QStringLiteral("Замінити"), QDialogButtonBox::ActionRole);
        QPushButton* every = buttons->addButton(QStringLiteral("Замінити все"), QDialogButtonBox::ActionRole);
        // The lambdas hold pointers to the dialog's own fields. The fields are children of the
        // dialog and are destroyed with it, together with the buttons that fire these lambdas.
        connect(one, &QPushButton::clicked, this,
                [this, what, with, cs] { ReplaceText(what->text(), with->text(), false, cs->isChecked()); });
        connect(every, &QPushButton::clicked, this,
                [this, what, with, cs] { ReplaceText(what->text(), with->text(), true, cs->isChecked()); });
    }
    QPushButton* close = buttons->addButton(QStringLiteral("Закрити"), QDialogButtonBox::RejectRole);
    connect(close, &QPushButton::clicked, dlg, &QDialog::reject);
    connect(next, &QPushButton::clicked, this,
            [this, what, cs] { FindText(what->text(), false, cs->isChecked()); });
    // The button column sits in grid column 2 and spans all three rows beside the fields.
    grid->addWidget(buttons, 0, 2, 3, 1);
    dlg->show();
}

// Stores geometry(), the area without the frame, in the shared place. ShowFileViewer restores it
// with setGeometry, which uses the same measure.
void TFormFileEdit::closeEvent(QCloseEvent* e) {
    TPlace& p = LastPlace();
    const QRect g = geometry();
    p.Top = g.top();
    p.Left = g.left();
    p.Width = g.width();
    p.Height = g.height();
    QMainWindow::closeEvent(e);
}

// The owner is the top-level window of the given widget. The viewer closes when that window is
// destroyed, and the QPointer becomes null at that moment.
void TFormFileEdit::SetOwner(QWidget* owner) {
    owner_ = owner ? owner->window() : nullptr;
    if (owner_) connect(owner_, &QObject::destroyed, this, &QWidget::close);
}

// ownerMinimized_ records that this viewer minimised the owner. Restoring the viewer restores only
// an owner it minimised itself, and std::exchange clears the flag so this happens once. An owner
// the user minimised alone stays minimised.
void TFormFileEdit::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !owner_) return;
    const bool wasMinimized =
        static_cast<QWindowStateChangeEvent*>(e)->oldState().testFlag(Qt::WindowMinimized);
    // Minimising the viewer takes the program down with it; restoring the viewer brings it back.
    if (isMinimized() && !wasMinimized && owner_->isVisible() && !owner_->isMinimized()) {
        ownerMinimized_ = true;
        owner_->showMinimized();
    } else if (!isMinimized() && wasMinimized && std::exchange(ownerMinimized_, false) &&
               owner_->isMinimized()) {
        owner_->setWindowState(owner_->windowState() & ~Qt::WindowMinimized);
        owner_->show();
        raise();
    }
}

TFormFileEdit* ShowFileViewer(const QString& path, QWidget* owner) {
    // A window of its own: it does not stay above the window it was opened from (the owner only centres it).
    auto* viewer = new TFormFileEdit();
    viewer->SetOwner(owner);
    QString error;
    if (!viewer->LoadFile(path, &error)) {
        delete viewer;
        ShowError(error);
        return nullptr;
    }
    // Starts from the default 720 x 500 centred on the owner's frame, or on the primary screen's
    // free area. Each non-zero field of the last place then overrides its part, so a zero counts
    // as "unset". For example, Top 0, Left 300, Width 900, Height 600 gives a 900 x 600 window at
    // x 300 whose top stays at the centred position.
    QRect g(0, 0, 720, 500);
    const QRect around =
        owner
            ? owner->window()->frameGeometry()
            : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect());
    g.moveCenter(around.center());
    const TFormFileEdit::TPlace& p = TFormFileEdit::LastPlace();
    if (p.Top != 0) g.moveTop(p.Top);
    if (p.Left != 0) g.moveLeft(p.Left);
    if (p.Width != 0) g.setWidth(p.Width);
    if (p.Height != 0) g.setHeight(p.Height);
    viewer->setGeometry(g);
    viewer->show();
    return viewer;
}
