// The row functions on 256-bit registers, for processors with AVX2 and FMA,
// and the 512-bit Dubois anaglyph for those that also have AVX-512.
#include <immintrin.h>

#include <cstring>

#include "imaging/compose_plan.h"
#include "imaging/rows.h"

// Only what follows the headers is compiled for the instruction set.
#pragma GCC target("avx2,fma")

#define ROWS_WIDTH 32
#define ROWS_NAME "avx2"
#define ROWS_VARIANT Avx2Rows
#include "imaging/rows_simd.inc"
