/*
 * Property dialogs for single map objects. A base class holds a copy of the feature, its style,
 * the layer label, the style button and Save/Cancel; subclasses for polygon, line, point and text
 * add their own fields. CreateFeatureDialog picks the subclass by feature type, and the caller
 * then calls Fill, optionally SetReadOnly, and runs the dialog. SaveCommand runs the subclass's
 * Collect on a copy of Feature and stores it and accepts only on success. Each subclass has one
 * static height that done() records and Fill applies, so the next dialog of that kind opens at the
 * last height.
 */
#include "map/ui/TFormMapFeature.h"

#include "common/Messages.h"
#include "common/ui/EditFilters.h"
#include "map/CoordinateFormats.h"
#include "map/FeatureStats.h"
#include "map/MapLayers.h"
#include "map/ui/MapCoordCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The same warning is used for the point and text fields and for the node grid.
const QString kValueMustBeNumber = QStringLiteral("Значення має бути числом.");

QString CoordText(double v) {
    return NodeCoordinateText(v);
}

// On failure the edit gets the focus and a balloon warning, and false stops the calling Collect.
bool ReadCoordinate(QLineEdit* edit, double* value) {
    QString error;
    if (ParseCoordinateValue(edit->text().trimmed(), value, &error)) return true;
    edit->setFocus();
    ShowBalloon(kCaptionWarning, kValueMustBeNumber, 2, edit);
    return false;
}

} // namespace

// Prepares memo text for storage by removing every carriage return and one trailing newline.
// Example: "a\r\nb\n" becomes "a\nb".
QString TextFromMemo(const QString& memo) {
    QString t = memo;
    t.remove('\r');
    if (t.endsWith('\n')) t.chop(1);
    return t;
}

// ---- base

TFormMapFeatureBase::TFormMapFeatureBase(const QString& name, const QString& caption, TStyleKind kind,
                                         QWidget* parent)
    : QDialog(parent), kind_(kind) {
    setObjectName(name);
    setWindowTitle(caption);
    // The dialog is not deleted on close, so the caller can still read Feature after it returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    LabelLayerName = new QLabel(this);
    LabelLayerName->setObjectName(QStringLiteral("LabelLayerName"));
    BStyle = new QPushButton(this);
    BStyle->setObjectName(QStringLiteral("BStyle"));
    BStyle->setIconSize(QSize(48, 24));
    BStyle->setToolTip(QStringLiteral("Стиль"));
    BSave = new QPushButton(QStringLiteral("Зберегти"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    // With autoDefault off, neither button becomes the default one, so Enter does not press them.
    BSave->setAutoDefault(false);
    BCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setAutoDefault(false);
    bsave = new QAction(QStringLiteral("Зберегти"), this);
    bsave->setObjectName(QStringLiteral("bsave"));
    // Ctrl+S runs the same SaveCommand as the button.
    bsave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(bsave);
    connect(bsave, &QAction::triggered, this, &TFormMapFeatureBase::SaveCommand);
    connect(BSave, &QPushButton::clicked, this, &TFormMapFeatureBase::SaveCommand);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BStyle, &QPushButton::clicked, this, &TFormMapFeatureBase::PickStyle);
}

// Subclasses call this after adding their own fields, so the shared controls sit at the bottom.
QLayout* TFormMapFeatureBase::MakeBottomRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(BStyle);
    row->addWidget(LabelLayerName, 1);
    row->addWidget(BSave);
    row->addWidget(BCancel);
    return row;
}

void TFormMapFeatureBase::Fill(const TMapFeature& feature, const QString& layerName) {
    // Style is held apart from Feature; style edits reach the feature only through Collect on
    // save.
    Feature = feature;
    Style = feature.Style;
    LabelLayerName->setText(QStringLiteral("Таблиця: ") + layerName);
    DrawStyleSample();
    // Zero means no height has been remembered yet, so the size set in the constructor is kept.
    const int h = RememberedHeight();
    if (h > 0) resize(width(), h);
}

