#include "data/PlotKeys.h"

const QString kPlotKeyPrefix = QStringLiteral("NxItem");

const QList<TPlotKey>& PlotKeys() {
    static const QList<TPlotKey> keys = {
        {&TPlotRecord::Title, QStringLiteral("NxItemNazva")},
        {&TPlotRecord::Cadnum, QStringLiteral("NxItemCadnum")},
        {&TPlotRecord::Area, QStringLiteral("NxItemSQ")},
        {&TPlotRecord::Category, QStringLiteral("NxItemCategory")},
        {&TPlotRecord::Purpose, QStringLiteral("NxItemCileve")},
        {&TPlotRecord::Function, QStringLiteral("NxItemFunk")},
        {&TPlotRecord::Ownership, QStringLiteral("NxItemVlasnist")},
        {&TPlotRecord::Right, QStringLiteral("NxItemPravo")},
        {&TPlotRecord::AgriLandType, QStringLiteral("NxItemVydSilhoz")},
        {&TPlotRecord::WaterObjectType, QStringLiteral("NxItemVydVodnogo")},
        {&TPlotRecord::ForestType, QStringLiteral("NxItemVydLisnogo")},
        {&TPlotRecord::Owner, QStringLiteral("NxItemVlasnyk")},
        {&TPlotRecord::OwnedBy, QStringLiteral("NxItemUVlasnyka")},
        {&TPlotRecord::User, QStringLiteral("NxItemKorystuvach")},
        {&TPlotRecord::UsedBy, QStringLiteral("NxItemUKorystuvacha")},
        {&TPlotRecord::Region, QStringLiteral("NxItemAddrObl")},
        {&TPlotRecord::District, QStringLiteral("NxItemAddrRaion")},
        {&TPlotRecord::Council, QStringLiteral("NxItemAddrRada")},
        {&TPlotRecord::Settlement, QStringLiteral("NxItemAddrNP")},
        {&TPlotRecord::Location, QStringLiteral("NxItemVMezhah")},
        {&TPlotRecord::Address, QStringLiteral("NxItemRoztashovana")},
        {&TPlotRecord::Centre, QStringLiteral("NxItemCenterTG")},
        {&TPlotRecord::Population, QStringLiteral("NxItemPopul")},
        {&TPlotRecord::ValuationYear, QStringLiteral("NxItemOcYear")},
        {&TPlotRecord::ValuationDate, QStringLiteral("NxItemOcDate")},
        {&TPlotRecord::Nrd, QStringLiteral("NxItemOcNdr")},
        {&TPlotRecord::Km1, QStringLiteral("NxItemOcKm1")},
        {&TPlotRecord::Km2, QStringLiteral("NxItemOcKm2")},
        {&TPlotRecord::Km3, QStringLiteral("NxItemOcKm3")},
        {&TPlotRecord::Kcp, QStringLiteral("NxItemOcKcp")},
        {&TPlotRecord::Kls, QStringLiteral("NxItemOcKls")},
        {&TPlotRecord::Kmc1, QStringLiteral("NxItemOcKmc1")},
        {&TPlotRecord::KmcI, QStringLiteral("NxItemOcKmcI")},
        {&TPlotRecord::KmcH, QStringLiteral("NxItemOcKmcH")},
        {&TPlotRecord::KmcN, QStringLiteral("NxItemOcKmcN")},
        {&TPlotRecord::Kmc, QStringLiteral("NxItemOcKmc")},
        {&TPlotRecord::DistrictNumber, QStringLiteral("NxItemOcRaNo")},
        {&TPlotRecord::Km4, QStringLiteral("NxItemOcKm4")},
        {&TPlotRecord::Klk, QStringLiteral("NxItemOcKlk")},
        {&TPlotRecord::PsrNumber, QStringLiteral("NxItemOcPsrNo")},
        {&TPlotRecord::PsrName, QStringLiteral("NxItemOcPsrNazva")},
        {&TPlotRecord::Kpsgp, QStringLiteral("NxItemOcPsrKpsgp")},
        {&TPlotRecord::AgroGroup, QStringLiteral("NxItemOcPsrArgoShifr")},
        {&TPlotRecord::Kni, QStringLiteral("NxItemOcKni")},
        {&TPlotRecord::Amount, QStringLiteral("NxItemOcValue")},
        {&TPlotRecord::CustomerKind, QStringLiteral("NxItemZamovTip")},
        {&TPlotRecord::Customer, QStringLiteral("NxItemZamovNazva")},
        {&TPlotRecord::CustomerSignature, QStringLiteral("NxItemZamovPidpys")},
        {&TPlotRecord::CustomerRepresentative, QStringLiteral("NxItemZamovPrepstavnyk")},
        {&TPlotRecord::CustomerPost, QStringLiteral("NxItemZamovPosada")},
        {&TPlotRecord::CustomerActingThrough, QStringLiteral("NxItemZamovVosobi")},
        {&TPlotRecord::ContractNumber, QStringLiteral("NxItemDogovirNom")},
        {&TPlotRecord::ContractDate, QStringLiteral("NxItemDogovirData")},
        {&TPlotRecord::Organisation, QStringLiteral("NxItemOrganNazva")},
        {&TPlotRecord::OrganisationShort, QStringLiteral("NxItemOrganNazvaShort")},
        {&TPlotRecord::OrganisationDetails, QStringLiteral("NxItemOrganRekv")},
        {&TPlotRecord::OrganisationHeadPost, QStringLiteral("NxItemOrganPosada")},
        {&TPlotRecord::OrganisationHeadSignature, QStringLiteral("NxItemOrganPidpys")},
        {&TPlotRecord::Engineer, QStringLiteral("NxItemOrganInzhener")},
        {&TPlotRecord::DoneBy, QStringLiteral("NxItemOrganVykonanoKym")},
        {&TPlotRecord::DocCity, QStringLiteral("NxItemTehdocMisto")},
        {&TPlotRecord::DocYear, QStringLiteral("NxItemTehdocYear")},
        {&TPlotRecord::DocOrderedBy, QStringLiteral("NxItemTehdocNaZamovlenie")},
        {&TPlotRecord::DocApprovedBy, QStringLiteral("NxItemTehdocNaZatverdzhenia")},
        {&TPlotRecord::CadastreExtract, QStringLiteral("NxItemTehdocVytagCadnomer")},
        {&TPlotRecord::RealEstate, QStringLiteral("NxItemTehdocNeruhomist")},
        {&TPlotRecord::CulturalHeritage, QStringLiteral("NxItemTehdocKultura")},
        {&TPlotRecord::Reserves, QStringLiteral("NxItemTehdocZapovidnyky")},
        {&TPlotRecord::Pollution, QStringLiteral("NxItemTehdocZabrudnena")},
        {&TPlotRecord::Restrictions, QStringLiteral("NxItemTehdocObmezhenia")},
        {&TPlotRecord::File, QStringLiteral("NxItemFile")},
        {&TPlotRecord::ZoneCode, QStringLiteral("NxItemCodTerr")},
        {&TPlotRecord::ZoneId, QStringLiteral("NxItemIDTerr")},
        {&TPlotRecord::Koatuu, QStringLiteral("NxItemKoatuu")},
    };
    return keys;
}

QString PlotKeyOf(TPlotMember member) {
    for (const TPlotKey& k : PlotKeys())
        if (k.Member == member) return k.Key;
    return {};
}

TPlotMember PlotMemberOfKey(const QString& key) {
    for (const TPlotKey& k : PlotKeys())
        if (k.Key == key) return k.Member;
    return nullptr;
}
