// Chooses the encoding of the graphics frame for a terminal: kitty, sixel or symbols.
#include "platform/terminal/images/image_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/images/image_scaling.h"
#include "platform/terminal/images/kitty_encoder.h"
#include "platform/terminal/images/sixel_encoder.h"
#include "platform/terminal/images/symbol_encoder.h"
#include "platform/terminal/terminal_sequences.h"

namespace cw {
namespace {

// Limits that keep absurd areas from costing unbounded time or memory.
constexpr int kMaxAreaCells = 500;
constexpr int kMaxCellPx = 128;
constexpr int kMaxBoxPx = 4096;

// The area's cell counts and cell size, clamped to sane bounds; empty when unusable.
struct CellBox {
  int cols = 0;
  int rows = 0;
  int cellWidthPx = 0;
  int cellHeightPx = 0;
  bool empty() const { return cols <= 0 || rows <= 0 || cellWidthPx <= 0 || cellHeightPx <= 0; }
  PixelSize pixels() const {
    return {std::min(cols * cellWidthPx, kMaxBoxPx), std::min(rows * cellHeightPx, kMaxBoxPx)};
  }
};

CellBox clampArea(const ImageArea& area) {
  return {std::clamp(area.cols, 0, kMaxAreaCells), std::clamp(area.rows, 0, kMaxAreaCells),
          std::clamp(area.cellWidthPx, 0, kMaxCellPx), std::clamp(area.cellHeightPx, 0, kMaxCellPx)};
}

bool usable(PixelView frame) { return frame.indices != nullptr && frame.width > 0 && frame.height > 0; }

std::string encodeKitty(PixelView frame, const CellBox& box) {
  std::string image = encodeKittyFrame(frame, box.pixels(), {box.cellWidthPx, box.cellHeightPx});
  return image.empty() ? image : cursorTo(Pos{1, 1}) + image;
}

// Sixel draws in bands of six pixel rows. The image keeps off the area's last row, where the
// cursor lands below it, so the terminal never scrolls.
std::string encodeSixel(PixelView frame, const CellBox& box) {
  const PixelSize area = box.pixels();
  const PixelSize bandBox{area.width, (area.height - box.cellHeightPx) / kSixelBandPx * kSixelBandPx};
  if (bandBox.height <= 0) return {};
  return cursorTo(Pos{1, 1}) + encodeSixelFrame(frame, bandBox);
}

}  // namespace

std::string encodeFrame(GraphicsProtocol protocol, const Frame& frame, const ImageArea& area) {
  const CellBox box = clampArea(area);
  if (!usable(frame.pixels) || box.empty()) return {};
  switch (protocol) {
    case GraphicsProtocol::Kitty: return encodeKitty(frame.pixels, box);
    case GraphicsProtocol::Sixel: return encodeSixel(frame.pixels, box);
    case GraphicsProtocol::Symbols: return encodeSymbolFrame(frame.pixels, frame.text, box.cols, box.rows);
  }
  return {};
}

std::string clearImages(GraphicsProtocol protocol) {
  return protocol == GraphicsProtocol::Kitty ? kittyDeleteImages() : std::string{};
}

}  // namespace cw
