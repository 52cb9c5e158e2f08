// The PC keyboard as a desktop reports it: a physical key (its USB HID usage, as SDL's scancodes and
// the browser's key codes name it), the modifiers held and the layout's letter, to the code page 437
// code, or code 0 and the PC scan code, that a key poll reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace cw {

// Physical keys by their USB HID usage on the keyboard page (SDL's scancodes are the same numbers).
namespace usage {
constexpr std::uint16_t kA = 4;  // A..Z are 4..29
constexpr std::uint16_t kZ = 29;
constexpr std::uint16_t k1 = 30;  // 1..9 are 30..38, 0 is 39
constexpr std::uint16_t k0 = 39;
constexpr std::uint16_t kReturn = 40;
constexpr std::uint16_t kEscape = 41;
constexpr std::uint16_t kBackspace = 42;
constexpr std::uint16_t kTab = 43;
constexpr std::uint16_t kSpace = 44;
constexpr std::uint16_t kMinus = 45;
constexpr std::uint16_t kEquals = 46;
constexpr std::uint16_t kLeftBracket = 47;
constexpr std::uint16_t kRightBracket = 48;
constexpr std::uint16_t kBackslash = 49;
constexpr std::uint16_t kSemicolon = 51;
constexpr std::uint16_t kApostrophe = 52;
constexpr std::uint16_t kGrave = 53;
constexpr std::uint16_t kComma = 54;
constexpr std::uint16_t kPeriod = 55;
constexpr std::uint16_t kSlash = 56;
constexpr std::uint16_t kCapsLock = 57;
constexpr std::uint16_t kF1 = 58;  // F1..F12 are 58..69
constexpr std::uint16_t kF12 = 69;
constexpr std::uint16_t kScrollLock = 71;
constexpr std::uint16_t kPause = 72;
constexpr std::uint16_t kInsert = 73;
constexpr std::uint16_t kHome = 74;
constexpr std::uint16_t kPageUp = 75;
constexpr std::uint16_t kDelete = 76;
constexpr std::uint16_t kEnd = 77;
constexpr std::uint16_t kPageDown = 78;
constexpr std::uint16_t kRight = 79;
constexpr std::uint16_t kLeft = 80;
constexpr std::uint16_t kDown = 81;
constexpr std::uint16_t kUp = 82;
constexpr std::uint16_t kNumLock = 83;
constexpr std::uint16_t kKeypadEnter = 88;
constexpr std::uint16_t kKeypad1 = 89;  // keypad 1..9 are 89..97, keypad 0 is 98
constexpr std::uint16_t kKeypad0 = 98;
constexpr std::uint16_t kKeypadPeriod = 99;
constexpr std::uint16_t kLeftCtrl = 224;
constexpr std::uint16_t kLeftShift = 225;
constexpr std::uint16_t kLeftAlt = 226;
constexpr std::uint16_t kLeftGui = 227;
constexpr std::uint16_t kRightCtrl = 228;
constexpr std::uint16_t kRightShift = 229;
constexpr std::uint16_t kRightAlt = 230;
constexpr std::uint16_t kRightGui = 231;
constexpr std::uint16_t kModeSwitch = 257;  // AltGr as SDL names it on some layouts (beyond the HID page)
}  // namespace usage

// The modifiers held with a key press. Left Alt is Alt; the right one is left to the layout
// (AltGr), so its characters come as text.
struct PcModifiers {
  bool shift = false;
  bool ctrl = false;
  bool leftAlt = false;
  bool anyAlt = false;
  bool numLock = false;
};

// What one key press gives.
struct PressedKey {
  enum class Kind {
    Key,       // the PC key in `key`
    Break,     // Ctrl+Break (Ctrl+Pause, Ctrl+Scroll Lock) or Ctrl+C
    FromText,  // a printable key: its character comes as text (the layout's), not from this table
    Nothing,   // no key: Shift, Ctrl or Alt alone, or a combination the PC gives no code for
  };
  Kind kind = Kind::Nothing;
  Key key;
  friend bool operator==(const PressedKey&, const PressedKey&) = default;
};

// One key press: the physical key's usage, the layout's letter for it (0 for A .. 25 for Z, none
// when the layout's symbol is no Latin letter) and the modifiers. Alt takes precedence over Ctrl,
// Ctrl over Shift, as on the PC. Keys that yield a key or Nothing own the press: text the desktop
// sends for the same press is not a second key.
PressedKey translatePcKey(std::uint16_t keyUsage, std::optional<int> layoutLetter, PcModifiers mods);

// The keys of typed text: one per character that code page 437 has; control characters (which
// come as key presses) and others are dropped.
std::vector<Key> keysOfText(std::string_view utf8);

}  // namespace cw
