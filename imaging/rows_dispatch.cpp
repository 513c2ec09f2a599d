// The choice of row functions, made once from the processor's features: the
// program is built for plain x86-64 and runs the wider variants only where the
// processor has them.
#include "imaging/rows.h"

const RowFunctions& Sse41Rows();
const RowFunctions& Avx2Rows();
const RowFunctions& Avx512Rows();

namespace {

struct Variant {
    bool (*supported)();  // __builtin_cpu_supports takes only string literals
    const RowFunctions& (*rows)();
};

// Widest first. __builtin_cpu_init: the choice may be made before the
// runtime's own initialisation has run (from a static initialiser).
const Variant kVariants[] = {
    {[] {
         __builtin_cpu_init();
         return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0 &&
                __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
                __builtin_cpu_supports("avx512dq") != 0 &&
                __builtin_cpu_supports("avx512vbmi") != 0;
     },
     Avx512Rows},
    {[] {
         __builtin_cpu_init();
         return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
     },
     Avx2Rows},
    {[] { return __builtin_cpu_init(), __builtin_cpu_supports("sse4.1") != 0; }, Sse41Rows},
};

}  // namespace

std::vector<const RowFunctions*> SupportedRowVariants() {
    std::vector<const RowFunctions*> variants{&ReferenceRows()};
    for (const Variant& v : kVariants)
        if (v.supported()) variants.push_back(&v.rows());
    return variants;
}

const RowFunctions& ChosenRows() {
    static const RowFunctions* chosen = [] {
        for (const Variant& v : kVariants)
            if (v.supported()) return &v.rows();
        return &ReferenceRows();
    }();
    return *chosen;
}
