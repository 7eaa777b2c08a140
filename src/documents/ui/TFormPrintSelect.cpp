/*
 * A dialog for choosing which template section files to print and which folder the documents are
 * written to. UpdateList fills the list from the templates folder with every item checked, and
 * each item keeps its full path under Qt::UserRole. Choose runs the dialog modally and hands back
 * the checked paths. SharedPrintSelect keeps one instance alive, so checks made in one run stay
 * until the list is refilled.
 */
#include "documents/ui/TFormPrintSelect.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "documents/DocumentFolder.h"
#include "documents/Generation.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Creates a tool button owned by parent with the given object name, showing the standard icon with
// the text beside it.
QToolButton* IconButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint,
                        const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setToolTip(hint);
    return b;
}

} // namespace

TFormPrintSelect::TFormPrintSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormPrintSelect"));
    setWindowTitle(QStringLiteral("Вибрати"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Оберіть розділи, які будуть використані:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);

    auto* tools = new QHBoxLayout;
    QToolButton* all = IconButton(this, "bSelView", QStyle::SP_DialogApplyButton,
                                  QStringLiteral("Поставити галочки всім"), QStringLiteral("Усі"));
    QToolButton* none = IconButton(this, "bUnSelView", QStyle::SP_DialogResetButton,
                                   QStringLiteral("Зняти галочки всім"), QStringLiteral("Жодного"));
    QToolButton* update = IconButton(this, "BUpdate", QStyle::SP_BrowserReload,
                                     QStringLiteral("Оновити список"), QStringLiteral("Оновити"));
    QToolButton* folder = IconButton(this, "BOpenTempl", QStyle::SP_DirOpenIcon,
                                     QStringLiteral("Відкрити папку з шаблонами"), QStringLiteral("Шаблони"));
    for (QToolButton* b : {all, none, update, folder})
        tools->addWidget(b);
    tools->addStretch();
    layout->addLayout(tools);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("CheckListBoxSections"));
    layout->addWidget(list_, 1);

    auto* advice =
        new QLabel(QStringLiteral("Щоб звіт успішно підговувався, краще закрити відкриті документи або всі "
                                  "вікна  пошуку/активації, що заважають передачі команд. Дочекайтеся "
                                  "повідомлення \"Завершено\""),
                   this);
    advice->setObjectName(QStringLiteral("LabelAdvice"));
    advice->setWordWrap(true);
    layout->addWidget(advice);

    // Where the documents go: chosen once, kept in the settings file.
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Папка документації:"), this));
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("EDocFolder"));
    // The field is read-only: the folder changes only through the choose button, which also saves
    // it.
    folder_->setReadOnly(true);
    folderRow->addWidget(folder_, 1);
    QToolButton* chooseFolder =
        IconButton(this, "BDocFolder", QStyle::SP_DirIcon,
                   QStringLiteral("Обрати папку, куди записуються документи"), QStringLiteral("Змінити..."));
    folderRow->addWidget(chooseFolder);
    layout->addLayout(folderRow);
    connect(chooseFolder, &QToolButton::clicked, this, [this] {
        // The picker opens at the current documentation folder. Cancelling returns an empty string
        // and leaves the setting as it was.
        const QString chosen = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Папка документації"), DocumentationFolder(GlobalVar().Settings.IniFile));
        if (chosen.isEmpty()) return;
        if (!SetDocumentationFolder(GlobalVar().Settings.IniFile, chosen))
            ShowError(QStringLiteral("Папку документації не збережено в налаштуваннях:\r") +
                      QDir::toNativeSeparators(chosen));
        // The field is refreshed even after a failed save, and it shows the folder read back from
        // the settings.
        ShowFolder();
    });
    ShowFolder();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Друк"), this);
    ok->setObjectName(QStringLiteral("BOk"));
    ok->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Скасувати"), this);
    close->setObjectName(QStringLiteral("BClose"));
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TFormPrintSelect::OkClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click acts like Друк and goes through the same check for an empty selection.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OkClicked(); });
    connect(all, &QToolButton::clicked, this, [this] { SetAllChecked(true); });
    connect(none, &QToolButton::clicked, this, [this] { SetAllChecked(false); });
    connect(update, &QToolButton::clicked, this, &TFormPrintSelect::UpdateList);
    connect(folder, &QToolButton::clicked, this, [] {
        const QString dir = GlobalVar().Settings.TemplatesDir;
        // A folder that does not exist is reported without any attempt to open it.
        if (!QFileInfo(dir).isDir() || !QDesktopServices::openUrl(QUrl::fromLocalFile(dir)))
            ShowWarning(QStringLiteral("Не вдалося відкрити папку з шаблонами:\r") + dir);
    });
    // The list is filled once here; after that, only the Оновити button refills it.
    UpdateList();
}

void TFormPrintSelect::UpdateList() {
    // Refilling discards all previous check states, and every section found starts checked again.
    list_->clear();
    for (const QString& path : ListSectionFiles(GlobalVar().Settings.TemplatesDir)) {
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), list_);
        // The list shows only the file name; the full path travels in UserRole for CheckedPaths.
        item->setData(Qt::UserRole, path);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

QStringList TFormPrintSelect::CheckedPaths() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked) out << list_->item(i)->data(Qt::UserRole).toString();
    return out;
}

void TFormPrintSelect::SetAllChecked(bool checked) {
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// The dialog stays open while nothing is checked, so accepting it always leaves at least one
// checked path.
void TFormPrintSelect::OkClicked() {
    if (CheckedPaths().isEmpty()) {
        ShowWarning(QStringLiteral("Не обрано жодного розділу."));
        return;
    }
    accept();
}

void TFormPrintSelect::ShowFolder() {
    folder_->setText(QDir::toNativeSeparators(DocumentationFolder(GlobalVar().Settings.IniFile)));
}

bool TFormPrintSelect::Choose(QStringList* paths, bool* hasExplanatory) {
    // The folder is reread from the settings on every call, because the shared dialog outlives a
    // single run.
    ShowFolder();
    // When the list is empty, the function returns false without showing the dialog.
    if (list_->count() == 0) {
        ShowWarning(QStringLiteral("Розділи не знайдені."));
        return false;
    }
    if (exec() != QDialog::Accepted) return false;
    *paths = CheckedPaths();
    *hasExplanatory = HasExplanatory(*paths);
    // paths and hasExplanatory are set only after the dialog is accepted; the result is false on
    // cancel.
    return !paths->isEmpty();
}

// QPointer becomes null once the dialog is destroyed, and a new dialog is made then. While the
// first dialog lives, the parent passed on later calls is ignored.
TFormPrintSelect* SharedPrintSelect(QWidget* parent) {
    static QPointer<TFormPrintSelect> dialog;
    if (!dialog) dialog = new TFormPrintSelect(parent);
    return dialog;
}
