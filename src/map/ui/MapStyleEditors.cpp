/*
 * Holds the style editors for lines, region fills and text, the symbol editor's entry point, the
 * colour button they share, and the sample pictures drawn with TMapRenderer. Each editor dialog
 * keeps a working copy in Style, fills its widgets from the given style, and on every widget
 * change calls Rebuild, which writes the widgets back into Style and redraws the sample.
 * EditMapStyle copies Style out to the caller only when the dialog is accepted. Choosing a colour
 * and running a dialog go through hooks set by SetMapColourPicker and SetMapDialogRunner; when a
 * hook is empty, QColorDialog with the user's custom colours or QDialog::exec is used.
 */
#include "map/ui/MapStyleEditors.h"

#include "common/DialogFields.h"
#include "common/GlobalVar.h"
#include "common/ProgramFiles.h"
#include "map/MapFeature.h"
#include "map/MapRenderer.h"
#include "map/ui/TFormSymbolPick.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The function-local static is built on first use; an empty picker means the default colour dialog
// is used.
TColourPicker& ColourPicker() {
    static TColourPicker picker;
    return picker;
}

TMapDialogRunner& DialogRunner() {
    static TMapDialogRunner runner;
    return runner;
}

// Pixels are map units: (x, y) of a sample feature is the pixel (x, height - y).
TViewTransform SampleView(const QSize& size) {
    TViewTransform v;
    v.Scale = 1;
    v.HalfWidth = size.width() / 2.0;
    v.HalfHeight = size.height() / 2.0;
    v.OriginX = v.HalfWidth;
    v.OriginY = v.HalfHeight;
    return v;
}

// The index of a name is the style number stored in LineStyle or RegionBorderStyle; 0 is no line.
const QStringList kLineStyleNames{QStringLiteral("Немає"),         QStringLiteral("Суцільна"),
                                  QStringLiteral("Штрих"),         QStringLiteral("Пунктир"),
                                  QStringLiteral("Штрих-пунктир"), QStringLiteral("Штрих-пунктир-пунктир")};
// The index of a name is the number stored in RegionPattern.
const QStringList kPatternNames{QStringLiteral("Немає"),         QStringLiteral("Суцільна"),
                                QStringLiteral("Горизонтальна"), QStringLiteral("Вертикальна"),
                                QStringLiteral("Діагональна /"), QStringLiteral("Діагональна \\"),
                                QStringLiteral("Сітка"),         QStringLiteral("Коса сітка")};

// The buttons carry the object names BSave and BCancel so they can be found by name; they close
// the dialog as Accepted or Rejected.
QDialogButtonBox* SaveCancelButtons(QDialog* d) {
    auto* box = new QDialogButtonBox(d);
    box->addButton(QStringLiteral("Зберегти"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("BSave"));
    box->addButton(QStringLiteral("Скасувати"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BCancel"));
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

QLabel* SampleLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("Sample"));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumSize(160, 60);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

// Each kind draws a fixed sample on white with default render options: a symbol at the centre, a
// four-point zigzag line, a rectangle inset by 4 pixels, or the text "Aa" at the centre.
QPixmap StyleSamplePixmap(TStyleKind kind, const TMapStyle& style, const QSize& size) {
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const TViewTransform view = SampleView(size);
    const double w = size.width(), h = size.height();
    TRenderOptions options;
    switch (kind) {
    case TStyleKind::Symbol:
        TMapRenderer::DrawSymbol(p, QPointF(w / 2, h / 2), style, options.LogicalDpi);
        break;
    case TStyleKind::Line:
        TMapRenderer::RenderFeature(
            p,
            TMapFeature::MakeLine({{4, h / 2 - 2}, {w / 3, h - 5}, {2 * w / 3, 5}, {w - 4, h / 2 + 2}},
                                  style),
            style, view, options);
        break;
    case TStyleKind::Region:
        TMapRenderer::RenderFeature(
            p, TMapFeature::MakeRegion({{4, 4}, {w - 4, 4}, {w - 4, h - 4}, {4, h - 4}, {4, 4}}, style),
            style, view, options);
        break;
    case TStyleKind::Text: {
        const TMapStyle& s = style;
        TMapRenderer::RenderFeature(p, TMapFeature::MakeText({w / 2, h / 2}, QStringLiteral("Aa"), s, 0), s,
                                    view, options);
        break;
    }
    }
    return pm;
}

QIcon StyleSampleIcon(TStyleKind kind, const TMapStyle& style, const QSize& size) {
    return QIcon(StyleSamplePixmap(kind, style, size));
}

// Colours are stored packed with red in the low byte, then green, then blue, e.g. 0x0000FF is pure
// red. Only as many as the dialog has custom slots are loaded; extra stored ones are ignored, and
// slots with no stored colour keep theirs.
void LoadMapCustomColours() {
    const QList<unsigned> colours = ReadUserColours(ProgramFile(kUserColoursFile));
    for (int i = 0; i < colours.size() && i < QColorDialog::customCount(); ++i) {
        const unsigned rgb = colours[i];
        QColorDialog::setCustomColor(
            i, QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)));
    }
}

void SaveMapCustomColours() {
    QList<unsigned> colours;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const QColor c = QColorDialog::customColor(i);
        // Packs with the same byte order as LoadMapCustomColours, so a saved colour loads back
        // unchanged.
        colours << (unsigned(c.red()) | (unsigned(c.green()) << 8) | (unsigned(c.blue()) << 16));
    }
    WriteUserColours(ProgramFile(kUserColoursFile), colours); // a failure keeps the old file; nothing to say
}

