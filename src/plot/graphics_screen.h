// The 640 x 480, 16-colour graphics screen: a world window with y upward, lines, points, circles, text cells.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/geometry.h"
#include "plot/font.h"
#include "plot/vga_palette.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cw {

struct PixelPoint {
  int col = 0;  // 0 at the left edge
  int row = 0;  // 0 at the top edge
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

constexpr double kPixelSpanX = kPixelWidth - 1;   // 639: pixels from xmin to xmax
constexpr double kPixelSpanY = kPixelHeight - 1;  // 479: pixels from ymin to ymax
// Doubles below this magnitude convert to a finite float; from it on they round to infinity.
constexpr double kFloatOverflowBound = 0x1.ffffffp+127;
// Beyond this many pixels a pixel position is far off the screen; it keeps the rounding in int range.
constexpr double kFarOffScreen = 1.0e6;

// v rounded to the nearest integer, halfway to even; |v| < 2^31.
inline int roundHalfEven(double v) {
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(v));  // the default rounding mode goes halfway to even
#else
  return static_cast<int>(std::nearbyint(v));
#endif
}

class GraphicsScreen {
 public:
  explicit GraphicsScreen(const Font& font);

  // Every pixel colour 0, no world window.
  void clear();
  // Corners in any order; held in single precision, as are the two scale factors.
  void setWorldWindow(float x1, float y1, float x2, float y2);
  bool hasWorldWindow() const { return hasWindow_; }

  // World point to pixel, rounded half to even; nullopt when not finite or beyond 16-bit pixel range.
  // Leaves the arithmetic faults noted so far as they were.
  std::optional<PixelPoint> toPixel(double xWorld, double yWorld) const;

  // One-pixel solid line between the pixels of the two world points, both ends included, clipped.
  void drawLine(double x1, double y1, double x2, double y2);
  // The pixel of a point when it lies on the screen. The hot path of a long plot: the mapping of
  // toPixel, inline, refusing what is unusable with quiet tests so that no fault flag is raised; a
  // point far off the screen has no pixel.
  std::optional<PixelPoint> pointPixel(double x, double y) const {
    if (!pointsUsable_ || !std::isless(std::fabs(x), kFloatOverflowBound) ||
        !std::isless(std::fabs(y), kFloatOverflowBound))
      return std::nullopt;
    const double col = colOf(x);
    const double row = rowOf(y);
    if (!std::isless(std::fabs(col), kFarOffScreen) || !std::isless(std::fabs(row), kFarOffScreen)) return std::nullopt;
    const PixelPoint p{roundHalfEven(col), roundHalfEven(row)};
    if (p.col < 0 || p.col >= kPixelWidth || p.row < 0 || p.row >= kPixelHeight) return std::nullopt;
    return p;
  }
  // The pixel that pointPixel gives every point of the box [xLo, xHi] x [yLo, yHi], when that is one
  // and the same: each step of the mapping keeps the order of the values, so the corners tell.
  // nullopt where theirs differ or either has none. A point known only to lie in the box has it.
  std::optional<PixelPoint> sharedPixel(double xLo, double yLo, double xHi, double yHi) const {
    if (!pointsUsable_ || !std::isless(std::fabs(xLo), kFloatOverflowBound) ||
        !std::isless(std::fabs(xHi), kFloatOverflowBound) || !std::isless(std::fabs(yLo), kFloatOverflowBound) ||
        !std::isless(std::fabs(yHi), kFloatOverflowBound))
      return std::nullopt;
    const double colLo = colOf(xLo), colHi = colOf(xHi);
    const double rowLo = rowOf(yHi), rowHi = rowOf(yLo);  // the row grows downward
    if (!std::isless(std::fabs(colLo), kFarOffScreen) || !std::isless(std::fabs(colHi), kFarOffScreen) ||
        !std::isless(std::fabs(rowLo), kFarOffScreen) || !std::isless(std::fabs(rowHi), kFarOffScreen))
      return std::nullopt;
    const PixelPoint p{roundHalfEven(colLo), roundHalfEven(rowLo)};
    if (p.col != roundHalfEven(colHi) || p.row != roundHalfEven(rowHi)) return std::nullopt;
    if (p.col < 0 || p.col >= kPixelWidth || p.row < 0 || p.row >= kPixelHeight) return std::nullopt;
    return p;
  }
  // Sets the point's pixel to colour 15 when it lies on the screen.
  void plotPoint(double x, double y) {
    if (const auto p = pointPixel(x, y)) pixels_[indexOf(*p)] = kColourWhite;
  }
  // plotPoint for many threads at once (while nothing else draws): each pixel is set with an atomic
  // store, and only when not set yet, so that a pixel many dots share is only read.
  void plotPointShared(double x, double y) {
    if (const auto p = pointPixel(x, y)) setPixelShared(*p);
  }
  void setPixelShared(PixelPoint p) {
#if defined(__cpp_lib_atomic_ref)
    std::atomic_ref<std::uint8_t> px(pixels_[indexOf(p)]);
    if (px.load(std::memory_order_relaxed) != kColourWhite) px.store(kColourWhite, std::memory_order_relaxed);
#else  // libc++ of the web build has no atomic_ref: the compiler's atomics, as atomic_ref uses them
    std::uint8_t* px = &pixels_[indexOf(p)];
    if (__atomic_load_n(px, __ATOMIC_RELAXED) != kColourWhite) __atomic_store_n(px, kColourWhite, __ATOMIC_RELAXED);
#endif
  }
  // What plotPoint sets for the points of the box [xLo, xHi] x [yLo, yHi] (finite): every step of
  // the mapping keeps the order of the values, so the corners tell whether no point of it has a
  // pixel, all of them one pixel, or each must be mapped.
  enum class BoxCover { None, OnePixel, Each };
  struct BoxPixels {
    BoxCover cover = BoxCover::Each;
    PixelPoint pixel;     // OnePixel: the pixel
    double spanPx = 0.0;  // Each: how many pixels the box spans across or down, the larger
  };
  BoxPixels boxPixels(double xLo, double xHi, double yLo, double yHi) const;
  // Outline of radius rWorld * 479 / (ymax - ymin) pixels (rounded, at least 1) around the centre's pixel.
  void drawCircle(double x, double y, double rWorld);

