#pragma once
// Keys of the settings file and their reading rules. Each operation takes the settings file's path; the
// overloads without it work on the running program's settings file (TSettings::IniFile).
#include <QString>
#include <QStringList>

namespace IniKeys {
inline const QString kInterface = QStringLiteral("INTERFACE");
inline const QString kBlockAddFptp = QStringLiteral("ACT_BLOCK_ADD_FPTP");
inline const QString kBlockAddMxmy = QStringLiteral("ACT_BLOCK_ADD_MXMY");
inline const QString kCoordTo = QStringLiteral("ACT_COORD_TO");
inline const QString kKmcAlways = QStringLiteral("KmcAlways");
inline const QString kDlgs = QStringLiteral("Dlgs");
inline const QString kRecentXml = QStringLiteral("RecentXml");
inline const QString kXmlStyle = QStringLiteral("XML_STYLE");
inline const QString kRecentFiles = QStringLiteral("RecentFiles");
inline const QString kMapNgoAutoFiles = QStringLiteral("MapNgoAutoFiles");
} // namespace IniKeys

// A block option counts as on only when its value is a whole number equal to 1.
bool ReadBlockOption(const QString& iniFile, const QString& key);
bool WriteBlockOption(const QString& iniFile, const QString& key, bool on);

// "2", "3" or "4"; default "4". Any other stored value is returned as it is (callers then check nothing).
QString ReadCoordPrecision(const QString& iniFile);
bool WriteCoordPrecision(const QString& iniFile, const QString& value);

// "1" checks the box, "0" clears it; without the key (or any other value) the box stays checked.
bool ReadKmcAlways(const QString& iniFile);
bool WriteKmcAlways(const QString& iniFile, bool on);

// Initial folder of a file dialog with the given tag ("Dlgs", "Initial" + tag); DefaultDialogFolder() when
// none is remembered or the remembered one no longer exists.
QString ReadDialogFolder(const QString& iniFile, int tag);
// Where a file dialog without a remembered folder starts: the user's documents folder, or the home folder
// when there is none.
QString DefaultDialogFolder();
// Also remembers the folder as the last one any dialog used: a dialog without a folder of its own starts
// there ("Dlgs", "Last").
bool WriteDialogFolder(const QString& iniFile, int tag, const QString& folder);

// The exchange files last opened in the main window, the latest first, at most kRecentFileCount ("RecentXml",
// "File1" ...; the section is rewritten on every change).
constexpr int kRecentFileCount = 10;
QStringList ReadRecentFiles(const QString& iniFile);
// Puts the file first (once: an earlier entry of the same file goes).
bool RememberRecentFile(const QString& iniFile, const QString& path);
bool ForgetRecentFile(const QString& iniFile, const QString& path);
