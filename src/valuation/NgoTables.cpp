/*
 * Holds the valuation's reference coefficient tables and fills them from prefixed lines of a
 * reference file. The constructor gives each TCoefficientTable its id, its kind (checkbox rows or
 * a single cell) and its column captions, and All() lists the thirteen tables for lookup and
 * clearing. LoadNgoTables clears everything and reads the lines. Each line is routed by prefix
 * through kLineKinds to its table. It then records file-level problems: a missing, unreadable or
 * empty file, the first bad factor cell, and purpose codes repeated across dod8= lines. The same
 * file, read as INI, supplies the source name and date, the base year and the saved Kls default.
 */
#include "valuation/NgoTables.h"

#include "common/Ini.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/TextHelpers.h"
#include "valuation/RefFiles.h"

#include <QFileInfo>

#include <cmath>

namespace {

const QString kUnitCaption = QStringLiteral("Найменування адміністративно- територіальної одиниці");
const QString kKmcCaption =
    QStringLiteral("Коефіцієнт, який враховує особливості використання земельної ділянки в межах категорії "
                   "земель за основним цільовим призначенням (Кмц)");

// Gives four land-type captions under the head, plus a fifth for non-agricultural land when
// withNonAgri is set.
QStringList LandTypeCaptions(const QString& head, bool withNonAgri) {
    QStringList c{head + QStringLiteral("\nрілля, \nперелоги"), head + QStringLiteral("\nбагат. \nнасад."),
                  head + QStringLiteral("\nсіножаті"), head + QStringLiteral("\nпасо-\nвища")};
    if (withNonAgri) c << head + QStringLiteral("\nнесіл/г\nугіддя");
    return c;
}

// The kinds of lines of NGO.dat: the prefix, the table the line is a row of, and the fields (1-based, after
// the prefix) that hold a factor of the formula. "dod1=" never starts "dod10=", nor "dod12=" "dod12i=".
struct TLineKind {
    const char* prefix;
    // Pointer to the TNgoTables member the line is appended to. It is also compared against
    // &TNgoTables::Kcp to collect purposes.
    TCoefficientTable TNgoTables::*table;
    // Inclusive 1-based range of fields checked by IsFactorCell. Fields outside this range are not
    // checked.
    int first, last;
    const char* name;
};

// The first kind whose prefix starts the line wins, and the search stops there, so a line feeds at
// most one table. Nrd and Nrd2 share the name shown in fault messages.
const TLineKind kLineKinds[] = {
    {"dod1=", &TNgoTables::Nrd, 2, 2, "Нрд"},    {"dod2-", &TNgoTables::Nrd2, 2, 2, "Нрд"},
    {"dod3=", &TNgoTables::Km1, 3, 3, "Км1"},    {"dod4=", &TNgoTables::Km2, 2, 2, "Км2"},
    {"dod5=", &TNgoTables::Km3, 2, 2, "Км3"},    {"dod8=", &TNgoTables::Kcp, 3, 3, "Кцп"},
    {"dod9=", &TNgoTables::Psr, 4, 8, "Кпсгр"},  {"dod10=", &TNgoTables::Kmc1, 2, 13, "Кмц1"},
    {"dod11=", &TNgoTables::KmcI, 2, 2, "Кмц"},  {"dod12=", &TNgoTables::KmcH, 2, 2, "Кмц"},
    {"dod12i=", &TNgoTables::KmcN, 2, 2, "Кмц"}, {"dod14=", &TNgoTables::Kls, 2, 2, "Клс"},
    {"dod13=", &TNgoTables::Klk, 2, 3, "Клк"},
};

// The fields of a line of that kind, exactly as its table gets them.
QStringList LineFields(const QString& line, const QString& prefix) {
    // A dod2- line uses "-" as its prefix end and "=" inside its text. Each "=" after the prefix
    // becomes ".". Fields are split on tabs and are not trimmed. An empty rest yields one empty
    // field.
    QString rest = ReplaceAll(line, prefix, QString());
    if (prefix == QLatin1String("dod2-")) rest.replace(QLatin1Char('='), QLatin1Char('.'));
    return rest.split(QLatin1Char('\t'));
}

// A factor cell: empty (no value in this row), or a complete decimal number above 0 and finite.
bool IsFactorCell(const QString& cell) {
    // Example: "1,25" becomes "1.25" and passes. "0", a negative number, or a non-finite result
    // fails.
    QString s = cell.trimmed();
    if (s.isEmpty()) return true;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = ParseNumber(s, &ok);
    return ok && std::isfinite(v) && v > 0;
}

} // namespace

