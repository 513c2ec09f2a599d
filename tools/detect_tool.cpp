#include "tools/detect_tool.h"

#include <cstring>
#include <string>

#include "detect/detect.h"
#include "base/dib_image.h"
#include "tools/picture_file.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNoImage = 3;
constexpr char kClickPrefix[] = "click:";
// A click arrives as the unsigned 16-bit coordinates of the mouse message.
constexpr long kMaxClickCoordinate = 65535;

void PrintUsage(FILE* err) {
    std::fprintf(err,
                 "usage: tarven-detect ARG...\n"
                 "  ARG is a frame of the whole browser area (BMP, PNG, JPEG, MPO or JPS),\n"
                 "  or click:X,Y\n"
                 "  (a left click in the view at X,Y). After each frame one line:\n"
                 "  phase=P area=L,T,R,B seed=X,Y\n");
}

bool IsClick(const char* arg) {
    return std::strncmp(arg, kClickPrefix, sizeof kClickPrefix - 1) == 0;
}

// Digits only, within the coordinate range; *end gets the first other character.
bool ParseCoordinate(const char* text, const char** end, int* value) {
    long v = 0;
    const char* p = text;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > kMaxClickCoordinate) return false;
        ++p;
    }
    if (p == text) return false;
    *end = p;
    *value = static_cast<int>(v);
    return true;
}

// "click:X,Y" with nothing after Y.
bool ParseClick(const char* arg, int* x, int* y) {
    const char* p = arg + sizeof kClickPrefix - 1;
    if (!ParseCoordinate(p, &p, x) || *p != ',') return false;
    return ParseCoordinate(p + 1, &p, y) && *p == '\0';
}

// The tool runs the detection as the view does while the mode is on.
constexpr int32_t kModeOn = 1;

void PrintState(const DetectionState& d, FILE* out) {
    const Rect& a = d.detectedArea;
    std::fprintf(out, "phase=%d area=%d,%d,%d,%d seed=%d,%d\n", static_cast<int>(d.detectPhase),
                 static_cast<int>(a.left), static_cast<int>(a.top), static_cast<int>(a.right),
                 static_cast<int>(a.bottom), static_cast<int>(d.detectSeed.x),
                 static_cast<int>(d.detectSeed.y));
}

// One frame through the detection road of a capture; 0 or an exit code.
int RunFrame(DetectionState& d, const char* path, FILE* out, FILE* err) {
    DibImage read = nullptr;
    PictureFormat format = PictureFormat::kBmp;
    std::string problem;
    if (!ReadPictureFile(path, &read, &format, &problem)) {
        std::fprintf(err, "tarven-detect: %s: %s\n", path, problem.c_str());
        return kExitUsage;
    }
    // The detection only reads the frame; it keeps a copy of its own.
    const DibOwner frame(read);
    if (RunDetectionStep(d, frame.get()) == nullptr) {
        std::fprintf(err, "tarven-detect: %s: no image\n", path);
        return kExitNoImage;
    }
    PrintState(d, out);
    return 0;
}

}  // namespace

int RunDetectTool(int argc, char** argv, FILE* out, FILE* err) {
    if (argc < 2) {
        PrintUsage(err);
        return kExitUsage;
    }
    // Malformed clicks are refused before any frame is read.
    for (int i = 1; i < argc; ++i) {
        int x = 0, y = 0;
        if (IsClick(argv[i]) && !ParseClick(argv[i], &x, &y)) {
            std::fprintf(
                err,
                "tarven-detect: bad click '%s': expected click:X,Y with X and Y from 0 to %ld\n",
                argv[i], kMaxClickCoordinate);
            return kExitUsage;
        }
    }

    DetectionState detection;  // as right after the mode is switched on
    int code = 0;
    for (int i = 1; i < argc && code == 0; ++i) {
        int x = 0, y = 0;
        if (IsClick(argv[i]) && ParseClick(argv[i], &x, &y)) {
            // Taken only while the phase is 1, as in the view.
            SeedClick(detection, kModeOn, x, y);
        } else {
            code = RunFrame(detection, argv[i], out, err);
        }
    }
    ResetDetection(detection);
    return code;
}
