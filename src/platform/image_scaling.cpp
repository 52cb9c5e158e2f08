// Image sizes for the terminal encoders and whole-multiple enlarging, which keeps every pixel crisp.
#include "platform/image_scaling.h"

#include <algorithm>

namespace cw {

// Fits an image into a box, by aspect or by whole factor, and widens rows by such a factor. Cross
// products in 64 bits find the limiting side: 640 x 480 in 800 x 480 compares 384000 with 307200,
// so height limits.
PixelSize fitKeepingAspect(PixelSize image, PixelSize box) {
  const std::int64_t widthLimited = std::int64_t{box.width} * image.height;
  const std::int64_t heightLimited = std::int64_t{box.height} * image.width;
  if (widthLimited <= heightLimited) {
    return {std::max(1, box.width), std::max(1, static_cast<int>(widthLimited / image.width))};
  }
  return {std::max(1, static_cast<int>(heightLimited / image.height)), std::max(1, box.height)};
}

// 0 means the image is larger than the box; image sides must not be 0.
int wholeScale(PixelSize image, PixelSize box) { return std::min(box.width / image.width, box.height / image.height); }

// out needs frame.width * scale bytes; at scale 3, rows 3 to 5 all read source row 1.
void enlargedRow(PixelView frame, int scale, int y, std::uint8_t* out) {
  const std::uint8_t* src = frame.indices + static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(frame.width);
  for (int x = 0; x < frame.width; ++x) std::fill_n(out + static_cast<std::ptrdiff_t>(x) * scale, scale, paletteIndex(src[x]));
}

}  // namespace cw
