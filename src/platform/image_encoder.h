// Encodes the 640 x 480 graphics frame for a terminal: kitty graphics, sixel, or Unicode symbols.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "console/geometry.h"
#include "console/host.h"

namespace cw {

enum class GraphicsProtocol { Kitty, Sixel, Symbols };

std::optional<GraphicsProtocol> parseGraphicsProtocol(std::string_view name);  // "kitty", "sixel", "symbols"

// Where the image goes and how big a terminal cell is.
struct ImageArea {
  int cols = kColumns;        // terminal cells available across
  int rows = kTextRows;       // terminal cells available down
  int cellWidthPx = 8;        // pixels of one terminal cell
  int cellHeightPx = 16;
};

// Bytes that show frame in the area's top-left corner, scaled to fit (integer scale where it fits,
// aspect kept): kitty in its zlib form with q=2, sixel through libchafa, or symbols through libchafa
// after max-pooling so one-pixel lines stay visible. Colour 0 black, colour 15 white.
std::string encodeFrame(GraphicsProtocol protocol, PixelView frame, const ImageArea& area);

// Bytes that remove every image shown with protocol (kitty: delete all; others: nothing needed).
std::string clearImages(GraphicsProtocol protocol);

// The protocol libchafa's terminal database finds for this environment (TERM, KONSOLE_VERSION, ...).
GraphicsProtocol detectGraphicsProtocol(const std::map<std::string, std::string>& environment);

}  // namespace cw
