/*
 * Shows the objects found under the cursor as a list, one row per object in the order given, and
 * links hovering and clicking on rows to the map's selection. A row's index is also its index in
 * found_, so the list and the vector must stay in the same order. HoverRow clears the selection on
 * every layer before selecting the hovered object, so at most one object stays selected. ClickRow
 * reuses HoverRow and then accepts the dialog.
 */
#include "mapexchange/ui/TFormSelectLayer.h"

#include "common/Messages.h"
#include "map/MapLayer.h"

#include <QListWidget>
#include <QVBoxLayout>

TFormSelectLayer::TFormSelectLayer(TMap& map, std::vector<TFoundObject> found, QWidget* parent)
    : QDialog(parent), map_(map), found_(std::move(found)) {
    setObjectName(QStringLiteral("TFormSelectLayer"));
    setWindowTitle(QStringLiteral("Вибір шару"));
    ListLayers = new QListWidget(this);
    ListLayers->setObjectName(QStringLiteral("ListLayers"));
    // itemEntered fires without a pressed button only while mouse tracking is on, and that is what
    // lets hovering alone select an object.
    ListLayers->setMouseTracking(true);
    for (const TFoundObject& f : found_)
        ListLayers->addItem(f.LayerName);
    connect(ListLayers, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { HoverRow(ListLayers->row(item)); });
    connect(ListLayers, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ClickRow(ListLayers->row(item)); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ListLayers);
    const int rows = static_cast<int>(found_.size());
    // The height grows with the number of rows and is kept between 60 and 400 pixels. For example,
    // 3 rows with a 16-pixel font give 3*(16+4)+12 = 72.
    resize(220, qBound(60, rows * (ListLayers->fontMetrics().height() + 4) + 12, 400));
}

void TFormSelectLayer::HoverRow(int row) {
    try {
        // The selection is cleared on every layer before the range check, so a row of -1 leaves
        // nothing selected.
        for (int i = 0; i < map_.LayerCount(); ++i)
            if (map_.LayerAt(i)->SelectionCount() > 0) map_.LayerAt(i)->SelectionReplace({});
        if (row >= 0 && row < static_cast<int>(found_.size())) {
            const TMapFeatureRef& f = found_[static_cast<size_t>(row)].Feature;
            // An invalid feature reference selects nothing, but its row still becomes the current
            // row.
            if (f.IsValid()) f.Layer->SelectionReplace({f.Key});
            ListLayers->setCurrentRow(row);
        }
    } catch (const TMapError& e) {
        ShowError(QStringLiteral("MapX \"Виділення об`єкта\"\r") + e.Text());
    }
}

void TFormSelectLayer::ClickRow(int row) {
    // A click outside the rows is ignored, and the dialog stays open.
    if (row < 0 || row >= static_cast<int>(found_.size())) return;
    HoverRow(row);
    accept();
}

void TFormSelectLayer::PlaceAt(const QPoint& pointer) {
    // This uses the current size, so the resize in the constructor has to come first.
    move(pointer.x() - width() / 2, pointer.y() - height() - 25);
}
