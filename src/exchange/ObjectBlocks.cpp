/*
 * Changes the objects under the NormativValuation block of an open exchange file through its
 * working copy on disk. UpdateFromWizard and AddObjectBlock load the working copy into the file's
 * document, change it, save it back, call the changed callback and clear the document.
 * UpdateObjectArea reuses a document that is already loaded. DeleteObjectBlock only removes
 * elements from the loaded document and neither saves nor clears it. New district and agro-group
 * blocks copy an existing sibling or the library fragment, and ObjectAreaPath gives the path of an
 * object's area element by layer and 1-based number.
 */
#include "exchange/ObjectBlocks.h"

#include "common/Files.h"
#include "common/Messages.h"
#include "exchange/ExchangePaths.h"
#include "exchange/NodeLibrary.h"
#include "map/MapTexts.h"

namespace {

const QString kLoadError = QStringLiteral("Помилка завантаження файлу: ");
const QString kSaveError = QStringLiteral("Збереження файлу XML.\rПомилка: ");
// This is the path from the document element to the NormativValuation block; every object path
// starts with it.
const QStringList kBlockPath = {QStringLiteral("InfoPart"), QStringLiteral("TerritorialZoneInfo"),
                                QStringLiteral("Objects"), QStringLiteral("Lands"),
                                QStringLiteral("NormativValuation")};

// Builds a numbered path step: Nth("AgroGroup", 2) gives "AgroGroup#2".
QString Nth(const char* name, int n) {
    return QString::fromLatin1(name) + QLatin1Char('#') + QString::number(n);
}

bool LoadWorkingCopy(ExchangeDocument& doc, const QString& path) {
    // Clearing first keeps nothing of an earlier document if the load fails.
    doc.Clear();
    if (doc.LoadFromFile(path)) return true;
    ShowError(kLoadError + LastErrorText);
    return false;
}

// Saves over the working copy; on failure the previous file stays (the save is atomic).
bool SaveDocument(ExchangeDocument& doc, const QString& path) {
    if (doc.SaveToFile(path, doc.SourceEncoding())) return true;
    ShowError(kSaveError + LastErrorText);
    return false;
}

pugi::xml_node Block(const ExchangeDocument& doc) {
    return FindNodeAtPath(doc.DocumentElement(), {}, kBlockPath);
}

// A deep copy of the pattern appended as the last child of the parent.
pugi::xml_node AppendCopy(pugi::xml_node parent, pugi::xml_node pattern) {
    return parent.append_copy(pattern);
}

// With plain names, WriteValueAtPath fails when an element on the path is missing; only "#n" steps
// could add one.
bool WriteLeaf(pugi::xml_node start, const QStringList& path, const QString& value) {
    return static_cast<bool>(WriteValueAtPath(start, {}, path, value));
}

// Writes into a new element: a pattern without the element gets it, so the value is never lost.
void WriteNewLeaf(pugi::xml_node element, const QStringList& path, const QString& value) {
    pugi::xml_node at = element;
    for (const QString& name : path) {
        const QByteArray utf8 = name.toUtf8();
        pugi::xml_node next = at.child(utf8.constData());
        if (!next) next = at.append_child(utf8.constData());
        at = next;
    }
    SetElementText(at, value);
}

} // namespace

bool UpdateFromWizard(TOpenExchangeFile& file, const TWizardFileTexts& t, const TDocumentChanged& changed) {
    ExchangeDocument& doc = file.Document();
    if (!LoadWorkingCopy(doc, file.WorkingCopy)) return false;
    // The zone is checked before any write, so a document without it is cleared and reported
    // instead of partly written.
    const pugi::xml_node zone =
        FindNodeAtPath(doc.DocumentElement(), {}, {QStringLiteral("InfoPart"), QStringLiteral("TerritorialZoneInfo")});
    if (!zone) {
        doc.Clear();
        ShowError(QStringLiteral("Втрата вузла TerritorialZoneInfo."));
        return false;
    }
    QStringList failed;
    // Each failed write adds LastErrorText to the list, and writing continues so that all failures
    // are shown together.
    auto write = [&failed](pugi::xml_node start, const QString& path, const QString& value) {
        if (!WriteLeaf(start, SplitPath(path), value)) failed << LastErrorText;
    };
    write(zone, QStringLiteral("TerritorialZoneNumber\\TerritorialZoneID"), t.TerrID);
    write(zone, QStringLiteral("TerritorialZoneNumber\\TerritorialZoneCode"), t.TerrCode);
    const pugi::xml_node block = Block(doc);
    if (!block) {
        doc.Clear();
        ShowError(QStringLiteral("Втрата вузла NormativValuation."));
        return false;
    }
    // These paths are relative to the NormativValuation block, and SplitPath splits each one at
    // write time.
    const std::pair<const char*, const QString*> leaves[] = {
        {"DescriptionOfTerritory\\Region\\Name", &t.Obl}, {"DescriptionOfTerritory\\Region\\KOATUU", &t.Koatuu},
        {"DescriptionOfTerritory\\District", &t.Raion},   {"DescriptionOfTerritory\\Rada", &t.Rada},
        {"Population", &t.Popul},                         {"ValuationYear", &t.Year},
        {"Nrd", &t.Nrd},                                  {"Km1", &t.Km1},
        {"Km2", &t.Km2},                                  {"Km3", &t.Km3},
        {"Kmc1", &t.Kmc1},                                {"KmcIndustry", &t.KmcI},
        {"KmcHealth", &t.KmcH},                           {"KmcNatureReserve", &t.KmcN},
        {"Kls", &t.Kls},
    };
    for (const auto& [path, value] : leaves)
        write(block, QString::fromLatin1(path), *value);
    // A half-written document is never saved: the file keeps all its old values.
    if (!failed.isEmpty()) {
        doc.Clear();
        ShowError(kSaveError + failed.join(QLatin1Char('\r')));
        return false;
    }
    if (!SaveDocument(doc, file.WorkingCopy)) {
        doc.Clear();
        return false;
    }
    // The callback sees the saved document before it is cleared.
    if (changed) changed(doc);
    doc.Clear();
    return true;
}

