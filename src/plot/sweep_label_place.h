// Where the sweep chart's least label goes: the free place nearest its marker, every place tested
// in constant time against a summed-area table of the lit pixels.
#pragma once

#include <optional>
#include <vector>

#include "plot/graphics_screen.h"

namespace cw {

// A rectangle of pixels: columns left .. right - 1, rows top .. bottom - 1.
struct PixelArea {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The pixels a label of width pixels (one text row high) with its top-left at `at` keeps blank: its
// cells and two pixels around them.
PixelArea labelAreaAt(PixelPoint at, int width);

// Counts of lit pixels over rectangles of the screen, each in constant time (a summed-area table).
class LitPixels {
 public:
  explicit LitPixels(const GraphicsScreen& screen);
  // Lit pixels within the area, cut to the screen.
  int within(const PixelArea& area) const;

 private:
  int& at(int x, int y) { return sums_[static_cast<std::size_t>(y) * (kPixelWidth + 1) + static_cast<std::size_t>(x)]; }
  int at(int x, int y) const {
    return sums_[static_cast<std::size_t>(y) * (kPixelWidth + 1) + static_cast<std::size_t>(x)];
  }
  std::vector<int> sums_;
};

// Where a label may go: within the box, else on a text row.
struct LabelRoom {
  PixelArea box;  // the label's area (labelAreaAt) lies within it
  int rowTop = 0;
  int rowLeft = 0, rowRight = 0;  // the label's cells lie within columns rowLeft .. rowRight - 1
};

// Where a label of width pixels goes: the free place (its area holds no lit pixel) in the box
// nearest the marker, a place above it counted twice as far (tried every other pixel); failing
// that, the free place of the text row furthest right (tried a cell at a time). nullopt when even
// that is taken.
std::optional<PixelPoint> leastLabelPlace(const GraphicsScreen& screen, const LabelRoom& room, PixelPoint marker,
                                          int width);

}  // namespace cw
