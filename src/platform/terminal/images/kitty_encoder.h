// Kitty graphics: an image of palette indices sent as a PNG, placed at the cursor, and deleted.
#pragma once

#include <string>

#include "platform/terminal/images/image_scaling.h"

namespace cw {

// Kitty's z-index of an image: over the text, under it (text written over it shows), or under
// everything else drawn (a backdrop).
enum class KittyLayer { OverText, UnderText, Backdrop };

// How kitty places the image: over cols x rows cells (0: at its own size), in its layer.
struct KittyPlacement {
  int cols = 0;
  int rows = 0;
  KittyLayer layer = KittyLayer::OverText;
};

// Bytes that draw image, in palette, at the cursor: a palette PNG (f=100) in chunks, q=2 on every
// chunk (kitty reads it per chunk) so that no reply reaches the keyboard stream, C=1 so that the
// cursor stays put. Empty when the PNG cannot be made.
std::string kittyImage(const IndexImage& image, const Palette& palette, const KittyPlacement& placement);

// Bytes that lay a black backdrop over cols x rows cells from the cursor, under every other image
// and all text: kitty then has opaque pixels under every cell, so that nothing of an earlier screen
// shows through the cells a plot leaves blank (kitty, drawing software-rendered, leaves them as they were).
std::string kittyBackdrop(int cols, int rows);

// Bytes that delete every kitty image on screen, and the data they held.
std::string kittyDeleteImages();

}  // namespace cw
