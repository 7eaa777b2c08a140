#pragma once
#include "map/CoordTransform.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

// "СК63-WGS84": the seven parameters of the datum shift and the SK-63 zone, kept as named
// profiles in googleprofile.dat. Created once at start-up (which creates a missing profile
// file) and shown by the map view's "Параметри СК-WGS84".
class TFormCK63 : public QDialog {
    Q_OBJECT
public:
    explicit TFormCK63(QWidget* parent = nullptr);

    // The profile file (googleprofile.dat in the program folder).
    QString ProfileFile() const { return file_; }
    // Reads the profile file into the dialog: the saved profile in force, the list of profiles.
    void ReloadProfiles();
    // The values of the edits and the zone list as they stand.
    TSk63ProfileTexts Texts() const;
    int Zone() const { return zone_; }
    // Converts with the profile in force: the saved profile is reloaded first. False with
    // the number parser's reason when a value is not a number.
    bool Sk63ToWgs84(double easting, double northing, TGeoPoint* result, QString* error);

    // Asks the name of a profile to save (the input box "Зберегти профіль"); false when cancelled.
    std::function<bool(QWidget*, const QString& proposed, QString* name)> AskProfileName;

    QLineEdit *EDX = nullptr, *EDY = nullptr, *EDZ = nullptr, *EWX = nullptr, *EWY = nullptr, *EWZ = nullptr,
              *EMS = nullptr;
    QComboBox* CBCKZona = nullptr;
    QComboBox* CBParams = nullptr;
    QPushButton* BParamsAdd = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    void SaveProfileCommand();
    void OkCommand();

private:
    void ShowTexts(const TSk63ProfileTexts& texts);
    void ProfileChosen(int index);
    QList<QLineEdit*> Edits() const;

    QString file_;
    int zone_ = 5;
    bool loading_ = false;
};
