// Encodes the 640 x 480 graphics frame for a terminal (kitty graphics, sixel, or text and braille
// symbols), centred: whole multiples pixel for pixel, else the drawing shrunk under the terminal's own text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/geometry.h"
#include "console/host.h"
#include "platform/terminal/images/graphics_protocol.h"
#include "platform/terminal/images/image_scaling.h"

namespace cw {

// Where the image goes and how big a terminal cell is.
struct ImageArea {
  int cols = kColumns;   // terminal cells available across
  int rows = kTextRows;  // terminal cells available down
  int cellWidthPx = 8;   // pixels of one terminal cell
  int cellHeightPx = 16;
  // The largest image the terminal takes (sixel: its XTSMGRAPHICS answer); none when not told.
  std::optional<PixelSize> largestImage;
};

// The plot as bytes for the terminal, and where it lies.
struct EncodedFrame {
  std::string bytes;
  bool fits = false;  // false: the area is too small for the plot's text; nothing is to be sent
  int lastRow = 0;    // the last terminal row the plot takes
  int firstCol = 1;   // the terminal column of its left edge
};

// Bytes that show the graphics frame (its pixels and its text grid) centred in the area of a
// just-erased screen, colour 0 black and colour 15 white:
// - kitty (PNG, q=2) and sixel: the largest whole multiple of the frame that fits the area's pixels
//   (sixel: above its last row, and within the largest image the terminal takes), pixel for pixel;
// - where even one does not fit, the plot on 80 columns and up to 30 rows of cells: its text as
//   the terminal's own text at its cells, over an image of the drawing alone (axes, ticks, path)
//   averaged down into greys to those cells; rows are joined as for symbols;
// - symbols: the text as text and the drawing in braille, 80 x 30 cells, or fewer rows (see
//   symbol_encoder.h) on a smaller terminal.
// It does not fit on fewer than 80 columns, or fewer rows than the plot has rows of text (where
// its text is shown as text). Nothing of it is a bare line break; the cursor ends anywhere.
EncodedFrame encodePlot(GraphicsProtocol protocol, const Frame& frame, const ImageArea& area);
// The bytes of encodePlot alone.
std::string encodeFrame(GraphicsProtocol protocol, const Frame& frame, const ImageArea& area);

// Bytes that remove every image shown with protocol (kitty: delete all; others: nothing needed).
std::string clearImages(GraphicsProtocol protocol);

}  // namespace cw
