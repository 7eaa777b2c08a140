#pragma once
#include "map/MapStyle.h"
#include "map/MapTypes.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class QTableWidget;

// "Побудова за координатами": a list of coordinates typed, pasted or read from a text file,
// and what to build from it (points, a line or a polygon). Created on first use; keeps its
// contents between uses.
class TFormGeoBuildManual : public QDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildManual(QWidget* parent = nullptr);

    enum TAction { ActionPoint = 0, ActionLine = 1, ActionRegion = 2 };
    TAction Action() const;
    // The rows as map points (the columns swapped for "Геодезичні"); only after a successful "Ок".
    std::vector<TMapPoint> Pairs() const;
    // The style of the objects (a copy of the map's default style at first).
    TMapStyle Style;
    void SetStyle(const TMapStyle& style);

    // Rows of texts into the grid (the grid is emptied first).
    void SetRows(const QList<QPair<QString, QString>>& rows);
    QList<QPair<QString, QString>> Rows() const;

    void AddNode();
    void DeleteNode();
    void DeleteAllNodes();
    void MoveNode(int delta);
    void ImportCommand();
    void PasteCommand();
    void OkCommand();

    QComboBox* ComboBoxAction = nullptr;
    QComboBox* ComboBoxCoordType = nullptr;
    QTableWidget* ListPolygonXY = nullptr;
    QPushButton *BAdd = nullptr, *BDel = nullptr, *BDelAll = nullptr, *BMoveUp = nullptr,
                *BMoveDown = nullptr, *BImport = nullptr, *BPasteClipboard = nullptr;
    QPushButton *BPickStyleSymbol = nullptr, *BPickStyleLine = nullptr, *BPickStyleRegion = nullptr;
    QPushButton *BOk = nullptr, *BCancel = nullptr;

private:
    void PickStyle(int which);
    void DrawStyleSamples();
    // Fills the grid from coordinate text lines; false (grid unchanged) with the message shown.
    bool FillFromLines(const QStringList& lines, int layout, bool clipboard);
};
