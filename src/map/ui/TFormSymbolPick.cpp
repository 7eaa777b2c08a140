/*
 * Edits the symbol part of a map style: the symbol type, font, size, colour, bold, italic and
 * shadow, the background, and the character picked from a grid of shapes. Each control change
 * calls Rebuild, which copies the controls into the dialog's own Style copy, sets which controls
 * are enabled, and redraws the grid and the sample. The filling_ flag stops Rebuild and the grid's
 * cell handler from acting while the code itself fills controls. Font changes are delayed by a
 * single-shot timer, and the font lists plus the symbol-only choice are kept for the life of the
 * program, so every dialog shares them. SaveCommand checks the font and size, applies any pending
 * change and accepts, leaving the result in Style.
 */
#include "map/ui/TFormSymbolPick.h"

#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "map/MapRenderer.h"
#include "map/ui/MapStyleEditors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Kept until the program ends.
struct TFontListState {
    // Because the state is a function-local static, the last choice of the symbol-only checkbox
    // carries over to the next dialog.
    bool SymbolOnly = false;
    QStringList All, Symbols;
    bool Loaded = false;
};

// The families are read only on the first call, so fonts installed later are not listed. Families
// whose names start with "WST_" are left out of the symbol list even when they report the Symbol
// writing system.
TFontListState& FontState() {
    static TFontListState s;
    if (!s.Loaded) {
        s.Loaded = true;
        s.All = QFontDatabase::families();
        for (const QString& f : s.All)
            if (!f.startsWith(QLatin1String("WST_")) &&
                QFontDatabase::writingSystems(f).contains(QFontDatabase::Symbol))
                s.Symbols << f;
    }
    return s;
}

// Side of a grid cell in pixels. Icons are drawn 4 px smaller so they fit inside their cells.
constexpr int kCell = 26;

} // namespace

// The standard sizes offered. ComboSize is editable, so other whole numbers can be typed.
const QList<int>& TFormSymbolPick::FontSizes() {
    static const QList<int> kSizes{6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 24, 36, 48, 72, 100, 120};
    return kSizes;
}

