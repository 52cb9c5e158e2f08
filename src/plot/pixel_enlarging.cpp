// Whole-multiple enlarging: each row of the frame repeated scale times, each of its pixels scale times.
#include "plot/pixel_enlarging.h"

#include <algorithm>
#include <cstddef>

namespace cw {

void enlargedRow(PixelView frame, int scale, int y, std::uint8_t* out) {
  const std::uint8_t* src = frame.indices + static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(frame.width);
  for (int x = 0; x < frame.width; ++x)
    std::fill_n(out + static_cast<std::ptrdiff_t>(x) * scale, scale, paletteIndex(src[x]));
}

std::vector<std::uint8_t> enlargedFrame(PixelView frame, int scale) {
  const std::size_t width = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(scale);
  const int height = frame.height * scale;
  std::vector<std::uint8_t> out(width * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) enlargedRow(frame, scale, y, out.data() + static_cast<std::size_t>(y) * width);
  return out;
}

}  // namespace cw
