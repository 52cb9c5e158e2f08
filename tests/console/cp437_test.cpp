// The code page 437 table both ways, and the console's upper case.
#include "console/cp437.h"

#include <gtest/gtest.h>

namespace cw {
namespace {

TEST(Cp437, EveryCodeHasAGlyphThatMapsBack) {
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
  EXPECT_FALSE(unicodeToCp437(U'€'));
  EXPECT_FALSE(unicodeToCp437(0));
  EXPECT_EQ(cp437ToUtf8("\x01" "A\x82"), "☺Aé");
}

TEST(Cp437, UpperCaseChangesOnlyTheLettersWithACapital) {
  const std::pair<std::uint8_t, std::uint8_t> changed[] = {{132, 142}, {148, 153}, {129, 154}, {130, 144},
                                                           {164, 165}, {134, 143}, {135, 128}};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t want = static_cast<std::uint8_t>(c);
    if (c >= 'a' && c <= 'z') want = static_cast<std::uint8_t>(c - 32);
    for (const auto& [lower, upper] : changed)
      if (c == lower) want = upper;
    EXPECT_EQ(toUpper(static_cast<std::uint8_t>(c)), want) << c;
  }
  EXPECT_EQ(toUpper("y \x85n"), "Y \x85N");  // à (133) has no capital in the set and stays
}

}  // namespace
}  // namespace cw
