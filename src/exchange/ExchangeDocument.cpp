/*
 * Loads XML files into a pugixml document and saves them back, handling the encoding itself.
 * LoadFromFile and LoadFromBytes copy the bytes into a buffer from pugixml's allocator and hand it
 * to ParseOwnedBuffer. That step strips a UTF-8 byte order mark, reads the declared encoding,
 * validates UTF-8 or converts windows-1251 through shared lookup tables, records where lines end
 * and parses in place. A failed load without line recording is repeated once with it so the
 * message names the line. Saving forces a declaration, serialises indented UTF-8 and, for
 * windows-1251, converts back, writing unmappable characters as numeric references.
 */
#include "exchange/ExchangeDocument.h"

#include "common/CodePage.h"
#include "common/Files.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Declarations, comments and processing instructions are kept as nodes so that saving writes them
// back; parse_default alone drops whitespace-only text between elements.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

enum class TSourceKind { Utf8, Cp1251, Unsupported };

// Names arrive lower-cased from DeclaredEncoding; an empty name (no declaration, or one naming no
// encoding) is read as UTF-8, and ASCII as its subset.
TSourceKind KindOf(const QByteArray& name) {
    if (name.isEmpty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii")
        return TSourceKind::Utf8;
    if (name == "windows-1251" || name == "cp1251" || name == "x-cp1251" || name == "win-1251" ||
        name == "cp-1251")
        return TSourceKind::Cp1251;
    return TSourceKind::Unsupported;
}

// UTF-8 encodings of the 256 windows-1251 bytes, and the reverse map for the BMP.
struct TCp1251Tables {
    // Each entry holds the UTF-8 length in its first byte and at most three encoded bytes, enough
    // for any character of the BMP.
    std::array<std::array<char, 4>, 256> toUtf8{}; // [0] = length, then the bytes
    std::vector<unsigned char> fromUnicode;        // 0 = not in the code page
    // Built by decoding all 256 bytes once with FromCp1251 and re-encoding each character; a byte
    // decoded to U+FFFD gets no reverse entry, and when two bytes give one character the lower
    // byte keeps the reverse slot.
    TCp1251Tables() : fromUnicode(0x10000, 0) {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString text = FromCp1251(all);
        for (int i = 0; i < 256 && i < text.size(); ++i) {
            const char16_t u = text.at(i).unicode();
            const QByteArray enc = QString(QChar(u)).toUtf8();
            toUtf8[i][0] = char(enc.size());
            for (int k = 0; k < enc.size() && k < 3; ++k)
                toUtf8[i][k + 1] = enc.at(k);
            if (u != 0xFFFD && fromUnicode[u] == 0) fromUnicode[u] = static_cast<unsigned char>(i);
        }
    }
};

const TCp1251Tables& Tables() {
    static const TCp1251Tables tables;
    return tables;
}

// Converts windows-1251 bytes into a buffer allocated with pugixml's allocator.
char* Cp1251ToUtf8Buffer(const char* data, size_t size, size_t* outSize) {
    // Two passes over the input: the first sums the output length so one exact allocation
    // suffices, the second writes; both must skip ASCII runs the same way or the writes would not
    // match the allocated size.
    const auto& t = Tables();
    // Markup and numbers are ASCII: runs of it are counted and copied eight bytes at a time.
    auto asciiRun = [data, size](size_t i) {
        // Returns the first offset at or after i that does not start an all-ASCII eight-byte
        // block; a tail shorter than eight bytes is left to the byte-by-byte step.
        while (i + 8 <= size) {
            std::uint64_t chunk;
            std::memcpy(&chunk, data + i, 8);
            if (chunk & 0x8080808080808080ULL) break;
            i += 8;
        }
        return i;
    };
    size_t n = 0;
    for (size_t i = 0; i < size; ++i) {
        const size_t run = asciiRun(i);
        n += run - i;
        i = run;
        if (i >= size) break;
        // The byte at i is counted by its table length, one for an ASCII byte since windows-1251
        // keeps ASCII unchanged; the loop's ++i then moves past it.
        n += size_t(t.toUtf8[static_cast<unsigned char>(data[i])][0]);
    }
    // An empty input still gets a one-byte allocation; a null from the allocator is passed on, and
    // the caller reports lack of memory.
    char* out = static_cast<char*>(pugi::get_memory_allocation_function()(n ? n : 1));
    if (!out) return nullptr;
    char* w = out;
    for (size_t i = 0; i < size; ++i) {
        const size_t run = asciiRun(i);
        std::memcpy(w, data + i, run - i);
        w += run - i;
        i = run;
        if (i >= size) break;
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c < 0x80) {
            *w++ = char(c);
        } else {
            const auto& e = t.toUtf8[c];
            for (int k = 0; k < e[0]; ++k)
                *w++ = e[k + 1];
        }
    }
    *outSize = n;
    return out;
}

