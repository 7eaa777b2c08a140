/*
 * Turns a loaded exchange document into the wizard's import result. ImportPlot reads the plot,
 * stored plots complete it, and ImportGeneralData then lists, in a fixed order, the general-data
 * rows and end-page fields to set, adjusted to the source kind and the mode. In the mode Compare,
 * ReadPreviousValues also walks the valuation block for the earlier coefficients, district rows
 * and agro-group rows. The small helpers find nodes by slash-separated paths relative to a start
 * node and give empty results for a null start, so a missing block yields empty texts rather than
 * a failure.
 */
#include "valuation/ImportFromExchange.h"

#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangePaths.h"
#include "valuation/LandCategory.h"

namespace {

// The path is split on "/" and walked from start; a null start returns a null node without any
// lookup.
pugi::xml_node Node(const pugi::xml_node& start, const QString& path) {
    if (!start) return {};
    return FindNodeAtPath(start, {}, path.split(QLatin1Char('/')));
}

// A path that leads nowhere gives an empty text, so a missing element reads the same as an empty
// one.
QString Text(const pugi::xml_node& start, const QString& path) {
    const pugi::xml_node n = Node(start, path);
    return n ? ElementText(n) : QString();
}

const QString kParcelPath =
    QStringLiteral("InfoPart/CadastralZoneInfo/CadastralQuarters/CadastralQuarterInfo/Parcels/ParcelInfo");
const QString kValuationPath = QStringLiteral("InfoPart/TerritorialZoneInfo/Objects/Lands/NormativValuation");

// Every child element of that name, in document order.
QList<pugi::xml_node> Children(const pugi::xml_node& parent, const char* name) {
    QList<pugi::xml_node> list;
    if (!parent) return list;
    for (pugi::xml_node c = parent.child(name); c; c = c.next_sibling(name))
        list << c;
    return list;
}

// Puts a comma only between values: "3" then "5" gives "3,5". A leading empty value leaves the box
// empty, so "" then "5" gives "5", while "3" then "" gives "3,".
void Append(QString& box, const QString& value) {
    if (!box.isEmpty()) box += QLatin1Char(',');
    box += value;
}

} // namespace

// Linear search in insertion order, where the first pair for the member wins. An unlisted row and
// a row listed with "" both give an empty text; HasRow tells them apart.
QString TImportResult::Row(TGeneralDataMember row) const {
    for (const auto& [member, value] : Rows)
        if (member == row) return value;
    return QString();
}

// The same first-match lookup, over the end-page fields.
QString TImportResult::Field(TSummaryMember name) const {
    for (const auto& [field, value] : Fields)
        if (field == name) return value;
    return QString();
}

bool TImportResult::HasRow(TGeneralDataMember row) const {
    for (const auto& r : Rows)
        if (r.first == row) return true;
    return false;
}

// The document is cleared before loading, so nothing of an earlier file is kept when the new load
// starts.
QString LoadSourceDocument(ExchangeDocument& document, const QString& path) {
    document.Clear();
    const TStatus loaded = document.LoadFromFile(path);
    if (loaded) return QString();
    return QStringLiteral("Помилка завантаження файлу: ") + loaded.Error();
}

// Only LandManagement takes the parcel path; every other kind takes the valuation path.
pugi::xml_node PlotNode(const pugi::xml_node& documentElement, TSourceKind kind) {
    return Node(documentElement, kind == TSourceKind::LandManagement ? kParcelPath : kValuationPath);
}

// Always reads from the valuation block, whatever the file's kind. Without that block every value
// stays empty.
TPreviousValues ReadPreviousValues(const pugi::xml_node& root) {
    TPreviousValues p;
    const pugi::xml_node plot = PlotNode(root, TSourceKind::Valuation);
    if (!plot) return p;
    const QList<pugi::xml_node> districts = Children(plot.child("ValuationDistricts"), "ValuationDistrict");
    for (const TCoefficientInfo& c : Coefficients()) {
        // A coefficient without an element name has nothing to read and gets no entry, so Value
        // returns "" for it.
        if (c.Element.isEmpty()) continue;
        // A plot-level coefficient is read once under the plot. A district coefficient is read
        // under each ValuationDistrict and joined, so districts holding 12 and 14 give "12,14".
        if (!c.InDistrict) {
            p.Values[c.Id] = Text(plot, c.Element);
            continue;
        }
        QString& joined = p.Values[c.Id];
        for (const pugi::xml_node& d : districts)
            Append(joined, Text(d, c.Element));
    }
    const QString regionName = Text(plot, QStringLiteral("DescriptionOfTerritory/Region/Name"));
    // count numbers the agricultural districts from 1 and links each agro-group row to its
    // district row by position, not by the district number in the file.
    int count = 0;
    for (const pugi::xml_node& d : Children(plot, "NaturalAgriculturalsDistrict")) {
        ++count;
        // Cell 0 stays empty for the check box. Then come region, number and name, five Kpsgr
        // values and four Bpsgr values: 13 cells in all, columns 0 to 12.
        QStringList cells = {QString(), regionName, Text(d, QStringLiteral("AgrDistrictNumber")),
                             Text(d, QStringLiteral("AgrDistrictName"))};
        for (const char* land : {"Arable", "PerennialPlants", "Grasslands", "Pasture", "Nsg"})
            cells << Text(d, QStringLiteral("Kpsgr/") + QLatin1String(land));
        for (const char* land : {"Arable", "PerennialPlants", "Grasslands", "Pasture"})
            cells << Text(d, QStringLiteral("Bpsgr/") + QLatin1String(land));
        p.PsrRows << cells;
        for (const pugi::xml_node& g : Children(d.child("AgroGroups"), "AgroGroup")) {
            QStringList agro = {QString::number(count), Text(g, QStringLiteral("CodeAgroGroup")),
                                Text(g, QStringLiteral("AgroGroupArea/Size"))};
            for (const char* land : {"Arable", "PerennialPlants", "Grasslands", "Pasture"})
                agro << Text(g, QStringLiteral("Bagr/") + QLatin1String(land));
            p.AgroRows << agro;
        }
    }
    // The territorial zone is read from the document root, not from the plot node.
    p.TerritorialZoneId =
        Text(root, QStringLiteral("InfoPart/TerritorialZoneInfo/TerritorialZoneNumber/TerritorialZoneID"));
    p.TerritorialZoneCode =
        Text(root, QStringLiteral("InfoPart/TerritorialZoneInfo/TerritorialZoneNumber/TerritorialZoneCode"));
    return p;
}

