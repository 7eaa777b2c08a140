/*
 * Implements the inspector as a two-column QTreeWidget whose items each carry a pointer to their
 * TInspectorRow, so the delegate, click handling and lookups map an item back to its row. Rows
 * keep their own value and flags and push them into their item through Refresh. The delegate
 * builds a typed editor for the value column, loads it from the row and writes back through
 * SetValue, which reports a real change as ValueChanged. Combo and button editors also reach the
 * inspector directly through its ListClosed and ButtonClicked signals and its memo dialog.
 */
#include "common/ui/PropertyInspector.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QDate kNoDate(1900, 1, 1);
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// A text box with a "..." button beside it.
class TButtonEdit : public QWidget {
public:
    // The line is read-only when built with editable false, as for memo rows, so only the button
    // changes the value; the line is the focus proxy, so focus given to the editor lands in the
    // text.
    TButtonEdit(QWidget* parent, bool editable) : QWidget(parent) {
        auto* lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        edit = new QLineEdit(this);
        edit->setFrame(false);
        edit->setReadOnly(!editable);
        button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        lay->addWidget(edit, 1);
        lay->addWidget(button);
        setFocusProxy(edit);
        setAutoFillBackground(true);
    }
    QLineEdit* edit;
    QToolButton* button;
};

// Draws and edits the cells of one inspector; it reaches rows only through the owner's RowOfItem,
// so a cell without a row gets the default look and no editor.
class TInspectorDelegate : public QStyledItemDelegate {
public:
    explicit TInspectorDelegate(TPropertyInspector* owner) : QStyledItemDelegate(owner), owner_(owner) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The height comes only from the inspector, which fits its uniform row heights setting.
        s.setHeight(owner_->RowHeight());
        return s;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        TInspectorRow* row = RowOf(index);
        // Headers are bold; a disabled row, or the value cell of a read-only row, takes the
        // disabled text colour while a read-only row's caption keeps the normal one.
        if (row && row->Kind() == TInspectorKind::Header) opt.font.setBold(true);
        if (row && (!row->Enabled() || (row->ReadOnly() && index.column() == 1)))
            opt.palette.setColor(QPalette::Text, option.palette.color(QPalette::Disabled, QPalette::Text));
        QStyledItemDelegate::paint(painter, opt, index);
        // Grid lines between rows and between the two columns.
        painter->save();
        painter->setPen(QColor(0xd6, 0xdb, 0xe2));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        if (index.column() == 0) painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        TInspectorRow* row = RowOf(index);
        // Only the value column of an enabled, writable row gets an editor; null leaves the cell
        // unedited.
        if (!row || index.column() != 1 || row->ReadOnly() || !row->Enabled()) return nullptr;
        switch (row->Kind()) {
        case TInspectorKind::Header:
            return nullptr;
        case TInspectorKind::Text: {
            auto* e = new QLineEdit(parent);
            e->setFrame(false);
            if (row->MaxLength() > 0) e->setMaxLength(row->MaxLength());
            return e;
        }
        case TInspectorKind::Combo:
        case TInspectorKind::FixedList: {
            auto* c = new QComboBox(parent);
            // Combo takes free text, FixedList only its items; NoInsert keeps typed text out of
            // the list.
            c->setEditable(row->Kind() == TInspectorKind::Combo);
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setMaxVisibleItems(row->DropDownCount());
            c->addItems(row->Items());
            if (row->MaxLength() > 0 && c->lineEdit()) c->lineEdit()->setMaxLength(row->MaxLength());
            // A choice is stored at once and ListClosed fires, before the view commits the editor
            // through setModelData.
            QObject::connect(c, &QComboBox::activated, owner_, [this, c, row](int) {
                row->SetValue(c->currentText());
                emit owner_->ListClosed(row);
            });
            return c;
        }
        case TInspectorKind::Date: {
            auto* d = new QDateEdit(parent);
            d->setDisplayFormat(kDateFormat);
            d->setCalendarPopup(true);
            // Qt shows the special value text while the date equals the minimum, so kNoDate
            // appears as the empty-date text.
            d->setMinimumDate(kNoDate);
            d->setSpecialValueText(owner_->EmptyDateText());
            return d;
        }
        case TInspectorKind::Memo:
        case TInspectorKind::Button: {
            // Memo rows get a read-only line, since it holds only the first line of the value;
            // Button rows may be typed in.
            auto* b = new TButtonEdit(parent, row->Kind() == TInspectorKind::Button);
            if (row->MaxLength() > 0) b->edit->setMaxLength(row->MaxLength());
            QObject::connect(b->button, &QToolButton::clicked, owner_, [this, row, b] {
                if (row->Kind() == TInspectorKind::Memo) {
                    // The dialog writes the row itself; the line then shows the new first line.
                    if (owner_->EditMemo(row)) b->edit->setText(FirstLine(row->Value()));
                } else {
                    // The typed text is stored before ButtonClicked so a handler sees it, and the
                    // line is reloaded afterwards to show anything the handler set.
                    row->SetValue(b->edit->text());
                    emit owner_->ButtonClicked(row);
                    b->edit->setText(row->Value());
                }
            });
            return b;
        }
        }
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        TInspectorRow* row = RowOf(index);
        if (!row) return;
        // A value already longer than the row's limit is shown whole: editing never cuts it without a word
        // (saving names it instead).
        auto keepWhole = [&](QLineEdit* e) {
            // Example: a limit of 10 and a stored value of 14 characters raise this editor's limit
            // to 14.
            if (e && e->maxLength() < row->Value().size())
                e->setMaxLength(static_cast<int>(row->Value().size()));
        };
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            keepWhole(e);
            e->setText(row->Value());
        } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
            keepWhole(c->lineEdit());
            // For a fixed list, a value missing from the items gives index -1, which leaves the
            // box with no choice.
            const int i = c->findText(row->Value());
            if (c->isEditable())
                c->setEditText(row->Value());
            else
                c->setCurrentIndex(i);
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            // An empty or unreadable value becomes kNoDate, which the editor shows as the
            // empty-date text.
            const QDate date = InspectorDate(row->Value());
            d->setDate(date.isValid() ? date : kNoDate);
        } else if (auto* b = dynamic_cast<TButtonEdit*>(editor)) {
            b->edit->setText(row->Kind() == TInspectorKind::Memo ? FirstLine(row->Value()) : row->Value());
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        TInspectorRow* row = RowOf(index);
        if (!row) return;
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            row->SetValue(e->text());
        } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
            row->SetValue(c->currentText());
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            // The minimum date maps back to an empty value, so an emptied date is saved as an
            // empty text.
            row->SetValue(d->date() == kNoDate ? QString() : InspectorDateText(d->date()));
        } else if (auto* b = dynamic_cast<TButtonEdit*>(editor)) {
            // A memo's line holds only its first line, so it is never written back; memo values
            // change only through the dialog.
            if (row->Kind() == TInspectorKind::Button) row->SetValue(b->edit->text());
        }
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        // One pixel shorter than the cell, so the editor leaves the bottom grid line visible.
        editor->setGeometry(option.rect.adjusted(0, 0, 0, -1));
    }

    static QString FirstLine(const QString& text) {
        // Line breaks of any style are made plain newlines first; example: "a\r\nb" gives "a ...",
        // while "abc" comes back unchanged.
        const QString t =
            QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
        const int nl = t.indexOf('\n');
        return nl < 0 ? t : t.left(nl) + QStringLiteral(" ...");
    }

