#pragma once
// The symbol chooser ("Символ"): the kind of symbol, its font, size, colour and background,
// and the character from a grid of codes 32 to 255.
#include "map/MapStyle.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class TColourButton;

class TFormSymbolPick : public QDialog {
    Q_OBJECT
public:
    explicit TFormSymbolPick(const TMapStyle& style, QWidget* parent = nullptr);

    // The style being edited; the caller takes it on "Сохранить".
    TMapStyle Style;

    static const QList<int>& FontSizes(); // 6 ... 120
    static constexpr int kFirstCode = 32;
    static constexpr int kLastCode = 255;
    static constexpr int kLastVectorSymbol = 67;
    static constexpr int kColumns = 16;
    // The code of a grid cell, -1 for none.
    int CodeAt(int row, int column) const;
    // Saves when the values are sound (the button "Сохранить").
    void SaveCommand();
    // Rebuilds the style from the controls and redraws the grid and the sample.
    void Rebuild();

    QComboBox* ComboSymbolType = nullptr;
    QComboBox* ComboFont = nullptr;
    QCheckBox* CheckSymbolFonts = nullptr;
    QComboBox* ComboSize = nullptr;
    TColourButton* BColour = nullptr;
    QCheckBox *CheckBold = nullptr, *CheckItalic = nullptr, *CheckShadow = nullptr;
    QRadioButton *RadioNone = nullptr, *RadioHalo = nullptr, *RadioBox = nullptr;
    TColourButton* BBackColour = nullptr;
    QTableWidget* GridChars = nullptr;
    QLabel* Sample = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;
    QTimer* FontTimer = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFonts();
    void FillGrid();
    void UpdateEnabled();
    int LastCode() const;
    bool filling_ = false;
};
