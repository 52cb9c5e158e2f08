// Encodes the 640 x 480 graphics frame for a terminal: kitty graphics, sixel, or text and braille symbols.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/geometry.h"
#include "console/host.h"
#include "platform/terminal/images/graphics_protocol.h"

namespace cw {

// Where the image goes and how big a terminal cell is.
struct ImageArea {
  int cols = kColumns;        // terminal cells available across
  int rows = kTextRows;       // terminal cells available down
  int cellWidthPx = 8;        // pixels of one terminal cell
  int cellHeightPx = 16;
};

// Bytes that show the graphics frame (its pixels, and for symbols its text grid) in the area's
// top-left corner of a just-erased screen, colour 0 black and colour 15 white:
// - kitty (zlib form, q=2): the largest whole multiple of the frame that fits the area's pixels;
//   where even one does not, the frame averaged down into greys to the cells that fit it, and
//   placed over those cells;
// - sixel: the same multiples above the area's last row, else the frame averaged down into greys;
// - symbols: the text as text and the drawing in braille, 80 x 30 cells, or fewer rows (see
//   symbol_encoder.h) on a terminal of 25 to 29.
// Nothing of it is a bare line break, and the cursor ends wherever the protocol leaves it.
std::string encodeFrame(GraphicsProtocol protocol, const Frame& frame, const ImageArea& area);

// Bytes that remove every image shown with protocol (kitty: delete all; others: nothing needed).
std::string clearImages(GraphicsProtocol protocol);

}  // namespace cw