void TFormMapFeatureBase::DrawStyleSample() {
    TMapStyle s = Style;
    BStyle->setIcon(StyleSampleIcon(kind_, s, QSize(48, 24)));
}

void TFormMapFeatureBase::PickStyle() {
    // Read-only dialogs ignore the style button; SetReadOnly also disables it.
    if (readOnly_) return;
    if (EditMapStyle(this, kind_, Style)) DrawStyleSample();
}

void TFormMapFeatureBase::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    BSave->setVisible(!readOnly);
    bsave->setEnabled(!readOnly);
    BStyle->setEnabled(!readOnly);
    BCancel->setText(readOnly ? QStringLiteral("Закрити") : QStringLiteral("Скасувати"));
}

void TFormMapFeatureBase::SaveCommand() {
    if (readOnly_) return;
    // Collect works on a copy, so a failed check leaves Feature exactly as it was.
    TMapFeature f = Feature;
    if (!Collect(f)) return;
    Feature = f;
    accept();
}

void TFormMapFeatureBase::done(int r) {
    // The height is recorded on every close, accepted or rejected, before the base class closes
    // the dialog.
    RememberedHeight() = height();
    QDialog::done(r);
}

// ---- region and line

TFormMapFeaturePoly::TFormMapFeaturePoly(const QString& name, const QString& caption, TStyleKind kind,
                                         QWidget* parent)
    : TFormMapFeatureBase(name, caption, kind, parent) {}

QWidget* TFormMapFeaturePoly::MakeGridAndStats() {
    auto* split = new QSplitter(Qt::Horizontal, this);
    // Column 0 holds node labels that cannot be edited; columns 1 and 2 hold X and Y.
    ListXY = new QTableWidget(0, 3, split);
    ListXY->setObjectName(QStringLiteral("ListXY"));
    ListXY->setHorizontalHeaderLabels({QString(), QStringLiteral("X:"), QStringLiteral("Y:")});
    ListXY->verticalHeader()->hide();
    ListXY->setColumnWidth(0, 48);
    ListXY->setSelectionMode(QAbstractItemView::SingleSelection);
    ListXY->setContextMenuPolicy(Qt::CustomContextMenu);
    MemoStat = new QPlainTextEdit(split);
    MemoStat->setObjectName(QStringLiteral("MemoStat"));
    MemoStat->setReadOnly(true);
    MemoStat->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoStat->setLineWrapMode(QPlainTextEdit::NoWrap);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // The menu opens at the click, mapped from viewport coordinates. PopupMenuXY is created later
    // in BuildPopup, which the constructors call right after this.
    connect(ListXY, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuXY->popup(ListXY->viewport()->mapToGlobal(at)); });
    return split;
}

void TFormMapFeaturePoly::BuildPopup(bool region) {
    PopupMenuXY = new QMenu(this);
    PopupMenuXY->setObjectName(QStringLiteral("PopupMenuXY"));
    // Polygons also get the Z-number layout and JSON export. All copies use Feature.Parts, meaning
    // the stored nodes, not unsaved grid edits.
    QList<TCoordExport> layouts{TCoordExport::NumberXY, TCoordExport::XSemicolonY, TCoordExport::YSemicolonX};
    if (region) layouts << TCoordExport::ZNumberYX;
    layouts << TCoordExport::PartsNumberXY;
    for (TCoordExport layout : layouts)
        connect(PopupMenuXY->addAction(CoordExportMenuText(layout)), &QAction::triggered, this,
                [this, layout] { CopyCoordinatesToClipboard(Feature.Parts, layout); });
    if (region)
        connect(PopupMenuXY->addAction(kCoordMenuJsonExport), &QAction::triggered, this,
                [this] { ExportCoordinatesToJsonFile(this, Feature.Parts); });
}

