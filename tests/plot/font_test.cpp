// Tests of the 8 x 16 font parsers: the real console font, synthetic PSF1 and .hex input, bad input.
#include "plot/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "console/cp437.h"
#include "plot/test_font.h"

namespace cw {
namespace {

// A glyph is blank when none of its 16 rows has a bit set.
bool blank(const std::array<std::uint8_t, Font::kHeight>& rows) {
  return std::all_of(rows.begin(), rows.end(), [](std::uint8_t r) { return r == 0; });
}

// The font belongs to a system package, so a machine without it skips the test instead of failing.
TEST(FontPsf, RealConsoleFontHasCodePage437Glyphs) {
  const auto bytes = test::readMaybeGzipped(test::kConsoleFontPath);
  if (!bytes) GTEST_SKIP() << test::kConsoleFontPath << " not installed (package console-data)";
  std::string error;
  const auto font = Font::fromPsf(*bytes, &error);
  ASSERT_TRUE(font) << error;
  EXPECT_TRUE(blank(font->glyph(0)));
  EXPECT_TRUE(blank(font->glyph(' ')));
  EXPECT_FALSE(blank(font->glyph('A')));
  EXPECT_NE(font->glyph('A'), font->glyph('B'));
  // Code 219 is the full block in code page 437: every pixel set.
  for (std::uint8_t row : font->glyph(219)) EXPECT_EQ(row, 0xFF);
}

// The third header byte is the mode: bit 0x01 means 512 glyphs and bit 0x02 means a Unicode table
// after them. In all three cases the parser must end up with the same first 256 glyphs and must
// not take the extra glyphs or the table bytes for an error.
TEST(FontPsf, TakesTheFirst256GlyphsInOrder) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"256 glyphs", test::syntheticPsf(256, 0x00)},
                        {"256 glyphs with a Unicode table", test::syntheticPsf(256, 0x02) + std::string(600, '\xFF')},
                        {"512 glyphs", test::syntheticPsf(512, 0x01)}};
  for (const Case& c : cases) {
    std::string error;
    const auto font = Font::fromPsf(c.bytes, &error);
    ASSERT_TRUE(font) << c.name << ": " << error;
    for (int code = 0; code < Font::kGlyphs; ++code) {
      for (int row = 0; row < Font::kHeight; ++row) {
        // ASSERT and not EXPECT, so that a shifted glyph table reports its first wrong row and not
        // thousands of them.
        ASSERT_EQ(font->glyph(static_cast<std::uint8_t>(code))[static_cast<std::size_t>(row)],
                  test::syntheticRow(code, row))
            << c.name << " code " << code << " row " << row;
      }
    }
  }
}

