#include "imaging/zoom_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const uint8_t* Row(const PixelRows& image, uint32_t y) {
    return image.bits + size_t{y} * image.stride;
}

// The horizontal blends of the source rows that the virtual rows fall
// between, kept while the next virtual rows still need them. A blend may also
// live in a result row: a row of weight 0 is a copy of it.
class BlendedRows {
   public:
    BlendedRows(const EnlargeLayout& layout, const RowFunctions& rows)
        : layout_(layout), rows_(rows) {
        for (Slot& slot : slots_) slot.buffer.resize(3 * size_t{layout.columns.blendCount});
    }

    const uint8_t* Find(uint32_t row) const {
        for (const Slot& slot : slots_)
            if (slot.row == row) return slot.bytes;
        return nullptr;
    }

    // The blend of `row`, made now if it is not kept; never drops `keep`.
    const uint8_t* Get(uint32_t row, uint32_t keep) {
        if (const uint8_t* kept = Find(row)) return kept;
        Slot& slot = Victim(keep);
        rows_.blendColumns(Row(layout_.frame, row), layout_.columns, slot.buffer.data());
        slot.row = row;
        slot.bytes = slot.buffer.data();
        return slot.bytes;
    }

    void Remember(uint32_t row, const uint8_t* bytes) {
        Slot& slot = Victim(kNone);
        slot.row = row;
        slot.bytes = bytes;
    }

    static constexpr uint32_t kNone = UINT32_MAX;

   private:
    struct Slot {
        uint32_t row = kNone;
        const uint8_t* bytes = nullptr;
        std::vector<uint8_t> buffer;
    };

    // Rows only grow, so the lower of the two is the one not needed again.
    Slot& Victim(uint32_t keep) {
        if (slots_[0].row == keep) return slots_[1];
        if (slots_[1].row == keep) return slots_[0];
        if (slots_[0].row == kNone) return slots_[0];
        if (slots_[1].row == kNone) return slots_[1];
        return slots_[0].row < slots_[1].row ? slots_[0] : slots_[1];
    }

    const EnlargeLayout& layout_;
    const RowFunctions& rows_;
    Slot slots_[2];
};

}  // namespace

EnlargeLayout PlanEnlargedRows(PixelRows frame, PixelRows result, uint32_t zoomedWidth,
                               uint32_t zoomedHeight, bool stacked) {
    EnlargeLayout layout;
    layout.frame = frame;
    layout.result = result;
    layout.zoomedWidth = zoomedWidth;
    layout.zoomedHeight = zoomedHeight;
    layout.stacked = stacked;
    layout.virtualWidth = stacked ? zoomedWidth : result.width;
    layout.virtualHeight = stacked ? 2 * zoomedHeight : zoomedHeight;
    // Without rows there are no steps to take (and no division by 0).
    if (layout.virtualHeight == 0 || layout.virtualWidth == 0) return layout;
    const uint32_t xStep =
        static_cast<uint32_t>(frame.width * int64_t{kPositionOne} / layout.virtualWidth);
    layout.yStep =
        static_cast<uint32_t>(frame.height * int64_t{kPositionOne} / layout.virtualHeight);
    layout.columns = PlanEnlargeColumns(frame.width, xStep, layout.virtualWidth);
    return layout;
}

void RenderEnlargedRows(const EnlargeLayout& layout, uint32_t first, uint32_t end,
                        const RowFunctions& rows) {
    const EnlargeColumns& columns = layout.columns;
    const size_t blended = 3 * size_t{columns.blendCount};
    const size_t copied = columns.count - columns.blendCount;
    BlendedRows blends(layout, rows);
    for (uint32_t vy = first; vy < end; ++vy) {
        const uint32_t ty = static_cast<uint32_t>(uint64_t{vy} * layout.yStep);
        const uint32_t iy = ty >> kPositionBits;
        const uint32_t fy = (ty & kFractionMask) >> kWeightShift;
        const bool upperHalf = layout.stacked && vy >= layout.zoomedHeight;
        uint8_t* out = layout.result.bits +
                       size_t{upperHalf ? vy - layout.zoomedHeight : vy} * layout.result.stride +
                       (upperHalf ? 3 * size_t{layout.zoomedWidth} : 0);
        const uint8_t* lower = Row(layout.frame, iy);
        // The frame's last row has no row above it to blend with.
        if (iy + 1 >= layout.frame.height) {
            SampleColumns(lower, columns.offset.data(), columns.count, out);
            continue;
        }
        if (fy != 0) {
            const uint8_t* lowerBlend = blends.Get(iy, BlendedRows::kNone);
            const uint8_t* upperBlend = blends.Get(iy + 1, iy);
            rows.blendRows(lowerBlend, upperBlend, fy, blended, out);
        } else if (const uint8_t* kept = blends.Find(iy)) {
            std::memcpy(out, kept, blended);
        } else {
            rows.blendColumns(lower, columns, out);
            blends.Remember(iy, out);
        }
        // Samples in the frame's last column copy the lower row's pixel.
        SampleColumns(lower, columns.offset.data() + columns.blendCount, copied, out + blended);
    }
}

ReduceLayout PlanReducedRows(PixelRows frame, PixelRows result) {
    ReduceLayout layout;
    layout.frame = frame;
    layout.result = result;
    layout.columns = PlanReduceColumns(frame.width, result.width);
    layout.lines = PlanReduceColumns(frame.height, result.height);
    return layout;
}

void RenderReducedRows(const ReduceLayout& layout, uint32_t first, uint32_t end,
                       const RowFunctions& rows) {
    const ReduceColumns& lines = layout.lines;
    auto resultRow = [&layout](uint32_t oy) {
        return layout.result.bits + size_t{oy} * layout.result.stride;
    };
    if (lines.halving && layout.columns.halving) {
        // Both halve: each result row comes from two source rows in one pass.
        for (uint32_t oy = first; oy < end; ++oy)
            rows.halveRows(Row(layout.frame, 2 * oy), Row(layout.frame, 2 * oy + 1),
                           layout.result.width, resultRow(oy));
        return;
    }
    const size_t bytes = 3 * size_t{layout.result.width};
    // The row that completes one result row is the first of the next.
    std::vector<uint8_t> reduced(bytes);
    uint32_t reducedRow = UINT32_MAX;
    auto reduce = [&](uint32_t y) {
        if (y != reducedRow) {
            rows.reduceColumns(Row(layout.frame, y), layout.columns, reduced.data());
            reducedRow = y;
        }
        return reduced.data();
    };
    if (lines.halving) {
        // Two rows at half weight each: their average, rounded down.
        std::vector<uint8_t> lower(bytes);
        for (uint32_t oy = first; oy < end; ++oy) {
            rows.reduceColumns(Row(layout.frame, 2 * oy), layout.columns, lower.data());
            rows.average(lower.data(), reduce(2 * oy + 1), bytes, resultRow(oy));
        }
        return;
    }
    std::vector<uint32_t> sums(bytes);
    for (uint32_t oy = first; oy < end; ++oy) {
        std::fill(sums.begin(), sums.end(), 0u);
        if (lines.carryWeight[oy] != 0)
            rows.accumulateRow(reduce(lines.carry[oy]), lines.carryWeight[oy], bytes, sums.data());
        const uint32_t last = lines.start[oy] + lines.wholeCount[oy];
        for (uint32_t y = lines.start[oy]; y < last; ++y)
            rows.accumulateRow(reduce(y), lines.full, bytes, sums.data());
        rows.accumulateRow(reduce(last), lines.lastWeight[oy], bytes, sums.data());
        rows.finishRow(sums.data(), bytes, resultRow(oy));
    }
}
