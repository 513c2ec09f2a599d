// The plain row functions: the zoom's and the compositor's arithmetic step by
// step, one pixel or byte at a time. They are what the fast variants are held
// to, and they finish the few pixels at the end of a row that a variant's
// vectors do not cover.
#include <cstring>

#include "imaging/compose_plan.h"
#include "imaging/rows.h"
#include "imaging/zoom.h"

EnlargeColumns PlanEnlargeColumns(uint32_t sourceWidth, uint32_t xStep, uint32_t count) {
    EnlargeColumns columns;
    columns.count = count;
    columns.blendCount = count;
    columns.offset.resize(count);
    columns.weight.resize(count);
    uint32_t tx = 0;
    for (uint32_t k = 0; k < count; ++k, tx += xStep) {
        const uint32_t ix = tx >> kPositionBits;
        columns.offset[k] = 3 * ix;
        columns.weight[k] = static_cast<uint8_t>((tx & kFractionMask) >> kWeightShift);
        // The last column has no right neighbour; from here on every sample copies.
        if (ix + 1 >= sourceWidth && columns.blendCount == count) columns.blendCount = k;
    }
    const size_t rowBytes = 3 * size_t{sourceWidth};
    const size_t blocks = 3 * size_t{columns.blendCount} / 8;
    columns.blockBase.resize(blocks);
    columns.shuffle.resize(16 * blocks);
    columns.blockWeight.resize(8 * blocks);
    for (size_t b = 0; b < blocks; ++b) {
        size_t source[8];
        for (size_t i = 0; i < 8; ++i) {
            const size_t j = 8 * b + i;
            source[i] = columns.offset[j / 3] + j % 3;
            columns.blockWeight[8 * b + i] = columns.weight[j / 3];
        }
        // Load the 16 bytes from the block's lowest source byte, or end the load
        // at the row's end; the right neighbours (3 bytes on) must be inside it.
        // (Bytes of a block need not ascend: a pixel sampled twice starts again
        // at its blue.)
        size_t lowest = source[0], highest = source[0];
        for (size_t v : source) {
            lowest = v < lowest ? v : lowest;
            highest = v > highest ? v : highest;
        }
        size_t base = lowest;
        if (base + 16 > rowBytes && rowBytes >= 16) base = rowBytes - 16;
        const bool fits = base + 16 <= rowBytes && lowest >= base && highest + 3 < base + 16;
        columns.blockBase[b] = fits ? static_cast<uint32_t>(base) : EnlargeColumns::kNoBlock;
        for (size_t i = 0; i < 8; ++i) {
            columns.shuffle[16 * b + 2 * i] = fits ? static_cast<uint8_t>(source[i] - base) : 0;
            columns.shuffle[16 * b + 2 * i + 1] = 0x80;  // the lane's high byte is zero
        }
    }
    return columns;
}

ReduceColumns PlanReduceColumns(uint32_t width, uint32_t resultWidth) {
    ReduceColumns columns;
    columns.width = width;
    columns.resultWidth = resultWidth;
    const int64_t one = int64_t{1} << kWeightBits;
    columns.part.resize(size_t{resultWidth} + 1);
    for (uint32_t k = 0; k <= resultWidth; ++k)
        columns.part[k] = static_cast<uint32_t>(k * one / width);
    columns.full = static_cast<uint32_t>(resultWidth * one / width);
    columns.halving = uint64_t{width} == 2 * uint64_t{resultWidth};
    // The counting pass of the reference, recording what each column gathers.
    uint32_t h = width;
    uint32_t carry = 0, carryWeight = 0, start = 0, whole = 0;
    for (uint32_t x = 0; x < width; ++x) {
        if (h > resultWidth) {
            ++whole;
            h -= resultWidth;
            continue;
        }
        columns.carry.push_back(carry);
        columns.carryWeight.push_back(carryWeight);
        columns.start.push_back(start);
        columns.wholeCount.push_back(whole);
        columns.lastWeight.push_back(columns.part[h]);
        carry = x;
        carryWeight = columns.part[resultWidth - h];
        start = x + 1;
        whole = 0;
        h += width - resultWidth;
    }
    return columns;
}

