/*
 * Keeps an ini file as a list of raw byte lines, each with its own line break, so an edit changes
 * only the line it touches and every other byte is written back unchanged. Load or SetBytes split
 * the bytes into lines; lookups scan for a header, then for a key between that header and the next
 * one; WriteString replaces or inserts one line; Save joins the lines and hands them to
 * WriteFileAtomic. Names and plain values use windows-1251, other values an escaped UTF-8 form.
 * Each free function loads a fresh document, so every call reads the whole file, and every write
 * rewrites it.
 */
#include "common/Ini.h"

#include "common/CodePage.h"
#include "common/Files.h"

#include <QFile>
#include <QFileInfo>

// A final line without a break keeps an empty eol, so Bytes returns the exact input: "a\r\nb"
// becomes {"a", "\r\n"} and {"b", ""}. A trailing "\n" adds no empty line after it, and empty
// input gives no lines.
void TIniDocument::SetBytes(const QByteArray& bytes) {
    lines_.clear();
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', start);
        Line l;
        if (nl < 0) {
            l.raw = bytes.mid(start);
            start = bytes.size();
        } else {
            qsizetype end = nl;
            // A "\r" is part of the break only when it comes directly before "\n"; a lone "\r"
            // stays in raw. The end > start test stops an empty first line from reading before the
            // buffer.
            if (end > start && bytes[end - 1] == '\r') {
                --end;
                l.eol = "\r\n";
            } else {
                l.eol = "\n";
            }
            l.raw = bytes.mid(start, end - start);
            start = nl + 1;
        }
        lines_.append(l);
    }
}

QByteArray TIniDocument::Bytes() const {
    QByteArray out;
    for (const auto& l : lines_)
        out += l.raw + l.eol;
    return out;
}

// A missing file counts as an empty document and success, so the first write creates it. A file
// that exists but cannot be opened returns false with the lines already cleared.
bool TIniDocument::Load(const QString& path) {
    lines_.clear();
    QFile f(path);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return false;
    SetBytes(f.readAll());
    return true;
}

bool TIniDocument::Save(const QString& path) const {
    return WriteFileAtomic(path, Bytes());
}

// The name is the trimmed text between "[" and the first "]"; anything after "]" is ignored, so
// "[Main] ; x" gives "Main". A line with "[" but no "]" is not a header and belongs to the section
// above it.
bool TIniDocument::IsHeader(const QByteArray& raw, QString* name) {
    const QByteArray t = raw.trimmed();
    if (!t.startsWith('[')) return false;
    const qsizetype close = t.indexOf(']');
    if (close < 0) return false;
    if (name) *name = FromCp1251(t.mid(1, close - 1)).trimmed();
    return true;
}

namespace {

// Values windows-1251 cannot hold (letters such as "Ł", a line break) are written as this marker followed by
// their UTF-8 bytes, percent-encoded: plain ASCII, which every reader of the file leaves alone. A value that
// itself starts with the marker is written the same way, so reading back is never ambiguous.
const QByteArray kEscapedValueMarker = QByteArrayLiteral("{utf8}");

// Plain bytes are used only when windows-1251 holds every character, there is no line break and
// there is no marker prefix. Otherwise toPercentEncoding leaves letters, digits, "-._~" and the
// keep list as they are and encodes spaces, "%" and non-ASCII bytes. For example, "a\nb" becomes
// "{utf8}a%0Ab".
QByteArray EncodeValue(const QString& value) {
    bool lossy = false;
    QByteArray bytes = ToCp1251(value, &lossy);
    if (!lossy && !bytes.contains('\r') && !bytes.contains('\n') && !bytes.startsWith(kEscapedValueMarker))
        return bytes;
    static const QByteArray keep = QByteArrayLiteral("!\"#$&'()*+,/:;<=>?@[\\]^`{|}");
    return kEscapedValueMarker + value.toUtf8().toPercentEncoding(keep);
}

// The caller has already trimmed the bytes. An escaped value keeps spaces at its ends as "%20",
// but a plain value loses them.
QString DecodeValue(const QByteArray& bytes) {
    if (bytes.startsWith(kEscapedValueMarker))
        return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes.mid(kEscapedValueMarker.size())));
    return FromCp1251(bytes).trimmed();
}

} // namespace

// The key is everything before the first "=", so "a=b=c" gives key "a" and value "b=c". A line
// whose trimmed text starts with ";" is a comment even if it contains "=".
bool TIniDocument::SplitKey(const QByteArray& raw, QString* key, QString* value) {
    const qsizetype eq = raw.indexOf('=');
    if (eq < 0) return false;
    const QByteArray t = raw.trimmed();
    if (t.startsWith(';')) return false;
    if (key) *key = FromCp1251(raw.left(eq)).trimmed();
    if (value) *value = DecodeValue(raw.mid(eq + 1).trimmed());
    return true;
}

