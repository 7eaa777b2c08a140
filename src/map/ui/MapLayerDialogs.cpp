/*
 * Provides the map layer settings dialog, the label settings dialog, the label expression builder,
 * and the text that describes a layer's coordinate system. TFormLayerProperty edits a TMapLayer,
 * writing to it only on save, and opens TFormLabelProperty on its own copy of the layer's Labels.
 * The label dialog can open TFormQueryBuild, which may add a computed field to the dataset and
 * hands its name back in FieldName for the field combo to select. Both settings dialogs run their
 * number fields through a range check before writing anything back. A failed check focuses the
 * offending edit, shows a balloon and keeps the dialog open. The coordinate-system text comes from
 * a describer installed with SetCoordSysDescriber, or else from the built-in fallback.
 */
#include "map/ui/MapLayerDialogs.h"

#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/ui/EditFilters.h"
#include "map/LayerSettings.h"
#include "map/MapControl.h"
#include "map/ui/MapStyleEditors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so the describer exists on first use and is shared by every caller.
// SetCoordSysDescriber replaces it in place.
TCoordSysDescriber& Describer() {
    static TCoordSysDescriber d;
    return d;
}

// The combo entry for "no data field". It always sits at index 0, and index 0 is read back as an
// empty DataField wherever the combo is saved or passed on.
const QString kNoField = QStringLiteral("[нет]");

QString NumberText(double v) {
    return FormatGeneral(v);
}

// Text that does not parse gives 0.0 instead of an error. Callers use it only after the range
// checks have accepted and rewritten the text.
double NumberOf(const QString& text) {
    bool ok = false;
    const double v = ParseNumber(text.trimmed(), &ok);
    return ok ? v : 0.0;
}

// Only restricts which characters can be typed, namely digits and minus. Whether the text forms a
// valid number is left to the range checks on save.
QLineEdit* WholeNumberEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    FilterEditChars(e, QStringLiteral("-0123456789"));
    return e;
}

QLineEdit* ZoomEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    FilterNumberEdit(e, 15, 4);
    return e;
}

QPushButton* StyleButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    // Same size that DrawSamples passes to StyleSampleIcon, so a style sample fills the icon area
    // exactly.
    b->setIconSize(QSize(40, 22));
    b->setToolTip(hint);
    return b;
}

} // namespace

// Affects every later DescribeLayerCoordSys call. A describer that tests false makes it fall back
// to the built-in text.
void SetCoordSysDescriber(TCoordSysDescriber describer) {
    Describer() = std::move(describer);
}

QString DescribeLayerCoordSys(const TMapLayer& layer) {
    if (Describer()) return Describer()(layer);
    const TMapCoordSys& cs = layer.CoordSys;
    // The fallback gives no detail for earth systems. Only non-earth systems with bounds get
    // coordinates in the text.
    if (cs.IsEarth()) return QStringLiteral("Невідома проекція");
    QString text = QStringLiteral("Неземна система координат");
    // Bounds print as min x, min y, max x, max y, whatever order the corners are stored in. For
    // x1=10, x2=0, y1=5, y2=20 the result is " (0,5;10,20)".
    if (cs.HasBounds)
        text += QStringLiteral(" (%1,%2;%3,%4)")
                    .arg(NumberText(std::min(cs.Bounds.x1, cs.Bounds.x2)),
                         NumberText(std::min(cs.Bounds.y1, cs.Bounds.y2)),
                         NumberText(std::max(cs.Bounds.x1, cs.Bounds.x2)),
                         NumberText(std::max(cs.Bounds.y1, cs.Bounds.y2)));
    return text;
}

// ---- layer settings

