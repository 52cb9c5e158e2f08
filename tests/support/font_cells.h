// The text screen as the PC draws it from a snapshot's rows: each cell's glyph, light grey on black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "plot/font.h"

namespace cw::test {

// Code page 437 codes of a snapshot row (UTF-8, trailing blanks possibly removed), 80 of them.
inline std::string cp437Row(const std::string& utf8) {
  std::string codes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto decoded = decodeUtf8(utf8, i);
    if (!decoded) break;
    i += decoded->second;
    codes.push_back(static_cast<char>(unicodeToCp437(decoded->first).value_or(' ')));
  }
  codes.resize(80, ' ');
  return codes;
}

// 640 x (16 x rows) colour indices: glyph dots colour 7, everything else colour 0.
inline std::vector<std::uint8_t> fontCells(const std::vector<std::string>& utf8Rows, const Font& font) {
  constexpr int kWidth = 640;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * 16 * utf8Rows.size(), 0);
  for (std::size_t r = 0; r < utf8Rows.size(); ++r) {
    const std::string codes = cp437Row(utf8Rows[r]);
    for (int c = 0; c < 80; ++c) {
      const auto& glyph = font.glyph(static_cast<std::uint8_t>(codes[static_cast<std::size_t>(c)]));
      for (int line = 0; line < 16; ++line)
        for (int bit = 0; bit < 8; ++bit)
          if ((glyph[static_cast<std::size_t>(line)] & (0x80 >> bit)) != 0)
            px[(r * 16 + static_cast<std::size_t>(line)) * kWidth + static_cast<std::size_t>(c * 8 + bit)] = 7;
    }
  }
  return px;
}

}  // namespace cw::test
