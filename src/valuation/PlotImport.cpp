/*
 * Reads one plot from a parsed exchange document into a TPlotImport. Each ImportPlot overload
 * binds a population lookup, either over a file path or over lines read before, and hands over to
 * ImportPlotWith. ImportPlotWith checks the root, executor, metric and plot blocks in that order,
 * then fills the general data, approval, cadastral number, parcel count and boundary area.
 * CompleteFromStoredPlot then fills what the file lacks from the plot database, reached through
 * the functions PlotDatabaseLookup builds. For a valuation file, CadnumOfValuationFile supplies
 * the cadastral number.
 */
#include "valuation/PlotImport.h"

#include "mapexchange/MapObjectsFromExchange.h"

#include "common/Dates.h"
#include "common/NumberFormat.h"
#include "data/DataQuery.h"
#include "data/TFormMain.h"
#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangePaths.h"
#include "exchange/WriterTexts.h"
#include "valuation/LandCategory.h"
#include "valuation/ReferenceStores.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

// Paths from the document root: the parcel block of a land-management file and the valuation block
// of a valuation file, with "\\" as the separator Find takes.
const QString kParcelPath = QStringLiteral(
    "InfoPart\\CadastralZoneInfo\\CadastralQuarters\\CadastralQuarterInfo\\Parcels\\ParcelInfo");
const QString kValuationPath =
    QStringLiteral("InfoPart\\TerritorialZoneInfo\\Objects\\Lands\\NormativValuation");

pugi::xml_node Find(pugi::xml_node start, const QString& path) {
    return FindNodeAtPathText(start, path);
}

// A missing node and an empty element both give an empty string, so callers test isEmpty for
// either case.
QString Text(pugi::xml_node start, const QString& path) {
    pugi::xml_node node = Find(start, path);
    return node ? ElementText(node) : QString();
}

QString OrDefault(const QString& text, const QString& def) {
    return text.isEmpty() ? def : text;
}

// The parcel's number within its quarter. The format keeps it in the parcel's metric block; a number placed
// directly in the parcel block is taken first.
QString ParcelNumber(pugi::xml_node zone) {
    // Relative to the cadastral zone node, so this path is kParcelPath without its first two
    // steps.
    const QString parcel = QStringLiteral("CadastralQuarters\\CadastralQuarterInfo\\Parcels\\ParcelInfo");
    const QString direct = Text(zone, parcel + QStringLiteral("\\ParcelID"));
    return direct.isEmpty() ? Text(zone, parcel + QStringLiteral("\\ParcelMetricInfo\\ParcelID")) : direct;
}

} // namespace

void SplitSettlementText(const QString& text, QString* council, QString* settlement) {
    // The phrase is removed first so that its own "(" does not trigger a bracket split. Example:
    // "Іванівська сільська рада (с. Іванівка)" gives council "Іванівська сільська рада" and
    // settlement "(с. Іванівка)". A "(" wins over a "," even when the comma comes first.
    QString t = QString(text).remove(kOutsideSettlementsPhrase).trimmed();
    const bool bracket = t.contains(QLatin1Char('('));
    if (bracket || t.contains(QLatin1Char(','))) {
        const QChar separator = bracket ? QLatin1Char('(') : QLatin1Char(',');
        const int at = t.indexOf(separator);
        *council = t.left(at).trimmed();
        *settlement = (bracket ? QStringLiteral("(") : QString()) + t.mid(at + 1).trimmed();
    } else {
        *council = t;
        *settlement = QStringLiteral(" ");
    }
}

QString ImportedAreaText(const QString& text) {
    bool ok = false;
    // A text that does not parse gives an empty area rather than 0.
    const double value = ParseNumber(text.trimmed(), &ok);
    return ok ? FormatDecimals(value, 4) : QString();
}

QString SeveralParcelsNotice(const TPlotImport& import) {
    // ParcelCount defaults to 1 and is recounted only for land-management files, so a valuation
    // file never gets this notice.
    if (import.ParcelCount < 2) return {};
    return QStringLiteral("Файл містить декілька ділянок (%1). Оцінюється лише перша з них: кадастровий "
                          "номер %2, площа %3 га.\rЩоб оцінити іншу ділянку, підготуйте для неї окремий "
                          "файл.")
        .arg(import.ParcelCount)
        .arg(import.Cadnum, import.Input.Area.isEmpty() ? QStringLiteral("-") : import.Input.Area);
}