void TFormMapFeaturePoly::FitColumns() {
    if (!ListXY) return;
    // The width left after the label column is split between X and Y, each at least 60. Example: a
    // viewport of 400 with a label column of 48 leaves 352, giving 176 and 176.
    const int rest = ListXY->viewport()->width() - ListXY->columnWidth(0);
    ListXY->setColumnWidth(1, std::max(60, rest / 2));
    ListXY->setColumnWidth(2, std::max(60, rest - rest / 2));
}

void TFormMapFeaturePoly::resizeEvent(QResizeEvent* e) {
    TFormMapFeatureBase::resizeEvent(e);
    // The viewport width changes with the dialog, so the columns are fitted again on every resize
    // and when the dialog is shown.
    FitColumns();
}

void TFormMapFeaturePoly::showEvent(QShowEvent* e) {
    TFormMapFeatureBase::showEvent(e);
    FitColumns();
}

void TFormMapFeaturePoly::Fill(const TMapFeature& feature, const QString& layerName) {
    TFormMapFeatureBase::Fill(feature, layerName);
    // One grid row per row from FeatureNodeRows; the label cell has only ItemIsEnabled, so it
    // cannot be edited or selected.
    const std::vector<TNodeRow> rows = FeatureNodeRows(feature);
    ListXY->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* label = new QTableWidgetItem(rows[static_cast<size_t>(r)].Label);
        label->setFlags(Qt::ItemIsEnabled);
        ListXY->setItem(r, 0, label);
        ListXY->setItem(r, 1, new QTableWidgetItem(CoordText(rows[static_cast<size_t>(r)].X)));
        ListXY->setItem(r, 2, new QTableWidgetItem(CoordText(rows[static_cast<size_t>(r)].Y)));
    }
    MemoStat->setPlainText(FeatureStatLines(feature).join('\n'));
}

bool TFormMapFeaturePoly::Collect(TMapFeature& feature) {
    feature.Style = Style;
    int row = 0;
    // Grid rows are matched to nodes by counting across all parts in order: the n-th node reads
    // row n.
    for (TMapPoints& part : feature.Parts) {
        for (TMapPoint& node : part) {
            double v[2] = {0, 0};
            for (int c = 0; c < 2; ++c) {
                const QTableWidgetItem* item = ListXY->item(row, c + 1);
                QString error;
                // A missing cell or bad number selects that cell, shows the warning and stops.
                // Nodes already written belong only to the copy SaveCommand passed in.
                if (!item || !ParseCoordinateValue(item->text().trimmed(), &v[c], &error)) {
                    ListXY->setCurrentCell(row, c + 1);
                    ListXY->setFocus();
                    ShowBalloon(kCaptionWarning, kValueMustBeNumber, 2, ListXY);
                    return false;
                }
            }
            // Both values pass through RoundTo4 before they replace the node.
            node = TMapPoint(RoundTo4(v[0]), RoundTo4(v[1]));
            ++row;
        }
    }
    return true;
}

void TFormMapFeaturePoly::SetReadOnly(bool readOnly) {
    TFormMapFeatureBase::SetReadOnly(readOnly);
    // When editable, a double click, the edit key or any typed key starts editing a cell.
    ListXY->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed);
    QPalette pal = ListXY->palette();
    // In read-only mode the grid background takes the window colour, so it looks inactive.
    pal.setColor(QPalette::Base,
                 readOnly ? palette().color(QPalette::Window) : palette().color(QPalette::Base));
    ListXY->setPalette(pal);
}

TFormMapFeatureRegion::TFormMapFeatureRegion(QWidget* parent)
    : TFormMapFeaturePoly(QStringLiteral("TFormMapFeatureRegion"), QStringLiteral("Об`єкт - Багатокутник"),
                          TStyleKind::Region, parent) {
    auto* top = new QVBoxLayout(this);
    top->addWidget(MakeGridAndStats(), 1);
    top->addLayout(MakeBottomRow());
    // true adds the polygon-only menu entries.
    BuildPopup(true);
    resize(640, 400);
}

