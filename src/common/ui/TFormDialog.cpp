/*
 * A modal data-entry dialog that callers refill at run time and then read back by field name. Each
 * field keeps a label, an optional control and an optional "..." picker button, all children of a
 * scrolled body widget. AddField appends to the field list and to the layout model in the same
 * order, so index i in fields_ and in layout_.Fields always describe the same field; ArrangeFields
 * and ApplyGeometry rely on that. Save checks the required fields before accepting. The colour,
 * font and file pickers are replaceable function members, and the colour picker's custom colours
 * are kept in a user file between runs.
 */
#include "common/ui/TFormDialog.h"
#include "common/ProgramFiles.h"
#include "common/Settings.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The packed value keeps red in the low byte, green in the next and blue in the third, so 0x00FF00
// is pure green and 0x0000FF is pure red.
QColor ToQColor(unsigned rgb) {
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

unsigned FromQColor(const QColor& c) {
    return unsigned(c.red()) | (unsigned(c.green()) << 8) | (unsigned(c.blue()) << 16);
}

// Falls back to the primary screen, and to a fixed 1024x768 rectangle when no screen is available
// at all.
QRect WorkArea(const QWidget* w) {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TFormDialog::TFormDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormDialog"));
    setModal(true);

    // The scroll area is not widget-resizable, so the body keeps the size that ApplyGeometry gives
    // it, and scroll bars appear once the fields outgrow the dialog.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBoxFields"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("PanelFields"));
    scroll_->setWidget(body_);

    buttonRow_ = new QWidget(this);
    buttonRow_->setObjectName(QStringLiteral("PanelButtons"));
    buttonRow_->setFixedHeight(layout_.ButtonRowHeight);
    save_ = new QPushButton(QStringLiteral("Зберегти"), buttonRow_);
    save_->setObjectName(QStringLiteral("BSave"));
    // As the default button, Save also fires on Enter; Cancel is kept from becoming the default
    // when it has focus.
    save_->setDefault(true);
    save_->setAutoDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Скасувати"), buttonRow_);
    cancel_->setObjectName(QStringLiteral("BCancel"));
    cancel_->setAutoDefault(false);
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(8, 6, 8, 8);
    row->addStretch();
    row->addWidget(save_);
    row->addWidget(cancel_);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(scroll_, 1);
    main->addWidget(buttonRow_);

    connect(save_, &QPushButton::clicked, this, &TFormDialog::Save);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl+S runs the same check-and-accept path as the Save button from anywhere in the dialog
    // window.
    auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    saveKey->setContext(Qt::WindowShortcut);
    connect(saveKey, &QShortcut::activated, this, &TFormDialog::Save);

    PickColour = [](const QColor& start, QWidget* owner) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(start, owner);
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    PickFont = [](const QFont& start, QWidget* owner) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, start, owner);
        if (!ok) return std::nullopt;
        return f;
    };
    // With multi set, the chosen names are joined with ';'; with no start folder, the dialog opens
    // in DefaultDialogFolder().
    PickOpenFile = [](const QString& start, const QString& filter, bool multi, QWidget* owner) {
        const QString title = QStringLiteral("Відкрити файл");
        const QString from = start.isEmpty() ? DefaultDialogFolder() : start;
        if (multi) return QFileDialog::getOpenFileNames(owner, title, from, filter).join(';');
        return QFileDialog::getOpenFileName(owner, title, from, filter);
    };
    PickSaveFile = [](const QString& start, const QString& filter, const QString& defaultExt,
                      QWidget* owner) {
        QFileDialog dialog(owner, QStringLiteral("Зберігти файл"), start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!defaultExt.isEmpty()) dialog.setDefaultSuffix(defaultExt);
        // Preselects the current text so the dialog opens on the file already named in the field.
        if (!start.isEmpty()) dialog.selectFile(start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    };

    // ClearFields runs last so that the dialog starts with the default file options, a visible
    // Save button and the empty layout's size.
    LoadCustomColours();
    ClearFields();
}

TFormDialog::~TFormDialog() = default;