TFormLayerProperty::TFormLayerProperty(TMap& map, TMapLayer& layer, QWidget* parent)
    : QDialog(parent), map_(map), layer_(layer) {
    setObjectName(QStringLiteral("TFormLayerProperty"));
    setWindowTitle(QStringLiteral("Параметри шару"));

    CheckVisible = new QCheckBox(QStringLiteral("Видимий"), this);
    CheckVisible->setObjectName(QStringLiteral("CheckVisible"));
    CheckEditable = new QCheckBox(QStringLiteral("Редагований"), this);
    CheckEditable->setObjectName(QStringLiteral("CheckEditable"));
    CheckSelectable = new QCheckBox(QStringLiteral("Обираємий"), this);
    CheckSelectable->setObjectName(QStringLiteral("CheckSelectable"));
    CheckAutoLabel = new QCheckBox(QStringLiteral("Підписування"), this);
    CheckAutoLabel->setObjectName(QStringLiteral("CheckAutoLabel"));
    BLabelSettings = new QPushButton(QStringLiteral("Налаштування"), this);
    BLabelSettings->setObjectName(QStringLiteral("BLabelSettings"));
    BClearCustomLabels = new QToolButton(this);
    BClearCustomLabels->setObjectName(QStringLiteral("BClearCustomLabels"));
    BClearCustomLabels->setText(QStringLiteral("×"));
    BClearCustomLabels->setToolTip(QStringLiteral("Скасувати індивідуальне налаштування підписів"));
    CheckZoom = new QCheckBox(QStringLiteral("Показувати в межах"), this);
    CheckZoom->setObjectName(QStringLiteral("CheckZoom"));
    EditZoomMin = ZoomEdit(this, "EditZoomMin");
    EditZoomMax = ZoomEdit(this, "EditZoomMax");
    CheckOverrideStyle = new QCheckBox(QStringLiteral("Єдине оформлення"), this);
    CheckOverrideStyle->setObjectName(QStringLiteral("CheckOverrideStyle"));
    BStyleSymbol = StyleButton(this, "BStyleSymbol", QStringLiteral("Символ"));
    BStyleLine = StyleButton(this, "BStyleLine", QStringLiteral("Лінія"));
    BStyleRegion = StyleButton(this, "BStyleRegion", QStringLiteral("Область"));
    BStyleText = StyleButton(this, "BStyleText", QStringLiteral("Текст"));
    CheckShowDirection = new QCheckBox(QStringLiteral("Показувати напрямок ліній"), this);
    CheckShowDirection->setObjectName(QStringLiteral("CheckShowDirection"));
    CheckShowNodes = new QCheckBox(QStringLiteral("Показувати вузли"), this);
    CheckShowNodes->setObjectName(QStringLiteral("CheckShowNodes"));
    CheckShowCentroids = new QCheckBox(QStringLiteral("Показувати центроїди"), this);
    CheckShowCentroids->setObjectName(QStringLiteral("CheckShowCentroids"));
    MemoStat = new QPlainTextEdit(this);
    MemoStat->setObjectName(QStringLiteral("MemoStat"));
    MemoStat->setReadOnly(true);
    MemoStat->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoStat->setLineWrapMode(QPlainTextEdit::NoWrap);
    BSave = new QPushButton(QStringLiteral("Зберегти"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    BCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));

    auto* left = new QVBoxLayout;
    left->addWidget(CheckVisible);
    left->addWidget(CheckEditable);
    left->addWidget(CheckSelectable);
    auto* labels = new QHBoxLayout;
    labels->addWidget(CheckAutoLabel);
    labels->addWidget(BLabelSettings);
    labels->addWidget(BClearCustomLabels);
    labels->addStretch(1);
    left->addLayout(labels);
    auto* zoomBox = new QGroupBox(this);
    auto* zoom = new QGridLayout(zoomBox);
    zoom->addWidget(CheckZoom, 0, 0, 1, 2);
    zoom->addWidget(new QLabel(QStringLiteral("Мінімум"), this), 1, 0);
    zoom->addWidget(EditZoomMin, 1, 1);
    zoom->addWidget(new QLabel(QStringLiteral("Максимум"), this), 2, 0);
    zoom->addWidget(EditZoomMax, 2, 1);
    left->addWidget(zoomBox);
    auto* styleBox = new QGroupBox(this);
    auto* styles = new QGridLayout(styleBox);
    styles->addWidget(CheckOverrideStyle, 0, 0, 1, 4);
    styles->addWidget(BStyleSymbol, 1, 0);
    styles->addWidget(BStyleLine, 1, 1);
    styles->addWidget(BStyleRegion, 1, 2);
    styles->addWidget(BStyleText, 1, 3);
    left->addWidget(styleBox);
    left->addWidget(CheckShowDirection);
    left->addWidget(CheckShowNodes);
    left->addWidget(CheckShowCentroids);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(MemoStat, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);

    // Special layers.
    cosmetic_ = !map.Roles.Cosmetic.isEmpty() && layer.Name == map.Roles.Cosmetic;
    raster_ = layer.Kind == TLayerKind::Raster;
    // Labelling is offered only for non-cosmetic, non-raster layers that have at least one column.
    // SaveCommand writes labels back under the same flag.
    labelsOffered_ = !cosmetic_ && !raster_ && layer.Dataset().FieldCount() > 0;
    CheckEditable->setVisible(!raster_);
    CheckSelectable->setVisible(!raster_);
    CheckAutoLabel->setVisible(labelsOffered_);
    BLabelSettings->setVisible(labelsOffered_);
    BClearCustomLabels->setVisible(labelsOffered_);

    // Values.
    CheckVisible->setChecked(layer.Visible);
    CheckEditable->setChecked(layer.Editable);
    CheckSelectable->setChecked(layer.Selectable);
    // Labels is a working copy. The label dialog edits only this copy, and the layer gets it back
    // only in SaveCommand.
    Labels = layer.Labels;
    // Defaults the label field to the first column, in the copy only. The layer's own Labels stays
    // unchanged until it is saved.
    if (Labels.DataField.isEmpty() && layer.Dataset().FieldCount() > 0)
        Labels.DataField = layer.Dataset().Fields().front().Name;
    CheckAutoLabel->setChecked(layer.Labels.Visible);
    // For the cosmetic layer the zoom edits stay empty. SaveCommand never reads them for that
    // layer.
    if (!cosmetic_) {
        CheckZoom->setChecked(layer.ZoomLayer);
        EditZoomMin->setText(NumberText(layer.ZoomMin));
        EditZoomMax->setText(NumberText(layer.ZoomMax));
    }
    CheckOverrideStyle->setChecked(layer.OverrideStyle);
    Style = layer.Style;
    CheckShowDirection->setChecked(layer.ShowLineDirection);
    CheckShowNodes->setChecked(layer.ShowNodes);
    CheckShowCentroids->setChecked(layer.ShowCentroids);
    // The statistics text is built once when the dialog opens and is not refreshed afterwards.
    MemoStat->setPlainText(LayerInfoLines(layer, DescribeLayerCoordSys(layer)).join('\n'));

    connect(CheckVisible, &QCheckBox::toggled, this, &TFormLayerProperty::UpdateEnabled);
    connect(CheckZoom, &QCheckBox::toggled, this, &TFormLayerProperty::UpdateEnabled);
    connect(CheckOverrideStyle, &QCheckBox::toggled, this, &TFormLayerProperty::UpdateEnabled);
    connect(BLabelSettings, &QPushButton::clicked, this, &TFormLayerProperty::OpenLabelSettings);
    connect(BClearCustomLabels, &QToolButton::clicked, this, &TFormLayerProperty::ClearCustomLabels);
    // Each button edits the shared Style copy for its own kind. Samples are redrawn only when the
    // style editor reports a change.
    auto styleButton = [this](QPushButton* b, TStyleKind kind) {
        connect(b, &QPushButton::clicked, this, [this, kind] {
            if (EditMapStyle(this, kind, Style)) DrawSamples();
        });
    };
    styleButton(BStyleSymbol, TStyleKind::Symbol);
    styleButton(BStyleLine, TStyleKind::Line);
    styleButton(BStyleRegion, TStyleKind::Region);
    styleButton(BStyleText, TStyleKind::Text);
    connect(BSave, &QPushButton::clicked, this, [this] {
        if (SaveCommand()) accept();
    });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the initial enablement and draws the first samples before the dialog is shown.
    UpdateEnabled();
    resize(640, 460);
}

