// What the image encoders share: the grey palette, image sizes and area averaging, and plot's
// whole-multiple enlarging.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/host.h"
#include "plot/pixel_enlarging.h"
#include "plot/vga_palette.h"

namespace cw {

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// An image of palette indices: the frame after scaling.
struct IndexImage {
  PixelSize size;
  std::vector<std::uint8_t> indices;  // row-major
};

// The largest whole number of times image fits in box across and down; 0 when it does not fit once.
int wholeScale(PixelSize image, PixelSize box);

// The frame reduced to size by area averaging: each pixel the mean light of the frame's pixels
// under it, as one of 16 grey levels (palette index = level; see kGreyPalette). A one-pixel line
// keeps some grey in every pixel it crosses; the strokes of a glyph stay apart.
IndexImage averageToGreys(PixelView frame, PixelSize size);

// Grey level k (0 black .. 15 white) for averageToGreys.
extern const Palette kGreyPalette;

}  // namespace cw