// The widgets are deleted explicitly because the dialog is reused: as children of the body they
// would otherwise stay until the dialog itself is destroyed.
void TFormDialog::ClearFields() {
    for (TField& f : fields_) {
        delete f.Label;
        delete f.Control;
        delete f.Button;
    }
    fields_.clear();
    layout_.Clear();
    fileFilter_ = kAllFilesFilter;
    defaultExt_.clear();
    multiSelect_ = false;
    save_->setVisible(true);
    ApplyGeometry();
}

void TFormDialog::SetDialogTitle(const QString& text) {
    setWindowTitle(text);
}

void TFormDialog::SetSaveVisible(bool visible) {
    save_->setVisible(visible);
}

void TFormDialog::SetFileDialogOptions(const QString& filter, const QString& defaultExt, bool multiSelect) {
    fileFilter_ = filter;
    defaultExt_ = defaultExt;
    multiSelect_ = multiSelect;
}

// Names compare case-insensitively and the first match wins, so a second field named "b1" after
// "B1" cannot be reached by name.
const TFormDialog::TField* TFormDialog::Find(const QString& name) const {
    for (const TField& f : fields_)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

TFormDialog::TField* TFormDialog::Find(const QString& name) {
    // Reuses the const lookup so both overloads share one search.
    return const_cast<TField*>(std::as_const(*this).Find(name));
}

QWidget* TFormDialog::FieldControl(const QString& name) const {
    const TField* f = Find(name);
    return f ? f->Control : nullptr;
}

QLabel* TFormDialog::FieldLabel(const QString& name) const {
    const TField* f = Find(name);
    return f ? f->Label : nullptr;
}

QToolButton* TFormDialog::FieldPickerButton(const QString& name) const {
    const TField* f = Find(name);
    return f ? f->Button : nullptr;
}

// Applies only to line edits; any other control is left unchanged. A length of 0 or less sets
// 32767, which removes the limit in practice.
void TFormDialog::SetFieldMaxLength(const QString& name, int length) {
    if (auto* edit = qobject_cast<QLineEdit*>(FieldControl(name)))
        edit->setMaxLength(length > 0 ? length : 32767);
}

// Keeps only 24 bits and shows the colour as the edit's background. The field's control must
// already be a QLineEdit, which is why CreateControl sets field.Control before calling this.
void TFormDialog::SetColour(TField& field, unsigned rgb) {
    field.Colour = rgb & 0xFFFFFF;
    const QColor c = ToQColor(field.Colour);
    static_cast<QLineEdit*>(field.Control)
        ->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(c.name()));
}

// Returns null only for a caption. The width is not used here, because control sizes come from
// DialogControlSize in AddField.
QWidget* TFormDialog::CreateControl(TField& field, int width) {
    Q_UNUSED(width);
    switch (field.Kind) {
    case TDialogFieldKind::Caption:
        return nullptr;
    case TDialogFieldKind::DropDown: {
        auto* box = new QComboBox(body_);
        // Editable but NoInsert: the user can type a value, but typing never adds it to the item
        // list.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setEditText(field.Initial);
        return box;
    }
    case TDialogFieldKind::Date: {
        auto* date = new QDateEdit(body_);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        const auto parts = ReadDateValue(field.Initial);
        // An initial value that ReadDateValue cannot parse shows today's date.
        date->setDate(parts ? QDate(parts->Year, parts->Month, parts->Day) : QDate::currentDate());
        return date;
    }
    case TDialogFieldKind::YesNo: {
        auto* box = new QCheckBox(QStringLiteral("  "), body_);
        box->setChecked(ReadYesNoValue(field.Initial));
        return box;
    }
    case TDialogFieldKind::Colour: {
        auto* edit = new QLineEdit(body_);
        edit->setReadOnly(true);
        field.Control = edit;
        SetColour(field, ReadColourValue(field.Initial));
        // Colour, font and file edits are watched so that eventFilter can open their pickers from
        // the keyboard.
        edit->installEventFilter(this);
        return edit;
    }
    case TDialogFieldKind::Font: {
        auto* edit = new QLineEdit(kFontSampleText, body_);
        edit->setReadOnly(true);
        QFont font = edit->font();
        if (!field.Initial.isEmpty()) {
            QFont given;
            // A description that QFont cannot parse keeps the edit's own font.
            if (given.fromString(field.Initial)) font = given;
        }
        edit->setFont(font);
        edit->installEventFilter(this);
        return edit;
    }
    case TDialogFieldKind::LongText: {
        auto* memo = new QPlainTextEdit(body_);
        memo->setPlainText(field.Initial);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves focus to the next field instead of inserting a tab character.
        memo->setTabChangesFocus(true);
        return memo;
    }
    case TDialogFieldKind::List:
        // A list ignores its initial value here; AddListItems uses it to select the matching item
        // once items exist.
        return new QListWidget(body_);
    case TDialogFieldKind::OpenFile:
    case TDialogFieldKind::SaveFile: {
        auto* edit = new QLineEdit(field.Initial, body_);
        edit->installEventFilter(this);
        return edit;
    }
    case TDialogFieldKind::Text:
    default:
        return new QLineEdit(field.Initial, body_);
    }
}

