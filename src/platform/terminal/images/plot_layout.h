// Where the plot goes on a terminal whose cells cannot hold it pixel for pixel: one scale for its
// drawing across and down, and the terminal cell of each run of its text, at the row nearest to
// where the drawing puts it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "console/geometry.h"
#include "console/text_grid.h"
#include "platform/terminal/images/image_scaling.h"

namespace cw {

// A run of the plot's text: the characters of one row of the frame's grid from firstCol to lastCol
// (both from 1), with fewer than kRunGap blanks between any two of them.
struct TextRun {
  int row = 0;
  int firstCol = 0;
  int lastCol = 0;
  int length() const { return lastCol - firstCol + 1; }
};
constexpr int kRunGap = 8;
std::vector<TextRun> textRuns(const TextGrid& text);

// Which units of the picture are lit.
struct LitUnits {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> lit;  // row-major, 0 dark
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != 0;
  }
};

// How the picture lies on the terminal: its units per cell, and the terminal cell of its top-left
// unit; the text may use the cells from firstCol to lastCol and firstRow to lastRow.
struct PictureCells {
  int unitsAcross = 1;
  int unitsDown = 1;
  Pos origin;
  int firstCol = 1;
  int lastCol = kColumns;
  int firstRow = 1;
  int lastRow = kGraphicsRows;
};

// A run and the terminal cell of its first character.
struct PlacedRun {
  TextRun run;
  Pos at;
};

// The runs of the frame's text (a grid over frame pixels of frameSize) on the terminal. Row by row
// from the top, each row of text goes to the terminal row where the picture puts the middle of its
// cells, or the next row down where the row above took that, or to the row below or above it where
// fewer of the picture's lit units would be under its runs (so that a label keeps clear of an
// axis's end, a panel of the path); every row of text keeps a row of its own, in order. Across, a
// run stays where the picture puts its left end (a run in the left half), its right end (in the
// right half) or its middle (across the middle), one blank clear of the runs beside it, within the
// columns the text may use. None when the rows of text outnumber the rows.
std::optional<std::vector<PlacedRun>> placeRuns(const TextGrid& text, PixelSize frameSize, Ratio ratio,
                                                const PictureCells& cells, const LitUnits& picture);

}  // namespace cw