private:
    TInspectorRow* RowOf(const QModelIndex& index) const {
        return owner_->RowOfItem(owner_->itemFromIndex(index));
    }
    TPropertyInspector* owner_;
};

} // namespace

QString InspectorDateText(const QDate& date) {
    // An invalid date gives an empty text, the empty value of a date row.
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

QDate InspectorDate(const QString& text) {
    // Surrounding spaces are ignored; text not in the dd.MM.yyyy form gives an invalid date.
    return QDate::fromString(text.trimmed(), kDateFormat);
}

// ---- Rows -------------------------------------------------------------------------------------------

TInspectorRow::TInspectorRow(TPropertyInspector* owner, TInspectorKind kind, const QString& caption)
    : QObject(owner), kind_(kind), caption_(caption) {}

TPropertyInspector* TInspectorRow::Inspector() const {
    // The constructor is private and rows are created only in AddRow, with the inspector as
    // parent, so the cast holds.
    return static_cast<TPropertyInspector*>(parent());
}

void TInspectorRow::SetValue(const QString& value) {
    // The item is refreshed even for an unchanged value, but ValueChanged fires only when the text
    // differs.
    const bool changed = value != value_;
    value_ = value;
    Refresh();
    Inspector()->RowValueSet(this, changed);
}

void TInspectorRow::SetItems(const QStringList& items) {
    // No refresh: the items are read when a list editor is next created.
    items_ = items;
}

void TInspectorRow::SetReadOnly(bool on) {
    readOnly_ = on;
    Refresh();
}

void TInspectorRow::SetEnabled(bool on) {
    enabled_ = on;
    Refresh();
}

bool TInspectorRow::Visible() const {
    return item_ && !item_->isHidden();
}

void TInspectorRow::SetVisible(bool on) {
    if (item_) item_->setHidden(!on);
}

void TInspectorRow::SetHint(const QString& hint) {
    hint_ = hint;
    Refresh();
}

void TInspectorRow::Refresh() {
    if (!item_) return;
    item_->setText(0, caption_);
    item_->setText(1, Inspector()->DisplayText(this));
    item_->setToolTip(0, hint_);
    // Without a hint the value's tooltip is the full value, which shows a memo's other lines.
    item_->setToolTip(1, hint_.isEmpty() ? value_ : hint_);
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    if (enabled_) f |= Qt::ItemIsEnabled;
    // Headers are never editable; a disabled row is neither enabled nor editable, a read-only one
    // enabled but not editable.
    if (enabled_ && !readOnly_ && kind_ != TInspectorKind::Header) f |= Qt::ItemIsEditable;
    item_->setFlags(f);
}

// ---- Inspector --------------------------------------------------------------------------------------

TPropertyInspector::TPropertyInspector(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setIndentation(12);
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts as soon as a row becomes current, on clicks, on the edit key and on any key
    // typed, so the value column behaves like a form.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new TInspectorDelegate(this));
    header()->setStretchLastSection(true);
    setColumnWidth(0, 150);
    // Example: a font 13 pixels high gives max(21, 19) = 21; one 18 high gives 24.
    rowHeight_ = qMax(21, fontMetrics().height() + 6);
    // A click on a row's caption edits its value.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        TInspectorRow* row = RowOfItem(item);
        if (row && row->Kind() != TInspectorKind::Header) EditRow(row);
    });
}

