/*
 * Collects which block to add and how to build its boundary, then validates the choice before the
 * dialog closes. The three section check boxes work as a one-of choice through CheckSection, but
 * clicking a checked box clears it, so none may be checked. Prepare must run before each showing,
 * because it supplies the district list and decides whether the zone section can be picked. Choose
 * copies the widgets into a TAddBlockInput and passes it to CheckAddBlockInput. It then either
 * warns and stays open or accepts, leaving the result in Choice().
 */
#include "valuation/ui/TFormAddObj.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "valuation/CoefficientPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormAddObj::TFormAddObj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormAddObj"));
    setWindowTitle(QStringLiteral("Додати блок в ХМЛ"));
    auto* layout = new QVBoxLayout(this);

    auto* what = new QGroupBox(QStringLiteral("Що додати:"), this);
    auto* whatLayout = new QVBoxLayout(what);
    const QString sections[3] = {QStringLiteral("Оціночний район"), QStringLiteral("Агрогрупа грунтів"),
                                 QStringLiteral("Межі тер-ної зони")};
    for (int i = 0; i < 3; ++i) {
        CBSection[i] = new QCheckBox(sections[i], what);
        CBSection[i]->setObjectName(QStringLiteral("CBSection%1").arg(i));
        // Only a click that checks a box reaches CheckSection. A click that unchecks it changes
        // nothing else, so all three boxes can end up unchecked.
        connect(CBSection[i], &QCheckBox::clicked, this, [this, i](bool on) {
            if (on) CheckSection(i);
        });
    }
    // The district.
    whatLayout->addWidget(CBSection[0]);
    auto* district = new QFormLayout;
    district->setContentsMargins(20, 0, 0, 0);
    ERaNumber = new QLineEdit(QStringLiteral("1"), what);
    ERaNumber->setObjectName(QStringLiteral("ERaNumber"));
    ERaKm4 = new QLineEdit(QStringLiteral("1.0"), what);
    ERaKm4->setObjectName(QStringLiteral("ERaKm4"));
    ERaKlk = new QLineEdit(what);
    ERaKlk->setObjectName(QStringLiteral("ERaKlk"));
    BKlk = new QPushButton(QStringLiteral("Довідник"), what);
    BKlk->setObjectName(QStringLiteral("BKlk"));
    connect(BKlk, &QPushButton::clicked, this, &TFormAddObj::PickKlk);
    auto* klkRow = new QHBoxLayout;
    klkRow->addWidget(ERaKlk);
    klkRow->addWidget(BKlk);
    district->addRow(QStringLiteral("Номер"), ERaNumber);
    district->addRow(QStringLiteral("Км4"), ERaKm4);
    district->addRow(QStringLiteral("Клк"), klkRow);
    whatLayout->addLayout(district);
    // The agro group.
    whatLayout->addWidget(CBSection[1]);
    auto* agro = new QFormLayout;
    agro->setContentsMargins(20, 0, 0, 0);
    CBAgroDistrict = new QComboBox(what);
    CBAgroDistrict->setObjectName(QStringLiteral("CBAgroDistrict"));
    CBAgroDistrict->setEditable(true);
    CBAgroCode = new QComboBox(what);
    CBAgroCode->setObjectName(QStringLiteral("CBAgroCode"));
    CBAgroCode->setEditable(true);
    // The codes come from the reference files in the writable program folder. The box is editable,
    // so a code that is not in the list can still be typed and is passed to the checks as text.
    CBAgroCode->addItems(AgroGroupEntries(TRefFiles{WritableProgramDir()}));
    CBAgroCode->setMinimumWidth(260);
    // This box is read-only and Choose never reads it; it only shows its fixed text.
    EAgroBonitet = new QLineEdit(QStringLiteral("Скопіювати з іншої агрогрупи"), what);
    EAgroBonitet->setObjectName(QStringLiteral("EAgroBonitet"));
    EAgroBonitet->setReadOnly(true);
    agro->addRow(QStringLiteral("До ПСГ района №"), CBAgroDistrict);
    agro->addRow(QStringLiteral("Шифр агрогрупи"), CBAgroCode);
    agro->addRow(QStringLiteral("Бали бонітетів"), EAgroBonitet);
    whatLayout->addLayout(agro);
    whatLayout->addWidget(CBSection[2]);
    layout->addWidget(what);

    auto* how = new QGroupBox(QStringLiteral("Як створити межу:"), this);
    auto* howLayout = new QVBoxLayout(how);
    howLayout->addWidget(new QLabel(QStringLiteral("Координати і площа"), how));
    const QString sources[3] = {QStringLiteral("З об'єкта ділянки"),
                                QStringLiteral("Виділений об'єкт на карті"),
                                QStringLiteral("Виділений об'єкт на карті (те що в межах діл.)")};
    for (int i = 0; i < 3; ++i) {
        RBSource[i] = new QRadioButton(sources[i], how);
        RBSource[i]->setObjectName(QStringLiteral("RBSource%1").arg(i));
        howLayout->addWidget(RBSource[i]);
    }
    // The plot is the default source, so Source returns Plot until the user picks another button.
    RBSource[0]->setChecked(true);
    layout->addWidget(how);

    auto* ok = new QPushButton(QStringLiteral("Обрати"), this);
    ok->setObjectName(QStringLiteral("BSelect"));
    auto* cancel = new QPushButton(QStringLiteral("Скасувати"), this);
    connect(ok, &QPushButton::clicked, this, &TFormAddObj::Choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void TFormAddObj::Prepare(const QStringList& districts, bool terrZoneAvailable) {
    districts_ = districts;
    // Refilling the box would lose the user's district, so it is restored when still offered. For
    // example, a kept "3" with districts {"1","3"} is reselected, but with {"1","2"} it is not.
    const QString kept = CBAgroDistrict->currentText();
    CBAgroDistrict->clear();
    CBAgroDistrict->addItems(districts);
    if (districts.contains(kept)) CBAgroDistrict->setCurrentText(kept);
    CBSection[2]->setEnabled(terrZoneAvailable);
    // Disabling the box alone would keep an earlier check, and Choose reads isChecked, so the box
    // is also unchecked to stop the zone being submitted.
    if (!terrZoneAvailable) CBSection[2]->setChecked(false);
}

// setChecked does not emit clicked, so this loop does not re-enter the handler connected in the
// constructor.
void TFormAddObj::CheckSection(int section) {
    for (int i = 0; i < 3; ++i)
        CBSection[i]->setChecked(i == section);
}

void TFormAddObj::PickKlk() {
    // Without a picker the button does nothing, and an empty answer keeps the Клк already typed.
    if (!KlkPicker) return;
    const QString value = KlkPicker();
    if (!value.isEmpty()) ERaKlk->setText(value);
}

// Any state other than button 1 or 2 being checked gives Plot, including the case where none is
// checked.
TBlockGeometrySource TFormAddObj::Source() const {
    if (RBSource[1]->isChecked()) return TBlockGeometrySource::Selected;
    if (RBSource[2]->isChecked()) return TBlockGeometrySource::SelectedInPlot;
    return TBlockGeometrySource::Plot;
}

void TFormAddObj::SetSource(TBlockGeometrySource source) {
    // The enum's integer value is used as the button index. Its enumerators must therefore map to
    // 0, 1 and 2 in the order plot, selected, selected inside the plot.
    RBSource[static_cast<int>(source)]->setChecked(true);
}

bool TFormAddObj::Choose() {
    TAddBlockInput in;
    in.Checked = {CBSection[0]->isChecked(), CBSection[1]->isChecked(), CBSection[2]->isChecked()};
    in.TerrZoneAvailable = CBSection[2]->isEnabled();
    in.Number = ERaNumber->text();
    in.Km4 = ERaKm4->text();
    in.Klk = ERaKlk->text();
    in.District = CBAgroDistrict->currentText();
    // This is the list from the last Prepare call, and it is empty if Prepare was never called.
    in.Districts = districts_;
    in.AgroCode = CBAgroCode->currentText();
    // choice_ is replaced on every press, so after a rejected attempt Choice() holds that failed
    // result with its Error.
    choice_ = CheckAddBlockInput(in);
    if (!choice_.Error.isEmpty()) {
        ShowWarning(choice_.Error);
        return false;
    }
    accept();
    return true;
}
