// Cost of one detection step per captured 1920 x 1080 frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "detect/detect.h"
#include "base/dib_image.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void Fill(DibImage f, int left, int top, int right, int bottom, uint8_t b, uint8_t g, uint8_t r) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            uint8_t* p = DibPixel(f, x, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
}

void Noise(DibImage f, int left, int top, int right, int bottom, std::mt19937& rng) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t v = static_cast<uint8_t>(rng());
            Fill(f, x, y, x + 1, y + 1, static_cast<uint8_t>(v / 2), v,
                 static_cast<uint8_t>(255 - v));
        }
}

// A web page: light background, lines of text, and a stereo pair of two
// photographs with a narrow gap.
DibImage Screenshot(uint32_t seed) {
    DibImage f = CreateDibImage(kWidth, kHeight);
    std::mt19937 rng(seed);
    Fill(f, 0, 0, kWidth, kHeight, 245, 245, 245);
    for (int line = 0; line < 12; ++line) {
        const int y0 = line < 6 ? 60 + line * 24 : 880 + (line - 6) * 24;
        for (int x = 200; x < 1700; x += 9) {
            if (rng() % 5 == 0) continue;
            Fill(f, x, y0, x + 1 + static_cast<int>(rng() % 6), y0 + 10, 30, 30, 30);
        }
    }
    Noise(f, 420, 300, 1020, 780, rng);
    Noise(f, 1030, 300, 1630, 780, rng);
    return f;
}

void SetPixelsProcessed(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

// Phase 0 around the centre: mask, column counts, edges, and the new reference.
void BM_SeededStep(benchmark::State& state) {
    DetectionState d;
    DibImage frame = Screenshot(1);
    DetectAreaAroundSeed(d, frame);  // stores the first reference
    d.detectSeed = Point{kWidth / 2, kHeight / 2};
    for (auto _ : state) {
        d.detectPhase = 0;
        benchmark::DoNotOptimize(DetectAreaAroundSeed(d, frame));
    }
    if (d.detectedArea.right != 1630) state.SkipWithError("pair not found");
    SetPixelsProcessed(state);
    ResetDetection(d);
    FreeDibImage(frame);
}
BENCHMARK(BM_SeededStep)->Unit(benchmark::kMillisecond);

// A still page: one comparison pass, nothing allocated.
void BM_ChangeStepStillPage(benchmark::State& state) {
    DetectionState d;
    DibImage frame = Screenshot(2);
    d.detectImage.reset(CopyDibImage(frame));
    d.detectPhase = 1;
    for (auto _ : state) benchmark::DoNotOptimize(DetectAreaByChange(d, frame));
    if (d.detectPhase != 1) state.SkipWithError("still page counted as changed");
    SetPixelsProcessed(state);
    ResetDetection(d);
    FreeDibImage(frame);
}
BENCHMARK(BM_ChangeStepStillPage)->Unit(benchmark::kMillisecond);

// Two frames taking turns, differing in the region [left, right) x [top, bottom)
// as `paint` draws it: every step counts the changes, grows the area and copies
// a new reference.
template <typename Paint>
void ChangeStepAlternating(benchmark::State& state, int left, int top, int right, int bottom,
                           Paint paint) {
    DetectionState d;
    DibImage frames[2] = {Screenshot(3), Screenshot(3)};
    paint(frames[0], 0);
    paint(frames[1], 1);
    d.detectImage.reset(CopyDibImage(frames[1]));
    d.detectPhase = 2;
    d.detectedArea = Rect{kWidth, kHeight, 0, 0};
    int turn = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DetectAreaByChange(d, frames[turn]));
        turn ^= 1;
    }
    const Rect& a = d.detectedArea;
    if (a.left != left || a.top != top || a.right != right - 1 || a.bottom != bottom - 1) {
        state.SkipWithError("changes not found");
    }
    SetPixelsProcessed(state);
    ResetDetection(d);
    FreeDibImage(frames[0]);
    FreeDibImage(frames[1]);
}

// A video playing over the pair: a smooth picture that moves between frames.
void BM_ChangeStepVideo(benchmark::State& state) {
    constexpr int kLeft = 420, kTop = 300, kRight = 1630, kBottom = 780;
    ChangeStepAlternating(state, kLeft, kTop, kRight, kBottom, [](DibImage f, int turn) {
        for (int y = kTop; y < kBottom; ++y)
            for (int x = kLeft; x < kRight; ++x) {
                const int shift = x + 12 * turn;
                const uint8_t g = static_cast<uint8_t>(90 + (shift / 4 + y / 3) % 160);
                Fill(f, x, y, x + 1, y + 1, static_cast<uint8_t>(shift / 5), g,
                     static_cast<uint8_t>(y / 5));
            }
    });
}
BENCHMARK(BM_ChangeStepVideo)->Unit(benchmark::kMillisecond);

// The worst case: every pixel of the frame replaced by noise, so the outcome of
// each pixel's comparison is unpredictable.
void BM_ChangeStepWholeFrameNoise(benchmark::State& state) {
    std::mt19937 rng(4);
    ChangeStepAlternating(state, 0, 0, kWidth, kHeight,
                          [&](DibImage f, int) { Noise(f, 0, 0, kWidth, kHeight, rng); });
}
BENCHMARK(BM_ChangeStepWholeFrameNoise)->Unit(benchmark::kMillisecond);

// For scale: the reference copy alone, which both steps make when they take a frame.
void BM_ReferenceCopyOnly(benchmark::State& state) {
    DibImage frame = Screenshot(5);
    for (auto _ : state) {
        DibImage copy = CopyDibImage(frame);
        benchmark::DoNotOptimize(copy);
        FreeDibImage(copy);
    }
    SetPixelsProcessed(state);
    FreeDibImage(frame);
}
BENCHMARK(BM_ReferenceCopyOnly)->Unit(benchmark::kMillisecond);

}  // namespace
