// Whole-multiple scaling of the screen into window pixels, row by row.
#include "platform/window/window_canvas.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cw {

// A 1920 x 1080 window and a 640 x 480 screen give min(3, 2) = 2, so left is 320 and top 60. At
// 600 x 400 the quotient is 0, raised to 1, and the offsets become -20 and -40.
ScreenFit fitScreen(int windowWidthPx, int windowHeightPx, int screenWidthPx, int screenHeightPx) {
  const int scale = std::max(1, std::min(windowWidthPx / screenWidthPx, windowHeightPx / screenHeightPx));
  return ScreenFit{scale, (windowWidthPx - screenWidthPx * scale) / 2, (windowHeightPx - screenHeightPx * scale) / 2};
}

// Clamps both edges, not the size, so a rectangle wholly outside the canvas comes out with width
// or height 0.
PixelRect scaledRect(PixelRect r, const ScreenFit& fit, const Canvas& canvas) {
  const int x0 = std::clamp(fit.left + r.x * fit.scale, 0, canvas.width);
  const int y0 = std::clamp(fit.top + r.y * fit.scale, 0, canvas.height);
  const int x1 = std::clamp(fit.left + (r.x + r.width) * fit.scale, 0, canvas.width);
  const int y1 = std::clamp(fit.top + (r.y + r.height) * fit.scale, 0, canvas.height);
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

void paintScaled(const PixelView& screen, PixelRect region, const ScreenFit& fit,
                 const std::array<std::uint32_t, kPaletteSize>& colours, const Canvas& canvas) {
  const PixelRect out = scaledRect(region, fit, canvas);
  if (out.width <= 0 || out.height <= 0) return;
  std::vector<std::uint32_t> line(static_cast<std::size_t>(out.width));
  int lineOfRow = -1;  // the screen row whose scaled pixels `line` holds
  for (int y = out.y; y < out.y + out.height; ++y) {
    // The inverse of scaledRect(): at scale 2 and top 60, window rows 60 and 61 both give screen
    // row 0. With top -40, window row 0 gives screen row 40.
    const int row = (y - fit.top) / fit.scale;
    // A screen row is scaled once and then copied for each of its window rows.
    if (row != lineOfRow) {
      const std::uint8_t* src = screen.indices + static_cast<std::size_t>(row) * static_cast<std::size_t>(screen.width);
      for (int x = 0; x < out.width; ++x)
        line[static_cast<std::size_t>(x)] = colours[src[(out.x + x - fit.left) / fit.scale] & 0x0Fu];
      lineOfRow = row;
    }
    // Rows are stepped by pitchPx, which may be larger than the width.
    std::memcpy(canvas.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.pitchPx) + out.x,
                line.data(), line.size() * sizeof(std::uint32_t));
  }
}

void paintWindow(const PixelView& screen, const ScreenFit& fit, const std::array<std::uint32_t, kPaletteSize>& colours,
                 std::uint32_t black, const Canvas& canvas) {
  // Blackens everything first; the screen is then painted over it, which leaves the bars.
  for (int y = 0; y < canvas.height; ++y) {
    std::uint32_t* row = canvas.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.pitchPx);
    std::fill(row, row + canvas.width, black);
  }
  paintScaled(screen, PixelRect{0, 0, screen.width, screen.height}, fit, colours, canvas);
}

}  // namespace cw
