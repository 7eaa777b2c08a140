#pragma once
// "Додати блок в ХМЛ": what to add (a valuation district, an agro group or the territorial zone's
// boundary) with its values, and where the boundary comes from. Created on first use and kept, so the
// values stay between uses.
#include "mapexchange/BlockCommands.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormAddObj : public QDialog {
    Q_OBJECT
public:
    explicit TFormAddObj(QWidget* parent = nullptr);

    // Before showing: the district numbers offered for agro groups and whether the zone may be chosen.
    void Prepare(const QStringList& districts, bool terrZoneAvailable);
    // "Довідник": returns the chosen Клк, empty when none was chosen.
    std::function<QString()> KlkPicker;

    void CheckSection(int section); // 0 district, 1 agro group, 2 territorial zone (unchecks the others)
    void PickKlk();
    // "Обрати": the checks; warns and stays, or closes with OK.
    bool Choose();
    const TAddBlockChoice& Choice() const { return choice_; }
    TBlockGeometrySource Source() const;
    void SetSource(TBlockGeometrySource source);

    QCheckBox* CBSection[3] = {};
    QLineEdit* ERaNumber = nullptr;
    QLineEdit* ERaKm4 = nullptr;
    QLineEdit* ERaKlk = nullptr;
    QPushButton* BKlk = nullptr;
    QComboBox* CBAgroDistrict = nullptr;
    QComboBox* CBAgroCode = nullptr;
    QLineEdit* EAgroBonitet = nullptr;
    QRadioButton* RBSource[3] = {}; // plot, selected, selected inside the plot

private:
    TAddBlockChoice choice_;
    QStringList districts_;
};
