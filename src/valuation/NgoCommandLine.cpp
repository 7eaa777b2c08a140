/*
 * Turns the zemlyar-ngo argument list into a TNgoCommandLine and builds the --help text.
 * ParseNgoCommandLine walks the arguments once. Flags and "-h" set booleans, and valued options
 * take their text after "=" or from the next argument. General-data options are kept by name, and
 * --row/--set pairs are checked by CheckChoice against the coefficient catalogue. Arguments not
 * starting with "--", and all arguments after "--", are files. The first problem returns a
 * Ukrainian message and leaves *out untouched. The coefficient name list feeds both the error
 * texts and the wrapped list in --help.
 */
#include "valuation/NgoCommandLine.h"

#include "common/TextHelpers.h"
#include "valuation/CoefficientRules.h"
#include "valuation/Coefficients.h"
#include "valuation/GeneralData.h"

#include <QRegularExpression>

// Built once from CommandLineCoefficients, keeping the catalogue's order, by an immediately
// invoked lambda.
const QStringList& NgoCoefficientNames() {
    static const QStringList names = [] {
        QStringList n;
        for (const TCoefficientInfo* c : CommandLineCoefficients())
            n << c->Name;
        return n;
    }();
    return names;
}

// The parser treats any name in this list as general data and stores it without per-option checks,
// except for location.
const QStringList& NgoGeneralDataOptions() {
    static const QStringList names{"population", "year",       "location",    "region",   "district",
                                   "council",    "settlement", "centre",      "category", "purpose",
                                   "land-type",  "water-type", "forest-type", "koatuu",   "area"};
    return names;
}

namespace {

// kFlags options take no value and kValued options take exactly one. Neither list shares a name
// with the other or with the general-data list, so each name reaches at most one branch of the
// parser.
const QStringList kFlags{"write",       "store", "no-zone", "no-approval",
                         "accept-area", "json",  "help",    "version"};
const QStringList kValued{"kmc-always",   "row",     "set",  "out-dir",
                          "organisation", "zone-id", "jobs", "agro-group"};

// The names of --help: "Nrd, Km1, ..." in lines of at most 88 characters, the first after its head.
QString NamesInLines(const QString& head) {
    // Both text and line start as head, and the head's length counts toward the first line. The
    // first name is appended straight after head with no space. Each later name is separated by
    // one space, or by a line break when the line would exceed 88 characters. The last name has no
    // comma.
    QString text = head, line = head;
    const QStringList& names = NgoCoefficientNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString word = names[i] + (i + 1 < names.size() ? QStringLiteral(",") : QString());
        // Example: if line is 84 characters and the next word is 5, then 84+1+5=90 > 88, so the
        // word starts a new line. The first word after head never wraps, however long head is.
        if (line != head && line.size() + 1 + word.size() > 88) {
            text += QLatin1Char('\n');
            line.clear();
        } else if (line != head) {
            text += QLatin1Char(' ');
            line += QLatin1Char(' ');
        }
        text += word;
        line += word;
    }
    return text;
}

// Accepts 1 to 999999999 with no sign, spaces or leading zero, so "0" and "007" fail. Nine digits
// keep a later toInt() within int range.
bool IsPositiveInteger(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[1-9][0-9]{0,8}$"));
    return re.match(text).hasMatch();
}

