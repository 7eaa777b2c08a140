/*
 * Reads coordinate data in three text formats and writes coordinates back out as clipboard text or
 * GeoJSON. Plain text lines of X/Y pairs (optionally named) are normalised, split by a fixed or
 * detected layout and grouped into rings. GeoJSON is read without building a tree: a validating
 * pass decides between points mode and polygon mode, and a second pass collects the objects. IN4
 * lines are split into KEY=VALUE items that open sections, and each plot section with nodes
 * becomes a region with named values. Every number goes through ParseCoordinateValue, files go
 * through one bounded read with encoding fallback, and on failure the output list is cleared and
 * an error text is set.
 */
#include "map/CoordinateFormats.h"

#include "common/CodePage.h"
#include "common/Files.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "map/MapLayers.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

// ---- numbers

namespace {

// Texts longer than 40 characters become their first 37 plus three dots, which is exactly 40. A
// 50-character value is shown as 37 characters and "...".
QString Shown(const QString& text) {
    return text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
}

} // namespace

// Trims the text, checks its shape, counts digits and range-checks the parsed value. On failure it
// writes only *error (when non-null) and leaves *value untouched. Example: "1234567.891" has 7
// integer and 10 total digits and is accepted. "-1e3" matches the shape, but it is rejected unless
// allowExponent is set.
bool ParseCoordinateValue(const QString& text, double* value, QString* error, bool allowExponent) {
    const QString t = text.trimmed();
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (t.isEmpty()) return fail(QStringLiteral("відсутнє значення координати"));
    // The accepted shape is an optional minus, digits, an optional point with at least one digit
    // after it, and an optional exponent. So "+5", ".5", "5." and "1,5" all fail here, and callers
    // must turn a decimal comma into a point first.
    static const QRegularExpression numberLike(QStringLiteral("^-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?$"));
    const bool looksNumeric = numberLike.match(t).hasMatch();
    // Once the shape matched, an 'e' can only be the exponent mark, so this detects an exponent
    // without parsing it.
    const bool hasExponent = t.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    if (!looksNumeric || (hasExponent && !allowExponent))
        return fail(QStringLiteral("\"%1\" не є числом").arg(Shown(t)));
    // Counting stops at the exponent mark, so exponent digits are not counted. For "123.45e6" this
    // gives 3 integer digits and 5 digits in all.
    int intDigits = 0, allDigits = 0;
    bool fraction = false;
    for (const QChar c : t) {
        if (c == QLatin1Char('e') || c == QLatin1Char('E')) break;
        if (c == QLatin1Char('.'))
            fraction = true;
        else if (c.isDigit()) {
            ++allDigits;
            if (!fraction) ++intDigits;
        }
    }
    bool ok = false;
    const double v = ParseNumber(t, &ok, allowExponent);
    // Three limits apply together. There may be at most 15 integer digits and 20 digits in all,
    // and the magnitude must be below 1e15. "999999999999999" (15 nines) passes,
    // "1000000000000000" fails on its 16 integer digits, and "1e15" fails on magnitude.
    if (!ok || intDigits > 15 || allDigits > 20 || !std::isfinite(v) || std::fabs(v) >= 1e15)
        return fail(QStringLiteral("\"%1\" не є допустимим значенням координати").arg(Shown(t)));
    *value = v;
    return true;
}

// ---- coordinate text lines

const QStringList& CoordLayoutNames() {
    // CoordinateTextLine builds its error text from this list at index layout minus one. So the
    // first four names must stay in the order of the layout numbers starting at 1, with the
    // automatic choice last.
    static const QStringList names{
        QStringLiteral("Текстовий файл (Х,  У)"), QStringLiteral("Текстовий файл (Ім'я,  Х,  У)"),
        QStringLiteral("Текстовий файл (Х  У)"), QStringLiteral("Текстовий файл (Ім'я  Х  У)"),
        QStringLiteral("Автоматично")};
    return names;
}

// One dialog filter entry per layout name, each with the same extensions, joined by ";;" as Qt
// file dialogs expect.
QString CoordTextFileFilter() {
    QStringList filters;
    for (const QString& n : CoordLayoutNames())
        filters << n + QStringLiteral(" (*.txt *.csv)");
    return filters.join(QStringLiteral(";;"));
}

// The order of the replacements matters. Tabs become blanks before doubled blanks are merged, and
// semicolons become commas before ", " is collapsed. So "12.5;\t7" becomes "12.5, 7" and then
// "12.5,7".
QString NormaliseCoordinateLine(const QString& line) {
    QString s = line.trimmed();
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QStringLiteral("  "), QStringLiteral(" "));
    s.replace(QLatin1Char(';'), QLatin1Char(','));
    s.replace(QStringLiteral(", "), QStringLiteral(","));
    return s;
}

// Blanks decide before commas: any line containing a blank is read as blank-separated. One
// separator means a bare X/Y pair and more than one means a named pair. "P1 100 200" has two
// blanks and gives the named blank layout; a line with neither separator gives 0, meaning unknown.
int DetectCoordinateLayout(const QString& s) {
    if (s.contains(QLatin1Char(' ')))
        return s.count(QLatin1Char(' ')) == 1 ? CoordLayoutXSpaceY : CoordLayoutNameXSpaceY;
    if (s.contains(QLatin1Char(',')))
        return s.count(QLatin1Char(',')) == 1 ? CoordLayoutXY : CoordLayoutNameXY;
    return 0;
}