TImportResult ImportGeneralData(const ExchangeDocument& document, const TImportOptions& options) {
    TImportResult r;
    TPlotImport plot;
    r.Message = ImportPlot(document, options.Kind, options.PopulPath, &plot);
    // When ImportPlot fails, the result carries its message, Ok stays false and no rows are
    // listed.
    if (!r.Message.isEmpty()) return r;
    const bool landFile = options.Kind == TSourceKind::LandManagement;
    const bool compare = options.Mode == TValuationMode::Compare;
    // The stored plot completes the plot before any row text is taken, so the rows carry its
    // values.
    CompleteFromStoredPlot(plot, options.SourceFile, options.Stored);
    r.LandTypeWarning = LandTypeProblemText(plot.LandType);
    // The land-type warning is kept only for agricultural land; for any other category code it is
    // dropped.
    if (!IsLandCategory(CodeBeforeDash(plot.Input.Category), TLandCategory::Agricultural))
        r.LandTypeWarning.clear();
    QStringList note;
    // Only the non-empty notes go in, joined by one space.
    for (const QString& line : {plot.PrefillNote, plot.LandTypeNote})
        if (!line.isEmpty()) note << line;
    r.StartNote = note.join(QLatin1Char(' '));
    // For a valuation file completed from a stored plot (Id above 0), a bare purpose code such as
    // "02.01" is replaced by the first list entry whose code before the dash matches, so the combo
    // shows the full entry. With no match the bare code stays.
    if (plot.Stored.Id > 0 && !landFile)
        for (const QString& entry : options.Purposes)
            if (CodeBeforeDash(entry) == plot.Input.Purpose.trimmed()) {
                plot.Input.Purpose = entry;
                break;
            }
    const TGeneralDataInput& in = plot.Input;
    // Both lambdas append pairs in call order, so the order of the calls below is the order in
    // which the rows are set.
    auto row = [&r](TGeneralDataMember member, const QString& value) { r.Rows.append({member, value}); };
    auto field = [&r](TSummaryMember member, const QString& value) { r.Fields.append({member, value}); };

    row(&TGeneralDataInput::Koatuu, in.Koatuu);
    row(&TGeneralDataInput::Area, in.Area);
    row(&TGeneralDataInput::Region, in.Region);
    row(&TGeneralDataInput::District, in.District);
    row(&TGeneralDataInput::Council, in.Council);
    row(&TGeneralDataInput::Settlement, in.Settlement);
    // The centre row is listed only when the import touched it; otherwise it keeps what the
    // engineer typed.
    if (plot.CentreTouched) row(&TGeneralDataInput::Centre, in.Centre);
    row(&TGeneralDataInput::Population, in.Population);
    // A land-management file naming neither Urban nor Rural leaves the location for the engineer.
    row(&TGeneralDataInput::Location, in.Location.isEmpty() ? QStringLiteral(" ") : in.Location);
    row(&TGeneralDataInput::Category, in.Category);
    row(&TGeneralDataInput::Purpose, in.Purpose);
    QString year = in.Year;
    // In Compare with a valuation file, the year comes from the file's ValuationYear rather than
    // from the plot's input.
    if (compare && !landFile)
        year = Text(PlotNode(document.DocumentElement(), options.Kind), QStringLiteral("ValuationYear"));
    row(&TGeneralDataInput::Year, year);
    row(&TGeneralDataInput::AgriLandType, in.AgriLandType);
    row(&TGeneralDataInput::WaterObjectType, in.WaterObjectType);
    row(&TGeneralDataInput::ForestType, in.ForestType);

    r.BoundaryArea = plot.BoundaryArea;
    // The several-parcels notice is given only for a land-management file. The category note
    // follows it after a carriage return, or stands alone.
    if (landFile) r.Notice = SeveralParcelsNotice(plot);
    if (!plot.CategoryNote.isEmpty())
        r.Notice = r.Notice.isEmpty() ? plot.CategoryNote : r.Notice + QLatin1Char('\r') + plot.CategoryNote;
    field(&TSummary::FileTerrID, plot.TerrID);
    field(&TSummary::FileTerrCode, plot.TerrCode);
    // A valuation file still lists the cadastral-number field, but with an empty text.
    field(&TSummary::FileCadnum, landFile ? plot.Cadnum : QString());
    // The approval of the documentation only for a new valuation.
    if (options.Mode == TValuationMode::Normal && plot.ApprovalFound) {
        field(&TSummary::ApproveBy, plot.ApproveBy);
        field(&TSummary::ApproveDt, plot.ApproveDt);
        field(&TSummary::ApproveNo, plot.ApproveNo);
    }
    // Only Compare reads the earlier valuation; HasPrevious tells the caller that Previous is
    // filled.
    if (compare) {
        r.HasPrevious = true;
        r.Previous = ReadPreviousValues(document.DocumentElement());
    }
    r.Ok = true;
    return r;
}