namespace {

using TPopulationOf = std::function<TPopulationEntry(const QString& council)>;

QString ImportPlotWith(const ExchangeDocument& document, TSourceKind kind, const TPopulationOf& populationOf,
                       TPlotImport* out) {
    // The result is built in a local value and copied to out only at the end, so any failed block
    // check leaves *out unchanged.
    TPlotImport r;
    r.Kind = kind;
    const pugi::xml_node root = document.DocumentElement();
    // The checks run in a fixed order, and the message of the first missing block is returned.
    if (!root) return kImportNoRoot;
    if (!Find(root, QStringLiteral("AdditionalPart\\InfoLandWork\\Executor"))) return kImportNoExecutor;
    if (!Find(root, QStringLiteral("InfoPart\\MetricInfo"))) return kImportNoMetric;
    const bool land = kind == TSourceKind::LandManagement;
    const pugi::xml_node plot = Find(root, land ? kParcelPath : kValuationPath);
    if (!plot) return land ? kImportNoParcel : kImportNoValuation;

    TGeneralDataInput& in = r.Input;
    const QString zoneNumber = Text(root, QStringLiteral("InfoPart\\CadastralZoneInfo\\CadastralZoneNumber"));
    QString koatuu = land ? Text(root, QStringLiteral("InfoPart\\CadastralZoneInfo\\KOATUU"))
                          : Text(plot, QStringLiteral("DescriptionOfTerritory\\Region\\KOATUU"));
    // With no KOATUU element, the cadastral zone number stands in; either value is cut to its
    // first 10 characters.
    if (koatuu.isEmpty()) koatuu = zoneNumber;
    in.Koatuu = koatuu.left(10);
    in.Area = ImportedAreaText(Text(plot, land ? QStringLiteral("ParcelMetricInfo\\Area\\Size")
                                               : QStringLiteral("AreaTerritory\\Size")));
    if (land) {
        in.Region = Text(plot, QStringLiteral("ParcelLocationInfo\\Region"));
        in.District = Text(plot, QStringLiteral("ParcelLocationInfo\\District"));
        SplitSettlementText(Text(plot, QStringLiteral("ParcelLocationInfo\\Settlement")), &in.Council,
                            &in.Settlement);
        // The lookup runs on the council after splitting, not on the raw settlement text;
        // CentreTouched marks that Centre was set even when the lookup gives it empty.
        const TPopulationEntry population = populationOf(in.Council);
        in.Centre = population.Centre;
        in.Population = population.Population;
        r.CentreTouched = true;
        const pugi::xml_node location = Find(plot, QStringLiteral("ParcelLocationInfo\\ParcelLocation"));
        // If both Urban and Rural are present, Rural wins because it is set last; with neither,
        // Location keeps its previous value.
        if (location.child("Urban")) in.Location = kInsideSettlement;
        if (location.child("Rural")) in.Location = kOutsideSettlement;
        in.Category = Text(plot, QStringLiteral("CategoryPurposeInfo\\Category"));
        // A code that is not one of the list's is not guessed at: the engineer (or --category) names it.
        if (const QString code = CodeBeforeDash(in.Category); !code.isEmpty() && !IsKnownCategoryCode(code)) {
            r.CategoryNote = QStringLiteral("Категорія земель у файлі \"%1\" не з переліку категорій: "
                                            "поле \"Категорія земель\" залишено порожнім.")
                                 .arg(in.Category.trimmed());
            in.Category.clear();
        }
        in.Purpose = Text(plot, QStringLiteral("CategoryPurposeInfo\\Purpose"));
    } else {
        in.Region = Text(plot, QStringLiteral("DescriptionOfTerritory\\Region\\Name"));
        in.District = Text(plot, QStringLiteral("DescriptionOfTerritory\\District"));
        SplitSettlementText(Text(plot, QStringLiteral("DescriptionOfTerritory\\Rada")), &in.Council,
                            &in.Settlement);
        in.Population = Text(plot, QStringLiteral("Population"));
        // SplitSettlementText sets the settlement to " " when the text has neither "(" nor ",", so
        // such a plot counts as outside a settlement.
        in.Location = in.Settlement.trimmed().isEmpty() ? kOutsideSettlement : kInsideSettlement;
        // A valuation file carries no category or purpose; they stay blank until
        // CompleteFromStoredPlot fills them from a stored plot.
        in.Category = QStringLiteral(" ");
        in.Purpose = QStringLiteral(" ");
    }
    // The year is today's local year, not a value read from the file.
    in.Year = QString::number(LocalToday().year());
    in.AgriLandType = kDefaultLandType;
    // This must run after the category and the default land type are set: ApplyLandCover acts only
    // on agricultural land and, for NoData, keeps that default.
    if (land) {
        r.LandCover = ReadLandCover(plot);
        r.LandType = LandTypeFromCover(r.LandCover);
        ApplyLandCover(r, in);
    }
    in.WaterObjectType.clear();
    in.ForestType.clear();

    // The approval block lies under the parcel in a land-management file but under the root in a
    // valuation file, and the authority element has a different name in each.
    const pugi::xml_node approval =
        land ? Find(plot, QStringLiteral("TechnicalDocumentationInfo\\ApprovalInfo"))
             : Find(root, QStringLiteral("InfoPart\\TerritorialZoneInfo\\DocumentationApproval"));
    if (approval) {
        r.ApprovalFound = true;
        r.ApproveBy = ElementText(approval.child(land ? "ApprovalAuthority" : "ApprovedBy"));
        r.ApproveDt = IsoDateToUa(ElementText(approval.child("ApprovalDate")));
        r.ApproveNo = ElementText(approval.child("ApprovalNumber"));
    }
    if (land) {
        const pugi::xml_node zone = Find(root, QStringLiteral("InfoPart\\CadastralZoneInfo"));
        // Example: zone "1234567890:12", quarter "003" and parcel "0045" give
        // "1234567890:12:003:0045". Each missing part is replaced by a zero placeholder, so a
        // land-management import always has a cadastral number.
        r.Cadnum =
            OrDefault(zoneNumber, QStringLiteral("0000000000:00")) + QLatin1Char(':') +
            OrDefault(
                Text(zone, QStringLiteral("CadastralQuarters\\CadastralQuarterInfo\\CadastralQuarterNumber")),
                QStringLiteral("000")) +
            QLatin1Char(':') + OrDefault(ParcelNumber(zone), QStringLiteral("0000"));
        // Every parcel of every quarter: only the first is valued.
        r.ParcelCount = 0;
        // A null zone or quarter node yields no children, so missing blocks add nothing to the
        // count.
        for (pugi::xml_node quarter : zone.child("CadastralQuarters").children("CadastralQuarterInfo"))
            for (pugi::xml_node parcel : quarter.child("Parcels").children("ParcelInfo")) {
                Q_UNUSED(parcel);
                ++r.ParcelCount;
            }
    }
    const pugi::xml_node metric = Find(root, QStringLiteral("InfoPart\\MetricInfo"));
    // Coordinates count as present only when there is at least one point and at least one
    // polyline.
    r.HasCoordinates = metric.child("PointInfo").child("Point") && metric.child("Polyline").child("PL");
    // Without coordinates, BoundaryArea keeps its default of -1 and BoundaryFailure stays empty.
    // The Externals block sits under the metric block for a parcel but directly under a valuation
    // block.
    if (r.HasCoordinates)
        r.BoundaryArea = PlotBoundaryArea(
            root, land ? plot.child("ParcelMetricInfo").child("Externals") : plot.child("Externals"),
            &r.BoundaryFailure);
    *out = r;
    return QString();
}

} // namespace

