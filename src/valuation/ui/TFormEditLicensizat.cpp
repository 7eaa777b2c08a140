/*
 * Builds the licensee form from a fixed table of box specifications and lets callers and an XML
 * import fill its boxes by column name. The constructor walks BoxSpecs once and lays the boxes out
 * in a grid. AddBox tags each box with its column and records it in boxes_, the list that
 * BoxForColumn, BoundColumns and SetRowValues all search. LoadFromFile asks ChooseFile for a file,
 * remembers its folder and hands the path to ImportFromFile, which copies the parsed values into
 * the matching boxes.
 */
#include "valuation/ui/TFormEditLicensizat.h"

#include "common/DialogFields.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "valuation/LicenseeImport.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Exchange files share the remembered folder of the other open dialogs of exchange files.
constexpr int kDialogTag = 3;
// Each grid row holds up to this many label and box pairs after column 0, which carries the group
// caption. Slot s puts its label in column 1+2s and its box in column 2+2s, so boxes sit in
// columns 2, 4 and 6.
constexpr int kBoxesPerRow = 3;

// Generated layout data: group caption (first box of a group), its second line, column, box label.
struct TBoxSpec {
    // A non-empty group starts a new grid row and shows its caption in bold in column 0.
    QString Group;
    // When not empty, this text is added as a second line of the caption.
    QString GroupNote;
    // This value becomes the box's "Tag" and part of its object name. A value ending in "_дата"
    // also gets the date hint.
    QString Column;
    // When this is empty and the box is first in its row, the box spans the whole row instead of
    // taking a slot.
    QString Label;
};

// The list is built once, on the first call, and returned by reference from then on.
const QList<TBoxSpec>& BoxSpecs() {
    static const QList<TBoxSpec> specs = {
        {QStringLiteral("Назва"), QStringLiteral("(для списків)"), QStringLiteral("назва"),
         QStringLiteral("")},
        {QStringLiteral("Назва ліцензіата"), QStringLiteral(""), QStringLiteral("повна_назва"),
         QStringLiteral("")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("інн"), QStringLiteral("ІПН")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("едрпо"), QStringLiteral("або єдрпо")},
        {QStringLiteral("Адреса:"), QStringLiteral(""), QStringLiteral("адреса_код"), QStringLiteral("код")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("адреса_індекс"), QStringLiteral("індекс")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("адреса_область"), QStringLiteral("область")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("адреса_район"), QStringLiteral("район")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("адреса_наспункт"),
         QStringLiteral("нас.пункт")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("адреса_вулиця"), QStringLiteral("вулица")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("адреса_будинок"), QStringLiteral("будинок")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("адреса_корпус"), QStringLiteral("корпус")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("адреса_квартира"),
         QStringLiteral("квартира")},
        {QStringLiteral("Телефони:"), QStringLiteral(""), QStringLiteral("телефон1"), QStringLiteral("")},
        {QStringLiteral("Факс:"), QStringLiteral(""), QStringLiteral("факс"), QStringLiteral("")},
        {QStringLiteral("Емайл:"), QStringLiteral(""), QStringLiteral("емайл"), QStringLiteral("")},
        {QStringLiteral("Відп.особа:"), QStringLiteral(""), QStringLiteral("відповідальна_посада"),
         QStringLiteral("посада")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("відповідальна_прізвище"),
         QStringLiteral("прізвище")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("відповідальна_імя"), QStringLiteral("ім'я")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("відповідальна_побатькові"),
         QStringLiteral("по-батькові")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("відповідальна_сертиф_номер"),
         QStringLiteral(" квал.сертиф. №")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("відповідальна_сертиф_дата"),
         QStringLiteral("від")},
        {QStringLiteral("Виконавець:"), QStringLiteral(""), QStringLiteral("виконавець_посада"),
         QStringLiteral("посада")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("виконавець_прізвище"),
         QStringLiteral("прізвище")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("виконавець_імя"), QStringLiteral("ім'я")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("виконавець_побатькові"),
         QStringLiteral("по-батькові")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("виконавець_сертиф_номер"),
         QStringLiteral(" квал.сертиф. №")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("виконавець_сертиф_дата"),
         QStringLiteral("від")},
    };
    return specs;
}

// This hint is shown greyed out in the column right after each date box.
const QString kDateHint = QStringLiteral("(0000-00-00)");

} // namespace

