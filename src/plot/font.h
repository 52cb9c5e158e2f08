// An 8 x 16 bitmap font of the 256 code page 437 characters, parsed from bytes (no file access here),
// and the drawing of its glyphs, alone or in text cells, into an image of colour indices.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/geometry.h"
#include "console/text_grid.h"

namespace cw {

// A pixel position in an image: x across from the left edge, y down from the top edge.
struct PixelOffset {
  int x = 0;
  int y = 0;
};

// The top-left pixel of a text cell: cells are 8 x 16 pixels, row 1 column 1 at the image's corner.
constexpr PixelOffset cellOrigin(Pos cell) { return {(cell.col - 1) * kCellWidthPx, (cell.row - 1) * kCellHeightPx}; }

class Font {
 public:
  static constexpr int kGlyphs = 256;
  static constexpr int kHeight = 16;  // rows of one glyph; each row one byte, bit 7 the leftmost pixel
  static constexpr int kWidth = 8;

  // A PSF1 font (magic 36 04) with 256 or 512 glyphs of height 16, glyphs in code page 437 order.
  // On failure, nullopt and a short reason in *error.
  static std::optional<Font> fromPsf(std::string_view bytes, std::string* error);
  // GNU Unifont's .hex text ("XXXX:32 hex digits" lines for 8 x 16 glyphs), glyphs picked by the
  // Unicode code point of each code page 437 character. All 256 must be present.
  static std::optional<Font> fromUnifontHex(std::string_view text, std::string* error);

  // The 16 rows of one glyph.
  const std::array<std::uint8_t, kHeight>& glyph(std::uint8_t code) const { return glyphs_[code]; }

  // Draws the glyph of code with its top-left pixel at `at` in an image of colour indices (row-major,
  // widthPx x heightPx): ink where the glyph has a dot, paper elsewhere; pixels off the image are skipped.
  void drawGlyph(std::uint8_t code, std::uint8_t* image, int widthPx, int heightPx, PixelOffset at, std::uint8_t ink,
                 std::uint8_t paper) const;
  // The glyph of code in a text cell of such an image.
  void drawCell(std::uint8_t code, Pos cell, std::uint8_t* image, int widthPx, int heightPx, std::uint8_t ink,
                std::uint8_t paper) const {
    drawGlyph(code, image, widthPx, heightPx, cellOrigin(cell), ink, paper);
  }
  // Every cell of grid into an image of 640 x (16 x its rows), as the PC draws its text screen.
  void drawTextGrid(const TextGrid& grid, std::uint8_t* image, std::uint8_t ink, std::uint8_t paper) const;

 private:
  std::array<std::array<std::uint8_t, kHeight>, kGlyphs> glyphs_{};
};

}  // namespace cw
