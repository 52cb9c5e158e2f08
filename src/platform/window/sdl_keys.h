// The PC keyboard as SDL reports it: key presses and typed text to code page 437 codes, or code 0
// and the PC scan code, as a key poll reports them.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <string_view>
#include <vector>

#include "console/key.h"

namespace cw {

// What one SDL key press gives.
struct PressedKey {
  enum class Kind {
    Key,       // the PC key in `key`
    Break,     // Ctrl+Break (Ctrl+Pause, Ctrl+Scroll Lock) or Ctrl+C
    FromText,  // a printable key: its character comes with the text event that SDL sends next
    Nothing,   // no key: Shift, Ctrl or Alt alone, or a combination the PC gives no code for
  };
  Kind kind = Kind::Nothing;
  Key key;
  friend bool operator==(const PressedKey&, const PressedKey&) = default;
};

// One key press: scancode is the physical key (USB HID numbering), sym the layout's key, mod
// SDL's modifier state. Left Alt is Alt; right Alt is left to the layout (AltGr), so its
// characters come as text. Alt takes precedence over Ctrl, Ctrl over Shift, as on the PC. Keys that
// yield a key or Nothing own the press: text SDL sends for the same press is not a second key.
PressedKey translateKeyPress(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod);

// The keys of an SDL text event: one per character that code page 437 has; others are dropped.
std::vector<Key> translateText(std::string_view utf8);

}  // namespace cw
