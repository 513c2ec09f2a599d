#include "tools/bmp_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// BITMAPV5HEADER is the largest header there is.
constexpr uint32_t kMaxInfoHeaderBytes = 124;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr int64_t kMaxSide = 65535;
// The same ceiling CreateDibImage applies; checked here first so that the
// answer is "too large" rather than an allocation failure.
constexpr int64_t kMaxPixelBytes = int64_t{1} << 30;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t Le32Signed(const uint8_t* p) {
    const uint32_t u = Le32(p);
    // Two's complement without relying on an implementation-defined conversion.
    return u <= INT32_MAX ? static_cast<int32_t>(u)
                          : static_cast<int32_t>(static_cast<int64_t>(u) - 0x100000000);
}

void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool ReadExactly(FILE* f, void* buffer, size_t bytes) {
    return std::fread(buffer, 1, bytes, f) == bytes;
}

// Length of an open file, or -1 when it cannot be told (on Windows, long is 32
// bits: a file beyond 2 GB is larger than any image we accept anyway).
int64_t FileLength(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return length;
}

// The fields of the headers that decide how the pixels are read.
struct BmpLayout {
    uint32_t pixelOffset = 0;
    int64_t width = 0;
    int64_t height = 0;  // magnitude; topDown keeps the sign
    bool topDown = false;
    uint32_t bitCount = 0;
};

bool StandardMasks(const uint8_t* masks) {
    return Le32(masks) == 0x00FF0000u && Le32(masks + 4) == 0x0000FF00u &&
           Le32(masks + 8) == 0x000000FFu;
}

BmpStatus ReadHeaders(FILE* f, int64_t fileLength, BmpLayout* layout) {
    uint8_t head[kFileHeaderBytes + kMaxInfoHeaderBytes + 12] = {};
    const size_t got = std::fread(head, 1, kFileHeaderBytes + 4, f);
    if (got < 2 || head[0] != 'B' || head[1] != 'M') return kBmpNotBmp;
    if (got < kFileHeaderBytes + 4) return kBmpTruncated;

    const uint32_t pixelOffset = Le32(head + 10);
    const uint32_t infoBytes = Le32(head + 14);
    if (infoBytes < 12) return kBmpNotBmp;
    // 12 is the OS/2 core header; everything from 40 up begins like BITMAPINFOHEADER.
    if (infoBytes < kInfoHeaderBytes || infoBytes > kMaxInfoHeaderBytes) return kBmpUnsupported;
    if (!ReadExactly(f, head + kFileHeaderBytes + 4, infoBytes - 4)) return kBmpTruncated;

    const uint8_t* info = head + kFileHeaderBytes;
    const int32_t width = Le32Signed(info + 4);
    const int32_t height = Le32Signed(info + 8);
    const uint16_t planes = Le16(info + 12);
    const uint16_t bitCount = Le16(info + 14);
    const uint32_t compression = Le32(info + 16);

    uint32_t headersEnd = kFileHeaderBytes + infoBytes;
    if (planes != 1) return kBmpUnsupported;
    if (bitCount == 24) {
        if (compression != kBiRgb) return kBmpUnsupported;
    } else if (bitCount == 32) {
        if (compression == kBiBitfields) {
            // A bare 40-byte header keeps its three masks right behind it.
            if (infoBytes == kInfoHeaderBytes) {
                if (!ReadExactly(f, head + headersEnd, 12)) return kBmpTruncated;
                headersEnd += 12;
            } else if (infoBytes < kInfoHeaderBytes + 12) {
                // The header ends inside its masks: the rest would be compared
                // in the zero-filled buffer, not in the file.
                return kBmpUnsupported;
            }
            if (!StandardMasks(info + kInfoHeaderBytes)) return kBmpUnsupported;
        } else if (compression != kBiRgb) {
            return kBmpUnsupported;
        }
    } else {
        return kBmpUnsupported;
    }
    if (pixelOffset < headersEnd) return kBmpNotBmp;
    if (width <= 0) return kBmpUnsupported;

    // int64 throughout: negating INT32_MIN or multiplying sides must not overflow.
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    if (width > kMaxSide || rows > kMaxSide) return kBmpTooLarge;
    if (DibStride(width) * rows > kMaxPixelBytes) return kBmpTooLarge;
    const int64_t fileStride = bitCount == 24 ? DibStride(width) : int64_t{4} * width;
    if (static_cast<int64_t>(pixelOffset) + fileStride * rows > fileLength) return kBmpTruncated;

    layout->pixelOffset = pixelOffset;
    layout->width = width;
    layout->height = rows;
    layout->topDown = height < 0;
    layout->bitCount = bitCount;
    return kBmpOk;
}