// Fails on layout 0 or the automatic value, so callers resolve the layout first. Only the first
// two or three fields are used, and *pair is written only when both numbers parse. Example with
// the named blank layout: "P7 5412345,67 1234567,8" gives the name "P7", X "5412345.67" and Y
// "1234567.8".
bool CoordinateTextLine(const QString& line, int layout, TCoordTextPair* pair, QString* error) {
    const QString s = NormaliseCoordinateLine(line);
    const bool blanks = layout == CoordLayoutXSpaceY || layout == CoordLayoutNameXSpaceY;
    const bool named = layout == CoordLayoutNameXY || layout == CoordLayoutNameXSpaceY;
    if (layout < CoordLayoutXY || layout > CoordLayoutNameXSpaceY) {
        if (error) *error = QStringLiteral("невідомий формат рядка");
        return false;
    }
    // Fields after the pair (a height, a point code) are ignored.
    const QStringList fields = s.split(blanks ? QLatin1Char(' ') : QLatin1Char(','));
    // A named layout needs three fields with the name first. The pair is then always the two
    // fields just before index need.
    const int need = named ? 3 : 2;
    if (fields.size() < need) {
        if (error)
            *error = QStringLiteral(
                         "рядок \"%1\" не відповідає формату \"%2\" (очікується щонайменше значень: %3)")
                         .arg(Shown(s), CoordLayoutNames().at(layout - 1))
                         .arg(need);
        return false;
    }
    TCoordTextPair p;
    p.Name = named ? fields[0].trimmed() : QString();
    p.XText = fields[need - 2].trimmed();
    p.YText = fields[need - 1].trimmed();
    // Only blank-separated layouts can carry a decimal comma, because in comma layouts the comma
    // already split the fields. Exponents stay disallowed here.
    if (blanks) {
        p.XText.replace(QLatin1Char(','), QLatin1Char('.'));
        p.YText.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // X is parsed first, so when both fail the error names the X text.
    if (!ParseCoordinateValue(p.XText, &p.Point.x, error) ||
        !ParseCoordinateValue(p.YText, &p.Point.y, error))
        return false;
    *pair = p;
    return true;
}

// The automatic layout is taken from the first non-empty line and kept for every later line. Any
// failure clears *pairs and writes *error, which must therefore be non-null. Line numbers in
// messages are 1-based and count blank lines too. *usedLayout is written only on success, and
// stays 0 when every line was blank.
bool ReadCoordinateLines(const QStringList& lines, int layout, TCoordTextSource source,
                         std::vector<TCoordTextPair>* pairs, QString* error, int* usedLayout) {
    pairs->clear();
    int used = layout == CoordLayoutAuto ? 0 : layout;
    for (int i = 0; i < lines.size(); ++i) {
        // Normalising here lets blank lines be skipped and detection see the same separators that
        // CoordinateTextLine will split on.
        const QString s = NormaliseCoordinateLine(lines[i]);
        if (s.isEmpty()) continue;
        if (used == 0) {
            used = DetectCoordinateLayout(s);
            if (used == 0) {
                *error = source == TCoordTextSource::File ? kCoordMsgUnknownFileLayout
                                                          : kCoordMsgUnknownClipboardLayout;
                pairs->clear();
                return false;
            }
        }
        TCoordTextPair pair;
        QString why;
        if (!CoordinateTextLine(s, used, &pair, &why)) {
            *error = CommandFailureText(kCoordMsgNewObject, QStringLiteral("Рядок %1: ").arg(i + 1) + why);
            pairs->clear();
            return false;
        }
        pairs->push_back(pair);
    }
    if (usedLayout) *usedLayout = used;
    return true;
}

// CRLF is replaced before lone CR, so "a\r\nb" yields two lines, not three. Only one trailing
// empty line is dropped, so "a\n\n" gives "a" and "". Empty text gives an empty list.
QStringList SplitTextLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The limit is shown in whole mebibytes: shifting the byte count right by 20 divides by 1,048,576
// and rounds down. For example, 3,145,728 bytes is shown as 3.
QString CoordinateFileTooLarge(const QString& path) {
    return kCoordMsgCannotOpen + path + QStringLiteral("\".\r") +
           QStringLiteral("Файл координат завеликий: найбільше %1 МБ.").arg(kGeoJsonMaxBytes >> 20);
}

QString CoordinateFileNotAFile(const QString& path) {
    return kCoordMsgCannotOpen + path + QStringLiteral("\".\r") +
           QStringLiteral("Це не файл, а пристрій або канал: координати читаються з файлу.");
}

namespace {

// The file's text (UTF-8 when valid, else windows-1251), at most kGeoJsonMaxBytes of it.
TBoundedRead ReadCoordinateText(const QString& path, QString* text) {
    // *text is written only when the bounded read succeeds; otherwise the read status is returned
    // unchanged.
    QByteArray bytes;
    const TBoundedRead read = ReadRegularFile(path, kGeoJsonMaxBytes, &bytes);
    if (read != TBoundedRead::Ok) return read;
    // The stateless decoder converts all the bytes at once. A single invalid UTF-8 sequence
    // anywhere sends the whole file through the windows-1251 decoder. A leading byte order mark is
    // removed only on the UTF-8 branch.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString t = utf8(bytes);
    if (utf8.hasError())
        t = FromCp1251(bytes);
    else if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    *text = t;
    return read;
}

} // namespace

// Maps each read status to its message. *error is optional, and *text is set only on success.
bool ReadCoordinateTextFile(const QString& path, QString* text, QString* error) {
    const TBoundedRead read = ReadCoordinateText(path, text);
    if (error) {
        switch (read) {
        case TBoundedRead::Ok:
            break;
        case TBoundedRead::TooLarge:
            *error = CoordinateFileTooLarge(path);
            break;
        case TBoundedRead::NotAFile:
            *error = CoordinateFileNotAFile(path);
            break;
        case TBoundedRead::CannotOpen:
            *error = kCoordMsgCannotOpen + path + QStringLiteral("\".");
            break;
        }
    }
    return read == TBoundedRead::Ok;
}

// ---- rings of pairs

bool BuildRingsFromPairs(const std::vector<TMapPoint>& pairs, std::vector<TMapPoints>* rings,
                         QString* error) {
    // An x of exactly -99999.0 ends the current ring; consecutive markers give no empty ring. A
    // point with x exactly 0.0 is dropped whatever its y. Example x values 1, 2, 3, -99999, 4, 5
    // give rings of 3 and 2 nodes, and the second one fails.
    rings->clear();
    TMapPoints current;
    for (const TMapPoint& p : pairs) {
        if (p.x == -99999.0) {
            if (!current.empty()) rings->push_back(current);
            current.clear();
            continue;
        }
        if (p.x == 0.0) continue;
        current.push_back(p);
    }
    if (!current.empty()) rings->push_back(current);
    // CloseRing is applied only when the input forms a single ring; with several rings the nodes
    // are kept as given.
    if (rings->size() == 1) CloseRing(rings->front());
    // Each ring must have at least three nodes, counted after any closing. The first short ring
    // clears all rings and is named by its 1-based index.
    for (size_t i = 0; i < rings->size(); ++i)
        if ((*rings)[i].size() < 3) {
            if (error) *error = QStringLiteral("контур %1 має менше трьох вузлів").arg(i + 1);
            rings->clear();
            return false;
        }
    return true;
}

// Yields at most one object: all rings of the file become the parts of one region. An empty or
// all-blank file, or one whose points are all dropped, succeeds with no objects.
bool ReadTextCoordinateFile(const QString& path, int layout, std::vector<TImportedObject>* objects,
                            QString* error) {
    objects->clear();
    QString text;
    if (!ReadCoordinateTextFile(path, &text, error)) return false;
    std::vector<TCoordTextPair> pairs;
    if (!ReadCoordinateLines(SplitTextLines(text), layout, TCoordTextSource::File, &pairs, error))
        return false;
    if (pairs.empty()) return true;
    std::vector<TMapPoint> points;
    points.reserve(pairs.size());
    for (const TCoordTextPair& p : pairs)
        points.push_back(p.Point);
    TImportedObject object;
    QString why;
    if (!BuildRingsFromPairs(points, &object.Parts, &why)) {
        *error = CommandFailureText(kCoordMsgNewObject, why);
        return false;
    }
    if (object.Parts.empty()) return true;
    // Names are kept for the same points BuildRingsFromPairs keeps, in the same order, so names
    // follow the nodes across the rings.
    for (const TCoordTextPair& p : pairs)
        if (p.Point.x != 0.0 && p.Point.x != -99999.0) object.NodeNames << p.Name;
    objects->push_back(object);
    return true;
}

// ---- GeoJSON

namespace {

enum class TJsonKind { Null, Bool, Number, String };

// One step of a JSON document as the reader meets it.
struct TJsonEvent {
    // Each call to TJsonReader::Next fills one of these. For numbers and for strings without
    // escapes, text may share memory with the document.
    enum Kind { BeginObject, EndObject, BeginArray, EndArray, Key, Scalar, End } kind = End;
    TJsonKind scalar = TJsonKind::Null;
    QString text; // key, string value, number as written, "true"/"false"/"null"
    int line = 1; // the line where the value starts
};

// A JSON reader that hands out the document step by step (no tree of its values): it keeps only the
// stack of open containers, so a file of any shape is read in memory of its own size. Linear in the
// length of the text.
class TJsonReader {
public:
    // Keeps a reference to the text, not a copy. The text must outlive the reader and every event
    // text taken from it, because numbers and escape-free strings are views into it.
    explicit TJsonReader(const QString& text) : s_(text) {}

    // The next step; false on an error (Error()).
    bool Next(TJsonEvent* e) {
        // States that only consume punctuation (a comma, or a check for an empty container)
        // continue the loop instead of returning. So each successful call yields exactly one
        // event.
        for (;;) {
            switch (state_) {
            case kValue: {
                // The check runs whenever a value is expected. A value met while more than 256
                // containers are open fails, so at most 257 containers can nest.
                if (stack_.size() > 256) return Fail(QStringLiteral("завелика вкладеність"));
                SkipBlanks();
                if (pos_ >= s_.size()) return Fail(QStringLiteral("несподіваний кінець файлу"));
                e->line = line_;
                const QChar c = s_[pos_];
                if (c == QLatin1Char('{')) {
                    ++pos_;
                    stack_.push_back('{');
                    state_ = kFirstKey;
                    e->kind = TJsonEvent::BeginObject;
                    return true;
                }
                if (c == QLatin1Char('[')) {
                    ++pos_;
                    stack_.push_back('[');
                    state_ = kFirstItem;
                    e->kind = TJsonEvent::BeginArray;
                    return true;
                }
                e->kind = TJsonEvent::Scalar;
                if (!ScalarValue(e)) return false;
                state_ = kAfter;
                return true;
            }
            // An empty object closes at once. Otherwise a key must follow, so "{}" works but a
            // trailing comma such as {"a":1,} fails in kKey on the '}'.
            case kFirstKey:
                SkipBlanks();
                if (pos_ < s_.size() && s_[pos_] == QLatin1Char('}')) {
                    ++pos_;
                    return Close(e);
                }
                state_ = kKey;
                continue;
            case kKey:
                SkipBlanks();
                if (pos_ >= s_.size() || s_[pos_] != QLatin1Char('"'))
                    return Fail(QStringLiteral("очікується назва члена"));
                e->line = line_;
                if (!StringText(&e->text) || !Expect(QLatin1Char(':'))) return false;
                e->kind = TJsonEvent::Key;
                state_ = kValue;
                return true;
            // An empty array closes at once. A trailing comma as in [1,] reaches kValue, and ']'
            // fails there as an unreadable value.
            case kFirstItem:
                SkipBlanks();
                if (pos_ < s_.size() && s_[pos_] == QLatin1Char(']')) {
                    ++pos_;
                    return Close(e);
                }
                state_ = kValue;
                continue;
            // After a value, only blanks may remain at the top level. Inside a container a comma
            // leads to the next key or item; anything else must be the closer that matches the
            // innermost open container, or Expect fails.
            case kAfter:
                SkipBlanks();
                if (stack_.empty()) {
                    if (pos_ < s_.size()) return Fail(QStringLiteral("зайвий текст після кінця документа"));
                    state_ = kDone;
                    e->kind = TJsonEvent::End;
                    return true;
                }
                if (pos_ < s_.size() && s_[pos_] == QLatin1Char(',')) {
                    ++pos_;
                    state_ = stack_.back() == '{' ? kKey : kValue;
                    continue;
                }
                if (!Expect(stack_.back() == '{' ? QLatin1Char('}') : QLatin1Char(']'))) return false;
                return Close(e);
            // Once the document has ended, further calls keep returning End.
            case kDone:
                e->kind = TJsonEvent::End;
                return true;
            }
        }
    }
    // The line is where reading stopped, which may be later than the start line carried by events.
    QString Error() const { return QStringLiteral("Рядок %1: ").arg(line_) + error_; }

private:
    enum TState { kValue, kFirstKey, kKey, kFirstItem, kAfter, kDone };

    // Called only when a container is open; the event kind follows the bracket on top of the
    // stack.
    bool Close(TJsonEvent* e) {
        e->kind = stack_.back() == '{' ? TJsonEvent::EndObject : TJsonEvent::EndArray;
        stack_.pop_back();
        state_ = kAfter;
        return true;
    }
    // Keeps the first reason, so a later failure cannot overwrite the cause reported by Error().
    bool Fail(const QString& why) {
        if (error_.isEmpty()) error_ = why;
        return false;
    }
    void SkipBlanks() {
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_];
            if (c == QLatin1Char('\n')) ++line_;
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
                c != QLatin1Char('\r'))
                break;
            ++pos_;
        }
    }
    bool Expect(QChar c) {
        SkipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return Fail(QStringLiteral("очікується \"%1\"").arg(c));
    }
    // Called with pos_ on a non-blank character. It decides by that character and by the literal
    // words, and everything else is tried as a number.
    bool ScalarValue(TJsonEvent* e) {
        const QChar c = s_[pos_];
        if (c == QLatin1Char('"')) {
            e->scalar = TJsonKind::String;
            return StringText(&e->text);
        }
        for (const char* word : {"true", "false", "null"}) {
            const QLatin1StringView w(word);
            // The word is compared as a prefix of the remaining text; mid clamps at the end, so a
            // cut-off word simply does not match.
            if (QStringView(s_).mid(pos_, w.size()) == w) {
                pos_ += w.size();
                e->scalar = w == QLatin1String("null") ? TJsonKind::Null : TJsonKind::Bool;
                e->text = w;
                return true;
            }
        }
        const qsizetype end = NumberEnd(pos_);
        if (end > pos_) {
            e->scalar = TJsonKind::Number;
            // The number's text stays in the document (no copy); every text kept is copied (OwnedText).
            e->text = QString::fromRawData(s_.constData() + pos_, end - pos_);
            pos_ = end;
            return true;
        }
        // Up to 20 characters from the failing position are quoted in the message.
        return Fail(QStringLiteral("незрозуміле значення \"%1\"").arg(Shown(s_.mid(pos_, 20))));
    }
    static bool Digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    // The end of the number that starts at `from` (-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?), or
    // `from` when none starts there. It looks only at the number's own characters.
    qsizetype NumberEnd(qsizetype from) const {
        // Examples: "-12.5e+3," ends before the comma. "012" ends after "0", so kAfter then fails
        // on the "1". In "1." and "1e" the point or 'e' is not taken, because no digit follows.
        const qsizetype n = s_.size();
        qsizetype i = from;
        if (i < n && s_[i] == QLatin1Char('-')) ++i;
        if (i >= n || !Digit(s_[i])) return from;
        if (s_[i] == QLatin1Char('0'))
            ++i;
        else
            while (i < n && Digit(s_[i]))
                ++i;
        if (i + 1 < n && s_[i] == QLatin1Char('.') && Digit(s_[i + 1])) {
            i += 2;
            while (i < n && Digit(s_[i]))
                ++i;
        }
        if (i < n && (s_[i] == QLatin1Char('e') || s_[i] == QLatin1Char('E'))) {
            qsizetype k = i + 1;
            if (k < n && (s_[k] == QLatin1Char('+') || s_[k] == QLatin1Char('-'))) ++k;
            if (k < n && Digit(s_[k])) {
                while (k < n && Digit(s_[k]))
                    ++k;
                i = k;
            }
        }
        return i;
    }
    // The fast path looks for the closing quote before any backslash or raw newline and returns a
    // view without copying. Otherwise decoding restarts from the character after the opening quote
    // and builds a copy. For example, "a\"b" stops the fast path at the backslash, and the slow
    // path yields a"b.
    bool StringText(QString* out) {
        ++pos_; // the opening quote
        // Most strings hold no escape: they stay in the document, as numbers do.
        for (qsizetype i = pos_; i < s_.size(); ++i) {
            const QChar c = s_[i];
            if (c == QLatin1Char('"')) {
                *out = QString::fromRawData(s_.constData() + pos_, i - pos_);
                pos_ = i + 1;
                return true;
            }
            if (c == QLatin1Char('\\') || c == QLatin1Char('\n')) break;
        }
        QString t;
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_++];
            if (c == QLatin1Char('"')) {
                *out = t;
                return true;
            }
            // A raw line break inside a string fails even when a closing quote follows later on
            // another line.
            if (c == QLatin1Char('\n')) return Fail(QStringLiteral("рядок тексту не закрито лапками"));
            if (c != QLatin1Char('\\')) {
                t += c;
                continue;
            }
            // A backslash as the last character of the text leaves the loop and reports an
            // unclosed string.
            if (pos_ >= s_.size()) break;
            const QChar e = s_[pos_++];
            switch (e.unicode()) {
            case '"':
                t += QLatin1Char('"');
                break;
            case '\\':
                t += QLatin1Char('\\');
                break;
            case '/':
                t += QLatin1Char('/');
                break;
            case 'b':
                t += QLatin1Char('\b');
                break;
            case 'f':
                t += QLatin1Char('\f');
                break;
            case 'n':
                t += QLatin1Char('\n');
                break;
            case 'r':
                t += QLatin1Char('\r');
                break;
            case 't':
                t += QLatin1Char('\t');
                break;
            case 'u': {
                bool ok = false;
                // Exactly four hex digits are read and appended as one UTF-16 unit. The size check
                // rejects a sequence cut short by the end of the text.
                const uint code = s_.mid(pos_, 4).toUInt(&ok, 16);
                if (!ok || s_.mid(pos_, 4).size() != 4) return Fail(QStringLiteral("невірний код символу"));
                pos_ += 4;
                t += QChar(static_cast<char16_t>(code));
                break;
            }
            default:
                return Fail(QStringLiteral("невірна послідовність \"\\%1\"").arg(e));
            }
        }
        return Fail(QStringLiteral("рядок тексту не закрито лапками"));
    }

    const QString& s_;
    qsizetype pos_ = 0;
    int line_ = 1;
    TState state_ = kValue;
    // One '{' or '[' per open container; its top decides what may follow a value and which close
    // event is emitted.
    std::vector<char> stack_;
    QString error_;
};