// Checks one NAME=VALUE pair of --row or --set. On success it stores the catalogue's spelling of
// the name with the trimmed value and returns "". Otherwise it returns the message and leaves *out
// untouched.
QString CheckChoice(const QString& option, const QString& text, QPair<QString, QString>* out) {
    const int eq = text.indexOf(QLatin1Char('='));
    // eq <= 0 rejects both a missing "=" and an empty name, as in "=5". Only the first "=" splits,
    // so the value may itself contain "=".
    if (eq <= 0) return QStringLiteral("--%1: очікується НАЗВА=ЗНАЧЕННЯ, отримано \"%2\".").arg(option, text);
    // An unknown name gives a null coefficient and so an empty name. The error message then lists
    // every known name.
    const TCoefficientInfo* coefficient = CoefficientByName(text.left(eq).trimmed());
    const QString name = coefficient ? coefficient->Name : QString();
    const QString value = text.mid(eq + 1).trimmed();
    if (name.isEmpty())
        return QStringLiteral("--%1: невідомий коефіцієнт \"%2\" (можливі: %3).")
            .arg(option, text.left(eq).trimmed(), NgoCoefficientNames().join(QStringLiteral(", ")));
    if (value.isEmpty()) return QStringLiteral("--%1: для %2 не вказано значення.").arg(option, name);
    if (option == QLatin1String("row")) {
        if (!coefficient->Table)
            return QStringLiteral("--row: %1 не обирається з таблиці; вкажіть --set %1=ЗНАЧЕННЯ.").arg(name);
        // For cell tables the value is ROWxCOL, matched case-insensitively through toLower(). For
        // example, "3X2" splits into "3" and "2", both of which must be positive integers.
        if (coefficient->CellTable) {
            const QStringList parts = value.toLower().split(QLatin1Char('x'));
            if (parts.size() != 2 || !IsPositiveInteger(parts[0]) || !IsPositiveInteger(parts[1]))
                return QStringLiteral(
                           "--row: для %1 вкажіть рядок і стовпець як РЯДОКxСТОВПЕЦЬ, отримано \"%2\".")
                    .arg(name, value);
        } else if (!IsPositiveInteger(value)) {
            return QStringLiteral("--row: номер рядка для %1 має бути цілим числом від 1, отримано \"%2\".")
                .arg(name, value);
        }
    } else {
        // Psr can only be chosen by row, so --set Psr is refused whatever the value.
        if (coefficient->Id == TCoefficient::Psr)
            return QStringLiteral(
                "--set: природно-сільськогосподарський район обирається рядком: --row PSR=РЯДОК.");
        // District takes any text. The other coefficients must pass IsNumberText on a copy where
        // commas become dots: "1,2" is checked as "1.2", while the stored value keeps the comma.
        if (coefficient->Id != TCoefficient::District &&
            !IsNumberText(QString(value).replace(QLatin1Char(','), QLatin1Char('.'))))
            return QStringLiteral("--set: значення %1 має бути числом, отримано \"%2\".").arg(name, value);
    }
    *out = {name, value};
    return QString();
}

} // namespace