// Works on UTF-16 units: ASCII passes through, characters with a reverse entry become one byte,
// anything else a decimal character reference; a surrogate pair is joined first, so U+1F600
// becomes "&#128512;" rather than two references.
QByteArray Utf8ToCp1251(const QByteArray& utf8) {
    const auto& t = Tables();
    const QString text = QString::fromUtf8(utf8);
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        const unsigned char b = t.fromUnicode[u];
        if (b) {
            out.append(char(b));
            continue;
        }
        char32_t code = u;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
            ++i;
        }
        out.append("&#").append(QByteArray::number(quint32(code))).append(';');
    }
    return out;
}

// Offset of the first byte that breaks UTF-8, or -1.
qsizetype FirstInvalidUtf8(const char* data, size_t size, bool* multiByte) {
    // multi records whether any byte above 0x7F was seen; *multiByte is written only when the
    // whole text is valid.
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    bool multi = false;
    while (i < size) {
        // Plain ASCII runs, eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t chunk;
            std::memcpy(&chunk, s + i, 8);
            if (chunk & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= size) break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        multi = true;
        size_t len;
        char32_t min;
        char32_t cp;
        // The lead byte gives the sequence length, the smallest code point that length may carry
        // and the payload bits; a stray continuation byte or a lead of 0xF8 or above fails at
        // once.
        if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return qsizetype(i);
        }
        if (i + len > size) return qsizetype(i);
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return qsizetype(i);
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Rejects overlong forms, values past U+10FFFF and surrogates: C3 A9 gives 0xE9 and
        // passes, while C0 80 gives 0, below the minimum 0x80, and fails at the C0.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return qsizetype(i);
        i += len;
    }
    if (multiByte) *multiByte = multi;
    return -1;
}

int LineAt(const char* data, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset; ++i)
        if (data[i] == '\n') ++line;
    return line;
}

QString ParseStatusText(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_out_of_memory:
        return QStringLiteral("недостатньо пам'яті");
    case pugi::status_unrecognized_tag:
        return QStringLiteral("нерозпізнаний тег");
    case pugi::status_bad_pi:
        return QStringLiteral("помилка в заголовку XML або інструкції обробки");
    case pugi::status_bad_comment:
        return QStringLiteral("помилка в коментарі");
    case pugi::status_bad_cdata:
        return QStringLiteral("помилка в розділі CDATA");
    case pugi::status_bad_doctype:
        return QStringLiteral("помилка в оголошенні типу документа");
    case pugi::status_bad_pcdata:
        return QStringLiteral("помилка в тексті елемента");
    case pugi::status_bad_start_element:
        return QStringLiteral("помилка в початковому тезі елемента");
    case pugi::status_bad_attribute:
        return QStringLiteral("помилка в атрибуті елемента");
    case pugi::status_bad_end_element:
        return QStringLiteral("помилка в кінцевому тезі елемента");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("кінцевий тег не відповідає початковому");
    case pugi::status_no_document_element:
        return QStringLiteral("документ не містить кореневого елемента");
    default:
        return QStringLiteral("документ не є правильним XML");
    }
}

