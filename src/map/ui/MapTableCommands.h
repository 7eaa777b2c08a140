#pragma once
// Map tables in the windows: the open dialog shared by the map view and the wizard's map page,
// and saving a layer's table under another name.
#include <QStringList>

#include <functional>

class QWidget;
class TMapLayer;

// The tags of the dialogs whose folders are remembered ("Dlgs", "Initial" + tag).
constexpr int kDialogTagWizardMapTables = 4;
constexpr int kDialogTagMapTables = 5;

// The filter of the open dialog: MapInfo tables first, then interchange, shape and GeoJSON files.
QString MapTableOpenFilter();
// "Відкрити карту" with multiple choice: starts in the folder remembered for the tag and
// remembers the folder of the chosen files. Empty when cancelled.
QStringList ChooseMapTables(QWidget* parent, int tag);
// The dialogs themselves (replaced by tests): the initial folder and the filter (the proposed
// file for the save dialog) in; the chosen paths out, empty to cancel.
using TMapTableOpenDialog =
    std::function<QStringList(QWidget* parent, const QString& folder, const QString& filter)>;
void SetMapTableOpenDialog(TMapTableOpenDialog dialog); // empty: the standard file dialog
using TMapTableSaveDialog =
    std::function<QString(QWidget* parent, const QString& folder, const QString& proposed)>;
void SetMapTableSaveDialog(TMapTableSaveDialog dialog); // empty: the standard file dialog

// "Зберегти як" for a layer's table: a layer without a file is refused ("Шар "…" не можна
// зберегти"); the save dialog ("Зберегти файл", MapInfo tables) proposes the layer's name;
// the layer's own file is refused ("Ви зберігаєте у той самий файл."); then the table (a
// raster's image with it) is copied. A failure is shown ("Операція: Зберегти шар"). True when
// the copy was written.
bool SaveLayerAsTable(QWidget* parent, const TMapLayer& layer);
