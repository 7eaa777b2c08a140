#pragma once
// Where the documentation goes and what its files are called. The folder is chosen by the user once and
// kept in the settings file; until then it is "Zemlyar" in the user's documents folder. A plot's document
// is "ТД <cadastral number> (id N).odt"; a new one never takes the name of a file that is there already.
#include <QString>

extern const QString kDocumentationFolderName; // "Zemlyar"
extern const QString kDocumentationFolderKey;  // "DocumentsFolder" in section "INTERFACE"

// The documents folder of the desktop (XDG_DOCUMENTS_DIR, else ~/Documents) + "/Zemlyar".
QString DefaultDocumentationFolder();
// The folder kept in the settings file at iniFile, else the default.
QString DocumentationFolder(const QString& iniFile);
// Keeps the folder in the settings file; false when it cannot be written.
bool SetDocumentationFolder(const QString& iniFile, const QString& folder);

// "ТД " + the cadastral number with ":" turned into "-" + " (id N)"; "ТД (id N)" without a number; without
// "(id N)" for a plot that has no id yet. Characters that Windows file systems refuse (< > : " / \ | ? *
// and control characters) never appear; the number is cut to 100 characters.
QString DocumentBaseName(const QString& cadastralNumber, qint64 id);

// The warning when the desktop has nothing to show the documentation folder with.
QString FolderNotOpenedText(const QString& folder);

// The final message: the completion text, the path written, and the question whether to open the folder
// that holds it ("Так" opens it).
QString DocumentWrittenText(const QString& doneText, const QString& path);