class TByteWriter : public pugi::xml_writer {
public:
    explicit TByteWriter(QByteArray* out) : out_(out) {}
    void write(const void* data, size_t size) override {
        out_->append(static_cast<const char*>(data), qsizetype(size));
    }

private:
    QByteArray* out_;
};

} // namespace

QByteArray DeclaredEncoding(const QByteArray& head) {
    // Only a declaration at the very start counts, so a byte order mark must be removed before
    // this call; without "?>" the whole head is searched.
    if (!head.startsWith("<?xml")) return QByteArray();
    const qsizetype end = head.indexOf("?>");
    const QByteArray decl = end < 0 ? head : head.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0) return QByteArray();
    qsizetype i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
        ++i;
    if (i >= decl.size() || decl[i] != '=') return QByteArray();
    ++i;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return QByteArray();
    const char quote = decl[i];
    const qsizetype close = decl.indexOf(quote, i + 1);
    if (close < 0) return QByteArray();
    // The value between matching quotes, trimmed and lower-cased: encoding = 'Windows-1251' gives
    // "windows-1251"; a missing '=' or quote gives an empty name.
    return decl.mid(i + 1, close - i - 1).trimmed().toLower();
}

void ExchangeDocument::Clear() {
    doc_.reset();
    active_ = false;
    fileName_.clear();
    sourceEncoding_ = TXmlEncoding::Utf8;
    lineEnds_.clear();
    // shrink_to_fit releases the line table of a large previous file instead of only emptying it.
    lineEnds_.shrink_to_fit();
    linesKnown_ = false;
}

void ExchangeDocument::CopyFrom(const ExchangeDocument& other) {
    if (&other == this) return;
    doc_.reset(other.doc_);
    active_ = other.active_;
    fileName_ = other.fileName_;
    sourceEncoding_ = other.sourceEncoding_;
    lineEnds_ = other.lineEnds_;
    linesKnown_ = other.linesKnown_;
}

TStatus ExchangeDocument::LoadFromFile(const QString& path, QByteArray* content) {
    Clear();
    // Opened without waiting (a pipe or a device is no exchange file) and looked at through the open file:
    // one look-up of the name for each file of a batch.
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps open from hanging on a FIFO, and fstat on the descriptor checks the very
    // object that is then read.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    // A missing file or path component is reported as not found; other open errors carry the
    // system's text.
    if (fd < 0 && errno != ENOENT && errno != ENOTDIR) {
        return Failed(
            QStringLiteral("Не вдалося відкрити файл \"%1\": %2").arg(path, SystemErrorText(errno)));
    }
    // Anything that is not a regular file is refused with the not-found message.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        return Failed(QStringLiteral("Файл \"%1\" не знайдено.").arg(path));
    }
    const qint64 size = qint64(st.st_size);
    // A zero-length file still gets a one-byte buffer; with nothing read, the parse then fails for
    // lack of a root element.
    char* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(size_t(size > 0 ? size : 1)));
    if (!buffer) {
        ::close(fd);
        return Failed(QStringLiteral("Недостатньо пам'яті для файлу \"%1\".").arg(path));
    }
    qint64 got = 0;
    int readError = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size_t(size - got));
        if (n < 0 && errno == EINTR) continue;
        // EINTR retries the read; end of file before size bytes (a file shrunk meanwhile) leaves
        // got short with readError 0.
        if (n <= 0) {
            readError = n < 0 ? errno : 0;
            break;
        }
        got += n;
    }
    ::close(fd);
    if (got != size) {
        pugi::get_memory_deallocation_function()(buffer);
        return Failed(
            QStringLiteral("Не вдалося прочитати файл \"%1\": %2").arg(path, SystemErrorText(readError)));
    }
    // The parse works in the buffer: the caller's copy is taken before.
    if (content) *content = QByteArray(buffer, qsizetype(size));
    if (TStatus parsed = ParseOwnedBuffer(buffer, size_t(size)); !parsed)
        return keepSourceLines_ ? parsed : LoadAgainWithLines([&] { return LoadFromFile(path, content); });
    fileName_ = path;
    return {};
}