// A rejection must also say why, so each case names a word the error text has to contain.
TEST(FontPsf, RejectsBadBytesWithAReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reasonWord;
  };
  const std::string good = test::syntheticPsf();
  // A PSF1 header has 4 bytes: two of magic, the mode and the height. Three bytes are therefore
  // cut short, and mode 0x01 promises 512 glyphs where only 256 follow. The explicit length 4 on
  // the gzip bytes is needed because they contain a zero, at which a plain literal would end.
  const Case cases[] = {
      {"empty", "", "truncated"},
      {"header only in part", good.substr(0, 3), "truncated"},
      {"glyphs cut short", good.substr(0, good.size() - 1), "truncated"},
      {"512-glyph mode with 256 glyphs", test::syntheticPsf(256, 0x01), "truncated"},
      {"wrong magic", "\x37\x04" + good.substr(2), "magic"},
      {"PSF2 magic", std::string("\x72\xb5\x4a\x86", 4) + good.substr(4), "magic"},
      {"gzip bytes not unpacked", std::string("\x1f\x8b\x08\x00", 4) + good.substr(4), "magic"},
      {"8 pixels high", test::syntheticPsf(256, 0x00, 8), "high"},
      {"32 pixels high", test::syntheticPsf(256, 0x00, 32), "high"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Font::fromPsf(c.bytes, &error)) << c.name;
    EXPECT_NE(error.find(c.reasonWord), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_FALSE(Font::fromPsf("", nullptr));  // no error text wanted: still no crash
}

// A .hex line for the character ch whose 16 rows are rows.
std::string hexLine(char32_t ch, const std::array<std::uint8_t, Font::kHeight>& rows, bool lowerCase = false) {
  // Room for the longest case: six hex digits of a code point, the colon and the closing zero make
  // 8.
  char buf[8];
  std::snprintf(buf, sizeof buf, lowerCase ? "%04x:" : "%04X:", static_cast<unsigned>(ch));
  std::string line = buf;
  // Two digits for each of the 16 rows give the 32 digits of an 8 x 16 glyph. A 16 x 16 glyph has
  // 64, and that length is how the tests make a glyph of the wrong width.
  for (std::uint8_t r : rows) {
    std::snprintf(buf, sizeof buf, lowerCase ? "%02x" : "%02X", r);
    line += buf;
  }
  return line;
}

std::array<std::uint8_t, Font::kHeight> syntheticGlyph(int code) {
  std::array<std::uint8_t, Font::kHeight> rows{};
  // Takes its rows from the same pattern as the synthetic PSF fonts, so a glyph can be checked by
  // its code alone.
  for (int r = 0; r < Font::kHeight; ++r) rows[static_cast<std::size_t>(r)] = test::syntheticRow(code, r);
  return rows;
}

// A .hex text with one line for each character code page 437 shows, skipping the codes in `omit`.
std::string syntheticHex(const std::set<int>& omit = {}, const std::string& lineEnd = "\n") {
  std::string text = "0000:" + std::string(64, 'F') + lineEnd;  // a 16 x 16 glyph, not used
  std::set<char32_t> written;
  // Starts at 1 because code 0 shows the same character as the space, whose line is written at
  // code 32.
  for (int code = 1; code < Font::kGlyphs; ++code) {
    const char32_t ch = cp437ToUnicode(static_cast<std::uint8_t>(code));
    // An omitted code is skipped before its character is noted as written. A character that comes
    // up a second time is not written again.
    if (omit.count(code) != 0 || !written.insert(ch).second) continue;
    // Even codes are written in lower case and odd ones in upper case, so one text puts both forms
    // of hex digits through the parser.
    text += hexLine(ch, syntheticGlyph(code), code % 2 == 0) + lineEnd;
  }
  return text;
}

TEST(FontHex, PicksGlyphsByTheUnicodeCharacterOfEachCode) {
  // The same glyphs must come out with either line end. A carriage return left on the line would
  // count as part of the glyph's digits.
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    std::string error;
    const auto font = Font::fromUnifontHex(syntheticHex({}, lineEnd), &error);
    ASSERT_TRUE(font) << error;
    for (int code = 1; code < Font::kGlyphs; ++code) {
      EXPECT_EQ(font->glyph(static_cast<std::uint8_t>(code)), syntheticGlyph(code)) << "code " << code;
    }
    // Code 0 shows U+0020 like the space, so it gets the space's glyph.
    EXPECT_EQ(font->glyph(0), font->glyph(' '));
  }
}

TEST(FontHex, RejectsMissingAndMalformedGlyphs) {
  struct Case {
    const char* name;
    std::string text;
    const char* reasonPart;
  };
  const std::string good = syntheticHex();
  // Two kinds of failure. In the first three a glyph is missing, and the error names the code and
  // its character; an empty text already fails at code 0. The smiley's 64-digit line does not fill
  // the gap, since it is not 8 pixels wide. In the others all glyphs are there and one bad line
  // follows, which must still be refused. 110000 is just past the last Unicode code point, 10FFFF.
  const Case cases[] = {
      {"empty", "", "code 0 (U+0020)"},
      {"letter A missing", syntheticHex({'A'}), "code 65 (U+0041)"},
      {"smiley only as 16 x 16", syntheticHex({1}) + "263A:" + std::string(64, '0') + "\n", "code 1 (U+263A)"},
      {"no colon", good + "00410000\n", "line"},
      {"short glyph", good + "0041:00FF\n", "line"},
      {"not hex", good + "0041:" + std::string(31, '0') + "G\n", "line"},
      {"code point too large", good + "110000:" + std::string(32, '0') + "\n", "line"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Font::fromUnifontHex(c.text, &error)) << c.name;
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.name << ": " << error;
  }
}

// Loading succeeds only if no code lacks its glyph, so the parser's success is the main check
// here. The test is skipped where the package is not installed.
TEST(FontHex, RealUnifontHasAll256Glyphs) {
  const auto text = test::readMaybeGzipped(test::kUnifontHexPath);
  if (!text) GTEST_SKIP() << test::kUnifontHexPath << " not installed (package unifont)";
  std::string error;
  const auto font = Font::fromUnifontHex(*text, &error);
  ASSERT_TRUE(font) << error;
  EXPECT_TRUE(blank(font->glyph(0)));
  EXPECT_FALSE(blank(font->glyph('A')));
  EXPECT_NE(font->glyph('A'), font->glyph('B'));
}

}  // namespace
}  // namespace cw
