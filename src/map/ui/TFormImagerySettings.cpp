/*
 * A dialog for the tile-imagery source in a settings file. It reads the source once when it is
 * built and fills its fields from it. On save it rebuilds a source from the fields, checks it with
 * ImagerySourceFault and writes it with WriteImagerySource, and it accepts only when both succeed.
 * The Source= value cannot be edited: it is held in source_ and written back unchanged.
 */
#include "map/ui/TFormImagerySettings.h"

#include "common/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TFormImagerySettings::TFormImagerySettings(const QString& iniFile, QWidget* parent)
    : QDialog(parent), iniFile_(iniFile) {
    setObjectName(QStringLiteral("TFormImagerySettings"));
    setWindowTitle(QStringLiteral("Джерело знімків"));
    // The file is read only here; after this the fields hold the state that Source and SaveCommand
    // use.
    const TImagerySource s = ReadImagerySource(iniFile);
    source_ = s.Source;

    auto* form = new QFormLayout;
    EName = new QLineEdit(s.Name, this);
    EName->setObjectName(QStringLiteral("EName"));
    form->addRow(QStringLiteral("Назва:"), EName);
    EUrl = new QLineEdit(s.Url, this);
    EUrl->setObjectName(QStringLiteral("EUrl"));
    EUrl->setPlaceholderText(QStringLiteral("https://сервер/{z}/{x}/{y}.png"));
    form->addRow(QStringLiteral("Адреса тайлів «Супутник»:"), EUrl);
    EHybridUrl = new QLineEdit(s.HybridUrl, this);
    EHybridUrl->setObjectName(QStringLiteral("EHybridUrl"));
    EHybridUrl->setPlaceholderText(QStringLiteral("не обов'язково"));
    form->addRow(QStringLiteral("Адреса тайлів «Гібрид»:"), EHybridUrl);
    EMaxZoom = new QSpinBox(this);
    EMaxZoom->setObjectName(QStringLiteral("EMaxZoom"));
    // The spin box clamps any level from the file to 0..23.
    EMaxZoom->setRange(0, 23);
    EMaxZoom->setValue(s.MaxZoom);
    form->addRow(QStringLiteral("Найдрібніший рівень тайлів:"), EMaxZoom);
    CBZoneRule = new QComboBox(this);
    CBZoneRule->setObjectName(QStringLiteral("CBZoneRule"));
    // Each item's data is the rule string that is saved; the text is only for display. The fixed
    // zones are saved as "1" to "7".
    CBZoneRule->addItem(QStringLiteral("за першою цифрою координати Y центру вікна"), kImageryZoneAuto);
    CBZoneRule->addItem(QStringLiteral("з «Параметри СК-WGS84»"), kImageryZoneProfile);
    for (int zone = 1; zone <= 7; ++zone)
        CBZoneRule->addItem(QStringLiteral("завжди зона %1").arg(zone), QString::number(zone));
    // findData returns -1 when the file's rule matches no item; clamping to 0 then selects the
    // first, automatic rule.
    CBZoneRule->setCurrentIndex(std::max(0, CBZoneRule->findData(s.ZoneRule)));
    form->addRow(QStringLiteral("Зона СК-63 для перерахунку:"), CBZoneRule);

    auto* note = new QLabel(
        QStringLiteral("Адреса - тайли web-mercator по 256 точок з {z}, {x} і {y} на місці рівня, стовпця і "
                       "рядка. Використовуйте лише сервіси, умови яких дозволяють таке використання."),
        this);
    note->setWordWrap(true);
    // When the file names a Source, the note says that "Супутник" tiles come from it.
    if (!source_.isEmpty())
        note->setText(note->text() + QStringLiteral("\nУ файлі налаштувань вказано Source=") + source_ +
                      QStringLiteral(": «Супутник» береться з нього."));

    BSave = new QPushButton(QStringLiteral("Зберегти"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    BSave->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Скасувати"), this);
    cancel->setObjectName(QStringLiteral("BCancel"));
    connect(BSave, &QPushButton::clicked, this, &TFormImagerySettings::SaveCommand);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BSave);
    buttons->addWidget(cancel);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(note);
    lay->addLayout(buttons);
    // The width is fixed at 620, and the height is whatever the layout needs.
    resize(620, sizeHint().height());
}

TImagerySource TFormImagerySettings::Source() const {
    TImagerySource s;
    // Text fields are trimmed, so surrounding spaces are neither checked nor saved.
    s.Name = EName->text().trimmed();
    s.Url = EUrl->text().trimmed();
    s.HybridUrl = EHybridUrl->text().trimmed();
    s.Source = source_;
    s.MaxZoom = EMaxZoom->value();
    s.ZoneRule = CBZoneRule->currentData().toString();
    return s;
}

bool TFormImagerySettings::SaveCommand() {
    const TImagerySource s = Source();
    // A non-empty fault text means the fields are invalid; the dialog stays open after the
    // warning.
    if (const QString fault = ImagerySourceFault(s); !fault.isEmpty()) {
        ShowWarning(fault);
        return false;
    }
    // A failed TStatus converts to false; its error text is shown and the dialog stays open
    // without accepting.
    if (const TStatus written = WriteImagerySource(iniFile_, s); !written) {
        ShowError(QStringLiteral("Операція: Збереження джерела знімків\rПомилка: ") + written.Error());
        return false;
    }
    accept();
    return true;
}