bool AddObjectBlock(TOpenExchangeFile& file, const QString& layer, int district, int* newNumber,
                    const TNewBlockValues& v, const TDocumentChanged& changed) {
    // Zero is reported for every path that fails or adds nothing.
    if (newNumber) *newNumber = 0;
    ExchangeDocument& doc = file.Document();
    if (!LoadWorkingCopy(doc, file.WorkingCopy)) return false;
    auto fail = [&doc](const QString& text) {
        doc.Clear();
        ShowError(text);
        return false;
    };
    const pugi::xml_node block = Block(doc);
    int number = 0;
    if (layer == kLayerOcRaion) {
        const pugi::xml_node districts = block ? block.child("ValuationDistricts") : pugi::xml_node();
        if (!districts) return fail(QStringLiteral("Втрачено блок ValuationDistricts."));
        // The first existing district serves as the pattern, so the new block starts with its
        // contents; only the area, number, Km4 and Klk are overwritten.
        pugi::xml_node pattern = districts.child("ValuationDistrict");
        if (!pattern) pattern = NodeLibraryFind(QStringLiteral("ValuationDistricts"), QStringLiteral("ValuationDistrict"));
        if (!pattern) return fail(QStringLiteral("Втрачено блок ValuationDistrict."));
        const pugi::xml_node copy = AppendCopy(districts, pattern);
        WriteNewLeaf(copy, {QStringLiteral("DistrictArea"), QStringLiteral("Size")}, v.Area);
        WriteNewLeaf(copy, {QStringLiteral("DistrictNumber")}, v.Number);
        WriteNewLeaf(copy, {QStringLiteral("Km4")}, v.Km4);
        WriteNewLeaf(copy, {QStringLiteral("Klk")}, v.Klk);
        // The copy is the last child, so the count after appending is its 1-based number. With two
        // districts the new one is 3, and ObjectAreaPath(kLayerOcRaion, 3, ...) reaches it.
        number = CountChildrenNamed(districts, QStringLiteral("ValuationDistrict"));
    } else if (layer == kLayerAgroGroup) {
        // district counts from 1; a value below 1 or beyond the count gives null, and the add
        // fails.
        const pugi::xml_node natural =
            block ? NthChildNamed(block, QStringLiteral("NaturalAgriculturalsDistrict"), district) : pugi::xml_node();
        if (!natural) return fail(QStringLiteral("Втрачено блок NaturalAgriculturalsDistrict."));
        const pugi::xml_node groups = natural.child("AgroGroups");
        if (!groups) return fail(QStringLiteral("Втрачено блок AgroGroups."));
        pugi::xml_node pattern = groups.child("AgroGroup");
        if (!pattern) pattern = NodeLibraryFind(QStringLiteral("AgroGroups"), QStringLiteral("AgroGroup"));
        if (!pattern) return fail(QStringLiteral("Втрачено блок AgroGroup."));
        const pugi::xml_node copy = AppendCopy(groups, pattern);
        WriteNewLeaf(copy, {QStringLiteral("AgroGroupArea"), QStringLiteral("Size")}, v.AgroArea);
        WriteNewLeaf(copy, {QStringLiteral("CodeAgroGroup")}, v.AgroCode);
        number = CountChildrenNamed(groups, QStringLiteral("AgroGroup"));
    }
    // For any other layer nothing is added, yet the loaded document is still saved and newNumber
    // stays 0.
    if (!SaveDocument(doc, file.WorkingCopy)) {
        doc.Clear();
        return false;
    }
    if (changed) changed(doc);
    doc.Clear();
    if (newNumber) *newNumber = number;
    return true;
}

