#include "imaging/compose.h"

#include <cstring>

#include "app/viewer_state.h"
#include "imaging/compose_plan.h"

bool PlanStereoPair(DibImage frame, int32_t posX, int32_t posY, int32_t negX, int32_t negY,
                    int32_t mode, int32_t swapEyes, ComposePlan* plan) {
    if (frame == nullptr) return false;
    // With every crop >= 0, n >= 1 and m >= 0 all four windows lie inside the
    // frame; anything else could read outside it, so it makes no image.
    if (posX < 0 || posY < 0 || negX < 0 || negY < 0) return false;
    const int64_t w = GetDibWidth(frame) / 2;
    const int64_t n = w - negX - posX;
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

DibImage ComposeStereoPair(DibImage frame, int32_t posX, int32_t posY, int32_t negX, int32_t negY,
                           int32_t mode) {
    ComposePlan plan;
    if (!PlanStereoPair(frame, posX, posY, negX, negY, mode, g_state.swapEyes, &plan))
        return nullptr;
    DibImage result = CreateDibImage(plan.resultWidth, plan.resultHeight);
    if (result == nullptr) return nullptr;
    RenderStereoPair(plan, frame, result);
    return result;
}

namespace {

// Row pointers of one composition; each mode's loop steps bytes from there.
struct Rows {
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

void SideBySide(const Rows& rows, size_t bytes, int32_t m) {
    for (int32_t y = 0; y < m; ++y) {
        std::memcpy(rows.Out(y), rows.First(y), bytes);
        std::memcpy(rows.Out(y) + bytes, rows.Second(y), bytes);
    }
}

void Mirror(const Rows& rows, size_t bytes, int32_t m) {
    for (int32_t y = 0; y < m; ++y) {
        const uint8_t* f = rows.First(y);
        uint8_t* o = rows.Out(y) + bytes - 3;
        for (const uint8_t* end = f + bytes; f != end; f += 3, o -= 3) std::memcpy(o, f, 3);
        std::memcpy(rows.Out(y) + bytes, rows.Second(y), bytes);
    }
}

// Modes 2 to 6: one result pixel from the pixels at the same place of both images.
template <typename PixelRule>
void PerPixel(const Rows& rows, size_t bytes, int32_t m, PixelRule rule) {
    for (int32_t y = 0; y < m; ++y) {
        const uint8_t* f = rows.First(y);
        const uint8_t* s = rows.Second(y);
        uint8_t* o = rows.Out(y);
        for (uint8_t* end = o + bytes; o != end; o += 3, f += 3, s += 3) rule(f, s, o);
    }
}

void AverageBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

// Lines of the interleave that average with the next line of their image: at
// the end there is no next line, and with an odd count the second image's last
// line is copied too, so that the first image keeps the last line.
int32_t AveragedLines(int32_t k) {
    return k <= 1 ? 0 : (k % 2 == 0 ? k - 1 : k - 2);
}

void RowInterlace(const Rows& rows, size_t bytes, int32_t m) {
    const int32_t averaged = AveragedLines(m);
    int32_t t = 0;
    for (; t + 1 < averaged; t += 2) {
        AverageBytes(rows.Out(t), rows.First(t), rows.First(t + 1), bytes);
        AverageBytes(rows.Out(t + 1), rows.Second(t + 1), rows.Second(t + 2), bytes);
    }
    for (; t < averaged; ++t) AverageBytes(rows.Out(t), rows.First(t), rows.First(t + 1), bytes);
    for (; t < m; ++t) std::memcpy(rows.Out(t), t % 2 == 0 ? rows.First(t) : rows.Second(t), bytes);
}

void ColumnInterlace(const Rows& rows, int32_t n, int32_t m) {
    const int32_t averaged = AveragedLines(n);
    for (int32_t y = 0; y < m; ++y) {
        const uint8_t* f = rows.First(y);
        const uint8_t* s = rows.Second(y);
        uint8_t* o = rows.Out(y);
        int32_t t = 0;
        for (; t + 1 < averaged; t += 2, f += 6, s += 6, o += 6) {
            AverageBytes(o, f, f + 3, 3);
            AverageBytes(o + 3, s + 3, s + 6, 3);
        }
        for (; t < averaged; ++t, f += 3, s += 3, o += 3) AverageBytes(o, f, f + 3, 3);
        for (; t < n; ++t, f += 3, s += 3, o += 3) std::memcpy(o, t % 2 == 0 ? f : s, 3);
    }
}

void SharpLcd(const Rows& rows, int32_t n, int32_t m, bool leadInFrame) {
    for (int32_t y = 0; y < m; ++y) {
        const uint8_t* f = rows.First(y);
        const uint8_t* s = rows.Second(y);
        uint8_t* o = rows.Out(y);
        // The green of the previous pair's second-image sample.
        uint8_t green = leadInFrame ? s[kGreen - 6] : 0;
        for (int32_t x = 0; x + 1 < n; x += 2, f += 6, s += 6, o += 6) {
            o[kBlue] = f[kBlue];
            o[kGreen] = green;
            o[kRed] = f[kRed];
            o[3 + kBlue] = s[kBlue];
            o[3 + kGreen] = f[kGreen];
            o[3 + kRed] = s[kRed];
            green = s[kGreen];
        }
    }
}

void DlpCheckerboard(const Rows& rows, int32_t n, int32_t m) {
    for (int32_t y = 0; y < m; y += 2) {
        // Both rows of a pair sample the lower one, with the roles swapped.
        const uint8_t* f = rows.First(y);
        const uint8_t* s = rows.Second(y);
        uint8_t* lower = rows.Out(y);
        uint8_t* upper = y + 1 < m ? rows.Out(y + 1) : nullptr;
        int32_t x = 0;
        for (; x + 1 < n; x += 2, f += 6, s += 6, lower += 6) {
            std::memcpy(lower, f, 3);
            std::memcpy(lower + 3, s + 3, 3);
            if (upper != nullptr) {
                std::memcpy(upper, s, 3);
                std::memcpy(upper + 3, f + 3, 3);
                upper += 6;
            }
        }
        if (x < n) {
            std::memcpy(lower, f, 3);
            if (upper != nullptr) std::memcpy(upper, s, 3);
        }
    }
}

}  // namespace

void RenderStereoPair(const ComposePlan& plan, DibImage frame, DibImage out) {
    const Rows rows{GetDibBits(frame), static_cast<size_t>(DibStride(GetDibWidth(frame))),
                    GetDibBits(out), static_cast<size_t>(DibStride(GetDibWidth(out))), plan};
    const size_t bytes = 3 * static_cast<size_t>(plan.n);
    const int32_t m = plan.m;
    switch (plan.mode) {
        case kModeSideBySide:
            SideBySide(rows, bytes, m);
            break;
        case kModeMirror:
            Mirror(rows, bytes, m);
            break;
        case kModeAnaglyph:
            PerPixel(rows, bytes, m, [](const uint8_t* f, const uint8_t* s, uint8_t* o) {
                o[kRed] = AnaglyphGray(f);
                o[kGreen] = o[kBlue] = AnaglyphGray(s);
            });
            break;
        case kModeColorAnaglyph:
            PerPixel(rows, bytes, m, [](const uint8_t* f, const uint8_t* s, uint8_t* o) {
                o[kBlue] = s[kBlue];
                o[kGreen] = s[kGreen];
                o[kRed] = f[kRed];
            });
            break;
        case kModeHalfColorAnaglyph:
            PerPixel(rows, bytes, m, [](const uint8_t* f, const uint8_t* s, uint8_t* o) {
                o[kBlue] = s[kBlue];
                o[kGreen] = s[kGreen];
                o[kRed] = AnaglyphGray(f);
            });
            break;
        case kModeDuboisAnaglyph:
            PerPixel(rows, bytes, m, DuboisPixel);
            break;
        case kModeYellowBlueAnaglyph:
            PerPixel(rows, bytes, m, [](const uint8_t* f, const uint8_t* s, uint8_t* o) {
                o[kBlue] = s[kBlue];
                o[kGreen] = f[kGreen];
                o[kRed] = f[kRed];
            });
            break;
        case kModeInterlaced:
            RowInterlace(rows, bytes, m);
            break;
        case kModeSharpLcd:
            SharpLcd(rows, plan.n, m, plan.sharpLeadInFrame);
            break;
        case kModeDlpCheckerboard:
            DlpCheckerboard(rows, plan.n, m);
            break;
        case kModeColumnInterlace:
            ColumnInterlace(rows, plan.n, m);
            break;
        default:
            break;  // unknown modes stay black
    }
}
