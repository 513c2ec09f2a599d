// The BMP reader over any bytes: an image or a status, never a read outside
// the file or the image; a picture read is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/dib_image.h"
#include "fuzz_files.h"
#include "tools/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::PathOf("in.bmp");
    fuzz::WriteBytes(path, data, size);
    DibImage image = nullptr;
    const BmpStatus status = ReadBmpFile(path.c_str(), &image);
    fuzz::Check((status == kBmpOk) == (image != nullptr), "an image exactly when it is read");
    fuzz::Check(BmpStatusText(status)[0] != '\0', "every status has a text");
    if (image == nullptr) return 0;
    fuzz::Check(GetDibWidth(image) > 0, "a read image has a width");

    const std::string copy = fuzz::PathOf("copy.bmp");
    fuzz::Check(WriteBmpFile(copy.c_str(), image) == kBmpOk, "a read image can be written");
    DibImage again = nullptr;
    fuzz::Check(ReadBmpFile(copy.c_str(), &again) == kBmpOk, "and read again");
    const size_t bytes = static_cast<size_t>(DibStride(GetDibWidth(image))) * GetDibHeight(image);
    fuzz::Check(GetDibWidth(again) == GetDibWidth(image) &&
                    GetDibHeight(again) == GetDibHeight(image) &&
                    std::memcmp(GetDibBits(again), GetDibBits(image), bytes) == 0,
                "the same pixels");
    FreeDibImage(again);
    FreeDibImage(image);
    return 0;
}
