#include "imaging/compose.h"

#include <cstring>

#include "imaging/compose_plan.h"
#include "imaging/rows.h"
#include "imaging/stereo_mode.h"

bool PlanStereoPair(DibImage frame, int32_t posX, int32_t posY, int32_t negX, int32_t negY,
                    int32_t mode, int32_t swapEyes, ComposePlan* plan) {
    if (frame == nullptr) return false;
    // With every crop >= 0, n >= 1 and m >= 0 all four windows lie inside the
    // frame; anything else could read outside it, so it makes no image.
    if (posX < 0 || posY < 0 || negX < 0 || negY < 0) return false;
    const int64_t w = GetDibWidth(frame) / 2;
    const int64_t n = PairWindowColumns(GetDibWidth(frame), posX, negX);
    const int64_t m = int64_t{GetDibHeight(frame)} - negY - posY;
    if (n <= 0 || m < 0) return false;

    plan->mode = mode;
    plan->swapEyes = swapEyes != 0;
    plan->n = static_cast<int32_t>(n);
    plan->m = static_cast<int32_t>(m);
    const bool doubleWidth = mode == kModeSideBySide || mode == kModeMirror || mode < 0;
    plan->resultWidth = static_cast<int32_t>(doubleWidth ? 2 * n : n);
    plan->resultHeight = plan->m;
    const int32_t left = negX;
    const int32_t right = static_cast<int32_t>(w + posX);
    plan->firstColumn = plan->swapEyes ? right : left;
    plan->secondColumn = plan->swapEyes ? left : right;
    plan->firstRow = negY;
    plan->secondRow = posY;
    plan->sharpLeadInFrame = !plan->swapEyes && posX >= 2;
    return true;
}

DibOwner ComposeStereoPair(DibImage frame, int32_t posX, int32_t posY, int32_t negX, int32_t negY,
                           int32_t mode, int32_t swapEyes) {
    ComposePlan plan;
    if (!PlanStereoPair(frame, posX, posY, negX, negY, mode, swapEyes, &plan)) return nullptr;
    // Every row is drawn, so only what the renderer leaves alone is cleared,
    // rather than the whole block before the drawing.
    DibOwner result(CreateDibImageUncleared(plan.resultWidth, plan.resultHeight));
    if (result == nullptr) return nullptr;
    RenderStereoPair(plan, frame, result.get());
    const size_t stride = static_cast<size_t>(DibStride(plan.resultWidth));
    const size_t written = WrittenRowBytes(plan);
    for (int32_t y = 0; y < plan.resultHeight; ++y)
        std::memset(GetDibBits(result) + static_cast<size_t>(y) * stride + written, 0,
                    stride - written);
    return result;
}

size_t WrittenRowBytes(const ComposePlan& plan) {
    switch (plan.mode) {
        case kModeSideBySide:
        case kModeMirror:
        case kModeAnaglyph:
        case kModeColorAnaglyph:
        case kModeHalfColorAnaglyph:
        case kModeDuboisAnaglyph:
        case kModeYellowBlueAnaglyph:
        case kModeInterlaced:
        case kModeDlpCheckerboard:
        case kModeColumnInterlace:
            return 3 * static_cast<size_t>(plan.resultWidth);
        case kModeSharpLcd:
            return 3 * static_cast<size_t>(plan.n - plan.n % 2);  // pairs of columns
        default:
            return 0;
    }
}

namespace {

// Row pointers of one composition; the row functions step bytes from there.
struct PairRows {
    const uint8_t* frameBits;
    size_t frameStride;
    uint8_t* outBits;
    size_t outStride;
    const ComposePlan& plan;

