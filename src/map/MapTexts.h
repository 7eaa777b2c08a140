/*
 * Holds the map module's fixed user-facing strings as inline QString constants, so each has one
 * definition shared by every file that includes the header. They are grouped into the standard
 * layer names, the log texts for reading exchange-file geometry, and the names of coordinate
 * transformation profiles.
 */
#pragma once
// Texts of the map module, exactly as the user sees them.
#include <QString>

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

// Geometry of exchange files: log lines.
inline const QString kMsgReadPoint = QStringLiteral("Неможливо считування блоку (Блок Координати): Точка № ");
// Like the point text, this ends in "№ " so that the line's number can be appended directly.
inline const QString kMsgReadLine = QStringLiteral("Неможливо считування блоку (Блок Ліній): Лінія № ");
// Forms one message with kMsgLineNotFoundTail when the ULID goes between them, so the trailing
// space here and the leading space there belong to the message.
inline const QString kMsgLineNotFound = QStringLiteral("Не знайдено лінію ULID=");
inline const QString kMsgLineNotFoundTail = QStringLiteral(" у блоці Polyline");
// Built the same way as the not-found message: this text, then the ULID, then kMsgLineNoNodesTail.
inline const QString kMsgLineNoNodes = QStringLiteral("Лінія ULID=");
inline const QString kMsgLineNoNodesTail = QStringLiteral(" не має вузлів");
inline const QString kMsgPlotNotBuilt =
    QStringLiteral("Зчитування файлу: Не вдалося створити ділянку по кооодинатах");
// A boundary that cannot be walked from its lines: an end point named that is not an end of its line, or
// a line that does not begin where the one before it ended.
inline const QString kMsgLineEndNotOnLine =
    QStringLiteral("Точка %1=%2 не є кінцем лінії ULID=%3 у блоці Polyline");
// %1 takes the ULID through QString::arg, just as %1 to %3 do in kMsgLineEndNotOnLine.
inline const QString kMsgLinesNotJoined =
    QStringLiteral("Лінія ULID=%1 не починається в кінцевій точці попередньої лінії межі");
inline const QString kMsgCreateObject = QStringLiteral("Операція: Створення об'єкта.");
inline const QString kMsgUpdateObject = QStringLiteral("Оновлення об`єкту:");
inline const QString kMsgBuildObject = QStringLiteral("Побудова об`єкту: ");
// Each boundary block has an outer and an inner text. The outer texts of the plot and the
// territorial zone end in a space, and that space is shown as written.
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

// Coordinate transformation profiles.
inline const QString kProfileSaved = QStringLiteral("сохраненный профиль");
inline const QString kProfileDefault = QStringLiteral("по умолчанию");
// A zone's name is its number followed by this suffix. kZoneDefault is "5" plus the suffix, which
// makes zone 5 the default.
inline const QString kZoneSuffix = QStringLiteral("-я зона");
inline const QString kZoneDefault = QStringLiteral("5-я зона");
