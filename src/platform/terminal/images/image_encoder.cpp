// Chooses the encoding of the graphics frame for a terminal (kitty, sixel or symbols) and lays the
// plot out: whole multiples pixel for pixel, else the drawing shrunk under the terminal's own text; centred.
#include "platform/terminal/images/image_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "platform/terminal/images/image_scaling.h"
#include "platform/terminal/images/kitty_encoder.h"
#include "platform/terminal/images/sixel_encoder.h"
#include "platform/terminal/images/symbol_encoder.h"
#include "platform/terminal/terminal_sequences.h"
#include "plot/pixel_enlarging.h"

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

IndexImage enlarged(PixelView frame, int scale) {
  return IndexImage{{frame.width * scale, frame.height * scale}, enlargedFrame(frame, scale)};
}

// The cell where a picture of span cells goes, centred in cols x rows cells.
Pos centred(int spanCols, int spanRows, int cols, int rows) {
  return Pos{std::max(0, (rows - spanRows) / 2) + 1, std::max(0, (cols - spanCols) / 2) + 1};
}

int cellsFor(int pixels, int cellPx) { return (pixels + cellPx - 1) / cellPx; }

// A whole multiple of the frame, pixel for pixel, centred in cols x rows cells.
struct WholePlacement {
  Pos origin;
  int lastRow = 0;
};
WholePlacement placeWhole(PixelSize image, const CellBox& box, int rows) {
  const int spanRows = cellsFor(image.height, box.cellHeightPx);
  const Pos origin = centred(cellsFor(image.width, box.cellWidthPx), spanRows, box.cols, rows);
  return {origin, origin.row + spanRows - 1};
}

// The plot on 80 columns and plotRows rows of cells (rows joined as for symbols): the drawing
// without the text cells, each row group of the frame averaged to one row of cells, in greys.
IndexImage drawingOnCells(const Frame& frame, int plotRows, const CellBox& box) {
  const PixelView px = frame.pixels;
  const int sourceRows = frame.text->rows();
  const int cellPxHigh = px.height / sourceRows, cellPxWide = px.width / kColumns;
  std::vector<std::uint8_t> drawing(
      px.indices, px.indices + static_cast<std::size_t>(px.width) * static_cast<std::size_t>(px.height));
  for (int r = 1; r <= sourceRows; ++r)
    for (int c = 1; c <= kColumns; ++c) {
      if (cp437ToUnicode(frame.text->at(Pos{r, c})) == U' ') continue;
      for (int y = (r - 1) * cellPxHigh; y < r * cellPxHigh; ++y)
        std::fill_n(drawing.begin() + static_cast<std::ptrdiff_t>(y) * px.width + (c - 1) * cellPxWide, cellPxWide,
                    std::uint8_t{0});
    }
  const std::vector<int> target = mapTextRows(rowsHoldingText(frame.text, sourceRows), plotRows);
  IndexImage out{{kColumns * box.cellWidthPx, plotRows * box.cellHeightPx}, {}};
  out.indices.resize(static_cast<std::size_t>(out.size.width) * static_cast<std::size_t>(out.size.height));
  for (int first = 0; first < sourceRows;) {
    int last = first;
    while (last + 1 < sourceRows &&
           target[static_cast<std::size_t>(last + 1)] == target[static_cast<std::size_t>(first)])
      ++last;
    const PixelView band{
        drawing.data() + static_cast<std::size_t>(first * cellPxHigh) * static_cast<std::size_t>(px.width), px.width,
        (last - first + 1) * cellPxHigh};
    const IndexImage row = averageToGreys(band, {out.size.width, box.cellHeightPx});
    std::copy(row.indices.begin(), row.indices.end(),
              out.indices.begin() + static_cast<std::ptrdiff_t>(target[static_cast<std::size_t>(first)] - 1) *
                                        box.cellHeightPx * out.size.width);
    first = last + 1;
  }
  return out;
}

// Whether the plot's text fits plotRows rows (and the frame has a grid of text on 80 columns).
bool textFits(const Frame& frame, const CellBox& box, int plotRows) {
  if (box.cols < kColumns || frame.text == nullptr || plotRows <= 0) return false;
  const std::vector<bool> holds = rowsHoldingText(frame.text, frame.text->rows());
  return std::count(holds.begin(), holds.end(), true) <= plotRows;
}

