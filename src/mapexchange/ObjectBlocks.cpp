/*
 * Edits the open exchange file's blocks through its working copy. Each public operation loads the
 * copy into the file's document; UpdateObjectArea and DeleteObjectBlock skip the load when the
 * document is already active. The operation then finds the zone or valuation block under a fixed
 * path and changes elements. All of them except DeleteObjectBlock then save with the loaded
 * encoding and clear the document. UpdateFromWizard creates missing optional elements in schema
 * order through InsertInOrder and ChildOrder, and AddObjectBlock fills a copied pattern through
 * WriteNewLeaf. DeleteObjectBlock only edits memory and refuses to remove the last block of its
 * kind, taking the reason from LastObjectRefusal.
 */
#include "mapexchange/ObjectBlocks.h"

#include "common/Files.h"
#include "common/Messages.h"
#include "exchange/ExchangePaths.h"
#include "exchange/NodeLibrary.h"
#include "mapexchange/ExchangeLayers.h"

#include <QHash>

namespace {

// Prefixes put before the document's own error text when a load or save fails.
const QString kLoadError = QStringLiteral("Помилка завантаження файлу: ");
const QString kSaveError = QStringLiteral("Збереження файлу XML.\rПомилка: ");
// Path below the document element to the valuation block; Block searches it, and ObjectAreaPath
// starts every area path with it.
const QStringList kBlockPath = {QStringLiteral("InfoPart"), QStringLiteral("TerritorialZoneInfo"),
                                QStringLiteral("Objects"), QStringLiteral("Lands"),
                                QStringLiteral("NormativValuation")};

// Numbered path item, e.g. Nth("AgroGroup", 3) gives "AgroGroup#3", the form used for the n-th
// same-named element in element paths.
QString Nth(const char* name, int n) {
    return QString::fromLatin1(name) + QLatin1Char('#') + QString::number(n);
}

// Clearing first drops whatever the shared document held before, so every edit starts from the
// file on disk; on failure callers return at once.
bool LoadWorkingCopy(ExchangeDocument& doc, const QString& path) {
    doc.Clear();
    const TStatus loaded = doc.LoadFromFile(path);
    if (loaded) return true;
    ShowError(kLoadError + loaded.Error());
    return false;
}

// Saves over the working copy; on failure the previous file stays (the save is atomic).
bool SaveDocument(ExchangeDocument& doc, const QString& path) {
    // Saving with the encoding the file was read in keeps that encoding on disk.
    const TStatus saved = doc.SaveToFile(path, doc.SourceEncoding());
    if (saved) return true;
    ShowError(kSaveError + saved.Error());
    return false;
}

// A null node when any step of kBlockPath is missing; every caller checks it before use.
pugi::xml_node Block(const ExchangeDocument& doc) {
    return FindNodeAtPath(doc.DocumentElement(), {}, kBlockPath);
}

// A deep copy of the pattern appended as the last child of the parent.
pugi::xml_node AppendCopy(pugi::xml_node parent, pugi::xml_node pattern) {
    // The copy carries the pattern's old values; the callers overwrite only the leaves the new
    // block needs, so the other children keep the pattern's values.
    return parent.append_copy(pattern);
}

// Writes into a new element: a pattern without the element gets it, so the value is never lost.
void WriteNewLeaf(pugi::xml_node element, const QStringList& path, const QString& value) {
    // Walks the path through the first child of each name and appends any missing one at the end,
    // not in schema order. For example, {"DistrictArea","Size"} on a pattern without DistrictArea
    // appends DistrictArea and then Size inside it.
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

namespace {

// The order of the children the wizard writes, as the exchange schema has them; an element that is created
// goes after the last of its earlier siblings, so the file keeps the schema's sequence.
const QStringList& ChildOrder(const QString& parent) {
    // Built once. The NormativValuation order is five fixed names, then the coefficients in
    // ValuationBlockCoefficients order, then the two district lists.
    static const QHash<QString, QStringList> orders = [] {
        QStringList block{QStringLiteral("Externals"), QStringLiteral("DescriptionOfTerritory"),
                          QStringLiteral("Population"), QStringLiteral("AreaTerritory"),
                          QStringLiteral("ValuationYear")};
        for (const TBlockElement& e : ValuationBlockCoefficients())
            block << e.Name;
        block << QStringLiteral("ValuationDistricts") << QStringLiteral("NaturalAgriculturalsDistrict");
        return QHash<QString, QStringList>{
            {QStringLiteral("NormativValuation"), block},
            {QStringLiteral("DescriptionOfTerritory"),
             {QStringLiteral("Region"), QStringLiteral("District"), QStringLiteral("Rada")}},
            {QStringLiteral("Region"), {QStringLiteral("Name"), QStringLiteral("KOATUU")}},
        };
    }();
    // A parent with no known order gets this empty list, so InsertInOrder simply appends.
    static const QStringList none;
    const auto it = orders.constFind(parent);
    return it == orders.constEnd() ? none : *it;
}

// A new child element in its place among the parent's children.
pugi::xml_node InsertInOrder(pugi::xml_node parent, const QString& name) {
    // Inserts after the last element child (in document order) that the schema puts earlier.
    // Failing that, it inserts before the first one it puts later, and otherwise it appends.
    // Example: inserting District into Region, Rada (at = 1) puts it after Region; into Rada
    // alone, it goes before Rada. A name outside the order is always appended.
    const QStringList& order = ChildOrder(QString::fromUtf8(parent.name()));
    const QByteArray utf8 = name.toUtf8();
    const qsizetype at = order.indexOf(name);
    if (at >= 0) {
        pugi::xml_node after;
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
            // Only element children count; text and comment nodes have no place in the order.
            if (c.type() != pugi::node_element) continue;
            const qsizetype i = order.indexOf(QString::fromUtf8(c.name()));
            if (i >= 0 && i < at) after = c;
        }
        if (after) return parent.insert_child_after(utf8.constData(), after);
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && order.indexOf(QString::fromUtf8(c.name())) > at)
                return parent.insert_child_before(utf8.constData(), c);
    }
    return parent.append_child(utf8.constData());
}

// One value for the wizard's write; path is backslash-separated and relative to the zone or block
// element it is written under.
struct TWizardLeaf {
    QString path; // below the start element
    QString value;
    bool optional; // the schema lets the file go without it
};

} // namespace

