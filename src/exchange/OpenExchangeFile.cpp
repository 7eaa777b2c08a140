/*
 * Sets up and opens the working copy of an exchange file. PrepareWorkingCopy resets the shared
 * TOpenExchangeFile state and makes a fresh folder under TempDir. OpenValuationFile then loads the
 * template, builds the node library if it is still empty, copies the chosen file into that folder
 * and parses it. It hands the tree to the map and navigator hooks and empties it again. Folders
 * are deleted only when IsWorkingFolder finds them directly under TempDir.
 */
#include "exchange/OpenExchangeFile.h"
#include "common/ProgramFiles.h"

#include "common/Files.h"
#include "common/TextHelpers.h"
#include "exchange/ExchangePaths.h"
#include "exchange/NodeLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

const QString kLoadFailed = QStringLiteral("Помилка завантаження файлу: ");
const QString kLibraryFailed = QStringLiteral("Помилка завантаження бібліотек XSD схеми: ");
const QString kCopyFailed = QStringLiteral("Не вдалось скопіювати файл ");
const QString kGeometryFailed = QStringLiteral("Помилка парсингу файлу: ");

// Only folders directly under TempDir are working folders; nothing else is ever deleted.
bool IsWorkingFolder(const QString& folder, const QString& temp) {
    if (folder.isEmpty() || temp.isEmpty()) return false;
    // Compares the parent of folder with temp itself, after cleanPath. For example,
    // TempDir/1234567890 matches TempDir, but neither TempDir/a/b nor TempDir itself does.
    return QDir::cleanPath(QFileInfo(folder).absolutePath()) ==
           QDir::cleanPath(QFileInfo(temp).absoluteFilePath());
}

void Log(const TOpenHooks& hooks, const QString& text) {
    if (hooks.LogLine) hooks.LogLine(text);
}

} // namespace

QString TOpenExchangeFile::WorkingFolder() const {
    return WorkingCopy.isEmpty() ? QString() : QFileInfo(WorkingCopy).absolutePath();
}

void TOpenExchangeFile::EmptyDocuments() {
    XMLDocument_XML.Clear();
    XMLDocument_XSD.Clear();
    XMLDocument_TEMPL.Clear();
}

void TOpenExchangeFile::CloseWorkingFolder() {
    const QString folder = WorkingFolder();
    // WorkingCopy is cleared even when the folder is not deleted, so the object never names a
    // folder it refused to remove.
    if (IsWorkingFolder(folder, TempDir)) DeleteFolderTree(folder);
    WorkingCopy.clear();
}

QString TemplateFile(const TSettings& folders) {
    return ProgramFile(folders, QStringLiteral("IN4XMLSchema.xml"));
}

QString NamesFilePath(const TSettings& folders) {
    return ProgramFile(folders, QStringLiteral("IN4XMLSchema.names"));
}

QString NewWorkingCopyPath(const QString& tempDir, const QString& fileForName, QString* error) {
    // Ten random digits name the folder, so two files with the same name open in different
    // folders. mkpath also reports success when the folder already exists.
    const QString folder = tempDir + '/' + RandomDigits(10);
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Не вдалося створити робочу папку \"%1\".").arg(folder);
        return QString();
    }
    return folder + '/' + FileNameOnly(fileForName) + QStringLiteral(".xml");
}

QString PrepareWorkingCopy(TOpenExchangeFile& file, const QString& nameSource, QString* error) {
    file.NamesFile.clear();
    file.CoordinatesLoaded = false;
    file.EmptyDocuments();
    // The old folder goes before the new path is made, so a failure to make the new folder leaves
    // WorkingCopy empty and no folder behind.
    file.CloseWorkingFolder();
    const QString path = NewWorkingCopyPath(file.TempDir, nameSource, error);
    if (path.isEmpty()) return QString();
    file.WorkingCopy = path;
    file.NamesFile = file.NamesPath;
    return path;
}

bool HasNormativValuationTag(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    while (!file.atEnd()) {
        if (file.readLine().contains("<NormativValuation>")) return true;
    }
    return false;
}

bool IsLandManagementFile(const QString& path) {
    ExchangeDocument doc;
    if (!doc.LoadFromFile(path) || !doc.DocumentElement()) return false;
    const QStringList parcel =
        SplitPath(QStringLiteral("InfoPart\\CadastralZoneInfo\\CadastralQuarters\\"
                                 "CadastralQuarterInfo\\Parcels\\ParcelInfo\\ParcelMetricInfo"));
    return bool(FindNodeAtPath(doc.DocumentElement(), {}, parcel));
}

bool OpenValuationFile(TOpenExchangeFile& file, const QString& chosenFile, const QString& workingCopy,
                       const TOpenHooks& hooks) {
    // folder comes from the requested path, not from file.WorkingCopy, so fail can remove the
    // folder made for this opening before WorkingCopy names it.
    const QString folder = QFileInfo(workingCopy).absolutePath();
    auto fail = [&](const QString& line) {
        Log(hooks, line);
        file.XMLDocument_XML.Clear();
        if (IsWorkingFolder(folder, file.TempDir)) DeleteFolderTree(folder);
        if (file.WorkingCopy == workingCopy) file.WorkingCopy.clear();
        file.CoordinatesLoaded = false;
        return false;
    };

    // 1-2: the template and, once per run, its catalogue.
    file.XMLDocument_TEMPL.Clear();
    if (const TStatus loaded = file.XMLDocument_TEMPL.LoadFromFile(file.TemplatePath); !loaded)
        return fail(kLoadFailed + loaded.Error());
    if (NodeLibrary().IsEmpty()) {
        if (const TStatus built = BuildNodeLibrary(NodeLibrary(), file.XMLDocument_TEMPL); !built)
            return fail(kLibraryFailed + built.Error());
    }

    // 3: byte-for-byte copy into the working folder.
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so an existing target is removed first. Whether the copy
    // worked is judged afterwards by the file being there, not by copy's return value.
    if (QFileInfo::exists(workingCopy)) QFile::remove(workingCopy);
    QFile::copy(chosenFile, workingCopy);
    if (!QFileInfo(workingCopy).isFile()) return fail(kLoadFailed + kCopyFailed + '"' + chosenFile + '"');

    // 4: parse the working copy.
    file.XMLDocument_XML.Clear();
    if (const TStatus loaded = file.XMLDocument_XML.LoadFromFile(workingCopy); !loaded)
        return fail(kLoadFailed + loaded.Error());
    file.WorkingCopy = workingCopy;

    // 5: geometry; a failure here still leaves the file open, without coordinates.
    file.CoordinatesLoaded = false;
    try {
        // Without a BuildMapObjects hook the coordinates count as loaded. An exception leaves
        // CoordinatesLoaded false, but the opening still succeeds.
        file.CoordinatesLoaded = hooks.BuildMapObjects ? hooks.BuildMapObjects(file.XMLDocument_XML) : true;
    } catch (const std::exception& e) {
        Log(hooks, kGeometryFailed + QString::fromUtf8(e.what()));
    } catch (...) {
        Log(hooks, kGeometryFailed + QStringLiteral("невідома помилка"));
    }

    // 6: navigator, then the working copy on disk is the state again.
    if (hooks.RebuildNavigator) hooks.RebuildNavigator(file.XMLDocument_XML);
    // The parsed tree is dropped once the hooks have used it; later operations read the working
    // copy from disk again.
    file.XMLDocument_XML.Clear();
    return true;
}
