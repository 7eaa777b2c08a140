#pragma once
// "Джерело знімків…" of the imagery menu: the tile service's name, its addresses ("Супутник", "Гібрид"),
// its finest tile level and the SK-63 zone the window is converted in, written to the section [IMAGERY] of
// the settings file (map/Imagery.h) instead of by hand.
#include "map/Imagery.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TFormImagerySettings : public QDialog {
    Q_OBJECT
public:
    // Shows the source of the settings file.
    explicit TFormImagerySettings(const QString& iniFile, QWidget* parent = nullptr);

    // The source as the fields hold it.
    TImagerySource Source() const;
    // "Зберегти": checks the fields (a warning and false, the dialog stays open), writes them and closes
    // with OK; a failure to write is shown and the file stays as it was.
    bool SaveCommand();

    QLineEdit* EName = nullptr;
    QLineEdit* EUrl = nullptr;
    QLineEdit* EHybridUrl = nullptr;
    QSpinBox* EMaxZoom = nullptr;
    QComboBox* CBZoneRule = nullptr;
    QPushButton* BSave = nullptr;

private:
    QString iniFile_;
    QString source_; // Source= of the file, kept as it is
};