bool TFormDialog::AddField(int kindCode, const QString& caption, bool sameRow, bool emphasised, int width,
                           bool enabled, bool required, const QString& initial, const QString& name) {
    // The count check runs before any widget is created, so a refused field leaves neither the
    // layout nor fields_ changed.
    if (fields_.size() >= kMaxDialogFields) {
        ShowError(kDialogCreateCaption, kDialogTooManyText);
        return false;
    }
    const auto kind = DialogFieldKindOf(kindCode);
    if (!kind) {
        ShowError(kDialogCreateCaption, QStringLiteral("Невідомий вид поля: ") + QString::number(kindCode) +
                                            QStringLiteral(" (") + name + QStringLiteral(")."));
        return false;
    }

    TField field;
    field.Kind = *kind;
    field.Name = name;
    field.Required = required;
    field.Enabled = enabled;
    field.Initial = initial;

    field.Label = new QLabel(caption, body_);
    field.Label->setObjectName(QStringLiteral("LABEL_") + name);
    if (emphasised) {
        QPalette p = field.Label->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        field.Label->setPalette(p);
    }
    QSize labelSize;
    // A caption wraps to the requested width, at least 1, and takes the height that wrapping
    // needs; other labels use their natural size.
    if (field.Kind == TDialogFieldKind::Caption) {
        field.Label->setWordWrap(true);
        const int w = qMax(width, 1);
        labelSize = QSize(w, field.Label->heightForWidth(w));
    } else {
        labelSize = field.Label->sizeHint();
    }

    field.Control = CreateControl(field, width);
    // The label is deleted on this path because the field is never stored, so ClearFields would
    // not find it.
    if (field.Kind != TDialogFieldKind::Caption && !field.Control) {
        delete field.Label;
        ShowError(kDialogCreateCaption, kDialogNoMemoryText);
        return false;
    }
    if (field.Control) {
        field.Control->setObjectName(name);
        field.Label->setBuddy(field.Control);
    }
    if (DialogKindHasPicker(field.Kind)) {
        field.Button = new QToolButton(body_);
        field.Button->setObjectName(QStringLiteral("BUTTON_") + name);
        field.Button->setText(QStringLiteral("..."));
        field.Button->setFocusPolicy(Qt::NoFocus);
        // The lambda captures the name, not the field, so the click looks the field up again; this
        // still works after fields_ reallocates while more fields are added.
        connect(field.Button, &QToolButton::clicked, this, [this, name] { OpenPicker(name); });
    }
    // The enabled state is applied to all three widgets so that a disabled field cannot be reached
    // through its picker either.
    for (QWidget* w :
         {static_cast<QWidget*>(field.Label), field.Control, static_cast<QWidget*>(field.Button)})
        if (w) {
            w->setEnabled(enabled);
            w->show();
        }

    // The screen's usable height is passed so the layout can keep within the screen. This call
    // must come before fields_.append so the two lists stay aligned by index.
    const TFieldGeometry& g = layout_.Add(field.Kind, labelSize, DialogControlSize(field.Kind, width),
                                          sameRow, WorkArea(this).height());
    field.Label->setGeometry(g.Label);
    if (field.Control) field.Control->setGeometry(g.Control);
    if (field.Button) field.Button->setGeometry(g.Button);
    fields_.append(field);
    ApplyGeometry();
    return true;
}