BmpStatus ReadRows(FILE* f, const BmpLayout& layout, DibImage image) {
    // pixelOffset <= file length, which FileLength proved fits in a long.
    if (std::fseek(f, static_cast<long>(layout.pixelOffset), SEEK_SET) != 0) return kBmpTruncated;
    const size_t dibStride = static_cast<size_t>(DibStride(layout.width));
    const size_t width = static_cast<size_t>(layout.width);
    const size_t fileStride = layout.bitCount == 24 ? dibStride : 4 * width;
    std::vector<uint8_t> row(fileStride);
    uint8_t* bits = GetDibBits(image);
    for (int64_t i = 0; i < layout.height; ++i) {
        if (!ReadExactly(f, row.data(), fileStride)) return kBmpTruncated;
        const int64_t target = layout.topDown ? layout.height - 1 - i : i;
        uint8_t* out = bits + static_cast<size_t>(target) * dibStride;
        if (layout.bitCount == 24) {
            // The file's row padding may hold anything; the image's stays zero.
            std::memcpy(out, row.data(), 3 * width);
        } else {
            for (size_t x = 0; x < width; ++x) std::memcpy(out + 3 * x, row.data() + 4 * x, 3);
        }
    }
    return kBmpOk;
}

BmpStatus WriteAll(FILE* f, DibImage image) {
    const uint32_t width = GetDibWidth(image);
    const uint32_t height = GetDibHeight(image);
    const size_t rowBytes = static_cast<size_t>(DibStride(width)) * height;

    uint8_t head[kFileHeaderBytes + kInfoHeaderBytes] = {};
    head[0] = 'B';
    head[1] = 'M';
    PutLe32(head + 2, static_cast<uint32_t>(kFileHeaderBytes + kInfoHeaderBytes + rowBytes));
    PutLe32(head + 10, kFileHeaderBytes + kInfoHeaderBytes);
    uint8_t* info = head + kFileHeaderBytes;
    PutLe32(info + 0, kInfoHeaderBytes);
    PutLe32(info + 4, width);
    PutLe32(info + 8, height);
    PutLe16(info + 12, 1);
    PutLe16(info + 14, 24);
    PutLe32(info + 16, kBiRgb);
    PutLe32(info + 20, static_cast<uint32_t>(rowBytes));
    PutLe32(info + 24, static_cast<uint32_t>(image->biXPelsPerMeter));
    PutLe32(info + 28, static_cast<uint32_t>(image->biYPelsPerMeter));
    // Remaining fields (colours used, important colours) stay 0: no palette.

    if (std::fwrite(head, 1, sizeof head, f) != sizeof head) return kBmpWriteFailed;
    if (rowBytes != 0 && std::fwrite(GetDibBits(image), 1, rowBytes, f) != rowBytes)
        return kBmpWriteFailed;
    return kBmpOk;
}

}  // namespace

BmpStatus ReadBmpFile(const char* path, DibImage* out) {
    if (out == nullptr) return kBmpMissing;
    *out = nullptr;
    if (path == nullptr) return kBmpMissing;
    File f(std::fopen(path, "rb"));
    if (!f) return kBmpMissing;

    const int64_t fileLength = FileLength(f.get());
    if (fileLength < 0) return kBmpTooLarge;
    BmpLayout layout;
    const BmpStatus status = ReadHeaders(f.get(), fileLength, &layout);
    if (status != kBmpOk) return status;

    DibImage image =
        CreateDibImage(static_cast<int32_t>(layout.width), static_cast<int32_t>(layout.height));
    if (image == nullptr) return kBmpTooLarge;
    const BmpStatus rowStatus = ReadRows(f.get(), layout, image);
    if (rowStatus != kBmpOk) {
        FreeDibImage(image);
        return rowStatus;
    }
    *out = image;
    return kBmpOk;
}

BmpStatus WriteBmpFile(const char* path, DibImage image) {
    if (path == nullptr || image == nullptr) return kBmpWriteFailed;
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return kBmpWriteFailed;
    BmpStatus status = WriteAll(f, image);
    if (std::fclose(f) != 0) status = kBmpWriteFailed;
    if (status != kBmpOk) std::remove(path);
    return status;
}

const char* BmpStatusText(BmpStatus status) {
    switch (status) {
        case kBmpOk:
            return "ok";
        case kBmpMissing:
            return "missing";
        case kBmpNotBmp:
            return "not a BMP";
        case kBmpUnsupported:
            return "unsupported format";
        case kBmpTruncated:
            return "truncated";
        case kBmpTooLarge:
            return "too large";
        case kBmpWriteFailed:
            return "cannot write";
    }
    return "unknown error";
}
