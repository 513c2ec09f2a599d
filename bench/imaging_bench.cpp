// The imaging pipeline on a full-HD captured frame, each case next to a
// memcpy of as many bytes as it writes, measured in the same run.
//
//   Compose/<mode>        ComposeStereoPair: allocation + pixels
//   ComposeRender/<mode>  the row renderer alone, into an existing image
//   Compose.../photo/<mode>  the same on a picture-like frame (below)
//   ComposeRender/<variant>/<mode>  the weighted anaglyphs' renderer with each
//                         variant of the row functions that this processor runs
//   Zoom/<case>           ZoomImage on a fresh copy of the frame (copy untimed)
//   Memcpy/<case>         memcpy of the same number of output bytes
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/dib_image.h"
#include "imaging/compose.h"
#include "imaging/compose_plan.h"
#include "imaging/rows.h"
#include "imaging/zoom.h"

namespace {

constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;

DibImage Frame() {
    static DibImage frame = [] {
        DibImage image = CreateDibImage(kFrameWidth, kFrameHeight);
        std::mt19937 rng(2024);
        const size_t bytes = static_cast<size_t>(DibStride(kFrameWidth) * kFrameHeight);
        for (size_t i = 0; i < bytes; ++i) GetDibBits(image)[i] = static_cast<uint8_t>(rng());
        return image;
    }();
    return frame;
}

// A picture-like stereo pair: a light grey background shading from top to
// bottom, the same in both halves (as a page's margins are), a dark grey band,
// and a disc of smooth colour gradients 12 pixels further right in the second
// image. The weighted anaglyphs' fast arithmetic leaves grey pixels in doubt,
// so this shows what they cost.
DibImage PhotoFrame() {
    static DibImage frame = [] {
        DibImage image = CreateDibImage(kFrameWidth, kFrameHeight);
        const int half = kFrameWidth / 2;
        for (int y = 0; y < kFrameHeight; ++y) {
            for (int x = 0; x < kFrameWidth; ++x) {
                const int disparity = x < half ? 0 : 12;
                const int column = x % half - disparity;
                const int dx = column - half / 2, dy = y - kFrameHeight / 2;
                uint8_t* p = DibPixel(image, x, y);
                if (dx * dx + dy * dy < 350 * 350) {
                    p[0] = static_cast<uint8_t>(column * 255 / half);
                    p[1] = static_cast<uint8_t>(y * 255 / kFrameHeight);
                    p[2] = static_cast<uint8_t>(255 - (column + y) * 255 / (half + kFrameHeight));
                } else {
                    const uint8_t grey = static_cast<uint8_t>(
                        y > kFrameHeight - 120 ? 40 : 190 + y * 60 / kFrameHeight);
                    p[0] = p[1] = p[2] = grey;
                }
            }
        }
        return image;
    }();
    return frame;
}

size_t RowBytes(DibImage image) {
    return static_cast<size_t>(DibStride(GetDibWidth(image)) * GetDibHeight(image));
}

void MemcpyOf(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> source(bytes, 7);
    std::vector<uint8_t> target(bytes, 0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

size_t ComposedBytes(int32_t mode) {
    const DibOwner result = ComposeStereoPair(Frame(), 0, 0, 0, 0, mode, 0);
    return RowBytes(result.get());
}

void Compose(benchmark::State& state, DibImage (*frame)(), int32_t mode) {
    size_t bytes = 0;
    for (auto _ : state) {
        DibOwner result = ComposeStereoPair(frame(), 0, 0, 0, 0, mode, 0);
        benchmark::DoNotOptimize(result);
        bytes = RowBytes(result.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// The renderer with the given row functions (ChosenRows() is what the view
// uses), into an image made once.
void ComposeRender(benchmark::State& state, DibImage (*frame)(), const RowFunctions* rows,
                   int32_t mode) {
    ComposePlan plan;
    PlanStereoPair(frame(), 0, 0, 0, 0, mode, 0, &plan);
    DibImage out = CreateDibImage(plan.resultWidth, plan.resultHeight);
    for (auto _ : state) {
        RenderStereoRows(plan, frame(), out, 0, plan.m, *rows);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(RowBytes(out)));
    FreeDibImage(out);
}

struct ZoomCase {
    const char* name;
    ZoomSettings zoom;
};

const ZoomCase kZoomCases[] = {
    {"enlarge200", {200, 0, 0}}, {"doubleWidth", {100, 1, 0}}, {"doubleHeight", {100, 0, 1}},
    {"reduce50", {50, 0, 0}},    {"reduce75", {75, 0, 0}},     {"reduce33", {33, 0, 0}},
};

size_t ZoomedBytes(const ZoomCase& c) {
    const DibOwner result = ZoomImage(DibOwner(CopyDibImage(Frame())), c.zoom);
    return RowBytes(result.get());
}

void Zoom(benchmark::State& state, ZoomCase c) {
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DibOwner frame(CopyDibImage(Frame()));  // ZoomImage takes over its input
        state.ResumeTiming();
        DibOwner result = ZoomImage(std::move(frame), c.zoom);
        benchmark::DoNotOptimize(result);
        bytes = RowBytes(result.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

const int32_t kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 80};
// The modes whose speed depends on the pixels.
const int32_t kPhotoModes[] = {2, 4, 5};

// Registered at start-up so that each case sits next to its memcpy.
const bool kRegistered = [] {
    for (int32_t mode : kModes) {
        const std::string suffix = "/mode:" + std::to_string(mode);
        benchmark::RegisterBenchmark(("Compose" + suffix).c_str(), Compose, Frame, mode)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ComposeRender" + suffix).c_str(), ComposeRender, Frame,
                                     &ChosenRows(), mode)
            ->Unit(benchmark::kMicrosecond);
        if (std::count(std::begin(kPhotoModes), std::end(kPhotoModes), mode) != 0) {
            benchmark::RegisterBenchmark(("Compose/photo" + suffix).c_str(), Compose, PhotoFrame,
                                         mode)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("ComposeRender/photo" + suffix).c_str(), ComposeRender,
                                         PhotoFrame, &ChosenRows(), mode)
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("Memcpy/compose" + suffix).c_str(), MemcpyOf,
                                     ComposedBytes(mode))
            ->Unit(benchmark::kMicrosecond);
    }
    for (const RowFunctions* rows : SupportedRowVariants())
        for (int32_t mode : kPhotoModes)
            benchmark::RegisterBenchmark(
                ("ComposeRender/" + std::string(rows->name) + "/mode:" + std::to_string(mode))
                    .c_str(),
                ComposeRender, Frame, rows, mode)
                ->Unit(benchmark::kMicrosecond);
    for (const ZoomCase& c : kZoomCases) {
        benchmark::RegisterBenchmark((std::string("Zoom/") + c.name).c_str(), Zoom, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("Memcpy/zoom/") + c.name).c_str(), MemcpyOf,
                                     ZoomedBytes(c))
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