int& TFormMapFeatureRegion::RememberedHeight() {
    // One value is shared by every polygon dialog. It starts at 0, which means nothing is
    // remembered yet.
    static int h = 0;
    return h;
}

TFormMapFeaturePLine::TFormMapFeaturePLine(QWidget* parent)
    : TFormMapFeaturePoly(QStringLiteral("TFormMapFeaturePLine"), QStringLiteral("Об`єкт - Лінія"),
                          TStyleKind::Line, parent) {
    CheckSmooth = new QCheckBox(QStringLiteral("Згладжування"), this);
    CheckSmooth->setObjectName(QStringLiteral("CheckSmooth"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(MakeGridAndStats(), 1);
    top->addWidget(CheckSmooth);
    top->addLayout(MakeBottomRow());
    BuildPopup(false);
    resize(640, 400);
}

void TFormMapFeaturePLine::Fill(const TMapFeature& feature, const QString& layerName) {
    TFormMapFeaturePoly::Fill(feature, layerName);
    CheckSmooth->setChecked(feature.Smooth);
}

bool TFormMapFeaturePLine::Collect(TMapFeature& feature) {
    // The smoothing flag is set only after the coordinates pass the check.
    if (!TFormMapFeaturePoly::Collect(feature)) return false;
    feature.Smooth = CheckSmooth->isChecked();
    return true;
}

void TFormMapFeaturePLine::SetReadOnly(bool readOnly) {
    TFormMapFeaturePoly::SetReadOnly(readOnly);
    CheckSmooth->setEnabled(!readOnly);
}

int& TFormMapFeaturePLine::RememberedHeight() {
    static int h = 0;
    return h;
}

// ---- point

TFormMapFeatureSymbol::TFormMapFeatureSymbol(QWidget* parent)
    : TFormMapFeatureBase(QStringLiteral("TFormMapFeatureSymbol"), QStringLiteral("Об`єкт - Точка"),
                          TStyleKind::Symbol, parent) {
    EditX = new QLineEdit(this);
    EditX->setObjectName(QStringLiteral("EditX"));
    EditY = new QLineEdit(this);
    EditY->setObjectName(QStringLiteral("EditY"));
    FilterNumberEdit(EditX, 15, 4);
    FilterNumberEdit(EditY, 15, 4);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("X:"), this), 0, 0);
    grid->addWidget(EditX, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y:"), this), 1, 0);
    grid->addWidget(EditY, 1, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addStretch(1);
    top->addLayout(MakeBottomRow());
    resize(460, 160);
}

void TFormMapFeatureSymbol::Fill(const TMapFeature& feature, const QString& layerName) {
    TFormMapFeatureBase::Fill(feature, layerName);
    const TMapPoint p = feature.Position();
    EditX->setText(CoordText(p.x));
    EditY->setText(CoordText(p.y));
}

bool TFormMapFeatureSymbol::Collect(TMapFeature& feature) {
    double x = 0, y = 0;
    if (!ReadCoordinate(EditX, &x) || !ReadCoordinate(EditY, &y)) return false;
    feature.Style = Style;
    // A feature without parts gets one. Part 0 is replaced by the single point, and any further
    // parts are left as they are.
    if (feature.Parts.empty()) feature.Parts.push_back({});
    feature.Parts[0] = {TMapPoint(RoundTo4(x), RoundTo4(y))};
    return true;
}

void TFormMapFeatureSymbol::SetReadOnly(bool readOnly) {
    TFormMapFeatureBase::SetReadOnly(readOnly);
    EditX->setReadOnly(readOnly);
    EditY->setReadOnly(readOnly);
}

int& TFormMapFeatureSymbol::RememberedHeight() {
    static int h = 0;
    return h;
}

// ---- text

TFormMapFeatureText::TFormMapFeatureText(QWidget* parent)
    : TFormMapFeatureBase(QStringLiteral("TFormMapFeatureText"), QStringLiteral("Об`єкт - Текст"),
                          TStyleKind::Text, parent) {
    MemoText = new QPlainTextEdit(this);
    MemoText->setObjectName(QStringLiteral("MemoText"));
    EditX = new QLineEdit(this);
    EditX->setObjectName(QStringLiteral("EditX"));
    EditY = new QLineEdit(this);
    EditY->setObjectName(QStringLiteral("EditY"));
    FilterNumberEdit(EditX, 15, 4);
    FilterNumberEdit(EditY, 15, 4);
    SpinRotation = new QSpinBox(this);
    SpinRotation->setObjectName(QStringLiteral("SpinRotation"));
    SpinRotation->setRange(-360, 360);
    // The filter lets Enter in the rotation box save the dialog.
    SpinRotation->installEventFilter(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("X:"), this), 0, 0);
    grid->addWidget(EditX, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y:"), this), 0, 2);
    grid->addWidget(EditY, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Поворот:"), this), 1, 0);
    grid->addWidget(SpinRotation, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("градусів"), this), 1, 2);
    auto* top = new QVBoxLayout(this);
    top->addWidget(MemoText, 1);
    top->addLayout(grid);
    top->addLayout(MakeBottomRow());
    resize(520, 320);
}

void TFormMapFeatureText::Fill(const TMapFeature& feature, const QString& layerName) {
    TFormMapFeatureBase::Fill(feature, layerName);
    const TMapPoint p = feature.Position();
    EditX->setText(CoordText(p.x));
    EditY->setText(CoordText(p.y));
    // The angle is rounded to whole degrees for the spin box, which also clamps it to -360..360.
    SpinRotation->setValue(static_cast<int>(std::lround(feature.TextAngle)));
    MemoText->setPlainText(feature.Caption);
}

bool TFormMapFeatureText::Collect(TMapFeature& feature) {
    double x = 0, y = 0;
    if (!ReadCoordinate(EditX, &x) || !ReadCoordinate(EditY, &y)) return false;
    feature.Style = Style;
    // Only whole degrees are stored back, so a fractional angle loses its fraction on save.
    feature.TextAngle = SpinRotation->value();
    feature.Caption = TextFromMemo(MemoText->toPlainText());
    if (feature.Parts.empty()) feature.Parts.push_back({});
    feature.Parts[0] = {TMapPoint(RoundTo4(x), RoundTo4(y))};
    return true;
}

void TFormMapFeatureText::SetReadOnly(bool readOnly) {
    TFormMapFeatureBase::SetReadOnly(readOnly);
    MemoText->setReadOnly(readOnly);
    EditX->setReadOnly(readOnly);
    EditY->setReadOnly(readOnly);
    SpinRotation->setReadOnly(readOnly);
}

bool TFormMapFeatureText::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SpinRotation && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter is consumed here: SaveCommand runs (and does nothing when read-only),
        // and the key never reaches the spin box.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SaveCommand();
            return true;
        }
    }
    return TFormMapFeatureBase::eventFilter(watched, event);
}

int& TFormMapFeatureText::RememberedHeight() {
    // Text dialogs start with 320, the same height the constructor sets.
    static int h = 320;
    return h;
}

TFormMapFeatureBase* CreateFeatureDialog(TFeatureType type, QWidget* parent) {
    switch (type) {
    case TFeatureType::Region:
        return new TFormMapFeatureRegion(parent);
    case TFeatureType::Line:
        return new TFormMapFeaturePLine(parent);
    case TFeatureType::Point:
        return new TFormMapFeatureSymbol(parent);
    case TFeatureType::Text:
        return new TFormMapFeatureText(parent);
    // Any other type gives null, which the caller has to check.
    default:
        return nullptr;
    }
}
