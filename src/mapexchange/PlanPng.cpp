#include "mapexchange/PlanPng.h"

#include <QImage>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Bits into bytes, the first bit in the lowest place (deflate's order).
class TBitWriter {
public:
    explicit TBitWriter(QByteArray& out) : out_(out) {}
    void Put(uint32_t value, int count) {
        acc_ |= uint64_t(value) << bits_;
        bits_ += count;
        while (bits_ >= 8) {
            out_.append(char(acc_ & 0xff));
            acc_ >>= 8;
            bits_ -= 8;
        }
    }
    void Flush() {
        if (bits_ > 0) out_.append(char(acc_ & 0xff));
        acc_ = 0;
        bits_ = 0;
    }

private:
    QByteArray& out_;
    uint64_t acc_ = 0;
    int bits_ = 0;
};

uint32_t Reversed(uint32_t code, int bits) {
    uint32_t r = 0;
    for (int i = 0; i < bits; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

struct TCode {
    uint32_t bits = 0; // already in the stream's order
    int count = 0;
};

// Deflate's fixed codes: every literal byte, the end of the block, and a repeat of the byte before for each
// length 3..258 (its length code, extra bits and the distance 1).
struct TFixedCodes {
    std::array<TCode, 257> literal; // 256: the end of the block
    std::array<TCode, 259> repeat;
    TFixedCodes() {
        auto code = [](int symbol) {
            int bits, base;
            if (symbol < 144) {
                bits = 8;
                base = 0x30 + symbol;
            } else if (symbol < 256) {
                bits = 9;
                base = 0x190 + symbol - 144;
            } else if (symbol < 280) {
                bits = 7;
                base = symbol - 256;
            } else {
                bits = 8;
                base = 0xC0 + symbol - 280;
            }
            return TCode{Reversed(uint32_t(base), bits), bits};
        };
        for (int s = 0; s <= 256; ++s)
            literal[size_t(s)] = code(s);
        static const int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int length = 3; length <= 258; ++length) {
            int i = 28;
            while (base[i] > length)
                --i;
            TCode c = code(257 + i);
            c.bits |= uint32_t(length - base[i]) << c.count;
            c.count += extra[i];
            c.count += 5; // the distance code 0 (distance 1), five zero bits
            repeat[size_t(length)] = c;
        }
    }
};

const TFixedCodes& FixedCodes() {
    static const TFixedCodes codes;
    return codes;
}

constexpr uint32_t kAdlerBase = 65521;

// The zlib stream of the filtered rows: one block of fixed codes, its Adler-32 kept as it goes.
class TRowDeflater {
public:
    explicit TRowDeflater(QByteArray& out) : bits_(out), codes_(FixedCodes()) {
        out.append(char(0x78));
        out.append(char(0x01));
        bits_.Put(1, 1); // the last block
        bits_.Put(1, 2); // of fixed codes
    }
    // A row whose bytes after the filter byte are all zero.
    void ZeroRow(uint8_t filter, size_t zeros) {
        Run(filter, 1);
        Run(0, zeros);
    }
    void Row(const uint8_t* data, size_t size) {
        size_t i = 0;
        while (i < size) {
            const uint8_t v = data[i];
            size_t end = i + 1;
            if (v == 0)
                for (uint64_t word; end + 8 <= size && (std::memcpy(&word, data + end, 8), word == 0);)
                    end += 8;
            while (end < size && data[end] == v)
                ++end;
            Run(v, end - i);
            i = end;
        }
    }
    void Finish(QByteArray& out) {
        bits_.Put(codes_.literal[256].bits, codes_.literal[256].count);
        bits_.Flush();
        for (int shift : {8, 0})
            out.append(char((b_ >> shift) & 0xff));
        for (int shift : {8, 0})
            out.append(char((a_ >> shift) & 0xff));
    }

private:
    void Literal(uint8_t v) {
        bits_.Put(codes_.literal[v].bits, codes_.literal[v].count);
        last_ = v;
    }
    // `count` bytes of the value: repeats of the byte before where it is the same, else literals.
    void Run(uint8_t v, size_t count) {
        // Adler-32 of the run at once: each byte adds v to a, and b gains a after each byte.
        const uint64_t n = count;
        b_ = uint32_t((b_ + n % kAdlerBase * a_ + uint64_t(v) * (n * (n + 1) / 2 % kAdlerBase)) % kAdlerBase);
        a_ = uint32_t((a_ + n * v) % kAdlerBase);
        if (last_ != v) {
            Literal(v);
            --count;
        }
        while (count >= 3) {
            size_t length = count > 258 ? 258 : count;
            if (count - length > 0 && count - length < 3) length = count - 3; // leave a repeat for the rest
            bits_.Put(codes_.repeat[length].bits, codes_.repeat[length].count);
            count -= length;
        }
        for (; count > 0; --count)
            Literal(v);
    }

    TBitWriter bits_;
    const TFixedCodes& codes_;
    uint32_t a_ = 1, b_ = 0;
    int last_ = -1;
};

void AppendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    const uint32_t size = uint32_t(data.size());
    for (int shift : {24, 16, 8, 0})
        png.append(char((size >> shift) & 0xff));
    const qsizetype start = png.size();
    png.append(type, 4);
    png.append(data);
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(png.constData() + start), uInt(png.size() - start));
    for (int shift : {24, 16, 8, 0})
        png.append(char((crc >> shift) & 0xff));
}