// Loads a fresh working copy and requires both the zone and the valuation block. It collects every
// leaf that cannot be written and saves only when none is lost. The document is cleared on every
// return path.
bool UpdateFromWizard(TOpenExchangeFile& file, const TWizardFileTexts& t, const TDocumentChanged& changed) {
    ExchangeDocument& doc = file.Document();
    if (!LoadWorkingCopy(doc, file.WorkingCopy)) return false;
    const pugi::xml_node zone = FindNodeAtPath(
        doc.DocumentElement(), {}, {QStringLiteral("InfoPart"), QStringLiteral("TerritorialZoneInfo")});
    if (!zone) {
        doc.Clear();
        ShowError(QStringLiteral("Втрата вузла TerritorialZoneInfo."));
        return false;
    }
    const pugi::xml_node block = Block(doc);
    if (!block) {
        doc.Clear();
        ShowError(QStringLiteral("Втрата вузла NormativValuation."));
        return false;
    }
    // A value with a place in the file is written. An optional element that is missing is created in its
    // place; an empty value leaves an optional element out (an empty number would not be valid). Only a
    // required element that is gone stops the update.
    QStringList lost;
    // Intermediate elements are only followed, never created. A leaf whose parent chain is broken
    // counts as lost unless it is optional and empty.
    auto write = [&lost](pugi::xml_node start, const TWizardLeaf& leaf) {
        const QStringList path = SplitPath(leaf.path);
        pugi::xml_node parent = start;
        for (qsizetype i = 0; i + 1 < path.size() && parent; ++i)
            parent = parent.child(path[i].toUtf8().constData());
        const QString& value = leaf.value;
        if (!parent) {
            // Example: an empty optional KOATUU under a missing Region is simply skipped, while a
            // KOATUU of "123" there is reported.
            if (!leaf.optional || !value.isEmpty()) lost << leaf.path;
            return;
        }
        const QByteArray name = path.last().toUtf8();
        pugi::xml_node element = parent.child(name.constData());
        if (leaf.optional && value.isEmpty()) {
            if (element) parent.remove_child(element);
            return;
        }
        if (!element) {
            if (!leaf.optional) {
                lost << leaf.path;
                return;
            }
            // Only optional leaves reach here, so the new element lands in its schema place among
            // the existing siblings.
            element = InsertInOrder(parent, path.last());
        }
        SetElementText(element, value);
    };
    // Both zone leaves are required: a missing one stops the update.
    const TWizardLeaf zoneLeaves[] = {
        {QStringLiteral("TerritorialZoneNumber\\TerritorialZoneID"), t.TerrID, false},
        {QStringLiteral("TerritorialZoneNumber\\TerritorialZoneCode"), t.TerrCode, false},
    };
    for (const TWizardLeaf& leaf : zoneLeaves)
        write(zone, leaf);
    QList<TWizardLeaf> blockLeaves = {
        {QStringLiteral("DescriptionOfTerritory\\Region\\Name"), t.Obl, false},
        {QStringLiteral("DescriptionOfTerritory\\Region\\KOATUU"), t.Koatuu, true},
        {QStringLiteral("DescriptionOfTerritory\\District"), t.Raion, true},
        {QStringLiteral("DescriptionOfTerritory\\Rada"), t.Rada, true},
        {QStringLiteral("Population"), t.Popul, true},
        {QStringLiteral("ValuationYear"), t.Year, false},
    };
    // A coefficient absent from the map reads as an empty string, so an optional one is removed
    // and a required one is written empty.
    for (const TBlockElement& e : ValuationBlockCoefficients())
        blockLeaves.append({e.Name, t.Coefficients.value(e.Name), e.Optional});
    for (const TWizardLeaf& leaf : blockLeaves)
        write(block, leaf);
    // A half-written document is never saved: the file keeps all its old values.
    if (!lost.isEmpty()) {
        // Clearing discards the writes already made in memory; nothing was saved, so the working
        // copy keeps its old values. Each lost path appears on its own line of the message.
        doc.Clear();
        QStringList lines;
        for (const QString& path : lost)
            lines << QStringLiteral("Втрата вузла ") + path + QLatin1Char('.');
        ShowError(lines.join(QLatin1Char('\r')));
        return false;
    }
    if (!SaveDocument(doc, file.WorkingCopy)) {
        doc.Clear();
        return false;
    }
    // The callback runs before Clear so it sees the saved document.
    if (changed) changed(doc);
    doc.Clear();
    return true;
}

