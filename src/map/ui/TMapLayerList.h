#pragma once
// The layer list of a map window (" Шари:"): one checked entry per layer of the map, in the
// map's order, ticked while the layer is visible; ticking sets the visibility. The map view
// and the wizard's map page share it, with its pop-up commands on the chosen entry.
#include <QListWidget>

class TMap;
class TMapCanvas;
class TMapLayer;

class TMapLayerList : public QListWidget {
    Q_OBJECT
public:
    explicit TMapLayerList(TMapCanvas& canvas, QWidget* parent = nullptr);

    // Refills the entries from the map's layers, keeping the chosen one.
    void Refresh();
    // The layer of the chosen entry; null when none is chosen or the layer is gone.
    TMapLayer* CurrentLayer() const;
    // Chooses the entry of the layer (by name); false when there is none.
    bool SelectLayer(const QString& name);

    // "Показати шар повністю": the view fits the chosen layer.
    void ZoomToCurrent();
    // "Показати саме цей шар": the chosen layer visible, every other hidden, the boxes refilled.
    void ShowOnlyCurrent();
    // "Показати/Приховати вузли об`єктів": the node markers of the chosen layer on or off.
    void ToggleNodesOfCurrent();

signals:
    // A layer was shown or hidden from the list (a box, or "Показати саме цей шар" once per
    // layer it changed); its visibility is already set.
    void LayerVisibilityChanged(TMapLayer* layer, bool visible);

private:
    void ItemChanged(QListWidgetItem* item);

    TMapCanvas& canvas_;
    bool filling_ = false;
};
