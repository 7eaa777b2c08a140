/*
 * Edits the seven datum-shift parameters and the SK-63 zone, reading and writing named profiles in
 * googleprofile.dat through the coordinate code's profile functions. The edits and the zone list
 * are the working state. Texts collects them, ShowTexts fills them with loading_ set so the number
 * filter stays off, and zone_ keeps the last zone number read from the list. ReloadProfiles shows
 * the saved profile and refills the profile list, and choosing an entry loads that profile. "+"
 * writes the edits under a name, while Ok replaces unparsable values with zero, writes them as the
 * saved profile and accepts; Sk63ToWgs84 reloads before converting.
 */
#include "map/ui/TFormCK63.h"
#include "common/ProgramFiles.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/ui/EditFilters.h"
#include "map/CoordinateFormats.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormCK63::TFormCK63(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormCK63"));
    setWindowTitle(QStringLiteral("СК63-WGS84"));
    // The profile file's path, kept for every later read and write.
    file_ = ProgramFile(QStringLiteral("googleprofile.dat"));

    auto* top = new QVBoxLayout(this);
    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(new QLabel(QStringLiteral("Профіль:"), this));
    CBParams = new QComboBox(this);
    CBParams->setObjectName(QStringLiteral("CBParams"));
    CBParams->setMinimumWidth(220);
    profileRow->addWidget(CBParams, 1);
    BParamsAdd = new QPushButton(QStringLiteral("+"), this);
    BParamsAdd->setObjectName(QStringLiteral("BParamsAdd"));
    BParamsAdd->setToolTip(QStringLiteral("Сохранить профиль"));
    BParamsAdd->setFixedWidth(32);
    profileRow->addWidget(BParamsAdd);
    top->addLayout(profileRow);

    auto* form = new QFormLayout;
    // Builds one labelled edit in the form; the seven calls below set the order of the rows.
    auto edit = [this, form](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        form->addRow(label, e);
        // Typed values only: loading a profile sets the texts without the filter.
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            if (!loading_) FilterNumberEdit(e, 15, 4);
        });
        return e;
    };
    EDX = edit("EDX", QStringLiteral("Зсув по X (DX), м:"));
    EDY = edit("EDY", QStringLiteral("Зсув по Y (DY), м:"));
    EDZ = edit("EDZ", QStringLiteral("Зсув по Z (DZ), м:"));
    EWX = edit("EWX", QStringLiteral("Поворот навколо X (WX), \":"));
    EWY = edit("EWY", QStringLiteral("Поворот навколо Y (WY), \":"));
    EWZ = edit("EWZ", QStringLiteral("Поворот навколо Z (WZ), \":"));
    EMS = edit("EMS", QStringLiteral("Різниця масштабу (MS):"));
    CBCKZona = new QComboBox(this);
    CBCKZona->setObjectName(QStringLiteral("CBCKZona"));
    // Zones 1 to 7, each text being the number followed by kZoneSuffix.
    for (int z = 1; z <= 7; ++z)
        CBCKZona->addItem(QString::number(z) + kZoneSuffix);
    form->addRow(QStringLiteral("Зона СК-63:"), CBCKZona);
    top->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BOk = new QPushButton(QStringLiteral("Ок"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setDefault(true);
    BCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    top->addLayout(buttons);

    // The default name prompt, which tests replace; SaveProfileCommand calls it repeatedly until
    // it gets a non-blank name or a cancel.
    AskProfileName = [](QWidget* owner, const QString& proposed, QString* name) {
        bool ok = false;
        *name = QInputDialog::getText(owner, QStringLiteral("Зберегти профіль"),
                                      QStringLiteral("Введіть назву"), QLineEdit::Normal, proposed, &ok);
        return ok;
    };

    connect(CBParams, &QComboBox::activated, this, &TFormCK63::ProfileChosen);
    // zone_ changes only when the text parses to a positive zone, so an unreadable text keeps the
    // previous number.
    connect(CBCKZona, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        const int z = Sk63ZoneFromText(text);
        if (z > 0) zone_ = z;
    });
    connect(BParamsAdd, &QPushButton::clicked, this, &TFormCK63::SaveProfileCommand);
    connect(BOk, &QPushButton::clicked, this, &TFormCK63::OkCommand);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Defaults go into the edits first; ReloadProfiles then hands them, with zone_, to the profile
    // file code as the starting state.
    ShowTexts(DefaultSk63ProfileTexts());
    ReloadProfiles();
}

QList<QLineEdit*> TFormCK63::Edits() const {
    return {EDX, EDY, EDZ, EWX, EWY, EWZ, EMS};
}