// A copy of its own of a text that may point into the document.
QString OwnedText(const QString& text) {
    return QString(text.constData(), text.size());
}

// Adds the given line to the message in the same form as the reader's errors.
QString PointError(int line, const QString& why) {
    return CommandFailureText(kCoordMsgNewObject, QStringLiteral("Рядок %1: ").arg(line) + why);
}

// What a closed array of numbers says about itself: a position is an array of two or three numbers.
struct TArrayShape {
    // Every item counts, including nested containers, which are passed as null. So [[1,2]] has one
    // non-number item and is not a position.
    int items = 0;
    bool allNumbers = true;
    // These are views into the document and are valid only while the document lives.
    QString x, y; // the first two numbers as written (pointing into the document)
    int line = 1;

    void Item(const TJsonEvent* scalar) {
        ++items;
        if (!scalar || scalar->scalar != TJsonKind::Number) {
            allNumbers = false;
            return;
        }
        if (items == 1) x = scalar->text;
        if (items == 2) y = scalar->text;
    }
    // Two or three numbers make a position, such as [x,y] or [x,y,z]; an array of four numbers
    // does not.
    bool IsPosition() const { return allNumbers && items >= 2 && items <= 3; }
    // Exponents are allowed here, unlike in text lines. On failure *error gets the message with
    // the line where the array opened.
    bool Point(TMapPoint* p, QString* error) const {
        QString why;
        if (!ParseCoordinateValue(x, &p->x, &why, true) || !ParseCoordinateValue(y, &p->y, &why, true)) {
            *error = PointError(line, why);
            return false;
        }
        return true;
    }
};

