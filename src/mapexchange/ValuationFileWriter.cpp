/*
 * Fills a valuation exchange document from a template and a source exchange file (a
 * land-management parcel file or a valuation file), then writes it out as a working copy or saves
 * it with regenerated geometry. CreateValuationFile loads the template and the source into the
 * open file's documents, runs FillValuationDocument on the template, reparses the result, writes
 * it atomically as the working copy, builds map objects and the navigator through the hooks, and
 * finally reloads the blank template. CreateAndSaveValuationFile runs the same filling on a copy
 * of the template and hands it straight to SaveLoadedDocument. SaveValuationFileAs reloads the
 * working copy, RegenerateGeometry rewrites PointInfo, Polyline and every object's Externals from
 * a TValuationGeometry, and the text goes out through WriteFileAtomic. Failures reach the log hook
 * or an error message, and the working documents are cleared on every return path.
 */
#include "mapexchange/ValuationFileWriter.h"

#include "common/Dates.h"
#include "common/Files.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/TextHelpers.h"
#include "exchange/ExchangePaths.h"
#include "exchange/NodeLibrary.h"
#include "exchange/OrganisationLookup.h"
#include "exchange/WriterTexts.h"
#include "mapexchange/MapObjectsFromExchange.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <exception>
#include <sstream>