std::optional<QColor> PickMapColour(QWidget* parent, const QColor& start) {
    // A set picker replaces the whole default path, including loading and saving the custom
    // colours.
    if (ColourPicker()) return ColourPicker()(parent, start);
    LoadMapCustomColours();
    const QColor c = QColorDialog::getColor(start, parent, QStringLiteral("Колір"));
    // The custom colours are saved even on cancel, since they may have been edited in the dialog
    // before it was cancelled.
    SaveMapCustomColours();
    // QColorDialog gives an invalid colour when cancelled.
    if (!c.isValid()) return std::nullopt;
    return c;
}

void SetMapColourPicker(TColourPicker picker) {
    ColourPicker() = std::move(picker);
}

int RunMapDialog(QDialog& dialog) {
    // A set runner replaces exec, and its return code is handed on as the dialog result.
    if (DialogRunner()) return DialogRunner()(dialog);
    return dialog.exec();
}

void SetMapDialogRunner(TMapDialogRunner runner) {
    DialogRunner() = std::move(runner);
}

// ---- colour button

TColourButton::TColourButton(QWidget* parent) : QPushButton(parent) {
    setMinimumWidth(60);
    // Changed is emitted only when a colour was picked; a cancel leaves the colour as it was.
    connect(this, &QPushButton::clicked, this, [this] {
        if (auto c = PickMapColour(this, MapColorToQColor(colour_))) {
            SetMapColour(QColorToMapColor(*c));
            emit Changed();
        }
    });
    // Starts at map colour 0 so the swatch is drawn before any caller sets a colour.
    SetMapColour(0);
}

void TColourButton::SetMapColour(int colour) {
    colour_ = colour;
    // A 28×14 swatch with a gray one-pixel frame; the painter is scoped so painting ends before
    // the pixmap becomes the icon.
    QPixmap pm(28, 14);
    pm.fill(MapColorToQColor(colour));
    {
        QPainter p(&pm);
        p.setPen(Qt::gray);
        p.drawRect(0, 0, 27, 13);
    }
    setIcon(QIcon(pm));
    setIconSize(pm.size());
}

// ---- line style