void TFormDialog::SelectListItem(const QString& name, int index) {
    TField* f = Find(name);
    if (!f) return;
    if (auto* box = qobject_cast<QComboBox*>(f->Control)) {
        // An index out of range clears the selection. For example, with 3 items, index 3 selects
        // nothing, and a drop-down also empties its edit text.
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
        if (index < 0 || index >= box->count()) box->setEditText(QString());
    } else if (auto* list = qobject_cast<QListWidget*>(f->Control)) {
        list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
    }
}

void TFormDialog::AddListItems(const QString& name, const QStringList& items) {
    TField* f = Find(name);
    if (!f) return;
    if (auto* box = qobject_cast<QComboBox*>(f->Control)) {
        // Items are added with the user's text kept: the item equal to that text is reselected,
        // and when none matches, index -1 clears the edit, so the text is put back.
        const QString text = box->currentText();
        box->addItems(items);
        const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        box->setCurrentIndex(index);
        box->setEditText(text);
    } else if (auto* list = qobject_cast<QListWidget*>(f->Control)) {
        // With nothing selected yet, the initial value picks the item. For example, with initial
        // "B" and items A, B, C added, row 1 becomes current.
        const QString text = list->currentItem() ? list->currentItem()->text() : f->Initial;
        list->addItems(items);
        const auto found = list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        list->setCurrentRow(found.isEmpty() ? -1 : list->row(found.first()));
    }
}

// layout_.Arrange recomputes every geometry, and each one is copied to the field at the same
// index.
void TFormDialog::ArrangeFields() {
    layout_.Arrange();
    for (int i = 0; i < fields_.size(); ++i) {
        const TFieldGeometry& g = layout_.Fields[i];
        fields_[i].Label->setGeometry(g.Label);
        if (fields_[i].Control) fields_[i].Control->setGeometry(g.Control);
        if (fields_[i].Button) fields_[i].Button->setGeometry(g.Button);
    }
    ApplyGeometry();
}

void TFormDialog::ApplyGeometry() {
    int contentWidth = 0;
    for (const TFieldGeometry& g : layout_.Fields)
        contentWidth = qMax(contentWidth, g.Right() + 8);
    body_->resize(qMax(contentWidth, 1), qMax(layout_.NextRowTop, 1));
    resize(layout_.Width, layout_.Height);
}

QString TFormDialog::FieldText(const QString& name) const {
    const TField* f = Find(name);
    // An unknown name, or a list with no current row, gives an empty text.
    if (!f) return QString();
    switch (f->Kind) {
    case TDialogFieldKind::Caption:
        return f->Label->text();
    case TDialogFieldKind::DropDown:
        return static_cast<QComboBox*>(f->Control)->currentText();
    case TDialogFieldKind::Date:
        return static_cast<QDateEdit*>(f->Control)->date().toString(QStringLiteral("dd.MM.yyyy"));
    case TDialogFieldKind::YesNo:
        return YesNoValueText(static_cast<QCheckBox*>(f->Control)->isChecked());
    case TDialogFieldKind::Colour:
        // Returns the stored packed value rather than reading the edit's style sheet.
        return ColourValueText(f->Colour);
    case TDialogFieldKind::Font:
        return f->Control->font().toString();
    case TDialogFieldKind::LongText:
        return static_cast<QPlainTextEdit*>(f->Control)->toPlainText();
    case TDialogFieldKind::List: {
        auto* list = static_cast<QListWidget*>(f->Control);
        return list->currentRow() >= 0 ? list->currentItem()->text() : QString();
    }
    // Covers the plain text and both file fields, which are all line edits.
    default:
        return static_cast<QLineEdit*>(f->Control)->text();
    }
}

