// Kitty graphics for the graphics frame: whole multiples where the frame fits, else greys over cells.
#pragma once

#include <string>

#include "console/host.h"
#include "platform/terminal/images/image_scaling.h"

namespace cw {

// Bytes that draw frame at the cursor (kitty's zlib form, q=2, the cursor left in place) within
// area pixels, cells of cell pixels: the largest whole multiple of the frame that fits; where even
// one does not, the frame averaged down into greys to the cells that fit it, and placed over those
// cells. Empty when zlib fails.
std::string encodeKittyFrame(PixelView frame, PixelSize area, PixelSize cell);

// Bytes that delete every kitty image on screen, and the data they held.
std::string kittyDeleteImages();

}  // namespace cw
