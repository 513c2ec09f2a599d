// Baselines that belong to no one step: OpenCV's resize of a 1920 x 1080
// 24-bit frame to the zoom's sizes, held to one thread and allocating its
// result in every iteration as the zoom does (only the benchmark links
// OpenCV), and a memcpy of one such frame, the scale of the detection.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

const cv::Mat& Source() {
    static const cv::Mat source = [] {
        cv::Mat m(1080, 1920, CV_8UC3);
        cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(256));
        return m;
    }();
    return source;
}

void Resize(benchmark::State& state, int width, int height, int interpolation) {
    cv::setNumThreads(1);
    for (auto _ : state) {
        cv::Mat result;
        cv::resize(Source(), result, cv::Size(width, height), 0, 0, interpolation);
        benchmark::DoNotOptimize(result.data);
    }
}

struct ResizeCase {
    const char* name;
    int width, height, interpolation;
};

// Height doubling makes as many pixels as a frame twice as high.
const ResizeCase kCases[] = {
    {"OpenCV/enlarge200", 3840, 2160, cv::INTER_LINEAR},
    {"OpenCV/doubleWidth", 3840, 1080, cv::INTER_LINEAR},
    {"OpenCV/doubleHeight", 1920, 2160, cv::INTER_LINEAR},
    {"OpenCV/reduce50", 960, 540, cv::INTER_AREA},
    {"OpenCV/reduce75", 1440, 810, cv::INTER_AREA},
    {"OpenCV/reduce33", 633, 356, cv::INTER_AREA},
};

void MemcpyFrame(benchmark::State& state) {
    const size_t bytes = size_t{1920} * 1080 * 3;
    std::vector<uint8_t> source(bytes, 7);
    std::vector<uint8_t> target(bytes, 0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Memcpy/frame", MemcpyFrame)->Unit(benchmark::kMicrosecond);
    for (const ResizeCase& c : kCases)
        benchmark::RegisterBenchmark(c.name, Resize, c.width, c.height, c.interpolation)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