// Whether the text names "MultiPolygon" as a string or a member name anywhere; false with the reason when
// it is not a JSON document.
bool ScanGeoJson(const QString& text, bool* polygons, QString* error) {
    // This pass reads the whole document, so a syntax error is reported before any objects are
    // taken. The match is exact and case-sensitive: a file naming only "Polygon" stays in points
    // mode.
    TJsonReader reader(text);
    TJsonEvent e;
    *polygons = false;
    const QLatin1StringView multi("MultiPolygon");
    for (;;) {
        if (!reader.Next(&e)) {
            *error = reader.Error();
            return false;
        }
        if (e.kind == TJsonEvent::End) return true;
        if ((e.kind == TJsonEvent::Key || (e.kind == TJsonEvent::Scalar && e.scalar == TJsonKind::String)) &&
            e.text == multi)
            *polygons = true;
    }
}

// Points mode: every position anywhere in the file is a point, in file order.
bool ReadGeoJsonPoints(const QString& text, std::vector<TImportedObject>* objects, QString* error) {
    // The stack mirrors the reader's open containers: an empty optional for an object and a shape
    // for an array. Only arrays record their items.
    TJsonReader reader(text);
    TJsonEvent e;
    std::vector<std::optional<TArrayShape>> stack; // empty for an object
    for (;;) {
        if (!reader.Next(&e)) {
            *error = reader.Error();
            return false;
        }
        auto item = [&](const TJsonEvent* scalar) {
            if (!stack.empty() && stack.back()) stack.back()->Item(scalar);
        };
        switch (e.kind) {
        case TJsonEvent::End:
            return true;
        case TJsonEvent::BeginObject:
            // A nested container counts as a non-number item of its parent, so the parent array
            // cannot be a position.
            item(nullptr);
            stack.emplace_back();
            break;
        case TJsonEvent::BeginArray: {
            item(nullptr);
            TArrayShape shape;
            shape.line = e.line;
            stack.emplace_back(shape);
            break;
        }
        case TJsonEvent::EndObject:
            stack.pop_back();
            break;
        case TJsonEvent::EndArray: {
            // The reader pairs every close with its own open, so the top entry here always holds a
            // shape.
            const TArrayShape shape = *stack.back();
            stack.pop_back();
            if (!shape.IsPosition()) break;
            TImportedObject o;
            o.Type = TFeatureType::Point;
            TMapPoint p;
            // A malformed position fails the whole read. The limit is checked before adding, so at
            // most kGeoJsonMaxObjects points are taken, and the next position fails.
            if (!shape.Point(&p, error)) return false;
            if (objects->size() >= size_t(kGeoJsonMaxObjects)) {
                *error = QStringLiteral("У файлі GeoJSON понад %1 об'єктів.").arg(kGeoJsonMaxObjects);
                return false;
            }
            o.Parts.push_back({p});
            objects->push_back(std::move(o));
            break;
        }
        case TJsonEvent::Key:
            break;
        case TJsonEvent::Scalar:
            item(&e);
            break;
        }
    }
}

// Polygon mode. The walk of the file's objects: in each object, its "type" (the first member of that
// name), the values of its first "properties" object, and the rings of its first "coordinates" (every
// array of positions is a ring) are taken; every other member is walked the same way. A "Feature" gathers
// the rings of its own geometry and of the geometries inside it into one region with its property values;
// rings outside any feature make a region of their own; other geometries are counted. Since a member may
// come before the "type" that decides what it means, every object hands its findings to the one around
// it as a list of outcomes in file order, which the outer "Feature" (or the end of the file) settles.
struct TOutcome {
    // Only Object owns a heap value, so outcomes move cheaply as they pass upwards through the
    // frames.
    enum Kind { Rings, Object, Skipped, Error } kind;
    std::vector<TMapPoints> rings;           // Rings
    std::unique_ptr<TImportedObject> object; // Object
    QString text;                            // Skipped: the type; Error: the message
};

// The rings of a "coordinates" array, as they close.
struct TCoordsArray {
    TArrayShape shape;
    // Set to false for good by the first item that is not a position, such as a bare number or a
    // nested container.
    bool allPositions = true;      // so far every item was a position
    TMapPoints ring;               // the positions, while every item is one
    QString ringError;             // the first position that is not a coordinate
    // Gathered from nested coordinate arrays when this array is not itself a ring. After the first
    // error no more rings are added.
    std::vector<TMapPoints> rings; // of the arrays inside, when this is not a ring itself
    QString error;                 // the first error of those
};

struct TFrame {
    // Chosen once, when the container opens, by ChildKind from the frame around it. Frames are
    // pushed and popped in step with the reader's brackets.
    enum Kind { WalkObject, WalkArray, Coords, Props, Compact, Ignored } kind = Ignored;
    std::vector<TOutcome> outcomes; // WalkObject, WalkArray
    // WalkObject
    QString key; // the member whose value comes next
    // These flags make only the first member of each of these names count, even when its value was
    // a scalar or was ignored.
    bool haveType = false, haveProps = false, haveCoords = false;
    QString type;
    QStringList props;
    std::vector<TMapPoints> coordsRings;
    QString coordsError;
    // Coords
    TCoordsArray coords;
    // Props and Compact: the current member's compact text; Compact: first item written
    QString compact;
    bool first = true;
};

// Moves every outcome, keeping file order, and leaves the source empty.
void Append(std::vector<TOutcome>& to, std::vector<TOutcome>&& from) {
    for (TOutcome& o : from)
        to.push_back(std::move(o));
    from.clear();
}

// A property value as the import keeps it: quotes removed, trimmed; null empty; arrays and objects as
// their compact text.
QString PropertyValue(QString value) {
    // Every double quote is removed, inside the value too. So the compact text {"a":1} is kept as
    // {a:1}.
    value.remove(QLatin1Char('"'));
    return OwnedText(value.trimmed());
}

class TPolygonWalk {
public:
    // Results are written through objects and error, so both must stay valid while Read runs.
    TPolygonWalk(std::vector<TImportedObject>* objects, QString* error) : objects_(objects), error_(error) {}