EncodedFrame encodeSymbols(const Frame& frame, const CellBox& box) {
  const int plotRows = std::min(box.rows, frame.text != nullptr ? frame.text->rows() : kGraphicsRows);
  if (frame.text != nullptr ? !textFits(frame, box, plotRows) : box.cols < kColumns) return {};
  const Pos origin = centred(kColumns, plotRows, box.cols, box.rows);
  return {encodeSymbolFrame(frame.pixels, frame.text, kColumns, plotRows, origin), true, origin.row + plotRows - 1,
          origin.col};
}

// The kitty form of the plot where it must be shrunk: the drawing under the text cells.
EncodedFrame encodeKittyOnCells(const Frame& frame, const CellBox& box) {
  const int plotRows = std::min(box.rows, frame.text != nullptr ? frame.text->rows() : 0);
  if (!textFits(frame, box, plotRows)) return {};
  const Pos origin = centred(kColumns, plotRows, box.cols, box.rows);
  // Cells of the default background: kitty shows an image under text only through those.
  std::string out = std::string(seq::kResetAttributes) + seq::kClearScreen + cursorTo(origin);
  out += kittyImage(drawingOnCells(frame, plotRows, box), kGreyPalette, {kColumns, plotRows, true});
  out += encodeTextCells(*frame.text, plotRows, origin, seq::kBrightWhiteOnDefault);
  return {out, true, origin.row + plotRows - 1, origin.col};
}

// Whole multiples, pixel for pixel, where one fits the area's pixels; else the plot on the cells.
EncodedFrame encodeKitty(const Frame& frame, const CellBox& box) {
  const PixelSize source{frame.pixels.width, frame.pixels.height};
  const int scale = wholeScale(source, box.pixels());
  if (scale < 1) return encodeKittyOnCells(frame, box);
  const IndexImage image = enlarged(frame.pixels, scale);
  const WholePlacement at = placeWhole(image.size, box, box.rows);
  const std::string escapes = kittyImage(image, kVgaPalette, {});
  if (escapes.empty()) return {};
  return {cursorTo(at.origin) + escapes, true, at.lastRow, at.origin.col};
}

bool within(PixelSize image, const std::optional<PixelSize>& limit) {
  return !limit || (image.width <= limit->width && image.height <= limit->height);
}

// Sixel draws in bands of six pixel rows. The image keeps off the area's last row, where the
// cursor lands below it, so the terminal never scrolls; it never exceeds the terminal's largest.
EncodedFrame encodeSixel(const Frame& frame, const CellBox& box, const std::optional<PixelSize>& largest) {
  const PixelSize area = box.pixels();
  const int rows = box.rows - 1;  // the last row stays free
  const PixelSize source{frame.pixels.width, frame.pixels.height};
  int scale = wholeScale(source, {area.width, rows * box.cellHeightPx});
  if (largest) scale = std::min(scale, wholeScale(source, *largest));
  if (scale >= 1) {
    const IndexImage image = enlarged(frame.pixels, scale);
    const WholePlacement at = placeWhole(image.size, box, rows);
    return {cursorTo(at.origin) + sixelImage(image, kVgaPalette), true, at.lastRow, at.origin.col};
  }
  const int plotRows = std::min(rows, frame.text != nullptr ? frame.text->rows() : 0);
  if (!textFits(frame, box, plotRows)) return {};
  const IndexImage drawing = drawingOnCells(frame, plotRows, box);
  if (!within(drawing.size, largest)) return encodeSymbols(frame, box);  // not even the cells' worth: characters then
  const Pos origin = centred(kColumns, plotRows, box.cols, rows);
  return {cursorTo(origin) + sixelImage(drawing, kGreyPalette) +
              encodeTextCells(*frame.text, plotRows, origin, seq::kBrightWhiteOnBlack),
          true, origin.row + plotRows - 1, origin.col};
}

}  // namespace

EncodedFrame encodePlot(GraphicsProtocol protocol, const Frame& frame, const ImageArea& area) {
  const CellBox box = clampArea(area);
  if (!usable(frame.pixels) || box.empty() || box.cols < kColumns) return {};  // the program's screens take 80 columns
  switch (protocol) {
    case GraphicsProtocol::Kitty:
      return encodeKitty(frame, box);
    case GraphicsProtocol::Sixel:
      return encodeSixel(frame, box, area.largestImage);
    case GraphicsProtocol::Symbols:
      return encodeSymbols(frame, box);
  }
  return {};
}

std::string encodeFrame(GraphicsProtocol protocol, const Frame& frame, const ImageArea& area) {
  return encodePlot(protocol, frame, area).bytes;
}

std::string clearImages(GraphicsProtocol protocol) {
  return protocol == GraphicsProtocol::Kitty ? kittyDeleteImages() : std::string{};
}

}  // namespace cw
