// Sixel images: an image of palette indices as one DCS string.
#pragma once

#include <string>

#include "console/host.h"
#include "platform/terminal/images/image_scaling.h"

namespace cw {

constexpr int kSixelBandPx = 6;  // pixel rows of one sixel band

// A DCS sixel string of image in the given palette (at most 16 colour registers, which even a
// VT340 has). Black pixels are left unpainted: they show the erased screen behind.
std::string sixelImage(const IndexImage& image, const Palette& palette);

}  // namespace cw