    bool Read(const QString& text) {
        TJsonReader reader(text);
        TJsonEvent e;
        for (;;) {
            if (!reader.Next(&e)) {
                *error_ = reader.Error();
                return false;
            }
            switch (e.kind) {
            case TJsonEvent::End:
                // The document has ended; the outcomes left at the root are turned into objects
                // now.
                return Settle();
            case TJsonEvent::Key:
                if (!stack_.empty()) Key(stack_.back(), e.text);
                break;
            case TJsonEvent::BeginObject:
            case TJsonEvent::BeginArray:
                Open(e);
                break;
            case TJsonEvent::EndObject:
            case TJsonEvent::EndArray:
                CloseTop();
                break;
            case TJsonEvent::Scalar:
                Scalar(e);
                break;
            }
            // tooMany_ is set when a Feature closes, so the limit stops the walk at that event,
            // before the rest of the file is read.
            if (tooMany_) {
                *error_ = QStringLiteral("У файлі GeoJSON понад %1 об'єктів.").arg(kGeoJsonMaxObjects);
                return false;
            }
        }
    }
    // Types are listed in the order first met, with their counts and a total. Two "Point" and one
    // "LineString" give 3 and "Point: 2, LineString: 1". Long type names are clipped by Shown.
    QString SkippedNote() const {
        if (skipped_.isEmpty()) return QString();
        int all = 0;
        QStringList kinds;
        for (const auto& s : skipped_) {
            all += s.second;
            kinds << QStringLiteral("%1: %2").arg(Shown(s.first)).arg(s.second);
        }
        return QStringLiteral("Пропущено об'єктів, що не є полігонами: %1 (%2).")
            .arg(all)
            .arg(kinds.join(QStringLiteral(", ")));
    }

private:
    // What a value opened inside the top frame is to its walk.
    TFrame::Kind ChildKind(bool object) const {
        // Outside any container, a value is walked.
        if (stack_.empty()) return object ? TFrame::WalkObject : TFrame::WalkArray;
        const TFrame& top = stack_.back();
        switch (top.kind) {
        case TFrame::WalkArray:
            return object ? TFrame::WalkObject : TFrame::WalkArray;
        case TFrame::WalkObject:
            // Only the first "coordinates" array of an object is read as coordinates. An object
            // value, or any later "coordinates", is skipped with everything inside it.
            // "properties" works the same way for objects.
            if (top.key == QLatin1String("coordinates"))
                return !object && !top.haveCoords ? TFrame::Coords : TFrame::Ignored;
            if (top.key == QLatin1String("properties"))
                return object && !top.haveProps ? TFrame::Props : TFrame::Ignored;
            return object ? TFrame::WalkObject : TFrame::WalkArray;
        case TFrame::Coords:
            // Nested arrays stay coordinate arrays, while an object among coordinates is ignored.
            // CloseTop then marks the array as not a ring.
            return object ? TFrame::Ignored : TFrame::Coords;
        case TFrame::Props:
        case TFrame::Compact:
            return TFrame::Compact;
        case TFrame::Ignored:
            return TFrame::Ignored;
        }
        return TFrame::Ignored;
    }

    // The comma before an item of an array being written (a member's value follows its name's colon).
    static void CompactItem(TFrame& top) {
        // A value directly after "name": takes no comma, because Key already wrote one before the
        // name. In arrays the first item takes none and each later item one, so [1,2] is written
        // "[1" then "[1,2".
        if (top.compact.endsWith(QLatin1Char(':'))) return;
        if (!top.first) top.compact += QLatin1Char(',');
        top.first = false;
    }

    // The key is copied because it stays on the frame until its value ends. A Props frame clears
    // its compact text at each member, and a Compact frame writes the name with a comma before
    // every member but the first.
    void Key(TFrame& top, const QString& key) {
        if (top.kind == TFrame::WalkObject) top.key = OwnedText(key);
        if (top.kind == TFrame::Props) top.compact.clear();
        if (top.kind == TFrame::Compact) {
            if (!top.first) top.compact += QLatin1Char(',');
            top.first = false;
            top.compact += QLatin1Char('"') + key + QStringLiteral("\":");
        }
    }

    // A member of a WalkObject whose value has been read: "type", "properties" and "coordinates" count
    // the first time only.
    static void MemberDone(TFrame& top, const TJsonEvent* scalar) {
        // The first "type" counts even when its value is not a string; the type then stays empty.
        // Later "type" members are ignored.
        if (top.key == QLatin1String("type") && !top.haveType) {
            top.haveType = true;
            if (scalar && scalar->scalar == TJsonKind::String) top.type = OwnedText(scalar->text);
        } else if (top.key == QLatin1String("properties")) {
            top.haveProps = true;
        } else if (top.key == QLatin1String("coordinates")) {
            top.haveCoords = true;
        }
        top.key.clear();
    }

    // The parent learns about the new container before the push. For a Coords parent it is a
    // non-number item; for a Compact parent it is the next item of its text.
    void Open(const TJsonEvent& e) {
        const bool object = e.kind == TJsonEvent::BeginObject;
        TFrame f;
        f.kind = ChildKind(object);
        if (!stack_.empty()) {
            TFrame& top = stack_.back();
            if (top.kind == TFrame::Coords) top.coords.shape.Item(nullptr);
            if (top.kind == TFrame::Compact) CompactItem(top);
        }
        if (f.kind == TFrame::Coords) f.coords.shape.line = e.line;
        if (f.kind == TFrame::Compact) f.compact = object ? QStringLiteral("{") : QStringLiteral("[");
        stack_.push_back(std::move(f));
    }

    void Scalar(const TJsonEvent& e) {
        if (stack_.empty()) return;
        TFrame& top = stack_.back();
        switch (top.kind) {
        case TFrame::WalkObject:
            MemberDone(top, &e);
            break;
        case TFrame::Coords:
            top.coords.shape.Item(&e);
            // A number directly inside a coordinates array makes that array a position, not a ring
            // of positions. So it is marked here as not all positions.
            Position(top.coords, false, {}, {});
            break;
        case TFrame::Props:
            // Only the values are kept, in member order, without their names; null gives an empty
            // text.
            top.props << PropertyValue(e.scalar == TJsonKind::Null ? QString() : e.text);
            break;
        case TFrame::Compact:
            CompactItem(top);
            // Decoded strings are quoted again without re-escaping; numbers, true, false and null
            // are copied as written.
            top.compact +=
                e.scalar == TJsonKind::String ? QLatin1Char('"') + e.text + QLatin1Char('"') : e.text;
            break;
        default:
            break;
        }
    }

    // An item of a coordinates array: a position (with its point) or anything else.
    static void Position(TCoordsArray& a, bool isPosition, const TMapPoint& p, const QString& pointError) {
        // An item that is not a position ends the array's chance of being a ring. Swapping with an
        // empty vector frees the ring's memory.
        if (!isPosition) {
            a.allPositions = false;
            TMapPoints().swap(a.ring);
            a.ringError.clear();
            return;
        }
        // After the first malformed position only the error is kept, and later good positions are
        // not added either.
        if (!a.allPositions) return;
        if (!pointError.isEmpty()) {
            if (a.ringError.isEmpty()) a.ringError = pointError;
            return;
        }
        if (a.ringError.isEmpty()) a.ring.push_back(p);
    }