TInspectorRow* TPropertyInspector::AddRow(const QString& name, const QString& caption, TInspectorKind kind,
                                          const QString& value, const QStringList& items) {
    auto* row = new TInspectorRow(this, kind, caption);
    row->setObjectName(name);
    row->items_ = items;
    row->value_ = value;
    // A header becomes a new top-level item and the parent of the rows that follow; rows added
    // before any header are top-level themselves.
    if (kind == TInspectorKind::Header) {
        row->item_ = new QTreeWidgetItem(this);
        const QBrush shade(QColor(0xe4, 0xea, 0xf2));
        row->item_->setBackground(0, shade);
        row->item_->setBackground(1, shade);
        currentHeader_ = row->item_;
    } else if (currentHeader_) {
        row->item_ = new QTreeWidgetItem(currentHeader_);
        // The group is expanded as it fills, so newly added rows are visible.
        currentHeader_->setExpanded(true);
    } else {
        row->item_ = new QTreeWidgetItem(this);
    }
    // Stores the row pointer that RowOfItem reads back.
    row->item_->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(row)));
    rows_.append(row);
    // Fills the item's texts, tooltips and flags; no ValueChanged fires for the starting value.
    row->Refresh();
    return row;
}

int TPropertyInspector::CaptionsWidth() const {
    constexpr int kPad = 12; // the delegate's text margins and the grid line
    int width = 0;
    for (const TInspectorRow* r : rows_) {
        const QTreeWidgetItem* item = r->item_;
        if (!item || item->isFirstColumnSpanned()) continue;
        // Example: with decorated roots, indentation 12 and a row under a header, depth is 2, so
        // the width is 24 plus the caption's text width plus 12.
        int depth = rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            ++depth;
        QFont f = font();
        // Header captions are measured in the bold font the delegate paints them in.
        if (r->Kind() == TInspectorKind::Header) f.setBold(true);
        width =
            std::max(width, indentation() * depth + QFontMetrics(f).horizontalAdvance(item->text(0)) + kPad);
    }
    return width;
}