    const uint8_t* First(int32_t y) const {
        return frameBits + static_cast<size_t>(plan.firstRow + y) * frameStride +
               3 * static_cast<size_t>(plan.firstColumn);
    }
    const uint8_t* Second(int32_t y) const {
        return frameBits + static_cast<size_t>(plan.secondRow + y) * frameStride +
               3 * static_cast<size_t>(plan.secondColumn);
    }
    uint8_t* Out(int32_t y) const { return outBits + static_cast<size_t>(y) * outStride; }
};

using PairRow = void (*)(const uint8_t*, const uint8_t*, int32_t, uint8_t*);

// Modes 2 to 6 and 80: each result row from the same row of both images.
void EachRow(const PairRows& rows, int32_t first, int32_t end, PairRow row) {
    for (int32_t y = first; y < end; ++y)
        row(rows.First(y), rows.Second(y), rows.plan.n, rows.Out(y));
}

// Lines of the interleave that average with the next line of their image: at
// the end there is no next line, and with an odd count the second image's last
// line is copied too, so that the first image keeps the last line.
int32_t AveragedLines(int32_t k) {
    return k <= 1 ? 0 : (k % 2 == 0 ? k - 1 : k - 2);
}

void RowInterlace(const PairRows& rows, const RowFunctions& f, int32_t first, int32_t end) {
    const size_t bytes = 3 * static_cast<size_t>(rows.plan.n);
    const int32_t averaged = AveragedLines(rows.plan.m);
    for (int32_t t = first; t < end; ++t) {
        const bool even = t % 2 == 0;
        const uint8_t* line = even ? rows.First(t) : rows.Second(t);
        if (t < averaged) {
            f.average(line, even ? rows.First(t + 1) : rows.Second(t + 1), bytes, rows.Out(t));
        } else {
            std::memcpy(rows.Out(t), line, bytes);
        }
    }
}

}  // namespace

void RenderStereoRows(const ComposePlan& plan, DibImage frame, DibImage out, int32_t first,
                      int32_t end, const RowFunctions& f) {
    const PairRows rows{GetDibBits(frame), static_cast<size_t>(DibStride(GetDibWidth(frame))),
                        GetDibBits(out), static_cast<size_t>(DibStride(GetDibWidth(out))), plan};
    const size_t bytes = 3 * static_cast<size_t>(plan.n);
    switch (plan.mode) {
        case kModeSideBySide:
            for (int32_t y = first; y < end; ++y) {
                std::memcpy(rows.Out(y), rows.First(y), bytes);
                std::memcpy(rows.Out(y) + bytes, rows.Second(y), bytes);
            }
            break;
        case kModeMirror:
            for (int32_t y = first; y < end; ++y) {
                f.mirror(rows.First(y), plan.n, rows.Out(y));
                std::memcpy(rows.Out(y) + bytes, rows.Second(y), bytes);
            }
            break;
        case kModeAnaglyph:
            EachRow(rows, first, end, f.gray);
            break;
        case kModeColorAnaglyph:
            EachRow(rows, first, end, f.color);
            break;
        case kModeHalfColorAnaglyph:
            EachRow(rows, first, end, f.halfColor);
            break;
        case kModeDuboisAnaglyph:
            EachRow(rows, first, end, f.dubois);
            break;
        case kModeYellowBlueAnaglyph:
            EachRow(rows, first, end, f.yellowBlue);
            break;
        case kModeInterlaced:
            RowInterlace(rows, f, first, end);
            break;
        case kModeSharpLcd:
            for (int32_t y = first; y < end; ++y)
                f.sharpLcd(rows.First(y), rows.Second(y), plan.n, plan.sharpLeadInFrame,
                           rows.Out(y));
            break;
        case kModeDlpCheckerboard:
            // Both rows of a pair sample the lower one, with the roles swapped.
            for (int32_t y = first - first % 2; y < end; y += 2)
                f.checkerboard(rows.First(y), rows.Second(y), plan.n, rows.Out(y),
                               y + 1 < plan.m ? rows.Out(y + 1) : nullptr);
            break;
        case kModeColumnInterlace:
            EachRow(rows, first, end, f.columnInterlace);
            break;
        default:
            break;  // unknown modes stay black
    }
}

void RenderStereoPair(const ComposePlan& plan, DibImage frame, DibImage out) {
    RenderStereoRows(plan, frame, out, 0, plan.m, ChosenRows());
}