TStatus ExchangeDocument::LoadFromBytes(const QByteArray& bytes, const QString& fileName) {
    Clear();
    const size_t size = size_t(bytes.size());
    char* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(size ? size : 1));
    if (!buffer) {
        return Failed(QStringLiteral("Недостатньо пам'яті."));
    }
    std::memcpy(buffer, bytes.constData(), size);
    if (TStatus parsed = ParseOwnedBuffer(buffer, size); !parsed)
        return keepSourceLines_ ? parsed : LoadAgainWithLines([&] { return LoadFromBytes(bytes, fileName); });
    fileName_ = fileName;
    return {};
}

// Takes ownership of the buffer (allocated with pugixml's allocator) in every case.
TStatus ExchangeDocument::ParseOwnedBuffer(char* buffer, size_t size) {
    auto release = [](char* p) { pugi::get_memory_deallocation_function()(p); };
    std::unique_ptr<char, decltype(release)> owned(buffer, release);

    bool bom = false;
    // The UTF-8 mark is moved out so the declaration check sees "<?xml" at offset 0; UTF-16 marks
    // are refused since only byte-oriented encodings are handled.
    if (size >= 3 && std::memcmp(buffer, "\xEF\xBB\xBF", 3) == 0) {
        std::memmove(buffer, buffer + 3, size - 3);
        size -= 3;
        bom = true;
    } else if (size >= 2 &&
               (std::memcmp(buffer, "\xFF\xFE", 2) == 0 || std::memcmp(buffer, "\xFE\xFF", 2) == 0)) {
        return Failed(QStringLiteral("Непідтримуване кодування файлу: UTF-16."));
    }
    const QByteArray declared = DeclaredEncoding(QByteArray(buffer, qsizetype(std::min<size_t>(size, 512))));
    const TSourceKind kind = KindOf(declared);
    if (kind == TSourceKind::Unsupported) {
        return Failed(
            QStringLiteral("Непідтримуване кодування файлу: %1.").arg(QString::fromLatin1(declared)));
    }
    if (bom && kind != TSourceKind::Utf8) {
        return Failed(
            QStringLiteral("Файл має позначку кодування UTF-8, а заголовок XML вказує кодування %1.")
                .arg(QString::fromLatin1(declared)));
    }
    bool multiByte = false;
    // The UTF-8 check runs for both kinds: for UTF-8 it validates, for windows-1251 it detects
    // text that was really UTF-8.
    const qsizetype bad = FirstInvalidUtf8(buffer, size, &multiByte);
    if (kind == TSourceKind::Utf8) {
        if (bad >= 0) {
            const int line = LineAt(buffer, size_t(bad));
            return Failed(
                declared.isEmpty()
                    ? QStringLiteral("Файл без заголовка XML має бути в кодуванні UTF-8, але його вміст не є "
                                     "текстом UTF-8 (рядок %1).")
                          .arg(line)
                    : QStringLiteral("Вміст файлу не відповідає кодуванню UTF-8, вказаному в заголовку XML "
                                     "(рядок %1).")
                          .arg(line));
        }
        sourceEncoding_ = TXmlEncoding::Utf8;
    } else {
        // Cyrillic windows-1251 text is practically never valid UTF-8; text that is, with letters beyond
        // ASCII, was written in UTF-8 under a wrong declaration.
        if (bad < 0 && multiByte) {
            return Failed(QStringLiteral("Вміст файлу не відповідає кодуванню windows-1251, вказаному в "
                                         "заголовку XML: текст записаний у кодуванні UTF-8."));
        }
        // Pure-ASCII text under a windows-1251 declaration reaches here too and converts byte for
        // byte.
        size_t converted = 0;
        char* utf8 = Cp1251ToUtf8Buffer(buffer, size, &converted);
        if (!utf8) {
            return Failed(QStringLiteral("Недостатньо пам'яті."));
        }
        // reset frees the original bytes; from here the converted buffer is the one owned, parsed
        // and scanned for lines.
        owned.reset(utf8);
        buffer = utf8;
        size = converted;
        sourceEncoding_ = TXmlEncoding::Cp1251;
    }

    lineEnds_.clear();
    // Line ends are taken from the buffer actually parsed, converted or not, because pugixml's
    // offsets refer to it.
    linesKnown_ = keepSourceLines_;
    for (const char* p = buffer; keepSourceLines_ && p < buffer + size;) {
        const void* nl = std::memchr(p, '\n', size_t(buffer + size - p));
        if (!nl) break;
        const char* at = static_cast<const char*>(nl);
        lineEnds_.push_back(std::uint32_t(at - buffer));
        p = at + 1;
    }

    const pugi::xml_parse_result result =
        doc_.load_buffer_inplace_own(owned.release(), size, kParseFlags, pugi::encoding_utf8);
    if (!result) {
        // The buffer now belongs to the document; the offset is the parser's position in it.
        const auto offset = std::uint32_t(std::max<ptrdiff_t>(result.offset, 0));
        const int line =
            int(std::lower_bound(lineEnds_.begin(), lineEnds_.end(), offset) - lineEnds_.begin()) + 1;
        doc_.reset();
        lineEnds_.clear();
        return Failed(QStringLiteral("Помилка розбору XML (рядок %1): %2.")
                          .arg(line)
                          .arg(ParseStatusText(result.status)));
    }
    active_ = true;
    return {};
}

