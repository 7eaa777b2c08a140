/*
 * Keeps one shared default style and turns a style into a comma-separated text form and back. One
 * ordered table of pointers to members, built once, drives both directions, so a value's place in
 * the text is its entry's place in the table. Adding, removing or moving an entry changes the
 * meaning of every stored text. Reading starts from a given default and overwrites it field by
 * field. A text with too few values, or a strict value that does not parse, is refused as a whole.
 */
#include "map/MapStyle.h"

#include <QStringList>

#include <functional>

// A function-local static built on the first call, so every caller gets a reference to the same
// default-constructed style.
const TMapStyle& DefaultMapStyle() {
    static const TMapStyle style;
    return style;
}

namespace {

// One value of the text form: how to write it and how to read it back.
struct StyleField {
    // Only the member pointer that matches kind is set; the other two stay null and are never read
    // for that entry.
    enum Kind { Int, Flag, Text, LenientInt } kind;
    int TMapStyle::*intMember = nullptr;
    bool TMapStyle::*flagMember = nullptr;
    QString TMapStyle::*textMember = nullptr;
};

StyleField I(int TMapStyle::*m) {
    return {StyleField::Int, m, nullptr, nullptr};
}
StyleField L(int TMapStyle::*m) {
    return {StyleField::LenientInt, m, nullptr, nullptr};
}
StyleField F(bool TMapStyle::*m) {
    return {StyleField::Flag, nullptr, m, nullptr};
}
StyleField T(QString TMapStyle::*m) {
    return {StyleField::Text, nullptr, nullptr, m};
}

// The table has 43 entries in all. StyleToText writes a comma after the last one too, so a text it
// produced splits into 44 pieces, the last of them empty.
const std::vector<StyleField>& Fields() {
    static const std::vector<StyleField> fields = {
        // symbol (19)
        I(&TMapStyle::SymbolType), I(&TMapStyle::SymbolCharacter), T(&TMapStyle::SymbolFontName),
        I(&TMapStyle::SymbolFontSize), I(&TMapStyle::SymbolFontColor), I(&TMapStyle::SymbolFontRotation),
        F(&TMapStyle::SymbolFontHalo), F(&TMapStyle::SymbolFontOpaque), I(&TMapStyle::SymbolFontBackColor),
        F(&TMapStyle::SymbolFontBold), F(&TMapStyle::SymbolFontItalic), F(&TMapStyle::SymbolFontShadow),
        T(&TMapStyle::SymbolBitmapName), I(&TMapStyle::SymbolBitmapSize), I(&TMapStyle::SymbolBitmapColor),
        F(&TMapStyle::SymbolBitmapTransparent), F(&TMapStyle::SymbolBitmapOverrideColor),
        I(&TMapStyle::SymbolVectorSize), I(&TMapStyle::SymbolVectorColor),
        // line (4)
        L(&TMapStyle::LineStyle), I(&TMapStyle::LineColor), I(&TMapStyle::LineWidth),
        I(&TMapStyle::LineWidthUnit),
        // region (8)
        L(&TMapStyle::RegionPattern), I(&TMapStyle::RegionColor), I(&TMapStyle::RegionBackColor),
        F(&TMapStyle::RegionTransparent), L(&TMapStyle::RegionBorderStyle), I(&TMapStyle::RegionBorderColor),
        I(&TMapStyle::RegionBorderWidth), I(&TMapStyle::RegionBorderWidthUnit),
        // text (12)
        T(&TMapStyle::TextFontName), I(&TMapStyle::TextFontSize), I(&TMapStyle::TextFontColor),
        F(&TMapStyle::TextFontHalo), F(&TMapStyle::TextFontOpaque), I(&TMapStyle::TextFontBackColor),
        F(&TMapStyle::TextFontBold), F(&TMapStyle::TextFontItalic), F(&TMapStyle::TextFontUnderline),
        F(&TMapStyle::TextFontAllCaps), F(&TMapStyle::TextFontShadow), F(&TMapStyle::TextFontDblSpace)};
    return fields;
}

// Spaces around the number are allowed. On failure *value is left untouched, which LenientInt
// reading relies on to keep the default.
bool ParseInt(const QString& text, int* value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok) *value = v;
    return ok;
}

// Accepts any integer, with non-zero meaning true, or true/false in any letter case. For example,
// " 2 " gives true, "False" gives false and "yes" fails.
bool ParseFlag(const QString& text, bool* value) {
    int v = 0;
    if (ParseInt(text, &v)) {
        *value = v != 0;
        return true;
    }
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true")) {
        *value = true;
        return true;
    }
    if (t == QLatin1String("false")) {
        *value = false;
        return true;
    }
    return false;
}

} // namespace

// Text values are written as they are, so they must hold no comma: a comma would shift every later
// value when the text is read back.
QString StyleToText(const TMapStyle& style) {
    QString out;
    for (const StyleField& f : Fields()) {
        switch (f.kind) {
        case StyleField::Int:
        case StyleField::LenientInt:
            out += QString::number(style.*(f.intMember));
            break;
        case StyleField::Flag:
            out += (style.*(f.flagMember)) ? QLatin1Char('1') : QLatin1Char('0');
            break;
        case StyleField::Text:
            out += style.*(f.textMember);
            break;
        }
        out += QLatin1Char(',');
    }
    return out;
}

std::optional<TMapStyle> StyleFromText(const QString& text, const TMapStyle& defaultStyle, QString* error) {
    TMapStyle style = defaultStyle;
    // An empty text or a lone dash means the default comes back unchanged; neither is an error.
    if (text.isEmpty() || text == QLatin1String("-")) return style;
    const QStringList values = text.split(QLatin1Char(','));
    const auto& fields = Fields();
    // Fewer values than fields is refused. Extra values, including the empty one after the
    // trailing comma, are ignored.
    if (values.size() < static_cast<int>(fields.size())) {
        // The message goes out only when the caller passed somewhere to put it; the null result
        // alone reports the failure.
        if (error)
            *error = QStringLiteral("Неповний опис стилю: %1 значень замість %2")
                         .arg(values.size())
                         .arg(fields.size());
        return std::nullopt;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const StyleField& f = fields[i];
        const QString& v = values[static_cast<int>(i)];
        switch (f.kind) {
        case StyleField::LenientInt:
            // The result is ignored on purpose: a value that does not parse leaves this field at
            // its default instead of refusing the style.
            ParseInt(v, &(style.*(f.intMember)));
            break;
        case StyleField::Int:
            if (!ParseInt(v, &(style.*(f.intMember)))) {
                if (error) *error = QStringLiteral("\"%1\" не є цілим числом").arg(v);
                return std::nullopt;
            }
            break;
        case StyleField::Flag:
            if (!ParseFlag(v, &(style.*(f.flagMember)))) {
                if (error) *error = QStringLiteral("\"%1\" не є логічним значенням").arg(v);
                return std::nullopt;
            }
            break;
        case StyleField::Text:
            // Taken verbatim, without trimming.
            style.*(f.textMember) = v;
            break;
        }
    }
    return style;
}
