// Fonts for the plot tests: the system console font read with zlib, and a synthetic PSF1 font.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "plot/font.h"

namespace cw::test {

inline constexpr const char* kConsoleFontPath = "/usr/share/consolefonts/default8x16.psf.gz";
inline constexpr const char* kUnifontHexPath = "/usr/share/unifont/unifont.hex";

// The whole content of a gzip or plain file, or nullopt when it cannot be read.
inline std::optional<std::string> readMaybeGzipped(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  std::array<char, 1 << 16> chunk;
  int got = 0;
  while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0)
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  gzclose(file);
  if (got < 0) return std::nullopt;
  return bytes;
}

// Row r of synthetic glyph c: varied across codes and rows, glyph 0 blank; glyphs past 255 (the
// second half of a 512-glyph font) are all 0xA5.
inline std::uint8_t syntheticRow(int code, int row) {
  if (code == 0) return 0;
  if (code >= 256) return 0xA5;
  return static_cast<std::uint8_t>((code * 7 + row * 29 + 1) & 0xFF);
}

// PSF1 bytes: header (magic, mode, height) then glyphCount glyphs of 16 rows.
inline std::string syntheticPsf(int glyphCount = 256, std::uint8_t mode = 0, std::uint8_t height = 16) {
  std::string bytes = {'\x36', '\x04', static_cast<char>(mode), static_cast<char>(height)};
  for (int c = 0; c < glyphCount; ++c) {
    for (int r = 0; r < height; ++r) bytes.push_back(static_cast<char>(syntheticRow(c, r)));
  }
  return bytes;
}

inline Font syntheticFont() { return *Font::fromPsf(syntheticPsf(), nullptr); }

// The synthetic font, made once for the whole test program.
inline const Font& sharedSyntheticFont() {
  static const Font f = syntheticFont();
  return f;
}

}  // namespace cw::test
