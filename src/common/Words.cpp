/*
 * Builds Ukrainian texts: an amount of hryvnias spelled out in words, a council name turned into
 * its genitive by suffix rules, and a full name shortened to initials in front of the surname.
 * AmountInWords splits the amount text at its first dot and spells the whole part three digits at
 * a time from the lowest group up, prepending each group's words. Every table entry carries its
 * own leading space, so the concatenated pieces need only a final trim.
 */
#include "common/Words.h"

#include "common/TextHelpers.h"

#include <array>

namespace {

// Indexed by the digit; index 0 is empty so a zero digit adds nothing.
const std::array<const char*, 10> kOnes = {"",       " одна",  " дві", " три",   " чотири",
                                           " п'ять", " шість", " сім", " вісім", " дев'ять"};
const std::array<const char*, 10> kTeens = {" десять",       " одинадцять",   " дванадцять",  " тринадцять",
                                            " чотирнадцять", " п'ятнадцять",  " шістнадцять", " сімнадцять",
                                            " вісімнадцять", " дев'ятнадцять"};
// Entries 0 and 1 are empty: numbers 10 to 19 come from kTeens.
const std::array<const char*, 10> kTens = {
    "",           "",           " двадцять", " тридцять",   " сорок",
    " п'ятдесят", " шістдесят", " сімдесят", " вісімдесят", " дев'яносто"};
const std::array<const char*, 10> kHundreds = {"",         " сто",     " двісті", " триста",   " чотириста",
                                               " п'ятсот", " шістсот", " сімсот", " вісімсот", " дев'ятсот"};

// Ones-and-scale words of the higher groups: [scale 1..4][u].
const std::array<std::array<const char*, 10>, 4> kScales = {{
    {" тисяч", " одна тисяча", " дві тисячі", " три тисячі", " чотири тисячі", " п'ять тисяч", " шість тисяч",
     " сім тисяч", " вісім тисяч", " дев'ять тисяч"},
    {" мільйонів", " один мільйон", " два мільйони", " три мільйони", " чотири мільйони", " п'ять мільйонів",
     " шість мільйонів", " сім мільйонів", " вісім мільйонів", " дев'ять мільйонів"},
    {" мільярдів", " один мільярд", " два мільярди", " три мільярди", " чотири мільярди", " п'ять мільярдів",
     " шість мільярдів", " сім мільярдів", " вісім мільярдів", " дев'ять мільярдів"},
    {" трильйонів", " один трильйон", " два трильйони", " три трильйони", " чотири трильйони",
     " п'ять трильйонів", " шість трильйонів", " сім трильйонів", " вісім трильйонів", " дев'ять трильйонів"},
}};

// The tables are UTF-8 byte strings and are converted on each use.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

QString AmountInWords(const QString& amountIn, bool wordsOnly) {
    QString amount = amountIn.trimmed();
    // An empty amount gives zero in the currency form, or nothing with wordsOnly.
    if (amount.isEmpty()) return wordsOnly ? QString() : QStringLiteral("0 грн 00 коп.");
    bool negative = false;
    if (amount.startsWith('-')) {
        negative = true;
        amount = amount.mid(1);
    }
    QString hrnText, kopText;
    // Only the first dot splits; further dots in the kopeck part are removed, so "12.3.4" reads
    // kopecks "34".
    SplitOnce(amount, QStringLiteral("."), &hrnText, &kopText);
    kopText.remove('.');
    // Only the trillions and lower groups are read (at most 15 digits); longer texts keep their last 15.
    QString hrnDigits = hrnText;
    // Keeping the last 15 digits matches the five groups the loop below reads; a 16-digit text
    // loses its first digit.
    if (IsIntegerText(hrnDigits) && hrnDigits.size() > 15) hrnDigits = hrnDigits.right(15);
    // Eighteen digits still fit in qint64.
    if (IsIntegerText(kopText) && kopText.size() > 18) kopText = kopText.left(18);
    // Any text with non-digits (e.g. "12 500" or "1,5") reads as 0.
    const qint64 hrn = IsIntegerText(hrnDigits) ? TextToIntOrZero(hrnDigits) : 0;
    const qint64 kop = IsIntegerText(kopText) ? TextToIntOrZero(kopText) : 0;

    const QString kopWords =
        wordsOnly ? QString() : QString::number(kop).rightJustified(2, '0') + QStringLiteral(" коп.");
    // A zero whole part has no words; the kopeck part is still given.
    if (hrn == 0) return wordsOnly ? QString() : QStringLiteral("0 грн ") + kopWords;

    QString result = wordsOnly ? QString() : QStringLiteral(" грн ") + kopWords;
    qint64 rest = hrn;
    // Walks groups of three digits from ones (scale 0) to trillions (scale 4), skipping empty
    // groups, so 1000000 reads only "один мільйон".
    for (int scale = 0; scale < 5 && rest > 0; ++scale) {
        const int group = static_cast<int>(rest % 1000);
        rest /= 1000;
        if (group == 0) continue;
        const int u = group % 10, t = group / 10 % 10, h = group / 100;
        QString words;
        // For 11 to 19 the scale word takes its index-0 form: 12000 gives "дванадцять тисяч".
        if (t == 1) {
            words = U(kTeens[u]) + (scale == 0 ? QString() : U(kScales[scale - 1][0]));
        } else {
            // Otherwise the ones digit picks the scale word in its agreeing form: 2000 gives "дві
            // тисячі", 5000 "п'ять тисяч", and 20000 "двадцять тисяч" through index 0.
            words = U(kTens[t]) + (scale == 0 ? U(kOnes[u]) : U(kScales[scale - 1][u]));
        }
        words = U(kHundreds[h]) + words;
        result = words + result;
    }
    // Trimming drops the leading space every table entry carries.
    result = result.trimmed();
    if (negative) result = QStringLiteral("мінус ") + result;
    return result;
}

QString DeclineCouncilName(const QString& name) {
    // Collapses runs of spaces and removes the space after dots, so the rules below see words
    // separated by single spaces.
    QString s = ReplaceAll(name, QStringLiteral("  "), QStringLiteral(" "), true);
    s = ReplaceAll(s, QStringLiteral(". "), QStringLiteral("."));
    struct Rule {
        const char* what;
        const char* with;
        bool repeat;
    };
    static const Rule rules[] = {
        {" рада", " ради", false},    {" громада", " громади", false}, {"голова", "голови", false},
        {"кий ", "кого ", true},      {" район", " району", false},    {" область", " області", false},
        {" округ", " округа", false}, {"ьна ", "ьної ", true},         {"ька ", "ької ", true},
        {"ва ", "вої ", true},        {"ана ", "аної ", true},
    };
    // Rules apply in order as plain substring replacements over the whole text; e.g. "Вишнева
    // сільська рада" becomes "Вишневої сільської ради".
    for (const Rule& r : rules)
        s = ReplaceAll(s, U(r.what), U(r.with), r.repeat);
    return s;
}

QString ShortPersonName(const QString& fullName) {
    QString s = fullName;
    // A dot as the second character means the name already starts with an initial (e.g. "І.П.
    // Петренко"), so it is only trimmed.
    if (s.indexOf('.') == 1) return s.trimmed();
    if (!s.contains('.')) {
        // Without dots the first word is the surname and the next two give initials: "Петренко
        // Іван Петрович" becomes "Петренко І.П." before the move below.
        const QStringList f = s.split(' ', Qt::SkipEmptyParts);
        // A single word has no initials to move in front: it is the name as it is.
        if (f.size() < 2) return s.trimmed();
        QString r = f[0] + ' ';
        if (f.size() > 1) r += f[1].left(1) + '.';
        if (f.size() > 2) r += f[2].left(1) + '.';
        s = r;
    }
    s = ReplaceAll(s, QStringLiteral(". "), QStringLiteral("."));
    const qsizetype L = s.size();
    // With one initial the last two characters move in front: "Петренко І." gives "І. Петренко";
    // with two the last four do, so "Петренко І.П." gives "І.П. Петренко".
    if (s.count('.') == 1) {
        if (L < 3) return s.trimmed();
        return s.right(2) + ' ' + s.left(L - 3);
    }
    // A text too short to hold two initials and a separating character is only trimmed.
    if (L < 5) return s.trimmed();
    return s.right(4) + ' ' + s.left(L - 5);
}
