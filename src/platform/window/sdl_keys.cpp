// SDL's key events in the terms of the PC keyboard table: its scancodes are USB HID usages.
#include "platform/window/sdl_keys.h"

namespace cw {
namespace {

// SDL numbers its scancodes by USB HID usage, as the table names the keys.
static_assert(SDL_SCANCODE_A == usage::kA && SDL_SCANCODE_Z == usage::kZ && SDL_SCANCODE_1 == usage::k1 &&
              SDL_SCANCODE_0 == usage::k0 && SDL_SCANCODE_RETURN == usage::kReturn &&
              SDL_SCANCODE_SPACE == usage::kSpace && SDL_SCANCODE_SLASH == usage::kSlash &&
              SDL_SCANCODE_F1 == usage::kF1 && SDL_SCANCODE_F12 == usage::kF12 && SDL_SCANCODE_PAUSE == usage::kPause &&
              SDL_SCANCODE_UP == usage::kUp && SDL_SCANCODE_NUMLOCKCLEAR == usage::kNumLock &&
              SDL_SCANCODE_KP_ENTER == usage::kKeypadEnter && SDL_SCANCODE_KP_1 == usage::kKeypad1 &&
              SDL_SCANCODE_KP_PERIOD == usage::kKeypadPeriod && SDL_SCANCODE_LCTRL == usage::kLeftCtrl &&
              SDL_SCANCODE_RGUI == usage::kRightGui && SDL_SCANCODE_MODE == usage::kModeSwitch &&
              SDL_SCANCODE_GRAVE == usage::kGrave && SDL_SCANCODE_BACKSLASH == usage::kBackslash &&
              SDL_SCANCODE_DELETE == usage::kDelete);

}  // namespace

PressedKey translateKeyPress(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  std::optional<int> letter;
  if (sym >= SDLK_a && sym <= SDLK_z) letter = static_cast<int>(sym - SDLK_a);
  const PcModifiers mods{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0, (mod & KMOD_ALT) != 0,
                         (mod & KMOD_NUM) != 0};
  return translatePcKey(static_cast<std::uint16_t>(scancode), letter, mods);
}

std::vector<Key> translateText(std::string_view utf8) { return keysOfText(utf8); }

}  // namespace cw
