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

QString Shown(const QString& text) {
    return text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
}

} // namespace

bool ParseCoordinateValue(const QString& text, double* value, QString* error, bool allowExponent) {
    const QString t = text.trimmed();
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (t.isEmpty()) return fail(QStringLiteral("відсутнє значення координати"));
    static const QRegularExpression numberLike(QStringLiteral("^-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?$"));
    const bool looksNumeric = numberLike.match(t).hasMatch();
    const bool hasExponent = t.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    if (!looksNumeric || (hasExponent && !allowExponent))
        return fail(QStringLiteral("\"%1\" не є числом").arg(Shown(t)));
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
    if (!ok || intDigits > 15 || allDigits > 20 || !std::isfinite(v) || std::fabs(v) >= 1e15)
        return fail(QStringLiteral("\"%1\" не є допустимим значенням координати").arg(Shown(t)));
    *value = v;
    return true;
}

// ---- coordinate text lines

const QStringList& CoordLayoutNames() {
    static const QStringList names{
        QStringLiteral("Текстовий файл (Х,  У)"), QStringLiteral("Текстовий файл (Ім'я,  Х,  У)"),
        QStringLiteral("Текстовий файл (Х  У)"), QStringLiteral("Текстовий файл (Ім'я  Х  У)"),
        QStringLiteral("Автоматично")};
    return names;
}

QString CoordTextFileFilter() {
    QStringList filters;
    for (const QString& n : CoordLayoutNames())
        filters << n + QStringLiteral(" (*.txt *.csv)");
    return filters.join(QStringLiteral(";;"));
}

QString NormaliseCoordinateLine(const QString& line) {
    QString s = line.trimmed();
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QStringLiteral("  "), QStringLiteral(" "));
    s.replace(QLatin1Char(';'), QLatin1Char(','));
    s.replace(QStringLiteral(", "), QStringLiteral(","));
    return s;
}

int DetectCoordinateLayout(const QString& s) {
    if (s.contains(QLatin1Char(' ')))
        return s.count(QLatin1Char(' ')) == 1 ? CoordLayoutXSpaceY : CoordLayoutNameXSpaceY;
    if (s.contains(QLatin1Char(',')))
        return s.count(QLatin1Char(',')) == 1 ? CoordLayoutXY : CoordLayoutNameXY;
    return 0;
}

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
    if (blanks) {
        p.XText.replace(QLatin1Char(','), QLatin1Char('.'));
        p.YText.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    if (!ParseCoordinateValue(p.XText, &p.Point.x, error) ||
        !ParseCoordinateValue(p.YText, &p.Point.y, error))
        return false;
    *pair = p;
    return true;
}

