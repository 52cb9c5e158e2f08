// The PC keyboard table as the page reaches it: physical keys by usage, the layout's letter, the
// modifiers; the cases a browser brings that SDL's tests do not.
#include "console/pc_keyboard.h"

#include <gtest/gtest.h>

namespace {

using cw::PcModifiers;
using cw::PressedKey;
using Kind = PressedKey::Kind;
namespace usage = cw::usage;

// Right Alt alone is leftAlt false with anyAlt true, which is how the cases below express AltGr.
// Num Lock defaults to off because only the keypad case needs it on.
PcModifiers mods(bool shift, bool ctrl, bool leftAlt, bool anyAlt, bool numLock = false) {
  return PcModifiers{shift, ctrl, leftAlt, anyAlt, numLock};
}

struct Case {
  const char* what;
  std::uint16_t keyUsage;
  // The letter the layout gives, counted from A as 0, so C is 2 and Q is 16. It is empty when the
  // key gives no Latin letter.
  std::optional<int> letter;
  PcModifiers held;
  PressedKey expected;
};

TEST(PcKeyboard, BrowserKeyEvents) {
  // FromText means that the key itself yields nothing and the character is left to the typed text;
  // Nothing means there is no key at all.
  const PressedKey text{Kind::FromText, {}};
  const PressedKey none{Kind::Nothing, {}};
  const PressedKey brk{Kind::Break, {}};
  const auto ch = [](std::uint8_t c) { return PressedKey{Kind::Key, cw::Key::ch(c)}; };
  const auto ext = [](std::uint8_t s) { return PressedKey{Kind::Key, cw::Key::extended(s)}; };
  // The layout's letter comes before the physical place, which is used only when there is no
  // letter. Ctrl+C is a Break only without Shift and without any Alt; otherwise it is code 3. Left
  // Alt turns a letter into an extended key, while AltGr leaves it to the text.
  const Case cases[] = {
      {"a key the table does not know (no physical key) types its text", 0, std::nullopt,
       mods(false, false, false, false), text},
      {"Ctrl+C is Ctrl+Break", usage::kA + 2, 2, mods(false, true, false, false), brk},
      {"Ctrl+C by the physical key where the layout has no Latin letter", usage::kA + 2, std::nullopt,
       mods(false, true, false, false), brk},
      {"Ctrl+C on a layout whose C sits elsewhere (the layout's letter wins)", usage::kA + 9, 2,
       mods(false, true, false, false), brk},
      {"Ctrl+Shift+C is no Break: Ctrl+C's code", usage::kA + 2, 2, mods(true, true, false, false), ch(3)},
      {"AltGr with C (right Alt and Ctrl, as some systems report it) is no Break", usage::kA + 2, 2,
       mods(false, true, false, true), ch(3)},
      {"AltGr alone with a letter types what the layout gives", usage::kA + 16, 16, mods(false, false, false, true),
       text},
      {"left Alt with Q is Alt+Q", usage::kA + 16, 16, mods(false, false, true, true), ext(16)},
      {"keypad 8 without Num Lock is Up", usage::kKeypad1 + 7, std::nullopt, mods(false, false, false, false), ext(72)},
      {"keypad 8 with Num Lock types 8", usage::kKeypad1 + 7, std::nullopt, mods(false, false, false, false, true),
       text},
      {"Shift alone is no key", usage::kLeftShift, std::nullopt, mods(true, false, false, false), none},
      {"Enter", usage::kReturn, std::nullopt, mods(false, false, false, false), ch(13)},
      {"Ctrl+Enter is line feed", usage::kReturn, std::nullopt, mods(false, true, false, false), ch(10)},
      {"Shift+Tab", usage::kTab, std::nullopt, mods(true, false, false, false), ext(15)},
      {"Ctrl+F1", usage::kF1, std::nullopt, mods(false, true, false, false), ext(94)},
      {"Ctrl+Pause is Ctrl+Break", usage::kPause, std::nullopt, mods(false, true, false, false), brk},
  };
  for (const Case& c : cases) EXPECT_EQ(cw::translatePcKey(c.keyUsage, c.letter, c.held), c.expected) << c.what;
}

TEST(PcKeyboard, TypedTextKeepsWhatCodePage437Has) {
  // Six characters give three keys: the euro sign has no code in the page, and line feed and DEL
  // are dropped as control characters, so a line end in typed text does not act as Enter.
  const std::vector<cw::Key> keys = cw::keysOfText("a\xC3\xA9\xE2\x82\xAC\n\x7f\xCF\x80");  // a, é, €, LF, DEL, π
  // ASSERT, because the lines below index the list and a shorter one would be read past its end.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], cw::Key::ch('a'));
  EXPECT_EQ(keys[1], cw::Key::ch(130));
  EXPECT_EQ(keys[2], cw::Key::ch(227));
}

}  // namespace
