/*
 * Builds the catalogue of coefficient descriptors once, as one static array in the order of
 * TCoefficient, and answers every lookup over it. CoefficientInfo indexes the array by identifier,
 * and CoefficientByName scans it by command-line name. CommandLineCoefficients and
 * CoefficientsOnPage copy pointers and sort them by CommandPlace or PagePlace. CoefficientOfTable
 * maps table identifiers to coefficients through a list built on first use. BlockCoefficientTexts
 * gathers the valuation block's texts through a caller's callback. All results point into the one
 * static array, so pointers and references taken from it stay valid for the program's lifetime.
 */
#include "valuation/Coefficients.h"

#include <QPair>

#include <algorithm>
#include <type_traits>

namespace {

// The summary number pattern shared by the factors; Нрд sets its own pattern, and the district
// number has none, so its summary shows the value as it stands.
const QString kFactorPattern = QStringLiteral("0.0######");

} // namespace

// The array is a function-local static, built on the first call (C++ makes that initialisation
// thread-safe), and every later call returns the same object. CoefficientInfo indexes it by the
// enum's value, so a descriptor's position in the list must equal its TCoefficient value; the
// compiler checks only the count, not that order.
const std::array<TCoefficientInfo, kCoefficientCount>& Coefficients() {
    using namespace NgoColumns;
    // Designated initialisers must name members in TCoefficientInfo's declaration order, and
    // unnamed members keep their defaults. So Кмц1, Кмц пром., Кмц озд., Кмц іст., Клс, Клк, ПСГ
    // р-н and the district number leave Factor null and give no formula factor themselves. Кцп and
    // ПСГ р-н leave Element empty, so they are neither summarised nor written to the block. The
    // district number, Км4 and ПСГ р-н keep RowCheckPlace -1 and are not row-checked. PlotPlace
    // runs 0 to 14 with 10 left free; RowCheckPlace runs 0 to 10, with Кмц іст. at 7 before Кмц
    // озд. at 8.
    static const auto all = std::to_array<TCoefficientInfo>({
        // Нрд: the norm of capitalised rent income, by the population of the community (per square metre) or,
        // for the categories of appendix 2, by the land category (per hectare).
        {.Id = TCoefficient::Nrd,
         .Name = QStringLiteral("Nrd"),
         .Page = TNgoPage::Nrd,
         .Table = &TNgoTables::Nrd,
         .SecondTable = &TNgoTables::Nrd2,
         .ValueColumn = kNrdValue,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseNrd(t, d); },
         .Element = QStringLiteral("Nrd"),
         .SummaryHint = QStringLiteral("Нрд"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = QStringLiteral("0.#######"),
         .Factor = &TCalcFactors::Nrd,
         .PlotColumn = QStringLiteral("оцінка_нрд"),
         .Plot = &TPlotRecord::Nrd,
         .PlotCaption = QStringLiteral("Нрд, грн, за 1 кв.м. або га"),
         .PlotPlace = 0,
         .RowCheckPlace = 0,
         .RowCheckName = QStringLiteral("Нрд")},
        // Км1: the community lies in the zone of influence of a big city.
        {.Id = TCoefficient::Km1,
         .Name = QStringLiteral("Km1"),
         .CommandPlace = 1,
         .Page = TNgoPage::Km1,
         .Table = &TNgoTables::Km1,
         .ValueColumn = kKm1Value,
         .FilterColumn = kKm1Communities,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseKm1(t.Km1, d); },
         .Element = QStringLiteral("Km1"),
         .SummaryHint = QStringLiteral("Км1"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = &TCalcFactors::Km1,
         .PlotColumn = QStringLiteral("оцінка_км1"),
         .Plot = &TPlotRecord::Km1,
         .PlotCaption = QStringLiteral("Км1"),
         .PlotPlace = 1,
         .RowCheckPlace = 1,
         .RowCheckName = QStringLiteral("Км1")},
        // Км2: the resort and recreational value of the settlement.
        {.Id = TCoefficient::Km2,
         .Name = QStringLiteral("Km2"),
         .CommandPlace = 2,
         .Page = TNgoPage::Km2,
         .Table = &TNgoTables::Km2,
         .ValueColumn = kKm2Value,
         .FilterColumn = kKm2Name,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseKm2(t.Km2, d); },
         .Element = QStringLiteral("Km2"),
         .SummaryHint = QStringLiteral("Км2"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = &TCalcFactors::Km2,
         .PlotColumn = QStringLiteral("оцінка_км2"),
         .Plot = &TPlotRecord::Km2,
         .PlotCaption = QStringLiteral("Км2"),
         .PlotPlace = 2,
         .RowCheckPlace = 2,
         .RowCheckName = QStringLiteral("Км2")},
        // Км3: the settlement lies in a zone of radioactive contamination.
        {.Id = TCoefficient::Km3,
         .Name = QStringLiteral("Km3"),
         .CommandPlace = 3,
         .Page = TNgoPage::Km3,
         .Table = &TNgoTables::Km3,
         .ValueColumn = kKm3Value,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseKm3(t.Km3, d); },
         .Element = QStringLiteral("Km3"),
         .SummaryHint = QStringLiteral("Км3"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = &TCalcFactors::Km3,
         .PlotColumn = QStringLiteral("оцінка_км3"),
         .Plot = &TPlotRecord::Km3,
         .PlotCaption = QStringLiteral("Км3"),
         .PlotPlace = 3,
         .RowCheckPlace = 3,
         .RowCheckName = QStringLiteral("Км3")},
        // Кцп: the purpose of the plot (its КВЦПЗ code); the exchange file does not hold it.
        {.Id = TCoefficient::Kcp,
         .Name = QStringLiteral("Kcp"),
         .CommandPlace = 5,
         .Page = TNgoPage::Kcp,
         .HasPrevBox = false,
         .Table = &TNgoTables::Kcp,
         .ValueColumn = kKcpValue,
         .FilterColumn = kKcpCode,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseKcp(t.Kcp, d); },
         .Factor = &TCalcFactors::Kcp,
         .PlotColumn = QStringLiteral("оцінка_кцп"),
         .Plot = &TPlotRecord::Kcp,
         .PlotCaption = QStringLiteral("Кцп"),
         .PlotPlace = 4,
         .RowCheckPlace = 4,
         .RowCheckName = QStringLiteral("Кцп")},
        // Кмц1: Кмц of the region and the population band (a cell), for land inside settlements and the like.
        {.Id = TCoefficient::Kmc1,
         .Name = QStringLiteral("Kmc1"),
         .CommandPlace = 6,
         .Page = TNgoPage::Kmc1,
         .Table = &TNgoTables::Kmc1,
         .CellTable = true,
         .ValueColumn = kUnitValue,
         .FilterColumn = kKmc1Name,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions& o) { return ChooseKmc1(t.Kmc1, d, o.KmcAlways); },
         .Element = QStringLiteral("Kmc1"),
         .SummaryHint = QStringLiteral("Кмц1"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .PlotColumn = QStringLiteral("оцінка_кмц1"),
         .Plot = &TPlotRecord::Kmc1,
         .PlotCaption = QStringLiteral("Кмц1"),
         .PlotPlace = 6,
         .RowCheckPlace = 5,
         .RowCheckName = QStringLiteral("Кмц1")},
        // Кмц пром.: Кмц of the region for industry outside settlements.
        {.Id = TCoefficient::KmcI,
         .Name = QStringLiteral("KmcI"),
         .CommandPlace = 7,
         .Page = TNgoPage::KmcI,
         .Table = &TNgoTables::KmcI,
         .ValueColumn = kUnitValue,
         .FilterColumn = kUnitName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions& o) { return ChooseKmcI(t.KmcI, d, o.KmcAlways); },
         .Element = QStringLiteral("KmcIndustry"),
         .SummaryHint = QStringLiteral("Кмц Пр."),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .PlotColumn = QStringLiteral("оцінка_кмц_пром"),
         .Plot = &TPlotRecord::KmcI,
         .PlotCaption = QStringLiteral("Кмц Пром"),
         .PlotPlace = 7,
         .RowCheckPlace = 6,
         .RowCheckName = QStringLiteral("Кмц Пром.")},
        // Кмц озд.: Кмц of the region for land of health purpose outside settlements.
        {.Id = TCoefficient::KmcH,
         .Name = QStringLiteral("KmcH"),
         .CommandPlace = 8,
         .Page = TNgoPage::KmcH,
         .Table = &TNgoTables::KmcH,
         .ValueColumn = kUnitValue,
         .FilterColumn = kUnitName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions& o) { return ChooseKmcH(t.KmcH, d, o.KmcAlways); },
         .Element = QStringLiteral("KmcHealth"),
         .SummaryHint = QStringLiteral("Кмц Озд."),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .PlotColumn = QStringLiteral("оцінка_кмц_озд"),
         .Plot = &TPlotRecord::KmcH,
         .PlotCaption = QStringLiteral("Кмц Озд"),
         .PlotPlace = 8,
         .RowCheckPlace = 8,
         .RowCheckName = QStringLiteral("Кмц Озд.")},
        // Кмц іст.: Кмц of the region for land of historical and cultural purpose.
        {.Id = TCoefficient::KmcN,
         .Name = QStringLiteral("KmcN"),
         .CommandPlace = 9,
         .Page = TNgoPage::KmcN,
         .Table = &TNgoTables::KmcN,
         .ValueColumn = kUnitValue,
         .FilterColumn = kUnitName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions& o) { return ChooseKmcN(t.KmcN, d, o.KmcAlways); },
         .Element = QStringLiteral("KmcNatureReserve"),
         .SummaryHint = QStringLiteral("Кмц Іст."),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .PlotColumn = QStringLiteral("оцінка_кмц_іст"),
         .Plot = &TPlotRecord::KmcN,
         .PlotCaption = QStringLiteral("Кмц Іст"),
         .PlotPlace = 9,
         .RowCheckPlace = 7,
         .RowCheckName = QStringLiteral("Кмц Іст.")},
        // Клс: the actual forest cover of the district; with Клк the Кмц of forest land.
        {.Id = TCoefficient::Kls,
         .Name = QStringLiteral("Kls"),
         .CommandPlace = 10,
         .Page = TNgoPage::Kls,
         .Table = &TNgoTables::Kls,
         .ValueColumn = kUnitValue,
         .FilterColumn = kUnitName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions& o) { return ChooseKls(t.Kls, d, o.KlsDefault); },
         .Element = QStringLiteral("Kls"),
         .SummaryHint = QStringLiteral("Клс"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .PlotColumn = QStringLiteral("оцінка_клс"),
         .Plot = &TPlotRecord::Kls,
         .PlotCaption = QStringLiteral("Клс"),
         .PlotPlace = 5,
         .RowCheckPlace = 9,
         .RowCheckName = QStringLiteral("Клс")},
        // The number of the valuation district the plot lies in: typed, "1" unless an earlier valuation had
        // one.
        {.Id = TCoefficient::District,
         .Name = QStringLiteral("District"),
         .CommandPlace = 13,
         .Page = TNgoPage::OcRa,
         .PagePlace = 2,
         .HasRowBox = false,
         .Choose =
             [](const TNgoTables&, const TGeneralData&, const TChoiceOptions& o) {
                 // The lambda ignores the tables and the general data: the result depends only on
                 // the options' previous district number and whether that number is visible.
                 return ChooseDistrictNumber(o.PreviousDistrictNumber, o.PreviousDistrictVisible);
             },
         .Element = QStringLiteral("DistrictNumber"),
         .InDistrict = true,
         .SummaryHint = QStringLiteral("№ оц.района"),
         .SummaryNeed = TSummaryNeed::ForNewFile,
         .PlotColumn = QStringLiteral("оцінка_оцра_номер"),
         .Plot = &TPlotRecord::DistrictNumber,
         .PlotCaption = QStringLiteral("Оц.район, №"),
         .PlotPlace = 11},
        // Км4: the zonal factors of the valuation district; typed, 1,0 for most categories.
        {.Id = TCoefficient::Km4,
         .Name = QStringLiteral("Km4"),
         .CommandPlace = 4,
         .Page = TNgoPage::OcRa,
         .PagePlace = 1,
         .HasRowBox = false,
         .Choose = [](const TNgoTables&, const TGeneralData&, const TChoiceOptions&) { return ChooseKm4(); },
         .Element = QStringLiteral("Km4"),
         .InDistrict = true,
         .SummaryHint = QStringLiteral("Км4"),
         .SummaryNeed = TSummaryNeed::ForNewFile,
         .SummaryPattern = kFactorPattern,
         .Factor = &TCalcFactors::Km4,
         .PlotColumn = QStringLiteral("оцінка_км4"),
         .Plot = &TPlotRecord::Km4,
         .PlotCaption = QStringLiteral("Оц.район, Км4"),
         .PlotPlace = 12},
        // Клк: forests, by the region and the kind of forest (a cell).
        {.Id = TCoefficient::Klk,
         .Name = QStringLiteral("Klk"),
         .CommandPlace = 11,
         .Page = TNgoPage::OcRa,
         .Table = &TNgoTables::Klk,
         .CellTable = true,
         .ValueColumn = kUnitValue,
         .FilterColumn = kKlkName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseKlk(t.Klk, d); },
         .Element = QStringLiteral("Klk"),
         .InDistrict = true,
         .SummaryHint = QStringLiteral("Клк"),
         .SummaryNeed = TSummaryNeed::ForNewFile,
         .SummaryPattern = kFactorPattern,
         .PlotColumn = QStringLiteral("оцінка_клк"),
         .Plot = &TPlotRecord::Klk,
         .PlotCaption = QStringLiteral("Оц.район, Клк"),
         .PlotPlace = 13,
         .RowCheckPlace = 10,
         .RowCheckName = QStringLiteral("Клк")},
        // The natural-agricultural district (ПСГ р-н): Кпсгр of its row by the kind of land is the Кмц of
        // agricultural land; its Бпсгр go to the agro group.
        {.Id = TCoefficient::Psr,
         .Name = QStringLiteral("PSR"),
         .CommandPlace = 12,
         .Page = TNgoPage::Psr,
         .HasPrevBox = false,
         .Table = &TNgoTables::Psr,
         .ValueColumn = kPsrName,
         .FilterColumn = kPsrName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChoosePsr(t.Psr, d); },
         .PlotColumn = QStringLiteral("оцінка_псг_номер"),
         .Plot = &TPlotRecord::PsrNumber,
         .PlotCaption = QStringLiteral("ПСГ район, №"),
         .PlotPlace = 14},
    });
    // One descriptor for every identifier (their order is checked by the tests).
    static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(all)>> == kCoefficientCount);
    // Returning the static by reference lets the lookups below hand out pointers into it without
    // copying descriptors.
    return all;
}