TFormLineStyle::TFormLineStyle(const TMapStyle& style, bool region, QWidget* parent)
    : QDialog(parent), Style(style), region_(region) {
    setObjectName(QStringLiteral("TFormLineStyle"));
    setWindowTitle(region ? QStringLiteral("Стиль межі") : QStringLiteral("Стиль лінії"));
    auto* form = new QFormLayout;
    ComboLineStyle = new QComboBox(this);
    ComboLineStyle->setObjectName(QStringLiteral("ComboLineStyle"));
    ComboLineStyle->setIconSize(QSize(80, 14));
    // Each entry's icon uses the given style with its own line style, at width 2 in unit 0, so the
    // samples differ only in the dash pattern.
    for (int i = 0; i < kLineStyleNames.size(); ++i) {
        TMapStyle s = style;
        s.LineStyle = i;
        s.LineWidth = 2;
        s.LineWidthUnit = 0;
        ComboLineStyle->addItem(StyleSampleIcon(TStyleKind::Line, s, QSize(80, 14)), kLineStyleNames[i]);
    }
    BLineColour = new TColourButton(this);
    BLineColour->setObjectName(QStringLiteral("BLineColour"));
    SpinWidth = new QSpinBox(this);
    SpinWidth->setObjectName(QStringLiteral("SpinWidth"));
    // A stored width outside 1..14 is clamped by the spin box, and Rebuild writes the clamped
    // value back into Style.
    SpinWidth->setRange(1, 14);
    ComboWidthUnit = new QComboBox(this);
    ComboWidthUnit->addItems({QStringLiteral("пікселів"), QStringLiteral("пунктів")});
    auto* width = new QHBoxLayout;
    width->addWidget(SpinWidth);
    width->addWidget(ComboWidthUnit);
    form->addRow(QStringLiteral("Стиль:"), ComboLineStyle);
    form->addRow(QStringLiteral("Колір:"), BLineColour);
    form->addRow(QStringLiteral("Товщина:"), width);
    Sample = SampleLabel(this);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(Sample);
    top->addWidget(SaveCancelButtons(this));

    // With region set, the dialog edits the border fields of the style, otherwise the line fields.
    // A number out of range is clamped to the list, e.g. 9 shows the last entry.
    const int ls = region ? style.RegionBorderStyle : style.LineStyle;
    ComboLineStyle->setCurrentIndex(std::clamp(ls, 0, int(kLineStyleNames.size()) - 1));
    BLineColour->SetMapColour(region ? style.RegionBorderColor : style.LineColor);
    SpinWidth->setValue(region ? style.RegionBorderWidth : style.LineWidth);
    // Any unit other than 1 shows as the first unit, pixels.
    ComboWidthUnit->setCurrentIndex((region ? style.RegionBorderWidthUnit : style.LineWidthUnit) == 1 ? 1
                                                                                                      : 0);
    // Called once before the signals are connected, so filling the widgets above does not rebuild
    // repeatedly; this call puts the widget values into Style and draws the first sample.
    Rebuild();
    connect(ComboLineStyle, &QComboBox::currentIndexChanged, this, &TFormLineStyle::Rebuild);
    connect(ComboWidthUnit, &QComboBox::currentIndexChanged, this, &TFormLineStyle::Rebuild);
    connect(SpinWidth, &QSpinBox::valueChanged, this, &TFormLineStyle::Rebuild);
    connect(BLineColour, &TColourButton::Changed, this, &TFormLineStyle::Rebuild);
}

// Writes only the field group chosen by region_, and redraws the sample of that kind.
void TFormLineStyle::Rebuild() {
    if (region_) {
        Style.RegionBorderStyle = ComboLineStyle->currentIndex();
        Style.RegionBorderColor = BLineColour->MapColour();
        Style.RegionBorderWidth = SpinWidth->value();
        Style.RegionBorderWidthUnit = ComboWidthUnit->currentIndex();
        Sample->setPixmap(StyleSamplePixmap(TStyleKind::Region, Style, QSize(150, 50)));
    } else {
        Style.LineStyle = ComboLineStyle->currentIndex();
        Style.LineColor = BLineColour->MapColour();
        Style.LineWidth = SpinWidth->value();
        Style.LineWidthUnit = ComboWidthUnit->currentIndex();
        Sample->setPixmap(StyleSamplePixmap(TStyleKind::Line, Style, QSize(150, 50)));
    }
}

// ---- region style

