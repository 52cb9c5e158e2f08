// Saving the graphics frame as a 16-colour palette PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/host.h"
#include "plot/vga_palette.h"

namespace cw {

// The largest side written, px: far above any frame; keeps sizes in range.
constexpr int kMaxPngSidePx = 1 << 14;

// The bytes of a palette PNG of frame (colour indices 0..15 of palette), or nullopt with the reason
// in *error (error may be null).
std::optional<std::vector<std::uint8_t>> encodePng(PixelView frame, const Palette& palette, std::string* error);
inline std::optional<std::vector<std::uint8_t>> encodePng(PixelView frame, std::string* error) {
  return encodePng(frame, kVgaPalette, error);
}

// Writes frame (colour indices 0..15) as a palette PNG of its size, replacing any file at path. The file appears whole
// or not at all (see AtomicFile). On failure, false and the reason in *error.
bool writePng(const std::string& path, PixelView frame, std::string* error);

}  // namespace cw
