// Sixel for the graphics frame: whole multiples where the frame fits, else area averaging into greys.
#pragma once

#include <string>

#include "console/host.h"
#include "platform/image_scaling.h"

namespace cw {

// The frame reduced to size by area averaging: each pixel the mean light of the frame's pixels
// under it, as one of 16 grey levels (palette index = level; see kGreyPalette). A one-pixel line
// keeps some grey in every pixel it crosses; the strokes of a glyph stay apart.
IndexImage averageToGreys(PixelView frame, PixelSize size);

// Grey level k (0 black .. 15 white) for averageToGreys.
extern const Palette kGreyPalette;

// A DCS sixel string of image in the given palette (at most 16 colour registers, which even a
// VT340 has). Black pixels are left unpainted: they show the erased screen behind.
std::string sixelImage(const IndexImage& image, const Palette& palette);

// Bytes that draw frame at the cursor within box pixels: the largest whole multiple of the frame
// that fits, else the frame averaged to the largest aspect-kept size.
std::string encodeSixelFrame(PixelView frame, PixelSize box);

}  // namespace cw
