#include "detect/detect.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/flag.h"
#include "imaging/rows.h"

namespace {

// A channel differs when the absolute difference exceeds this (screen noise).
constexpr int kChannelTolerance = 2;
// Changes to dark pixels (new green at or below this) are not counted.
constexpr int kChangedGreenFloor = 50;
// Fewer changed pixels in a frame are a caret or a cursor, not a picture.
constexpr int64_t kMinChangedPixels = 1000;
// A line or column joins the rectangle with more changed pixels than this.
constexpr int32_t kJoinChanges = 30;
// Half-width of the column window around the seed in the first vertical pass.
constexpr int kSeedWindowHalfWidth = 200;
// A line with fewer detail pixels ends the region.
constexpr int kMinLineDetail = 5;
// A gap jump probes the column this far beyond the edge...
constexpr int kGapProbeDistance = 20;
// ...which needs (bottom - top) / kGapProbeDivisor detail pixels...
constexpr int kGapProbeDivisor = 5;
// ...and the edge moves only when the next empty column is further out than this.
constexpr int kMinGapJump = 200;

// Values of the detail mask written into the reference's green bytes.
constexpr uint8_t kFlat = 255;
constexpr uint8_t kDetail = 0;

// Zeroed counters for one step, in storage kept by the state from step to step.
int32_t* ZeroedCounters(std::vector<int32_t>& counts, int size) {
    counts.assign(static_cast<size_t>(size), 0);
    return counts.data();
}

// The pixel rows of an image, addressed by picture line (y from the top).
struct Rows {
    uint8_t* bits;
    int64_t stride;
    int width;
    int height;

    uint8_t* Line(int y) const { return bits + (height - 1 - y) * stride; }
};

Rows RowsOf(DibImage image) {
    return Rows{GetDibBits(image), DibStride(GetDibWidth(image)), GetDibWidth(image),
                GetDibHeight(image)};
}

Rect EmptyStartArea(int width, int height) {
    return Rect{width, height, 0, 0};
}

// The start both steps share. True when a reference of the frame's size is
// there to work with; otherwise the reference has been stored or discarded.
bool HasComparableReference(DetectionState& d, DibImage frame) {
    const int width = GetDibWidth(frame);
    const int height = GetDibHeight(frame);
    if (d.detectImage == nullptr) {
        d.detectImage.reset(CopyDibImage(frame));
        d.detectedArea = EmptyStartArea(width, height);
        return false;
    }
    if (GetDibWidth(d.detectImage.get()) != width || GetDibHeight(d.detectImage.get()) != height) {
        // The window was resized: the next frame becomes the reference.
        d.detectImage.reset();
        return false;
    }
    return true;
}

void ReplaceReference(DetectionState& d, DibImage frame) {
    d.detectImage.reset();  // before the copy: two frames at a time are enough
    d.detectImage.reset(CopyDibImage(frame));
}

// Turns the green bytes into the detail mask. Lines run from the bottom up and
// pixels from left to right, so every comparison still sees the right
// neighbour and the line above as they were. The last column and the top line
// keep their values: there a green of 0 counts as detail.
void BuildDetailMask(const Rows& rows) {
    for (int y = rows.height - 1; y >= 1; --y) {
        uint8_t* green = rows.Line(y) + 1;
        const uint8_t* above = rows.Line(y - 1) + 1;
        for (int x = 0; x + 1 < rows.width; ++x) {
            const uint8_t here = green[3 * x];
            const uint8_t right = green[3 * x + 3];
            green[3 * x] = (here == right && right == above[3 * x]) ? kFlat : kDetail;
        }
    }
}

int LineDetail(const Rows& rows, int y, int x0, int x1) {
    const uint8_t* green = rows.Line(y) + 1;
    int count = 0;
    for (int x = x0; x < x1; ++x) count += green[3 * x] == kDetail;
    return count;
}

struct Span {
    int top;
    int bottom;
};

// Grows up and down from line sy while the lines hold enough detail in the
// columns [x0, x1). The bottom line of the frame is never examined.
Span VerticalPass(const Rows& rows, int sy, int x0, int x1) {
    const auto endsRegion = [&](int y) {
        return x0 >= x1 || LineDetail(rows, y, x0, x1) < kMinLineDetail;
    };
    Span span{0, rows.height - 1};
    for (int y = sy; y >= 0; --y) {
        if (endsRegion(y)) {
            span.top = y + 1;
            break;
        }
    }
    for (int y = sy; y <= rows.height - 2; ++y) {
        if (endsRegion(y)) {
            span.bottom = y - 1;
            break;
        }
    }
    return span;
}

// Detail pixels per column over the lines top + 1 to bottom, one pass in
// memory order.
void CountColumnDetail(const Rows& rows, Span lines, int32_t* count) {
    for (int y = lines.top + 1; y <= lines.bottom; ++y) {
        const uint8_t* green = rows.Line(y) + 1;
        for (int x = 0; x < rows.width; ++x) count[x] += green[3 * x] == kDetail;
    }
}

// The left edge lies two columns right of the first empty column left of the
// seed. The gap jump passes a narrow empty strip (the gap of a stereo pair)
// when the column beyond it is well filled and the next empty column is far.
int FindLeftEdge(const int32_t* count, int sx, int probeThreshold) {
    int left = 0;
    for (int x = sx; x >= 1; --x) {
        if (count[x] == 0) {
            left = x + 2;
            break;
        }
    }
    const int x0 = left - kGapProbeDistance;
    if (x0 > 0 && count[x0] >= probeThreshold) {
        for (int x = x0; x >= 1; --x) {
            if (count[x] == 0) {
                if (left - x > kMinGapJump) left = x + 2;
                break;
            }
        }
    }
    return left;
}

// The right edge is the first empty column right of the seed itself.
int FindRightEdge(const int32_t* count, int sx, int width, int probeThreshold) {
    int right = width - 1;
    for (int x = sx; x <= width - 1; ++x) {
        if (count[x] == 0) {
            right = x;
            break;
        }
    }
    const int x0 = std::min(right + kGapProbeDistance, width - 1);
    if (count[x0] >= probeThreshold) {
        for (int x = x0; x <= width - 1; ++x) {
            if (count[x] == 0) {
                if (x - right > kMinGapJump) right = x;
                break;
            }
        }
    }
    return right;
}

// Analyses a reference of at least one pixel; its green bytes become the mask.
Rect AnalyseAroundSeed(const Rows& rows, Point seed, std::vector<int32_t>& columnCounts) {
    BuildDetailMask(rows);
    // A click may land on the column just right of the frame (odd client
    // width) or elsewhere off it; the scans start inside the frame.
    const int sx = std::clamp(static_cast<int>(seed.x), 0, rows.width - 1);
    const int sy = std::clamp(static_cast<int>(seed.y), 0, rows.height - 1);

    const Span first = VerticalPass(rows, sy, std::max(0, sx - kSeedWindowHalfWidth),
                                    std::min(rows.width, sx + kSeedWindowHalfWidth));
    int32_t* columns = ZeroedCounters(columnCounts, rows.width);
    CountColumnDetail(rows, first, columns);
    const int probeThreshold = (first.bottom - first.top) / kGapProbeDivisor;

    Rect area;
    area.left = FindLeftEdge(columns, sx, probeThreshold);
    area.right = FindRightEdge(columns, sx, rows.width, probeThreshold);
    const Span second = VerticalPass(rows, sy, area.left, area.right);
    area.top = second.top;
    area.bottom = second.bottom;
    return area;
}

// Changed pixels per line and per column; returns the total.
int64_t CountChanges(const Rows& frame, const Rows& reference, int32_t* lines, int32_t* columns) {
    const size_t rowBytes = static_cast<size_t>(frame.width) * 3;
    const RowFunctions& rows = ChosenRows();
    int64_t total = 0;
    for (int y = frame.height - 1; y >= 0; --y) {  // memory order
        const uint8_t* now = frame.Line(y);
        const uint8_t* before = reference.Line(y);
        // On a still page nearly every line is unchanged byte for byte.
        if (std::memcmp(now, before, rowBytes) == 0) continue;
        lines[y] = rows.countChanges(now, before, frame.width, kChannelTolerance,
                                     kChangedGreenFloor, columns);
        total += lines[y];
    }
    return total;
}

}  // namespace

