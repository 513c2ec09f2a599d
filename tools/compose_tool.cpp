#include "tools/compose_tool.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/viewer_state.h"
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
    int32_t mode = kModeColorAnaglyph;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t zoomPercent = 100;
    int32_t doubleWidth = 0;
    int32_t doubleHeight = 0;
    int32_t swapEyes = 0;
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
    const NumberOption numbers[] = {{"--mode", &options->mode},
                                    {"--dx", &options->offsetX},
                                    {"--dy", &options->offsetY},
                                    {"--zoom", &options->zoomPercent}};
    struct FlagOption {
        const char* name;
        int32_t* value;
    };
    const FlagOption flags[] = {{"--double-width", &options->doubleWidth},
                                {"--double-height", &options->doubleHeight},
                                {"--swap", &options->swapEyes},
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

// Why ComposeStereoFrame gave no image, worked out from the same size rules.
std::string ExplainNoImage(int64_t width, int64_t height, const ComposeOptions& options) {
    const ZoomSettings zoom = CurrentZoomSettings();
    int64_t zoomedWidth = width;
    int64_t zoomedHeight = height;
    const bool doubled = zoom.doubleWidth != 0 || zoom.doubleHeight != 0;
    if (zoom.zoomPercent > 100 || doubled) {
        const int64_t wz = int64_t{zoom.zoomPercent} * width / 100;
        const int64_t hz = int64_t{zoom.zoomPercent} * height / 100;
        const int64_t w = doubled ? 2 * wz : wz;
        if (w > 65535 || hz > 65535) {
            return "the zoomed frame would be " + std::to_string(w) + " x " + std::to_string(hz) +
                   " pixels, more than 65535 on a side";
        }
        // A zoomed width of 0 leaves the frame at its captured size.
        if (w > 0) {
            zoomedWidth = w;
            zoomedHeight = hz;
        }
    } else if (zoom.zoomPercent < 100) {
        zoomedWidth = int64_t{zoom.zoomPercent} * width / 100;
        zoomedHeight = int64_t{zoom.zoomPercent} * height / 100;
        if (zoomedWidth == 0) {
            return "at " + std::to_string(zoom.zoomPercent) +
                   " % the frame is less than one pixel wide";
        }
    }
    if (zoomedWidth / 2 == 0) return "the frame is too narrow to hold a pair of images";
    const CropOffsets crop =
        ComputeCropOffsets(static_cast<int32_t>(zoomedWidth), static_cast<int32_t>(zoomedHeight),
                           ScaleOffsetX(options.offsetX), ScaleOffsetY(options.offsetY));
    if (zoomedWidth / 2 - crop.posX - crop.negX <= 0) {
        return "the horizontal offset of " + std::to_string(options.offsetX) +
               " pixels leaves no column of either image";
    }
    return "not enough memory";
}

// The pipeline reads its settings from the viewer state; the tool sets them for
// one run and puts the old values back, so that a caller in-process (the tests)
// sees no change.
class ScopedViewerSettings {
   public:
    explicit ScopedViewerSettings(const ComposeOptions& options)
        : zoom_(g_state.zoomPercent),
          doubleWidth_(g_state.doubleWidth),
          doubleHeight_(g_state.doubleHeight),
          swapEyes_(g_state.swapEyes) {
        g_state.zoomPercent = options.zoomPercent;
        g_state.doubleWidth = options.doubleWidth;
        g_state.doubleHeight = options.doubleHeight;
        g_state.swapEyes = options.swapEyes;
    }
    ~ScopedViewerSettings() {
        g_state.zoomPercent = zoom_;
        g_state.doubleWidth = doubleWidth_;
        g_state.doubleHeight = doubleHeight_;
        g_state.swapEyes = swapEyes_;
    }
    ScopedViewerSettings(const ScopedViewerSettings&) = delete;
    ScopedViewerSettings& operator=(const ScopedViewerSettings&) = delete;

   private:
    int32_t zoom_, doubleWidth_, doubleHeight_, swapEyes_;
};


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
    DibImage frame = nullptr;
    PictureFormat inputFormat = PictureFormat::kBmp;
    std::string readProblem;
    if (!ReadPictureFile(input, &frame, &inputFormat, &readProblem)) {
        outcome.problem = readProblem;
        return outcome;
    }
    // A JPS holds the right eye first: it reads as if swapped, and --swap undoes that.
    if (HasRightEyeFirst(inputFormat)) options.swapEyes = options.swapEyes != 0 ? 0 : 1;
    const int64_t width = GetDibWidth(frame);
    const int64_t height = GetDibHeight(frame);

    const ScopedViewerSettings settings(options);
    DibImage result = ComposeStereoFrame(frame, options.offsetX, options.offsetY, options.mode);
    if (result == nullptr) {
        outcome.exitCode = kExitNoImage;
        outcome.problem = ExplainNoImage(width, height, options);
        return outcome;
    }
    std::string writeProblem;
    const bool written = WritePictureFile(output, result, &writeProblem);
    outcome.width = GetDibWidth(result);
    outcome.height = GetDibHeight(result);
    FreeDibImage(result);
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
