#pragma once
// The layer settings ("Параметри шару"), its label settings ("Налаштування підписів") and the
// expression builder ("Запрос").
#include "map/MapLayer.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TMap;

// The description of a layer's coordinate system for "Проекція: " (a table's own system, else
// the layer's); the map view sets one that names it from the projection catalogue. By default a
// plain description of the layer's system.
using TCoordSysDescriber = std::function<QString(const TMapLayer&)>;
void SetCoordSysDescriber(TCoordSysDescriber describer);
QString DescribeLayerCoordSys(const TMapLayer& layer);

class TFormLayerProperty : public QDialog {
    Q_OBJECT
public:
    TFormLayerProperty(TMap& map, TMapLayer& layer, QWidget* parent = nullptr);

    // Checks the fields and writes the settings into the layer; false (with a balloon) when a
    // value is refused.
    bool SaveCommand();
    void OpenLabelSettings();
    // BClearCustomLabels: asks, then puts every label of the layer moved by hand back in its
    // automatic place; false when not confirmed.
    bool ClearCustomLabels();
    void UpdateEnabled();

    // The working copy of the label settings.
    TLabelProperties Labels;
    TMapStyle Style;

    QCheckBox *CheckVisible = nullptr, *CheckEditable = nullptr, *CheckSelectable = nullptr,
              *CheckAutoLabel = nullptr;
    QPushButton* BLabelSettings = nullptr;
    QToolButton* BClearCustomLabels = nullptr;
    QCheckBox* CheckZoom = nullptr;
    QLineEdit *EditZoomMin = nullptr, *EditZoomMax = nullptr;
    QCheckBox* CheckOverrideStyle = nullptr;
    QPushButton *BStyleSymbol = nullptr, *BStyleLine = nullptr, *BStyleRegion = nullptr,
                *BStyleText = nullptr;
    QCheckBox *CheckShowDirection = nullptr, *CheckShowNodes = nullptr, *CheckShowCentroids = nullptr;
    QPlainTextEdit* MemoStat = nullptr;
    QPushButton *BSave = nullptr, *BCancel = nullptr;

private:
    void DrawSamples();
    TMap& map_;
    TMapLayer& layer_;
    bool cosmetic_ = false, raster_ = false, labelsOffered_ = true;
};

class TFormLabelProperty : public QDialog {
    Q_OBJECT
public:
    // labels: the working copy, changed on "Зберегти"; dataset: the label dataset (may be null).
    TFormLabelProperty(TLabelProperties& labels, TMapDataset* dataset, QWidget* parent = nullptr);

    bool SaveCommand();
    void BuildExpression();
    // 0 centre, 1..8 around it.
    int Position() const;

    QCheckBox* CheckVisible = nullptr;
    QCheckBox* CheckZoom = nullptr;
    QLineEdit *EditZoomMin = nullptr, *EditZoomMax = nullptr;
    QComboBox* ComboField = nullptr;
    QPushButton* BBuild = nullptr;
    QPushButton *BTextStyle = nullptr, *BLineStyle = nullptr;
    QRadioButton *RadioNoLine = nullptr, *RadioLine = nullptr, *RadioArrow = nullptr;
    QButtonGroup* Anchor = nullptr; // ids are the positions
    QCheckBox* CheckParallel = nullptr;
    QLineEdit* EditOffset = nullptr;
    QCheckBox *CheckDuplicate = nullptr, *CheckOverlap = nullptr, *CheckPartial = nullptr;
    QLineEdit* EditMax = nullptr;
    QPushButton *BSave = nullptr, *BCancel = nullptr;

private:
    void DrawSamples();
    TLabelProperties& labels_;
    TLabelProperties work_;
    TMapDataset* dataset_;
};

class TFormQueryBuild : public QDialog {
    Q_OBJECT
public:
    TFormQueryBuild(TMapDataset& dataset, const QString& text, QWidget* parent = nullptr);

    // Inserts the entry at the caret by the builder's rules.
    void InsertEntry(const QString& entry);
    // "OK": adds the computed field; false (after the error box) when the map refuses it.
    bool OkCommand();
    // The field added or found by OK.
    QString FieldName;

    QPlainTextEdit* EditExpression = nullptr;
    QComboBox *ComboFunctions = nullptr, *ComboColumns = nullptr, *ComboOperators = nullptr,
              *ComboUnits = nullptr;
    QPushButton *BOk = nullptr, *BCancel = nullptr;

private:
    TMapDataset& dataset_;
};
