#include "plots/ui/PlotWindowRows.h"

const QList<TPlotWindowRow>& PlotWindowRows() {
    static const QList<TPlotWindowRow> rows = {
        {QStringLiteral("NxItemNazva"),
         {},
         &TPlotRecord::Title,
         QStringLiteral("Приклад: Заправка, промисл., комун, оренда, без орендаря")},
        {QStringLiteral("NxItemID"), QStringLiteral("Характеристика ділянки:"), nullptr, {}},
        {QStringLiteral("NxItemCadnum"),
         {},
         &TPlotRecord::Cadnum,
         QStringLiteral("Формат: 0000000000:00:000:0000")},
        {QStringLiteral("NxItemSQ"), {}, &TPlotRecord::Area, QStringLiteral("Приклад: 0.25")},
        {QStringLiteral("NxItemCategory"), {}, &TPlotRecord::Category, {}},
        {QStringLiteral("NxItemCileve"), {}, &TPlotRecord::Purpose, {}},
        {QStringLiteral("NxItemFunk"), {}, &TPlotRecord::Function, {}},
        {QStringLiteral("NxItemVlasnist"), {}, &TPlotRecord::Ownership, {}},
        {QStringLiteral("NxItemPravo"), {}, &TPlotRecord::Right, {}},
        {QStringLiteral("NxItemVydSilhoz"), {}, &TPlotRecord::AgriLandType, {}},
        {QStringLiteral("NxItemVydVodnogo"), {}, &TPlotRecord::WaterObjectType, {}},
        {QStringLiteral("NxItemVydLisnogo"), {}, &TPlotRecord::ForestType, {}},
        {QStringLiteral("NxItemVlasnyk"), {}, &TPlotRecord::Owner, {}},
        {QStringLiteral("NxItemUVlasnyka"), {}, &TPlotRecord::OwnedBy, {}},
        {QStringLiteral("NxItemKorystuvach"), {}, &TPlotRecord::User, {}},
        {QStringLiteral("NxItemUKorystuvacha"), {}, &TPlotRecord::UsedBy, {}},
        {QStringLiteral("NxItemAddr"), QStringLiteral("Адреса ділянки:"), nullptr, {}},
        {QStringLiteral("NxItemAddrObl"), {}, &TPlotRecord::Region, {}},
        {QStringLiteral("NxItemAddrRaion"), {}, &TPlotRecord::District, {}},
        {QStringLiteral("NxItemAddrRada"), {}, &TPlotRecord::Council, {}},
        {QStringLiteral("NxItemAddrNP"), {}, &TPlotRecord::Settlement, {}},
        {QStringLiteral("NxItemVMezhah"), {}, &TPlotRecord::Location, {}},
        {QStringLiteral("NxItemRoztashovana"), {}, &TPlotRecord::Address, {}},
        {QStringLiteral("NxItemOcinka"), QStringLiteral("Оцінка:"), nullptr, {}},
        {QStringLiteral("NxItemCenterTG"), {}, &TPlotRecord::Centre, {}},
        {QStringLiteral("NxItemPopul"), {}, &TPlotRecord::Population, {}},
        {QStringLiteral("NxItemOcYear"), {}, &TPlotRecord::ValuationYear, {}},
        {QStringLiteral("NxItemOcDate"), {}, &TPlotRecord::ValuationDate, {}},
        {QStringLiteral("NxItemOcNdr"), {}, &TPlotRecord::Nrd, {}},
        {QStringLiteral("NxItemOcKm1"), {}, &TPlotRecord::Km1, {}},
        {QStringLiteral("NxItemOcKm2"), {}, &TPlotRecord::Km2, {}},
        {QStringLiteral("NxItemOcKm3"), {}, &TPlotRecord::Km3, {}},
        {QStringLiteral("NxItemOcKcp"), {}, &TPlotRecord::Kcp, {}},
        {QStringLiteral("NxItemOcKls"), {}, &TPlotRecord::Kls, {}},
        {QStringLiteral("NxItemOcKmc1"), {}, &TPlotRecord::Kmc1, {}},
        {QStringLiteral("NxItemOcKmcI"), {}, &TPlotRecord::KmcI, {}},
        {QStringLiteral("NxItemOcKmcH"), {}, &TPlotRecord::KmcH, {}},
        {QStringLiteral("NxItemOcKmcN"), {}, &TPlotRecord::KmcN, {}},
        {QStringLiteral("NxItemOcKmc"), {}, &TPlotRecord::Kmc, {}},
        {QStringLiteral("NxItemOcRaNo"), {}, &TPlotRecord::DistrictNumber, {}},
        {QStringLiteral("NxItemOcKm4"), {}, &TPlotRecord::Km4, {}},
        {QStringLiteral("NxItemOcKlk"), {}, &TPlotRecord::Klk, {}},
        {QStringLiteral("NxItemOcPsrNo"), {}, &TPlotRecord::PsrNumber, {}},
        {QStringLiteral("NxItemOcPsrNazva"), {}, &TPlotRecord::PsrName, {}},
        {QStringLiteral("NxItemOcPsrKpsgp"), {}, &TPlotRecord::Kpsgp, {}},
        {QStringLiteral("NxItemOcPsrArgoShifr"), {}, &TPlotRecord::AgroGroup, {}},
        {QStringLiteral("NxItemOcKni"), {}, &TPlotRecord::Kni, {}},
        {QStringLiteral("NxItemOcValue"), {}, &TPlotRecord::Amount, {}},
        {QStringLiteral("NxItemZamovn"), QStringLiteral("Замовник:"), nullptr, {}},
        {QStringLiteral("NxItemZamovTip"), {}, &TPlotRecord::CustomerKind, {}},
        {QStringLiteral("NxItemZamovNazva"), {}, &TPlotRecord::Customer, {}},
        {QStringLiteral("NxItemZamovPidpys"), {}, &TPlotRecord::CustomerSignature, {}},
        {QStringLiteral("NxItemZamovPrepstavnyk"), {}, &TPlotRecord::CustomerRepresentative, {}},
        {QStringLiteral("NxItemZamovPosada"), {}, &TPlotRecord::CustomerPost, {}},
        {QStringLiteral("NxItemZamovVosobi"), {}, &TPlotRecord::CustomerActingThrough, {}},
        {QStringLiteral("NxItemDogovirNom"), {}, &TPlotRecord::ContractNumber, {}},
        {QStringLiteral("NxItemDogovirData"), {}, &TPlotRecord::ContractDate, {}},
        {QStringLiteral("NxItemOrgan"), QStringLiteral("Організація-виконавець:"), nullptr, {}},
        {QStringLiteral("NxItemOrganNazva"), {}, &TPlotRecord::Organisation, {}},
        {QStringLiteral("NxItemOrganNazvaShort"), {}, &TPlotRecord::OrganisationShort, {}},
        {QStringLiteral("NxItemOrganRekv"), {}, &TPlotRecord::OrganisationDetails, {}},
        {QStringLiteral("NxItemOrganPosada"), {}, &TPlotRecord::OrganisationHeadPost, {}},
        {QStringLiteral("NxItemOrganPidpys"), {}, &TPlotRecord::OrganisationHeadSignature, {}},
        {QStringLiteral("NxItemOrganInzhener"), {}, &TPlotRecord::Engineer, {}},
        {QStringLiteral("NxItemOrganVykonanoKym"), {}, &TPlotRecord::DoneBy, {}},
        {QStringLiteral("NxItemTehdoc"), QStringLiteral("Техдокументація:"), nullptr, {}},
        {QStringLiteral("NxItemTehdocMisto"), {}, &TPlotRecord::DocCity, {}},
        {QStringLiteral("NxItemTehdocYear"), {}, &TPlotRecord::DocYear, {}},
        {QStringLiteral("NxItemTehdocNaZamovlenie"), {}, &TPlotRecord::DocOrderedBy, {}},
        {QStringLiteral("NxItemTehdocNaZatverdzhenia"), {}, &TPlotRecord::DocApprovedBy, {}},
        {QStringLiteral("NxItemTehdocVytagCadnomer"), {}, &TPlotRecord::CadastreExtract, {}},
        {QStringLiteral("NxItemTehdocNeruhomist"), {}, &TPlotRecord::RealEstate, {}},
        {QStringLiteral("NxItemTehdocKultura"), {}, &TPlotRecord::CulturalHeritage, {}},
        {QStringLiteral("NxItemTehdocZapovidnyky"), {}, &TPlotRecord::Reserves, {}},
        {QStringLiteral("NxItemTehdocZabrudnena"), {}, &TPlotRecord::Pollution, {}},
        {QStringLiteral("NxItemTehdocObmezhenia"), {}, &TPlotRecord::Restrictions, {}},
        {QStringLiteral("NxItemXML"), QStringLiteral("XML:"), nullptr, {}},
        {QStringLiteral("NxItemFile"), {}, &TPlotRecord::File, {}},
        {QStringLiteral("NxItemCodTerr"), {}, &TPlotRecord::ZoneCode, {}},
        {QStringLiteral("NxItemIDTerr"), {}, &TPlotRecord::ZoneId, {}},
        {QStringLiteral("NxItemKoatuu"), {}, &TPlotRecord::Koatuu, {}},
    };
    return rows;
}

const TPlotWindowRow& PlotWindowRowOf(TPlotMember field) {
    for (const TPlotWindowRow& r : PlotWindowRows())
        if (r.Field == field) return r;
    Q_ASSERT_X(false, "PlotWindowRowOf", "a field of the plot record without a row of the window");
    static const TPlotWindowRow none{};
    return none;
}

const TPlotWindowRow* PlotWindowRowNamed(const QString& name) {
    for (const TPlotWindowRow& r : PlotWindowRows())
        if (r.Name == name) return &r;
    return nullptr;
}

TPlotRowKind PlotWindowRowKind(const TPlotWindowRow& row) {
    const TPlotFieldSpec* field = row.Field ? PlotFieldSpec(row.Field) : nullptr;
    return field ? field->Kind : TPlotRowKind::Header;
}

QString PlotWindowRowCaption(const TPlotWindowRow& row) {
    const TPlotFieldSpec* field = row.Field ? PlotFieldSpec(row.Field) : nullptr;
    return field ? field->Caption : row.Heading;
}
