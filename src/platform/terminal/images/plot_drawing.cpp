// Takes the frame's own text out of its pixels, and finds the start circle among what is left.
#include "platform/terminal/images/plot_drawing.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"

namespace cw {
namespace {

struct Offset {
  int dx;
  int dy;
};

// The outline of radius 2 as the plot's midpoint circle draws it, and the pixels it encloses with
// the box's corners, which it leaves dark.
constexpr std::array<Offset, 12> kOutline{
    {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {2, 1}, {-2, 1}, {2, -1}, {-2, -1}, {1, 2}, {-1, 2}, {1, -2}, {-1, -2}}};
constexpr std::array<Offset, 13> kInsideAndCorners{
    {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2}}};
// A path through the circle's centre lights a few of those; more than this is a filled area.
constexpr int kMostLitInside = 8;

bool blank(std::uint8_t code) { return cp437ToUnicode(code) == U' '; }

}  // namespace

Drawing drawingWithoutText(const Frame& frame, const Font* font) {
  const PixelView px = frame.pixels;
  Drawing out{px.width, px.height, {}};
  if (px.indices == nullptr || px.width <= 0 || px.height <= 0) return out;
  out.indices.assign(px.indices, px.indices + static_cast<std::size_t>(px.width) * static_cast<std::size_t>(px.height));
  if (frame.text == nullptr || frame.text->rows() <= 0) return out;
  const int cellWide = px.width / kColumns, cellHigh = px.height / frame.text->rows();
  for (int r = 1; r <= frame.text->rows(); ++r)
    for (int c = 1; c <= kColumns; ++c) {
      const std::uint8_t code = frame.text->at(Pos{r, c});
      if (blank(code)) continue;
      for (int y = 0; y < cellHigh; ++y)
        for (int x = 0; x < cellWide; ++x) {
          const bool stroke = font == nullptr || (cellWide == Font::kWidth && cellHigh == Font::kHeight &&
                                                  (font->glyph(code)[static_cast<std::size_t>(y)] & (0x80u >> x)) != 0);
          if (stroke)
            out.indices[static_cast<std::size_t>((r - 1) * cellHigh + y) * static_cast<std::size_t>(px.width) +
                        static_cast<std::size_t>((c - 1) * cellWide + x)] = 0;
        }
    }
  return out;
}

std::optional<PixelPoint> findStartCircle(PixelView drawing, const TextGrid* text) {
  if (drawing.indices == nullptr) return std::nullopt;
  const auto lit = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < drawing.width && y < drawing.height &&
           drawing.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(drawing.width) +
                           static_cast<std::size_t>(x)] != 0;
  };
  const int textRows = text != nullptr ? text->rows() : 0;
  const int cellWide = drawing.width / kColumns, cellHigh = textRows > 0 ? drawing.height / textRows : 0;
  const auto inText = [&](int x, int y) {
    if (cellWide <= 0 || cellHigh <= 0) return false;
    const int row = y / cellHigh + 1, col = x / cellWide + 1;
    return row <= textRows && col <= kColumns && !blank(text->at(Pos{row, col}));
  };
  const int r = kStartCircleRadiusPx;
  std::optional<PixelPoint> best;
  int bestLit = kMostLitInside + 1;
  for (int y = r; y + r < drawing.height; ++y)
    for (int x = r; x + r < drawing.width; ++x) {
      if (!lit(x + r, y) || !lit(x - r, y)) continue;  // most places fail here, at once
      if (!std::all_of(kOutline.begin(), kOutline.end(), [&](Offset o) { return lit(x + o.dx, y + o.dy); })) continue;
      const int inside = static_cast<int>(std::count_if(kInsideAndCorners.begin(), kInsideAndCorners.end(),
                                                        [&](Offset o) { return lit(x + o.dx, y + o.dy); }));
      if (inside >= bestLit || inText(x - r, y - r) || inText(x + r, y - r) || inText(x - r, y + r) ||
          inText(x + r, y + r))
        continue;
      best = PixelPoint{x, y};
      bestLit = inside;
    }
  return best;
}

}  // namespace cw
