// The text screen as the PC draws it from a snapshot's rows: each cell's glyph, light grey on black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/text_grid.h"
#include "plot/font.h"
#include "plot/graphics_screen.h"
#include "plot/vga_palette.h"

namespace cw::test {

// Code page 437 codes of a snapshot row (UTF-8, trailing blanks possibly removed), 80 of them.
inline std::string cp437Row(const std::string& utf8) {
  std::string codes;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char decoded = decodeUtf8(utf8, i);
    if (decoded.kind != Utf8Char::Kind::Whole) break;
    i += decoded.size;
    codes.push_back(static_cast<char>(unicodeToCp437(decoded.ch).value_or(' ')));
  }
  codes.resize(80, ' ');
  return codes;
}

// 640 x (16 x rows) colour indices: glyph dots light grey, everything else black.
inline std::vector<std::uint8_t> fontCells(const std::vector<std::string>& utf8Rows, const Font& font) {
  const int rows = static_cast<int>(utf8Rows.size());
  TextGrid grid(rows);
  for (int r = 1; r <= rows; ++r) {
    const std::string codes = cp437Row(utf8Rows[static_cast<std::size_t>(r - 1)]);
    for (int c = 1; c <= kColumns; ++c)
      grid.set({r, c}, static_cast<std::uint8_t>(codes[static_cast<std::size_t>(c - 1)]));
  }
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kPixelWidth) * kCellHeightPx * utf8Rows.size(), kColourBlack);
  font.drawTextGrid(grid, px.data(), kColourLightGrey, kColourBlack);
  return px;
}

}  // namespace cw::test
