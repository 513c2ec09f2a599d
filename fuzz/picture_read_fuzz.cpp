// The picture readers over any bytes, the format told by the content: BMP, PNG,
// JPEG, MPO and JPS give an image or a problem, never a read outside the file
// or the image. A picture read survives the lossless writers unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dib_image.h"
#include "fuzz_files.h"
#include "tools/picture_file.h"

namespace {

bool SamePixels(DibImage a, DibImage b) {
    if (GetDibWidth(a) != GetDibWidth(b) || GetDibHeight(a) != GetDibHeight(b)) return false;
    const size_t bytes = static_cast<size_t>(DibStride(GetDibWidth(a))) * GetDibHeight(a);
    return std::memcmp(GetDibBits(a), GetDibBits(b), bytes) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::PathOf("in.picture");
    fuzz::WriteBytes(path, data, size);
    DibImage image = nullptr;
    PictureFormat format = PictureFormat::kBmp;
    std::string problem;
    const bool read = ReadPictureFile(path.c_str(), &image, &format, &problem);
    fuzz::Check(read == (image != nullptr), "an image exactly when it is read");
    if (!read) {
        fuzz::Check(!problem.empty(), "a failure names its problem");
        return 0;
    }
    fuzz::Check(PictureFormatName(format)[0] != '\0', "the format has a name");
    for (const char* name : {"copy.bmp", "copy.png"}) {
        // A BMP may have no rows; a PNG cannot, and the writer says so.
        if (GetDibHeight(image) == 0 && std::strcmp(name, "copy.png") == 0) continue;
        const std::string copy = fuzz::PathOf(name);
        std::string writeProblem;
        const bool written = WritePictureFile(copy.c_str(), image, &writeProblem);
        if (!written) std::fprintf(stderr, "%s: %s\n", name, writeProblem.c_str());
        fuzz::Check(written, "a read image is written");
        DibImage again = nullptr;
        fuzz::Check(ReadPictureFile(copy.c_str(), &again, &format, &writeProblem),
                    "and read again");
        fuzz::Check(SamePixels(image, again), "with the same pixels");
        FreeDibImage(again);
    }
    FreeDibImage(image);
    return 0;
}
