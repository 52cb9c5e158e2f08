// An 8 x 16 bitmap font of the 256 code page 437 characters, parsed from bytes (no file access here).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cw {

class Font {
 public:
  static constexpr int kGlyphs = 256;
  static constexpr int kHeight = 16;  // rows of one glyph; each row one byte, bit 7 the leftmost pixel

  // A PSF1 font (magic 36 04) with 256 or 512 glyphs of height 16, glyphs in code page 437 order.
  // On failure, nullopt and a short reason in *error.
  static std::optional<Font> fromPsf(std::string_view bytes, std::string* error);
  // GNU Unifont's .hex text ("XXXX:32 hex digits" lines for 8 x 16 glyphs), glyphs picked by the
  // Unicode code point of each code page 437 character. All 256 must be present.
  static std::optional<Font> fromUnifontHex(std::string_view text, std::string* error);

  // The 16 rows of one glyph.
  const std::array<std::uint8_t, kHeight>& glyph(std::uint8_t code) const { return glyphs_[code]; }

 private:
  std::array<std::array<std::uint8_t, kHeight>, kGlyphs> glyphs_{};
};

}  // namespace cw