void SampleColumns(const uint8_t* row, const uint32_t* offset, size_t count, uint8_t* out) {
    for (size_t k = 0; k < count; ++k, out += 3) std::memcpy(out, row + offset[k], 3);
}

void BlendColumnBytes(const uint8_t* row, const EnlargeColumns& columns, size_t begin, size_t end,
                      uint8_t* out) {
    const ProductTableType& T = ProductTable();
    for (size_t j = begin; j < end; ++j) {
        const uint8_t* p = row + columns.offset[j / 3] + j % 3;
        const uint8_t fx = columns.weight[j / 3];
        out[j] = static_cast<uint8_t>(T[255 - fx][p[0]] + T[fx][p[3]]);  // T[a][b] == T[b][a]
    }
}

namespace {

void BlendColumns(const uint8_t* row, const EnlargeColumns& columns, uint8_t* out) {
    BlendColumnBytes(row, columns, 0, 3 * size_t{columns.blendCount}, out);
}

void BlendRows(const uint8_t* lower, const uint8_t* upper, uint32_t weight, size_t bytes,
               uint8_t* out) {
    const ProductTableType& T = ProductTable();
    const auto& lowWeight = T[255 - weight];
    const auto& highWeight = T[weight];
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(lowWeight[lower[i]] + highWeight[upper[i]]);
}

// The reduction's state machine along one row, as the whole-image code runs it.
void ReduceColumnsPlain(const uint8_t* p, const ReduceColumns& columns, uint8_t* out) {
    const uint32_t width = columns.width;
    const uint32_t wz = columns.resultWidth;
    uint32_t h = width;  // room left in result column ox
    uint32_t a[3] = {0, 0, 0};
    for (uint32_t x = 0; x < width; ++x, p += 3) {
        if (h > wz) {
            for (int c = 0; c < 3; ++c) a[c] += p[c] * columns.full;
            h -= wz;
            continue;
        }
        const uint32_t inside = columns.part[h];
        const uint32_t rest = columns.part[wz - h];
        for (int c = 0; c < 3; ++c) {
            *out++ = static_cast<uint8_t>((a[c] + p[c] * inside) >> kWeightBits);
            a[c] = p[c] * rest;
        }
        h += width - wz;
    }
}

void AccumulateRow(const uint8_t* row, uint32_t weight, size_t bytes, uint32_t* sums) {
    for (size_t i = 0; i < bytes; ++i) sums[i] += row[i] * weight;
}

void FinishRow(const uint32_t* sums, size_t bytes, uint8_t* out) {
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(sums[i] >> kWeightBits);
}

// Why both halvings are three floored averages. With width == 2 * wz the
// state machine above has full = wz * 8192 / (2 * wz) = 4096 exactly, and
// part[wz] = 4096, part[0] = 0. A column starts with h = 2 * wz > wz, so its
// first pixel p adds p * 4096 and leaves h = wz; the second pixel q finds
// h == wz and completes it: ((p * 4096 + q * 4096) >> 13) == (p + q) >> 1,
// since 4096 is 1 << 12. It carries q * part[0] = 0 into the next column and
// sets h back to wz + (2 * wz - wz) = 2 * wz, so every column is alike. The
// rows follow the same counting (height == 2 * hz: weights 4096 and 0), so
// result row k is the floored average of the column values of rows 2k and
// 2k + 1, each itself a floored average: no other truncation takes place.
void HalveRows(const uint8_t* lower, const uint8_t* upper, uint32_t resultWidth, uint8_t* out) {
    for (uint32_t k = 0; k < resultWidth; ++k, lower += 6, upper += 6, out += 3) {
        for (int c = 0; c < 3; ++c) {
            const int low = (lower[c] + lower[3 + c]) >> 1;
            const int up = (upper[c] + upper[3 + c]) >> 1;
            out[c] = static_cast<uint8_t>((low + up) >> 1);
        }
    }
}

void Mirror(const uint8_t* f, int32_t n, uint8_t* out) {
    for (int32_t x = 0; x < n; ++x) std::memcpy(out + 3 * (n - 1 - x), f + 3 * x, 3);
}

template <typename PixelRule>
void PerPixel(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* o, PixelRule rule) {
    for (int32_t x = 0; x < n; ++x, f += 3, s += 3, o += 3) rule(f, s, o);
}

void Gray(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out) {
    PerPixel(f, s, n, out, [](const uint8_t* fp, const uint8_t* sp, uint8_t* o) {
        o[kRed] = AnaglyphGray(fp);
        o[kGreen] = o[kBlue] = AnaglyphGray(sp);
    });
}

void Color(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out) {
    PerPixel(f, s, n, out, [](const uint8_t* fp, const uint8_t* sp, uint8_t* o) {
        o[kBlue] = sp[kBlue];
        o[kGreen] = sp[kGreen];
        o[kRed] = fp[kRed];
    });
}

void HalfColor(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out) {
    PerPixel(f, s, n, out, [](const uint8_t* fp, const uint8_t* sp, uint8_t* o) {
        o[kBlue] = sp[kBlue];
        o[kGreen] = sp[kGreen];
        o[kRed] = AnaglyphGray(fp);
    });
}

void Dubois(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out) {
    PerPixel(f, s, n, out, DuboisPixel);
}

void YellowBlue(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out) {
    PerPixel(f, s, n, out, [](const uint8_t* fp, const uint8_t* sp, uint8_t* o) {
        o[kBlue] = sp[kBlue];
        o[kGreen] = fp[kGreen];
        o[kRed] = fp[kRed];
    });
}

void Average(const uint8_t* a, const uint8_t* b, size_t bytes, uint8_t* out) {
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

void SharpLcd(const uint8_t* f, const uint8_t* s, int32_t n, bool leadInFrame, uint8_t* o) {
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

void Checkerboard(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* lower, uint8_t* upper) {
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

// Lines of the interleave that average with the next line of their image: at
// the end there is no next line, and with an odd count the second image's last
// line is copied too, so that the first image keeps the last line.
int32_t AveragedLines(int32_t k) {
    return k <= 1 ? 0 : (k % 2 == 0 ? k - 1 : k - 2);
}

void ColumnInterlace(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* o) {
    const int32_t averaged = AveragedLines(n);
    int32_t t = 0;
    for (; t + 1 < averaged; t += 2, f += 6, s += 6, o += 6) {
        Average(f, f + 3, 3, o);
        Average(s + 3, s + 6, 3, o + 3);
    }
    for (; t < averaged; ++t, f += 3, s += 3, o += 3) Average(f, f + 3, 3, o);
    for (; t < n; ++t, f += 3, s += 3, o += 3) std::memcpy(o, t % 2 == 0 ? f : s, 3);
}

int32_t CountChanges(const uint8_t* now, const uint8_t* before, int32_t width, uint8_t tolerance,
                     uint8_t greenFloor, int32_t* columns) {
    auto differs = [tolerance](uint8_t a, uint8_t b) {
        return a > b + tolerance || b > a + tolerance;
    };
    int32_t count = 0;
    for (int32_t x = 0; x < width; ++x, now += 3, before += 3) {
        if (now[1] <= greenFloor) continue;
        if (differs(now[0], before[0]) || differs(now[1], before[1]) ||
            differs(now[2], before[2])) {
            ++count;
            ++columns[x];
        }
    }
    return count;
}

}  // namespace

const GreyAnaglyphTable& GreyAnaglyphs() {
    static const GreyAnaglyphTable table = [] {
        GreyAnaglyphTable t{};
        for (uint32_t v = 0; v < 256; ++v) {
            const uint8_t grey[3] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v),
                                     static_cast<uint8_t>(v)};
            const uint32_t bit = 1u << (v % 32);
            if (AnaglyphGray(grey) + 1u == v) t.grayDrops[v / 32] |= bit;
            uint8_t o[3];
            DuboisPixel(grey, grey, o);
            for (int c = 0; c < 3; ++c)
                if (o[c] + 1u == v) t.duboisDrops[c][v / 32] |= bit;
        }
        return t;
    }();
    return table;
}

const RowFunctions& ReferenceRows() {
    static const RowFunctions rows = {
        "reference",
        BlendColumns,
        BlendRows,
        ReduceColumnsPlain,
        AccumulateRow,
        FinishRow,
        HalveRows,
        Mirror,
        Gray,
        Color,
        HalfColor,
        Dubois,
        YellowBlue,
        Average,
        SharpLcd,
        Checkerboard,
        ColumnInterlace,
        CountChanges,
    };
    return rows;
}
