// Parsing of the 8 x 16 code page 437 font from PSF1 bytes or GNU Unifont .hex text.
#include "plot/font.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cstdio>
#include <utility>

#include "base/error_text.h"
#include "console/cp437.h"

namespace cw {
namespace {

// Builds a Font from bytes already in memory and draws its glyphs into images of one colour index
// per pixel. Both parsers give either a whole font or nullopt with a reason, so a partly filled
// glyph table never gets out. The PSF1 reader takes glyphs by position, while the .hex reader
// looks each character up in a table sorted by Unicode character. Text grids are drawn cell by
// cell, ending in drawGlyph, which does the clipping.
constexpr unsigned char kPsf1Magic0 = 0x36;
constexpr unsigned char kPsf1Magic1 = 0x04;
constexpr unsigned kPsf1Mode512 = 0x01;  // mode bit: 512 glyphs instead of 256
constexpr std::size_t kPsf1HeaderBytes = 4;
constexpr std::size_t kHexDigitsPerGlyph = Font::kHeight * 2;  // one byte per row, two hex digits each
constexpr char32_t kMaxCodePoint = 0x10FFFF;

std::uint8_t byteAt(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The 16 glyph rows written as 32 hex digits; nullopt if any digit is not hex.
std::optional<std::array<std::uint8_t, Font::kHeight>> parseGlyphRows(std::string_view digits) {
  std::array<std::uint8_t, Font::kHeight> rows{};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Reads 32 characters without a length check, so the caller must have tested the size first.
    // The digits "3C" give 3 * 16 + 12 = 60.
    const int hi = hexValue(digits[2 * r]);
    const int lo = hexValue(digits[2 * r + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    rows[r] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return rows;
}

// Takes one to six hex digits, so the value cannot overflow 32 bits. All of them must be consumed,
// which refuses "00G1", where parsing stops at the G.
std::optional<char32_t> parseCodePoint(std::string_view digits) {
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc{} || end != digits.data() + digits.size() || value > kMaxCodePoint) return std::nullopt;
  return static_cast<char32_t>(value);
}

std::string_view trimmed(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Every code page 437 code with the Unicode character it shows, sorted by character (two codes
// share U+0020: code 0 and the space).
using CodeByChar = std::array<std::pair<char32_t, std::uint8_t>, Font::kGlyphs>;
CodeByChar codesByCharacter() {
  CodeByChar table{};
  for (int c = 0; c < Font::kGlyphs; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    table[static_cast<std::size_t>(c)] = {cp437ToUnicode(code), code};
  }
  // Pairs sort by character first and code second, the order that equal_range in fromUnifontHex
  // depends on.
  std::sort(table.begin(), table.end());
  return table;
}

std::string hexCode(char32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

}  // namespace

std::optional<Font> Font::fromPsf(std::string_view bytes, std::string* error) {
  if (bytes.size() < kPsf1HeaderBytes) {
    setError(error, "truncated PSF font: " + std::to_string(bytes.size()) + " bytes, no header");
    return std::nullopt;
  }
  if (byteAt(bytes, 0) != kPsf1Magic0 || byteAt(bytes, 1) != kPsf1Magic1) {
    setError(error, "not a PSF1 font (wrong magic number)");
    return std::nullopt;
  }
  const unsigned mode = byteAt(bytes, 2);
  const unsigned height = byteAt(bytes, 3);
  if (height != kHeight) {
    setError(error, "PSF font has glyphs " + std::to_string(height) + " pixels high, need " + std::to_string(kHeight));
    return std::nullopt;
  }
  // A 512-glyph font must hold 4 + 512 * 16 = 8196 bytes and a 256-glyph one 4100, though just the
  // first 256 glyphs are copied. Bytes beyond that size are ignored.
  const std::size_t glyphCount = (mode & kPsf1Mode512) != 0 ? 2 * kGlyphs : kGlyphs;
  const std::size_t needed = kPsf1HeaderBytes + glyphCount * kHeight;
  if (bytes.size() < needed) {
    setError(error, "truncated PSF font: " + std::to_string(bytes.size()) + " bytes, need " + std::to_string(needed));
    return std::nullopt;
  }
  Font font;
  for (std::size_t g = 0; g < kGlyphs; ++g) {
    for (std::size_t r = 0; r < kHeight; ++r) font.glyphs_[g][r] = byteAt(bytes, kPsf1HeaderBytes + g * kHeight + r);
  }
  return font;
}

std::optional<Font> Font::fromUnifontHex(std::string_view text, std::string* error) {
  static const CodeByChar kCodes = codesByCharacter();
  Font font;
  std::bitset<kGlyphs> found;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    // A last line without a newline makes find return npos, which min turns into the rest of the
    // text. The min two lines down keeps the step over the newline from passing the end.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    ++lineNumber;
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    const auto ch = colon == std::string_view::npos ? std::nullopt : parseCodePoint(line.substr(0, colon));
    // A missing colon or bad code point leaves digits empty, so the line fails both length tests
    // below and is reported as malformed.
    const std::string_view digits = ch ? line.substr(colon + 1) : std::string_view{};
    const auto rows = digits.size() == kHexDigitsPerGlyph ? parseGlyphRows(digits) : std::nullopt;
    const bool wideGlyph = digits.size() == 2 * kHexDigitsPerGlyph;  // 16 x 16: not usable here
    if (!rows && !wideGlyph) {
      setError(error, "line " + std::to_string(lineNumber) + " is not a .hex glyph line");
      return std::nullopt;
    }
    // Wide glyphs are skipped by length alone, their digits unchecked. If the font needs such a
    // character and no 8 x 16 line gives it, the check after the loop reports it.
    if (!rows) continue;
    // The comparison looks at the character alone, so the 0 is a filler. The range is empty for a
    // character outside the code page and holds two codes for U+0020, so one line fills both. A
    // repeated character overwrites the earlier glyph.
    const auto [first, last] = std::equal_range(kCodes.begin(), kCodes.end(), std::pair<char32_t, std::uint8_t>{*ch, 0},
                                                [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = first; it != last; ++it) {
      font.glyphs_[it->second] = *rows;
      found.set(it->second);
    }
  }
  for (int c = 0; c < kGlyphs; ++c) {
    if (!found.test(static_cast<std::size_t>(c))) {
      const char32_t ch = cp437ToUnicode(static_cast<std::uint8_t>(c));
      setError(error, "no 8 x 16 glyph for code " + std::to_string(c) + " (" + hexCode(ch) + ")");
      return std::nullopt;
    }
  }
  return font;
}

void Font::drawTextGrid(const TextGrid& grid, std::uint8_t* image, std::uint8_t ink, std::uint8_t paper) const {
  const int heightPx = grid.rows() * kCellHeightPx;
  for (int row = 1; row <= grid.rows(); ++row)
    for (int col = 1; col <= kColumns; ++col)
      drawCell(grid.at({row, col}), {row, col}, image, kPixelWidth, heightPx, ink, paper);
}

void Font::drawGlyph(std::uint8_t code, std::uint8_t* image, int widthPx, int heightPx, PixelOffset at,
                     std::uint8_t ink, std::uint8_t paper) const {
  const auto& rows = glyphs_[code];
  for (int r = 0; r < kHeight; ++r) {
    const int y = at.y + r;
    // Clipping is done per pixel, so a glyph partly off the image, even at a negative position,
    // still shows the part inside.
    if (y < 0 || y >= heightPx) continue;
    for (int bit = 0; bit < kWidth; ++bit) {
      const int x = at.x + bit;
      if (x < 0 || x >= widthPx) continue;
      // The leftmost pixel is the top bit: column 0 shifts by 7 and column 7 by 0, so a row of
      // 0x81 sets the two outer dots.
      const bool dot = ((rows[static_cast<std::size_t>(r)] >> (kWidth - 1 - bit)) & 1) != 0;
      image[static_cast<std::size_t>(y) * static_cast<std::size_t>(widthPx) + static_cast<std::size_t>(x)] =
          dot ? ink : paper;
    }
  }
}

}  // namespace cw
