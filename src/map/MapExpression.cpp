/*
 * Parses and evaluates a small expression language over map features: numbers, quoted text, field
 * names, obj and Selection, arithmetic, comparisons, LIKE, spatial comparisons and a fixed table
 * of functions. Parse runs a Parser that reads one token ahead and builds a tree of shared Node
 * values by recursive descent, then checks where obj and Selection may stand; every refusal throws
 * TMapError quoting the whole text. Evaluate walks that tree for one feature through Eval, reading
 * field values by index through one callback and the selection's features through another. Values
 * travel as QVariant holding a double, QString, QDate or bool, converted as each operator needs by
 * ToNumber, ToText, ToBool and ToDate, and evaluation errors also throw TMapError.
 */
#include "map/MapExpression.h"

#include "common/CodePage.h"
#include "common/NumberFormat.h"
#include "map/MapGeometry.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

// One tree node. The kind decides which members matter: number for Number, text for a literal, a
// call's lower-case name or a comparison's operator words, field for Field, and args for the
// operands (two for binary kinds, one for Neg and Not, any count for Call).
struct TMapExpression::Node {
    enum Kind {
        Number,
        Text,
        Field,
        Object,
        Selection,
        Spatial,
        Neg,
        Add,
        Sub,
        Mul,
        Div,
        IntDiv,
        Pow,
        Compare,
        And,
        Or,
        Not,
        Like,
        Call
    } kind = Number;
    double number = 0;
    QString text; // literal text or function name (lower case)
    // Index returned by the parser's fieldIndex callback; stays -1 for every kind but Field.
    int field = -1;
    std::vector<std::shared_ptr<Node>> args;
};

namespace {

using Node = TMapExpression::Node;
using NodePtr = std::shared_ptr<Node>;

// Builds the refusal message: the full source text in quotes plus the reason.
QString Refused(const QString& text, const QString& why) {
    return QStringLiteral("Вираз \"%1\" не підтримується: %2").arg(text, why);
}

// Kind End means the input is used up; text holds the digits, the unquoted literal, the name or
// the operator characters.
struct Token {
    enum Kind { End, Number, Text, Name, Op } kind = End;
    QString text;
    double number = 0;
};

// Recursive-descent parser with one token of lookahead, so the constructor reads the first token.
// Precedence from loosest: OR, AND, NOT, then all comparisons (spatial, LIKE, =, <> and the rest)
// on one left-associative level, then + and -, then *, / and \, then unary signs, then ^, then
// primaries.
class Parser {
public:
    Parser(const QString& text, const std::function<int(const QString&)>& fieldIndex)
        : src_(text), fieldIndex_(fieldIndex) {
        Next();
    }

    // The whole text must be consumed: for "1 2" ParseOr stops after 1 with the Number token 2
    // still current, so it is refused as surplus text. Object placement is checked only after the
    // tree is complete.
    NodePtr ParseAll() {
        NodePtr n = ParseOr();
        if (tok_.kind != Token::End) Fail(QStringLiteral("зайвий текст \"%1\"").arg(tok_.text));
        CheckObjects(*n);
        return n;
    }

private:
    // obj may only stand as the first argument of a geometry function or beside a spatial
    // comparison, Selection only beside a spatial comparison.
    void CheckObjects(const Node& n) {
        // Any obj or Selection reached by this walk stands where no value can be made of it.
        if (n.kind == Node::Object) Fail(QStringLiteral("obj поза функцією геометрії"));
        if (n.kind == Node::Selection) Fail(QStringLiteral("Selection поза просторовою операцією"));
        // ParseCompare already refused any spatial operand that is not obj or Selection, and
        // walking into those leaves would reject them here.
        if (n.kind == Node::Spatial) return; // its operands were checked when it was read
        for (size_t i = 0; i < n.args.size(); ++i) {
            // Skips obj only as a call's first argument; ParseCall has already refused it there
            // unless the function is a geometry one.
            if (n.kind == Node::Call && i == 0 && n.args[i]->kind == Node::Object) continue;
            CheckObjects(*n.args[i]);
        }
    }

    static bool IsObjectOperand(const Node& n) { return n.kind == Node::Object || n.kind == Node::Selection; }

    // The words of a spatial comparison at the current token, consumed; empty when there is none.
    QString SpatialOperator() {
        if (IsWord("contains")) {
            Next();
            if (IsWord("entire")) {
                Next();
                return QStringLiteral("contains entire");
            }
            if (IsWord("part")) {
                Next();
                return QStringLiteral("contains part");
            }
            return QStringLiteral("contains");
        }
        for (const char* first : {"entirely", "partly"})
            if (IsWord(first)) {
                Next();
                if (!IsWord("within"))
                    Fail(QStringLiteral("після \"%1\" очікується WITHIN")
                             .arg(QString::fromLatin1(first).toUpper()));
                Next();
                return QString::fromLatin1(first) + QStringLiteral(" within");
            }
        for (const char* word : {"within", "intersects"})
            if (IsWord(word)) {
                Next();
                return QString::fromLatin1(word);
            }
        return QString();
    }