namespace {

// Paths are element names joined by backslashes and are resolved from whichever node is passed to
// Find, Write or RemoveAtPath; kValuation lies under kLands.
const QString kLands = QStringLiteral("InfoPart\\TerritorialZoneInfo\\Objects\\Lands");
const QString kValuation = kLands + QStringLiteral("\\NormativValuation");
const QString kParcel = QStringLiteral(
    "InfoPart\\CadastralZoneInfo\\CadastralQuarters\\CadastralQuarterInfo\\Parcels\\ParcelInfo");

// Logged when the hand-over carries no natural-agricultural district row; the index text the user
// gave is quoted so the log shows which row failed to match.
QString NoDistrictText(const QString& ndx) {
    return QStringLiteral("Природно-сільськогосподарський район не обрано (рядок \"%1\"): "
                          "його номер, назва та коефіцієнти не заповнені.")
        .arg(ndx);
}
// Logged when the hand-over has no agro rows; the agro group's code, area and scores are then
// written as empty values.
const QString kNoAgroRowText = QStringLiteral("Агрогрупа не задана: її код, площа та бали не заповнені.");

// Today as "yyyy-MM-dd", written out once a day.
QString TodayIsoText() {
    // Per-thread cache. A default QDate is null, so the first call always formats; after that the
    // text is rebuilt only when LocalToday returns a different day.
    thread_local QDate day;
    thread_local QString text;
    const QDate today = LocalToday();
    if (today != day) {
        day = today;
        text = today.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return text;
}

// Paths for Find go through FindNodeAtPathText; the other helpers use the same path form.
pugi::xml_node Find(pugi::xml_node start, const QString& path) {
    return FindNodeAtPathText(start, path);
}

// A text as a parse of the written file reads it back: line breaks as line feeds, nothing for white space
// only.
QString AsParsed(const QString& text) {
    // Makes written text equal to what a default parse would return. Whitespace-only text becomes
    // empty, and CR and CRLF become LF, e.g. "a\r\nb\rc" turns into "a\nb\nc". The direct save
    // path depends on this match.
    bool space = true;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r')) {
            space = false;
            break;
        }
    if (space) return QString();
    // Text without a CR is returned unchanged, so the common case does no replacing.
    if (!text.contains(QLatin1Char('\r'))) return text;
    return QString(text)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Each value written through this helper, and through SetText, passes through AsParsed first.
void Write(pugi::xml_node start, const QString& path, const QString& value) {
    WriteValueAtPathText(start, path, AsParsed(value));
}

void SetText(pugi::xml_node element, const QString& text) {
    SetElementText(element, AsParsed(text));
}

// Removes every child node, text and comments included, not only elements.
void RemoveChildren(pugi::xml_node node) {
    while (node.first_child())
        node.remove_child(node.first_child());
}

// Removes every child element of that name.
void RemoveNamed(pugi::xml_node parent, const char* name) {
    // A null parent does nothing. The loop asks for child(name) again after each removal, so every
    // match goes.
    if (!parent) return;
    while (pugi::xml_node child = parent.child(name))
        parent.remove_child(child);
}

void RemoveAtPath(pugi::xml_node start, const QString& path) {
    // An empty path does nothing. A one-name path removes matching children of start itself;
    // longer paths remove them under the node reached by all names but the last, and nothing
    // happens when that node is absent.
    const QStringList names = SplitPath(path);
    if (names.isEmpty()) return;
    pugi::xml_node parent =
        names.size() == 1 ? start : FindNodeAtPath(start, {}, names.mid(0, names.size() - 1));
    if (parent) RemoveNamed(parent, names.last().toUtf8().constData());
}

// Replaces every child of target by a deep copy of the children of source.
void ReplaceChildren(pugi::xml_node target, pugi::xml_node source) {
    // A null target does nothing; a null source leaves the target empty. Children are deep-copied
    // in the source's order.
    if (!target) return;
    RemoveChildren(target);
    if (!source) return;
    for (pugi::xml_node child : source.children())
        target.append_copy(child);
}

// A column outside the row yields an empty string, so a short or empty row writes empty values
// rather than failing.
QString Cell(const QStringList& row, int column) {
    return column >= 0 && column < row.size() ? row.at(column) : QString();
}

// Empty texts are skipped, and so is everything when no log hook is set.
void Log(const TCreateHooks& hooks, const QString& text) {
    if (hooks.LogLine && !text.isEmpty()) hooks.LogLine(text);
}

// On failure the load error is logged behind kMsgLoadFile and the caller gets false.
bool LoadLogged(ExchangeDocument& doc, const QString& path, const TCreateHooks& hooks) {
    const TStatus loaded = doc.LoadFromFile(path);
    if (loaded) return true;
    Log(hooks, kMsgLoadFile + loaded.Error());
    return false;
}

// Step 3 from the reference table.
void FillOrganisationFromRow(pugi::xml_node target, const TOrganisationRow& row) {
    // Reads the row's value for a column name given as UTF-8.
    auto column = [&row](const char* name) { return row.value(QString::fromUtf8(name)); };
    // Identifiers the row rules out are removed before writing. With both a tax number and an
    // EDRPOU present, TaxNumber, EDRPOU and EDDRNumber are all removed at this point.
    if (!column("інн").isEmpty()) {
        RemoveNamed(target, "EDRPOU");
        RemoveNamed(target, "EDDRNumber");
    }
    if (!column("едрпо").isEmpty()) {
        RemoveNamed(target, "TaxNumber");
        RemoveNamed(target, "EDDRNumber");
    }
    // Optional parts whose column is empty are removed before the table below writes every path.
    if (column("виконавець_сертиф_номер").isEmpty())
        RemoveAtPath(target, QStringLiteral("Executor\\Qualification"));
    if (column("відповідальна_сертиф_номер").isEmpty())
        RemoveAtPath(target, QStringLiteral("Chief\\Qualification"));
    if (column("адреса_корпус").isEmpty()) RemoveAtPath(target, QStringLiteral("Address\\Block"));
    if (column("факс").isEmpty()) RemoveAtPath(target, QStringLiteral("Executor\\ContactInfo\\Fax"));
    if (column("емайл").isEmpty()) RemoveAtPath(target, QStringLiteral("Executor\\ContactInfo\\Email"));

    // Each pair is a path under the executor element and the reference-table column it takes.
    // Every entry is written, including empty values.
    static const char* const kMap[][2] = {
        {"CompanyName", "повна_назва"},
        {"TaxNumber", "інн"},
        {"EDRPOU", "едрпо"},
        {"Chief\\ChiefName\\LastName", "відповідальна_прізвище"},
        {"Chief\\ChiefName\\FirstName", "відповідальна_імя"},
        {"Chief\\ChiefName\\MiddleName", "відповідальна_побатькові"},
        {"Chief\\ChiefPosition", "відповідальна_посада"},
        {"Chief\\Qualification\\QualificationNumber", "відповідальна_сертиф_номер"},
        {"Chief\\Qualification\\QualificationDate", "відповідальна_сертиф_дата"},
        {"Executor\\ExecutorName\\LastName", "виконавець_прізвище"},
        {"Executor\\ExecutorName\\FirstName", "виконавець_імя"},
        {"Executor\\ExecutorName\\MiddleName", "виконавець_побатькові"},
        {"Executor\\ExecutorPosition", "виконавець_посада"},
        {"Executor\\Qualification\\QualificationNumber", "виконавець_сертиф_номер"},
        {"Executor\\Qualification\\QualificationDate", "виконавець_сертиф_дата"},
        {"Executor\\ContactInfo\\Phone", "телефон1"},
        {"Executor\\ContactInfo\\Fax", "факс"},
        {"Executor\\ContactInfo\\Email", "емайл"},
        {"Address\\Country", "адреса_код"},
        {"Address\\ZIP", "адреса_індекс"},
        {"Address\\Region", "адреса_область"},
        {"Address\\District", "адреса_район"},
        {"Address\\Settlement", "адреса_наспункт"},
        {"Address\\Street", "адреса_вулиця"},
        {"Address\\Building", "адреса_будинок"},
        {"Address\\Block", "адреса_корпус"},
        {"Address\\BuildingUnit", "адреса_квартира"},
    };
    // Write applies AsParsed, so a whitespace-only column is written as empty text.
    for (const auto& entry : kMap)
        Write(target, QString::fromUtf8(entry[0]), column(entry[1]));
}

// Step 5: the documentation particulars.
void FillTechDocumentation(pugi::xml_node target, pugi::xml_node source) {
    // A null target does nothing. Without a source, only the removal of BookNumber and DateSigned
    // at the end takes place.
    if (!target) return;
    if (source) {
        // A source DraftingDate takes priority over a source DateDrafted when filling the
        // template's DateDrafted.
        const bool sourceHasDraftingDate = source.child("DraftingDate");
        for (pugi::xml_node child : target.children()) {
            if (child.type() != pugi::node_element) continue;
            const char* name = child.name();
            // DocumentList elements may repeat, so they are handled separately after this loop.
            if (std::strcmp(name, "DocumentList") == 0) continue;
            const char* sourceName =
                std::strcmp(name, "DateDrafted") == 0 && sourceHasDraftingDate ? "DraftingDate" : name;
            pugi::xml_node from = source.child(sourceName);
            // Only template elements with no content are filled, so text the template already
            // holds is kept.
            if (from && !child.first_child()) SetText(child, ElementText(from));
        }
        pugi::xml_node firstList = target.child("DocumentList");
        // Nothing is copied when the template has no DocumentList. Otherwise the first source list
        // fills the template's list and each further one is inserted directly after that first
        // element.
        if (firstList) {
            bool first = true;
            for (pugi::xml_node from = source.child("DocumentList"); from;
                 from = from.next_sibling("DocumentList")) {
                if (first) {
                    SetText(firstList, ElementText(from));
                    first = false;
                } else {
                    pugi::xml_node added = target.insert_child_after("DocumentList", firstList);
                    SetText(added, ElementText(from));
                }
            }
        }
    }
    // These two are removed whatever the source holds.
    RemoveNamed(target, "BookNumber");
    RemoveNamed(target, "DateSigned");
}

// Dots turns a decimal comma into a point ("1,25" → "1.25"); DashToZero turns every '-' into '0'
// ("-" → "0", "-5" → "05").
QString Dots(const QString& text) {
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
}
QString DashToZero(const QString& text) {
    return QString(text).replace(QLatin1Char('-'), QLatin1Char('0'));
}

// Steps 2 to 13 on the template document; false when the plot's boundary cannot be closed from the lines
// and points of the source or the organisation could not be found.
bool FillValuationDocument(pugi::xml_node t, pugi::xml_node s, const TValuationHandOver& h,
                           const TCreateHooks& hooks) {
    // The plot's boundary must close, or the file would carry a plot without geometry or with a wrong one.
    if (h.CBSrcZemXML || h.CBSrcNGOXML) {
        // The contour checked depends on the source kind: the parcel's Externals for a
        // land-management file, the valuation block's for a valuation file. With neither flag set,
        // the check is skipped.
        const pugi::xml_node contour =
            h.CBSrcZemXML ? Find(s, kParcel + QStringLiteral("\\ParcelMetricInfo\\Externals"))
                          : Find(s, kValuation + QStringLiteral("\\Externals"));
        // A non-empty failure text stops the filling before the template is changed at all.
        const QString failure = PlotBoundaryFailure(s, contour, WizardPlotContourTexts(), hooks.SourceMetric);
        if (!failure.isEmpty()) {
            // One line of the log: the line break of the message becomes a space.
            Log(hooks, QString(failure).replace(QLatin1Char('\r'), QLatin1Char(' ')));
            return false;
        }
    }
    // 2. Service block.
    Write(t, QStringLiteral("AdditionalPart\\ServiceInfo\\FileID\\FileDate"), TodayIsoText());
    // Every fill gets a fresh GUID and today's date; the format version is fixed.
    Write(t, QStringLiteral("AdditionalPart\\ServiceInfo\\FileID\\FileGUID"), NewGuidText());
    Write(t, QStringLiteral("AdditionalPart\\ServiceInfo\\FormatVersion"), QStringLiteral("0.12"));
    Write(t, QStringLiteral("AdditionalPart\\ServiceInfo\\Software"), kAppName);
    Write(t, QStringLiteral("AdditionalPart\\ServiceInfo\\SoftwareVersion"), kAppVersion);
    // A null service node makes RemoveNamed do nothing.
    pugi::xml_node service = Find(t, QStringLiteral("AdditionalPart\\ServiceInfo"));
    RemoveNamed(service, "ReceiverName");
    RemoveNamed(service, "ReceiverIdentifier");

    // 3. The land-management organisation.
    const QString executorPath = QStringLiteral("AdditionalPart\\InfoLandWork\\Executor");
    pugi::xml_node executor = Find(t, executorPath);
    // Copying from the source needs both executor elements; when either is missing, the template's
    // executor stays as it is. The source's License is dropped.
    if (!h.RBOrganFromDB) {
        pugi::xml_node from = Find(s, executorPath);
        if (from && executor) {
            ReplaceChildren(executor, from);
            RemoveNamed(executor, "License");
        }
    } else {
        // The hook's lookup takes priority; without the hook, FindLicensee runs. A failed lookup
        // is logged and stops the fill.
        TOrganisationRow row;
        const TStatus found = hooks.FindOrganisation ? hooks.FindOrganisation(h.EDefLicenziat, &row)
                                                     : FindLicensee(nullptr, h.EDefLicenziat, &row);
        if (!found) {
            Log(hooks, found.Error());
            return false;
        }
        // An exception while filling is logged but does not stop the fill, so the template may
        // keep part of the executor block.
        try {
            if (executor) FillOrganisationFromRow(executor, row);
        } catch (const std::exception& e) {
            Log(hooks, kMsgFillExecutor + QString::fromUtf8(e.what()));
        }
    }

    // 4. Geometry as in the source.
    pugi::xml_node metricTo = Find(t, QStringLiteral("InfoPart\\MetricInfo"));
    // Both metric blocks must exist for either branch to change anything meaningful;
    // ReplaceChildren ignores a null target and empties the target when the source is null.
    const pugi::xml_node metricFrom = Find(s, QStringLiteral("InfoPart\\MetricInfo"));
    // With metric already read by the check, the first PointInfo and the first Polyline are copied
    // as empty shells that keep their attributes, because saving regenerates them. Later ones,
    // other elements and non-element nodes are copied whole.
    if (hooks.SourceMetric && hooks.SourceMetric->Read && metricTo && metricFrom) {
        // The map objects take the points and lines the check read, and saving writes the first PointInfo
        // and Polyline anew: of those two only the elements themselves are copied.
        RemoveChildren(metricTo);
        bool pointsSeen = false, linesSeen = false;
        for (pugi::xml_node child : metricFrom.children()) {
            bool* seen = child.type() != pugi::node_element            ? nullptr
                         : std::strcmp(child.name(), "PointInfo") == 0 ? &pointsSeen
                         : std::strcmp(child.name(), "Polyline") == 0  ? &linesSeen
                                                                       : nullptr;
            // A null pointer means a non-element node or some other element; a true flag means a
            // later PointInfo or Polyline. Both are deep-copied.
            if (!seen || *seen) {
                metricTo.append_copy(child);
                continue;
            }
            *seen = true;
            pugi::xml_node shell = metricTo.append_child(child.name());
            for (pugi::xml_attribute a : child.attributes())
                shell.append_copy(a);
        }
    } else {
        // A full copy, after which any earlier read metric no longer matches this document and is
        // reset.
        ReplaceChildren(metricTo, metricFrom);
        // The points and lines read from the source are those of the new document only after the copy.
        if (hooks.SourceMetric) hooks.SourceMetric->Read.reset();
    }

    // 5. Documentation particulars.
    pugi::xml_node docSource;
    // When both source flags are set, the valuation source's block is used because it is assigned
    // second.
    if (h.CBSrcZemXML) docSource = Find(s, kParcel + QStringLiteral("\\TechnicalDocumentationInfo"));
    if (h.CBSrcNGOXML)
        docSource = Find(s, QStringLiteral("InfoPart\\TerritorialZoneInfo\\TechDocumentation"));
    FillTechDocumentation(Find(t, QStringLiteral("InfoPart\\TerritorialZoneInfo\\TechDocumentation")),
                          docSource);

    // 6. Approval.
    const QString approval = QStringLiteral("InfoPart\\TerritorialZoneInfo\\DocumentationApproval");
    // With approval enabled, the date is converted from the Ukrainian form by UaDateToIso; without
    // it, the whole approval block is removed.
    if (h.CBBlockCreateApprove) {
        Write(t, approval + QStringLiteral("\\ApprovedBy"), h.EFileApproveBy);
        Write(t, approval + QStringLiteral("\\ApprovalDate"), UaDateToIso(h.EFileApproveDt));
        Write(t, approval + QStringLiteral("\\ApprovalNumber"), h.EFileApproveNo);
    } else {
        RemoveAtPath(t, approval);
    }

    // 7. Territorial zone.
    const QString zone = QStringLiteral("InfoPart\\TerritorialZoneInfo");
    // The zone's code and ID come from the hand-over; its short number, name and additional block
    // are removed.
    Write(t, zone + QStringLiteral("\\TerritorialZoneNumber\\TerritorialZoneCode"), h.EFileTerrCode);
    Write(t, zone + QStringLiteral("\\TerritorialZoneNumber\\TerritorialZoneID"), h.EFileTerrID);
    RemoveAtPath(t, zone + QStringLiteral("\\TerritorialZoneNumber\\TerritorialZoneShortNumber"));
    RemoveAtPath(t, zone + QStringLiteral("\\TerritorialZoneName"));
    RemoveAtPath(t, zone + QStringLiteral("\\AdditionalInfoBlock"));

    // 8. Valuation block.
    pugi::xml_node nv = Find(t, kValuation);
    // Pointers to the hand-over strings, written under the valuation block.
    const std::pair<const char*, const QString*> values[] = {
        {"DescriptionOfTerritory\\Region\\Name", &h.EFileObl},
        {"DescriptionOfTerritory\\Region\\KOATUU", &h.EFileKoatuu},
        {"DescriptionOfTerritory\\District", &h.EFileRaion},
        {"DescriptionOfTerritory\\Rada", &h.EFileRada},
        {"Population", &h.EFilePopul},
        {"AreaTerritory\\Size", &h.EFileSq},
        {"ValuationYear", &h.EFileYear},
    };
    for (const auto& [path, value] : values)
        Write(nv, QString::fromUtf8(path), *value);
    // A value not known (a population the amount does not need, Клс outside forest land) leaves its
    // optional element out: an empty one would fail the structure check.
    if (h.EFilePopul.isEmpty()) RemoveAtPath(nv, QStringLiteral("Population"));
    // An optional coefficient with no value is removed; a required one is written even when empty.
    for (const TBlockElement& e : ValuationBlockCoefficients()) {
        const QString value = h.Coefficients.value(e.Name);
        if (e.Optional && value.isEmpty())
            RemoveAtPath(nv, e.Name);
        else
            Write(nv, e.Name, value);
    }

    // 9. Contours: every object starts with the contour of the source parcel.
    pugi::xml_node contour;
    // The same source choice as the boundary check; with neither flag set, contour stays null and
    // every target below ends up empty.
    if (h.CBSrcZemXML) contour = Find(s, kParcel + QStringLiteral("\\ParcelMetricInfo\\Externals"));
    if (h.CBSrcNGOXML) contour = Find(s, kValuation + QStringLiteral("\\Externals"));
    // The zone's Externals receives a copy of the source contour, or is removed when no zone block
    // is to be created.
    if (h.CBBlockCreateTerrZona)
        ReplaceChildren(Find(t, zone + QStringLiteral("\\Externals")), contour);
    else
        RemoveAtPath(t, zone + QStringLiteral("\\Externals"));
    const QString district = QStringLiteral("ValuationDistricts\\ValuationDistrict");
    const QString natural = QStringLiteral("NaturalAgriculturalsDistrict");
    const QString agro = natural + QStringLiteral("\\AgroGroups\\AgroGroup");
    // The valuation block, the district, the natural district and the agro group each get their
    // own deep copy of the source contour.
    for (const QString& path :
         {QStringLiteral("Externals"), district + QStringLiteral("\\Externals"),
          natural + QStringLiteral("\\Externals"), agro + QStringLiteral("\\Externals")})
        ReplaceChildren(Find(nv, path), contour);

    // 10. First valuation district.
    Write(nv, district + QStringLiteral("\\DistrictNumber"), h.EFileRaNo);
    // Km4 and Klk take a decimal point; the district area is the whole area EFileSq.
    Write(nv, district + QStringLiteral("\\Km4"), Dots(h.EFileRaKm4));
    Write(nv, district + QStringLiteral("\\Klk"), Dots(h.EFileRaKlk));
    Write(nv, district + QStringLiteral("\\DistrictArea\\Size"), h.EFileSq);

    // 11. First natural-agricultural district from the chosen row.
    Write(nv, natural + QStringLiteral("\\AreaAgrDistrict\\Size"), h.EFileSq);
    // Column layout used below: 2 number, 3 name, 4–8 the five Kpsgr coefficients, 9–12 the four
    // Bpsgr scores. An empty row is logged and every field is written empty.
    const QStringList& psr = h.PsrRow;
    if (psr.isEmpty()) Log(hooks, NoDistrictText(h.EPSRNdx));
    Write(nv, natural + QStringLiteral("\\AgrDistrictNumber"), Cell(psr, 2));
    Write(nv, natural + QStringLiteral("\\AgrDistrictName"), Cell(psr, 3));
    // Bpsgr and Bagr use only the first four names; Nsg is used for Kpsgr alone.
    const char* const kpsgr[] = {"Arable", "PerennialPlants", "Grasslands", "Pasture", "Nsg"};
    for (int i = 0; i < 5; ++i)
        Write(nv, natural + QStringLiteral("\\Kpsgr\\") + QString::fromUtf8(kpsgr[i]),
              Dots(Cell(psr, 4 + i)));
    for (int i = 0; i < 4; ++i)
        Write(nv, natural + QStringLiteral("\\Bpsgr\\") + QString::fromUtf8(kpsgr[i]),
              DashToZero(Cell(psr, 9 + i)));

    // 12. Its first agro group from the first agro row.
    const QStringList agroRow = h.AgroRows.isEmpty() ? QStringList() : h.AgroRows.first();
    if (agroRow.isEmpty()) Log(hooks, kNoAgroRowText);
    Write(nv, agro + QStringLiteral("\\CodeAgroGroup"), Cell(agroRow, 1));
    Write(nv, agro + QStringLiteral("\\AgroGroupArea\\Size"), Dots(Cell(agroRow, 2)));
    for (int i = 0; i < 4; ++i)
        Write(nv, agro + QStringLiteral("\\Bagr\\") + QString::fromUtf8(kpsgr[i]),
              DashToZero(Cell(agroRow, 3 + i)));

    // 13. Executor and responsible person of the documentation.
    ReplaceChildren(Find(t, zone + QStringLiteral("\\Executor")),
                    Find(t, executorPath + QStringLiteral("\\Executor")));
    // This runs after step 3, so the zone's Executor and Chief copy the organisation as it was
    // filled; a missing organisation element leaves the zone's element empty.
    ReplaceChildren(Find(t, zone + QStringLiteral("\\Chief")),
                    Find(t, executorPath + QStringLiteral("\\Chief")));
    // True even when a district or agro row was missing; those cases are only logged.
    return true;
}

// The filled template becomes exactly what a parse of its written text gives (what the working copy holds).
TStatus ReparseAsWritten(ExchangeDocument& doc, const QString& fileName) {
    // Saves as UTF-8, clears, and loads the bytes under fileName. If the load fails, the document
    // is left empty and the returned status carries the error.
    const QByteArray first = doc.SaveToBytes(TXmlEncoding::Utf8);
    doc.Clear();
    return doc.LoadFromBytes(first, fileName);
}

// 14. Map objects and navigator from the new document; whether its coordinates could be read.
bool BuildFromNewDocument(ExchangeDocument& doc, const TCreateHooks& hooks) {
    // Without the hook, coordinates count as loaded. An exception counts as not loaded and is
    // logged, and the navigator is rebuilt in either case.
    bool coordinatesLoaded = true;
    if (hooks.BuildMapObjects) {
        try {
            coordinatesLoaded = hooks.BuildMapObjects(doc);
        } catch (const std::exception& e) {
            coordinatesLoaded = false;
            Log(hooks, kMsgParseFile + QString::fromUtf8(e.what()));
        }
    }
    if (hooks.RebuildNavigator) hooks.RebuildNavigator(doc);
    return coordinatesLoaded;
}

// Save steps 4 to 13 on the loaded working copy `doc` (emptied on return); `pass` is the document of the
// re-formatting.
//
// `direct`: the document is exactly what a parse gives, apart from the geometry regenerated here, whose
// elements hold no text or a text without white space at its ends, line breaks or markup. Parsing its
// written text again would give the same tree, so the re-formatted text is written straight from it.
TSaveResult SaveLoadedDocument(ExchangeDocument& doc, ExchangeDocument& pass, bool coordinatesLoaded,
                               const TValuationGeometry& geometry, const TGeometryOptions& options,
                               const QString& target, bool silent, const TSaveHooks& hooks,
                               bool direct = false) {
    // Both lambdas return or record into result. note also logs unless silent; fail prefixes
    // kMsgSaveFile, clears doc and shows the error even in silent mode.
    TSaveResult result;
    auto note = [&](const QString& text) {
        result.Notes << text;
        if (!silent && hooks.LogLine) hooks.LogLine(text);
    };
    auto fail = [&](const QString& reason) {
        result.Error = kMsgSaveFile + reason;
        doc.Clear();
        ShowError(result.Error);
        return result;
    };
    // SyncToDisk in the hooks decides whether WriteFileAtomic syncs.
    const TFileSync sync = hooks.SyncToDisk ? TFileSync::Sync : TFileSync::NoSync;
    // 4.
    if (!coordinatesLoaded) {
        note(kMsgNoCoordinates);
        result.Error = kMsgNoCoordinates;
        doc.Clear();
        return result;
    }
    // 5-11.
    QString refusal;
    QStringList notes;
    // On an exception, partial notes and refusal are cleared so only the exception text remains. A
    // refusal (a missing block) is reported as a note without a dialog; any other failure goes
    // through fail.
    const bool regenerated = [&]() {
        try {
            return RegenerateGeometry(doc.DocumentElement(), geometry, options, &notes, &refusal);
        } catch (const std::exception& e) {
            refusal.clear();
            notes.clear();
            result.Error = QString::fromUtf8(e.what());
            return false;
        }
    }();
    for (const QString& n : notes)
        note(n);
    if (!regenerated) {
        if (!refusal.isEmpty()) {
            note(refusal);
            result.Error = refusal;
            doc.Clear();
            return result;
        }
        return fail(result.Error);
    }

    // What no XML reader accepts is left out, and the log says where.
    for (const QString& path : DropForbiddenXmlCharacters(doc.DocumentElement())) {
        result.Dropped << kMsgDroppedCharacters + path;
        if (!silent && hooks.LogLine) hooks.LogLine(result.Dropped.last());
    }

    // 12.
    if (silent) {
        QString error;
        if (!WriteFileAtomic(target, FormatUtf8TwoSpaces(doc.Dom()), &error, sync)) return fail(error);
        result.Written = true;
        doc.Clear();
        return result;
    }
    // Direct saves skip the second parse, since reparsing would give the same tree.
    if (direct) {
        QString error;
        const bool ok = WriteFileAtomic(target, FormatUtf8TwoSpaces(doc.Dom()), &error, sync);
        doc.Clear();
        if (!ok) return fail(error);
        result.Written = true;
        ShowInfo(kMsgFinished);
        return result;
    }
    // 13. Re-format into UTF-8, one element per line, two spaces per level: the written text is parsed
    // again and written re-indented. Both passes run in memory and the file is written once; when the
    // re-formatting fails, the file holds the text of the first pass.
    const QByteArray written = doc.SaveToBytes(TXmlEncoding::Utf8);
    doc.Clear();
    pass.Clear();
    // The reparse is named after the target for its error text.
    const TStatus reformatted = pass.LoadFromBytes(written, target);
    const QString& convertError = reformatted.Error();
    QString error;
    const bool ok =
        WriteFileAtomic(target, reformatted ? FormatUtf8TwoSpaces(pass.Dom()) : written, &error, sync);
    pass.Clear();
    if (!ok) return fail(error);
    result.Written = true;
    // When reformatting fails, the file holds the first pass: Written is true and Error is still
    // set, so callers must check both.
    if (!reformatted) {
        result.Error = kMsgConvertFile + convertError;
        ShowError(result.Error);
        return result;
    }
    ShowInfo(kMsgFinished);
    return result;
}

} // namespace

// Four required and five optional elements, written in this order.
const QList<TBlockElement>& ValuationBlockCoefficients() {
    static const QList<TBlockElement> elements = {
        {QStringLiteral("Nrd"), false},      {QStringLiteral("Km1"), false},
        {QStringLiteral("Km2"), false},      {QStringLiteral("Km3"), false},
        {QStringLiteral("Kmc1"), true},      {QStringLiteral("KmcIndustry"), true},
        {QStringLiteral("KmcHealth"), true}, {QStringLiteral("KmcNatureReserve"), true},
        {QStringLiteral("Kls"), true},
    };
    return elements;
}

// One-based: " 3 " picks rows[2]. Non-integer text, zero, negative values or numbers beyond the
// list give an empty row.
QStringList RowByNumberText(const QList<QStringList>& rows, const QString& numberText) {
    const QString t = numberText.trimmed();
    if (!IsIntegerText(t)) return {};
    const qint64 n = TextToIntOrZero(t);
    if (n < 1 || n > rows.size()) return {};
    return rows.at(static_cast<int>(n - 1));
}

// completeBaseName drops only the last suffix: "/d/plot.v1.xml" gives "/d/plot.v1" plus
// kValuationFileSuffix.
QString ValuationFileNameFor(const QString& sourceFile) {
    const QFileInfo info(sourceFile);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + kValuationFileSuffix;
}

// The declaration is written here and any declaration in the document is skipped, so the output
// has exactly one UTF-8 declaration followed by each top-level node indented two spaces per level.
QByteArray FormatUtf8TwoSpaces(const pugi::xml_document& document) {
    // Written straight into the array that goes to the file.
    struct TBytesWriter : pugi::xml_writer {
        QByteArray out;
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), qsizetype(size));
        }
    } writer;
    // Reserved up front to cut reallocations for a typical file.
    writer.out.reserve(qsizetype(32) * 1024);
    writer.out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    for (pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_declaration) continue;
        node.print(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    }
    return writer.out;
}

