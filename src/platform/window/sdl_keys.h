// The PC keyboard as SDL reports it: key presses and typed text to code page 437 codes, or code 0
// and the PC scan code, as a key poll reports them (the table itself is the console's).
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <string_view>
#include <vector>

#include "console/pc_keyboard.h"

namespace cw {

// One key press: scancode is the physical key (USB HID numbering), sym the layout's key, mod
// SDL's modifier state; see translatePcKey.
PressedKey translateKeyPress(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod);

// The keys of an SDL text event: one per character that code page 437 has; others are dropped.
std::vector<Key> translateText(std::string_view utf8);

}  // namespace cw
