// Chooses the encoding of the graphics frame for a terminal (kitty, sixel or symbols) and lays the
// plot out to scale: whole multiples pixel for pixel, else the drawing shrunk by one factor under
// the terminal's own text; centred.
#include "platform/terminal/images/image_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "platform/terminal/images/image_scaling.h"
#include "platform/terminal/images/kitty_encoder.h"
#include "platform/terminal/images/plot_drawing.h"
#include "platform/terminal/images/plot_layout.h"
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

// Where the shrunk plot goes: the picture centred above the area's last row, which stays for the
// status line; its text within the 80 columns centred in the area, or the picture's columns where
// it is wider, on any row but that last.
PictureCells shrunkCells(PixelSize picture, int unitsAcross, int unitsDown, const CellBox& box) {
  const int spanCols = (picture.width + unitsAcross - 1) / unitsAcross;
  const int spanRows = (picture.height + unitsDown - 1) / unitsDown;
  PictureCells cells;
  cells.unitsAcross = unitsAcross;
  cells.unitsDown = unitsDown;
  cells.origin = centred(spanCols, spanRows, box.cols, box.rows - 1);
  const int textCol = centred(kColumns, 0, box.cols, 0).col;
  cells.firstCol = std::max(1, std::min(textCol, cells.origin.col));
  cells.lastCol = std::min(box.cols, std::max(textCol + kColumns - 1, cells.origin.col + spanCols - 1));
  cells.firstRow = 1;
  cells.lastRow = box.rows - 1;
  return cells;
}

// The picture's units that hold something.
LitUnits litOf(const std::vector<std::uint8_t>& units, PixelSize size) {
  LitUnits lit{size.width, size.height, {}};
  lit.lit.reserve(units.size());
  for (const std::uint8_t u : units) lit.lit.push_back(u != 0 ? 1 : 0);
  return lit;
}

// The last terminal row the plot takes, and its first column.
int lastRowOf(const PictureCells& cells, int spanRows, const std::vector<PlacedRun>& runs) {
  int last = cells.origin.row + spanRows - 1;
  for (const PlacedRun& p : runs) last = std::max(last, p.at.row);
  return last;
}
int firstColOf(const PictureCells& cells, const std::vector<PlacedRun>& runs) {
  int first = cells.origin.col;
  for (const PlacedRun& p : runs) first = std::min(first, p.at.col);
  return first;
}

// Each run of the text at its cell, every character of it (the blanks inside too).
void appendRuns(std::string& out, const TextGrid& text, const std::vector<PlacedRun>& runs) {
  for (const PlacedRun& p : runs) {
    appendCursorTo(out, p.at);
    for (int c = p.run.firstCol; c <= p.run.lastCol; ++c) appendUtf8(out, cp437ToUnicode(text.at(Pos{p.run.row, c})));
  }
}

// The runs' cells left dark in a picture of pixels.
void darkenUnderRuns(IndexImage& image, const PictureCells& cells, const std::vector<PlacedRun>& runs) {
  for (const PlacedRun& p : runs) {
    const int top = (p.at.row - cells.origin.row) * cells.unitsDown;
    const int left = (p.at.col - cells.origin.col) * cells.unitsAcross;
    for (int y = std::max(0, top); y < std::min(image.size.height, top + cells.unitsDown); ++y)
      for (int x = std::max(0, left); x < std::min(image.size.width, left + p.run.length() * cells.unitsAcross); ++x)
        image.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.size.width) +
                      static_cast<std::size_t>(x)] = 0;
  }
}

// The drawing shrunk into the area's pixels above its last row, in shades of its colours, and its
// text placed; none where the text cannot be placed.
struct ShrunkPlot {
  ShadedImage picture;
  PictureCells cells;
  std::vector<PlacedRun> runs;
};
std::optional<ShrunkPlot> shrunkPlot(const Frame& frame, const CellBox& box, const Font* font) {
  const PixelSize source{frame.pixels.width, frame.pixels.height};
  const PixelSize room{std::min(box.cols * box.cellWidthPx, kMaxBoxPx),
                       std::min((box.rows - 1) * box.cellHeightPx, kMaxBoxPx)};
  const Ratio ratio = fittingRatio(source, room);
  const Drawing drawing = drawingWithoutText(frame, font);
  ShrunkPlot plot{shadesOf(drawing.view(), ratio), {}, {}};
  plot.cells = shrunkCells(plot.picture.image.size, box.cellWidthPx, box.cellHeightPx, box);
  if (frame.text != nullptr) {
    auto runs =
        placeRuns(*frame.text, source, ratio, plot.cells, litOf(plot.picture.image.indices, plot.picture.image.size));
    if (!runs) return std::nullopt;
    plot.runs = std::move(*runs);
  }
  return plot;
}

