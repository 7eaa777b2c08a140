#pragma once
// Coordinate files and texts without a map: the coordinate text lines (text files and
// the clipboard), GeoJSON and IN4 reading, and the clipboard and GeoJSON exports.
// The first coordinate of a pair is the map x (easting), the second the map y,
// except in IN4, whose X is the northing. Readers build nothing from a file they did
// not understand completely: the first problem is reported with its line.
#include "map/MapTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

// ---- texts the user sees

inline const QString kCoordMsgCannotOpen = QStringLiteral("Помилка відкриття файлу \""); // + path + "\"."
inline const QString kCoordMsgNoAccess = QStringLiteral("Помилка доступу до файлу: \""); // + path + "\""
inline const QString kCoordMsgUnknownFileLayout =
    QStringLiteral("Неможливо визначити формат файлу. Оберіть тип зі списку.");
inline const QString kCoordMsgUnknownClipboardLayout =
    QStringLiteral("Неможливо визначити формат буферу. Приклад: 1000.00,1000.00");
inline const QString kCoordMsgNewObject = QStringLiteral("Операція: Створення нового об'єкту");
inline const QString kCoordMsgOutOfBounds = QStringLiteral(
    "Об'єкт по заданим координатам не вписується в діапазон допустимих координат вказаної точності.");
inline const QString kCoordMsgNothingFound = QStringLiteral("Об'єкти не знайдено.");
inline const QString kIn4MsgBuild = QStringLiteral("Операция: Построение объекта.");
inline const QString kIn4MsgFields = QStringLiteral("Операция: Запись полей объекта.");
inline const QString kIn4MsgCreate = QStringLiteral("Операція: створення об'єкта.");
inline const QString kIn4Caption = QStringLiteral("Ошибка");

// The tags of the file dialogs whose folders are remembered ("Dlgs", "Initial" + tag).
constexpr int kDialogTagTextImport = 6; // also the construction dialog's file import
constexpr int kDialogTagJsonImport = 7;
constexpr int kDialogTagIn4Import = 8;
constexpr int kDialogTagJsonExport = 9;

// ---- numbers

// A coordinate value: "-", digits, at most one "." with digits on both sides (an
// exponent only with allowExponent), at most 15 digits before the point and 20 digits
// in all, a finite value below 1e15 in size. Anything else ("NaN", "1e400", thirty
// digits) is refused with the reason in *error.
bool ParseCoordinateValue(const QString& text, double* value, QString* error, bool allowExponent = false);

// ---- coordinate text lines

enum TCoordLayout : int {
    CoordLayoutXY = 1,          // x,y
    CoordLayoutNameXY = 2,      // name,x,y
    CoordLayoutXSpaceY = 3,     // x y
    CoordLayoutNameXSpaceY = 4, // name x y
    CoordLayoutAuto = 5         // detected on the first non-empty line
};
// The open-dialog texts of the five choices, in their order.
const QStringList& CoordLayoutNames();
// The file dialog filter of the text import (the five choices, each on *.txt;*.csv).
QString CoordTextFileFilter();

// Trims the line and makes each replacement once over it, in this order: tab to blank,
// two blanks to one, ";" to ",", ", " to ",".
QString NormaliseCoordinateLine(const QString& line);
// The layout of a normalised line (1-4), 0 when it cannot be told.
int DetectCoordinateLayout(const QString& normalisedLine);

struct TCoordTextPair {
    QString Name;         // the name field of layouts 2 and 4, else empty
    QString XText, YText; // the fields as read ("," made "." in layouts 3 and 4)
    TMapPoint Point;
};
// One line (not normalised yet) in a layout 1-4: the pair of its fields 1-2 (2-3 with a name);
// further fields (a height, a point code) are ignored. False with the reason in *error.
bool CoordinateTextLine(const QString& line, int layout, TCoordTextPair* pair, QString* error);

enum class TCoordTextSource { File, Clipboard };
// Every non-empty line in the layout (CoordLayoutAuto: detected on the first one). On
// failure *error is the text to show: the detection message of the source, or
// "Операція: Створення нового об'єкту", "\r", "Помилка: " and "Рядок N: " with the reason.
bool ReadCoordinateLines(const QStringList& lines, int layout, TCoordTextSource source,
                         std::vector<TCoordTextPair>* pairs, QString* error, int* usedLayout = nullptr);

