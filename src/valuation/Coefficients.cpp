#include "valuation/Coefficients.h"

#include "valuation/CoefficientPages.h"

#include <algorithm>
#include <type_traits>

namespace {

const QString kFactorPattern = QStringLiteral("0.0######");
// The long-text tables keep at least 420 pixels for their text column.
constexpr int kLongText = 420;
const QString kBasis12 =
    QStringLiteral("Згідно з додатком 12 Методики проведення оцінки земель, затвердженої "
                   "Постановою КМУ від 03.11.2021р. №1147");

} // namespace

const std::array<TCoefficientInfo, kCoefficientCount>& Coefficients() {
    using namespace NgoColumns;
    static const auto all = std::to_array<TCoefficientInfo>({
        // Нрд: the norm of capitalised rent income, by the population of the community (per square metre) or,
        // for the categories of appendix 2, by the land category (per hectare).
        {.Id = TCoefficient::Nrd,
         .Name = QStringLiteral("Nrd"),
         .CommandPlace = 0,
         .Page = TNgoPage::Nrd,
         .PagePlace = 0,
         .Label = QStringLiteral("Нрд="),
         .After = QStringLiteral("грн."),
         .BoxStem = QStringLiteral("Nrd"),
         .HasRowBox = true,
         .HasPrevBox = true,
         .Table = &TNgoTables::Nrd,
         .TableName = QStringLiteral("NextGridNrd"),
         .CellTable = false,
         .ValueColumn = kNrdValue,
         .FilterColumn = -1,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseNrd(t, d); },
         .Memo =
             {QStringLiteral("Додаток 1 до Методики НОРМАТИВИ "),
              QStringLiteral(
                  "капіталізованого рентного доходу для земель житлової та громадської забудови, земель "
                  "рекреаційного призначення, земель оздоровчого призначення (в межах населених пунктів), "
                  "земель "
                  "промисловості, транспорту, електронних комунікацій, енергетики, оборони та іншого "
                  "призначення "
                  "(Нрд), а також для земельних ділянок, які не віднесені до категорії земель за основним "
                  "цільовим призначенням на 1 січня 2020 року")},
         .WideColumn = 1,
         .WideMinimum = 0,
         .FilterLabel = QString(),
         .ShowAll = false,
         .NotApplicableLabel = false,
         .SaveChoice = false,
         .SecondTableName = QStringLiteral("NextGridNrd2"),
         .SecondMemo =
             {QStringLiteral("Додаток 2 до Методики НОРМАТИВИ "),
              QStringLiteral(
                  "капіталізованого рентного доходу для земель сільськогосподарського призначення, земель "
                  "природно-заповідного та іншого природоохо-ронного призначення, земель оздоровчого "
                  "призначення "
                  "(за межами населених пунктів), земель історико-культурного призначення, земель "
                  "лісогосподарського призначення та земель водного фонду (Нрд) на 1 січня 2020 року")},
         .Element = QStringLiteral("Nrd"),
         .InDistrict = false,
         .SummaryField = QStringLiteral("EFileNrd"),
         .SummaryCaption = QStringLiteral("Нрд"),
         .SummaryHint = QStringLiteral("Нрд"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = QStringLiteral("0.#######"),
         .Factor = &TCalcFactors::Nrd,
         .KmcFor = {},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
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
         .PagePlace = 0,
         .Label = QStringLiteral("Км1="),
         .After = QString(),
         .BoxStem = QStringLiteral("Km1"),
         .HasRowBox = true,
         .HasPrevBox = true,
         .Table = &TNgoTables::Km1,
         .TableName = QStringLiteral("NextGridKm1"),
         .CellTable = false,
         .ValueColumn = kKm1Value,
         .FilterColumn = kKm1Communities,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseKm1(t.Km1, d); },
         .Memo = {QStringLiteral("Додаток 3 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral(
                      "який враховує розташування території територіальної громади в межах зони впливу "
                      "великих міст (Км1)")},
         .WideColumn = 2,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .NotApplicableLabel = false,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("Km1"),
         .InDistrict = false,
         .SummaryField = QStringLiteral("EFileKm1"),
         .SummaryCaption = QStringLiteral("Км1"),
         .SummaryHint = QStringLiteral("Км1"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = &TCalcFactors::Km1,
         .KmcFor = {},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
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
         .PagePlace = 0,
         .Label = QStringLiteral("Км2="),
         .After = QString(),
         .BoxStem = QStringLiteral("Km2"),
         .HasRowBox = true,
         .HasPrevBox = true,
         .Table = &TNgoTables::Km2,
         .TableName = QStringLiteral("NextGridKm2"),
         .CellTable = false,
         .ValueColumn = kKm2Value,
         .FilterColumn = kKm2Name,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseKm2(t.Km2, d); },
         .Memo = {QStringLiteral("Додаток 4 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral("який враховує курортно-рекреаційне значення населених пунктів (Км2)")},
         .WideColumn = 1,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .NotApplicableLabel = false,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("Km2"),
         .InDistrict = false,
         .SummaryField = QStringLiteral("EFileKm2"),
         .SummaryCaption = QStringLiteral("Км2"),
         .SummaryHint = QStringLiteral("Км2"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = &TCalcFactors::Km2,
         .KmcFor = {},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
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
         .PagePlace = 0,
         .Label = QStringLiteral("Км3="),
         .After = QString(),
         .BoxStem = QStringLiteral("Km3"),
         .HasRowBox = true,
         .HasPrevBox = true,
         .Table = &TNgoTables::Km3,
         .TableName = QStringLiteral("NextGridKm3"),
         .CellTable = false,
         .ValueColumn = kKm3Value,
         .FilterColumn = -1,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseKm3(t.Km3, d); },
         .Memo =
             {QStringLiteral("Додаток 5 до Методики КОЕФІЦІЄНТ,"),
              QStringLiteral(
                  "який враховує розташування населеного пункту в межах зон радіаційного забруднення (Км3)")},
         .WideColumn = 1,
         .WideMinimum = 0,
         .FilterLabel = QString(),
         .ShowAll = true,
         .NotApplicableLabel = false,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("Km3"),
         .InDistrict = false,
         .SummaryField = QStringLiteral("EFileKm3"),
         .SummaryCaption = QStringLiteral("Км3"),
         .SummaryHint = QStringLiteral("Км3"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = &TCalcFactors::Km3,
         .KmcFor = {},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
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
         .PagePlace = 0,
         .Label = QStringLiteral("Кцп="),
         .After = QStringLiteral("(у файл не заноситься)"),
         .BoxStem = QStringLiteral("Kcp"),
         .HasRowBox = true,
         .HasPrevBox = false,
         .Table = &TNgoTables::Kcp,
         .TableName = QStringLiteral("NextGridKcp"),
         .CellTable = false,
         .ValueColumn = kKcpValue,
         .FilterColumn = kKcpCode,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseKcp(t.Kcp, d); },
         .Memo = {QStringLiteral("Додаток 8 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral("який враховує цільове призначення земельної ділянки (Кцп)")},
         .WideColumn = 2,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByCode,
         .ShowAll = false,
         .NotApplicableLabel = false,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QString(),
         .InDistrict = false,
         .SummaryField = QString(),
         .SummaryCaption = QString(),
         .SummaryHint = QString(),
         .SummaryNeed = TSummaryNeed::Optional,
         .SummaryPattern = QString(),
         .Factor = &TCalcFactors::Kcp,
         .KmcFor = {},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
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
         .PagePlace = 0,
         .Label = QStringLiteral("Кмц="),
         .After = QStringLiteral("Кmc1"),
         .BoxStem = QStringLiteral("Kmc1"),
         .HasRowBox = true,
         .HasPrevBox = true,
         .Table = &TNgoTables::Kmc1,
         .TableName = QStringLiteral("NextGridKmc1"),
         .CellTable = true,
         .ValueColumn = kUnitValue,
         .FilterColumn = kKmc1Name,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions& o) { return ChooseKmc1(t.Kmc1, d, o.KmcAlways); },
         .Memo = {QStringLiteral("Додаток 10 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral("який враховує особливості використання земельної ділянки в межах категорії "
                                 "земель за основним "
                                 "цільовим призначенням (Кмц), для земель житлової та громадської забудови, "
                                 "земель рекреаційного "
                                 "призначення, земель оздоровчого призначення (в межах населених пунктів), "
                                 "земель промисловості, "
                                 "транспорту, електронних комунікацій, енергетики, оборони та іншого "
                                 "призначення, а також для "
                                 "земельних ділянок, які не віднесені до категорії земель за основним "
                                 "цільовим призначенням")},
         .WideColumn = 0,
         .WideMinimum = 0,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .NotApplicableLabel = true,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("Kmc1"),
         .InDistrict = false,
         .SummaryField = QStringLiteral("EFileKmc1"),
         .SummaryCaption = QStringLiteral("Кмц1"),
         .SummaryHint = QStringLiteral("Кмц1"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = nullptr,
         .KmcFor = {{QStringLiteral("200"), QString(), QStringLiteral(" (по п.13 =Кмц1)")},
                    {QStringLiteral("400"), kInsideSettlement, QStringLiteral(" (по дод.10 =Kмц1)")},
                    {QStringLiteral("500"), QString(), QStringLiteral(" (по п.13 =Kмц1)")},
                    {QStringLiteral("900"), kInsideSettlement, QStringLiteral(" (по п.13 =Kмц1)")}},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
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
         .PagePlace = 0,
         .Label = QStringLiteral("Кмц="),
         .After = QStringLiteral("KmcIndustry"),
         .BoxStem = QStringLiteral("KmcI"),
         .HasRowBox = true,
         .HasPrevBox = true,
         .Table = &TNgoTables::KmcI,
         .TableName = QStringLiteral("NextGridKmcI"),
         .CellTable = false,
         .ValueColumn = kUnitValue,
         .FilterColumn = kUnitName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions& o) { return ChooseKmcI(t.KmcI, d, o.KmcAlways); },
         .Memo = {QStringLiteral("Додаток 11 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral("який враховує особливості використання земельної ділянки в межах категорії "
                                 "земель за основним "
                                 "цільовим призначенням (Кмц), для земель промисловості, транспорту, "
                                 "електронних комунікацій, "
                                 "енергетики, оборони та іншого призначення (за межами населених пунктів)")},
         .WideColumn = 1,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .NotApplicableLabel = true,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("KmcIndustry"),
         .InDistrict = false,
         .SummaryField = QStringLiteral("EFileKmcI"),
         .SummaryCaption = QStringLiteral("Кмц Пр."),
         .SummaryHint = QStringLiteral("Кмц Пр."),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = nullptr,
         .KmcFor = {{QStringLiteral("900"), kOutsideSettlement, QStringLiteral(" (по п.13 =KмцПром)")}},
         .KmcPartFile = QStringLiteral("Розрахунок Кмц(900за).odt"),
         .KmcPartBasis =
             QStringLiteral("Згідно з додатком 11 Методики проведення оцінки земель, затвердженої Постановою "
                            "КМУ від 03.11.2021р. №1147"),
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
         .PagePlace = 0,
         .Label = QStringLiteral("Кмц="),
         .After = QStringLiteral("KmcHealth"),
         .BoxStem = QStringLiteral("KmcH"),
         .HasRowBox = true,
         .HasPrevBox = true,
         .Table = &TNgoTables::KmcH,
         .TableName = QStringLiteral("NextGridKmcH"),
         .CellTable = false,
         .ValueColumn = kUnitValue,
         .FilterColumn = kUnitName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions& o) { return ChooseKmcH(t.KmcH, d, o.KmcAlways); },
         .Memo = {QStringLiteral("Додаток 12 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral(
                      "який враховує особливості використання земельної ділянки в межах категорії земель "
                      "за основним цільовим призначенням (Кмц), для земель оздоровчого призначення ")},
         .WideColumn = 1,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .NotApplicableLabel = true,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("KmcHealth"),
         .InDistrict = false,
         .SummaryField = QStringLiteral("EFileKmcH"),
         .SummaryCaption = QStringLiteral("Кмц Озд."),
         .SummaryHint = QStringLiteral("Кмц Озд."),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = nullptr,
         .KmcFor = {{QStringLiteral("400"), kOutsideSettlement, QStringLiteral(" (по п.14 =KмсОзд)")}},
         .KmcPartFile = QStringLiteral("Розрахунок Кмц(400).odt"),
         .KmcPartBasis = kBasis12,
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
         .PagePlace = 0,
         .Label = QStringLiteral("Кмц="),
         .After = QStringLiteral("KmcNatureRe"),
         .BoxStem = QStringLiteral("KmcN"),
         .HasRowBox = true,
         .HasPrevBox = true,
         .Table = &TNgoTables::KmcN,
         .TableName = QStringLiteral("NextGridKmcN"),
         .CellTable = false,
         .ValueColumn = kUnitValue,
         .FilterColumn = kUnitName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions& o) { return ChooseKmcN(t.KmcN, d, o.KmcAlways); },
         .Memo = {QStringLiteral("Додаток 12 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral(
                      "який враховує особливості використання земельної ділянки в межах категорії земель "
                      "за основним цільовим призначенням (Кмц), земель історико- культурного призначення")},
         .WideColumn = 1,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .NotApplicableLabel = true,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("KmcNatureReserve"),
         .InDistrict = false,
         .SummaryField = QStringLiteral("EFileKmcN"),
         .SummaryCaption = QStringLiteral("Кмц Іст."),
         .SummaryHint = QStringLiteral("Кмц Іст."),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = nullptr,
         .KmcFor = {{QStringLiteral("600"), QString(), QStringLiteral(" (по п.14 =KмцІст)")}},
         .KmcPartFile = QStringLiteral("Розрахунок Кмц(600).odt"),
         .KmcPartBasis = kBasis12,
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
         .PagePlace = 0,
         .Label = QStringLiteral("Клс="),
         .After = QString(),
         .BoxStem = QStringLiteral("Kls"),
         .HasRowBox = true,
         .HasPrevBox = true,
         .Table = &TNgoTables::Kls,
         .TableName = QStringLiteral("NextGridKls"),
         .CellTable = false,
         .ValueColumn = kUnitValue,
         .FilterColumn = kUnitName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions& o) { return ChooseKls(t.Kls, d, o.KlsDefault); },
         .Memo = {QStringLiteral("Додаток 14 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral(
                      "який враховує категорію лісів (Клк) для земель лісогосподарського призначення ")},
         .WideColumn = 1,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = false,
         .NotApplicableLabel = false,
         .SaveChoice = true,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("Kls"),
         .InDistrict = false,
         .SummaryField = QStringLiteral("EFileKls"),
         .SummaryCaption = QStringLiteral("Клс"),
         .SummaryHint = QStringLiteral("Клс"),
         .SummaryNeed = TSummaryNeed::Always,
         .SummaryPattern = kFactorPattern,
         .Factor = nullptr,
         .KmcFor = {},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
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
         .Label = QStringLiteral("№ оц.р.="),
         .After = QString(),
         .BoxStem = QStringLiteral("OcRaNo"),
         .HasRowBox = false,
         .HasPrevBox = true,
         .Table = nullptr,
         .TableName = QString(),
         .CellTable = false,
         .ValueColumn = -1,
         .FilterColumn = -1,
         .Choose =
             [](const TNgoTables&, const TGeneralData&, const TChoiceOptions& o) {
                 return ChooseDistrictNumber(o.PreviousDistrictNumber, o.PreviousDistrictVisible);
             },
         .Memo = {},
         .WideColumn = -1,
         .WideMinimum = 0,
         .FilterLabel = QString(),
         .ShowAll = false,
         .NotApplicableLabel = false,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("DistrictNumber"),
         .InDistrict = true,
         .SummaryField = QStringLiteral("EFileRaNo"),
         .SummaryCaption = QStringLiteral("№"),
         .SummaryHint = QStringLiteral("№ оц.района"),
         .SummaryNeed = TSummaryNeed::ForNewFile,
         .SummaryPattern = QString(),
         .Factor = nullptr,
         .KmcFor = {},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
         .PlotColumn = QStringLiteral("оцінка_оцра_номер"),
         .Plot = &TPlotRecord::DistrictNumber,
         .PlotCaption = QStringLiteral("Оц.район, №"),
         .PlotPlace = 11,
         .RowCheckPlace = -1,
         .RowCheckName = QString()},
        // Км4: the zonal factors of the valuation district; typed, 1,0 for most categories.
        {.Id = TCoefficient::Km4,
         .Name = QStringLiteral("Km4"),
         .CommandPlace = 4,
         .Page = TNgoPage::OcRa,
         .PagePlace = 1,
         .Label = QStringLiteral("Км4="),
         .After = QString(),
         .BoxStem = QStringLiteral("Km4"),
         .HasRowBox = false,
         .HasPrevBox = true,
         .Table = nullptr,
         .TableName = QString(),
         .CellTable = false,
         .ValueColumn = -1,
         .FilterColumn = -1,
         .Choose = [](const TNgoTables&, const TGeneralData&, const TChoiceOptions&) { return ChooseKm4(); },
         .Memo = {},
         .WideColumn = -1,
         .WideMinimum = 0,
         .FilterLabel = QString(),
         .ShowAll = false,
         .NotApplicableLabel = false,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("Km4"),
         .InDistrict = true,
         .SummaryField = QStringLiteral("EFileRaKm4"),
         .SummaryCaption = QStringLiteral("Км4"),
         .SummaryHint = QStringLiteral("Км4"),
         .SummaryNeed = TSummaryNeed::ForNewFile,
         .SummaryPattern = kFactorPattern,
         .Factor = &TCalcFactors::Km4,
         .KmcFor = {},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
         .PlotColumn = QStringLiteral("оцінка_км4"),
         .Plot = &TPlotRecord::Km4,
         .PlotCaption = QStringLiteral("Оц.район, Км4"),
         .PlotPlace = 12,
         .RowCheckPlace = -1,
         .RowCheckName = QString()},
        // Клк: forests, by the region and the kind of forest (a cell).
        {.Id = TCoefficient::Klk,
         .Name = QStringLiteral("Klk"),
         .CommandPlace = 11,
         .Page = TNgoPage::OcRa,
         .PagePlace = 0,
         .Label = QStringLiteral("Клк="),
         .After = QString(),
         .BoxStem = QStringLiteral("Klk"),
         .HasRowBox = true,
         .HasPrevBox = true,
         .Table = &TNgoTables::Klk,
         .TableName = QStringLiteral("NextGridKlk"),
         .CellTable = true,
         .ValueColumn = kUnitValue,
         .FilterColumn = kKlkName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChooseKlk(t.Klk, d); },
         .Memo = {QStringLiteral("В даній версії формується один район, співпадаючий з межею ділянки."),
                  kOneObjectLater},
         .WideColumn = 0,
         .WideMinimum = 0,
         .FilterLabel = kFilterByName,
         .ShowAll = false,
         .NotApplicableLabel = false,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QStringLiteral("Klk"),
         .InDistrict = true,
         .SummaryField = QStringLiteral("EFileRaKlk"),
         .SummaryCaption = QStringLiteral("Клк"),
         .SummaryHint = QStringLiteral("Клк"),
         .SummaryNeed = TSummaryNeed::ForNewFile,
         .SummaryPattern = kFactorPattern,
         .Factor = nullptr,
         .KmcFor = {},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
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
         .PagePlace = 0,
         .Label = QStringLiteral("ПСГ район="),
         .After = QString(),
         .BoxStem = QStringLiteral("PSR"),
         .HasRowBox = true,
         .HasPrevBox = false,
         .Table = &TNgoTables::Psr,
         .TableName = QStringLiteral("NextGridPSR"),
         .CellTable = false,
         .ValueColumn = kPsrName,
         .FilterColumn = kPsrName,
         .Choose = [](const TNgoTables& t, const TGeneralData& d,
                      const TChoiceOptions&) { return ChoosePsr(t.Psr, d); },
         // Its number and name (EFilePsgNo, EFilePsgName) head a block of their own with Кпсгр and Бпсгр
         // of the chosen row.
         .Memo = {QStringLiteral("Додаток 9 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral(
                      "який характеризує зміну нормативної грошової оцінки земель сільськогосподарського "
                      "призначення залежно від природно-сільськогосподарського району (Кпсгр), та бал "
                      "бонітету ґрунтів району за видами угідь (Бпсгр)")},
         .WideColumn = 3,
         .WideMinimum = 0,
         .FilterLabel = kFilterByName,
         .ShowAll = false,
         .NotApplicableLabel = false,
         .SaveChoice = false,
         .SecondTableName = QString(),
         .SecondMemo = {},
         .Element = QString(),
         .InDistrict = false,
         .SummaryField = QString(),
         .SummaryCaption = QString(),
         .SummaryHint = QString(),
         .SummaryNeed = TSummaryNeed::Optional,
         .SummaryPattern = QString(),
         .Factor = nullptr,
         .KmcFor = {},
         .KmcPartFile = QString(),
         .KmcPartBasis = QString(),
         .PlotColumn = QStringLiteral("оцінка_псг_номер"),
         .Plot = &TPlotRecord::PsrNumber,
         .PlotCaption = QStringLiteral("ПСГ район, №"),
         .PlotPlace = 14,
         .RowCheckPlace = -1,
         .RowCheckName = QString()},
    });
    // One descriptor for every identifier (their order is checked by the tests).
    static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(all)>> == kCoefficientCount);
    return all;
}

