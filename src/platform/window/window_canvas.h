// Puts a screen of colour indices into a window's pixels at the largest whole multiple that fits,
// centred, with black bars around: crisp, aspect kept, whatever the window's size.
#pragma once

#include <array>
#include <cstdint>

#include "console/host.h"
#include "plot/vga_palette.h"

namespace cw {

// Where the screen lands in the window: each screen pixel becomes scale x scale window pixels, the
// screen's top-left corner at (left, top). Negative offsets when even scale 1 does not fit.
struct ScreenFit {
  int scale = 1;
  int left = 0;
  int top = 0;
  friend bool operator==(const ScreenFit&, const ScreenFit&) = default;
};

ScreenFit fitScreen(int windowWidthPx, int windowHeightPx, int screenWidthPx, int screenHeightPx);

// A rectangle of pixels: x and y of the top-left one, width and height.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A window's pixels, 32 bits each, rows pitchPx pixels apart.
struct Canvas {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitchPx = 0;
};

// The window pixels that a rectangle of screen pixels covers, cut to the canvas.
PixelRect scaledRect(PixelRect screenRect, const ScreenFit& fit, const Canvas& canvas);

// Paints the screen pixels of `region` into the canvas as fit says; colours maps the 16 indices to
// the canvas's pixel format. Window pixels outside the canvas are skipped.
void paintScaled(const PixelView& screen, PixelRect region, const ScreenFit& fit,
                 const std::array<std::uint32_t, kPaletteSize>& colours, const Canvas& canvas);

// Paints the whole screen and makes every window pixel around it `black`.
void paintWindow(const PixelView& screen, const ScreenFit& fit, const std::array<std::uint32_t, kPaletteSize>& colours,
                 std::uint32_t black, const Canvas& canvas);

}  // namespace cw
