/*
 * Holds the fixed table of the nine land categories and the lookups over it. LandCategories builds
 * the table once, LandCategoryInfo indexes it by the enum value, and FindLandCategory and both
 * IsLandCategory overloads find an entry by its code text. NrdAppendix and Kmc pick the inside or
 * outside value by comparing the location text with kInsideSettlement and kOutsideSettlement from
 * GeneralData.h.
 */
#include "valuation/LandCategory.h"

#include "valuation/GeneralData.h"

const std::array<TLandCategoryInfo, kLandCategoryCount>& LandCategories() {
    // Entries must stay in TLandCategory order, because LandCategoryInfo uses the enum value as
    // the array index. Fields an entry leaves out keep the struct defaults, so Agricultural,
    // NatureReserve, Historical, Forest and Water take Нрд appendix 2 in both places. Each entry
    // not naming LocationFactors has it false, and each not naming Km4Fixed has it true.
    static const std::array<TLandCategoryInfo, kLandCategoryCount> all{{
        {.Id = TLandCategory::Agricultural,
         .Code = QStringLiteral("100"),
         .Name = QStringLiteral("землі сільськогосподарського призначення"),
         .KmcInside = {TKmcSource::Kpsgr, TCoefficient::Count, QStringLiteral(" (по п.12 =Кпсгр)")},
         .KmcOutside = {TKmcSource::Kpsgr, TCoefficient::Count, QStringLiteral(" (по п.12 =Кпсгр)")}},
        {.Id = TLandCategory::Residential,
         .Code = QStringLiteral("200"),
         .Name = QStringLiteral("землі житлової та громадської забудови"),
         .NrdAppendixInside = 1,
         .NrdAppendixOutside = 1,
         .KmcInside = {TKmcSource::Coefficient, TCoefficient::Kmc1, QStringLiteral(" (по п.13 =Кмц1)")},
         .KmcOutside = {TKmcSource::Coefficient, TCoefficient::Kmc1, QStringLiteral(" (по п.13 =Кмц1)")},
         .LocationFactors = true,
         .Km4Fixed = false},
        {.Id = TLandCategory::NatureReserve,
         .Code = QStringLiteral("300"),
         .Name = QStringLiteral("землі природно-заповідного та іншого природоохоронного призначення"),
         .KmcInside = {TKmcSource::ByPurpose, TCoefficient::Count, QStringLiteral(" (по п.15 =3,3 або 3,9)")},
         .KmcOutside = {TKmcSource::ByPurpose, TCoefficient::Count,
                        QStringLiteral(" (по п.15 =3,3 або 3,9)")}},
        {.Id = TLandCategory::Health,
         .Code = QStringLiteral("400"),
         .Name = QStringLiteral("землі оздоровчого призначення"),
         .NrdAppendixInside = 1,
         .NrdAppendixOutside = 2,
         .KmcInside = {TKmcSource::Coefficient, TCoefficient::Kmc1, QStringLiteral(" (по дод.10 =Kмц1)")},
         .KmcOutside = {TKmcSource::Coefficient, TCoefficient::KmcH, QStringLiteral(" (по п.14 =KмсОзд)")}},
        {.Id = TLandCategory::Recreation,
         .Code = QStringLiteral("500"),
         .Name = QStringLiteral("землі рекреаційного призначення"),
         .NrdAppendixInside = 1,
         .NrdAppendixOutside = 1,
         .KmcInside = {TKmcSource::Coefficient, TCoefficient::Kmc1, QStringLiteral(" (по п.13 =Kмц1)")},
         .KmcOutside = {TKmcSource::Coefficient, TCoefficient::Kmc1, QStringLiteral(" (по п.13 =Kмц1)")},
         .Km4Fixed = false},
        {.Id = TLandCategory::Historical,
         .Code = QStringLiteral("600"),
         .Name = QStringLiteral("землі історико-культурного призначення"),
         .KmcInside = {TKmcSource::Coefficient, TCoefficient::KmcN, QStringLiteral(" (по п.14 =KмцІст)")},
         .KmcOutside = {TKmcSource::Coefficient, TCoefficient::KmcN, QStringLiteral(" (по п.14 =KмцІст)")}},
        {.Id = TLandCategory::Forest,
         .Code = QStringLiteral("700"),
         .Name = QStringLiteral("землі лісового фонду"),
         .KmcInside = {TKmcSource::KlkTimesKls},
         .KmcOutside = {TKmcSource::KlkTimesKls}},
        {.Id = TLandCategory::Water,
         .Code = QStringLiteral("800"),
         .Name = QStringLiteral("землі водного фонду"),
         .KmcInside = {TKmcSource::ByWaterKind, TCoefficient::Count,
                       QStringLiteral(" (по п.17 =1,0 або 1,2)")},
         .KmcOutside = {TKmcSource::ByWaterKind, TCoefficient::Count,
                        QStringLiteral(" (по п.17 =1,0 або 1,2)")}},
        {.Id = TLandCategory::Industry,
         .Code = QStringLiteral("900"),
         .Name = QStringLiteral("землі промисловості, транспорту, електронних комунікацій, енергетики, "
                                "оборони та іншого призначення"),
         .NrdAppendixInside = 1,
         .NrdAppendixOutside = 1,
         .KmcInside = {TKmcSource::Coefficient, TCoefficient::Kmc1, QStringLiteral(" (по п.13 =Kмц1)")},
         .KmcOutside = {TKmcSource::Coefficient, TCoefficient::KmcI, QStringLiteral(" (по п.13 =KмцПром)")},
         .LocationFactors = true,
         .Km4Fixed = false},
    }};
    return all;
}

