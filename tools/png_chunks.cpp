#include "tools/png_chunks.h"

#include <array>
#include <cstring>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A chunk: 4-byte length, 4-byte type, the data, 4-byte CRC of type and data.
constexpr size_t kChunkOverhead = 12;
// The PNG format caps a chunk's length at 2^31 - 1.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;

uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The CRC-32 of the PNG format (ISO 3309), reflected polynomial 0xEDB88320.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    const std::array<uint32_t, 256>& table = CrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string ChunkName(const uint8_t* type) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const uint8_t ch = type[i];
        name.push_back((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch)
                                                                            : '?');
    }
    return name;
}

}  // namespace

bool HasPngSignature(const uint8_t* data, size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

PngWalk WalkPng(const uint8_t* data, size_t size, std::string* why) {
    if (!HasPngSignature(data, size)) {
        *why = "no PNG signature";
        return PngWalk::kCorrupt;
    }
    size_t pos = sizeof kSignature;
    bool first = true;
    for (;;) {
        if (size - pos < kChunkOverhead) return PngWalk::kTruncated;
        const uint32_t length = Be32(data + pos);
        const uint8_t* type = data + pos + 4;
        if (length > kMaxChunkLength) {
            *why = "chunk length " + std::to_string(length) + " at byte " + std::to_string(pos);
            return PngWalk::kCorrupt;
        }
        if (size - pos - kChunkOverhead < length) return PngWalk::kTruncated;
        if (first && std::memcmp(type, "IHDR", 4) != 0) {
            *why = "the first chunk is not IHDR";
            return PngWalk::kCorrupt;
        }
        first = false;
        if (Crc32(type, 4 + size_t{length}) != Be32(type + 4 + length)) {
            *why = "chunk " + ChunkName(type) + " at byte " + std::to_string(pos) +
                   " fails its checksum";
            return PngWalk::kCorrupt;
        }
        pos += kChunkOverhead + length;
        if (std::memcmp(type, "IEND", 4) == 0) return PngWalk::kOk;
    }
}
