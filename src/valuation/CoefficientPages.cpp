/*
 * Supplies page-level helpers for coefficient pages and the lists of agro-group entries offered
 * for choice. The entries come from the reference file when it reads well and yields at least one
 * usable line; otherwise they come from a built-in code list, some of whose codes carry names.
 * Either list starts with "-".
 */
#include "valuation/CoefficientPages.h"

#include "valuation/Coefficients.h"
#include "valuation/RefFiles.h"

#include <QHash>
#include <QSet>

namespace {

// Soil groups whose names the list shows.
const QHash<QString, QString>& AgroGroupNames() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("49"), QStringLiteral("Черноземы оподзоленные и реградированные слабосмытые")},
        {QStringLiteral("143.4"), QStringLiteral("Лугово-болотные солончаковатые неосушенные почвы")},
        {QStringLiteral("222"), QStringLiteral("Пассивные оползни")},
    };
    return names;
}

} // namespace

const TChoice* PageChoiceOf(const TAutoChoices& c, TNgoPage page) {
    // The first coefficient of the page is the one its table chooses ("Оц.р-ни": Клк).
    const QList<const TCoefficientInfo*> onPage = CoefficientsOnPage(page);
    // A page with no coefficients gives nullptr; otherwise the choice is the one stored under the
    // first coefficient's identifier.
    return onPage.isEmpty() ? nullptr : &c[onPage.first()->Id];
}

QStringList AgroGroupCodes() {
    // 218 stands before 217 in the list the engineers know.
    static const QStringList codes = {
        "49",    "50",    "58",  "59",   "60",    "61",    "62",  "65",   "65.1",  "65.2", "66",  "67",
        "70",    "82",    "83",  "83.1", "84",    "84.1",  "85",  "86",   "87",    "88",   "89",  "90",
        "91",    "92",    "93",  "94",   "95",    "95.1",  "96",  "96.1", "97",    "97.1", "98",  "98.1",
        "99",    "100",   "101", "102",  "103",   "103.1", "104", "121",  "122",   "123",  "124", "125",
        "126",   "127",   "133", "134",  "135",   "136",   "137", "138",  "139",   "140",  "142", "143",
        "143.1", "143.4", "159", "160",  "162",   "163",   "164", "175",  "175.1", "176",  "177", "208",
        "209",   "211",   "212", "215",  "215.1", "216",   "218", "217",  "219",   "220",  "221", "222"};
    return codes;
}

// A code without a listed name appears bare; one with a name appears as "code-name".
QStringList BuiltInAgroGroupEntries() {
    QStringList entries{QStringLiteral("-")};
    for (const QString& code : AgroGroupCodes()) {
        const QString name = AgroGroupNames().value(code);
        entries << (name.isEmpty() ? code : code + QLatin1Char('-') + name);
    }
    return entries;
}

QStringList AgroGroupEntries(const TRefFiles& files) {
    const TRefLines file = ReadRefLines(files.Path(kAgroFile));
    if (file.Status != TReadStatus::Ok) return BuiltInAgroGroupEntries();
    QStringList entries{QStringLiteral("-")};
    QSet<QString> codes;
    for (const QString& line : file.Lines) {
        // The limit is checked before a line is added, so the list can reach kAgroGroupEntriesMax
        // + 1 entries, "-" included.
        if (entries.size() > kAgroGroupEntriesMax) break;
        const QString entry = line.trimmed();
        const qsizetype dash = entry.indexOf(QLatin1Char('-'));
        // The code and name are split at the first dash, so a name may hold dashes of its own; "49
        // - Name" becomes "49-Name".
        const QString code = (dash < 0 ? entry : entry.left(dash)).trimmed();
        const QString name = dash < 0 ? QString() : entry.mid(dash + 1).trimmed();
        // A line without a code, or with a code already listed, offers nothing to choose.
        if (code.isEmpty() || codes.contains(code)) continue;
        codes.insert(code);
        entries << (name.isEmpty() ? code : code + QLatin1Char('-') + name);
    }
    // A file that offers no usable code falls back to the built-in list as well.
    return entries.size() > 1 ? entries : BuiltInAgroGroupEntries();
}
