/*
 * Runs the map view's coordinate commands. Each import picks a file through ChooseCoordinateFile,
 * which uses a test hook when one is set and otherwise a standard dialog. The objects it reads
 * then go to PlaceObjects, which adds them to the temporary layer as one recorded map edit and
 * zooms to the selection. Construction by coordinates reuses a single dialog and builds the
 * objects itself before the same placing. The exports write to the clipboard or, through a
 * replaceable save dialog, to a GeoJSON file. RegisterCoordinateCommands binds these commands to
 * menu captions and captures the view by reference, so the view must outlive its handlers.
 */
#include "map/ui/MapCoordCommands.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "map/CoordinateImport.h"
#include "map/MapLayers.h"
#include "map/ViewTransform.h"
#include "map/ui/TFormCK63.h"
#include "map/ui/TFormGeoBuildManual.h"
#include "map/ui/TFormMapView.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

// A function-local static that stays empty until SetCoordFileDialog fills it; while empty, the
// standard dialog is used.
TCoordFileDialog& FileDialogHook() {
    static TCoordFileDialog hook;
    return hook;
}

bool StandardFileDialog(QWidget* parent, const QString& folder, const QStringList& filters, int* filterIndex,
                        QString* path) {
    QFileDialog dlg(parent, QStringLiteral("Відкрити файл"));
    dlg.setObjectName(QStringLiteral("OpenDialogCoord"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters(filters);
    // The preset filter is applied only when the index falls within the list.
    if (*filterIndex >= 0 && *filterIndex < filters.size()) dlg.selectNameFilter(filters[*filterIndex]);
    if (!folder.isEmpty()) dlg.setDirectory(folder);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    *path = dlg.selectedFiles().first();
    *filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter()));
    return true;
}

// The map view's temporary layer, or null with a message.
TMapLayer* TemporaryLayer(TFormMapView& view) {
    // The layer's name comes from the map's roles, so the lookup and the warning both name that
    // role's layer.
    const QString name = view.Map().Roles.Temporary;
    TMapLayer* layer = view.FindLayer(name);
    if (!layer)
        ShowWarning(QStringLiteral("На карті немає шару \"") + name +
                    QStringLiteral("\": спочатку відкрийте обмінний файл."));
    return layer;
}

// Adds the objects, selects them and shows them; the messages of every outcome. A note of the reader
// (what it skipped) follows a successful import, or the "nothing found" message.
// The objects added are one edit of the map, named by the text.
void PlaceObjects(TFormMapView& view, const QString& text, const std::vector<TImportedObject>& objects,
                  const TMapStyle& style, bool checkFirstPoint, bool outOfBoundsIsWarning,
                  const QString& note = QString()) {
    TMapLayer* layer = TemporaryLayer(view);
    if (!layer) return;
    if (objects.empty()) {
        // The reader's note follows the message after a carriage return.
        ShowInfo(note.isEmpty() ? kCoordMsgNothingFound : kCoordMsgNothingFound + QLatin1Char('\r') + note);
        return;
    }
    std::vector<TFeatureKey> added;
    QString error;
    bool placed = false;
    // The add runs inside RecordMapEdit, so the added objects form one edit of the temporary
    // layer, named by the text.
    view.RecordMapEdit(text, {layer->Name}, [&] {
        placed = AddImportedObjects(view.Map(), *layer, objects, style, checkFirstPoint, &added, &error);
    });
    if (!placed) {
        // An out-of-bounds error is shown as a warning only when the caller asks for it; any other
        // error, or the same error when not asked, gets an error box.
        if (outOfBoundsIsWarning && error == kCoordMsgOutOfBounds)
            ShowWarning(error);
        else
            ShowError(error);
        return;
    }
    const TMapRect b = SelectionBounds(*layer);
    // The margin is 8% of the longer side plus 20 units: a 100 x 50 selection is inflated by 28.
    if (!b.IsEmpty()) ZoomToRect(view.View(), b.Inflated(std::max(b.Width(), b.Height()) * 0.08 + 20));
    view.RefreshMap();
    // The reader's note appears only after objects were placed, as a warning.
    if (!note.isEmpty()) ShowWarning(note);
}

} // namespace

void SetCoordFileDialog(TCoordFileDialog dialog) {
    FileDialogHook() = std::move(dialog);
}