QString ParseNgoCommandLine(const QStringList& arguments, TNgoCommandLine* out) {
    // The result is built locally, so an error return never changes *out.
    TNgoCommandLine r;
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // "-h" counts only before "--". After it, "-h" is a file name.
        if (!optionsEnded && arg == QLatin1String("-h")) {
            r.Help = true;
            continue;
        }
        // Any argument not starting with "--" is a file, including "-" and single-dash forms like
        // "-x". So is every argument once "--" has been seen.
        if (optionsEnded || !arg.startsWith(QLatin1String("--")) || arg == QLatin1String("-")) {
            r.Files << arg;
            continue;
        }
        // The bare "--" is consumed and is not a file itself.
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Splits at the first "=": "--set=Km2=1.1" gives name "set" and value "Km2=1.1". "--year="
        // counts as having a value, the empty one, and does not consume the next argument.
        QString name = arg.mid(2), value;
        bool hasValue = false;
        const int eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        const bool general = NgoGeneralDataOptions().contains(name);
        if (kFlags.contains(name)) {
            // Even an empty "=" is refused, so "--json=" is an error.
            if (hasValue) return QStringLiteral("Параметр --%1 не приймає значення.").arg(name);
            if (name == QLatin1String("write")) r.Write = true;
            if (name == QLatin1String("store")) r.Store = true;
            if (name == QLatin1String("no-zone")) r.NoZone = true;
            if (name == QLatin1String("no-approval")) r.NoApproval = true;
            if (name == QLatin1String("accept-area")) r.AcceptArea = true;
            if (name == QLatin1String("json")) r.Json = true;
            if (name == QLatin1String("help")) r.Help = true;
            if (name == QLatin1String("version")) r.Version = true;
            continue;
        }
        // The message quotes the whole argument, including any "=value".
        if (!general && !kValued.contains(name))
            return QStringLiteral("Невідомий параметр \"%1\". Довідка: zemlyar-ngo --help").arg(arg);
        // The next argument is taken as it stands, even if it begins with "--". For example,
        // "--region --json" sets the region to "--json".
        if (!hasValue) {
            if (i + 1 >= arguments.size())
                return QStringLiteral("Параметр --%1 потребує значення.").arg(name);
            value = arguments.at(++i);
        }
        if (general) {
            // location must equal one of the two constants exactly. It is not trimmed.
            if (name == QLatin1String("location") && value != kInsideSettlement &&
                value != kOutsideSettlement)
                return QStringLiteral("--location: вкажіть \"%1\" або \"%2\".")
                    .arg(kInsideSettlement, kOutsideSettlement);
            // A repeated general-data option replaces the earlier value in the map, so the last
            // one wins.
            r.GeneralData.insert(name, value);
        } else if (name == QLatin1String("kmc-always")) {
            // Only lowercase "on" or "off" is accepted. Without the option KmcAlways stays empty
            // rather than false.
            if (value != QLatin1String("on") && value != QLatin1String("off"))
                return QStringLiteral("--kmc-always: вкажіть on або off.");
            r.KmcAlways = value == QLatin1String("on");
        } else if (name == QLatin1String("row") || name == QLatin1String("set")) {
            // Repeated --row or --set pairs are all kept in command-line order, even for the same
            // coefficient.
            QPair<QString, QString> choice;
            const QString error = CheckChoice(name, value, &choice);
            if (!error.isEmpty()) return error;
            (name == QLatin1String("row") ? r.Rows : r.Sets) << choice;
        } else if (name == QLatin1String("out-dir")) {
            if (value.isEmpty()) return QStringLiteral("--out-dir: не вказано папку.");
            r.OutDir = value;
            // A given --out-dir turns on writing, just as --write does.
            r.Write = true;
        } else if (name == QLatin1String("zone-id")) {
            // Only the trimmed length is checked, and it must be six characters. The trimmed text
            // is what gets stored.
            if (value.trimmed().size() != 6) return QStringLiteral("--zone-id: ID повинен мати 6 цифр");
            r.ZoneId = value.trimmed();
        } else if (name == QLatin1String("jobs")) {
            // IsPositiveInteger runs first, so toInt() here cannot overflow. 256 is the upper
            // bound.
            if (!IsPositiveInteger(value) || value.toInt() > 256)
                return QStringLiteral("--jobs: вкажіть кількість процесів від 1 до 256, отримано \"%1\".")
                    .arg(value);
            r.Jobs = value.toInt();
        } else if (name == QLatin1String("agro-group")) {
            // "-" is the agro grid's "nothing chosen", not a group.
            const QString code = AgroCodeFromChoice(value.trimmed());
            if (code.isEmpty() || code == QLatin1String("-"))
                return QStringLiteral(
                    "--agro-group: вкажіть код агровиробничої групи ґрунтів (наприклад 53).");
            r.AgroGroup = code;
        } else if (name == QLatin1String("organisation")) {
            // Blank names are refused, but a valid name is stored untrimmed.
            if (value.trimmed().isEmpty())
                return QStringLiteral("--organisation: не вказано назву організації.");
            r.Organisation = value;
        }
    }
    // A run with no files is an error unless help or version was asked for. That is the only check
    // made after the loop.
    if (!r.Help && !r.Version && r.Files.isEmpty())
        return QStringLiteral("Не вказано жодного файлу. Довідка: zemlyar-ngo --help");
    *out = r;
    return QString();
}

