// Saving the graphics frame as a 16-colour palette PNG, and reading a PNG back as colour indices.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/host.h"

namespace cw {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The standard 16-colour VGA palette: colour 0 black, colour 15 bright white.
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},
    {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
}};

// Writes frame (colour indices 0..15) as a palette PNG of its size. The file appears whole or not
// at all (see AtomicFile). On failure, false and the reason in *error.
bool writePng(const std::string& path, PixelView frame, std::string* error);

// One colour index per pixel, row-major, with the size in *width and *height: a colour of the VGA
// palette gives its index, black 0, any other colour 15. nullopt when the file is not a readable PNG.
std::optional<std::vector<std::uint8_t>> readPngIndices(const std::string& path, int* width, int* height);

}  // namespace cw
