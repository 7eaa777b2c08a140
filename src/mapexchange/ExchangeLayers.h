#pragma once
// The layers of an exchange file on the map: their names, styles and roles, the map laid out for a file
// (its plane coordinate system chosen from the coordinates the file holds) and the texts of building the
// file's objects.
#include "map/MapControl.h"
#include "map/MapLayers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Standard layers, in their order of creation.
inline const QString kLayerTerrZone = QStringLiteral("Територіальна зона");
inline const QString kLayerAgroGroup = QStringLiteral("Агрогрупа грунтів");
inline const QString kLayerSelhRaion = QStringLiteral("Природний-c-г район");
inline const QString kLayerOcRaion = QStringLiteral("Оціночний район");
inline const QString kLayerOcDilanka = QStringLiteral("Оціночна ділянка");
inline const QString kLayerInfoDistances = QStringLiteral("Iнфо: Відстані");
inline const QString kLayerInfoNumbering = QStringLiteral("Iнфо: Нумерація");
inline const QString kLayerInfoNodes = QStringLiteral("Iнфо: Вузли");
inline const QString kLayerTemporary = QStringLiteral("Тимчасовий");
inline const QString kLayerCosmetic = QStringLiteral("Косметичний шар");
// Results of checks drawn on the map (a working layer when it is there).
inline const QString kLayerCheckResults = QStringLiteral("Р-ти перевірки");

// Geometry of exchange files: log lines.
inline const QString kMsgReadPoint = QStringLiteral("Неможливо считування блоку (Блок Координати): Точка № ");
inline const QString kMsgReadLine = QStringLiteral("Неможливо считування блоку (Блок Ліній): Лінія № ");
inline const QString kMsgLineNotFound = QStringLiteral("Не знайдено лінію ULID=");
inline const QString kMsgLineNotFoundTail = QStringLiteral(" у блоці Polyline");
inline const QString kMsgLineNoNodes = QStringLiteral("Лінія ULID=");
inline const QString kMsgLineNoNodesTail = QStringLiteral(" не має вузлів");
inline const QString kMsgPlotNotBuilt =
    QStringLiteral("Зчитування файлу: Не вдалося створити ділянку по кооодинатах");
// A boundary that cannot be walked from its lines: an end point named that is not an end of its line, or
// a line that does not begin where the one before it ended.
inline const QString kMsgLineEndNotOnLine =
    QStringLiteral("Точка %1=%2 не є кінцем лінії ULID=%3 у блоці Polyline");
inline const QString kMsgLinesNotJoined =
    QStringLiteral("Лінія ULID=%1 не починається в кінцевій точці попередньої лінії межі");
inline const QString kMsgCreateObject = QStringLiteral("Операція: Створення об'єкта.");
inline const QString kMsgUpdateObject = QStringLiteral("Оновлення об`єкту:");
inline const QString kMsgBuildObject = QStringLiteral("Побудова об`єкту: ");
inline const QString kMsgOuterPlot = QStringLiteral("Неможливо створити межі (Блок Оц.ділянки) ");
inline const QString kMsgInnerPlot = QStringLiteral("Неможливо створити межі внутр. (Блок Оц.ділянки)");
inline const QString kMsgOuterRaion = QStringLiteral("Неможливо створити межі (Блок Оц.район)");
inline const QString kMsgInnerRaion = QStringLiteral("Неможливо створити межі внутр. (Блок Оц.район)");
inline const QString kMsgOuterSelh = QStringLiteral("Неможливо створити межі (Блок ПСГ район)");
inline const QString kMsgInnerSelh = QStringLiteral("Неможливо створити межі внутр. (Блок ПСГ район)");
inline const QString kMsgOuterAgro = QStringLiteral("Неможливо створити межі (Блок Агрогрупа)");
inline const QString kMsgInnerAgro = QStringLiteral("Неможливо створити межі внутр. (Блок Агрогрупа)");
inline const QString kMsgOuterTerr = QStringLiteral("Неможливо створити межі (Блок Тер.зона) ");
inline const QString kMsgInnerTerr = QStringLiteral("Неможливо створити межі внутр. (Блок Тер.зона)");

// The ten standard layers in their order of creation (the last one ends up on top).
const QStringList& StandardLayerNames();
// The eight layers emptied before the geometry of a file is built again.
const QStringList& ClearableLayerNames();
// The five layers holding the objects of the exchange file.
const QStringList& ThematicLayerNames();

// What the standard layers are for on the map (the plot, the label layers, the drawing layer ...).
TMapLayerRoles ExchangeLayerRoles();

// The layer styles kept in the settings section "XML_STYLE" (read at start-up).
struct TXmlStyles {
    TMapStyle StyleOcTerr;
    TMapStyle StyleOcDilanka;
    TMapStyle StyleOcRaion;
    TMapStyle StyleOcSelhRaion;
    TMapStyle StyleOcAgroGroup;
    TMapStyle StyleNode;
    TMapStyle StylePlaceholder; // the point standing for an object without a ring yet
};
// The built-in styles, on the base of the given default style.
TXmlStyles DefaultXmlStyles(const TMapStyle& base = DefaultMapStyle());
// The built-in styles on the default style, made once.
const TXmlStyles& BuiltInXmlStyles();
// Reads the section "XML_STYLE" of the ini file; a missing key, or a value that cannot
// be read, keeps the built-in style of that key.
TXmlStyles ReadXmlStyles(const QString& iniFile, const TMapStyle& base = DefaultMapStyle());
// The style of a standard layer (the layer's own XML style for the five thematic
// layers, the base style otherwise).
TMapStyle LayerStyleFor(const QString& layerName, const TXmlStyles& styles);

// Removes every layer, chooses the coordinate system for the file and precision class
// (2, 3 or 4) and creates the ten standard layers in the styles given; the map gets their roles and the
// node and placeholder styles. Refusals of the map throw TMapError. `bytes`: the file's content when it has
// been read already.
bool PrepareMapForFile(TMap& map, const QString& path, int precisionClass, const QByteArray* bytes = nullptr,
                       const TXmlStyles& styles = BuiltInXmlStyles());

// Minimum and maximum of the eastings and northings found in a file, read by its
// extension (.in4, .xml, .json/.geojson, .csv, .txt).
struct TFileExtent {
    double minEasting = 10000000.0, maxEasting = -10000000.0;
    double minNorthing = 10000000.0, maxNorthing = -10000000.0;
    bool HasCoordinates() const { return minEasting <= maxEasting && minNorthing <= maxNorthing; }
};
TFileExtent ReadFileExtent(const QString& path);
// The same from the file's content (the path gives the extension).
TFileExtent FileExtentOfBytes(const QByteArray& bytes, const QString& path);
// The precision class (2, 3 or 4) and bounds for an extent. When the extent does not fit
// the bounds of its class, the next coarser class is taken.
int ExtentClass(const TFileExtent& extent, int requestedClass, TMapRect* bounds);
// The bounds rectangle (easting low, northing low, easting high, northing high).
TMapRect ExtentForFile(const QString& path, int requestedClass, const QByteArray* bytes = nullptr);
// The plane coordinate system for a file at the precision class.
TMapCoordSys CoordSysForFile(const QString& path, int precisionClass, const QByteArray* bytes = nullptr);