TFormRegionStyle::TFormRegionStyle(const TMapStyle& style, QWidget* parent) : QDialog(parent), Style(style) {
    setObjectName(QStringLiteral("TFormRegionStyle"));
    setWindowTitle(QStringLiteral("Стиль області"));
    auto* form = new QFormLayout;
    ComboPattern = new QComboBox(this);
    ComboPattern->setObjectName(QStringLiteral("ComboPattern"));
    ComboPattern->setIconSize(QSize(40, 18));
    for (int i = 0; i < kPatternNames.size(); ++i) {
        TMapStyle s = style;
        s.RegionPattern = i;
        // Pattern samples use colour 0 on a transparent background with a gray solid border, so
        // entries differ only in the pattern.
        s.RegionColor = 0;
        s.RegionTransparent = true;
        s.RegionBorderStyle = LineSolid;
        s.RegionBorderColor = MapRgb(128, 128, 128);
        ComboPattern->addItem(StyleSampleIcon(TStyleKind::Region, s, QSize(40, 18)), kPatternNames[i]);
    }
    BForeColour = new TColourButton(this);
    BForeColour->setObjectName(QStringLiteral("BForeColour"));
    BBackColour = new TColourButton(this);
    BBackColour->setObjectName(QStringLiteral("BBackColour"));
    CheckTransparent = new QCheckBox(QStringLiteral("Прозорий фон"), this);
    BBorder = new QPushButton(QStringLiteral("Межа..."), this);
    BBorder->setObjectName(QStringLiteral("BBorder"));
    form->addRow(QStringLiteral("Заливка:"), ComboPattern);
    form->addRow(QStringLiteral("Колір:"), BForeColour);
    form->addRow(QStringLiteral("Фон:"), BBackColour);
    form->addRow(QString(), CheckTransparent);
    form->addRow(QStringLiteral("Межа:"), BBorder);
    Sample = SampleLabel(this);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(Sample);
    top->addWidget(SaveCancelButtons(this));

    // A pattern number out of range is clamped to the list, as for line styles.
    ComboPattern->setCurrentIndex(std::clamp(style.RegionPattern, 0, int(kPatternNames.size()) - 1));
    BForeColour->SetMapColour(style.RegionColor);
    BBackColour->SetMapColour(style.RegionBackColor);
    CheckTransparent->setChecked(style.RegionTransparent);
    Rebuild();
    connect(ComboPattern, &QComboBox::currentIndexChanged, this, &TFormRegionStyle::Rebuild);
    connect(BForeColour, &TColourButton::Changed, this, &TFormRegionStyle::Rebuild);
    connect(BBackColour, &TColourButton::Changed, this, &TFormRegionStyle::Rebuild);
    connect(CheckTransparent, &QCheckBox::toggled, this, &TFormRegionStyle::Rebuild);
    // The border dialog starts from the whole current Style and, when saved, replaces it; Rebuild
    // then writes the region widgets back, so the fill fields still follow the widgets.
    connect(BBorder, &QPushButton::clicked, this, [this] {
        TFormLineStyle border(Style, true, this);
        if (RunMapDialog(border) != QDialog::Accepted) return;
        Style = border.Style;
        Rebuild();
    });
}

void TFormRegionStyle::Rebuild() {
    Style.RegionPattern = ComboPattern->currentIndex();
    Style.RegionColor = BForeColour->MapColour();
    Style.RegionBackColor = BBackColour->MapColour();
    Style.RegionTransparent = CheckTransparent->isChecked();
    Sample->setPixmap(StyleSamplePixmap(TStyleKind::Region, Style, QSize(150, 50)));
    // The border button shows the border as a line sample: the border fields are copied into the
    // line fields of a temporary style.
    BBorder->setIcon(StyleSampleIcon(TStyleKind::Line, [this] {
        TMapStyle s = Style;
        s.LineStyle = Style.RegionBorderStyle;
        s.LineColor = Style.RegionBorderColor;
        s.LineWidth = Style.RegionBorderWidth;
        s.LineWidthUnit = Style.RegionBorderWidthUnit;
        return s;
    }()));
}

// ---- text style

