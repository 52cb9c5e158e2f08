// An 8 x 16 bitmap font of the 256 code page 437 characters, parsed from bytes (no file access here),
// and the drawing of one character cell with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cw {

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

  // Fills the 8 x 16 cell whose top-left pixel is topLeft (rows stridePx apart) with one colour
  // index per pixel: ink where the glyph has a dot, paper elsewhere.
  void drawCell(std::uint8_t code, std::uint8_t* topLeft, std::size_t stridePx, std::uint8_t ink, std::uint8_t paper) const {
    const auto& rows = glyphs_[code];
    for (std::size_t r = 0; r < kHeight; ++r) {
      std::uint8_t* line = topLeft + r * stridePx;
      for (int bit = 0; bit < kWidth; ++bit) line[bit] = ((rows[r] >> (kWidth - 1 - bit)) & 1) != 0 ? ink : paper;
    }
  }

 private:
  std::array<std::array<std::uint8_t, kHeight>, kGlyphs> glyphs_{};
};

}  // namespace cw
