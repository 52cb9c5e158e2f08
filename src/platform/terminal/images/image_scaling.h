// What the image encoders share: image sizes, one scale across and down, area averaging that keeps
// the drawing's colours, and plot's whole-multiple enlarging.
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

// One scale across and down: num units of a picture (pixels, or braille dots) to den pixels of the
// frame.
struct Ratio {
  std::int64_t num = 1;
  std::int64_t den = 1;
  // The unit that frame pixel x falls in.
  int unitOf(std::int64_t x) const { return static_cast<int>(x * num / den); }
  // The units that a length of frame pixels takes.
  int unitsFor(std::int64_t length) const { return static_cast<int>((length * num + den - 1) / den); }
  friend bool operator==(const Ratio&, const Ratio&) = default;
};

// The largest scale at which frame fits room (both sizes above 0), and the picture's size at a scale.
Ratio fittingRatio(PixelSize frame, PixelSize room);
PixelSize pictureSize(PixelSize frame, Ratio ratio);

// An image and the palette its indices name.
struct ShadedImage {
  IndexImage image;
  Palette palette{};
};

// The drawing reduced at ratio (at most 1:1) by area averaging, its colours kept: each pixel shows
// the mean light of the drawing's pixels under it (every colour as bright as white, so that a thin
// line of any colour keeps some light in every pixel it crosses) in the colour that covers most of
// it. The palette: black, then for each colour the drawing uses its shades, 15 shared among them
// (one colour: the 15 grey levels of white; two: seven shades each).
ShadedImage shadesOf(PixelView drawing, Ratio ratio);

}  // namespace cw