// finish clears both documents and reloads the blank template, ignoring its status, so every
// outcome leaves the template ready for the next creation.
bool CreateValuationFile(TOpenExchangeFile& file, const QString& sourceFile, const QString& workingCopy,
                         const TValuationHandOver& handOver, const TCreateHooks& hooks) {
    ExchangeDocument& templ = file.XMLDocument_TEMPL;
    ExchangeDocument& source = file.XMLDocument_XML;
    auto finish = [&](bool ok) {
        source.Clear();
        templ.Clear();
        (void)templ.LoadFromFile(file.TemplatePath);
        return ok;
    };

    // 1. Template, catalogue and source.
    templ.Clear();
    if (!LoadLogged(templ, file.TemplatePath, hooks)) return finish(false);
    // The node library is built from the first template loaded while it is empty, and is not
    // rebuilt afterwards.
    if (NodeLibrary().IsEmpty()) {
        if (const TStatus built = BuildNodeLibrary(NodeLibrary(), templ); !built) {
            Log(hooks, built.Error());
            return finish(false);
        }
    }
    source.Clear();
    if (!LoadLogged(source, sourceFile, hooks)) return finish(false);

    // 2-13. The working copy is written as filled, so its metric block is the source's copied in full.
    TCreateHooks fillHooks = hooks;
    // A null SourceMetric skips the read metric in the boundary check and makes step 4 copy the
    // source's metric block whole.
    fillHooks.SourceMetric = nullptr;
    if (!FillValuationDocument(templ.DocumentElement(), source.DocumentElement(), handOver, fillHooks))
        return finish(false);

    // The working copy is written (and read back) before anything outside is changed, so that a failure
    // leaves the previous document, its map and its navigator as they were.
    auto saveFailed = [&](const QString& reason) {
        Log(hooks, kMsgSaveWorkingCopy + QLatin1Char('"') + workingCopy + QStringLiteral("\": ") + reason);
        return finish(false);
    };
    // The working copy is exactly what a parse of the written text gives: the text is parsed again and
    // that document is what goes to disk (in one write).
    for (const QString& path : DropForbiddenXmlCharacters(templ.DocumentElement()))
        Log(hooks, kMsgDroppedCharacters + path);
    // templ keeps the reparsed tree, and that tree is both what gets written and what the map is
    // built from.
    if (const TStatus reparsed = ReparseAsWritten(templ, workingCopy); !reparsed)
        return saveFailed(reparsed.Error());
    QString writeError;
    if (!WriteFileAtomic(workingCopy, templ.SaveToBytes(TXmlEncoding::Utf8), &writeError))
        return saveFailed(writeError);

    // WorkingCopy is set only after the write succeeded, so a failed creation leaves the previous
    // working copy in place.
    file.WorkingCopy = workingCopy;
    // 14.
    file.CoordinatesLoaded = BuildFromNewDocument(templ, hooks);
    // 16.
    return finish(true);
}

