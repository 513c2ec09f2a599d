// Small picture files made by the tests themselves: PNG and JPEG through
// stb_image_write, MPO and JPS built from those JPEGs, and the decoded pixels
// the readers must give (decoded with stb_image, the reference decoder).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/dib_image.h"
#include "stb_image.h"
#include "stb_image_write.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// Top-down RGB pixels of a picture.
struct Rgb {
    int width = 0;
    int height = 0;
    Bytes pixels;
};

inline Rgb NoiseRgb(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    Rgb rgb{width, height, Bytes(static_cast<size_t>(width) * height * 3)};
    for (uint8_t& v : rgb.pixels) v = static_cast<uint8_t>(rng());
    return rgb;
}

// Smooth colours, which JPEG keeps closely.
inline Rgb GradientRgb(int width, int height, int phase) {
    Rgb rgb{width, height, Bytes(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb.pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(40 + (x * 150) / (width > 1 ? width - 1 : 1) + phase);
            p[1] = static_cast<uint8_t>(60 + (y * 120) / (height > 1 ? height - 1 : 1));
            p[2] = static_cast<uint8_t>(200 - phase);
        }
    return rgb;
}

inline void Append(void* context, void* data, int size) {
    auto* bytes = static_cast<Bytes*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
}

inline Bytes EncodeJpeg(const Rgb& rgb, int quality = 90) {
    Bytes out;
    stbi_write_jpg_to_func(Append, &out, rgb.width, rgb.height, 3, rgb.pixels.data(), quality);
    return out;
}

// comp 1 (grey), 2 (grey and alpha), 3 (RGB) or 4 (RGBA) channels per pixel.
inline Bytes EncodePng(const Bytes& pixels, int width, int height, int comp) {
    Bytes out;
    stbi_write_png_to_func(Append, &out, width, height, comp, pixels.data(), width * comp);
    return out;
}

// The reference decoding of a JPEG or PNG as RGB.
inline Rgb Decode(const Bytes& file) {
    Rgb rgb;
    int comp = 0;
    stbi_uc* p = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &rgb.width,
                                       &rgb.height, &comp, 3);
    if (p != nullptr) {
        rgb.pixels.assign(p, p + static_cast<size_t>(rgb.width) * rgb.height * 3);
        stbi_image_free(p);
    }
    return rgb;
}

// Two pictures of one height side by side, left first.
inline Rgb SideBySide(const Rgb& left, const Rgb& right) {
    Rgb both{left.width + right.width, left.height, {}};
    for (int y = 0; y < left.height; ++y) {
        const auto row = [y](const Rgb& r) {
            return r.pixels.begin() + static_cast<ptrdiff_t>(y) * r.width * 3;
        };
        both.pixels.insert(both.pixels.end(), row(left), row(left) + left.width * 3);
        both.pixels.insert(both.pixels.end(), row(right), row(right) + right.width * 3);
    }
    return both;
}