void TFormLayerProperty::UpdateEnabled() {
    // The cosmetic layer can never be hidden. UpdateEnabled runs again on each toggle of the
    // visible, zoom and override-style boxes.
    CheckVisible->setEnabled(!cosmetic_);
    const bool visible = CheckVisible->isChecked();
    // A hidden layer cannot be set to editable, selectable or labelled. SaveCommand enforces the
    // same rule by clearing Editable when the layer is not visible.
    CheckEditable->setEnabled(visible);
    CheckSelectable->setEnabled(visible);
    CheckAutoLabel->setEnabled(visible);
    BLabelSettings->setEnabled(visible);
    BClearCustomLabels->setEnabled(visible);
    CheckZoom->setEnabled(!cosmetic_);
    // The zoom edits are usable only when the zoom box is ticked, and never for the cosmetic
    // layer.
    const bool zoom = !cosmetic_ && CheckZoom->isChecked();
    EditZoomMin->setEnabled(zoom);
    EditZoomMax->setEnabled(zoom);
    CheckOverrideStyle->setEnabled(!raster_);
    for (QCheckBox* c : {CheckShowDirection, CheckShowNodes, CheckShowCentroids})
        c->setEnabled(!raster_);
    // The style buttons work only while override is on for a non-raster layer. DrawSamples uses
    // the same condition.
    const bool styles = !raster_ && CheckOverrideStyle->isChecked();
    for (QPushButton* b : {BStyleSymbol, BStyleLine, BStyleRegion, BStyleText})
        b->setEnabled(styles);
    DrawSamples();
}