// The only placeholder is %1. The "1 %" in the --accept-area lines is not one, because "%" is
// followed by a space. The head passed below opens a parenthesis that the ")" after %1 closes.
QString NgoHelpText() {
    return QStringLiteral(
               "Використання: zemlyar-ngo [параметри] ФАЙЛ...\n"
               "\n"
               "Нормативна грошова оцінка земельних ділянок без вікон. Кожен ФАЙЛ (XML обмінний файл\n"
               "землевпорядної документації або файл з попередньою НГО) імпортується так само, як у майстрі\n"
               "НГО: застосовуються загальні дані, автоматично обираються всі коефіцієнти, друкується\n"
               "розрахунок і перелік коефіцієнтів, що залишились не визначеними або \"декілька\", з рядками\n"
               "таблиць, які можуть підійти. Довідники, бази даних і шаблон беруться з папки програми.\n"
               "\n"
               "Загальні дані (якщо у файлі їх немає або їх треба замінити):\n"
               "  --population N          кількість населення\n"
               "  --year РРРР             рік оцінки\n"
               "  --location ТЕКСТ        \"В межах\" або \"За межами\" населеного пункту\n"
               "  --region ТЕКСТ          область\n"
               "  --district ТЕКСТ        район\n"
               "  --council ТЕКСТ         рада, ОТГ\n"
               "  --settlement ТЕКСТ      населений пункт, вулиця\n"
               "  --centre ТЕКСТ          центр/найбільший/поточний населений пункт\n"
               "  --category КОД          категорія земель (100 ... 900)\n"
               "  --purpose КОД           цільове призначення (наприклад 02.01)\n"
               "  --land-type ТЕКСТ       вид с/г угідь (наприклад \"рілля, перелоги\")\n"
               "  --water-type ТЕКСТ      вид водного об'єкта\n"
               "  --forest-type ТЕКСТ     вид лісового об'єкта\n"
               "  --koatuu КОД            код КОАТУУ (10 знаків)\n"
               "  --area ГА               площа ділянки, га (через крапку)\n"
               "  --kmc-always on|off     застосовувати Кмц завжди (типово on)\n"
               "  --accept-area           оцінювати площу з файлу, навіть якщо площа за межею ділянки\n"
               "                          відрізняється від неї більш ніж на 1 % (без нього така ділянка\n"
               "                          не оцінюється: код 1)\n"
               "\n"
               "%1):\n"
               "  --row НАЗВА=РЯДОК       рядок таблиці (від 1); для Kmc1 і Klk РЯДОКxСТОВПЕЦЬ\n"
               "  --set НАЗВА=ЗНАЧЕННЯ    значення, введене вручну (District: номер оціночного району)\n"
               "  --agro-group КОД        код агровиробничої групи ґрунтів ділянки (потрібен для --write і\n"
               "                          --store; у майстрі - сторінка \"Агро гр.\")\n"
               "\n"
               "Результат:\n"
               "  --write                 записати файл НГО поруч з вихідним під назвою \"<назва> нго.xml\"\n"
               "  --out-dir ПАПКА         записати файл НГО у вказану папку (означає --write)\n"
               "  --store                 зберегти оцінені ділянки в базі ділянок папки програми, як кнопки\n"
               "                          \"Зберегти діл. і підготувати ТД\" майстра і потім \"Зберегти\"\n"
               "                          картки ділянки (файл, що вже є в базі, замінює в своєму записі\n"
               "                          дані оцінки, а замовник, організація і договір лишаються);\n"
               "                          друкує id запису\n"
               "  --organisation НАЗВА    організація-виконавець з бази (таблиця ліцензіати), а не з файлу\n"
               "  --zone-id ID            ID територіальної зони (КАТОТТГ, 6 знаків) замість знайденого за "
               "адресою\n"
               "  --no-zone               не створювати контур територіальної зони\n"
               "  --no-approval           не додавати блок затвердження документації (без дати затвердження\n"
               "                          у файлі він не додається й так)\n"
               "  --json                  по одному рядку JSON на ділянку: файл, коефіцієнти зі значенням\n"
               "                          і рядком, сума оцінки, чого бракує\n"
               "  --jobs N                скільки файлів оцінювати одночасно (типово - за кількістю ядер\n"
               "                          процесора); результати друкуються в порядку файлів\n"
               "  -h, --help              ця довідка\n"
               "  --version               версія програми\n"
               "\n"
               "ФАЙЛ може бути папкою: оцінюються її файли *.xml (без вкладених папок) в порядку назв. З\n"
               "--write файл, що є результатом іншого файлу цього запуску (\"<назва> нго.xml\"), "
               "пропускається.\n"
               "Папка --out-dir створюється, якщо її немає.\n"
               "\n"
               "Кожен записаний файл перевіряється на структуру (як \"Перевірити на структуру\"). Файл з\n"
               "помилками структури залишається на диску, але друкується \"Записано з помилками структури: "
               "N\"\n"
               "з першими з них, і до бази ділянок він не зберігається.\n"
               "\n"
               "Код завершення: 0 - усі ділянки оцінені (і записані з --write без помилок структури, "
               "збережені\n"
               "з --store); 1 - для якоїсь ділянки треба обрати коефіцієнт або вказати дані (повідомлення\n"
               "називає параметр, яким їх вказати); 2 - файл не вдалося прочитати або записати; 3 - файл\n"
               "записано, але перевірка структури знайшла в ньому помилки. Якщо файлів декілька, код - "
               "найгірший\n"
               "з них (2, потім 3, потім 1).\n")
        .arg(NamesInLines(QStringLiteral("Вибір коефіцієнтів (НАЗВА: ")));
}
