/*
 * Text utilities for fields, trimming, numbers and random values: splitting and joining by a
 * delimiter, strict number tests and conversions that give zero instead of failing, a small seeded
 * random generator and GUID text. The conversions run the character check first, so text is parsed
 * only once IsIntegerText or IsNumberText accepted it. The random functions share one module-wide
 * state that ResetRandomGenerator and Randomize set and RandomInt advances.
 */
#include "common/TextHelpers.h"

#include "common/NumberFormat.h"

#include <QDateTime>
#include <QUuid>

#include <unistd.h>

QString SplitField(const QString& text, const QString& delimiter, const QString& def, int n,
                   bool prefixDelimiter) {
    // Fields count from 1 and n = -1 means the last field; 0 or below -1 gives def. Example:
    // SplitField("a,b,c", ",", "x", 2) gives "b", while n = 4 gives "x".
    if (text.isEmpty() || n == 0 || n < -1) return def;
    // Without a delimiter the whole text is the one and only field.
    if (delimiter.isEmpty()) return n == 1 || n == -1 ? text : def;
    if (n == -1) {
        const qsizetype p = text.lastIndexOf(delimiter);
        // With no delimiter in the text, the last field is the whole text.
        return p < 0 ? text : text.mid(p + delimiter.size());
    }
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype p = text.indexOf(delimiter, start);
        // Fewer than n-1 delimiters: the requested field does not exist.
        if (p < 0) return def;
        start = p + delimiter.size();
    }
    const qsizetype next = text.indexOf(delimiter, start);
    const QString field = next < 0 ? text.mid(start) : text.mid(start, next - start);
    // The delimiter is put back only before a non-empty field, e.g. field "b" with delimiter ","
    // becomes ",b"; an empty field stays empty.
    if (prefixDelimiter && !field.isEmpty()) return delimiter + field;
    return field;
}

QString ReplaceAll(const QString& text, const QString& what, const QString& with, bool repeat) {
    if (what.isEmpty()) return text;
    QString result = text;
    result.replace(what, with);
    // Repeating only when the replacement does not contain the pattern keeps the loop finite; e.g.
    // replacing "  " by " " repeatedly turns four spaces into one (four, then two, then one).
    if (repeat && !with.contains(what)) {
        while (result.contains(what))
            result.replace(what, with);
    }
    return result;
}

QStringList SplitToArray(const QString& text, const QString& delimiter) {
    if (text.isEmpty()) return {};
    if (delimiter.isEmpty()) return {text};
    // Empty parts are kept: "a,,b," gives "a", "", "b", "".
    return text.split(delimiter, Qt::KeepEmptyParts);
}

QStringList SplitToArrayNoLastEmpty(const QString& text, const QString& delimiter) {
    QStringList items = SplitToArray(text, delimiter);
    // Only one trailing empty item goes: "a,," gives "a", "".
    if (!items.isEmpty() && items.last().isEmpty()) items.removeLast();
    return items;
}

QStringList SplitToList(const QString& text, const QString& delimiter) {
    return SplitToArrayNoLastEmpty(text, delimiter);
}

QString JoinList(const QStringList& list, const QString& delimiter) {
    return list.join(delimiter);
}

QString JoinArray(const QStringList& items, int count, const QString& delimiter, bool skipEmpty) {
    QString out;
    bool any = false;
    for (int i = 0; i < count && i < items.size(); ++i) {
        if (skipEmpty && items[i].isEmpty()) continue;
        // Without skipEmpty the delimiter goes before every item but the first, so empty items
        // still leave their separators; with skipEmpty it goes only between items actually
        // written.
        if (any || (!skipEmpty && i > 0)) out += delimiter;
        out += items[i];
        any = true;
    }
    return out;
}

void SplitOnce(const QString& text, const QString& delimiter, QString* head, QString* tail) {
    // An empty delimiter counts as not found, so the whole text becomes the head and the tail is
    // cleared.
    const qsizetype p = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    if (p < 0) {
        if (head) *head = text;
        if (tail) tail->clear();
        return;
    }
    if (head) *head = text.left(p);
    if (tail) *tail = text.mid(p + delimiter.size());
}