TFormTextStyle::TFormTextStyle(const TMapStyle& style, QWidget* parent) : QDialog(parent), Style(style) {
    setObjectName(QStringLiteral("TFormTextStyle"));
    setWindowTitle(QStringLiteral("Стиль тексту"));
    // The default font picker is QFontDialog; PickFont is a public member and can be replaced
    // after construction.
    PickFont = [](QWidget* owner, const QFont& start) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, start, owner, QStringLiteral("Шрифт"));
        if (!ok) return std::nullopt;
        return f;
    };
    auto* form = new QFormLayout;
    BFont = new QPushButton(this);
    BFont->setObjectName(QStringLiteral("BFont"));
    BTextColour = new TColourButton(this);
    BTextColour->setObjectName(QStringLiteral("BTextColour"));
    ComboBackground = new QComboBox(this);
    ComboBackground->setObjectName(QStringLiteral("ComboBackground"));
    ComboBackground->addItems({QStringLiteral("Немає"), QStringLiteral("Ореол"), QStringLiteral("Рамка")});
    BBackColour = new TColourButton(this);
    BBackColour->setObjectName(QStringLiteral("BBackColour"));
    CheckUnderline = new QCheckBox(QStringLiteral("Підкреслений"), this);
    CheckShadow = new QCheckBox(QStringLiteral("Тінь"), this);
    CheckAllCaps = new QCheckBox(QStringLiteral("Всі великі"), this);
    CheckDblSpace = new QCheckBox(QStringLiteral("Розріджений"), this);
    form->addRow(QStringLiteral("Шрифт:"), BFont);
    form->addRow(QStringLiteral("Колір:"), BTextColour);
    auto* back = new QHBoxLayout;
    back->addWidget(ComboBackground);
    back->addWidget(BBackColour);
    form->addRow(QStringLiteral("Фон:"), back);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* c : {CheckUnderline, CheckShadow, CheckAllCaps, CheckDblSpace})
        checks->addWidget(c);
    Sample = SampleLabel(this);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(checks);
    top->addWidget(Sample);
    top->addWidget(SaveCancelButtons(this));

    BTextColour->SetMapColour(style.TextFontColor);
    BBackColour->SetMapColour(style.TextFontBackColor);
    // A style with both flags set shows the frame: index 2 is a frame, 1 a halo, 0 none.
    ComboBackground->setCurrentIndex(style.TextFontOpaque ? 2 : style.TextFontHalo ? 1 : 0);
    CheckUnderline->setChecked(style.TextFontUnderline);
    CheckShadow->setChecked(style.TextFontShadow);
    CheckAllCaps->setChecked(style.TextFontAllCaps);
    CheckDblSpace->setChecked(style.TextFontDblSpace);
    Rebuild();
    connect(BFont, &QPushButton::clicked, this, [this] {
        // The font dialog starts from the style's name, size, bold and italic settings.
        QFont start(Style.TextFontName, Style.TextFontSize);
        start.setBold(Style.TextFontBold);
        start.setItalic(Style.TextFontItalic);
        const auto f = PickFont(this, start);
        if (!f) return;
        Style.TextFontName = f->family();
        // pointSize() is -1 for a font sized in pixels, so the size is kept at least 1.
        Style.TextFontSize = std::max(1, f->pointSize());
        Style.TextFontBold = f->bold();
        Style.TextFontItalic = f->italic();
        Rebuild();
    });
    connect(BTextColour, &TColourButton::Changed, this, &TFormTextStyle::Rebuild);
    connect(BBackColour, &TColourButton::Changed, this, &TFormTextStyle::Rebuild);
    connect(ComboBackground, &QComboBox::currentIndexChanged, this, &TFormTextStyle::Rebuild);
    for (QCheckBox* c : {CheckUnderline, CheckShadow, CheckAllCaps, CheckDblSpace})
        connect(c, &QCheckBox::toggled, this, &TFormTextStyle::Rebuild);
}

void TFormTextStyle::Rebuild() {
    Style.TextFontColor = BTextColour->MapColour();
    Style.TextFontBackColor = BBackColour->MapColour();
    Style.TextFontHalo = ComboBackground->currentIndex() == 1;
    Style.TextFontOpaque = ComboBackground->currentIndex() == 2;
    // The background colour can be chosen only when a halo or a frame is selected.
    BBackColour->setEnabled(ComboBackground->currentIndex() != 0);
    Style.TextFontUnderline = CheckUnderline->isChecked();
    Style.TextFontShadow = CheckShadow->isChecked();
    Style.TextFontAllCaps = CheckAllCaps->isChecked();
    Style.TextFontDblSpace = CheckDblSpace->isChecked();
    // The button caption reads like "Name, 10, жирний, курсив", with the last two only when set.
    QString font = QStringLiteral("%1, %2").arg(Style.TextFontName).arg(Style.TextFontSize);
    if (Style.TextFontBold) font += QStringLiteral(", жирний");
    if (Style.TextFontItalic) font += QStringLiteral(", курсив");
    BFont->setText(font);
    Sample->setPixmap(StyleSamplePixmap(TStyleKind::Text, Style, QSize(150, 50)));
}

// Runs the editor for the kind and copies its Style into style only when accepted; on cancel style
// is left unchanged and false is returned.
bool EditMapStyle(QWidget* parent, TStyleKind kind, TMapStyle& style) {
    switch (kind) {
    case TStyleKind::Symbol: {
        TFormSymbolPick d(style, parent);
        if (RunMapDialog(d) != QDialog::Accepted) return false;
        style = d.Style;
        return true;
    }
    case TStyleKind::Line: {
        TFormLineStyle d(style, false, parent);
        if (RunMapDialog(d) != QDialog::Accepted) return false;
        style = d.Style;
        return true;
    }
    case TStyleKind::Region: {
        TFormRegionStyle d(style, parent);
        if (RunMapDialog(d) != QDialog::Accepted) return false;
        style = d.Style;
        return true;
    }
    case TStyleKind::Text: {
        TFormTextStyle d(style, parent);
        if (RunMapDialog(d) != QDialog::Accepted) return false;
        style = d.Style;
        return true;
    }
    }
    // Reached only for a kind outside the four handled above.
    return false;
}
