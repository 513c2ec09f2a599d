// The row functions on 128-bit registers, for processors with SSE4.1.
#include <immintrin.h>

#include <cstring>

#include "imaging/compose_plan.h"
#include "imaging/rows.h"

// Only what follows the headers is compiled for the instruction set.
#pragma GCC target("sse4.1")

#define ROWS_WIDTH 16
#define ROWS_NAME "sse4.1"
#define ROWS_VARIANT Sse41Rows
#include "imaging/rows_simd.inc"