bool ChooseCoordinateFile(QWidget* parent, TCoordFileKind kind, TCoordFileChoice* choice) {
    QStringList filters;
    // JSON and IN4 offer a single filter, so their index stays 0; their own tags replace the text
    // tag below.
    int tag = kDialogTagTextImport, index = 0;
    switch (kind) {
    case TCoordFileKind::Text:
        for (const QString& n : CoordLayoutNames())
            filters << n + QStringLiteral(" (*.txt *.csv)");
        index = CoordLayoutAuto - 1;
        break;
    case TCoordFileKind::Json:
        filters << QStringLiteral("json, geojson (*.json *.geojson)");
        tag = kDialogTagJsonImport;
        break;
    case TCoordFileKind::In4:
        filters << QStringLiteral("Обмінний файл IN4 (*.in4)");
        tag = kDialogTagIn4Import;
        break;
    }
    QString path;
    const TCoordFileDialog& hook = FileDialogHook();
    const bool chosen = hook ? hook(parent, ReadDialogFolder(tag), filters, &index, &path)
                             : StandardFileDialog(parent, ReadDialogFolder(tag), filters, &index, &path);
    // After a cancel, or when no path came back, no folder is remembered.
    if (!chosen || path.isEmpty()) return false;
    WriteDialogFolder(tag, QFileInfo(path).absolutePath());
    choice->Path = path;
    // Non-text kinds, and a filter that was not found (-1), both read with the automatic layout.
    choice->Layout = kind == TCoordFileKind::Text && index >= 0 ? index + 1 : CoordLayoutAuto;
    return true;
}

void ImportTextCoordinates(TFormMapView& view) {
    TCoordFileChoice choice;
    if (!ChooseCoordinateFile(&view, TCoordFileKind::Text, &choice)) return;
    std::vector<TImportedObject> objects;
    QString error;
    if (!ReadTextCoordinateFile(choice.Path, choice.Layout, &objects, &error)) {
        ShowError(error);
        return;
    }
    const TMapLayer* layer = view.FindLayer(view.Map().Roles.Temporary);
    // The text import draws in the temporary layer's style when the layer exists, otherwise in the
    // map default. It is the only import that checks the first point against the map's bounds.
    PlaceObjects(view, QStringLiteral("імпорт координат з текстового файлу"), objects,
                 layer ? layer->Style : view.Map().DefaultStyle, true, false);
}

void ImportGeoJson(TFormMapView& view) {
    TCoordFileChoice choice;
    if (!ChooseCoordinateFile(&view, TCoordFileKind::Json, &choice)) return;
    std::vector<TImportedObject> objects;
    QString error, note;
    if (!ReadGeoJsonFile(choice.Path, &objects, &error, &note)) {
        ShowError(error);
        return;
    }
    // JSON objects always take the map's default style.
    PlaceObjects(view, QStringLiteral("імпорт координат з JSON"), objects, view.Map().DefaultStyle, false,
                 false, note);
}

void ImportIn4(TFormMapView& view) {
    TCoordFileChoice choice;
    if (!ChooseCoordinateFile(&view, TCoordFileKind::In4, &choice)) return;
    std::vector<TImportedObject> objects;
    QString error, caption, note;
    if (!ReadIn4File(choice.Path, &objects, &error, &caption, &note)) {
        // IN4 errors carry their own caption from the reader.
        ShowError(caption, error);
        return;
    }
    const TMapLayer* layer = view.FindLayer(view.Map().Roles.Temporary);
    PlaceObjects(view, QStringLiteral("імпорт ділянки з IN4"), objects,
                 layer ? layer->Style : view.Map().DefaultStyle, false, false, note);
}

TFormGeoBuildManual* GeoBuildManualDialog(TFormMapView& view) {
    // One dialog is kept across calls through a QPointer, which becomes null if the dialog is
    // deleted, so a new one is made then. It is parented to the view of the first call. Its style
    // is set only when it is created, so the choices of earlier uses carry over.
    static QPointer<TFormGeoBuildManual> dialog;
    if (!dialog) {
        dialog = new TFormGeoBuildManual(&view);
        dialog->SetStyle(view.Map().DefaultStyle);
    }
    return dialog;
}

