#pragma once

// Whether the pixel kernels take their AVX2 paths. They do when the processor
// has AVX2, unless they were turned off here: tests turn them off to run the
// SSE2 paths that processors without AVX2 take, and compare the two.
namespace tavo::pixels {

bool WideVectorsOn();
// Allows (the default, unless TAVO_WIDE_VECTORS=0 is in the environment) or
// forbids the AVX2 paths, for the whole process.
void AllowWideVectors(bool allowed);

} // namespace tavo::pixels