// Eleven bounds give ten "від ... до" bands between the first and last captions, twelve in all.
// These match Kmc1's factor fields 2 to 13 in kLineKinds, after the unit-name column.
QStringList Kmc1BandCaptions() {
    QStringList c{QStringLiteral("менше \n0,2 \nтис. осіб")};
    const QStringList bounds{QStringLiteral("0,2"),  QStringLiteral("0,5"), QStringLiteral("1"),
                             QStringLiteral("5"),    QStringLiteral("20"),  QStringLiteral("50"),
                             QStringLiteral("100"),  QStringLiteral("250"), QStringLiteral("500"),
                             QStringLiteral("1000"), QStringLiteral("1500")};
    for (int i = 0; i + 1 < bounds.size(); ++i)
        c << QStringLiteral("від ") + bounds[i] + QStringLiteral(" \nдо ") + bounds[i + 1] +
                 QStringLiteral(" \nтис. осіб");
    c << QStringLiteral("більше \n1500 \nтис. осіб");
    return c;
}

// Twelve captions: three text columns, five Кпсгр and four Бпсгр. Only the five Кпсгр columns,
// fields 4 to 8, are checked as factors.
QStringList PsrCaptions() {
    QStringList c{QStringLiteral("Область"), QStringLiteral("№ району"),
                  QStringLiteral("Найменування та шифр природно-сільськогосподарського району")};
    c << LandTypeCaptions(QStringLiteral("Кпсгр"), true) << LandTypeCaptions(QStringLiteral("Бпсгр"), false);
    return c;
}

// Seven captions: three header columns and four soil-rating columns, one per land type without the
// non-agricultural one.
QStringList AgroCaptions() {
    QStringList c{QStringLiteral("№ п/п\nПСГ\nрайону"), QStringLiteral("Шифр агровиробничої\nгрупи ґрунтів"),
                  QStringLiteral("Площа, га")};
    c << LandTypeCaptions(QStringLiteral("Бал\nбонітету"), false);
    return c;
}

// Kmc1 and Klk are cell tables, where one cell is chosen. All the others are checkbox tables
// chosen by row.
TNgoTables::TNgoTables()
    : Nrd(TTableId::Nrd, TTableKind::CheckBox,
          {QStringLiteral("Чисельність населення у населеному пункті, що є адміністративним центром "
                          "територіальної громади, або населеному пункті з найбільшою чисельністю \n"
                          "населення тер.громади"),
           QStringLiteral("Норматив капіталізованого рентного доходу, гривень за кв. метр")}),
      Nrd2(TTableId::Nrd2, TTableKind::CheckBox,
           {QStringLiteral("Категорія земель"),
            QStringLiteral("Норматив капіталізованого рентного доходу, гривень за гектар")}),
      Km1(TTableId::Km1, TTableKind::CheckBox,
          {QStringLiteral("Місто, що формує зону впливу"),
           QStringLiteral("Об'єднані територіальні громади, що входять до зони впливу"),
           QStringLiteral("Коефіцієнт, який характери-\nзує розташування території територіальної громади в "
                          "межах зони впливу великих міст (Км1)")}),
      Km2(TTableId::Km2, TTableKind::CheckBox,
          {QStringLiteral("Населені пункти, що мають курортно-рекреаційне значення"),
           QStringLiteral(
               "Коефіцієнт, який враховує курортно-рекреаційне значення населених пунктів (Км2)")}),
      Km3(TTableId::Km3, TTableKind::CheckBox,
          {QStringLiteral("Найменування зони радіоактивного забруднення"),
           QStringLiteral("Коефіцієнт, який враховує розташування населеного пункту в межах зон радіаційного "
                          "забруднення (Км3)")}),
      Kcp(TTableId::Kcp, TTableKind::CheckBox,
          {QStringLiteral("Код згідно з КВЦПЗ"), QStringLiteral("Цільове призначення земельної ділянки"),
           QStringLiteral("Коефіцієнт, який враховує цільове призначення земельної ділянки (Кцп)")}),
      Psr(TTableId::Psr, TTableKind::CheckBox, PsrCaptions()),
      Kmc1(TTableId::Kmc1, TTableKind::Cell, QStringList{kUnitCaption} + Kmc1BandCaptions()),
      KmcI(TTableId::KmcI, TTableKind::CheckBox, {kUnitCaption, kKmcCaption}),
      KmcH(TTableId::KmcH, TTableKind::CheckBox, {kUnitCaption, kKmcCaption}),
      KmcN(TTableId::KmcN, TTableKind::CheckBox, {kUnitCaption, kKmcCaption}),
      Kls(TTableId::Kls, TTableKind::CheckBox,
          {QStringLiteral("Природно-сільськогосподарська зона (область)"),
           QStringLiteral("Коефіцієнт, який враховує фактичну лісистість території (Клс)")}),
      Klk(TTableId::Klk, TTableKind::Cell,
          {kUnitCaption,
           QStringLiteral("Клк,\nліси природоохоронного, наукового, історико- культурного призначення; "
                          "рекреаційно- оздоровчі ліси; захисні ліси"),
           QStringLiteral("Клк,\nексплуатаційні ліси")}) {}