  // Text cell (row 1..30, col 1..80): glyph pixels in the ink colour, the rest of the 8 x 16 cell colour 0.
  void drawCell(Pos cell, std::uint8_t code);
  // The same 8 x 16 glyph with its top-left pixel anywhere; its pixels off the screen are skipped.
  void drawGlyph(PixelPoint topLeft, std::uint8_t code);
  // The colour (0..15) of everything drawn from now on; colour 15 when made and after clear().
  void setInk(std::uint8_t colour);
  // Moves every pixel row up one text row (16 pixels); the bottom 16 pixel rows become colour 0.
  void scrollTextUp();

  // Where a layer goes: over what the screen holds, or under it (onto the pixels still colour 0).
  enum class Layering { Over, Under };
  // Every pixel that layer (a screen of the same size) has set, not colour 0, becomes colour; under,
  // only where this screen's pixel is colour 0.
  void overlay(const GraphicsScreen& layer, std::uint8_t colour, Layering layering = Layering::Over);
  // A layer's dots drawn three pixels wide: every pixel next to one not colour 0 (across, down or
  // corner to corner) that is colour 0 itself takes colour 15.
  void widen();

  void setPixel(int col, int row) {
    if (col >= 0 && col < kPixelWidth && row >= 0 && row < kPixelHeight) pixels_[indexOf({col, row})] = ink_;
  }
  std::uint8_t pixel(int col, int row) const { return pixels_[indexOf({col, row})]; }
  // Row-major colour indices, 640 x 480.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  // The unrounded column and row of a world point (|x|, |y| below kFloatOverflowBound): the world
  // value in single precision, as the window's corners and scales are, the rest in double.
  double colOf(double x) const { return (static_cast<double>(static_cast<float>(x)) - xMin_) * xScale_; }
  double rowOf(double y) const { return kPixelSpanY - (static_cast<double>(static_cast<float>(y)) - yMin_) * yScale_; }
  static std::size_t indexOf(PixelPoint p) {
    return static_cast<std::size_t>(p.row) * kPixelWidth + static_cast<std::size_t>(p.col);
  }

  const Font& font_;
  std::vector<std::uint8_t> pixels_;
  std::uint8_t ink_ = kColourWhite;
  bool hasWindow_ = false;
  bool pointsUsable_ = false;  // a window whose corners and scales are all finite
  float xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0;
  float xScale_ = 0, yScale_ = 0;  // 639 / (xmax - xmin), 479 / (ymax - ymin)
};

}  // namespace cw