// A new DibImage holding the pixels (the caller frees it).
inline DibImage ToDib(const Rgb& rgb) {
    DibImage image = CreateDibImage(rgb.width, rgb.height);
    for (int y = 0; y < rgb.height; ++y)
        for (int x = 0; x < rgb.width; ++x) {
            const uint8_t* in = &rgb.pixels[(static_cast<size_t>(y) * rgb.width + x) * 3];
            uint8_t* out = DibPixel(image, x, y);
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    return image;
}

inline void PutBe16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

inline void PutBe32(Bytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The JPEG with one more segment right after its start-of-image marker.
inline Bytes WithSegment(const Bytes& jpeg, uint8_t marker, const Bytes& payload) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.push_back(0xFF);
    out.push_back(marker);
    out.push_back(static_cast<uint8_t>((payload.size() + 2) >> 8));
    out.push_back(static_cast<uint8_t>(payload.size() + 2));
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// A JPS: the side-by-side JPEG with its APP3 stereo descriptor (stereo,
// side-by-side layout).
inline Bytes MakeJps(const Bytes& jpeg) {
    Bytes payload = {'_', 'J', 'P', 'S', 'J', 'P', 'S', '_', 0x00, 0x04, 0x00, 0x00, 0x02, 0x01};
    return WithSegment(jpeg, 0xE3, payload);
}

// An MPO of two JPEGs, and where its index's fields lie, for tests that damage them.
struct Mpo {
    Bytes bytes;
    size_t mpfStart = 0;   // the byte-order field
    size_t ifdAt = 0;      // the index's entry count
    size_t entriesAt = 0;  // the first 16-byte MP entry
    size_t firstEnd = 0;   // where the second picture begins
};

struct MpoLayout {
    bool littleEndian = true;
    uint32_t firstAttribute = 0x20020002;   // representative, disparity
    uint32_t secondAttribute = 0x00020002;  // disparity
    uint32_t pictures = 2;
};

inline Mpo MakeMpo(const Bytes& first, const Bytes& second, const MpoLayout& layout = {}) {
    // "MPF\0", TIFF header, an index of three entries, next-index offset, two MP entries.
    constexpr size_t kHeader = 8, kIfd = 2 + 3 * 12 + 4, kEntries = 32;
    Bytes payload(4 + kHeader + kIfd + kEntries, 0);
    std::memcpy(payload.data(), "MPF", 4);
    const size_t mp = 4;
    auto u16 = [&](size_t at, uint32_t v) {
        if (layout.littleEndian) {
            payload[mp + at] = static_cast<uint8_t>(v);
            payload[mp + at + 1] = static_cast<uint8_t>(v >> 8);
        } else {
            payload[mp + at] = static_cast<uint8_t>(v >> 8);
            payload[mp + at + 1] = static_cast<uint8_t>(v);
        }
    };
    auto u32 = [&](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) {
            const size_t shift = layout.littleEndian ? 8 * i : 24 - 8 * i;
            payload[mp + at + i] = static_cast<uint8_t>(v >> shift);
        }
    };
    payload[mp] = payload[mp + 1] = layout.littleEndian ? 'I' : 'M';
    u16(2, 0x2A);
    u32(4, kHeader);
    u16(kHeader, 3);
    const struct {
        uint32_t tag, type, count, value;
    } entries[] = {{0xB000, 7, 4, 0x30313030},
                   {0xB001, 4, 1, layout.pictures},
                   {0xB002, 7, 16 * layout.pictures, kHeader + kIfd}};
    for (size_t i = 0; i < 3; ++i) {
        const size_t at = kHeader + 2 + 12 * i;
        u16(at, entries[i].tag);
        u16(at + 2, entries[i].type);
        u32(at + 4, entries[i].count);
        u32(at + 8, entries[i].value);
    }
    Mpo mpo;
    mpo.bytes = WithSegment(first, 0xE2, payload);
    mpo.mpfStart = 2 + 4 + 4;
    mpo.ifdAt = mpo.mpfStart + kHeader;
    mpo.entriesAt = mpo.mpfStart + kHeader + kIfd;
    mpo.firstEnd = mpo.bytes.size();
    // The entries are written into the file now that the first picture's size is known.
    const size_t e = kHeader + kIfd;
    u32(e, layout.firstAttribute);
    u32(e + 4, static_cast<uint32_t>(mpo.firstEnd));
    u32(e + 8, 0);
    u32(e + 16, layout.secondAttribute);
    u32(e + 20, static_cast<uint32_t>(second.size()));
    u32(e + 24, static_cast<uint32_t>(mpo.firstEnd - mpo.mpfStart));
    std::memcpy(&mpo.bytes[mpo.mpfStart], &payload[mp], payload.size() - mp);
    mpo.bytes.insert(mpo.bytes.end(), second.begin(), second.end());
    return mpo;
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline Bytes ReadFile(const std::string& path) {
    Bytes bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

// Where the first segment with this marker begins (at its 0xFF), or 0.
inline size_t FindMarker(const Bytes& jpeg, uint8_t marker) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    return 0;
}

// The PNG's chunk CRC recomputed after a test changed the chunk at `at`.
inline void FixPngCrc(Bytes& png, size_t at) {
    const uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) |
                            (uint32_t{png[at + 2]} << 8) | png[at + 3];
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = at + 4; i < at + 8 + length; ++i) {
        c ^= png[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    PutBe32(png, at + 8 + length, c ^ 0xFFFFFFFFu);
}

}  // namespace fixtures
