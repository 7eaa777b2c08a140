#pragma once
// The style choosers of the map: small editors for the line, region and text parts of a style
// (colours and fonts through Qt's dialogs, line styles and patterns drawn by the map's own
// drawing code), the samples drawn on style buttons, and the custom colours kept in
// "usercolors.dat".
#include "map/MapStyle.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

enum class TStyleKind { Symbol, Line, Region, Text };

// A sample of the style part on a pixmap of the size: a symbol, a line, a region or "Aa".
QPixmap StyleSamplePixmap(TStyleKind kind, const TMapStyle& style, const QSize& size = QSize(36, 22));
QIcon StyleSampleIcon(TStyleKind kind, const TMapStyle& style, const QSize& size = QSize(36, 22));

// The colour dialog with the custom colours of "usercolors.dat" (loaded before, saved after a
// pick; read and write errors are ignored). Replaced by tests. nullopt when cancelled.
using TColourPicker = std::function<std::optional<QColor>(QWidget* parent, const QColor& start)>;
std::optional<QColor> PickMapColour(QWidget* parent, const QColor& start);
void SetMapColourPicker(TColourPicker picker); // empty: the standard colour dialog
void LoadMapCustomColours();
void SaveMapCustomColours();

// Runs a modal dialog of the map (object, style, layer dialogs); tests replace it to drive
// the dialog without an event loop. Returns the dialog's result.
using TMapDialogRunner = std::function<int(QDialog&)>;
int RunMapDialog(QDialog& dialog);
void SetMapDialogRunner(TMapDialogRunner runner); // empty: QDialog::exec

// A button with a colour swatch; clicking picks a new colour.
class TColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit TColourButton(QWidget* parent = nullptr);
    int MapColour() const { return colour_; }
    void SetMapColour(int colour);
signals:
    void Changed();

private:
    int colour_ = 0;
};

// The line style editor ("Стиль лінії") on a copy of a style.
class TFormLineStyle : public QDialog {
    Q_OBJECT
public:
    // region: edits the border of a region instead of a line.
    explicit TFormLineStyle(const TMapStyle& style, bool region = false, QWidget* parent = nullptr);
    TMapStyle Style;
    QComboBox* ComboLineStyle = nullptr;
    TColourButton* BLineColour = nullptr;
    QSpinBox* SpinWidth = nullptr;
    QComboBox* ComboWidthUnit = nullptr;
    QLabel* Sample = nullptr;

private:
    void Rebuild();
    bool region_;
};

// The region style editor ("Стиль області").
class TFormRegionStyle : public QDialog {
    Q_OBJECT
public:
    explicit TFormRegionStyle(const TMapStyle& style, QWidget* parent = nullptr);
    TMapStyle Style;
    QComboBox* ComboPattern = nullptr;
    TColourButton* BForeColour = nullptr;
    TColourButton* BBackColour = nullptr;
    QCheckBox* CheckTransparent = nullptr;
    QPushButton* BBorder = nullptr;
    QLabel* Sample = nullptr;

private:
    void Rebuild();
};

// The text style editor ("Стиль тексту").
class TFormTextStyle : public QDialog {
    Q_OBJECT
public:
    explicit TFormTextStyle(const TMapStyle& style, QWidget* parent = nullptr);
    TMapStyle Style;
    QPushButton* BFont = nullptr;
    TColourButton* BTextColour = nullptr;
    TColourButton* BBackColour = nullptr;
    QComboBox* ComboBackground = nullptr; // none, halo, box
    QCheckBox *CheckShadow = nullptr, *CheckAllCaps = nullptr, *CheckDblSpace = nullptr,
              *CheckUnderline = nullptr;
    QLabel* Sample = nullptr;
    // The font dialog (replaced by tests).
    std::function<std::optional<QFont>(QWidget*, const QFont&)> PickFont;

private:
    void Rebuild();
};

// Edits the part of the style with its editor (the symbol chooser for symbols); true when
// accepted, the style replaced.
bool EditMapStyle(QWidget* parent, TStyleKind kind, TMapStyle& style);
