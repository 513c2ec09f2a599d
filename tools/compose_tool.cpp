#include "tools/compose_tool.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "imaging/compose.h"
#include "imaging/compose_driver.h"
#include "imaging/zoom.h"
#include "tools/compose_batch.h"
#include "tools/picture_file.h"

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitUsage = 2;
constexpr int kExitNoImage = 3;

constexpr const char* kUsage =
    "usage: tarven-compose [--mode N] [--dx N] [--dy N] [--zoom N] [--double-width] "
    "[--double-height] [--swap] IN OUT\n"
    "       tarven-compose [options] --out-dir DIR [--format png|jpg|bmp] [--force] IN...\n"
    "  IN: BMP, PNG, JPEG, MPO or JPS; OUT: .bmp, .png or .jpg\n";

struct ComposeOptions {
    ZoomSettings zoom;
    ComposeSettings compose{kModeColorAnaglyph, 0, 0, 0};
    int32_t force = 0;
    std::vector<const char*> files;
    const char* outDir = nullptr;
    const char* format = nullptr;
    bool help = false;
};

// Optional sign, then digits to the end; nothing else, and within 32 bits.
bool ParseInt32(const char* text, int32_t* value) {
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p == '\0') return false;
    int64_t magnitude = 0;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > int64_t{INT32_MAX} + 1) return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX) return false;
    *value = static_cast<int32_t>(signedValue);
    return true;
}

// Returns an empty text on success, else what is wrong with the command line.
std::string ParseArguments(int argc, char** argv, ComposeOptions* options) {
    struct NumberOption {
        const char* name;
        int32_t* value;
    };
    const NumberOption numbers[] = {{"--mode", &options->compose.mode},
                                    {"--dx", &options->compose.offsetX},
                                    {"--dy", &options->compose.offsetY},
                                    {"--zoom", &options->zoom.zoomPercent}};
    struct FlagOption {
        const char* name;
        int32_t* value;
    };
    const FlagOption flags[] = {{"--double-width", &options->zoom.doubleWidth},
                                {"--double-height", &options->zoom.doubleHeight},
                                {"--swap", &options->compose.swapEyes},
                                {"--force", &options->force}};
    struct TextOption {
        const char* name;
        const char** value;
    };
    const TextOption texts[] = {{"--out-dir", &options->outDir}, {"--format", &options->format}};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options->help = true;
            return "";
        }
        if (arg[0] == '-' && arg[1] != '\0') {
            bool known = false;
            for (const NumberOption& option : numbers) {
                if (std::strcmp(arg, option.name) != 0) continue;
                if (i + 1 >= argc) return std::string(option.name) + " needs a value";
                if (!ParseInt32(argv[++i], option.value)) {
                    return std::string(option.name) + ": not a 32-bit whole number: \"" + argv[i] +
                           "\"";
                }
                known = true;
            }
            for (const FlagOption& option : flags) {
                if (std::strcmp(arg, option.name) != 0) continue;
                *option.value = 1;
                known = true;
            }
            for (const TextOption& option : texts) {
                if (std::strcmp(arg, option.name) != 0) continue;
                if (i + 1 >= argc) return std::string(option.name) + " needs a value";
                *option.value = argv[++i];
                known = true;
            }
            if (!known) return std::string("unknown option ") + arg;
            continue;
        }
        options->files.push_back(arg);
    }
    if (options->outDir != nullptr) {
        if (options->files.empty()) return "expected input files after the options";
        if (options->format != nullptr && BatchExtension(options->format) == nullptr) {
            return std::string("--format: png, jpg or bmp, not \"") + options->format + "\"";
        }
        return "";
    }
    if (options->force != 0 || options->format != nullptr) {
        return "--force and --format go with --out-dir";
    }
    if (options->files.size() != 2) return "expected an input and an output file";
    return "";
}