TSk63ProfileTexts TFormCK63::Texts() const {
    TSk63ProfileTexts t;
    t.DX = EDX->text();
    t.DY = EDY->text();
    t.DZ = EDZ->text();
    t.WX = EWX->text();
    t.WY = EWY->text();
    t.WZ = EWZ->text();
    t.MS = EMS->text();
    t.Interface_Zona = CBCKZona->currentText();
    return t;
}

void TFormCK63::ShowTexts(const TSk63ProfileTexts& t) {
    loading_ = true;
    EDX->setText(t.DX);
    EDY->setText(t.DY);
    EDZ->setText(t.DZ);
    EWX->setText(t.WX);
    EWY->setText(t.WY);
    EWZ->setText(t.WZ);
    EMS->setText(t.MS);
    QString zone = t.Interface_Zona;
    // An empty zone text falls back to zone_; for example, the initial 5 gives "5" followed by
    // kZoneSuffix.
    if (zone.isEmpty()) zone = QString::number(zone_) + kZoneSuffix;
    int i = CBCKZona->findText(zone);
    if (i < 0) {
        // A zone text of the file that is not in the list is still shown as it is.
        CBCKZona->addItem(zone);
        i = CBCKZona->count() - 1;
    }
    CBCKZona->setCurrentIndex(i);
    // setCurrentIndex emits no text change when the index stays the same, so zone_ is set here
    // directly.
    const int z = Sk63ZoneFromText(zone);
    if (z > 0) zone_ = z;
    loading_ = false;
}

void TFormCK63::ReloadProfiles() {
    TSk63ProfileState st;
    st.Texts = Texts();
    st.Zone = zone_;
    // The state goes in as the current texts and zone, and comes back with the texts, zone and
    // profile names to show.
    st = ::ReloadProfiles(file_, st);
    zone_ = st.Zone;
    ShowTexts(st.Texts);
    CBParams->clear();
    CBParams->addItems(st.Profiles);
    // Selects the saved profile's entry; indexOf gives -1 when it is missing, and max turns that
    // into the first entry.
    CBParams->setCurrentIndex(std::max(0, static_cast<int>(st.Profiles.indexOf(kProfileSaved))));
}

void TFormCK63::ProfileChosen(int index) {
    TSk63ProfileTexts t = Texts();
    // t starts as the current texts and is shown only when the read succeeds; a failed read leaves
    // the dialog unchanged.
    if (index < 0 || !ReadSk63Profile(file_, CBParams->itemText(index), &t)) return;
    ShowTexts(t);
}

void TFormCK63::SaveProfileCommand() {
    QString name = CBParams->currentText();
    // Asks again while the answer is blank after trimming; a cancel ends the command without
    // saving.
    for (;;) {
        QString answer;
        if (!AskProfileName(this, name, &answer)) return;
        name = answer.trimmed();
        if (!name.isEmpty()) break;
    }
    // The first-run defaults stay as they were written.
    if (name == kProfileDefault) {
        ShowWarning(QStringLiteral("Профіль \"") + kProfileDefault +
                    QStringLiteral("\" змінювати не можна."));
        return;
    }
    // An existing name needs confirmation before its profile is overwritten; a new name is added
    // and selected before the write, so the list shows it even if the write fails.
    const int existing = CBParams->findText(name);
    if (existing >= 0) {
        if (AskConfirm(QStringLiteral("Оновити збережений профіль?")) != TMsgButton::Yes) return;
        CBParams->setCurrentIndex(existing);
    } else {
        CBParams->addItem(name);
        CBParams->setCurrentIndex(CBParams->count() - 1);
    }
    if (!WriteSk63Profile(file_, name, Texts()))
        ShowError(QStringLiteral("Помилка доступу до файлу: \"") + file_ + QLatin1Char('"'));
}

void TFormCK63::OkCommand() {
    // Each edit whose text the coordinate parser rejects is set to "0" before the write, so an
    // empty DX, for example, is saved as 0.
    loading_ = true;
    for (QLineEdit* e : Edits()) {
        double v = 0;
        if (!ParseCoordinateValue(e->text(), &v, nullptr, true)) e->setText(QStringLiteral("0"));
    }
    loading_ = false;
    // Written under kProfileSaved, the entry that ReloadProfiles selects; on a write error the
    // dialog stays open.
    if (!WriteSk63Profile(file_, kProfileSaved, Texts())) {
        ShowError(QStringLiteral("Помилка доступу до файлу: \"") + file_ + QLatin1Char('"'));
        return;
    }
    accept();
}

bool TFormCK63::Sk63ToWgs84(double easting, double northing, TGeoPoint* result, QString* error) {
    // Reloads the profile file first; the texts and zone_ this leaves in the dialog are what gets
    // parsed.
    ReloadProfiles();
    TSk63Params p;
    if (!Sk63ParamsFromTexts(Texts(), zone_, &p, error)) return false;
    *result = ::Sk63ToWgs84(easting, northing, p);
    return true;
}