// The identifier must be a real coefficient: TCoefficient::Count, the default Id of an empty
// descriptor, has no slot in the array.
const TCoefficientInfo& CoefficientInfo(TCoefficient id) {
    return Coefficients()[static_cast<std::size_t>(id)];
}

// A linear scan that returns the first case-insensitive match. For example, "psr" and "Psr" both
// find the descriptor named "PSR", and any name not in the catalogue gives nullptr.
const TCoefficientInfo* CoefficientByName(const QString& name) {
    for (const TCoefficientInfo& c : Coefficients())
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Every descriptor is included. With the CommandPlace values above, the order is Нрд (0), Км1,
// Км2, Км3, Км4 (4), Кцп (5), and so on up to the district number (13). Км4 therefore moves ahead
// of Кцп although it stands later in the array. std::sort is not stable, so two equal places would
// come out in unspecified order.
QList<const TCoefficientInfo*> CommandLineCoefficients() {
    QList<const TCoefficientInfo*> list;
    for (const TCoefficientInfo& c : Coefficients())
        list << &c;
    std::sort(list.begin(), list.end(), [](const TCoefficientInfo* a, const TCoefficientInfo* b) {
        return a->CommandPlace < b->CommandPlace;
    });
    return list;
}

// The list is filtered by page, then sorted by PagePlace. The page OcRa holds three coefficients:
// Клк (PagePlace left at 0), Км4 (1) and the district number (2), in that order. A page that no
// descriptor names gives an empty list.
QList<const TCoefficientInfo*> CoefficientsOnPage(TNgoPage page) {
    QList<const TCoefficientInfo*> list;
    for (const TCoefficientInfo& c : Coefficients())
        if (c.Page == page) list << &c;
    std::sort(list.begin(), list.end(), [](const TCoefficientInfo* a, const TCoefficientInfo* b) {
        return a->PagePlace < b->PagePlace;
    });
    return list;
}

// The lambda runs once, on the first call. Each descriptor contributes a pair for its table and
// one for its second table, so Нрд appears twice and both Nrd and Nrd2 lead back to Нрд. Typed
// coefficients (Км4, the district number) have no table and contribute nothing.
const TCoefficientInfo* CoefficientOfTable(TTableId table) {
    // The tables' identities, read once from a set of empty tables.
    static const QList<QPair<TTableId, TCoefficient>> byTable = [] {
        const TNgoTables tables;
        QList<QPair<TTableId, TCoefficient>> list;
        for (const TCoefficientInfo& c : Coefficients()) {
            // The pointer-to-member selects the descriptor's table inside the local TNgoTables;
            // its Id() is what the wizard's models report.
            if (c.Table) list.append({(tables.*c.Table).Id(), c.Id});
            if (c.SecondTable) list.append({(tables.*c.SecondTable).Id(), c.Id});
        }
        return list;
    }();
    // The list has one pair per catalogued table, so a linear search suffices. An identifier in no
    // pair gives nullptr.
    for (const auto& [id, coefficient] : byTable)
        if (id == table) return &CoefficientInfo(coefficient);
    return nullptr;
}

// The callback runs once for each descriptor that has an element and is not in the valuation
// district, in catalogue order. That leaves out Кцп and ПСГ р-н (no element) and Км4, Клк and the
// district number (InDistrict). With the shown descriptors, the map gets nine entries: Nrd, Km1,
// Km2, Km3, Kmc1, KmcIndustry, KmcHealth, KmcNatureReserve and Kls, keyed and ordered by element
// name.
QMap<QString, QString> BlockCoefficientTexts(const std::function<QString(const TCoefficientInfo&)>& text) {
    QMap<QString, QString> texts;
    for (const TCoefficientInfo& c : Coefficients())
        if (!c.Element.isEmpty() && !c.InDistrict) texts.insert(c.Element, text(c));
    return texts;
}