QString ObjectAreaPath(const QString& layer, int number, int district) {
    // kLayerSelhRaion with number 2 gives the block path followed by
    // "NaturalAgriculturalsDistrict#2\AreaAgrDistrict\Size". An unknown layer gives an empty text.
    QStringList path = kBlockPath;
    if (layer == kLayerOcDilanka)
        path << QStringLiteral("AreaTerritory") << QStringLiteral("Size");
    else if (layer == kLayerOcRaion)
        path << QStringLiteral("ValuationDistricts") << Nth("ValuationDistrict", number)
             << QStringLiteral("DistrictArea") << QStringLiteral("Size");
    else if (layer == kLayerSelhRaion)
        path << Nth("NaturalAgriculturalsDistrict", number) << QStringLiteral("AreaAgrDistrict")
             << QStringLiteral("Size");
    else if (layer == kLayerAgroGroup)
        path << Nth("NaturalAgriculturalsDistrict", district) << QStringLiteral("AgroGroups")
             << Nth("AgroGroup", number) << QStringLiteral("AgroGroupArea") << QStringLiteral("Size");
    else
        return {};
    return path.join(QLatin1Char('\\'));
}

bool UpdateObjectArea(TOpenExchangeFile& file, const QString& layer, int number, const QString& area,
                      int district) {
    // There is no area element to write for the territorial zone layer, so the call counts as
    // done.
    if (layer == kLayerTerrZone) return true;
    ExchangeDocument& doc = file.Document();
    // A document that is already loaded is used as it is; otherwise the working copy is read.
    if (!doc.IsActive() && !LoadWorkingCopy(doc, file.WorkingCopy)) return false;
    const QString path = ObjectAreaPath(layer, number, district);
    // Only an element that exists is written: a missing object is never created by a path write.
    const QStringList parts = SplitPath(path);
    // An empty path splits to no steps, and the walk would then return the document element
    // itself, hence the explicit empty check.
    const pugi::xml_node target =
        path.isEmpty() ? pugi::xml_node() : FindNodeAtPath(doc.DocumentElement(), {}, parts);
    if (!target) {
        doc.Clear();
        return false;
    }
    // The text is set and then saved, and the document is cleared whether or not the save worked.
    SetElementText(target, area);
    const bool saved = SaveDocument(doc, file.WorkingCopy);
    doc.Clear();
    return saved;
}

bool DeleteObjectBlock(TOpenExchangeFile& file, const QString& layer, int number, int district) {
    ExchangeDocument& doc = file.Document();
    if (!doc.IsActive() && !LoadWorkingCopy(doc, file.WorkingCopy)) return false;
    pugi::xml_node root = doc.DocumentElement();
    if (layer == kLayerTerrZone) {
        pugi::xml_node zone = FindNodeAtPath(
            root, {}, {QStringLiteral("InfoPart"), QStringLiteral("TerritorialZoneInfo")});
        // remove_child by name takes only the first Externals child.
        if (zone && zone.child("Externals")) zone.remove_child("Externals");
        return true;
    }
    // This layer has no block to remove here and counts as done.
    if (layer == kLayerOcDilanka) return true;
    pugi::xml_node block = Block(doc);
    // A missing block or target counts as done; false comes only from refusing to remove the last
    // item of its kind.
    if (!block) return true;
    if (layer == kLayerOcRaion) {
        pugi::xml_node districts = block.child("ValuationDistricts");
        pugi::xml_node target =
            NthChildNamed(districts, QStringLiteral("ValuationDistrict"), number);
        if (!target) return true;
        // The last valuation district is kept: the call returns false and leaves the document
        // unchanged.
        if (CountChildrenNamed(districts, QStringLiteral("ValuationDistrict")) <= 1) return false;
        districts.remove_child(target);
        return true;
    }
    if (layer == kLayerSelhRaion) {
        pugi::xml_node target = NthChildNamed(block, QStringLiteral("NaturalAgriculturalsDistrict"), number);
        if (!target) return true;
        // A file without any natural-agricultural district can no longer be saved: the last one stays.
        if (CountChildrenNamed(block, QStringLiteral("NaturalAgriculturalsDistrict")) <= 1) return false;
        block.remove_child(target);
        return true;
    }
    if (layer == kLayerAgroGroup) {
        // With no such district, natural and groups are null nodes, NthChildNamed finds nothing,
        // and the call reports done.
        pugi::xml_node natural = NthChildNamed(block, QStringLiteral("NaturalAgriculturalsDistrict"), district);
        pugi::xml_node groups = natural.child("AgroGroups");
        pugi::xml_node target = NthChildNamed(groups, QStringLiteral("AgroGroup"), number);
        if (!target) return true;
        if (CountChildrenNamed(groups, QStringLiteral("AgroGroup")) <= 1) return false;
        groups.remove_child(target);
        return true;
    }
    return true;
}