// newNumber is zeroed first, so it stays 0 on every failure. A layer other than the two handled
// adds nothing, yet the document is still saved, changed is called and true is returned with
// newNumber 0.
bool AddObjectBlock(TOpenExchangeFile& file, const QString& layer, int district, int* newNumber,
                    const TNewBlockValues& v, const TDocumentChanged& changed) {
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
        // The first existing district serves as the pattern; only when there is none does the
        // template catalogue supply one.
        pugi::xml_node pattern = districts.child("ValuationDistrict");
        if (!pattern)
            pattern =
                NodeLibraryFind(QStringLiteral("ValuationDistricts"), QStringLiteral("ValuationDistrict"));
        if (!pattern) return fail(QStringLiteral("Втрачено блок ValuationDistrict."));
        const pugi::xml_node copy = AppendCopy(districts, pattern);
        WriteNewLeaf(copy, {QStringLiteral("DistrictArea"), QStringLiteral("Size")}, v.Area);
        WriteNewLeaf(copy, {QStringLiteral("DistrictNumber")}, v.Number);
        WriteNewLeaf(copy, {QStringLiteral("Km4")}, v.Km4);
        WriteNewLeaf(copy, {QStringLiteral("Klk")}, v.Klk);
        // The copy was appended last, so its 1-based number is the count: with two districts
        // already there, the new one is 3.
        number = CountChildrenNamed(districts, QStringLiteral("ValuationDistrict"));
    } else if (layer == kLayerAgroGroup) {
        // district picks the natural-agricultural district by its 1-based number among the block's
        // children of that name.
        const pugi::xml_node natural =
            block ? NthChildNamed(block, QStringLiteral("NaturalAgriculturalsDistrict"), district)
                  : pugi::xml_node();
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
    if (!SaveDocument(doc, file.WorkingCopy)) {
        doc.Clear();
        return false;
    }
    if (changed) changed(doc);
    doc.Clear();
    if (newNumber) *newNumber = number;
    return true;
}