const TLandCategoryInfo& LandCategoryInfo(TLandCategory category) {
    // TLandCategory::Industry casts to 8, the last of the nine slots, so every enumerator lands on
    // its own entry.
    return LandCategories()[static_cast<std::size_t>(category)];
}

const QString& LandCategoryCode(TLandCategory category) {
    return LandCategoryInfo(category).Code;
}

const TLandCategoryInfo* FindLandCategory(const QString& code) {
    // Surrounding spaces are dropped before the exact comparison, so " 700 " finds Forest while
    // "0700" or "700.0" find nothing.
    const QString trimmed = code.trimmed();
    for (const TLandCategoryInfo& c : LandCategories())
        if (c.Code == trimmed) return &c;
    return nullptr;
}

bool IsLandCategory(const QString& code, TLandCategory category) {
    const TLandCategoryInfo* c = FindLandCategory(code);
    return c && c->Id == category;
}

// Gives false both for a code that is no category's and for an empty list of categories.
bool IsLandCategory(const QString& code, std::initializer_list<TLandCategory> categories) {
    const TLandCategoryInfo* c = FindLandCategory(code);
    if (!c) return false;
    for (TLandCategory category : categories)
        if (c->Id == category) return true;
    return false;
}

int TLandCategoryInfo::NrdAppendix(const QString& location) const {
    // Where both places share one appendix, the location is not read. Only Health differs (1
    // inside, 2 outside), so for it kOutsideSettlement gives 2 and any text other than the two
    // constants falls to 1.
    if (NrdAppendixInside == NrdAppendixOutside) return NrdAppendixInside;
    if (location == kInsideSettlement) return NrdAppendixInside;
    if (location == kOutsideSettlement) return NrdAppendixOutside;
    return 1;
}

const TCategoryKmc& TLandCategoryInfo::Kmc(const QString& location) const {
    // This is a function-local static so that the reference returned for an unknown location stays
    // valid; it has Source None and an empty Note.
    static const TCategoryKmc none;
    // Equality compares Source, Coefficient and Note together. In the table only Health (Kmc1
    // inside, KmcH outside) and Industry (Kmc1 inside, KmcI outside) differ, so every other
    // category ignores the location.
    if (KmcInside == KmcOutside) return KmcInside;
    if (location == kInsideSettlement) return KmcInside;
    if (location == kOutsideSettlement) return KmcOutside;
    return none;
}
