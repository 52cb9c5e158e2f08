// The 16 colours of the VGA palette, shared by everything that turns colour indices into pixels.
#pragma once

#include <array>
#include <cstdint>

namespace cw {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The standard 16-colour VGA palette: colour 0 black, 7 light grey (the text), 15 bright white.
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},
    {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
}};

inline constexpr std::uint8_t kColourLightGrey = 7;  // the text screen's characters

// A palette colour as one 0xAARRGGBB word, fully opaque.
constexpr std::uint32_t argbOf(std::uint8_t index) {
  const Rgb& c = kVgaPalette[index & 0x0Fu];
  return 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

}  // namespace cw