bool ReadCoordinateLines(const QStringList& lines, int layout, TCoordTextSource source,
                         std::vector<TCoordTextPair>* pairs, QString* error, int* usedLayout) {
    pairs->clear();
    int used = layout == CoordLayoutAuto ? 0 : layout;
    for (int i = 0; i < lines.size(); ++i) {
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

QStringList SplitTextLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool ReadCoordinateTextFile(const QString& path, QString* text) {
    bool ok = false;
    const QByteArray bytes = ReadFileBytes(path, &ok);
    if (!ok) return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString t = utf8(bytes);
    if (utf8.hasError())
        t = FromCp1251(bytes);
    else if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    *text = t;
    return true;
}

// ---- rings of pairs

bool BuildRingsFromPairs(const std::vector<TMapPoint>& pairs, std::vector<TMapPoints>* rings,
                         QString* error) {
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
    if (rings->size() == 1) CloseRing(rings->front());
    for (size_t i = 0; i < rings->size(); ++i)
        if ((*rings)[i].size() < 3) {
            if (error) *error = QStringLiteral("контур %1 має менше трьох вузлів").arg(i + 1);
            rings->clear();
            return false;
        }
    return true;
}

bool ReadTextCoordinateFile(const QString& path, int layout, std::vector<TImportedObject>* objects,
                            QString* error) {
    objects->clear();
    QString text;
    if (!ReadCoordinateTextFile(path, &text)) {
        *error = kCoordMsgCannotOpen + path + QStringLiteral("\".");
        return false;
    }
    std::vector<TCoordTextPair> pairs;
    if (!ReadCoordinateLines(SplitTextLines(text), layout, TCoordTextSource::File, &pairs, error))
        return false;
    if (pairs.empty()) return true;
    std::vector<TMapPoint> points;
    for (const TCoordTextPair& p : pairs)
        points.push_back(p.Point);
    TImportedObject object;
    QString why;
    if (!BuildRingsFromPairs(points, &object.Parts, &why)) {
        *error = CommandFailureText(kCoordMsgNewObject, why);
        return false;
    }
    if (object.Parts.empty()) return true;
    for (const TCoordTextPair& p : pairs)
        if (p.Point.x != 0.0 && p.Point.x != -99999.0) object.NodeNames << p.Name;
    objects->push_back(object);
    return true;
}

// ---- GeoJSON

namespace {

struct TJson {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    QString text; // string value, number as written, "true"/"false"
    int line = 1;
    std::vector<TJson> items;
    std::vector<std::pair<QString, TJson>> members;

    const TJson* Member(const QString& name) const {
        for (const auto& m : members)
            if (m.first == name) return &m.second;
        return nullptr;
    }
    QString StringMember(const QString& name) const {
        const TJson* m = Member(name);
        return m && m->kind == String ? m->text : QString();
    }
};

class TJsonReader {
public:
    explicit TJsonReader(const QString& text) : s_(text) {}

    bool Read(TJson* root) {
        SkipBlanks();
        if (!Value(root, 0)) return false;
        SkipBlanks();
        if (pos_ < s_.size()) return Fail(QStringLiteral("зайвий текст після кінця документа"));
        return true;
    }
    QString Error() const { return QStringLiteral("Рядок %1: ").arg(line_) + error_; }

private:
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
    bool Value(TJson* v, int depth) {
        if (depth > 256) return Fail(QStringLiteral("завелика вкладеність"));
        SkipBlanks();
        if (pos_ >= s_.size()) return Fail(QStringLiteral("несподіваний кінець файлу"));
        v->line = line_;
        const QChar c = s_[pos_];
        if (c == QLatin1Char('{')) {
            v->kind = TJson::Object;
            ++pos_;
            SkipBlanks();
            if (pos_ < s_.size() && s_[pos_] == QLatin1Char('}')) {
                ++pos_;
                return true;
            }
            for (;;) {
                SkipBlanks();
                QString key;
                if (pos_ >= s_.size() || s_[pos_] != QLatin1Char('"'))
                    return Fail(QStringLiteral("очікується назва члена"));
                if (!StringText(&key) || !Expect(QLatin1Char(':'))) return false;
                TJson member;
                if (!Value(&member, depth + 1)) return false;
                v->members.emplace_back(key, std::move(member));
                SkipBlanks();
                if (pos_ < s_.size() && s_[pos_] == QLatin1Char(',')) {
                    ++pos_;
                    continue;
                }
                v->members.shrink_to_fit();
                return Expect(QLatin1Char('}'));
            }
        }
        if (c == QLatin1Char('[')) {
            v->kind = TJson::Array;
            ++pos_;
            SkipBlanks();
            if (pos_ < s_.size() && s_[pos_] == QLatin1Char(']')) {
                ++pos_;
                return true;
            }
            for (;;) {
                TJson item;
                if (!Value(&item, depth + 1)) return false;
                v->items.push_back(std::move(item));
                SkipBlanks();
                if (pos_ < s_.size() && s_[pos_] == QLatin1Char(',')) {
                    ++pos_;
                    continue;
                }
                v->items.shrink_to_fit();
                return Expect(QLatin1Char(']'));
            }
        }
        if (c == QLatin1Char('"')) {
            v->kind = TJson::String;
            return StringText(&v->text);
        }
        for (const char* word : {"true", "false", "null"}) {
            const QLatin1StringView w(word);
            if (QStringView(s_).mid(pos_, w.size()) == w) {
                pos_ += w.size();
                v->kind = w == QLatin1String("null") ? TJson::Null : TJson::Bool;
                v->text = w;
                return true;
            }
        }
        const qsizetype end = NumberEnd(pos_);
        if (end > pos_) {
            v->kind = TJson::Number;
            // The number's text stays in the document (no copy): the tree never outlives the text, and
            // every text that leaves the reader is copied (OwnedText).
            v->text = QString::fromRawData(s_.constData() + pos_, end - pos_);
            pos_ = end;
            return true;
        }
        return Fail(QStringLiteral("незрозуміле значення \"%1\"").arg(Shown(s_.mid(pos_, 20))));
    }
    static bool Digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    // The end of the number that starts at `from` (-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?), or
    // `from` when none starts there. It looks only at the number's own characters, so reading a file
    // stays linear in its length.
    qsizetype NumberEnd(qsizetype from) const {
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
            if (c == QLatin1Char('\n')) return Fail(QStringLiteral("рядок тексту не закрито лапками"));
            if (c != QLatin1Char('\\')) {
                t += c;
                continue;
            }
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
    QString error_;
};

// A copy of its own of a text that may point into the document.
QString OwnedText(const QString& text) {
    return QString(text.constData(), text.size());
}

bool AnyStringIs(const TJson& v, const QString& word) {
    if (v.kind == TJson::String) return v.text == word;
    for (const TJson& i : v.items)
        if (AnyStringIs(i, word)) return true;
    for (const auto& m : v.members)
        if (m.first == word || AnyStringIs(m.second, word)) return true;
    return false;
}

bool IsPosition(const TJson& v) {
    if (v.kind != TJson::Array || v.items.size() < 2 || v.items.size() > 3) return false;
    for (const TJson& i : v.items)
        if (i.kind != TJson::Number) return false;
    return true;
}

bool PositionPoint(const TJson& v, TMapPoint* p, QString* error) {
    QString why;
    if (!ParseCoordinateValue(v.items[0].text, &p->x, &why, true) ||
        !ParseCoordinateValue(v.items[1].text, &p->y, &why, true)) {
        *error = CommandFailureText(kCoordMsgNewObject, QStringLiteral("Рядок %1: ").arg(v.line) + why);
        return false;
    }
    return true;
}

QString CompactJson(const TJson& v) {
    switch (v.kind) {
    case TJson::String:
        return QLatin1Char('"') + v.text + QLatin1Char('"');
    case TJson::Array: {
        QStringList items;
        for (const TJson& i : v.items)
            items << CompactJson(i);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case TJson::Object: {
        QStringList members;
        for (const auto& m : v.members)
            members << QLatin1Char('"') + m.first + QStringLiteral("\":") + CompactJson(m.second);
        return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    default:
        return v.text;
    }
}

// Every array of positions is a ring.
bool CollectRings(const TJson& v, std::vector<TMapPoints>* rings, QString* error) {
    if (v.kind != TJson::Array) return true;
    bool allPositions = !v.items.empty();
    for (const TJson& i : v.items)
        allPositions = allPositions && IsPosition(i);
    if (allPositions) {
        TMapPoints ring;
        for (const TJson& i : v.items) {
            TMapPoint p;
            if (!PositionPoint(i, &p, error)) return false;
            ring.push_back(p);
        }
        if (ring.size() < 3) {
            *error = CommandFailureText(
                kCoordMsgNewObject, QStringLiteral("Рядок %1: контур має менше трьох вузлів").arg(v.line));
            return false;
        }
        rings->push_back(ring);
        return true;
    }
    for (const TJson& i : v.items)
        if (!CollectRings(i, rings, error)) return false;
    return true;
}

struct TGeoJsonWalk {
    std::vector<TImportedObject>* objects;
    QString* error;
    // Geometries a polygon file holds besides its polygons, by type in the order met.
    QList<QPair<QString, int>> skipped{};

    void Skip(const QString& type) {
        for (auto& s : skipped)
            if (s.first == type) {
                ++s.second;
                return;
            }
        skipped << qMakePair(type, 1);
    }
    QString SkippedNote() const {
        if (skipped.isEmpty()) return QString();
        int all = 0;
        QStringList kinds;
        for (const auto& s : skipped) {
            all += s.second;
            kinds << QStringLiteral("%1: %2").arg(Shown(s.first)).arg(s.second);
        }
        return QStringLiteral("Пропущено об'єктів, що не є полігонами: %1 (%2).")
            .arg(all)
            .arg(kinds.join(QStringLiteral(", ")));
    }

    bool Points(const TJson& v) {
        if (IsPosition(v)) {
            TMapPoint p;
            if (!PositionPoint(v, &p, error)) return false;
            TImportedObject o;
            o.Type = TFeatureType::Point;
            o.Parts.push_back({p});
            objects->push_back(o);
            return true;
        }
        for (const TJson& i : v.items)
            if (!Points(i)) return false;
        for (const auto& m : v.members)
            if (!Points(m.second)) return false;
        return true;
    }

    bool Polygons(const TJson& v, TImportedObject* feature) {
        if (v.kind == TJson::Array) {
            for (const TJson& i : v.items)
                if (!Polygons(i, feature)) return false;
            return true;
        }
        if (v.kind != TJson::Object) return true;
        const QString type = v.StringMember(QStringLiteral("type"));
        std::unique_ptr<TImportedObject> own;
        if (type == QLatin1String("Feature")) {
            own = std::make_unique<TImportedObject>();
            feature = own.get();
            if (const TJson* props = v.Member(QStringLiteral("properties"));
                props && props->kind == TJson::Object)
                for (const auto& m : props->members) {
                    QString value = m.second.kind == TJson::Null ? QString()
                                    : m.second.kind == TJson::Array || m.second.kind == TJson::Object
                                        ? CompactJson(m.second)
                                        : m.second.text;
                    value.remove(QLatin1Char('"'));
                    feature->Values << OwnedText(value.trimmed());
                }
        }
        const TJson* coords = v.Member(QStringLiteral("coordinates"));
        if (coords && (type == QLatin1String("Polygon") || type == QLatin1String("MultiPolygon"))) {
            std::vector<TMapPoints> rings;
            if (!CollectRings(*coords, &rings, error)) return false;
            if (feature) {
                feature->Parts.insert(feature->Parts.end(), rings.begin(), rings.end());
            } else if (!rings.empty()) {
                TImportedObject o;
                o.Parts = rings;
                objects->push_back(o);
            }
        } else if (coords) {
            // Points and lines have no place among the regions of a polygon file: counted and named.
            Skip(type.isEmpty() ? QStringLiteral("?") : type);
        }
        for (const auto& m : v.members)
            if (m.first != QLatin1String("properties") && m.first != QLatin1String("coordinates"))
                if (!Polygons(m.second, feature)) return false;
        if (own && !own->Parts.empty()) objects->push_back(std::move(*own));
        return true;
    }
};

} // namespace

namespace {

QString GeoJsonTooLarge(const QString& path) {
    return kCoordMsgCannotOpen + path + QStringLiteral("\".\r") +
           QStringLiteral("Файл GeoJSON завеликий: найбільше %1 МБ.").arg(kGeoJsonMaxBytes >> 20);
}

bool ReadGeoJson(const QString& text, const QString& path, std::vector<TImportedObject>* objects,
                 QString* error, QString* note) {
    objects->clear();
    if (note) note->clear();
    // The tree of a document takes some fifteen times its size: larger files are refused before it is built.
    if (text.size() > kGeoJsonMaxBytes) {
        *error = GeoJsonTooLarge(path);
        return false;
    }
    TJson root;
    TJsonReader reader(text);
    if (!reader.Read(&root)) {
        *error = kCoordMsgCannotOpen + path + QStringLiteral("\".\r") + reader.Error();
        return false;
    }
    TGeoJsonWalk walk{objects, error};
    const bool ok =
        AnyStringIs(root, QStringLiteral("MultiPolygon")) ? walk.Polygons(root, nullptr) : walk.Points(root);
    if (!ok) objects->clear();
    if (ok && note) *note = walk.SkippedNote();
    return ok;
}

} // namespace

bool ReadGeoJsonText(const QString& text, std::vector<TImportedObject>* objects, QString* error,
                     QString* note) {
    return ReadGeoJson(text, QString(), objects, error, note);
}

bool ReadGeoJsonFile(const QString& path, std::vector<TImportedObject>* objects, QString* error,
                     QString* note) {
    objects->clear();
    if (note) note->clear();
    if (QFileInfo(path).size() > kGeoJsonMaxBytes) {
        *error = GeoJsonTooLarge(path);
        return false;
    }
    QString text;
    if (!ReadCoordinateTextFile(path, &text)) {
        *error = kCoordMsgCannotOpen + path + QStringLiteral("\".");
        return false;
    }
    return ReadGeoJson(text, path, objects, error, note);
}

// ---- IN4

namespace {

struct TIn4Item {
    QString key, value;
};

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
        if (!item.key.isEmpty() || !item.value.isEmpty()) items->push_back(item);
    }
    return true;
}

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
    QString DS{}, SD{}, BC{};
    QList<QPair<QString, QString>> plotValues{}; // in the order met
    TMapPoints nodes{};
    QStringList nodeNames{};

    void Set(const QString& field, const QString& value) {
        for (auto& v : plotValues)
            if (v.first == field) {
                v.second = value;
                return;
            }
        plotValues << qMakePair(field, value);
    }

    void FinishSection() {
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
                std::sort(params.begin(), params.end());
                o.NamedValues = params + named;
                o.NodeNames = nodeNames;
                objects->push_back(o);
            }
        }
        section = TIn4Section::None;
        plotValues.clear();
        nodes.clear();
        nodeNames.clear();
    }

    void PlotItems(const QList<TIn4Item>& items) {
        for (const TIn4Item& it : items) {
            const QString& k = it.key;
            if (k == QLatin1String("SC")) {
                Set(QStringLiteral("PARAM1"), DS + SD + it.value.left(3) + it.value.mid(3, 4));
                Set(k, it.value);
            } else if (k == QLatin1String("AD")) {
                Set(QStringLiteral("PARAM2"), it.value);
            } else if (k == QLatin1String("NM")) {
                Set(QStringLiteral("PARAM3"), it.value);
            } else if (k == QLatin1String("AS")) {
                Set(QStringLiteral("PARAM4"), it.value);
            } else if (k == QLatin1String("TD") || k == QLatin1String("PZ")) {
                Set(k, it.value.split(QLatin1Char(',')).value(2));
            } else if (k == QLatin1String("LE")) {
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
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        QList<TIn4Item> items;
        QString why;
        if (!SplitIn4Items(line, &items, &why)) return fail(i, why);
        if (items.isEmpty()) continue;
        const QString first = items.front().key;
        TIn4Section starts = TIn4Section::None;
        if (first == QLatin1String("BL"))
            starts = TIn4Section::Block;
        else if (first == QLatin1String("SR") ||
                 (line.contains(QLatin1String("SR,")) && line.contains(QLatin1String("SC="))))
            starts = TIn4Section::Plot;
        else if (first == QLatin1String("CL"))
            starts = TIn4Section::Parcel;
        else if (first == QLatin1String("NB"))
            starts = TIn4Section::Neighbour;
        if (starts != TIn4Section::None) {
            r.FinishSection();
            r.section = starts;
            if (starts == TIn4Section::Block) r.DS = r.SD = r.BC = QString();
        }
        if (first == QLatin1String("N") && starts == TIn4Section::None) {
            if (r.section != TIn4Section::Plot) continue;
            bool hasX = false, hasY = false;
            const QString x = ValueOf(items, QStringLiteral("X"), &hasX);
            const QString y = ValueOf(items, QStringLiteral("Y"), &hasY);
            TMapPoint p;
            if (!hasX || !hasY || !ParseCoordinateValue(y, &p.x, &why) ||
                !ParseCoordinateValue(x, &p.y, &why)) {
                skippedLines << QString::number(i + 1);
                continue;
            }
            r.nodes.push_back(p);
            r.nodeNames << items.front().value;
            continue;
        }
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
    r.FinishSection();
    if (note && !skippedLines.isEmpty()) {
        const qsizetype shown = 10;
        QString lines = skippedLines.mid(0, shown).join(QStringLiteral(", "));
        if (skippedLines.size() > shown) lines += QStringLiteral(", ...");
        *note = QStringLiteral("Пропущено вузлів, координати яких не прочитано: %1 (рядки %2).")
                    .arg(skippedLines.size())
                    .arg(lines);
    }
    return true;
}

bool ReadIn4File(const QString& path, std::vector<TImportedObject>* objects, QString* error,
                 QString* errorCaption, QString* note) {
    objects->clear();
    if (note) note->clear();
    QString text;
    if (!ReadCoordinateTextFile(path, &text)) {
        *error = kCoordMsgNoAccess + path + QLatin1Char('"');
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
    return QString();
}

namespace {

QString Coord(double v) {
    return FormatFloatPattern(QStringLiteral("0.####"), RoundTo4(v));
}

} // namespace

QString CoordinatesClipboardText(const std::vector<TMapPoints>& parts, TCoordExport layout) {
    QStringList lines;
    int running = 0;
    for (size_t r = 0; r < parts.size(); ++r)
        for (size_t n = 0; n < parts[r].size(); ++n) {
            ++running;
            const QString x = Coord(parts[r][n].x), y = Coord(parts[r][n].y);
            switch (layout) {
            case TCoordExport::XSemicolonY:
                lines << x + QStringLiteral("; ") + y;
                break;
            case TCoordExport::NumberXY:
                lines << QString::number(running) + QLatin1Char(',') + x + QLatin1Char(',') + y;
                break;
            case TCoordExport::YSemicolonX:
                lines << y + QStringLiteral("; ") + x;
                break;
            case TCoordExport::ZNumberYX:
                lines << QLatin1Char('z') + QString::number(running) + QLatin1Char(' ') + y +
                             QLatin1Char(' ') + x + QStringLiteral(" 0");
                break;
            case TCoordExport::PartsNumberXY:
                if (r > 0 && n == 0) lines << QStringLiteral("nextpart");
                lines << QString::number(n + 1) + QLatin1Char(',') + x + QLatin1Char(',') + y;
                break;
            }
        }
    return lines.join(QStringLiteral("\r\n"));
}

QByteArray CoordinatesGeoJson(const std::vector<TMapPoints>& parts) {
    QString t = QStringLiteral("{\"type\":\"MultiPolygon\",\"coordinates\":[[[");
    bool first = true;
    for (size_t r = 0; r < parts.size(); ++r)
        for (size_t n = 0; n < parts[r].size(); ++n) {
            if (!first) t += r > 0 && n == 0 ? QStringLiteral("],[") : QStringLiteral(",");
            first = false;
            t += QLatin1Char('[') + Coord(parts[r][n].x) + QLatin1Char(',') + Coord(parts[r][n].y) +
                 QLatin1Char(']');
        }
    t += QStringLiteral("]]],\"properties\":{\"coordSys\":\"SC63\"}}");
    return t.toUtf8();
}

bool WriteCoordinatesGeoJson(const QString& path, const std::vector<TMapPoints>& parts, QString* error) {
    if (!WriteFileAtomic(path, CoordinatesGeoJson(parts))) {
        if (error) *error = kCoordMsgNoAccess + path + QLatin1Char('"');
        return false;
    }
    return true;
}
