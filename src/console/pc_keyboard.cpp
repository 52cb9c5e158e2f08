// The key table from physical keys to what the PC keyboard BIOS reports for them, plain and with
// Shift, Ctrl or Alt.
#include "console/pc_keyboard.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"

namespace cw {
namespace {

using Kind = PressedKey::Kind;
using scan::Held;

constexpr PressedKey ch(std::uint8_t c) { return {Kind::Key, Key::ch(c)}; }
constexpr PressedKey ext(std::uint8_t s) { return {Kind::Key, Key::extended(s)}; }
constexpr PressedKey kText{Kind::FromText, {}};
constexpr PressedKey kNone{Kind::Nothing, {}};

// Alt with a typewriter key, named by its character on a US keyboard (the physical keys are named so).
constexpr PressedKey altWith(char usCharacter) {
  const std::uint8_t s = scan::altScan(usCharacter);
  return s != 0 ? ext(s) : kNone;
}

// The keys with a character code of their own: what each gives plain, with Shift, Ctrl and Alt.
struct ControlKey {
  std::uint16_t keyUsage;
  PressedKey plain, shift, ctrl, alt;
};
constexpr std::array<ControlKey, 5> kControlKeys = {{
    {usage::kReturn, ch(13), ch(13), ch(10), altWith('\r')},
    {usage::kKeypadEnter, ch(13), ch(13), ch(10), ext(166)},
    {usage::kBackspace, ch(8), ch(8), ch(127), altWith('\b')},
    {usage::kEscape, ch(27), ch(27), ch(27), ext(1)},
    {usage::kTab, ch(9), ext(scan::kShiftTab), ext(148), altWith('\t')},
}};

// The typewriter keys other than the letters: their US character, and what Ctrl gives with them
// (plain and with Shift they type text).
struct TypewriterKey {
  std::uint16_t keyUsage;
  char us;
  PressedKey ctrl;
};
constexpr std::array<TypewriterKey, 22> kTypewriterKeys = {{
    {usage::k1, '1', kNone},
    {usage::k1 + 1, '2', ext(3)},
    {usage::k1 + 2, '3', kNone},
    {usage::k1 + 3, '4', kNone},
    {usage::k1 + 4, '5', kNone},
    {usage::k1 + 5, '6', ch(30)},
    {usage::k1 + 6, '7', kNone},
    {usage::k1 + 7, '8', kNone},
    {usage::k1 + 8, '9', kNone},
    {usage::k0, '0', kNone},
    {usage::kMinus, '-', ch(31)},
    {usage::kEquals, '=', kNone},
    {usage::kLeftBracket, '[', ch(27)},
    {usage::kRightBracket, ']', ch(29)},
    {usage::kBackslash, '\\', ch(28)},
    {usage::kSemicolon, ';', kNone},
    {usage::kApostrophe, '\'', kNone},
    {usage::kGrave, '`', kNone},
    {usage::kComma, ',', kNone},
    {usage::kPeriod, '.', kNone},
    {usage::kSlash, '/', kNone},
    {usage::kSpace, ' ', ch(32)},
}};

// The keys without a character code: their plain PC scan code (the modifiers' codes follow from it).
struct ScanKey {
  std::uint16_t keyUsage;
  std::uint8_t plain;
};
constexpr std::array<ScanKey, 22> kScanKeys = {{
    {usage::kF1, scan::functionKey(1)},
    {usage::kF1 + 1, scan::functionKey(2)},
    {usage::kF1 + 2, scan::functionKey(3)},
    {usage::kF1 + 3, scan::functionKey(4)},
    {usage::kF1 + 4, scan::functionKey(5)},
    {usage::kF1 + 5, scan::functionKey(6)},
    {usage::kF1 + 6, scan::functionKey(7)},
    {usage::kF1 + 7, scan::functionKey(8)},
    {usage::kF1 + 8, scan::functionKey(9)},
    {usage::kF1 + 9, scan::functionKey(10)},
    {usage::kF1 + 10, scan::functionKey(11)},
    {usage::kF12, scan::functionKey(12)},
    {usage::kHome, scan::kHome},
    {usage::kUp, scan::kUp},
    {usage::kPageUp, scan::kPgUp},
    {usage::kLeft, scan::kLeft},
    {usage::kRight, scan::kRight},
    {usage::kEnd, scan::kEnd},
    {usage::kDown, scan::kDown},
    {usage::kPageDown, scan::kPgDn},
    {usage::kInsert, scan::kIns},
    {usage::kDelete, scan::kDel},
}};

// The keypad with Num Lock off is the cursor block (keypad 5 gives nothing); with it on, digits.
constexpr std::array<ScanKey, 10> kKeypad = {{
    {usage::kKeypad1 + 6, scan::kHome},
    {usage::kKeypad1 + 7, scan::kUp},
    {usage::kKeypad1 + 8, scan::kPgUp},
    {usage::kKeypad1 + 3, scan::kLeft},
    {usage::kKeypad1 + 5, scan::kRight},
    {usage::kKeypad1, scan::kEnd},
    {usage::kKeypad1 + 1, scan::kDown},
    {usage::kKeypad1 + 2, scan::kPgDn},
    {usage::kKeypad0, scan::kIns},
    {usage::kKeypadPeriod, scan::kDel},
}};

constexpr std::array<std::uint16_t, 12> kModifierKeys = {
    usage::kLeftShift, usage::kRightShift, usage::kLeftCtrl,   usage::kRightCtrl, usage::kLeftAlt, usage::kRightAlt,
    usage::kLeftGui,   usage::kRightGui,   usage::kModeSwitch, usage::kCapsLock,  usage::kNumLock, usage::kScrollLock,
};

Held strongest(PcModifiers mods) {
  if (mods.leftAlt) return Held::Alt;
  if (mods.ctrl) return Held::Ctrl;
  if (mods.shift) return Held::Shift;
  return Held::None;
}

template <typename Row, std::size_t N>
const Row* rowOf(const std::array<Row, N>& table, std::uint16_t keyUsage) {
  const auto* it =
      std::find_if(table.begin(), table.end(), [keyUsage](const Row& r) { return r.keyUsage == keyUsage; });
  return it != table.end() ? it : nullptr;
}

PressedKey controlKey(const ControlKey& k, Held held) {
  switch (held) {
    case Held::None:
      return k.plain;
    case Held::Shift:
      return k.shift;
    case Held::Ctrl:
      return k.ctrl;
    case Held::Alt:
      return k.alt;
  }
  return kNone;
}

// The letter a key stands for (0 for A): the layout's, or the physical key's where the layout's
// symbol is no Latin letter.
std::optional<int> letterOf(std::uint16_t keyUsage, std::optional<int> layoutLetter) {
  if (layoutLetter) return layoutLetter;
  if (keyUsage >= usage::kA && keyUsage <= usage::kZ) return keyUsage - usage::kA;
  return std::nullopt;
}

bool isBreak(std::uint16_t keyUsage, std::optional<int> layoutLetter, PcModifiers mods) {
  const bool ctrlOnly = mods.ctrl && !mods.shift && !mods.anyAlt;
  if (!ctrlOnly) return false;
  return keyUsage == usage::kPause || keyUsage == usage::kScrollLock || letterOf(keyUsage, layoutLetter) == 'c' - 'a';
}

// A key that types: text plain and with Shift, Ctrl as its row says, Alt by the physical key.
PressedKey typingKey(char us, PressedKey ctrl, Held held) {
  if (held == Held::Alt) return us == ' ' ? ch(' ') : altWith(us);  // Alt+Space stays a space
  return held == Held::Ctrl ? ctrl : kText;
}

}  // namespace

PressedKey translatePcKey(std::uint16_t keyUsage, std::optional<int> layoutLetter, PcModifiers mods) {
  if (isBreak(keyUsage, layoutLetter, mods)) return {Kind::Break, {}};
  if (std::find(kModifierKeys.begin(), kModifierKeys.end(), keyUsage) != kModifierKeys.end()) return kNone;
  const Held held = strongest(mods);
  if (held == Held::Ctrl) {
    if (const auto letter = letterOf(keyUsage, layoutLetter))
      return ch(static_cast<std::uint8_t>(*letter + 1));  // Ctrl+A is 1
  }
  if (const ScanKey* k = rowOf(kKeypad, keyUsage)) {
    if (!mods.numLock) return ext(scan::withModifier(k->plain, held));
    return held == Held::None || held == Held::Shift ? kText : kNone;
  }
  if (const ScanKey* k = rowOf(kScanKeys, keyUsage)) return ext(scan::withModifier(k->plain, held));
  if (const ControlKey* k = rowOf(kControlKeys, keyUsage)) return controlKey(*k, held);
  if (const TypewriterKey* k = rowOf(kTypewriterKeys, keyUsage)) return typingKey(k->us, k->ctrl, held);
  if (keyUsage >= usage::kA && keyUsage <= usage::kZ)
    return typingKey(static_cast<char>('a' + (keyUsage - usage::kA)), kNone, held);
  // Anything else (keypad operators, the keys of other layouts, dead keys): text if it types any.
  return held == Held::None || held == Held::Shift ? kText : kNone;
}

std::vector<Key> keysOfText(std::string_view utf8) {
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
