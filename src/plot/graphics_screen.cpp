// The graphics screen's pixels: world-to-pixel mapping, clipped lines, points, circles and text cells.
#include "plot/graphics_screen.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/faults.h"

namespace cw {
namespace {

constexpr double kMinPixelCoord = -32768.0;  // pixels: a pixel coordinate must fit a 16-bit integer
constexpr double kMaxPixelCoord = 32767.0;   // pixels

// Pixel coordinate before rounding: (v - lo) * scale, with v taken to single precision first as
// world values are, the rest in double. nullopt when v, lo or scale is not finite. Raises no
// division-by-zero, overflow or invalid-operation flag: everything unusable is refused first.
inline std::optional<double> pixelOffset(double v, float lo, float scale) {
  if (!std::isless(std::fabs(v), kFloatOverflowBound) || !std::isfinite(lo) || !std::isfinite(scale))
    return std::nullopt;
  return (static_cast<double>(static_cast<float>(v)) - static_cast<double>(lo)) * static_cast<double>(scale);
}

// Rounded half to even, as the mapping requires; nullopt outside the 16-bit range.
std::optional<int> roundPixel(double unrounded) {
  const double r = std::nearbyint(unrounded);
  if (!(r >= kMinPixelCoord && r <= kMaxPixelCoord)) return std::nullopt;
  return static_cast<int>(r);
}

// An unrounded pixel position, column right and row down.
struct Spot {
  double col;
  double row;
};

// Lines are cut to the screen plus a margin of whole pixels (pixel centres are whole numbers), so
// an end moved onto the cut lands off the screen and its rounding changes no visible pixel.
constexpr double kClipMarginPx = 2;
constexpr double kClipLeft = -kClipMarginPx;
constexpr double kClipTop = -kClipMarginPx;
constexpr double kClipRight = kPixelWidth - 1 + kClipMarginPx;
constexpr double kClipBottom = kPixelHeight - 1 + kClipMarginPx;
constexpr int kMaxClipSteps = 8;  // each end meets at most two edges; more means rounding trouble

enum OutSide : unsigned { kOutLeft = 1, kOutRight = 2, kOutTop = 4, kOutBottom = 8 };

unsigned outsides(Spot p) {
  unsigned code = 0;
  if (p.col < kClipLeft) code |= kOutLeft;
  if (p.col > kClipRight) code |= kOutRight;
  if (p.row < kClipTop) code |= kOutTop;
  if (p.row > kClipBottom) code |= kOutBottom;
  return code;
}

// Where the line through (pa, po) and (qa, qo) meets axis value e, as the other coordinate.
// Interpolated from the end nearer to e, so an end far away costs no precision, and kept between
// the two ends. The two ends lie on different sides of e.
double meetOther(double pa, double po, double qa, double qo, double e) {
  const bool fromP = std::fabs(e - pa) <= std::fabs(e - qa);
  const double na = fromP ? pa : qa, no = fromP ? po : qo;
  const double fa = fromP ? qa : pa, fo = fromP ? qo : po;
  const double v = no + (e - na) / (fa - na) * (fo - no);
  return std::clamp(v, std::min(po, qo), std::max(po, qo));
}

// Moves p along the line to q onto one edge of the clip area that p lies beyond.
void moveOntoEdge(Spot& p, Spot q, unsigned code) {
  if (code & (kOutLeft | kOutRight)) {
    const double e = (code & kOutLeft) ? kClipLeft : kClipRight;
    p = {e, meetOther(p.col, p.row, q.col, q.row, e)};
  } else {
    const double e = (code & kOutTop) ? kClipTop : kClipBottom;
    p = {meetOther(p.row, p.col, q.row, q.col, e), e};
  }
}

// Cohen-Sutherland: cuts a-b down to the clip area; false when nothing of it lies there.
bool clipToScreen(Spot& a, Spot& b) {
  for (int step = 0; step < kMaxClipSteps; ++step) {
    const unsigned ca = outsides(a), cb = outsides(b);
    if ((ca | cb) == 0) return true;
    if ((ca & cb) != 0) return false;
    if (ca != 0) {
      moveOntoEdge(a, b, ca);
    } else {
      moveOntoEdge(b, a, cb);
    }
  }
  return false;
}

// The pixel nearest an unrounded position inside the clip area.
PixelPoint nearestPixel(Spot p) {
  return {static_cast<int>(std::nearbyint(p.col)), static_cast<int>(std::nearbyint(p.row))};
}

// Bresenham from one pixel to another, both end pixels included; pixels off the screen are skipped.
void drawPixelLine(GraphicsScreen& screen, PixelPoint from, PixelPoint to) {
  const int dCol = std::abs(to.col - from.col), dRow = -std::abs(to.row - from.row);
  const int stepCol = from.col < to.col ? 1 : -1, stepRow = from.row < to.row ? 1 : -1;
  int err = dCol + dRow;
  for (PixelPoint p = from;;) {
    screen.setPixel(p.col, p.row);
    if (p == to) break;
    const int twiceErr = 2 * err;
    if (twiceErr >= dRow) {
      err += dRow;
      p.col += stepCol;
    }
    if (twiceErr <= dCol) {
      err += dCol;
      p.row += stepRow;
    }
  }
}

// Whether a circle outline of this radius around centre has no pixel on the screen: wholly beside
// it, or wholly around it.
bool outlineMissesScreen(PixelPoint centre, std::int64_t radius) {
  const std::int64_t cx = centre.col, cy = centre.row;
  if (cx + radius < 0 || cx - radius >= kPixelWidth || cy + radius < 0 || cy - radius >= kPixelHeight) return true;
  const std::int64_t farCol = std::max(std::abs(cx), std::abs(cx - (kPixelWidth - 1)));
  const std::int64_t farRow = std::max(std::abs(cy), std::abs(cy - (kPixelHeight - 1)));
  return (radius - 1) * (radius - 1) > farCol * farCol + farRow * farRow;
}

// Midpoint circle: one octant computed and mirrored eight ways, so the outline is symmetric about
// its centre; pixels off the screen are skipped.
void drawPixelCircle(GraphicsScreen& screen, PixelPoint centre, std::int64_t radius) {
  const std::int64_t cx = centre.col, cy = centre.row;
  const auto put = [&screen](std::int64_t col, std::int64_t row) {
    if (col >= 0 && col < kPixelWidth && row >= 0 && row < kPixelHeight)
      screen.setPixel(static_cast<int>(col), static_cast<int>(row));
  };
  std::int64_t dx = radius, dy = 0, err = 1 - radius;
  while (dx >= dy) {
    for (const auto& [a, b] : {std::pair{dx, dy}, std::pair{dy, dx}}) {
      put(cx + a, cy + b);
      put(cx - a, cy + b);
      put(cx + a, cy - b);
      put(cx - a, cy - b);
    }
    ++dy;
    if (err < 0) {
      err += 2 * dy + 1;
    } else {
      --dx;
      err += 2 * (dy - dx) + 1;
    }
  }
}

}  // namespace

GraphicsScreen::GraphicsScreen(const Font& font)
    : font_(font), pixels_(static_cast<std::size_t>(kPixelWidth) * kPixelHeight, kColourBlack) {}

void GraphicsScreen::clear() {
  std::fill(pixels_.begin(), pixels_.end(), kColourBlack);
  ink_ = kColourWhite;
  hasWindow_ = false;
  pointsUsable_ = false;
  xMin_ = xMax_ = yMin_ = yMax_ = 0;
  xScale_ = yScale_ = 0;
}

void GraphicsScreen::setWorldWindow(float x1, float y1, float x2, float y2) {
  FloatingPointFlagsGuard keepFlags;  // a degenerate window divides by zero; that is no program fault
  xMin_ = std::min(x1, x2);
  xMax_ = std::max(x1, x2);
  yMin_ = std::min(y1, y2);
  yMax_ = std::max(y1, y2);
  xScale_ = static_cast<float>(kPixelSpanX) / (xMax_ - xMin_);
  yScale_ = static_cast<float>(kPixelSpanY) / (yMax_ - yMin_);
  hasWindow_ = true;
  pointsUsable_ = std::isfinite(xMin_) && std::isfinite(xMax_) && std::isfinite(yMin_) && std::isfinite(yMax_) &&
                  std::isfinite(xScale_) && std::isfinite(yScale_);
}

std::optional<PixelPoint> GraphicsScreen::toPixel(double xWorld, double yWorld) const {
  FloatingPointFlagsGuard keepFlags;
  if (!hasWindow_) return std::nullopt;
  const auto colOffset = pixelOffset(xWorld, xMin_, xScale_);
  const auto rowOffset = pixelOffset(yWorld, yMin_, yScale_);
  if (!colOffset || !rowOffset) return std::nullopt;
  const auto col = roundPixel(*colOffset);
  const auto row = roundPixel(kPixelSpanY - *rowOffset);
  if (!col || !row) return std::nullopt;
  return PixelPoint{*col, *row};
}

GraphicsScreen::BoxPixels GraphicsScreen::boxPixels(double xLo, double xHi, double yLo, double yHi) const {
  FloatingPointFlagsGuard keepFlags;  // a corner beyond the single-precision range maps to infinity
  if (!pointsUsable_) return {BoxCover::None, {}};
  const double colLo = colOf(xLo), colHi = colOf(xHi);
  const double rowLo = rowOf(yHi), rowHi = rowOf(yLo);  // the row grows downward
  // Every point rounds to a column past 639, before 0, or likewise for rows: none is on the screen.
  if (colLo >= kPixelSpanX + 0.5 || colHi < -0.5 || rowLo >= kPixelSpanY + 0.5 || rowHi < -0.5)
    return {BoxCover::None, {}};
  const auto low = pointPixel(xLo, yHi);
  const auto high = pointPixel(xHi, yLo);
  if (low && high && *low == *high) return {BoxCover::OnePixel, *low, 0.0};
  return {BoxCover::Each, {}, std::fmax(colHi - colLo, rowHi - rowLo)};
}

void GraphicsScreen::drawLine(double x1, double y1, double x2, double y2) {
  FloatingPointFlagsGuard keepFlags;
  if (!hasWindow_) return;
  const auto c1 = pixelOffset(x1, xMin_, xScale_), r1 = pixelOffset(y1, yMin_, yScale_);
  const auto c2 = pixelOffset(x2, xMin_, xScale_), r2 = pixelOffset(y2, yMin_, yScale_);
  if (!c1 || !r1 || !c2 || !r2) return;
  Spot a{*c1, kPixelSpanY - *r1};
  Spot b{*c2, kPixelSpanY - *r2};
  if (!clipToScreen(a, b)) return;
  drawPixelLine(*this, nearestPixel(a), nearestPixel(b));
}

void GraphicsScreen::drawCircle(double x, double y, double rWorld) {
  FloatingPointFlagsGuard keepFlags;
  const auto centre = toPixel(x, y);
  if (!centre || !std::isless(std::fabs(rWorld), kFloatOverflowBound)) return;
  // Rounded, and at least one pixel however small (or negative) the radius.
  const double radiusPx =
      std::max(1.0, std::nearbyint(static_cast<double>(static_cast<float>(rWorld)) * static_cast<double>(yScale_)));
  // The centre is within 16-bit range, so a larger outline passes wholly around the screen.
  if (!(radiusPx < kFarOffScreen)) return;
  const auto radius = static_cast<std::int64_t>(radiusPx);
  if (outlineMissesScreen(*centre, radius)) return;
  drawPixelCircle(*this, *centre, radius);
}

void GraphicsScreen::drawCell(Pos cell, std::uint8_t code) {
  if (cell.row < 1 || cell.row > kGraphicsRows || cell.col < 1 || cell.col > kColumns) return;
  font_.drawCell(code, cell, pixels_.data(), kPixelWidth, kPixelHeight, ink_, kColourBlack);
}

void GraphicsScreen::drawGlyph(PixelPoint topLeft, std::uint8_t code) {
  font_.drawGlyph(code, pixels_.data(), kPixelWidth, kPixelHeight, PixelOffset{topLeft.col, topLeft.row}, ink_,
                  kColourBlack);
}

void GraphicsScreen::setInk(std::uint8_t colour) {
  assert(colour < kPaletteSize);
  ink_ = colour;
}

void GraphicsScreen::scrollTextUp() {
  constexpr std::size_t kTextRowBytes = static_cast<std::size_t>(kPixelWidth) * kCellHeightPx;
  std::memmove(pixels_.data(), pixels_.data() + kTextRowBytes, pixels_.size() - kTextRowBytes);
  std::fill(pixels_.end() - static_cast<std::ptrdiff_t>(kTextRowBytes), pixels_.end(), kColourBlack);
}

void GraphicsScreen::overlay(const GraphicsScreen& layer, std::uint8_t colour, Layering layering) {
  assert(colour < kPaletteSize);
  const bool under = layering == Layering::Under;
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    if (layer.pixels_[i] != kColourBlack && !(under && pixels_[i] != kColourBlack)) pixels_[i] = colour;
}

void GraphicsScreen::widen() {
  const std::vector<std::uint8_t> set = pixels_;
  for (int row = 0; row < kPixelHeight; ++row)
    for (int col = 0; col < kPixelWidth; ++col) {
      if (set[indexOf({col, row})] == kColourBlack) continue;
      for (int r = std::max(row - 1, 0); r <= std::min(row + 1, kPixelHeight - 1); ++r)
        for (int c = std::max(col - 1, 0); c <= std::min(col + 1, kPixelWidth - 1); ++c)
          if (pixels_[indexOf({c, r})] == kColourBlack) pixels_[indexOf({c, r})] = kColourWhite;
    }
}

}  // namespace cw