QByteArray BigEndian(std::initializer_list<uint32_t> values) {
    QByteArray out;
    for (uint32_t v : values)
        for (int shift : {24, 16, 8, 0})
            out.append(char((v >> shift) & 0xff));
    return out;
}

} // namespace

QByteArray EncodePlanPng(const QImage& source) {
    if (source.isNull()) return {};
    const QImage image =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const size_t width = size_t(image.width()), height = size_t(image.height());
    const size_t stride = width * 3 + 1;
    const size_t bytes = stride * height;
    if (bytes > (size_t(1) << 31)) return {};

    QByteArray idat;
    idat.reserve(qsizetype(bytes / 16) + 1024);
    TRowDeflater deflater(idat);
    // The row above (RGB, zero above the first row), this row's RGB and its filtered bytes.
    std::vector<uint8_t> above(stride - 1, 0), rgb(stride - 1), filtered(stride);
    filtered[0] = 2; // "Up": each byte less the byte above it
    const QRgb* previous = nullptr;
    for (size_t y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(int(y)));
        if (previous && std::memcmp(pixels, previous, width * sizeof(QRgb)) == 0) {
            deflater.ZeroRow(2, stride - 1); // as the row above: nothing but zeros
            continue;
        }
        uint8_t* out = filtered.data() + 1;
        for (size_t x = 0; x < width; ++x) {
            const QRgb p = pixels[x];
            const size_t k = 3 * x;
            rgb[k] = uint8_t(qRed(p));
            rgb[k + 1] = uint8_t(qGreen(p));
            rgb[k + 2] = uint8_t(qBlue(p));
            out[k] = uint8_t(rgb[k] - above[k]);
            out[k + 1] = uint8_t(rgb[k + 1] - above[k + 1]);
            out[k + 2] = uint8_t(rgb[k + 2] - above[k + 2]);
        }
        deflater.Row(filtered.data(), stride);
        above.swap(rgb);
        previous = pixels;
    }
    deflater.Finish(idat);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header = BigEndian({uint32_t(width), uint32_t(height)});
    header.append(char(8)); // bits per sample
    header.append(char(2)); // RGB
    header.append(char(0)); // deflate
    header.append(char(0)); // the standard filters
    header.append(char(0)); // not interlaced
    AppendChunk(png, "IHDR", header);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        QByteArray phys = BigEndian({uint32_t(image.dotsPerMeterX()), uint32_t(image.dotsPerMeterY())});
        phys.append(char(1)); // per metre
        AppendChunk(png, "pHYs", phys);
    }
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", {});
    return png;
}
