// The command lines of tarven-compose and tarven-detect: any arguments give
// an exit code the tools document (also for --out-dir batches), over a small frame, a frame made of
// the input's bytes, missing files and seed clicks of any text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/dib_image.h"
#include "fuzz_files.h"
#include "tools/bmp_file.h"
#include "tools/compose_tool.h"
#include "tools/detect_tool.h"

namespace {

// A small stereo pair: two noisy halves on a light page.
const std::string& FramePath() {
    static const std::string path = [] {
        const std::string p = fuzz::PathOf("frame.bmp");
        DibImage frame = CreateDibImage(48, 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 48; ++x) {
                uint8_t* px = DibPixel(frame, x, y);
                const bool picture = y > 3 && y < 16 && (x % 24) > 2 && (x % 24) < 21;
                px[0] = picture ? static_cast<uint8_t>(x * 37 + y * 11) : 240;
                px[1] = picture ? static_cast<uint8_t>(x * 5 + y * 71) : 240;
                px[2] = picture ? static_cast<uint8_t>(x * 13 ^ y * 3) : 240;
            }
        }
        WriteBmpFile(p.c_str(), frame);
        FreeDibImage(frame);
        return p;
    }();
    return path;
}

// Random texts stay names inside the folder: the tools write where they are
// told, and the target runs in its folder (see below).
std::string LocalName(std::string text) {
    for (char& c : text) {
        if (c == '/' || c == '\\') c = '_';
    }
    return text;
}

std::string Argument(FuzzedDataProvider& in, bool detect) {
    static const char* const kOptions[] = {
        "--mode", "--dx", "--dy", "--zoom",    "--double-width", "--double-height", "--swap",
        "--help", "-",    "--",   "--out-dir", "--format",       "--force",         "png",
        "jpg",    "bmp",  "out"};
    constexpr size_t kCount = sizeof kOptions / sizeof kOptions[0];
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
        case 0:
            return kOptions[in.ConsumeIntegralInRange<size_t>(0, kCount - 1)];
        case 1:
            return std::to_string(in.ConsumeIntegral<int32_t>());
        case 2:
            return FramePath();
        case 3:
            return fuzz::PathOf("made.bmp");
        case 4:
            if (detect) {
                return "click:" + std::to_string(in.ConsumeIntegralInRange<int>(-5, 70000)) + "," +
                       in.ConsumeRandomLengthString(8);
            }
            return fuzz::PathOf("out.bmp");
        case 5:
            return fuzz::PathOf("absent.bmp");
        default:
            return LocalName(in.ConsumeRandomLengthString(24));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Relative names, such as an output directory, land in the private folder.
    std::filesystem::current_path(fuzz::Folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool detect = in.ConsumeBool();
    const std::string made = in.ConsumeRandomLengthString(300);
    fuzz::WriteBytes(fuzz::PathOf("made.bmp"), made.data(), made.size());
    std::vector<std::string> arguments = {detect ? "tarven-detect" : "tarven-compose"};
    const int count = in.ConsumeIntegralInRange<int>(0, 8);
    // Command-line arguments are C texts: nothing after a NUL reaches the tool.
    for (int i = 0; i < count; ++i) arguments.emplace_back(Argument(in, detect).c_str());
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    static std::FILE* sink = std::fopen("/dev/null", "w");
    const int argc = static_cast<int>(arguments.size());
    const int code = detect ? RunDetectTool(argc, argv.data(), sink, sink)
                            : RunComposeTool(argc, argv.data(), sink, sink);
    // 1: a batch (--out-dir) in which some files failed.
    const bool batch =
        !detect && std::find(arguments.begin(), arguments.end(), "--out-dir") != arguments.end();
    const bool documented = code == 0 || code == 2 || code == 3 || (batch && code == 1);
    if (!documented) {
        for (const std::string& a : arguments) std::fprintf(stderr, "[%s] ", a.c_str());
        std::fprintf(stderr, "-> exit %d\n", code);
    }
    fuzz::Check(documented, "a documented exit code");
    return 0;
}
