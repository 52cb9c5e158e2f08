// Encodes the 640 x 480 graphics frame for a terminal (kitty graphics, sixel, or text and braille
// symbols), centred and to scale: whole multiples pixel for pixel, else the drawing shrunk by one
// factor under the terminal's own text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/geometry.h"
#include "console/host.h"
#include "platform/terminal/images/graphics_protocol.h"
#include "platform/terminal/images/image_scaling.h"
#include "plot/font.h"

namespace cw {

// The fewest rows the plot is shown on (and so every screen of the program): fewer would leave too
// little of the drawing between its rows of text.
constexpr int kLeastPlotRows = 20;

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
  bool fits = false;  // false: the area is too small for the plot; nothing is to be sent
  int lastRow = 0;    // the last terminal row the plot takes
  int firstCol = 1;   // the terminal column of its left edge
};

// Bytes that show the graphics frame (its pixels and its text grid) centred in the area of a
// just-erased screen, colour 0 black and colour 15 white:
// - kitty (PNG, q=2) and sixel: the largest whole multiple of the frame that fits the area's pixels
//   (sixel: above its last row, and within the largest image the terminal takes), pixel for pixel;
// - where even one does not fit, the drawing alone (axes, ticks, paths; see plot_drawing.h) shrunk
//   by one factor across and down to fit above the area's last row (kept for the status line), in
//   shades of its own colours, and the text as the terminal's own text at the cells nearest to where
//   the picture puts it (plot_layout.h); kitty places the picture under the text, sixel leaves the
//   text's cells dark;
// - symbols: the text as text and the drawing in braille, on 80 x 30 cells where the area has the
//   rows (each cell 8 x 16 pixels of the frame), else shrunk by one factor to fit above the area's
//   last row, its text placed as above; the start circle's cell shows ○.
// It does not fit on fewer than 80 columns or kLeastPlotRows rows. font: the frame's, when known,
// so that a line through a text cell stays around the glyph. Nothing of it is a bare line break;
// the cursor ends anywhere.
EncodedFrame encodePlot(GraphicsProtocol protocol, const Frame& frame, const ImageArea& area,
                        const Font* font = nullptr);
// The bytes of encodePlot alone.
std::string encodeFrame(GraphicsProtocol protocol, const Frame& frame, const ImageArea& area,
                        const Font* font = nullptr);

// Bytes that remove every image shown with protocol (kitty: delete all; others: nothing needed).
std::string clearImages(GraphicsProtocol protocol);

}  // namespace cw