// The first matching header wins. Later duplicate sections are invisible to reads and writes, and
// only EraseSection reaches them.
int TIniDocument::FindSection(const QString& section) const {
    QString name;
    for (int i = 0; i < lines_.size(); ++i)
        if (IsHeader(lines_[i].raw, &name) && name.compare(section, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// A section runs up to the next header or the end of the file, so its trailing blank and comment
// lines belong to it.
int TIniDocument::SectionEnd(int header) const {
    int i = header + 1;
    while (i < lines_.size() && !IsHeader(lines_[i].raw, nullptr))
        ++i;
    return i;
}

int TIniDocument::FindKey(int header, const QString& key) const {
    const int end = SectionEnd(header);
    QString k;
    for (int i = header + 1; i < end; ++i)
        if (SplitKey(lines_[i].raw, &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool TIniDocument::HasKey(const QString& section, const QString& key) const {
    const int h = FindSection(section);
    return h >= 0 && FindKey(h, key) >= 0;
}

// def is returned only when the section or key is missing; a line "k=" gives "" instead.
QString TIniDocument::ReadString(const QString& section, const QString& key, const QString& def) const {
    const int h = FindSection(section);
    if (h < 0) return def;
    const int k = FindKey(h, key);
    if (k < 0) return def;
    QString value;
    SplitKey(lines_[k].raw, nullptr, &value);
    return value;
}

// A new section goes at the end of the file with "\r\n" breaks. A last line without a break gets
// one first, so the header does not run onto it.
void TIniDocument::WriteString(const QString& section, const QString& key, const QString& value) {
    const QByteArray line = ToCp1251(key) + '=' + EncodeValue(value);
    int h = FindSection(section);
    if (h < 0) {
        if (!lines_.isEmpty() && lines_.last().eol.isEmpty()) lines_.last().eol = "\r\n";
        lines_.append({'[' + ToCp1251(section) + ']', "\r\n"});
        lines_.append({line, "\r\n"});
        return;
    }
    const int k = FindKey(h, key);
    // The whole line is replaced, including the key's old spelling, but its original line break is
    // kept.
    if (k >= 0) {
        lines_[k].raw = line;
        return;
    }
    // After the section's last non-empty line.
    int pos = SectionEnd(h);
    // Blank lines stay before the next header. With a header at 0, "a=1" at 1, a blank line at 2
    // and the next header at 3, SectionEnd gives 3, the loop steps back to 2 and the key goes in
    // at 2. The loop never goes past h + 1, so lines_[pos - 1] is at least the header.
    while (pos - 1 > h && lines_[pos - 1].raw.trimmed().isEmpty())
        --pos;
    if (lines_[pos - 1].eol.isEmpty()) lines_[pos - 1].eol = "\r\n";
    lines_.insert(pos, {line, "\r\n"});
}

// The loop repeats until no header matches, so every duplicate section is removed, together with
// its trailing blank and comment lines.
void TIniDocument::EraseSection(const QString& section) {
    int h;
    while ((h = FindSection(section)) >= 0) {
        const int end = SectionEnd(h);
        lines_.remove(h, end - h);
    }
}

QList<QPair<QString, QString>> TIniDocument::Section(const QString& section) const {
    QList<QPair<QString, QString>> out;
    const int h = FindSection(section);
    if (h < 0) return out;
    const int end = SectionEnd(h);
    QString k, v;
    for (int i = h + 1; i < end; ++i)
        if (SplitKey(lines_[i].raw, &k, &v)) out.append({k, v});
    return out;
}

QStringList TIniDocument::Sections() const {
    QStringList out;
    QString name;
    for (const auto& l : lines_)
        if (IsHeader(l.raw, &name)) out << name;
    return out;
}

// A file that cannot be read gives def, just as a missing file does.
QString IniReadString(const QString& file, const QString& section, const QString& key, const QString& def) {
    TIniDocument doc;
    if (!doc.Load(file)) return def;
    return doc.ReadString(section, key, def);
}

bool IniWriteString(const QString& file, const QString& section, const QString& key, const QString& value) {
    const QString& path = file;
    TIniDocument doc;
    if (!doc.Load(path)) return false; // never overwrite a file we could not read
    doc.WriteString(section, key, value);
    return doc.Save(path);
}

bool IniEraseSection(const QString& file, const QString& section) {
    const QString& path = file;
    TIniDocument doc;
    if (!doc.Load(path)) return false;
    // A missing file has nothing to erase, so it returns without creating the file.
    if (!QFileInfo::exists(path)) return true;
    doc.EraseSection(section);
    return doc.Save(path);
}

QList<QPair<QString, QString>> IniReadSection(const QString& file, const QString& section) {
    TIniDocument doc;
    if (!doc.Load(file)) return {};
    return doc.Section(section);
}

QStringList IniReadSections(const QString& file) {
    TIniDocument doc;
    if (!doc.Load(file)) return {};
    return doc.Sections();
}
