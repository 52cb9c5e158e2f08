// The key table from SDL's physical keys to what the PC keyboard BIOS reports for them, plain and
// with Shift, Ctrl or Alt.
#include "platform/sdl_keys.h"

#include <array>
#include <optional>
#include <string_view>

#include "console/cp437.h"

namespace cw {
namespace {

using Kind = PressedKey::Kind;

constexpr PressedKey ch(std::uint8_t c) { return {Kind::Key, Key::ch(c)}; }
constexpr PressedKey ext(std::uint8_t s) { return {Kind::Key, Key::extended(s)}; }
constexpr PressedKey kText{Kind::FromText, {}};
constexpr PressedKey kNone{Kind::Nothing, {}};

// One physical key: what it gives plain, with Shift, with Ctrl and with Alt.
struct KeyRow {
  SDL_Scancode scancode;
  PressedKey plain, shift, ctrl, alt;
};

// The keys with a fixed meaning. Letters, digits and F1-F12 follow rules (below).
constexpr std::array<KeyRow, 29> kKeyRows = {{
    {SDL_SCANCODE_RETURN, ch(13), ch(13), ch(10), ext(28)},
    {SDL_SCANCODE_KP_ENTER, ch(13), ch(13), ch(10), ext(166)},
    {SDL_SCANCODE_BACKSPACE, ch(8), ch(8), ch(127), ext(14)},
    {SDL_SCANCODE_ESCAPE, ch(27), ch(27), ch(27), ext(1)},
    {SDL_SCANCODE_TAB, ch(9), ext(15), ext(148), ext(165)},
    {SDL_SCANCODE_SPACE, kText, kText, ch(32), ch(32)},
    {SDL_SCANCODE_UP, ext(72), ext(72), ext(141), ext(152)},
    {SDL_SCANCODE_DOWN, ext(80), ext(80), ext(145), ext(160)},
    {SDL_SCANCODE_LEFT, ext(75), ext(75), ext(115), ext(155)},
    {SDL_SCANCODE_RIGHT, ext(77), ext(77), ext(116), ext(157)},
    {SDL_SCANCODE_HOME, ext(71), ext(71), ext(119), ext(151)},
    {SDL_SCANCODE_END, ext(79), ext(79), ext(117), ext(159)},
    {SDL_SCANCODE_PAGEUP, ext(73), ext(73), ext(132), ext(153)},
    {SDL_SCANCODE_PAGEDOWN, ext(81), ext(81), ext(118), ext(161)},
    {SDL_SCANCODE_INSERT, ext(82), ext(82), ext(146), ext(162)},
    {SDL_SCANCODE_DELETE, ext(83), ext(83), ext(147), ext(163)},
    {SDL_SCANCODE_MINUS, kText, kText, ch(31), ext(130)},
    {SDL_SCANCODE_EQUALS, kText, kText, kNone, ext(131)},
    {SDL_SCANCODE_LEFTBRACKET, kText, kText, ch(27), ext(26)},
    {SDL_SCANCODE_RIGHTBRACKET, kText, kText, ch(29), ext(27)},
    {SDL_SCANCODE_BACKSLASH, kText, kText, ch(28), ext(43)},
    {SDL_SCANCODE_SEMICOLON, kText, kText, kNone, ext(39)},
    {SDL_SCANCODE_APOSTROPHE, kText, kText, kNone, ext(40)},
    {SDL_SCANCODE_GRAVE, kText, kText, kNone, ext(41)},
    {SDL_SCANCODE_COMMA, kText, kText, kNone, ext(51)},
    {SDL_SCANCODE_PERIOD, kText, kText, kNone, ext(52)},
    {SDL_SCANCODE_SLASH, kText, kText, kNone, ext(53)},
    {SDL_SCANCODE_2, kText, kText, ext(3), ext(121)},
    {SDL_SCANCODE_6, kText, kText, ch(30), ext(125)},
}};

// The keypad with Num Lock off is the cursor block (keypad 5 gives nothing); with it on, digits.
struct KeypadKey {
  SDL_Scancode keypad;
  SDL_Scancode cursorBlock;
};
constexpr std::array<KeypadKey, 10> kKeypad = {{
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME},     {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP},   {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT},    {SDL_SCANCODE_KP_1, SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN},     {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT},   {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE},
}};

constexpr std::array<SDL_Scancode, 12> kModifierKeys = {
    SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL,    SDL_SCANCODE_RCTRL,
    SDL_SCANCODE_LALT,   SDL_SCANCODE_RALT,   SDL_SCANCODE_LGUI,     SDL_SCANCODE_RGUI,
    SDL_SCANCODE_MODE,   SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_SCROLLLOCK,
};

// PC scan codes of the letters A..Z (Alt+letter gives code 0 and the letter key's scan code).
constexpr std::array<std::uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

enum class Modifier { None, Shift, Ctrl, Alt };

Modifier strongest(Uint16 mod) {
  if ((mod & KMOD_LALT) != 0) return Modifier::Alt;
  if ((mod & KMOD_CTRL) != 0) return Modifier::Ctrl;
  if ((mod & KMOD_SHIFT) != 0) return Modifier::Shift;
  return Modifier::None;
}

PressedKey pick(const KeyRow& row, Modifier m) {
  switch (m) {
    case Modifier::None: return row.plain;
    case Modifier::Shift: return row.shift;
    case Modifier::Ctrl: return row.ctrl;
    case Modifier::Alt: return row.alt;
  }
  return kNone;
}

const KeyRow* rowOf(SDL_Scancode scancode) {
  for (const KeyRow& row : kKeyRows)
    if (row.scancode == scancode) return &row;
  return nullptr;
}

// F1-F10 are 59-68 plain, 84-93 with Shift, 94-103 with Ctrl, 104-113 with Alt; F11 and F12 are
// 133/134, 135/136, 137/138, 139/140.
std::optional<PressedKey> functionKey(SDL_Scancode scancode, Modifier m) {
  if (scancode < SDL_SCANCODE_F1 || scancode > SDL_SCANCODE_F12) return std::nullopt;
  const int n = scancode - SDL_SCANCODE_F1;  // 0 for F1
  static constexpr std::array<int, 4> kLowBase = {59, 84, 94, 104};
  static constexpr std::array<int, 4> kHighBase = {133, 135, 137, 139};
  const auto i = static_cast<std::size_t>(m);
  return ext(static_cast<std::uint8_t>(n < 10 ? kLowBase[i] + n : kHighBase[i] + n - 10));
}

// The letter a key stands for (0 for A): the layout's, or the physical key's where the layout's
// symbol is no Latin letter.
std::optional<int> letterOf(SDL_Scancode scancode, SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return sym - SDLK_a;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return scancode - SDL_SCANCODE_A;
  return std::nullopt;
}

// The letter keys are text plain and with Shift; Alt gives the physical key's scan code.
std::optional<PressedKey> letterKey(SDL_Scancode scancode, Modifier m) {
  if (scancode < SDL_SCANCODE_A || scancode > SDL_SCANCODE_Z) return std::nullopt;
  if (m == Modifier::Alt) return ext(kLetterScan[static_cast<std::size_t>(scancode - SDL_SCANCODE_A)]);
  return kText;
}

// The top-row digits 1..9, 0 are text; Alt gives 120-129; with Ctrl only 2 and 6 (in the table) give a key.
std::optional<PressedKey> digitKey(SDL_Scancode scancode, Modifier m) {
  if (scancode < SDL_SCANCODE_1 || scancode > SDL_SCANCODE_0) return std::nullopt;
  if (m == Modifier::Alt) return ext(static_cast<std::uint8_t>(120 + (scancode - SDL_SCANCODE_1)));
  return m == Modifier::Ctrl ? kNone : kText;
}

bool isBreak(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  const bool ctrlOnly = (mod & KMOD_CTRL) != 0 && (mod & (KMOD_SHIFT | KMOD_ALT)) == 0;
  if (!ctrlOnly) return false;
  return scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK || letterOf(scancode, sym) == 'c' - 'a';
}

}  // namespace

