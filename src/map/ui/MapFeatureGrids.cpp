/*
 * Builds the two object grids and fills them for one selected object. SingleSelectedFeature picks
 * that object from the whole map. FillFeatureGrids clears both grids and writes one coordinate row
 * per node and one field row per attribute. The hidden columns 4 and 5 hold each row's zero-based
 * ring and node indexes. Whether coordinates are editable is read back from the edit triggers that
 * CreateGridCords set, so FillFeatureGrids expects a grid made by that function.
 */
#include "map/ui/MapFeatureGrids.h"

#include "common/NumberFormat.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// Coordinates typed into the grid: at most 15 characters.
class TCoordDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a QLineEdit editor gets the length limit; any other editor is returned unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setMaxLength(15);
        return w;
    }
};

QTableWidgetItem* Cell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    // Clears only the editable flag and keeps the item's other default flags.
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

QTableWidget* CreateGridCords(QWidget* parent, bool editableCoordinates) {
    auto* grid = new QTableWidget(0, 6, parent);
    grid->setObjectName(QStringLiteral("GridCords"));
    grid->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Таблиця"), QStringLiteral("X"),
                                     QStringLiteral("Y"), QString(), QString()});
    grid->setColumnHidden(4, true);
    grid->setColumnHidden(5, true);
    grid->verticalHeader()->hide();
    // Editable grids get the length-limiting delegate. Read-only grids get NoEditTriggers, which
    // FillFeatureGrids checks to decide whether X and Y cells can be edited.
    if (editableCoordinates)
        grid->setItemDelegate(new TCoordDelegate(grid));
    else
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setWordWrap(false);
    // Rows are the font height plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setColumnWidth(0, 36);
    grid->setColumnWidth(1, 110);
    grid->setColumnWidth(2, 92);
    grid->setColumnWidth(3, 92);
    // The layer name takes what the coordinates leave.
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return grid;
}

QTableWidget* CreateGridFields(QWidget* parent) {
    auto* grid = new QTableWidget(0, 3, parent);
    grid->setObjectName(QStringLiteral("GridFields"));
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Поле"), QStringLiteral("Значення")});
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // In the fields grid the last column, the values, takes the spare width.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 40);
    return grid;
}

TMapFeatureRef SingleSelectedFeature(const TMap& map) {
    TMapFeatureRef found;
    int count = 0;
    // The count spans every layer: one plain object selected on each of two layers gives 2, and
    // the result is then invalid.
    for (int i = 0; i < map.LayerCount(); ++i) {
        TMapLayer* l = map.LayerAt(i);
        // Layers that are not ordinary, are hidden or cannot be selected are skipped. Selected
        // objects that are not plain do not count.
        if (l->Kind != TLayerKind::Normal || !l->Visible || !l->Selectable) continue;
        for (TFeatureKey k : l->Selection())
            if (l->Feature(k).IsPlain()) {
                found = {l, k};
                ++count;
            }
    }
    return count == 1 ? found : TMapFeatureRef{};
}

void FillFeatureGrids(QTableWidget* cords, QTableWidget* fields, const TMapFeatureRef& selected) {
    cords->setRowCount(0);
    fields->setRowCount(0);
    if (!selected.IsValid()) return;
    // Editability follows how CreateGridCords made the grid.
    const bool editable = cords->editTriggers() != QAbstractItemView::NoEditTriggers;
    const TMapFeature& f = *selected.Feature();
    for (int p = 0; p < f.PartCount(); ++p) {
        const TMapPoints& part = f.Parts[static_cast<size_t>(p)];
        size_t count = part.size();
        // A region ring stored with its first node repeated at the end loses that node: 5 stored
        // points with first == last give 4 rows.
        if (f.Type == TFeatureType::Region && count > 1 && part.front() == part.back()) --count;
        for (size_t n = 0; n < count; ++n) {
            const int row = cords->rowCount();
            cords->insertRow(row);
            const QString number =
                p == 0 ? QString::number(n + 1) : QStringLiteral("%1-%2").arg(p + 1).arg(n + 1);
            cords->setItem(row, 0, Cell(number, false));
            cords->setItem(row, 1, Cell(selected.Layer->Name, false));
            cords->setItem(row, 2, Cell(FormatFloatPattern(QStringLiteral("0.####"), part[n].x), editable));
            cords->setItem(row, 3, Cell(FormatFloatPattern(QStringLiteral("0.####"), part[n].y), editable));
            // The hidden cells keep the zero-based indexes p and n, unlike the one-based numbers
            // in "№".
            cords->setItem(row, 4, Cell(QString::number(p), false));
            cords->setItem(row, 5, Cell(QString::number(n), false));
        }
    }
    const TMapDataset& ds = selected.Layer->Dataset();
    // One row per dataset field; each value is read by the object's key and the field name.
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const QString& name = ds.Fields()[static_cast<size_t>(i)].Name;
        fields->insertRow(i);
        fields->setItem(i, 0, Cell(QString::number(i + 1), false));
        fields->setItem(i, 1, Cell(name, false));
        fields->setItem(i, 2, Cell(ds.Text(selected.Key, name), false));
    }
}