QString ImportPlot(const ExchangeDocument& document, TSourceKind kind, const QString& populFile,
                   TPlotImport* out) {
    // The lambda holds populFile by reference, which is valid because ImportPlotWith calls it only
    // before returning.
    return ImportPlotWith(
        document, kind, [&populFile](const QString& council) { return PopulationLookup(populFile, council); },
        out);
}

QString ImportPlot(const ExchangeDocument& document, TSourceKind kind, const QStringList& populLines,
                   TPlotImport* out) {
    return ImportPlotWith(
        document, kind,
        [&populLines](const QString& council) { return PopulationLookupInLines(populLines, council); }, out);
}

void ApplyLandCover(TPlotImport& import, TGeneralDataInput& input) {
    // Outside agricultural land the input is left unchanged. Several types or a code without a
    // type blank the row to " ", and NoData keeps the type already set.
    if (!IsLandCategory(CodeBeforeDash(input.Category), TLandCategory::Agricultural)) return;
    switch (import.LandType.Source) {
    case TLandTypeSource::File:
        input.AgriLandType = import.LandType.LandType;
        break;
    case TLandTypeSource::Several:
    case TLandTypeSource::Unmapped:
        input.AgriLandType = QStringLiteral(" ");
        break;
    case TLandTypeSource::NoData:
        break;
    }
}

TStoredPlotLookup PlotDatabaseLookup(TFormMain* data) {
    TStoredPlotLookup lookup;
    // With no form or a closed connection, both functions stay empty, which the callers read as
    // having no database.
    if (!data || !data->ADOConnectionMain.IsOpen()) return lookup;
    // A plot not found is no failure of the import.
    lookup.ByCadnum = [data](const QString& cadnum) {
        TDataQuery query(data->ADOConnectionMain);
        return FindStoredPlotKinds(query, cadnum);
    };
    lookup.CadnumOfFile = [data](const QString& file) {
        TDataQuery query(data->ADOConnectionMain);
        return FindStoredCadnumOfFile(query, file);
    };
    return lookup;
}