void BuildByCoordinates(TFormMapView& view) {
    TFormGeoBuildManual* dlg = GeoBuildManualDialog(view);
    if (dlg->exec() != QDialog::Accepted) return;
    TMapLayer* layer = TemporaryLayer(view);
    if (!layer) return;
    // The dialog's style is the drawing style from now on.
    layer->Style = dlg->Style;
    const std::vector<TMapPoint> pairs = dlg->Pairs();
    std::vector<TImportedObject> objects;
    switch (dlg->Action()) {
    case TFormGeoBuildManual::ActionPoint:
        for (const TMapPoint& p : pairs) {
            TImportedObject o;
            o.Type = TFeatureType::Point;
            // Each pair becomes its own point object with a single one-point part.
            o.Parts = {{p}};
            objects.push_back(o);
        }
        break;
    case TFormGeoBuildManual::ActionLine: {
        TImportedObject o;
        o.Type = TFeatureType::Line;
        // All pairs form one part of a single line.
        o.Parts = {TMapPoints(pairs.begin(), pairs.end())};
        objects.push_back(o);
        break;
    }
    case TFormGeoBuildManual::ActionRegion: {
        TImportedObject o;
        QString error;
        // A failed ring build shows the error and adds nothing. A build that yields no rings
        // leaves the list empty, and PlaceObjects then reports that nothing was found.
        if (!BuildRingsFromPairs(pairs, &o.Parts, &error)) {
            ShowError(CommandFailureText(kCoordMsgNewObject, error));
            return;
        }
        if (!o.Parts.empty()) objects.push_back(o);
        break;
    }
    }
    // The bounds check is done here, so PlaceObjects gets checkFirstPoint false. An empty list
    // skips the check.
    if (!objects.empty() && !FirstPointInsideBounds(view.Map(), objects)) {
        ShowWarning(kCoordMsgOutOfBounds);
        return;
    }
    PlaceObjects(view, QStringLiteral("побудову за координатами"), objects, dlg->Style, false, true);
}

namespace {

// The same pattern as the open-dialog hook: empty means the standard save dialog.
TCoordSaveDialog& SaveDialogHook() {
    static TCoordSaveDialog hook;
    return hook;
}

} // namespace

void SetCoordSaveDialog(TCoordSaveDialog dialog) {
    SaveDialogHook() = std::move(dialog);
}

void CopyCoordinatesToClipboard(const std::vector<TMapPoints>& parts, TCoordExport layout) {
    QApplication::clipboard()->setText(CoordinatesClipboardText(parts, layout));
}

bool ExportCoordinatesToJsonFile(QWidget* parent, const std::vector<TMapPoints>& parts) {
    const QString folder = ReadDialogFolder(kDialogTagJsonExport);
    QString path;
    if (const TCoordSaveDialog& hook = SaveDialogHook()) {
        if (!hook(parent, folder, &path)) return false;
    } else {
        QFileDialog dlg(parent, QStringLiteral("Зберегти файл"));
        dlg.setObjectName(QStringLiteral("SaveDialogJson"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setNameFilter(QStringLiteral("Координати GeoJSON (*.json)"));
        // The default suffix is appended when the typed name has none.
        dlg.setDefaultSuffix(QStringLiteral("json"));
        if (!folder.isEmpty()) dlg.setDirectory(folder);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        path = dlg.selectedFiles().first();
    }
    if (path.isEmpty()) return false;
    QString error;
    if (!WriteCoordinatesGeoJson(path, parts, &error)) {
        ShowError(error);
        return false;
    }
    // The folder is remembered only after the file was written.
    WriteDialogFolder(kDialogTagJsonExport, QFileInfo(path).absolutePath());
    return true;
}

void RegisterCoordinateCommands(TFormMapView& view, TFormCK63* ck63) {
    view.SetCommandHandler(QStringLiteral("Побудувати по координатам"),
                           [&view] { BuildByCoordinates(view); });
    view.SetCommandHandler(QStringLiteral("Імпорт з текстового файлу"),
                           [&view] { ImportTextCoordinates(view); });
    view.SetCommandHandler(QStringLiteral("Імпорт з JSON"), [&view] { ImportGeoJson(view); });
    view.SetCommandHandler(QStringLiteral("Імпорт діл. з IN4"), [&view] { ImportIn4(view); });
    // The WGS84 parameters command is registered only when a dialog is given. Its profiles are
    // reloaded before each showing.
    if (ck63)
        view.SetCommandHandler(QStringLiteral("Параметри СК-WGS84"), [ck63] {
            ck63->ReloadProfiles();
            ck63->exec();
        });
}