// Leaves the open file's documents alone. A missing template, a failed library build or a failed
// fill returns a result with Written false and no Error; the reason goes only to the log.
TSaveResult CreateAndSaveValuationFile(const ExchangeDocument& templ, const ExchangeDocument& source,
                                       const TValuationHandOver& handOver, const TCreateHooks& hooks,
                                       const std::function<TValuationGeometry()>& geometry,
                                       const TGeometryOptions& options, const QString& target,
                                       const TSaveHooks& saveHooks) {
    TSaveResult result;
    ExchangeDocument doc;
    if (!templ.IsActive()) {
        Log(hooks, kMsgLoadFile + QStringLiteral("шаблон не завантажено."));
        return result;
    }
    if (NodeLibrary().IsEmpty()) {
        if (const TStatus built = BuildNodeLibrary(NodeLibrary(), templ); !built) {
            Log(hooks, built.Error());
            return result;
        }
    }
    // 1-13 on a copy of the template.
    doc.CopyFrom(templ);
    // The fill here gets the caller's hooks unchanged, including SourceMetric, so step 4 may copy
    // the metric as empty shells.
    if (!FillValuationDocument(doc.DocumentElement(), source.DocumentElement(), handOver, hooks))
        return result;
    // The document is already what a parse of its written text gives: the template and the parts of the
    // source are parsed documents, and every text the filling sets is as a parse would read it.
    // 14: the map objects of the document as its working copy would give them.
    const bool coordinatesLoaded = BuildFromNewDocument(doc, hooks);
    // "Зберегти як" of that working copy to the target (SilentMessages is off for it).
    ExchangeDocument pass;
    // The geometry callback is called only here, after the map objects are built; without a
    // callback, an empty geometry is used.
    return SaveLoadedDocument(doc, pass, coordinatesLoaded, geometry ? geometry() : TValuationGeometry(),
                              options, target, false, saveHooks, true);
}

