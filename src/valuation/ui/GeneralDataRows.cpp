/*
 * Binds each member of the general-data input to the object name of its row in the wizard's
 * general-data list. The table is a function-local static built on the first call and returned by
 * reference, and GeneralDataRowName looks a member up in it by a linear search.
 */
#include "valuation/ui/GeneralDataRows.h"

const QList<TGeneralDataRow>& GeneralDataRows() {
    // Initialised once, on first use; the entries follow the order of the list.
    static const QList<TGeneralDataRow> rows = {
        {&TGeneralDataInput::Area, QStringLiteral("NxItemSQ")},
        {&TGeneralDataInput::Koatuu, QStringLiteral("NxItemKoatuu")},
        {&TGeneralDataInput::Region, QStringLiteral("NxItemAddrObl")},
        {&TGeneralDataInput::District, QStringLiteral("NxItemAddrRaion")},
        {&TGeneralDataInput::Council, QStringLiteral("NxItemAddrRada")},
        {&TGeneralDataInput::Settlement, QStringLiteral("NxItemAddrNP")},
        {&TGeneralDataInput::Location, QStringLiteral("NxItemVMezhah")},
        {&TGeneralDataInput::Category, QStringLiteral("NxItemCategory")},
        {&TGeneralDataInput::Purpose, QStringLiteral("NxItemCileve")},
        {&TGeneralDataInput::Centre, QStringLiteral("NxItemCenterTG")},
        {&TGeneralDataInput::Population, QStringLiteral("NxItemPopul")},
        {&TGeneralDataInput::Year, QStringLiteral("NxItemYear")},
        {&TGeneralDataInput::AgriLandType, QStringLiteral("NxItemVydSilhoz")},
        {&TGeneralDataInput::WaterObjectType, QStringLiteral("NxItemVydVodnogo")},
        {&TGeneralDataInput::ForestType, QStringLiteral("NxItemVydLisnogo")},
    };
    return rows;
}

QString GeneralDataRowName(TGeneralDataMember field) {
    for (const TGeneralDataRow& r : GeneralDataRows())
        if (r.Field == field) return r.Name;
    // Q_ASSERT_X is active only in debug builds; in a release build an unbound member falls
    // through to an empty name.
    Q_ASSERT_X(false, "GeneralDataRowName", "a member of the general data without a row");
    return {};
}
