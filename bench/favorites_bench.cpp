// Loading the favorites list of 100,000 entries, as the FAVORITE dialog does
// when it opens, beside reading the same file's bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "favorites/favorites_file.h"

namespace {

constexpr int kEntries = 100000;

// Entries as the add dialog writes them: a page title, its address and the
// 18 parameters.
const std::string& ListPath() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "tarven_bench_fvtarven.txt").string();
        std::string raw;
        for (int i = 0; i < kEntries; ++i) {
            raw += "Stereo photograph number " + std::to_string(i) +
                   "\thttp://www.example.org/stereo/gallery/pair" + std::to_string(i) +
                   ".html\t1,0,0,3,100,0,0,20,100,1124,50,850,0,0,0,0,0,0\r\n";
        }
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(raw.data(), 1, raw.size(), f);
            std::fclose(f);
        }
        return p;
    }();
    return path;
}

// The baseline: the file's bytes into memory, in the same block reads.
void BM_ReadFileBytes(benchmark::State& state) {
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::FILE* f = std::fopen(ListPath().c_str(), "rb");
        size_t total = 0;
        size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) != 0) total += got;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

void BM_LoadFavoriteNames(benchmark::State& state) {
    std::vector<std::string> names;
    for (auto _ : state) {
        ReadFavoriteNames(ListPath().c_str(), &names);
        benchmark::DoNotOptimize(names.data());
    }
    if (names.size() != kEntries) state.SkipWithError("the list did not load whole");
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LoadFavoriteNames)->Unit(benchmark::kMillisecond);

// GO reads the chosen entry; the last one is the farthest.
void BM_ReadLastFavoriteEntry(benchmark::State& state) {
    char address[256];
    char params[kFavoriteFieldSize];
    for (auto _ : state) {
        const int found =
            ReadFavoriteEntry(ListPath().c_str(), kEntries - 1, address, sizeof address, params);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ReadLastFavoriteEntry)->Unit(benchmark::kMillisecond);

}  // namespace