    // Never returns: every parse failure leaves through this throw.
    [[noreturn]] void Fail(const QString& why) { throw TMapError(Refused(src_, why)); }

    // Reads the next token into tok_, leaving pos_ just past it; at the end of input tok_ stays an
    // End token.
    void Next() {
        while (pos_ < src_.size() && src_[pos_].isSpace())
            ++pos_;
        tok_ = Token{};
        if (pos_ >= src_.size()) return;
        const QChar c = src_[pos_];
        // A dot starts a number only when a digit follows it. The run takes digits and dots alike,
        // so "1.2.3" becomes one token that ParseNumber decides on and that is refused if it
        // fails.
        if (c.isDigit() || (c == '.' && pos_ + 1 < src_.size() && src_[pos_ + 1].isDigit())) {
            int start = pos_;
            while (pos_ < src_.size() && (src_[pos_].isDigit() || src_[pos_] == '.'))
                ++pos_;
            bool ok = false;
            QString t = src_.mid(start, pos_ - start);
            // ".5" becomes "0.5" before parsing; the token text keeps that form.
            if (t.startsWith('.')) t.prepend('0');
            tok_.number = ParseNumber(t, &ok);
            if (!ok) Fail(QStringLiteral("число \"%1\"").arg(t));
            tok_.kind = Token::Number;
            tok_.text = t;
            return;
        }
        if (c == '"') {
            QString t;
            ++pos_;
            for (;;) {
                if (pos_ >= src_.size()) Fail(QStringLiteral("незакритий текст"));
                if (src_[pos_] == '"') {
                    // A doubled quote inside a literal stands for one quote character: "a""b"
                    // gives the text a"b.
                    if (pos_ + 1 < src_.size() && src_[pos_ + 1] == '"') {
                        t += '"';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                t += src_[pos_++];
            }
            tok_.kind = Token::Text;
            tok_.text = t;
            return;
        }
        if (c.isLetter() || c == '_') {
            int start = pos_;
            while (pos_ < src_.size() && (src_[pos_].isLetterOrNumber() || src_[pos_] == '_'))
                ++pos_;
            // A single "$" may end a name, which is how names like chr$ and mid$ are read.
            if (pos_ < src_.size() && src_[pos_] == '$') ++pos_;
            tok_.kind = Token::Name;
            tok_.text = src_.mid(start, pos_ - start);
            return;
        }
        if (c == '<' || c == '>') {
            tok_.kind = Token::Op;
            tok_.text = QString(c);
            ++pos_;
            // Two-character operators are "<=", ">=" and "<>"; "><" is read as two separate
            // tokens.
            if (pos_ < src_.size() && (src_[pos_] == '=' || (c == '<' && src_[pos_] == '>')))
                tok_.text += src_[pos_++];
            return;
        }
        if (QStringLiteral("+-*/\\^(),=").contains(c)) {
            tok_.kind = Token::Op;
            tok_.text = QString(c);
            ++pos_;
            return;
        }
        // Any other character, such as "!" or ";", refuses the whole expression.
        Fail(QStringLiteral("символ \"%1\"").arg(c));
    }

    bool IsOp(const char* op) const { return tok_.kind == Token::Op && tok_.text == QLatin1String(op); }
    // Keywords match only Name tokens and ignore case, so a quoted "and" stays plain text.
    bool IsWord(const char* word) const {
        return tok_.kind == Token::Name && tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void Expect(const char* op) {
        if (!IsOp(op)) Fail(QStringLiteral("очікується \"%1\"").arg(QLatin1String(op)));
        Next();
    }

    NodePtr Binary(Node::Kind kind, NodePtr a, NodePtr b) {
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    // Left-associative: a OR b OR c becomes (a OR b) OR c.
    NodePtr ParseOr() {
        NodePtr left = ParseAnd();
        while (IsWord("or")) {
            Next();
            left = Binary(Node::Or, left, ParseAnd());
        }
        return left;
    }

    NodePtr ParseAnd() {
        NodePtr left = ParseNot();
        while (IsWord("and")) {
            Next();
            left = Binary(Node::And, left, ParseNot());
        }
        return left;
    }

    // NOT binds looser than comparisons, so NOT a = b means NOT (a = b); the recursion allows NOT
    // NOT x.
    NodePtr ParseNot() {
        if (IsWord("not")) {
            Next();
            auto n = std::make_shared<Node>();
            n->kind = Node::Not;
            n->args = {ParseNot()};
            return n;
        }
        return ParseCompare();
    }

    // All comparison kinds chain left on one level: a < b = c becomes (a < b) = c. Spatial words
    // are tried first, then LIKE, then the symbol operators; the loop ends at the first token that
    // is none of these.
    NodePtr ParseCompare() {
        NodePtr left = ParseSum();
        for (;;) {
            const QString spatial = SpatialOperator();
            if (!spatial.isEmpty()) {
                NodePtr right = ParseSum();
                // Both sides must be a bare obj or Selection, as in obj WITHIN Selection;
                // parentheses around them are allowed because ParsePrimary returns the inner node
                // itself.
                if (!IsObjectOperand(*left) || !IsObjectOperand(*right))
                    Fail(QStringLiteral("операція %1 порівнює об'єкти (obj, Selection)")
                             .arg(spatial.toUpper()));
                left = Binary(Node::Spatial, left, right);
                left->text = spatial;
                continue;
            }
            if (IsWord("like")) {
                Next();
                left = Binary(Node::Like, left, ParseSum());
                continue;
            }
            // Each of these operators arrives as one whole token, so at most one entry can match.
            static const char* kOps[] = {"=", "<>", "<", "<=", ">", ">="};
            const char* found = nullptr;
            for (const char* op : kOps)
                if (IsOp(op)) found = op;
            if (!found) return left;
            Next();
            left = Binary(Node::Compare, left, ParseSum());
            left->text = QLatin1String(found);
        }
    }

    // Left-associative: 5 - 2 - 1 becomes (5 - 2) - 1 = 2.
    NodePtr ParseSum() {
        NodePtr left = ParseProduct();
        while (IsOp("+") || IsOp("-")) {
            const Node::Kind k = IsOp("+") ? Node::Add : Node::Sub;
            Next();
            left = Binary(k, left, ParseProduct());
        }
        return left;
    }

    NodePtr ParseProduct() {
        NodePtr left = ParseUnary();
        while (IsOp("*") || IsOp("/") || IsOp("\\")) {
            // A backslash is integer division (Node::IntDiv).
            const Node::Kind k = IsOp("*") ? Node::Mul : IsOp("/") ? Node::Div : Node::IntDiv;
            Next();
            left = Binary(k, left, ParseUnary());
        }
        return left;
    }

    // Unary minus binds looser than ^, so -2^2 is -(2^2) = -4; a unary plus is dropped.
    NodePtr ParseUnary() {
        if (IsOp("-")) {
            Next();
            auto n = std::make_shared<Node>();
            n->kind = Node::Neg;
            n->args = {ParseUnary()};
            return n;
        }
        if (IsOp("+")) {
            Next();
            return ParseUnary();
        }
        return ParsePower();
    }

    NodePtr ParsePower() {
        NodePtr base = ParsePrimary();
        if (IsOp("^")) {
            Next();
            // The exponent is read through ParseUnary, so 2^-1 is accepted and 2^3^2 is 2^(3^2) =
            // 512.
            return Binary(Node::Pow, base, ParseUnary()); // right-associative
        }
        return base;
    }

    NodePtr ParsePrimary() {
        auto n = std::make_shared<Node>();
        switch (tok_.kind) {
        case Token::Number:
            n->kind = Node::Number;
            n->number = tok_.number;
            Next();
            return n;
        case Token::Text:
            n->kind = Node::Text;
            n->text = tok_.text;
            Next();
            return n;
        case Token::Op:
            if (IsOp("(")) {
                Next();
                NodePtr inner = ParseOr();
                Expect(")");
                return inner;
            }
            // Fail throws, so neither Fail case falls through into the next one.
            Fail(QStringLiteral("оператор \"%1\"").arg(tok_.text));
        case Token::End:
            Fail(QStringLiteral("неочікуваний кінець"));
        case Token::Name:
            break;
        }
        const QString name = tok_.text;
        Next();
        // A name directly followed by "(" is a call. Otherwise obj, object and selection (any
        // case) are reserved before field lookup, so a field with one of those names cannot be
        // reached.
        if (IsOp("(")) return ParseCall(name);
        if (name.compare(QLatin1String("obj"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("object"), Qt::CaseInsensitive) == 0) {
            n->kind = Node::Object;
            return n;
        }
        if (name.compare(QLatin1String("selection"), Qt::CaseInsensitive) == 0) {
            n->kind = Node::Selection;
            return n;
        }
        // Without a fieldIndex callback every other bare name is refused as unknown.
        const int field = fieldIndex_ ? fieldIndex_(name) : -1;
        if (field < 0) Fail(QStringLiteral("невідоме ім'я \"%1\"").arg(name));
        n->kind = Node::Field;
        n->field = field;
        return n;
    }

    // Checks the function name against the table, parses the argument list, enforces the argument
    // count, places obj only first in geometry functions and checks a geometry function's unit
    // argument, so Eval need not repeat these checks.
    NodePtr ParseCall(const QString& name) {
        struct Fn {
            const char* name;
            int minArgs, maxArgs;
            bool geometry; // first argument is obj
        };
        // Per function: lower-case name, fewest and most arguments, and whether the first argument
        // must be obj.
        static const Fn kFunctions[] = {
            {"abs", 1, 1, false},           {"acos", 1, 1, false},          {"area", 1, 2, true},
            {"asin", 1, 1, false},          {"atn", 1, 1, false},           {"centroidx", 1, 1, true},
            {"centroidy", 1, 1, true},      {"chr$", 1, 1, false},          {"cos", 1, 1, false},
            {"curdate", 0, 0, false},       {"day", 1, 1, false},           {"exp", 1, 1, false},
            {"fix", 1, 1, false},           {"format$", 2, 2, false},       {"formatdate$", 1, 1, false},
            {"formatnumber$", 1, 1, false}, {"instr", 3, 3, false},         {"int", 1, 1, false},
            {"lcase$", 1, 1, false},        {"left$", 2, 2, false},         {"log", 1, 1, false},
            {"ltrim$", 1, 1, false},        {"maximum", 2, 2, false},       {"mid$", 3, 3, false},
            {"minimum", 2, 2, false},       {"month", 1, 1, false},         {"objectlen", 1, 2, true},
            {"objecttype", 1, 1, true},     {"perimeter", 1, 2, true},      {"proper$", 1, 1, false},
            {"right$", 2, 2, false},        {"round", 1, 2, false},         {"rtrim$", 1, 1, false},
            {"sgn", 1, 1, false},           {"sin", 1, 1, false},           {"space$", 1, 1, false},
            {"sqr", 1, 1, false},           {"stringcompare", 2, 2, false}, {"stringtodate", 1, 1, false},
            {"str$", 1, 1, false},          {"tan", 1, 1, false},           {"ucase$", 1, 1, false},
            {"weekday", 1, 1, false},       {"year", 1, 1, false},
        };
        const QString lower = name.toLower();
        const Fn* fn = nullptr;
        for (const Fn& f : kFunctions)
            if (lower == QLatin1String(f.name)) fn = &f;
        // An unknown name is refused here, before its argument list is read.
        if (!fn) Fail(QStringLiteral("функція \"%1\"").arg(name));
        Expect("(");
        auto n = std::make_shared<Node>();
        n->kind = Node::Call;
        n->text = lower;
        // "f()" gives zero arguments, which only curdate accepts.
        if (!IsOp(")")) {
            n->args.push_back(ParseOr());
            while (IsOp(",")) {
                Next();
                n->args.push_back(ParseOr());
            }
        }
        Expect(")");
        const int count = static_cast<int>(n->args.size());
        // For example mid$("abc", 2) has two arguments where three are required and is refused.
        if (count < fn->minArgs || count > fn->maxArgs)
            Fail(QStringLiteral("кількість аргументів функції \"%1\"").arg(name));
        for (int i = 0; i < count; ++i) {
            const bool isObj = n->args[i]->kind == Node::Object;
            if (fn->geometry && i == 0 && !isObj)
                Fail(QStringLiteral("функція \"%1\" потребує obj").arg(name));
            if (isObj && !(fn->geometry && i == 0)) Fail(QStringLiteral("obj поза функцією геометрії"));
        }
        // The unit must be a text literal known to AreaUnitFromName for area, or to
        // MapUnitFromName for the length functions; a field or computed text is refused here
        // rather than during evaluation.
        if (fn->geometry && count == 2) {
            // The unit must be a known literal.
            const NodePtr& unit = n->args[1];
            TMapUnit lu;
            TAreaUnit au;
            if (unit->kind != Node::Text) Fail(QStringLiteral("одиниця виміру має бути текстом"));
            const bool known = lower == QLatin1String("area") ? AreaUnitFromName(unit->text, &au)
                                                              : MapUnitFromName(unit->text, &lu);
            if (!known) Fail(QStringLiteral("одиниця виміру \"%1\"").arg(unit->text));
        }
        return n;
    }

    // src_ is the full text quoted in messages, pos_ the index of the first unread character and
    // tok_ the current lookahead token.
    QString src_;
    std::function<int(const QString&)> fieldIndex_;
    int pos_ = 0;
    Token tok_;
};

bool IsText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// A character count or position from any number: fractions cut off, negatives and NaN 0, anything beyond
// the largest text length clamped to it (a cast of such a double would be undefined).
qsizetype CountOf(double v) {
    if (!(v > 0)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<qsizetype>(v);
}

bool IsDate(const QVariant& v) {
    return v.typeId() == QMetaType::QDate;
}

[[noreturn]] void EvalFail(const QString& why) {
    throw TMapError(QStringLiteral("Помилка обчислення виразу: %1").arg(why));
}

// Text is trimmed and parsed, and any text that does not parse counts as 0. Null is 0 as well, and
// a date becomes year*10000 + month*100 + day, the yyyymmdd number ToDate reads back.
double ToNumber(const QVariant& v) {
    if (IsText(v)) {
        bool ok = false;
        const double d = ParseNumber(v.toString().trimmed(), &ok, true);
        return ok ? d : 0.0;
    }
    if (!v.isValid() || v.isNull()) return 0.0;
    if (IsDate(v)) {
        const QDate d = v.toDate();
        return d.year() * 10000.0 + d.month() * 100.0 + d.day();
    }
    return v.toDouble();
}

// Booleans print as "T"/"F", dates as dd.MM.yyyy and numbers through FormatGeneral; null gives
// empty text.
QString ToText(const QVariant& v) {
    if (IsText(v)) return v.toString();
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    if (IsDate(v)) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return FormatGeneral(v.toDouble());
}

// Text is false when, after trimming, it is empty, "F" or "false" in any case, or exactly "0"; so
// "0.0" is true. Other values are true when their number is non-zero.
bool ToBool(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (IsText(v)) {
        const QString t = v.toString().trimmed();
        return !t.isEmpty() && t.compare(QLatin1String("F"), Qt::CaseInsensitive) != 0 &&
               t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 && t != QLatin1String("0");
    }
    return ToNumber(v) != 0;
}

// A date from a date value, a text ("dd.mm.yyyy", "yyyy-mm-dd", "yyyymmdd", "dd/mm/yyyy") or a
// number yyyymmdd; fails with a message otherwise.
QDate ToDate(const QVariant& v) {
    if (IsDate(v)) return v.toDate();
    QDate d;
    if (IsText(v)) {
        const QString t = v.toString().trimmed();
        // Formats are tried in this order and the first valid result wins.
        for (const char* format :
             {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "yyyyMMdd", "dd/MM/yyyy", "d/M/yyyy"}) {
            d = QDate::fromString(t, QLatin1String(format));
            if (d.isValid()) break;
        }
        if (!d.isValid()) EvalFail(QStringLiteral("\"%1\" не є датою").arg(t));
        return d;
    }
    const double n = ToNumber(v);
    // A number must be whole and within 10000101..99991231; the parts are split as yyyymmdd, and
    // an impossible month or day leaves the date invalid and the call fails.
    if (n >= 10000101 && n <= 99991231 && n == std::floor(n)) {
        const long long i = static_cast<long long>(n);
        d = QDate(static_cast<int>(i / 10000), static_cast<int>(i / 100 % 100), static_cast<int>(i % 100));
    }
    if (!d.isValid()) EvalFail(QStringLiteral("\"%1\" не є датою").arg(ToText(v)));
    return d;
}

// Refuses an infinite or NaN result and names the function in the message.
double Finite(double v, const char* fn) {
    if (!std::isfinite(v))
        EvalFail(QStringLiteral("результат функції %1 не є числом").arg(QLatin1String(fn)));
    return v;
}

// -1, 0 or 1: numbers as numbers, dates as dates, anything else as text.
int CompareValues(const QVariant& a, const QVariant& b) {
    // Dates take priority: comparing a date with text parses the text through ToDate and fails if
    // it is not a date. Text comes next, so 5 against "" compares "5" with "" case-insensitively;
    // only two non-text, non-date values compare as numbers.
    if (IsDate(a) || IsDate(b)) {
        const qint64 x = ToDate(a).toJulianDay(), y = ToDate(b).toJulianDay();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (IsText(a) || IsText(b)) {
        const int c = QString::compare(ToText(a), ToText(b), Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const double x = ToNumber(a), y = ToNumber(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// "%" any run of characters, "_" one character; case-insensitive.
bool Like(const QString& text, const QString& pattern) {
    // Every character other than % and _ is escaped, so "." or "*" in the pattern matches only
    // itself; there is no way to match a literal % or _. The anchored pattern must match the whole
    // text.
    QString re;
    for (const QChar c : pattern) {
        if (c == '%')
            re += QLatin1String(".*");
        else if (c == '_')
            re += '.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// Digits grouped by "," in the integer part: 1234567.5 -> "1,234,567.5".
QString GroupThousands(const QString& plain) {
    // A leading minus is left out of the grouping: "-123456" has end 7 and start 1, inserts only
    // at 4 and gives "-123,456".
    int start = plain.startsWith('-') ? 1 : 0;
    int end = plain.indexOf('.');
    if (end < 0) end = plain.size();
    QString out = plain;
    for (int i = end - 3; i > start; i -= 3)
        out.insert(i, ',');
    return out;
}

// Format$(value, pattern): "0" and "#" digit places, "," groups the thousands, "." the fraction,
// "%" multiplies by 100 and appends the sign.
QString FormatByPattern(double value, QString pattern) {
    bool percent = false;
    // Only a final % counts: "#,##0.00%" with 0.1234 formats 12.34 with the pattern "##0.00",
    // groups the thousands and appends "%".
    if (pattern.endsWith('%')) {
        percent = true;
        pattern.chop(1);
        value *= 100;
    }
    const bool group = pattern.contains(',');
    // Commas may stand anywhere; they only switch grouping on and are removed before the pattern
    // is checked.
    pattern.remove(',');
    static const QRegularExpression kValid(QStringLiteral("^[0#]+(\\.[0#]+)?$"));
    // What remains must be 0/# digit places with an optional fraction after one dot, otherwise
    // evaluation fails.
    if (!kValid.match(pattern).hasMatch()) EvalFail(QStringLiteral("шаблон формату \"%1\"").arg(pattern));
    QString text = FormatFloatPattern(pattern, value);
    if (group) text = GroupThousands(text);
    return percent ? text + '%' : text;
}

// Lower-cases the text, then capitalises each letter that follows a character that is neither a
// letter nor a digit, or starts the text: "o'neil" gives "O'Neil", while "2nd" stays "2nd" because
// a digit does not start a word.
QString Proper(const QString& text) {
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isLetter()) {
            if (start) c = c.toUpper();
            start = false;
        } else {
            start = !c.isDigit();
        }
    }
    return out;
}

// Feature types not listed give empty text.
QString ObjectTypeName(TFeatureType type) {
    switch (type) {
    case TFeatureType::Region:
        return QStringLiteral("region");
    case TFeatureType::Line:
        return QStringLiteral("polyline");
    case TFeatureType::Point:
        return QStringLiteral("point");
    case TFeatureType::Text:
        return QStringLiteral("text");
    case TFeatureType::Multipoint:
        return QStringLiteral("multipoint");
    case TFeatureType::Collection:
        return QStringLiteral("collection");
    default:
        return QString();
    }
}

using TSelectionSource = TMapExpression::TSelectionSource;

// Takes the exact strings produced by SpatialOperator; any other text falls back to Intersects.
TSpatialRelation RelationOf(const QString& op) {
    if (op == QLatin1String("contains")) return TSpatialRelation::Contains;
    if (op == QLatin1String("contains entire")) return TSpatialRelation::ContainsEntire;
    if (op == QLatin1String("contains part")) return TSpatialRelation::ContainsPart;
    if (op == QLatin1String("entirely within")) return TSpatialRelation::EntirelyWithin;
    if (op == QLatin1String("partly within")) return TSpatialRelation::PartlyWithin;
    if (op == QLatin1String("within")) return TSpatialRelation::Within;
    return TSpatialRelation::Intersects;
}

// The objects an operand of a spatial comparison stands for.
std::vector<const TMapFeature*> ObjectsOf(const Node& n, const TMapFeature& f,
                                          const TSelectionSource& selection) {
    // Selection without a callback stands for no objects, which makes the comparison false.
    if (n.kind == Node::Object) return {&f};
    return selection ? selection() : std::vector<const TMapFeature*>{};
}

// Recursive evaluation. Arguments are evaluated only when arg(i) is called, and again on each
// call, so a branch that is not needed is never evaluated.
QVariant Eval(const Node& n, const TMapFeature& f, const std::function<QVariant(int)>& field,
              const TSelectionSource& selection) {
    auto arg = [&](int i) { return Eval(*n.args[static_cast<size_t>(i)], f, field, selection); };
    auto num = [&](int i) { return ToNumber(arg(i)); };
    switch (n.kind) {
    case Node::Number:
        return n.number;
    case Node::Text:
        return n.text;
    // Field values are normalised: a missing callback or a null value gives empty text, a bool
    // gives "T"/"F" text, a date or text is kept, and any other type becomes a double.
    case Node::Field: {
        const QVariant v = field ? field(n.field) : QVariant();
        if (IsText(v) || IsDate(v)) return v;
        if (!v.isValid() || v.isNull()) return QString();
        if (v.typeId() == QMetaType::Bool) return ToText(v);
        return v.toDouble();
    }
    // Standing alone, obj and Selection have no value; the parser allows them only in spatial
    // comparisons and as a geometry function's first argument.
    case Node::Object:
    case Node::Selection:
        return QVariant();
    // True when any left object stands in the relation to any right object; an empty side gives
    // false.
    case Node::Spatial: {
        const TSpatialRelation relation = RelationOf(n.text);
        const auto left = ObjectsOf(*n.args[0], f, selection), right = ObjectsOf(*n.args[1], f, selection);
        for (const TMapFeature* a : left)
            for (const TMapFeature* b : right)
                if (SpatialRelation(*a, relation, *b)) return true;
        return false;
    }
    case Node::Neg:
        return -num(0);
    // Text wins: "a" + 1 gives "a1". A date on the left plus a non-date adds that many whole days;
    // a number plus a date on the right adds the date's yyyymmdd number instead.
    case Node::Add: {
        const QVariant a = arg(0), b = arg(1);
        if (IsText(a) || IsText(b)) return ToText(a) + ToText(b);
        if (IsDate(a) && !IsDate(b)) return a.toDate().addDays(static_cast<qint64>(ToNumber(b)));
        return ToNumber(a) + ToNumber(b);
    }
    case Node::Sub: {
        const QVariant a = arg(0), b = arg(1);
        // Date minus date is the day count from b to a, positive when a is later; date minus a
        // number moves that many whole days back.
        if (IsDate(a) && IsDate(b)) return static_cast<double>(b.toDate().daysTo(a.toDate()));
        if (IsDate(a)) return a.toDate().addDays(-static_cast<qint64>(ToNumber(b)));
        return ToNumber(a) - ToNumber(b);
    }
    case Node::Mul:
        return num(0) * num(1);
    case Node::Div: {
        const double a = num(0), d = num(1);
        if (d == 0) throw TMapError(QStringLiteral("Ділення на нуль у виразі"));
        return a / d;
    }
    case Node::IntDiv: {
        const double a = std::trunc(num(0)), d = std::trunc(num(1));
        if (d == 0) throw TMapError(QStringLiteral("Ділення на нуль у виразі"));
        return std::trunc(a / d);
    }
    case Node::Pow: {
        const double a = num(0), b = num(1);
        // Zero raised to a negative power is reported as division by zero; other non-finite
        // results, such as (-8)^0.5, are refused by Finite.
        if (a == 0 && b < 0) throw TMapError(QStringLiteral("Ділення на нуль у виразі"));
        return Finite(std::pow(a, b), "^");
    }
    case Node::Compare: {
        const int c = CompareValues(arg(0), arg(1));
        const QString& op = n.text;
        if (op == QLatin1String("=")) return c == 0;
        if (op == QLatin1String("<>")) return c != 0;
        if (op == QLatin1String("<")) return c < 0;
        if (op == QLatin1String("<=")) return c <= 0;
        if (op == QLatin1String(">")) return c > 0;
        // The last operator left is ">=".
        return c >= 0;
    }
    // The && and || short-circuit, so the right operand is not evaluated and cannot raise an error
    // when the left one already decides.
    case Node::And:
        return ToBool(arg(0)) && ToBool(arg(1));
    case Node::Or:
        return ToBool(arg(0)) || ToBool(arg(1));
    case Node::Not:
        return !ToBool(arg(0));
    case Node::Like:
        return Like(ToText(arg(0)), ToText(arg(1)));
    case Node::Call:
        break;
    }
    // Dispatches on the lower-case name the parser stored; arity and obj placement were checked at
    // parse time.
    const QString& fn = n.text;
    auto is = [&fn](const char* name) { return fn == QLatin1String(name); };
    if (is("chr$")) {
        const double v = num(0);
        // The code must lie in 0..65535, and a fraction is cut off.
        if (!(v >= 0 && v <= 0xFFFF)) EvalFail(QStringLiteral("код символу %1").arg(FormatGeneral(v)));
        const int code = static_cast<int>(v);
        // Codes 128..255 are decoded as one cp1251 byte; every other code is taken as a UTF-16
        // unit.
        if (code >= 128 && code <= 255) return FromCp1251(QByteArray(1, static_cast<char>(code)));
        return QString(QChar(code));
    }
    if (is("str$")) return ToText(arg(0));
    // Rounds to a multiple of the step, default 1: round(7.3, 0.5) gives round(14.6) = 15, times
    // 0.5 = 7.5; halves go away from zero and a step of 0 returns the value unchanged.
    if (is("round")) {
        const double v = num(0);
        const double step = n.args.size() > 1 ? num(1) : 1.0;
        if (step == 0) return v;
        return Finite(std::round(v / step) * step, "Round");
    }
    // Counts go through CountOf, so a negative count gives empty text.
    if (is("left$")) return ToText(arg(0)).left(CountOf(ToNumber(arg(1))));
    if (is("right$")) return ToText(arg(0)).right(CountOf(ToNumber(arg(1))));
    // The start is 1-based and raised to 1 when lower; a start past the end gives empty text.
    // mid$("abcdef", 2, 3) takes mid(1, 3) = "bcd".
    if (is("mid$")) {
        const QString text = ToText(arg(0));
        const qsizetype start = std::max<qsizetype>(1, CountOf(ToNumber(arg(1))));
        if (start > text.size()) return QString();
        return text.mid(start - 1, CountOf(ToNumber(arg(2))));
    }
    if (is("ucase$")) return ToText(arg(0)).toUpper();
    if (is("lcase$")) return ToText(arg(0)).toLower();
    if (is("proper$")) return Proper(ToText(arg(0)));
    if (is("ltrim$")) {
        const QString t = ToText(arg(0));
        int i = 0;
        while (i < t.size() && t[i].isSpace())
            ++i;
        return t.mid(i);
    }
    if (is("rtrim$")) {
        QString t = ToText(arg(0));
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
        return t;
    }
    // The count is clamped to 0..32767, then its fraction is cut off.
    if (is("space$")) return QString(static_cast<int>(std::clamp(num(0), 0.0, 32767.0)), QChar(' '));
    // instr(start, text, sought) gives a 1-based position or 0 when not found: instr(1, "abcabc",
    // "c") gives 3. A start past the length plus one gives 0.
    if (is("instr")) {
        const int start = static_cast<int>(std::clamp(num(0), 1.0, 1e9));
        const QString text = ToText(arg(1)), what = ToText(arg(2));
        if (start > text.size() + 1) return 0.0;
        return static_cast<double>(text.indexOf(what, start - 1) + 1);
    }
    // Case-sensitive, unlike the = operator, which compares text ignoring case.
    if (is("stringcompare")) {
        const int c = QString::compare(ToText(arg(0)), ToText(arg(1)), Qt::CaseSensitive);
        return c < 0 ? -1.0 : c > 0 ? 1.0 : 0.0;
    }
    if (is("abs")) return std::fabs(num(0));
    if (is("sgn")) {
        const double v = num(0);
        return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
    }
    // int rounds down and fix toward zero: -2.5 gives -3 and -2 respectively.
    if (is("int")) return std::floor(num(0));
    if (is("fix")) return std::trunc(num(0));
    if (is("sqr")) {
        const double v = num(0);
        if (v < 0) EvalFail(QStringLiteral("корінь з від'ємного числа %1").arg(FormatGeneral(v)));
        return std::sqrt(v);
    }
    if (is("exp")) return Finite(std::exp(num(0)), "Exp");
    if (is("log")) {
        const double v = num(0);
        if (v <= 0) EvalFail(QStringLiteral("логарифм числа %1").arg(FormatGeneral(v)));
        return std::log(v);
    }
    if (is("sin")) return Finite(std::sin(num(0)), "Sin");
    if (is("cos")) return Finite(std::cos(num(0)), "Cos");
    if (is("tan")) return Finite(std::tan(num(0)), "Tan");
    if (is("atn")) return std::atan(num(0));
    if (is("asin") || is("acos")) {
        const double v = num(0);
        if (v < -1 || v > 1)
            EvalFail(QStringLiteral("аргумент %1 поза межами від -1 до 1").arg(FormatGeneral(v)));
        return is("asin") ? std::asin(v) : std::acos(v);
    }
    // Returns one of the original values with its own type; on a tie both return the first
    // argument.
    if (is("maximum") || is("minimum")) {
        const QVariant a = arg(0), b = arg(1);
        const int c = CompareValues(a, b);
        return is("maximum") ? (c >= 0 ? a : b) : (c <= 0 ? a : b);
    }
    if (is("format$")) {
        const double v = num(0);
        return FormatByPattern(v, ToText(arg(1)));
    }
    // FormatGeneral's text with grouped thousands.
    if (is("formatnumber$")) return GroupThousands(FormatGeneral(num(0)));
    if (is("curdate")) return QDate::currentDate();
    if (is("stringtodate")) return ToDate(ToText(arg(0)));
    if (is("formatdate$")) return ToDate(arg(0)).toString(QStringLiteral("dd.MM.yyyy"));
    if (is("day")) return static_cast<double>(ToDate(arg(0)).day());
    if (is("month")) return static_cast<double>(ToDate(arg(0)).month());
    if (is("year")) return static_cast<double>(ToDate(arg(0)).year());
    // Qt numbers Monday 1 to Sunday 7; % 7 + 1 turns Sunday into 1, Monday into 2 and Saturday
    // into 7.
    if (is("weekday")) return static_cast<double>(ToDate(arg(0)).dayOfWeek() % 7 + 1); // Sunday 1
    if (is("objecttype")) return ObjectTypeName(f.Type);
    // Every name still unhandled is a geometry function; its optional second argument is a text
    // literal the parser already checked is a known unit, so the lookups below cannot fail.
    const QString unit = n.args.size() > 1 ? n.args[1]->text : QString();
    // The feature's area divided by SquareMetresPerUnit of the unit, square metre when none is
    // given.
    if (is("area")) {
        TAreaUnit u = TAreaUnit::SquareMetre;
        if (!unit.isEmpty()) AreaUnitFromName(unit, &u);
        return f.Area() / SquareMetresPerUnit(u);
    }
    // Lengths default to the metre; the centroid functions ignore the unit and return raw map
    // coordinates.
    TMapUnit u = TMapUnit::Metre;
    if (!unit.isEmpty()) MapUnitFromName(unit, &u);
    if (is("perimeter")) return f.Perimeter() / MetresPerUnit(u);
    if (is("objectlen")) return f.Length() / MetresPerUnit(u);
    if (is("centroidx")) return f.Centroid().x;
    if (is("centroidy")) return f.Centroid().y;
    return QVariant();
}

} // namespace

// Throws TMapError when the text is refused; the result keeps the source text and the checked
// tree.
std::shared_ptr<const TMapExpression>
TMapExpression::Parse(const QString& text, const std::function<int(const QString&)>& fieldIndex) {
    Parser parser(text, fieldIndex);
    auto e = std::make_shared<TMapExpression>();
    e->text_ = text;
    e->root_ = parser.ParseAll();
    return e;
}

// Runs Eval on the tree built by Parse; evaluation errors such as division by zero throw
// TMapError.
QVariant TMapExpression::Evaluate(const TMapFeature& feature, const std::function<QVariant(int)>& fieldValue,
                                  const TSelectionSource& selection) const {
    return Eval(*root_, feature, fieldValue, selection);
}