// Splits file text into lines at CR LF, LF or CR.
QStringList SplitTextLines(const QString& text);
// Reads a text file: UTF-8 when the bytes are valid UTF-8 (a byte-order mark dropped),
// windows-1251 otherwise. False when it cannot be read, when it is larger than kGeoJsonMaxBytes (a
// coordinate file of tens of megabytes is not a plot's) or no regular file; *error then gets the message.
bool ReadCoordinateTextFile(const QString& path, QString* text, QString* error = nullptr);
// The refusal of a coordinate file larger than kGeoJsonMaxBytes, naming it.
QString CoordinateFileTooLarge(const QString& path);
// The refusal of a device or a pipe given as a coordinate file, naming it.
QString CoordinateFileNotAFile(const QString& path);

// ---- objects read from files

struct TImportedObject {
    TFeatureType Type = TFeatureType::Region;
    std::vector<TMapPoints> Parts;
    // Values for the layer's fields in order (PARAM1, PARAM2, ...).
    QStringList Values;
    // Values for fields by name, written only when the layer has such a field.
    QList<QPair<QString, QString>> NamedValues;
    // Node names (IN4 "N", the name field of text lines), parallel to the nodes of
    // Parts when known.
    QStringList NodeNames;
};

// The rings of the text import and of the manual construction: a pair whose x is
// exactly -99999 ends the current ring, a pair whose x is 0 is skipped; a lone ring is
// closed. Empty rings are dropped. False with the reason when a ring has fewer than
// three nodes or no ring remains.
bool BuildRingsFromPairs(const std::vector<TMapPoint>& pairs, std::vector<TMapPoints>* rings, QString* error);

// The text import of one file: one region from its lines. Errors as ReadCoordinateLines,
// plus kCoordMsgCannotOpen for a file that cannot be read. An empty file gives no object.
bool ReadTextCoordinateFile(const QString& path, int layout, std::vector<TImportedObject>* objects,
                            QString* error);

// GeoJSON: with a "MultiPolygon" anywhere in the file every polygon geometry becomes a
// region (its rings as parts) with the "properties" of its feature as values in file
// order, and the other geometries (points, lines) are skipped and counted in *note;
// otherwise every coordinate pair becomes a point. *note is empty when nothing was skipped.
// The reader is linear in the length of the text and builds no tree of the document's values (it reads
// it step by step, twice); members keep their order in the file. A file (text) larger than
// kGeoJsonMaxBytes is refused before it is parsed.
constexpr qsizetype kGeoJsonMaxBytes = qsizetype(64) << 20;
// A file of more objects than this is refused ("У файлі GeoJSON понад 200000 об'єктів."): each object
// costs far more than the text that names it.
constexpr int kGeoJsonMaxObjects = 200000;
bool ReadGeoJsonText(const QString& text, std::vector<TImportedObject>* objects, QString* error,
                     QString* note = nullptr);
bool ReadGeoJsonFile(const QString& path, std::vector<TImportedObject>* objects, QString* error,
                     QString* note = nullptr);

// IN4: the plot sections, each a region with PARAM1-PARAM4 and the named fields.
// *errorCaption receives the caption of the message box for *error. A node whose X or Y
// does not convert is skipped; *note then says how many were skipped and on which lines
// (empty when none was).
bool ReadIn4Text(const QString& text, std::vector<TImportedObject>* objects, QString* error,
                 QString* errorCaption = nullptr, QString* note = nullptr);
bool ReadIn4File(const QString& path, std::vector<TImportedObject>* objects, QString* error,
                 QString* errorCaption = nullptr, QString* note = nullptr);

// ---- exports

enum class TCoordExport : int {
    XSemicolonY = 1,  // "Координати в буфер обміну (X;Y)"
    NumberXY = 2,     // "Координати в буфер обміну (№,X,Y)"
    YSemicolonX = 3,  // "Координати в буфер обміну (Y,X) як у ХМЛ"
    ZNumberYX = 4,    // "Координати у буфер обміну (№ Y X Z)"
    PartsNumberXY = 5 // "Координати в буфер обміну (№,Y,X) + частини"
};
QString CoordExportMenuText(TCoordExport layout);
inline const QString kCoordMenuJsonExport = QStringLiteral("Координати у файл JSON");
// The clipboard text of the parts (lines joined by CR LF), coordinates by RoundTo4.
QString CoordinatesClipboardText(const std::vector<TMapPoints>& parts, TCoordExport layout);
// The same text in UTF-8.
QByteArray CoordinatesClipboardBytes(const std::vector<TMapPoints>& parts, TCoordExport layout);
// The GeoJSON text: one MultiPolygon whose single polygon has the parts as rings.
QByteArray CoordinatesGeoJson(const std::vector<TMapPoints>& parts);
// Writes it atomically; on failure *error is kCoordMsgNoAccess + path + "\"".
bool WriteCoordinatesGeoJson(const QString& path, const std::vector<TMapPoints>& parts, QString* error);