    // Pops the frame and hands its result to the new top. Walk frames pass their outcomes to a
    // walk parent, or to the root when no parent is left. Closing any value inside a WalkObject
    // ends that member.
    void CloseTop() {
        TFrame f = std::move(stack_.back());
        stack_.pop_back();
        TFrame* parent = stack_.empty() ? nullptr : &stack_.back();
        switch (f.kind) {
        case TFrame::WalkObject:
            CloseObject(f);
            break;
        case TFrame::WalkArray:
            break;
        case TFrame::Coords:
            CloseCoords(f, parent);
            break;
        case TFrame::Props:
            if (parent && parent->kind == TFrame::WalkObject) parent->props = std::move(f.props);
            break;
        case TFrame::Compact:
            f.compact += f.compact.startsWith(QLatin1Char('{')) ? QLatin1Char('}') : QLatin1Char(']');
            if (parent && parent->kind == TFrame::Props) parent->props << PropertyValue(f.compact);
            if (parent && parent->kind == TFrame::Compact) parent->compact += f.compact;
            break;
        case TFrame::Ignored:
            // An object among the items of a coordinates array: that array is no ring.
            if (parent && parent->kind == TFrame::Coords) Position(parent->coords, false, {}, {});
            break;
        }
        if (!parent) {
            if (f.kind == TFrame::WalkObject || f.kind == TFrame::WalkArray)
                Append(root_, std::move(f.outcomes));
            return;
        }
        if (f.kind == TFrame::WalkObject || f.kind == TFrame::WalkArray) {
            if (parent->kind == TFrame::WalkObject || parent->kind == TFrame::WalkArray)
                Append(parent->outcomes, std::move(f.outcomes));
        }
        if (parent->kind == TFrame::WalkObject) MemberDone(*parent, nullptr);
    }

    // An array whose items are all positions, with at least one item, is a ring. It fails when a
    // position was malformed or it has fewer than three nodes. Otherwise the rings gathered from
    // nested arrays pass on. An empty array gives neither rings nor an error.
    void CloseCoords(TFrame& f, TFrame* parent) {
        TCoordsArray& a = f.coords;
        std::vector<TMapPoints> rings;
        QString error;
        if (a.allPositions && a.shape.items > 0) {
            if (!a.ringError.isEmpty())
                error = a.ringError;
            else if (a.ring.size() < 3)
                error = PointError(a.shape.line, QStringLiteral("контур має менше трьох вузлів"));
            else {
                a.ring.shrink_to_fit();
                rings.push_back(std::move(a.ring));
            }
        } else {
            rings = std::move(a.rings);
            error = a.error;
        }
        if (!parent) return;
        if (parent->kind == TFrame::WalkObject) {
            // The first "coordinates" of an object.
            parent->coordsRings = std::move(rings);
            parent->coordsError = error;
            return;
        }
        // Example: in [[[0,0],[1,0],[1,1],[0,0]]] each [x,y] closes as a position of the ring
        // array. The ring array closes as a ring of 4 and, as no position, turns the outer array
        // into a holder of rings. The outer array then hands its single ring to the object.
        if (parent->kind != TFrame::Coords) return;
        TCoordsArray& up = parent->coords;
        if (a.shape.IsPosition()) {
            TMapPoint p;
            QString why;
            a.shape.Point(&p, &why);
            Position(up, true, p, why);
        } else {
            Position(up, false, {}, {});
        }
        // The first error in a nested array wins; once one is held, the parent drops every later
        // ring.
        if (up.error.isEmpty()) {
            if (!error.isEmpty())
                up.error = error;
            else
                for (TMapPoints& r : rings)
                    up.rings.push_back(std::move(r));
        }
    }

    void CloseObject(TFrame& f) {
        std::vector<TOutcome> own;
        // The object's own coordinates are placed before the outcomes of objects nested in it. A
        // Polygon or MultiPolygon gives an error or rings, and any other type with coordinates is
        // skipped as its type, or as "?" when it has none.
        const bool polygon = f.type == QLatin1String("Polygon") || f.type == QLatin1String("MultiPolygon");
        if (f.haveCoords && polygon) {
            if (!f.coordsError.isEmpty())
                own.push_back({TOutcome::Error, {}, nullptr, f.coordsError});
            else if (!f.coordsRings.empty())
                own.push_back({TOutcome::Rings, std::move(f.coordsRings), nullptr, {}});
        } else if (f.haveCoords) {
            own.push_back({TOutcome::Skipped, {}, nullptr, f.type.isEmpty() ? QStringLiteral("?") : f.type});
        }
        Append(own, std::move(f.outcomes));
        // Only a Feature settles outcomes. Other objects pass everything up unchanged.
        if (f.type != QLatin1String("Feature")) {
            f.outcomes = std::move(own);
            return;
        }
        // All rings of a Feature, its own and those of geometries inside it, become the parts of
        // one region with its property values. Errors, skipped types and nested Feature objects
        // pass up as they are. A Feature without rings adds nothing, and its properties are
        // dropped.
        auto feature = std::make_unique<TImportedObject>();
        feature->Values = f.props;
        std::vector<TOutcome> rest;
        for (TOutcome& o : own) {
            if (o.kind == TOutcome::Rings) {
                for (TMapPoints& r : o.rings)
                    feature->Parts.push_back(std::move(r));
            } else {
                rest.push_back(std::move(o));
            }
        }
        if (!feature->Parts.empty()) {
            if (++objectCount_ > kGeoJsonMaxObjects) tooMany_ = true;
            rest.push_back({TOutcome::Object, {}, std::move(feature), {}});
        }
        f.outcomes = std::move(rest);
    }

    bool Settle() {
        // Outcomes are handled in file order. The first error fails the read, and ReadGeoJson then
        // clears any objects already added. Loose rings become regions without values.
        for (TOutcome& o : root_) {
            switch (o.kind) {
            case TOutcome::Error:
                *error_ = o.text;
                return false;
            case TOutcome::Rings: {
                TImportedObject object;
                object.Parts = std::move(o.rings);
                objects_->push_back(std::move(object));
                break;
            }
            case TOutcome::Object:
                objects_->push_back(std::move(*o.object));
                break;
            case TOutcome::Skipped:
                Skip(o.text);
                break;
            }
            // Loose rings count towards the same limit as features.
            if (objects_->size() > size_t(kGeoJsonMaxObjects)) {
                *error_ = QStringLiteral("У файлі GeoJSON понад %1 об'єктів.").arg(kGeoJsonMaxObjects);
                return false;
            }
        }
        return true;
    }

    // A linear search over the types met so far keeps the order in which they first appeared.
    void Skip(const QString& type) {
        for (auto& s : skipped_)
            if (s.first == type) {
                ++s.second;
                return;
            }
        skipped_ << qMakePair(type, 1);
    }

    std::vector<TImportedObject>* objects_;
    QString* error_;
    std::vector<TFrame> stack_;
    std::vector<TOutcome> root_;
    QList<QPair<QString, int>> skipped_;
    qint64 objectCount_ = 0;
    bool tooMany_ = false;
};

} // namespace

namespace {

// The same message form as CoordinateFileTooLarge, naming the GeoJSON limit in whole mebibytes.
QString GeoJsonTooLarge(const QString& path) {
    return kCoordMsgCannotOpen + path + QStringLiteral("\".\r") +
           QStringLiteral("Файл GeoJSON завеликий: найбільше %1 МБ.").arg(kGeoJsonMaxBytes >> 20);
}

bool ReadGeoJson(const QString& text, const QString& path, std::vector<TImportedObject>* objects,
                 QString* error, QString* note) {
    // *note is cleared first and *objects on any failure, so callers never see a partial result.
    objects->clear();
    if (note) note->clear();
    // The limit is applied to the length of the decoded text in QString characters, before either
    // pass.
    if (text.size() > kGeoJsonMaxBytes) {
        *error = GeoJsonTooLarge(path);
        return false;
    }
    // Two passes over the text, neither building a tree: the first checks the document and finds whether it
    // names "MultiPolygon", the second takes the objects.
    bool polygons = false;
    QString why;
    if (!ScanGeoJson(text, &polygons, &why)) {
        *error = kCoordMsgCannotOpen + path + QStringLiteral("\".\r") + why;
        return false;
    }
    bool ok = false;
    if (polygons) {
        TPolygonWalk walk(objects, error);
        ok = walk.Read(text);
        // The note about skipped non-polygon objects is produced only when the polygon walk
        // succeeds.
        if (ok && note) *note = walk.SkippedNote();
    } else {
        ok = ReadGeoJsonPoints(text, objects, error);
    }
    if (!ok) objects->clear();
    return ok;
}

} // namespace

bool ReadGeoJsonText(const QString& text, std::vector<TImportedObject>* objects, QString* error,
                     QString* note) {
    // The same reading as for a file, with no path to name in messages.
    return ReadGeoJson(text, QString(), objects, error, note);
}

