// The compositor written pixel by pixel, one statement per rule, with no row
// pointers or shortcuts. It is slow on purpose: the tests hold the row renderer
// to it byte for byte.
#include <cstring>
#include <utility>

#include "imaging/compose_plan.h"
#include "imaging/stereo_mode.h"

namespace {

class PairPixels {
   public:
    PairPixels(const ComposePlan& plan, DibImage frame, DibImage out)
        : plan_(plan),
          frameBits_(GetDibBits(frame)),
          frameStride_(DibStride(GetDibWidth(frame))),
          outBits_(GetDibBits(out)),
          outStride_(DibStride(GetDibWidth(out))) {}

    // F(x, y): frame pixel (c1 + x, negY + y).
    const uint8_t* F(int64_t x, int64_t y) const {
        return Frame(plan_.firstColumn + x, plan_.firstRow + y);
    }
    // S(x, y): frame pixel (c2 + x, posY + y).
    const uint8_t* S(int64_t x, int64_t y) const {
        return Frame(plan_.secondColumn + x, plan_.secondRow + y);
    }
    uint8_t* O(int64_t x, int64_t y) const { return outBits_ + y * outStride_ + 3 * x; }

   private:
    const uint8_t* Frame(int64_t column, int64_t row) const {
        return frameBits_ + row * frameStride_ + 3 * column;
    }

    const ComposePlan& plan_;
    const uint8_t* frameBits_;
    int64_t frameStride_;
    uint8_t* outBits_;
    int64_t outStride_;
};

void Copy(uint8_t* o, const uint8_t* p) {
    std::memcpy(o, p, 3);
}

void Average(uint8_t* o, const uint8_t* p, const uint8_t* q) {
    for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((p[c] + q[c]) / 2);
}

// Line t of the interleave, pixel i along the line. rows: lines are rows (mode
// 7), otherwise columns (mode 80).
void InterleaveLine(const PairPixels& px, bool rows, int64_t k, int64_t t, int64_t i) {
    auto at = [rows](int64_t line, int64_t along) {
        return rows ? std::make_pair(along, line) : std::make_pair(line, along);
    };
    const bool first = t % 2 == 0;
    auto image = [&](int64_t line) {
        const auto xy = at(line, i);
        return first ? px.F(xy.first, xy.second) : px.S(xy.first, xy.second);
    };
    const auto here = at(t, i);
    uint8_t* o = px.O(here.first, here.second);
    if (k == 1) {
        Copy(o, px.F(here.first, here.second));  // a single line: the first image's
    } else if (t == k - 1 || (k % 2 == 1 && t == k - 2)) {
        // The last line (k even: S(k - 1); k odd: F(k - 1)), and with k odd the
        // one before it (S(k - 2)), are copied, not averaged.
        Copy(o, image(t));
    } else {
        Average(o, image(t), image(t + 1));
    }
}

}  // namespace

void RenderStereoPairReference(const ComposePlan& plan, DibImage frame, DibImage out) {
    const PairPixels px(plan, frame, out);
    const int64_t n = plan.n;
    const int64_t m = plan.m;
    for (int64_t y = 0; y < m; ++y) {
        for (int64_t x = 0; x < n; ++x) {
            const uint8_t* f = px.F(x, y);
            const uint8_t* s = px.S(x, y);
            uint8_t* o = px.O(x, y);
            switch (plan.mode) {
                case kModeSideBySide:
                    Copy(px.O(x, y), f);
                    Copy(px.O(n + x, y), s);
                    break;
                case kModeMirror:
                    Copy(px.O(n - 1 - x, y), f);
                    Copy(px.O(n + x, y), s);
                    break;
                case kModeAnaglyph:
                    o[kRed] = AnaglyphGray(f);
                    o[kGreen] = AnaglyphGray(s);
                    o[kBlue] = AnaglyphGray(s);
                    break;
                case kModeColorAnaglyph:
                    o[kRed] = f[kRed];
                    o[kGreen] = s[kGreen];
                    o[kBlue] = s[kBlue];
                    break;
                case kModeHalfColorAnaglyph:
                    o[kRed] = AnaglyphGray(f);
                    o[kGreen] = s[kGreen];
                    o[kBlue] = s[kBlue];
                    break;
                case kModeDuboisAnaglyph:
                    DuboisPixel(f, s, o);
                    break;
                case kModeYellowBlueAnaglyph:
                    o[kRed] = f[kRed];
                    o[kGreen] = f[kGreen];
                    o[kBlue] = s[kBlue];
                    break;
                case kModeInterlaced:
                    InterleaveLine(px, true, m, y, x);
                    break;
                case kModeColumnInterlace:
                    InterleaveLine(px, false, n, x, y);
                    break;
                case kModeSharpLcd:
                    if (x % 2 == 0 && x + 1 < n) {
                        o[kRed] = f[kRed];
                        o[kBlue] = f[kBlue];
                        o[kGreen] = x >= 2 || plan.sharpLeadInFrame ? px.S(x - 2, y)[kGreen] : 0;
                        uint8_t* next = px.O(x + 1, y);
                        next[kRed] = s[kRed];
                        next[kGreen] = f[kGreen];
                        next[kBlue] = s[kBlue];
                    }
                    break;
                case kModeDlpCheckerboard: {
                    const int64_t lower = y - y % 2;
                    Copy(o, (x + y) % 2 == 0 ? px.F(x, lower) : px.S(x, lower));
                    break;
                }
                default:
                    break;
            }
        }
    }
}

DibOwner ComposeStereoPairReference(DibImage frame, int32_t posX, int32_t posY, int32_t negX,
                                    int32_t negY, int32_t mode, int32_t swapEyes) {
    ComposePlan plan;
    if (!PlanStereoPair(frame, posX, posY, negX, negY, mode, swapEyes, &plan)) return nullptr;
    DibOwner result(CreateDibImage(plan.resultWidth, plan.resultHeight));
    if (result == nullptr) return nullptr;
    RenderStereoPairReference(plan, frame, result.get());
    return result;
}
