// The capture-area detection over short sequences of frames and seed clicks,
// through tarven-detect's entry point: frames of any small size, moving
// pictures and clicks anywhere give one line per frame with the phase in 0..2
// and the detected area inside a frame seen, and the detection's reference
// frame is freed at the end.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/dib_alloc.h"
#include "fuzz_files.h"
#include "tool_frames.h"
#include "tools/detect_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<std::string> arguments = {"tarven-detect"};
    std::vector<std::pair<int, int>> sizes;  // of each frame, in order
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const int steps = in.ConsumeIntegralInRange<int>(1, 8);
    for (int step = 0; step < steps; ++step) {
        if (!sizes.empty() && in.ConsumeIntegralInRange<int>(0, 3) == 0) {
            arguments.push_back("click:" + std::to_string(fuzz::Hostile(in)) + "," +
                                std::to_string(fuzz::Hostile(in)));
            continue;
        }
        const std::string path = fuzz::PathOf(("frame" + std::to_string(step) + ".bmp").c_str());
        const std::vector<uint8_t> previous = pixels;
        fuzz::MakeFrame(in, path, 120, 90, &previous, &width, &height, &pixels);
        arguments.push_back(path);
        sizes.emplace_back(width, height);
    }
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string outPath = fuzz::PathOf("detect.txt");
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    static std::FILE* sink = std::fopen("/dev/null", "w");
    const long liveBefore = LiveDibBlocks();
    const int code = RunDetectTool(static_cast<int>(arguments.size()), argv.data(), out, sink);
    std::fclose(out);
    fuzz::Check(LiveDibBlocks() == liveBefore, "the reference frame is freed");
    fuzz::Check(code == 0 || code == 2 || code == 3, "a documented exit code");
    if (code != 0) return 0;

    std::FILE* lines = std::fopen(outPath.c_str(), "r");
    size_t frame = 0;
    int maxWidth = 0, maxHeight = 0;
    int phase = 0, left = 0, top = 0, right = 0, bottom = 0, x = 0, y = 0;
    while (std::fscanf(lines, "phase=%d area=%d,%d,%d,%d seed=%d,%d\n", &phase, &left, &top, &right,
                       &bottom, &x, &y) == 7) {
        fuzz::Check(frame < sizes.size(), "one line per frame");
        fuzz::Check(phase >= 0 && phase <= 2, "the phase is 0, 1 or 2");
        // A frame of another size drops the reference but shows the area
        // found before it for one more frame: the area lies in a frame seen.
        maxWidth = std::max(maxWidth, sizes[frame].first);
        maxHeight = std::max(maxHeight, sizes[frame].second);
        if (right > left && bottom > top) {
            fuzz::Check(left >= 0 && top >= 0 && right <= maxWidth && bottom <= maxHeight,
                        "the area lies in a frame seen");
        }
        ++frame;
    }
    std::fclose(lines);
    fuzz::Check(frame == sizes.size(), "a line for every frame");
    return 0;
}