EncodedFrame encodeSymbols(const Frame& frame, const CellBox& box, const Font* font) {
  const PixelSize source{frame.pixels.width, frame.pixels.height};
  const int sourceRows = frame.text != nullptr ? frame.text->rows() : kGraphicsRows;
  // The frame's own grid where the rows are there (each cell of the drawing 2 x 4 dots), else the
  // drawing shrunk.
  const bool ownGrid = box.rows >= sourceRows;
  const Ratio ratio =
      ownGrid ? Ratio{kDotsAcross * kColumns, source.width}
              : fittingRatio(source, {kDotsAcross * std::min(box.cols, kMaxAreaCells), kDotsDown * (box.rows - 1)});
  const Drawing drawing = drawingWithoutText(frame, font);
  const BrailleDots dots = brailleDots(drawing.view(), ratio);
  SymbolPicture picture;
  picture.text = frame.text;
  if (ownGrid) {
    picture.spanRows = sourceRows;
    picture.origin = centred(kColumns, sourceRows, box.cols, box.rows);
    if (frame.text != nullptr)
      for (const TextRun& run : textRuns(*frame.text))
        picture.runs.push_back({run, Pos{picture.origin.row + run.row - 1, picture.origin.col + run.firstCol - 1}});
  } else {
    const PictureCells cells = shrunkCells({dots.width, dots.height}, kDotsAcross, kDotsDown, box);
    picture.origin = cells.origin;
    picture.spanCols = (dots.width + kDotsAcross - 1) / kDotsAcross;
    picture.spanRows = (dots.height + kDotsDown - 1) / kDotsDown;
    if (frame.text != nullptr) {
      auto runs = placeRuns(*frame.text, source, ratio, cells, litOf(dots.dots, {dots.width, dots.height}));
      if (!runs) return {};
      picture.runs = std::move(*runs);
    }
  }
  if (const auto start = findStartCircle(drawing.view(), frame.text))
    picture.startDot = PixelPoint{ratio.unitOf(start->col), ratio.unitOf(start->row)};
  const PictureCells placed{1, 1, picture.origin, 1, 1, 1, 1};
  return {encodeSymbolPicture(dots, picture), true, lastRowOf(placed, picture.spanRows, picture.runs),
          firstColOf(placed, picture.runs)};
}

// Whole multiples, pixel for pixel, where one fits the area's pixels; else the shrunk plot, its
// picture under the text.
EncodedFrame encodeKitty(const Frame& frame, const CellBox& box, const Font* font) {
  const PixelSize source{frame.pixels.width, frame.pixels.height};
  const int scale = wholeScale(source, box.pixels());
  if (scale < 1) {
    const std::optional<ShrunkPlot> plot = shrunkPlot(frame, box, font);
    if (!plot) return {};
    // Cells of the default background: kitty shows an image under text only through those.
    std::string out = std::string(seq::kResetAttributes) + seq::kClearScreen + cursorTo(plot->cells.origin);
    out += kittyImage(plot->picture.image, plot->picture.palette, {0, 0, KittyLayer::UnderText});
    out += seq::kBrightWhiteOnDefault;
    if (frame.text != nullptr) appendRuns(out, *frame.text, plot->runs);
    const int spanRows = (plot->picture.image.size.height + box.cellHeightPx - 1) / box.cellHeightPx;
    return {out, true, lastRowOf(plot->cells, spanRows, plot->runs), firstColOf(plot->cells, plot->runs)};
  }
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
EncodedFrame encodeSixel(const Frame& frame, const CellBox& box, const std::optional<PixelSize>& largest,
                         const Font* font) {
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
  std::optional<ShrunkPlot> plot = shrunkPlot(frame, box, font);
  if (!plot) return {};
  if (!within(plot->picture.image.size, largest)) return encodeSymbols(frame, box, font);  // characters then
  darkenUnderRuns(plot->picture.image, plot->cells, plot->runs);
  std::string out = cursorTo(plot->cells.origin) + sixelImage(plot->picture.image, plot->picture.palette);
  out += seq::kBrightWhiteOnBlack;
  if (frame.text != nullptr) appendRuns(out, *frame.text, plot->runs);
  const int spanRows = (plot->picture.image.size.height + box.cellHeightPx - 1) / box.cellHeightPx;
  return {out, true, lastRowOf(plot->cells, spanRows, plot->runs), firstColOf(plot->cells, plot->runs)};
}

}  // namespace

EncodedFrame encodePlot(GraphicsProtocol protocol, const Frame& frame, const ImageArea& area, const Font* font) {
  const CellBox box = clampArea(area);
  // The program's screens take 80 columns; the plot, to scale, kLeastPlotRows rows.
  if (!usable(frame.pixels) || box.empty() || box.cols < kColumns || box.rows < kLeastPlotRows) return {};
  switch (protocol) {
    case GraphicsProtocol::Kitty:
      return encodeKitty(frame, box, font);
    case GraphicsProtocol::Sixel:
      return encodeSixel(frame, box, area.largestImage, font);
    case GraphicsProtocol::Symbols:
      return encodeSymbols(frame, box, font);
  }
  return {};
}

std::string encodeFrame(GraphicsProtocol protocol, const Frame& frame, const ImageArea& area, const Font* font) {
  return encodePlot(protocol, frame, area, font).bytes;
}

std::string clearImages(GraphicsProtocol protocol) {
  return protocol == GraphicsProtocol::Kitty ? kittyDeleteImages() : std::string{};
}

}  // namespace cw