TInspectorRow* TPropertyInspector::Row(const QString& name) const {
    // Linear search; with duplicate names the first added row wins.
    for (TInspectorRow* r : rows_)
        if (r->objectName() == name) return r;
    return nullptr;
}

TInspectorRow* TPropertyInspector::RowOfItem(const QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    // Null when the item holds no row pointer or the stored object is not a row.
    return qobject_cast<TInspectorRow*>(item->data(0, Qt::UserRole).value<QObject*>());
}

QString TPropertyInspector::Value(const QString& name) const {
    const TInspectorRow* r = Row(name);
    return r ? r->Value() : QString();
}

void TPropertyInspector::SetValue(const QString& name, const QString& value) {
    if (TInspectorRow* r = Row(name)) r->SetValue(value);
}

TInspectorRow* TPropertyInspector::CurrentRow() const {
    return RowOfItem(currentItem());
}

void TPropertyInspector::SetCurrentRow(TInspectorRow* row) {
    if (row && row->Item()) setCurrentItem(row->Item(), 1);
}

void TPropertyInspector::SetRowHeight(int height) {
    rowHeight_ = height;
    // doItemsLayout asks the delegate for size hints again, so every row takes the new height.
    doItemsLayout();
}

QString TPropertyInspector::DisplayText(const TInspectorRow* row) const {
    if (row->Kind() == TInspectorKind::Date && row->Value().trimmed().isEmpty()) return emptyDate_;
    if (row->Kind() == TInspectorKind::Memo) return TInspectorDelegate::FirstLine(row->Value());
    return row->Value();
}

void TPropertyInspector::EditRow(TInspectorRow* row) {
    if (!row || !row->Item() || row->ReadOnly() || !row->Enabled()) return;
    // Column 1 is made current first, since a click on the caption leaves column 0 current; an
    // editor already open is left as it is.
    if (currentItem() != row->Item() || currentColumn() != 1) setCurrentItem(row->Item(), 1);
    if (state() != QAbstractItemView::EditingState) editItem(row->Item(), 1);
}

bool TPropertyInspector::EditMemo(TInspectorRow* row) {
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("MemoDialog"));
    dlg.setWindowTitle(row->Caption());
    auto* lay = new QVBoxLayout(&dlg);
    auto* text = new QPlainTextEdit(&dlg);
    text->setObjectName(QStringLiteral("MemoText"));
    // Windows line ends become plain newlines for editing, and the confirmed text is stored with
    // plain newlines.
    text->setPlainText(QString(row->Value()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    lay->addWidget(text);
    auto* buttons = new QDialogButtonBox(&dlg);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Скасувати"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    lay->addWidget(buttons);
    dlg.resize(420, 220);
    // exec blocks in a modal loop; a cancel leaves the value untouched and returns false.
    if (dlg.exec() != QDialog::Accepted) return false;
    row->SetValue(text->toPlainText());
    return true;
}

void TPropertyInspector::RowValueSet(TInspectorRow* row, bool changed) {
    // Only real changes reach listeners, so setting the same text again emits nothing.
    if (changed) emit ValueChanged(row);
}