void TFormLayerProperty::DrawSamples() {
    // With override off the icons are cleared, so no sample is shown for a style that would not be
    // applied.
    const bool styles = !raster_ && CheckOverrideStyle->isChecked();
    const std::pair<QPushButton*, TStyleKind> buttons[] = {{BStyleSymbol, TStyleKind::Symbol},
                                                           {BStyleLine, TStyleKind::Line},
                                                           {BStyleRegion, TStyleKind::Region},
                                                           {BStyleText, TStyleKind::Text}};
    for (const auto& [b, kind] : buttons)
        b->setIcon(styles ? StyleSampleIcon(kind, Style, QSize(40, 22)) : QIcon());
}

void TFormLayerProperty::OpenLabelSettings() {
    TFormLabelProperty d(Labels, &layer_.Dataset(), this);
    // Accepting the label settings also ticks labelling. Only the working copy Labels has changed,
    // not the layer.
    if (RunMapDialog(d) == QDialog::Accepted) CheckAutoLabel->setChecked(true);
}

// Label positions are cleared on the layer at once, not on Save. Cancelling this dialog afterwards
// does not bring them back.
bool TFormLayerProperty::ClearCustomLabels() {
    if (AskConfirm(QStringLiteral("Скасувати індивідуальне налаштування підписів на цьому шарі?"),
                   {TMsgButton::Ok, TMsgButton::Cancel}) != TMsgButton::Ok)
        return false;
    layer_.ClearLabelPositions();
    emit map_.RefreshRequested();
    return true;
}

bool TFormLayerProperty::SaveCommand() {
    if (!cosmetic_) {
        QString minText = EditZoomMin->text(), maxText = EditZoomMax->text();
        // The check receives the texts by reference and may rewrite them. They are written back to
        // the edits even when it fails. Field 0 means the minimum edit, and any other value means
        // the maximum.
        const auto problem = CheckLayerZoomRange(CheckZoom->isChecked(), minText, maxText);
        EditZoomMin->setText(minText);
        EditZoomMax->setText(maxText);
        if (problem) {
            QLineEdit* edit = problem->Field == 0 ? EditZoomMin : EditZoomMax;
            edit->setFocus();
            ShowBalloon(problem->Title, problem->Text, 2, edit);
            return false;
        }
    }
    // Order matters. Hiding turns editing off first, and only then does editing force selectable
    // on. For example, hidden + editable + unselectable saves as not editable and still
    // unselectable.
    if (!CheckVisible->isChecked()) CheckEditable->setChecked(false);
    if (CheckEditable->isChecked()) CheckSelectable->setChecked(true);

    // Each property is written only where the dialog offered it: visibility skips the cosmetic
    // layer, and editable and selectable skip rasters.
    if (!cosmetic_) layer_.Visible = CheckVisible->isChecked();
    if (!raster_) {
        layer_.Editable = CheckEditable->isChecked();
        layer_.Selectable = CheckSelectable->isChecked();
    }
    if (labelsOffered_) {
        layer_.Labels = Labels;
        layer_.Labels.Visible = CheckAutoLabel->isChecked();
    }
    if (!cosmetic_) {
        layer_.ZoomLayer = CheckZoom->isChecked();
        layer_.ZoomMin = NumberOf(EditZoomMin->text());
        layer_.ZoomMax = NumberOf(EditZoomMax->text());
    }
    if (!raster_) {
        layer_.OverrideStyle = CheckOverrideStyle->isChecked();
        // The edited Style is stored only while override is on. With it off, the layer keeps its
        // previous Style.
        if (layer_.OverrideStyle) layer_.Style = Style;
        layer_.ShowLineDirection = CheckShowDirection->isChecked();
        layer_.ShowNodes = CheckShowNodes->isChecked();
        layer_.ShowCentroids = CheckShowCentroids->isChecked();
    }
    // A layer that is no longer selectable loses its current selection.
    if (!layer_.Selectable) layer_.SelectionClear();
    // Both signals are sent after every field is written, so listeners see the final state.
    emit map_.LayersChanged();
    emit map_.RefreshRequested();
    return true;
}