// Any refusal names the missing block through refusal. Each object's missing contour is added to
// notes without stopping the run.
bool RegenerateGeometry(pugi::xml_node root, const TValuationGeometry& g, const TGeometryOptions& options,
                        QStringList* notes, QString* refusal) {
    auto refuse = [refusal](const QString& block) {
        *refusal = kMsgMissingBlock + block + kMsgMissingBlockTail;
        return false;
    };
    auto note = [notes](const QString& text) { notes->append(text); };

    // 5.
    pugi::xml_node pointInfo = Find(root, QStringLiteral("InfoPart\\MetricInfo\\PointInfo"));
    if (!pointInfo) return refuse(QStringLiteral("PointInfo"));
    // PointInfo is emptied before Polyline is looked up, so a refusal at Polyline leaves PointInfo
    // already empty.
    RemoveChildren(pointInfo);
    pugi::xml_node polyline = Find(root, QStringLiteral("InfoPart\\MetricInfo\\Polyline"));
    if (!polyline) return refuse(QStringLiteral("Polyline"));
    RemoveChildren(polyline);

    TGeometryWriter writer(pointInfo, polyline, options);
    // 6, 7.
    for (const TContourLayer* layer :
         {&g.Plot, &g.Districts, &g.NaturalDistricts, &g.AgroGroups, &g.TerrZone})
        writer.AddLayerPoints(*layer);
    // Lines are added with the territorial zone first, while points above add it last.
    for (const TContourLayer* layer :
         {&g.TerrZone, &g.Plot, &g.Districts, &g.NaturalDistricts, &g.AgroGroups})
        writer.AddLayerLines(*layer);

    // 8. Territorial zone.
    pugi::xml_node zone = Find(root, QStringLiteral("InfoPart\\TerritorialZoneInfo"));
    if (!zone) return refuse(QStringLiteral("TerritorialZoneInfo"));
    pugi::xml_node zoneExternals = zone.child("Externals");
    if (!zoneExternals) zoneExternals = zone.append_child("Externals");
    RemoveChildren(zoneExternals);
    // The zone's Externals is created when missing, then removed again when the writer reports no
    // zone object.
    if (writer.WriteContour(zoneExternals, g.TerrZone, 1) == TContourResult::NoObject)
        zone.remove_child(zoneExternals);

    // 9. The plot.
    pugi::xml_node nv = Find(root, kValuation);
    if (!nv) return refuse(QStringLiteral("NormativValuation"));
    pugi::xml_node externals = nv.child("Externals");
    // A newly created plot Externals is prepended so that it comes first in the valuation block. A
    // plot contour that was not written only adds a note.
    if (!externals) externals = nv.prepend_child("Externals");
    RemoveChildren(externals);
    if (writer.WriteContour(externals, g.Plot, 1) != TContourResult::Written) note(kMsgNoPlotContour);

    // Reuses or appends an object's Externals and empties it before writing.
    auto externalsOf = [](pugi::xml_node object) {
        pugi::xml_node e = object.child("Externals");
        if (!e) e = object.append_child("Externals");
        RemoveChildren(e);
        return e;
    };

    // 10. Valuation districts.
    pugi::xml_node districts = nv.child("ValuationDistricts");
    if (!districts) return refuse(QStringLiteral("ValuationDistricts"));
    // k numbers the districts from 1 in document order, and district k takes contour k of
    // g.Districts.
    int k = 0;
    for (pugi::xml_node d = districts.child("ValuationDistrict"); d;
         d = d.next_sibling("ValuationDistrict")) {
        ++k;
        if (writer.WriteContour(externalsOf(d), g.Districts, k) != TContourResult::Written)
            note(kMsgNoDistrictContour + QString::number(k) + QLatin1Char('.'));
    }

    // 11. Natural-agricultural districts and their agro groups.
    if (!nv.child("NaturalAgriculturalsDistrict"))
        return refuse(QStringLiteral("NaturalAgriculturalsDistrict"));
    k = 0;
    for (pugi::xml_node n = nv.child("NaturalAgriculturalsDistrict"); n;
         n = n.next_sibling("NaturalAgriculturalsDistrict")) {
        ++k;
        if (writer.WriteContour(externalsOf(n), g.NaturalDistricts, k) != TContourResult::Written)
            note(kMsgNoNaturalContour + QString::number(k) + QLatin1Char('.'));
        // j restarts for each natural district, and agro contours are chosen by j together with k
        // as text; e.g. the second group of district 1 is reported as "1-2".
        int j = 0;
        for (pugi::xml_node a = n.child("AgroGroups").child("AgroGroup"); a;
             a = a.next_sibling("AgroGroup")) {
            ++j;
            if (writer.WriteContour(externalsOf(a), g.AgroGroups, j, QString::number(k)) !=
                TContourResult::Written)
                note(kMsgNoAgroContour + QString::number(k) + QLatin1Char('-') + QString::number(j) +
                     QLatin1Char('.'));
        }
    }
    return true;
}