TFormSymbolPick::TFormSymbolPick(const TMapStyle& style, QWidget* parent) : QDialog(parent), Style(style) {
    setObjectName(QStringLiteral("TFormSymbolPick"));
    setWindowTitle(QStringLiteral("Символ"));
    // Held until the controls show the style, so nothing copies half-filled values into Style.
    // Rebuild runs once at the end.
    filling_ = true;

    ComboSymbolType = new QComboBox(this);
    ComboSymbolType->setObjectName(QStringLiteral("ComboSymbolType"));
    // The index of each entry is used as the style's SymbolType value (compared with SymbolFont,
    // SymbolBitmap and SymbolVector), so the order of the entries must follow those constants.
    ComboSymbolType->addItems(
        {QStringLiteral("Обычный"), QStringLiteral("Растровый"), QStringLiteral("Векторный")});
    ComboFont = new QComboBox(this);
    ComboFont->setObjectName(QStringLiteral("ComboFont"));
    ComboFont->setMinimumWidth(200);
    CheckSymbolFonts = new QCheckBox(QStringLiteral("только символьные шрифты"), this);
    CheckSymbolFonts->setObjectName(QStringLiteral("CheckSymbolFonts"));
    ComboSize = new QComboBox(this);
    ComboSize->setObjectName(QStringLiteral("ComboSize"));
    ComboSize->setEditable(true);
    for (int s : FontSizes())
        ComboSize->addItem(QString::number(s));
    BColour = new TColourButton(this);
    BColour->setObjectName(QStringLiteral("BColour"));
    CheckBold = new QCheckBox(QStringLiteral("Жирный"), this);
    CheckItalic = new QCheckBox(QStringLiteral("Курсив"), this);
    CheckShadow = new QCheckBox(QStringLiteral("Тень"), this);
    RadioNone = new QRadioButton(QStringLiteral("Нет"), this);
    RadioHalo = new QRadioButton(QStringLiteral("Кайма"), this);
    RadioBox = new QRadioButton(QStringLiteral("Рамка"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(RadioNone);
    group->addButton(RadioHalo);
    group->addButton(RadioBox);
    BBackColour = new TColourButton(this);
    BBackColour->setObjectName(QStringLiteral("BBackColour"));

    GridChars = new QTableWidget(this);
    GridChars->setObjectName(QStringLiteral("GridChars"));
    GridChars->setColumnCount(kColumns);
    GridChars->horizontalHeader()->hide();
    GridChars->verticalHeader()->hide();
    GridChars->horizontalHeader()->setDefaultSectionSize(kCell);
    GridChars->verticalHeader()->setDefaultSectionSize(kCell);
    GridChars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridChars->setSelectionMode(QAbstractItemView::SingleSelection);
    GridChars->setIconSize(QSize(kCell - 4, kCell - 4));
    // Room for kColumns cells plus 24 px for the frame and scroll bar.
    GridChars->setMinimumWidth(kColumns * kCell + 24);
    GridChars->setMinimumHeight(8 * kCell);
    // Lets eventFilter wrap the Left and Right arrow keys across rows.
    GridChars->installEventFilter(this);

    Sample = new QLabel(this);
    Sample->setObjectName(QStringLiteral("Sample"));
    Sample->setFrameShape(QFrame::StyledPanel);
    Sample->setFixedSize(96, 96);
    Sample->setAlignment(Qt::AlignCenter);
    BSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    BCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Тип символа:"), this), 0, 0);
    form->addWidget(ComboSymbolType, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Шрифт:"), this), 1, 0);
    form->addWidget(ComboFont, 1, 1);
    form->addWidget(CheckSymbolFonts, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Размер:"), this), 3, 0);
    form->addWidget(ComboSize, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("Цвет:"), this), 4, 0);
    form->addWidget(BColour, 4, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(CheckBold);
    checks->addWidget(CheckItalic);
    checks->addWidget(CheckShadow);
    form->addLayout(checks, 5, 1);
    auto* backBox = new QGroupBox(QStringLiteral("Фон"), this);
    auto* back = new QHBoxLayout(backBox);
    back->addWidget(RadioNone);
    back->addWidget(RadioHalo);
    back->addWidget(RadioBox);
    back->addWidget(BBackColour);
    form->addWidget(backBox, 6, 0, 1, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(Sample);
    side->addStretch(1);
    side->addWidget(BSave);
    side->addWidget(BCancel);
    auto* upper = new QHBoxLayout;
    upper->addLayout(form, 1);
    upper->addLayout(side);
    auto* top = new QVBoxLayout(this);
    top->addLayout(upper);
    top->addWidget(GridChars, 1);

    // Each font text change restarts the 150 ms timer, so stepping through the font list rebuilds
    // the grid once the choice settles.
    FontTimer = new QTimer(this);
    FontTimer->setSingleShot(true);
    FontTimer->setInterval(150);

    // Fill from the style.
    ComboSymbolType->setCurrentIndex(std::clamp(style.SymbolType, 0, 2));
    CheckSymbolFonts->setChecked(FontState().SymbolOnly);
    FillFonts();
    // Size and colour are read from the fields of the current type. The other types' fields stay
    // in Style unchanged.
    const int size = style.SymbolType == SymbolVector   ? style.SymbolVectorSize
                     : style.SymbolType == SymbolBitmap ? style.SymbolBitmapSize
                                                        : style.SymbolFontSize;
    ComboSize->setCurrentText(QString::number(size));
    BColour->SetMapColour(style.SymbolType == SymbolVector   ? style.SymbolVectorColor
                          : style.SymbolType == SymbolBitmap ? style.SymbolBitmapColor
                                                             : style.SymbolFontColor);
    CheckBold->setChecked(style.SymbolFontBold);
    CheckItalic->setChecked(style.SymbolFontItalic);
    CheckShadow->setChecked(style.SymbolFontShadow);
    (style.SymbolFontOpaque ? RadioBox : style.SymbolFontHalo ? RadioHalo : RadioNone)->setChecked(true);
    BBackColour->SetMapColour(style.SymbolFontBackColor);
    filling_ = false;
    Rebuild();
    resize(560, 620);

    auto rebuild = [this] { Rebuild(); };
    connect(ComboSymbolType, &QComboBox::currentIndexChanged, this, rebuild);
    connect(ComboSize, &QComboBox::currentTextChanged, this, rebuild);
    connect(BColour, &TColourButton::Changed, this, rebuild);
    connect(BBackColour, &TColourButton::Changed, this, rebuild);
    for (QCheckBox* c : {CheckBold, CheckItalic, CheckShadow})
        connect(c, &QCheckBox::toggled, this, rebuild);
    for (QRadioButton* r : {RadioNone, RadioHalo, RadioBox})
        connect(r, &QRadioButton::toggled, this, rebuild);
    connect(ComboFont, &QComboBox::currentTextChanged, this, [this] { FontTimer->start(); });
    connect(FontTimer, &QTimer::timeout, this, rebuild);
    connect(CheckSymbolFonts, &QCheckBox::toggled, this, [this](bool on) {
        FontState().SymbolOnly = on;
        FillFonts();
        Rebuild();
    });
    // Choosing a cell sets the character and redraws only the sample, not the whole grid. It is
    // ignored while FillGrid sets the current cell, and for empty cells past the last code.
    connect(GridChars, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (filling_) return;
        const int code = CodeAt(row, column);
        if (code < 0) return;
        Style.SymbolCharacter = code;
        Sample->setPixmap(StyleSamplePixmap(TStyleKind::Symbol, Style, QSize(90, 90)));
    });
    connect(GridChars, &QTableWidget::cellDoubleClicked, this, [this] { SaveCommand(); });
    connect(BSave, &QPushButton::clicked, this, &TFormSymbolPick::SaveCommand);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Saves and restores the previous filling_ value, so a call from inside another guarded section
// leaves that guard in place. On the first fill the combo is empty, so the style's font name is
// looked up instead. MatchFixedString makes the lookup case-insensitive. A name missing from the
// new list gives index -1 and an empty combo, and Rebuild then keeps the old SymbolFontName.
void TFormSymbolPick::FillFonts() {
    const bool was = filling_;
    filling_ = true;
    const QString current =
        ComboFont->currentText().isEmpty() ? Style.SymbolFontName : ComboFont->currentText();
    ComboFont->clear();
    ComboFont->addItems(FontState().SymbolOnly ? FontState().Symbols : FontState().All);
    const int i = ComboFont->findText(current, Qt::MatchFixedString);
    ComboFont->setCurrentIndex(i);
    filling_ = was;
}

int TFormSymbolPick::LastCode() const {
    return ComboSymbolType->currentIndex() == SymbolVector ? kLastVectorSymbol : kLastCode;
}

// Codes run row by row from kFirstCode. Row 2, column 3 is kFirstCode + 2*kColumns + 3. A negative
// row or column (no current cell) gives -1, and so do the cells of the last row that lie past
// LastCode.
int TFormSymbolPick::CodeAt(int row, int column) const {
    if (row < 0 || column < 0) return -1;
    const int first = kFirstCode;
    const int code = first + row * kColumns + column;
    return code <= LastCode() ? code : -1;
}

// Font name, style and background controls apply only to font symbols. Size and colour apply to
// font and vector symbols. The background colour needs the box option, and bitmap symbols have no
// grid.
void TFormSymbolPick::UpdateEnabled() {
    const int type = ComboSymbolType->currentIndex();
    const bool font = type == SymbolFont;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboFont, CheckSymbolFonts, CheckBold, CheckItalic,
                                                      CheckShadow, RadioNone, RadioHalo, RadioBox})
        w->setEnabled(font);
    BBackColour->setEnabled(font && RadioBox->isChecked());
    ComboSize->setEnabled(font || type == SymbolVector);
    BColour->setEnabled(font || type == SymbolVector);
    GridChars->setEnabled(type != SymbolBitmap);
}

// A size is taken only when it is a whole number in 1..1000. Otherwise the previous size stays, so
// "12.5" or text still being typed leaves Style unchanged. For a bitmap symbol only the type is
// stored.
void TFormSymbolPick::Rebuild() {
    if (filling_) return;
    const int type = ComboSymbolType->currentIndex();
    Style.SymbolType = type;
    bool ok = false;
    const double size = ParseNumber(ComboSize->currentText().trimmed(), &ok);
    const int colour = BColour->MapColour();
    if (type == SymbolFont) {
        if (!ComboFont->currentText().isEmpty()) Style.SymbolFontName = ComboFont->currentText();
        if (ok && size == std::floor(size) && size > 0 && size <= 1000)
            Style.SymbolFontSize = static_cast<int>(size);
        Style.SymbolFontColor = colour;
        Style.SymbolFontBold = CheckBold->isChecked();
        Style.SymbolFontItalic = CheckItalic->isChecked();
        Style.SymbolFontShadow = CheckShadow->isChecked();
        Style.SymbolFontHalo = RadioHalo->isChecked();
        Style.SymbolFontOpaque = RadioBox->isChecked();
        Style.SymbolFontBackColor = BBackColour->MapColour();
    } else if (type == SymbolVector) {
        if (ok && size == std::floor(size) && size > 0 && size <= 1000)
            Style.SymbolVectorSize = static_cast<int>(size);
        Style.SymbolVectorColor = colour;
        // A character outside the vector range, such as one kept from a font symbol, is reset to
        // 35 when the type becomes vector.
        if (Style.SymbolCharacter > kLastVectorSymbol || Style.SymbolCharacter < kFirstCode)
            Style.SymbolCharacter = 35;
    }
    UpdateEnabled();
    FillGrid();
    Sample->setPixmap(StyleSamplePixmap(TStyleKind::Symbol, Style, QSize(90, 90)));
}

// The row count rounds up. With 100 codes and 16 columns there would be 7 rows, the last holding 4
// cells, and CodeAt returns -1 for the empty ones.
void TFormSymbolPick::FillGrid() {
    const bool was = filling_;
    filling_ = true;
    const int first = kFirstCode;
    const int count = LastCode() - first + 1;
    const int rows = (count + kColumns - 1) / kColumns;
    GridChars->clearContents();
    GridChars->setRowCount(rows);
    // The grid draws from a copy with fixed sizes and no rotation, so Style keeps the user's size
    // and rotation.
    TMapStyle cell = Style;
    // The grid shows the shapes at a size that fits the cells.
    cell.SymbolFontSize = 12;
    cell.SymbolVectorSize = 10;
    cell.SymbolFontRotation = 0;
    for (int i = 0; i < count; ++i) {
        cell.SymbolCharacter = first + i;
        auto* item = new QTableWidgetItem;
        item->setIcon(StyleSampleIcon(TStyleKind::Symbol, cell, QSize(kCell - 4, kCell - 4)));
        item->setToolTip(QString::number(first + i));
        item->setData(Qt::UserRole, first + i);
        GridChars->setItem(i / kColumns, i % kColumns, item);
    }
    // The current cell is set while filling_ is held, so the cell handler does not write the
    // character again. A character outside the range leaves no current cell.
    const int at = Style.SymbolCharacter - first;
    if (at >= 0 && at < count) GridChars->setCurrentCell(at / kColumns, at % kColumns);
    filling_ = was;
}

// Left in the first column moves to the last filled cell of the row above, or of the last row when
// at the top. Right in the last column, or before an empty cell, moves to the start of the next
// row, or of the first row. Other keys behave as usual.
bool TFormSymbolPick::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GridChars && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const int row = GridChars->currentRow(), column = GridChars->currentColumn();
        const int rows = GridChars->rowCount();
        if (k->key() == Qt::Key_Left && column == 0 && row >= 0) {
            const int r = row > 0 ? row - 1 : rows - 1;
            int c = kColumns - 1;
            // Steps back past the empty cells at the end of a short last row.
            while (c > 0 && CodeAt(r, c) < 0)
                --c;
            GridChars->setCurrentCell(r, c);
            return true;
        }
        if (k->key() == Qt::Key_Right && row >= 0 &&
            (column == kColumns - 1 || CodeAt(row, column + 1) < 0)) {
            GridChars->setCurrentCell(row + 1 < rows ? row + 1 : 0, 0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The checks use the same rules as Rebuild, so a size that Rebuild would ignore is refused here
// instead of being saved unnoticed. Bitmap symbols skip both checks.
void TFormSymbolPick::SaveCommand() {
    const int type = ComboSymbolType->currentIndex();
    const QString error = QStringLiteral("Ошибка");
    if (type == SymbolFont && ComboFont->currentText().trimmed().isEmpty()) {
        ShowBalloon(error, QStringLiteral("Не введено значение."), 3, ComboFont);
        return;
    }
    if (type == SymbolFont || type == SymbolVector) {
        bool ok = false;
        const double size = ParseNumber(ComboSize->currentText().trimmed(), &ok);
        if (!ok || size != std::floor(size) || size <= 0 || size > 1000) {
            ShowBalloon(error, QStringLiteral("Значение должно быть числом."), 3, ComboSize);
            return;
        }
    }
    // Applies a font change still waiting on the timer before the dialog closes with Style.
    FontTimer->stop();
    Rebuild();
    accept();
}
