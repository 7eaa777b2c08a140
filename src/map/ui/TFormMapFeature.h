#pragma once
// The dialogs of one map object: the region, line, point and text dialogs show and edit its
// geometry, style and text on a copy; the caller writes the copy back to the map.
#include "map/MapFeature.h"
#include "map/ui/MapStyleEditors.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TFormMapFeatureBase : public QDialog {
    Q_OBJECT
public:
    // Shows the feature of the layer; the style copy is the feature's style.
    virtual void Fill(const TMapFeature& feature, const QString& layerName);
    // Checks the values and builds the changed feature from the copy; false (with a balloon on
    // the first bad value) when a value is not sound.
    virtual bool Collect(TMapFeature& feature) = 0;
    // On a layer that cannot be edited: nothing can be changed, "Закрити" only.
    virtual void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }

    // "Зберегти": the dialog closes only when Collect succeeds.
    void SaveCommand();
    void PickStyle();
    // The feature as it was filled, with the dialog's changes once saved.
    TMapFeature Feature;
    TMapStyle Style;

    QLabel* LabelLayerName = nullptr;
    QPushButton* BStyle = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;
    QAction* bsave = nullptr;

protected:
    TFormMapFeatureBase(const QString& name, const QString& caption, TStyleKind kind, QWidget* parent);
    void DrawStyleSample();
    // The bottom row (layer name, style button, "Зберегти", "Скасувати").
    QLayout* MakeBottomRow();
    void done(int r) override;
    virtual int& RememberedHeight() = 0;
    TStyleKind kind_;
    bool readOnly_ = false;
};

// The node grid and statistics shared by the region and line dialogs.
class TFormMapFeaturePoly : public TFormMapFeatureBase {
    Q_OBJECT
public:
    void Fill(const TMapFeature& feature, const QString& layerName) override;
    bool Collect(TMapFeature& feature) override;
    void SetReadOnly(bool readOnly) override;

    QPlainTextEdit* MemoStat = nullptr;
    QTableWidget* ListXY = nullptr;
    QMenu* PopupMenuXY = nullptr;

protected:
    TFormMapFeaturePoly(const QString& name, const QString& caption, TStyleKind kind, QWidget* parent);
    void BuildPopup(bool region);
    QWidget* MakeGridAndStats();
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void FitColumns();
};

class TFormMapFeatureRegion : public TFormMapFeaturePoly {
    Q_OBJECT
public:
    explicit TFormMapFeatureRegion(QWidget* parent = nullptr);

protected:
    int& RememberedHeight() override;
};

class TFormMapFeaturePLine : public TFormMapFeaturePoly {
    Q_OBJECT
public:
    explicit TFormMapFeaturePLine(QWidget* parent = nullptr);
    void Fill(const TMapFeature& feature, const QString& layerName) override;
    bool Collect(TMapFeature& feature) override;
    void SetReadOnly(bool readOnly) override;
    QCheckBox* CheckSmooth = nullptr;

protected:
    int& RememberedHeight() override;
};

class TFormMapFeatureSymbol : public TFormMapFeatureBase {
    Q_OBJECT
public:
    explicit TFormMapFeatureSymbol(QWidget* parent = nullptr);
    void Fill(const TMapFeature& feature, const QString& layerName) override;
    bool Collect(TMapFeature& feature) override;
    void SetReadOnly(bool readOnly) override;
    QLineEdit* EditX = nullptr;
    QLineEdit* EditY = nullptr;

protected:
    int& RememberedHeight() override;
};

class TFormMapFeatureText : public TFormMapFeatureBase {
    Q_OBJECT
public:
    explicit TFormMapFeatureText(QWidget* parent = nullptr);
    void Fill(const TMapFeature& feature, const QString& layerName) override;
    bool Collect(TMapFeature& feature) override;
    void SetReadOnly(bool readOnly) override;
    QPlainTextEdit* MemoText = nullptr;
    QLineEdit* EditX = nullptr;
    QLineEdit* EditY = nullptr;
    QSpinBox* SpinRotation = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    int& RememberedHeight() override;
};

// The dialog for a feature type, or null for the types without one.
TFormMapFeatureBase* CreateFeatureDialog(TFeatureType type, QWidget* parent);
// The text of a memo for a text feature: carriage returns removed, one trailing line feed removed.
QString TextFromMemo(const QString& memo);