QList<TCoefficientTable*> TNgoTables::All() {
    return {&Nrd, &Nrd2, &Km1, &Km2, &Km3, &Kcp, &Psr, &Kmc1, &KmcI, &KmcH, &KmcN, &Kls, &Klk};
}

// Linear search over All(). Returns nullptr when no listed table has the id.
TCoefficientTable* TNgoTables::ById(TTableId id) {
    for (TCoefficientTable* t : All())
        if (t->Id() == id) return t;
    return nullptr;
}

// Demonstration goes back to true, so the tables count as demonstration ones until a real source
// is read again.
void TNgoTables::Clear() {
    for (TCoefficientTable* t : All())
        t->Clear();
    Purposes.clear();
    Fault.clear();
    Missing.clear();
    PurposeFaults.clear();
    SourceName.clear();
    SourceDate.clear();
    Demonstration = true;
}

// Lines with no known prefix are skipped. The tables are appended to, not cleared, so a fresh load
// needs Clear() first. For each dod8= line, Purposes also gets "code-name" built from its first
// two fields. Missing fields read as empty.
void ParseNgoTables(TNgoTables& tables, const QStringList& lines) {
    for (const QString& line : lines) {
        for (const TLineKind& kind : kLineKinds) {
            const QString prefix = QString::fromLatin1(kind.prefix);
            if (!line.startsWith(prefix)) continue;
            const QStringList fields = LineFields(line, prefix);
            (tables.*kind.table).AppendFields(fields);
            if (kind.table == &TNgoTables::Kcp)
                tables.Purposes << fields.value(0) + QLatin1Char('-') + fields.value(1);
            break;
        }
    }
}

// Returns only the first bad factor cell in file order, or "" when all are valid. A line with
// fewer fields than last reads empty cells, which pass.
QString NgoTablesFault(const QStringList& lines, const QString& fileName, const QList<int>& numbers) {
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        for (const TLineKind& kind : kLineKinds) {
            const QString prefix = QString::fromLatin1(kind.prefix);
            if (!line.startsWith(prefix)) continue;
            const QStringList fields = LineFields(line, prefix);
            for (int f = kind.first; f <= kind.last; ++f) {
                const QString cell = fields.value(f - 1);
                if (IsFactorCell(cell)) continue;
                // numbers holds the file's own line numbers. Past its end, the 1-based index into
                // lines is used instead.
                const int number = i < numbers.size() ? numbers[i] : i + 1;
                return QStringLiteral("%1, рядок %2, поле %3 (%4): \"%5\" - має бути числом більше 0")
                    .arg(fileName)
                    .arg(number)
                    .arg(f)
                    .arg(QString::fromUtf8(kind.name), cell);
            }
            break;
        }
    }
    return {};
}

namespace {

// The purpose code of every "dod8=" line with its line number, in file order.
QList<QPair<QString, int>> PurposeCodeLines(const QStringList& lines, const QList<int>& numbers) {
    QList<QPair<QString, int>> codes;
    const QString prefix = QStringLiteral("dod8=");
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(prefix))
            codes.append(
                {LineFields(lines[i], prefix).value(0).trimmed(), i < numbers.size() ? numbers[i] : i + 1});
    return codes;
}

QMap<QString, QString> PurposeFaultsByCode(const QStringList& lines, const QString& fileName,
                                           const QList<int>& numbers) {
    QMap<QString, QList<int>> seen;
    QStringList order;
    for (const auto& [code, number] : PurposeCodeLines(lines, numbers)) {
        if (code.isEmpty()) continue;
        if (!seen.contains(code)) order << code;
        seen[code] << number;
    }
    QMap<QString, QString> faults;
    for (const QString& code : order) {
        const QList<int>& at = seen[code];
        if (at.size() < 2) continue;
        QStringList numbersText;
        for (int n : at)
            numbersText << QString::number(n);
        const QString last = numbersText.takeLast();
        faults.insert(code, QStringLiteral("%1: код призначення %2 (Кцп) вказано у рядках %3 і %4")
                                .arg(fileName, code, numbersText.join(QStringLiteral(", ")), last));
    }
    return faults;
}

} // namespace

// Turns the map into a list ordered by the first line of each repeated code. This reverses the
// code sort imposed by the QMap.
QStringList PurposeCodeFaults(const QStringList& lines, const QString& fileName, const QList<int>& numbers) {
    const QMap<QString, QString> byCode = PurposeFaultsByCode(lines, fileName, numbers);
    QStringList faults;
    // In file order of the first line of each code.
    QStringList seen;
    for (const auto& [code, number] : PurposeCodeLines(lines, numbers)) {
        Q_UNUSED(number);
        if (byCode.contains(code) && !seen.contains(code)) {
            seen << code;
            faults << byCode.value(code);
        }
    }
    return faults;
}