bool ReadGeoJsonFile(const QString& path, std::vector<TImportedObject>* objects, QString* error,
                     QString* note) {
    objects->clear();
    if (note) note->clear();
    QString text;
    // A text over the limit gets the GeoJSON-specific message here. A file that cannot be opened
    // falls through to the generic message after the switch.
    switch (ReadCoordinateText(path, &text)) {
    case TBoundedRead::Ok:
        return ReadGeoJson(text, path, objects, error, note);
    case TBoundedRead::TooLarge:
        *error = GeoJsonTooLarge(path);
        return false;
    case TBoundedRead::NotAFile:
        *error = CoordinateFileNotAFile(path);
        return false;
    case TBoundedRead::CannotOpen:
        break;
    }
    *error = kCoordMsgCannotOpen + path + QStringLiteral("\".");
    return false;
}

// ---- IN4

namespace {

struct TIn4Item {
    QString key, value;
};

// Splits a line into items at commas and at the first '=' of each item; keys are trimmed and
// upper-cased. A quoted value may hold commas and \" escapes, and any text after its closing quote
// up to the next comma is appended as it is. Example: N=12, X=5412.3 gives (N,12) and (X,5412.3).
// A key without '=', such as SR in "SR,SC=1", keeps an empty value.
bool SplitIn4Items(const QString& line, QList<TIn4Item>* items, QString* error) {
    items->clear();
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        TIn4Item item;
        while (i < n && line[i] != QLatin1Char('=') && line[i] != QLatin1Char(','))
            item.key += line[i++];
        item.key = item.key.trimmed().toUpper();
        if (i < n && line[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && line[i] == QLatin1Char(' '))
                ++i;
            if (i < n && line[i] == QLatin1Char('"')) {
                ++i;
                bool closed = false;
                while (i < n) {
                    if (line[i] == QLatin1Char('\\') && i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        item.value += QLatin1Char('"');
                        i += 2;
                    } else if (line[i] == QLatin1Char('"')) {
                        ++i;
                        closed = true;
                        break;
                    } else {
                        item.value += line[i++];
                    }
                }
                // An unclosed quote fails the whole line, naming the key it belongs to.
                if (!closed) {
                    *error = QStringLiteral("значення \"%1\" не закрито лапками").arg(item.key);
                    return false;
                }
                while (i < n && line[i] != QLatin1Char(','))
                    item.value += line[i++];
            } else {
                while (i < n && line[i] != QLatin1Char(','))
                    item.value += line[i++];
                item.value = item.value.trimmed();
            }
        }
        if (i < n) ++i; // the ","
        // Empty pieces such as ",," produce no item.
        if (!item.key.isEmpty() || !item.value.isEmpty()) items->push_back(item);
    }
    return true;
}

// The first item with that key wins. found tells an empty value apart from an absent key.
QString ValueOf(const QList<TIn4Item>& items, const QString& key, bool* found = nullptr) {
    for (const TIn4Item& i : items)
        if (i.key == key) {
            if (found) *found = true;
            return i.value;
        }
    if (found) *found = false;
    return QString();
}

enum class TIn4Section { None, Block, Plot, Parcel, Neighbour };

struct TIn4Reader {
    std::vector<TImportedObject>* objects;
    TIn4Section section = TIn4Section::None;
    // Set by a block section and kept across the plots that follow it, until the next block header
    // clears them. Their concatenation starts PARAM1.
    QString DS{}, SD{}, BC{};
    QList<QPair<QString, QString>> plotValues{}; // in the order met
    TMapPoints nodes{};
    QStringList nodeNames{};

    // A repeated field keeps its first position in the list but takes the latest value.
    void Set(const QString& field, const QString& value) {
        for (auto& v : plotValues)
            if (v.first == field) {
                v.second = value;
                return;
            }
        plotValues << qMakePair(field, value);
    }

    void FinishSection() {
        // A plot with one node is padded to three copies, and one with two nodes gets the first
        // node again, so at least three points reach BuildFeatureFromPoints. The object is added
        // only when that call gives parts.
        if (section == TIn4Section::Plot && !nodes.empty()) {
            TMapPoints ring = nodes;
            if (ring.size() == 1) {
                ring.push_back(ring.front());
                ring.push_back(ring.front());
            } else if (ring.size() == 2) {
                ring.push_back(ring.front());
            }
            TImportedObject o;
            if (auto f = BuildFeatureFromPoints(ToolDrawRegion, ring, TMapStyle())) o.Parts = f->Parts;
            if (!o.Parts.empty()) {
                QList<QPair<QString, QString>> params, named;
                for (const auto& v : plotValues)
                    (v.first.startsWith(QLatin1String("PARAM")) ? params : named) << v;
                // PARAM fields come first, sorted by name, then the others in the order met. Met
                // as PARAM2, SC, PARAM1, they are kept as PARAM1, PARAM2, SC.
                std::sort(params.begin(), params.end());
                o.NamedValues = params + named;
                o.NodeNames = nodeNames;
                objects->push_back(o);
            }
        }
        // Every section end resets the plot state, even for sections that build nothing.
        section = TIn4Section::None;
        plotValues.clear();
        nodes.clear();
        nodeNames.clear();
    }

    void PlotItems(const QList<TIn4Item>& items) {
        for (const TIn4Item& it : items) {
            const QString& k = it.key;
            if (k == QLatin1String("SC")) {
                // left(3) plus mid(3,4) is the first seven characters of the SC value. With DS
                // "12", SD "34" and SC "5678901XYZ", PARAM1 becomes "12345678901".
                Set(QStringLiteral("PARAM1"), DS + SD + it.value.left(3) + it.value.mid(3, 4));
                Set(k, it.value);
            } else if (k == QLatin1String("AD")) {
                Set(QStringLiteral("PARAM2"), it.value);
            } else if (k == QLatin1String("NM")) {
                Set(QStringLiteral("PARAM3"), it.value);
            } else if (k == QLatin1String("AS")) {
                Set(QStringLiteral("PARAM4"), it.value);
            } else if (k == QLatin1String("TD") || k == QLatin1String("PZ")) {
                // The third comma-separated piece, or an empty text when there is none. A value
                // can hold commas only when it was quoted, so TD="a,b,c" gives "c".
                Set(k, it.value.split(QLatin1Char(',')).value(2));
            } else if (k == QLatin1String("LE")) {
                // LE values are cut to 250 characters; keys not listed here are ignored.
                Set(k, it.value.left(250));
            } else if (k == QLatin1String("DS") || k == QLatin1String("SD") || k == QLatin1String("BC") ||
                       k == QLatin1String("TX") || k == QLatin1String("AU") || k == QLatin1String("KZ") ||
                       k == QLatin1String("CV")) {
                Set(k, it.value);
            }
        }
    }
};

} // namespace