PressedKey translateKeyPress(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  if (isBreak(scancode, sym, mod)) return {Kind::Break, {}};
  for (SDL_Scancode m : kModifierKeys)
    if (scancode == m) return kNone;
  const Modifier m = strongest(mod);
  for (const KeypadKey& k : kKeypad) {
    if (k.keypad != scancode) continue;
    if ((mod & KMOD_NUM) == 0) return pick(*rowOf(k.cursorBlock), m);
    return m == Modifier::None || m == Modifier::Shift ? kText : kNone;
  }
  if (m == Modifier::Ctrl) {
    if (const auto letter = letterOf(scancode, sym)) return ch(static_cast<std::uint8_t>(*letter + 1));  // Ctrl+A is 1
  }
  if (const KeyRow* row = rowOf(scancode)) return pick(*row, m);
  if (auto key = functionKey(scancode, m)) return *key;
  if (auto key = letterKey(scancode, m)) return *key;
  if (auto key = digitKey(scancode, m)) return *key;
  // Anything else (keypad operators, the keys of other layouts, dead keys): text if it types any.
  return m == Modifier::None || m == Modifier::Shift ? kText : kNone;
}

std::vector<Key> translateText(std::string_view utf8) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto decoded = decodeUtf8(utf8, i);
    if (!decoded) {
      ++i;  // not UTF-8: the byte is dropped
      continue;
    }
    i += decoded->second;
    const char32_t cp = decoded->first;
    if (cp < 0x20 || cp == 0x7F) continue;  // control characters come as key presses
    if (const auto code = unicodeToCp437(cp)) keys.push_back(Key::ch(*code));
  }
  return keys;
}

}  // namespace cw
