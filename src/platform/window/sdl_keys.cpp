// The key table from SDL's physical keys to what the PC keyboard BIOS reports for them, plain and
// with Shift, Ctrl or Alt.
#include "platform/window/sdl_keys.h"

#include <algorithm>
#include <array>
#include <optional>

#include "console/cp437.h"

namespace cw {
namespace {

using Kind = PressedKey::Kind;
using scan::Held;

constexpr PressedKey ch(std::uint8_t c) { return {Kind::Key, Key::ch(c)}; }
constexpr PressedKey ext(std::uint8_t s) { return {Kind::Key, Key::extended(s)}; }
constexpr PressedKey kText{Kind::FromText, {}};
constexpr PressedKey kNone{Kind::Nothing, {}};

// Alt with a typewriter key, named by its character on a US keyboard (SDL names the physical keys so).
constexpr PressedKey altWith(char usCharacter) {
  const std::uint8_t s = scan::altScan(usCharacter);
  return s != 0 ? ext(s) : kNone;
}

// The keys with a character code of their own: what each gives plain, with Shift, Ctrl and Alt.
struct ControlKey {
  SDL_Scancode scancode;
  PressedKey plain, shift, ctrl, alt;
};
constexpr std::array<ControlKey, 5> kControlKeys = {{
    {SDL_SCANCODE_RETURN, ch(13), ch(13), ch(10), altWith('\r')},
    {SDL_SCANCODE_KP_ENTER, ch(13), ch(13), ch(10), ext(166)},
    {SDL_SCANCODE_BACKSPACE, ch(8), ch(8), ch(127), altWith('\b')},
    {SDL_SCANCODE_ESCAPE, ch(27), ch(27), ch(27), ext(1)},
    {SDL_SCANCODE_TAB, ch(9), ext(scan::kShiftTab), ext(148), altWith('\t')},
}};

// The typewriter keys other than the letters: their US character, and what Ctrl gives with them
// (plain and with Shift they type text).
struct TypewriterKey {
  SDL_Scancode scancode;
  char us;
  PressedKey ctrl;
};
constexpr std::array<TypewriterKey, 22> kTypewriterKeys = {{
    {SDL_SCANCODE_1, '1', kNone},        {SDL_SCANCODE_2, '2', ext(3)},        {SDL_SCANCODE_3, '3', kNone},
    {SDL_SCANCODE_4, '4', kNone},        {SDL_SCANCODE_5, '5', kNone},         {SDL_SCANCODE_6, '6', ch(30)},
    {SDL_SCANCODE_7, '7', kNone},        {SDL_SCANCODE_8, '8', kNone},         {SDL_SCANCODE_9, '9', kNone},
    {SDL_SCANCODE_0, '0', kNone},        {SDL_SCANCODE_MINUS, '-', ch(31)},    {SDL_SCANCODE_EQUALS, '=', kNone},
    {SDL_SCANCODE_LEFTBRACKET, '[', ch(27)}, {SDL_SCANCODE_RIGHTBRACKET, ']', ch(29)},
    {SDL_SCANCODE_BACKSLASH, '\\', ch(28)},  {SDL_SCANCODE_SEMICOLON, ';', kNone},
    {SDL_SCANCODE_APOSTROPHE, '\'', kNone},  {SDL_SCANCODE_GRAVE, '`', kNone},
    {SDL_SCANCODE_COMMA, ',', kNone},        {SDL_SCANCODE_PERIOD, '.', kNone},
    {SDL_SCANCODE_SLASH, '/', kNone},        {SDL_SCANCODE_SPACE, ' ', ch(32)},
}};

// The keys without a character code: their plain PC scan code (the modifiers' codes follow from it).
struct ScanKey {
  SDL_Scancode scancode;
  std::uint8_t plain;
};
constexpr std::array<ScanKey, 22> kScanKeys = {{
    {SDL_SCANCODE_F1, scan::functionKey(1)},   {SDL_SCANCODE_F2, scan::functionKey(2)},
    {SDL_SCANCODE_F3, scan::functionKey(3)},   {SDL_SCANCODE_F4, scan::functionKey(4)},
    {SDL_SCANCODE_F5, scan::functionKey(5)},   {SDL_SCANCODE_F6, scan::functionKey(6)},
    {SDL_SCANCODE_F7, scan::functionKey(7)},   {SDL_SCANCODE_F8, scan::functionKey(8)},
    {SDL_SCANCODE_F9, scan::functionKey(9)},   {SDL_SCANCODE_F10, scan::functionKey(10)},
    {SDL_SCANCODE_F11, scan::functionKey(11)}, {SDL_SCANCODE_F12, scan::functionKey(12)},
    {SDL_SCANCODE_HOME, scan::kHome},          {SDL_SCANCODE_UP, scan::kUp},
    {SDL_SCANCODE_PAGEUP, scan::kPgUp},        {SDL_SCANCODE_LEFT, scan::kLeft},
    {SDL_SCANCODE_RIGHT, scan::kRight},        {SDL_SCANCODE_END, scan::kEnd},
    {SDL_SCANCODE_DOWN, scan::kDown},          {SDL_SCANCODE_PAGEDOWN, scan::kPgDn},
    {SDL_SCANCODE_INSERT, scan::kIns},         {SDL_SCANCODE_DELETE, scan::kDel},
}};

// The keypad with Num Lock off is the cursor block (keypad 5 gives nothing); with it on, digits.
constexpr std::array<ScanKey, 10> kKeypad = {{
    {SDL_SCANCODE_KP_7, scan::kHome}, {SDL_SCANCODE_KP_8, scan::kUp},     {SDL_SCANCODE_KP_9, scan::kPgUp},
    {SDL_SCANCODE_KP_4, scan::kLeft}, {SDL_SCANCODE_KP_6, scan::kRight},  {SDL_SCANCODE_KP_1, scan::kEnd},
    {SDL_SCANCODE_KP_2, scan::kDown}, {SDL_SCANCODE_KP_3, scan::kPgDn},   {SDL_SCANCODE_KP_0, scan::kIns},
    {SDL_SCANCODE_KP_PERIOD, scan::kDel},
}};

constexpr std::array<SDL_Scancode, 12> kModifierKeys = {
    SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL,    SDL_SCANCODE_RCTRL,
    SDL_SCANCODE_LALT,   SDL_SCANCODE_RALT,   SDL_SCANCODE_LGUI,     SDL_SCANCODE_RGUI,
    SDL_SCANCODE_MODE,   SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_SCROLLLOCK,
};

Held strongest(Uint16 mod) {
  if ((mod & KMOD_LALT) != 0) return Held::Alt;
  if ((mod & KMOD_CTRL) != 0) return Held::Ctrl;
  if ((mod & KMOD_SHIFT) != 0) return Held::Shift;
  return Held::None;
}

template <typename Row, std::size_t N>
const Row* rowOf(const std::array<Row, N>& table, SDL_Scancode scancode) {
  const auto* it = std::find_if(table.begin(), table.end(), [scancode](const Row& r) { return r.scancode == scancode; });
  return it != table.end() ? it : nullptr;
}

PressedKey controlKey(const ControlKey& k, Held held) {
  switch (held) {
    case Held::None: return k.plain;
    case Held::Shift: return k.shift;
    case Held::Ctrl: return k.ctrl;
    case Held::Alt: return k.alt;
  }
  return kNone;
}

// The letter a key stands for (0 for A): the layout's, or the physical key's where the layout's
// symbol is no Latin letter.
std::optional<int> letterOf(SDL_Scancode scancode, SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return sym - SDLK_a;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return scancode - SDL_SCANCODE_A;
  return std::nullopt;
}

bool isBreak(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  const bool ctrlOnly = (mod & KMOD_CTRL) != 0 && (mod & (KMOD_SHIFT | KMOD_ALT)) == 0;
  if (!ctrlOnly) return false;
  return scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK || letterOf(scancode, sym) == 'c' - 'a';
}

// A key that types: text plain and with Shift, Ctrl as its row says, Alt by the physical key.
PressedKey typingKey(char us, PressedKey ctrl, Held held) {
  if (held == Held::Alt) return us == ' ' ? ch(' ') : altWith(us);  // Alt+Space stays a space
  return held == Held::Ctrl ? ctrl : kText;
}

}  // namespace

PressedKey translateKeyPress(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  if (isBreak(scancode, sym, mod)) return {Kind::Break, {}};
  if (std::find(kModifierKeys.begin(), kModifierKeys.end(), scancode) != kModifierKeys.end()) return kNone;
  const Held held = strongest(mod);
  if (held == Held::Ctrl) {
    if (const auto letter = letterOf(scancode, sym)) return ch(static_cast<std::uint8_t>(*letter + 1));  // Ctrl+A is 1
  }
  if (const ScanKey* k = rowOf(kKeypad, scancode)) {
    if ((mod & KMOD_NUM) == 0) return ext(scan::withModifier(k->plain, held));
    return held == Held::None || held == Held::Shift ? kText : kNone;
  }
  if (const ScanKey* k = rowOf(kScanKeys, scancode)) return ext(scan::withModifier(k->plain, held));
  if (const ControlKey* k = rowOf(kControlKeys, scancode)) return controlKey(*k, held);
  if (const TypewriterKey* k = rowOf(kTypewriterKeys, scancode)) return typingKey(k->us, k->ctrl, held);
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return typingKey(static_cast<char>('a' + (scancode - SDL_SCANCODE_A)), kNone, held);
  // Anything else (keypad operators, the keys of other layouts, dead keys): text if it types any.
  return held == Held::None || held == Held::Shift ? kText : kNone;
}

std::vector<Key> translateText(std::string_view utf8) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char decoded = decodeUtf8(utf8, i);
    i += decoded.size;  // bytes that are not UTF-8 are dropped
    if (decoded.kind != Utf8Char::Kind::Whole) continue;
    const char32_t cp = decoded.ch;
    if (cp < 0x20 || cp == 0x7F) continue;  // control characters come as key presses
    if (const auto code = unicodeToCp437(cp)) keys.push_back(Key::ch(*code));
  }
  return keys;
}

}  // namespace cw