void ResetDetection(DetectionState& d) {
    d.detectImage.reset();
    d.detectPhase = 0;
    d.detectedArea = Rect{};
    d.detectSeed = Point{};
}

DibImage DetectAreaAroundSeed(DetectionState& d, DibImage frame) {
    if (frame == nullptr) return nullptr;
    if (!HasComparableReference(d, frame)) return frame;

    // The reference is about to be replaced, so its own memory holds the mask.
    const Rows reference = RowsOf(d.detectImage.get());
    if (reference.width > 0 && reference.height > 0) {
        d.detectedArea = AnalyseAroundSeed(reference, d.detectSeed, d.columnCounts);
    } else {
        d.detectedArea = EmptyStartArea(reference.width, reference.height);
    }
    d.detectPhase = 1;
    ReplaceReference(d, frame);
    return frame;
}

DibImage DetectAreaByChange(DetectionState& d, DibImage frame) {
    if (frame == nullptr) return nullptr;
    if (!HasComparableReference(d, frame)) return frame;

    const Rows now = RowsOf(frame);
    int32_t* lines = ZeroedCounters(d.lineCounts, now.height);
    int32_t* columns = ZeroedCounters(d.columnCounts, now.width);
    const int64_t total = CountChanges(now, RowsOf(d.detectImage.get()), lines, columns);
    if (total < kMinChangedPixels) return frame;

    if (d.detectPhase == 1) {
        d.detectPhase = 2;
        d.detectedArea = EmptyStartArea(now.width, now.height);
    }
    Rect& area = d.detectedArea;
    for (int y = 0; y < now.height; ++y) {
        if (lines[y] > kJoinChanges) {
            area.top = std::min(area.top, y);
            area.bottom = std::max(area.bottom, y);
        }
    }
    for (int x = 0; x < now.width; ++x) {
        if (columns[x] > kJoinChanges) {
            area.left = std::min(area.left, x);
            area.right = std::max(area.right, x);
        }
    }
    ReplaceReference(d, frame);
    return frame;
}

DibImage RunDetectionStep(DetectionState& d, DibImage frame) {
    if (d.detectPhase != 0) return DetectAreaByChange(d, frame);
    DibImage result = DetectAreaAroundSeed(d, frame);
    d.detectSeed = Point{GetDibWidth(result) / 2, GetDibHeight(result) / 2};
    return result;
}

AutoDetectSwitch SwitchAutoDetect(DetectionState& d, int32_t autoDetect) {
    d.detectImage.reset();
    d.detectPhase = 0;
    AutoDetectSwitch result;
    result.autoDetect = ToggleFlag(autoDetect);
    const Rect& area = d.detectedArea;
    if (result.autoDetect != 1 && area.top < area.bottom && area.left < area.right) {
        result.adoptArea = true;
        result.area = area;
    }
    return result;
}

bool SeedClick(DetectionState& d, int32_t autoDetect, int x, int y) {
    // Leaving the mode by another command keeps the phase; a click then is an
    // ordinary press that starts a drag, not a seed for a detection that is off.
    if (autoDetect != 1 || d.detectPhase != 1) return false;
    d.detectSeed = Point{x, y};
    d.detectPhase = 0;
    return true;
}
