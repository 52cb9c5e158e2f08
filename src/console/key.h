// A key as the keyboard queue holds it: one code page 437 code, or code 0 with a PC scan code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace cw {

struct Key {
  std::uint8_t code = 0;  // character code; 0 for a key without one
  std::uint8_t scan = 0;  // PC scan code when code is 0
  friend bool operator==(const Key&, const Key&) = default;

  static constexpr Key ch(std::uint8_t c) { return Key{c, 0}; }
  static constexpr Key extended(std::uint8_t s) { return Key{0, s}; }
  constexpr bool hasCode() const { return code != 0; }
};

// PC scan codes of the keys without a character code, as a key poll reports them after code 0.
namespace scan {
constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPgUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPgDn = 81;
constexpr std::uint8_t kIns = 82;
constexpr std::uint8_t kDel = 83;
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t functionKey(int n) { return n <= 10 ? std::uint8_t(kF1 + n - 1) : std::uint8_t(kF11 + n - 11); }

// The modifier that decides what a key gives: a PC keyboard looks at Alt first, then Ctrl, then Shift.
enum class Held : std::uint8_t { None, Shift, Ctrl, Alt };

// The scan codes of one key without a character code, alone and with each modifier.
struct ModifiedScans {
  std::uint8_t plain, shift, ctrl, alt;
};

// The PC's codes (enhanced keyboard); the cursor block gives Shift+arrow and the like as the plain key.
constexpr std::array<ModifiedScans, 22> kModifiedScans = {{
    {kF1, 84, 94, 104},         {kF1 + 1, 85, 95, 105},  {kF1 + 2, 86, 96, 106},   {kF1 + 3, 87, 97, 107},
    {kF1 + 4, 88, 98, 108},     {kF1 + 5, 89, 99, 109},  {kF1 + 6, 90, 100, 110},  {kF1 + 7, 91, 101, 111},
    {kF1 + 8, 92, 102, 112},    {kF1 + 9, 93, 103, 113}, {kF11, 135, 137, 139},    {kF12, 136, 138, 140},
    {kHome, kHome, 119, 151},   {kUp, kUp, 141, 152},    {kPgUp, kPgUp, 132, 153}, {kLeft, kLeft, 115, 155},
    {kRight, kRight, 116, 157}, {kEnd, kEnd, 117, 159},  {kDown, kDown, 145, 160}, {kPgDn, kPgDn, 118, 161},
    {kIns, kIns, 146, 162},     {kDel, kDel, 147, 163},
}};

// The scan code of the key whose plain scan code is plain, with held; plain itself for other keys.
constexpr std::uint8_t withModifier(std::uint8_t plain, Held held) {
  for (const ModifiedScans& m : kModifiedScans) {
    if (m.plain != plain) continue;
    switch (held) {
      case Held::None:
        return m.plain;
      case Held::Shift:
        return m.shift;
      case Held::Ctrl:
        return m.ctrl;
      case Held::Alt:
        return m.alt;
    }
  }
  return plain;
}

// Alt with a typewriter key gives code 0 and the key's scan code. The keys are named by what they
// type on a US keyboard, shifted or not ('q' and 'Q' are one key), and Enter, Backspace and Tab by
// their control characters.
struct AltRun {
  std::string_view characters;
  std::uint8_t firstScan;  // scan code of the first; each next character's is one more
};
constexpr std::array<AltRun, 22> kAltRuns = {{
    {"qwertyuiop", 16},
    {"asdfghjkl", 30},
    {"zxcvbnm", 44},
    {"QWERTYUIOP", 16},
    {"ASDFGHJKL", 30},
    {"ZXCVBNM", 44},
    {"1234567890-=", 120},
    {"!@#$%^&*()_+", 120},
    {"[]", 26},
    {"{}", 26},
    {";'`", 39},
    {":\"~", 39},
    {"\\", 43},
    {"|", 43},
    {",", 51},
    {"<", 51},
    {".", 52},
    {">", 52},
    {"/", 53},
    {"?", 53},
    {"\b", 14},
    {"\x7f", 14},
}};
constexpr std::uint8_t kAltEnter = 28;
constexpr std::uint8_t kAltTab = 165;

// The scan code Alt gives with the key of usCharacter; 0 when the PC has none for it.
constexpr std::uint8_t altScan(char usCharacter) {
  if (usCharacter == '\r') return kAltEnter;
  if (usCharacter == '\t') return kAltTab;
  for (const AltRun& run : kAltRuns) {
    const std::size_t at = run.characters.find(usCharacter);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(run.firstScan + at);
  }
  return 0;
}
}  // namespace scan

namespace code {
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
}  // namespace code

}  // namespace cw
