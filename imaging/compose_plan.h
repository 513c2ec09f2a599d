// What the compositor works out before it touches a pixel, shared by the fast
// row renderer and the plain reference renderer that the tests hold it to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/dib_image.h"

struct ComposePlan {
    int32_t mode = 0;
    bool swapEyes = false;
    int32_t n = 0;  // columns of each image's window
    int32_t m = 0;  // rows of each image's window
    int32_t resultWidth = 0;
    int32_t resultHeight = 0;
    int32_t firstColumn = 0;   // frame column of the first image's window (c1)
    int32_t secondColumn = 0;  // frame column of the second image's window (c2)
    int32_t firstRow = 0;      // frame row of the first image's window (negY)
    int32_t secondRow = 0;     // frame row of the second image's window (posY)
    // Mode 8: the first pair of a row takes its green from the second image two
    // columns left of its window, which only exists inside the right half.
    bool sharpLeadInFrame = false;
};

// Fills *plan; false when no result can exist (frame none, a negative crop, no
// column left, or a negative number of rows).
bool PlanStereoPair(DibImage frame, int32_t posX, int32_t posY, int32_t negX, int32_t negY,
                    int32_t mode, int32_t swapEyes, ComposePlan* plan);

// Write the pixels the mode defines into `out`, a resultWidth x resultHeight
// image, and nothing else: bytes that a mode leaves alone keep what `out` held.
void RenderStereoPair(const ComposePlan& plan, DibImage frame, DibImage out);
void RenderStereoPairReference(const ComposePlan& plan, DibImage frame, DibImage out);
// Bytes at the start of each result row that the renderers write. The rest of
// the row up to its stride (the padding, mode 8's last pixel with an odd n, all
// of it in an unknown mode) keeps what `out` held.
size_t WrittenRowBytes(const ComposePlan& plan);
// Result rows [first, end) alone, with the given row functions (RenderStereoPair
// uses ChosenRows()): ranges that together cover 0..m give what RenderStereoPair
// gives. Mode 9 draws rows in pairs, so there a range must start on an even
// row and end on an even row or at m.
struct RowFunctions;
void RenderStereoRows(const ComposePlan& plan, DibImage frame, DibImage out, int32_t first,
                      int32_t end, const RowFunctions& rowFunctions);

// The same as ComposeStereoPair, but drawn by the reference renderer.
DibOwner ComposeStereoPairReference(DibImage frame, int32_t posX, int32_t posY, int32_t negX,
                                    int32_t negY, int32_t mode, int32_t swapEyes);

// Pixels are blue, green, red.
constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;

// The grey of the anaglyph modes: double precision, this order, truncated.
inline uint8_t AnaglyphGray(const uint8_t* p) {
    const double value = (p[kGreen] * 0.587 + p[kBlue] * 0.114) + p[kRed] * 0.299;
    return static_cast<uint8_t>(static_cast<int>(value));
}

inline uint8_t ClampToByte(double value) {
    const int truncated = static_cast<int>(value);  // toward zero, before the clamp
    return static_cast<uint8_t>(truncated < 0 ? 0 : truncated > 255 ? 255 : truncated);
}

// Dubois least-squares red/cyan anaglyph of first-image pixel f and second-image pixel s.
inline void DuboisPixel(const uint8_t* f, const uint8_t* s, uint8_t* out) {
    const double fr = f[kRed], fg = f[kGreen], fb = f[kBlue];
    const double sr = s[kRed], sg = s[kGreen], sb = s[kBlue];
    const double r =
        ((((fr * 0.4561 + fb * 0.176381) + fg * 0.500484) - sr * 0.0434706) - sg * 0.0879388) -
        sb * 0.00155529;
    const double g =
        ((sr * 0.378476 - ((fg * 0.0378246 + fb * 0.0157589) + fr * 0.0400822)) + sg * 0.73364) -
        sb * 0.0184503;
    const double b =
        sb * 1.2264 -
        ((((fg * 0.0205971 + sg * 0.112961) + sr * 0.0721527) + fr * 0.0152161) + fb * 0.00546856);
    out[kRed] = ClampToByte(r);
    out[kGreen] = ClampToByte(g);
    out[kBlue] = ClampToByte(b);
}
