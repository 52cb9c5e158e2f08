// Sixel for the graphics frame: whole multiples where the frame fits, else the frame averaged into greys.
#pragma once

#include <string>

#include "console/host.h"
#include "platform/terminal/images/image_scaling.h"

namespace cw {

constexpr int kSixelBandPx = 6;  // pixel rows of one sixel band

// A DCS sixel string of image in the given palette (at most 16 colour registers, which even a
// VT340 has). Black pixels are left unpainted: they show the erased screen behind.
std::string sixelImage(const IndexImage& image, const Palette& palette);

// Bytes that draw frame at the cursor within box pixels: the largest whole multiple of the frame
// that fits, else the frame averaged to the largest aspect-kept size.
std::string encodeSixelFrame(PixelView frame, PixelSize box);

}  // namespace cw
