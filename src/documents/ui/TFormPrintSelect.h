#pragma once
// "Вибрати": the sections of the technical documentation to build, as a check list of the "Розділ*.odt"
// files of the templates folder. One instance is kept; later uses show the list as the user left it.
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TFormPrintSelect : public QDialog {
    Q_OBJECT
public:
    explicit TFormPrintSelect(QWidget* parent = nullptr);

    // Fills the list from the templates folder again (every item checked).
    void UpdateList();
    // Shows the dialog; true when the user accepted with at least one section checked. With no section file
    // at all "Розділи не знайдені." is shown and the result is false.
    bool Choose(QStringList* paths, bool* hasExplanatory);

    // The checked paths in list order.
    QStringList CheckedPaths() const;
    // "Друк" (also a double-click on the list): accepts when at least one item is checked.
    void OkClicked();
    void SetAllChecked(bool checked);

    QListWidget* List() const { return list_; }
    // The documentation folder shown again (it may have been changed elsewhere).
    void ShowFolder();

private:
    QListWidget* list_;
    QLineEdit* folder_;
};

// The dialog shared by every plot (created on first use).
TFormPrintSelect* SharedPrintSelect(QWidget* parent = nullptr);