const TCoefficientInfo& CoefficientInfo(TCoefficient id) {
    return Coefficients()[static_cast<std::size_t>(id)];
}

const TCoefficientInfo* CoefficientByName(const QString& name) {
    for (const TCoefficientInfo& c : Coefficients())
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QList<const TCoefficientInfo*> CommandLineCoefficients() {
    QList<const TCoefficientInfo*> list;
    for (const TCoefficientInfo& c : Coefficients())
        list << &c;
    std::sort(list.begin(), list.end(), [](const TCoefficientInfo* a, const TCoefficientInfo* b) {
        return a->CommandPlace < b->CommandPlace;
    });
    return list;
}

QList<const TCoefficientInfo*> CoefficientsOnPage(TNgoPage page) {
    QList<const TCoefficientInfo*> list;
    for (const TCoefficientInfo& c : Coefficients())
        if (c.Page == page) list << &c;
    std::sort(list.begin(), list.end(), [](const TCoefficientInfo* a, const TCoefficientInfo* b) {
        return a->PagePlace < b->PagePlace;
    });
    return list;
}

const TCoefficientInfo* CoefficientOfTable(const QString& tableName) {
    if (tableName.isEmpty()) return nullptr;
    for (const TCoefficientInfo& c : Coefficients())
        if (c.TableName == tableName || c.SecondTableName == tableName) return &c;
    return nullptr;
}

const TCoefficientInfo* KmcCoefficient(const QString& category, const QString& location, QString* note) {
    for (const TCoefficientInfo& c : Coefficients())
        for (const TKmcUse& use : c.KmcFor)
            if (use.Category == category && (use.Location.isEmpty() || use.Location == location)) {
                if (note) *note = use.Note;
                return &c;
            }
    return nullptr;
}

QString ValueBoxName(const TCoefficientInfo& c) {
    return QStringLiteral("E") + c.BoxStem + QStringLiteral("Value");
}

QString RowBoxName(const TCoefficientInfo& c) {
    return c.HasRowBox ? QStringLiteral("E") + c.BoxStem + QStringLiteral("Ndx") : QString();
}

QString PrevBoxName(const TCoefficientInfo& c) {
    return c.HasPrevBox ? QStringLiteral("E") + c.BoxStem + QStringLiteral("ValuePrev") : QString();
}

QMap<QString, QString> BlockCoefficientTexts(const std::function<QString(const TCoefficientInfo&)>& text) {
    QMap<QString, QString> texts;
    for (const TCoefficientInfo& c : Coefficients())
        if (!c.Element.isEmpty() && !c.InDistrict) texts.insert(c.Element, text(c));
    return texts;
}
