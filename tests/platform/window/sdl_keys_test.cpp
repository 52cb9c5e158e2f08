// SDL key presses and text to PC keys: code page 437 codes, or code 0 and the PC scan code.
#include "platform/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using cw::Key;
using cw::PressedKey;
using Kind = PressedKey::Kind;

// Wanted result for a key that has a character code: key(13) is the Enter press and key(1) is
// Ctrl+A. It builds the expected value only and calls nothing under test.
PressedKey key(std::uint8_t code) { return {Kind::Key, Key::ch(code)}; }
// Wanted result for a key without a character code. The argument is the PC scan code that goes
// with code 0, so ext(59) is F1 while key(59) would be the semicolon character.
PressedKey ext(std::uint8_t scan) { return {Kind::Key, Key::extended(scan)}; }
// The press itself gives no key because the character comes later with SDL's text event. Yielding
// a key here as well would enter the character twice.
const PressedKey kText{Kind::FromText, {}};
// The press is swallowed. It is kept apart from kText so that a row can tell "wait for the text
// event" from "nothing comes of this press".
const PressedKey kNothing{Kind::Nothing, {}};
// A break is a kind of its own and carries no key, which is why Ctrl+C wants this and not key(3).
const PressedKey kBreak{Kind::Break, {}};

// One key press as SDL reports it and the PC key it must become. The table fills the fields by
// position, so a change in their order changes what the rows mean.
struct PressCase {
  // Label of the row. It is printed when the row fails, and it also goes into the test's name with
  // its punctuation replaced.
  const char* what;
  // The physical place of the key, whatever the layout. The row for AZERTY Ctrl+A has the Q place
  // here and still wants code 1, not the 17 that Q would give.
  SDL_Scancode scancode;
  // The symbol the active layout puts on that key. It differs from the scan code's letter in the
  // AZERTY row, and that row shows which of the two decides.
  SDL_Keycode sym;
  // SDL's modifier bits at the time of the press. Left and right keys have separate bits, and the
  // table needs that: Q with left Alt is scan code 16, with right Alt it is left to the text
  // event.
  Uint16 mod;
  PressedKey want;
};

// The fixture holds no state. It only ties the parameter type to the tests, so a row can't
// influence the rows after it.
class KeyPress : public ::testing::TestWithParam<PressCase> {};

// Runs once for each row of the table as a test of its own, so a wrong row fails alone and the
// others still report.
TEST_P(KeyPress, GivesThePcKey) {
  const PressCase& c = GetParam();
  // Compares the whole result, so the right code under the wrong kind also fails. The label tells
  // which row it was.
  EXPECT_EQ(cw::translateKeyPress(c.scancode, c.sym, c.mod), c.want) << c.what;
}

