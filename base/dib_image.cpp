#include "base/dib_image.h"

#include <cstring>

#include "base/dib_alloc.h"

namespace {
// Widths and heights are read back as 16-bit values, so nothing larger may be made.
constexpr int64_t kMaxDibSide = 65535;
// No frame the viewer shows needs more; a hostile zoom or size must not ask the
// system for gigabytes.
constexpr int64_t kMaxDibPixelBytes = int64_t{1} << 30;

DibImage CreateDibImageFrom(int32_t width, int32_t height, void* (*alloc)(size_t)) {
    const int64_t stride = DibStride(width);
    if (stride <= 0 || height < 0) return nullptr;
    if (width > kMaxDibSide || height > kMaxDibSide) return nullptr;
    if (stride * height > kMaxDibPixelBytes) return nullptr;

    void* block = alloc(DibBlockBytes(width, height));
    if (block == nullptr) return nullptr;
    DibImage image = static_cast<DibImage>(block);
    *image = DibHeader{};  // an uncleared block holds anything
    image->biHeight = height;
    image->biSizeImage = static_cast<uint32_t>(stride * height);
    image->biWidth = width;
    image->biSize = DIB_HEADER_BYTES;
    image->biPlanes = 1;
    image->biBitCount = 24;
    return image;
}

}  // namespace

DibImage CreateDibImage(int32_t width, int32_t height) {
    return CreateDibImageFrom(width, height, AllocDibBlock);
}

DibImage CreateDibImageUncleared(int32_t width, int32_t height) {
    return CreateDibImageFrom(width, height, AllocDibBlockUncleared);
}

void FreeDibImage(DibImage image) {
    FreeDibBlock(image);
}

void DibImageFree::operator()(DibHeader* image) const {
    FreeDibImage(image);
}

uint16_t GetDibWidth(DibImage image) {
    return image == nullptr ? 0 : static_cast<uint16_t>(image->biWidth & 0xFFFF);
}

uint16_t GetDibHeight(DibImage image) {
    return image == nullptr ? 0 : static_cast<uint16_t>(image->biHeight & 0xFFFF);
}

uint32_t GetDibHeaderSize(DibImage image) {
    return image == nullptr ? 0 : image->biSize;
}

uint8_t* GetDibBits(DibImage image) {
    if (image == nullptr) return nullptr;
    // Packed bitmaps with a palette keep their colour table between header and rows.
    uint32_t colours = 0;
    if (image->biSize >= 36 && image->biClrUsed != 0) {
        colours = image->biClrUsed;
    } else if (image->biBitCount <= 8) {
        colours = 1u << image->biBitCount;
    }
    return reinterpret_cast<uint8_t*>(image) + image->biSize + size_t{4} * colours;
}

DibImage CopyDibImage(DibImage image) {
    if (image == nullptr) return nullptr;
    const size_t bytes = DibBlockBytes(GetDibWidth(image), GetDibHeight(image));
    void* block = AllocDibBlock(bytes);
    if (block == nullptr) return nullptr;
    std::memcpy(block, image, bytes);
    return static_cast<DibImage>(block);
}
