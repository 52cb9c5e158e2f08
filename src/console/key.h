// A key as the keyboard queue holds it: one code page 437 code, or code 0 with a PC scan code.
#pragma once

#include <cstdint>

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
constexpr std::uint8_t functionKey(int n) { return n <= 10 ? std::uint8_t(kF1 + n - 1) : std::uint8_t(kF11 + n - 11); }
}  // namespace scan

namespace code {
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
}  // namespace code

}  // namespace cw
