// Whether a second core pays: the 200 % enlargement of a 1920 x 1080 frame
// (a 4K result) rendered by one thread, and split by rows between two, in wall
// time. The view runs the zoom on its user-interface thread, which at 60
// frames per second has 16.7 ms per frame for everything.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <thread>

#include "base/dib_image.h"
#include "imaging/rows.h"
#include "imaging/zoom_rows.h"

namespace {

PixelRows RowsOf(DibImage image) {
    return {GetDibBits(image), static_cast<size_t>(DibStride(GetDibWidth(image))),
            GetDibWidth(image), GetDibHeight(image)};
}

void EnlargeSplit(benchmark::State& state, int threads) {
    DibImage frame = CreateDibImage(1920, 1080);
    std::mt19937 rng(7);
    for (size_t i = 0; i < static_cast<size_t>(DibStride(1920) * 1080); ++i)
        GetDibBits(frame)[i] = static_cast<uint8_t>(rng());
    DibImage result = CreateDibImage(3840, 2160);
    const EnlargeLayout layout = PlanEnlargedRows(RowsOf(frame), RowsOf(result), 3840, 2160, false);
    const uint32_t half = layout.virtualHeight / 2;
    for (auto _ : state) {
        if (threads == 1) {
            RenderEnlargedRows(layout, 0, layout.virtualHeight, ChosenRows());
        } else {
            std::thread upper(
                [&] { RenderEnlargedRows(layout, half, layout.virtualHeight, ChosenRows()); });
            RenderEnlargedRows(layout, 0, half, ChosenRows());
            upper.join();
        }
        benchmark::ClobberMemory();
    }
    FreeDibImage(result);
    FreeDibImage(frame);
}

BENCHMARK_CAPTURE(EnlargeSplit, one, 1)
    ->Name("Split/enlarge200/threads:1")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EnlargeSplit, two, 2)
    ->Name("Split/enlarge200/threads:2")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