// The wanted numbers follow runs that help when adding a row. Ctrl+letter is the letter's place in
// the alphabet, A 1 to Z 26. F1 to F10 count up from 59 plain, 84 with Shift, 94 with Ctrl and 104
// with Alt, so Ctrl+F10 is 94 + 9 = 103 and Alt+F2 is 104 + 1 = 105. F11 and F12 stand outside
// these runs, from 133 on. Alt+letter follows the keyboard rows and not the alphabet: Q 16 to P
// 25, A 30 to L 38, Z 44 to M 50.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyPress,
    ::testing::Values(
        // Printable keys are left to the text event, with or without Shift.
        PressCase{"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, kText},
        PressCase{"Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, kText},
        PressCase{"1", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, kText},
        PressCase{"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, kText},
        PressCase{"a key of another layout", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, KMOD_NONE, kText},
        PressCase{"keypad 7 with Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, kText},
        // Keys with a code.
        PressCase{"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, key(13)},
        PressCase{"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, key(13)},
        PressCase{"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, key(8)},
        PressCase{"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, key(27)},
        PressCase{"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, key(9)},
        PressCase{"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, key(1)},
        PressCase{"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, key(26)},
        PressCase{"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, key(10)},
        PressCase{"Ctrl+[ is Esc", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, key(27)},
        PressCase{"Ctrl+6", SDL_SCANCODE_6, SDLK_6, KMOD_LCTRL, key(30)},
        // The layout's letter decides Ctrl+letter (AZERTY: the key in the Q place is A).
        PressCase{"AZERTY Ctrl+A", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, key(1)},
        // Keys without a code: code 0 and the scan code.
        PressCase{"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, ext(59)},
        PressCase{"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, ext(68)},
        PressCase{"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, ext(133)},
        PressCase{"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, ext(134)},
        PressCase{"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, ext(84)},
        PressCase{"Ctrl+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL, ext(103)},
        PressCase{"Alt+F2", SDL_SCANCODE_F2, SDLK_F2, KMOD_LALT, ext(105)},
        PressCase{"Shift+F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_RSHIFT, ext(135)},
        PressCase{"Ctrl+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL, ext(138)},
        PressCase{"Alt+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT, ext(140)},
        PressCase{"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, ext(72)},
        PressCase{"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, ext(75)},
        PressCase{"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, ext(71)},
        PressCase{"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, ext(79)},
        PressCase{"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, ext(73)},
        PressCase{"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, ext(81)},
        PressCase{"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, ext(82)},
        PressCase{"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, ext(83)},
        PressCase{"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, ext(15)},
        PressCase{"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, ext(115)},
        PressCase{"Ctrl+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL, ext(116)},
        PressCase{"Ctrl+End", SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL, ext(117)},
        PressCase{"Ctrl+PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_LCTRL, ext(118)},
        PressCase{"Ctrl+Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL, ext(119)},
        PressCase{"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL, ext(132)},
        PressCase{"Ctrl+Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL, ext(141)},
        PressCase{"Ctrl+Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LCTRL, ext(145)},
        PressCase{"Ctrl+Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_LCTRL, ext(146)},
        PressCase{"Ctrl+Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LCTRL, ext(147)},
        PressCase{"Alt+Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LALT, ext(151)},
        PressCase{"Alt+Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LALT, ext(152)},
        PressCase{"Alt+PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LALT, ext(153)},
        PressCase{"Alt+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LALT, ext(155)},
        PressCase{"Alt+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LALT, ext(157)},
        PressCase{"Alt+End", SDL_SCANCODE_END, SDLK_END, KMOD_LALT, ext(159)},
        PressCase{"Alt+Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LALT, ext(160)},
        PressCase{"Alt+PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_LALT, ext(161)},
        PressCase{"Alt+Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_LALT, ext(162)},
        PressCase{"Alt+Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LALT, ext(163)},
        PressCase{"Alt+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, ext(16)},
        PressCase{"Alt+P", SDL_SCANCODE_P, SDLK_p, KMOD_LALT, ext(25)},
        PressCase{"Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, ext(30)},
        PressCase{"Alt+L", SDL_SCANCODE_L, SDLK_l, KMOD_LALT, ext(38)},
        PressCase{"Alt+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LALT, ext(44)},
        PressCase{"Alt+M", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, ext(50)},
        PressCase{"Alt+Shift+X", SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_LSHIFT, ext(45)},
        PressCase{"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, ext(120)},
        PressCase{"Alt+9", SDL_SCANCODE_9, SDLK_9, KMOD_LALT, ext(128)},
        PressCase{"Alt+0", SDL_SCANCODE_0, SDLK_0, KMOD_LALT, ext(129)},
        PressCase{"Alt+-", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LALT, ext(130)},
        PressCase{"Alt+=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, ext(131)},
        PressCase{"keypad 8 without Num Lock is Up", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, ext(72)},
        PressCase{"keypad . without Num Lock is Del", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, ext(83)},
        PressCase{"Ctrl+keypad 4 without Num Lock", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_LCTRL, ext(115)},
        // Right Alt is AltGr on many layouts: its characters come as text.
        PressCase{"AltGr+q", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, kText},
        // Ctrl+Break and Ctrl+C; with Shift or Alt they are not Ctrl+Break.
        PressCase{"Ctrl+Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, kBreak},
        PressCase{"Ctrl+Scroll Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_RCTRL, kBreak},
        PressCase{"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, kBreak},
        PressCase{"Ctrl+Shift+C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, key(3)},
        PressCase{"Ctrl+Alt+Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL | KMOD_LALT, kNothing},
        // Modifiers alone and combinations the PC gives nothing for: no key, and no text either.
        PressCase{"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, kNothing},
        PressCase{"Ctrl alone", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, kNothing},
        PressCase{"Alt alone", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, kNothing},
        PressCase{"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, kNothing},
        PressCase{"Ctrl+1", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, kNothing},
        PressCase{"Ctrl+;", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_LCTRL, kNothing},
        PressCase{"Alt+key of another layout", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, KMOD_LALT, kNothing}),
    [](const ::testing::TestParamInfo<PressCase>& info) {
      // GoogleTest needs unique names within a suite, and the labels alone don't give them:
      // "Alt+-" and "Alt+=" both turn into "Alt__". The index in front keeps them apart.
      std::string name = std::to_string(info.index) + "_";
      // GoogleTest takes only letters, digits and underscores in a parameter name, so "Shift+a" at
      // index 1 becomes "1_Shift_a". The cast is needed because isalnum is undefined for negative
      // char values.
      for (const char* c = info.param.what; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// Text arrives as UTF-8, so the number of keys follows the characters and not the bytes: these 12
// bytes must give 8 keys.
TEST(KeyText, EachCharacterOfCodePage437IsOneKey) {
  const std::vector<Key> keys = cw::translateText("aZ 5?\xC3\xA9\xC3\x84\xE2\x96\x91");  // a Z space 5 ? é Ä ░
  // The last three are code page 437 codes, not Unicode values: é is U+00E9, which is 233, but its
  // code here is 130.
  const std::vector<Key> want = {Key::ch('a'), Key::ch('Z'), Key::ch(' '), Key::ch('5'),
                                 Key::ch('?'), Key::ch(130), Key::ch(142), Key::ch(176)};
  EXPECT_EQ(keys, want);
}

// Bad input must cost only itself. The stray byte stands between x and y, so y proves that
// decoding goes on after it, and the lone lead byte at the end proves that the decoder copes with
// text that stops inside a character.
TEST(KeyText, CharactersOutsideCodePage437AndBadBytesAreDropped) {
  // € (not in code page 437), a stray continuation byte, a cut-off sequence, a control character.
  EXPECT_EQ(cw::translateText("\xE2\x82\xAC"
                              "x\x80y\x01\xC3"),
            (std::vector<Key>{Key::ch('x'), Key::ch('y')}));
  // Empty text is valid input and gives an empty list.
  EXPECT_TRUE(cw::translateText("").empty());
}

}  // namespace