TFormEditLicensizat::TFormEditLicensizat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormEditLicensizat"));
    setWindowTitle(QStringLiteral("Дані ліцензіата"));
    setModal(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Starting row at -1 and slot at kBoxesPerRow makes the first spec move to row 0.
    int row = -1;
    int slot = kBoxesPerRow; // forces a new row
    for (const TBoxSpec& spec : BoxSpecs()) {
        // For example, "Назва ліцензіата" spans its row and sets slot to 3. So "інн" starts a new
        // row in slot 0 although it has no group, and "едрпо" takes slot 1. Under "Відп.особа:"
        // the first three boxes fill one row and "по-батькові" wraps to the next.
        if (!spec.Group.isEmpty() || slot >= kBoxesPerRow) {
            ++row;
            slot = 0;
        }
        if (!spec.Group.isEmpty()) {
            auto* caption =
                new QLabel(spec.GroupNote.isEmpty() ? spec.Group : spec.Group + '\n' + spec.GroupNote, this);
            QFont bold = caption->font();
            bold.setBold(true);
            caption->setFont(bold);
            grid->addWidget(caption, row, 0, Qt::AlignTop | Qt::AlignLeft);
        }
        QLineEdit* box = AddBox(spec.Column);
        // Only the first box of a row may span it. An unlabelled box further along the row still
        // takes a slot, with an empty label.
        if (spec.Label.isEmpty() && slot == 0) {
            // A box without its own label takes the whole row.
            grid->addWidget(box, row, 1, 1, 2 * kBoxesPerRow);
            slot = kBoxesPerRow;
            continue;
        }
        auto* label = new QLabel(spec.Label, this);
        label->setBuddy(box);
        grid->addWidget(label, row, 1 + 2 * slot, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(box, row, 2 + 2 * slot);
        // For "відповідальна_сертиф_дата" in slot 2, the hint lands in column 7, right of the last
        // box column.
        if (spec.Column.endsWith(QStringLiteral("_дата"))) {
            auto* hint = new QLabel(kDateHint, this);
            hint->setEnabled(false);
            grid->addWidget(hint, row, 3 + 2 * slot);
        }
        ++slot;
    }
    // Only the box columns stretch, so the labels keep their natural width when the dialog is
    // resized.
    for (int c = 0; c < kBoxesPerRow; ++c)
        grid->setColumnStretch(2 + 2 * c, 1);

    load_ = new QToolButton(this);
    load_->setObjectName(QStringLiteral("BLoadFromFile"));
    load_->setText(QStringLiteral("XML"));
    load_->setToolTip(QStringLiteral("Імпорт з ХМЛ"));
    save_ = new QPushButton(QStringLiteral("Зберегти"), this);
    save_->setObjectName(QStringLiteral("BSave"));
    save_->setDefault(true);
    close_ = new QPushButton(QStringLiteral("Скасувати"), this);
    close_->setObjectName(QStringLiteral("BClose"));
    connect(load_, &QToolButton::clicked, this, &TFormEditLicensizat::LoadFromFile);
    connect(save_, &QPushButton::clicked, this, &QDialog::accept);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load_);
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(close_);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch();
    main->addLayout(buttons);
    // The width is fixed, while the height follows the layout's size hint.
    resize(1060, sizeHint().height());

    // The default chooser opens a modal dialog for one existing XML file. It returns the first
    // selected path, or an empty string on cancel.
    ChooseFile = [](const QString& folder, QWidget* owner) {
        QFileDialog dialog(owner, QStringLiteral("Відкрити файл"), folder,
                           FileDialogFilter(QStringLiteral("XML файли|*.xml")));
        dialog.setObjectName(QStringLiteral("OpenDialogXML"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    };
}

// boxes_ keeps creation order, and BoundColumns reports columns in that order.
QLineEdit* TFormEditLicensizat::AddBox(const QString& column) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("E_") + column);
    box->setProperty("Tag", column);
    box->setMinimumWidth(190);
    boxes_ << box;
    return box;
}

// The search is linear and case-insensitive. The first box whose tag matches wins, and the result
// is null if none matches.
QLineEdit* TFormEditLicensizat::BoxForColumn(const QString& column) const {
    for (QLineEdit* box : boxes_)
        if (box->property("Tag").toString().compare(column, Qt::CaseInsensitive) == 0) return box;
    return nullptr;
}

QStringList TFormEditLicensizat::BoundColumns() const {
    QStringList columns;
    for (QLineEdit* box : boxes_)
        columns << box->property("Tag").toString();
    return columns;
}

// Columns and values are paired by index. A missing value becomes an empty string and clears the
// box, and values beyond the column count are ignored.
void TFormEditLicensizat::SetRowValues(const QStringList& columns, const QStringList& values) {
    for (int i = 0; i < columns.size(); ++i)
        if (QLineEdit* box = BoxForColumn(columns[i])) box->setText(values.value(i));
}

void TFormEditLicensizat::LoadFromFile() {
    const QString path = ChooseFile(ReadDialogFolder(kDialogTag), this);
    if (path.isEmpty()) return;
    // The folder is remembered as soon as a file is picked, before the import runs, so it is kept
    // even when the import fails.
    WriteDialogFolder(kDialogTag, QFileInfo(path).absolutePath());
    ImportFromFile(path);
}

bool TFormEditLicensizat::ImportFromFile(const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QHash<QString, QString> values;
    QString message;
    // XMLDocument_XML is cleared both before and after the import, so it is left cleared whatever
    // the outcome.
    XMLDocument_XML.Clear();
    const bool ok = ImportLicenseeFromFile(path, &values, &message);
    XMLDocument_XML.Clear();
    // The cursor is restored before the message is shown, so the message does not appear under a
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowInfo(message);
        return false;
    }
    // Keys with no matching box are ignored, and boxes whose column is not among the keys keep
    // their text.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (QLineEdit* box = BoxForColumn(it.key())) box->setText(it.value());
    return true;
}
