// Frames for the pipeline targets, made of the fuzzer's bytes and saved as BMP
// files, so that the targets drive the tools' own entry points.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/dib_image.h"
#include "fuzz_files.h"
#include "tools/bmp_file.h"

namespace fuzz {

// A frame of up to maxWidth x maxHeight pixels of the input's bytes, saved at
// `path`; its sides go to *width and *height. With `previous` given, now and
// then a copy of it with a run of bytes changed, as a page with a moving
// picture gives.
inline void MakeFrame(FuzzedDataProvider& in, const std::string& path, int maxWidth, int maxHeight,
                      const std::vector<uint8_t>* previous, int* width, int* height,
                      std::vector<uint8_t>* pixels) {
    if (previous != nullptr && !previous->empty() && *width > 0 && in.ConsumeBool()) {
        *pixels = *previous;
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, pixels->size() - 1);
        const std::vector<uint8_t> changed = in.ConsumeBytes<uint8_t>(pixels->size() - at);
        std::copy(changed.begin(), changed.end(), pixels->begin() + static_cast<long>(at));
    } else {
        *width = in.ConsumeIntegralInRange<int>(1, maxWidth);
        *height = in.ConsumeIntegralInRange<int>(0, maxHeight);
        pixels->assign(static_cast<size_t>(DibStride(*width)) * static_cast<size_t>(*height), 0);
        const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(pixels->size());
        std::copy(bytes.begin(), bytes.end(), pixels->begin());
    }
    DibImage frame = CreateDibImage(*width, *height);
    if (frame == nullptr) std::abort();
    std::copy(pixels->begin(), pixels->end(), GetDibBits(frame));
    Check(WriteBmpFile(path.c_str(), frame) == kBmpOk, "the frame is saved");
    FreeDibImage(frame);
}

// Numbers that lean towards the edges: 0, 1, the limits, and anything.
inline int32_t Hostile(FuzzedDataProvider& in) {
    static const int32_t kEdges[] = {0,   1,    -1,   9,     10,    11,     99,        100,
                                     101, 1000, 1001, 65535, 65536, -65536, INT32_MAX, INT32_MIN};
    if (in.ConsumeBool()) return kEdges[in.ConsumeIntegralInRange<size_t>(0, 15)];
    return in.ConsumeIntegral<int32_t>();
}

}  // namespace fuzz
