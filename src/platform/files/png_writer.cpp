// PNG files through libpng's simplified API, which reports errors by message, never by longjmp here.
#include "platform/files/png_writer.h"

#include <png.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/error_text.h"
#include "platform/files/atomic_file.h"

namespace cw {
namespace {

constexpr int kMaxSidePx = 1 << 14;                  // far above any frame; keeps sizes in range
constexpr std::size_t kMaxReadPixels = std::size_t{1} << 26;
constexpr std::size_t kRgbaBytes = 4;

std::string checkFrame(PixelView frame) {
  if (frame.indices == nullptr || frame.width <= 0 || frame.height <= 0 || frame.width > kMaxSidePx || frame.height > kMaxSidePx) {
    return "no frame to write";
  }
  const std::size_t count = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  const auto* bad = std::find_if(frame.indices, frame.indices + count, [](std::uint8_t c) { return c >= kVgaPalette.size(); });
  if (bad != frame.indices + count) return "colour index " + std::to_string(*bad) + " outside the 16-colour palette";
  return {};
}

std::uint8_t indexOfColour(Rgb colour) {
  const auto* it = std::find(kVgaPalette.begin(), kVgaPalette.end(), colour);
  if (it != kVgaPalette.end()) return static_cast<std::uint8_t>(it - kVgaPalette.begin());
  return static_cast<std::uint8_t>(kVgaPalette.size() - 1);  // anything not in the palette counts as white
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(PixelView frame, std::string* error) {
  if (const std::string reason = checkFrame(frame); !reason.empty()) {
    setError(error, reason);
    return std::nullopt;
  }
  std::array<png_byte, 3 * kVgaPalette.size()> colormap{};
  for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
    colormap[3 * i] = kVgaPalette[i].red;
    colormap[3 * i + 1] = kVgaPalette[i].green;
    colormap[3 * i + 2] = kVgaPalette[i].blue;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = kVgaPalette.size();
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<std::uint8_t> bytes(size);
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, frame.indices, 0, colormap.data()) == 0) {
    setError(error, std::string("PNG encoding failed: ") + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  bytes.resize(size);
  return bytes;
}

bool writePng(const std::string& path, PixelView frame, std::string* error) {
  if (path.empty()) {
    setError(error, "no file name for the PNG");
    return false;
  }
  const auto bytes = encodePng(frame, error);
  if (!bytes) return false;
  const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return writeFileAtomically(path, data, error);
}

std::optional<std::vector<std::uint8_t>> readPngIndices(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSidePx || image.height > kMaxSidePx || pixels > kMaxReadPixels) {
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
