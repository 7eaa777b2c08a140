/*
 * Chooses map tables to open and saves a layer's table under a new name. Each is done through a
 * file dialog that tests can replace with a function kept in a function-local static.
 * ChooseMapTables and SaveLayerAsTable both start in the folder remembered for a dialog tag and
 * write the chosen file's folder back, so the next dialog opens there. Saving first checks that
 * the layer has a file, then asks for a target and refuses the layer's own file. It then copies
 * under a wait cursor and shows any failure as an error.
 */
#include "map/ui/MapTableCommands.h"

#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "map/MapTables.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The replacement is a function-local static, created on first use; an empty function means the
// standard dialog is used.
TMapTableOpenDialog& OpenDialog() {
    static TMapTableOpenDialog d;
    return d;
}

TMapTableSaveDialog& SaveDialog() {
    static TMapTableSaveDialog d;
    return d;
}

// Shows the wait cursor for as long as the object lives; the destructor restores it even if the
// copy throws, so the override cursor stack stays balanced.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void SetMapTableOpenDialog(TMapTableOpenDialog dialog) {
    OpenDialog() = std::move(dialog);
}

void SetMapTableSaveDialog(TMapTableSaveDialog dialog) {
    SaveDialog() = std::move(dialog);
}

QString MapTableOpenFilter() {
    return QStringLiteral(
        "Mapinfo table (*.tab);;MapInfo MIF (*.mif);;ESRI shp (точніть до 2х знаків) (*.shp);;"
        "GeoJSON (*.geojson *.json);;Усі карти (*.tab *.mif *.shp *.geojson *.json)");
}

QStringList ChooseMapTables(QWidget* parent, int tag) {
    const QString folder = ReadDialogFolder(tag);
    const QStringList files = OpenDialog()
                                  ? OpenDialog()(parent, folder, MapTableOpenFilter())
                                  : QFileDialog::getOpenFileNames(parent, QStringLiteral("Відкрити карту"),
                                                                  folder, MapTableOpenFilter());
    // Only the first file's folder is remembered; a cancel returns an empty list and leaves the
    // remembered folder unchanged.
    if (!files.isEmpty()) WriteDialogFolder(tag, QFileInfo(files.first()).absolutePath());
    return files;
}

bool SaveLayerAsTable(QWidget* parent, const TMapLayer& layer) {
    // A layer without a file name has nothing to copy, so it is refused before any dialog is
    // shown.
    if (layer.FileName.isEmpty()) {
        ShowWarning(QStringLiteral("Шар \"") + layer.Name + QStringLiteral("\" не можна зберегти"));
        return false;
    }
    const QString folder = ReadDialogFolder(kDialogTagMapTables);
    const QString proposed = layer.Name + QStringLiteral(".tab");
    QString target;
    if (SaveDialog()) {
        target = SaveDialog()(parent, folder, proposed);
    } else {
        QFileDialog dlg(parent, QStringLiteral("Зберегти файл"));
        dlg.setNameFilter(QStringLiteral("Mapinfo table (*.tab)"));
        dlg.setDefaultSuffix(QStringLiteral("tab"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // An empty remembered folder leaves the dialog in its own start folder.
        if (!folder.isEmpty()) dlg.setDirectory(folder);
        dlg.selectFile(proposed);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            target = dlg.selectedFiles().first();
    }
    // Empty after a cancel in either dialog; nothing is remembered then.
    if (target.isEmpty()) return false;
    // The folder is remembered before the same-file check, so even a refused target moves the
    // start folder of the next dialog.
    WriteDialogFolder(kDialogTagMapTables, QFileInfo(target).absolutePath());
    if (IsSameTableFile(target, layer.FileName)) {
        ShowWarning(QStringLiteral("Ви зберігаєте у той самий файл."));
        return false;
    }
    QString error;
    bool ok = false;
    {
        // The inner block ends the wait cursor before any error box is shown.
        TWaitCursor wait;
        ok = CopyLayerTable(layer, target, &error);
    }
    if (!ok) {
        ShowError(kCaptionError, CommandFailureText(QStringLiteral("Операція: Зберегти шар"), error));
        return false;
    }
    return true;
}