void TFormDialog::Save() {
    // Builds one check record per field in fields_ order, so the failing index points straight at
    // the field to focus.
    QList<TFieldCheck> checks;
    for (const TField& f : fields_) {
        TFieldCheck c;
        c.Kind = f.Kind;
        c.Required = f.Required;
        c.Enabled = f.Enabled;
        if (auto* box = qobject_cast<QComboBox*>(f.Control)) {
            c.Text = box->currentText();
            for (int i = 0; i < box->count(); ++i)
                c.Items << box->itemText(i);
        } else if (auto* list = qobject_cast<QListWidget*>(f.Control)) {
            for (int i = 0; i < list->count(); ++i)
                c.Items << list->item(i)->text();
            c.CurrentRow = list->currentRow();
        } else if (f.Kind != TDialogFieldKind::Caption) {
            c.Text = FieldText(f.Name);
        }
        checks << c;
    }
    // On the first failing field the dialog stays open: the field gets focus, is scrolled into
    // view and a balloon shows the message.
    if (const auto failure = CheckRequiredFields(checks)) {
        QWidget* control = fields_[failure->Index].Control;
        control->setFocus();
        scroll_->ensureWidgetVisible(control);
        ShowBalloon(kFieldCheckTitle, failure->Message, 2, control);
        return;
    }
    accept();
}

void TFormDialog::OpenPicker(const QString& name) {
    TField* f = Find(name);
    // Unknown or disabled fields do nothing; a cancelled picker leaves the value as it was.
    if (!f || !f->Enabled) return;
    switch (f->Kind) {
    case TDialogFieldKind::Colour:
        if (const auto c = PickColour(ToQColor(f->Colour), this)) {
            SetColour(*f, FromQColor(*c));
            // The custom colours are written after each accepted pick, because the user may have
            // changed custom slots inside the colour dialog.
            SaveCustomColours();
        }
        break;
    case TDialogFieldKind::Font:
        if (const auto font = PickFont(f->Control->font(), this)) f->Control->setFont(*font);
        break;
    case TDialogFieldKind::OpenFile: {
        auto* edit = static_cast<QLineEdit*>(f->Control);
        const QString chosen =
            PickOpenFile(FirstFileName(edit->text()), FileDialogFilter(fileFilter_), multiSelect_, this);
        if (!chosen.isEmpty()) edit->setText(QDir::toNativeSeparators(chosen));
        break;
    }
    case TDialogFieldKind::SaveFile: {
        auto* edit = static_cast<QLineEdit*>(f->Control);
        const QString chosen = PickSaveFile(edit->text(), FileDialogFilter(fileFilter_), defaultExt_, this);
        if (!chosen.isEmpty()) edit->setText(QDir::toNativeSeparators(chosen));
        break;
    }
    default:
        break;
    }
}

bool TFormDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        for (const TField& f : fields_) {
            if (f.Control != watched) continue;
            const bool colourOrFont = f.Kind == TDialogFieldKind::Colour || f.Kind == TDialogFieldKind::Font;
            const bool file = f.Kind == TDialogFieldKind::OpenFile || f.Kind == TDialogFieldKind::SaveFile;
            // Space or F2 opens a colour or font picker. File fields react only to F2, because
            // their edits are writable and Space must stay typable there. A handled key is
            // consumed.
            if ((colourOrFont && (key == Qt::Key_Space || key == Qt::Key_F2)) ||
                (file && key == Qt::Key_F2)) {
                OpenPicker(f.Name);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QRect area = WorkArea(this);
    // Centres the dialog on the screen's work area each time it is shown, since its size changes
    // with every rebuild.
    move(area.center() - QPoint(width() / 2, height() / 2));
    // Focus goes to the first enabled field that has a control, or to Save when there is none.
    QWidget* focus = save_;
    for (const TField& f : fields_)
        if (f.Enabled && f.Kind != TDialogFieldKind::Caption && f.Control) {
            focus = f.Control;
            break;
        }
    focus->setFocus();
    // 50 ms after the dialog is shown, every child widget is repainted once.
    QTimer::singleShot(50, this, [this] {
        for (QWidget* w : findChildren<QWidget*>())
            w->update();
    });
}

void TFormDialog::LoadCustomColours() {
    const QList<unsigned> colours = ReadUserColours(ProgramFile(kUserColoursFile));
    // Only as many colours as the dialog has custom slots are applied; a shorter file leaves the
    // remaining slots unchanged.
    for (int i = 0; i < colours.size() && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, ToQColor(colours[i]));
}

void TFormDialog::SaveCustomColours() {
    QList<unsigned> colours;
    // Every custom slot is written, including those that were never set.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        colours << FromQColor(QColorDialog::customColor(i));
    WriteUserColours(ProgramFile(kUserColoursFile), colours); // a failure leaves the old file; nothing to say
}