bool ReadIn4Text(const QString& text, std::vector<TImportedObject>* objects, QString* error,
                 QString* errorCaption, QString* note) {
    objects->clear();
    if (note) note->clear();
    // r holds the section state across lines and adds finished plots to *objects directly.
    TIn4Reader r{objects};
    QStringList skippedLines; // of plot nodes whose X or Y does not convert
    const QStringList lines = SplitTextLines(text);
    auto fail = [&](int line, const QString& why) {
        *error = kIn4MsgBuild + QStringLiteral("\rРядок %1: ").arg(line + 1) + why;
        if (errorCaption) *errorCaption = kIn4Caption;
        objects->clear();
        return false;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Blank lines and lines starting with '#' are skipped; a line that splits into no items is
        // skipped too.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        QList<TIn4Item> items;
        QString why;
        if (!SplitIn4Items(line, &items, &why)) return fail(i, why);
        if (items.isEmpty()) continue;
        const QString first = items.front().key;
        TIn4Section starts = TIn4Section::None;
        // A plot starts on a first key of SR, or on any line containing both "SR," and "SC=". Each
        // new section ends the previous one, so a plot is built when the next header or the end of
        // the text arrives.
        if (first == QLatin1String("BL"))
            starts = TIn4Section::Block;
        else if (first == QLatin1String("SR") ||
                 (line.contains(QLatin1String("SR,")) && line.contains(QLatin1String("SC="))))
            starts = TIn4Section::Plot;
        else if (first == QLatin1String("CL"))
            starts = TIn4Section::Parcel;
        else if (first == QLatin1String("NB"))
            starts = TIn4Section::Neighbour;
        // The section is switched before the items are read, so the items on a header line belong
        // to the section it opens.
        if (starts != TIn4Section::None) {
            r.FinishSection();
            r.section = starts;
            if (starts == TIn4Section::Block) r.DS = r.SD = r.BC = QString();
        }
        // Node lines are read only inside a plot and are ignored elsewhere.
        if (first == QLatin1String("N") && starts == TIn4Section::None) {
            if (r.section != TIn4Section::Plot) continue;
            bool hasX = false, hasY = false;
            const QString x = ValueOf(items, QStringLiteral("X"), &hasX);
            const QString y = ValueOf(items, QStringLiteral("Y"), &hasY);
            TMapPoint p;
            // The axes are swapped: the Y value becomes the map point's x and the X value its y. A
            // node missing either key, or with a value that does not parse, is skipped and its
            // line number noted instead of failing.
            if (!hasX || !hasY || !ParseCoordinateValue(y, &p.x, &why) ||
                !ParseCoordinateValue(x, &p.y, &why)) {
                skippedLines << QString::number(i + 1);
                continue;
            }
            r.nodes.push_back(p);
            r.nodeNames << items.front().value;
            continue;
        }
        // Block lines update only the keys they contain. Parcel and neighbour sections are
        // recognised but their lines are not used.
        if (r.section == TIn4Section::Block) {
            bool found = false;
            QString v = ValueOf(items, QStringLiteral("DS"), &found);
            if (found) r.DS = v;
            v = ValueOf(items, QStringLiteral("SD"), &found);
            if (found) r.SD = v;
            v = ValueOf(items, QStringLiteral("BC"), &found);
            if (found) r.BC = v;
        } else if (r.section == TIn4Section::Plot) {
            r.PlotItems(items);
        }
    }
    // Ends the last open section, so a plot at the end of the text is built.
    r.FinishSection();
    if (note && !skippedLines.isEmpty()) {
        // At most ten line numbers are listed, and "..." marks that more were skipped.
        const qsizetype shown = 10;
        QString shownLines = skippedLines.mid(0, shown).join(QStringLiteral(", "));
        if (skippedLines.size() > shown) shownLines += QStringLiteral(", ...");
        *note = QStringLiteral("Пропущено вузлів, координати яких не прочитано: %1 (рядки %2).")
                    .arg(skippedLines.size())
                    .arg(shownLines);
    }
    return true;
}

bool ReadIn4File(const QString& path, std::vector<TImportedObject>* objects, QString* error,
                 QString* errorCaption, QString* note) {
    objects->clear();
    if (note) note->clear();
    QString text;
    // File errors get the general error caption, unlike content errors, which get the IN4 caption
    // from ReadIn4Text.
    if (const TBoundedRead read = ReadCoordinateText(path, &text); read != TBoundedRead::Ok) {
        *error = read == TBoundedRead::TooLarge   ? CoordinateFileTooLarge(path)
                 : read == TBoundedRead::NotAFile ? CoordinateFileNotAFile(path)
                                                  : kCoordMsgNoAccess + path + QLatin1Char('"');
        if (errorCaption) *errorCaption = kCaptionError;
        return false;
    }
    return ReadIn4Text(text, objects, error, errorCaption, note);
}

// ---- exports

QString CoordExportMenuText(TCoordExport layout) {
    switch (layout) {
    case TCoordExport::XSemicolonY:
        return QStringLiteral("Координати в буфер обміну (X;Y)");
    case TCoordExport::NumberXY:
        return QStringLiteral("Координати в буфер обміну (№,X,Y)");
    case TCoordExport::YSemicolonX:
        return QStringLiteral("Координати в буфер обміну (Y,X) як у ХМЛ");
    case TCoordExport::ZNumberYX:
        return QStringLiteral("Координати у буфер обміну (№ Y X Z)");
    case TCoordExport::PartsNumberXY:
        return QStringLiteral("Координати в буфер обміну (№,Y,X) + частини");
    }
    // A value outside the enumeration gives an empty text.
    return QString();
}

namespace {

QString Coord(double v) {
    // Values are rounded to four decimals first and then written with the pattern.
    return FormatFloatPattern(QStringLiteral("0.####"), RoundTo4(v));
}

} // namespace

QByteArray CoordinatesClipboardBytes(const std::vector<TMapPoints>& parts, TCoordExport layout) {
    // One UTF-8 text, line by line (a list of a million lines costs several times the text).
    QByteArray text;
    bool first = true;
    // Lines are joined with CRLF, and none follows the last line.
    auto line = [&](const QString& l) {
        if (!first) text += "\r\n";
        first = false;
        text += l.toUtf8();
    };
    // Numbering runs from 1 across all parts. Only PartsNumberXY numbers each part from 1 again.
    int running = 0;
    for (size_t r = 0; r < parts.size(); ++r)
        for (size_t n = 0; n < parts[r].size(); ++n) {
            ++running;
            const QString x = Coord(parts[r][n].x), y = Coord(parts[r][n].y);
            switch (layout) {
            case TCoordExport::XSemicolonY:
                line(x + QStringLiteral("; ") + y);
                break;
            case TCoordExport::NumberXY:
                line(QString::number(running) + QLatin1Char(',') + x + QLatin1Char(',') + y);
                break;
            case TCoordExport::YSemicolonX:
                line(y + QStringLiteral("; ") + x);
                break;
            case TCoordExport::ZNumberYX:
                // Each line is "z", the running number, then Y, X and a fixed 0, separated by
                // blanks; for the third node this gives "z3 y x 0".
                line(QLatin1Char('z') + QString::number(running) + QLatin1Char(' ') + y + QLatin1Char(' ') +
                     x + QStringLiteral(" 0"));
                break;
            case TCoordExport::PartsNumberXY:
                // A marker line goes before the first node of each part after the first, and empty
                // parts give none. Parts of 2 and 1 nodes give "1,x,y", "2,x,y", "nextpart",
                // "1,x,y".
                if (r > 0 && n == 0) line(QStringLiteral("nextpart"));
                line(QString::number(n + 1) + QLatin1Char(',') + x + QLatin1Char(',') + y);
                break;
            }
        }
    return text;
}

QString CoordinatesClipboardText(const std::vector<TMapPoints>& parts, TCoordExport layout) {
    // The same lines as the byte form, decoded back from UTF-8.
    return QString::fromUtf8(CoordinatesClipboardBytes(parts, layout));
}

QByteArray CoordinatesGeoJson(const std::vector<TMapPoints>& parts) {
    // All parts become the rings of a single polygon in one MultiPolygon, written x first. Parts
    // of 2 and 1 nodes give [[[[x,y],[x,y]],[[x,y]]]].
    QString t = QStringLiteral("{\"type\":\"MultiPolygon\",\"coordinates\":[[[");
    bool first = true;
    for (size_t r = 0; r < parts.size(); ++r)
        for (size_t n = 0; n < parts[r].size(); ++n) {
            // "],[" starts a new ring only when something was written before, so an empty first
            // part leaves no empty ring. An empty list gives [[[]]].
            if (!first) t += r > 0 && n == 0 ? QStringLiteral("],[") : QStringLiteral(",");
            first = false;
            t += QLatin1Char('[') + Coord(parts[r][n].x) + QLatin1Char(',') + Coord(parts[r][n].y) +
                 QLatin1Char(']');
        }
    // The properties always name SC63, whatever the parts hold.
    t += QStringLiteral("]]],\"properties\":{\"coordSys\":\"SC63\"}}");
    return t.toUtf8();
}

bool WriteCoordinatesGeoJson(const QString& path, const std::vector<TMapPoints>& parts, QString* error) {
    // On failure *error, when given, gets the no-access message with the path.
    if (!WriteFileAtomic(path, CoordinatesGeoJson(parts))) {
        if (error) *error = kCoordMsgNoAccess + path + QLatin1Char('"');
        return false;
    }
    return true;
}
