#include "measure/pixels/wide_vectors.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tavo::pixels {

namespace {

// TAVO_WIDE_VECTORS=0 in the environment starts with the wide kernels off, so
// that a whole test run can take the path of processors without AVX2.
bool AllowedAtStart()
{
    const char* value = std::getenv("TAVO_WIDE_VECTORS");
    return value == nullptr || std::strcmp(value, "0") != 0;
}

std::atomic<bool> allowed{AllowedAtStart()};

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return has;
}

} // namespace

bool WideVectorsOn()
{
    return HasAvx2() && allowed.load(std::memory_order_relaxed);
}

void AllowWideVectors(bool allow)
{
    allowed.store(allow, std::memory_order_relaxed);
}

} // namespace tavo::pixels
