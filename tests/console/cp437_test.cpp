// The code page 437 table both ways, UTF-8, and the console's upper case.
#include "console/cp437.h"

#include <gtest/gtest.h>

namespace cw {
namespace {

TEST(Cp437, EveryCodeHasAGlyphThatMapsBack) {
  // Code 0 is left out because it shows as a blank, and a blank maps back to 32, so 0 cannot make
  // the round trip.
  for (int c = 1; c < 256; ++c) {
    const char32_t u = cp437ToUnicode(static_cast<std::uint8_t>(c));
    EXPECT_GE(u, 0x20u) << c;  // never a control character
    EXPECT_NE(u, 0x7Fu) << c;
    EXPECT_EQ(unicodeToCp437(u), static_cast<std::uint8_t>(c)) << c;
  }
  EXPECT_EQ(cp437ToUnicode(0), U' ');
  EXPECT_EQ(cp437ToUnicode(1), U'☺');
  EXPECT_EQ(cp437ToUnicode(127), U'⌂');
  EXPECT_EQ(cp437ToUnicode(130), U'é');
  EXPECT_EQ(cp437ToUnicode(219), U'█');
  // Characters outside the table, and U+0000 itself, give an empty result rather than a substitute
  // code.
  EXPECT_FALSE(unicodeToCp437(U'€'));
  EXPECT_FALSE(unicodeToCp437(0));
  // The literal is split because a hex escape takes every hex digit after it: "\x01A" would be
  // read as one number.
  EXPECT_EQ(cp437ToUtf8("\x01"
                        "A\x82"),
            "☺Aé");
}

TEST(Cp437, UpperCaseChangesOnlyTheLettersWithACapital) {
  // Pairs of small letter and capital beyond ASCII. A code missing here is expected back
  // unchanged, so a new pair in toUpper needs an entry too.
  const std::pair<std::uint8_t, std::uint8_t> changed[] = {{132, 142}, {148, 153}, {129, 154}, {130, 144},
                                                           {164, 165}, {134, 143}, {135, 128}};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t want = static_cast<std::uint8_t>(c);
    if (c >= 'a' && c <= 'z') want = static_cast<std::uint8_t>(c - 32);
    // The listed pairs override the default, which is the code itself, or 32 less for a to z: 97
    // becomes 65.
    for (const auto& [lower, upper] : changed)
      if (c == lower) want = upper;
    EXPECT_EQ(toUpper(static_cast<std::uint8_t>(c)), want) << c;
  }
  EXPECT_EQ(toUpper("y \x85n"), "Y \x85N");  // à (133) has no capital in the set and stays
}

TEST(Utf8, DecodesWholeCharactersAndTellsCutAndInvalidBytesApart) {
  using Kind = Utf8Char::Kind;
  struct Case {
    std::string_view bytes;
    Kind kind;
    // Compared only for whole characters; the 0 in the other cases is a filler.
    char32_t ch;
    std::size_t size;
  };
  // For a whole character the size is its length, for a cut one the bytes present so far. For an
  // invalid one it is the number of bytes to skip before decoding starts again: E2 82 41 gives 2,
  // so the 41 is read next as an A, while E0 80 AF gives 1 because 80 may not follow E0.
  const Case cases[] = {
      {"A", Kind::Whole, U'A', 1},
      {"\xC3\xA9", Kind::Whole, U'é', 2},
      {"\xE2\x82\xAC", Kind::Whole, U'€', 3},
      {"\xF0\x9F\x98\x80", Kind::Whole, U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", Kind::Whole, U'\U0010FFFF', 4},
      {"\xE2\x82", Kind::Cut, 0, 2},
      {"\xF0\x9F\x98", Kind::Cut, 0, 3},
      {"\x80", Kind::Invalid, 0, 1},              // a continuation byte without a lead
      {"\xC0\xAF", Kind::Invalid, 0, 1},          // overlong
      {"\xE0\x80\xAF", Kind::Invalid, 0, 1},      // overlong
      {"\xED\xA0\x80", Kind::Invalid, 0, 1},      // a surrogate
      {"\xF4\x90\x80\x80", Kind::Invalid, 0, 1},  // above U+10FFFF
      {"\xF5\x80\x80", Kind::Invalid, 0, 1},      // no lead byte at all
      {"\xFF", Kind::Invalid, 0, 1},
      {"\xE2\x41", Kind::Invalid, 0, 1},  // the A starts anew
      {"\xE2\x82\x41", Kind::Invalid, 0, 2},
      {"\xF0\x9F\x98\x41", Kind::Invalid, 0, 3},
  };
  for (const Case& c : cases) {
    const Utf8Char got = decodeUtf8(c.bytes, 0);
    EXPECT_EQ(got.kind, c.kind) << testing::PrintToString(c.bytes);
    EXPECT_EQ(got.size, c.size) << testing::PrintToString(c.bytes);
    if (c.kind == Kind::Whole) {
      EXPECT_EQ(static_cast<std::uint32_t>(got.ch), static_cast<std::uint32_t>(c.ch))
          << testing::PrintToString(c.bytes);
    }
  }
  // Decoding starts at the given index, here past the "x".
  EXPECT_EQ(static_cast<std::uint32_t>(decodeUtf8("x\xC3\xA9", 1).ch), 0xE9u);
}

TEST(Utf8, EveryCharacterReadsBackFromItsBytes) {
  for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
    // Surrogates have no valid UTF-8 form, so they cannot be read back.
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    std::string bytes;
    appendUtf8(bytes, ch);
    const Utf8Char got = decodeUtf8(bytes, 0);
    const auto code = static_cast<std::uint32_t>(ch);
    // ASSERT stops at the first failure; EXPECT could print a message for each of over a million
    // characters.
    ASSERT_EQ(got.kind, Utf8Char::Kind::Whole) << code;
    ASSERT_EQ(static_cast<std::uint32_t>(got.ch), code);
    ASSERT_EQ(got.size, bytes.size()) << code;
    if (bytes.size() > 1) {
      // Without its last byte a character must count as cut, not invalid, so that a reader can
      // wait for the rest. One-byte characters are skipped, as nothing would be left of them.
      ASSERT_EQ(decodeUtf8(bytes.substr(0, bytes.size() - 1), 0).kind, Utf8Char::Kind::Cut) << code;
    }
  }
}

}  // namespace
}  // namespace cw
