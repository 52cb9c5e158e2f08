// Kitty graphics: an image of palette indices sent as a PNG, placed at the cursor, and deleted.
#pragma once

#include <string>

#include "platform/terminal/images/image_scaling.h"

namespace cw {

// How kitty places the image: over cols x rows cells (0: at its own size), and under the text
// (z=-1), so that text written over it shows.
struct KittyPlacement {
  int cols = 0;
  int rows = 0;
  bool underText = false;
};

// Bytes that draw image, in palette, at the cursor: a palette PNG (f=100) in chunks, q=2 on every
// chunk (kitty reads it per chunk) so that no reply reaches the keyboard stream, C=1 so that the
// cursor stays put. Empty when the PNG cannot be made.
std::string kittyImage(const IndexImage& image, const Palette& palette, const KittyPlacement& placement);

// Bytes that delete every kitty image on screen, and the data they held.
std::string kittyDeleteImages();

}  // namespace cw
