// The zoom's pixel work by rows: the enlargement and the reduction over raw
// pixel rows, built from the row functions of imaging/rows.h. Any range of
// result rows can be rendered on its own, so the work could be split between
// threads; each range keeps its own row buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/rows.h"

// Rows are stored bottom-up, three bytes per pixel, `stride` bytes apart.
struct PixelRows {
    uint8_t* bits = nullptr;
    size_t stride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// What the enlargement decides before it touches a pixel. The virtual rows are
// the rows of the stretched picture; with `stacked` (height doubling) virtual
// row vy >= zoomedHeight goes beside row vy - zoomedHeight, zoomedWidth on.
struct EnlargeLayout {
    PixelRows frame;
    PixelRows result;
    uint32_t zoomedWidth = 0;
    uint32_t zoomedHeight = 0;
    bool stacked = false;
    uint32_t virtualWidth = 0;
    uint32_t virtualHeight = 0;
    uint32_t yStep = 0;
    EnlargeColumns columns;
};

// zoomedWidth, zoomedHeight and the doubling flags as EnlargeImage works them out.
EnlargeLayout PlanEnlargedRows(PixelRows frame, PixelRows result, uint32_t zoomedWidth,
                               uint32_t zoomedHeight, bool stacked);

// Virtual rows [first, end) of the enlargement.
void RenderEnlargedRows(const EnlargeLayout& layout, uint32_t first, uint32_t end,
                        const RowFunctions& rows);

struct ReduceLayout {
    PixelRows frame;
    PixelRows result;
    ReduceColumns columns;  // along a row
    ReduceColumns lines;    // across the rows, the same counting
};

ReduceLayout PlanReducedRows(PixelRows frame, PixelRows result);

// Result rows [first, end) of the reduction.
void RenderReducedRows(const ReduceLayout& layout, uint32_t first, uint32_t end,
                       const RowFunctions& rows);
