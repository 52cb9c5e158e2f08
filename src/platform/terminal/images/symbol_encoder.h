// The plot in any terminal: the graphics screen's text as text, its drawing as braille dots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/host.h"
#include "platform/terminal/images/image_scaling.h"
#include "platform/terminal/images/plot_layout.h"
#include "plot/graphics_screen.h"

namespace cw {

constexpr int kDotsAcross = 2;  // braille dots of one cell
constexpr int kDotsDown = 4;

// The drawing's braille dots at one scale: every pixel of the drawing falls in one dot, which is lit
// where any of its pixels is. A dot's bits: kOtherDot where one of them is of any colour but the
// truth's (light red), kTruthDot where one is of the truth's.
struct BrailleDots {
  static constexpr std::uint8_t kOtherDot = 1;
  static constexpr std::uint8_t kTruthDot = 2;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dots;  // row-major
  std::uint8_t at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height
               ? dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]
               : std::uint8_t{0};
  }
};
BrailleDots brailleDots(PixelView drawing, Ratio ratio);

// Where the braille picture goes: the terminal cell of its top-left dot and the cells it takes; the
// text's runs where they go (only their characters that are not blank are sent; braille shows in
// the blanks between); the cell holding the dot at `startDot`, when given, shows the start circle
// (○) however few dots its outline makes.
struct SymbolPicture {
  Pos origin;
  int spanCols = kColumns;
  int spanRows = kGraphicsRows;
  const TextGrid* text = nullptr;
  std::vector<PlacedRun> runs;
  std::optional<PixelPoint> startDot;
};

// Bytes that show the picture on a just-erased screen: each cell of text as its character, every
// other cell as the braille pattern of its 2 x 4 dots in bright white on black; a cell with dots of
// the truth alone in light red, one with the truth's dots and others in white on red. Blank cells
// are not sent.
std::string encodeSymbolPicture(const BrailleDots& dots, const SymbolPicture& picture);

}  // namespace cw
