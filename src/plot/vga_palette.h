// The 16 colours of the VGA palette and their colour type, shared by everything that turns colour
// indices into pixels (the window, the PNG files, the terminal's images).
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

constexpr int kPaletteSize = 16;
using Palette = std::array<Rgb, kPaletteSize>;

// The standard 16-colour VGA palette: colour 0 black, 7 light grey (the text), 15 bright white.
inline constexpr Palette kVgaPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// The palette's colours by name, as indices into it.
inline constexpr std::uint8_t kColourBlack = 0;
inline constexpr std::uint8_t kColourRed = 4;
inline constexpr std::uint8_t kColourLightGrey = 7;  // the text screen's characters
inline constexpr std::uint8_t kColourDarkGrey = 8;
inline constexpr std::uint8_t kColourLightBlue = 9;
inline constexpr std::uint8_t kColourLightGreen = 10;
inline constexpr std::uint8_t kColourLightCyan = 11;
inline constexpr std::uint8_t kColourLightRed = 12;  // the real (two-body) path beside the plot's
inline constexpr std::uint8_t kColourLightMagenta = 13;
inline constexpr std::uint8_t kColourYellow = 14;
inline constexpr std::uint8_t kColourWhite = 15;  // bright white: the plot draws everything in it

}  // namespace cw
