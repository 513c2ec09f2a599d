// Runs every benchmark (by default seven times, keeping the least time) and
// then prints each step's time beside its baselines of the same run: OpenCV's
// resize for the zoom, a memcpy of as many bytes as the step writes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The least of each benchmark's repetitions in milliseconds per iteration
// (CPU time, or wall time for the benchmarks that use it), by benchmark name:
// other work on a shared machine only ever adds time, so the least is the
// steadiest figure of a step and of its baselines alike. The console shows
// the repetitions' aggregates.
class RatioReporter : public benchmark::ConsoleReporter {
   public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
            if (run.run_type == Run::RT_Aggregate) continue;
            const double ms =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            const auto [it, added] = ms_.emplace(run.run_name.str(), ms);
            if (!added && ms < it->second) it->second = ms;
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }

    const std::map<std::string, double>& Ms() const { return ms_; }

   private:
    std::map<std::string, double> ms_;
};

struct Row {
    const char* label;
    const char* step;
    const char* opencv;  // nullptr: no OpenCV counterpart
    const char* memcpy;
};

const Row kRows[] = {
    {"enlarge to 200 % (3840 x 2160)", "Zoom/enlarge200", "OpenCV/enlarge200",
     "Memcpy/zoom/enlarge200"},
    {"double width (3840 x 1080)", "Zoom/doubleWidth", "OpenCV/doubleWidth",
     "Memcpy/zoom/doubleWidth"},
    {"double height (3840 x 1080)", "Zoom/doubleHeight", "OpenCV/doubleHeight",
     "Memcpy/zoom/doubleHeight"},
    {"reduce to 50 % (960 x 540)", "Zoom/reduce50", "OpenCV/reduce50", "Memcpy/zoom/reduce50"},
    {"reduce to 75 % (1440 x 810)", "Zoom/reduce75", "OpenCV/reduce75", "Memcpy/zoom/reduce75"},
    {"reduce to 33 % (633 x 356)", "Zoom/reduce33", "OpenCV/reduce33", "Memcpy/zoom/reduce33"},
    {"side-by-side (mode 0)", "Compose/mode:0", nullptr, "Memcpy/compose/mode:0"},
    {"mirror (mode 1)", "Compose/mode:1", nullptr, "Memcpy/compose/mode:1"},
    {"grey anaglyph (mode 2)", "Compose/mode:2", nullptr, "Memcpy/compose/mode:2"},
    {"colour anaglyph (mode 3)", "Compose/mode:3", nullptr, "Memcpy/compose/mode:3"},
    {"half-colour anaglyph (mode 4)", "Compose/mode:4", nullptr, "Memcpy/compose/mode:4"},
    {"Dubois anaglyph (mode 5)", "Compose/mode:5", nullptr, "Memcpy/compose/mode:5"},
    {"grey anaglyph, picture-like frame", "Compose/photo/mode:2", nullptr, "Memcpy/compose/mode:2"},
    {"half-colour anaglyph, picture-like frame", "Compose/photo/mode:4", nullptr,
     "Memcpy/compose/mode:4"},
    {"Dubois anaglyph, picture-like frame", "Compose/photo/mode:5", nullptr,
     "Memcpy/compose/mode:5"},
    {"Dubois anaglyph, rows alone: AVX-512", "ComposeRender/avx512/mode:5", nullptr,
     "Memcpy/compose/mode:5"},
    {"Dubois anaglyph, rows alone: AVX2", "ComposeRender/avx2/mode:5", nullptr,
     "Memcpy/compose/mode:5"},
    {"Dubois anaglyph, rows alone: SSE4.1", "ComposeRender/sse4.1/mode:5", nullptr,
     "Memcpy/compose/mode:5"},
    {"Dubois anaglyph, rows alone: plain reference", "ComposeRender/reference/mode:5", nullptr,
     "Memcpy/compose/mode:5"},
    {"yellow/blue anaglyph (mode 6)", "Compose/mode:6", nullptr, "Memcpy/compose/mode:6"},
    {"interlaced (mode 7)", "Compose/mode:7", nullptr, "Memcpy/compose/mode:7"},
    {"Sharp 3D LCD (mode 8)", "Compose/mode:8", nullptr, "Memcpy/compose/mode:8"},
    {"DLP checkerboard (mode 9)", "Compose/mode:9", nullptr, "Memcpy/compose/mode:9"},
    {"column interlace (mode 80)", "Compose/mode:80", nullptr, "Memcpy/compose/mode:80"},
    {"detection, seeded analysis", "BM_SeededStep", nullptr, "Memcpy/frame"},
    {"detection, change step on a still page", "BM_ChangeStepStillPage", nullptr, "Memcpy/frame"},
    {"detection, change step on a moving picture", "BM_ChangeStepVideo", nullptr, "Memcpy/frame"},
    {"detection, change step on whole-frame noise", "BM_ChangeStepWholeFrameNoise", nullptr,
     "Memcpy/frame"},
    {"4K enlargement by rows, one thread (wall time)", "Split/enlarge200/threads:1/real_time",
     nullptr, nullptr},
    {"4K enlargement by rows, two threads (wall time)", "Split/enlarge200/threads:2/real_time",
     nullptr, nullptr},
};

void PrintRatios(const std::map<std::string, double>& ms) {
    auto find = [&ms](const char* name) {
        const auto it = name != nullptr ? ms.find(name) : ms.end();
        return it == ms.end() ? -1.0 : it->second;
    };
    std::printf("\n| step | time | x OpenCV | x memcpy |\n|---|---|---|---|\n");
    for (const Row& row : kRows) {
        const double step = find(row.step);
        if (step < 0) continue;  // filtered out
        const double opencv = find(row.opencv);
        const double copy = find(row.memcpy);
        std::printf("| %s | %.3g ms | ", row.label, step);
        if (opencv > 0) std::printf("%.2f (%.3g ms) ", step / opencv, opencv);
        std::printf("| ");
        if (copy > 0) std::printf("%.2f (%.3g ms) ", step / copy, copy);
        std::printf("|\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    // Each benchmark's repetitions spread over the whole run, in random order,
    // so that a busy spell of the machine spoils few of any one's.
    std::string defaults[] = {"--benchmark_repetitions=7", "--benchmark_min_time=0.2",
                              "--benchmark_enable_random_interleaving=true"};
    if (argc == 1)
        for (std::string& flag : defaults) args.push_back(flag.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter.Ms());
    benchmark::Shutdown();
    return 0;
}