// Example: the agro-group layer with number 2 and district 1 gives kBlockPath followed by
// NaturalAgriculturalsDistrict#1\AgroGroups\AgroGroup#2\AgroGroupArea\Size. The plot layer ignores
// both numbers, and any other layer gives an empty path.
QString ObjectAreaPath(const QString& layer, int number, int district) {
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
    // The territorial zone has no area, so this succeeds without touching the file.
    if (layer == kLayerTerrZone) return true;
    ExchangeDocument& doc = file.Document();
    // An already active document is used as it stands, but it is cleared below either way.
    if (!doc.IsActive() && !LoadWorkingCopy(doc, file.WorkingCopy)) return false;
    const QString path = ObjectAreaPath(layer, number, district);
    // Only an element that exists is written: a missing object is never created by a path write.
    const QStringList parts = SplitPath(path);
    // An unknown layer yields an empty path and so a null target. In that case false is returned
    // without any message.
    const pugi::xml_node target =
        path.isEmpty() ? pugi::xml_node() : FindNodeAtPath(doc.DocumentElement(), {}, parts);
    if (!target) {
        doc.Clear();
        return false;
    }
    SetElementText(target, area);
    const bool saved = SaveDocument(doc, file.WorkingCopy);
    doc.Clear();
    return saved;
}

// Edits memory only: it neither saves nor clears, and the caller writes the result. A missing
// target or block succeeds, since there is nothing to remove.
TStatus DeleteObjectBlock(TOpenExchangeFile& file, const QString& layer, int number, int district) {
    auto refuse = [&layer] { return Failed(LastObjectRefusal(layer)); };
    ExchangeDocument& doc = file.Document();
    if (!doc.IsActive() && !LoadWorkingCopy(doc, file.WorkingCopy)) return Failed(QString());
    pugi::xml_node root = doc.DocumentElement();
    if (layer == kLayerTerrZone) {
        pugi::xml_node zone =
            FindNodeAtPath(root, {}, {QStringLiteral("InfoPart"), QStringLiteral("TerritorialZoneInfo")});
        // For the territorial zone, only its Externals element is removed.
        if (zone && zone.child("Externals")) zone.remove_child("Externals");
        return {};
    }
    if (layer == kLayerOcDilanka) return {};
    pugi::xml_node block = Block(doc);
    if (!block) return {};
    if (layer == kLayerOcRaion) {
        pugi::xml_node districts = block.child("ValuationDistricts");
        pugi::xml_node target = NthChildNamed(districts, QStringLiteral("ValuationDistrict"), number);
        if (!target) return {};
        // The refusal is checked only after the target exists, so a bad number still succeeds as a
        // no-op.
        if (CountChildrenNamed(districts, QStringLiteral("ValuationDistrict")) <= 1) return refuse();
        districts.remove_child(target);
        return {};
    }
    if (layer == kLayerSelhRaion) {
        pugi::xml_node target = NthChildNamed(block, QStringLiteral("NaturalAgriculturalsDistrict"), number);
        if (!target) return {};
        // A file without any natural-agricultural district can no longer be saved: the last one stays.
        if (CountChildrenNamed(block, QStringLiteral("NaturalAgriculturalsDistrict")) <= 1) return refuse();
        block.remove_child(target);
        return {};
    }
    if (layer == kLayerAgroGroup) {
        pugi::xml_node natural =
            NthChildNamed(block, QStringLiteral("NaturalAgriculturalsDistrict"), district);
        pugi::xml_node groups = natural.child("AgroGroups");
        pugi::xml_node target = NthChildNamed(groups, QStringLiteral("AgroGroup"), number);
        if (!target) return {};
        if (CountChildrenNamed(groups, QStringLiteral("AgroGroup")) <= 1) return refuse();
        groups.remove_child(target);
        return {};
    }
    return {};
}

// Each of the three refused layers gets the reason and the same advice to copy another object over
// this one. Every other layer gets an empty text, and DeleteObjectBlock never refuses those
// layers.
QString LastObjectRefusal(const QString& layer) {
    const QString replace =
        QStringLiteral("Щоб змінити його межу, виділіть інший об'єкт і скопіюйте його в цей (\"Копіювати "
                       "виділений об'єкт у інший (замінити виділеним)\").");
    if (layer == kLayerOcRaion)
        return QStringLiteral("Оціночний район у файлі один, а файл без оціночного району неповний: його не "
                              "видалено. ") +
               replace;
    if (layer == kLayerSelhRaion)
        return QStringLiteral("Природно-сільськогосподарський район у файлі один, а файл без нього не можна "
                              "зберегти (\"Зберегти як\" вимагає хоча б один): його не видалено. ") +
               replace;
    if (layer == kLayerAgroGroup)
        return QStringLiteral(
            "Агрогрупа в цьому природно-сільськогосподарському районі одна: її не видалено. "
            "Щоб змінити її межу, виділіть інший об'єкт і скопіюйте його в цю (\"Копіювати "
            "виділений об'єкт у інший (замінити виділеним)\").");
    return {};
}
