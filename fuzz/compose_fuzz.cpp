// The compose pipeline (zoom, crop offsets, stereo mode) with hostile
// settings, through tarven-compose's entry point: any mode, offsets, zoom,
// doublings and swap over frames of any small size give a picture or a
// reason, never a read or write outside an image, and every intermediate
// image is freed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/dib_alloc.h"
#include "base/dib_image.h"
#include "fuzz_files.h"
#include "tool_frames.h"
#include "tools/bmp_file.h"
#include "tools/compose_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string frame = fuzz::PathOf("frame.bmp");
    const std::string out = fuzz::PathOf("out.bmp");
    std::remove(out.c_str());
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    fuzz::MakeFrame(in, frame, 96, 64, nullptr, &width, &height, &pixels);

    // Zooms of a few hundred percent keep an execution cheap; the rest of the
    // range comes with the edges.
    const int32_t zoom =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(1, 400) : fuzz::Hostile(in);
    int32_t mode = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, 10) : fuzz::Hostile(in);
    if (mode == 10) mode = 80;
    std::vector<std::string> arguments = {"tarven-compose",
                                          "--mode",
                                          std::to_string(mode),
                                          "--dx",
                                          std::to_string(fuzz::Hostile(in)),
                                          "--dy",
                                          std::to_string(fuzz::Hostile(in)),
                                          "--zoom",
                                          std::to_string(zoom)};
    for (const char* flag : {"--double-width", "--double-height", "--swap"}) {
        if (in.ConsumeBool()) arguments.emplace_back(flag);
    }
    arguments.push_back(frame);
    arguments.push_back(out);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    static std::FILE* sink = std::fopen("/dev/null", "w");
    const long liveBefore = LiveDibBlocks();
    const int code = RunComposeTool(static_cast<int>(arguments.size()), argv.data(), sink, sink);
    fuzz::Check(LiveDibBlocks() == liveBefore, "every intermediate image is freed");
    // A readable frame and a writable output: written, or no picture (3).
    fuzz::Check(code == 0 || code == 3, "a picture or the reason there is none");
    DibImage result = nullptr;
    const BmpStatus status = ReadBmpFile(out.c_str(), &result);
    fuzz::Check((code == 0) == (status == kBmpOk), "a file exactly when a picture was made");
    FreeDibImage(result);
    return 0;
}