QString TrimChars(const QString& text, const QString& set) {
    qsizetype b = 0, e = text.size();
    // Trims from both ends any character contained in set, e.g. "--a-b--" with set "-" gives
    // "a-b".
    while (b < e && set.contains(text[b]))
        ++b;
    while (e > b && set.contains(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

int CountChar(const QString& text, QChar c) {
    return static_cast<int>(text.count(c));
}

QString ShortenMiddle(const QString& text, int limit) {
    // A text shorter than limit is kept; otherwise k characters from each end surround "[...]", so
    // limit 20 gives k = 8 and 8 + 5 + 8 = 21 characters.
    if (text.size() < limit) return text;
    const int k = limit / 2 - 2;
    // For limits below 6, k is 0 or less and only the marker is returned.
    if (k < 1) return QStringLiteral("[...]");
    return text.left(k) + QStringLiteral("[...]") + text.right(k);
}

bool IsIntegerText(const QString& text) {
    if (text.isEmpty()) return false;
    qsizetype i = 0;
    // A lone "-" is not a number; no "+" sign and no spaces are accepted.
    if (text[0] == '-') {
        if (text.size() < 2) return false;
        i = 1;
    }
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

bool IsNumberText(const QString& text) {
    if (text.isEmpty()) return false;
    qsizetype i = 0;
    if (text[0] == '-') i = 1;
    if (i >= text.size()) return false;
    int dots = 0;
    const qsizetype first = i;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '.') {
            // A dot must appear once, with digits on both sides: "1.5" passes, while ".5", "5."
            // and "1.2.3" do not.
            if (++dots > 1 || i == first || i == text.size() - 1) return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

qint64 TextToIntOrZero(const QString& text) {
    if (!IsIntegerText(text)) return 0;
    bool ok = false;
    // The digits may still exceed the qint64 range; then toLongLong fails and the result is 0.
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}

double TextToFloatOrZero(const QString& text) {
    if (!IsNumberText(text)) return 0;
    bool ok = false;
    const double v = ParseNumber(text, &ok);
    return ok ? v : 0;
}

namespace {
// A linear congruential generator with a fixed initial state (seed 0), so that values drawn before
// Randomize are the same on every start.
quint32 g_seed = 0;
} // namespace

void ResetRandomGenerator() {
    g_seed = 0;
}

void Randomize() {
    // The process number tells apart processes started in the same millisecond (a batch's helpers).
    g_seed = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch() * 1103515245ull +
                                  QDateTime::currentMSecsSinceEpoch() / 7) ^
             (static_cast<quint32>(::getpid()) * 2654435761u);
}

int RandomInt(int range) {
    if (range <= 0) return 0;
    // Advances the shared 32-bit state (wrapping modulo 2^32) and scales it into [0, range) by
    // taking the high 32 bits of state × range; e.g. state 2^31 with range 10 gives 5.
    g_seed = g_seed * 134775813u + 1u;
    return static_cast<int>((static_cast<quint64>(g_seed) * static_cast<quint64>(range)) >> 32);
}

QString RandomDigits(int n) {
    QString out;
    for (int i = 0; i < n; ++i)
        out += QChar('0' + RandomInt(100) % 9);
    return out;
}

QString NewGuidText() {
    const QUuid id = QUuid::createUuid();
    // A null UUID yields an empty text.
    if (id.isNull()) return {};
    // Uppercase 36-character form without braces.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QStringList ArgsToTexts(std::initializer_list<QVariant> values) {
    QStringList out;
    for (const QVariant& v : values) {
        // Bools become "True"/"False" and floating values go through FormatGeneral, so decimals
        // use "."; every other type uses QVariant's own text.
        switch (v.typeId()) {
        case QMetaType::Bool:
            out << (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            out << FormatGeneral(v.toDouble());
            break;
        case QMetaType::QChar:
            out << QString(v.toChar());
            break;
        default:
            out << v.toString();
            break;
        }
    }
    return out;
}
