#pragma once

#include <cstdint>
#include <vector>

namespace tavo::tiff {

// Joins the rows of separate colour planes (planes.size() of them, each of
// `bits`-bit samples, packed from the high bit down) into one row whose pixels
// hold their samples side by side in the planes' order: width pixels, every
// byte of out written (the bits past the last pixel 0).
void JoinPlanes(const std::vector<const std::uint8_t*>& planes, int bits, std::uint32_t width,
                std::uint8_t* out);

} // namespace tavo::tiff
