// PNG files read back as colour indices, through libpng's simplified API, which reports errors by
// message, never by longjmp here (the program only writes PNGs, with zlib: libpng is the tests' alone).
#include "support/png_reader.h"

#include <png.h>

#include <algorithm>

#include "platform/files/png_writer.h"
#include "plot/vga_palette.h"

namespace cw {
namespace {

constexpr std::size_t kMaxReadPixels = std::size_t{1} << 26;
constexpr std::size_t kRgbaBytes = 4;

std::uint8_t indexOfColour(Rgb colour) {
  const auto* it = std::find(kVgaPalette.begin(), kVgaPalette.end(), colour);
  if (it != kVgaPalette.end()) return static_cast<std::uint8_t>(it - kVgaPalette.begin());
  return static_cast<std::uint8_t>(kVgaPalette.size() - 1);  // anything not in the palette counts as white
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readPngIndices(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  if (image.width == 0 || image.height == 0 || image.width > kMaxPngSidePx || image.height > kMaxPngSidePx ||
      pixels > kMaxReadPixels) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  std::vector<std::uint8_t> indices(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    indices[i] = indexOfColour(Rgb{rgba[kRgbaBytes * i], rgba[kRgbaBytes * i + 1], rgba[kRgbaBytes * i + 2]});
  }
  if (width != nullptr) *width = static_cast<int>(image.width);
  if (height != nullptr) *height = static_cast<int>(image.height);
  return indices;
}

}  // namespace cw
