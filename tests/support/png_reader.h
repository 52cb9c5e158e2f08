// The tests' PNG reader: a file the program wrote (or a golden one) read back as colour indices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cw {

// One colour index per pixel, row-major, with the size in *width and *height: a colour of the VGA
// palette gives its index, black 0, any other colour 15. nullopt when the file is not a readable PNG.
std::optional<std::vector<std::uint8_t>> readPngIndices(const std::string& path, int* width, int* height);

}  // namespace cw