QString CadnumOfValuationFile(const QString& file, const TStoredPlotLookup& lookup) {
    const QFileInfo info(file);
    const QString name = info.fileName();
    // A file named <stem> followed by the suffix, matched in any case, looks for <stem>.xml in the
    // same directory.
    if (name.endsWith(kValuationFileSuffix, Qt::CaseInsensitive)) {
        const QString source = info.dir().filePath(name.left(name.size() - kValuationFileSuffix.size()) +
                                                   QStringLiteral(".xml"));
        if (QFileInfo(source).isFile()) {
            ExchangeDocument document;
            // No population lines are passed, because only the cadastral number of this import is
            // used.
            document.SetKeepSourceLines(false);
            TPlotImport beside;
            const bool read =
                document.LoadFromFile(source) &&
                ImportPlot(document, TSourceKind::LandManagement, QStringList(), &beside).isEmpty();
            if (read && !beside.Cadnum.isEmpty()) return beside.Cadnum;
        }
    }
    // This is used when the neighbouring file is absent, cannot be read, or fails to import.
    return lookup.CadnumOfFile ? lookup.CadnumOfFile(file) : QString();
}

namespace {

// The entry of a combo list that begins with the code and "-" (100 -> "100-землі ..."); the code itself
// when none does.
QString EntryOfCode(const QStringList& list, const QString& code) {
    for (const QString& entry : list)
        if (CodeBeforeDash(entry) == code) return entry;
    return code;
}

} // namespace

void CompleteFromStoredPlot(TPlotImport& import, const QString& file, const TStoredPlotLookup& lookup) {
    TGeneralDataInput& in = import.Input;
    const bool valuation = import.Kind == TSourceKind::Valuation;
    // The land type counts for agricultural land only (and may, while the category is not known yet).
    const QString category = CodeBeforeDash(in.Category);
    // A stored land type is wanted only when the file gave no land-cover data at all.
    const bool landTypeWanted = import.LandType.Source == TLandTypeSource::NoData &&
                                (category.isEmpty() || IsLandCategory(category, TLandCategory::Agricultural));
    // A land-management file whose land type came from the file, or whose category is not
    // agricultural, needs nothing from the database, and Stored keeps its value.
    if (!valuation && !landTypeWanted) return;
    const QString cadnum = valuation ? CadnumOfValuationFile(file, lookup) : import.Cadnum;
    import.Stored = lookup.ByCadnum && !cadnum.isEmpty() ? lookup.ByCadnum(cadnum) : TStoredPlotKinds();
    const TStoredPlotKinds& stored = import.Stored;
    const QString plotName = QStringLiteral("ділянки бази ділянок (id %1, кадастровий номер %2)")
                                 .arg(stored.Id)
                                 .arg(stored.Cadnum);
    if (valuation) {
        if (stored.Id > 0) {
            if (!stored.Category.isEmpty())
                in.Category = EntryOfCode(CategoryList(), CodeBeforeDash(stored.Category));
            if (!stored.Purpose.isEmpty()) in.Purpose = CodeBeforeDash(stored.Purpose);
            in.WaterObjectType = stored.WaterObjectType;
            in.ForestType = stored.ForestType;
            import.PrefillNote =
                QStringLiteral(
                    "Категорію, цільове призначення, вид с/г угідь, вид водного та лісового об'єкта "
                    "взято з ") +
                plotName + QStringLiteral(". Перевірте їх.");
        } else {
            import.PrefillNote = QStringLiteral(
                "У файлі оцінки немає категорії, цільового призначення та видів угідь, а в базі "
                "ділянок немає ділянки з тим самим кадастровим номером: заповніть рядки "
                "\"Категорія земель\", \"Цільове призначення\" і, за категорією, \"Вид с/г "
                "угідь\", \"Вид водного об'єкта\" або \"Вид лісового об'єкта\".");
        }
    }
    if (!landTypeWanted) return;
    if (stored.Id > 0 && !stored.AgriLandType.isEmpty()) {
        in.AgriLandType = stored.AgriLandType;
        // For a valuation file the PrefillNote already names the land type, so no LandTypeNote is
        // written.
        if (valuation) return; // the line above says so
        import.LandTypeNote = QStringLiteral("Вид с/г угідь \"") + stored.AgriLandType +
                              QStringLiteral("\" взято з ") + plotName +
                              QStringLiteral(": у файлі немає відомостей про угіддя.");
    } else if (const QString now = CodeBeforeDash(in.Category);
               now.isEmpty() || IsLandCategory(now, TLandCategory::Agricultural)) {
        import.LandTypeNote =
            QStringLiteral("Вид с/г угідь - типовий \"") + in.AgriLandType.trimmed() +
            QStringLiteral("\": у файлі немає відомостей про угіддя, а в базі ділянок немає "
                           "ділянки з тим самим кадастровим номером.");
    }
}
