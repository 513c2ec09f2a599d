// tarven-compose --out-dir: many inputs composed one after the other into one
// folder, each under its own name with the chosen type's extension. A file that
// fails is reported and skipped; the others still convert.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// What composing one file gave: exit code 0 (written), 2 (unreadable input or
// unwritable output) or 3 (the settings leave no picture), and why not.
struct ComposeOutcome {
    int exitCode = 0;
    std::string problem;
    bool aboutOutput = false;  // the problem lies with the output, not the input
    unsigned width = 0;
    unsigned height = 0;
};

using ComposeOneFile = std::function<ComposeOutcome(const char* input, const char* output)>;

struct BatchRequest {
    std::vector<const char*> files;
    std::string outDir;
    const char* extension = ".png";
    bool force = false;  // replace outputs that exist already
};

// Exit codes of a batch: every file written; some failed (each was reported,
// the others written); the output folder cannot be made (nothing done).
constexpr int kBatchAllWritten = 0;
constexpr int kBatchSomeFailed = 1;
constexpr int kBatchNoFolder = 2;

// ".png", ".jpg", ".bmp" for "png", "jpg" or "jpeg", "bmp" (any case); else nullptr.
const char* BatchExtension(const char* format);

// DIR/STEM.EXT: the input's file name without its folder and last extension.
std::string BatchOutputPath(const std::string& dir, const std::string& input,
                            const char* extension);

// Prints "N/TOTAL IN -> OUT" to `out` as each file is written, and
// "N/TOTAL IN: PROBLEM; skipped" to `err` as one fails; then a summary line.
// An output that exists, or that an earlier file of the run wrote, is not
// replaced unless `force` (an earlier file's output never is).
int RunComposeBatch(const BatchRequest& request, const ComposeOneFile& compose, FILE* out,
                    FILE* err);
