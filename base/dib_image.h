// DibImage: a packed 24-bit bottom-up device-independent bitmap in one
// zero-filled block: a BITMAPINFOHEADER and the pixel rows. The block is laid
// out exactly as GDI expects, so the Win32 side hands it unchanged to
// CreateDIBSection, GetDIBits and SetDIBitsToDevice. It ends with the last row:
// nothing reads behind it, and AddressSanitizer reports whatever tries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Same layout as the Windows BITMAPINFOHEADER.
struct DibHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(DibHeader) == 40, "DibHeader must match BITMAPINFOHEADER");

// An image is known by the address of its header; nullptr means no image. A
// DibImage parameter is only read or written: the image stays its caller's.
using DibImage = DibHeader*;

// The one owner of an image: move-only, frees the block when it goes. A
// function that takes a DibOwner takes the image over; one that returns a
// DibOwner hands its result over. get() is the raw handle for the calls that
// only look (GDI among them).
struct DibImageFree {
    void operator()(DibHeader* image) const;
};
using DibOwner = std::unique_ptr<DibHeader, DibImageFree>;

constexpr uint32_t DIB_HEADER_BYTES = 40;

// Bytes per row: three per pixel, padded to a multiple of four.
constexpr int64_t DibStride(int64_t width) {
    return ((width * 3 + 3) / 4) * 4;
}

// Bytes of the whole block of a width x height image: the header and the rows.
constexpr size_t DibBlockBytes(int64_t width, int64_t height) {
    return DIB_HEADER_BYTES + static_cast<size_t>(DibStride(width) * height);
}

// The block calls. CreateDibImage and CopyDibImage hand a new block to their
// caller, which puts it into a DibOwner at once; FreeDibImage is what the owner
// calls when it lets go.
DibImage CreateDibImage(int32_t width, int32_t height);
// The same header, but the pixel rows hold whatever the memory held: for a
// caller that writes every byte of every row, the padding included.
DibImage CreateDibImageUncleared(int32_t width, int32_t height);
void FreeDibImage(DibImage image);
uint16_t GetDibWidth(DibImage image);
uint16_t GetDibHeight(DibImage image);
uint32_t GetDibHeaderSize(DibImage image);
uint8_t* GetDibBits(DibImage image);
DibImage CopyDibImage(DibImage image);

// The accessors read an owned image as well.
inline uint16_t GetDibWidth(const DibOwner& image) {
    return GetDibWidth(image.get());
}
inline uint16_t GetDibHeight(const DibOwner& image) {
    return GetDibHeight(image.get());
}
inline uint8_t* GetDibBits(const DibOwner& image) {
    return GetDibBits(image.get());
}

// Address of the pixel at column x of picture line y (y counted from the top).
inline uint8_t* DibPixel(DibImage image, int x, int y) {
    const int height = GetDibHeight(image);
    return GetDibBits(image) +
           static_cast<ptrdiff_t>(height - 1 - y) * DibStride(GetDibWidth(image)) + 3 * x;
}
