#pragma once
// The general data of a valuation: the texts of the first wizard page as typed, and the applied values
// the coefficient rules, the calculation and the writers work with.
#include <QString>
#include <QStringList>

// The texts of the general-data rows as the inspector holds them (untrimmed); the rows are bound to these
// members in valuation/ui/GeneralDataRows.
struct TGeneralDataInput {
    QString Area;            // "Площа, га"
    QString Koatuu;          // "КОАТУУ"
    QString Region;          // "Область"
    QString District;        // "Район"
    QString Council;         // "Рада/ОТГ"
    QString Settlement;      // "Нп, Вул (при наявності)"
    QString Location;        // "В межах/За межами"
    QString Centre;          // "Центр/найб./поточ.НП"
    QString Population;      // "Кількість населення"
    QString Category;        // "Категорія земель"
    QString Purpose;         // "Цільове призначення"
    QString Year;            // "Рік оцінки"
    QString AgriLandType;    // "Вид с/г угідь"
    QString WaterObjectType; // "Вид водного об'єкта"
    QString ForestType;      // "Вид лісового об'єкта"
};
// A member of the general data: how the import names the rows it sets.
using TGeneralDataMember = QString TGeneralDataInput::*;

// The applied general data.
struct TGeneralData {
    QString AreaText;     // hectares, "," replaced by "." and spaces removed
    QString CategoryCode; // the code of valuation/LandCategory.h, 200
    QString PurposeCode;  // "02.01"
    QString RegionName;
    QString DistrictName; // this and the next three with ` and ' replaced by ’
    QString CouncilName;
    QString SettlementName;
    QString CentreName;
    QString KoatuuCode;
    QString LocationKind; // "В межах" or "За межами"
    qint64 PopulationCount = 0;
    int YearOfValuation = 0;
    QString AgriLandType;
    QString WaterObjectType;
    QString ForestType;
    int BaseYear = 2020;
};

inline const QString kInsideSettlement = QStringLiteral("В межах");
inline const QString kOutsideSettlement = QStringLiteral("За межами");
inline const QString kExploitationForests = QStringLiteral("експлуатаційні ліси");
inline const QString kNationalWater = QStringLiteral("загальнодержавного значення");

// The fixed lists of the general-data combo rows.
QStringList CategoryList(); // the nine "100-..." to "900-..." entries
// Whether the code is the code of one of CategoryList's entries (LandCategories(), nothing else).
bool IsKnownCategoryCode(const QString& code);

// The warning when the area of the file (hectares, as the row "Площа" holds it) and the area the plot's
// boundary encloses (square metres) differ by more than 1 % of the boundary's and by more than 1 m²: both
// areas. Empty when they agree or either is unknown.
QString AreaMismatchWarning(const QString& areaText, double boundaryArea);
QStringList LocationList(); // "В межах", "За межами"
QStringList YearList();     // "2022" .. "2035"
QStringList AgriLandTypeList(); // "рілля, перелоги" .. "несільськогосподарські угіддя"
QStringList WaterObjectTypeList();
QStringList ForestTypeList();

// Every grave accent and straight apostrophe becomes the right single quotation mark ’.
QString NormaliseApostrophes(const QString& text);
// The part before the first "-", trimmed ("200-землі ..." -> 200); the whole text when there is none.
QString CodeBeforeDash(const QString& text);
// "," becomes "." and every space is removed.
QString NormaliseNumberText(const QString& text);

// Reads the applied values from the row texts without checking them (numbers that do not parse are 0).
TGeneralData ReadGeneralData(const TGeneralDataInput& input, int baseYear = 2020);
// Reads and checks in the fixed order. The population is required only where the amount depends on it
// (PopulationNeeded, valuation/CoefficientRules.h); elsewhere an empty row or "-" passes with 0. Returns the
// warning text of the first failure, empty when valid; *data receives the applied values only when valid.
// failedField (optional) receives the key of the field that failed, as the command line names it ("category",
// "purpose", "region", "district", "council", "koatuu", "location", "area", "population", "year",
// "land-type", "water-type", "forest-type"), empty when valid.
QString ValidateGeneralData(const TGeneralDataInput& input, TGeneralData* data, int baseYear = 2020,
                            QString* failedField = nullptr);