// ---- label settings

TFormLabelProperty::TFormLabelProperty(TLabelProperties& labels, TMapDataset* dataset, QWidget* parent)
    : QDialog(parent), labels_(labels), work_(labels), dataset_(dataset) {
    // work_ is a working copy of labels_. The caller's struct is replaced only in SaveCommand, so
    // Cancel leaves it untouched.
    setObjectName(QStringLiteral("TFormLabelProperty"));
    setWindowTitle(QStringLiteral("Налаштування підписів"));

    CheckVisible = new QCheckBox(QStringLiteral("Видимі"), this);
    CheckVisible->setObjectName(QStringLiteral("CheckVisible"));
    CheckZoom = new QCheckBox(QStringLiteral("Показувати в межах"), this);
    CheckZoom->setObjectName(QStringLiteral("CheckZoom"));
    EditZoomMin = ZoomEdit(this, "EditZoomMin");
    EditZoomMax = ZoomEdit(this, "EditZoomMax");
    ComboField = new QComboBox(this);
    ComboField->setObjectName(QStringLiteral("ComboField"));
    ComboField->setMinimumWidth(220);
    BBuild = new QPushButton(QStringLiteral("Скласти..."), this);
    BBuild->setObjectName(QStringLiteral("BBuild"));
    BTextStyle = StyleButton(this, "BTextStyle", QStringLiteral("Стиль шрифта:"));
    BLineStyle = StyleButton(this, "BLineStyle", QStringLiteral("Стиль вказівників:"));
    RadioNoLine = new QRadioButton(QStringLiteral("Немає"), this);
    RadioLine = new QRadioButton(QStringLiteral("Лі1нія"), this);
    RadioArrow = new QRadioButton(QStringLiteral("Стрілка"), this);
    auto* leaders = new QButtonGroup(this);
    leaders->addButton(RadioNoLine, 0);
    leaders->addButton(RadioLine, 1);
    leaders->addButton(RadioArrow, 2);
    Anchor = new QButtonGroup(this);
    auto* anchorGrid = new QGridLayout;
    anchorGrid->setSpacing(2);
    // Button ids are the position codes. The centre is 0, and 1 to 8 run row by row around it. The
    // arrow glyphs on the buttons show the same layout.
    const int positions[3][3] = {{1, 2, 3}, {4, 0, 5}, {6, 7, 8}};
    const char* arrows[3][3] = {{"↖", "↑", "↗"}, {"←", "•", "→"}, {"↙", "↓", "↘"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* b = new QToolButton(this);
            b->setObjectName(QStringLiteral("BAnchor%1").arg(positions[r][c]));
            b->setText(QString::fromUtf8(arrows[r][c]));
            b->setCheckable(true);
            b->setFixedSize(26, 26);
            Anchor->addButton(b, positions[r][c]);
            anchorGrid->addWidget(b, r, c);
        }
    CheckParallel = new QCheckBox(QStringLiteral("Розташовувати вздовж ліній"), this);
    CheckParallel->setObjectName(QStringLiteral("CheckParallel"));
    EditOffset = WholeNumberEdit(this, "EditOffset");
    CheckDuplicate = new QCheckBox(QStringLiteral("Підписи можуть повторюватися"), this);
    CheckDuplicate->setObjectName(QStringLiteral("CheckDuplicate"));
    CheckOverlap = new QCheckBox(QStringLiteral("Підписи можуть накладатися"), this);
    CheckOverlap->setObjectName(QStringLiteral("CheckOverlap"));
    CheckPartial = new QCheckBox(QStringLiteral("Підписувати сегменти об'єктів"), this);
    CheckPartial->setObjectName(QStringLiteral("CheckPartial"));
    EditMax = WholeNumberEdit(this, "EditMax");
    BSave = new QPushButton(QStringLiteral("Зберегти"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    BCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(CheckVisible, row++, 0, 1, 3);
    grid->addWidget(CheckZoom, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Мінімум"), this), row, 0);
    grid->addWidget(EditZoomMin, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Максимум"), this), row, 0);
    grid->addWidget(EditZoomMax, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("З колонки:"), this), row, 0);
    grid->addWidget(ComboField, row, 1);
    grid->addWidget(BBuild, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Стиль шрифта:"), this), row, 0);
    grid->addWidget(BTextStyle, row++, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Стиль вказівників:"), this), row, 0);
    grid->addWidget(BLineStyle, row++, 1, Qt::AlignLeft);
    auto* leaderRow = new QHBoxLayout;
    leaderRow->addWidget(RadioNoLine);
    leaderRow->addWidget(RadioLine);
    leaderRow->addWidget(RadioArrow);
    grid->addLayout(leaderRow, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Прив'язка:"), this), row, 0, Qt::AlignTop);
    grid->addLayout(anchorGrid, row++, 1, Qt::AlignLeft);
    grid->addWidget(CheckParallel, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Зміщення"), this), row, 0);
    grid->addWidget(EditOffset, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("точек"), this), row++, 2);
    grid->addWidget(CheckDuplicate, row++, 0, 1, 3);
    grid->addWidget(CheckOverlap, row++, 0, 1, 3);
    grid->addWidget(CheckPartial, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Підписів не більше"), this), row, 0);
    grid->addWidget(EditMax, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

    // Fill from the working copy.
    ComboField->addItem(kNoField);
    // The combo holds "[нет]" followed by the dataset's fields. With no dataset, only "[нет]" is
    // listed.
    if (dataset_)
        for (const TMapField& f : dataset_->Fields())
            ComboField->addItem(f.Name);
    // The lookup ignores case. A DataField that is not listed, such as an expression from earlier,
    // gives -1, and std::max turns that into index 0.
    const int current =
        work_.DataField.isEmpty() ? 0 : ComboField->findText(work_.DataField, Qt::MatchFixedString);
    ComboField->setCurrentIndex(std::max(0, current));
    CheckVisible->setChecked(work_.Visible);
    CheckZoom->setChecked(work_.LabelZoom);
    EditZoomMin->setText(NumberText(work_.LabelZoomMin));
    EditZoomMax->setText(NumberText(work_.LabelZoomMax));
    (work_.LineType == 2 ? RadioArrow : work_.LineType == 1 ? RadioLine : RadioNoLine)->setChecked(true);
    // A Position outside 0..8 selects the centre button, id 0.
    if (QAbstractButton* b = Anchor->button(work_.Position >= 0 && work_.Position <= 8 ? work_.Position : 0))
        b->setChecked(true);
    CheckParallel->setChecked(work_.Parallel);
    EditOffset->setText(QString::number(work_.Offset));
    CheckDuplicate->setChecked(work_.Duplicate);
    CheckOverlap->setChecked(work_.Overlap);
    CheckPartial->setChecked(work_.PartialSegments);
    // A LabelMax of zero or less is shown as 32767.
    EditMax->setText(QString::number(work_.LabelMax > 0 ? work_.LabelMax : 32767));
    DrawSamples();

    connect(BBuild, &QPushButton::clicked, this, &TFormLabelProperty::BuildExpression);
    connect(BTextStyle, &QPushButton::clicked, this, [this] {
        if (EditMapStyle(this, TStyleKind::Text, work_.Style)) DrawSamples();
    });
    connect(BLineStyle, &QPushButton::clicked, this, [this] {
        if (EditMapStyle(this, TStyleKind::Line, work_.LineStyle)) DrawSamples();
    });
    connect(BSave, &QPushButton::clicked, this, [this] {
        if (SaveCommand()) accept();
    });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormLabelProperty::DrawSamples() {
    BTextStyle->setIcon(StyleSampleIcon(TStyleKind::Text, work_.Style, QSize(40, 22)));
    BLineStyle->setIcon(StyleSampleIcon(TStyleKind::Line, work_.LineStyle, QSize(40, 22)));
}

// With no anchor button checked, the result is 0, the centre.
int TFormLabelProperty::Position() const {
    const int id = Anchor->checkedId();
    return id < 0 ? 0 : id;
}

void TFormLabelProperty::BuildExpression() {
    // Without a dataset there are no columns and nowhere to add a computed field, so only a
    // balloon is shown.
    if (!dataset_) {
        ShowBalloon(kCaptionWarning, QStringLiteral("Складання виразів недоступне."), 2, BBuild);
        return;
    }
    // Choosing "[нет]" starts the builder with an empty expression.
    const QString current = ComboField->currentIndex() > 0 ? ComboField->currentText() : QString();
    TFormQueryBuild d(*dataset_, current, this);
    if (RunMapDialog(d) != QDialog::Accepted) return;
    // This lookup is case-sensitive, unlike the one in the constructor. A name that differs only
    // in case is therefore added as a new entry and selected.
    int i = ComboField->findText(d.FieldName, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i < 0) {
        ComboField->addItem(d.FieldName);
        i = ComboField->count() - 1;
    }
    ComboField->setCurrentIndex(i);
}

bool TFormLabelProperty::SaveCommand() {
    // The fields are zoom flag, min, max, label maximum and offset. CheckLabelRanges may rewrite
    // the texts, and they go back into the edits even on failure. problem->Field indexes the edits
    // in the order min, max, label maximum, offset.
    TLabelRangeTexts t{CheckZoom->isChecked(), EditZoomMin->text(), EditZoomMax->text(), EditMax->text(),
                       EditOffset->text()};
    const auto problem = CheckLabelRanges(t);
    EditZoomMin->setText(t.ZoomMin);
    EditZoomMax->setText(t.ZoomMax);
    EditMax->setText(t.LabelMax);
    EditOffset->setText(t.Offset);
    if (problem) {
        QLineEdit* edits[] = {EditZoomMin, EditZoomMax, EditMax, EditOffset};
        QLineEdit* edit = edits[problem->Field];
        edit->setFocus();
        ShowBalloon(problem->Title, problem->Text, 2, edit);
        return false;
    }
    work_.Visible = CheckVisible->isChecked();
    work_.LabelZoom = CheckZoom->isChecked();
    work_.LabelZoomMin = NumberOf(t.ZoomMin);
    work_.LabelZoomMax = NumberOf(t.ZoomMax);
    // Index 0, "[нет]", saves an empty DataField.
    work_.DataField = ComboField->currentIndex() > 0 ? ComboField->currentText() : QString();
    work_.LineType = RadioArrow->isChecked() ? 2 : RadioLine->isChecked() ? 1 : 0;
    work_.Position = Position();
    work_.Parallel = CheckParallel->isChecked();
    // The offset is truncated to an int. "-3" gives -3, and text that does not parse gives 0.
    work_.Offset = static_cast<int>(NumberOf(t.Offset));
    work_.Duplicate = CheckDuplicate->isChecked();
    work_.Overlap = CheckOverlap->isChecked();
    work_.PartialSegments = CheckPartial->isChecked();
    work_.LabelMax = static_cast<int>(NumberOf(t.LabelMax));
    // The only place where the caller's label settings are replaced.
    labels_ = work_;
    return true;
}

// ---- expression builder

TFormQueryBuild::TFormQueryBuild(TMapDataset& dataset, const QString& text, QWidget* parent)
    : QDialog(parent), dataset_(dataset) {
    setObjectName(QStringLiteral("TFormQueryBuild"));
    setWindowTitle(QStringLiteral("Запрос"));
    EditExpression = new QPlainTextEdit(this);
    EditExpression->setObjectName(QStringLiteral("EditExpression"));
    EditExpression->setPlainText(text);
    // Each combo's first item is a heading. Choosing an entry inserts it and resets the combo to
    // the heading, so the same entry can be chosen again.
    auto combo = [this](const char* name, const QString& heading, const QStringList& entries) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItem(heading);
        c->addItems(entries);
        c->setMaxVisibleItems(20);
        connect(c, &QComboBox::activated, this, [this, c](int index) {
            if (index > 0) InsertEntry(c->itemText(index));
            c->setCurrentIndex(0);
        });
        return c;
    };
    QStringList columns;
    for (const TMapField& f : dataset.Fields())
        if (!f.Name.isEmpty()) columns << f.Name;
    // "obj" is offered next to the columns, as it is used in the example Area(obj,"sq m").
    columns << QStringLiteral("obj");
    ComboFunctions = combo("ComboFunctions", QStringLiteral("Функції"), QueryFunctionEntries());
    ComboColumns = combo("ComboColumns", QStringLiteral("Колонки"), columns);
    ComboOperators = combo("ComboOperators", QStringLiteral("Операції"), QueryOperatorEntries());
    ComboUnits = combo("ComboUnits", QStringLiteral("Од.вимір."), QueryUnitEntries());
    BOk = new QPushButton(QStringLiteral("OK"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));

    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("Вираз:"), this));
    top->addWidget(EditExpression, 1);
    auto* example =
        new QLabel(QStringLiteral("Наприклад: \"ПІБ: \"+FIO+Chr$(13)+\"Площа: \"+Area(obj,\"sq m\")"), this);
    example->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(example);
    auto* lists = new QHBoxLayout;
    for (QComboBox* c : {ComboFunctions, ComboColumns, ComboOperators, ComboUnits})
        lists->addWidget(c, 1);
    top->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    top->addLayout(buttons);
    connect(BOk, &QPushButton::clicked, this, [this] {
        if (OkCommand()) accept();
    });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 300);
}

void TFormQueryBuild::InsertEntry(const QString& entry) {
    const TQueryInsertion ins = QueryInsertion(entry);
    // Entries with no insertion text do nothing.
    if (ins.Text.isEmpty()) return;
    QTextCursor cursor = EditExpression->textCursor();
    // The insertion replaces the selection, and the caret lands at the selection start plus
    // ins.Caret. Inserting "Area()" with Caret 5 at position 10 puts the caret at 15, just after
    // "(".
    const int start = cursor.selectionStart();
    cursor.insertText(ins.Text);
    cursor.setPosition(start + ins.Caret);
    EditExpression->setTextCursor(cursor);
    EditExpression->setFocus();
}

bool TFormQueryBuild::OkCommand() {
    const QString expression = QueryExpressionText(EditExpression->toPlainText());
    // An existing field is reused only when its name equals the expression exactly. A looser
    // FieldIndex match still goes on to add a computed field.
    const int existing = dataset_.FieldIndex(expression);
    if (existing >= 0 && dataset_.Fields()[static_cast<size_t>(existing)].Name == expression) {
        FieldName = expression;
        return true;
    }
    try {
        // An expression that has no value for one of the layer's objects is refused here, not
        // left to draw empty labels.
        dataset_.CheckExpression(expression);
        // The expression serves as both the field's name and its formula, so FieldName can be
        // looked up in the combo as the expression text.
        dataset_.AddComputedField(expression, expression);
    } catch (const TMapError& e) {
        ShowError(QStringLiteral("Помилка MapX"),
                  QStringLiteral("Операція: Додавання складного поля.\rПомилка: ") + e.Text());
        // On failure FieldName is left unchanged and the dialog stays open for the expression to
        // be corrected.
        return false;
    }
    FieldName = expression;
    return true;
}
