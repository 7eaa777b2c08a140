#pragma once
// The data-entry dialog: created once at start-up and reused. Callers build its fields at run time
// (ClearFields, AddField, ...), show it modally and, after "Зберегти", read the values back by field name.
//
//   dialog.ClearFields();
//   dialog.SetDialogTitle("Редагування");
//   dialog.AddField(0, "Назва", false, false, 200, true, true, value, "B1");
//   dialog.ArrangeFields();
//   if (dialog.exec() == QDialog::Accepted) value = dialog.FieldText("B1");
#include "common/DialogFields.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

class TFormDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFormDialog(QWidget* parent = nullptr);
    ~TFormDialog() override;

    // Destroys every field; layout back to its start; file dialogs back to "Усі файли|*.*", no default
    // extension, single selection; "Зберегти" visible.
    void ClearFields();
    void SetDialogTitle(const QString& text);
    // Adds one field (kind codes of TDialogFieldKind). The label is named "LABEL_" + name, the control
    // name. Returns false (after the error box) when the dialog already holds 51 fields or the kind is
    // unknown.
    bool AddField(int kind, const QString& caption, bool sameRow, bool emphasised, int width, bool enabled,
                  bool required, const QString& initial, const QString& name);
    // Selects the index-th item of a drop-down (or list); an index out of range selects nothing.
    void SelectListItem(const QString& name, int index);
    // Appends the texts to a drop-down's (or list's) items and selects the item equal to its current text,
    // none when no item is.
    void AddListItems(const QString& name, const QStringList& items);
    // Lines the controls up and fixes the dialog's size.
    void ArrangeFields();

    // The value of a field: edits their text, a drop-down its text, a list its selected item, a date
    // "dd.mm.yyyy", yes/no "True"/"False", a colour r + 256 g + 65536 b, a font its description.
    QString FieldText(const QString& name) const;
    QWidget* FieldControl(const QString& name) const;
    QLabel* FieldLabel(const QString& name) const;
    QToolButton* FieldPickerButton(const QString& name) const;
    int FieldCount() const { return fields_.size(); }
    // Maximum length of a text field (0: no limit).
    void SetFieldMaxLength(const QString& name, int length);

    // Layout state (the reference editor packs its rows with RowGap 2).
    TDialogLayout& Layout() { return layout_; }
    void SetRowGap(int gap) { layout_.RowGap = gap; }
    void SetSaveVisible(bool visible);
    // File pickers: filter in the "Name|*.ext" form, default extension, several files joined by ";".
    void SetFileDialogOptions(const QString& filter, const QString& defaultExt, bool multiSelect);

    // "Зберегти": checks the required fields; closes with Accepted when all pass.
    void Save();
    // Opens the picker of a colour, font or file field, as its "..." button does.
    void OpenPicker(const QString& name);

    // The pickers; tests replace them. Empty optional / empty text: cancelled.
    std::function<std::optional<QColor>(const QColor& start, QWidget* owner)> PickColour;
    std::function<std::optional<QFont>(const QFont& start, QWidget* owner)> PickFont;
    std::function<QString(const QString& start, const QString& filter, bool multi, QWidget* owner)>
        PickOpenFile;
    std::function<QString(const QString& start, const QString& filter, const QString& defaultExt,
                          QWidget* owner)>
        PickSaveFile;

    QPushButton* SaveButton() const { return save_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TField {
        TDialogFieldKind Kind = TDialogFieldKind::Text;
        QString Name;
        QLabel* Label = nullptr;
        QWidget* Control = nullptr;
        QToolButton* Button = nullptr;
        bool Required = false;
        bool Enabled = true;
        QString Initial;
        unsigned Colour = 0;
    };
    const TField* Find(const QString& name) const;
    TField* Find(const QString& name);
    QWidget* CreateControl(TField& field, int width);
    void SetColour(TField& field, unsigned rgb);
    void ApplyGeometry();
    void LoadCustomColours();
    void SaveCustomColours();

    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QList<TField> fields_;
    TDialogLayout layout_;
    QString fileFilter_;
    QString defaultExt_;
    bool multiSelect_ = false;
};