// SilentMessages is read once at the start. A missing or deleted working copy shows a warning and
// writes nothing.
TSaveResult SaveValuationFileAs(TOpenExchangeFile& file, const TValuationGeometry& geometry,
                                const TGeometryOptions& options, const TSaveHooks& hooks) {
    TSaveResult result;
    const bool silent = SilentMessages;

    // 1.
    if (file.WorkingCopy.isEmpty() || !QFileInfo::exists(file.WorkingCopy)) {
        result.Error = kMsgNotLoaded;
        ShowWarning(kMsgNotLoaded);
        return result;
    }
    // 2.
    if (!silent && hooks.ChooseTarget) {
        // An empty choice cancels, returning a result with neither Error nor Written; otherwise
        // the choice is kept for the next save.
        const QString chosen = hooks.ChooseTarget(file.SaveAsFile);
        if (chosen.isEmpty()) return result;
        file.SaveAsFile = chosen;
    }
    // Silent saves overwrite the working copy itself.
    const QString target = silent ? file.WorkingCopy : file.SaveAsFile;

    ExchangeDocument& doc = file.XMLDocument_XML;
    // 3.
    doc.Clear();
    // The working copy is loaded into XMLDocument_XML, and XMLDocument1 serves as the document for
    // the reformatting pass.
    if (const TStatus loaded = doc.LoadFromFile(file.WorkingCopy); !loaded) {
        result.Error = kMsgSaveFile + loaded.Error();
        doc.Clear();
        ShowError(result.Error);
        return result;
    }
    // 4-13.
    return SaveLoadedDocument(doc, file.XMLDocument1, file.CoordinatesLoaded, geometry, options, target,
                              silent, hooks);
}

TSaveResult SaveWorkingCopy(TOpenExchangeFile& file, const TValuationGeometry& geometry,
                            const TGeometryOptions& options, const TSaveHooks& hooks) {
    // The scope object stays alive for the whole call, so SaveValuationFileAs reads SilentMessages
    // as the scope has set it.
    TSilentMessagesScope silent;
    return SaveValuationFileAs(file, geometry, options, hooks);
}
