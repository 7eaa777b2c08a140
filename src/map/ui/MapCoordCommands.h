#pragma once
// The map view's coordinate commands: the menu of "Побудувати межу ( як тимчасовий об'єкт)"
// (construction by coordinates, text, JSON and IN4 imports into "Тимчасовий") and
// "Параметри СК-WGS84".
#include "map/CoordinateFormats.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TFormMapView;
class TFormCK63;
class TFormGeoBuildManual;

enum class TCoordFileKind { Text, Json, In4 };
struct TCoordFileChoice {
    QString Path;
    int Layout = CoordLayoutAuto; // the chosen filter of the text import
};
// The open dialog of an import: starts in the folder remembered for its tag ("Dlgs",
// "Initial" + tag) and remembers the folder of the chosen file. False when cancelled.
bool ChooseCoordinateFile(QWidget* parent, TCoordFileKind kind, TCoordFileChoice* choice);
// The dialog itself (replaced by tests): the initial folder and the filters in; the chosen
// path and filter index (preset to the default one) out.
using TCoordFileDialog = std::function<bool(QWidget* parent, const QString& folder,
                                            const QStringList& filters, int* filterIndex, QString* path)>;
void SetCoordFileDialog(TCoordFileDialog dialog); // empty: the standard file dialog

void ImportTextCoordinates(TFormMapView& view);
void ImportGeoJson(TFormMapView& view);
void ImportIn4(TFormMapView& view);
// "Побудувати по координатам": the construction dialog, then the objects it describes.
void BuildByCoordinates(TFormMapView& view);
// The construction dialog of the view, created on first use.
TFormGeoBuildManual* GeoBuildManualDialog(TFormMapView& view);

// The exports of the object dialogs: the coordinates of the parts to the clipboard in a
// layout, and "Координати у файл JSON" (the save dialog "Зберегти файл", an error box when
// the file cannot be written). False when cancelled or failed.
void CopyCoordinatesToClipboard(const std::vector<TMapPoints>& parts, TCoordExport layout);
bool ExportCoordinatesToJsonFile(QWidget* parent, const std::vector<TMapPoints>& parts);
// The save dialog of the JSON export (replaced by tests): initial folder in, path out.
using TCoordSaveDialog = std::function<bool(QWidget* parent, const QString& folder, QString* path)>;
void SetCoordSaveDialog(TCoordSaveDialog dialog); // empty: the standard file dialog

void RegisterCoordinateCommands(TFormMapView& view, TFormCK63* ck63);