// Clear() comes first so that a reload does not append to old rows. Only an unreadable file
// returns false. A missing or empty file still returns true with Missing set, and the fault checks
// still run on whatever lines were read.
bool LoadNgoTables(TNgoTables& tables, const QString& path) {
    tables.Clear();
    const TRefLines read = ReadRefLines(path);
    ParseNgoTables(tables, read.Lines);
    const QString fileName = QFileInfo(path).fileName();
    if (read.Status == TReadStatus::Missing)
        tables.Missing =
            QStringLiteral("файл ") + fileName + QStringLiteral(" відсутній (") + path + QLatin1Char(')');
    else if (read.Status == TReadStatus::Unreadable)
        tables.Missing = QStringLiteral("файл ") + fileName + QStringLiteral(" неможливо прочитати (") +
                         path + QLatin1Char(')');
    else if (read.Lines.isEmpty())
        tables.Missing =
            QStringLiteral("файл ") + fileName + QStringLiteral(" порожній (") + path + QLatin1Char(')');
    tables.Fault = NgoTablesFault(read.Lines, fileName, read.Numbers);
    tables.PurposeFaults = PurposeFaultsByCode(read.Lines, fileName, read.Numbers);
    const TNgoSource source = ReadNgoSource(path);
    tables.SourceName = source.Name;
    tables.SourceDate = source.Date;
    // An unloadable file or a blank name or date marks the tables as demonstration ones.
    tables.Demonstration = !source.IsReal();
    return read.Status != TReadStatus::Unreadable;
}

const QString kDemonstrationTablesText =
    QStringLiteral("Довідкові таблиці демонстраційні: суми не є нормативною грошовою оцінкою");

// Real only when both the name and the date are non-blank and the name does not contain
// "демонстрац" in any letter case.
bool TNgoSource::IsReal() const {
    return !Name.trimmed().isEmpty() && !Date.trimmed().isEmpty() &&
           !Name.contains(QStringLiteral("демонстрац"), Qt::CaseInsensitive);
}

// Both values come from the [SOURCE] section and are trimmed. A file that cannot load gives an
// empty source, which IsReal rejects.
TNgoSource ReadNgoSource(const QString& ngoPath) {
    TIniDocument doc;
    if (!doc.Load(ngoPath)) return {};
    const QString section = QStringLiteral("SOURCE");
    return {doc.ReadString(section, QStringLiteral("name"), QString()).trimmed(),
            doc.ReadString(section, QStringLiteral("date"), QString()).trimmed()};
}

// The year is the key "on" of section YEAR. A missing or non-integer value gives 2020.
int ReadBaseYear(const QString& ngoPath) {
    const QString text =
        IniReadString(ngoPath, QStringLiteral("YEAR"), QStringLiteral("on"), QString()).trimmed();
    if (!IsIntegerText(text)) return 2020;
    return static_cast<int>(TextToIntOrZero(text));
}

const QString kKlsNothingCheckedText = QStringLiteral(
    "Не позначено жодного рядка таблиці Клс. Позначте рядок і натисніть \"Зберегти вибір\" ще раз.");

// Returns nothing when the file cannot load, the key is absent, or its text is blank. Otherwise it
// returns the text untrimmed. The section name must match the one SaveKlsDefault writes.
std::optional<QString> ReadKlsDefault(const QString& ngoPath) {
    TIniDocument doc;
    if (!doc.Load(ngoPath)) return std::nullopt;
    const QString section = QStringLiteral("NGO DEFAUL");
    const QString key = QStringLiteral("Kls");
    if (!doc.HasKey(section, key)) return std::nullopt;
    const QString text = doc.ReadString(section, key, QString());
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

// row < 0 means no row is chosen. The saved text is that row's unit-name cell, and a blank one is
// refused with a warning. Each outcome shows its own message, and true means the value was
// written.
bool SaveKlsDefault(const QString& ngoPath, const TCoefficientTable& kls, int row) {
    const QString text = row >= 0 ? kls.Cell(row, NgoColumns::kUnitName) : QString();
    if (text.trimmed().isEmpty()) {
        ShowWarning(kKlsNothingCheckedText);
        return false;
    }
    if (!IniWriteString(ngoPath, QStringLiteral("NGO DEFAUL"), QStringLiteral("Kls"), text)) {
        ShowError(CommandFailureText(QStringLiteral("Не вдалося зберегти вибір у файл ") + ngoPath,
                                     QStringLiteral("файл недоступний для запису")));
        return false;
    }
    ShowInfo(QStringLiteral("Збережено \"") + text + QLatin1Char('"'));
    return true;
}
