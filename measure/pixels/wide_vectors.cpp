#include "pixels/wide_vectors.h"

#include <atomic>

namespace tavo::pixels {

namespace {

std::atomic<bool> allowed{true};

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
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
