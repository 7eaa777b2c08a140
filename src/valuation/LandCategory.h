#pragma once
// The nine land categories by main purpose and what each of them decides in the valuation: which appendix
// gives its Нрд, what its Кмц is, whether Км1 to Км3 count and whether Км4 is fixed. The code (100 ...
// 900, as text) is how the plot database, the ini files, the exchange file and the command line keep a
// category; everything else asks this catalogue instead of comparing codes.
#include "valuation/CoefficientId.h"

#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>

enum class TLandCategory {
    Agricultural,  // 100
    Residential,   // 200
    NatureReserve, // 300
    Health,        // 400
    Recreation,    // 500
    Historical,    // 600
    Forest,        // 700
    Water,         // 800
    Industry,      // 900
};
constexpr int kLandCategoryCount = 9;

// Where Кмц of a category comes from.
enum class TKmcSource {
    None,  // 1,0 without a note
    Kpsgr, // Кпсгр of the natural-agricultural district by the kind of land
    Coefficient, // the value of a coefficient of its own table (Кмц1, Кмц пром., Кмц озд., Кмц іст.)
    ByPurpose,   // 3,3, or 3,9 for the purposes 04.01 to 04.03
    KlkTimesKls, // Клк x Клс
    ByWaterKind, // 1,0, or 1,2 for water of national importance
};

struct TCategoryKmc {
    TKmcSource Source = TKmcSource::None;
    TCoefficient Coefficient = TCoefficient::Count; // the coefficient of TKmcSource::Coefficient
    QString Note{}; // appended to the "Кмц=" line (Клк x Клс writes its own)
    bool operator==(const TCategoryKmc&) const = default;
};

struct TLandCategoryInfo {
    TLandCategory Id = TLandCategory::Agricultural;
    QString Code{}; // 100, as text
    QString Name{}; // "землі сільськогосподарського призначення"
    // The appendix of the rent-income norm (Нрд): 1 per square metre by the population, 2 per hectare by
    // the category; inside and outside settlements.
    int NrdAppendixInside = 2;
    int NrdAppendixOutside = 2;
    // Кмц inside and outside settlements.
    TCategoryKmc KmcInside;
    TCategoryKmc KmcOutside;
    // Км1, Км2 and Км3 (the location of the community) count; elsewhere they are 1,0.
    bool LocationFactors = false;
    // Км4 is 1,0 whatever the valuation district.
    bool Km4Fixed = true;

    // "100-землі сільськогосподарського призначення", as the general data's list shows it.
    QString ListEntry() const { return Code + QLatin1Char('-') + Name; }
    // The appendix for the location ("В межах", "За межами"); where the two differ, an unknown location
    // takes appendix 1.
    int NrdAppendix(const QString& location) const;
    // Appendix 2 for one location at least.
    bool NrdAppendix2Somewhere() const { return NrdAppendixInside == 2 || NrdAppendixOutside == 2; }
    // Кмц for the location; where inside and outside differ, an unknown location gives none.
    const TCategoryKmc& Kmc(const QString& location) const;
};

// In the order of their codes.
const std::array<TLandCategoryInfo, kLandCategoryCount>& LandCategories();
const TLandCategoryInfo& LandCategoryInfo(TLandCategory category);
// The code of a category (700, as text).
const QString& LandCategoryCode(TLandCategory category);
// The category of a code (trimmed); nullptr for a text that is no category's code.
const TLandCategoryInfo* FindLandCategory(const QString& code);
// The code is that category's.
bool IsLandCategory(const QString& code, TLandCategory category);
bool IsLandCategory(const QString& code, std::initializer_list<TLandCategory> categories);