// Why ComposeStereoFrame gave no image, from the zoom's plan and the same crop
// and window rules the driver follows.
std::string ExplainNoImage(int64_t width, int64_t height, const ComposeOptions& options) {
    const ZoomPlan zoomed = PlanZoom(width, height, options.zoom);
    switch (zoomed.step) {
        case ZoomStep::kTooLarge:
            return "the zoomed frame would be " + std::to_string(zoomed.width) + " x " +
                   std::to_string(zoomed.height) + " pixels, " +
                   (zoomed.width > 65535 || zoomed.height > 65535 ? "more than 65535 on a side"
                                                                  : "more than 16 Mpixels");
        case ZoomStep::kNoColumn:
            return "at " + std::to_string(ZoomSettingsInRange(options.zoom).zoomPercent) +
                   " % the frame is less than one pixel wide";
        default:
            break;
    }
    if (PairWindowColumns(zoomed.width, 0, 0) <= 0)
        return "the frame is too narrow to hold a pair of images";
    const CropOffsets crop =
        ComputeCropOffsets(static_cast<int32_t>(zoomed.width), static_cast<int32_t>(zoomed.height),
                           ScaleOffsetX(options.compose.offsetX, options.zoom),
                           ScaleOffsetY(options.compose.offsetY, options.zoom));
    if (PairWindowColumns(zoomed.width, crop.posX, crop.negX) <= 0) {
        return "the horizontal offset of " + std::to_string(options.compose.offsetX) +
               " pixels leaves no column of either image";
    }
    return "not enough memory";
}

// One input through the pipeline to one output.
ComposeOutcome ComposeFile(ComposeOptions options, const char* input, const char* output) {
    ComposeOutcome outcome;
    outcome.exitCode = kExitUsage;
    PictureFormat outputFormat = PictureFormat::kBmp;
    if (!PictureFormatForOutput(output, &outputFormat)) {
        outcome.problem = "name the output .bmp, .png, .jpg or .jpeg";
        outcome.aboutOutput = true;
        return outcome;
    }
    DibImage read = nullptr;
    PictureFormat inputFormat = PictureFormat::kBmp;
    std::string readProblem;
    if (!ReadPictureFile(input, &read, &inputFormat, &readProblem)) {
        outcome.problem = readProblem;
        return outcome;
    }
    DibOwner frame(read);
    // A JPS holds the right eye first: it reads as if swapped, and --swap undoes that.
    if (HasRightEyeFirst(inputFormat)) {
        options.compose.swapEyes = options.compose.swapEyes != 0 ? 0 : 1;
    }
    const int64_t width = GetDibWidth(frame);
    const int64_t height = GetDibHeight(frame);

    const DibOwner result = ComposeStereoFrame(std::move(frame), options.zoom, options.compose);
    if (result == nullptr) {
        outcome.exitCode = kExitNoImage;
        outcome.problem = ExplainNoImage(width, height, options);
        return outcome;
    }
    std::string writeProblem;
    const bool written = WritePictureFile(output, result.get(), &writeProblem);
    outcome.width = GetDibWidth(result);
    outcome.height = GetDibHeight(result);
    if (!written) {
        outcome.problem = writeProblem;
        outcome.aboutOutput = true;
        return outcome;
    }
    outcome.exitCode = kExitWritten;
    return outcome;
}

}  // namespace

int RunComposeTool(int argc, char** argv, FILE* out, FILE* err) {
    ComposeOptions options;
    const std::string problem = ParseArguments(argc, argv, &options);
    if (options.help) {
        std::fputs(kUsage, out);
        return kExitWritten;
    }
    if (!problem.empty()) {
        std::fprintf(err, "tarven-compose: %s\n%s", problem.c_str(), kUsage);
        return kExitUsage;
    }
    if (options.outDir != nullptr) {
        BatchRequest batch;
        batch.files = options.files;
        batch.outDir = options.outDir;
        batch.extension = BatchExtension(options.format != nullptr ? options.format : "png");
        batch.force = options.force != 0;
        return RunComposeBatch(
            batch,
            [&options](const char* input, const char* output) {
                return ComposeFile(options, input, output);
            },
            out, err);
    }
    const char* input = options.files[0];
    const char* output = options.files[1];
    const ComposeOutcome outcome = ComposeFile(options, input, output);
    if (outcome.exitCode == kExitNoImage) {
        std::fprintf(err, "tarven-compose: no image from %s: %s\n", input, outcome.problem.c_str());
    } else if (outcome.exitCode != kExitWritten) {
        std::fprintf(err, "tarven-compose: %s: %s\n", outcome.aboutOutput ? output : input,
                     outcome.problem.c_str());
    }
    if (outcome.exitCode != kExitWritten) return outcome.exitCode;
    std::fprintf(out, "%s: %u x %u\n", options.files[1], outcome.width, outcome.height);
    return kExitWritten;
}