int ExchangeDocument::SourceLine(pugi::xml_node node) const {
    if (!node || !active_ || !linesKnown_) return 0;
    const ptrdiff_t offset = node.offset_debug();
    if (offset < 0) return 0;
    // Same look-up as for parse errors: offset_debug is the node's position in the parsed buffer,
    // negative for nodes it cannot place.
    return int(std::lower_bound(lineEnds_.begin(), lineEnds_.end(), std::uint32_t(offset)) -
               lineEnds_.begin()) +
           1;
}

QByteArray ExchangeDocument::SaveToBytes(TXmlEncoding encoding) {
    pugi::xml_node decl = doc_.first_child();
    // A missing declaration is made first child, and version then encoding are set in that order,
    // so every save starts with a declaration naming the chosen encoding.
    if (decl.type() != pugi::node_declaration) decl = doc_.prepend_child(pugi::node_declaration);
    if (!decl.attribute("version")) decl.prepend_attribute("version");
    decl.attribute("version").set_value("1.0");
    if (!decl.attribute("encoding")) decl.insert_attribute_after("encoding", decl.attribute("version"));
    decl.attribute("encoding").set_value(encoding == TXmlEncoding::Utf8 ? "UTF-8" : "windows-1251");

    QByteArray out;
    TByteWriter writer(&out);
    // Always serialised as UTF-8 with one tab per level; the windows-1251 form is made afterwards
    // from these bytes, the ASCII declaration passing through unchanged.
    doc_.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
    if (encoding == TXmlEncoding::Cp1251) return Utf8ToCp1251(out);
    return out;
}

TStatus ExchangeDocument::SaveToFile(const QString& path, TXmlEncoding encoding) {
    QString error;
    if (!WriteFileAtomic(path, SaveToBytes(encoding), &error)) {
        return Failed(QStringLiteral("Не вдалося записати файл \"%1\": %2").arg(path, error));
    }
    fileName_ = path;
    return {};
}
